/*
 * Drops control characters, those below 0x20 and 0x7F, so that text cannot carry an ESC the
 * printer would take as the start of a command.
 */
#include "feature/pos/data/services/printer/printer_text_sanitizer.h"

#include <QStringList>

namespace zv {

QString sanitizePrinterText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c.unicode() >= 0x20 && c.unicode() != 0x7F)
            out += c;
    }
    return out;
}

std::optional<QString> sanitizePrinterText(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    return sanitizePrinterText(*text);
}

QString sanitizePrinterLines(const QString &text)
{
    // Line feeds are control characters too, so the text is split at them first and joined again;
    // carriage returns and tabs are lost.
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines)
        line = sanitizePrinterText(line);
    return lines.join(QLatin1Char('\n'));
}

std::optional<QString> sanitizePrinterLines(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    return sanitizePrinterLines(*text);
}

} // namespace zv
