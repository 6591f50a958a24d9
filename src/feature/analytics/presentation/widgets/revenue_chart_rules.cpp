/*
 * Turns revenue points and a forecast into the numbers and texts a chart and a card display. The
 * axis top is derived from the points, and the grid values are fractions of that top. Each
 * function works from its arguments and keeps no state, though the footnote text comes from the
 * shared translator.
 */
#include "feature/analytics/presentation/widgets/revenue_chart_rules.h"

#include "core/services/translator.h"
#include "core/utils/api_date_time.h"
#include "feature/analytics/presentation/widgets/overview_money.h"

#include <algorithm>
#include <cmath>

namespace zv {

double revenueAxisTop(const RevenuePoints &points)
{
    double largest = 0;
    for (const RevenuePoint &point : points)
        largest = std::max(largest, point.value);
    // The extra quarter leaves headroom above the line: a largest value of 2000 gives 2500.
    // Negative values do not count, since the search starts at 0.
    return largest == 0 ? 10.0 : largest * 1.25;
}

QList<double> revenueGridLines(double top)
{
    return {top / 4, top / 2, top * 3 / 4};
}

QString revenueValueLabel(double value, double axisMin, double axisMax)
{
    if (value == axisMin || value == axisMax)
        return {};
    if (value >= 1000)
        return QStringLiteral("$") + QString::number(value / 1000, 'f', 1) + QLatin1Char('k');
    return QStringLiteral("$") + QString::number(std::round(value), 'f', 0);
}

int revenueDateLabelStep(int count)
{
    // 30 points give step 6, so indexes 0, 6, 12, 18 and 24 are labelled. The floor of 1 keeps the
    // step usable as a divisor.
    return std::max(1, int(std::ceil(count / 5.0)));
}

QString revenueDateLabel(const RevenuePoints &points, double position)
{
    // Range is checked on the double, before the cast to int, which is undefined for values int
    // cannot hold.
    const double truncated = std::trunc(position);
    if (truncated < 0 || truncated >= double(points.size()))
        return {};
    const int index = int(truncated);
    if (index % revenueDateLabelStep(int(points.size())) != 0)
        return {};
    const auto date = parseApiDateTime(QJsonValue(points[index].label));
    if (!date)
        return {};
    // The label names a calendar day; read it as written, not shifted into local time.
    return date->toUTC().toString(QStringLiteral("dd"));
}

QString revenueTooltipText(const RevenuePoints &points, int index, double value, const QLocale &locale)
{
    // The passed value counts only off the points; inside the range the point's own value is
    // shown.
    if (index < 0 || index >= points.size())
        return QStringLiteral("\n") + formatOverviewIncome(value, locale);
    return points[index].label + QLatin1Char('\n') + formatOverviewIncome(points[index].value, locale);
}

bool forecastShowsEstimate(const RevenueForecast &forecast)
{
    return forecast.daysWithSales >= 1 && forecast.daysWithSales <= 6;
}

std::optional<QString> forecastBasisText(const RevenueForecast &forecast)
{
    if (forecast.basedOnDays <= 0)
        return std::nullopt;
    return Translator::instance().translate(
        QStringLiteral("seller.overview.forecast_basis"),
        {{"days", QString::number(forecast.basedOnDays)}, {"sales", QString::number(forecast.daysWithSales)}});
}

} // namespace zv
