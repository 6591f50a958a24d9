/*
 * Builds income statements from sales records. Two predicates sort each record into refunded,
 * earned or neither; one loop sums a channel's records in dollars and rounds the sums to cents;
 * the summary runs that loop once for online and once for point of sale, then adds the two. Lists
 * of records and lists of pointers go through the same templates, which differ only in the
 * accessor they are given.
 */
#include "feature/reports/domain/entities/sales_financial_summary.h"

namespace zv {

namespace {

bool salesIsOnline(const SalesReportRecord &record)
{
    return record.channel.compare(QLatin1String("online"), Qt::CaseInsensitive) == 0;
}

// A missing status matches nothing, so such a record is neither completed nor refunded.
bool salesStatusIs(const std::optional<QString> &status, const char *value)
{
    return status && status->compare(QLatin1String(value), Qt::CaseInsensitive) == 0;
}

// Meant for finished sums: rounding each record first would let the rounding errors add up.
money::Cents salesCentsOf(double dollars) { return money::roundHalfUp(dollars * 100.0); }

// The accessor `at` maps an index below count to a record, which lets one loop serve both list
// types.
template <class Each> SalesChannelFinancials salesStatementOf(qsizetype count, Each at, const QString &channel)
{
    SalesChannelFinancials out;
    double gross = 0, discounts = 0, tax = 0, refunds = 0, income = 0, fees = 0, payout = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const SalesReportRecord &r = at(i);
        if (r.channel.compare(channel, Qt::CaseInsensitive) != 0)
            continue;
        ++out.transactions;
        // Refunded records add only their total to refunds and then leave the loop, so they never
        // reach gross, tax, income or payout.
        if (isSalesRefunded(r)) {
            ++out.refundedOrders;
            refunds += r.totalAmount;
            continue;
        }
        // A record neither refunded nor earned, such as a pending one, counts in transactions
        // alone.
        if (!isSalesEarned(r))
            continue;
        ++out.earnedOrders;
        gross += r.subtotal;
        discounts += r.discountAmount;
        tax += r.taxAmount;
        income += r.totalAmount;
        if (salesIsOnline(r)) {
            const double fee = r.platformFee.value_or(0.0);
            fees += fee;
            // A payout that was sent wins, even 0. Without one, a total of 50 with a fee of 4 pays
            // out 46.
            payout += r.sellerPayout ? *r.sellerPayout : r.totalAmount - fee;
        } else {
            payout += r.totalAmount;
        }
    }
    out.grossSales = salesCentsOf(gross);
    out.discounts = salesCentsOf(discounts);
    out.salesTax = salesCentsOf(tax);
    out.refunds = salesCentsOf(refunds);
    out.recognizedIncome = salesCentsOf(income);
    out.platformFees = salesCentsOf(fees);
    out.sellerNetPayout = salesCentsOf(payout);
    // Taken from the unrounded sums, so it can differ by a cent from the rounded parts: gross
    // 10.004 and discounts 0.006 show as 1000 and 1 cents, yet net is 9.998, or 1000 cents.
    out.netSales = salesCentsOf(gross - discounts);
    out.netRevenue = salesCentsOf(gross - discounts - refunds);
    return out;
}

template <class Each> SalesFinancialSummary salesSummaryOf(qsizetype count, Each at)
{
    SalesFinancialSummary s;
    s.online = salesStatementOf(count, at, QStringLiteral("online"));
    s.pos = salesStatementOf(count, at, QStringLiteral("pos"));
    // The full list size, so it can exceed online plus pos when a record has another channel.
    s.transactions = int(count);
    s.earnedOrders = s.online.earnedOrders + s.pos.earnedOrders;
    s.refundedOrders = s.online.refundedOrders + s.pos.refundedOrders;
    s.grossSales = s.online.grossSales + s.pos.grossSales;
    s.discounts = s.online.discounts + s.pos.discounts;
    s.salesTax = s.online.salesTax + s.pos.salesTax;
    s.refunds = s.online.refunds + s.pos.refunds;
    s.netSales = s.online.netSales + s.pos.netSales;
    s.netRevenue = s.online.netRevenue + s.pos.netRevenue;
    s.recognizedIncome = s.online.recognizedIncome + s.pos.recognizedIncome;
    s.platformFees = s.online.platformFees + s.pos.platformFees;
    s.sellerNetPayout = s.online.sellerNetPayout + s.pos.sellerNetPayout;
    return s;
}

} // namespace

// Any channel other than online follows the point-of-sale rule here, although the statements leave
// unknown channels out.
bool isSalesEarned(const SalesReportRecord &record)
{
    if (!salesIsOnline(record))
        return salesStatusIs(record.orderStatus, "completed");
    const bool shipped = salesStatusIs(record.orderStatus, "completed") ||
                         salesStatusIs(record.orderStatus, "partially_shipped") ||
                         salesStatusIs(record.orderStatus, "posted");
    return shipped && !salesStatusIs(record.paymentStatus, "refunded");
}

// Online orders are judged by payment status, all others by order status.
bool isSalesRefunded(const SalesReportRecord &record)
{
    return salesIsOnline(record) ? salesStatusIs(record.paymentStatus, "refunded")
                                 : salesStatusIs(record.orderStatus, "refunded");
}

SalesChannelFinancials SalesChannelFinancials::ofChannel(const QList<SalesReportRecord> &records,
                                                         const QString &channel)
{
    // The explicit reference return type avoids copying a record on each access.
    return salesStatementOf(records.size(), [&records](qsizetype i) -> const SalesReportRecord & { return records.at(i); },
                            channel);
}

SalesChannelFinancials SalesChannelFinancials::ofChannel(const QList<const SalesReportRecord *> &records,
                                                         const QString &channel)
{
    // Pointers are followed without a check, so each must be non-null and stay valid during the
    // call.
    return salesStatementOf(records.size(), [&records](qsizetype i) -> const SalesReportRecord & { return *records.at(i); },
                            channel);
}

// 12345 cents over 4 earned orders gives 30.8625. On a summary it uses the combined figures of
// both channels.
double SalesChannelFinancials::averageOrderValue() const
{
    return earnedOrders == 0 ? 0.0 : double(recognizedIncome) / 100.0 / earnedOrders;
}

SalesFinancialSummary SalesFinancialSummary::fromRecords(const QList<SalesReportRecord> &records)
{
    return salesSummaryOf(records.size(), [&records](qsizetype i) -> const SalesReportRecord & { return records.at(i); });
}

SalesFinancialSummary SalesFinancialSummary::fromRecords(const QList<const SalesReportRecord *> &records)
{
    return salesSummaryOf(records.size(), [&records](qsizetype i) -> const SalesReportRecord & { return *records.at(i); });
}

QString reportAmountText(double amount) { return money::decimalText(salesCentsOf(amount)); }

QString reportAmountText(money::Cents cents) { return money::decimalText(cents); }

} // namespace zv
