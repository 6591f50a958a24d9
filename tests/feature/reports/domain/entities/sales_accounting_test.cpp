/*
 * Checks the calculations behind the sales report, with plain values and no window or service.
 * Records are sorted into earned, refunded or neither by channel and status, and those rules feed
 * a summary that keeps money in whole cents. The rest covers the texts and colours shown for
 * amounts, months and statuses, and the panel's choices on their way to a request filter. The
 * current day is passed in as an argument, so the results do not depend on the real date.
 */
#include "core/services/locale_service.h"
#include "core/services/translator.h"
#include "feature/reports/domain/entities/sales_financial_summary.h"
#include "feature/reports/presentation/pages/sales_report_tab.h"
#include "feature/reports/presentation/widgets/report_widgets.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

// A null status stays unset, which differs from an empty one. Subtotal and total are equal, so a
// sale has no discount unless the test changes the record afterwards.
SalesReportRecord sale(const char *channel, const char *orderStatus, const char *paymentStatus, double total,
                       std::optional<double> fee = std::nullopt, std::optional<double> payout = std::nullopt)
{
    SalesReportRecord r;
    r.channel = QString::fromLatin1(channel);
    if (orderStatus)
        r.orderStatus = QString::fromLatin1(orderStatus);
    if (paymentStatus)
        r.paymentStatus = QString::fromLatin1(paymentStatus);
    r.subtotal = total;
    r.totalAmount = total;
    r.platformFee = fee;
    r.sellerPayout = payout;
    return r;
}

TEST(SalesAccountingTest, EarnedAndRefundedFollowChannelAndStatus)
{
    struct Case {
        SalesReportRecord record;
        bool earned, refunded;
    };
    // The same status can mean different things: posted is earned online but not at the point of
    // sale. Approved is not earned even when paid, a refunded payment turns a posted online sale
    // into a refund, and letter case does not matter.
    const Case cases[] = {
        {sale("online", "posted", "paid", 1), true, false},
        {sale("online", "posted", "refunded", 1), false, true},
        {sale("online", "partially_shipped", nullptr, 1), true, false},
        {sale("online", "approved", "paid", 1), false, false},
        {sale("ONLINE", "Completed", "PAID", 1), true, false},
        {sale("pos", "COMPLETED", nullptr, 1), true, false},
        {sale("pos", "voided", nullptr, 1), false, false},
        {sale("pos", "refunded", "refunded", 1), false, true},
        {sale("pos", "posted", nullptr, 1), false, false},
    };
    for (const Case &c : cases) {
        // The failure message reads orderStatus without a check, so a new case needs one.
        EXPECT_EQ(isSalesEarned(c.record), c.earned) << c.record.channel.toStdString() << " " << c.record.orderStatus->toStdString();
        EXPECT_EQ(isSalesRefunded(c.record), c.refunded) << c.record.channel.toStdString();
    }
}

