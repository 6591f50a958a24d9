/*
 * Supplies the starting printer configurations and has the repository ensure one default profile
 * per role. The receipt call finishes before the label call begins, so one run never has both in
 * progress.
 */
#include "feature/printing/domain/services/default_printer_profiles.h"

#include "feature/printing/domain/repositories/printer_profile_repository.h"

#include <QCoro/QCoroTask>

namespace zv {

PrinterConfig receiptDefaultConfig()
{
    return PrinterConfig::forRole(PrinterProfile::receipt);
}

PrinterConfig labelDefaultConfig()
{
    // Only the language departs from what forRole gives the label role.
    return PrinterConfig::forRole(PrinterProfile::label).copyWith({.printerLanguage = PrinterLanguage::tsc});
}

QCoro::Task<void> ensureDefaultPrinterProfiles(std::shared_ptr<PrinterProfileRepository> repository)
{
    // Arguments named first: GCC 12 mishandles temporaries inside a co_await expression.
    const PrinterConfig receiptConfig = receiptDefaultConfig();
    const QString receiptName = QStringLiteral("Default Printer");
    const std::optional<PrinterProfileEntity> receipt =
        co_await repository->ensureDefaultProfileExists(receiptConfig, receiptName);
    // ensureDefaultProfileExists has no role parameter, so the role inside this configuration
    // decides which default it looks for.
    const PrinterConfig labelConfig = labelDefaultConfig();
    const QString labelName = QStringLiteral("Default Label Printer");
    const std::optional<PrinterProfileEntity> label = co_await repository->ensureDefaultProfileExists(labelConfig, labelName);
    Q_UNUSED(receipt);
    Q_UNUSED(label);
}

} // namespace zv
