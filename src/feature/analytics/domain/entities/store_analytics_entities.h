#pragma once

#include <QList>
#include <QString>

#include <memory>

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

using SummaryCardPtr = std::shared_ptr<const SummaryCard>;
using PeriodComparisonPtr = std::shared_ptr<const PeriodComparison>;
using RevenueForecastPtr = std::shared_ptr<const RevenueForecast>;
// A revenue series; copies share their points, so the same series keeps the same points.
using RevenuePoints = QList<RevenuePoint>;

// The same points, by identity and in order (an equal copy of other points is not the same).
bool samePoints(const RevenuePoints &a, const RevenuePoints &b);

} // namespace zv
