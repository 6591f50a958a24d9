/*
 * Holds the state behind the streak page and runs its loading, editing, saving and switching. Each
 * operation that talks to the repository first emits a state with its progress flag raised, awaits
 * the request, then takes state() afresh and emits the outcome, so changes made during the wait
 * are not overwritten by an old copy. Edits go through mutate() into the shared record, and save()
 * sends that record after validation. Load failures are put in the state, while save and switch
 * failures are returned to the caller.
 */
#include "feature/streak/presentation/cubit/streak_config_cubit.h"

#include "core/errors/error_message.h"
#include "feature/streak/domain/repositories/streak_admin_repository.h"

#include <QDebug>

#include <algorithm>
#include <exception>

namespace zv {

// The rules are tried in order and the first broken one is returned: six days with a negative
// amount among them report need_seven, not coins_invalid. An amount of 0 is allowed.
std::optional<QString> validateStreakConfig(const StreakConfigAdmin &config)
{
    if (config.days.size() != 7)
        return QStringLiteral("streak_admin.need_seven");
    if (std::any_of(config.days.cbegin(), config.days.cend(), [](const StreakDayAdmin &d) { return d.coins < 0; }))
        return QStringLiteral("streak_admin.coins_invalid");
    return std::nullopt;
}

StreakConfigCubit::StreakConfigCubit(std::shared_ptr<StreakAdminRepository> repository, QObject *parent)
    : Cubit(StreakConfigState{}, parent), m_repository(std::move(repository))
{
}

Job<> StreakConfigCubit::load()
{
    StreakConfigState starting = state();
    starting.loading = true;
    starting.error.reset();
    emit(starting);
    // The copy lives in the coroutine's frame and keeps the repository alive across both requests.
    const auto repository = m_repository;
    try {
        StreakConfigAdmin config = co_await repository->getConfig();
        StreakConfigState loaded = state();
        loaded.loading = false;
        loaded.config = std::make_shared<StreakConfigAdmin>(std::move(config));
        loaded.version += 1;
        emit(loaded);
    } catch (const std::exception &e) {
        qInfo().noquote() << QStringLiteral("[StreakConfig]") << "load failed:" << QString::fromUtf8(e.what());
        // A configuration loaded earlier stays in the state, so a failed reload does not empty it.
        StreakConfigState failed = state();
        failed.loading = false;
        failed.error = errorMessage(e);
        emit(failed);
        co_return;
    }
    try {
        const StreakStats stats = co_await repository->getStats();
        // The statistics arrive in a second state, so the form can already be shown and edited
        // while they load. The config pointer and version stay as they are.
        StreakConfigState next = state();
        next.stats = stats;
        emit(next);
    } catch (const std::exception &e) {
        // The page goes on without its statistics card.
        qInfo().noquote() << QStringLiteral("[StreakConfig]") << "stats failed:" << QString::fromUtf8(e.what());
    }
}

void StreakConfigCubit::mutate(const std::function<void(StreakConfigAdmin &)> &change)
{
    const StreakConfigState &current = state();
    if (!current.config)
        return;
    // This writes through the shared pointer, so the current state's record changes as well.
    // States compare the pointer and not the record behind it, so the raised version is what makes
    // the new state differ from the old one.
    change(*current.config);
    StreakConfigState next = current;
    next.version += 1;
    emit(next);
}

Job<std::optional<QString>> StreakConfigCubit::save()
{
    if (!state().config)
        co_return QStringLiteral("streak_admin.no_config");
    if (const std::optional<QString> broken = validateStreakConfig(*state().config))
        co_return broken;
    // Built before the first suspension, so the body holds exactly the values that validation has
    // just passed.
    const json::OrderedObject body = state().config->toUpdateJson();
    StreakConfigState starting = state();
    starting.saving = true;
    starting.error.reset();
    emit(starting);
    const auto repository = m_repository;
    try {
        StreakConfigAdmin stored = co_await repository->updateConfig(body);
        StreakConfigState next = state();
        // The flag shown now stands: a switch that finished meanwhile is not undone on screen.
        if (next.config)
            stored.isEnabled = next.config->isEnabled;
        next.saving = false;
        next.config = std::make_shared<StreakConfigAdmin>(std::move(stored));
        next.version += 1;
        emit(next);
        co_return std::nullopt;
    } catch (const std::exception &e) {
        qInfo().noquote() << QStringLiteral("[StreakConfig]") << "save failed:" << QString::fromUtf8(e.what());
        // The text goes back to the caller and is not put in the state's error. The record is left
        // as edited, so the save can be tried again.
        const QString text = errorMessage(e);
        StreakConfigState next = state();
        next.saving = false;
        emit(next);
        co_return text;
    }
}

Job<std::optional<QString>> StreakConfigCubit::toggleEnabled()
{
    if (!state().config)
        co_return QStringLiteral("streak_admin.no_config");
    // The opposite of the flag held: an enabled streak sends false. The cubit does not check busy
    // here, the page does so before it calls.
    const bool wanted = !state().config->isEnabled;
    StreakConfigState starting = state();
    starting.busy = true;
    starting.error.reset();
    emit(starting);
    const auto repository = m_repository;
    try {
        StreakConfigAdmin answer = co_await repository->setEnabled(wanted);
        StreakConfigState next = state();
        next.busy = false;
        // The answer arrives as a new record and so a new pointer, which makes the page build its
        // day rows again.
        next.config = std::make_shared<StreakConfigAdmin>(std::move(answer));
        next.version += 1;
        emit(next);
        co_return std::nullopt;
    } catch (const std::exception &e) {
        qInfo().noquote() << QStringLiteral("[StreakConfig]") << "switch failed:" << QString::fromUtf8(e.what());
        const QString text = errorMessage(e);
        StreakConfigState next = state();
        next.busy = false;
        emit(next);
        co_return text;
    }
}

} // namespace zv
