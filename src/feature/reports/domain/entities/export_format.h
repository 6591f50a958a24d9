#pragma once

#include <QString>

namespace zv {

// The export file formats; a member's name is its format text and its file extension.
enum class ExportFormat { csv, pdf, xlsx };

inline QString exportFormatName(ExportFormat format)
{
    switch (format) {
    case ExportFormat::csv: return QStringLiteral("csv");
    case ExportFormat::pdf: return QStringLiteral("pdf");
    case ExportFormat::xlsx: return QStringLiteral("xlsx");
    }
    return QStringLiteral("csv");
}

} // namespace zv
