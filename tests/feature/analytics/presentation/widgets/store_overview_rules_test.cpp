/*
 * Checks the plain functions behind the overview cards without creating a widget: layout widths,
 * comparison and profit texts, names, initials and shares. Inputs sit at or next to the point
 * where a result changes, so an altered limit or rounding fails at a specific case. Most
 * formatting functions receive a locale, but some texts depend on the shared translator's current
 * language, which is why it is loaded before each test. The last test switches that language and
 * puts it back.
 */
#include "core/services/translator.h"
#include "feature/analytics/presentation/widgets/overview_money.h"
#include "feature/analytics/presentation/widgets/overview_rules.h"
#include "support/machine_zone.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

class StoreOverviewRulesTest : public ::testing::Test {
protected:
    void SetUp() override { Translator::instance().load(); }
    // A fixed locale keeps separators and month names independent of the machine that runs the
    // tests.
    const QLocale english{QLocale::English, QLocale::UnitedStates};
};

TEST_F(StoreOverviewRulesTest, LayoutChangesAtItsWidths)
{
    // The limits are inclusive: 900 already gives two columns and 950 already gives four summary
    // cells in a row.
    EXPECT_TRUE(overviewUsesTwoColumns(900));
    EXPECT_FALSE(overviewUsesTwoColumns(899));
    EXPECT_EQ(overviewSummaryColumns(950), 4);
    EXPECT_EQ(overviewSummaryColumns(949), 2);
    // The ratio rises in steps with the cell width: 1.45 below 160, 1.85 from 160 up to but not
    // including 220, and 2.35 from there on. Values such as 159.99 show that the width is not
    // rounded first.
    struct Case {
        double cell, ratio;
    } cases[] = {{159, 1.45}, {159.99, 1.45}, {160, 1.85}, {219.9, 1.85}, {220, 2.35}, {400, 2.35}};
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(overviewSummaryCellRatio(c.cell), c.ratio) << c.cell;
    // The gaps between cells are taken off before dividing: (676 - 3 * 12) / 4 = 160 and (332 -
    // 12) / 2 = 160. Both results land exactly on the width where the cell ratio changes.
    EXPECT_DOUBLE_EQ(overviewSummaryCellWidth(676, 4), 160);
    EXPECT_DOUBLE_EQ(overviewSummaryCellWidth(332, 2), 160);
}

// The service's period bounds are read as the store's days on a machine set to UTC.
TEST_F(StoreOverviewRulesTest, PeriodBoundsAreTheStoresDaysOnAMachineInUtc)
{
    // The zone object lives until the end of the test body, so the label is made while it is in
    // place. 17:00 UTC on 15 March is midnight of 16 March at UTC+7, and the end bound is the last
    // millisecond of 22 March there. Taking the machine's own dates would start the label on 15
    // March.
    testing::MachineZone utc("UTC");
    EXPECT_EQ(overviewPreviousRangeLabel(QStringLiteral("2025-03-15T17:00:00.000Z"),
                                         QStringLiteral("2025-03-22T16:59:59.999Z"), english),
              QString::fromUtf8("16 Mar 2025 \u2013 22 Mar 2025"));
}

