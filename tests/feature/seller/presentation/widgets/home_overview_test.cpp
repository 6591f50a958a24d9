/*
 * Pins down what the seller home page shows: figures as text, revenue points as bar heights,
 * feature entries filtered by permission, and the height of the grid that holds them. Most checks
 * call free functions and compare plain values, so only the empty bar widget and the grids are
 * built as objects. Points pass through sparklineBars to become fractions of the largest value,
 * then through revenueBarHeight to become heights. Entries pass through permittedEntries with a
 * predicate supplied by the test, then through routesOf for comparison.
 */
#include "feature/seller/presentation/widgets/feature_grid.h"
#include "feature/seller/presentation/widgets/overview_card.h"

#include <QSet>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zv {
namespace {

RevenuePoints pointsOf(std::initializer_list<double> values)
{
    RevenuePoints points;
    for (double v : values)
        points.append(RevenuePoint{QString(), v});
    return points;
}

// Turns the stored fractions into drawn heights, so one expectation covers both the scaling and
// the height rule.
QList<double> heightsOf(const SparklineBars &bars)
{
    QList<double> heights;
    for (double v : bars.values)
        heights.append(revenueBarHeight(v));
    return heights;
}

TEST(HomeOverviewCard, FiguresUseGroupedThousandsInAnEnglishLocale)
{
    // An explicit locale keeps the expected separators independent of the machine that runs the
    // test.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(formatOverviewIncome(1234567.5, english), QStringLiteral("$1,234,567.50"));
    EXPECT_EQ(formatOverviewIncome(0, english), QStringLiteral("$0.00"));
    EXPECT_EQ(formatOverviewOrders(12345, english), QStringLiteral("12,345"));
    // The C locale omits separators; the card still groups.
    EXPECT_EQ(formatOverviewIncome(1234.5, QLocale::c()), QStringLiteral("$1,234.50"));
}

TEST(HomeOverviewCard, BarsScaleTheLastFourteenPointsToTheLargest)
{
    // The expected heights fit 4 + 24 * value / largest: with 100 as the largest, 50 gives 16 and
    // 25 gives 10. Zero, negative and NaN inputs all end at the floor of 4, and they keep their
    // slot, so the number of bars still equals the number of points.
    struct Case {
        const char *name;
        RevenuePoints points;
        QList<double> heights;
    } cases[] = {
        {"three points", pointsOf({50, 100, 25}), {16, 28, 10}},
        {"all zero", pointsOf({0, 0, 0}), {4, 4, 4}},
        {"all negative", pointsOf({-5, -1}), {4, 4}},
        {"negative among positive", pointsOf({-20, 40}), {4, 28}},
        {"unreadable value skipped", pointsOf({std::numeric_limits<double>::quiet_NaN(), 10}), {4, 28}},
    };
    for (const auto &c : cases) {
        const SparklineBars bars = sparklineBars(c.points, false);
        EXPECT_EQ(bars.mode, SparklineBars::Mode::bars) << c.name;
        EXPECT_EQ(heightsOf(bars), c.heights) << c.name;
    }
    // Twenty rising values show which end is cut: 1 to 6 drop out and 7 to 20 remain.
    RevenuePoints twenty;
    for (int i = 1; i <= 20; ++i)
        twenty.append(RevenuePoint{QString::number(i), double(i)});
    const SparklineBars last = sparklineBars(twenty, false);
    ASSERT_EQ(last.values.size(), 14);
    // The first kept value is 7 and the largest is 20, so the fraction is 0.35; the last is 20 /
    // 20.
    EXPECT_DOUBLE_EQ(last.values.first(), 7.0 / 20);
    EXPECT_DOUBLE_EQ(last.values.last(), 1.0);
}

TEST(HomeOverviewCard, LoadingShowsPlaceholderBarsAndNoPointsTheNoDataBox)
{
    // The loading flag wins over the two points passed with it, and the placeholder fractions do
    // not depend on them.
    const SparklineBars loading = sparklineBars(pointsOf({1, 2}), true);
    EXPECT_EQ(loading.mode, SparklineBars::Mode::placeholder);
    EXPECT_EQ(loading.values, (QList<double>{0.12, 0.22, 0.18, 0.35, 0.28, 0.55, 0.4, 0.62}));
    EXPECT_EQ(sparklineBars({}, false).mode, SparklineBars::Mode::noData);
    RevenueBars empty;
    // With no values the widget still reports one bar at the floor height rather than an empty
    // list.
    empty.setBars({}, Qt::white, Qt::white);
    EXPECT_EQ(empty.barHeights(), QList<double>{4});
}

// A set drops order and duplicates, so this fits only checks of which entries are present. The
// logout entry is recognised by what it opens, not by its route, and gets a fixed name here.
QSet<QString> routesOf(const QList<FeatureEntry> &entries)
{
    QSet<QString> routes;
    for (const FeatureEntry &entry : entries)
        routes.insert(entry.opens == FeatureEntry::Opens::logout ? QStringLiteral("logout") : entry.route);
    return routes;
}

TEST(HomeFeatureGrids, EntriesShowOnlyForTheirExactPair)
{
    // Builds the predicate permittedEntries asks, joining resource and action with a dot, as in
    // "order.view". The inner lambda holds its own copy of the set, so it stays valid after this
    // call returns.
    auto grants = [](QSet<QString> pairs) {
        return [pairs](const QString &resource, const QString &action) {
            return pairs.contains(resource + QLatin1Char('.') + action);
        };
    };
    // Near misses matter as much as hits: "user.view" opens nothing while "user.manage" opens
    // /users. Logout needs no grant, so it is in every secondary set, including the one for no
    // pairs.
    struct Case {
        QSet<QString> pairs;
        QSet<QString> main;
        QSet<QString> secondary;
    } cases[] = {
        {{QStringLiteral("order.view"), QStringLiteral("wallet.view")},
         {QStringLiteral("/orders")},
         {QStringLiteral("/wallet"), QStringLiteral("logout")}},
        {{QStringLiteral("user.view")}, {}, {QStringLiteral("logout")}},
        {{QStringLiteral("user.manage")}, {}, {QStringLiteral("/users"), QStringLiteral("logout")}},
        // Only the right to sell opens the selling screen.
        {{QStringLiteral("sale.view")}, {}, {QStringLiteral("logout")}},
        {{QStringLiteral("sale.create"), QStringLiteral("settings.manage")},
         {QStringLiteral("/pos"), QStringLiteral("/settings")},
         {QStringLiteral("logout")}},
        {{}, {}, {QStringLiteral("logout")}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(routesOf(permittedEntries(mainFeatureEntries(), grants(c.pairs))), c.main);
        EXPECT_EQ(routesOf(permittedEntries(secondaryFeatureEntries(), grants(c.pairs))), c.secondary);
    }
    // Order follows the table whatever the grant order.
    const auto kept = permittedEntries(mainFeatureEntries(), [](const QString &, const QString &) { return true; });
    // A list is used here instead of routesOf, because the sequence itself is under test.
    QStringList order;
    for (const FeatureEntry &entry : kept)
        order.append(entry.route);
    EXPECT_EQ(order, (QStringList{QStringLiteral("/products"), QStringLiteral("/pos"), QStringLiteral("/orders"),
                                  QStringLiteral("/reports"), QStringLiteral("/stock"), QStringLiteral("/settings")}));
    EXPECT_EQ(secondaryFeatureEntries().size(), 12);
    QStringList adminRoutes;
    for (const FeatureEntry &entry : adminFeatureEntries())
        adminRoutes.append(entry.route);
    // Every administrator page of the rail has its card on the narrow home.
    EXPECT_EQ(adminRoutes.size(), 12);
    EXPECT_TRUE(adminRoutes.contains(QStringLiteral("/platform-notifications")));
    EXPECT_TRUE(adminRoutes.contains(QStringLiteral("/withdrawals")));
}

TEST(HomeFeatureGrids, GridHeightFollowsColumnsSpacingAndRatio)
{
    QList<FeatureEntry> six = mainFeatureEntries();
    FeatureGrid main(FeatureCardKind::main, six, 3, 2.2, {});
    // Three columns of (340 - 2 * 12) / 3 wide, two rows at 2.2 : 1, bands of 12.
    const double cell = (340.0 - 24) / 3 / 2.2;
    // Worked through: a cell is about 105.33 wide and 47.88 high, so 24 + 95.76 + 12 = 131.76,
    // which rounds up to 132.
    EXPECT_EQ(main.heightForWidth(340), int(std::ceil(24 + 2 * cell + 12)));
    // Six entries in two columns need three rows and two gaps: 24 + 3 * 74.55 + 24 = 271.64, hence
    // 272.
    main.setColumns(2);
    EXPECT_EQ(main.heightForWidth(340), int(std::ceil(24 + 3 * ((340.0 - 12) / 2 / 2.2) + 2 * 12)));
    FeatureGrid none(FeatureCardKind::main, QList<FeatureEntry>{}, 3, 2.2, {});
    // Without entries there are no rows or gaps, leaving just the fixed 24.
    EXPECT_EQ(none.heightForWidth(340), 24);
}

} // namespace
} // namespace zv
