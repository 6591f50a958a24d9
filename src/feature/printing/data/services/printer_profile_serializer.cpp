/*
 * Converts lists of printer profiles to file bytes and back. encodeNow picks a writer by the
 * format asked for, while decodeNow takes no format and finds it from the leading bytes through
 * detectFormat. JSON and the binary container are handled here; CSV, XML and YAML go to
 * profile_files. In the two formats handled here a bad record becomes an entry in errors, and
 * reading goes on as long as the next record can still be located. encode and decode wrap the same
 * work as coroutines: encode runs in the calling thread, decode hands its bytes to a worker.
 * encodeBinary and decodeBinary must keep the same byte layout and checksum range.
 */
#include "feature/printing/data/services/printer_profile_serializer.h"

#include "feature/printing/data/services/printer_profile_text_fields.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QStringDecoder>
#include <QtConcurrent/QtConcurrentRun>
#include <QtEndian>

#include <exception>

namespace zv {

namespace {

const QString printerProfileSerializerTag = QStringLiteral("[PrinterProfileSerializer] ");
// encodeBinary writes these bytes and detectFormat compares against them, so a change here stops
// existing files from being recognised. The array has no terminating zero, which is why its users
// pass the length 4.
constexpr char zvpMagic[] = {0x5A, 0x56, 0x50, 0x01};

// Messages thrown in this code are ASCII or come from toStdString(), which gives UTF-8, so
// fromUtf8 restores them unchanged.
QString serializerFailureText(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

// Callers may pass no progress function, and calling an empty std::function would throw
// std::bad_function_call.
void report(const PrinterProfileSerializer::Progress &progress, double value)
{
    if (progress)
        progress(value);
}

bool isValidUtf8(QByteArrayView bytes)
{
    return profile_files::isValidUtf8(bytes);
}

// Builds the array text by hand around each profile's own JSON, so progress can be reported
// between profiles. The share stops at 0.9, and encodeNow adds the final 1.0. An empty list gives
// "[]" with no report from here.
ProfileEncodeResult encodeJson(const QList<PrinterProfileEntity> &profiles, const PrinterProfileSerializer::Progress &progress)
{
    ProfileEncodeResult out;
    if (profiles.isEmpty()) {
        out.bytes = QByteArrayLiteral("[]");
        return out;
    }
    out.bytes = QByteArrayLiteral("[");
    for (qsizetype k = 0; k < profiles.size(); ++k) {
        out.bytes += k == 0 ? QByteArrayView("\n  ") : QByteArrayView(",\n  ");
        profiles[k].toJson().appendTo(out.bytes, 1, true);
        // The first profile serves as the size estimate for the rest: if it brings the text to
        // 1000 bytes and there are 3 profiles, 4000 bytes are reserved. A low estimate costs a
        // reallocation and nothing else.
        if (k == 0)
            out.bytes.reserve(out.bytes.size() * (profiles.size() + 1));
        report(progress, double(k + 1) / double(profiles.size()) * 0.9);
    }
    out.bytes += "\n]";
    return out;
}

// A document holds only an array or an object; a single other value is read as the one
// item of a list.
std::optional<QJsonArray> parseJsonItems(const QByteArray &bytes, QString &error)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error == QJsonParseError::NoError) {
        if (doc.isArray())
            return doc.array();
        return QJsonArray{doc.object()};
    }
    QJsonParseError wrappedError;
    // Brackets turn a bare value into a list: the text "abc" in quotes becomes a one-item array,
    // which decodeJson then reports as item 0 not being an object. The size check refuses input
    // such as 1,2, which becomes valid once wrapped but is no single value, and empty input, which
    // becomes [].
    const QJsonDocument wrapped = QJsonDocument::fromJson('[' + bytes + ']', &wrappedError);
    if (wrappedError.error == QJsonParseError::NoError && wrapped.array().size() == 1)
        return wrapped.array();
    // The message comes from the first parse, because offsets in the wrapped text are shifted by
    // the added bracket.
    error = parseError.errorString() + QStringLiteral(" at offset ") + QString::number(parseError.offset);
    return std::nullopt;
}

// Text that cannot be parsed gives one error and no profiles. Once there is a list, each item
// succeeds or fails by itself: with items 0 and 2 good and item 1 bad, the result holds two
// profiles and an error for "Profile [1]". The index counts positions in the file, so it can
// differ from the index in profiles.
ProfileDecodeResult decodeJson(const QByteArray &bytes)
{
    ProfileDecodeResult out;
    out.format = ProfileExportFormat::json;
    if (!isValidUtf8(bytes)) {
        out.errors.append(QStringLiteral("JSON parse error: the text is not valid UTF-8"));
        return out;
    }
    QString error;
    const std::optional<QJsonArray> items = parseJsonItems(bytes, error);
    if (!items) {
        out.errors.append(QStringLiteral("JSON parse error: ") + error);
        return out;
    }
    for (qsizetype i = 0; i < items->size(); ++i) {
        const QJsonValue item = items->at(i);
        try {
            if (!item.isObject())
                throw std::runtime_error("not a JSON object");
            out.profiles.append(PrinterProfileEntity::fromJson(item.toObject()));
        } catch (const std::exception &e) {
            out.errors.append(QStringLiteral("Profile [%1]: ").arg(i) + serializerFailureText(e));
        }
    }
    return out;
}

// Writes the most significant byte first whatever the machine's own order: 300 becomes 00 00 01
// 2C.
void appendBigEndian32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    out.append(bytes, 4);
}

