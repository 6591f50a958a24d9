// The store overview's figures: summary cards, the comparison with the period before, the
// revenue series and the forecast, the breakdown, profit and loss, orders, customers and stock,
// made up per period and channel so that switching the overview's period changes what it shows.
#include "stand_in_routes.h"

#include "support/fake_service.h"

#include <QBuffer>
#include <QDate>
#include <QImage>
#include <QPainter>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace zv::standin {

namespace {

using zv::testing::FakeRequest;
using zv::testing::FakeResponse;

// One row of made-up totals for the whole store, both channels together. Routes that depend on the
// period start from such a row, and most scale it by channelShare, which is what keeps the cards,
// the series and the breakdown in step with each other.
struct PeriodFigures {
    const char *period;
    double income;
    int orders;
    double previousIncome;
    int previousOrders;
    // Zero does more than mark a single day: it switches the revenue series to hours, and date
    // calculations have to raise it to 1 before using it as a length.
    int days; // how many days the period spans (0: hours of one day)
};

// The rows refer to each other: today's previous figures, 1102.40 and 33, are yesterday's own, so
// change them together. The first row is also the answer for an unknown period.
const PeriodFigures kPeriods[] = {
    {"today", 1284.75, 37, 1102.40, 33, 0},
    {"yesterday", 1102.40, 33, 1215.10, 35, 0},
    {"7d", 8634.20, 241, 7920.55, 226, 7},
    {"30d", 35210.90, 978, 33877.35, 1002, 30},
};

// The channel's share of the store's sales.
double channelShare(const QString &channel)
{
    // The two shares add up to 1, so the channels together make the whole store. Today's online
    // income is 1284.75 × 0.35, shown as 449.66. Any other value, including a missing one, counts
    // as the whole store.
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
    // A missing or unknown period is answered as today instead of being refused. The reference
    // stays good after the request, since the table lasts as long as the program.
    return kPeriods[0];
}

// Rounds to cents. Callers keep full precision while they calculate and round only what goes into
// the answer, so rounding does not build up from step to step.
double round2(double v)
{
    return std::round(v * 100) / 100;
}

QJsonObject block(double income, int orders)
{
    // The average is taken from the unrounded income, 1284.75 / 37 giving 34.72, and is 0 when
    // there are no orders, which avoids a division by zero.
    return {{QStringLiteral("income"), round2(income)},
            {QStringLiteral("orders"), orders},
            {QStringLiteral("avg_order_value"), orders ? round2(income / orders) : 0.0}};
}

// A day's shape: quiet mornings, a lunch peak and a busy evening.
const double kHourWeights[] = {0.2, 0.45, 0.7, 1.0, 0.85, 0.5, 0.55, 0.75, 0.95, 0.8, 0.6, 0.35, 0.15, 0.05};

// Spreads the period's income over its hours or days in proportion to a weight for each. Dividing
// by the sum of the weights makes the points add up to the same income the summary card shows, but
// for the cents lost in rounding.
QJsonArray revenueSeries(const PeriodFigures &figures, double share)
{
    QJsonArray points;
    const double income = figures.income * share;
    if (figures.days == 0) {
        double total = 0;
        for (double w : kHourWeights)
            total += w;
        // Fourteen weights cover the hours 08:00 to 21:00. They add up to 7.9, so the peak at
        // 11:00, with weight 1.0, gets 1284.75 / 7.9 = 162.63 of today's whole income. The label
        // is padded to two digits, which keeps "08:00" as wide as "11:00".
        for (int i = 0; i < int(std::size(kHourWeights)); ++i)
            points.append(QJsonObject{{QStringLiteral("label"), QStringLiteral("%1:00").arg(8 + i, 2, 10, QLatin1Char('0'))},
                                      {QStringLiteral("revenue"), round2(income * kHourWeights[i] / total)}});
        return points;
    }
    // Read once, so that both loops below count from the same day even when midnight passes
    // between them.
    const QDate today = QDate::currentDate();
    double total = 0;
    QList<double> weights;
    // A first pass for the weights alone, since no day's part can be worked out before their total
    // is known. Day 0 is the oldest and the last one is today: for seven days the series starts
    // six days back.
    for (int d = 0; d < figures.days; ++d) {
        // Weekends sell more; a slow drift keeps neighbouring days apart.
        const QDate day = today.addDays(d - figures.days + 1);
        // Qt numbers Saturday 6 and Sunday 7. The sine adds at most 0.15 either way, so a weight
        // stays between 0.85 and 1.55 and the total cannot be zero. Nothing here is random: the
        // same day gives the same series at every request.
        const double w = (day.dayOfWeek() >= 6 ? 1.4 : 1.0) + 0.15 * std::sin(d * 1.7);
        weights.append(w);
        total += w;
    }
    for (int d = 0; d < figures.days; ++d) {
        const QDate day = today.addDays(d - figures.days + 1);
        // Day points are labelled with an ISO date, hour points with a time; the revenue route's
        // "group_by" tells the reader which to expect.
        points.append(QJsonObject{{QStringLiteral("label"), day.toString(Qt::ISODate)},
                                  {QStringLiteral("revenue"), round2(income * weights[d] / total)}});
    }
    return points;
}


// The lists of the breakdown differ only in the key that holds the slice's name, such as
// "payment_method" or "source", so the caller passes that key in.
QJsonObject analyticsSlice(const char *nameKey, const char *name, double revenue, int orders)
{
    return {{QLatin1String(nameKey), QLatin1String(name)},
            {QStringLiteral("revenue"), round2(revenue)},
            {QStringLiteral("orders"), orders}};
}

// A customer shared by the recent orders, the pending ones and the top list, so that the same
// person has the same id, name and type in each. An empty string stands for a detail the customer
// has not given.
struct AnalyticsDemoCustomer {
    const char *id;
    const char *name;
    const char *phone;
    const char *email;
    const char *type;
};

// Khmer and Latin names side by side, as the shop's customers write them.
// The fifth has left no name, phone or e-mail: a guest.
const AnalyticsDemoCustomer kAnalyticsCustomers[] = {
    {"64f1c2a9e0b70000000c0101", "សុខ ចាន់ធី", "012 345 678", "chanthy.sok@example.com", "gold"},
    {"64f1c2a9e0b70000000c0102", "Dara Keo", "017 222 190", "dara.keo@example.com", "platinum"},
    {"64f1c2a9e0b70000000c0103", "ស្រីនាង ម៉ៅ", "089 410 552", "", "normal"},
    {"64f1c2a9e0b70000000c0104", "Sophea Lim", "096 771 034", "sophea.lim@example.com", "silver"},
    {"64f1c2a9e0b70000000c0105", "", "", "", "normal"},
    {"64f1c2a9e0b70000000c0106", "Bopha Chea", "015 660 283", "", "normal"},
};

// Two customers have a picture; the stand-in draws them.
QString analyticsAvatarPath(int customer)
{
    // Used both for the addresses in the answers and for the routes that serve the pictures, which
    // keeps the two equal. Customer 0 gets avatar-1.png; from customer 2 on the path is empty.
    return customer < 2 ? QStringLiteral("/media/customers/avatar-%1.png").arg(customer + 1) : QString();
}

// Draws a head and shoulders on a coloured square and returns it as PNG bytes. The two customers
// differ in the background colour only.
QByteArray analyticsAvatarPng(int customer)
{
    QImage image(96, 96, QImage::Format_ARGB32);
    image.fill(customer == 0 ? QColor(0x26, 0xA6, 0x9A) : QColor(0x7E, 0x57, 0xC2));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 210));
    painter.drawEllipse(QRectF(30, 16, 36, 36));
    // Reaches down to 118 in a picture 96 high, so the lower edge cuts the ellipse into shoulders.
    painter.drawEllipse(QRectF(14, 58, 68, 60));
    // Painting is ended before the image is read for saving.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Registers a handler for each address of the overview. The handlers work out their answers when a
