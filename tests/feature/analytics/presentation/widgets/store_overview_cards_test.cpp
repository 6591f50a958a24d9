/*
 * Builds the overview cards from hand-made data, shows them as real widgets and checks what a user
 * would see. Each test passes a new card to the fixture, which owns it, lays it out at a chosen
 * width and hands back the pointer. The test then finds labels, bars and blocks by object name and
 * compares their text, values and visibility, while chart contents are read from the card's donut.
 * The translator is loaded before each test because many expected texts are themselves looked up
 * through it.
 */
#include "core/services/translator.h"
#include "feature/analytics/presentation/widgets/overview_activity_cards.h"
#include "feature/analytics/presentation/widgets/overview_donut.h"
#include "feature/analytics/presentation/widgets/overview_money_cards.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace zv {
namespace {

class StoreOverviewCardsTest : public ::testing::Test {
protected:
    void SetUp() override { Translator::instance().load(); }

    // Takes ownership of the widget and destroys the one shown before it, so a pointer from an
    // earlier call must not be used after the next call. Events are processed after show() so that
    // layout and width-dependent arrangement have settled before the test looks at them.
    template <class W> W *shown(W *widget, int width)
    {
        m_owner.reset(widget);
        widget->resize(width, 600);
        widget->show();
        QApplication::processEvents();
        return widget;
    }
    static QStringList texts(QWidget *root, const QString &name)
    {
        QStringList out;
        for (auto *label : root->findChildren<QLabel *>(name))
            out.append(label->text());
        return out;
    }
    std::unique_ptr<QWidget> m_owner;
};

// Fills the payment method slices from the given revenues, with keys repeating after eight, while
// the source slices are the same two whatever is passed. A test can therefore tell from the
// section count which dimension is drawn.
RevenueBreakdownPtr storeOverviewCardsBreakdown(QList<double> revenues)
{
    auto breakdown = std::make_shared<RevenueBreakdown>();
    const char *keys[] = {"cash", "qr", "card", "coin", "split", "bank_transfer", "voucher", "unknown"};
    for (int i = 0; i < revenues.size(); ++i)
        breakdown->byPaymentMethod.append(BreakdownSlice{QLatin1String(keys[i % 8]), revenues[i], i + 1});
    breakdown->bySource = {BreakdownSlice{QStringLiteral("pos"), 10, 1}, BreakdownSlice{QStringLiteral("web"), 30, 2}};
    return breakdown;
}

TEST_F(StoreOverviewCardsTest, BreakdownShowsEverySliceButListsFive)
{
    // The revenues add up to 97, so the first title is 40 / 97 = 41.2%, written as 41%. All eight
    // slices reach the donut, but the legend stops at five rows and the remaining three are
    // counted in the "more" label.
    auto *card = shown(new RevenueBreakdownCard(storeOverviewCardsBreakdown({40, 20, 10, 8, 8, 6, 5, 0})), 600);
    const auto &sections = card->donut()->sections();
    ASSERT_EQ(sections.size(), 8);
    // Section colours repeat after six, so the seventh and eighth slices take the first and second
    // colours again.
    EXPECT_EQ(sections[6].color, sections[0].color);
    EXPECT_EQ(sections[7].color, sections[1].color);
    // The slice with zero revenue keeps a tiny positive value, so it still counts as a section.
    EXPECT_DOUBLE_EQ(sections[7].value, 0.0001);
    EXPECT_EQ(sections[0].title, QStringLiteral("41%"));
    EXPECT_TRUE(sections[6].title.isEmpty()); // 5 of 97 is below the title share
    EXPECT_EQ(texts(card, QStringLiteral("legendName")).size(), 5);
    EXPECT_EQ(card->findChild<QLabel *>(QStringLiteral("breakdownMore"))->text(),
              t("seller.overview.breakdown_more", {{"count", 3}}));

    // A touched section is enlarged until the dimension changes; new data keeps the dimension.
    QTest::mouseMove(card->donut(), card->donut()->rect().center() + QPoint(0, -60));
    // The point 60 pixels above the centre has to fall on the ring for a section to be touched, so
    // this depends on the donut's size at this card width.
    EXPECT_GE(card->touchedIndex(), 0);
    card->findChild<QPushButton *>(QStringLiteral("breakdownChipSource"))->click();
    EXPECT_EQ(card->dimension(), RevenueBreakdownCard::Dimension::source);
    // Card and donut each report a touched index, and both must go back to -1. An old index could
    // point past the end of the new list, which has two sections instead of eight.
    EXPECT_EQ(card->touchedIndex(), -1);
    EXPECT_EQ(card->donut()->touchedIndex(), -1);
    EXPECT_EQ(card->donut()->sections().size(), 2);
    card->setBreakdown(storeOverviewCardsBreakdown({1, 2}));
    EXPECT_EQ(card->dimension(), RevenueBreakdownCard::Dimension::source);
}

TEST_F(StoreOverviewCardsTest, BreakdownWithoutRevenueShowsItsEmptyText)
{
    // Three slices exist but their revenues are all zero, so the empty text depends on the amounts
    // and not on the number of slices. The source slices still hold 10 and 30, which does not keep
    // the donut visible.
    auto *card = shown(new RevenueBreakdownCard(storeOverviewCardsBreakdown({0, 0, 0})), 600);
    EXPECT_TRUE(card->findChild<QLabel *>(QStringLiteral("breakdownEmpty"))->isVisible());
    EXPECT_FALSE(card->donut()->isVisible());
}

// Amounts are paired with the keys by position and without wrapping, so at most four may be
// passed. The basis amount is given separately and need not equal the sum of the segments.
ProfitAndLossPtr storeOverviewCardsPnl(ProfitAndLossSummary summary, double basisAmount, QList<double> amounts,
                                       QString basis = QStringLiteral("net_revenue"))
{
    auto pnl = std::make_shared<ProfitAndLoss>();
    pnl->period = {QStringLiteral("2024-05-01"), QStringLiteral("2024-05-31")};
    pnl->summary = summary;
    pnl->pie.basis = basis;
    pnl->pie.basisAmount = basisAmount;
    const char *keys[] = {"cogs", "operating_expenses", "net_profit", "tax"};
    for (int i = 0; i < amounts.size(); ++i)
        pnl->pie.segments.append(ProfitAndLossSegment{QLatin1String(keys[i]), QString(), amounts[i]});
    return pnl;
}

TEST_F(StoreOverviewCardsTest, ProfitAndLossStatementChipsAndPlaceholder)
{
    ProfitAndLossSummary s;
    s.grossSales = 1300;
    s.refunds = -20;
    s.netRevenue = 1200;
    s.netProfit = -150;
    s.missingCostLines = 3;
    auto *card = shown(new ProfitLossPieCard(storeOverviewCardsPnl(s, 1200, {600, 0, 700}), false), 600);
    // Refunds arrive as -20 and are written as a minus sign, a space and the positive amount, so
    // the sign is not doubled.
    EXPECT_EQ(card->findChild<QLabel *>(QStringLiteral("pnl_refunds"))->text(), QStringLiteral("\u2212 $20.00"));
    auto *net = card->findChild<QLabel *>(QStringLiteral("pnl_net_profit"));
    EXPECT_EQ(net->text(), QStringLiteral("\u2212 $150.00"));
    EXPECT_EQ(net->palette().color(QPalette::WindowText), QColor(0xC6, 0x28, 0x28));
    auto *netMargin = card->findChild<QWidget *>(QStringLiteral("pnlNetMargin"))->findChild<QLabel *>(QStringLiteral("chipValue"));
    // Net margin is -150 / 1200 = -12.5%. The percentage uses a plain hyphen, unlike the money
    // texts, which use U+2212 and a space.
    EXPECT_EQ(netMargin->text(), QStringLiteral("-12.5%"));
    EXPECT_EQ(card->donut()->sections().size(), 2); // the zero segment is not drawn
    EXPECT_EQ(card->findChild<QLabel *>(QStringLiteral("pnlPeriod"))->text(), QStringLiteral("01 May 2024 - 31 May 2024"));
    EXPECT_TRUE(card->findChild<QWidget *>(QStringLiteral("pnlMissingCostWarning"))->isVisible());
    EXPECT_TRUE(card->findChild<OverviewWidthSwitch *>(QStringLiteral("pnlChartBlock"))->isSideBySide());

    // No figures: no chips, no statement; with no basis the donut is its placeholder, legend at 0%.
    card->setProfitAndLoss(storeOverviewCardsPnl({}, 0, {40, 60}, QStringLiteral("gross_sales")), true);
    QApplication::processEvents();
    EXPECT_FALSE(card->findChild<QWidget *>(QStringLiteral("pnlMarginChips"))->isVisible());
    EXPECT_FALSE(card->findChild<QWidget *>(QStringLiteral("pnlStatement"))->isVisible());
    EXPECT_TRUE(card->donut()->showsPlaceholder());
    // Both segments keep their legend rows although the donut shows its placeholder. With a basis
    // of zero there is nothing to divide by, so 40 and 60 both read 0%.
    EXPECT_EQ(texts(card, QStringLiteral("legendShare")), (QStringList{QStringLiteral("0%"), QStringLiteral("0%")}));
    EXPECT_TRUE(card->findChild<QWidget *>(QStringLiteral("pnlRefreshing"))->isVisible());
    EXPECT_FALSE(card->findChild<QWidget *>(QStringLiteral("pnlMissingCostWarning"))->isVisible());
}

TEST_F(StoreOverviewCardsTest, ChartBlocksGoBesideTheirLegendsAtTheirWidths)
{
    // Each pair holds the last width that stacks the chart and its legend and the first that puts
    // them side by side. The width is that of the whole card, not of the inner block.
    struct Case {
        int width;
        bool beside;
    } pnl[] = {{519, false}, {520, true}}, stock[] = {{419, false}, {420, true}};
    for (const Case &c : pnl) {
        auto *card = shown(new ProfitLossPieCard(storeOverviewCardsPnl({}, 10, {5, 5}), false), c.width);
        EXPECT_EQ(card->findChild<OverviewWidthSwitch *>(QStringLiteral("pnlChartBlock"))->isSideBySide(), c.beside) << c.width;
    }
    for (const Case &c : stock) {
        auto *card = shown(new StockLevelCard(StockLevel{10, 4, 3, 1}), c.width);
        EXPECT_EQ(card->findChild<OverviewWidthSwitch *>(QStringLiteral("stockBody"))->isSideBySide(), c.beside) << c.width;
    }
}

TEST_F(StoreOverviewCardsTest, StockBarsShareTheTotalProducts)
{
    // Each bar runs to 1000 for the full total, so 4 of 10 gives 400. The three parts add up to
    // only 8, which shows that the divisor is the total and not their sum; otherwise the first bar
    // would be 500.
    auto *card = shown(new StockLevelCard(StockLevel{10, 4, 3, 1}), 500);
    QList<int> values;
    for (auto *bar : card->findChildren<QProgressBar *>(QStringLiteral("stockBar")))
        values.append(bar->value());
    EXPECT_EQ(values, (QList<int>{400, 300, 100}));
    EXPECT_EQ(card->donut()->sections().size(), 3);
    EXPECT_TRUE(card->donut()->hasGaps());

    auto *empty = shown(new StockLevelCard(StockLevel{}), 500);
    // With no products the donut draws one grey section without gaps instead of nothing, and the
    // bars stay at 0 although the total cannot be divided by.
    ASSERT_EQ(empty->donut()->sections().size(), 1);
    EXPECT_EQ(empty->donut()->sections()[0].color, QColor(0xE0, 0xE0, 0xE0));
    EXPECT_FALSE(empty->donut()->hasGaps());
    for (auto *bar : empty->findChildren<QProgressBar *>(QStringLiteral("stockBar")))
        EXPECT_EQ(bar->value(), 0);
}

TEST_F(StoreOverviewCardsTest, OrderStatusAndRecentOrders)
{
    auto *status = shown(new OrderStatusCard(OrderStatusStats{3, 0, 0, 1, 0}), 500);
    EXPECT_EQ(status->findChild<QLabel *>(QStringLiteral("orderStatusTotal"))->text(), QStringLiteral("Total: 4"));
    QStringList badges;
    for (auto *badge : status->findChildren<QLabel *>(QStringLiteral("statusBadge")))
        badges.append(badge->property("text").toString());
    // Statuses with a count of zero keep their badge, and comparing whole lists fixes the order of
    // the badges too.
    EXPECT_EQ(badges, (QStringList{QStringLiteral("Pending 3"), QStringLiteral("Confirmed 0"), QStringLiteral("Shipped 0"),
                                   QStringLiteral("Delivered 1"), QStringLiteral("Cancelled 0")}));
    EXPECT_NE(status->findChild<QWidget *>(QStringLiteral("orderStatusBar")), nullptr);
    auto *none = shown(new OrderStatusCard(OrderStatusStats{}), 500);
    // A hidden bar would still be found by name, so this requires that no bar exists at all when
    // every count is zero.
    EXPECT_EQ(none->findChild<QWidget *>(QStringLiteral("orderStatusBar")), nullptr);

    RecentOrders orders;
    // Fifteen orders exceed the ten tiles the list draws. Only the first order is refunded, so
    // finding that status in the first tile shows that the given order is kept.
    for (int i = 0; i < 15; ++i)
        orders.append(RecentOrderItem{QStringLiteral("id%1").arg(i), QStringLiteral("ZV-%1").arg(i), QStringLiteral("pos"),
                                      {}, QStringLiteral("Blue Lotus"), {}, {}, std::nullopt, 12.5,
                                      i == 0 ? QStringLiteral("refunded") : QStringLiteral("posted"), {}, {}});
    auto *list = shown(new RecentOrdersList(orders), 500);
    EXPECT_EQ(list->findChildren<QWidget *>(QStringLiteral("recentOrderTile")).size(), 10);
    EXPECT_EQ(texts(list, QStringLiteral("recentOrderStatus")).first(), QStringLiteral("Refunded"));
    EXPECT_EQ(texts(list, QStringLiteral("avatarInitials")).first(), QStringLiteral("BL"));
}

TEST_F(StoreOverviewCardsTest, CustomerFiguresAndTopCustomerRanks)
{
    // New customers are 3 of 7, or 42.9%, which rounds to 43%.
    auto *stats = shown(new CustomerStatsCard(CustomerStats{3, 4, 7, 6.45, 1234.4}), 500);
    EXPECT_EQ(stats->findChild<QLabel *>(QStringLiteral("retentionNew"))->text(), QStringLiteral("43%"));
    EXPECT_EQ(stats->findChild<QLabel *>(QStringLiteral("kpiLtv"))->text(), QStringLiteral("$1,234"));
    auto *empty = shown(new CustomerStatsCard(CustomerStats{0, 0, 0, 0, 0}), 500);
    EXPECT_EQ(empty->findChild<QLabel *>(QStringLiteral("retentionNew")), nullptr);

    TopCustomers top;
    // The types mix upper and lower case, and only gold and platinum earn a badge, so five
    // customers give three badges.
    const char *types[] = {"GOLD", "platinum", "silver", "normal", "gold"};
    for (int i = 0; i < 5; ++i)
        top.append(TopCustomer{QStringLiteral("c%1").arg(i), QStringLiteral("Name %1").arg(i), {}, {}, std::nullopt,
                               QLatin1String(types[i]), 100.0 - 20 * i, 2});
    auto *list = shown(new TopCustomersList(top), 500);
    const auto discs = list->findChildren<QLabel *>(QStringLiteral("rankDisc"));
    ASSERT_EQ(discs.size(), 5);
    EXPECT_EQ(discs[0]->property("disc").value<QColor>(), QColor(0xFF, 0xD7, 0x00));
    EXPECT_EQ(discs[3]->property("disc").value<QColor>(), QColor(0xEE, 0xEE, 0xEE));
    // The fifth customer is of the gold tier but has the same grey disc as the fourth, so the disc
    // colour follows the rank and not the tier.
    EXPECT_EQ(discs[4]->property("disc").value<QColor>(), QColor(0xEE, 0xEE, 0xEE));
    EXPECT_EQ(texts(list, QStringLiteral("tierBadge")),
              (QStringList{t("seller.overview.top_customers_tier_gold"), t("seller.overview.top_customers_tier_platinum"),
                           t("seller.overview.top_customers_tier_gold")}));
    EXPECT_EQ(list->findChildren<QProgressBar *>(QStringLiteral("spendBar")).first()->value(), 1000);
}

} // namespace
} // namespace zv
