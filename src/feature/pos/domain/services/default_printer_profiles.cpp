/*
 * Makes sure a receipt and a label printer profile exist, leaving the repository to decide whether
 * one has to be created.
 */
#include "feature/pos/domain/services/default_printer_profiles.h"

#include "feature/pos/domain/repositories/printer_profile_repository.h"

#include <QCoro/QCoroTask>

namespace zv {

PrinterConfig receiptDefaultConfig()
{
    return PrinterConfig::forRole(PrinterProfile::receipt);
}

// Takes the label role's settings and replaces only the printer language, with TSC.
PrinterConfig labelDefaultConfig()
{
    return PrinterConfig::forRole(PrinterProfile::label).copyWith({.printerLanguage = PrinterLanguage::tsc});
}

// The receipt profile is awaited first, so if that call throws, the label profile is not
// attempted.
QCoro::Task<void> ensureDefaultPrinterProfiles(std::shared_ptr<PrinterProfileRepository> repository)
{
    const std::optional<PrinterProfileEntity> receipt =
        co_await repository->ensureDefaultProfileExists(receiptDefaultConfig(), QStringLiteral("Default Printer"));
    const std::optional<PrinterProfileEntity> label =
        co_await repository->ensureDefaultProfileExists(labelDefaultConfig(), QStringLiteral("Default Label Printer"));
    Q_UNUSED(receipt);
    Q_UNUSED(label);
}

} // namespace zv