TEST_F(StoreOverviewRulesTest, ComparisonTexts)
{
    // The text carries only the size of the change, and the direction comes from the separate
    // function, so a caller needs both. Zero and negative zero count as up. Halves round away from
    // zero: 7.25 is exact in binary and still becomes 7.3.
    struct Change {
        double pct;
        const char *text;
        bool up;
    } changes[] = {{-0.05, "0.1%", false}, {0.0, "0.0%", true}, {-0.0, "0.0%", true}, {12.345, "12.3%", true},
                   {-7.25, "7.3%", false}};
    for (const Change &c : changes) {
        EXPECT_EQ(overviewChangeText(c.pct), QLatin1String(c.text)) << c.pct;
        EXPECT_EQ(overviewChangeIsUp(c.pct), c.up) << c.pct;
    }
    struct Difference {
        double value;
        const char *prefix;
        const char *text;
    } differences[] = {{12.5, "$", "+$12.50"}, {-3, "", "\u22123"}, {0, "", "+0"}, {-0.0, "$", "+$0"},
                       {-1.25, "$", "\u2212$1.25"}};
    for (const Difference &d : differences)
        EXPECT_EQ(overviewDifferenceText(d.value, QString::fromUtf8(d.prefix)), QString::fromUtf8(d.text)) << d.value;

    EXPECT_EQ(overviewPreviousRangeLabel(QStringLiteral("2024-05-01"), QStringLiteral("2024-05-07"), english),
              QStringLiteral("01 May 2024 \u2013 07 May 2024"));
    // Bounds with a time but no zone give the same label as bare dates.
    EXPECT_EQ(overviewPreviousRangeLabel(QStringLiteral("2024-05-01T00:00:00"), QStringLiteral("2024-05-07T12:00:00"), english),
              QStringLiteral("01 May 2024 \u2013 07 May 2024"));
    // Both bounds must be readable dates. If the end is missing or cannot be parsed there is no
    // label at all, not half of one.
    EXPECT_FALSE(overviewPreviousRangeLabel(QStringLiteral("2024-05-01"), QStringLiteral("next week"), english));
    EXPECT_FALSE(overviewPreviousRangeLabel(QStringLiteral("2024-05-01"), QString(), english));
}

TEST_F(StoreOverviewRulesTest, BreakdownSlicesTitlesAndNames)
{
    // Zero and negative revenues are both raised to the same tiny positive value, since a section
    // cannot have a negative size.
    EXPECT_DOUBLE_EQ(breakdownSectionValue(0), 0.0001);
    EXPECT_DOUBLE_EQ(breakdownSectionValue(-5), 0.0001);
    EXPECT_DOUBLE_EQ(breakdownSectionValue(12), 12);
    EXPECT_EQ(breakdownSectionTitle(8, 100), QStringLiteral("8%"));
    // The limit of 8 percent is tested before rounding: 7.99 would be written as 8% but still gets
    // no title.
    EXPECT_FALSE(breakdownSectionTitle(7.99, 100));
    EXPECT_EQ(breakdownSectionTitle(62.5, 100), QStringLiteral("63%"));
    // A zero total gives no title instead of dividing by it.
    EXPECT_FALSE(breakdownSectionTitle(0, 0));
    // Keys without their own translation only have underscores turned into spaces and keep their
    // case. A known key such as cash is matched in any case and replaced by the translated name.
    EXPECT_EQ(breakdownSliceName(QStringLiteral("bank_transfer")), QStringLiteral("bank transfer"));
    EXPECT_EQ(breakdownSliceName(QStringLiteral("Bank_Transfer")), QStringLiteral("Bank Transfer"));
    EXPECT_EQ(breakdownSliceName(QStringLiteral("CASH")), t("seller.overview.breakdown_key_cash"));
    EXPECT_NE(breakdownSliceName(QStringLiteral("cash")), QStringLiteral("cash"));
}