TEST(SalesAccountingTest, StatementSplitsChannelsAndRoundsOncePerFigure)
{
    // 55 less a discount of 5 gives the total of 50.
    SalesReportRecord discounted = sale("pos", "completed", nullptr, 50);
    discounted.subtotal = 55;
    discounted.discountAmount = 5;
    discounted.taxAmount = 0;
    discounted.platformFee = 3; // ignored for point-of-sale sales
    const SalesFinancialSummary s = SalesFinancialSummary::fromRecords({
        sale("online", "completed", "paid", 100, 5),
        sale("online", "posted", "paid", 100, 5, 90),
        sale("online", "posted", "refunded", 40),
        discounted,
        sale("pos", "voided", nullptr, 70),
        sale("", "completed", nullptr, 999),
        sale("marketplace", "completed", nullptr, 999),
    });
    // The two sales with an empty or unknown channel count here but in neither channel: 7 against
    // 3 + 2. Their 999 must not reach any of the amounts below.
    EXPECT_EQ(s.transactions, 7);
    EXPECT_EQ(s.online.transactions, 3);
    EXPECT_EQ(s.pos.transactions, 2);
    EXPECT_EQ(s.online.earnedOrders, 2);
    EXPECT_EQ(s.online.refundedOrders, 1);
    EXPECT_EQ(s.online.refunds, 4000);
    EXPECT_EQ(s.online.platformFees, 1000);
    // Amounts are in cents. The first sale has no payout of its own, so it is total less fee, 100
    // - 5 = 95. The second states 90, which wins over the calculated 95.
    EXPECT_EQ(s.online.sellerNetPayout, 9500 + 9000);
    EXPECT_EQ(s.online.netRevenue, 20000 - 4000);
    EXPECT_EQ(s.pos.platformFees, 0);
    EXPECT_EQ(s.pos.sellerNetPayout, 5000);
    EXPECT_EQ(s.pos.netSales, 5000);
    EXPECT_EQ(s.earnedOrders, 3);
    // 20000 online plus 5000 at the point of sale. The refund of 4000 lowers the online net
    // revenue but not this figure.
    EXPECT_EQ(s.recognizedIncome, 25000);
    // The average is in whole currency units, not cents: 250 over 3 earned orders.
    EXPECT_DOUBLE_EQ(s.averageOrderValue(), 250.0 / 3);

    // The three sales add up to 0.015, or 1.5 cents, and round once to 2. Rounding each half cent
    // up first would give 3.
    const SalesFinancialSummary tiny = SalesFinancialSummary::fromRecords(
        {sale("pos", "completed", nullptr, 0.005), sale("pos", "completed", nullptr, 0.005),
         sale("pos", "completed", nullptr, 0.005)});
    EXPECT_EQ(tiny.recognizedIncome, 2);

    // A voided sale leaves no earned order, and the average must be 0 instead of a division by
    // zero.
    const SalesFinancialSummary none = SalesFinancialSummary::fromRecords({sale("pos", "voided", nullptr, 5)});
    EXPECT_EQ(none.recognizedIncome, 0);
    EXPECT_EQ(none.averageOrderValue(), 0.0);
}

TEST(ReportFormatTest, MoneyGroupsAfterRounding)
{
    // Rounding comes before grouping, so 999.999 gains its comma as 1,000.00, and before the sign,
    // so -0.004 shows no minus. A real minus stands in front of the dollar sign.
    const std::pair<double, const char *> cases[] = {{0, "$0.00"},
                                                     {1234.5, "$1,234.50"},
                                                     {-1234567.891, "-$1,234,567.89"},
                                                     {-0.004, "$0.00"},
                                                     {999.999, "$1,000.00"},
                                                     {100, "$100.00"}};
    for (const auto &[amount, text] : cases)
        EXPECT_EQ(reportMoney(amount), QString::fromUtf8(text)) << amount;
    // The plain form has the two decimals but neither symbol nor grouping.
    EXPECT_EQ(reportAmountText(1234.5), QStringLiteral("1234.50"));
    EXPECT_EQ(reportAmountText(-1.5), QStringLiteral("-1.50"));
}

TEST(ReportFormatTest, MonthPeriodsRunFromJanuaryToThisMonth)
{
    // Month names and the custom label are looked up in the loaded language, so both calls come
    // before the checks.
    Translator::instance().load();
    LocaleService::instance().updateLocale(QLocale(QStringLiteral("en")));
    EXPECT_EQ(reportMonthPeriodKeys(QDate(2025, 3, 15)),
              (QStringList{QStringLiteral("2025-01"), QStringLiteral("2025-02"), QStringLiteral("2025-03"),
                           QStringLiteral("custom")}));
    // In January the list shrinks to that one month, with custom still at the end.
    EXPECT_EQ(reportMonthPeriodKeys(QDate(2025, 1, 31)), (QStringList{QStringLiteral("2025-01"), QStringLiteral("custom")}));
    EXPECT_EQ(reportPeriodLabel(QStringLiteral("2025-03")), QStringLiteral("March 2025"));
    EXPECT_EQ(reportPeriodLabel(QStringLiteral("custom")), t("reports.sales.custom_range"));
    // A key that is neither a month nor custom is shown as it is.
    EXPECT_EQ(reportPeriodLabel(QStringLiteral("later")), QStringLiteral("later"));
    EXPECT_EQ(reportRangeForMonth(2025, 2), (DateRange{QDate(2025, 2, 1), QDate(2025, 2, 28)}));
    // 2024 is a leap year, so February ends on the 29th.
    EXPECT_EQ(reportRangeForMonth(2024, 2).last, QDate(2024, 2, 29));
}

