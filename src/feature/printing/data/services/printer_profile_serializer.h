#pragma once

#include "feature/printing/domain/entities/enum_names.h"
#include "feature/printing/domain/entities/printer_profile_entity.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QStringList>

#include <functional>

#include <qcoro/qcorofwd.h>

namespace zv {

enum class ProfileExportFormat { json, csv, xml, yaml, binary };

template <>
struct EnumNames<ProfileExportFormat> {
    static constexpr const char *type = "ProfileExportFormat";
    static constexpr auto names = std::to_array<EnumName<ProfileExportFormat>>({
        {ProfileExportFormat::json, "json", "json"},
        {ProfileExportFormat::csv, "csv", "csv"},
        {ProfileExportFormat::xml, "xml", "xml"},
        {ProfileExportFormat::yaml, "yaml", "yaml"},
        {ProfileExportFormat::binary, "binary", "binary"},
    });
};

// "JSON", ..., "Binary (.zvp)".
QString profileExportFormatLabel(ProfileExportFormat format);
// "json", "csv", "xml", "yaml", "zvp".
QString profileExportFormatExtension(ProfileExportFormat format);

struct ProfileEncodeResult {
    QByteArray bytes;
    // The checksum at the end of a zvp file; 0 for the text formats.
    quint32 crc32 = 0;
};

struct ProfileDecodeResult {
    QList<PrinterProfileEntity> profiles;
    ProfileExportFormat format = ProfileExportFormat::json;
    QStringList errors;
    // Only a zvp checksum mismatch gives one.
    QStringList warnings;

    bool hasErrors() const { return !errors.isEmpty(); }
};

// Printer profile files in five formats. Files are outside input: decoding never fails, it
// lists every problem beside the profiles it could read.
class PrinterProfileSerializer {
public:
    using Progress = std::function<void(double)>;

    // Larger files are refused unread.
    static constexpr qint64 maxDecodeBytes = 8 * 1024 * 1024;

    // Reports progress per profile, then 1.0. A writer's failure passes to the caller.
    static QCoro::Task<ProfileEncodeResult> encode(QList<PrinterProfileEntity> profiles, ProfileExportFormat format,
                                                   Progress onProgress = {});
    // Reads on a worker thread; reports 1.0 once, on the calling thread, when done.
    static QCoro::Task<ProfileDecodeResult> decode(QByteArray bytes, Progress onProgress = {});

    // The same work, in the calling thread.
    static ProfileEncodeResult encodeNow(const QList<PrinterProfileEntity> &profiles, ProfileExportFormat format,
                                         const Progress &onProgress = {});
    static ProfileDecodeResult decodeNow(const QByteArray &bytes);

    static ProfileExportFormat detectFormat(QByteArrayView bytes);
    // CRC-32 (ISO-HDLC, as zlib), computed bit by bit: the reference.
    static quint32 crc32(QByteArrayView bytes);
    // The same checksum a byte at a time through a table, for whole files.
    static quint32 crc32Table(QByteArrayView bytes);
};

} // namespace zv