TEST_F(StoreOverviewRulesTest, ProfitAndLossTexts)
{
    const QString minus = QStringLiteral("\u2212 ");
    // The two flags choose how the sign is treated. A deduction shows a minus for any non-zero
    // amount, whichever sign it came with; bySign shows it only for negative amounts. With neither
    // flag the sign is dropped, so -1234.5 reads "$1,234.50".
    struct Row {
        double amount;
        bool deduction, bySign;
        QString text;
    } rows[] = {{-20, true, false, minus + QStringLiteral("$20.00")},
                {20, true, false, minus + QStringLiteral("$20.00")},
                {0, true, false, QStringLiteral("$0.00")},
                {-150, false, true, minus + QStringLiteral("$150.00")},
                {150, false, true, QStringLiteral("$150.00")},
                {-1234.5, false, false, QStringLiteral("$1,234.50")}};
    for (const Row &r : rows)
        EXPECT_EQ(pnlAmountText(r.amount, r.deduction, r.bySign, english), r.text) << r.amount;

    ProfitAndLossSummary loss;
    loss.netRevenue = 1200;
    loss.netProfit = -150;
    loss.grossProfit = 600;
    // Margins are shares of net revenue: -150 / 1200 = -12.5% and 600 / 1200 = 50.0%.
    EXPECT_EQ(pnlMarginText(pnlMargins(loss).net), QStringLiteral("-12.5%"));
    EXPECT_EQ(pnlMarginText(pnlMargins(loss).gross), QStringLiteral("50.0%"));
    ProfitAndLossSummary none;
    none.netProfit = -10;
    // Net revenue is zero here, so the margins fall back to zero even though there is a loss of
    // 10.
    EXPECT_EQ(pnlMarginText(pnlMargins(none).net), QStringLiteral("0.0%"));
    EXPECT_EQ(pnlMarginText(pnlMargins(none).discount), QStringLiteral("0.0%"));
    // Net profit alone does not count as having figures, while a refund does, even though it is
    // negative.
    EXPECT_FALSE(pnlHasFigures(none));
    none.refunds = -1;
    EXPECT_TRUE(pnlHasFigures(none));

    EXPECT_EQ(pnlPeriodText({QStringLiteral("2024-05-01"), QStringLiteral("2024-05-31")}, english), QStringLiteral("01 May 2024 - 31 May 2024"));
    // A missing or unreadable bound gives an empty string, so the period is never half written.
    EXPECT_EQ(pnlPeriodText({QString(), QStringLiteral("2024-05-31")}, english), QString());
    EXPECT_EQ(pnlPeriodText({QStringLiteral("soon"), QStringLiteral("2024-05-31")}, english), QString());
    EXPECT_EQ(pnlShareText(50, 0), QStringLiteral("0%"));
    // 25 of 200 is 12.5%, and the half rounds up to 13%.
    EXPECT_EQ(pnlShareText(25, 200), QStringLiteral("13%"));
    EXPECT_EQ(pnlSectionTitle(7, 100), QStringLiteral("7%"));
    // This chart's title limit is 7 percent, one lower than for the breakdown, and it too is
    // tested before rounding: 6.9 would otherwise read 7%.
    EXPECT_FALSE(pnlSectionTitle(6.9, 100));
    EXPECT_EQ(pnlSegmentColor(QStringLiteral("cogs")), QColor(0xE6, 0x51, 0x00));
    EXPECT_EQ(pnlSegmentColor(QStringLiteral("tax")), QColor(0x6B, 0x72, 0x80));
}

