#pragma once

#include <QString>

#include <optional>

namespace zv {

struct PrinterConfig;
struct ProductLabelConfig;
struct ReceiptData;

// Texts that come from data (product, store, cashier and customer texts, printer names)
// go through this before they reach a command stream: control characters (below U+0020
// and U+007F) are dropped, so a name cannot carry ESC, GS or line feeds into the printer.
QString sanitizePrinterText(const QString &text);
std::optional<QString> sanitizePrinterText(const std::optional<QString> &text);

// The same for texts typed as several lines (template texts): the line feeds between the
// lines stay, everything else below U+0020 (a carriage return too) and U+007F is dropped.
QString sanitizePrinterLines(const QString &text);
std::optional<QString> sanitizePrinterLines(const std::optional<QString> &text);

// The data texts of a receipt, a printer configuration (its name and addresses) and a
// label's per-print texts with sanitizePrinterText applied; every driver builds from these.
ReceiptData sanitizedForPrinter(ReceiptData receipt);
PrinterConfig sanitizedForPrinter(PrinterConfig config);
ProductLabelConfig sanitizedForPrinter(ProductLabelConfig label);

} // namespace zv