// Does no bounds check; the caller must make sure that four bytes exist from this position.
quint32 readBigEndian32(const QByteArray &bytes, qint64 at)
{
    return qFromBigEndian<quint32>(bytes.constData() + at);
}

// Layout: 4 magic bytes, 2 fixed bytes, a 2-byte profile count, then for each profile a 4-byte
// length and its JSON text, and a 4-byte CRC-32 at the end. Numbers are big-endian. The records
// are built first so that the exact total size is known before the output is allocated.
ProfileEncodeResult encodeBinary(const QList<PrinterProfileEntity> &profiles, const PrinterProfileSerializer::Progress &progress)
{
    // The count field has two bytes, so a longer list would be written with a truncated count. The
    // exception reaches the caller of encodeNow, or whoever awaits encode.
    if (profiles.size() > 0xFFFF)
        throw std::length_error("a .zvp file holds at most 65535 profiles");
    QList<QByteArray> records;
    records.reserve(profiles.size());
    // 8 bytes of header plus 4 of checksum, the size of a file with no profiles. decodeBinary uses
    // the same 12 as its minimum.
    qint64 total = 8 + 4;
    for (qsizetype k = 0; k < profiles.size(); ++k) {
        records.append(profiles[k].toJson().toJsonText());
        total += 4 + records.last().size();
        report(progress, double(k + 1) / double(profiles.size()) * 0.85);
    }
    QByteArray out;
    out.reserve(total);
    out.append(zvpMagic, 4);
    out.append(char(0x00));
    out.append(char(0x01));
    // High byte first: 300 profiles are 0x012C, written as 01 and 2C.
    out.append(char((profiles.size() >> 8) & 0xFF));
    out.append(char(profiles.size() & 0xFF));
    for (const QByteArray &record : std::as_const(records)) {
        appendBigEndian32(out, quint32(record.size()));
        out.append(record);
    }
    // Computed before the checksum itself is appended, so it covers the header and all records.
    // decodeBinary leaves out the last four bytes to match.
    const quint32 crc = PrinterProfileSerializer::crc32Table(out);
    appendBigEndian32(out, crc);
    return ProfileEncodeResult{out, crc};
}

// Pads to eight digits, so 0x1A2B reads "00001a2b" and the two checksums in a warning line up.
QString hex8(quint32 value)
{
    return QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0'));
}

// Damage is handled in three grades. A checksum mismatch is a warning and reading goes on; a
// record with bad content is an error and the next one is tried; a length that runs past the end
// stops the loop, since the start of the next record can no longer be known. Profiles read before
// the stop are kept.
ProfileDecodeResult decodeBinary(const QByteArray &bytes)
{
    ProfileDecodeResult out;
    out.format = ProfileExportFormat::binary;
    if (bytes.size() < 12) {
        out.errors.append(QStringLiteral("File too short to be a valid .zvp file"));
        return out;
    }
    // 64-bit positions: a declared length near 4 GiB must not wrap around.
    const qint64 end = qint64(bytes.size()) - 4;
    const quint32 stored = readBigEndian32(bytes, end);
    const quint32 computed = PrinterProfileSerializer::crc32Table(QByteArrayView(bytes).first(end));
    if (stored != computed)
        out.warnings.append(QStringLiteral("CRC-32 mismatch: stored=0x") + hex8(stored) + QStringLiteral(" computed=0x")
                            + hex8(computed) + QStringLiteral(". File may be corrupted."));
    // The quint8 casts matter where char is signed: a byte of 0x80 or more would otherwise become
    // negative and spoil the count.
    const int count = (quint8(bytes[6]) << 8) | quint8(bytes[7]);
    qint64 pos = 8;
    for (int j = 0; j < count; ++j) {
        // Records must end before the checksum, so the limit is end and not the file size.
        if (pos + 4 > end) {
            out.errors.append(QStringLiteral("Profile [%1]: unexpected end of file").arg(j));
            break;
        }
        const qint64 length = readBigEndian32(bytes, pos);
        if (pos + 4 + length > end) {
            out.errors.append(QStringLiteral("Profile [%1]: declared length %2 exceeds file bounds").arg(j).arg(length));
            break;
        }
        try {
            // fromRawData refers to the file's bytes without copying them, so record must not
            // outlive bytes. It is used within this iteration alone.
            const QByteArray record = QByteArray::fromRawData(bytes.constData() + pos + 4, length);
            if (!isValidUtf8(record))
                throw std::runtime_error("the record is not valid UTF-8");
            QJsonParseError error;
            const QJsonDocument doc = QJsonDocument::fromJson(record, &error);
            if (error.error != QJsonParseError::NoError)
                throw std::runtime_error(error.errorString().toStdString());
            if (!doc.isObject())
                throw std::runtime_error("not a JSON object");
            out.profiles.append(PrinterProfileEntity::fromJson(doc.object()));
        } catch (const std::exception &e) {
            out.errors.append(QStringLiteral("Profile [%1]: ").arg(j) + serializerFailureText(e));
        }
        // Runs after a failed record too, because the length has already been checked. With pos 8
        // and length 100 the next record starts at 112.
        pos += 4 + length;
    }
    return out;
}

