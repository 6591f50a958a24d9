// The store's brands: about two dozen verified brands of every status, two unverified ones the
// console never lists, and the brands the user creates; uploaded logos are served back.
#include "stand_in_routes.h"

#include "stand_in_accounts.h"
#include "stand_in_products.h"

#include "support/fake_service.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>

#include <optional>
#include <QMap>
#include <QTimeZone>
#include <QUrlQuery>

#include <algorithm>
#include <memory>

namespace zv::standin {

namespace {

using zv::testing::FakeRequest;
using zv::testing::FakeResponse;

// One row of the built-in table. Texts that are absent are empty strings, not null pointers,
// because seedBrandStore dereferences description and logoColour to test their first character.
// Names and descriptions are read as UTF-8; status, verification and colour are read as Latin-1,
// so those three must stay plain ASCII words or codes.
struct BrandSeed {
    const char *name;
    const char *description; // empty: none
    const char *status;
    const char *verification;
    const char *logoColour; // empty: no logo
    int productCount;
};

// A row's position counts: it gives the brand its id, its sort_order and its age. Row 1 becomes
// the id ending in 00001 and is the newest, row 27 ends in 00027 and is the oldest. Putting a row
// in the middle therefore renumbers every row after it, and anything that names those ids must
// follow.
const BrandSeed kBrandSeeds[] = {
    {"Mekong Mills", "Rice, flour and noodles milled in Kandal.", "active", "verified", "#1565C0", 12},
    {"ផ្កាឈូក", "សាប៊ូ និងទឹកអប់ធម្មជាតិ", "active", "verified", "#D81B60", 7},
    {"Angkor Lights", "LED lamps and chargers.", "active", "verified", "#F9A825", 4},
    {"Kampot Pepper Co.", "Red, black and white pepper from Kampot.", "active", "verified", "#2E7D32", 9},
    {"ទឹកដោះគោភ្នំ", "", "active", "verified", "", 3},
    {"Tonle Sap Foods", "Dried fish and prahok.", "active", "verified", "#00695C", 6},
    {"Phnom Penh Fresh", "", "active", "verified", "#6A1B9A", 15},
    {"Golden Lotus Tea", "Jasmine and lotus teas.", "inactive", "verified", "#BF360C", 0},
    {"នំបុ័ងសុខា", "នំបុ័ងដុតរាល់ព្រឹក", "active", "verified", "", 2},
    {"Siem Reap Crafts", "Handwoven scarves and baskets.", "pending", "verified", "#4E342E", 0},
    {"Bokor Coffee", "Highland arabica, roasted weekly.", "active", "verified", "#5D4037", 8},
    {"Royal Palm Sugar", "", "active", "verified", "#E65100", 5},
    {"ស្រាបៀរកម្ពុជា", "", "inactive", "verified", "", 1},
    {"Kep Crab House", "Frozen crab and seafood sauces.", "active", "verified", "#0277BD", 3},
    {"Battambang Rice", "Jasmine rice from the north-west.", "active", "verified", "#558B2F", 11},
    {"Apsara Cosmetics", "", "pending", "verified", "#AD1457", 0},
    {"Kratie River Fish", "", "inactive", "verified", "", 0},
    {"ម្ទេសកំពត", "ម្ទេសស្រស់ និងម្ទេសក្រៀម", "active", "verified", "#C62828", 4},
    {"Mondulkiri Honey", "Wild forest honey.", "active", "verified", "#FF8F00", 2},
    {"Sihanouk Surf", "Beachwear and sandals.", "pending", "verified", "", 0},
    {"Preah Vihear Silk", "", "active", "verified", "#7B1FA2", 6},
    {"Takeo Pottery", "Clay pots and stoves.", "active", "verified", "#795548", 1},
    {"Koh Kong Coconut", "", "active", "verified", "#33691E", 3},
    {"ឈូកស", "", "inactive", "verified", "#0097A7", 0},
    {"Pursat Marble", "Carved stone and marble.", "active", "verified", "", 0},
    {"Unlisted Trading", "", "active", "unverified", "", 0},
    {"Restricted Imports", "", "active", "restricted", "", 0},
};

// Owner of every seeded brand. The create route also hands it to signedInStoreId as the second
// argument. Name clashes are looked for only among brands with an equal store_id, so this value
// decides which new names collide with the seeded ones.
const QString kBrandStoreId = QStringLiteral("65a000000000000000000001"); // the demo seller's Riverside store

// An image with the content type it is served under. The logo route copies both into its answer
// unchanged, so the type has to be right when the logo is stored.
struct BrandLogo {
    QByteArray contentType;
    QByteArray bytes;
};

// The state shared by all brand routes and by embedBrand. Each route handler holds it through a
// shared_ptr, so a change made by one request is seen by the next.
struct BrandStore {
    QList<QJsonObject> brands; // newest first
    // Keyed by brand id, one logo per brand; storing a second one replaces the first.
    QMap<QString, BrandLogo> logos;
    // Raised before each use, so the first number handed out is 1001. New brand ids and the
    // addresses of replaced logos draw from the same counter, which leaves gaps in the ids but
    // never gives a number twice.
    int nextId = 1000;
};

// Draws a rounded square in the seed's colour with the first letter of its name on top. The letter
// goes into the SVG as it is, so a seed name that has a logo must not begin with a character that
// XML reserves, such as an ampersand.
QByteArray brandSeedLogo(const BrandSeed &seed)
{
    // Takes one UTF-16 unit. That is a whole character for the Latin and Khmer names here, though
    // a Khmer consonant loses the vowel signs that follow it.
    const QString initial = QString::fromUtf8(seed.name).left(1);
    return QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' width='128' height='128'>"
                          "<rect width='128' height='128' rx='24' fill='%1'/>"
                          "<text x='64' y='84' font-size='60' font-family='sans-serif' text-anchor='middle' "
                          "fill='white'>%2</text></svg>")
        .arg(QString::fromLatin1(seed.logoColour), initial)
        .toUtf8();
}

QString brandNow()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

// Turns the seed table into the JSON objects the routes answer with, so that listing needs no
// conversion later. Optional texts are left out as keys instead of being stored empty.
std::shared_ptr<BrandStore> seedBrandStore()
{
    auto store = std::make_shared<BrandStore>();
    const QDateTime base = QDateTime(QDate(2026, 11, 30), QTime(9, 0), QTimeZone::utc());
    int n = 0;
    for (const BrandSeed &seed : kBrandSeeds) {
        // The increment happens here, once per row, and the lines below reuse the same n. The
        // number is padded to five digits. Seeded ids start with 67d0 and created ones with 67d1,
        // so the two series cannot meet.
        const QString id = QStringLiteral("67d0000000000000000%1").arg(++n, 5, 10, QLatin1Char('0'));
        // Each row is dated one day before the row above it: row 1 gets 2026-11-29T09:00:00Z, row
        // 2 gets 2026-11-28T09:00:00Z. The fixed base date keeps the seeded dates the same on
        // every run, and the table order agrees with newest first.
        QJsonObject brand{{QStringLiteral("_id"), id},
                          {QStringLiteral("name"), QString::fromUtf8(seed.name)},
                          {QStringLiteral("store_id"), kBrandStoreId},
                          {QStringLiteral("verification_status"), QString::fromLatin1(seed.verification)},
                          {QStringLiteral("status"), QString::fromLatin1(seed.status)},
                          {QStringLiteral("category_ids"), QJsonArray{}},
                          {QStringLiteral("product_count"), seed.productCount},
                          {QStringLiteral("store_count"), 1},
                          {QStringLiteral("sort_order"), n},
                          {QStringLiteral("created_at"), base.addDays(-n).toString(Qt::ISODate)},
                          {QStringLiteral("updated_at"), base.addDays(-n).toString(Qt::ISODate)}};
        if (*seed.description)
            brand.insert(QStringLiteral("description"), QString::fromUtf8(seed.description));
        if (*seed.logoColour) {
            // The logo and its logo_url are stored together; a brand without a colour gets
            // neither, and its logo address answers 404.
            store->logos.insert(id, BrandLogo{"image/svg+xml", brandSeedLogo(seed)});
            brand.insert(QStringLiteral("logo_url"), QString(QStringLiteral("/media/brands/") + id + QStringLiteral("/logo.svg")));
        }
        store->brands.append(brand);
    }
    return store;
}

// The text fields of a JSON body or of a multipart form; a form's "logo" part is kept as the logo.
QJsonObject brandFieldsOf(const FakeRequest &r, std::optional<BrandLogo> *logo)
{
    // A request without parts is taken as JSON. In a form every value arrives as a string, and if
    // a field is repeated the last one wins. The logo argument is written only when a logo part
    // exists, so the caller's empty optional keeps meaning that none was sent.
    if (r.parts.isEmpty())
        return r.jsonObject();
    QJsonObject out;
    for (const auto &part : r.parts) {
        if (part.name == QLatin1String("logo"))
            *logo = BrandLogo{part.contentType.isEmpty() ? QByteArray("application/octet-stream") : part.contentType, part.data};
        else
            out.insert(part.name, QString::fromUtf8(part.data));
    }
    return out;
}

FakeResponse brandRefusal(int status, const QString &message)
{
    return FakeResponse::failure(status, message);
}

// A name another brand of the same store already has, letter case aside: the service refuses it.
std::optional<QString> brandNameTaken(const BrandStore &store, const QString &name, const QString &id, const QString &storeId)
{
    for (const QJsonObject &b : store.brands) {
        if (b.value(QStringLiteral("_id")).toString() == id || b.value(QStringLiteral("store_id")).toString() != storeId)
            continue;
        if (b.value(QStringLiteral("name")).toString().trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return QStringLiteral("A brand named \"%1\" already exists").arg(name);
    }
    return std::nullopt;
}

// One brand store per service, so the products' answers can embed the brand a save names.
std::shared_ptr<BrandStore> brandStoreOf(zv::testing::FakeService &service)
{
    // Keyed by the service's address and filled on first use, whichever of embedBrand and
    // installBrandRoutes comes first. There is no lock, so calls must come from one thread.
    static QHash<const QObject *, std::shared_ptr<BrandStore>> stores;
    const QObject *key = &service;
    if (auto it = stores.constFind(key); it != stores.cend())
        return *it;
    auto store = seedBrandStore();
    stores.insert(key, store);
    // Drops the entry with its service. Without this, a later service created at the same address
    // would inherit the old brands. The key is only compared here, not dereferenced, and handlers
    // still holding the shared_ptr keep their store alive.
    QObject::connect(&service, &QObject::destroyed, &service, [key] { stores.remove(key); });
    return store;
}

} // namespace

// Makes the product's brand object agree with its brand_id. A product without a brand_id is left
// unchanged, and so is one whose embedded brand already has that id, so the embedded name and logo
// are a copy from the time of embedding.
void products_area::embedBrand(zv::testing::FakeService &service, QJsonObject &product)
{
    const QString id = product.value(QLatin1String("brand_id")).toString();
    if (id.isEmpty())
        return;
    if (product.value(QLatin1String("brand")).toObject().value(QLatin1String("_id")).toString() == id)
        return;
    const auto store = brandStoreOf(service);
    const auto it = std::find_if(store->brands.cbegin(), store->brands.cend(),
                                 [&](const QJsonObject &b) { return b.value(QLatin1String("_id")).toString() == id; });
    // An unknown id removes the brand object, so that a previous brand is not shown under the new
    // id. The brand_id itself stays.
    if (it == store->brands.cend()) {
        product.remove(QStringLiteral("brand"));
        return;
    }
    // The embedded form is smaller than the brand itself, and its logo key is "logo" where the
    // brand has "logo_url".
    QJsonObject embed{{QStringLiteral("_id"), id}, {QStringLiteral("name"), it->value(QLatin1String("name"))}};
    if (it->contains(QLatin1String("logo_url")))
        embed.insert(QStringLiteral("logo"), it->value(QLatin1String("logo_url")));
    product.insert(QStringLiteral("brand"), embed);
}

namespace {

void installBrandRoutes(zv::testing::FakeService &service)
{
    auto store = brandStoreOf(service);

    service.onHandler(QStringLiteral("GET"), QStringLiteral("brands"), [store](const FakeRequest &r) {
        const QString name = r.queryValue(QStringLiteral("name"));
        const QString status = r.queryValue(QStringLiteral("status"));
        const QString verification = r.queryValue(QStringLiteral("verification_status"));
        const QString storeId = r.queryValue(QStringLiteral("store_id"));
        // A missing or non-numeric page or limit converts to 0. That gives page 1 and a limit of
        // 10; larger limits are capped at 100.
        const int page = std::max(1, r.queryValue(QStringLiteral("page")).toInt());
        const int limitAsked = r.queryValue(QStringLiteral("limit")).toInt();
        const int limit = limitAsked > 0 ? std::min(limitAsked, 100) : 10;
        QList<QJsonObject> kept;
        for (const QJsonObject &b : store->brands) {
            // An empty filter lets every brand through, and the filters given must all match. The
            // name matches anywhere in the text, letter case aside; the others must be equal.
            if (!name.isEmpty() && !b.value(QStringLiteral("name")).toString().contains(name, Qt::CaseInsensitive))
                continue;
            if (!status.isEmpty() && b.value(QStringLiteral("status")).toString() != status)
                continue;
            if (!verification.isEmpty() && b.value(QStringLiteral("verification_status")).toString() != verification)
                continue;
            if (!storeId.isEmpty() && b.value(QStringLiteral("store_id")).toString() != storeId)
                continue;
            kept.append(b);
        }
        // In the query, sort_order is the direction, and anything but "asc" means descending. The
        // brand field of the same name is a number and can itself be chosen through sort_by.
        const bool ascending = r.queryValue(QStringLiteral("sort_order")) == QLatin1String("asc");
        const QString sortBy = r.queryValue(QStringLiteral("sort_by")).isEmpty() ? QStringLiteral("created_at")
                                                                                : r.queryValue(QStringLiteral("sort_by"));
        std::stable_sort(kept.begin(), kept.end(), [&](const QJsonObject &a, const QJsonObject &b) {
            const QJsonValue va = a.value(sortBy), vb = b.value(sortBy);
            // Numbers compare as numbers, everything else as text, so 12 sorts after 7 and a
            // missing description sorts as empty. Both tests are strict: equal values give false
            // in either direction, as std::stable_sort requires, and keep the order they have in
            // the store. Negating less for the descending case would break that.
            const bool less = va.isDouble() ? va.toDouble() < vb.toDouble() : va.toString() < vb.toString();
            const bool more = va.isDouble() ? va.toDouble() > vb.toDouble() : va.toString() > vb.toString();
            return ascending ? less : more;
        });
        QJsonArray data;
        // With 25 matches and a limit of 10, page 3 covers indexes 20 to 24. A page past the end
        // gives an empty array, not an error.
        for (int i = (page - 1) * limit; i < std::min<int>(int(kept.size()), page * limit); ++i)
            data.append(kept[i]);
        const int total = int(kept.size());
        return FakeResponse::body(200, QJsonObject{{QStringLiteral("success"), true},
                                                   {QStringLiteral("data"), data},
                                                   {QStringLiteral("meta"),
                                                    QJsonObject{{QStringLiteral("page"), page},
                                                                {QStringLiteral("limit"), limit},
                                                                {QStringLiteral("total"), total},
                                                                {QStringLiteral("total_pages"), (total + limit - 1) / limit}}}});
    });

    // New store brands are stored verified, so that the list (which asks for verified ones) shows them.
    service.onHandler(QStringLiteral("POST"), QStringLiteral("brands"), [store](const FakeRequest &r) {
        std::optional<BrandLogo> logo;
        const QJsonObject fields = brandFieldsOf(r, &logo);
        const QString name = fields.value(QStringLiteral("name")).toString().trimmed();
        // Both refusals come before the counter is raised or anything is stored, so a refused
        // request leaves no trace.
        if (name.isEmpty())
            return brandRefusal(422, QStringLiteral("Brand name is required"));
        if (const auto taken = brandNameTaken(*store, name, QString(), signedInStoreId(r, kBrandStoreId)))
            return brandRefusal(409, *taken);
        const QString id = QStringLiteral("67d1000000000000000%1").arg(++store->nextId, 5, 10, QLatin1Char('0'));
        QJsonObject brand{{QStringLiteral("_id"), id},
                          {QStringLiteral("name"), fields.value(QStringLiteral("name")).toString()},
                          {QStringLiteral("store_id"), signedInStoreId(r, kBrandStoreId)},
                          {QStringLiteral("verification_status"), QStringLiteral("verified")},
                          {QStringLiteral("status"), fields.value(QStringLiteral("status")).toString(QStringLiteral("active"))},
                          {QStringLiteral("category_ids"), QJsonArray{}},
                          {QStringLiteral("product_count"), 0},
                          {QStringLiteral("store_count"), 1},
                          {QStringLiteral("sort_order"), 0},
                          {QStringLiteral("created_at"), brandNow()},
                          {QStringLiteral("updated_at"), brandNow()}};
        const QString description = fields.value(QStringLiteral("description")).toString();
        if (!description.isEmpty())
            brand.insert(QStringLiteral("description"), description);
        if (logo) {
            store->logos.insert(id, *logo);
            brand.insert(QStringLiteral("logo_url"), QString(QStringLiteral("/media/brands/") + id + QStringLiteral("/logo")));
        }
        // Prepending keeps the newest brand at the front of the store.
        store->brands.prepend(brand);
        return FakeResponse::body(201, QJsonObject{{QStringLiteral("success"), true},
                                                   {QStringLiteral("message"), QStringLiteral("Brand created")},
                                                   {QStringLiteral("data"), brand}});
    });

    service.onHandler(QStringLiteral("PUT"), QStringLiteral("brands/*"), [store](const FakeRequest &r) {
        // The path has no leading slash here, so section 0 is "brands" and section 1 is the id.
        const QString id = QUrl::fromPercentEncoding(r.path.section(u'/', 1, 1).toUtf8());
        auto it = std::find_if(store->brands.begin(), store->brands.end(),
                               [&](const QJsonObject &b) { return b.value(QStringLiteral("_id")).toString() == id; });
        if (it == store->brands.end())
            return brandRefusal(404, QStringLiteral("Brand not found"));
        std::optional<BrandLogo> logo;
        const QJsonObject fields = brandFieldsOf(r, &logo);
        // Only the fields sent are changed, so a missing name is fine but a blank one is refused.
        // All checks run before the first insert, because it points at the stored brand and
        // changes take effect at once.
        if (fields.contains(QStringLiteral("name")) && fields.value(QStringLiteral("name")).toString().trimmed().isEmpty())
            return brandRefusal(422, QStringLiteral("Brand name is required"));
        if (fields.contains(QStringLiteral("name")))
            if (const auto taken = brandNameTaken(*store, fields.value(QStringLiteral("name")).toString().trimmed(), id,
                                                  it->value(QStringLiteral("store_id")).toString()))
                return brandRefusal(409, *taken);
        for (const char *key : {"name", "status"})
            if (fields.contains(QLatin1String(key)))
                it->insert(QLatin1String(key), fields.value(QLatin1String(key)));
        if (fields.contains(QStringLiteral("description"))) {
            // An empty description removes the key, giving the same shape as a brand created
            // without one.
            const QString description = fields.value(QStringLiteral("description")).toString();
            if (description.isEmpty())
                it->remove(QStringLiteral("description"));
            else
                it->insert(QStringLiteral("description"), description);
        }
        if (logo) {
            store->logos.insert(id, *logo);
            // A new address each time, so that a cached old logo is not shown.
            it->insert(QStringLiteral("logo_url"),
                       QString(QStringLiteral("/media/brands/") + id + QStringLiteral("/logo-%1").arg(++store->nextId)));
        }
        it->insert(QStringLiteral("updated_at"), brandNow());
        return FakeResponse::ok(*it);
    });

    service.onHandler(QStringLiteral("GET"), QStringLiteral("/media/brands/**"), [store](const FakeRequest &r) {
        // This path starts with a slash, so section 0 is empty and the id is section 3. The file
        // name after it is not looked at: all addresses of a brand, older ones included, give its
        // current logo.
        const QString id = r.path.section(u'/', 3, 3);
        const auto it = store->logos.constFind(id);
        if (it == store->logos.constEnd())
            return brandRefusal(404, QStringLiteral("No logo"));
        FakeResponse answer;
        answer.status = 200;
        // The image travels as raw bytes, so the JSON value is set to undefined, meaning that
        // there is none.
        answer.json = QJsonValue(QJsonValue::Undefined);
        answer.raw = it->bytes;
        answer.contentType = it->contentType;
        return answer;
    });
}

// Ties the area's name to its installer. The installer needs a live service, so no store is seeded
// until it or embedBrand is called.
const RouteArea kBrandArea{"brands", installBrandRoutes};

} // namespace

} // namespace zv::standin