TEST(ReportFormatTest, BadgesTakeTheirColourFromTheStatus)
{
    // The text is upper-cased with underscores turned into spaces. The tone ignores letter case,
    // and an unknown status falls back to grey.
    const std::tuple<const char *, const char *, ReportTone> cases[] = {
        {"COMPLETED", "COMPLETED", ReportTone::green}, {"voided", "VOIDED", ReportTone::red},
        {"draft", "DRAFT", ReportTone::orange},        {"partially_paid", "PARTIALLY PAID", ReportTone::blue},
        {"x_y", "X Y", ReportTone::grey},
    };
    for (const auto &[status, text, tone] : cases)
        EXPECT_EQ(reportStatusBadge(QString::fromLatin1(status)), (ReportBadgeLook{QString::fromLatin1(text), tone}))
            << status;
    EXPECT_EQ(reportChannelBadge(QStringLiteral("Online")).tone, ReportTone::blue);
    EXPECT_EQ(reportChannelBadge(QStringLiteral("pos")), (ReportBadgeLook{QStringLiteral("POS"), ReportTone::green}));
}

TEST(SalesPanelTest, ChoicesBuildTheFilterOfTheirChannelAndPeriod)
{
    const QDate march15(2025, 3, 15);
    SalesPanelChoice choice = SalesPanelChoice::initial(march15);
    EXPECT_EQ(choice.periodKey, QStringLiteral("2025-03"));
    // The current month is the starting choice and does not count as a filter.
    EXPECT_EQ(choice.activeFilterCount(march15), 0);

    choice.periodKey = QStringLiteral("2025-02");
    // withChannel returns a changed copy, so its result has to be assigned. The statuses are set
    // afterwards because a change of channel can drop them.
    choice = choice.withChannel(SalesChannelFilter::online);
    choice.orderStatus = QStringLiteral("posted");
    choice.paymentStatus = QStringLiteral("paid");
    // Period, channel, order status and payment status make four.
    EXPECT_EQ(choice.activeFilterCount(march15), 4);
    SalesReportFilter filter = choice.toFilter(march15);
    EXPECT_EQ(filter.dateFrom, QStringLiteral("2025-02-01"));
    EXPECT_EQ(filter.dateTo, QStringLiteral("2025-02-28"));
    EXPECT_EQ(filter.orderStatus, QStringLiteral("posted"));

    // Statuses chosen under online are gone once the channel is all.
    const SalesPanelChoice all = choice.withChannel(SalesChannelFilter::all);
    filter = all.toFilter(march15);
    EXPECT_EQ(filter.orderStatus, std::nullopt);
    EXPECT_EQ(filter.paymentStatus, std::nullopt);
    // The period is the one choice left; it survives the change of channel.
    EXPECT_EQ(all.activeFilterCount(march15), 1);

    SalesPanelChoice pos = SalesPanelChoice::initial(march15).withChannel(SalesChannelFilter::pos);
    pos.posStatus = QStringLiteral("voided");
    // Channel and status count; the period is still the current month.
    EXPECT_EQ(pos.activeFilterCount(march15), 2);
    EXPECT_EQ(pos.withChannel(SalesChannelFilter::online).posStatus, std::nullopt);

    SalesPanelChoice custom = SalesPanelChoice::initial(march15);
    custom.periodKey = QStringLiteral("custom");
    EXPECT_EQ(custom.effectiveRange(march15), reportRangeForMonth(2025, 3)); // no range picked yet
    custom.customRange = DateRange{QDate(2025, 1, 5), QDate(2025, 1, 9)};
    // Once a range is picked, it replaces the month as the source of the dates.
    EXPECT_EQ(custom.toFilter(march15).dateTo, QStringLiteral("2025-01-09"));
}

TEST(SalesPanelTest, ThePickerStartsOnTheEffectiveRangeCutAtToday)
{
    const QDate march15(2025, 3, 15);
    const SalesPanelChoice month = SalesPanelChoice::initial(march15);
    // March would run to the 31st, but the picker stops at today, the 15th. February has already
    // ended, so below it stays whole.
    EXPECT_EQ(month.pickerInitial(march15), (DateRange{QDate(2025, 3, 1), march15}));
    SalesPanelChoice earlier = month;
    earlier.periodKey = QStringLiteral("2025-02");
    EXPECT_EQ(earlier.pickerInitial(march15), reportRangeForMonth(2025, 2));
}

} // namespace
} // namespace zv
