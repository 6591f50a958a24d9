#pragma once

#include <QByteArray>
#include <QString>

#include <map>
#include <optional>
#include <stdexcept>
#include <variant>

namespace zv {

// The bytes of a typed record in a local box.
//
// A record's bytes: one byte with its number of fields, then per field one byte with the
// field number and the value. A value is a tag byte and its payload:
//   0 null        (no payload)
//   1 boolean     1 byte, 0 or 1
//   2 integer     8 bytes, two's complement, little-endian
//   3 decimal     8 bytes, IEEE 754 double, little-endian
//   4 text        4 bytes of byte length (unsigned, little-endian), then UTF-8
// Readers skip field numbers they do not know; field numbers never change meaning.

// Thrown when stored bytes are not a record of the adapter's type.
class RecordFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes the fields of one record, in the order they are added.
class RecordWriter {
public:
    explicit RecordWriter(int fieldCount);
    RecordWriter &text(int field, const QString &value);
    // Null when there is no value.
    RecordWriter &optText(int field, const std::optional<QString> &value);
    RecordWriter &boolean(int field, bool value);
    RecordWriter &integer(int field, qint64 value);
    RecordWriter &decimal(int field, double value);
    QByteArray bytes() const { return m_out; }

private:
    void header(int field, quint8 tag);
    template <class T> void appendLe(T value);
    QByteArray m_out;
};

// The fields of one record by number, as read from its bytes. Reading throws
// RecordFormatError (naming `record`) for broken bytes, a missing field or a field of
// another kind.
class RecordFields {
public:
    RecordFields(const QByteArray &bytes, const char *record);

    QString text(int field) const;
    bool boolean(int field) const;
    qint64 integer(int field) const;
    // A whole number written as an integer is still a decimal.
    double decimal(int field) const;
    // None for a null or missing field.
    std::optional<QString> optText(int field) const;

private:
    using Value = std::variant<std::monostate, bool, qint64, double, QString>;
    template <class T> T required(int field, const char *kind) const;

    const char *m_record;
    std::map<int, Value> m_values;
};

} // namespace zv
