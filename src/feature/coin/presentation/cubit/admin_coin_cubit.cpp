/*
 * Holds the state of the administrators' coin console and runs its loads and writes against the
 * repository. Results reach the page by one path: a set of changes goes through apply, which
 * copies the current state, raises the serial and emits. Writes are followed by a fresh read of
 * what they affect, except for the configuration, whose stored form comes back with the answer. A
 * ChangeFollower also has the pending cash-outs read again when one is changed elsewhere.
 */
#include "feature/coin/presentation/cubit/admin_coin_cubit.h"

#include "core/errors/error_message.h"
#include "shared/bloc/change_follower.h"

#include <exception>

namespace zv {

// Starts from a full copy and overwrites the given fields. A clear flag wins over a value given
// for the same field. The serial is copied unchanged; raising it is left to apply.
AdminCoinState AdminCoinState::copyWith(const AdminCoinChanges &c) const
{
    AdminCoinState next = *this;
    if (c.loading)
        next.loading = *c.loading;
    if (c.clearError)
        next.error.reset();
    else if (c.error)
        next.error = c.error;
    if (c.economy)
        next.economy = c.economy;
    if (c.config)
        next.config = c.config;
    // The state keeps a plain list, so the optional is unwrapped: an absent list keeps the shown
    // rows, while a present but empty one removes them.
    if (c.cashouts)
        next.cashouts = *c.cashouts;
    if (c.fraudLoading)
        next.fraudLoading = *c.fraudLoading;
    if (c.dashboard)
        next.dashboard = c.dashboard;
    if (c.riskEvents)
        next.riskEvents = *c.riskEvents;
    if (c.clearBandFilter)
        next.riskBandFilter.reset();
    else if (c.riskBandFilter)
        next.riskBandFilter = c.riskBandFilter;
    return next;
}

AdminCoinCubit::AdminCoinCubit(std::shared_ptr<CoinRepository> repository, QObject *parent)
    : Cubit(AdminCoinState{}, parent), m_repository(std::move(repository))
{
    m_changes = new ChangeFollower(this, {RecordKind::cashOut},
                                   [this](QList<RecordChange> changes) { return takeChanges(std::move(changes)); });
}

// Equality compares the serial alone, so without the increment a new state would count as equal to
// the old one. The state is read here, at the moment of the change, and not before an await, so
// overlapping loads don't overwrite each other's fields.
void AdminCoinCubit::apply(const AdminCoinChanges &changes)
{
    AdminCoinState next = state().copyWith(changes);
    next.serial = state().serial + 1;
    emit(std::move(next));
}

// All or nothing: if one of the three reads fails, the answers of the other two are dropped and
// the earlier values stay. The error shown is the first in await order, so when both the economy
// and the cash-outs fail, the economy's message is kept.
Job<> AdminCoinCubit::loadAll()
{
    apply({.loading = true, .clearError = true});
    // The coroutine keeps its own reference, so the repository stays alive across the awaits
    // below.
    const auto repository = m_repository;
    // Started together; each is awaited so that none is left unobserved.
    auto economyTask = repository->getEconomy();
    auto configTask = repository->getConfig();
    auto cashoutsTask = repository->getCashouts(QStringLiteral("pending"));
    std::optional<CoinEconomyStats> economy;
    std::optional<CoinConfig> config;
    std::optional<QList<CoinCashout>> cashouts;
    std::optional<QString> failure;
    try {
        economy = co_await std::move(economyTask);
    } catch (const std::exception &e) {
        failure = errorMessage(e);
    }
    try {
        config = co_await std::move(configTask);
    } catch (const std::exception &e) {
        if (!failure)
            failure = errorMessage(e);
    }
    try {
        cashouts = co_await std::move(cashoutsTask);
    } catch (const std::exception &e) {
        if (!failure)
            failure = errorMessage(e);
    }
    if (failure)
        apply({.loading = false, .error = failure});
    else
        apply({.loading = false, .economy = economy, .config = config, .cashouts = cashouts});
}

// Shows the configuration the service returned, not the body sent. A failure leaves through the
// co_await before apply is reached.
Job<> AdminCoinCubit::updateConfig(json::OrderedObject body)
{
    const auto repository = m_repository;
    const CoinConfig stored = co_await repository->updateConfig(body);
    apply({.config = stored});
}

// reloadEconomy swallows its own failure, so a failed re-read can't hide the answer of an issue
// that went through.
Job<QJsonObject> AdminCoinCubit::issueCoins(QString userId, qint64 coins, QString reason)
{
    const auto repository = m_repository;
    const QJsonObject answer = co_await repository->issueCoins(userId, coins, reason);
    co_await reloadEconomy();
    co_return answer;
}

Job<QJsonObject> AdminCoinCubit::burnCoins(QString userId, qint64 coins, QString reason)
{
    const auto repository = m_repository;
    const QJsonObject answer = co_await repository->burnCoins(userId, coins, reason);
    co_await reloadEconomy();
    co_return answer;
}

Job<> AdminCoinCubit::reloadEconomy()
{
    const auto repository = m_repository;
    try {
        const CoinEconomyStats economy = co_await repository->getEconomy();
        apply({.economy = economy});
    } catch (const std::exception &) {
        // The statistics shown simply stay as they were.
    }
}

// Reads the pending cash-outs alone and leaves `loading` as it is, so the page isn't put back into
// its loading state.
Job<> AdminCoinCubit::refreshCashouts()
{
    const auto repository = m_repository;
    std::optional<QList<CoinCashout>> cashouts;
    QString failure;
    try {
        cashouts = co_await repository->getCashouts(QStringLiteral("pending"));
    } catch (const std::exception &e) {
        failure = errorMessage(e);
    }
    if (cashouts)
        apply({.cashouts = cashouts});
    else
        apply({.error = failure});
}

Job<> AdminCoinCubit::processCashout(QString id, QString action, QString reason)
{
    const auto repository = m_repository;
    {
        // This holder reads its own action back; the notice tells the other pages.
        const auto own = m_changes->ownWrite();
        // The block ends the guard as soon as the write is done, before the re-reads start. If the
        // write throws, neither re-read runs.
        co_await repository->processCashout(id, action, reason);
    }
    // Both reads are started before the first is awaited, so they overlap; each handles its own
    // failure, so the second is still awaited when the first one fails.
    auto cashouts = refreshCashouts();
    auto economy = reloadEconomy();
    co_await std::move(cashouts);
    co_await std::move(economy);
}

// The filter changes before the answers arrive, so the chips follow the click at once, and it
// stays changed if the read fails.
Job<> AdminCoinCubit::loadFraud(std::optional<QString> band)
{
    // An empty `riskBandFilter` means "keep", so going from "review" back to all bands needs the
    // clear flag: with no band it is true and the filter is reset.
    apply({.fraudLoading = true, .riskBandFilter = band, .clearError = true, .clearBandFilter = !band.has_value()});
    const auto repository = m_repository;
    auto dashboardTask = repository->getFraudDashboard();
    auto eventsTask = repository->getRiskEvents(band, 50);
    std::optional<CoinFraudDashboard> dashboard;
    std::optional<QList<CoinRiskEvent>> events;
    std::optional<QString> failure;
    try {
        dashboard = co_await std::move(dashboardTask);
    } catch (const std::exception &e) {
        failure = errorMessage(e);
    }
    try {
        events = co_await std::move(eventsTask);
    } catch (const std::exception &e) {
        if (!failure)
            failure = errorMessage(e);
    }
    if (failure)
        apply({.error = failure, .fraudLoading = false});
    else
        apply({.fraudLoading = false, .dashboard = dashboard, .riskEvents = events});
}

Job<> AdminCoinCubit::resolveRiskEvent(QString id, QString decision, std::optional<QString> note, bool reverse)
{
    const auto repository = m_repository;
    co_await repository->resolveRiskEvent(id, decision, note, reverse);
    // Takes the filter as it stands after the write, so a band chosen meanwhile is respected. A
    // failed reload ends up in the state's error and is not thrown.
    co_await loadFraud(state().riskBandFilter);
}

bool AdminCoinCubit::followingChange() const
{
    return m_changes->isBusy();
}

// A cash-out handled elsewhere: the pending cash-outs are read again, in place.
Job<> AdminCoinCubit::takeChanges(QList<RecordChange> changes)
{
    (void)changes;
    co_await refreshCashouts();
}

} // namespace zv
