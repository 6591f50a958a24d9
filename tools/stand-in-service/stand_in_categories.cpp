// The category tree: a three-level platform tree, the demo store's own categories (the
// selling screen's and the catalogue's ids among them), and the categories the user creates;
// level, ancestors and is_leaf always follow the parents; uploaded icons are served back.
#include "stand_in_accounts.h"
#include "stand_in_catalogue.h"
#include "stand_in_routes.h"

#include "support/fake_service.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QSet>
#include <QTimeZone>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <memory>
#include <optional>

namespace zv::standin {

namespace {

using zv::testing::FakeRequest;
using zv::testing::FakeResponse;

// One row of the seed tables below. Ids, parents, statuses and colours are read as Latin-1, so
// they must stay plain ASCII; names and descriptions are read as UTF-8 and may be Khmer. An absent
// text is "", never nullptr, because the readers look at the first character without a null check.
struct CategorySeed {
    const char *id;
    const char *name;
    const char *parent;    // empty: a root
    const char *status;
    const char *iconColour; // empty: no icon
    const char *description;
};

// Put on each seeded store category as its store_id, and handed to signedInStoreId as its second
// argument when a category is created.
const QString kCategoryStoreId = QStringLiteral("65a000000000000000000001"); // the demo seller's Riverside store

// The row order matters: each row's place, counted on through the three tables, becomes its
// sort_order, its creation day and the source of a store category's product count. These twelve
// rows take 1 to 12, so a row added here shifts every record of the two later tables.
const CategorySeed kPlatformCategorySeeds[] = {
    {"pc-food-bev", "Food & Beverages · អាហារ និងភេសជ្ជៈ", "", "active", "#2E7D32", "Everything to eat and drink."},
    {"pc-fashion", "Fashion · ម៉ូដ", "", "active", "#AD1457", ""},
    {"pc-home-living", "Home & Living · ផ្ទះ និងការរស់នៅ", "", "active", "#6D4C41", ""},
    {"pc-beverages", "Beverages", "pc-food-bev", "active", "#0277BD", ""},
    {"pc-snacks-sweets", "នំចំណី និងបង្អែម", "pc-food-bev", "active", "", ""},
    {"pc-coffee-tea", "Coffee & Tea · កាហ្វេ និងតែ", "pc-beverages", "active", "#5D4037", ""},
    {"pc-soft-drinks", "Soft Drinks", "pc-beverages", "active", "", ""},
    {"pc-clothing", "Clothing · សម្លៀកបំពាក់", "pc-fashion", "active", "", ""},
    {"pc-mens", "Men's Wear", "pc-clothing", "active", "", ""},
    {"pc-womens", "សម្លៀកបំពាក់នារី", "pc-clothing", "active", "", ""},
    {"pc-kitchen", "Kitchen · ផ្ទះបាយ", "pc-home-living", "active", "", ""},
    {"pc-cookware", "Cookware", "pc-kitchen", "active", "", ""},
};

// These rows take the numbers 13 to 37. A parent may be a platform category, which is how the
// store's own tree hangs below the platform's: c-iced-coffee sits under c-drinks, which sits under
// pc-beverages. A row without a parent is a root of its own.
const CategorySeed kStoreCategorySeeds[] = {
    {"c-drinks", "Drinks · ភេសជ្ជៈ", "pc-beverages", "active", "#0288D1", "Cold drinks, coffee and tea."},
    {"c-snacks", "Snacks · នំចំណី", "pc-snacks-sweets", "active", "#F9A825", ""},
    {"c-food", "Food · អាហារ", "pc-food-bev", "active", "#E64A19", "Hot meals and sandwiches."},
    {"c-household", "Household · គ្រឿងប្រើប្រាស់", "pc-home-living", "active", "", ""},
    {"c-apparel", "Apparel · សម្លៀកបំពាក់", "pc-clothing", "active", "", ""},
    {"c-clothing", "Clothing", "pc-clothing", "active", "#7B1FA2", ""},
    {"c-grocery", "Grocery · គ្រឿងទេស", "pc-food-bev", "active", "", ""},
    {"c-home", "Home · ផ្ទះ", "pc-home-living", "active", "", ""},
    {"c-iced-coffee", "Iced Coffee · កាហ្វេទឹកកក", "c-drinks", "active", "", ""},
    {"c-fresh-juice", "Fresh Juice", "c-drinks", "active", "", ""},
    {"c-dried-fish", "ត្រីងៀត", "c-grocery", "active", "", ""},
    {"c-rice", "Rice · អង្ករ", "c-grocery", "active", "", ""},
    {"c-spices", "Kampot Pepper & Spices", "c-grocery", "active", "", ""},
    {"c-noodles", "Noodles · មី", "c-food", "active", "", ""},
    {"c-desserts", "បង្អែម", "c-snacks", "active", "", ""},
    {"c-krama", "Krama Scarves · ក្រមា", "c-clothing", "active", "", ""},
    {"c-silk", "Silk · សូត្រ", "c-clothing", "active", "", ""},
    {"c-footwear", "Footwear", "c-apparel", "active", "", ""},
    {"c-cleaning", "Cleaning · សម្អាត", "c-household", "active", "", ""},
    {"c-kitchenware", "Kitchenware", "c-home", "active", "", ""},
    {"c-lighting", "Lighting · ភ្លើង", "c-home", "active", "", ""},
    {"c-gifts", "Gift Sets", "", "active", "", ""},
    {"c-seasonal", "Khmer New Year · ចូលឆ្នាំខ្មែរ", "", "inactive", "", "Shown in April."},
    {"c-wholesale", "Wholesale Packs", "", "pending", "", ""},
    {"c-local-crafts", "សិប្បកម្មក្នុងស្រុក", "", "active", "", ""},
};

// The platform tree's further branches, seeded after the store's categories so that the
// store records keep their numbers; with them the tree holds 45 categories over four levels.
const CategorySeed kPlatformCategoryMoreSeeds[] = {
    {"pc-electronics", "Electronics · គ្រឿងអេឡិចត្រូនិច", "", "active", "#1565C0", "Phones, computers and sound."},
    {"pc-beauty", "Beauty & Health · សម្រស់ និងសុខភាព", "", "active", "#C2185B", ""},
    {"pc-baby", "Baby & Kids · ទារក និងកុមារ", "", "active", "", ""},
    {"pc-sports", "Sports & Outdoors", "", "active", "#2E7D32", ""},
    {"pc-auto", "គ្រឿងបន្លាស់រថយន្ត", "", "inactive", "", "Auto parts, not yet open."},
    {"pc-phones", "Phones & Tablets · ទូរស័ព្ទ", "pc-electronics", "active", "#283593", ""},
    {"pc-computers", "Computers · កុំព្យូទ័រ", "pc-electronics", "active", "", ""},
    {"pc-audio", "Audio", "pc-electronics", "active", "", ""},
    {"pc-wearables", "Wearables", "pc-electronics", "inactive", "", ""},
    {"pc-skincare", "Skincare · ថែរក្សាស្បែក", "pc-beauty", "active", "", ""},
    {"pc-toys", "Toys · ប្រដាប់ក្មេងលេង", "pc-baby", "active", "", ""},
    {"pc-fitness", "Fitness", "pc-sports", "active", "", ""},
    {"pc-fresh-food", "Fresh Food · អាហារស្រស់", "pc-food-bev", "active", "", ""},
    {"pc-shoes", "Shoes · ស្បែកជើង", "pc-fashion", "active", "", ""},
    {"pc-furniture", "Furniture · គ្រឿងសង្ហារិម", "pc-home-living", "active", "", ""},
    {"pc-smartphones", "Smartphones", "pc-phones", "active", "", ""},
    {"pc-phone-accessories", "Phone Accessories · គ្រឿងបន្លាស់ទូរស័ព្ទ", "pc-phones", "active", "", ""},
    {"pc-laptops", "Laptops", "pc-computers", "active", "", ""},
    {"pc-headphones", "Headphones · កាស", "pc-audio", "active", "", ""},
    {"pc-fruit", "Fruit · ផ្លែឈើ", "pc-fresh-food", "active", "#F57C00", ""},
    {"pc-vegetables", "Vegetables · បន្លែ", "pc-fresh-food", "active", "", ""},
    {"pc-sneakers", "Sneakers", "pc-shoes", "active", "", ""},
    {"pc-sandals", "Sandals · ស្បែកជើងផ្ទាត់", "pc-shoes", "active", "", ""},
    {"pc-sunscreen", "Sunscreen", "pc-skincare", "inactive", "", ""},
    {"pc-cases", "Cases & Covers · ស្រោមទូរស័ព្ទ", "pc-phone-accessories", "active", "", ""},
    {"pc-chargers", "Chargers", "pc-phone-accessories", "active", "", ""},
    {"pc-gaming-laptops", "Gaming Laptops", "pc-laptops", "active", "", ""},
    {"pc-green-tea", "Green Tea · តែបៃតង", "pc-coffee-tea", "active", "", ""},
    {"pc-khmer-coffee", "Khmer Coffee · កាហ្វេខ្មែរ", "pc-coffee-tea", "active", "#4E342E", "Mondulkiri and Ratanakiri beans."},
    {"pc-mango", "Mango · ស្វាយ", "pc-fruit", "active", "", ""},
    {"pc-running-shoes", "Running Shoes", "pc-sneakers", "active", "", ""},
    {"pc-rice-cookers", "Rice Cookers · ឆ្នាំងដាំបាយ", "pc-cookware", "active", "", ""},
    {"pc-woks", "Woks", "pc-cookware", "inactive", "", ""},
};

// Matched by id against the finished store, so an id that no seed holds is passed over in silence.
// The other seeded records carry no is_featured key at all, rather than a false one.
const char *const kFeaturedPlatformCategoryIds[] = {"pc-food-bev", "pc-fashion", "pc-electronics", "pc-smartphones",
                                                    "pc-khmer-coffee"};

// An image kept in memory exactly as it was generated or uploaded; the media routes send both
// members back unchanged. It holds banners as well as icons.
struct CategoryIcon {
    QByteArray contentType;
    QByteArray bytes;
};

// The whole mutable state of this area. One instance is shared by all the route handlers through a
// shared_ptr, so a change made by one route is seen by the next request to any other.
struct CategoryStore {
    // Kept in the order of seeding and then of creation; the stable sorts of the list routes fall
    // back on this order for equal keys. Records hold only stored fields, while level, ancestors
    // and is_leaf are worked out in categoryOut for each answer.
    QList<QJsonObject> categories;
    // Keyed by category id, so a category has at most one icon and a new upload replaces the old
    // bytes.
    QMap<QString, CategoryIcon> icons;
    QMap<QString, CategoryIcon> banners;
    // Raised before use, so the first number handed out is 1001. New ids of both kinds and the
    // numbered image addresses draw on it together: a platform category created first with an icon
    // becomes pc-new-1001 and its icon address ends in icon-1002.
    int nextId = 1000;
};

// The text form is compared as text when the list is sorted by created_at. ISO dates in UTC sort
// as text in the same order as in time, and the seeds' dates, written without milliseconds, begin
// with the same fixed-width fields.
QString categoryNow()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

QByteArray categorySeedIcon(const CategorySeed &seed)
{
    // The letter goes into the SVG as it stands, without escaping, so a seed with an icon colour
    // needs a name that does not start with a markup character such as "<" or "&". For c-drinks
    // the letter is "D".
    const QString initial = QString::fromUtf8(seed.name).left(1);
    return QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' width='96' height='96'>"
                          "<circle cx='48' cy='48' r='46' fill='%1'/>"
                          "<text x='48' y='64' font-size='44' font-family='sans-serif' text-anchor='middle' "
                          "fill='white'>%2</text></svg>")
        .arg(QString::fromLatin1(seed.iconColour), initial)
        .toUtf8();
}

// Builds one stored record from a seed row. Besides returning the record it may add the row's icon
// to the store, so it has a side effect even if the result is dropped. Here n is the running seed
// number, starting at 1.
QJsonObject categoryFromSeed(const CategorySeed &seed, bool platform, int n, CategoryStore &store)
{
    // Seeded before today, whatever today is, so that a category created now sorts as the newest.
    static const QDateTime base = QDateTime(QDateTime::currentDateTimeUtc().date().addDays(-120), QTime(8, 0), QTimeZone::utc());
    const QString id = QString::fromLatin1(seed.id);
    // With n = 13, c-drinks gets sort_order 13, a product count of 39 % 11 = 6 and a creation date
    // 107 days before today. The last seed, n = 70, still lies 50 days back; a table grown to 120
    // rows would reach today and mix with newly created categories.
    QJsonObject c{{QStringLiteral("_id"), id},
                  {QStringLiteral("name"), QString::fromUtf8(seed.name)},
                  {QStringLiteral("category_type"), platform ? QStringLiteral("platform") : QStringLiteral("store")},
                  {QStringLiteral("status"), QString::fromLatin1(seed.status)},
                  {QStringLiteral("sort_order"), n},
                  {QStringLiteral("product_count"), platform ? 0 : (n * 3) % 11},
                  {QStringLiteral("created_at"), base.addDays(n).toString(Qt::ISODate)},
                  {QStringLiteral("updated_at"), base.addDays(n).toString(Qt::ISODate)}};
    // Platform records have no store_id key, so a list filtered by store_id leaves them out
    // without any check of their type.
    if (!platform)
        c.insert(QStringLiteral("store_id"), kCategoryStoreId);
    // Optional keys are left out rather than stored empty. categoryApply clears fields in the same
    // way, so a record that never had a parent and one whose parent was cleared look alike.
    if (*seed.parent)
        c.insert(QStringLiteral("parent_category_id"), QString::fromLatin1(seed.parent));
    if (*seed.description)
        c.insert(QStringLiteral("description"), QString::fromUtf8(seed.description));
    if (*seed.iconColour) {
        // The bytes and the address must be set together: the media route finds the icon by the id
        // inside the address and answers 404 when the map has no entry. The last part of the
        // address, icon.svg, plays no part in that lookup.
        store.icons.insert(id, CategoryIcon{"image/svg+xml", categorySeedIcon(seed)});
        c.insert(QStringLiteral("icon_url"), QString(QStringLiteral("/media/categories/") + id + QStringLiteral("/icon.svg")));
    }
    return c;
}

// Makes a fresh store on each call, so that every installation of the routes starts from the same
// seeds and shares no changes with another.
std::shared_ptr<CategoryStore> seedCategoryStore()
{
    auto store = std::make_shared<CategoryStore>();
    // One counter runs through all three tables, which gives every seed its own sort_order and
    // creation day, from 1 to 70.
    int n = 0;
    for (const CategorySeed &seed : kPlatformCategorySeeds)
        store->categories.append(categoryFromSeed(seed, true, ++n, *store));
    for (const CategorySeed &seed : kStoreCategorySeeds)
        store->categories.append(categoryFromSeed(seed, false, ++n, *store));
    for (const CategorySeed &seed : kPlatformCategoryMoreSeeds)
        store->categories.append(categoryFromSeed(seed, true, ++n, *store));
    // Runs after all three tables are in, since the featured ids come from both platform tables:
    // pc-fashion from the first, pc-smartphones from the last.
    for (QJsonObject &c : store->categories)
        for (const char *id : kFeaturedPlatformCategoryIds)
            if (c.value(QStringLiteral("_id")).toString() == QLatin1String(id))
                c.insert(QStringLiteral("is_featured"), true);
    return store;
}

// Looks through categories of either kind. The pointer leads into the list itself, so it must not
// be kept across an append or an erase; nullptr means that no record has the id.
const QJsonObject *categoryFind(const CategoryStore &store, const QString &id)
{
    for (const QJsonObject &c : store.categories)
        if (c.value(QStringLiteral("_id")).toString() == id)
            return &c;
    return nullptr;
}

// The record as sent: level and ancestors walked up the parents, is_leaf from the children,
QJsonObject categoryOut(const CategoryStore &store, QJsonObject c)
{
    // Walking upwards meets the nearest parent first, so each one is put in front and the array
    // ends up root first. For c-iced-coffee the walk meets c-drinks, pc-beverages and pc-food-bev,
    // giving [pc-food-bev, pc-beverages, c-drinks] and level 3; a root has an empty array and
    // level 0.
    QJsonArray ancestors;
    QSet<QString> seen;
    QString parent = c.value(QStringLiteral("parent_category_id")).toString();
    // The set of seen ids ends the walk if the parents ever form a loop, which would otherwise
    // hang the request. A parent id without a record still counts as an ancestor, but the walk
    // stops there.
    while (!parent.isEmpty() && !seen.contains(parent)) {
        seen.insert(parent);
        ancestors.prepend(parent);
        const QJsonObject *up = categoryFind(store, parent);
        parent = up ? up->value(QStringLiteral("parent_category_id")).toString() : QString();
    }
    const QString id = c.value(QStringLiteral("_id")).toString();
    // Children of either kind count, so pc-snacks-sweets is no leaf even though its one child is
    // the store's c-snacks. The scan covers the whole list, so listing all the categories costs
    // time in the square of their number.
    const bool leaf = std::none_of(store.categories.begin(), store.categories.end(), [&](const QJsonObject &o) {
        return o.value(QStringLiteral("parent_category_id")).toString() == id;
    });
    // These three go on the copy taken by value, not on the stored record. Moving or deleting a
    // category therefore needs no update of its relatives, because their next answer is worked out
    // afresh.
    c.insert(QStringLiteral("ancestors"), ancestors);
    c.insert(QStringLiteral("level"), int(ancestors.size()));
    c.insert(QStringLiteral("is_leaf"), leaf);
    return c;
}

// The fields of a JSON body or of a multipart form, the form's texts typed back; the "icon"
// part is kept as the icon.
QJsonObject categoryFieldsOf(const FakeRequest &r, std::optional<CategoryIcon> *icon)
{
    // A JSON body already carries typed values and cannot carry a file, so the icon stays unset on
    // this path.
    if (r.parts.isEmpty())
        return r.jsonObject();
    // Form parts arrive as plain text, and these two sets say which of them become booleans and
    // numbers. A new typed field must be added here as well as to kCategoryEditableKeys, or a form
    // would store it as text while a JSON body stores it typed.
    static const QSet<QString> flags{QStringLiteral("commission_inherit"), QStringLiteral("tax_inherit"),
                                     QStringLiteral("is_tax_exempt"), QStringLiteral("is_returnable"),
                                     QStringLiteral("is_featured")};
    static const QSet<QString> numbers{QStringLiteral("sort_order"), QStringLiteral("return_window_days"),
                                       QStringLiteral("commission_rate")};
    QJsonObject out;
    for (const auto &part : r.parts) {
        const QString text = QString::fromUtf8(part.data);
        // An icon part goes to the caller and not into the fields. For a flag, just the exact text
        // "true" counts as true; a number that cannot be parsed, an empty one included, becomes 0.
        // An empty parent becomes null, which categoryApply reads as a move to the root. If a name
        // occurs twice, the later part wins.
        if (part.name == QLatin1String("icon"))
            *icon = CategoryIcon{part.contentType.isEmpty() ? QByteArray("application/octet-stream") : part.contentType,
                                 part.data};
        else if (flags.contains(part.name))
            out.insert(part.name, text == QLatin1String("true"));
        else if (numbers.contains(part.name))
            out.insert(part.name, text.toDouble());
        else if (part.name == QLatin1String("parent_category_id") && text.isEmpty())
            out.insert(part.name, QJsonValue::Null);
        else
            out.insert(part.name, text);
    }
    return out;
}

// The only request fields that reach a stored record. Keys such as _id, category_type, store_id
// and product_count are missing on purpose of the routes' logic: a body that sends them cannot
// change a category's identity, kind or owner.
const char *const kCategoryEditableKeys[] = {"name", "description", "parent_category_id", "icon_url", "banner_url",
                                             "sort_order", "color", "commission_rate", "commission_inherit",
                                             "tax_class", "tax_inherit", "is_tax_exempt", "is_returnable",
                                             "return_window_days", "is_featured", "status", "meta_title",
                                             "meta_description"};

// A colour is a hex colour ("#RGB", "#RRGGBB" or "#AARRGGBB"); empty clears it.
std::optional<QString> categoryColorProblem(const QJsonObject &fields)
{
    // "#F52" and "#FF5722" pass, while "#FF572" with its five digits and "FF5722" without the hash
    // are refused. A missing or null colour gives no problem either, because it means that the
    // field is left alone or cleared.
    static const QRegularExpression hex(QStringLiteral("^#([0-9A-Fa-f]{3}|[0-9A-Fa-f]{6}|[0-9A-Fa-f]{8})$"));
    const QJsonValue color = fields.value(QStringLiteral("color"));
    if (!color.isString() || color.toString().isEmpty() || hex.match(color.toString()).hasMatch())
        return std::nullopt;
    return QStringLiteral("color must be a hex colour such as #FF5722");
}

// Empty texts and nulls clear a field; the rest replace it.
void categoryApply(QJsonObject &c, const QJsonObject &fields)
{
    for (const char *key : kCategoryEditableKeys) {
        const QString k = QString::fromLatin1(key);
        // A key that the request does not hold leaves the record's value alone, so a request may
        // carry just the fields it changes. False and 0 are values and not blanks: a sort_order of
        // 0 is stored. Texts are stored as sent, surrounding blanks included.
        if (!fields.contains(k))
            continue;
        const QJsonValue v = fields.value(k);
        if (v.isNull() || (v.isString() && v.toString().isEmpty()))
            c.remove(k);
        else
            c.insert(k, v);
    }
}

// A name already held by another category of the same kind (and, for a store's own, of the
// same store), letter case and surrounding blanks aside: the service refuses it.
std::optional<QString> categoryNameTaken(const CategoryStore &store, const QJsonObject &fields, const QString &id,
                                         const QString &type, const QString &storeId)
{
    // A change that does not touch the name cannot cause a clash, so it skips the search.
    if (!fields.contains(QStringLiteral("name")))
        return std::nullopt;
    const QString name = fields.value(QStringLiteral("name")).toString().trimmed();
    for (const QJsonObject &c : store.categories) {
        // Leaving out the record's own id lets a category be saved again under its present name.
        // On creation the caller passes no id, so every record of the kind is compared.
        if (c.value(QStringLiteral("_id")).toString() == id || c.value(QStringLiteral("category_type")).toString() != type)
            continue;
        // The store matters for store categories alone; for the platform kind the storeId argument
        // is ignored.
        if (type == u"store" && c.value(QStringLiteral("store_id")).toString() != storeId)
            continue;
        // Blanks and case are dropped on both sides, so "  beverages " clashes with the platform's
        // "Beverages", while a store may still use that name for a category of its own. The
        // refusal quotes the trimmed name.
        if (c.value(QStringLiteral("name")).toString().trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return QStringLiteral("A category named \"%1\" already exists").arg(name);
    }
    return std::nullopt;
}

// Returns the text of the refusal, or nothing when the parent may be used. The routes call it
// before they change the record, because it walks the tree as it is still stored.
std::optional<QString> categoryParentProblem(const CategoryStore &store, const QString &id, const QJsonObject &fields)
{
    // No parent, null or an empty text means a root, or an unchanged parent, and needs no check.
    const QJsonValue parent = fields.value(QStringLiteral("parent_category_id"));
    if (!parent.isString() || parent.toString().isEmpty())
        return std::nullopt;
    // The parent may be of either kind, as store categories commonly sit below platform ones.
    if (!categoryFind(store, parent.toString()))
        return QStringLiteral("Parent category not found");
    // A category may not sit below itself or one of its own descendants.
    QString walk = parent.toString();
    // Moving c-drinks below c-iced-coffee shows the check: the walk starts at c-iced-coffee, goes
    // up to c-drinks, meets the id being moved and refuses. For a category being created the id is
    // not in the store yet, so the walk cannot meet it. The set ends the walk should the stored
    // parents already hold a loop.
    QSet<QString> seen;
    while (!walk.isEmpty() && !seen.contains(walk)) {
        if (walk == id)
            return QStringLiteral("A category cannot be its own ancestor");
        seen.insert(walk);
        const QJsonObject *up = categoryFind(store, walk);
        walk = up ? up->value(QStringLiteral("parent_category_id")).toString() : QString();
    }
    return std::nullopt;
}

// The administrators' routes over the platform records of the same store. Only the seeded
// administrator's token passes; a change decides from the record itself which icon or banner
// it replaces, so "old_icon" and "old_banner" are read but never name a file to delete.
struct PlatformCategoryUpload {
    // Set as soon as the form has a part of that name, even one without bytes; unset means that
    // the image is not being replaced.
    std::optional<CategoryIcon> icon;
    std::optional<CategoryIcon> banner;
};

// The counterpart of categoryFieldsOf for the administrators' form. It differs in taking a banner
// too, in knowing the two remove flags, and in turning an empty number into null instead of 0.
QJsonObject platformCategoryFieldsOf(const FakeRequest &r, PlatformCategoryUpload &upload)
{
    if (r.parts.isEmpty())
        return r.jsonObject();
    // The two remove flags steer platformCategoryApplyImages. They are not among the editable
    // keys, so they do not end up in the record.
    static const QSet<QString> flags{QStringLiteral("is_returnable"), QStringLiteral("is_featured"),
                                     QStringLiteral("remove_icon"), QStringLiteral("remove_banner")};
    static const QSet<QString> numbers{QStringLiteral("sort_order"), QStringLiteral("return_window_days"),
                                       QStringLiteral("commission_rate")};
    QJsonObject out;
    for (const auto &part : r.parts) {
        const QString text = QString::fromUtf8(part.data);
        const CategoryIcon file{part.contentType.isEmpty() ? QByteArray("application/octet-stream") : part.contentType,
                                part.data};
        // An empty number becomes null so that categoryApply removes the field: clearing
        // commission_rate in the form leaves no rate, where a 0 would be stored as a rate of zero.
        // An empty parent stays an empty text, which clears the field just the same.
        if (part.name == QLatin1String("icon"))
            upload.icon = file;
        else if (part.name == QLatin1String("banner"))
            upload.banner = file;
        else if (flags.contains(part.name))
            out.insert(part.name, text == QLatin1String("true"));
        else if (numbers.contains(part.name))
            out.insert(part.name, text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text.toDouble()));
        else
            out.insert(part.name, text);
    }
    return out;
}

// Stores the uploaded images under new addresses, or drops the record's own on request.
void platformCategoryApplyImages(CategoryStore &store, QJsonObject &c, const QJsonObject &fields,
                                 const PlatformCategoryUpload &upload)
{
    // Must run after categoryApply, which can itself set or clear icon_url and banner_url from the
    // fields; an uploaded file then has the last word on the address.
    const QString id = c.value(QStringLiteral("_id")).toString();
    // A new file wins over remove_icon when a request holds both. The number makes the address
    // differ from the one before, so a client that caches by address fetches the new image; the
    // older address still resolves, but to the new bytes, as the lookup uses just the id.
    if (upload.icon) {
        store.icons.insert(id, *upload.icon);
        c.insert(QStringLiteral("icon_url"), QString(QStringLiteral("/media/categories/") + id
                                                     + QStringLiteral("/icon-%1").arg(++store.nextId)));
    } else if (fields.value(QStringLiteral("remove_icon")).toBool()) {
        store.icons.remove(id);
        c.remove(QStringLiteral("icon_url"));
    }
    // The banner follows the same rules from its own map, so one request can replace the icon and
    // drop the banner.
    if (upload.banner) {
        store.banners.insert(id, *upload.banner);
        c.insert(QStringLiteral("banner_url"), QString(QStringLiteral("/media/category-banners/") + id
                                                       + QStringLiteral("/banner-%1").arg(++store.nextId)));
    } else if (fields.value(QStringLiteral("remove_banner")).toBool()) {
        store.banners.remove(id);
        c.remove(QStringLiteral("banner_url"));
    }
}

// Works on the store that installCategoryRoutes has seeded, so an administrator's change shows at
// once in the sellers' lists. Each handler below keeps its own copy of the shared pointer, which
// keeps the store alive as long as the handlers.
void installPlatformCategoryAdminRoutes(zv::testing::FakeService &service, std::shared_ptr<CategoryStore> store)
{
    const QString kForbidden = QStringLiteral("Only platform administrators may do this");
    // Finds a record to change, and treats a store category's id as not found, so these routes
    // cannot alter or delete a seller's category. The iterator holds good until the list is next
    // appended to or erased from.
    const auto platformAt = [store](const QString &id) {
        return std::find_if(store->categories.begin(), store->categories.end(), [&](const QJsonObject &c) {
            return c.value(QStringLiteral("_id")).toString() == id
                   && c.value(QStringLiteral("category_type")).toString() == QLatin1String("platform");
        });
    };

    service.onHandler(QStringLiteral("GET"), QStringLiteral("super-admin/categories"), [=](const FakeRequest &r) {
        if (!isAdministrator(r))
            return FakeResponse::failure(403, kForbidden);
        const QString name = r.queryValue(QStringLiteral("name"));
        const QString status = r.queryValue(QStringLiteral("status"));
        // A missing or unreadable page reads as 0 and becomes page 1.
        const int page = std::max(1, r.queryValue(QStringLiteral("page")).toInt());
        const int limitAsked = r.queryValue(QStringLiteral("limit")).toInt();
        // A missing, zero or negative limit gives 20, and a larger one is cut to 100. The sellers'
        // list uses 10 as its default instead.
        const int limit = limitAsked > 0 ? std::min(limitAsked, 100) : 20;
        QList<QJsonObject> kept;
        for (const QJsonObject &stored : store->categories) {
            if (stored.value(QStringLiteral("category_type")).toString() != QLatin1String("platform"))
                continue;
            // The derived fields are added before the sort because the sort needs level, which the
            // stored record does not hold.
            const QJsonObject c = categoryOut(*store, stored);
            if (!name.isEmpty() && !c.value(QStringLiteral("name")).toString().contains(name, Qt::CaseInsensitive))
                continue;
            if (!status.isEmpty() && c.value(QStringLiteral("status")).toString() != status)
                continue;
            kept.append(c);
        }
        // Shallow levels first, so that the first pages carry the top of the tree.
        std::stable_sort(kept.begin(), kept.end(), [](const QJsonObject &a, const QJsonObject &b) {
            const int la = a.value(QStringLiteral("level")).toInt(), lb = b.value(QStringLiteral("level")).toInt();
            if (la != lb)
                return la < lb;
            // A category created without a sort_order reads as 0 and so comes before the seeds of
            // its level, whose numbers start at 1.
            return a.value(QStringLiteral("sort_order")).toInt() < b.value(QStringLiteral("sort_order")).toInt();
        });
        QJsonArray data;
        // With the 45 seeded categories and a limit of 20, page 3 covers the indexes 40 to 44.
        // Page 4 would start at 60, so the loop does not run and the data is an empty array, not
        // an error.
        for (int i = (page - 1) * limit; i < std::min<int>(int(kept.size()), page * limit); ++i)
            data.append(kept[i]);
        const int total = int(kept.size());
        // The page count rounds up: 45 records at 20 a page give (45 + 19) / 20 = 3. An empty
        // result still reports one page here, unlike the sellers' list, which reports 0.
        return FakeResponse::body(200, QJsonObject{{QStringLiteral("success"), true},
                                                   {QStringLiteral("data"), data},
                                                   {QStringLiteral("meta"),
                                                    QJsonObject{{QStringLiteral("page"), page},
                                                                {QStringLiteral("limit"), limit},
                                                                {QStringLiteral("total"), total},
                                                                {QStringLiteral("total_pages"),
                                                                 std::max(1, (total + limit - 1) / limit)}}}});
    });

    service.onHandler(QStringLiteral("POST"), QStringLiteral("super-admin/categories"), [=](const FakeRequest &r) {
        if (!isAdministrator(r))
            return FakeResponse::failure(403, kForbidden);
        PlatformCategoryUpload upload;
        const QJsonObject fields = platformCategoryFieldsOf(r, upload);
        // Counted after trimming, so a missing name, blanks or a single character are all refused.
        if (fields.value(QStringLiteral("name")).toString().trimmed().size() < 2)
            return FakeResponse::failure(422, QStringLiteral("Category name is required"));
        if (const auto taken = categoryNameTaken(*store, fields, QString(), QStringLiteral("platform"), QString()))
            return FakeResponse::failure(409, *taken);
        // The number is drawn before the parent and the colour are checked, so a refused request
        // leaves a gap in the ids. Gaps do no harm; what matters is that a number is not handed
        // out twice.
        const QString id = QStringLiteral("pc-new-%1").arg(++store->nextId);
        if (const auto problem = categoryParentProblem(*store, id, fields))
            return FakeResponse::failure(422, *problem);
        if (const auto problem = categoryColorProblem(fields))
            return FakeResponse::failure(422, *problem);
        // The defaults come first so that the fields applied next can replace them, for instance a
        // request that creates the category as inactive.
        QJsonObject c{{QStringLiteral("_id"), id},
                      {QStringLiteral("category_type"), QStringLiteral("platform")},
                      {QStringLiteral("status"), QStringLiteral("active")},
                      {QStringLiteral("product_count"), 0},
                      {QStringLiteral("created_at"), categoryNow()},
                      {QStringLiteral("updated_at"), categoryNow()}};
        categoryApply(c, fields);
        // The images are applied before the append, because the list takes a copy of the record;
        // an address set afterwards would be in the answer but not in the store.
        platformCategoryApplyImages(*store, c, fields, upload);
        store->categories.append(c);
        return FakeResponse::body(201, QJsonObject{{QStringLiteral("success"), true},
                                                   {QStringLiteral("message"), QStringLiteral("Category created")},
                                                   {QStringLiteral("data"), categoryOut(*store, c)}});
    });

    service.onHandler(QStringLiteral("PUT"), QStringLiteral("super-admin/categories/*"), [=](const FakeRequest &r) {
        if (!isAdministrator(r))
            return FakeResponse::failure(403, kForbidden);
        // The path has no leading slash here, so in "super-admin/categories/pc-woks" section 0 is
        // "super-admin" and section 2 is the id.
        const QString id = QUrl::fromPercentEncoding(r.path.section(u'/', 2, 2).toUtf8());
        const auto it = platformAt(id);
        if (it == store->categories.end())
            return FakeResponse::failure(404, QStringLiteral("Category not found"));
        PlatformCategoryUpload upload;
        const QJsonObject fields = platformCategoryFieldsOf(r, upload);
        // The name may be left out of a change, but if it is sent it must meet the same minimum as
        // on creation.
        if (fields.contains(QStringLiteral("name")) && fields.value(QStringLiteral("name")).toString().trimmed().size() < 2)
            return FakeResponse::failure(422, QStringLiteral("Category name is required"));
        if (const auto taken = categoryNameTaken(*store, fields, id, QStringLiteral("platform"), QString()))
            return FakeResponse::failure(409, *taken);
        // Every check comes before the first change to the record, so a refused request leaves it
        // exactly as it was.
        if (const auto problem = categoryParentProblem(*store, id, fields))
            return FakeResponse::failure(422, *problem);
        if (const auto problem = categoryColorProblem(fields))
            return FakeResponse::failure(422, *problem);
        // The form sends its whole map: a parent, colour or commission it leaves out is cleared.
        for (const QString &key : {QStringLiteral("parent_category_id"), QStringLiteral("color"),
                                   QStringLiteral("commission_rate")})
            if (!fields.contains(key))
                it->remove(key);
        // Follows the clearing loop above, which makes this PUT stricter than the sellers' one:
        // sending just a status for pc-woks also removes its parent pc-cookware and makes it a
        // root. Other fields that are left out, such as description, keep their values.
        categoryApply(*it, fields);
        platformCategoryApplyImages(*store, *it, fields, upload);
        it->insert(QStringLiteral("updated_at"), categoryNow());
        return FakeResponse::ok(categoryOut(*store, *it));
    });

    service.onHandler(QStringLiteral("DELETE"), QStringLiteral("super-admin/categories/*"), [=](const FakeRequest &r) {
        if (!isAdministrator(r))
            return FakeResponse::failure(403, kForbidden);
        const QString id = QUrl::fromPercentEncoding(r.path.section(u'/', 2, 2).toUtf8());
        const auto it = platformAt(id);
        if (it == store->categories.end())
            return FakeResponse::failure(404, QStringLiteral("Category not found"));
        // Children of both kinds block the deletion, so that no record is left pointing at a
        // missing parent. For example, pc-snacks-sweets cannot go while the store's c-snacks sits
        // below it.
        const bool hasChildren = std::any_of(store->categories.begin(), store->categories.end(), [&](const QJsonObject &c) {
            return c.value(QStringLiteral("parent_category_id")).toString() == id;
        });
        if (hasChildren)
            return FakeResponse::failure(400, QStringLiteral("Category has children"));
        // The iterator is invalid from here on; the lines below use the id taken from the path.
        // Both image maps are cleared as well, or the media routes would go on serving pictures of
        // a category that is gone.
        store->categories.erase(it);
        store->icons.remove(id);
        store->banners.remove(id);
        return FakeResponse::ok(QJsonObject{{QStringLiteral("_id"), id}});
    });

    service.onHandler(QStringLiteral("GET"), QStringLiteral("/media/category-banners/**"), [store](const FakeRequest &r) {
        // This path does begin with a slash, so section 0 is empty and the id is section 3 of
        // "/media/category-banners/<id>/banner-1001". The part after the id is not compared, so an
        // earlier address of the same category gives the current banner.
        const QString id = r.path.section(u'/', 3, 3);
        const auto it = store->banners.constFind(id);
        if (it == store->banners.constEnd())
            return FakeResponse::failure(404, QStringLiteral("No banner"));
        // The answer carries the stored bytes and their content type in place of the JSON body
        // that the other routes send.
        FakeResponse answer;
        answer.status = 200;
        answer.json = QJsonValue(QJsonValue::Undefined);
        answer.raw = it->bytes;
        answer.contentType = it->contentType;
        return answer;
    });
}

// Seeds the store first and then hands the same pointer to each handler and to the administrators'
// routes, so that all of them work on one tree.
void installCategoryRoutes(zv::testing::FakeService &service)
{
    auto store = seedCategoryStore();

    service.onHandler(QStringLiteral("GET"), QStringLiteral("categories"), [store](const FakeRequest &r) {
        const QString name = r.queryValue(QStringLiteral("name"));
        const QString type = r.queryValue(QStringLiteral("category_type"));
        const QString status = r.queryValue(QStringLiteral("status"));
        const QString storeId = r.queryValue(QStringLiteral("store_id"));
        const QString leaf = r.queryValue(QStringLiteral("is_leaf"));
        const int page = std::max(1, r.queryValue(QStringLiteral("page")).toInt());
        const int limitAsked = r.queryValue(QStringLiteral("limit")).toInt();
        const int limit = limitAsked > 0 ? std::min(limitAsked, 100) : 10;
        // A seller's list is its own store's categories; the platform's come only when asked for by type.
        const QString ownStore = signedInStoreId(r, QString());
        // Naming a type or a store lifts the restriction to the signed-in store, as does a request
        // without one. With category_type=platform a seller therefore gets the platform tree,
        // which it needs to pick parents from.
        const bool ownOnly = type.isEmpty() && storeId.isEmpty() && !ownStore.isEmpty();
        QList<QJsonObject> kept;
        for (const QJsonObject &stored : store->categories) {
            // Done before the filters because is_leaf, which can be filtered on, exists just in
            // the worked-out record.
            const QJsonObject c = categoryOut(*store, stored);
            if (ownOnly && (c.value(QStringLiteral("category_type")).toString() != QLatin1String("store")
                            || c.value(QStringLiteral("store_id")).toString() != ownStore))
                continue;
            if (!name.isEmpty() && !c.value(QStringLiteral("name")).toString().contains(name, Qt::CaseInsensitive))
                continue;
            if (!type.isEmpty() && c.value(QStringLiteral("category_type")).toString() != type)
                continue;
            if (!status.isEmpty() && c.value(QStringLiteral("status")).toString() != status)
                continue;
            if (!storeId.isEmpty() && c.value(QStringLiteral("store_id")).toString() != storeId)
                continue;
            // Any value other than "true" asks for the categories that have children; leaving the
            // parameter out keeps both sorts.
            if (!leaf.isEmpty() && c.value(QStringLiteral("is_leaf")).toBool() != (leaf == QLatin1String("true")))
                continue;
            kept.append(c);
        }
        // In the request, sort_order is the direction and sort_by the field, though sort_by may
        // itself name the record's sort_order field. Anything but "asc" sorts downwards, so
        // without parameters the newest category comes first.
        const bool ascending = r.queryValue(QStringLiteral("sort_order")) == QLatin1String("asc");
        QString sortBy = r.queryValue(QStringLiteral("sort_by"));
        // An unknown field falls back to the creation date instead of being refused.
        if (sortBy != QLatin1String("name") && sortBy != QLatin1String("sort_order"))
            sortBy = QStringLiteral("created_at");
        std::stable_sort(kept.begin(), kept.end(), [&](const QJsonObject &a, const QJsonObject &b) {
            // The stored type picks the comparison: sort_order compares as a number, so that 9
            // comes before 10, while names and dates compare as text, with letter case counting in
            // names.
            const QJsonValue va = a.value(sortBy), vb = b.value(sortBy);
            const bool less = va.isDouble() ? va.toDouble() < vb.toDouble() : va.toString() < vb.toString();
            const bool more = va.isDouble() ? va.toDouble() > vb.toDouble() : va.toString() > vb.toString();
            // Sorting downwards uses its own strict "more" and not the negation of "less": a
            // negation would call equal records ordered both ways, which std::stable_sort does not
            // allow. Equal records keep their stored order in both directions.
            return ascending ? less : more;
        });
        QJsonArray data;
        for (int i = (page - 1) * limit; i < std::min<int>(int(kept.size()), page * limit); ++i)
            data.append(kept[i]);
        const int total = int(kept.size());
        // The demo store's 25 seeded categories at the default limit give (25 + 9) / 10 = 3 pages;
        // no match gives 0 pages.
        return FakeResponse::body(200, QJsonObject{{QStringLiteral("success"), true},
                                                   {QStringLiteral("data"), data},
                                                   {QStringLiteral("meta"),
                                                    QJsonObject{{QStringLiteral("page"), page},
                                                                {QStringLiteral("limit"), limit},
                                                                {QStringLiteral("total"), total},
                                                                {QStringLiteral("total_pages"), (total + limit - 1) / limit}}}});
    });

    service.onHandler(QStringLiteral("GET"), QStringLiteral("categories/*"), [store](const FakeRequest &r) {
        const QString id = QUrl::fromPercentEncoding(r.path.section(u'/', 1, 1).toUtf8());
        // A single category is found by its id alone, whatever its kind, store or status, so
        // parents that a seller's own list leaves out can still be looked up here.
        const QJsonObject *c = categoryFind(*store, id);
        if (!c)
            return FakeResponse::failure(404, QStringLiteral("Category not found"));
        return FakeResponse::ok(categoryOut(*store, *c));
    });

    service.onHandler(QStringLiteral("POST"), QStringLiteral("categories"), [store](const FakeRequest &r) {
        std::optional<CategoryIcon> icon;
        const QJsonObject fields = categoryFieldsOf(r, &icon);
        // One character that is not blank is enough here, where the administrators' route asks for
        // two.
        if (fields.value(QStringLiteral("name")).toString().trimmed().isEmpty())
            return FakeResponse::failure(422, QStringLiteral("Category name is required"));
        // The name is checked within the same store that the record gets as its store_id below.
        // The two lookups must stay alike, or the check would compare with another store's names.
        if (const auto taken = categoryNameTaken(*store, fields, QString(), QStringLiteral("store"), signedInStoreId(r, kCategoryStoreId)))
            return FakeResponse::failure(409, *taken);
        const QString id = QStringLiteral("c-new-%1").arg(++store->nextId);
        if (const auto problem = categoryParentProblem(*store, id, fields))
            return FakeResponse::failure(422, *problem);
        if (const auto problem = categoryColorProblem(fields))
            return FakeResponse::failure(422, *problem);
        QJsonObject c{{QStringLiteral("_id"), id},
                      {QStringLiteral("category_type"), QStringLiteral("store")},
                      {QStringLiteral("store_id"), signedInStoreId(r, kCategoryStoreId)},
                      {QStringLiteral("status"), QStringLiteral("active")},
                      {QStringLiteral("product_count"), 0},
                      {QStringLiteral("created_at"), categoryNow()},
                      {QStringLiteral("updated_at"), categoryNow()}};
        categoryApply(c, fields);
        // Comes after categoryApply so that the uploaded file's address replaces an icon_url sent
        // among the fields. The address needs no number, since the id is new and nothing can be
        // cached for it yet.
        if (icon) {
            store->icons.insert(id, *icon);
            c.insert(QStringLiteral("icon_url"), QString(QStringLiteral("/media/categories/") + id + QStringLiteral("/icon")));
        }
        store->categories.append(c);
        return FakeResponse::body(201, QJsonObject{{QStringLiteral("success"), true},
                                                   {QStringLiteral("message"), QStringLiteral("Category created")},
                                                   {QStringLiteral("data"), categoryOut(*store, c)}});
    });

    service.onHandler(QStringLiteral("PUT"), QStringLiteral("categories/*"), [store](const FakeRequest &r) {
        const QString id = QUrl::fromPercentEncoding(r.path.section(u'/', 1, 1).toUtf8());
        auto it = std::find_if(store->categories.begin(), store->categories.end(),
                               [&](const QJsonObject &c) { return c.value(QStringLiteral("_id")).toString() == id; });
        if (it == store->categories.end())
            return FakeResponse::failure(404, QStringLiteral("Category not found"));
        // A platform record is refused with 403 and not 404, because sellers can see it through
        // the GET routes even though they may not change it.
        if (it->value(QStringLiteral("category_type")).toString() != QLatin1String("store"))
            return FakeResponse::failure(403, QStringLiteral("Platform categories are kept by the platform"));
        std::optional<CategoryIcon> icon;
        const QJsonObject fields = categoryFieldsOf(r, &icon);
        if (fields.contains(QStringLiteral("name")) && fields.value(QStringLiteral("name")).toString().trimmed().isEmpty())
            return FakeResponse::failure(422, QStringLiteral("Category name is required"));
        // Uses the store the record belongs to, not the one signed in, so the name is compared
        // with those of its true neighbours.
        if (const auto taken = categoryNameTaken(*store, fields, id, QStringLiteral("store"), it->value(QStringLiteral("store_id")).toString()))
            return FakeResponse::failure(409, *taken);
        if (const auto problem = categoryParentProblem(*store, id, fields))
            return FakeResponse::failure(422, *problem);
        if (const auto problem = categoryColorProblem(fields))
            return FakeResponse::failure(422, *problem);
        // Fields that are left out keep their values here, the parent among them; to move a
        // category to the root the request has to send an empty or null parent.
        categoryApply(*it, fields);
        if (icon) {
            store->icons.insert(id, *icon);
            // A new address each time, so that a cached old icon is not shown.
            it->insert(QStringLiteral("icon_url"), QString(QStringLiteral("/media/categories/") + id
                                                           + QStringLiteral("/icon-%1").arg(++store->nextId)));
        }
        it->insert(QStringLiteral("updated_at"), categoryNow());
        return FakeResponse::ok(categoryOut(*store, *it));
    });

    // Serves the icons of both kinds, seeded, uploaded by sellers or uploaded by administrators,
    // since they all share one map and one address prefix.
    service.onHandler(QStringLiteral("GET"), QStringLiteral("/media/categories/**"), [store](const FakeRequest &r) {
        const QString id = r.path.section(u'/', 3, 3);
        const auto it = store->icons.constFind(id);
        if (it == store->icons.constEnd())
            return FakeResponse::failure(404, QStringLiteral("No icon"));
        FakeResponse answer;
        answer.status = 200;
        answer.json = QJsonValue(QJsonValue::Undefined);
        answer.raw = it->bytes;
        answer.contentType = it->contentType;
        return answer;
    });

    // Passing this same store, and not a newly seeded one, is what lets the administrators'
    // changes and the sellers' lists agree.
    installPlatformCategoryAdminRoutes(service, store);
}

const RouteArea kCategoryArea{"categories", installCategoryRoutes};

} // namespace

