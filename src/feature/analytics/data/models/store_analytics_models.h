#pragma once

#include "feature/analytics/domain/entities/store_analytics_entities.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <initializer_list>
#include <optional>

namespace zv {

// Wire records of the analytics answers. Readers are strict about kinds: a value of the wrong
// JSON kind throws json::JsonReadError and rejects the whole answer; missing keys and nulls
// give the defaults.

struct SummaryCardModel {
    double income = 0;
    qint64 orders = 0;
    double aov = 0;
    double refundRate = 0;

    static SummaryCardModel fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    SummaryCard toEntity() const;
    bool operator==(const SummaryCardModel &) const = default;
};

struct ComparisonBlockModel {
    double income = 0;
    qint64 orders = 0;
    double avgOrderValue = 0;

    static ComparisonBlockModel fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    bool operator==(const ComparisonBlockModel &) const = default;
};

struct ComparisonChangesModel {
    double incomePct = 0;
    double ordersPct = 0;
    double aovPct = 0;

    static ComparisonChangesModel fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    bool operator==(const ComparisonChangesModel &) const = default;
};

struct ComparisonPeriodRangeModel {
    QString from;
    QString to;

    static ComparisonPeriodRangeModel fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    bool operator==(const ComparisonPeriodRangeModel &) const = default;
};

struct ComparisonPeriodModel {
    std::optional<ComparisonPeriodRangeModel> current;
    std::optional<ComparisonPeriodRangeModel> previous;

    static ComparisonPeriodModel fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    bool operator==(const ComparisonPeriodModel &) const = default;
};

struct ComparisonDataModel {
    ComparisonBlockModel current;
    ComparisonBlockModel previous;
    std::optional<ComparisonChangesModel> changes;
    std::optional<ComparisonPeriodModel> period;

    static ComparisonDataModel fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    // Deltas of current over previous; the service's percentages when it sent them, else
    // computed from the two blocks.
    PeriodComparison toEntity() const;
    bool operator==(const ComparisonDataModel &) const = default;
};

struct RevenuePointModel {
    QString label;
    double value = 0;

    static RevenuePointModel fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    RevenuePoint toEntity() const;
    bool operator==(const RevenuePointModel &) const = default;
};

struct RevenueDataModel {
    QString groupBy;
    QList<RevenuePointModel> data;

    static RevenueDataModel fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    bool operator==(const RevenueDataModel &) const = default;
};

struct RevenueForecastModel {
    double next7Days = 0;
    double next30Days = 0;
    qint64 basedOnDays = 0;
    qint64 daysWithSales = 0;

    static RevenueForecastModel fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    RevenueForecast toEntity() const;
    bool operator==(const RevenueForecastModel &) const = default;
};

// Slice lists hold entities directly: the slice reader is tolerant (see slicesFromJson).
struct RevenueBreakdownModel {
    QList<BreakdownSlice> byPaymentMethod;
    QList<BreakdownSlice> byOrderType;
    QList<BreakdownSlice> bySource;

    static RevenueBreakdownModel fromJson(const QJsonObject &json);
    // Never sent back: writes an empty object.
    QJsonObject toJson() const;
    RevenueBreakdown toEntity() const;
    bool operator==(const RevenueBreakdownModel &other) const;
};

struct ProfitAndLossPeriodModel {
    QString from;
    QString to;

    static ProfitAndLossPeriodModel fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    ProfitAndLossPeriod toEntity() const;
    bool operator==(const ProfitAndLossPeriodModel &) const = default;
};

struct ProfitAndLossSummaryModel {
    double grossSales = 0;
    double discounts = 0;
    double salesTax = 0;
    double refunds = 0;
    double netSales = 0;
    double netRevenue = 0;
    double cogs = 0;
    double grossProfit = 0;
    double operatingExpenses = 0;
    double netProfit = 0;
    qint64 missingCostLines = 0;

    static ProfitAndLossSummaryModel fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    // The sales tax is read but not shown.
    ProfitAndLossSummary toEntity() const;
    bool operator==(const ProfitAndLossSummaryModel &) const = default;
};

struct ProfitAndLossSegmentModel {
    QString key;
    QString label;
    double amount = 0;