// The first 512 bytes as text, malformed sequences replaced, leading blanks dropped.
QString headString(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString head = decoder.decode(bytes.first(qMin<qsizetype>(bytes.size(), 512)));
    head += decoder(QByteArrayView()); // flushes a character cut at the end as U+FFFD
    qsizetype from = 0;
    while (from < head.size() && profile_files::isBlank(head[from]))
        ++from;
    return head.mid(from);
}

} // namespace

// A value outside the enum gives an empty string. Without a default label, compilers can warn when
// a new format has no case.
QString profileExportFormatLabel(ProfileExportFormat format)
{
    switch (format) {
    case ProfileExportFormat::json: return QStringLiteral("JSON");
    case ProfileExportFormat::csv: return QStringLiteral("CSV");
    case ProfileExportFormat::xml: return QStringLiteral("XML");
    case ProfileExportFormat::yaml: return QStringLiteral("YAML");
    case ProfileExportFormat::binary: return QStringLiteral("Binary (.zvp)");
    }
    return {};
}

// The enum name doubles as the extension except for binary, whose name is "binary" but whose files
// end in zvp.
QString profileExportFormatExtension(ProfileExportFormat format)
{
    return format == ProfileExportFormat::binary ? QStringLiteral("zvp") : enumName(format);
}

// Empty input gives 0, since the start value is inverted straight back. The cast to quint8 keeps a
// negative char from being sign-extended into the upper bits. The subtraction turns the low bit
// into a mask of all ones or all zeros, so the polynomial is applied without a branch.
quint32 PrinterProfileSerializer::crc32(QByteArrayView bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

namespace {

// Entry n is what the eight bit steps of crc32 make of the byte n, computed at compile time. For n
// = 128, seven shifts leave 1 and the eighth gives 0xEDB88320. The constant and the step must stay
// the same as in crc32, or the two checksums part.
struct Crc32Table {
    quint32 entries[256];
    constexpr Crc32Table() : entries()
    {
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int bit = 0; bit < 8; ++bit)
                c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
            entries[n] = c;
        }
    }
};

constexpr Crc32Table crcTable;

} // namespace

quint32 PrinterProfileSerializer::crc32Table(QByteArrayView bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    // One lookup replaces eight bit steps: the low byte of the running value, mixed with the input
    // byte, selects the entry, and the other three bytes move down.
    for (const char byte : bytes)
        crc = crcTable.entries[(crc ^ quint8(byte)) & 0xFFu] ^ (crc >> 8);
    return ~crc;
}

// The magic is compared on raw bytes before anything is decoded as text. JSON is the answer when
// nothing matches, so empty or unknown input ends in decodeJson, which reports the parse error.
// "[PROFILES]" has to be tested before that fallback because it opens with a bracket, as a JSON
// array does.
ProfileExportFormat PrinterProfileSerializer::detectFormat(QByteArrayView bytes)
{
    if (bytes.size() >= 4 && bytes.first(4) == QByteArrayView(zvpMagic, 4))
        return ProfileExportFormat::binary;
    const QString head = headString(bytes);
    static const std::pair<const char16_t *, ProfileExportFormat> prefixes[] = {
        {u"[PROFILES]", ProfileExportFormat::csv}, {u"profileId,", ProfileExportFormat::csv},
        {u"<?xml", ProfileExportFormat::xml},      {u"<printerProfiles", ProfileExportFormat::xml},
        {u"version:", ProfileExportFormat::yaml},  {u"profiles:", ProfileExportFormat::yaml},
    };
    for (const auto &[prefix, format] : prefixes) {
        if (head.startsWith(QStringView(prefix)))
            return format;
    }
    return ProfileExportFormat::json;
}

