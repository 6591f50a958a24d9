/*
 * Encodes a record as numbered, tagged fields and decodes it again. The writer appends each field
 * to one buffer behind the count given at construction. The reader parses the whole buffer in its
 * constructor into a map by field number, so broken bytes fail there, while a missing or mistyped
 * field fails later in the getter that asks for it.
 */
#include "core/storage/record_codec.h"

#include <QtEndian>

#include <cstring>
#include <string>

namespace zv {

namespace {

// These numbers are part of the stored bytes, so changing one makes existing records unreadable or
// misread.
enum RecordTag : quint8 { RecordTagNull = 0, RecordTagBool = 1, RecordTagInt = 2, RecordTagDouble = 3, RecordTagText = 4 };

QByteArray takeRecordBytes(const QByteArray &bytes, qsizetype &pos, qsizetype n)
{
    // Comparing with the bytes left, rather than adding n to pos, cannot overflow on a huge stored
    // length. pos moves only after this check passes.
    if (n < 0 || bytes.size() - pos < n)
        throw RecordFormatError("Not enough bytes available.");
    const QByteArray out = bytes.mid(pos, n);
    pos += n;
    return out;
}

} // namespace

template <class T> void RecordWriter::appendLe(T value)
{
    char buffer[sizeof(T)];
    qToLittleEndian(value, buffer);
    m_out.append(buffer, sizeof(T));
}

template <class T> T RecordFields::required(int field, const char *kind) const
{
    const auto it = m_values.find(field);
    if (it == m_values.end())
        throw RecordFormatError(std::string(m_record) + ": field " + std::to_string(field) + " is missing");
    // The kind must match exactly. A stored null is present but holds monostate, so it ends in the
    // "must be" error, not the "is missing" one.
    const T *value = std::get_if<T>(&it->second);
    if (!value)
        throw RecordFormatError(std::string(m_record) + ": field " + std::to_string(field) + " must be " + kind);
    return *value;
}

RecordWriter::RecordWriter(int fieldCount)
{
    // The count takes one byte and is not compared with the fields added later, so the caller must
    // pass the exact number, at most 255. Too high makes the reader run out of bytes; too low
    // makes it ignore the last fields.
    m_out.append(char(fieldCount));
}

RecordWriter &RecordWriter::text(int field, const QString &value)
{
    const QByteArray utf8 = value.toUtf8();
    header(field, RecordTagText);
    // The length counts UTF-8 bytes, not characters: text(2, "é") writes 02 04, then 02 00 00 00,
    // then C3 A9.
    appendLe(quint32(utf8.size()));
    m_out.append(utf8);
    return *this;
}

RecordWriter &RecordWriter::optText(int field, const std::optional<QString> &value)
{
    if (value)
        return text(field, *value);
    // An absent value still writes a field, so it counts towards the constructor's field count.
    header(field, RecordTagNull);
    return *this;
}

RecordWriter &RecordWriter::boolean(int field, bool value)
{
    header(field, RecordTagBool);
    m_out.append(char(value ? 1 : 0));
    return *this;
}

RecordWriter &RecordWriter::integer(int field, qint64 value)
{
    header(field, RecordTagInt);
    appendLe(quint64(value));
    return *this;
}

RecordWriter &RecordWriter::decimal(int field, double value)
{
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    header(field, RecordTagDouble);
    appendLe(bits);
    return *this;
}

void RecordWriter::header(int field, quint8 tag)
{
    m_out.append(char(field));
    m_out.append(char(tag));
}

RecordFields::RecordFields(const QByteArray &bytes, const char *record) : m_record(record)
{
    qsizetype pos = 0;
    // Going through quint8 keeps counts and field numbers above 127 from turning negative where
    // char is signed.
    const int count = quint8(takeRecordBytes(bytes, pos, 1).at(0));
    for (int i = 0; i < count; ++i) {
        const int field = quint8(takeRecordBytes(bytes, pos, 1).at(0));
        const quint8 tag = quint8(takeRecordBytes(bytes, pos, 1).at(0));
        switch (tag) {
        case RecordTagNull:
            // Assigning by field number means that a repeated field keeps its last value.
            m_values[field] = std::monostate{};
            break;
        case RecordTagBool:
            m_values[field] = takeRecordBytes(bytes, pos, 1).at(0) != 0;
            break;
        case RecordTagInt:
            m_values[field] = qint64(qFromLittleEndian<quint64>(takeRecordBytes(bytes, pos, 8).constData()));
            break;
        case RecordTagDouble: {
            const quint64 bits = qFromLittleEndian<quint64>(takeRecordBytes(bytes, pos, 8).constData());
            double d = 0;
            std::memcpy(&d, &bits, sizeof d);
            m_values[field] = d;
            break;
        }
        case RecordTagText: {
            const quint32 length = qFromLittleEndian<quint32>(takeRecordBytes(bytes, pos, 4).constData());
            m_values[field] = QString::fromUtf8(takeRecordBytes(bytes, pos, qsizetype(length)));
            break;
        }
        default:
            // The tag decides the payload size, so after an unknown tag there is no way to find
            // the next field and the whole record is rejected.
            throw RecordFormatError(std::string(m_record) + ": unknown value tag " + std::to_string(tag));
        }
    }
}

QString RecordFields::text(int field) const
{
    return required<QString>(field, "text");
}

bool RecordFields::boolean(int field) const
{
    return required<bool>(field, "boolean");
}

qint64 RecordFields::integer(int field) const
{
    return required<qint64>(field, "integer");
}

double RecordFields::decimal(int field) const
{
    // An integer field is accepted here before the strict check, so a stored 5 reads as 5.0.
    // Integers beyond 2^53 may be rounded.
    const auto it = m_values.find(field);
    if (it != m_values.end())
        if (const qint64 *n = std::get_if<qint64>(&it->second))
            return double(*n);
    return required<double>(field, "decimal");
}

std::optional<QString> RecordFields::optText(int field) const
{
    const auto it = m_values.find(field);
    // Null and missing both give no value, but a field of another kind, such as a boolean, still
    // throws below.
    if (it == m_values.end() || std::holds_alternative<std::monostate>(it->second))
        return std::nullopt;
    return required<QString>(field, "text");
}

} // namespace zv