    static ProfitAndLossSegmentModel fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    ProfitAndLossSegment toEntity() const;
    bool operator==(const ProfitAndLossSegmentModel &) const = default;
};

struct ProfitAndLossPieModel {
    QString basis;
    double basisAmount = 0;
    QList<ProfitAndLossSegmentModel> segments;

    static ProfitAndLossPieModel fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    ProfitAndLossPie toEntity() const;
    bool operator==(const ProfitAndLossPieModel &) const = default;
};

struct ProfitAndLossModel {
    SalesQueryType queryType = SalesQueryType::all;
    ProfitAndLossPeriodModel period;
    ProfitAndLossSummaryModel summary;
    ProfitAndLossPieModel pie;

    static ProfitAndLossModel fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    // The channel is not carried.
    ProfitAndLoss toEntity() const;
    bool operator==(const ProfitAndLossModel &) const = default;
};

// The service says "processing" and "delivered" for what the overview calls confirmed and
// completed.
struct OrderStatusStatsModel {
    qint64 pending = 0;
    qint64 confirmed = 0;
    qint64 shipped = 0;
    qint64 completed = 0;
    qint64 cancelled = 0;

    static OrderStatusStatsModel fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    OrderStatusStats toEntity() const;
    bool operator==(const OrderStatusStatsModel &) const = default;
};

struct RecentOrderItemModel {
    QString id;
    QString orderNumber;
    QString channel = QStringLiteral("online");
    QString customerId;
    QString customerName;
    QString customerPhone;
    QString customerEmail;
    std::optional<QString> profilePicture;
    QString customerType = QStringLiteral("normal");
    double total = 0;
    QString status;
    QString paymentStatus;
    std::optional<QDateTime> createdAt;

    static RecentOrderItemModel fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    // Without a creation time the order counts as made at `now` (the current time by default).
    RecentOrderItem toEntity(const QDateTime &now = {}) const;
    bool operator==(const RecentOrderItemModel &) const = default;
};

struct PendingActionOrderModel {
    QString id;
    QString type;
    QString customerName;
    double total = 0;

    static PendingActionOrderModel fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    PendingActionOrder toEntity() const;
    bool operator==(const PendingActionOrderModel &) const = default;
};

struct PendingActionDataModel {
    QList<PendingActionOrderModel> unconfirmed;
    QList<PendingActionOrderModel> disputeOpen;

    static PendingActionDataModel fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    bool operator==(const PendingActionDataModel &) const = default;
};

struct CustomerStatsModel {
    qint64 newCustomers = 0;
    qint64 returningCustomers = 0;
    qint64 total = 0;
    double churnRate = 0;
    double avgLtv = 0;

    static CustomerStatsModel fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    CustomerStats toEntity() const;
    bool operator==(const CustomerStatsModel &) const = default;
};

struct TopCustomerModel {
    QString id;
    QString userId;
    QString name;
    QString email;
    QString phone;
    std::optional<QString> profilePicture;
    QString customerType = QStringLiteral("normal");
    double totalSpend = 0;
    qint64 orderCount = 0;

    static TopCustomerModel fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    TopCustomer toEntity() const;
    bool operator==(const TopCustomerModel &) const = default;
};

struct TopCustomersDataModel {
    QList<TopCustomerModel> topCustomers;

    static TopCustomersDataModel fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    bool operator==(const TopCustomersDataModel &) const = default;
};

struct StockLevelModel {
    qint64 totalProducts = 0;
    qint64 highStock = 0;
    qint64 lowStock = 0;
    qint64 outOfStock = 0;

    static StockLevelModel fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    StockLevel toEntity() const;
    bool operator==(const StockLevelModel &) const = default;
};

// Breakdown slices from a list value: not a list gives none, non-objects are skipped; the key
// is the first name key holding a non-empty text, else "unknown".
QList<BreakdownSlice> slicesFromJson(const QJsonValue &value, std::initializer_list<const char *> nameKeys);

// A creation time: {"$date": ms}, milliseconds, or ISO text (UTC without a zone); else none.
std::optional<QDateTime> analyticsDateTimeFromJson(const QJsonValue &value);

// A forecast total sent as one number, a list of daily numbers or points, or one point; never
// fails (anything unusable counts 0).
double forecastTotalFromJson(const QJsonValue &value);

// The percentage change of x over y: 100 from a previous 0 when x is above 0, else 0.
double percentChange(double current, double previous);

} // namespace zv
