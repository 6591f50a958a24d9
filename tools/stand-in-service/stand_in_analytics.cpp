// The store overview's figures: summary cards, the comparison with the period before, the
// revenue series and the forecast, made up per period and channel so that switching the
// overview card's period changes what it shows.
#include "stand_in_routes.h"

#include "support/fake_service.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>

#include <cmath>

namespace zv::standin {

namespace {

using zv::testing::FakeRequest;
using zv::testing::FakeResponse;

struct PeriodFigures {
    const char *period;
    double income;
    int orders;
    double previousIncome;
    int previousOrders;
    int days; // how many days the period spans (0: hours of one day)
};

const PeriodFigures kPeriods[] = {
    {"today", 1284.75, 37, 1102.40, 33, 0},
    {"yesterday", 1102.40, 33, 1215.10, 35, 0},
    {"7d", 8634.20, 241, 7920.55, 226, 7},
    {"30d", 35210.90, 978, 33877.35, 1002, 30},
};

// The channel's share of the store's sales.
double channelShare(const QString &channel)
{
    if (channel == QLatin1String("online"))
        return 0.35;
    if (channel == QLatin1String("pos"))
        return 0.65;
    return 1.0;
}

const PeriodFigures &figuresOf(const FakeRequest &request)
{
    const QString period = request.queryValue(QStringLiteral("period"));
    for (const PeriodFigures &figures : kPeriods) {
        if (period == QLatin1String(figures.period))
            return figures;
    }
    return kPeriods[0];
}

double round2(double v)
{
    return std::round(v * 100) / 100;
}

QJsonObject block(double income, int orders)
{
    return {{QStringLiteral("income"), round2(income)},
            {QStringLiteral("orders"), orders},
            {QStringLiteral("avg_order_value"), orders ? round2(income / orders) : 0.0}};
}

// A day's shape: quiet mornings, a lunch peak and a busy evening.
const double kHourWeights[] = {0.2, 0.45, 0.7, 1.0, 0.85, 0.5, 0.55, 0.75, 0.95, 0.8, 0.6, 0.35, 0.15, 0.05};

QJsonArray revenueSeries(const PeriodFigures &figures, double share)
{
    QJsonArray points;
    const double income = figures.income * share;
    if (figures.days == 0) {
        double total = 0;
        for (double w : kHourWeights)
            total += w;
        for (int i = 0; i < int(std::size(kHourWeights)); ++i)
            points.append(QJsonObject{{QStringLiteral("label"), QStringLiteral("%1:00").arg(8 + i, 2, 10, QLatin1Char('0'))},
                                      {QStringLiteral("revenue"), round2(income * kHourWeights[i] / total)}});
        return points;
    }
    const QDate today = QDate::currentDate();
    double total = 0;
    QList<double> weights;
    for (int d = 0; d < figures.days; ++d) {
        // Weekends sell more; a slow drift keeps neighbouring days apart.
        const QDate day = today.addDays(d - figures.days + 1);
        const double w = (day.dayOfWeek() >= 6 ? 1.4 : 1.0) + 0.15 * std::sin(d * 1.7);
        weights.append(w);
        total += w;
    }
    for (int d = 0; d < figures.days; ++d) {
        const QDate day = today.addDays(d - figures.days + 1);
        points.append(QJsonObject{{QStringLiteral("label"), day.toString(Qt::ISODate)},
                                  {QStringLiteral("revenue"), round2(income * weights[d] / total)}});
    }
    return points;
}

void installAnalyticsRoutes(zv::testing::FakeService &service)
{
    const QString get = QStringLiteral("GET");
    service.onHandler(get, QStringLiteral("stores/overview/summary-cards"), [](const FakeRequest &request) {
        const PeriodFigures &f = figuresOf(request);
        const double share = channelShare(request.queryValue(QStringLiteral("query_type")));
        const int orders = int(std::round(f.orders * share));
        return FakeResponse::ok(QJsonObject{{QStringLiteral("income"), round2(f.income * share)},
                                            {QStringLiteral("orders"), orders},
                                            {QStringLiteral("avg_order_value"), orders ? round2(f.income * share / orders) : 0.0},
                                            {QStringLiteral("refund_rate"), 1.8}});
    });
    service.onHandler(get, QStringLiteral("stores/overview/comparison"), [](const FakeRequest &request) {
        const PeriodFigures &f = figuresOf(request);
        const double share = channelShare(request.queryValue(QStringLiteral("query_type")));
        const QDate today = QDate::currentDate();
        const int span = std::max(1, f.days);
        const QDate currentFrom = QLatin1String(f.period) == QLatin1String("yesterday") ? today.addDays(-1)
                                                                                          : today.addDays(1 - span);
        const QDate previousTo = currentFrom.addDays(-1);
        const QDate previousFrom = previousTo.addDays(1 - span);
        return FakeResponse::ok(QJsonObject{
            {QStringLiteral("current"), block(f.income * share, int(std::round(f.orders * share)))},
            {QStringLiteral("previous"), block(f.previousIncome * share, int(std::round(f.previousOrders * share)))},
            {QStringLiteral("period"),
             QJsonObject{{QStringLiteral("current"),
                          QJsonObject{{QStringLiteral("from"), currentFrom.toString(Qt::ISODate)},
                                      {QStringLiteral("to"), (f.days ? today : currentFrom).toString(Qt::ISODate)}}},
                         {QStringLiteral("previous"),
                          QJsonObject{{QStringLiteral("from"), previousFrom.toString(Qt::ISODate)},
                                      {QStringLiteral("to"), previousTo.toString(Qt::ISODate)}}}}}});
    });
    service.onHandler(get, QStringLiteral("stores/revenue"), [](const FakeRequest &request) {
        const PeriodFigures &f = figuresOf(request);
        const double share = channelShare(request.queryValue(QStringLiteral("query_type")));
        return FakeResponse::ok(QJsonObject{{QStringLiteral("group_by"), f.days ? QStringLiteral("day") : QStringLiteral("hour")},
                                            {QStringLiteral("data"), revenueSeries(f, share)}});
    });
    service.onHandler(get, QStringLiteral("stores/revenue/forecast"), [](const FakeRequest &request) {
        const double share = channelShare(request.queryValue(QStringLiteral("query_type")));
        QJsonArray week;
        for (int d = 1; d <= 7; ++d)
            week.append(QJsonObject{{QStringLiteral("date"), QDate::currentDate().addDays(d).toString(Qt::ISODate)},
                                    {QStringLiteral("predicted_revenue"), round2(1180.0 * share * (d % 7 >= 5 ? 1.3 : 1.0))}});
        return FakeResponse::ok(QJsonObject{{QStringLiteral("next_7_days"), week},
                                            {QStringLiteral("next_30_days"), round2(36150.0 * share)},
                                            {QStringLiteral("based_on_days"), 30},
                                            {QStringLiteral("days_with_sales"), 28}});
    });
}

} // namespace

const RouteArea analyticsArea{"analytics", installAnalyticsRoutes};

} // namespace zv::standin
