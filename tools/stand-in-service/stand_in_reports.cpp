/*
 * Serves the report endpoints of a fake service from invented but repeatable data. Installing the
 * routes builds the sales, shifts, stock lines and stock movements once; the handlers then filter
 * those arrays on each request, while the takings of the terminals are computed afresh each time.
 * Sales that the run has put in SalesStore are turned into the same row shape and joined to the
 * seeded ones, so the sales list and the income statements draw on the same rows. Row times are
 * kept in UTC, and date filters cut days in the zone that the request names in tz.
 */
#include "stand_in_routes.h"
#include "stand_in_catalogue.h"
#include "stand_in_sales_store.h"
#include "stand_in_stock.h"

#include "support/fake_service.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <memory>

namespace zv::standin {

namespace {

using zv::testing::FakeRequest;
using zv::testing::FakeResponse;

// These names hold Khmer text, so they are read with fromUtf8. The status and payment lists below
// are plain ASCII and read with fromLatin1; a non-ASCII entry there would come out garbled. Picks
// use std::size, so a list can grow without touching the code that draws from it.
const char *const kReportCustomers[] = {"សុខ ចាន់ដារ៉ា", "Sokha Lim",   "ស្រីនាង Meas", "Dara Chhim",
                                        "ចាន់ សុភា",      "Vanna Keo",   "ពិសី ហេង",     "Rithy Ouk",
                                        "Bopha Chea",     "មករា សុខា",   "Lina Tan",     "វិចិត្រ ណុប"};
const char *const kReportOnlineOrder[] = {"draft", "approved", "posted", "partially_shipped", "completed", "cancelled"};
const char *const kReportOnlinePayment[] = {"pending", "partially_paid", "paid", "refunded", "cancelled"};
const char *const kReportOnlineModes[] = {"cod", "khqr", "bank_transfer"};
// The pick is uniform over the entries, so repeating "completed" is what gives it weight: four of
// six sales end up completed, one in six voided and one in six refunded.
const char *const kReportPosStatus[] = {"completed", "completed", "completed", "completed", "voided", "refunded"};
const char *const kReportPosMethods[] = {"cash", "card", "qr", "split"};

// Rounds to two decimals, halves away from zero: 17.236 becomes 17.24. The result is still a
// binary double, so sums of rounded amounts are rounded again before they go out.
double reportCents(double dollars) { return std::round(dollars * 100.0) / 100.0; }

// About 900 sales of this year, 250 of them this month, the same on every start of a day.
QJsonArray seedReportSales(const QDateTime &now)
{
    // The seed depends on the year alone, so the generator starts the same sequence on each start
    // within a year. Each draw moves that sequence on; adding, dropping or reordering a draw below
    // changes the sales that follow it.
    QRandomGenerator random(20260101u + quint32(now.date().year()));
    const QDate today = now.date();
    const QDate monthStart(today.year(), today.month(), 1);
    const QDate yearStart(today.year(), 1, 1);
    QJsonArray sales;
    int serial = 0;
    // Appends one sale at the given moment. The serial counts across both loops below, so ids and
    // reference numbers do not repeat between the earlier months and the current one.
    const auto addSale = [&](const QDateTime &at) {
        ++serial;
        const bool online = random.bounded(100) < 55;
        const double subtotal = reportCents(2.5 + random.bounded(9000) / 100.0);
        // The discount is 5 to 20 % of the subtotal and the tax 10 % of what is left. A subtotal
        // of 40.00 with 15 % off gives a discount of 6.00, a tax of 3.40 and a total of 37.40.
        // Each step is rounded before the next uses it, so the row's own figures add up.
        const double discount = random.bounded(100) < 30 ? reportCents(subtotal * (5 + random.bounded(16)) / 100.0) : 0.0;
        const double tax = random.bounded(100) < 20 ? reportCents((subtotal - discount) * 0.1) : 0.0;
        const double total = reportCents(subtotal - discount + tax);
        // The serial is written in hexadecimal, padded to 20 digits, which makes an id of 24
        // characters with the prefix. ReportStatement::add hashes this id, so changing its form
        // changes which sales count as missing a cost.
        QJsonObject sale{{QStringLiteral("transaction_id"), QStringLiteral("66d0%1").arg(serial, 20, 16, QLatin1Char('0'))},
                         {QStringLiteral("channel"), online ? QStringLiteral("online") : QStringLiteral("pos")},
                         {QStringLiteral("date"), at.toUTC().toString(Qt::ISODate)},
                         {QStringLiteral("subtotal"), subtotal},
                         {QStringLiteral("discount_amount"), discount},
                         {QStringLiteral("tax_amount"), tax},
                         {QStringLiteral("total_amount"), total},
                         {QStringLiteral("customer_name"),
                          QString::fromUtf8(kReportCustomers[random.bounded(int(std::size(kReportCustomers)))])},
                         {QStringLiteral("store_id"), QStringLiteral("65a000000000000000000001")}};
        // The two channels carry different payment fields: online rows have payment_mode and
        // payment_status, the others payment_method. Both keep their state in order_status, though
        // with different words in it.
        if (online) {
            // Some orders carry no reference yet; the table shows the transaction id then.
            if (random.bounded(100) >= 8)
                sale.insert(QStringLiteral("reference_number"),
                            QStringLiteral("ORD-%1-%2").arg(at.date().year()).arg(serial, 5, 10, QLatin1Char('0')));
            sale.insert(QStringLiteral("order_status"),
                        QString::fromLatin1(kReportOnlineOrder[random.bounded(int(std::size(kReportOnlineOrder)))]));
            sale.insert(QStringLiteral("payment_status"),
                        QString::fromLatin1(kReportOnlinePayment[random.bounded(int(std::size(kReportOnlinePayment)))]));
            sale.insert(QStringLiteral("payment_mode"),
                        QString::fromLatin1(kReportOnlineModes[random.bounded(int(std::size(kReportOnlineModes)))]));
            sale.insert(QStringLiteral("fulfillment_status"), QStringLiteral("unfulfilled"));
            // Older orders were settled before fees and payouts were recorded.
            if (random.bounded(100) >= 15) {
                // The fee is 5 % of the total, tax included: 1.87 on 37.40. ReportStatement sums
                // this stored field instead of working the rate out again, so an order without it
                // adds no commission.
                const double fee = reportCents(total * 0.05);
                sale.insert(QStringLiteral("platform_fee"), fee);
                // A payout appears only beside a fee, since it is the total less that fee: 37.40 -
                // 1.87 = 35.53. With 85 % of online orders having a fee and 80 % of those a
                // payout, about 68 % show both.
                if (random.bounded(100) >= 20)
                    sale.insert(QStringLiteral("seller_payout"), reportCents(total - fee));
            }
        } else {
            // The number carries the local date of the sale, while the date field above is in UTC,
            // so the two can name different days.
            sale.insert(QStringLiteral("reference_number"),
                        QStringLiteral("RVS-%1-%2").arg(at.toString(QStringLiteral("yyyyMMdd"))).arg(serial, 4, 10, QLatin1Char('0')));
            sale.insert(QStringLiteral("order_status"),
                        QString::fromLatin1(kReportPosStatus[random.bounded(int(std::size(kReportPosStatus)))]));
            sale.insert(QStringLiteral("payment_method"),
                        QString::fromLatin1(kReportPosMethods[random.bounded(int(std::size(kReportPosMethods)))]));
            sale.insert(QStringLiteral("terminal_id"), QStringLiteral("65e000000000000000000001"));
            sale.insert(QStringLiteral("exchange_rate"), 4100);
            // One coin for each whole dollar of the total, with the cents dropped: 37.40 earns 37.
            sale.insert(QStringLiteral("coins_earned"), qint64(std::floor(total)));
        }
        sales.append(sale);
    };
    // Draws a moment on a day from first to last, both included, with an hour from 7 to 20. When
    // last lies before first, the day count is held at 0 and first is used.
    const auto randomMoment = [&](const QDate &first, const QDate &last) {
        const qint64 days = std::max<qint64>(0, first.daysTo(last));
        // The bound of bounded() is exclusive, so the + 1 is what lets the last day be drawn.
        const QDate day = first.addDays(qint64(random.bounded(quint32(days + 1))));
        QDateTime at(day, QTime(7 + random.bounded(14), random.bounded(60), random.bounded(60)));
        // Today's sales may be drawn for an hour still to come. Such a moment is replaced by one 1
        // to 120 minutes before now, so no sale lies in the future.
        return at > now ? now.addSecs(-60 * (1 + random.bounded(120))) : at;
    };
    // In January the month starts with the year and there are no earlier days to fill, so only the
    // 250 sales of the current month are made.
    const int earlier = monthStart > yearStart ? 650 : 0;
    for (int i = 0; i < earlier; ++i)
        addSale(randomMoment(yearStart, monthStart.addDays(-1)));
    for (int i = 0; i < 250; ++i)
        addSale(randomMoment(monthStart, today));
    return sales;
}

// A sale recorded by the selling screen during the run, as a report row.
QJsonObject reportRowOfPosSale(const QJsonObject &sale)
{
    // The total doubles as the subtotal when the recorded sale has none. The row gets neither a
    // platform fee nor a payment status, so in a statement it adds no commission, and a missing
    // status counts as completed.
    const double total = sale.value(QStringLiteral("total")).toDouble();
    QJsonObject row{{QStringLiteral("transaction_id"), sale.value(QStringLiteral("_id"))},
                    {QStringLiteral("reference_number"), sale.value(QStringLiteral("receipt_number"))},
                    {QStringLiteral("channel"), QStringLiteral("pos")},
                    {QStringLiteral("date"), QDateTime::fromString(sale.value(QStringLiteral("created_at")).toString(),
                                                                  Qt::ISODateWithMs)
                                                 .toUTC()
                                                 .toString(Qt::ISODate)},
                    {QStringLiteral("subtotal"), sale.value(QStringLiteral("subtotal")).toDouble(total)},
                    {QStringLiteral("discount_amount"), sale.value(QStringLiteral("discount")).toDouble(0)},
                    {QStringLiteral("tax_amount"), 0},
                    {QStringLiteral("total_amount"), total},
                    {QStringLiteral("payment_method"), sale.value(QStringLiteral("payment_method"))},
                    {QStringLiteral("order_status"), sale.value(QStringLiteral("status")).toString(QStringLiteral("completed"))}};
    return row;
}

// "+07:00" as seconds east of UTC; 0 when unreadable.
int reportOffsetSeconds(const QString &tz)
{
    // Wants exactly six characters led by a sign, so an empty or absent tz leaves the days in UTC.
    if (tz.size() != 6 || (tz.at(0) != QLatin1Char('+') && tz.at(0) != QLatin1Char('-')))
        return 0;
    // "+07:00" gives 7 * 3600 = 25200 and "-03:30" gives -12600. The sign is applied to hours and
    // minutes together; applied to the hours alone, -03:30 would land at -02:30.
    const int seconds = tz.mid(1, 2).toInt() * 3600 + tz.mid(4, 2).toInt() * 60;
    return tz.at(0) == QLatin1Char('-') ? -seconds : seconds;
}

// Decides whether a row belongs in the sales list. An empty parameter does not filter, and the
// ones that are set must all agree.
bool reportMatches(const QJsonObject &row, const FakeRequest &request, int offset)
{
    const auto wanted = [&request](const char *key) { return request.queryValue(QString::fromLatin1(key)); };
    const QString type = wanted("type");
    const QString channel = row.value(QStringLiteral("channel")).toString();
    if (!type.isEmpty() && channel != type)
        return false;
    const QDateTime at = QDateTime::fromString(row.value(QStringLiteral("date")).toString(), Qt::ISODate);
    // Days are compared as yyyy-MM-dd text, where alphabetical order is also date order. The shift
    // to the asked zone comes first: 2026-03-01T18:30:00Z is already 2 March at +07:00 and so
    // passes date_from=2026-03-02.
    const QString day = at.toOffsetFromUtc(offset).date().toString(QStringLiteral("yyyy-MM-dd"));
    if (!wanted("date_from").isEmpty() && day < wanted("date_from"))
        return false;
    if (!wanted("date_to").isEmpty() && day > wanted("date_to"))
        return false;
    const auto statusIs = [&row](const char *field, const QString &value) {
        return value.isEmpty() || row.value(QString::fromLatin1(field)).toString() == value;
    };
    // Online rows are tested against order_status and payment_status; pos_status is not looked at
    // for them, so a request that sets only pos_status still returns online orders unless type
    // shuts them out.
    if (channel == QLatin1String("online"))
        return statusIs("order_status", wanted("order_status")) && statusIs("payment_status", wanted("payment_status"));
    // Order and payment statuses belong to online orders; a point-of-sale sale has neither.
    if (!wanted("order_status").isEmpty() || !wanted("payment_status").isEmpty())
        return false;
    // The state of a point-of-sale row sits in the field order_status but is asked for with the
    // parameter pos_status, so the field name and the parameter name differ on purpose here.
    return statusIs("order_status", wanted("pos_status"));
}

// The income statement of a set of sales. Costs follow the catalogue's: goods cost 60 % of
// their net price; a seasonal line sold in odd months has no cost price yet and is counted as
// missing. Online orders pay the platform's 5 % commission; KHQR and QR payments 1 % processing.
struct ReportStatement {
    // Running sums, left unrounded until toJson. The tax is collected beside the rest and enters
    // none of the profit figures.
    double grossSales = 0, discounts = 0, salesTax = 0, refunds = 0, cogs = 0, commission = 0, processing = 0;
    qint64 missingCostLines = 0;

