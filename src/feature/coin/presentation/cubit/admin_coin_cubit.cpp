#include "feature/coin/presentation/cubit/admin_coin_cubit.h"

#include "core/errors/error_message.h"

#include <QPointer>

#include <exception>

namespace zv {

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
}

void AdminCoinCubit::apply(const AdminCoinChanges &changes)
{
    AdminCoinState next = state().copyWith(changes);
    next.serial = state().serial + 1;
    emit(std::move(next));
}

QCoro::Task<> AdminCoinCubit::loadAll()
{
    apply({.loading = true, .clearError = true});
    QPointer<AdminCoinCubit> self(this);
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
    if (!self)
        co_return;
    if (failure)
        apply({.loading = false, .error = failure});
    else
        apply({.loading = false, .economy = economy, .config = config, .cashouts = cashouts});
}

QCoro::Task<> AdminCoinCubit::updateConfig(json::OrderedObject body)
{
    QPointer<AdminCoinCubit> self(this);
    const auto repository = m_repository;
    const CoinConfig stored = co_await repository->updateConfig(body);
    if (self)
        apply({.config = stored});
}

QCoro::Task<QJsonObject> AdminCoinCubit::issueCoins(QString userId, qint64 coins, QString reason)
{
    QPointer<AdminCoinCubit> self(this);
    const auto repository = m_repository;
    const QJsonObject answer = co_await repository->issueCoins(userId, coins, reason);
    if (self)
        co_await reloadEconomy();
    co_return answer;
}

QCoro::Task<QJsonObject> AdminCoinCubit::burnCoins(QString userId, qint64 coins, QString reason)
{
    QPointer<AdminCoinCubit> self(this);
    const auto repository = m_repository;
    const QJsonObject answer = co_await repository->burnCoins(userId, coins, reason);
    if (self)
        co_await reloadEconomy();
    co_return answer;
}

QCoro::Task<> AdminCoinCubit::reloadEconomy()
{
    QPointer<AdminCoinCubit> self(this);
    const auto repository = m_repository;
    try {
        const CoinEconomyStats economy = co_await repository->getEconomy();
        if (self)
            apply({.economy = economy});
    } catch (const std::exception &) {
        // The statistics shown simply stay as they were.
    }
}

QCoro::Task<> AdminCoinCubit::refreshCashouts()
{
    QPointer<AdminCoinCubit> self(this);
    const auto repository = m_repository;
    std::optional<QList<CoinCashout>> cashouts;
    QString failure;
    try {
        cashouts = co_await repository->getCashouts(QStringLiteral("pending"));
    } catch (const std::exception &e) {
        failure = errorMessage(e);
    }
    if (!self)
        co_return;
    if (cashouts)
        apply({.cashouts = cashouts});
    else
        apply({.error = failure});
}

QCoro::Task<> AdminCoinCubit::processCashout(QString id, QString action)
{
    QPointer<AdminCoinCubit> self(this);
    const auto repository = m_repository;
    co_await repository->processCashout(id, action);
    if (!self)
        co_return;
    auto cashouts = refreshCashouts();
    auto economy = reloadEconomy();
    co_await std::move(cashouts);
    co_await std::move(economy);
}

QCoro::Task<> AdminCoinCubit::loadFraud(std::optional<QString> band)
{
    apply({.fraudLoading = true, .riskBandFilter = band, .clearError = true, .clearBandFilter = !band.has_value()});
    QPointer<AdminCoinCubit> self(this);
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
    if (!self)
        co_return;
    if (failure)
        apply({.error = failure, .fraudLoading = false});
    else
        apply({.fraudLoading = false, .dashboard = dashboard, .riskEvents = events});
}

QCoro::Task<> AdminCoinCubit::resolveRiskEvent(QString id, QString decision, std::optional<QString> note, bool reverse)
{
    QPointer<AdminCoinCubit> self(this);
    const auto repository = m_repository;
    co_await repository->resolveRiskEvent(id, decision, note, reverse);
    if (self)
        co_await loadFraud(state().riskBandFilter);
}

} // namespace zv
