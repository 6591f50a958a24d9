#pragma once

#include "feature/printing/domain/entities/printer_profile_entity.h"

#include <QString>

namespace zv {

// The folder under the application documents folder where images chosen for receipt
// templates are copied.
QString defaultReceiptImagesDirectory();

// A profile read from a file, made safe to store and print: an image path outside
// `receiptImagesDirectory` (network paths included) is dropped, a port outside 1-65535
// becomes 9100, retries and retry delay are clamped to 0-10 and 500-10000 ms, and
// millimetre sizes outside 1-200 and font sizes outside 1-72 take their default or
// become unset. Everything else is kept as read.
PrinterProfileEntity sanitizeImportedProfile(const PrinterProfileEntity &profile,
                                             const QString &receiptImagesDirectory = defaultReceiptImagesDirectory());

} // namespace zv