    // Adds one row to the sums. The caller has already picked the row by date and channel; this
    // method only decides, from the row's state, which sums it touches.
    void add(const QJsonObject &row)
    {
        const QString status = row.value(QStringLiteral("order_status")).toString().toLower();
        const QString payment = row.value(QStringLiteral("payment_status")).toString().toLower();
        // These sales leave no trace in the statement, not even in gross sales, which is why the
        // test stands before the first sum.
        if (status == QLatin1String("cancelled") || status == QLatin1String("voided") || status == QLatin1String("draft"))
            return;
        const double subtotal = row.value(QStringLiteral("subtotal")).toDouble();
        const double discount = row.value(QStringLiteral("discount_amount")).toDouble();
        const double net = subtotal - discount;
        grossSales += subtotal;
        discounts += discount;
        salesTax += row.value(QStringLiteral("tax_amount")).toDouble();
        // A refunded sale stays in gross sales, discounts and tax, and its net goes to refunds.
        // With a subtotal of 50 and a discount of 5, net sales rise by 45 and refunds by 45, so
        // net revenue does not move. Returning here keeps cost, commission and processing out as
        // well.
        if (status == QLatin1String("refunded") || payment == QLatin1String("refunded")) {
            refunds += net;
            return;
        }
        const QDateTime at = QDateTime::fromString(row.value(QStringLiteral("date")).toString(), Qt::ISODate);
        // The hash of the id serves as a fixed pick of about one sale in 23. As it depends on the
        // row and not on a draw, a sale falls on the same side in each request of a run.
        const size_t serial = qHash(row.value(QStringLiteral("transaction_id")).toString());
        // The month is read from the UTC time, so the asked zone does not change it. A sale picked
        // here is counted but adds nothing to cogs, so its whole net shows up as gross profit.
        if (serial % 23 == 0 && at.date().month() % 2 == 1)
            ++missingCostLines;
        else
            cogs += net * 0.6;
        commission += row.value(QStringLiteral("platform_fee")).toDouble();
        // Seeded online rows have no payment_method, so payment_mode is the fallback. This makes
        // "khqr" from online orders and "qr" from the till both meet the test below.
        const QString method = row.value(QStringLiteral("payment_method")).toString(row.value(QStringLiteral("payment_mode")).toString());
        if (method == QLatin1String("khqr") || method == QLatin1String("qr"))
            processing += net * 0.01;
    }
    // Each figure builds on the one before: gross sales less discounts, less refunds, less cost,
    // less commission and processing. They are worked out from the sums when asked, so there is no
    // stored result to go stale after another add().
    double netSales() const { return grossSales - discounts; }
    double netRevenue() const { return netSales() - refunds; }
    double grossProfit() const { return netRevenue() - cogs; }
    double operatingExpenses() const { return commission + processing; }
    double netProfit() const { return grossProfit() - operatingExpenses(); }

