// Recorded sales for the sale history, the sale detail page and reprints: a seeded day of
// sales today and a few on the two days before, plus what the stand-in recorded.
#include "stand_in_accounts.h"
#include "stand_in_catalogue.h"
#include "stand_in_routes.h"
#include "stand_in_sales_store.h"
#include "stand_in_stock.h"

#include "support/fake_service.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace zv::standin {

namespace {

using zv::testing::FakeRequest;
using zv::testing::FakeResponse;

// One shape serves both cashiers and customers. The members are filled by position in the tables
// below, so their order matters, and the text is UTF-8, which is why readers go through
// QString::fromUtf8.
struct Person {
    const char *first;
    const char *last;
    const char *user;
    const char *phone;
};

// seededSale picks a cashier with n % 3, so the table must keep at least three entries; a fourth
// would never be picked until that modulus changes too.
const Person kCashiers[] = {
    {"Sokha", "Chan", "sokha.chan", "012345001"},
    {"វណ្ណា", "ស៊ុន", "vanna.sun", "012345002"},
    {"Dara", "Keo", "dara.keo", "012345003"},
};

// Indexed with (n / 3) % 3 in seededSale, so the size of three is fixed there as well.
const Person kCustomers[] = {
    {"Srey", "Mom", "srey.mom", "097555101"},
    {"ចាន់", "ធីតា", "chan.thida", "097555102"},
    {"Bopha", "Lim", "bopha.lim", "097555103"},
};

// Indexed with n % 4. paymentFor names the first three and treats whatever else it is given as a
// split payment.
const char *const kMethods[] = {"cash", "card", "qr", "split"};

// The caller's "tz" decides where a day begins and ends. A missing or unknown zone id falls back
// to Phnom Penh time instead of failing the request.
QTimeZone zoneOf(const FakeRequest &request)
{
    const QByteArray id = request.queryValue(QStringLiteral("tz")).toUtf8();
    const QTimeZone zone(id.isEmpty() ? QByteArrayLiteral("Asia/Phnom_Penh") : id);
    return zone.isValid() ? zone : QTimeZone(QByteArrayLiteral("Asia/Phnom_Penh"));
}

// Rounds to two decimals, halves away from zero: 7.126 becomes 7.13. Sums and differences of
// amounts pass through here so that binary residue doesn't reach the JSON.
double cents(double amount)
{
    return std::round(amount * 100.0) / 100.0;
}

QJsonObject person(const Person &p)
{
    return QJsonObject{{QStringLiteral("first_name"), QString::fromUtf8(p.first)},
                       {QStringLiteral("last_name"), QString::fromUtf8(p.last)},
                       {QStringLiteral("user_name"), QString::fromUtf8(p.user)},
                       {QStringLiteral("phone_number"), QString::fromUtf8(p.phone)}};
}

// Builds the "payment" object whose fields depend on the method. The sale number n only varies the
// reference numbers, so the same sale shows the same references however often it is rebuilt.
QJsonObject paymentFor(const QString &method, double total, int n)
{
    QJsonObject payment{{QStringLiteral("method"), method}};
    if (method == u"cash") {
        // The customer hands over the next multiple of 5: a total of 12.30 gives 15 received and
        // 2.70 change, while a total of exactly 10 gives no change.
        const double received = std::ceil(total / 5.0) * 5.0;
        payment.insert(QStringLiteral("cash_received"), received);
        payment.insert(QStringLiteral("change_given"), cents(received - total));
    } else if (method == u"card") {
        // Multiplication and remainder bind before the addition, so the result stays within 4000
        // to 9999 and is four digits long: n = 5 gives 4000 + 185 = 4185.
        payment.insert(QStringLiteral("card_last4"), QStringLiteral("%1").arg(4000 + n * 37 % 6000, 4, 10, QLatin1Char('0')));
        payment.insert(QStringLiteral("card_auth_code"), QStringLiteral("A%1").arg(700000 + n * 131));
        payment.insert(QStringLiteral("payment_status"), QStringLiteral("approved"));
    } else if (method == u"qr") {
        payment.insert(QStringLiteral("bakong_transaction_id"), QStringLiteral("BKH%1").arg(98000000 + n * 977));
        // Padded to 32 hex digits, the length of an MD5 digest, but counted up from n and not
        // hashed from anything.
        payment.insert(QStringLiteral("md5"), QStringLiteral("%1").arg(0x5eedf00dULL + quint64(n), 32, 16, QLatin1Char('0')));
        // The amount in riel is the total times 4100, rounded to the nearest hundred: 12.35 gives
        // 50635, answered as 50600.
        payment.insert(QStringLiteral("paid_amount"), std::round(total * 4100.0 / 100.0) * 100.0);
        payment.insert(QStringLiteral("paid_currency"), QStringLiteral("KHR"));
        payment.insert(QStringLiteral("payment_status"), QStringLiteral("paid"));
    } else {
        // Cash takes half the total rounded down to a whole number and the card takes the rest, so
        // the two parts add up to the total: 9.75 splits into 4 and 5.75.
        const double cash = cents(std::floor(total / 2.0));
        payment.insert(QStringLiteral("split_payments"),
                       QJsonArray{QJsonObject{{QStringLiteral("method"), QStringLiteral("cash")}, {QStringLiteral("amount"), cash}},
                                  QJsonObject{{QStringLiteral("method"), QStringLiteral("card")},
                                              {QStringLiteral("amount"), cents(total - cash)}}});
    }
    return payment;
}

// Sale n of a seeded day, its lines drawn from the shared catalogue whatever it holds.
QJsonObject seededSale(const QDate &day, int n, const QDateTime &at)
{
    // All variation comes from n and the catalogue, with no random numbers. Sales are rebuilt on
    // each request, and their ids and contents have to agree between the list, the detail page and
    // a refund.
    const QJsonArray &products = seededPosProducts();
    QJsonArray items;
    double subtotal = 0.0;
    // One to three lines. An empty catalogue gives a sale with no lines and a zero total, which
    // also keeps the remainder by products.size() below from dividing by zero.
    const int lineCount = products.isEmpty() ? 0 : 1 + n % 3;
    for (int i = 0; i < lineCount; ++i) {
        // Steps through the catalogue and wraps at its end: with 10 products, n = 2 and i = 1 give
        // 17 % 10, the product at index 7. In a catalogue of three, the lines of one sale repeat
        // the same product.
        const QJsonObject product = products.at((n * 7 + i * 3) % products.size()).toObject();
        const int qty = 1 + (n + i) % 3;
        const double price = product.value(QStringLiteral("price")).toDouble(1.0);
        // Every fifth value of n + i carries a 10% line discount. For n = 4, i = 1 the quantity is
        // 3, so a price of 2.50 gives 7.50 less 10%, a line total of 6.75.
        const double pct = (n + i) % 5 == 0 ? 10.0 : 0.0;
        const double lineTotal = cents(qty * price * (1.0 - pct / 100.0));
        subtotal += lineTotal;
        // A seeded line holds its product as an object, where a posted line may hold just the id
        // as a string. receiptLineOf tells the two apart by this.
        QJsonObject productRef{{QStringLiteral("_id"), product.value(QStringLiteral("_id"))},
                               {QStringLiteral("name"), product.value(QStringLiteral("name"))}};
        if (product.contains(QStringLiteral("sku")))
            productRef.insert(QStringLiteral("sku"), product.value(QStringLiteral("sku")));
        if (product.contains(QStringLiteral("thumbnail_url")))
            productRef.insert(QStringLiteral("thumbnail_url"), product.value(QStringLiteral("thumbnail_url")));
        items.append(QJsonObject{{QStringLiteral("product_id"), productRef},
                                 {QStringLiteral("product_name"), product.value(QStringLiteral("name"))},
                                 {QStringLiteral("quantity"), qty},
                                 {QStringLiteral("unit_price"), price},
                                 {QStringLiteral("item_discount_pct"), pct},
                                 {QStringLiteral("line_total"), lineTotal},
                                 {QStringLiteral("refunded_quantity"), 0}});
    }
    // The line totals are already in cents, but adding doubles can leave a tiny residue, so the
    // sum is rounded again.
    subtotal = cents(subtotal);
    // Sales 3, 9, 15 and 21 of a day get 1.00 off. The cap at the subtotal keeps the total from
    // going below zero.
    const double discount = n % 6 == 3 ? cents(std::min(1.0, subtotal)) : 0.0;
    const double total = cents(subtotal - discount);
    const QString method = QString::fromLatin1(kMethods[n % 4]);
    const QString stamp = day.toString(QStringLiteral("yyyyMMdd"));
    // Prefix, eight date digits and n padded to 13 make 24 characters. The id depends on the day
    // and n alone, so a rebuilt sale keeps its id, and a refund remembered by id still finds it.
    const QString id = QStringLiteral("65e%1%2").arg(stamp).arg(n, 13, 10, QLatin1Char('0'));
    QJsonObject sale{{QStringLiteral("_id"), id},
                     {QStringLiteral("sale_id"), QStringLiteral("TXN-%1-%2").arg(stamp).arg(n + 1, 4, 10, QLatin1Char('0'))},
                     {QStringLiteral("receipt_number"), QStringLiteral("R%1-%2").arg(stamp.mid(2)).arg(n + 1, 3, 10, QLatin1Char('0'))},
                     {QStringLiteral("status"), QStringLiteral("completed")},
                     {QStringLiteral("subtotal"), subtotal},
                     {QStringLiteral("discount_total"), discount},
                     {QStringLiteral("tax_total"), 0.0},
                     {QStringLiteral("total"), total},
                     {QStringLiteral("payment_method"), method},
                     {QStringLiteral("payment"), paymentFor(method, total, n)},
                     {QStringLiteral("coins_earned"), int(total)},
                     {QStringLiteral("created_at"), at.toString(Qt::ISODate)},
                     {QStringLiteral("cashier_id"), person(kCashiers[n % 3])},
                     {QStringLiteral("items"), items}};
    // Sales 1, 4 and 7 get the first, second and third customer, then the cycle starts again at
    // 10. Other sales have no "customer" key at all, which detailOf turns into an empty object.
    if (n % 3 == 1) {
        const Person &c = kCustomers[(n / 3) % 3];
        sale.insert(QStringLiteral("customer"),
                    QJsonObject{{QStringLiteral("name"), QString(QString::fromUtf8(c.first) + QLatin1Char(' ') + QString::fromUtf8(c.last))},
                                {QStringLiteral("first_name"), QString::fromUtf8(c.first)},
                                {QStringLiteral("last_name"), QString::fromUtf8(c.last)},
                                {QStringLiteral("phone_number"), QString::fromUtf8(c.phone)}});
    }
    return sale;
}

// The seeded sales of `day`: 26 today, 5 on each of the two days before, none otherwise.
// Today's are spread over the hours already passed, the others over opening hours.
QJsonArray seededDay(const QDate &day, const QDateTime &now)
{
    // Today is read from `now`, so the caller must pass `now` already converted to the zone it
    // wants the days counted in. A future day gives a negative distance and so no sales.
    const QDate today = now.date();
    const int days = int(day.daysTo(today));
    const int count = days == 0 ? 26 : (days == 1 || days == 2) ? 5 : 0;
    QJsonArray sales;
    const QDateTime midnight(day, QTime(0, 0), now.timeZone());
    for (int n = 0; n < count; ++n) {
        QDateTime at;
        if (days == 0) {
            // Time passed is taken as at least one second per sale, so the sales still get
            // distinct times right after midnight. At 10:00, 36000 seconds have passed: the first
            // sale falls at 00:22:13 and the last at 09:37:46. These times move forward as the day
            // goes on, while the ids stay the same.
            const qint64 passed = std::max<qint64>(midnight.secsTo(now), count);
            at = midnight.addSecs(passed * (n + 1) / (count + 1));
        } else {
            // With five sales the step is 8640 seconds, or 2 hours 24 minutes: the first is at
            // 08:17, the last at 17:53. Times rise with n in both branches, and salesOf relies on
            // that when it walks the day backwards.
            at = midnight.addSecs(8 * 3600 + n * (12 * 3600 / count) + 17 * 60);
        }
        sales.append(seededSale(day, n, at));
    }
    return sales;
}

// Remembers refunds for the list, detail and refund handlers, which share one instance. A seeded
// sale is rebuilt as "completed" on every request, so this set is what keeps its refund; a
// recorded sale can also carry the refund in its own status.
struct History {
    // Holds "_id" values, not "sale_id": the refund handler insists on the "_id" before inserting,
    // and isRefunded looks up by "_id".
    QSet<QString> refunded;

