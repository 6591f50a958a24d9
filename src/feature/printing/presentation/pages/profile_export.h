#pragma once

#include "core/utils/job.h"
#include "feature/printing/data/services/printer_profile_serializer.h"
#include "feature/printing/domain/entities/printer_profile_entity.h"
#include "feature/printing/presentation/pages/profile_file_chooser.h"

#include <QByteArray>
#include <QString>

#include <optional>

class QWidget;

namespace zv {

class ProfileFileSystem;

// Lower-case Latin letters and digits, every other run one "_", none at either end.
QString profileSlug(const QString &text);

// "printer_profile_<slug>_<id>.<ext>", or "printer_profile_<id>.<ext>" for an empty slug.
QString defaultExportFileName(const PrinterProfileEntity &profile, ProfileExportFormat format);

// The typed name trimmed, path and wildcard characters made "_", the extension appended
// unless it already ends with it (any case); none when blank.
std::optional<QString> normalizeExportFileName(const QString &typed, const QString &extension);

// Writes `bytes` to `target` through "<target>.tmp", keeping the earlier file in
// "<target>.bak" (flushed first) until the new one has replaced it by a rename. On a
// failure the earlier content is back under its name and ProfileFileError is thrown.
void writeFileWithRollback(ProfileFileSystem &files, const QString &target, const QByteArray &bytes);

// "(binary data — <n> bytes, CRC-32: 0x<8 hex digits>)".
QString exportBinarySummary(qsizetype byteCount, quint32 crc32);
// At most the first 1200 characters of the exported text.
QString exportPreview(const QByteArray &bytes);

// The tile's "Export": format, folder, file name, overwrite confirmation, the write and
// the result dialog. Failures show "Export failed: " and why; it all ends with `context`.
Job<> exportProfile(QWidget *context, PrinterProfileEntity profile, ProfileFileServices services);

} // namespace zv
