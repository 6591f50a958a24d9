/*
 * Drops control characters from texts before they become printer commands. The one-line overload
 * does the filtering; the optional, multi-line and struct overloads all lead to it. The struct
 * overloads work on their own copy and clean just the fields they name, so a new text field must
 * be added there by hand.
 */
#include "feature/printing/data/services/printer/printer_text_sanitizer.h"

#include "feature/printing/domain/entities/printer_config.h"
#include "feature/printing/domain/entities/product_label_config.h"
#include "feature/printing/domain/entities/receipt_data.h"

#include <QStringList>

namespace zv {

QString sanitizePrinterText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // Only the control character itself goes: ESC followed by "@" leaves "@". Surrogate halves
        // lie far above the limit, so characters outside the BMP stay whole.
        if (c.unicode() >= 0x20 && c.unicode() != 0x7F)
            out += c;
    }
    return out;
}

std::optional<QString> sanitizePrinterText(const std::optional<QString> &text)
{
    // An absent text stays absent, while one made only of control characters becomes present but
    // empty.
    if (!text)
        return std::nullopt;
    return sanitizePrinterText(*text);
}

QString sanitizePrinterLines(const QString &text)
{
    // Split first, since the filter would drop the line feeds: "A\r\nB" gives "A\nB", and empty
    // lines are kept.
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

ReceiptData sanitizedForPrinter(ReceiptData r)
{
    r.receiptNumber = sanitizePrinterText(r.receiptNumber);
    r.id = sanitizePrinterText(r.id);
    for (ReceiptLineItem &item : r.items)
        item.name = sanitizePrinterText(item.name);
    r.customerName = sanitizePrinterText(r.customerName);
    r.cashierName = sanitizePrinterText(r.cashierName);
    r.couponCode = sanitizePrinterText(r.couponCode);
    return r;
}

PrinterConfig sanitizedForPrinter(PrinterConfig c)
{
    c.name = sanitizePrinterText(c.name);
    c.ipAddress = sanitizePrinterText(c.ipAddress);
    c.usbDevicePath = sanitizePrinterText(c.usbDevicePath);
    c.bluetoothDeviceId = sanitizePrinterText(c.bluetoothDeviceId);
    c.bluetoothDeviceName = sanitizePrinterText(c.bluetoothDeviceName);
    return c;
}

ProductLabelConfig sanitizedForPrinter(ProductLabelConfig l)
{
    l.productName = sanitizePrinterText(l.productName);
    l.priceText = sanitizePrinterText(l.priceText);
    l.barcodeData = sanitizePrinterText(l.barcodeData);
    return l;
}

} // namespace zv