    bool isRefunded(const QJsonObject &sale) const
    {
        return refunded.contains(sale.value(QStringLiteral("_id")).toString())
            || sale.value(QStringLiteral("status")).toString() == u"refunded";
    }
};

// The day depends on the zone: a sale recorded at 18:30 UTC belongs to the next day in Phnom Penh,
// where it is 01:30. The ISODateWithMs format reads the recorded times with milliseconds as well
// as the seeded ones without.
QDate dayIn(const QJsonObject &sale, const QTimeZone &zone)
{
    const QDateTime at = QDateTime::fromString(sale.value(QStringLiteral("created_at")).toString(), Qt::ISODateWithMs);
    // A recorded sale without a time was made just now.
    return (at.isValid() ? at : QDateTime::currentDateTime()).toTimeZone(zone).date();
}

// Every sale still standing on `day`, newest first: recorded ones, then seeded ones.
QJsonArray salesOf(const History &history, const QDate &day, const QTimeZone &zone)
{
    // Uses the same zone as the requested day, so seededDay and dayIn agree on which day is today.
    const QDateTime now = QDateTime::currentDateTime().toTimeZone(zone);
    QList<QJsonObject> found;
    const QJsonArray &recorded = SalesStore::shared().sales();
    for (qsizetype i = recorded.size() - 1; i >= 0; --i) {
        const QJsonObject sale = recorded.at(i).toObject();
        // Refunded sales drop out of the list here, yet findSale still returns them, so their
        // detail page keeps working.
        if (!history.isRefunded(sale) && dayIn(sale, zone) == day)
            found.append(sale);
    }
    // Empty for a day outside the seeded three, which then lists recorded sales only. Seeded sales
    // come after all recorded ones, whatever their times.
    const QJsonArray seeded = seededDay(day, now);
    for (qsizetype i = seeded.size() - 1; i >= 0; --i) {
        const QJsonObject sale = seeded.at(i).toObject();
        if (!history.isRefunded(sale))
            found.append(sale);
    }
    QJsonArray out;
    for (const QJsonObject &sale : found)
        out.append(sale);
    return out;
}

// A sale by its "_id" or "sale_id", recorded or seeded on the last three days.
std::optional<QJsonObject> findSale(const QString &id)
{
    auto matches = [&id](const QJsonObject &sale) {
        return sale.value(QStringLiteral("_id")).toString() == id || sale.value(QStringLiteral("sale_id")).toString() == id;
    };
    // Recorded sales are searched first, so one of them wins over a seeded sale with the same id.
    for (const QJsonValue &v : SalesStore::shared().sales()) {
        if (matches(v.toObject()))
            return v.toObject();
    }
    // Seeded sales are not kept anywhere, so the last three days are built again and searched, 36
    // sales at most. Today is taken in Phnom Penh time.
    const QDateTime now = QDateTime::currentDateTime().toTimeZone(QTimeZone(QByteArrayLiteral("Asia/Phnom_Penh")));
    for (int back = 0; back < 3; ++back) {
        for (const QJsonValue &v : seededDay(now.date().addDays(-back), now)) {
            if (matches(v.toObject()))
                return v.toObject();
        }
    }
    return std::nullopt;
}

// Relies on the path having no leading slash: "pos/sales/abc/receipt" splits into four parts and
// index 2 is "abc". A shorter path gives an empty id.
QString idSegment(const FakeRequest &request)
{
    const QStringList parts = request.path.split(QLatin1Char('/'));
    return parts.size() > 2 ? parts.at(2) : QString();
}

// A recorded line as the service answers it in a receipt: its product and variant looked up
// (name, options, price) and its total after the line's discount, rounded once half up to the
// cent. Seeded lines already come so.
QJsonObject receiptLineOf(QJsonObject line)
{
    // toString() gives an empty string when the field holds an object, as in a seeded line. The
    // isEmpty() test in the loop then skips every product and leaves such a line as it came.
    const QString productId = line.value(QStringLiteral("product_id")).toString();
    const QString variantId = line.value(QStringLiteral("variant_id")).toString();
    for (const QJsonValue &value : seededPosProducts()) {
        const QJsonObject product = value.toObject();
        if (productId.isEmpty() || product.value(QStringLiteral("_id")).toString() != productId)
            continue;
        // Replaces the plain id with an object. If no product matches, the line keeps its bare id
        // and gets no product name from here.
        line.insert(QStringLiteral("product_id"), QJsonObject{{QStringLiteral("_id"), productId},
                                                               {QStringLiteral("name"), product.value(QStringLiteral("name"))},
                                                               {QStringLiteral("sku"), product.value(QStringLiteral("sku"))}});
        line.insert(QStringLiteral("product_name"), product.value(QStringLiteral("name")));
        // Only the matched product's variants are searched, so a variant id belonging to another
        // product stays a bare id.
        for (const QJsonValue &v : product.value(QStringLiteral("variants")).toArray()) {
            const QJsonObject variant = v.toObject();
            if (variantId.isEmpty() || variant.value(QStringLiteral("_id")).toString() != variantId)
                continue;
            // The catalogue's "attributes" are answered under the name "options".
            line.insert(QStringLiteral("variant_id"), QJsonObject{{QStringLiteral("_id"), variantId},
                                                                   {QStringLiteral("sku"), variant.value(QStringLiteral("sku"))},
                                                                   {QStringLiteral("price"), variant.value(QStringLiteral("price"))},
                                                                   {QStringLiteral("options"), variant.value(QStringLiteral("attributes"))}});
            line.insert(QStringLiteral("variant_name"), variant.value(QStringLiteral("name")));
        }
    }
    // A total already on the line is kept as it is. Otherwise it is worked out in whole cents, so
    // that only the discount needs a half-up rounding.
    if (!line.contains(QStringLiteral("line_total"))) {
        const double quantity = line.value(QStringLiteral("quantity")).toDouble(1.0);
        // llround absorbs binary error in the product. Three at 1.15 make 345 cents; 10% of that
        // is 34.5, which rounds up to a discount of 35, so the line total is 3.10.
        const qint64 gross = std::llround(quantity * line.value(QStringLiteral("unit_price")).toDouble() * 100.0);
        const double pct = line.value(QStringLiteral("item_discount_pct")).toDouble();
        const qint64 discount = qint64(std::floor(double(gross) * pct / 100.0 + 0.5));
        line.insert(QStringLiteral("line_total"), double(gross - discount) / 100.0);
    }
    return line;
}

// Used by both the receipt and the detail answer, so the two show the same lines in the same
// order. A sale without "items" gives an empty array.
QJsonArray receiptLinesOf(const QJsonObject &sale)
{
    QJsonArray lines;
    for (const QJsonValue &line : sale.value(QStringLiteral("items")).toArray())
        lines.append(receiptLineOf(line.toObject()));
    return lines;
}

// The sale's cashier as the service names it: a recorded sale holds only the user's id.
QJsonValue cashierOf(const QJsonObject &sale)
{
    // Three outcomes: a seeded cashier is already an object and passes through, a known user id
    // becomes an object, and an unknown id is returned as the bare string.
    const QJsonValue cashier = sale.value(QStringLiteral("cashier_id"));
    if (!cashier.isString())
        return cashier;
    const QJsonObject user = knownUser(cashier.toString());
    if (user.isEmpty())
        return cashier;
    return QJsonObject{{QStringLiteral("_id"), cashier},
                       {QStringLiteral("first_name"), user.value(QStringLiteral("first_name"))},
                       {QStringLiteral("last_name"), user.value(QStringLiteral("last_name"))},
                       {QStringLiteral("user_name"), user.value(QStringLiteral("user_name"))},
                       {QStringLiteral("phone_number"), user.value(QStringLiteral("phone_number"))}};
}

// The receipt answer of a sale: the sale with its cashier named, and its lines.
QJsonObject receiptOf(const QJsonObject &sale)
{
    // Works on a copy, so the sale passed in keeps its items, which receiptLinesOf still needs to
    // read.
    QJsonObject head = sale;
    head.remove(QStringLiteral("items"));
    head.insert(QStringLiteral("cashier_id"), cashierOf(sale));
    return QJsonObject{{QStringLiteral("sale"), head}, {QStringLiteral("lines"), receiptLinesOf(sale)}};
}

// Splits a sale into the parts of the detail page. The caller decides `refunded`, because a seeded
// sale's own status doesn't tell.
QJsonObject detailOf(const QJsonObject &sale, bool refunded)
{
    QJsonObject saleOnly = sale;
    saleOnly.remove(QStringLiteral("items"));
    saleOnly.remove(QStringLiteral("cashier_id"));
    if (refunded)
        saleOnly.insert(QStringLiteral("status"), QStringLiteral("refunded"));
    QJsonArray lines = receiptLinesOf(sale);
    // A refund covers the whole sale, so each line counts its full quantity as refunded.
    // toObject() yields a copy, hence the replace() to put the changed line back.
    if (refunded) {
        for (qsizetype i = 0; i < lines.size(); ++i) {
            QJsonObject line = lines.at(i).toObject();
            line.insert(QStringLiteral("refunded_quantity"), line.value(QStringLiteral("quantity")));
            lines.replace(i, line);
        }
    }
    // The shift is shown as opened at 07:00 on the sale's own date, in the offset its time was
    // written with: 14:05+07:00 gives 07:00+07:00. Without a readable time, "opened_at" comes out
    // as an empty string.
    const QDateTime at = QDateTime::fromString(sale.value(QStringLiteral("created_at")).toString(), Qt::ISODateWithMs);
    const QDateTime opened = at.isValid() ? QDateTime(at.date(), QTime(7, 0), at.timeZone()) : at;
    // A cashier left as a bare id becomes an empty object through toObject(), so "cashier" keeps
    // one type for the client.
    return QJsonObject{{QStringLiteral("sale"), saleOnly},
                       {QStringLiteral("cashier"), cashierOf(sale).toObject()},
                       {QStringLiteral("terminal"), QJsonObject{{QStringLiteral("name"), QStringLiteral("Front Counter")},
                                                                {QStringLiteral("code"), QStringLiteral("T1")}}},
                       {QStringLiteral("shift"), QJsonObject{{QStringLiteral("status"), QStringLiteral("open")},
                                                             {QStringLiteral("opened_at"), opened.toString(Qt::ISODate)}}},
                       {QStringLiteral("customer"), sale.value(QStringLiteral("customer")).toObject()},
                       {QStringLiteral("payment"), sale.value(QStringLiteral("payment")).toObject()},
                       {QStringLiteral("lines"), lines}};
}

// The handlers hold the History through a shared pointer, so it outlives this function. The
// service is captured by reference and must stay alive as long as its handlers can run.
void installSaleHistoryRoutes(zv::testing::FakeService &service)
{
    auto history = std::make_shared<History>();
    const QString get = QStringLiteral("GET"), post = QStringLiteral("POST");

    service.onHandler(get, QStringLiteral("pos/reports/sales"), [history](const FakeRequest &request) {
        const QTimeZone zone = zoneOf(request);
        // A missing or malformed date gives an invalid QDate, and the list then falls back to
        // today in the caller's zone.
        QDate day = QDate::fromString(request.queryValue(QStringLiteral("date")), QStringLiteral("yyyy-MM-dd"));
        if (!day.isValid())
            day = QDateTime::currentDateTime().toTimeZone(zone).date();
        // toInt() gives 0 for missing or unreadable text, so that case and negative pages become
        // page 1. In the same way an unusable limit becomes 20, and one above 100 is cut to 100.
        const int page = std::max(1, request.queryValue(QStringLiteral("page")).toInt());
        int limit = request.queryValue(QStringLiteral("limit")).toInt();
        limit = limit > 0 ? std::min(limit, 100) : 20;
        const QJsonArray all = salesOf(*history, day, zone);
        QJsonArray slice;
        // Widened to qsizetype before multiplying, so a huge page number doesn't overflow an int.
        // With 45 sales and a limit of 20, page 3 holds the sales at index 40 to 44; a page past
        // the end is an empty list, not an error.
        for (qsizetype i = qsizetype(page - 1) * limit; i < all.size() && i < qsizetype(page) * limit; ++i)
            slice.append(all.at(i));
        const int total = int(all.size());
        // The page count rounds up: (45 + 19) / 20 is 3, and no sales give 0 pages.
        return FakeResponse::body(200, QJsonObject{{QStringLiteral("success"), true},
                                                   {QStringLiteral("data"), slice},
                                                   {QStringLiteral("meta"), QJsonObject{{QStringLiteral("page"), page},
                                                                                        {QStringLiteral("limit"), limit},
                                                                                        {QStringLiteral("total"), total},
                                                                                        {QStringLiteral("total_pages"), (total + limit - 1) / limit}}}});
    });
    service.onHandler(get, QStringLiteral("pos/sales/*/receipt"), [](const FakeRequest &request) {
        const std::optional<QJsonObject> sale = findSale(idSegment(request));
        if (!sale)
            return FakeResponse::failure(404, QStringLiteral("Sale not found"));
        return FakeResponse::ok(receiptOf(*sale));
    });
    service.onHandler(get, QStringLiteral("pos/sales/*"), [history](const FakeRequest &request) {
        const std::optional<QJsonObject> sale = findSale(idSegment(request));
        if (!sale)
            return FakeResponse::failure(404, QStringLiteral("Sale not found"));
        return FakeResponse::ok(detailOf(*sale, history->isRefunded(*sale)));
    });
    service.onHandler(post, QStringLiteral("pos/sales/*/refund"), [history, &service](const FakeRequest &request) {
        const QString id = idSegment(request);
        const std::optional<QJsonObject> sale = findSale(id);
        // findSale also matches a "sale_id", but a refund is accepted only under the "_id", the
        // key of both the refunded set and the store update below.
        if (!sale || sale->value(QStringLiteral("_id")).toString() != id)
            return FakeResponse::failure(404, QStringLiteral("Sale not found"));
        // Tested before the reason, so a second refund answers 409 even if it comes without one.
        if (history->isRefunded(*sale))
            return FakeResponse::failure(409, QStringLiteral("This sale has already been refunded"));
        // Counted after trimming: " ok " has two characters and is refused.
        if (request.jsonObject().value(QStringLiteral("reason")).toString().trimmed().size() < 3)
            return FakeResponse::failure(400, QStringLiteral("A refund reason is required"));
        // Nothing changes until all checks have passed, so a refused refund leaves the history,
        // store and stock as they were.
        history->refunded.insert(id);
        QJsonObject refunded = *sale;
        refunded.insert(QStringLiteral("status"), QStringLiteral("refunded"));
        SalesStore::shared().replace(id, refunded);
        // What the customer brought back goes back on the shelf.
        const auto stock = stockStoreOf(service);
        for (const QJsonValue &value : sale->value(QStringLiteral("items")).toArray()) {
            const QJsonObject item = value.toObject();
            // Posted lines are stored as they were sent, with either "quantity" or "qty". The sale
            // route reads them in the same way, so the amount returned equals the amount sold.
            const QJsonValue quantity = item.contains(QStringLiteral("quantity")) ? item.value(QStringLiteral("quantity"))
                                                                                   : item.value(QStringLiteral("qty"));
            stock->restock(item.value(QStringLiteral("product_id")).toString(), item.value(QStringLiteral("variant_id")).toString(),
                           quantity.toInt(), sale->value(QStringLiteral("receipt_number")).toString());
        }
        return FakeResponse::ok(QJsonObject{{QStringLiteral("_id"), id},
                                            {QStringLiteral("status"), QStringLiteral("refunded")},
                                            {QStringLiteral("refund_total"), sale->value(QStringLiteral("total"))}});
    });
}

// Constructing this object is what registers the routes; nothing else refers to it. By ASCII order
// its name comes before "sales", since '_' sorts before 's'.
const RouteArea saleHistoryArea{"sale_history", installSaleHistoryRoutes};

} // namespace

} // namespace zv::standin
