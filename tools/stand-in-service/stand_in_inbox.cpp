// The seller's notification inbox: a few dozen seeded entries of every kind, newest first, whose
// read marks stick while the stand-in runs.
#include "stand_in_catalogue.h"
#include "stand_in_permission_gate.h"
#include "stand_in_routes.h"

#include "support/fake_service.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QTimeZone>
#include <QUrl>

#include <algorithm>
#include <memory>

namespace zv::standin {

namespace {

using zv::testing::FakeRequest;
using zv::testing::FakeResponse;

// Each value stands for one key of the unread-count answer. A new one needs a name in counterOf
// and a zero in that handler's starting object.
enum class Counter { order, promo, system };

struct Seed {
    const char *type;
    Counter counter;
    const char *title;
    const char *message;
    const char *screen; // empty: no target
    // Age when seedInbox runs. Rows have to stay in ascending order of this, because the list is
    // served in table order and never sorted.
    int minutesAgo;
    bool read;
};

// Minutes: 60 an hour, 1440 a day.
const Seed kSeeds[] = {
    {"new_order_seller", Counter::order, "New order #ZV-10482", "Sokha Chan ordered 3 items for $24.50.", "orders", 2, false},
    {"pos_sale_completed", Counter::order, "Sale completed", "Receipt for yesterday's sale is ready to reprint.", "pos_sale_detail", 9, false},
    {"low_stock", Counter::system, "ស្តុកជិតអស់", "ទឹកដោះគោ Dutch Mill នៅសល់តែ 4 ដប។", "stock_in", 25, false},
    {"order_paid", Counter::order, "Order #ZV-10479 paid", "Payment by ABA QR was confirmed.", "order_detail", 48, false},
    {"promo", Counter::promo, "Weekend flash sale", "Boost your listings: 15% off featured slots until Sunday.", "", 75, false},
    {"payment_received", Counter::system, "Payout received", "$312.40 reached your bank account.", "", 130, false},
    {"new_order_seller", Counter::order, "ការបញ្ជាទិញថ្មី #ZV-10477", "វណ្ណា ស៊ុន បានបញ្ជាទិញ 2 មុខ។", "orders", 190, false},
    {"product_review", Counter::system, "New 5-star review", "\"Fresh and well packed\" on Kampot Pepper 100g.", "", 260, false},
    {"wallet_topup", Counter::system, "Wallet topped up", "Your seller wallet was credited with 500 coins.", "", 340, true},
    {"account_verified", Counter::system, "គណនីបានផ្ទៀងផ្ទាត់", "ហាងរបស់អ្នកត្រូវបានផ្ទៀងផ្ទាត់ដោយជោគជ័យ។", "", 420, true},
    {"restock_alert", Counter::system, "Restock reminder", "Angkor Beer 330ml is out of stock at the main warehouse.", "stock_in", 600, false},
    {"coupon_expiring", Counter::promo, "Coupon expiring soon", "Your NEWSHOP10 coupon ends tomorrow.", "", 720, true},
    {"order_completed_seller", Counter::order, "Order #ZV-10460 delivered", "The customer confirmed delivery.", "orders", 900, true},
    {"general", Counter::system, "Scheduled maintenance", "The marketplace will be read-only on Sunday 02:00-03:00.", "", 1300, false},
    {"new_product_from_followed_store", Counter::promo, "ផលិតផលថ្មីពីហាងដែលអ្នកតាមដាន", "មានផលិតផលថ្មីចំនួន 6 នៅហាង Phnom Penh Fresh។", "", 1500, true},
    {"product_approved", Counter::system, "Listing approved", "Palm Sugar 500g is now visible on the marketplace.", "", 1700, false},
    {"pos_sale_completed", Counter::order, "ការលក់បានបញ្ចប់", "វិក្កយបត្រនៃការលក់ម្សិលមិញរួចរាល់។", "pos_sale_detail", 2000, true},
    {"payment_failed", Counter::system, "Payment failed", "A card payment for order #ZV-10455 was declined.", "", 2300, false},
    {"order_cancelled", Counter::order, "Order #ZV-10451 cancelled", "The customer cancelled before dispatch.", "orders", 2900, true},
    {"flash_sale_starting", Counter::promo, "Flash sale starts in 1 hour", "Prepare stock for the 11.11 campaign.", "", 3400, false},
    {"ecommerce_product_rejected", Counter::system, "Listing needs changes", "Add a clearer photo to Rice Crackers 200g.", "", 4100, false},
    {"low_stock", Counter::system, "Low stock", "Coca-Cola 1.5L: 6 bottles left.", "stock_in", 4800, true},
    {"account_security", Counter::system, "New sign-in", "Your account signed in from a new device in Siem Reap.", "", 5600, true},
    {"new_order_seller", Counter::order, "New order #ZV-10440", "Bopha Lim ordered 1 item for $8.00.", "orders", 7200, true},
    {"wallet_withdrawal", Counter::system, "ការដកប្រាក់បានអនុម័ត", "ការដកប្រាក់ $150.00 ត្រូវបានអនុម័ត។", "", 8640, true},
    {"review_reply", Counter::system, "Customer replied to your answer", "\"Thanks, will order again!\"", "", 10080, true},
    {"promo", Counter::promo, "ប្រូម៉ូសិនថ្ងៃបុណ្យ", "បញ្ចុះតម្លៃ 20% សម្រាប់ការផ្សាយពាណិជ្ជកម្មក្នុងសប្តាហ៍នេះ។", "", 14400, true},
    {"general", Counter::system, "", "Welcome to the seller console.", "home", 20160, true},
    {"order_refunded", Counter::order, "Order #ZV-10402 refunded", "$12.75 was returned to the customer.", "orders", 30240, true},
    {"payment_received", Counter::system, "ប្រាក់បានទទួល", "$98.20 បានចូលគណនីធនាគាររបស់អ្នក។", "", 43200, true},
    {"product_out_of_stock", Counter::system, "Out of stock", "Jasmine Rice 5kg sold out.", "stock_in", 64800, true},
    {"new_product", Counter::promo, "New arrivals near you", "See what other stores in Phnom Penh launched.", "", 129600, true},
    {"general", Counter::system, "Terms updated", "Read the updated seller terms.", "", 302400, true},
    {"order_shipped", Counter::order, "Order #ZV-10310 shipped", "Handed to the courier.", "orders", 525600, true},
};

struct Inbox {
    QList<QJsonObject> entries; // newest first

