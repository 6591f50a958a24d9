#include "stand_in_routes.h"
#include "stand_in_sales_store.h"

#include "support/fake_service.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTimeZone>

#include <cmath>
#include <memory>

namespace zv::standin {

namespace {

using zv::testing::FakeRequest;
using zv::testing::FakeResponse;

const char *const kReportCustomers[] = {"សុខ ចាន់ដារ៉ា", "Sokha Lim",   "ស្រីនាង Meas", "Dara Chhim",
                                        "ចាន់ សុភា",      "Vanna Keo",   "ពិសី ហេង",     "Rithy Ouk",
                                        "Bopha Chea",     "មករា សុខា",   "Lina Tan",     "វិចិត្រ ណុប"};
const char *const kReportOnlineOrder[] = {"draft", "approved", "posted", "partially_shipped", "completed", "cancelled"};
const char *const kReportOnlinePayment[] = {"pending", "partially_paid", "paid", "refunded", "cancelled"};
const char *const kReportOnlineModes[] = {"cod", "khqr", "bank_transfer"};
const char *const kReportPosStatus[] = {"completed", "completed", "completed", "completed", "voided", "refunded"};
const char *const kReportPosMethods[] = {"cash", "card", "qr", "split"};

double reportCents(double dollars) { return std::round(dollars * 100.0) / 100.0; }

// About 900 sales of this year, 250 of them this month, the same on every start of a day.
QJsonArray seedReportSales(const QDateTime &now)
{
    QRandomGenerator random(20260101u + quint32(now.date().year()));
    const QDate today = now.date();
    const QDate monthStart(today.year(), today.month(), 1);
    const QDate yearStart(today.year(), 1, 1);
    QJsonArray sales;
    int serial = 0;
    const auto addSale = [&](const QDateTime &at) {
        ++serial;
        const bool online = random.bounded(100) < 55;
        const double subtotal = reportCents(2.5 + random.bounded(9000) / 100.0);
        const double discount = random.bounded(100) < 30 ? reportCents(subtotal * (5 + random.bounded(16)) / 100.0) : 0.0;
        const double tax = random.bounded(100) < 20 ? reportCents((subtotal - discount) * 0.1) : 0.0;
        const double total = reportCents(subtotal - discount + tax);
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
                const double fee = reportCents(total * 0.05);
                sale.insert(QStringLiteral("platform_fee"), fee);
                if (random.bounded(100) >= 20)
                    sale.insert(QStringLiteral("seller_payout"), reportCents(total - fee));
            }
        } else {
            sale.insert(QStringLiteral("reference_number"),
                        QStringLiteral("RVS-%1-%2").arg(at.toString(QStringLiteral("yyyyMMdd"))).arg(serial, 4, 10, QLatin1Char('0')));
            sale.insert(QStringLiteral("order_status"),
                        QString::fromLatin1(kReportPosStatus[random.bounded(int(std::size(kReportPosStatus)))]));
            sale.insert(QStringLiteral("payment_method"),
                        QString::fromLatin1(kReportPosMethods[random.bounded(int(std::size(kReportPosMethods)))]));
            sale.insert(QStringLiteral("terminal_id"), QStringLiteral("65e000000000000000000001"));
            sale.insert(QStringLiteral("exchange_rate"), 4100);
            sale.insert(QStringLiteral("coins_earned"), qint64(std::floor(total)));
        }
        sales.append(sale);
    };
    const auto randomMoment = [&](const QDate &first, const QDate &last) {
        const qint64 days = std::max<qint64>(0, first.daysTo(last));
        const QDate day = first.addDays(qint64(random.bounded(quint32(days + 1))));
        QDateTime at(day, QTime(7 + random.bounded(14), random.bounded(60), random.bounded(60)));
        return at > now ? now.addSecs(-60 * (1 + random.bounded(120))) : at;
    };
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
    if (tz.size() != 6 || (tz.at(0) != QLatin1Char('+') && tz.at(0) != QLatin1Char('-')))
        return 0;
    const int seconds = tz.mid(1, 2).toInt() * 3600 + tz.mid(4, 2).toInt() * 60;
    return tz.at(0) == QLatin1Char('-') ? -seconds : seconds;
}

bool reportMatches(const QJsonObject &row, const FakeRequest &request, int offset)
{
    const auto wanted = [&request](const char *key) { return request.queryValue(QString::fromLatin1(key)); };
    const QString type = wanted("type");
    const QString channel = row.value(QStringLiteral("channel")).toString();
    if (!type.isEmpty() && channel != type)
        return false;
    const QDateTime at = QDateTime::fromString(row.value(QStringLiteral("date")).toString(), Qt::ISODate);
    const QString day = at.toOffsetFromUtc(offset).date().toString(QStringLiteral("yyyy-MM-dd"));
    if (!wanted("date_from").isEmpty() && day < wanted("date_from"))
        return false;
    if (!wanted("date_to").isEmpty() && day > wanted("date_to"))
        return false;
    const auto statusIs = [&row](const char *field, const QString &value) {
        return value.isEmpty() || row.value(QString::fromLatin1(field)).toString() == value;
    };
    if (channel == QLatin1String("online"))
        return statusIs("order_status", wanted("order_status")) && statusIs("payment_status", wanted("payment_status"));
    // Order and payment statuses belong to online orders; a point-of-sale sale has neither.
    if (!wanted("order_status").isEmpty() || !wanted("payment_status").isEmpty())
        return false;
    return statusIs("order_status", wanted("pos_status"));
}

void installReportRoutes(zv::testing::FakeService &service)
{
    auto seeded = std::make_shared<QJsonArray>(seedReportSales(QDateTime::currentDateTime()));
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

const RouteArea reportsArea{"reports", installReportRoutes};

} // namespace

} // namespace zv::standin