// request comes, so the dates follow the clock while the service stays up.
void installAnalyticsRoutes(zv::testing::FakeService &service)
{
    const QString get = QStringLiteral("GET");
    service.onHandler(get, QStringLiteral("stores/overview/summary-cards"), [](const FakeRequest &request) {
        const PeriodFigures &f = figuresOf(request);
        const double share = channelShare(request.queryValue(QStringLiteral("query_type")));
        // Rounded before the average is taken, so that the average fits the order count on the
        // card: online today has 37 × 0.35 = 12.95, so 13 orders, and 449.66 / 13 gives 34.59.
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
        // Today and yesterday have 0 days in the table but cover one here.
        const int span = std::max(1, f.days);
        // A period ends today and counts back, except yesterday, which is a single day of its own.
        // The period before has the same length and ends the day before this one starts: for seven
        // days on 20 March, the current one runs from 14 to 20 March and the previous one from 7
        // to 13 March.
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
        // Only the channel matters to the forecast; the period is not read, because the answer
        // looks ahead from today in any case.
        const double share = channelShare(request.queryValue(QStringLiteral("query_type")));
        QJsonArray week;
        // Starts at 1, so the first day is tomorrow. The fifth and sixth days ahead are raised by
        // 1.3, from 1180 to 1534 for the whole store, whatever weekday they fall on.
        for (int d = 1; d <= 7; ++d)
            week.append(QJsonObject{{QStringLiteral("date"), QDate::currentDate().addDays(d).toString(Qt::ISODate)},
                                    {QStringLiteral("predicted_revenue"), round2(1180.0 * share * (d % 7 >= 5 ? 1.3 : 1.0))}});
        return FakeResponse::ok(QJsonObject{{QStringLiteral("next_7_days"), week},
                                            {QStringLiteral("next_30_days"), round2(36150.0 * share)},
                                            {QStringLiteral("based_on_days"), 30},
                                            {QStringLiteral("days_with_sales"), 28}});
    });

    service.onHandler(get, QStringLiteral("stores/revenue/breakdown"), [](const FakeRequest &request) {
        const PeriodFigures &f = figuresOf(request);
        const double share = channelShare(request.queryValue(QStringLiteral("query_type")));
        const double income = f.income * share;
        const int orders = int(std::round(f.orders * share));
        // Rounds each slice by itself. For today's 37 orders the six common payment methods get
        // 17, 10, 4, 3, 2 and 1, which add up to 37 again; other totals may end an order or so
        // apart.
        const auto part = [&](double fraction) { return int(std::round(orders * fraction)); };
        // Point-of-sale payments come in more ways, one of them unused in the period.
        QJsonArray payments{analyticsSlice("payment_method", "cash", income * 0.41, part(0.46)),
                            analyticsSlice("payment_method", "qr", income * 0.29, part(0.27)),
                            analyticsSlice("payment_method", "card", income * 0.14, part(0.12)),
                            analyticsSlice("payment_method", "coin", income * 0.06, part(0.07)),
                            analyticsSlice("payment_method", "split", income * 0.06, part(0.05)),
                            analyticsSlice("payment_method", "bank_transfer", income * 0.04, part(0.03))};
        // Gives point of sale eight slices where other requests get six. The last has neither
        // revenue nor orders, for trying how a slice of zero is shown.
        if (request.queryValue(QStringLiteral("query_type")) == QLatin1String("pos")) {
            payments.append(analyticsSlice("payment_method", "voucher", income * 0.02, part(0.02)));
            payments.append(analyticsSlice("payment_method", "unknown", 0, 0));
        }
        return FakeResponse::ok(QJsonObject{
            {QStringLiteral("by_payment_method"), payments},
            {QStringLiteral("by_product_type"),
             QJsonArray{analyticsSlice("order_type", "standard", income * 0.58, part(0.6)),
                        analyticsSlice("order_type", "pre_order", income * 0.27, part(0.25)),
                        analyticsSlice("order_type", "delivery", income * 0.15, part(0.15))}},
            {QStringLiteral("by_order_source"),
             QJsonArray{analyticsSlice("source", "pos", income * 0.65, part(0.65)),
                        analyticsSlice("source", "app", income * 0.24, part(0.25)),
                        analyticsSlice("source", "web", income * 0.11, part(0.1))}}});
    });
    // Works down from gross sales to net profit, each step from the unrounded one before. Today
    // for the whole store, gross sales are 1284.75 × 1.06, about 1361.84; without discounts,
    // refunds and tax 85.2 % of that is left, a net revenue of 1160.28.
    service.onHandler(get, QStringLiteral("stores/profit-and-loss"), [](const FakeRequest &request) {
        const PeriodFigures &f = figuresOf(request);
        const QString channel = request.queryValue(QStringLiteral("query_type"));
        const double gross = f.income * channelShare(channel) * 1.06;
        const double discounts = gross * 0.03, tax = gross * 0.1, refunds = gross * 0.018;
        const double netSales = gross - discounts - refunds;
        const double netRevenue = netSales - tax;
        // Yesterday's rent and wages outweighed its sales: a loss.
        const bool loss = QLatin1String(f.period) == QLatin1String("yesterday");
        // Both are parts of the net revenue, so they alone decide the result. Normally 1 − 0.42 −
        // 0.21 leaves 37 % as profit, 429.30 today; yesterday 1 − 0.42 − 0.71 gives −13 %, a loss
        // of 129.43.
        const double cogs = netRevenue * 0.42, expenses = netRevenue * (loss ? 0.71 : 0.21);
        const double grossProfit = netRevenue - cogs;
        const QDate today = QDate::currentDate();
        // The summary keeps a loss as a negative net profit, while the pie's segment for it stops
        // at 0, since a pie cannot draw a negative part. On a loss the segments therefore add up
        // to more than the basis amount. The count of lines without a cost varies by period: 3, 2,
        // 1, and none for yesterday.
        return FakeResponse::ok(QJsonObject{
            {QStringLiteral("query_type"), channel.isEmpty() ? QStringLiteral("all") : channel},
            {QStringLiteral("period"),
             QJsonObject{{QStringLiteral("from"), today.addDays(1 - std::max(1, f.days)).toString(Qt::ISODate)},
                         {QStringLiteral("to"), today.toString(Qt::ISODate)}}},
            {QStringLiteral("summary"),
             QJsonObject{{QStringLiteral("gross_sales"), round2(gross)},
                         {QStringLiteral("discounts"), round2(discounts)},
                         {QStringLiteral("sales_tax"), round2(tax)},
                         {QStringLiteral("refunds"), round2(refunds)},
                         {QStringLiteral("net_sales"), round2(netSales)},
                         {QStringLiteral("net_revenue"), round2(netRevenue)},
                         {QStringLiteral("cogs"), round2(cogs)},
                         {QStringLiteral("gross_profit"), round2(grossProfit)},
                         {QStringLiteral("operating_expenses"), round2(expenses)},
                         {QStringLiteral("net_profit"), round2(grossProfit - expenses)},
                         {QStringLiteral("missing_cost_lines"), f.days == 30 ? 3 : f.days == 7 ? 2 : loss ? 0 : 1}}},
            {QStringLiteral("pie"),
             QJsonObject{{QStringLiteral("basis"), QStringLiteral("net_revenue")},
                         {QStringLiteral("basis_amount"), round2(netRevenue)},
                         {QStringLiteral("segments"),
                          QJsonArray{QJsonObject{{QStringLiteral("key"), QStringLiteral("cogs")},
                                                 {QStringLiteral("label"), QStringLiteral("Cost of goods")},
                                                 {QStringLiteral("amount"), round2(cogs)}},
                                     QJsonObject{{QStringLiteral("key"), QStringLiteral("operating_expenses")},
                                                 {QStringLiteral("label"), QStringLiteral("Operating expenses")},
                                                 {QStringLiteral("amount"), round2(expenses)}},
                                     QJsonObject{{QStringLiteral("key"), QStringLiteral("net_profit")},
                                                 {QStringLiteral("label"), QStringLiteral("Net profit")},
                                                 {QStringLiteral("amount"), round2(std::max(0.0, grossProfit - expenses))}}}}}}});
    });
    service.onHandler(get, QStringLiteral("stores/orders/stats"), [](const FakeRequest &request) {
        const PeriodFigures &f = figuresOf(request);
        const int orders = int(std::round(f.orders * channelShare(request.queryValue(QStringLiteral("query_type")))));
        // At least one order is pending, however few there are; the other counts may come down to
        // 0.
        const int pending = std::max(1, orders / 12), processing = orders / 8, shipped = orders / 10;
        const int cancelled = orders / 30;
        // Delivered is what the other states leave over, so that the five always add up to the
        // orders of the summary card. Today's 37 split into 3 pending, 4 processing, 3 shipped, 1
        // cancelled and 26 delivered.
        return FakeResponse::ok(QJsonObject{{QStringLiteral("pending"), pending},
                                            {QStringLiteral("processing"), processing},
                                            {QStringLiteral("shipped"), shipped},
                                            {QStringLiteral("delivered"), orders - pending - processing - shipped - cancelled},
                                            {QStringLiteral("cancelled"), cancelled}});
    });
    service.onHandler(get, QStringLiteral("stores/orders/recent"), [](const FakeRequest &request) {
        const QString channel = request.queryValue(QStringLiteral("query_type"));
        // Fifteen whatever the limit, so the console's own cap of ten shows.
        const int limit = std::max(15, std::clamp(request.queryValue(QStringLiteral("limit")).toInt(), 1, 50));
        // One status is in capitals, for trying a spelling unlike the others. There are seven
        // statuses and six customers, so the pairs shift from round to round and repeat only after
        // 42 rows.
        const char *statuses[] = {"pending", "confirmed", "posted", "delivered", "refunded", "cancelled", "PARTIALLY_SHIPPED"};
        // Read once, so that the rows lie exactly 47 minutes apart, the newest first.
        const qint64 nowMs = QDateTime::currentMSecsSinceEpoch();
        QJsonArray orders;
        for (int i = 0; i < limit; ++i) {
            const int who = i % int(std::size(kAnalyticsCustomers));
            const AnalyticsDemoCustomer &c = kAnalyticsCustomers[who];
            // When all channels are asked for, every third order is from the till and the others
            // are online; a single channel marks every row as its own.
            const QString orderChannel = channel == QLatin1String("all") || channel.isEmpty()
                                             ? (i % 3 == 0 ? QStringLiteral("pos") : QStringLiteral("online"))
                                             : channel;
            // The id ends in 9100 − i, which keeps four digits for all of the at most 50 rows and
            // so the full length at 24. The eighth order has no number, for trying that case. The
            // amounts jump about instead of rising: 18.50, 69.25, 40.25, and so on, repeating
            // after eleven rows.
            orders.append(QJsonObject{
                {QStringLiteral("_id"), QStringLiteral("64f1c2a9e0b70000000e%1").arg(9100 - i)},
                {QStringLiteral("order_number"), i == 7 ? QString() : QStringLiteral("ZV-%1").arg(240900 - i)},
                {QStringLiteral("channel"), orderChannel},
                {QStringLiteral("customer_id"), QLatin1String(c.id)},
                {QStringLiteral("customer"),
                 QJsonObject{{QStringLiteral("name"), QString::fromUtf8(c.name)},
                             {QStringLiteral("phone"), QLatin1String(c.phone)},
                             {QStringLiteral("email"), QLatin1String(c.email)},
                             {QStringLiteral("customer_type"), QLatin1String(c.type)},
                             {QStringLiteral("profile_picture"), analyticsAvatarPath(who)}}},
                {QStringLiteral("total_amount"), round2(18.5 + 7.25 * ((i * 7) % 11))},
                {QStringLiteral("status"), QLatin1String(statuses[i % int(std::size(statuses))])},
                {QStringLiteral("payment_status"), i % 4 == 0 ? QStringLiteral("unpaid") : QStringLiteral("paid")},
                // Some answers carry the time as {"$date": ms}, others as text.
                {QStringLiteral("created_at"),
                 i % 2 ? QJsonValue(QJsonObject{{QStringLiteral("$date"), double(nowMs - i * 47 * 60'000LL)}})
                       : QJsonValue(QDateTime::fromMSecsSinceEpoch(nowMs - i * 47 * 60'000LL, Qt::UTC).toString(Qt::ISODate))}});
        }
        return FakeResponse::ok(orders);
    });
    service.onHandler(get, QStringLiteral("stores/orders/pending-action"), [](const FakeRequest &) {
        // Builds the short form of an order that this list uses: id, customer name and total. The
        // rows are fixed and take no account of period or channel.
        const auto order = [](const char *id, const AnalyticsDemoCustomer &c, double total) {
            return QJsonObject{{QStringLiteral("_id"), QLatin1String(id)},
                               {QStringLiteral("customer_name"), QString::fromUtf8(c.name)},
                               {QStringLiteral("total_amount"), total}};
        };
        return FakeResponse::ok(QJsonObject{
            {QStringLiteral("unconfirmed"),
             QJsonArray{order("ord-9100", kAnalyticsCustomers[0], 42.75), order("ord-9097", kAnalyticsCustomers[3], 18.5)}},
            {QStringLiteral("dispute_open"), QJsonArray{order("ord-9052", kAnalyticsCustomers[2], 27.0)}}});
    });
    service.onHandler(get, QStringLiteral("stores/customers/stats"), [](const FakeRequest &request) {
        const PeriodFigures &f = figuresOf(request);
        // Multiplies before dividing, as integer division would make 2 / 3 zero: 37 orders give 24
        // customers, of whom 6 are new and 18 returning. The floor of 4 keeps at least one new
        // customer after the division by 4.
        const int total = std::max(4, f.orders * 2 / 3);
        const int fresh = total / 4;
        return FakeResponse::ok(QJsonObject{{QStringLiteral("new_customers"), fresh},
                                            {QStringLiteral("returning_customers"), total - fresh},
                                            {QStringLiteral("total"), total},
                                            {QStringLiteral("churn_rate"), 6.4},
                                            {QStringLiteral("avg_ltv"), 186.4}});
    });
    service.onHandler(get, QStringLiteral("stores/customers/top"), [](const FakeRequest &request) {
        const PeriodFigures &f = figuresOf(request);
        // A missing limit reads as 0 and is raised to 1, so it gives a single customer.
        const int limit = std::clamp(request.queryValue(QStringLiteral("limit")).toInt(), 1, int(std::size(kAnalyticsCustomers)));
        QJsonArray top;
        // Stops at five, so the guest without a name can still come last in the list, while the
        // sixth customer does not appear.
        for (int i = 0; i < std::min(limit, 5); ++i) {
            const AnalyticsDemoCustomer &c = kAnalyticsCustomers[i];
            // Spending falls from 8 % of the period's income to 3.2 % for the fifth customer, so
            // the list is already in order; today the first has spent 102.78. A customer without a
            // picture gets null here, while the recent orders send an empty text, so both forms
            // can be tried.
            top.append(QJsonObject{{QStringLiteral("customer_id"), QLatin1String(c.id)},
                                   {QStringLiteral("user_id"), QStringLiteral("usr-%1").arg(501 + i)},
                                   {QStringLiteral("name"), QString::fromUtf8(c.name)},
                                   {QStringLiteral("email"), QLatin1String(c.email)},
                                   {QStringLiteral("phone"), QLatin1String(c.phone)},
                                   {QStringLiteral("profile_picture"),
                                    analyticsAvatarPath(i).isEmpty() ? QJsonValue() : QJsonValue(analyticsAvatarPath(i))},
                                   {QStringLiteral("customer_type"), QLatin1String(c.type)},
                                   {QStringLiteral("total_spend"), round2(f.income * (0.08 - 0.012 * i))},
                                   {QStringLiteral("order_count"), std::max(1, f.orders / (12 + 3 * i))}});
        }
        return FakeResponse::ok(QJsonObject{{QStringLiteral("top_customers"), top}});
    });
    for (int customer = 0; customer < 2; ++customer) {
        // The number is captured by value, because the loop is long over when a picture is asked
        // for.
        service.onHandler(get, analyticsAvatarPath(customer), [customer](const FakeRequest &) {
            FakeResponse answer;
            answer.raw = analyticsAvatarPng(customer);
            // The answer is the picture's bytes alone, so its JSON value is set to undefined and
            // the content type names PNG.
            answer.json = QJsonValue(QJsonValue::Undefined);
            answer.contentType = "image/png";
            return answer;
        });
    }
    service.onHandler(get, QStringLiteral("stores/inventory/stock-level"), [](const FakeRequest &) {
        // The three stock levels add up to the total: 97 + 38 + 13 = 148. Change them together.
        return FakeResponse::ok(QJsonObject{{QStringLiteral("total_products"), 148},
                                            {QStringLiteral("high_stock"), 97},
                                            {QStringLiteral("low_stock"), 38},
                                            {QStringLiteral("out_of_stock"), 13}});
    });
}

} // namespace

// The one name here that is visible outside the file: it ties the area's name to its installer,
// and all the handlers above are reached through it.
const RouteArea analyticsArea{"analytics", installAnalyticsRoutes};

} // namespace zv::standin