TEST_F(StoreOverviewRulesTest, RecentOrderRoutines)
{
    // With no name, phone or email, the order is known by the first eight characters of its id and
    // the guest by the first six of the customer id. Shorter ids are used whole, and without a
    // customer id the guest text stands alone.
    RecentOrderItem guest;
    guest.id = QStringLiteral("64f1c2a9e0b7");
    guest.customerId = QStringLiteral("64f1c2a9e0b7");
    EXPECT_EQ(recentOrderTitle(guest), QStringLiteral("#64f1c2a9"));
    EXPECT_EQ(recentOrderCustomerDisplayName(guest), t("seller.overview.recent_orders_guest") + QStringLiteral(" #64f1c2"));
    EXPECT_EQ(recentOrderCustomerInitials(guest), QStringLiteral("?"));
    guest.customerId.clear();
    guest.id = QStringLiteral("abc");
    EXPECT_EQ(recentOrderTitle(guest), QStringLiteral("#abc"));
    EXPECT_EQ(recentOrderCustomerDisplayName(guest), t("seller.overview.recent_orders_guest"));

    // Initials come from the first two words, so a third is ignored and extra spaces do not count
    // as words. A single word gives its first two letters, or one if that is all it has.
    struct Initials {
        const char *name;
        const char *initials;
    } initials[] = {{"Blue Lotus", "BL"}, {" Blue   Lotus ", "BL"}, {"lotus", "LO"}, {"x", "X"}, {"Sok Dara Keo", "SD"}};
    for (const Initials &c : initials) {
        RecentOrderItem order;
        order.customerName = QString::fromUtf8(c.name);
        EXPECT_EQ(recentOrderCustomerInitials(order), QLatin1String(c.initials)) << c.name;
    }

    RecentOrderItem contact;
    contact.customerPhone = QStringLiteral("012 345 678");
    contact.customerEmail = QStringLiteral("dara@example.com");
    contact.paymentStatus = QStringLiteral(" paid ");
    // The phone number is preferred over the email as the display name, but the initials come from
    // the email, since digits make poor initials.
    EXPECT_EQ(recentOrderCustomerDisplayName(contact), QStringLiteral("012 345 678"));
    EXPECT_EQ(recentOrderCustomerInitials(contact), QStringLiteral("DA"));
    // The phone is left out of the subtitle while it already serves as the name, and appears there
    // once a real name is set. The payment status is trimmed.
    EXPECT_EQ(recentOrderSubtitle(contact, QStringLiteral("May 3, 14:05")), QStringLiteral("May 3, 14:05 \u2022 paid"));
    contact.customerName = QStringLiteral("Dara");
    EXPECT_EQ(recentOrderSubtitle(contact, QStringLiteral("May 3, 14:05")),
              QStringLiteral("May 3, 14:05 \u2022 012 345 678 \u2022 paid"));

    // Everything after the first letter is lowered and underscores stay, so this does not turn a
    // key into separate words.
    EXPECT_EQ(overviewCapitalize(QStringLiteral("PARTIALLY_SHIPPED")), QStringLiteral("Partially_shipped"));
    EXPECT_EQ(overviewCapitalize(QStringLiteral("refunded")), QStringLiteral("Refunded"));
    EXPECT_EQ(overviewCapitalize(QString()), QString());
    EXPECT_EQ(overviewStatusColors(QStringLiteral("Posted")).first, QColor(0x6A, 0x1B, 0x9A));
    EXPECT_EQ(overviewStatusColors(QStringLiteral("refunded")).first, QColor(0x66, 0x70, 0x85));
    EXPECT_EQ(recentOrderChannelLabel(QStringLiteral("POS")), t("seller.overview.query_type.pos"));
    EXPECT_FALSE(recentOrderChannelLabel(QStringLiteral("kiosk")));
}

TEST_F(StoreOverviewRulesTest, TopCustomerRoutinesAndFigures)
{
    TopCustomer nameless;
    nameless.id = QStringLiteral("64f1c2a9e0b7");
    nameless.orderCount = 4;
    EXPECT_EQ(topCustomerDisplayName(nameless), t("seller.overview.top_customers_guest") + QStringLiteral(" #64f1c2"));
    EXPECT_EQ(topCustomerInitials(nameless), QStringLiteral("?"));
    EXPECT_EQ(topCustomerSubtitle(nameless), QStringLiteral("4 orders"));
    TopCustomer once = nameless;
    once.orderCount = 1;
    EXPECT_EQ(topCustomerSubtitle(once), QStringLiteral("1 order")); // the translation's own plural
    TopCustomer named = nameless;
    named.name = QStringLiteral("Blue Lotus");
    named.email = QStringLiteral("lotus@example.com");
    EXPECT_EQ(topCustomerSubtitle(named), QStringLiteral("4 orders \u00B7 lotus@example.com"));
    EXPECT_EQ(topCustomerInitials(named), QStringLiteral("BL"));
    EXPECT_EQ(topCustomerTierLabel(QStringLiteral("GOLD")), t("seller.overview.top_customers_tier_gold"));
    EXPECT_EQ(topCustomerTierLabel(QStringLiteral("platinum")), t("seller.overview.top_customers_tier_platinum"));
    // Silver and normal customers have no label, which is why the list draws no badge for them.
    EXPECT_FALSE(topCustomerTierLabel(QStringLiteral("silver")));
    EXPECT_FALSE(topCustomerTierLabel(QStringLiteral("normal")));

    // The share is a fraction, and the percentage text multiplies and rounds it: 1 / 8 = 0.125
    // becomes 13%. A zero total gives a share of 0.
    EXPECT_EQ(overviewWholePercent(overviewShare(3, 7)), QStringLiteral("43%"));
    EXPECT_EQ(overviewWholePercent(overviewShare(1, 8)), QStringLiteral("13%"));
    EXPECT_DOUBLE_EQ(overviewShare(5, 0), 0);
    EXPECT_DOUBLE_EQ(overviewShare(4, 10), 0.4);
    EXPECT_EQ(overviewCount(1234, english), QStringLiteral("1,234"));
    EXPECT_EQ(overviewWholeMoney(1234.4, english), QStringLiteral("$1,234"));
}

