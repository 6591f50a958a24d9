#pragma once

#include "core/utils/job.h"
#include "feature/printing/domain/services/async_lock.h"
#include "feature/printing/presentation/cubit/printer_profile_state.h"
#include "shared/bloc/cubit.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace zv {

class PrinterProfileRepository;

// The printer profiles behind the printer settings pages: load, create, save, delete, set a
// default, replace a template, select. Every operation reports through the state only and
// ends with a reload; once onboarding is over, a load makes sure a receipt default exists.
class PrinterProfileCubit final : public Cubit<PrinterProfileState> {
    Q_OBJECT
public:
    // Whether onboarding is still to come, asked on every load: its end makes the default
    // profiles itself. An empty question counts as no onboarding.
    using OnboardingPending = std::function<QCoro::Task<bool>()>;

    PrinterProfileCubit(std::shared_ptr<PrinterProfileRepository> repository, OnboardingPending onboardingPending,
                        QObject *parent = nullptr);

    Job<> loadProfiles();
    // Why `name` cannot be given to a profile of `role` (another of the role has it, letter
    // case and outer blanks aside), or none; `exceptId` is the profile being renamed.
    std::optional<QString> nameProblem(const QString &name, PrinterProfile role, const QString &exceptId = {}) const;
    Job<> createProfile(QString name);
    Job<> saveProfile(PrinterProfileEntity profile);
    Job<> deleteProfile(QString id);
    Job<> setDefault(QString id);
    Job<> updateTemplate(QString profileId, ReceiptTemplateEntity receiptTemplate);
    void selectProfile(PrinterProfileEntity profile);

private:
    void fail(const char *operation, const std::exception &error);

    std::shared_ptr<PrinterProfileRepository> m_repository;
    OnboardingPending m_onboardingPending;
    // Two overlapping loads of this holder ensure the receipt default once. Shared with the
    // ensuring work, which finishes (and releases it) even when the holder goes meanwhile.
    std::shared_ptr<AsyncLock> m_ensureLock = std::make_shared<AsyncLock>();
};

} // namespace zv
