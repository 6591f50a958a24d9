/*
 * Checks the revenue chart's rules and the forecast and error widgets, first as plain function
 * calls and then as widgets shown on screen. The rule tests pass hand-made points and compare
 * exact text or numbers, while the widget tests resize, show and then query visibility, geometry
 * and text. Two pieces of state are shared by the whole process: the TZ variable, which one test
 * changes and puts back, and the Translator singleton, which one test loads. The last test asserts
 * nothing and only saves pictures.
 */
#include "core/services/translator.h"
#include "feature/analytics/presentation/widgets/overview_money.h"
#include "feature/analytics/presentation/widgets/overview_section_frames.h"
#include "feature/analytics/presentation/widgets/overview_figure_text.h"
#include "feature/analytics/presentation/widgets/revenue_cards.h"
#include "feature/analytics/presentation/widgets/revenue_chart_rules.h"
#include "support/screenshot.h"
#include "support/wait.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QGraphicsView>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>

namespace zv {
namespace {

// Builds the same series on every run: consecutive ISO days from 2024-05-01, a sine wave and a
// slow rise. A count of 0 gives an empty list.
RevenuePoints revenueCardsDays(int count, double base = 800)
{
    RevenuePoints points;
    const QDate first(2024, 5, 1);
    for (int i = 0; i < count; ++i)
        points.append(RevenuePoint{first.addDays(i).toString(Qt::ISODate), base + 300 * std::sin(i * 0.7) + 5 * i});
    return points;
}

TEST(RevenueChartRules, AxisTopAndGridLines)
{
    // A zero or empty series still gets an axis top of 10, so the scale never has zero height.
    EXPECT_DOUBLE_EQ(revenueAxisTop({RevenuePoint{QStringLiteral("a"), 0}}), 10);
    EXPECT_DOUBLE_EQ(revenueAxisTop({}), 10);
    EXPECT_DOUBLE_EQ(revenueAxisTop({RevenuePoint{QStringLiteral("a"), 300}, RevenuePoint{QStringLiteral("b"), 800}}), 1000);
    EXPECT_EQ(revenueGridLines(1000), (QList<double>{250, 500, 750}));
}

TEST(RevenueChartRules, ValueLabels)
{
    struct Case {
        double value;
        // The "k" form is chosen before rounding, so 999.6 gives "$1000" and not "$1.0k". The
        // values equal to the limits 0 and 1000 get no label.
        const char *expected;
    } cases[] = {{1250, "$1.3k"}, {12000, "$12.0k"}, {999.6, "$1000"}, {437.5, "$438"}, {0, ""}, {1000, ""}, {250, "$250"}};
    for (const auto &c : cases)
        EXPECT_EQ(revenueValueLabel(c.value, 0, 1000), QString::fromUtf8(c.expected)) << c.value;
}

TEST(RevenueChartRules, DateLabelsAtMostFive)
{
    struct Case {
        int count;
        QList<int> labelled;
    } cases[] = {{12, {0, 3, 6, 9}}, {30, {0, 6, 12, 18, 24}}, {5, {0, 1, 2, 3, 4}}, {1, {0}}};
    for (const auto &c : cases) {
        const RevenuePoints points = revenueCardsDays(c.count);
        QList<int> labelled;
        // Runs one index past each end to prove that positions outside the series stay blank. The
        // added 0.4 checks that a fractional position takes the label of the index below it.
        for (int i = -1; i <= c.count; ++i) {
            if (!revenueDateLabel(points, i < 0 ? i : i + 0.4).isEmpty())
                labelled.append(i);
        }
        EXPECT_EQ(labelled, c.labelled) << c.count;
    }
    EXPECT_EQ(revenueDateLabel(revenueCardsDays(3), 2), QStringLiteral("03"));
    EXPECT_EQ(revenueDateLabel({RevenuePoint{QStringLiteral("08:00"), 5}}, 0), QString());
    EXPECT_EQ(revenueDateLabel({RevenuePoint{QStringLiteral("2024-05-09T10:00:00"), 5}}, 0), QStringLiteral("09"));
}

// A day label names a calendar day: west of Greenwich it must not slip to the day before.
TEST(RevenueChartRules, DateLabelsKeepTheDayWrittenInAnyZone)
{
    const char *old = std::getenv("TZ");
    // Copied before qputenv, because changing the variable may invalidate the pointer getenv
    // returned.
    const QByteArray oldTz = old ? QByteArray(old) : QByteArray();
    qputenv("TZ", "America/New_York");
    // Makes the C library reread TZ. In New York, midnight UTC on 3 May is still 20:00 on 2 May,
    // so a conversion through UTC would give "02".
    tzset();
    EXPECT_EQ(revenueDateLabel({RevenuePoint{QStringLiteral("2024-05-03"), 5}}, 0), QStringLiteral("03"));
    // An originally unset TZ is removed rather than set to empty, so later tests in this process
    // see the zone they started with.
    if (old)
        qputenv("TZ", oldTz);
    else
        qunsetenv("TZ");
    tzset();
}

TEST(RevenueChartRules, TooltipShowsTheLabelAsSentAndTheAmount)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const RevenuePoints points{RevenuePoint{QStringLiteral("2024-05-03"), 1250}};
    EXPECT_EQ(revenueTooltipText(points, 0, 1250, english), QStringLiteral("2024-05-03\n$1,250.00"));
    // Index 1 is past the single point, so the label line is empty but the amount line remains.
    EXPECT_TRUE(revenueTooltipText(points, 1, 3, english).startsWith(QLatin1Char('\n')));
    EXPECT_EQ(formatOverviewIncome(1234567.891, english), QStringLiteral("$1,234,567.89"));
    EXPECT_EQ(formatOverviewIncome(0, english), QStringLiteral("$0.00"));
}

TEST(RevenueForecastCard, PillOnlyForAFewDaysWithSalesAndAFootnoteOnlyWithHistory)
{
    struct Case {
        qint64 basedOnDays, daysWithSales;
        bool pill, footnote;
    } cases[] = {{30, 0, false, true}, {30, 1, true, true}, {30, 6, true, true}, {30, 7, false, true}, {0, 3, true, false}};
    for (const auto &c : cases) {
        const RevenueForecast forecast{0, 0, c.basedOnDays, c.daysWithSales};
        EXPECT_EQ(forecastShowsEstimate(forecast), c.pill) << c.daysWithSales;
        EXPECT_EQ(forecastBasisText(forecast).has_value(), c.footnote) << c.basedOnDays;
    }
    Translator::instance().load();
    EXPECT_EQ(forecastBasisText(RevenueForecast{0, 0, 30, 0}), QStringLiteral("Based on 30 days, 0 with sales"));

    RevenueForecastCard card(std::make_shared<const RevenueForecast>(RevenueForecast{1234567.891, 0, 30, 0}));
    card.resize(640, 200);
    // A child of an unshown widget reports isVisible() as false, so without this the pill check
    // would pass for the wrong reason.
    card.show();
    EXPECT_FALSE(card.findChild<QLabel *>(QStringLiteral("forecastEstimatePill"))->isVisible());
    EXPECT_TRUE(card.findChild<QWidget *>(QStringLiteral("forecastFootnote"))->isVisible());
    EXPECT_EQ(card.findChild<OverviewFigureText *>(QStringLiteral("forecast7dValue"))->text(),
              formatOverviewIncome(1234567.891));
}

TEST(SectionError, ALongMessageKeepsTheIconAndRetryInView)
{
    int retries = 0;
    // 300 letters without a space offer no word break, the hardest case for a 360-pixel row.
    SectionError error(QString(300, QLatin1Char('x')), [&retries] { ++retries; });
    error.resize(360, 200);
    error.show();
    QApplication::processEvents();
    const QRect inside = error.rect();
    const auto shown = [&](QWidget *w) {
        // Maps the widget into the error's coordinates first, since its own geometry is relative
        // to its direct parent.
        return inside.contains(QRect(w->mapTo(&error, QPoint(0, 0)), w->size())) && w->isVisible();
    };
    EXPECT_TRUE(shown(error.icon()));
    EXPECT_TRUE(shown(error.retryButton()));
    EXPECT_EQ(error.retryButton()->text(), Translator::instance().translate(QStringLiteral("common.retry")));
    EXPECT_LT(error.messageLabel()->geometry().right(), error.retryButton()->geometry().left());
    error.retryButton()->click();
    EXPECT_EQ(retries, 1);
}

TEST(RevenueLineChart, EmptyPointsShowTheNoDataCardAndPointsTheChart)
{
    RevenueLineChart chart({});
    chart.resize(640, 300);
    chart.show();
    EXPECT_TRUE(chart.findChild<QWidget *>(QStringLiteral("revenueChartEmptyCard"))->isVisible());
    chart.setPoints(revenueCardsDays(30));
    EXPECT_TRUE(chart.view()->isVisible());
    QApplication::processEvents();
    // The pointer over a point shows its label and amount.
    const QPoint over = chart.viewPosition(6, 500);
    chart.pointAt(over);
    // Stops here on failure, because the later hidden check would prove nothing if the tooltip had
    // never appeared.
    ASSERT_TRUE(chart.tooltip()->isVisible());
    // Far beside the plot it hides again.
    chart.pointAt(QPoint(-200, over.y()));
    EXPECT_FALSE(chart.tooltip()->isVisible());
}

TEST(RevenueCardsScreenshots, BothCardsAtTwoWidths)
{
    for (int width : {640, 360}) {
        for (int count : {30, 365, 0}) {
            QWidget page;
            page.setObjectName(QStringLiteral("revenueCardsPage"));
            page.setStyleSheet(QStringLiteral("#revenueCardsPage{background:#F5F5F5;}"));
            auto *forecast = new RevenueForecastCard(
                std::make_shared<const RevenueForecast>(RevenueForecast{8260.5, 36150, 30, count ? 28 : 4}), &page);
            auto *chart = new RevenueLineChart(revenueCardsDays(count), &page);
            // The page owns both cards and deletes them at the end of each pass. The forecast ends
            // at 170 and the chart runs from 180 to 480, leaving 10 pixels below.
            forecast->setGeometry(0, 0, width, 170);
            chart->setGeometry(0, 180, width, 300);
            page.resize(width, 490);
            page.show();
            // Past the 150 ms swap, so the picture shows the series in place.
            testing::spinFor(400);
            testing::saveScreenshot(&page, QStringLiteral("revenue_cards_%1_%2").arg(width).arg(count));
        }
    }
}

} // namespace
} // namespace zv