    QJsonObject toJson() const
    {
        // Rounding happens here, once per figure, so that cents lost per sale do not pile up. Two
        // rounded figures may therefore differ by a cent from the rounded result of subtracting
        // them.
        return {{QStringLiteral("gross_sales"), reportCents(grossSales)},
                {QStringLiteral("discounts"), reportCents(discounts)},
                {QStringLiteral("sales_tax"), reportCents(salesTax)},
                {QStringLiteral("refunds"), reportCents(refunds)},
                {QStringLiteral("net_sales"), reportCents(netSales())},
                {QStringLiteral("net_revenue"), reportCents(netRevenue())},
                {QStringLiteral("cogs"), reportCents(cogs)},
                {QStringLiteral("gross_profit"), reportCents(grossProfit())},
                {QStringLiteral("operating_expenses"), reportCents(operatingExpenses())},
                {QStringLiteral("net_profit"), reportCents(netProfit())},
                {QStringLiteral("missing_cost_lines"), missingCostLines}};
    }
};

// Three statements filled side by side, so that one pass over the rows gives the total and both
// channels.
struct ReportChannels {
    ReportStatement total, online, pos;
    const ReportStatement &of(const QString &scope) const
    {
        // Any scope other than the two channel names gives the total. The reference points into
        // this object, so it must not outlive it.
        return scope == QLatin1String("online") ? online : scope == QLatin1String("pos") ? pos : total;
    }
};

// Every seeded and recorded sale of the days [from, to] (either open) in the zone's local days.
ReportChannels reportChannelsOf(const QJsonArray &seeded, const QDate &from, const QDate &to, int offset)
{
    ReportChannels out;
    // Puts a row into the total and into exactly one channel, so total is the sum of the other
    // two. A row whose channel is not "online" goes to pos.
    const auto consider = [&](const QJsonObject &row) {
        const QDate day =
            QDateTime::fromString(row.value(QStringLiteral("date")).toString(), Qt::ISODate).toOffsetFromUtc(offset).date();
        // Both ends are included. An invalid QDate, which is what an absent or unreadable
        // parameter parses to, leaves its end open.
        if ((from.isValid() && day < from) || (to.isValid() && day > to))
            return;
        out.total.add(row);
        (row.value(QStringLiteral("channel")).toString() == QLatin1String("online") ? out.online : out.pos).add(row);
    };
    for (const QJsonValue &row : seeded)
        consider(row.toObject());
    // The store is read on each call, so a sale recorded after the routes were installed appears
    // in the next report.
    for (const QJsonValue &sale : SalesStore::shared().sales())
        consider(reportRowOfPosSale(sale.toObject()));
    return out;
}

// An unknown or absent query_type becomes "all", and that word is sent back in the answer.
// ReportChannels::of has no case for it and so returns the total.
QString reportScopeOf(const FakeRequest &request)
{
    const QString type = request.queryValue(QStringLiteral("query_type"));
    return type == QLatin1String("online") || type == QLatin1String("pos") ? type : QStringLiteral("all");
}

// An open end is sent as null, not as an empty text.
QJsonObject reportPeriodOf(const QDate &from, const QDate &to)
{
    const auto text = [](const QDate &d) { return d.isValid() ? QJsonValue(d.toString(Qt::ISODate)) : QJsonValue(); };
    return {{QStringLiteral("from"), text(from)}, {QStringLiteral("to"), text(to)}};
}

// Builds the income statement answer: the rows are summed for the asked days, one statement is
// chosen as the summary, and the pie is cut from that one.
QJsonObject reportFinancialOf(const QJsonArray &seeded, const FakeRequest &request)
{
    const int offset = reportOffsetSeconds(request.queryValue(QStringLiteral("tz")));
    const QDate from = QDate::fromString(request.queryValue(QStringLiteral("date_from")), Qt::ISODate);
    const QDate to = QDate::fromString(request.queryValue(QStringLiteral("date_to")), Qt::ISODate);
    const QString scope = reportScopeOf(request);
    const ReportChannels channels = reportChannelsOf(seeded, from, to, offset);
    // A reference is fine here because channels is a named local that lives to the end of the
    // function.
    const ReportStatement &summary = channels.of(scope);
    // The four slices add up to net revenue, the basis_amount below, give or take rounding. An
    // untaxed online KHQR order with a net of 100 and a recorded fee gives 60 cost, 5 commission,
    // 1 processing and 34 profit. The slice keyed operating_expenses holds the commission alone,
    // while the summary field of that name includes processing too; a new expense needs its own
    // slice or the pie falls short.
    const QJsonArray segments{
        QJsonObject{{QStringLiteral("key"), QStringLiteral("cogs")}, {QStringLiteral("label"), QStringLiteral("COGS")},
                    {QStringLiteral("amount"), reportCents(summary.cogs)}},
        QJsonObject{{QStringLiteral("key"), QStringLiteral("operating_expenses")},
                    {QStringLiteral("label"), QStringLiteral("Platform commission")},
                    {QStringLiteral("amount"), reportCents(summary.commission)}},
        QJsonObject{{QStringLiteral("key"), QStringLiteral("payment_processing")},
                    {QStringLiteral("label"), QString::fromUtf8("ថ្លៃទូទាត់ KHQR · Payment processing")},
                    {QStringLiteral("amount"), reportCents(summary.processing)}},
        QJsonObject{{QStringLiteral("key"), QStringLiteral("net_profit")}, {QStringLiteral("label"), QStringLiteral("Net profit")},
                    {QStringLiteral("amount"), reportCents(summary.netProfit())}}};
    // The summary, expenses and pie follow the scope; channels carries all three statements
    // whatever was asked.
    return {{QStringLiteral("query_type"), scope},
            {QStringLiteral("period"), reportPeriodOf(from, to)},
            {QStringLiteral("summary"), summary.toJson()},
            {QStringLiteral("channels"), QJsonObject{{QStringLiteral("total"), channels.total.toJson()},
                                                     {QStringLiteral("online"), channels.online.toJson()},
                                                     {QStringLiteral("pos"), channels.pos.toJson()}}},
            {QStringLiteral("expenses"), QJsonObject{{QStringLiteral("platform_commission"), reportCents(summary.commission)},
                                                     {QStringLiteral("commission_rate"), 0.05}}},
            {QStringLiteral("pie"), QJsonObject{{QStringLiteral("basis_amount"), reportCents(summary.netRevenue())},
                                                {QStringLiteral("segments"), segments}}}};
}

// The period against the one before it of the same length; a change from nothing is null.
QJsonObject reportComparisonOf(const QJsonArray &seeded, const FakeRequest &request)
{
    const int offset = reportOffsetSeconds(request.queryValue(QStringLiteral("tz")));
    const QDate from = QDate::fromString(request.queryValue(QStringLiteral("date_from")), Qt::ISODate);
    const QDate to = QDate::fromString(request.queryValue(QStringLiteral("date_to")), Qt::ISODate);
    const QString scope = reportScopeOf(request);
    // This has to be a copy. of() returns a reference into the temporary ReportChannels, which is
    // gone at the end of this statement; a reference here would dangle.
    const ReportStatement current = reportChannelsOf(seeded, from, to, offset).of(scope);
    QDate previousFrom, previousTo;
    ReportStatement previous;
    // Without two valid ends in order there is no length to step back by. The previous statement
    // then stays at zero, its period is sent as nulls, and the deltas below all turn out null.
    if (from.isValid() && to.isValid() && from <= to) {
        previousTo = from.addDays(-1);
        // daysTo leaves out one end, so the two ranges match in length. For 10 to 16 March it is
        // 6: the previous period ends on 9 March and starts on 3 March, seven days like the
        // current one.
        previousFrom = previousTo.addDays(-from.daysTo(to));
        previous = reportChannelsOf(seeded, previousFrom, previousTo, offset).of(scope);
    }
    const QJsonObject now = current.toJson();
    const QJsonObject before = previous.toJson();
    QJsonObject deltas;
    for (const char *key : {"gross_sales", "discounts", "refunds", "net_sales", "net_revenue", "cogs", "gross_profit",
                            "operating_expenses", "net_profit"}) {
        const QString k = QString::fromLatin1(key);
        const double was = before.value(k).toDouble();
        // Percent with two decimals, taken from the rounded figures that the answer shows: 80 to
        // 100 is 20 / 80 * 10000 = 2500, then 25. Dividing by the absolute value keeps a rise
        // positive when the earlier figure was a loss: -50 to 50 gives 200.
        deltas.insert(k, was == 0 ? QJsonValue() : QJsonValue(std::round((now.value(k).toDouble() - was) / std::fabs(was) * 10000.0) / 100.0));
    }
    return {{QStringLiteral("query_type"), scope},
            {QStringLiteral("current"), QJsonObject{{QStringLiteral("period"), reportPeriodOf(from, to)},
                                                    {QStringLiteral("summary"), now}}},
            {QStringLiteral("previous"), QJsonObject{{QStringLiteral("period"), reportPeriodOf(previousFrom, previousTo)},
                                                     {QStringLiteral("summary"), before}}},
            {QStringLiteral("deltas"), deltas}};
}

// About 65 stock lines over the catalogue's products and the warehouses: 12 low, weighed goods
// in halves, one line whose product and warehouse lost their names.
QJsonArray seedInventoryLines()
{
    const QJsonArray &products = seededPosProducts();
    const QList<QJsonObject> warehouses = seededStockStore()->warehouses;
    QJsonArray lines;
    // The indexes below are taken modulo these sizes, so an empty list has to end here or the
    // modulo would divide by zero.
    if (products.isEmpty() || warehouses.isEmpty())
        return lines;
    for (int i = 0; i < 65; ++i) {
        const QJsonObject product = products.at(i % products.size()).toObject();
        const QJsonObject warehouse = warehouses.at((i / products.size() + i) % warehouses.size());
        const bool low = i % 5 == 0 && i < 60;
        // Levels run 5, 10, 15, 20. A low line holds at most 3.5 and the others more than 20, so
        // the low flag agrees with the quantity and reorder level sent beside it. Keep that gap
        // when changing these numbers.
        const double reorder = 5 + i % 4 * 5;
        double onHand = low ? (i % 3) + 1 : 20 + (i * 37) % 180;
        if (i % 4 == 1)
            onHand += 0.5; // sold by weight
        const double reserved = i % 6 == 0 ? std::min(onHand, 2.0) : 0.0;
        // The same 60 % of the price that ReportStatement uses for the cost of goods and
        // seedTransactionLines for its unit costs.
        const double cost = reportCents(product.value(QStringLiteral("price")).toDouble() * 0.6);
        QJsonObject line{{QStringLiteral("inventory_id"), QStringLiteral("66b1%1").arg(i, 20, 10, QLatin1Char('0'))},
                         {QStringLiteral("product_id"), product.value(QStringLiteral("_id"))},
                         {QStringLiteral("product_slug"), product.value(QStringLiteral("sku")).toString().toLower()},
                         {QStringLiteral("variant_id"), QJsonValue()},
                         {QStringLiteral("store_id"), QStringLiteral("65a000000000000000000001")},
                         {QStringLiteral("warehouse_id"), warehouse.value(QStringLiteral("_id"))},
                         {QStringLiteral("quantity"), onHand},
                         {QStringLiteral("quantity_reserved"), reserved},
                         {QStringLiteral("quantity_incoming"), i % 7 == 0 ? 24 : 0},
                         {QStringLiteral("quantity_available"), onHand - reserved},
                         {QStringLiteral("unit_cost"), cost},
                         {QStringLiteral("extended_value"), reportCents(cost * onHand)},
                         {QStringLiteral("reorder_level"), reorder},
                         {QStringLiteral("is_low_stock"), low},
                         {QStringLiteral("batch_number"), i % 3 == 0 ? QJsonValue(QStringLiteral("B-%1").arg(2400 + i)) : QJsonValue()},
                         {QStringLiteral("last_count_date"), QStringLiteral("2026-11-%1").arg(1 + i % 28, 2, 10, QLatin1Char('0'))}};
        // The two name fields are left out altogether, not sent empty, while the ids remain.
        if (i != 37) {
            line.insert(QStringLiteral("product_name"), product.value(QStringLiteral("name")));
            line.insert(QStringLiteral("warehouse_name"), warehouse.value(QStringLiteral("name")));
        }
        if (i % 2 == 0)
            line.insert(QStringLiteral("hs_code"), QStringLiteral("2101.%1").arg(11 + i % 9));
        if (!product.value(QStringLiteral("sku")).toString().isEmpty())
            line.insert(QStringLiteral("variant_sku"), product.value(QStringLiteral("sku")));
        if (i % 9 == 4)
            line.insert(QStringLiteral("expiry_date"), QStringLiteral("2027-0%1-15").arg(1 + i % 9));
        lines.append(line);
    }
    return lines;
}

// One page of `rows` with the meta block of page and limit.
QJsonObject reportPageAnswer(const QJsonArray &rows, const FakeRequest &request)
{
    // An absent, unreadable, zero or negative limit falls back to 20.
    const int limit = std::max(1, request.queryValue(QStringLiteral("limit")).toInt() > 0
                                      ? request.queryValue(QStringLiteral("limit")).toInt()
                                      : 20);
    const int page = std::max(1, request.queryValue(QStringLiteral("page")).toInt());
    QJsonArray slice;
    // The product is worked out in qsizetype, which on 64-bit builds keeps a large page times a
    // large limit from overflowing an int. A page past the end yields an empty data array, and
    // meta still tells the true total.
    for (qsizetype i = qsizetype(page - 1) * limit; i < rows.size() && i < qsizetype(page) * limit; ++i)
        slice.append(rows.at(i));
    const qint64 total = rows.size();
    // Adding limit - 1 rounds the division up: 47 rows at 20 a page give 66 / 20 = 3 pages. No
    // rows give 0 pages.
    return {{QStringLiteral("success"), true},
            {QStringLiteral("data"), slice},
            {QStringLiteral("meta"), QJsonObject{{QStringLiteral("page"), page},
                                                 {QStringLiteral("limit"), limit},
                                                 {QStringLiteral("total"), total},
                                                 {QStringLiteral("total_pages"), qint64((total + limit - 1) / limit)}}}};
}

// About 90 movements over the last three weeks, newest first: the four types (one "in" sent in
// lower case), one "RETURN" the console does not know, some without costs, one without a date.
QJsonArray seedTransactionLines(const QDateTime &now)
{
    const QJsonArray &products = seededPosProducts();
    const QList<QJsonObject> warehouses = seededStockStore()->warehouses;
    // The seven entries repeat over the lines, so of each seven movements three are "OUT" and two
    // "IN".
    const char *const types[] = {"IN", "OUT", "OUT", "TRANSFER", "ADJUST", "OUT", "IN"};
    const char *const people[] = {"សុខា ចាន់", "Dara Keo", "ស្រីពៅ លី", "Vanna Sok"};
    QJsonArray lines;
    if (products.isEmpty() || warehouses.isEmpty())
        return lines;
    for (int i = 0; i < 90; ++i) {
        const QJsonObject product = products.at((i * 7) % products.size()).toObject();
        const QJsonObject warehouse = warehouses.at(i % warehouses.size());
        QString type = QString::fromLatin1(types[i % int(std::size(types))]);
        if (i == 13)
            type = QStringLiteral("in");
        if (i == 41)
            type = QStringLiteral("RETURN");
        double quantity = 1 + (i * 5) % 24;
        // The sign shows the direction: goods going out are negative, and a transfer stays
        // positive.
        if (type == QLatin1String("OUT"))
            quantity = -quantity;
        // Adjustments on even lines become small losses of 1 to 3; those on odd lines keep the
        // positive quantity from above.
        if (type == QLatin1String("ADJUST") && i % 2 == 0)
            quantity = -(1 + i % 3);
        const QDateTime at = now.addSecs(-qint64(i) * 5 * 3600 - 600);
        QJsonObject line{{QStringLiteral("transaction_id"), QStringLiteral("66c2%1").arg(i, 20, 10, QLatin1Char('0'))},
                         {QStringLiteral("date"), i == 57 ? QJsonValue() : QJsonValue(at.toUTC().toString(Qt::ISODate))},
                         {QStringLiteral("product_id"), product.value(QStringLiteral("_id"))},
                         {QStringLiteral("product_name"), product.value(QStringLiteral("name"))},
                         {QStringLiteral("variant_id"), QJsonValue()},
                         {QStringLiteral("warehouse_id"), warehouse.value(QStringLiteral("_id"))},
                         {QStringLiteral("warehouse_name"), warehouse.value(QStringLiteral("name"))},
                         {QStringLiteral("transaction_type"), type},
                         {QStringLiteral("quantity"), quantity},
                         {QStringLiteral("performed_by"), QString::fromUtf8(people[i % int(std::size(people))])},
                         {QStringLiteral("remarks"), i % 4 == 0 ? QJsonValue(QStringLiteral("Weekly count")) : QJsonValue()}};
        if (!product.value(QStringLiteral("sku")).toString().isEmpty())
            line.insert(QStringLiteral("variant_sku"), product.value(QStringLiteral("sku")));
        // Costs come in three forms: none when i % 6 is 5, a unit cost alone when it is 2, and
        // both otherwise.
        if (i % 6 != 5) {
            const double unit = reportCents(product.value(QStringLiteral("price")).toDouble() * 0.6);
            line.insert(QStringLiteral("unit_cost"), unit);
            // The absolute quantity keeps the cost of an outgoing movement positive.
            if (i % 3 != 2)
                line.insert(QStringLiteral("total_cost"), reportCents(unit * std::fabs(quantity)));
        }
        if (i % 2 == 0)
            line.insert(QStringLiteral("reference_id"), QStringLiteral("PO-%1").arg(3100 + i));
        lines.append(line);
    }
    return lines;
}

const char *const kReportTerminalNames[] = {
    "Counter 1 · បញ្ជរ ១", "Counter 2", "Back office · ការិយាល័យក្រោយ", "Express lane · ផ្លូវរហ័ស",
    "Counter 3 · បញ្ជរ ៣", "Counter 4 · បញ្ជរ ៤", "Drive-through", "Café bar · បារកាហ្វេ", "Bakery corner · ជ្រុងនំ",
    "Pharmacy desk · តុឱសថ", "Self checkout 1", "Self checkout 2", "Kiosk Riverside · តូបមាត់ទន្លេ",
    "Kiosk Toul Kork · តូបទួលគោក", "Mobile till Sokha", "Mobile till Dara · តារា", "Event stand",
    "Market stall Phsar Thmey · ផ្សារធំថ្មី", "Returns desk · តុប្តូរទំនិញ", "Night counter · បញ្ជរយប់"};
const char *const kReportCashiers[] = {"សុខា ចាន់", "Dara Keo", "ស្រីពៅ លី", "Vanna Sok", "Bopha Chea", "ពិសី ហេង"};

// Shifts and terminals both take their ids from here, so a shift's terminal_id names a row of the
// terminals report. Ids count from 1 while n counts from 0.
QString reportTerminalId(int n) { return QStringLiteral("66a0%1").arg(n + 1, 20, 10, QLatin1Char('0')); }

// A terminal's name: the first twenty as the store calls its tills, then numbered lanes.
QString reportTerminalName(int n)
{
    if (n < int(std::size(kReportTerminalNames)))
        return QString::fromUtf8(kReportTerminalNames[n]);
    // Terminal 20 is "Lane 21". In the Khmer form arg() fills both places of %1, so terminal 21
    // shows 22 twice.
    return n % 2 == 0 ? QStringLiteral("Lane %1").arg(n + 1) : QStringLiteral("Lane %1 · ផ្លូវ %1").arg(n + 1);
}

// The local day of a time text in the asked zone, or an empty text when it does not parse.
QString reportLocalDay(const QString &iso, int offset)
{
    // The parse has to be checked before the shift, because callers treat the empty text as having
    // no day. 2026-03-01T18:00:00Z at +07:00 gives 2026-03-02.
    const QDateTime at = QDateTime::fromString(iso, Qt::ISODate);
    return at.isValid() ? at.toOffsetFromUtc(offset).date().toString(Qt::ISODate) : QString();
}

// 45 closed shifts over the last three weeks and two still open, newest first, on the first
// terminals and the store's cashiers. One lost its terminal's name; variances up, down and none.
QJsonArray seedReportShifts(const QDateTime &now)
{
    QJsonArray shifts;
    for (int i = 0; i < 47; ++i) {
        const bool open = i < 2;
        const int terminal = i % 6;
        // The open shifts began 2 and 5 hours ago. Closed ones are 11 hours apart: shift 2 opened
        // 2 * 11 + 9 = 31 hours ago.
        const QDateTime opened = open ? now.addSecs(-3600 * (2 + i * 3)) : now.addSecs(-qint64(i) * 11 * 3600 - 9 * 3600);
        // A shift lasts 8 hours to 8 hours 45 minutes, less than the 9 hours added above, so a
        // closed shift ends in the past. Keep the length under those 9 hours. The open ones get a
        // value too, but it is not sent.
        const QDateTime closed = opened.addSecs(8 * 3600 + (i % 4) * 900);
        const qint64 sales = 12 + (i * 7) % 40;
        const double cash = reportCents(sales * (3.4 + (i % 5) * 0.85));
        const double card = reportCents(i % 3 == 0 ? 0 : sales * 1.15);
        const double qr = reportCents(sales * (0.9 + (i % 4) * 0.6));
        const double other = i % 9 == 4 ? 6.5 : 0.0;
        const double discounts = reportCents((cash + card + qr) * (i % 4 == 1 ? 0.05 : 0.0));
        const double tax = reportCents((cash + card + qr - discounts) * 0.1);
        const double opening = i % 2 == 0 ? 50.0 : 100.0;
        // The float plus the cash sales is what the drawer should hold; closing cash is that plus
        // the variance. Shift 4 has 40 sales at 6.80, so 272 in cash, 322 expected with a float of
        // 50, and 334.50 counted with its variance of 12.50.
        const double expected = reportCents(opening + cash);
        const double variances[] = {0, 0, -3, 0, 12.5, 0, -0.75, 0, 2.25, 0};
        const double variance = open ? 0.0 : variances[i % int(std::size(variances))];
        // An open shift has not been counted, so its closing time, expected and closing cash and
        // variance are null, not zero. The cashier's id uses i % 6 and the name the size of the
        // list, which is also 6; the two must stay equal or a cashier would appear under several
        // ids.
        QJsonObject shift{{QStringLiteral("shift_id"), QStringLiteral("66c1%1").arg(i + 1, 20, 10, QLatin1Char('0'))},
                          {QStringLiteral("store_id"), QStringLiteral("65a000000000000000000001")},
                          {QStringLiteral("terminal_id"), reportTerminalId(terminal)},
                          {QStringLiteral("cashier_id"), QStringLiteral("65b0%1").arg(i % 6 + 1, 20, 10, QLatin1Char('0'))},
                          {QStringLiteral("cashier_name"), QString::fromUtf8(kReportCashiers[i % int(std::size(kReportCashiers))])},
                          {QStringLiteral("status"), open ? QStringLiteral("open") : QStringLiteral("closed")},
                          {QStringLiteral("opened_at"), opened.toUTC().toString(Qt::ISODate)},
                          {QStringLiteral("closed_at"), open ? QJsonValue() : QJsonValue(closed.toUTC().toString(Qt::ISODate))},
                          {QStringLiteral("opening_float"), opening},
                          {QStringLiteral("expected_cash"), open ? QJsonValue() : QJsonValue(expected)},
                          {QStringLiteral("closing_cash"), open ? QJsonValue() : QJsonValue(reportCents(expected + variance))},
                          {QStringLiteral("cash_variance"), open ? QJsonValue() : QJsonValue(variance)},
                          {QStringLiteral("sales_count"), sales},
                          {QStringLiteral("total_revenue"), reportCents(cash + card + qr + other)},
                          {QStringLiteral("cash_sales"), cash},
                          {QStringLiteral("card_sales"), card},
                          {QStringLiteral("qr_sales"), qr},
                          {QStringLiteral("other_sales"), other},
                          {QStringLiteral("total_discounts"), discounts},
                          {QStringLiteral("total_tax"), tax}};
        if (i != 17)
            shift.insert(QStringLiteral("terminal_name"), reportTerminalName(terminal));
        shifts.append(shift);
    }
    return shifts;
}

// 60 terminals, their takings made up day by day over the last 90 days so that a range sums
// only its days. Statuses as different services write them: "active", "Active", "inactive",
// none; some codes empty.
struct ReportTerminalSeed {
    // Day 0 of the takings. The caller sets it to the current day in the asked zone, so that the
    // days counted back here match the dates of the request.
    QDate today;
    int count = 60;

