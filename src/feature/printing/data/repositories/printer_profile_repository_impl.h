#pragma once

#include "feature/printing/domain/repositories/printer_profile_repository.h"
#include "feature/printing/domain/services/async_lock.h"

#include <functional>
#include <memory>

namespace zv {

template <class T> class RecordBox;
struct HivePrinterProfile;

// The profiles of the box "pos_printer_profiles_v1".
class PrinterProfileRepositoryImpl final : public PrinterProfileRepository {
public:
    // Awaited before every write of a default flag, after what it writes was read; tests use
    // it to let other calls run in between.
    using WritePause = std::function<QCoro::Task<void>()>;

    explicit PrinterProfileRepositoryImpl(std::shared_ptr<RecordBox<HivePrinterProfile>> box,
                                          WritePause pause = {});

    QCoro::Task<QList<PrinterProfileEntity>> getAllProfiles() override;
    QCoro::Task<std::optional<PrinterProfileEntity>> getDefaultProfile(PrinterProfile role) override;
    QCoro::Task<void> saveProfile(PrinterProfileEntity profile) override;
    QCoro::Task<void> deleteProfile(QString id) override;
    QCoro::Task<void> setDefaultProfile(QString id) override;
    QCoro::Task<std::optional<PrinterProfileEntity>> ensureDefaultProfileExists(PrinterConfig config,
                                                                                QString name) override;

private:
    QCoro::Task<void> pause();

    std::shared_ptr<RecordBox<HivePrinterProfile>> m_box;
    WritePause m_pause;
    // Set-default and ensure-default both change default flags; they take turns, so two of
    // them never both act on the same snapshot.
    AsyncLock m_flagLock;
};

} // namespace zv