// The overview writes money, counts and dates as every other page does, in each language: the
// Khmer interface used to write "$1.284,75" (its own separators), Arabic "١٬٢٨٤" and "May 1".
TEST_F(StoreOverviewRulesTest, FiguresAndDatesReadAsTheOneFormatterWritesThemInEveryLanguage)
{
    // Removes the invisible left-to-right and right-to-left marks, so one expected figure can
    // serve all three languages.
    const auto plain = [](QString text) { return text.remove(QChar(0x200E)).remove(QChar(0x200F)); };
    struct Case {
        const char *language;
        const char *range;
        const char *period;
    } cases[] = {
        {"en", "01 May 2024 \u2013 07 May 2024", "01 May 2024 - 31 May 2024"},
        {"km", "01 \u17A7\u179F\u1797\u17B6 2024 \u2013 07 \u17A7\u179F\u1797\u17B6 2024",
         "01 \u17A7\u179F\u1797\u17B6 2024 - 31 \u17A7\u179F\u1797\u17B6 2024"},
        {"ar", "01 \u0645\u0627\u064A\u0648 2024 \u2013 07 \u0645\u0627\u064A\u0648 2024",
         "01 \u0645\u0627\u064A\u0648 2024 - 31 \u0645\u0627\u064A\u0648 2024"},
    };
    for (const Case &c : cases) {
        const QString language = QString::fromLatin1(c.language);
        // The language must be set before any text is made, because overviewDifferenceText takes
        // no locale and yet differs in Arabic.
        Translator::instance().setLanguage(language);
        const QLocale interfaceLocale(language);
        EXPECT_EQ(plain(formatOverviewIncome(-1284.75, interfaceLocale)), QStringLiteral("-$1,284.75")) << c.language;
        EXPECT_EQ(plain(formatOverviewIncome(1234567.5, interfaceLocale)), QStringLiteral("$1,234,567.50")) << c.language;
        // Exactly half a dollar rounds up here, whereas 1234.4 is cut to 1,234 in the test above.
        EXPECT_EQ(plain(overviewWholeMoney(1234.5, interfaceLocale)), QStringLiteral("$1,235")) << c.language;
        EXPECT_EQ(plain(overviewCount(1284, interfaceLocale)), QStringLiteral("1,284")) << c.language;
        // A difference keeps its sign before the figure: one left-to-right run in Arabic.
        const QString difference = overviewDifferenceText(182.35, QStringLiteral("$"));
        EXPECT_EQ(plain(difference), QStringLiteral("+$182.35")) << c.language;
        // This looks at the text before the marks are removed; the left-to-right mark must be
        // present in Arabic and absent in the other languages.
        EXPECT_EQ(difference.contains(QChar(0x200E)), language == u"ar") << c.language;
        EXPECT_EQ(overviewPreviousRangeLabel(QStringLiteral("2024-05-01"), QStringLiteral("2024-05-07"), interfaceLocale),
                  QString::fromUtf8(c.range))
            << c.language;
        EXPECT_EQ(pnlPeriodText({QStringLiteral("2024-05-01"), QStringLiteral("2024-05-31")}, interfaceLocale),
                  QString::fromUtf8(c.period))
            << c.language;
    }
    // The translator is shared by the whole process, so leaving it in Arabic would change later
    // tests. The checks in the loop do not end the test when they fail, so this line is still
    // reached.
    Translator::instance().setLanguage(QStringLiteral("en"));
}

} // namespace
} // namespace zv
