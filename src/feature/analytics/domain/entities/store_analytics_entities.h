#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace zv {

// The sales channel of an analytics query.
enum class SalesQueryType { all, online, pos };

// "all", "online" or "pos", as the service and the cache keys write it.
QString salesQueryTypeText(SalesQueryType type);
// "SalesQueryType.all", ...
QString toString(SalesQueryType type);
// An answer's channel: "online" or "pos" in any case, spaces around allowed; anything else all.
SalesQueryType salesQueryTypeFromText(const QString &text);

// The entities are plain values handed out behind shared pointers: a state compares them by
// identity, and a cache hit hands back the very object it stored.
struct SummaryCard {
    double income = 0;
    qint64 orders = 0;
    double aov = 0;
    double refundRate = 0;
};

struct PeriodComparison {
    double incomeDelta = 0;
    qint64 ordersDelta = 0;
    double aovDelta = 0;
    double incomePct = 0;
    double ordersPct = 0;
    double aovPct = 0;
    QString previousFrom;
    QString previousTo;

    bool hasPreviousRange() const { return !previousFrom.isEmpty() && !previousTo.isEmpty(); }
};

struct RevenuePoint {
    QString label;
    double value = 0;
};

struct RevenueForecast {
    double next7Days = 0;
    double next30Days = 0;
    qint64 basedOnDays = 0;
    qint64 daysWithSales = 0;
};

struct BreakdownSlice {
    QString key;
    double revenue = 0;
    qint64 orders = 0;
};

struct RevenueBreakdown {
    QList<BreakdownSlice> byPaymentMethod;
    QList<BreakdownSlice> byOrderType;
    QList<BreakdownSlice> bySource;
};

struct ProfitAndLossPeriod {
    QString from;
    QString to;
};

struct ProfitAndLossSummary {
    double grossSales = 0;
    double discounts = 0;
    double refunds = 0;
    double netSales = 0;
    double netRevenue = 0;
    double cogs = 0;
    double grossProfit = 0;
    double operatingExpenses = 0;
    double netProfit = 0;
    qint64 missingCostLines = 0;
};

struct ProfitAndLossSegment {
    QString key;
    QString label;
    double amount = 0;
};

struct ProfitAndLossPie {
    QString basis;
    double basisAmount = 0;
    QList<ProfitAndLossSegment> segments;
};

struct ProfitAndLoss {
    ProfitAndLossPeriod period;
    ProfitAndLossSummary summary;
    ProfitAndLossPie pie;
};

struct OrderStatusStats {
    qint64 pending = 0;
    qint64 confirmed = 0;
    qint64 shipped = 0;
    qint64 completed = 0;
    qint64 cancelled = 0;
};

struct RecentOrderItem {
    QString id;
    QString orderNumber;
    QString channel;
    QString customerId;
    QString customerName;
    QString customerPhone;
    QString customerEmail;
    std::optional<QString> profilePicture;
    double total = 0;
    QString status;
    QString paymentStatus;
    QDateTime createdAt;
};

// An order waiting for the seller: "unconfirmed" or "dispute_open".
struct PendingActionOrder {
    QString id;
    QString type;
    QString customerName;
    double total = 0;
};

struct CustomerStats {
    qint64 newCustomers = 0;
    qint64 returningCustomers = 0;
    qint64 total = 0;
    double churnRate = 0;
    double avgLtv = 0;
};

struct TopCustomer {
    QString id;
    QString name;
    QString email;
    QString phone;
    std::optional<QString> profilePicture;
    QString customerType;
    double totalSpend = 0;
    qint64 orderCount = 0;
};

struct StockLevel {
    qint64 totalProducts = 0;
    qint64 highStock = 0;
    qint64 lowStock = 0;
    qint64 outOfStock = 0;
};

using SummaryCardPtr = std::shared_ptr<const SummaryCard>;
using PeriodComparisonPtr = std::shared_ptr<const PeriodComparison>;
using RevenueForecastPtr = std::shared_ptr<const RevenueForecast>;
using RevenueBreakdownPtr = std::shared_ptr<const RevenueBreakdown>;
using ProfitAndLossPtr = std::shared_ptr<const ProfitAndLoss>;
using OrderStatusStatsPtr = std::shared_ptr<const OrderStatusStats>;
using CustomerStatsPtr = std::shared_ptr<const CustomerStats>;
using StockLevelPtr = std::shared_ptr<const StockLevel>;
// A revenue series; copies share their points, so the same series keeps the same points.
using RevenuePoints = QList<RevenuePoint>;
// The list answers share their elements the same way.
using RecentOrders = QList<RecentOrderItem>;
using PendingActionOrders = QList<PendingActionOrder>;
using TopCustomers = QList<TopCustomer>;

// The same points, by identity and in order (an equal copy of other points is not the same).
bool samePoints(const RevenuePoints &a, const RevenuePoints &b);
// The same for any of the shared lists.
template <class T> bool sameList(const QList<T> &a, const QList<T> &b)
{
    return a.size() == b.size() && (a.isEmpty() || a.constData() == b.constData());
}

} // namespace zv
