/*
 * Keeps the profile list and the selected profile in PrinterProfileState, with the repository as
 * the source of truth. Each change to stored profiles follows one path: emit a busy status, write
 * through the repository, then run loadProfiles, which rereads the whole list and emits loaded. An
 * exception ends that path in fail, which leaves the listed profiles in place. Loading can also
 * have a missing default created, under a lock that overlapping loads share. Name checks look at
 * the profiles already in the state, not at the repository.
 */
#include "feature/printing/presentation/cubit/printer_profile_cubit.h"

#include "core/errors/error_message.h"
#include "feature/printing/domain/repositories/printer_profile_repository.h"
#include "feature/printing/domain/services/default_printer_profiles.h"

#include <QDebug>

#include <algorithm>
#include <stdexcept>

namespace zv {

namespace {

const QString profileCubitTag = QStringLiteral("[PrinterProfileCubit] ");

void logInfo(const QString &line)
{
    qInfo().noquote() << profileCubitTag + line;
}

// Where a profile's printer is reached, for the log.
QString profileCubitConnectionText(const PrinterConfig &config)
{
    // Bluetooth is logged by device id alone, so a profile that has just a device name reads
    // "bluetooth unknown".
    switch (config.connectionType) {
    case PrinterConnectionType::network:
        return QStringLiteral("network ") + config.ipAddress + u':' + QString::number(config.port);
    case PrinterConnectionType::usb:
        return QStringLiteral("usb ") + config.usbDevicePath.value_or(QStringLiteral("auto-detect"));
    case PrinterConnectionType::bluetooth:
        return QStringLiteral("bluetooth ") + config.bluetoothDeviceId.value_or(QStringLiteral("unknown"));
    }
    return {};
}

// Makes sure a receipt default exists; a load that finds another one doing it waits for it
// instead. Not bound to the holder: the lock is released whatever becomes of the holder.
const auto ensureReceiptDefault = [](std::shared_ptr<AsyncLock> lock,
                                     std::shared_ptr<PrinterProfileRepository> repository) -> QCoro::Task<> {
    // Nothing suspends between this test and the acquire below, and a free lock is taken at once,
    // so on one thread no other load can get in between. If three loads overlap, the first asks
    // the repository and the other two only wait.
    if (lock->isHeld()) {
        // The guard is held just to wait; leaving the scope hands the lock to the next waiter. A
        // failure of the first holder is not passed on here, so the caller has to reread the
        // profiles.
        auto joined = co_await lock->acquire();
        co_return;
    }
    // Lives to the end of the body, so the lock is released even when the repository throws.
    auto guard = co_await lock->acquire();
    // Arguments named first: GCC 12 mishandles temporaries inside a co_await expression.
    const PrinterConfig config = receiptDefaultConfig();
    const QString name = QStringLiteral("Default Printer");
    std::optional<PrinterProfileEntity> ensured = co_await repository->ensureDefaultProfileExists(config, name);
    Q_UNUSED(ensured);
};

} // namespace

PrinterProfileCubit::PrinterProfileCubit(std::shared_ptr<PrinterProfileRepository> repository,
                                         OnboardingPending onboardingPending, QObject *parent)
    : Cubit(PrinterProfileState{}, parent), m_repository(std::move(repository)),
      m_onboardingPending(std::move(onboardingPending))
{
}

// The log gets the raw what() text, the state gets the text made by errorMessage. Profiles and
// selection are not part of the change.
void PrinterProfileCubit::fail(const char *operation, const std::exception &error)
{
    qCritical().noquote() << profileCubitTag + QLatin1String(operation) + QStringLiteral(" error: ")
                                 + QString::fromUtf8(error.what());
    emit(state().copyWith({.status = PrinterProfileStatus::error, .errorMessage = errorMessage(error)}));
}

Job<> PrinterProfileCubit::loadProfiles()
{
    emit(state().copyWith({.status = PrinterProfileStatus::loading, .errorMessage = std::nullopt}));
    try {
        QList<PrinterProfileEntity> profiles = co_await m_repository->getAllProfiles();
        // Held in this frame: a coroutine lambda reads its captures from its closure while it runs.
        const OnboardingPending ask = m_onboardingPending;
        // Without a callback, onboarding counts as over and a default may be created.
        bool onboardingPending = false;
        if (ask)
            onboardingPending = co_await ask();
        const bool anyDefault = std::any_of(profiles.cbegin(), profiles.cend(),
                                            [](const PrinterProfileEntity &p) { return p.isDefault; });
        // Nothing is created while onboarding is pending. Otherwise the list read above is out of
        // date after the ensure, so it is read again, also by a load that merely waited for
        // another.
        if (!onboardingPending && !anyDefault) {
            co_await ensureReceiptDefault(m_ensureLock, m_repository);
            profiles = co_await m_repository->getAllProfiles();
        }
        // The first flagged profile wins, then the first in the list, which the repository returns
        // oldest first; an empty list selects none. The previous selection is not consulted, so a
        // reload drops a choice made through selectProfile.
        std::optional<PrinterProfileEntity> selected;
        const auto flagged = std::find_if(profiles.cbegin(), profiles.cend(),
                                          [](const PrinterProfileEntity &p) { return p.isDefault; });
        if (flagged != profiles.cend())
            selected = *flagged;
        else if (!profiles.isEmpty())
            selected = profiles.first();
        // Taken before the list is moved into the state; afterwards its size could not be relied
        // on.
        const qsizetype count = profiles.size();
        emit(state().copyWith(
            {.status = PrinterProfileStatus::loaded, .profiles = std::move(profiles), .selectedProfile = selected}));
        logInfo(QStringLiteral("Loaded %1 profile(s)").arg(count));
    } catch (const std::exception &e) {
        fail("loadProfiles", e);
    }
}

std::optional<QString> PrinterProfileCubit::nameProblem(const QString &name, PrinterProfile role,
                                                       const QString &exceptId) const
{
    // Names clash within one role after trimming and without regard to case: "Front Desk" equals "
    // front desk ", while a label and a receipt profile may share a name. exceptId lets a saved
    // profile keep its own name.
    const QString wanted = name.trimmed();
    for (const PrinterProfileEntity &other : state().profiles) {
        if (other.id != exceptId && other.config.profile == role &&
            other.name.trimmed().compare(wanted, Qt::CaseInsensitive) == 0) {
            // Both values go into one arg call, so a "%1" or "%2" inside a profile name is not
            // replaced in turn.
            return QStringLiteral("Another %1 printer profile is already called \"%2\". Choose another name.")
                .arg(role == PrinterProfile::label ? QStringLiteral("label") : QStringLiteral("receipt"), other.name);
        }
    }
    return std::nullopt;
}

Job<> PrinterProfileCubit::createProfile(QString name)
{
    // A second profile of the same name could not be told apart in any list or failure.
    if (const std::optional<QString> problem = nameProblem(name, PrinterProfile::receipt)) {
        emit(state().copyWith({.status = PrinterProfileStatus::error, .errorMessage = *problem}));
        co_return;
    }
    emit(state().copyWith({.status = PrinterProfileStatus::saving, .errorMessage = std::nullopt}));
    try {
        // New profiles have the receipt role, which is why the name check above looks only at
        // receipt profiles.
        const PrinterProfileEntity profile =
            PrinterProfileEntity::create(receiptDefaultConfig(), name);
        co_await m_repository->saveProfile(profile);
        logInfo(QStringLiteral("Created profile: ") + name);
        // The new profile becomes the default only when its role has none. It has to be saved
        // first, because setDefaultProfile changes nothing for an id it does not know.
        std::optional<PrinterProfileEntity> current = co_await m_repository->getDefaultProfile(PrinterProfile::receipt);
        if (!current)
            co_await m_repository->setDefaultProfile(profile.id);
    } catch (const std::exception &e) {
        fail("createProfile", e);
        co_return;
    }
    // Reached only after a successful write; reloading after a failure would replace the error
    // state with loading. loadProfiles handles its own exceptions, so it stays outside the try
    // block.
    co_await loadProfiles();
}

Job<> PrinterProfileCubit::saveProfile(PrinterProfileEntity profile)
{
    // The profile's own id is excluded, otherwise saving it under an unchanged name would clash
    // with its loaded copy.
    if (const std::optional<QString> problem = nameProblem(profile.name, profile.config.profile, profile.id)) {
        emit(state().copyWith({.status = PrinterProfileStatus::error, .errorMessage = *problem}));
        co_return;
    }
    emit(state().copyWith({.status = PrinterProfileStatus::saving, .errorMessage = std::nullopt}));
    try {
        // The argument itself stays unchanged; only the copy that is stored carries the new time.
        const PrinterProfileEntity stamped = profile.copyWith({.updatedAt = ProfileTime::now()});
        co_await m_repository->saveProfile(stamped);
        logInfo(QStringLiteral("Saved profile \"") + profile.name + QStringLiteral("\" (") + profile.id
                + QStringLiteral("): ") + profileCubitConnectionText(profile.config));
    } catch (const std::exception &e) {
        fail("saveProfile", e);
        co_return;
    }
    co_await loadProfiles();
}

Job<> PrinterProfileCubit::deleteProfile(QString id)
{
    emit(state().copyWith({.status = PrinterProfileStatus::deleting, .errorMessage = std::nullopt}));
    try {
        co_await m_repository->deleteProfile(id);
        logInfo(QStringLiteral("Deleted profile: ") + id);
    } catch (const std::exception &e) {
        fail("deleteProfile", e);
        co_return;
    }
    // If the deleted profile was the only flagged one, this reload has a receipt default ensured
    // again, unless onboarding is pending.
    co_await loadProfiles();
}

Job<> PrinterProfileCubit::setDefault(QString id)
{
    emit(state().copyWith({.status = PrinterProfileStatus::saving, .errorMessage = std::nullopt}));
    try {
        co_await m_repository->setDefaultProfile(id);
        logInfo(QStringLiteral("Set default profile: ") + id);
    } catch (const std::exception &e) {
        fail("setDefault", e);
        co_return;
    }
    // Setting one default takes the flag from others of the same role, so the whole list is reread
    // instead of changing one entry.
    co_await loadProfiles();
}

Job<> PrinterProfileCubit::updateTemplate(QString profileId, ReceiptTemplateEntity receiptTemplate)
{
    emit(state().copyWith({.status = PrinterProfileStatus::saving, .errorMessage = std::nullopt}));
    try {
        // Both this reference and the iterator point into the current state, which another emit
        // may replace during a wait. They are used only before the first co_await; updated is a
        // full copy.
        const QList<PrinterProfileEntity> &profiles = state().profiles;
        const auto found = std::find_if(profiles.cbegin(), profiles.cend(),
                                        [&](const PrinterProfileEntity &p) { return p.id == profileId; });
        // Thrown inside the try block, so an id that is not loaded ends in fail like a failed
        // write, and nothing is saved.
        if (found == profiles.cend())
            throw std::runtime_error("no loaded profile with id " + profileId.toStdString());
        const PrinterProfileEntity updated =
            found->copyWith({.receiptTemplate = std::move(receiptTemplate), .updatedAt = ProfileTime::now()});
        co_await m_repository->saveProfile(updated);
        logInfo(QStringLiteral("Updated template for profile: ") + profileId);
    } catch (const std::exception &e) {
        fail("updateTemplate", e);
        co_return;
    }
    co_await loadProfiles();
}

void PrinterProfileCubit::selectProfile(PrinterProfileEntity profile)
{
    // Changes the state only: nothing is stored and the default flag does not move.
    emit(state().copyWith({.selectedProfile = std::move(profile)}));
}

} // namespace zv