    // Returns a pointer into the list, so a change made through it changes the stored entry. It
    // holds only while entries itself is not altered, and is null for an unknown id.
    QJsonObject *find(const QString &id)
    {
        for (QJsonObject &entry : entries) {
            if (entry.value(QStringLiteral("_id")).toString() == id)
                return &entry;
        }
        return nullptr;
    }
};

// The seeded sale of yesterday that the sale detail page can open.
QJsonObject seededSaleTarget(int n)
{
    // Yesterday is taken in Phnom Penh time. At 20:00 UTC it is already 03:00 on the next day
    // there, so yesterday is then the current UTC date.
    const QDate day = QDateTime::currentDateTime().toTimeZone(QTimeZone(QByteArrayLiteral("Asia/Phnom_Penh"))).date().addDays(-1);
    const QString stamp = day.toString(QStringLiteral("yyyyMMdd"));
    // The sale id is 3 + 8 + 13 = 24 characters: the prefix, the day and n padded with zeros. The
    // receipt drops the century and counts from one, so n = 0 with stamp 20300102 gives
    // R300102-001. Both must match the sale that the detail page looks up.
    return QJsonObject{{QStringLiteral("screen"), QStringLiteral("pos_sale_detail")},
                       {QStringLiteral("sale_id"), QStringLiteral("65e%1%2").arg(stamp).arg(n, 13, 10, QLatin1Char('0'))},
                       {QStringLiteral("receipt_number"),
                        QStringLiteral("R%1-%2").arg(stamp.mid(2)).arg(n + 1, 3, 10, QLatin1Char('0'))}};
}

// The result is used as a key in the unread counts, so these strings must equal the keys there.
// system leaves the switch to reach the final return, which gives every path a value.
QString counterOf(Counter counter)
{
    switch (counter) {
    case Counter::order: return QStringLiteral("order");
    case Counter::promo: return QStringLiteral("promo");
    case Counter::system: break;
    }
    return QStringLiteral("system");
}

std::shared_ptr<Inbox> seedInbox()
{
    auto inbox = std::make_shared<Inbox>();
    // Read once, so the ages of all entries are measured from the same instant.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    int n = 0;
    // Counts sale entries apart from n, so the two of them get targets 0 and 1 wherever they stand
    // in the table.
    int sales = 0;
    for (const Seed &seed : kSeeds) {
        // 525600 minutes become -31536000 seconds, which is 365 days back.
        const QDateTime created = now.addSecs(-qint64(seed.minutesAgo) * 60);
        const QString screen = QString::fromUtf8(seed.screen);
        QJsonObject data;
        if (screen == u"pos_sale_detail") {
            data = seededSaleTarget(sales++);
        } else if (screen == u"stock_in") {
            // The product is picked by row position, so the target is one the catalogue really
            // has, though it need not be the one named in the message. With 8 products, row 10
            // takes index 2. An empty catalogue gets a fixed id, which also avoids a remainder by
            // zero.
            const QJsonArray &products = seededPosProducts();
            const QJsonValue productId = products.isEmpty() ? QJsonValue(QStringLiteral("p-iced-coffee"))
                                                            : products.at(n % products.size()).toObject().value(QStringLiteral("_id"));
            data = QJsonObject{{QStringLiteral("screen"), screen}, {QStringLiteral("product_id"), productId}};
        } else if (!screen.isEmpty()) {
            data = QJsonObject{{QStringLiteral("screen"), screen}};
        }
        // The id is 10 + 14 = 24 characters and depends on the row's position, so it is the same
        // in every run, but a row inserted higher up shifts the ids below it. read_at is five
        // minutes after creation; a read row younger than that would get a time in the future.
        QJsonObject entry{{QStringLiteral("_id"), QStringLiteral("6701c0ffee%1").arg(n + 1, 14, 10, QLatin1Char('0'))},
                          {QStringLiteral("type"), QString::fromUtf8(seed.type)},
                          {QStringLiteral("title"), QString::fromUtf8(seed.title)},
                          {QStringLiteral("message"), QString::fromUtf8(seed.message)},
                          {QStringLiteral("read"), seed.read},
                          {QStringLiteral("read_at"), seed.read ? QJsonValue(created.addSecs(300).toString(Qt::ISODate)) : QJsonValue()},
                          {QStringLiteral("created_at"), created.toString(Qt::ISODate)},
                          {QStringLiteral("counter"), counterOf(seed.counter)}};
        // An entry without a target has no data key at all, rather than an empty object.
        if (!data.isEmpty())
            entry.insert(QStringLiteral("data"), data);
        inbox->entries.append(entry);
        ++n;
    }
    return inbox;
}

// The entry as the service lists it, without the stand-in's own bookkeeping.
QJsonObject listed(QJsonObject entry)
{
    // The parameter is a copy, so the stored entry keeps its counter, which the unread-count
    // handler still needs.
    entry.remove(QStringLiteral("counter"));
    return entry;
}

// An entry that is already read is left alone, so read_at keeps the time of the first reading
// however often it is marked.
void markRead(QJsonObject &entry)
{
    if (entry.value(QStringLiteral("read")).toBool())
        return;
    entry.insert(QStringLiteral("read"), true);
    entry.insert(QStringLiteral("read_at"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
}

void installInboxRoutes(zv::testing::FakeService &service)
{
    // The four handlers share this one inbox and keep it alive through their captures. Read marks
    // belong to the entry and not to the caller, so an entry marked by one request is read for
    // everyone who may see it.
    auto inbox = seedInbox();
    const QString get = QStringLiteral("GET"), put = QStringLiteral("PUT");

    service.onHandler(get, QStringLiteral("notifications"), [inbox](const FakeRequest &request) {
        // toInt() gives 0 for missing or non-numeric text, which becomes page 1, as do negative
        // pages.
        const int page = std::max(1, request.queryValue(QStringLiteral("page")).toInt());
        int limit = request.queryValue(QStringLiteral("limit")).toInt();
        // Zero, negative or unreadable limits become 20, and larger ones stop at 100. The limit is
        // thus at least 1, which the division for total_pages relies on.
        limit = limit > 0 ? std::min(limit, 100) : 20;
        const QString isRead = request.queryValue(QStringLiteral("is_read"));
        QList<QJsonObject> matching;
        int unread = 0;
        for (const QJsonObject &entry : inbox->entries) {
            // Filtering comes before any counting, so neither the total nor the unread count
            // reveals entries the caller may not read.
            if (!mayReadNotification(request, entry.value(QStringLiteral("type")).toString()))
                continue;
            const bool read = entry.value(QStringLiteral("read")).toBool();
            // Counted before the is_read filter, so unread_count covers all the caller may read,
            // whatever filter or page was asked for.
            unread += read ? 0 : 1;
            // An empty is_read keeps both kinds and "true" keeps read entries; any other text is
            // taken as a request for unread ones.
            if (isRead.isEmpty() || (isRead == u"true") == read)
                matching.append(entry);
        }
        QJsonArray slice;
        // Page 2 with a limit of 20 covers indexes 20 to 39. The cast comes before the
        // multiplication so that, with a 64-bit qsizetype, a huge page number does not overflow. A
        // page past the end gives an empty list with meta still filled in.
        for (qsizetype i = qsizetype(page - 1) * limit; i < matching.size() && i < qsizetype(page) * limit; ++i)
            slice.append(listed(matching.at(i)));
        const int total = int(matching.size());
        // total counts the entries left after the is_read filter. Pages are rounded up: 34 entries
        // at 20 a page give (34 + 19) / 20 = 2, and no entries give 0.
        const QJsonObject meta{{QStringLiteral("page"), page},
                               {QStringLiteral("limit"), limit},
                               {QStringLiteral("total"), total},
                               {QStringLiteral("total_pages"), (total + limit - 1) / limit}};
        return FakeResponse::ok(QJsonObject{{QStringLiteral("data"), slice},
                                            {QStringLiteral("meta"), meta},
                                            {QStringLiteral("unread_count"), unread}});
    });
    service.onHandler(get, QStringLiteral("notifications/unread-count"), [inbox](const FakeRequest &request) {
        // Starting from zeros means all four keys are sent even when a group has nothing unread.
        QJsonObject counts{{QStringLiteral("total"), 0}, {QStringLiteral("order"), 0}, {QStringLiteral("promo"), 0},
                           {QStringLiteral("system"), 0}};
        for (const QJsonObject &entry : inbox->entries) {
            if (entry.value(QStringLiteral("read")).toBool()
                || !mayReadNotification(request, entry.value(QStringLiteral("type")).toString()))
                continue;
            const QString counter = entry.value(QStringLiteral("counter")).toString();
            counts.insert(QStringLiteral("total"), counts.value(QStringLiteral("total")).toInt() + 1);
            // Each entry adds one to total and one to its own group, so total stays the sum of the
            // other three.
            counts.insert(counter, counts.value(counter).toInt() + 1);
        }
        return FakeResponse::ok(counts);
    });
    service.onHandler(put, QStringLiteral("notifications/*/read"), [inbox](const FakeRequest &request) {
        // In notifications/<id>/read the id is section 1. Splitting before decoding keeps an
        // encoded slash within the id instead of letting it shift the sections.
        const QString id = QUrl::fromPercentEncoding(request.path.section(u'/', 1, 1).toUtf8());
        QJsonObject *entry = inbox->find(id);
        // An entry the caller may not read gets the same 404 as an unknown id. The null test has
        // to come first, since the permission test reads the entry's type.
        if (!entry || !mayReadNotification(request, entry->value(QStringLiteral("type")).toString()))
            return FakeResponse::failure(404, QStringLiteral("Notification not found"));
        markRead(*entry);
        return FakeResponse::ok(listed(*entry));
    });
    service.onHandler(put, QStringLiteral("notifications/read-all"), [inbox](const FakeRequest &request) {
        int changed = 0;
        for (QJsonObject &entry : inbox->entries) {
            // Entries outside the caller's permissions stay unread for those who may see them.
            if (!mayReadNotification(request, entry.value(QStringLiteral("type")).toString()))
                continue;
            // Has to run before markRead, which sets the flag tested here; the other way round,
            // modified would always be 0. A second call straight after the first answers 0, as
            // nothing is left to change.
            changed += entry.value(QStringLiteral("read")).toBool() ? 0 : 1;
            markRead(entry);
        }
        return FakeResponse::ok(QJsonObject{{QStringLiteral("modified"), changed}});
    });
}

} // namespace

const RouteArea inboxArea{"inbox", installInboxRoutes};

} // namespace zv::standin
