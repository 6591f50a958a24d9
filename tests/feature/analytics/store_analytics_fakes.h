/*
 * Stands in for the analytics repository so that tests decide when each request finishes and
 * whether it fails. A call is written to the log, then takes the next scripted reply from its
 * operation's queue, waits for that reply's gate if it has one, and either throws or returns a
 * fresh result. With an empty queue it answers at once. Tests script replies before the calls they
 * are meant for, open gates to let held calls go on, and can record the states a holder publishes
 * meanwhile.
 */
#pragma once

#include "core/errors/app_exception.h"
#include "feature/analytics/domain/repositories/store_analytics_repository.h"
#include "shared/bloc/state_holder.h"

#include <QCoro/QCoroFuture>
#include <QList>
#include <QPromise>
#include <QStringList>

#include <deque>
#include <memory>
#include <optional>

namespace zv::testing {

// One scripted answer: a value or a failure, held back until the test opens its gate.
struct AnalyticsReply {
    // The message of the exception to throw; without one the call succeeds once any gate has
    // opened.
    std::optional<QString> failure;
    // Null means the call does not wait. Otherwise the test and the waiting call share the
    // promise.
    std::shared_ptr<QPromise<void>> gate;
};

// A repository whose every call is recorded and answers a new object (or list) each time,
// unless a scripted reply holds it back or fails it.
class FakeAnalytics final : public StoreAnalyticsRepository {
public:
    using Queue = std::deque<AnalyticsReply>;

    // The call is logged before the wait, so a test can see it while it is still held. The number
    // is taken after the wait, so overlapping calls are numbered in the order they finish, not the
    // order they started.
    QCoro::Task<SummaryCardPtr> getSummaryCards(QString period, SalesQueryType, bool) override
    {
        calls.append(QStringLiteral("summary:") + period);
        co_await next(summary);
        co_return std::make_shared<const SummaryCard>(SummaryCard{double(++made), 1, 0, 0});
    }
    QCoro::Task<PeriodComparisonPtr> getComparison(QString period, SalesQueryType, bool) override
    {
        calls.append(QStringLiteral("comparison:") + period);
        co_await next(comparison);
        co_return std::make_shared<const PeriodComparison>();
    }
    QCoro::Task<RevenuePoints> getRevenue(QString period, SalesQueryType, bool) override
    {
        calls.append(QStringLiteral("revenue:") + period);
        co_await next(revenue);
        // The point carries the requested period, so a test can tell which request a result
        // belongs to.
        co_return RevenuePoints{RevenuePoint{period, 10}};
    }
    QCoro::Task<RevenueForecastPtr> getRevenueForecast(SalesQueryType, bool) override
    {
        calls.append(QStringLiteral("forecast"));
        co_await next(forecast);
        co_return std::make_shared<const RevenueForecast>();
    }
    // From here on a forced call is logged with a trailing "!", so period "week" gives
    // "breakdown:week!". The operations above ignore the flag in the log.
    QCoro::Task<RevenueBreakdownPtr> getRevenueBreakdown(QString period, SalesQueryType, bool force) override
    {
        calls.append(QStringLiteral("breakdown:") + period + forced(force));
        co_await next(breakdown);
        co_return std::make_shared<const RevenueBreakdown>();
    }
    QCoro::Task<ProfitAndLossPtr> getProfitAndLoss(QString period, SalesQueryType, bool force) override
    {
        calls.append(QStringLiteral("pnl:") + period + forced(force));
        co_await next(profitAndLoss);
        co_return std::make_shared<const ProfitAndLoss>();
    }
    QCoro::Task<OrderStatusStatsPtr> getOrderStats(QString period, SalesQueryType, bool force) override
    {
        calls.append(QStringLiteral("orderStats:") + period + forced(force));
        co_await next(orderStats);
        co_return std::make_shared<const OrderStatusStats>(OrderStatusStats{++made, 0, 0, 0, 0});
    }
    QCoro::Task<RecentOrders> getRecentOrders(int limit, SalesQueryType, bool force) override
    {
        calls.append(QStringLiteral("recent:") + QString::number(limit) + forced(force));
        co_await next(recent);
        co_return RecentOrders{RecentOrderItem{}};
    }
    QCoro::Task<PendingActionOrders> getPendingActionOrders(bool force) override
    {
        calls.append(QStringLiteral("pending") + forced(force));
        co_await next(pending);
        co_return PendingActionOrders{PendingActionOrder{}};
    }
    QCoro::Task<CustomerStatsPtr> getCustomerStats(QString period, bool force) override
    {
        calls.append(QStringLiteral("customerStats:") + period + forced(force));
        co_await next(customerStats);
        co_return std::make_shared<const CustomerStats>();
    }
    QCoro::Task<TopCustomers> getTopCustomers(QString period, bool force) override
    {
        calls.append(QStringLiteral("top:") + period + forced(force));
        co_await next(top);
        co_return TopCustomers{TopCustomer{}};
    }
    QCoro::Task<StockLevelPtr> getInventoryStockLevel(bool force) override
    {
        calls.append(QStringLiteral("stock") + forced(force));
        co_await next(stock);
        co_return std::make_shared<const StockLevel>();
    }

    // The next call of that operation waits for the returned gate.
    static std::shared_ptr<QPromise<void>> hold(Queue &queue, std::optional<QString> failure = {})
    {
        auto gate = std::make_shared<QPromise<void>>();
        gate->start();
        queue.push_back(AnalyticsReply{std::move(failure), gate});
        return gate;
    }
    static void fail(Queue &queue, const QString &message) { queue.push_back(AnalyticsReply{message, nullptr}); }

    Queue summary, comparison, revenue, forecast, breakdown, profitAndLoss, orderStats, recent, pending,
        customerStats, top, stock;
    QStringList calls;
    // Shared by the summary and the order figures, so a summary numbered 1 may be followed by
    // order figures numbered 2.
    int made = 0;

private:
    static QString forced(bool force) { return force ? QStringLiteral("!") : QString(); }
    static QCoro::Task<> next(Queue &queue)
    {
        if (queue.empty())
            co_return;
        // The reply is copied and removed before the wait. The copy keeps the gate alive while the
        // call is suspended, and a second call meanwhile gets the following reply instead of this
        // one.
        AnalyticsReply reply = queue.front();
        queue.pop_front();
        if (reply.gate) {
            auto future = reply.gate->future();
            co_await future;
        }
        if (reply.failure)
            throw ServerException(ExceptionInfo{*reply.failure, {}, {}, {}, {}});
    }
};

// A call already waiting resumes through the event loop, so events must run before its result can
// be seen. A gate opened before its call is made causes no wait.
inline void openGate(const std::shared_ptr<QPromise<void>> &gate)
{
    gate->finish();
}

// Every state a holder publishes, in order.
template <class Holder, class State> struct StateRecorder {
    // The connection lasts as long as the holder and captures this recorder by address, so the
    // recorder must stay in place while the holder can still publish. The state held before
    // construction is not recorded.
    explicit StateRecorder(Holder &holder)
    {
        QObject::connect(&holder, &StateHolder::stateChanged, &holder, [this, &holder] { states.append(holder.state()); });
    }
    QList<State> states;
};

} // namespace zv::testing
