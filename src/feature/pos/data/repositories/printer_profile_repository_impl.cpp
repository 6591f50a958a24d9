/*
 * Finds the default printer profile for a role by scanning the records of a shared box, converting
 * only those flagged as default.
 */
#include "feature/pos/data/repositories/printer_profile_repository_impl.h"

#include "feature/pos/data/services/pos_hive_storage.h"

namespace zv {

PrinterProfileRepositoryImpl::PrinterProfileRepositoryImpl(std::shared_ptr<RecordBox<HivePrinterProfile>> box)
    : m_box(std::move(box))
{
}

QCoro::Task<std::optional<PrinterProfileEntity>> PrinterProfileRepositoryImpl::getDefaultProfile(PrinterProfile role)
{
    std::optional<PrinterProfileEntity> best;
    for (const HivePrinterProfile &record : m_box->values()) {
        if (!record.isDefault)
            continue;
        PrinterProfileEntity profile = record.toEntity();
        if (profile.config.profile != role)
            continue;
        // Where several defaults share a role the oldest wins, and on equal times the first one
        // met stays.
        if (!best || profile.createdAt < best->createdAt)
            best = std::move(profile);
    }
    co_return best;
}

} // namespace zv