ProfileEncodeResult PrinterProfileSerializer::encodeNow(const QList<PrinterProfileEntity> &profiles,
                                                        ProfileExportFormat format, const Progress &onProgress)
{
    qInfo().noquote() << printerProfileSerializerTag + QStringLiteral("Encoding %1 profile(s) as ").arg(profiles.size()) + enumName(format);
    ProfileEncodeResult result;
    switch (format) {
    case ProfileExportFormat::json: result = encodeJson(profiles, onProgress); break;
    case ProfileExportFormat::csv: result = profile_files::encodeCsv(profiles, onProgress); break;
    case ProfileExportFormat::xml: result = profile_files::encodeXml(profiles, onProgress); break;
    case ProfileExportFormat::yaml: result = profile_files::encodeYaml(profiles, onProgress); break;
    case ProfileExportFormat::binary: result = encodeBinary(profiles, onProgress); break;
    }
    // The JSON and binary writers stop short of 1.0, and for an empty list they report nothing, so
    // this call is what marks the end.
    report(onProgress, 1.0);
    qInfo().noquote() << printerProfileSerializerTag + QStringLiteral("Encoded %1 bytes").arg(result.bytes.size());
    return result;
}

ProfileDecodeResult PrinterProfileSerializer::decodeNow(const QByteArray &bytes)
{
    const ProfileExportFormat format = detectFormat(bytes);
    qInfo().noquote() << printerProfileSerializerTag + QStringLiteral("Decoding %1 bytes as ").arg(bytes.size()) + enumName(format);
    ProfileDecodeResult result;
    // A file of exactly maxDecodeBytes is still read. Detection runs before this check but decodes
    // at most 512 bytes, so the result can name the format of a refused file too.
    if (bytes.size() > maxDecodeBytes) {
        result.format = format;
        result.errors.append(QStringLiteral("File too large: %1 bytes").arg(bytes.size()));
    } else {
        switch (format) {
        case ProfileExportFormat::json: result = decodeJson(bytes); break;
        case ProfileExportFormat::csv: result = profile_files::decodeCsv(bytes); break;
        case ProfileExportFormat::xml: result = profile_files::decodeXml(bytes); break;
        case ProfileExportFormat::yaml: result = profile_files::decodeYaml(bytes); break;
        case ProfileExportFormat::binary: result = decodeBinary(bytes); break;
        }
    }
    if (result.hasErrors())
        qWarning().noquote() << printerProfileSerializerTag + QStringLiteral("Decode completed with %1 error(s)").arg(result.errors.size());
    else
        qInfo().noquote() << printerProfileSerializerTag + QStringLiteral("Decoded %1 profile(s)").arg(result.profiles.size());
    return result;
}

// The arguments are taken by value so that the coroutine owns them. There is no co_await inside,
// so the encoding blocks the calling thread.
QCoro::Task<ProfileEncodeResult> PrinterProfileSerializer::encode(QList<PrinterProfileEntity> profiles,
                                                                  ProfileExportFormat format, Progress onProgress)
{
    co_return encodeNow(profiles, format, onProgress);
}

namespace {

// The lambda captures its own QByteArray, so the data stays alive whatever the caller does with
// its copy. Exceptions are caught on the worker, because QFuture would hand a plain std::exception
// on as QUnhandledException and its message would be lost. The format is detected again since the
// interrupted decodeNow returned no result.
QFuture<ProfileDecodeResult> startDecode(const QByteArray &bytes)
{
    return QtConcurrent::run([bytes]() -> ProfileDecodeResult {
        try {
            return PrinterProfileSerializer::decodeNow(bytes);
        } catch (const std::exception &e) {
            ProfileDecodeResult failed;
            failed.format = PrinterProfileSerializer::detectFormat(bytes);
            failed.errors.append(profileExportFormatLabel(failed.format) + QStringLiteral(" parse error: ")
                                 + serializerFailureText(e));
            return failed;
        }
    });
}

} // namespace

QCoro::Task<ProfileDecodeResult> PrinterProfileSerializer::decode(QByteArray bytes, Progress onProgress)
{
    // Started outside the coroutine and awaited as a named future: GCC 12 miscompiles
    // temporaries inside a co_await expression.
    QFuture<ProfileDecodeResult> future = startDecode(bytes);
    // onProgress is not passed to the worker; it is called after this await, once the result is
    // there.
    ProfileDecodeResult result = co_await future;
    report(onProgress, 1.0);
    co_return result;
}

} // namespace zv
