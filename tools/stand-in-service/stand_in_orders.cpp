// The store's online orders: sixty orders in every status from customers across the
// provinces, most of them not printed yet; one listed order is gone when it is opened.
#include "stand_in_routes.h"
#include "stand_in_stock.h"

#include "support/fake_service.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QTimeZone>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <memory>
#include <tuple>

namespace zv::standin {

namespace {

using zv::testing::FakeRequest;
using zv::testing::FakeResponse;

// Seeds an in-memory set of sixty sale orders and answers HTTP-style requests on them: listing,
// detail, province counts, printing marks, status moves, and photo upload and download. One
// OrderStore, built when the routes are installed, is shared by the handlers, so a change made by
// one request shows in later ones. A status move is checked against a table, written into the
// stored order, then passed to moveOrderStock, which reserves, ships or releases rows in the stock
// store. Uploaded photos are kept in the same store under a key that the media routes look up
// again.
struct OrderCustomerSeed {
    const char *name;
    const char *phone;
    const char *province;
    const char *addressKh; // empty: a Latin address only
    const char *addressLine;
};

// Orders take customers by index modulo the table's length. With twelve customers and six
// statuses, each customer's seeded orders all share one status: the second customer has orders 2,
// 14, 26 and so on, all APPROVED. Adding or removing a row shifts customers, provinces and
// customer ids across the seed.
const OrderCustomerSeed kOrderCustomers[] = {
    {"សុខា ចាន់", "012345001", "Phnom Penh", "ផ្ទះ 12, ផ្លូវ 5, ភូមិ ទួលគោក, សង្កាត់ ទឹកល្អក់", "House 12, St 5"},
    {"Dara Kim", "017888120", "Siem Reap", "", "Wat Bo Road, Sala Kamraeuk"},
    {"ស្រីពេជ្រ ម៉ៅ", "092556710", "Battambang", "ភូមិ ព្រែកព្រះស្ដេច, ឃុំ ព្រែកព្រះស្ដេច", "Prek Preah Sdach"},
    {"Vannak Chea", "078300411", "Kampot", "", "Old Market St, Kampot town"},
    {"ចន្ទ្រា លី", "085112233", "Kandal", "ផ្ទះ 8, ភូមិ ព្រែកឯង, ឃុំ ព្រែកឯង", "House 8, Prek Eng"},
    {"Sophea Long", "096221876", "Takeo", "", "National Road 2, Doun Kaev"},
    {"រតនា ហេង", "011998877", "Preah Sihanouk", "ភូមិ 3, សង្កាត់ 4", "Ochheuteal Beach Rd"},
    {"Bopha Ouk", "069445210", "Kampong Cham", "", "Preah Monivong Blvd"},
    {"សុភ័ក្ត្រ ឈឹម", "015776655", "Phnom Penh", "ផ្លូវ 271, ភូមិ ៣, សង្កាត់ ផ្សារដើមថ្កូវ", "St 271"},
    {"Pisey Nhem", "087654320", "Siem Reap", "", "Taphul Village"},
    {"វិចិត្រ សុខ", "098123456", "Battambang", "ភូមិ រំចេក, សង្កាត់ រតនៈ", "Romchek"},
    {"Mealea Tep", "070112299", "Phnom Penh", "", "St 63, Boeung Keng Kang"},
};

// One product with at most one variant. The SKU, colour and size are read only when variantId is
// not empty, and an empty string means the field is left out of the order's JSON.
struct OrderProductSeed {
    const char *id;
    const char *name;
    const char *hsCode;    // empty: none
    const char *variantId; // empty: no variant
    const char *variantSku;
    const char *colour;
    const char *size;
    double price;
};

// Products of the catalogue, so that an order's lines are the stock rows' products.
const OrderProductSeed kOrderProducts[] = {
    {"p-iced-coffee", "Iced Coffee · កាហ្វេទឹកកក", "0901", "", "", "", "", 1.5},
    {"p-tshirt", "Cotton T-Shirt · អាវយឺត", "6109", "p-tshirt-l", "TSHIRT-L", "", "L", 6.5},
    {"p-krama", "Krama Scarf · ក្រមា", "6214", "p-krama-blue", "KRAMA-BLUE", "Blue", "", 4.0},
    {"p-fish-sauce", "Fish Sauce · ទឹកត្រី", "2103", "", "", "", "", 1.2},
    {"p-sarong", "Silk Sarong · សំពត់សូត្រ", "", "p-sarong-m", "SARONG-M", "", "M", 12.0},
    {"p-dried-mango", "Dried Mango · ស្វាយក្រៀម", "0804", "", "", "", "", 2.2},
    {"p-hoodie", "Hoodie · អាវក្រណាត់ក្រាស់", "6110", "p-hoodie-m", "HOODIE-M", "", "M", 15.0},
};

// Serves two purposes: the seed picks a status by order index modulo six, and the status route
// accepts only names found here. Reordering the entries changes which seeded orders get which
// status; a new entry also needs the modulo in seedOrderStore changed, and a place in the move
// table before any order can reach it.
const char *const kOrderStatuses[] = {"DRAFT", "APPROVED", "POSTED", "PARTIALLY_SHIPPED", "COMPLETED", "CANCELLED"};

// Everything the order and photo routes remember between requests. Orders are changed in place
// through the pointer findOrder returns, so the list must not grow or shrink while a handler holds
// one.
struct OrderStore {
    QList<QJsonObject> orders; // oldest first
    QString goneId;            // listed, but its detail answers 404
    // What a confirmed order holds back, by order id: stock row id and quantity.
    QMap<QString, QList<QPair<QString, int>>> reserved;
    // Keys have the form directory/number-filename, as built by the upload route.
    QMap<QString, QPair<QByteArray, QByteArray>> photos; // key -> content type, bytes
};

// The moves the service accepts, by the order's current status.
bool orderMoveAllowed(const QString &from, const QString &to)
{
    // COMPLETED and CANCELLED have no entry, so value() gives an empty list and nothing can follow
    // them. No list holds its own key, so repeating a move is refused: confirming an APPROVED
    // order answers 422 and leaves its stock alone.
    static const QMap<QString, QStringList> moves{
        {QStringLiteral("DRAFT"), {QStringLiteral("APPROVED"), QStringLiteral("CANCELLED")}},
        {QStringLiteral("APPROVED"),
         {QStringLiteral("POSTED"), QStringLiteral("PARTIALLY_SHIPPED"), QStringLiteral("COMPLETED"), QStringLiteral("CANCELLED")}},
        {QStringLiteral("POSTED"), {QStringLiteral("PARTIALLY_SHIPPED"), QStringLiteral("COMPLETED"), QStringLiteral("CANCELLED")}},
        {QStringLiteral("PARTIALLY_SHIPPED"), {QStringLiteral("COMPLETED"), QStringLiteral("CANCELLED")}},
    };
    return moves.value(from).contains(to);
}

// The statuses are lowered for the message, for example "An order in completed cannot be moved to
// approved".
FakeResponse orderMoveRefused(const QString &from, const QString &to)
{
    return FakeResponse::failure(422, QStringLiteral("An order in %1 cannot be moved to %2").arg(from.toLower(), to.toLower()));
}

// Photo keys the stand-in keeps are sent as its own paths.
QJsonObject orderOut(QJsonObject order)
{
    QJsonArray images;
    for (const QJsonValue &v : order.value(QStringLiteral("shipping_images")).toArray()) {
        const QString key = v.toString();
        // A key such as orders/1-a.jpg becomes /media/orders/1-a.jpg, which the orders media route
        // serves. Any other value is passed on as it stands.
        images.append(key.startsWith(QStringLiteral("orders/")) ? QString(QStringLiteral("/media/") + key) : key);
    }
    order.insert(QStringLiteral("shipping_images"), images);
    return order;
}

// Builds one order line entirely from the two indexes, so the seed is the same on every run.
QJsonObject orderLine(int orderIndex, int lineIndex)
{
    // Lines of one order take neighbouring products, and an order has at most three lines against
    // seven products, so no product repeats within an order. For orderIndex 2 and lineIndex 1 this
    // is (6 + 1) % 7 = 0, the first product, with a quantity of 1 + 3 % 3 = 1.
    const OrderProductSeed &p = kOrderProducts[(orderIndex * 3 + lineIndex) % std::size(kOrderProducts)];
    const int quantity = 1 + (orderIndex + lineIndex) % 3;
    // Product names contain Khmer text and must be read as UTF-8; the ids are plain ASCII, so
    // Latin-1 is enough for them.
    QJsonObject product{{QStringLiteral("_id"), QString::fromLatin1(p.id)}, {QStringLiteral("name"), QString::fromUtf8(p.name)}};
    if (*p.hsCode)
        product.insert(QStringLiteral("hs_code"), QString::fromLatin1(p.hsCode));
    // The line total is rounded to cents because the product of doubles can be slightly off: 1.2 *
    // 3 comes out just under 3.6. Ids count from one, so the first line of the first order is
    // line-1-1.
    QJsonObject line{{QStringLiteral("_id"), QStringLiteral("line-%1-%2").arg(orderIndex + 1).arg(lineIndex + 1)},
                     {QStringLiteral("product_id"), product},
                     {QStringLiteral("quantity"), quantity},
                     {QStringLiteral("quantity_shipped"), 0},
                     {QStringLiteral("unit_price"), p.price},
                     {QStringLiteral("total_price"), std::round(p.price * quantity * 100) / 100}};
    // A product without a variant gets no variant_id key at all; orderOpenLines then reads an
    // empty variant id for it.
    if (*p.variantId) {
        QJsonObject options;
        if (*p.colour)
            options.insert(QStringLiteral("color"), QString::fromUtf8(p.colour));
        if (*p.size)
            options.insert(QStringLiteral("size"), QString::fromUtf8(p.size));
        line.insert(QStringLiteral("variant_id"),
                    QJsonObject{{QStringLiteral("_id"), QString::fromLatin1(p.variantId)},
                                {QStringLiteral("sku"), QString::fromLatin1(p.variantSku)},
                                {QStringLiteral("options"), options}});
    }
    return line;
}

// Bakong KHQR, ABA, bank transfers and cash on delivery, in turn.
QString orderSeedMethod(int i)
{
    // Every third order is paid in advance, the others are cash on delivery. The same test on i
    // sets payment_status, is_cod and payment_proof in seedOrderStore, so the four must change
    // together.
    if (i % 3 != 0)
        return QStringLiteral("cod");
    static const char *paid[] = {"BAKONG_KHQR", "aba", "bank_transfer", "wing"};
    // Dividing by three first makes the prepaid orders step through the list one by one: i = 0, 3,
    // 6, 9 give entries 0 to 3, and 12 starts again at 0.
    return QString::fromLatin1(paid[(i / 3) % 4]);
}

// Builds the orders from the index alone, with fixed dates and no randomness. No reservations are
// seeded, not even for APPROVED orders; moveOrderStock makes up for that when such an order is
// completed.
std::shared_ptr<OrderStore> seedOrderStore()
{
    auto store = std::make_shared<OrderStore>();
    const QDateTime start(QDate(2026, 11, 20), QTime(8, 15), QTimeZone::utc());
    for (int i = 0; i < 60; ++i) {
        const OrderCustomerSeed &c = kOrderCustomers[i % std::size(kOrderCustomers)];
        QJsonArray lines;
        double total = 0;
        // One, two or three lines in turn.
        for (int l = 0; l < 1 + i % 3; ++l) {
            const QJsonObject line = orderLine(i, l);
            total += line.value(QStringLiteral("total_price")).toDouble();
            lines.append(line);
        }
        const double fee = i % 4 == 0 ? 0 : 1.5;
        // Rounded again after summing. For i = 1 the lines are 2 * 1.2 = 2.4 and 3 * 12 = 36, and
        // with the fee of 1.5 the order comes to 39.9.
        total = std::round((total + fee) * 100) / 100;
        // Orders are seven hours apart plus zero to forty minutes. The smallest gap, where i % 5
        // falls from 4 to 0, is still 6 h 20 min, so the creation times keep rising and the list
        // stays oldest first, as the list route relies on.
        const QDateTime created = start.addSecs(qint64(i) * 7 * 3600 + (i % 5) * 600);
        // In every fifth order, starting with i = 2, the recipient differs from the customer, so
        // the two names have to be handled separately.
        QJsonObject address{{QStringLiteral("recipient_name"), i % 5 == 2 ? QStringLiteral("Srey Mom") : QString::fromUtf8(c.name)},
                            {QStringLiteral("phone"), QString::fromLatin1(c.phone)},
                            {QStringLiteral("address_line1"), QString::fromUtf8(c.addressLine)},
                            {QStringLiteral("city"), QString::fromUtf8(c.province)},
                            {QStringLiteral("postal_code"), QStringLiteral("120%1").arg(i % 10)},
                            {QStringLiteral("country_code"), QStringLiteral("KH")}};
        if (*c.addressKh)
            address.insert(QStringLiteral("address_line_kh"), QString::fromUtf8(c.addressKh));
        // Numbers are padded with zeros: i = 0 gives so-0001 and ORD-2611001. Status, payment,
        // source and the rest cycle with different periods, which mixes the combinations.
        QJsonObject order{{QStringLiteral("_id"), QStringLiteral("so-%1").arg(i + 1, 4, 10, QLatin1Char('0'))},
                          {QStringLiteral("order_number"), QStringLiteral("ORD-2611%1").arg(i + 1, 3, 10, QLatin1Char('0'))},
                          {QStringLiteral("customer_id"), QStringLiteral("cust-%1").arg(i % std::size(kOrderCustomers) + 1)},
                          {QStringLiteral("customer_name"), QString::fromUtf8(c.name)},
                          {QStringLiteral("customer_phone"), QString::fromLatin1(c.phone)},
                          {QStringLiteral("store_id"), QStringLiteral("store-riverside")},
                          {QStringLiteral("sale_order_status"), QString::fromLatin1(kOrderStatuses[i % 6])},
                          {QStringLiteral("payment_status"), i % 3 == 0 ? QStringLiteral("PAID") : QStringLiteral("PENDING")},
                          {QStringLiteral("total_amount"), total},
                          {QStringLiteral("delivery_fee"), fee},
                          {QStringLiteral("is_cod"), i % 3 != 0},
                          {QStringLiteral("payment_method_type"), orderSeedMethod(i)},
                          {QStringLiteral("order_source"), QStringLiteral("marketplace")},
                          {QStringLiteral("shipping_address"), address},
                          {QStringLiteral("created_at"), created.toString(Qt::ISODate)},
                          {QStringLiteral("updated_at"), created.addSecs(1800).toString(Qt::ISODate)},
                          {QStringLiteral("lines"), lines},
                          {QStringLiteral("shipping_images"), QJsonArray{}}};
        // Same condition as the PAID status above, so a proof is present exactly on the orders
        // seeded as paid.
        if (i % 3 == 0) {
            QJsonObject proof{{QStringLiteral("paid_amount"), total},
                              {QStringLiteral("currency"), QStringLiteral("USD")},
                              {QStringLiteral("paid_at"), created.addSecs(300).toString(Qt::ISODate)},
                              {QStringLiteral("payment_method"), orderSeedMethod(i)}};
            // Half of the proofs carry no transaction id, so readers must cope with its absence.
            // For i = 6 the id is TX880222KH, from 880000 + 6 * 37.
            if (i % 2 == 0)
                proof.insert(QStringLiteral("transaction_id"), QStringLiteral("TX%1KH").arg(880000 + i * 37));
            order.insert(QStringLiteral("payment_proof"), proof);
        }
        // These are the orders with i % 6 == 3. Their index also divides by three, so they have a
        // single line, and that is the one changed here.
        if (QLatin1String(kOrderStatuses[i % 6]) == QLatin1String("PARTIALLY_SHIPPED")) {
            // One line half shipped, with its photo.
            QJsonArray shippedLines = lines;
            // Qt's JSON arrays hand out copies, so the line is taken out, changed and put back
            // with replace, and the array is then inserted into the order again.
            QJsonObject first = shippedLines.at(0).toObject();
            first.insert(QStringLiteral("quantity"), 4);
            // Leaves 4 - 2 = 2 pieces open, which is what orderOpenLines reports when the order is
            // later completed.
            first.insert(QStringLiteral("quantity_shipped"), 2);
            shippedLines.replace(0, first);
            order.insert(QStringLiteral("lines"), shippedLines);
            order.insert(QStringLiteral("fulfillment_status"), QStringLiteral("PARTIAL"));
        }
        // Replaces the whole address, dropping recipient, phone and the Latin line. The city is
        // kept because the province filter and the province counts read it.
        if (i == 7) // an address written in Khmer only
            order.insert(QStringLiteral("shipping_address"),
                         QJsonObject{{QStringLiteral("address_line_kh"), QStringLiteral("ផ្ទះលេខ ១២ ផ្លូវ ២៧១ សង្កាត់ទួលទំពូង ភ្នំពេញ")},
                                     {QStringLiteral("city"), address.value(QStringLiteral("city"))}});
        // Orders 2, 9, 16 and so on come from the web store instead.
        if (i % 7 == 1)
            order.insert(QStringLiteral("order_source"), QStringLiteral("web_store"));
        // The first fifteen were printed already; the other forty-five wait for their invoice.
        if (i < 15)
            order.insert(QStringLiteral("printed_at"), created.addSecs(3600).toString(Qt::ISODate));
        store->orders.append(order);
    }
    // This order is in the list like the others, and is i = 20, so it is POSTED and not printed.
    // The detail route is the one that checks goneId.
    store->goneId = QStringLiteral("so-0021");
    return store;
}

// Reads a path segment counted from the end: back = 0 for sale-orders/so-0003, back = 1 when an
// action follows, as in sale-orders/so-0003/confirm. A position outside the path gives an empty
// string, which matches no seeded order.
QString orderPathId(const FakeRequest &r, int back = 0)
{
    const QStringList parts = r.path.split(u'/');
    return QUrl::fromPercentEncoding(parts.value(parts.size() - 1 - back).toUtf8());
}

// A linear search that returns a pointer into the store, or null for an unknown id. Changes
// through the pointer are changes to the stored order.
QJsonObject *findOrder(OrderStore &store, const QString &id)
{
    for (QJsonObject &o : store.orders)
        if (o.value(QStringLiteral("_id")).toString() == id)
            return &o;
    return nullptr;
}

// The order's lines still to go out: product id, variant id and quantity.
QList<std::tuple<QString, QString, int>> orderOpenLines(const QJsonObject &order)
{
    QList<std::tuple<QString, QString, int>> out;
    for (const QJsonValue &value : order.value(QStringLiteral("lines")).toArray()) {
        const QJsonObject line = value.toObject();
        // A missing number reads as 0. Lines that are fully shipped give 0 and are left out, so
        // the result may be empty.
        const int open = line.value(QStringLiteral("quantity")).toInt() - line.value(QStringLiteral("quantity_shipped")).toInt();
        if (open > 0)
            out.append({line.value(QStringLiteral("product_id")).toObject().value(QStringLiteral("_id")).toString(),
                        line.value(QStringLiteral("variant_id")).toObject().value(QStringLiteral("_id")).toString(), open});
    }
    return out;
}

// The stock side of an order's move: a confirmed order holds its open lines back, a completed one
// takes them off the shelf (what it held back goes with them), a cancelled one gives them back.
void moveOrderStock(OrderStore &orders, StockStore &stock, QJsonObject &order, const QString &to)
{
    const QString id = order.value(QStringLiteral("_id")).toString();
    // Records only the lines for which the stock store returned a row id. The entry is written
    // even when nothing could be held, so contains() tells that reserving was already tried.
    const auto reserveAll = [&] {
        QList<QPair<QString, int>> held;
        for (const auto &[productId, variantId, quantity] : orderOpenLines(order))
            if (const QString row = stock.reserve(productId, variantId, quantity); !row.isEmpty())
                held.append({row, quantity});
        orders.reserved.insert(id, held);
    };
    // The check keeps a second reservation from overwriting the first, whose quantities could then
    // no longer be given back.
    if (to == u"APPROVED") {
        if (!orders.reserved.contains(id))
            reserveAll();
    } else if (to == u"COMPLETED") {
        // An order seeded as APPROVED, POSTED or PARTIALLY_SHIPPED has no entry yet, so its open
        // lines are reserved now and shipped straight after. This must come before the lines are
        // marked as shipped below, since afterwards orderOpenLines would find nothing.
        if (!orders.reserved.contains(id))
            reserveAll();
        // take() removes the entry while reading it, so the same quantities cannot be shipped or
        // released a second time.
        for (const auto &[row, quantity] : orders.reserved.take(id))
            stock.ship(row, quantity, order.value(QStringLiteral("order_number")).toString());
        QJsonArray lines = order.value(QStringLiteral("lines")).toArray();
        for (qsizetype i = 0; i < lines.size(); ++i) {
            QJsonObject line = lines[i].toObject();
            // Sets shipped equal to ordered on every line, which leaves no line open.
            line.insert(QStringLiteral("quantity_shipped"), line.value(QStringLiteral("quantity")));
            lines[i] = line;
        }
        order.insert(QStringLiteral("lines"), lines);
        order.insert(QStringLiteral("fulfillment_status"), QStringLiteral("FULFILLED"));
    } else if (to == u"CANCELLED") {
        // For an order that never reserved anything take() returns an empty list and the loop does
        // nothing.
        for (const auto &[row, quantity] : orders.reserved.take(id))
            stock.release(row, quantity);
    }
}

FakeResponse orderNotFound()
{
    return FakeResponse::failure(404, QStringLiteral("Sale order not found"));
}

// Each call seeds a fresh store. The handlers capture the shared pointer by value, so the store
// lives as long as any of them does.
void installOrderRoutes(zv::testing::FakeService &service)
{
    auto store = seedOrderStore();
    const auto stock = stockStoreOf(service);

    service.onHandler(QStringLiteral("GET"), QStringLiteral("sale-orders"), [store](const FakeRequest &r) {
        // Stored statuses are in capitals, so the query value is raised to match; an empty value
        // means no filter. All filters given must hold together.
        const QString status = r.queryValue(QStringLiteral("status")).toUpper();
        const QString number = r.queryValue(QStringLiteral("order_number"));
        const QString province = r.queryValue(QStringLiteral("shipping_province"));
        const bool unprinted = r.queryValue(QStringLiteral("unprinted")) == u"true";
        // Empty parts are skipped, so a missing parameter excludes nothing. Names are separated by
        // commas alone; spaces around them are not trimmed.
        const QStringList excluded = r.queryValue(QStringLiteral("exclude_statuses")).toUpper().split(u',', Qt::SkipEmptyParts);
        const bool ascending = r.queryValue(QStringLiteral("sort_order")) == u"asc";
        // A missing, malformed or negative page reads as page 1.
        const int page = std::max(1, r.queryValue(QStringLiteral("page")).toInt());
        // Without a limit the page has 20 orders. A given value is held between 1 and 200, and
        // text that is not a number reads as 0 and so becomes 1.
        const int limit = std::clamp(r.queryValue(QStringLiteral("limit")).isEmpty() ? 20 : r.queryValue(QStringLiteral("limit")).toInt(), 1, 200);
        QList<QJsonObject> kept;
        for (const QJsonObject &o : store->orders) {
            const QString s = o.value(QStringLiteral("sale_order_status")).toString();
            if (!status.isEmpty() && s != status)
                continue;
            if (excluded.contains(s))
                continue;
            // The number matches on any part of it, ignoring case, while the province below must
            // match the city exactly.
            if (!number.isEmpty() && !o.value(QStringLiteral("order_number")).toString().contains(number, Qt::CaseInsensitive))
                continue;
            if (!province.isEmpty() && o.value(QStringLiteral("shipping_address")).toObject().value(QStringLiteral("city")).toString() != province)
                continue;
            if (unprinted && o.contains(QStringLiteral("printed_at")))
                continue;
            kept.append(orderOut(o));
        }
        // The store is oldest first, so newest first is the default and needs the reversal. It has
        // to happen after filtering and before the page is cut out.
        if (!ascending)
            std::reverse(kept.begin(), kept.end());
        QJsonArray data;
        // Page 3 with a limit of 20 covers indexes 40 to 59. A page past the end skips the loop
        // and answers an empty list, still with the right totals.
        for (int i = (page - 1) * limit; i < std::min<int>(int(kept.size()), page * limit); ++i) {
            QJsonObject listed = kept[i];
            listed.remove(QStringLiteral("lines")); // the list carries no lines; the detail does
            data.append(listed);
        }
        // Counts all matching orders, not just this page. The page count rounds up: the 45
        // unprinted seeded orders with a limit of 20 give (45 + 19) / 20 = 3, and no matches give
        // 0.
        const int total = int(kept.size());
        return FakeResponse::body(200, QJsonObject{{QStringLiteral("success"), true},
                                                   {QStringLiteral("data"), data},
                                                   {QStringLiteral("meta"),
                                                    QJsonObject{{QStringLiteral("page"), page},
                                                                {QStringLiteral("limit"), limit},
                                                                {QStringLiteral("total"), total},
                                                                {QStringLiteral("total_pages"), (total + limit - 1) / limit}}}});
    });

    service.onHandler(QStringLiteral("GET"), QStringLiteral("sale-orders/*"), [store](const FakeRequest &r) {
        const QString id = orderPathId(r);
        QJsonObject *order = findOrder(*store, id);
        // The order that is gone is still in the store, so it needs its own test besides the null
        // check.
        if (!order || id == store->goneId)
            return orderNotFound();
        return FakeResponse::ok(orderOut(*order));
    });

    service.onHandler(QStringLiteral("GET"), QStringLiteral("sale-orders/shipping-provinces"), [store](const FakeRequest &) {
        // The map keeps its keys sorted, so provinces come out in name order. Each of the twelve
        // customers has five orders, so a province with three customers counts 15.
        QMap<QString, int> counts;
        for (const QJsonObject &o : store->orders)
            ++counts[o.value(QStringLiteral("shipping_address")).toObject().value(QStringLiteral("city")).toString()];
        QJsonArray data;
        for (auto it = counts.begin(); it != counts.end(); ++it)
            data.append(QJsonObject{{QStringLiteral("province"), it.key()}, {QStringLiteral("count"), it.value()}});
        return FakeResponse::ok(data);
    });

    service.onHandler(QStringLiteral("POST"), QStringLiteral("sale-orders/mark-printed"), [store](const FakeRequest &r) {
        // Taken once, so all orders of one request get the same print time.
        const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
        int marked = 0;
        // Unknown ids are skipped and not counted. An order printed before gets the new time and
        // does count.
        for (const QJsonValue &id : r.jsonObject().value(QStringLiteral("order_ids")).toArray())
            if (QJsonObject *order = findOrder(*store, id.toString())) {
                order->insert(QStringLiteral("printed_at"), now);
                ++marked;
            }
        return FakeResponse::ok(QJsonObject{{QStringLiteral("marked"), marked}});
    });

    service.onHandler(QStringLiteral("PATCH"), QStringLiteral("sale-orders/*/confirm"), [store, stock](const FakeRequest &r) {
        // The action is the last path segment, so the id is one further back.
        QJsonObject *order = findOrder(*store, orderPathId(r, 1));
        if (!order)
            return orderNotFound();
        const QString from = order->value(QStringLiteral("sale_order_status")).toString();
        // Checked before anything is written, so a refused move changes neither the order nor the
        // stock.
        if (!orderMoveAllowed(from, QStringLiteral("APPROVED")))
            return orderMoveRefused(from, QStringLiteral("APPROVED"));
        order->insert(QStringLiteral("sale_order_status"), QStringLiteral("APPROVED"));
        moveOrderStock(*store, *stock, *order, QStringLiteral("APPROVED"));
        return FakeResponse::ok(*order);
    });

    service.onHandler(QStringLiteral("PATCH"), QStringLiteral("sale-orders/*/status"), [store, stock](const FakeRequest &r) {
        QJsonObject *order = findOrder(*store, orderPathId(r, 1));
        if (!order)
            return orderNotFound();
        const QJsonObject body = r.jsonObject();
        const QString status = body.value(QStringLiteral("status")).toString().toUpper();
        // An unknown name is refused here with its own message; a known status that does not fit
        // the current one gets the message of orderMoveRefused below.
        if (!std::any_of(std::begin(kOrderStatuses), std::end(kOrderStatuses), [&](const char *s) { return status == QLatin1String(s); }))
            return FakeResponse::failure(422, QStringLiteral("Unknown order status"));
        const QString from = order->value(QStringLiteral("sale_order_status")).toString();
        if (!orderMoveAllowed(from, status))
            return orderMoveRefused(from, status);
        order->insert(QStringLiteral("sale_order_status"), status);
        // On COMPLETED this also rewrites the order's lines and fulfillment status through the
        // same reference, so the answer below already shows them.
        moveOrderStock(*store, *stock, *order, status);
        // The given list replaces the stored one as a whole. Without the key in the body the
        // existing images stay.
        if (body.contains(QStringLiteral("shipping_images")))
            order->insert(QStringLiteral("shipping_images"), body.value(QStringLiteral("shipping_images")));
        return FakeResponse::ok(*order);
    });

    service.onHandler(QStringLiteral("POST"), QStringLiteral("sale-orders/*/cancel"), [store, stock](const FakeRequest &r) {
        QJsonObject *order = findOrder(*store, orderPathId(r, 1));
        if (!order)
            return orderNotFound();
        const QString from = order->value(QStringLiteral("sale_order_status")).toString();
        if (!orderMoveAllowed(from, QStringLiteral("CANCELLED")))
            return orderMoveRefused(from, QStringLiteral("CANCELLED"));
        order->insert(QStringLiteral("sale_order_status"), QStringLiteral("CANCELLED"));
        moveOrderStock(*store, *stock, *order, QStringLiteral("CANCELLED"));
        // When the body has no reason, value() is Undefined, and inserting that into a QJsonObject
        // leaves the order without the key.
        order->insert(QStringLiteral("cancel_reason"), r.jsonObject().value(QStringLiteral("reason")));
        return FakeResponse::ok(*order);
    });

    // Shared through a pointer because the handler's own captures are constant; the number grows
    // across requests.
    auto uploads = std::make_shared<int>(0);
    service.onHandler(QStringLiteral("POST"), QStringLiteral("upload/single"), [uploads, store](const FakeRequest &r) {
        QString directory = QStringLiteral("misc");
        QString fileName = QStringLiteral("file");
        QByteArray bytes;
        QByteArray type = "application/octet-stream";
        // Parts may come in any order, and a missing name or content type keeps the defaults set
        // above.
        for (const auto &part : r.parts) {
            if (part.name == u"directory") {
                directory = QString::fromUtf8(part.data);
            } else if (part.name == u"file") {
                if (!part.fileName.isEmpty())
                    fileName = part.fileName;
                bytes = part.data;
                if (!part.contentType.isEmpty())
                    type = part.contentType;
            }
        }
        // The running number keeps two uploads of the same file apart: a.jpg sent twice to orders
        // as the first two uploads gives orders/1-a.jpg and orders/2-a.jpg.
        const QString key = QStringLiteral("%1/%2-%3").arg(directory).arg(++*uploads).arg(fileName);
        store->photos.insert(key, {type, bytes});
        QJsonObject answer{{QStringLiteral("s3_key"), key}, {QStringLiteral("url"), QString(QStringLiteral("/media/") + key)}};
        // The spin wheel's pictures are shown straight from their full address.
        if (directory == u"spin")
            answer.insert(QStringLiteral("cdn_url"),
                          QString(QStringLiteral("/media/") + QString::fromUtf8(QUrl::toPercentEncoding(key, "/"))));
        return FakeResponse::ok(answer);
    });

    // One handler for the media routes below. The directory is part of the key, so a further
    // upload directory needs a route of its own but no new handler.
    const auto servePhoto = [store](const FakeRequest &r) {
        // Section 2 onwards drops the empty part before the first slash and "media", so
        // /media/orders/1-a.jpg gives the key orders/1-a.jpg. Decoding undoes the percent encoding
        // that cdn_url puts on the key.
        const QString key = QUrl::fromPercentEncoding(r.path.section(u'/', 2).toUtf8());
        const auto it = store->photos.constFind(key);
        if (it == store->photos.constEnd())
            return FakeResponse::failure(404, QStringLiteral("No such photo"));
        FakeResponse answer;
        answer.status = 200;
        // The answer is the photo's raw bytes with the content type stored at upload, so it
        // carries no JSON value.
        answer.json = QJsonValue(QJsonValue::Undefined);
        answer.contentType = it->first;
        answer.raw = it->second;
        return answer;
    };
    service.onHandler(QStringLiteral("GET"), QStringLiteral("/media/orders/**"), servePhoto);
    service.onHandler(QStringLiteral("GET"), QStringLiteral("/media/spin/**"), servePhoto);
    // The announcements' pictures are kept with the other uploads.
    service.onHandler(QStringLiteral("GET"), QStringLiteral("/media/notifications/**"), servePhoto);
}

// Ties the area's name to installOrderRoutes, which nothing else here calls.
const RouteArea kOrderArea{"orders", installOrderRoutes};

} // namespace

} // namespace zv::standin