// Reads the seed tables and not the live store, so it works without any installed route.
// Categories created later are unknown to it, and renames, moves or deletions made through the
// routes do not show.
QJsonObject seededCategoryEmbed(const QString &id)
{
    // A generic lambda because the three tables are arrays of different lengths and hence of
    // different types; taking them by reference keeps the length that the range loop needs. The
    // result points into a constant table and stays valid.
    auto find = [&id](const auto &table) -> const CategorySeed * {
        for (const CategorySeed &seed : table)
            if (id == QLatin1String(seed.id))
                return &seed;
        return nullptr;
    };
    // No id occurs in two tables, so the order of the three searches affects nothing but the time
    // taken. That must hold for new seeds too, or the first table would hide the later one.
    const CategorySeed *seed = find(kPlatformCategorySeeds);
    if (!seed)
        seed = find(kStoreCategorySeeds);
    if (!seed)
        seed = find(kPlatformCategoryMoreSeeds);
    if (!seed)
        return {};
    QJsonObject embed{{QStringLiteral("_id"), id}, {QStringLiteral("name"), QString::fromUtf8(seed->name)}};
    // The embed names its parent parent_id, where the full record says parent_category_id.
    if (*seed->parent)
        embed.insert(QStringLiteral("parent_id"), QString::fromLatin1(seed->parent));
    // This address must keep the form that categoryFromSeed gives a seeded icon, with the id as
    // the part after "categories", because the media route serves the bytes by that id.
    if (*seed->iconColour)
        embed.insert(QStringLiteral("icon_url"), QString(QStringLiteral("/media/categories/") + id + QStringLiteral("/icon.svg")));
    return embed;
}

} // namespace zv::standin
