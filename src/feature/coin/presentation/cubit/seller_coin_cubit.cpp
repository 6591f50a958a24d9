/*
 * Holds the state of the seller's coin page: balance, promotions and rewards. A full load fetches
 * all three together, and each write is followed by a new read of the one list it touches. Results
 * pass through apply, which merges them into the current state and raises the serial before
 * emitting.
 */
#include "feature/coin/presentation/cubit/seller_coin_cubit.h"

#include "core/errors/error_message.h"

#include <exception>

namespace zv {

// Copies the state and replaces the given fields; a set `clearError` wins over an `error` given
// with it. An empty list that is present does replace the shown one, while an absent list keeps
// it.
SellerCoinState SellerCoinState::copyWith(const SellerCoinChanges &c) const
{
    SellerCoinState next = *this;
    if (c.balance)
        next.balance = c.balance;
    if (c.clearError)
        next.error.reset();
    else if (c.error)
        next.error = c.error;
    if (c.loading)
        next.loading = *c.loading;
    if (c.promotions)
        next.promotions = *c.promotions;
    if (c.rewards)
        next.rewards = *c.rewards;
    return next;
}

SellerCoinCubit::SellerCoinCubit(std::shared_ptr<CoinRepository> repository, QObject *parent)
    : Cubit(SellerCoinState{}, parent), m_repository(std::move(repository))
{
}

// The serial is the sole basis of equality, so it must rise with each emission: a state with
// serial 4 is followed by one with 5, even if the visible fields are the same.
void SellerCoinCubit::apply(const SellerCoinChanges &changes)
{
    SellerCoinState next = state().copyWith(changes);
    next.serial = state().serial + 1;
    emit(std::move(next));
}

Job<> SellerCoinCubit::loadAll()
{
    apply({.clearError = true, .loading = true});
    const auto repository = m_repository;
    // The three reads run side by side, and each has its own try so that a failure of one doesn't
    // leave the others unawaited.
    auto balanceTask = repository->getSellerBalance();
    auto promotionsTask = repository->getPromotions();
    auto rewardsTask = repository->getRewards();
    std::optional<CoinBalance> balance;
    std::optional<QList<CoinPromotion>> promotions;
    std::optional<QList<CoinReward>> rewards;
    std::optional<QString> failure;
    try {
        balance = co_await std::move(balanceTask);
    } catch (const std::exception &e) {
        failure = errorMessage(e);
    }
    try {
        promotions = co_await std::move(promotionsTask);
    } catch (const std::exception &e) {
        if (!failure)
            failure = errorMessage(e);
    }
    try {
        rewards = co_await std::move(rewardsTask);
    } catch (const std::exception &e) {
        if (!failure)
            failure = errorMessage(e);
    }
    // One failure discards all three answers: if the rewards fail, the new balance and promotions
    // are not shown either. The message kept is the first in await order.
    if (failure)
        apply({.error = failure, .loading = false});
    else
        apply({.balance = balance, .loading = false, .promotions = promotions, .rewards = rewards});
}

// Replaces the promotions or records the error, without touching `loading`, the balance or the
// rewards.
Job<> SellerCoinCubit::refreshPromotions()
{
    const auto repository = m_repository;
    std::optional<QList<CoinPromotion>> promotions;
    QString failure;
    try {
        promotions = co_await repository->getPromotions();
    } catch (const std::exception &e) {
        failure = errorMessage(e);
    }
    if (promotions)
        apply({.promotions = promotions});
    else
        apply({.error = failure});
}

Job<> SellerCoinCubit::refreshRewards()
{
    const auto repository = m_repository;
    std::optional<QList<CoinReward>> rewards;
    QString failure;
    try {
        rewards = co_await repository->getRewards();
    } catch (const std::exception &e) {
        failure = errorMessage(e);
    }
    if (rewards)
        apply({.rewards = rewards});
    else
        apply({.error = failure});
}

// The created promotion in the answer is not used; the list is read again, so the page shows the
// service's own order and content. If the creation throws, no read follows.
Job<> SellerCoinCubit::createPromotion(json::OrderedObject body)
{
    const auto repository = m_repository;
    co_await repository->createPromotion(body);
    co_await refreshPromotions();
}

Job<> SellerCoinCubit::updatePromotion(QString id, json::OrderedObject body)
{
    const auto repository = m_repository;
    co_await repository->updatePromotion(id, body);
    co_await refreshPromotions();
}

// Sends one field and leaves the rest of the promotion out: an active promotion gives `is_active`
// false. The list refresh comes from updatePromotion.
Job<> SellerCoinCubit::toggleActive(CoinPromotion promotion)
{
    json::OrderedObject body;
    body.insert(QStringLiteral("is_active"), !promotion.isActive);
    co_await updatePromotion(promotion.id, body);
}

Job<> SellerCoinCubit::deletePromotion(QString id)
{
    const auto repository = m_repository;
    co_await repository->deletePromotion(id);
    co_await refreshPromotions();
}

// The repository takes the customer before the amount, so the arguments change places here. The
// answer is returned even if the refresh of the rewards fails, since that failure stays in the
// state.
Job<QJsonObject> SellerCoinCubit::awardReward(qint64 coins, QString customerId, QString reason)
{
    const auto repository = m_repository;
    const QJsonObject answer = co_await repository->awardReward(customerId, coins, reason);
    co_await refreshRewards();
    co_return answer;
}

} // namespace zv