    // Number of sales of a terminal on a day, from 0 to 8. It is computed from the two numbers
    // alone, so any range can be summed without stored data and gives the same answer all day.
    double salesOn(int terminal, int daysAgo) const
    {
        if (terminal % 9 == 2 && daysAgo % 5 != 0)
            return 0; // an inactive till sells now and then
        return (terminal * 7 + daysAgo * 3) % 9;
    }
    // Sums one terminal over the days of the range, both ends included and open when invalid. A
    // range outside the last 90 days still yields a row, with zero takings.
    QJsonObject terminal(int n, const QDate &from, const QDate &to) const
    {
        qint64 sales = 0, shifts = 0;
        double cash = 0, card = 0, qr = 0, other = 0;
        for (int ago = 0; ago < 90; ++ago) {
            const QDate day = today.addDays(-ago);
            if ((from.isValid() && day < from) || (to.isValid() && day > to))
                continue;
            const double sold = salesOn(n, ago);
            // A day without sales has no shift either, so shifts_count is the number of days on
            // which the terminal sold something.
            if (sold <= 0)
                continue;
            const double ticket = 4.5 + ((n + ago) % 7) * 1.25;
            sales += qint64(sold);
            shifts += 1;
            // The shares of cash, card and QR come to 1 for each terminal: 0.55, 0.15 and 0.30, or
            // 0.55, 0 and 0.45 where cards are not taken. Terminal 0 one day ago has 3 sales at
            // 5.75, so 17.25 split into 9.49, 2.59 and 5.18 before any further days are added.
            cash += sold * ticket * 0.55;
            card += (n % 4 == 3 ? 0.0 : sold * ticket * 0.15);
            qr += sold * ticket * (n % 4 == 3 ? 0.45 : 0.3);
            other += ago % 17 == 0 ? 2.0 : 0.0;
        }
        const double revenue = reportCents(cash + card + qr + other);
        QJsonObject row{{QStringLiteral("terminal_id"), reportTerminalId(n)},
                        {QStringLiteral("sales_count"), sales},
                        {QStringLiteral("total_revenue"), revenue},
                        {QStringLiteral("average_sale"), sales ? reportCents(revenue / double(sales)) : 0.0},
                        {QStringLiteral("cash_sales"), reportCents(cash)},
                        {QStringLiteral("card_sales"), reportCents(card)},
                        {QStringLiteral("qr_sales"), reportCents(qr)},
                        {QStringLiteral("other_sales"), reportCents(other)},
                        {QStringLiteral("total_discounts"), reportCents(revenue * 0.03)},
                        {QStringLiteral("total_tax"), reportCents(revenue * 0.09)},
                        {QStringLiteral("shifts_count"), shifts},
                        {QStringLiteral("last_seen_at"), QDateTime(today, QTime(8 + n % 10, 15)).toUTC().toString(Qt::ISODate)}};
        if (n != 23)
            row.insert(QStringLiteral("terminal_name"), reportTerminalName(n));
        row.insert(QStringLiteral("terminal_code"),
                   n % 11 == 5 ? QString() : QStringLiteral("T%1").arg(n + 1, 2, 10, QLatin1Char('0')));
        // The n % 9 == 2 test is the one in salesOn and has to change with it, or a till marked
        // inactive would sell like an active one.
        if (n % 13 != 7)
            row.insert(QStringLiteral("status"), n % 9 == 2 ? QStringLiteral("inactive")
                                                 : n % 10 == 6 ? QStringLiteral("Active")
                                                               : QStringLiteral("active"));
        return row;
    }
};

// Registers the handlers. The arrays are held by shared pointers captured in the lambdas, because
// the handlers run after this function has returned. Seeded times are relative to the moment of
// installation and do not move on during a run.
void installReportRoutes(zv::testing::FakeService &service)
{
    auto shifts = std::make_shared<QJsonArray>(seedReportShifts(QDateTime::currentDateTime()));
    service.onHandler(QStringLiteral("GET"), QStringLiteral("reports/shifts"), [shifts](const FakeRequest &request) {
        const int offset = reportOffsetSeconds(request.queryValue(QStringLiteral("tz")));
        const QString status = request.queryValue(QStringLiteral("status"));
        const QString from = request.queryValue(QStringLiteral("date_from"));
        const QString to = request.queryValue(QStringLiteral("date_to"));
        QJsonArray rows;
        for (const QJsonValue &value : *shifts) {
            const QJsonObject shift = value.toObject();
            // Only the two known words filter; an empty or unknown status lets each shift through.
            if ((status == QLatin1String("open") || status == QLatin1String("closed")) &&
                shift.value(QStringLiteral("status")).toString() != status)
                continue;
            if (!from.isEmpty() || !to.isEmpty()) {
                // A shift counts on the day it closed, an open one on the day it opened.
                const QJsonValue closed = shift.value(QStringLiteral("closed_at"));
                const QString day = reportLocalDay(
                    closed.isString() ? closed.toString() : shift.value(QStringLiteral("opened_at")).toString(), offset);
                // A day that cannot be read drops the shift once a range is asked for, since it
                // cannot be placed inside or outside.
                if (day.isEmpty() || (!from.isEmpty() && day < from) || (!to.isEmpty() && day > to))
                    continue;
            }
            rows.append(shift);
        }
        return FakeResponse::body(200, reportPageAnswer(rows, request));
    });
    service.onHandler(QStringLiteral("GET"), QStringLiteral("reports/terminals"), [](const FakeRequest &request) {
        const int offset = reportOffsetSeconds(request.queryValue(QStringLiteral("tz")));
        // Built per request because today depends on the asked zone: late in the evening in UTC it
        // is already the next day at +07:00.
        ReportTerminalSeed seed{QDateTime::currentDateTimeUtc().toOffsetFromUtc(offset).date()};
        const QDate from = QDate::fromString(request.queryValue(QStringLiteral("date_from")), Qt::ISODate);
        const QDate to = QDate::fromString(request.queryValue(QStringLiteral("date_to")), Qt::ISODate);
        QJsonArray rows;
        for (int n = 0; n < seed.count; ++n)
            rows.append(seed.terminal(n, from, to));
        return FakeResponse::body(200, reportPageAnswer(rows, request));
    });
    auto movements = std::make_shared<QJsonArray>(seedTransactionLines(QDateTime::currentDateTime()));
    service.onHandler(QStringLiteral("GET"), QStringLiteral("reports/inventory/transactions"),
                      [movements](const FakeRequest &request) {
                          const int offset = reportOffsetSeconds(request.queryValue(QStringLiteral("tz")));
                          // Both sides are put in upper case, so the one movement written "in" is
                          // found under IN as well. The row itself goes out with its spelling
                          // unchanged.
                          const QString type = request.queryValue(QStringLiteral("transaction_type")).toUpper();
                          const QString from = request.queryValue(QStringLiteral("date_from"));
                          const QString to = request.queryValue(QStringLiteral("date_to"));
                          QJsonArray rows;
                          for (const QJsonValue &value : *movements) {
                              const QJsonObject line = value.toObject();
                              if (!type.isEmpty() &&
                                  line.value(QStringLiteral("transaction_type")).toString().toUpper() != type)
                                  continue;
                              if (!from.isEmpty() || !to.isEmpty()) {
                                  const QDateTime at = QDateTime::fromString(line.value(QStringLiteral("date")).toString(),
                                                                             Qt::ISODate);
                                  // The movement without a date is listed as long as no range is
                                  // asked for, and left out as soon as either end is set.
                                  if (!at.isValid())
                                      continue;
                                  const QString day = at.toOffsetFromUtc(offset).date().toString(Qt::ISODate);
                                  if ((!from.isEmpty() && day < from) || (!to.isEmpty() && day > to))
                                      continue;
                              }
                              rows.append(line);
                          }
                          return FakeResponse::body(200, reportPageAnswer(rows, request));
                      });
    auto inventory = std::make_shared<QJsonArray>(seedInventoryLines());
    service.onHandler(QStringLiteral("GET"), QStringLiteral("reports/inventory"), [inventory](const FakeRequest &request) {
        // Only the exact text "true" turns the filter on; "1" or "True" returns the whole stock.
        const bool lowOnly = request.queryValue(QStringLiteral("low_stock_only")) == QLatin1String("true");
        QJsonArray rows;
        for (const QJsonValue &line : *inventory)
            if (!lowOnly || line.toObject().value(QStringLiteral("is_low_stock")).toBool())
                rows.append(line);
        return FakeResponse::body(200, reportPageAnswer(rows, request));
    });
    // One array serves the three routes below. Seeding it separately for each would let the sales
    // list and the statements drift apart.
    auto seeded = std::make_shared<QJsonArray>(seedReportSales(QDateTime::currentDateTime()));
    service.onHandler(QStringLiteral("GET"), QStringLiteral("reports/financial"), [seeded](const FakeRequest &request) {
        return FakeResponse::body(200, QJsonObject{{QStringLiteral("success"), true},
                                                   {QStringLiteral("data"), reportFinancialOf(*seeded, request)}});
    });
    service.onHandler(QStringLiteral("GET"), QStringLiteral("reports/financial/comparison"),
                      [seeded](const FakeRequest &request) {
                          return FakeResponse::body(200, QJsonObject{{QStringLiteral("success"), true},
                                                                     {QStringLiteral("data"), reportComparisonOf(*seeded, request)}});
                      });
    service.onHandler(QStringLiteral("GET"), QStringLiteral("reports/sales"), [seeded](const FakeRequest &request) {
        const int offset = reportOffsetSeconds(request.queryValue(QStringLiteral("tz")));
        QJsonArray rows;
        const auto consider = [&](const QJsonObject &row) {
            if (reportMatches(row, request, offset))
                rows.append(row);
        };
        for (const QJsonValue &row : *seeded)
            consider(row.toObject());
        for (const QJsonValue &sale : SalesStore::shared().sales())
            consider(reportRowOfPosSale(sale.toObject()));
        // This route sends each matching row at once and ignores page and limit. The meta block
        // says so in its own terms: one page whose limit equals the total, still one page when
        // nothing matches.
        const qsizetype total = rows.size();
        return FakeResponse::body(200, QJsonObject{{QStringLiteral("success"), true},
                                                   {QStringLiteral("data"), rows},
                                                   {QStringLiteral("meta"),
                                                    QJsonObject{{QStringLiteral("page"), 1},
                                                                {QStringLiteral("limit"), qint64(total)},
                                                                {QStringLiteral("total"), qint64(total)},
                                                                {QStringLiteral("total_pages"), 1}}}});
    });
}

// Nothing here calls installReportRoutes; it is handed over through this object, which is built
// during static initialisation. Sitting in an unnamed namespace, the object cannot be named from
// another source file, so it may look unused.
const RouteArea reportsArea{"reports", installReportRoutes};

} // namespace

} // namespace zv::standin
