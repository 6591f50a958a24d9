#pragma once

#include "feature/printing/domain/services/async_lock.h"
#include "feature/pos/presentation/cubit/printer_profile_state.h"
#include "shared/bloc/cubit.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace zv {

class PrinterProfileRepository;

// The printer profiles behind the printer settings pages: load, create, save, delete, set a
// default, replace a template, select. Every operation reports through the state only and
// ends with a reload; once onboarding is over, a load makes sure a receipt default exists.
class PrinterProfileCubit final : public Cubit<PrinterProfileState> {
    Q_OBJECT
public:
    explicit PrinterProfileCubit(std::shared_ptr<PrinterProfileRepository> repository, QObject *parent = nullptr);

    QCoro::Task<void> loadProfiles();
    QCoro::Task<void> createProfile(QString name);
    QCoro::Task<void> saveProfile(PrinterProfileEntity profile);
    QCoro::Task<void> deleteProfile(QString id);
    QCoro::Task<void> setDefault(QString id);
    QCoro::Task<void> updateTemplate(QString profileId, ReceiptTemplateEntity receiptTemplate);
    void selectProfile(PrinterProfileEntity profile);

private:
    QCoro::Task<void> ensureDefaultProfileLocked();
    void fail(const char *operation, const std::exception &error);

    std::shared_ptr<PrinterProfileRepository> m_repository;
    // Two overlapping loads of this holder ensure the receipt default once.
    AsyncLock m_ensureLock;
};

} // namespace zv
