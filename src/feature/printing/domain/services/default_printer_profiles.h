#pragma once

#include "feature/printing/domain/entities/printer_config.h"

#include <qcoro/qcorofwd.h>

#include <memory>

namespace zv {

class PrinterProfileRepository;

// The configuration of "Default Printer" and of every profile the user creates.
PrinterConfig receiptDefaultConfig();
// The same for labels: role label, language tsc (its name is also "Default Printer").
PrinterConfig labelDefaultConfig();

// The post-onboarding hook: ensures the receipt default "Default Printer", then the label
// default "Default Label Printer". A failure of the first skips the second.
QCoro::Task<void> ensureDefaultPrinterProfiles(std::shared_ptr<PrinterProfileRepository> repository);

} // namespace zv
