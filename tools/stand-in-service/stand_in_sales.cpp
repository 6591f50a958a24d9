#include "stand_in_accounts.h"
#include "stand_in_routes.h"
#include "stand_in_sales_store.h"
#include "stand_in_stock.h"

#include "support/fake_service.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QHash>
#include <QDebug>
#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <memory>

namespace zv::standin {

namespace {

using zv::testing::FakeRequest;
using zv::testing::FakeResponse;

// Pads the serial in hex so that prefix and number make 24 characters: serial 10 with "65d" gives
// "65d", twenty zeros and "a". A 64-bit serial needs 16 digits at most, so it fits behind a
// three-character prefix.
QString hexId(quint64 serial, const char *prefix)
{
    return QString::fromLatin1(prefix) + QStringLiteral("%1").arg(serial, 24 - int(qstrlen(prefix)), 16, QLatin1Char('0'));
}

// Built anew on each call, so lookups can't change it. The points value is a hundredth of the
// points: 1250 points are worth 12.5.
QJsonArray seededCustomers()
{
    const auto customer = [](const char *id, const QString &name, const char *phone, const char *tier, int points) {
        return QJsonObject{{QStringLiteral("_id"), QString::fromLatin1(id)},
                           {QStringLiteral("name"), name},
                           {QStringLiteral("phone"), QString::fromLatin1(phone)},
                           {QStringLiteral("tier"), QString::fromLatin1(tier)},
                           {QStringLiteral("loyalty_points"), points},
                           {QStringLiteral("points_value"), points / 100.0}};
    };
    return {customer("65c000000000000000000001", QStringLiteral("សុខ ចាន់ដារ៉ា"), "012555111", "gold", 1250),
            customer("65c000000000000000000002", QStringLiteral("Sokha Lim"), "098777222", "silver", 340),
            customer("65c000000000000000000003", QStringLiteral("ស្រីនាង Meas"), "077333444", "bronze", 0)};
}

// The KHQR payments the stand-in issued: each answers "PENDING" twice, then "PAID"; with
// ZV_STAND_IN_KHQR_PENDING set (the service's --khqr-pending), "PENDING" until it expires.
struct BakongSeed {
    // Raised before use, so the first payment is number 1. It also goes into the QR text and keeps
    // payments issued in the same millisecond apart.
    quint64 serial = 0;
    // Status checks so far, by md5; the third is the first that can answer "PAID".
    QHash<QString, int> checks;
    // Answers as they were issued, by md5. A check for an md5 not in here gets a 404.
    QHash<QString, QJsonObject> issued;
};

// Counts newly recorded sales only. Refused and repeated posts return before it is raised, so they
// leave no gap in the receipt numbers.
struct SalesSeed {
    quint64 serial = 0;
};

// Gives an empty string when "qr_data" or its md5 is missing, which the sale route takes to mean
// that this is not a KHQR sale.
QString qrDataMd5(const QJsonObject &sale)
{
    const QJsonObject qr = sale.value(QStringLiteral("qr_data")).toObject();
    return qr.value(QStringLiteral("md5")).toString();
}

void installSalesRoutes(zv::testing::FakeService &service)
{
    const QString get = QStringLiteral("GET"), post = QStringLiteral("POST");
    auto sales = std::make_shared<SalesSeed>();
    auto bakong = std::make_shared<BakongSeed>();

    service.onHandler(post, QStringLiteral("pos/sales"), [sales, &service](const FakeRequest &request) {
        const QJsonObject body = request.jsonObject();
        // Lines may arrive as "items" or "line_items". They are stored under "items" either way,
        // so readers such as the receipt need to know one key only.
        QJsonArray items = body.value(QStringLiteral("items")).toArray();
        if (items.isEmpty())
            items = body.value(QStringLiteral("line_items")).toArray();
        if (body.value(QStringLiteral("terminal_id")).toString().isEmpty()
            || body.value(QStringLiteral("shift_id")).toString().isEmpty() || items.isEmpty())
            return FakeResponse::failure(422, QStringLiteral("terminal_id, shift_id and items are required"));

        // A KHQR sale sent again (same md5 and transaction) is the one already recorded.
        const QString md5 = qrDataMd5(body);
        const QJsonObject qr = body.value(QStringLiteral("qr_data")).toObject();
        // Without an md5 there is nothing to recognise a repeat by, so such a post is recorded as
        // a new sale.
        if (!md5.isEmpty()) {
            for (const QJsonValue &recorded : SalesStore::shared().sales()) {
                const QJsonObject earlier = recorded.toObject();
                const QJsonObject earlierQr = earlier.value(QStringLiteral("qr_data")).toObject();
                // Both values must agree. Two sales that both lack a transaction id also count as
                // equal here, since two undefined JSON values compare equal.
                if (earlierQr.value(QStringLiteral("md5")).toString() == md5
                    && earlierQr.value(QStringLiteral("bakong_transaction_id"))
                           == qr.value(QStringLiteral("bakong_transaction_id"))) {
                    // The service records a payment once and answers a repeat with that sale.
                    qInfo().noquote() << QStringLiteral("[StandIn] REPEAT KHQR sale md5=%1 transaction=%2: answered with sale %3, "
                                                        "nothing recorded")
                                             .arg(md5, qr.value(QStringLiteral("bakong_transaction_id")).toString(),
                                                  earlier.value(QStringLiteral("sale_id")).toString());
                    // Returning here skips the serial, the store and the stock, so goods sold once
                    // leave the shelf once.
                    return FakeResponse::ok(earlier);
                }
            }
        }

        const quint64 serial = ++sales->serial;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const double total = body.value(QStringLiteral("total")).toDouble();
        // An md5 makes the sale "qr" whatever method the body names; otherwise the body's method
        // counts, or "cash" if it names none.
        const QString method = md5.isEmpty() ? body.value(QStringLiteral("payment_method")).toString(QStringLiteral("cash"))
                                             : QStringLiteral("qr");
        QJsonObject payment = body.value(QStringLiteral("payment")).toObject();
        payment.insert(QStringLiteral("method"), method);
        // Without "cash_received" the customer is taken to have paid exactly, so change is 0.
        // Paying 20 for 13.45 gives 6.55, and an amount below the total gives 0 instead of
        // negative change.
        if (method == u"cash") {
            const double cash = body.value(QStringLiteral("cash_received")).toDouble(total);
            payment.insert(QStringLiteral("cash_received"), cash);
            payment.insert(QStringLiteral("change_given"), std::max(0.0, std::round((cash - total) * 100.0) / 100.0));
        }
        // Starts from the posted body, so fields such as "terminal_id", "shift_id" and "qr_data"
        // are kept; the repeat check above depends on "qr_data" being stored. The inserts that
        // follow overwrite whatever the client sent for the service's own fields.
        QJsonObject sale = body;
        const QString id = hexId(serial, "65d");
        sale.insert(QStringLiteral("_id"), id);
        // Both ids are the same for a recorded sale, so a client may use either one to open or
        // refund it.
        sale.insert(QStringLiteral("sale_id"), id);
        // The date is the UTC day, and the serial runs on across days. Serial 12 prints as 0012,
        // and one above 9999 simply gets longer.
        sale.insert(QStringLiteral("receipt_number"),
                    QStringLiteral("RVS-%1-%2").arg(now.toString(QStringLiteral("yyyyMMdd"))).arg(serial, 4, 10, QLatin1Char('0')));
        sale.insert(QStringLiteral("items"), items);
        sale.insert(QStringLiteral("total"), total);
        sale.insert(QStringLiteral("payment_method"), method);
        sale.insert(QStringLiteral("payment"), payment);
        // One coin for each whole unit of the total: 13.95 earns 13.
        sale.insert(QStringLiteral("coins_earned"), qint64(std::floor(total)));
        sale.insert(QStringLiteral("status"), QStringLiteral("completed"));
        sale.insert(QStringLiteral("created_at"), now.toString(Qt::ISODateWithMs));
        // The service records the signed-in user as the sale's cashier.
        const QString cashier = signedInUser(request).value(QStringLiteral("_id")).toString();
        // Only the user's id is stored; the sale history turns it into a name when answering. A
        // cashier already named in the body is kept.
        if (!cashier.isEmpty() && !sale.contains(QStringLiteral("cashier_id")))
            sale.insert(QStringLiteral("cashier_id"), cashier);
        SalesStore::shared().add(sale);
        // What is sold leaves the shelf.
        const auto stock = stockStoreOf(service);
        // Runs after the sale is stored and uses its receipt number, the same one a refund passes
        // when it puts the lines back.
        for (const QJsonValue &value : items) {
            const QJsonObject item = value.toObject();
            const QJsonValue quantity = item.contains(QStringLiteral("quantity")) ? item.value(QStringLiteral("quantity"))
                                                                                   : item.value(QStringLiteral("qty"));
            stock->sell(item.value(QStringLiteral("product_id")).toString(), item.value(QStringLiteral("variant_id")).toString(),
                        quantity.toInt(), sale.value(QStringLiteral("receipt_number")).toString());
        }
        return FakeResponse::ok(sale);
    });

    // The two filters combine: an empty one matches everybody, so a call without either returns
    // all seeded customers. No match is an empty list, not a 404.
    service.onHandler(get, QStringLiteral("pos/customers/lookup"), [](const FakeRequest &request) {
        const QString phone = request.queryValue(QStringLiteral("phone")).trimmed();
        const QString name = request.queryValue(QStringLiteral("name")).trimmed();
        QJsonArray found;
        for (const QJsonValue &value : seededCustomers()) {
            const QJsonObject customer = value.toObject();
            const bool phoneMatches = phone.isEmpty() || customer.value(QStringLiteral("phone")).toString().contains(phone);
            // Part of a name is enough and case is ignored, so "sokha" finds "Sokha Lim".
            const bool nameMatches =
                name.isEmpty() || customer.value(QStringLiteral("name")).toString().contains(name, Qt::CaseInsensitive);
            if (phoneMatches && nameMatches)
                found.append(customer);
        }
        return FakeResponse::ok(found);
    });

    service.onHandler(post, QStringLiteral("bakong/generate"), [bakong](const FakeRequest &request) {
        const QJsonObject body = request.jsonObject();
        const double amount = body.value(QStringLiteral("amount")).toDouble();
        // A missing or non-numeric amount reads as 0 and is refused here.
        if (!(amount >= 0.01))
            return FakeResponse::failure(422, QStringLiteral("Amount must be at least 0.01"));
        const quint64 serial = ++bakong->serial;
        // The QR text always shows two decimals, so 12.5 is written as "12.50", while the answer
        // keeps the amount as it was sent.
        const QString amountText = QString::number(amount, 'f', 2);
        // Shaped like a merchant-presented KHQR payload; the stand-in never verifies it.
        const QString qr = QStringLiteral("00020101021229370016zvmart@devb0113ZV MART RVS5204599953038405404")
                           + amountText + QStringLiteral("5802KH5917ZV Mart Riverside6010Phnom Penh9917001317")
                           + QString::number(QDateTime::currentMSecsSinceEpoch()) + QString::number(serial);
        // The md5 of the QR text is the payment's key for later checks. Time and serial are part
        // of that text, so two payments of the same amount get different keys.
        const QString md5 = QString::fromLatin1(QCryptographicHash::hash(qr.toUtf8(), QCryptographicHash::Md5).toHex());
        const QJsonObject issued{{QStringLiteral("id"), hexId(serial, "65e")},
                                 {QStringLiteral("qr_string"), qr},
                                 {QStringLiteral("md5"), md5},
                                 {QStringLiteral("merchant_name"), QStringLiteral("ZV Mart Riverside · ហាងលក់រាយ")},
                                 {QStringLiteral("amount"), amount},
                                 {QStringLiteral("currency"), body.value(QStringLiteral("currency")).toString(QStringLiteral("USD"))},
                                 {QStringLiteral("expires_at"),
                                  QDateTime::currentDateTimeUtc().addSecs(15 * 60).toString(Qt::ISODate)},
                                 {QStringLiteral("status"), QStringLiteral("PENDING")}};
        // Stored before answering, so the client can start checking at once.
        bakong->issued.insert(md5, issued);
        bakong->checks.insert(md5, 0);
        return FakeResponse::ok(issued);
    });

    service.onHandler(get, QStringLiteral("bakong/check/*"), [bakong](const FakeRequest &request) {
        // The last path segment is the md5, compared exactly as it was sent.
        const QString md5 = request.path.section(u'/', -1);
        if (!bakong->issued.contains(md5))
            return FakeResponse::failure(404, QStringLiteral("Unknown KHQR payment"));
        // Counts this check too: rounds 1 and 2 answer "PENDING", round 3 and later "PAID".
        const int round = ++bakong->checks[md5];
        const QJsonObject issued = bakong->issued.value(md5);
        const bool expired = QDateTime::fromString(issued.value(QStringLiteral("expires_at")).toString(), Qt::ISODate)
                             < QDateTime::currentDateTimeUtc();
        // Must come before the pending test, which would otherwise answer "PENDING" forever while
        // the variable is set. Without the variable, expiry plays no part and a payment older than
        // 15 minutes can still become "PAID".
        if (qEnvironmentVariableIsSet("ZV_STAND_IN_KHQR_PENDING") && expired)
            return FakeResponse::ok(QJsonObject{{QStringLiteral("status"), QStringLiteral("EXPIRED")},
                                                {QStringLiteral("md5"), md5}});
        if (round <= 2 || qEnvironmentVariableIsSet("ZV_STAND_IN_KHQR_PENDING"))
            return FakeResponse::ok(QJsonObject{{QStringLiteral("status"), QStringLiteral("PENDING")},
                                                {QStringLiteral("md5"), md5}});
        // Each "PAID" answer draws a new transaction id. A client has to keep the id from one
        // answer and send that same id when it repeats the sale, or the repeat isn't recognised.
        return FakeResponse::ok(QJsonObject{
            {QStringLiteral("status"), QStringLiteral("PAID")},
            {QStringLiteral("md5"), md5},
            {QStringLiteral("amount"), issued.value(QStringLiteral("amount"))},
            {QStringLiteral("currency"), issued.value(QStringLiteral("currency"))},
            {QStringLiteral("bakong_transaction_id"),
             QString(QStringLiteral("BKG") + QString::number(QRandomGenerator::global()->bounded(100000000, 999999999)))},
            {QStringLiteral("paid_at"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate)}});
    });
}

// Its constructor registers the routes when the program starts, so the object must stay although
// nothing reads it.
const RouteArea salesArea{"sales", installSalesRoutes};

} // namespace

} // namespace zv::standin
