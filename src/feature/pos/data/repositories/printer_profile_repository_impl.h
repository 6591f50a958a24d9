/*
 * Declares the printer profile lookup over a shared record box, whose types are only
 * forward-declared because the header stores just a pointer to them.
 */
#pragma once

#include "feature/pos/domain/repositories/printer_profile_repository.h"

#include <memory>

namespace zv {

template <class T> class RecordBox;
struct HivePrinterProfile;

// The profiles of the box "pos_printer_profiles_v1".
class PrinterProfileRepositoryImpl final : public PrinterProfileRepository {
public:
    explicit PrinterProfileRepositoryImpl(std::shared_ptr<RecordBox<HivePrinterProfile>> box);

    QCoro::Task<std::optional<PrinterProfileEntity>> getDefaultProfile(PrinterProfile role) override;

private:
    // Shared, so the box outlives this repository's use of it.
    std::shared_ptr<RecordBox<HivePrinterProfile>> m_box;
};

} // namespace zv
