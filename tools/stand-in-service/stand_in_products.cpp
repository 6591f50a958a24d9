#include "stand_in_accounts.h"
#include "stand_in_catalogue.h"
#include "stand_in_demo_photos.h"
#include "stand_in_stock.h"
#include "stand_in_routes.h"
#include "stand_in_store_admin.h"

#include "support/fake_service.h"

#include <QBuffer>
#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QTimeZone>
#include <QUrlQuery>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>

namespace zv::standin {

namespace {

using zv::testing::FakeChunk;
using zv::testing::FakeRequest;
using zv::testing::FakeResponse;

const QString kStoreId = QStringLiteral("65a000000000000000000001");

struct ProductsSeed {
    const char *khmer;
    const char *latin;
    const char *category;
    double price;
    const char *variantAxis; // "" for none
    bool coins;
};

// Khmer and Latin names, in the categories of the shared seed.
constexpr ProductsSeed kProductsSeeds[] = {
    {"កាហ្វេទឹកដោះគោទឹកកក", "Iced Milk Coffee", "c-drinks", 1.75, "", true},
    {"តែបៃតងទឹកឃ្មុំ", "Honey Green Tea", "c-drinks", 1.5, "size", false},
    {"ទឹកក្រូចស្រស់", "Fresh Orange Juice", "c-drinks", 2.0, "size", false},
    {"ទឹកដូង", "Young Coconut", "c-drinks", 1.25, "", true},
    {"តែក្រូចឆ្មា", "Lemon Iced Tea", "c-drinks", 1.0, "", false},
    {"កាកាវក្តៅ", "Hot Cocoa", "c-drinks", 1.9, "size", false},
    {"ស្រាបៀរអង្គរ", "Angkor Beer 330ml", "c-drinks", 0.9, "", false},
    {"ទឹកសុទ្ធ", "Mineral Water 500ml", "c-drinks", 0.35, "", false},
    {"នំបុ័ងសាច់", "Num Pang Pork", "c-food", 2.5, "", true},
    {"បាយឆា", "Fried Rice", "c-food", 3.0, "size", false},
    {"គុយទាវភ្នំពេញ", "Phnom Penh Noodle Soup", "c-food", 3.5, "size", true},
    {"អាម៉ុកត្រី", "Fish Amok", "c-food", 5.5, "", false},
    {"ឡុកឡាក់", "Lok Lak Beef", "c-food", 6.0, "", true},
    {"នំបញ្ចុក", "Khmer Rice Noodles", "c-food", 2.75, "", false},
    {"បាយសាច់ជ្រូក", "Pork and Rice", "c-food", 2.25, "", false},
    {"នំអន្សម", "Sticky Rice Cake", "c-food", 1.2, "", false},
    {"ចេកអាំង", "Grilled Banana", "c-food", 0.8, "", false},
    {"សម្លម្ជូរ", "Sour Soup", "c-food", 4.25, "", false},
    {"អាវយឺតកប្បាស", "Cotton T-Shirt", "c-clothing", 8.0, "size", true},
    {"ក្រមា", "Krama Scarf", "c-clothing", 4.5, "colour", false},
    {"សំពត់ហូល", "Hol Silk Skirt", "c-clothing", 35.0, "colour", false},
    {"មួកការពារថ្ងៃ", "Sun Hat", "c-clothing", 6.5, "colour", false},
    {"ស្បែកជើងផ្ទាត់", "Flip Flops", "c-clothing", 3.0, "size", false},
    {"កាបូបស្ពាយ", "Rattan Shoulder Bag", "c-clothing", 18.0, "", true},
    {"ម្រេចកំពត", "Kampot Pepper 100g", "c-grocery", 7.5, "", true},
    {"អំបិលកែប", "Kep Sea Salt", "c-grocery", 2.0, "", false},
    {"ប្រហុក", "Prahok Jar", "c-grocery", 3.25, "", false},
    {"ស្ករត្នោត", "Palm Sugar 500g", "c-grocery", 2.8, "", false},
    {"អង្ករផ្កាម្លិះ", "Jasmine Rice 5kg", "c-grocery", 6.75, "", true},
    {"ទឹកត្រី", "Fish Sauce", "c-grocery", 1.6, "", false},
    {"សាប៊ូដូង", "Coconut Soap", "c-home", 2.2, "", false},
    {"ទៀនក្រអូប", "Scented Candle", "c-home", 5.0, "colour", false},
    {"ចានសេរ៉ាមិច", "Ceramic Bowl", "c-home", 4.0, "colour", false},
    {"កន្ទេលរ៉ាត់", "Rattan Mat", "c-home", 12.0, "", false},
    {"កែវដី", "Clay Cup", "c-home", 3.5, "", true},
    {"ឆ័ត្រ", "Umbrella", "c-home", 5.5, "colour", false},
};

QString objectId(int kind, int n)
{
    return QStringLiteral("66%1%2").arg(kind, 2, 10, QLatin1Char('0')).arg(n, 20, 10, QLatin1Char('0'));
}

QString slugOf(const QString &latin)
{
    QString slug;
    for (const QChar c : latin.toLower())
        slug += c.isLetterOrNumber() ? c : QLatin1Char('-');
    return slug;
}

// Options are kept under lower-cased names, as the service does; a later name that lower-cases
// alike replaces the earlier value.
QJsonValue standInLowerCasedOptions(const QJsonValue &attributes)
{
    if (!attributes.isObject())
        return attributes;
    QJsonObject out;
    const QJsonObject in = attributes.toObject();
    for (auto it = in.begin(); it != in.end(); ++it)
        out.insert(it.key().trimmed().toLower(), it.value());
    return out;
}

QJsonArray variantsFor(const ProductsSeed &seed, int n)
{
    const QString axis = QString::fromLatin1(seed.variantAxis);
    if (axis.isEmpty())
        return {};
    const QStringList values = axis == u"size" ? QStringList{QStringLiteral("S"), QStringLiteral("M"), QStringLiteral("L")}
                                               : QStringList{QStringLiteral("ក្រហម Red"), QStringLiteral("ខៀវ Blue")};
    QJsonArray out;
    for (int i = 0; i < values.size(); ++i) {
        out.append(QJsonObject{{QStringLiteral("_id"), objectId(2, n * 10 + i)},
                               {QStringLiteral("sku"), QStringLiteral("SKU-%1-%2").arg(n, 3, 10, QLatin1Char('0')).arg(i)},
                               {QStringLiteral("barcode"), QStringLiteral("88512346%1%2").arg(n, 3, 10, QLatin1Char('0')).arg(i)},
                               {QStringLiteral("price"), seed.price + 0.5 * i},
                               {QStringLiteral("options"), QJsonObject{{axis, values[i]}}},
                               {QStringLiteral("stock_quantity"), 10 + 3 * i},
                               {QStringLiteral("is_active"), true},
                               {QStringLiteral("sort_order"), i}});
    }
    return out;
}

QJsonObject catalogueProduct(const QString &id, const QString &name, const QString &slug, const QString &sku,
                             const QString &barcode, double price, const QString &category)
{
    return QJsonObject{{QStringLiteral("_id"), id},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("slug"), slug},
                       {QStringLiteral("sku"), sku},
                       {QStringLiteral("barcode"), barcode},
                       {QStringLiteral("status"), QStringLiteral("active")},
                       {QStringLiteral("selling_price"), price},
                       {QStringLiteral("price"), price},
                       {QStringLiteral("primary_category_id"), category},
                       {QStringLiteral("category_ids"), QJsonArray{category}},
                       {QStringLiteral("store_id"), kStoreId},
                       {QStringLiteral("images"), QJsonArray{}},
                       {QStringLiteral("tags"), QJsonArray{}},
                       {QStringLiteral("rating_avg"), 4.0 + double(sku.size() % 10) / 10.0},
                       {QStringLiteral("rating_count"), 3 + sku.size()},
                       {QStringLiteral("created_at"), QStringLiteral("2026-11-02T08:30:00.000Z")}};
}


// ---- the detail page's demo data: every status, pictures, stock and every section somewhere ----

const char *const kDetailStatuses[] = {"inactive", "draft", "archived", "pending_review", "rejected", "discounted"};
const char *const kDetailListings[] = {"pending", "requested", "public", "rejected", "suspended"};

QJsonArray detailInventories(int n)
{
    return QJsonArray{
        QJsonObject{{QStringLiteral("_id"), objectId(4, n * 2)},
                    {QStringLiteral("warehouse"), QJsonObject{{QStringLiteral("_id"), QStringLiteral("w-riverside")},
                                                              {QStringLiteral("name"), QStringLiteral("ឃ្លាំងមាត់ទន្លេ · Riverside Store")}}},
                    {QStringLiteral("quantity"), 12 + n % 9},
                    {QStringLiteral("quantity_reserved"), n % 4}},
        QJsonObject{{QStringLiteral("_id"), objectId(4, n * 2 + 1)},
                    {QStringLiteral("warehouse"), QJsonObject{{QStringLiteral("_id"), QStringLiteral("w-toul-kork")},
                                                              {QStringLiteral("name"), QStringLiteral("ឃ្លាំងទួលគោក · Toul Kork Depot")}}},
                    {QStringLiteral("quantity"), n % 5 == 0 ? 0.2 : 6.0 + n % 4},
                    {QStringLiteral("quantity_reserved"), 1}}};
}

// The pictures of product n: none, one or three, served by the stand-in itself.
QStringList detailPicturePaths(int n, const QString &slug)
{
    const int count = n % 3 == 0 ? 0 : (n % 3 == 1 ? 1 : 3);
    QStringList paths;
    for (int i = 0; i < count; ++i)
        paths << QStringLiteral("/media/products/%1-%2.png").arg(slug).arg(i + 1);
    return paths;
}

// The store categories of the shared seed that products sit in, as a detail answer embeds them.
struct DetailCategorySeed {
    const char *id;
    const char *name;
    const char *parent;
    bool icon;
    int brand; // the seeded brand (1-based) its products carry
};

const DetailCategorySeed kDetailCategories[] = {
    {"c-drinks", "Drinks · ភេសជ្ជៈ", "pc-beverages", true, 11},  {"c-food", "Food · អាហារ", "pc-food-bev", true, 6},
    {"c-clothing", "Clothing", "pc-clothing", true, 21},           {"c-grocery", "Grocery · គ្រឿងទេស", "pc-food-bev", false, 4},
    {"c-home", "Home · ផ្ទះ", "pc-home-living", false, 22},          {"c-noodles", "Noodles · មី", "c-food", false, 1},
};

const DetailCategorySeed *detailCategoryOf(const QString &id)
{
    for (const DetailCategorySeed &c : kDetailCategories)
        if (id == QLatin1String(c.id))
            return &c;
    return nullptr;
}

QString detailBrandId(int n)
{
    return QStringLiteral("67d0000000000000000%1").arg(n, 5, 10, QLatin1Char('0'));
}

// The primary category as an embedded record, with its icon where the seed draws one.
void embedDetailCategory(QJsonObject &p)
{
    const QString categoryId = p.value(QStringLiteral("primary_category_id")).toString();
    const DetailCategorySeed *c = detailCategoryOf(categoryId);
    if (p.contains(QStringLiteral("primary_category")))
        return;
    if (!c) {
        // Any other seeded category the pickers offer, a platform one among them.
        if (const QJsonObject seeded = seededCategoryEmbed(categoryId); !seeded.isEmpty())
            p.insert(QStringLiteral("primary_category"), seeded);
        return;
    }
    const QString id = QString::fromLatin1(c->id);
    QJsonObject embed{{QStringLiteral("_id"), id},
                      {QStringLiteral("name"), QString::fromUtf8(c->name)},
                      {QStringLiteral("slug"), id.mid(2)},
                      {QStringLiteral("parent_id"), QString::fromLatin1(c->parent)}};
    if (c->icon)
        embed.insert(QStringLiteral("icon_url"), QString(QStringLiteral("/media/categories/") + id + QStringLiteral("/icon.svg")));
    p.insert(QStringLiteral("primary_category"), embed);
}

void enrichForDetail(QJsonObject &p, int n, const QString &slug)
{
    if (n >= 2 && n <= 6)
        p.insert(QStringLiteral("status"), QString::fromLatin1(kDetailStatuses[n - 2]));
    if (n == 8)
        p.insert(QStringLiteral("status"), QString::fromLatin1(kDetailStatuses[5]));
    if (n >= 9 && n <= 13) {
        p.insert(QStringLiteral("ecommerce_status"), QString::fromLatin1(kDetailListings[n - 9]));
        if (n == 12)
            p.insert(QStringLiteral("ecommerce_rejection_reason"),
                     QStringLiteral("រូបភាពមិនច្បាស់ · The pictures are too dark; please add clearer ones."));
    }
    QJsonArray images;
    const QStringList paths = detailPicturePaths(n, slug);
    for (int i = 0; i < paths.size(); ++i)
        images.append(QJsonObject{{QStringLiteral("_id"), objectId(5, n * 10 + i)},
                                  {QStringLiteral("url"), paths[i]},
                                  {QStringLiteral("is_cover"), i == 0},
                                  {QStringLiteral("sort_order"), i}});
    p.insert(QStringLiteral("images"), images);
    if (!paths.isEmpty()) {
        p.insert(QStringLiteral("image"), paths.first());
        // The service makes a thumbnail of the cover; the list rows show only that.
        p.insert(QStringLiteral("thumbnail_url"), paths.first());
    } else {
        p.remove(QStringLiteral("thumbnail_url")); // no cover, so no thumbnail of it
    }
    p.insert(QStringLiteral("inventories"), detailInventories(n));
    p.insert(QStringLiteral("track_inventory"), true);
    p.insert(QStringLiteral("low_stock_threshold"), 5);
    p.insert(QStringLiteral("sold_count"), 7 * n);
    if (n % 2 == 1) {
        const double price = p.value(QStringLiteral("selling_price")).toDouble();
        p.insert(QStringLiteral("cost_price"), std::round(price * 60.0) / 100.0);
        p.insert(QStringLiteral("compare_at_price"), std::round(price * 120.0) / 100.0);
        p.insert(QStringLiteral("base_price"), price);
        p.insert(QStringLiteral("description"),
                 QStringLiteral("ផលិតផលក្នុងស្រុក ល្អ និងស្រស់។ A local favourite, made fresh in Phnom Penh every morning."));
        p.insert(QStringLiteral("short_description"), QStringLiteral("ស្រស់ពីហាង · Fresh from the shop"));
        p.insert(QStringLiteral("key_features"), QJsonArray{QStringLiteral("ផលិតក្នុងស្រុក · Made locally"),
                                                            QStringLiteral("No preservatives")});
        p.insert(QStringLiteral("tags"), QJsonArray{QStringLiteral("local"), QStringLiteral("ពេញនិយម")});
        p.insert(QStringLiteral("seo"), QJsonObject{{QStringLiteral("title"), p.value(QStringLiteral("name"))},
                                                    {QStringLiteral("description"), QStringLiteral("Order online from ZV Mart")},
                                                    {QStringLiteral("keywords"), QJsonArray{QStringLiteral("zv"), slug}}});
        p.insert(QStringLiteral("is_physical"), true);
        p.insert(QStringLiteral("weight"), 0.5 + n % 3);
        p.insert(QStringLiteral("weight_unit"), QStringLiteral("kg"));
        p.insert(QStringLiteral("dimensions"), QJsonObject{{QStringLiteral("length"), 10.0 + n % 5},
                                                           {QStringLiteral("width"), 8.0},
                                                           {QStringLiteral("height"), 4.0},
                                                           {QStringLiteral("unit"), QStringLiteral("cm")}});
        p.insert(QStringLiteral("is_fragile"), n % 4 == 1);
        p.insert(QStringLiteral("hs_code"), QStringLiteral("2106.90"));
        // A seeded brand with its logo, so the editor's brand box shows both.
        const DetailCategorySeed *category = detailCategoryOf(p.value(QStringLiteral("primary_category_id")).toString());
        const int brand = category ? category->brand : 1;
        const QString brandId = detailBrandId(brand);
        static const char *const brandNames[] = {"Mekong Mills", "", "", "Kampot Pepper Co.", "", "Tonle Sap Foods", "", "", "", "",
                                                 "Bokor Coffee", "", "", "", "", "", "", "", "", "", "Preah Vihear Silk",
                                                 "Takeo Pottery"};
        p.insert(QStringLiteral("brand_id"), brandId);
        p.insert(QStringLiteral("brand"), QJsonObject{{QStringLiteral("_id"), brandId},
                                                      {QStringLiteral("name"), QString::fromUtf8(brandNames[brand - 1])},
                                                      {QStringLiteral("logo"),
                                                       QString(QStringLiteral("/media/brands/") + brandId + QStringLiteral("/logo.svg"))}});
        p.insert(QStringLiteral("unit"), QJsonObject{{QStringLiteral("_id"), QStringLiteral("u-piece")},
                                                     {QStringLiteral("name"), QStringLiteral("Piece · ដុំ")},
                                                     {QStringLiteral("symbol"), QStringLiteral("pc")}});
    }
    // Variants of the coin products carry their own coin prices.
    if (p.contains(QStringLiteral("coin_config")) && p.contains(QStringLiteral("variants"))) {
        QJsonArray variants = p.value(QStringLiteral("variants")).toArray();
        for (qsizetype i = 0; i < variants.size(); ++i) {
            QJsonObject v = variants[i].toObject();
            v.insert(QStringLiteral("coin_enabled"), true);
            v.insert(QStringLiteral("cash_enabled"), i != 0);
            v.insert(QStringLiteral("coin_price"), std::round(v.value(QStringLiteral("price")).toDouble() * 100.0));
            variants[i] = v;
        }
        p.insert(QStringLiteral("variants"), variants);
    }
}

// The demo photos the start command writes are the pictures of these selling-screen products.
const std::map<QString, QImage (*)()> kDemoPhotos{
    {QStringLiteral("/media/products/iced-coffee-photo.png"), &standInIcedCoffeePhoto},
    {QStringLiteral("/media/products/kuy-teav-photo.png"), &standInNoodleSoupPhoto},
};
const std::map<QString, QString> kDemoPhotoOf{
    {QStringLiteral("p-iced-coffee"), QStringLiteral("/media/products/iced-coffee-photo.png")},
    {QStringLiteral("p-kuy-teav"), QStringLiteral("/media/products/kuy-teav-photo.png")},
};

// A 240 px picture of a product: a colour per product and picture, with its number.
QByteArray detailPicturePng(const QString &path)
{
    if (const auto photo = kDemoPhotos.find(path); photo != kDemoPhotos.end()) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        photo->second().scaled(240, 240, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).save(&buffer, "PNG");
        return bytes;
    }
    const size_t hash = qHash(path);
    QImage image(240, 240, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(int(hash % 360), 90, 235));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor::fromHsv(int((hash / 7) % 360), 140, 180));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(120, 110), 70, 70);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(40);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(0, 60, 240, 100), Qt::AlignCenter, path.section(u'-', -1).section(u'.', 0, 0));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The mean colour of an encoded picture; none when it is no picture.
std::optional<QColor> meanColourOf(const QByteArray &bytes)
{
    const QImage image = QImage::fromData(bytes);
    if (image.isNull())
        return std::nullopt;
    return image.scaled(1, 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).pixelColor(0, 0);
}

// Only the fields a projection names, with the id.
QJsonObject detailProjected(const QJsonObject &p, const QStringList &fields)
{
    if (fields.isEmpty())
        return p;
    QJsonObject out{{QStringLiteral("_id"), p.value(QStringLiteral("_id"))}};
    for (const QString &field : fields) {
        const QString key = field == u"thumbnail_url" ? QStringLiteral("thumbnail_url") : field;
        if (p.contains(key))
            out.insert(key, p.value(key));
    }
    return out;
}

// Products whose labels show the label sheet's harder cases: variants on two axes with one
// switched off, a 12-digit SKU (a UPC-A) and no SKU at all.
QList<QJsonObject> labelDemoProducts()
{
    auto twoAxes = [](int i, const QString &colour, const QString &size, double price, bool active) {
        return QJsonObject{{QStringLiteral("_id"), objectId(2, 9000 + i)},
                           {QStringLiteral("sku"), QStringLiteral("POLO-%1-%2").arg(colour.section(u' ', -1).toUpper(), size)},
                           {QStringLiteral("barcode"), QStringLiteral("885123479%1").arg(i, 4, 10, QLatin1Char('0'))},
                           {QStringLiteral("price"), price},
                           {QStringLiteral("options"), QJsonObject{{QStringLiteral("Color"), colour}, {QStringLiteral("Size"), size}}},
                           {QStringLiteral("stock_quantity"), active ? 8 + i : 0},
                           {QStringLiteral("is_active"), active},
                           {QStringLiteral("sort_order"), i}};
    };
    QJsonObject polo = catalogueProduct(objectId(1, 901), QStringLiteral("អាវប៉ូឡូ · Polo Shirt"), QStringLiteral("polo-shirt"),
                                        QStringLiteral("POLO"), QStringLiteral("8851234790001"), 9.0, QStringLiteral("c-clothing"));
    polo.insert(QStringLiteral("has_variants"), true);
    polo.insert(QStringLiteral("variants"),
                QJsonArray{twoAxes(0, QStringLiteral("ក្រហម Red"), QStringLiteral("M"), 9.0, true),
                           twoAxes(1, QStringLiteral("ក្រហម Red"), QStringLiteral("L"), 9.5, true),
                           twoAxes(2, QStringLiteral("ខៀវ Blue"), QStringLiteral("M"), 9.0, true),
                           twoAxes(3, QStringLiteral("ខៀវ Blue"), QStringLiteral("L"), 9.5, false)});
    enrichForDetail(polo, 901, QStringLiteral("polo-shirt"));

    QJsonObject candy = catalogueProduct(objectId(1, 902), QStringLiteral("ស្ករគ្រាប់ · Fruit Candy Jar"),
                                         QStringLiteral("fruit-candy-jar"), QStringLiteral("885123479024"),
                                         QStringLiteral("885123479024"), 1.8, QStringLiteral("c-grocery"));
    candy.insert(QStringLiteral("has_variants"), false);
    enrichForDetail(candy, 902, QStringLiteral("fruit-candy-jar"));

    QJsonObject towel = catalogueProduct(objectId(1, 903), QStringLiteral("កន្សែងដៃ · Hand Towel"), QStringLiteral("hand-towel"),
                                         QString(), QString(), 2.4, QStringLiteral("c-home"));
    towel.insert(QStringLiteral("has_variants"), false);
    enrichForDetail(towel, 903, QStringLiteral("hand-towel"));
    return {polo, candy, towel};
}

// The catalogue: the shared point-of-sale products first, then this area's own.
QList<QJsonObject> seededCatalogue()
{
    QList<QJsonObject> out;
    int n = 0;
    for (const QJsonValue &v : seededPosProducts()) {
        const QJsonObject pos = v.toObject();
        const QString name = pos.value(QStringLiteral("name")).toString();
        QJsonObject p = catalogueProduct(pos.value(QStringLiteral("_id")).toString(), name, slugOf(name.section(u'·', 0, 0).trimmed()),
                                         QStringLiteral("POS-%1").arg(++n, 3, 10, QLatin1Char('0')),
                                         pos.value(QStringLiteral("barcode")).toString(), pos.value(QStringLiteral("price")).toDouble(),
                                         pos.value(QStringLiteral("category_id")).toString());
        const QString cover = seededPosCover(p.value(QStringLiteral("_id")).toString());
        if (!cover.isEmpty()) {
            p.insert(QStringLiteral("image"), cover);
            // The service makes a thumbnail of the cover; the list rows show only that.
            p.insert(QStringLiteral("thumbnail_url"), cover);
            p.insert(QStringLiteral("images"), QJsonArray{QJsonObject{{QStringLiteral("_id"), objectId(5, 800 + n)},
                                                                      {QStringLiteral("url"), cover},
                                                                      {QStringLiteral("is_cover"), true},
                                                                      {QStringLiteral("sort_order"), 0}}});
        }
        out << p;
    }
    n = 0;
    for (const ProductsSeed &seed : kProductsSeeds) {
        ++n;
        const QString latin = QString::fromUtf8(seed.latin);
        QJsonObject p = catalogueProduct(objectId(1, n), QString::fromUtf8(seed.khmer) + QStringLiteral(" · ") + latin,
                                         slugOf(latin), QStringLiteral("SKU-%1").arg(n, 3, 10, QLatin1Char('0')),
                                         QStringLiteral("88512345%1").arg(n, 5, 10, QLatin1Char('0')), seed.price,
                                         QString::fromLatin1(seed.category));
        const QJsonArray variants = variantsFor(seed, n);
        p.insert(QStringLiteral("has_variants"), !variants.isEmpty());
        if (!variants.isEmpty())
            p.insert(QStringLiteral("variants"), variants);
        if (n % 7 == 0)
            p.insert(QStringLiteral("status"), QStringLiteral("out_of_stock"));
        if (seed.coins)
            p.insert(QStringLiteral("coin_config"),
                     QJsonObject{{QStringLiteral("cash_enabled"), true}, {QStringLiteral("coin_enabled"), true},
                                 {QStringLiteral("cash_price"), seed.price}, {QStringLiteral("coin_price"), int(seed.price * 100)}});
        p.insert(QStringLiteral("thumbnail_url"), QStringLiteral("/media/products/%1-thumb.png").arg(slugOf(latin)));
        enrichForDetail(p, n, slugOf(latin));
        out << p;
    }
    out << labelDemoProducts();
    return out;
}

struct Upload {
    QString productId;
    QString variantId;
    QString fileName;
    QString purpose;
    QString contentType;
    qint64 totalSize = 0;
    qint64 totalChunks = 0;
    qint64 nextChunk = 0;
    QByteArray bytes;
};

struct Job {
    QDateTime started;
    QString fileName;
};

// Other stores of the marketplace, whose listings only the moderation queue shows.
struct MarketplaceStoreSeed {
    int n; // as the administrators' store list numbers them
    const char *name;
    const char *code;
};
const MarketplaceStoreSeed kMarketplaceStores[] = {{3, "Angkor Coffee House · កាហ្វេ", "ACH-01"},
                                                   {5, "Kampot Pepper Farm · ម្រេច", "KPF-03"},
                                                   {7, "Siem Reap Crafts · សិប្បកម្ម", "SRC-05"},
                                                   {10, "Tonle Sap Fishery", "TSF-08"}};

QString marketplaceStoreId(int n)
{
    return QStringLiteral("6607%1").arg(n, 20, 10, QLatin1Char('0'));
}

const char *const kMarketplaceListings[][2] = {
    {"កាហ្វេខ្មៅ", "Black Coffee Beans 500g"}, {"កាហ្វេទឹកដោះគោ", "Milk Coffee Sachets"},  {"តែបៃតង", "Green Tea Leaves"},
    {"ម្រេចខ្មៅ", "Black Pepper 100g"},        {"ម្រេចក្រហម", "Red Pepper 100g"},           {"អំបិលកែប", "Kep Salt Flower"},
    {"កន្ត្រកឫស្សី", "Bamboo Basket"},           {"ក្រមាសូត្រ", "Silk Krama"},                {"រូបចម្លាក់ថ្ម", "Stone Apsara Carving"},
    {"ត្រីឆ្អើរ", "Smoked Fish"},               {"ប្រហុក", "Prahok Jar 250g"},               {"ត្រីងៀត", "Dried Fish Pack"},
    {"កាហ្វេមណ្ឌលគិរី", "Mondulkiri Coffee"},    {"ម្រេចស", "White Pepper 100g"},             {"កាបូបរមៀត", "Rattan Handbag"},
    {"ទឹកត្រី", "Fish Sauce 700ml"},            {"ស្ករត្នោត", "Palm Sugar Cubes"},           {"ចានដី", "Clay Bowl Set"},
    {"តែផ្កាឈូក", "Lotus Tea"},                 {"ម្រេចខ្ចី", "Fresh Green Pepper"},         {"កន្ទេល", "Woven Mat"},
    {"បង្គាស្ងួត", "Dried Shrimp"},              {"កាហ្វេគ្រាប់", "Robusta Beans 1kg"},        {"ប៉ោតាស", "Kampot Durian Chips"},
};

// The other stores' listings, in every status of the moderation queue.
QList<QJsonObject> marketplaceListings()
{
    QList<QJsonObject> out;
    int n = 0;
    for (const auto &listing : kMarketplaceListings) {
        const MarketplaceStoreSeed &seller = kMarketplaceStores[n % std::size(kMarketplaceStores)];
        const QString latin = QString::fromUtf8(listing[1]);
        QJsonObject p = catalogueProduct(objectId(1, 700 + n), QString::fromUtf8(listing[0]) + QStringLiteral(" · ") + latin,
                                         slugOf(latin), QStringLiteral("MKT-%1").arg(n + 1, 3, 10, QLatin1Char('0')),
                                         QStringLiteral("88599%1").arg(n + 1, 7, 10, QLatin1Char('0')), 2.5 + n % 7,
                                         QStringLiteral("c-grocery"));
        p.insert(QStringLiteral("store_id"), marketplaceStoreId(seller.n));
        p.insert(QStringLiteral("ecommerce_status"), QString::fromLatin1(kDetailListings[n % std::size(kDetailListings)]));
        if (p.value(QStringLiteral("ecommerce_status")).toString() == u"rejected")
            p.insert(QStringLiteral("ecommerce_rejection_reason"), QStringLiteral("ឈ្មោះមិនច្បាស់ · The name does not say what is sold."));
        p.insert(QStringLiteral("created_at"),
                 QDateTime(QDate(2026, 11, 20), QTime(9, 0), QTimeZone::utc()).addSecs(-qint64(n) * 7 * 3600).toString(Qt::ISODateWithMs));
        p.insert(QStringLiteral("thumbnail_url"), QStringLiteral("/media/products/%1-thumb.png").arg(slugOf(latin)));
        out << p;
        ++n;
    }
    return out;
}

bool isMarketplaceListing(const QJsonObject &p)
{
    return p.value(QStringLiteral("store_id")).toString().startsWith(QLatin1String("6607"));
}

QJsonObject listingStore(const QString &storeId)
{
    for (const MarketplaceStoreSeed &seller : kMarketplaceStores)
        if (marketplaceStoreId(seller.n) == storeId)
            return QJsonObject{{QStringLiteral("_id"), storeId},
                               {QStringLiteral("name"), QString::fromUtf8(seller.name)},
                               {QStringLiteral("code"), QLatin1String(seller.code)}};
    return QJsonObject{{QStringLiteral("_id"), storeId},
                       {QStringLiteral("name"), QStringLiteral("ZV Mart Riverside")},
                       {QStringLiteral("code"), QStringLiteral("ZV-RIV")}};
}

struct ProductStore {
    QList<QJsonObject> products = seededCatalogue() + marketplaceListings();
    QMap<QString, QString> draftsByDevice; // by user, store and device
    QMap<QString, Upload> uploads;
    QMap<QString, std::pair<QByteArray, QByteArray>> media; // completed uploads: bytes, type
    QMap<QString, Job> jobs;
    int counter = 0;

    QString newId(int kind) { return objectId(kind, 900000 + ++counter); }
    qsizetype indexOf(const QString &id) const
    {
        for (qsizetype i = 0; i < products.size(); ++i)
            if (products[i].value(QStringLiteral("_id")).toString() == id)
                return i;
        return -1;
    }
};

QString segmentAt(const FakeRequest &r, int index)
{
    return QUrl::fromPercentEncoding(r.path.section(u'/', index, index).toUtf8());
}

FakeResponse notFound(const QString &what)
{
    return FakeResponse::failure(404, what + QStringLiteral(" not found"));
}

// The list and detail queries: search, filters, sort and paging.
FakeResponse listProducts(const ProductStore &store, const FakeRequest &r)
{
    const int page = std::max(1, r.queryValue(QStringLiteral("page")).toInt());
    const int limit = std::clamp(r.queryValue(QStringLiteral("limit")).toInt(), 1, 100);
    const QString search = r.queryValue(QStringLiteral("search")).trimmed();
    const QString status = r.queryValue(QStringLiteral("status"));
    const QStringList categories = r.queryValue(QStringLiteral("category_ids")).split(u',', Qt::SkipEmptyParts);
    bool hasMin = false, hasMax = false;
    const double minPrice = r.queryValue(QStringLiteral("min_price")).toDouble(&hasMin);
    const double maxPrice = r.queryValue(QStringLiteral("max_price")).toDouble(&hasMax);
    const QString storeId = r.queryValue(QStringLiteral("store_id"));
    const QStringList brands = r.queryValue(QStringLiteral("brand_ids")).split(u',', Qt::SkipEmptyParts);
    bool hasRating = false;
    const double minRating = r.queryValue(QStringLiteral("min_rating")).toDouble(&hasRating);
    const QStringList tags = r.queryValue(QStringLiteral("tags")).split(u',', Qt::SkipEmptyParts);
    const QStringList autoTags = r.queryValue(QStringLiteral("auto_tags")).split(u',', Qt::SkipEmptyParts);
    const QStringList projection = r.queryValue(QStringLiteral("projection")).split(u',', Qt::SkipEmptyParts);
    QList<QJsonObject> hits;
    const bool seller = !isAdministrator(r);
    for (const QJsonObject &p : store.products) {
        if (seller && isMarketplaceListing(p))
            continue;
        // A draft the creation page holds open is work in progress, not yet part of the catalogue.
        if (p.value(QStringLiteral("is_draft")).toBool() && status != u"draft")
            continue;
        const double price = p.value(QStringLiteral("selling_price")).toDouble();
        QString haystack = p.value(QStringLiteral("name")).toString() + u' ' + p.value(QStringLiteral("sku")).toString()
                           + u' ' + p.value(QStringLiteral("barcode")).toString();
        for (const QJsonValue &variant : p.value(QStringLiteral("variants")).toArray())
            haystack += u' ' + variant.toObject().value(QStringLiteral("sku")).toString() + u' '
                        + variant.toObject().value(QStringLiteral("barcode")).toString();
        if (!search.isEmpty() && !haystack.contains(search, Qt::CaseInsensitive))
            continue;
        if (!status.isEmpty() && p.value(QStringLiteral("status")).toString() != status)
            continue;
        if (!categories.isEmpty() && !categories.contains(p.value(QStringLiteral("primary_category_id")).toString()))
            continue;
        if ((hasMin && price < minPrice) || (hasMax && price > maxPrice))
            continue;
        if (!storeId.isEmpty() && p.value(QStringLiteral("store_id")).toString() != storeId)
            continue;
        if (!brands.isEmpty() && !brands.contains(p.value(QStringLiteral("brand")).toObject().value(QStringLiteral("_id")).toString())
            && !brands.contains(p.value(QStringLiteral("brand_id")).toString()))
            continue;
        if (hasRating && p.value(QStringLiteral("rating_avg")).toDouble() < minRating)
            continue;
        if (!tags.isEmpty()) {
            const QJsonArray own = p.value(QStringLiteral("tags")).toArray();
            if (std::none_of(own.begin(), own.end(), [&](const QJsonValue &tag) { return tags.contains(tag.toString()); }))
                continue;
        }
        if (!autoTags.isEmpty()) {
            const QJsonArray own = p.value(QStringLiteral("auto_tags")).toArray();
            if (std::none_of(own.begin(), own.end(), [&](const QJsonValue &tag) { return autoTags.contains(tag.toString()); }))
                continue;
        }
        hits << p;
    }
    const QString sort = r.queryValue(QStringLiteral("sort"));
    auto by = [](const char *key, bool ascending) {
        return [key, ascending](const QJsonObject &a, const QJsonObject &b) {
            const QJsonValue x = a.value(QLatin1String(key)), y = b.value(QLatin1String(key));
            const bool less = x.isDouble() ? x.toDouble() < y.toDouble() : x.toString() < y.toString();
            const bool more = x.isDouble() ? x.toDouble() > y.toDouble() : x.toString() > y.toString();
            return ascending ? less : more;
        };
    };
    if (sort == u"price_asc")
        std::stable_sort(hits.begin(), hits.end(), by("selling_price", true));
    else if (sort == u"price_desc")
        std::stable_sort(hits.begin(), hits.end(), by("selling_price", false));
    else if (sort == u"name_asc")
        std::stable_sort(hits.begin(), hits.end(), by("name", true));
    else if (sort == u"name_desc")
        std::stable_sort(hits.begin(), hits.end(), by("name", false));
    else if (sort == u"oldest")
        std::reverse(hits.begin(), hits.end());
    QJsonArray data;
    for (qsizetype i = qsizetype(page - 1) * limit; i < hits.size() && i < qsizetype(page) * limit; ++i)
        data.append(detailProjected(hits[i], projection));
    FakeResponse response = FakeResponse::ok(data);
    QJsonObject body = response.json.toObject();
    body.insert(QStringLiteral("meta"), QJsonObject{{QStringLiteral("page"), page},
                                                    {QStringLiteral("limit"), limit},
                                                    {QStringLiteral("total"), int(hits.size())},
                                                    {QStringLiteral("total_pages"), int((hits.size() + limit - 1) / limit)}});
    response.json = body;
    return response;
}

// The photos a save names, by id or address, kept as picture records: the product's own record
// where one matches, a new record for another address.
QJsonArray pictureRecords(const QJsonArray &stored, const QJsonArray &sent)
{
    QJsonArray out;
    for (const QJsonValue &entry : sent) {
        QJsonObject record;
        if (entry.isObject()) {
            record = entry.toObject();
        } else if (entry.isString()) {
            const QString key = entry.toString();
            for (const QJsonValue &own : stored) {
                const QJsonObject o = own.toObject();
                const QString url = o.value(QLatin1String("url")).toString();
                if (o.value(QLatin1String("image_id")).toString() == key || o.value(QLatin1String("_id")).toString() == key
                    || url == key || (url.startsWith(u'/') && key.endsWith(url)))
                    record = o;
            }
            if (record.isEmpty() && !key.trimmed().isEmpty())
                record = QJsonObject{{QStringLiteral("url"), key}, {QStringLiteral("is_cover"), out.isEmpty()}};
        }
        if (record.isEmpty())
            continue;
        record.insert(QStringLiteral("sort_order"), int(out.size()));
        out.append(record);
    }
    return out;
}

// The cover a save names ("image": an id or an address of one of its photos), else the first photo:
// flagged in the records, and its address as the main image and the list thumbnail.
void applyCover(QJsonObject &product, const QJsonValue &named)
{
    QJsonArray images = product.value(QStringLiteral("images")).toArray();
    const QString key = named.toString();
    qsizetype cover = images.isEmpty() ? -1 : 0;
    for (qsizetype k = 0; k < images.size() && !key.isEmpty(); ++k) {
        const QJsonObject o = images[k].toObject();
        const QString url = o.value(QLatin1String("url")).toString();
        if (o.value(QLatin1String("image_id")).toString() == key || o.value(QLatin1String("_id")).toString() == key
            || url == key || (url.startsWith(u'/') && key.endsWith(url))) {
            cover = k;
            break;
        }
    }
    for (qsizetype k = 0; k < images.size(); ++k) {
        QJsonObject image = images[k].toObject();
        image.insert(QStringLiteral("is_cover"), k == cover);
        images[k] = image;
    }
    product.insert(QStringLiteral("images"), images);
    if (cover < 0) {
        product.insert(QStringLiteral("image"), QJsonValue(QJsonValue::Null));
        product.remove(QStringLiteral("thumbnail_url"));
        return;
    }
    const QString url = images[cover].toObject().value(QStringLiteral("url")).toString();
    product.insert(QStringLiteral("image"), url);
    product.insert(QStringLiteral("thumbnail_url"), url);
}

// A variant's opening stock: a row in the default warehouse with an IN movement, as the service
// books the stock a product is created with.
void placeOpeningStock(StockStore &stock, const QString &productId, const QJsonObject &variant)
{
    const int quantity = int(std::lround(variant.value(QLatin1String("stock_quantity")).toDouble()));
    if (quantity <= 0 || stock.warehouses.isEmpty())
        return;
    QString warehouseId = stock.warehouses.first().value(QLatin1String("_id")).toString();
    for (const QJsonObject &w : std::as_const(stock.warehouses))
        if (w.value(QLatin1String("is_default")).toBool())
            warehouseId = w.value(QLatin1String("_id")).toString();
    const QString variantId = variant.value(QLatin1String("_id")).toString();
    if (stock.rowIndex(productId, variantId, warehouseId) >= 0)
        return;
    QJsonObject row{{QStringLiteral("_id"), stock.newId("inv")},
                    {QStringLiteral("store_id"), kStoreId},
                    {QStringLiteral("product_id"), productId},
                    {QStringLiteral("warehouse_id"), warehouseId},
                    {QStringLiteral("quantity"), 0},
                    {QStringLiteral("quantity_reserved"), 0},
                    {QStringLiteral("reorder_level"), 5},
                    {QStringLiteral("created_at"), stock.now()}};
    if (!variantId.isEmpty()) {
        row.insert(QStringLiteral("variant_id"), variantId);
        row.insert(QStringLiteral("variant_sku"), variant.value(QLatin1String("sku")));
    }
    stock.rows.append(row);
    stock.setQuantity(stock.rows.size() - 1, quantity);
    stock.addMovement(QStringLiteral("IN"), stock.rows.last(), quantity, QStringLiteral("Opening stock"), QString(), stock.now());
}

// A null in a save clears the value: the key is dropped, in "dimensions" too, and a cleared
// brand takes its embedded record with it.
void merge(QJsonObject &into, const QJsonObject &changes)
{
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        if (it.key() == u"brand_id" && it.value().isNull())
            into.remove(QStringLiteral("brand"));
        if (it.value().isNull()) {
            into.remove(it.key());
        } else if (it.key() == u"dimensions" && it.value().isObject()) {
            QJsonObject dimensions = it.value().toObject();
            for (const QString &member : dimensions.keys())
                if (dimensions.value(member).isNull())
                    dimensions.remove(member);
            into.insert(it.key(), dimensions);
        } else if (it.key() == u"images" && it.value().isArray())
            into.insert(it.key(), pictureRecords(into.value(it.key()).toArray(), it.value().toArray()));
        else
            into.insert(it.key(), it.value());
    }
}

// The variants a save sends, each kept with the id, options and stock the product's own variant
// of the same id or SKU already has; a variant new to the product gets an id of its own.
QJsonArray variantsKept(ProductStore &store, const QJsonArray &stored, const QJsonArray &sent)
{
    QJsonArray out;
    for (const QJsonValue &entry : sent) {
        const QJsonObject in = entry.toObject();
        QJsonObject variant;
        for (const QJsonValue &own : stored) {
            const QJsonObject o = own.toObject();
            const QString id = in.value(QLatin1String("_id")).toString(), sku = in.value(QLatin1String("sku")).toString();
            if ((!id.isEmpty() && o.value(QLatin1String("_id")).toString() == id)
                || (id.isEmpty() && !sku.isEmpty() && o.value(QLatin1String("sku")).toString() == sku))
                variant = o;
        }
        for (auto it = in.begin(); it != in.end(); ++it)
            variant.insert(it.key(), it.value());
        if (variant.value(QLatin1String("_id")).toString().isEmpty())
            variant.insert(QStringLiteral("_id"), store.newId(2));
        if (in.contains(QLatin1String("attributes")) && !in.contains(QLatin1String("options")))
            variant.insert(QStringLiteral("options"), standInLowerCasedOptions(in.value(QLatin1String("attributes"))));
        if (in.contains(QLatin1String("stock")) && !in.contains(QLatin1String("stock_quantity")))
            variant.insert(QStringLiteral("stock_quantity"), in.value(QLatin1String("stock")).toVariant().toDouble());
        out.append(variant);
    }
    return out;
}

// The stages an analysis passes through, one event each, as the stream and the polls tell them.
QList<QJsonObject> analysisStages(const QString &fileName)
{
    const QJsonObject result{
        {QStringLiteral("confidence"), 82},
        {QStringLiteral("analysis_id"), QString(QStringLiteral("an-") + slugOf(fileName))},
        {QStringLiteral("processing_time_ms"), 2350},
        {QStringLiteral("auto_fill"),
         QJsonObject{{QStringLiteral("name"), QStringLiteral("មីអង្ករ Mekong Rice Noodles")},
                     {QStringLiteral("description"), QStringLiteral("Flat rice noodles milled in Kandal, 400 g pack.")},
                     {QStringLiteral("tags"), QJsonArray{QStringLiteral("noodles"), QStringLiteral("rice"), QStringLiteral("kuy teav")}},
                     {QStringLiteral("key_features"), QJsonArray{QStringLiteral("Made from jasmine rice"), QStringLiteral("400 g")}},
                     // A seeded store category and brand, so the wizard's pickers can show them.
                     {QStringLiteral("primary_category_id"), QStringLiteral("c-noodles")},
                     {QStringLiteral("category_name"), QStringLiteral("Noodles · មី")},
                     {QStringLiteral("brand_id"), QStringLiteral("67d000000000000000000001")},
                     {QStringLiteral("brand_name"), QStringLiteral("Mekong Mills")},
                     {QStringLiteral("specifications"), QJsonObject{{QStringLiteral("weight"), QStringLiteral("400 g")}}}}},
        {QStringLiteral("seo_suggestions"),
         QJsonObject{{QStringLiteral("meta_title"), QJsonObject{{QStringLiteral("value"), QStringLiteral("Mekong Rice Noodles 400 g")},
                                                                {QStringLiteral("confidence"), 78}}},
                     // Below the wizard's threshold: shown as a suggestion, never filled in.
                     {QStringLiteral("meta_description"),
                      QJsonObject{{QStringLiteral("value"), QStringLiteral("Rice noodles for kuy teav and stir-fries.")},
                                  {QStringLiteral("confidence"), 45}}},
                     {QStringLiteral("alt_text"), QStringLiteral("A pack of flat rice noodles")},
                     {QStringLiteral("keywords"), QStringLiteral("rice noodles, kuy teav, មីអង្ករ")},
                     {QStringLiteral("tags"), QJsonArray{QStringLiteral("pantry"), QStringLiteral("gluten free")}}}},
        {QStringLiteral("extracted"),
         QJsonObject{{QStringLiteral("colors"), QJsonArray{QJsonValue(QJsonObject{{QStringLiteral("hex"), QStringLiteral("#f5f0e1")},
                                                                                 {QStringLiteral("percentage"), 58.0},
                                                                                 {QStringLiteral("name"), QStringLiteral("ivory")}}),
                                                           QJsonValue(QJsonObject{{QStringLiteral("hex"), QStringLiteral("#c62828")},
                                                                                 {QStringLiteral("percentage"), 21.5},
                                                                                 {QStringLiteral("name"), QStringLiteral("red")}})}},
                     {QStringLiteral("ocr_text"), QStringLiteral("MEKONG MILLS · RICE NOODLES 400g")}}}};
    const struct {
        const char *stage;
        int progress;
        const char *message;
    } steps[] = {{"preflight", 10, "Checking the photo"},   {"vision", 35, "Looking at the product"},
                 {"text_enhance", 60, "Writing the details"}, {"db_match", 80, "Matching categories"},
                 {"persist", 95, "Saving the analysis"}};
    QList<QJsonObject> out;
    for (const auto &s : steps)
        out << QJsonObject{{QStringLiteral("stage"), QString::fromLatin1(s.stage)},
                           {QStringLiteral("progress"), s.progress},
                           {QStringLiteral("message"), QString::fromLatin1(s.message)}};
    out << QJsonObject{{QStringLiteral("stage"), QStringLiteral("completed")},
                       {QStringLiteral("progress"), 100},
                       {QStringLiteral("result"), result}};
    return out;
}

constexpr int kStageMs = 700;

void installProductRoutes(zv::testing::FakeService &service)
{
    auto store = std::make_shared<ProductStore>();
    const QString get = QStringLiteral("GET"), post = QStringLiteral("POST"), patch = QStringLiteral("PATCH"),
                  del = QStringLiteral("DELETE");

    // Generic routes first: later, more specific ones win.
    service.onHandler(post, QStringLiteral("products/*"), [store, &service](const FakeRequest &r) {
        const qsizetype i = store->indexOf(segmentAt(r, 1));
        if (i < 0)
            return notFound(QStringLiteral("Draft"));
        QJsonObject product = store->products[i];
        const bool wasDraft = product.value(QStringLiteral("status")).toString() == u"draft";
        const bool wasOpenDraft = product.value(QStringLiteral("is_draft")).toBool();
        merge(product, r.jsonObject());
        // The photos named are the product's, in order; "image" names the cover, else the first is.
        if (r.jsonObject().value(QLatin1String("images")).isArray())
            applyCover(product, r.jsonObject().value(QLatin1String("image")));
        if (r.jsonObject().value(QLatin1String("variants")).isArray())
            product.insert(QStringLiteral("variants"),
                           variantsKept(*store, store->products[i].value(QLatin1String("variants")).toArray(),
                                        r.jsonObject().value(QLatin1String("variants")).toArray()));
        if (wasDraft && product.value(QStringLiteral("name")).toString().trimmed().isEmpty())
            return FakeResponse::failure(422, QStringLiteral("Validation failed: name is required"));
        if (product.value(QStringLiteral("status")).toString() == u"draft")
            product.insert(QStringLiteral("status"), QStringLiteral("active"));
        product.insert(QStringLiteral("is_draft"), false);
        if (wasOpenDraft) {
            const auto stock = stockStoreOf(service);
            for (const QJsonValue &variant : product.value(QStringLiteral("variants")).toArray())
                placeOpeningStock(*stock, product.value(QStringLiteral("_id")).toString(), variant.toObject());
        }
        store->products[i] = product;
        store->draftsByDevice.removeIf([&](const auto &it) { return it.value() == product.value(QStringLiteral("_id")).toString(); });
        return FakeResponse::ok(product);
    });
    service.onHandler(patch, QStringLiteral("products/*"), [store](const FakeRequest &r) {
        const qsizetype i = store->indexOf(segmentAt(r, 1));
        if (i < 0)
            return notFound(QStringLiteral("Product"));
        merge(store->products[i], r.jsonObject());
        if (r.jsonObject().value(QLatin1String("images")).isArray() || r.jsonObject().value(QLatin1String("image")).isString())
            applyCover(store->products[i], r.jsonObject().value(QLatin1String("image")));
        return FakeResponse::ok(store->products[i]);
    });
    service.onHandler(del, QStringLiteral("products/*"), [store](const FakeRequest &r) {
        const qsizetype i = store->indexOf(segmentAt(r, 1));
        if (i < 0)
            return notFound(QStringLiteral("Product"));
        const QString id = store->products.takeAt(i).value(QStringLiteral("_id")).toString();
        return FakeResponse::ok(QJsonObject{{QStringLiteral("_id"), id}});
    });
    service.onHandler(patch, QStringLiteral("products/*/status"), [store](const FakeRequest &r) {
        const qsizetype i = store->indexOf(segmentAt(r, 1));
        if (i < 0)
            return notFound(QStringLiteral("Product"));
        store->products[i].insert(QStringLiteral("status"), r.jsonObject().value(QStringLiteral("status")));
        return FakeResponse::ok(store->products[i]);
    });
    // The stock of a listed or detailed product is that of the stock routes' rows.
    service.onHandler(get, QStringLiteral("products"), [store, &service](const FakeRequest &r) {
        FakeResponse response = listProducts(*store, r);
        QJsonObject body = response.json.toObject();
        if (!body.value(QLatin1String("data")).isArray())
            return response;
        // Every listed product carries its stock rows, as its detail does, unless the projection leaves them out.
        const QStringList projection = r.queryValue(QStringLiteral("projection")).split(u',', Qt::SkipEmptyParts);
        if (!projection.isEmpty() && !projection.contains(QStringLiteral("inventories")))
            return response;
        const auto stock = stockStoreOf(service);
        QJsonArray data = body.value(QLatin1String("data")).toArray();
        for (qsizetype i = 0; i < data.size(); ++i)
            data[i] = withCatalogueStock(*stock, data.at(i).toObject());
        body.insert(QStringLiteral("data"), data);
        response.json = body;
        return response;
    });
    // The seeded pictures, drawn once each.
    auto pictures = std::make_shared<QMap<QString, QByteArray>>();
    for (const QJsonObject &p : store->products)
        for (const QJsonValue &image : p.value(QStringLiteral("images")).toArray()) {
            const QString path = image.toObject().value(QStringLiteral("url")).toString();
            if (path.startsWith(QLatin1String("/media/")))
                pictures->insert(path, QByteArray());
        }
    for (const QString &logo : standInAdminStoreLogoPaths())
        pictures->insert(logo, QByteArray());
    // Thumbnails of the list and the stock rows: any picture under the products' path, drawn on first use.
    service.onHandler(get, QStringLiteral("/media/products/**"), [pictures](const FakeRequest &r) {
        if (!r.path.endsWith(QLatin1String(".png")))
            return FakeResponse::failure(404, QStringLiteral("Not found"));
        QByteArray &bytes = (*pictures)[r.path];
        if (bytes.isEmpty())
            bytes = detailPicturePng(r.path);
        FakeResponse answer;
        answer.raw = bytes;
        answer.json = QJsonValue(QJsonValue::Undefined);
        answer.contentType = "image/png";
        return answer;
    });
    for (auto it = pictures->begin(); it != pictures->end(); ++it) {
        const QString path = it.key();
        service.onHandler(get, path, [pictures, path](const FakeRequest &) {
            QByteArray &bytes = (*pictures)[path];
            if (bytes.isEmpty())
                bytes = detailPicturePng(path);
            FakeResponse answer;
            answer.raw = bytes;
            answer.json = QJsonValue(QJsonValue::Undefined);
            answer.contentType = "image/png";
            return answer;
        });
    }
    service.onHandler(get, QStringLiteral("products/detail"), [store, &service](const FakeRequest &r) {
        const QString id = r.queryValue(QStringLiteral("id")), barcode = r.queryValue(QStringLiteral("barcode"));
        const auto stock = stockStoreOf(service);
        for (const QJsonObject &stored : store->products) {
            QJsonObject p = withCatalogueStock(*stock, stored);
            embedDetailCategory(p);
            if ((!id.isEmpty() && p.value(QStringLiteral("_id")).toString() == id)
                || (!barcode.isEmpty() && p.value(QStringLiteral("barcode")).toString() == barcode))
                return FakeResponse::ok(p);
            if (barcode.isEmpty())
                continue;
            for (const QJsonValue &v : p.value(QStringLiteral("variants")).toArray())
                if (v.toObject().value(QStringLiteral("barcode")).toString() == barcode)
                    return FakeResponse::ok(p);
        }
        return notFound(QStringLiteral("Product"));
    });
    // Ranks the products with pictures by how near each picture's mean colour is to the upload's.
    service.onHandler(post, QStringLiteral("products/search-by-image"), [store](const FakeRequest &r) {
        QString category;
        int pageSize = 20;
        int page = 1;
        std::optional<QColor> wanted;
        for (const auto &part : r.parts) {
            if (part.name == u"category_id")
                category = QString::fromUtf8(part.data);
            else if (part.name == u"page_size")
                pageSize = std::clamp(QString::fromUtf8(part.data).toInt(), 1, 50);
            else if (part.name == u"page")
                page = std::max(1, QString::fromUtf8(part.data).toInt());
            else if (!part.fileName.isEmpty())
                wanted = meanColourOf(part.data);
        }
        QList<std::pair<double, QJsonObject>> ranked;
        for (const QJsonObject &p : std::as_const(store->products)) {
            if (!category.isEmpty() && p.value(QStringLiteral("primary_category_id")).toString() != category)
                continue;
            const QString picture = p.value(QStringLiteral("image")).toString();
            if (picture.isEmpty())
                continue;
            const QColor own = meanColourOf(detailPicturePng(picture)).value_or(QColor(Qt::gray));
            const QColor near = wanted.value_or(own);
            const double distance = std::hypot(own.red() - near.red(), own.green() - near.green(), own.blue() - near.blue());
            ranked.append({1.0 - distance / 441.7, p});
        }
        std::stable_sort(ranked.begin(), ranked.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
        QJsonArray hits;
        for (qsizetype i = qsizetype(page - 1) * pageSize; i < ranked.size() && i < qsizetype(page) * pageSize; ++i)
            hits.append(QJsonObject{{QStringLiteral("product"), ranked[i].second},
                                    {QStringLiteral("score"), std::round(ranked[i].first * 1000.0) / 1000.0}});
        return FakeResponse::ok(hits);
    });
    service.onHandler(post, QStringLiteral("products/draft"), [store](const FakeRequest &r) {
        const QString device = r.jsonObject().value(QStringLiteral("device_id")).toString();
        // One open draft per user, store and device.
        const QJsonObject user = signedInUser(r);
        const QString key = user.value(QStringLiteral("_id")).toString() + u'|'
                            + user.value(QStringLiteral("store_id")).toString() + u'|' + device;
        const QString open = store->draftsByDevice.value(key);
        if (!device.isEmpty() && store->indexOf(open) >= 0)
            return FakeResponse::ok(store->products[store->indexOf(open)]);
        const QString id = store->newId(3);
        QJsonObject draft = catalogueProduct(id, QString(), QString(), QString(), QString(), 0, QStringLiteral("c-food"));
        draft.insert(QStringLiteral("status"), QStringLiteral("draft"));
        draft.remove(QStringLiteral("barcode"));
        draft.insert(QStringLiteral("is_draft"), true);
        // A new product is the signed-in seller's and nobody has rated it yet.
        draft.insert(QStringLiteral("store_id"), signedInStoreId(r, kStoreId));
        draft.remove(QStringLiteral("rating_avg"));
        draft.remove(QStringLiteral("rating_count"));
        store->products.prepend(draft);
        if (!device.isEmpty())
            store->draftsByDevice.insert(key, id);
        return FakeResponse::ok(draft);
    });

    // Variants.
    service.onHandler(post, QStringLiteral("products/*/variants"), [store, &service](const FakeRequest &r) {
        const qsizetype i = store->indexOf(segmentAt(r, 1));
        if (i < 0)
            return notFound(QStringLiteral("Product"));
        const QJsonObject body = r.jsonObject();
        QJsonObject variant{{QStringLiteral("_id"), store->newId(2)},
                            {QStringLiteral("sku"), body.value(QStringLiteral("sku")).toString(QStringLiteral("SKU-V%1").arg(store->counter))},
                            {QStringLiteral("price"), body.value(QStringLiteral("price")).toString().toDouble()},
                            {QStringLiteral("stock_quantity"), body.value(QStringLiteral("stock")).toString().toDouble()},
                            {QStringLiteral("options"), standInLowerCasedOptions(body.value(QStringLiteral("attributes")))},
                            {QStringLiteral("is_active"), true}};
        if (body.contains(QStringLiteral("barcode")))
            variant.insert(QStringLiteral("barcode"), body.value(QStringLiteral("barcode")));
        QJsonArray variants = store->products[i].value(QStringLiteral("variants")).toArray();
        variants.append(variant);
        store->products[i].insert(QStringLiteral("variants"), variants);
        store->products[i].insert(QStringLiteral("has_variants"), true);
        // A draft's variants get their stock when the draft becomes a product.
        if (!store->products[i].value(QStringLiteral("is_draft")).toBool())
            placeOpeningStock(*stockStoreOf(service), store->products[i].value(QStringLiteral("_id")).toString(), variant);
        return FakeResponse::ok(variant);
    });
    auto changeVariant = [store](const FakeRequest &r, bool remove) {
        const qsizetype i = store->indexOf(segmentAt(r, 1));
        const QString variantId = segmentAt(r, 3);
        if (i < 0)
            return notFound(QStringLiteral("Product"));
        QJsonArray variants = store->products[i].value(QStringLiteral("variants")).toArray();
        for (qsizetype v = 0; v < variants.size(); ++v) {
            QJsonObject variant = variants[v].toObject();
            if (variant.value(QStringLiteral("_id")).toString() != variantId)
                continue;
            if (remove) {
                variants.removeAt(v);
                store->products[i].insert(QStringLiteral("variants"), variants);
                return FakeResponse::ok(QJsonObject{{QStringLiteral("variant_id"), variantId}});
            }
            const QJsonObject body = r.jsonObject();
            for (auto it = body.begin(); it != body.end(); ++it) {
                if (it.key() == u"attributes")
                    variant.insert(QStringLiteral("options"), standInLowerCasedOptions(it.value()));
                else if (it.key() == u"price" || it.key() == u"coin_price")
                    variant.insert(it.key(), it.value().toString().toDouble());
                else
                    variant.insert(it.key(), it.value());
            }
            variants[v] = variant;
            store->products[i].insert(QStringLiteral("variants"), variants);
            return FakeResponse::ok(variant);
        }
        return notFound(QStringLiteral("Variant"));
    };
    service.onHandler(patch, QStringLiteral("products/*/variants/*"), [changeVariant](const FakeRequest &r) { return changeVariant(r, false); });
    service.onHandler(del, QStringLiteral("products/*/variants/*"), [changeVariant](const FakeRequest &r) { return changeVariant(r, true); });

    // Chunked uploads, assembled per upload id; chunks must come in order.
    auto init = [store](const FakeRequest &r, bool variant) {
        if (store->indexOf(segmentAt(r, 1)) < 0)
            return notFound(QStringLiteral("Product"));
        const QJsonObject body = r.jsonObject();
        Upload upload;
        upload.productId = segmentAt(r, 1);
        upload.variantId = variant ? segmentAt(r, 3) : QString();
        upload.fileName = body.value(QStringLiteral("filename")).toString();
        upload.purpose = body.value(QStringLiteral("purpose")).toString();
        upload.contentType = body.value(QStringLiteral("contentType")).toString();
        upload.totalSize = body.value(QStringLiteral("totalSize")).toInteger();
        upload.totalChunks = body.value(QStringLiteral("totalChunks")).toInteger();
        if (upload.totalChunks < 1 || upload.totalSize < 0 || upload.totalSize > (qint64(1) << 31))
            return FakeResponse::failure(422, QStringLiteral("Invalid upload size"));
        const QString id = QStringLiteral("upl-%1").arg(++store->counter);
        store->uploads.insert(id, upload);
        return FakeResponse::ok(QJsonObject{{QStringLiteral("uploadId"), id}});
    };
    auto chunk = [store, &service](const FakeRequest &r) {
        // The fake records every request; a long video's chunks would stay in memory twice.
        service.clearRequests();
        QString id;
        qint64 index = -1;
        QByteArray bytes;
        for (const auto &part : r.parts) {
            if (part.name == u"uploadId")
                id = QString::fromUtf8(part.data);
            else if (part.name == u"chunkIndex")
                index = QString::fromUtf8(part.data).toLongLong();
            else if (part.name == u"chunk")
                bytes = part.data;
        }
        auto it = store->uploads.find(id);
        if (it == store->uploads.end())
            return notFound(QStringLiteral("Upload"));
        if (index == it->nextChunk - 1)
            return FakeResponse::ok(QJsonObject{{QStringLiteral("received"), index}}); // a repeat of the last one
        if (index != it->nextChunk || it->bytes.size() + bytes.size() > it->totalSize)
            return FakeResponse::failure(409, QStringLiteral("Unexpected chunk %1").arg(index));
        it->bytes += bytes;
        ++it->nextChunk;
        return FakeResponse::ok(QJsonObject{{QStringLiteral("received"), index}});
    };
    auto complete = [store](const FakeRequest &r, bool variant) {
        const QString id = r.jsonObject().value(QStringLiteral("uploadId")).toString();
        auto it = store->uploads.find(id);
        if (it == store->uploads.end())
            return notFound(QStringLiteral("Upload"));
        if (it->nextChunk != it->totalChunks || it->bytes.size() != it->totalSize)
            return FakeResponse::failure(409, QStringLiteral("Upload is incomplete"));
        const Upload upload = store->uploads.take(id);
        const QString fileId = store->newId(4);
        const QString url = QStringLiteral("/media/uploads/%1/%2").arg(fileId, upload.fileName);
        store->media.insert(url, {upload.bytes, upload.contentType.toUtf8()});
        const qsizetype i = store->indexOf(upload.productId);
        if (i < 0)
            return notFound(QStringLiteral("Product"));
        QJsonObject &product = store->products[i];
        if (variant) {
            // The picture goes on its variant and among the product's images, so a reopened
            // product shows it.
            QJsonArray variants = product.value(QStringLiteral("variants")).toArray();
            for (qsizetype v = 0; v < variants.size(); ++v) {
                QJsonObject entry = variants[v].toObject();
                if (entry.value(QStringLiteral("_id")).toString() != upload.variantId)
                    continue;
                entry.insert(QStringLiteral("image_ids"), QJsonArray{fileId});
                variants[v] = entry;
            }
            product.insert(QStringLiteral("variants"), variants);
            QJsonArray images = product.value(QStringLiteral("images")).toArray();
            images.append(QJsonObject{{QStringLiteral("image_id"), fileId}, {QStringLiteral("url"), url},
                                      {QStringLiteral("sort_order"), int(images.size())}, {QStringLiteral("is_cover"), false},
                                      {QStringLiteral("variant_ids"), QJsonArray{upload.variantId}}});
            product.insert(QStringLiteral("images"), images);
            return FakeResponse::ok(QJsonObject{{QStringLiteral("file"), QJsonObject{{QStringLiteral("_id"), fileId}, {QStringLiteral("url"), url}}}});
        }
        if (upload.purpose == u"video") {
            product.insert(QStringLiteral("video_url"), url);
        } else {
            QJsonArray images = product.value(QStringLiteral("images")).toArray();
            const bool cover = r.jsonObject().value(QStringLiteral("is_cover")).toBool(upload.purpose == u"cover");
            images.append(QJsonObject{{QStringLiteral("image_id"), fileId}, {QStringLiteral("url"), url},
                                      {QStringLiteral("sort_order"), r.jsonObject().value(QStringLiteral("sort_order")).toInt(int(images.size()))},
                                      {QStringLiteral("is_cover"), cover}});
            product.insert(QStringLiteral("images"), images);
            if (cover)
                product.insert(QStringLiteral("thumbnail_url"), url);
        }
        const bool draft = product.value(QStringLiteral("status")).toString() == u"draft";
        return FakeResponse::ok(QJsonObject{{draft ? QStringLiteral("draft") : QStringLiteral("product"), product}});
    };
    service.onHandler(post, QStringLiteral("products/*/uploads/init"), [init](const FakeRequest &r) { return init(r, false); });
    service.onHandler(post, QStringLiteral("products/*/variants/*/uploads/init"), [init](const FakeRequest &r) { return init(r, true); });
    service.onHandler(post, QStringLiteral("products/*/uploads/chunk"), chunk);
    service.onHandler(post, QStringLiteral("products/*/variants/*/uploads/chunk"), chunk);
    service.onHandler(post, QStringLiteral("products/*/uploads/complete"), [complete](const FakeRequest &r) { return complete(r, false); });
    service.onHandler(post, QStringLiteral("products/*/variants/*/uploads/complete"), [complete](const FakeRequest &r) { return complete(r, true); });
    // Completed uploads are served where their URLs point.
    service.onHandler(get, QStringLiteral("/media/uploads/**"), [store](const FakeRequest &r) {
        const auto it = store->media.constFind(r.path.startsWith(u'/') ? r.path : u'/' + r.path);
        if (it == store->media.constEnd())
            return notFound(QStringLiteral("File"));
        FakeResponse answer;
        answer.raw = it->first;
        answer.json = QJsonValue(QJsonValue::Undefined);
        answer.contentType = it->second.isEmpty() ? QByteArray("application/octet-stream") : it->second;
        return answer;
    });

    // The photo analysis: a job whose stages follow one another every kStageMs, told by the
    // event stream and by polls alike.
    service.onHandler(post, QStringLiteral("products/analyze"), [store](const FakeRequest &r) {
        if (r.parts.isEmpty() || r.parts.first().data.isEmpty())
            return FakeResponse::failure(422, QStringLiteral("An image is required"));
        const QString id = QStringLiteral("job-%1").arg(++store->counter);
        store->jobs.insert(id, Job{QDateTime::currentDateTimeUtc(), r.parts.first().fileName});
        return FakeResponse::ok(QJsonObject{{QStringLiteral("job_id"), id}, {QStringLiteral("status"), QStringLiteral("queued")}});
    });
    service.onHandler(get, QStringLiteral("products/analyze/jobs/*/stream"), [store](const FakeRequest &r) {
        const auto it = store->jobs.constFind(segmentAt(r, 3));
        if (it == store->jobs.constEnd())
            return notFound(QStringLiteral("Job"));
        QList<FakeChunk> chunks{{0, QByteArrayLiteral(": connected\n\n")}};
        for (const QJsonObject &stage : analysisStages(it->fileName))
            chunks << FakeChunk{kStageMs, "event: progress\ndata: " + QJsonDocument(stage).toJson(QJsonDocument::Compact) + "\n\n"};
        return FakeResponse::stream(chunks);
    });
    service.onHandler(get, QStringLiteral("products/analyze/jobs/*"), [store](const FakeRequest &r) {
        const auto it = store->jobs.constFind(segmentAt(r, 3));
        if (it == store->jobs.constEnd())
            return notFound(QStringLiteral("Job"));
        const QList<QJsonObject> stages = analysisStages(it->fileName);
        const qint64 step = it->started.msecsTo(QDateTime::currentDateTimeUtc()) / kStageMs;
        return FakeResponse::ok(stages[qsizetype(std::clamp<qint64>(step, 0, stages.size() - 1))]);
    });

    // Marketplace moderation for administrators: the products put forward for listing, and
    // the actions that change their listing in the catalogue.
    service.onHandler(get, QStringLiteral("super-admin/products"), [store](const FakeRequest &r) {
        if (!isAdministrator(r))
            return FakeResponse::failure(403, QStringLiteral("Forbidden"));
        const int page = std::max(1, r.queryValue(QStringLiteral("page")).toInt());
        const int limit = std::clamp(r.queryValue(QStringLiteral("limit")).toInt(), 1, 100);
        const QString status = r.queryValue(QStringLiteral("ecommerce_status"));
        const QString storeId = r.queryValue(QStringLiteral("store_id"));
        const QString q = r.queryValue(QStringLiteral("q")).trimmed();
        const QString barcode = r.queryValue(QStringLiteral("barcode")).trimmed();
        QList<QJsonObject> hits;
        for (const QJsonObject &p : std::as_const(store->products)) {
            if (!p.contains(QStringLiteral("ecommerce_status")))
                continue;
            if (!status.isEmpty() && p.value(QStringLiteral("ecommerce_status")).toString() != status)
                continue;
            if (!storeId.isEmpty() && p.value(QStringLiteral("store_id")).toString() != storeId)
                continue;
            if (!q.isEmpty() && !p.value(QStringLiteral("name")).toString().contains(q, Qt::CaseInsensitive))
                continue;
            if (!barcode.isEmpty() && p.value(QStringLiteral("barcode")).toString() != barcode
                && p.value(QStringLiteral("sku")).toString() != barcode)
                continue;
            QJsonObject listed = p;
            listed.insert(QStringLiteral("store"), listingStore(p.value(QStringLiteral("store_id")).toString()));
            if (!listed.contains(QStringLiteral("ecommerce_submission_at")))
                listed.insert(QStringLiteral("ecommerce_submission_at"), listed.value(QStringLiteral("created_at")));
            hits << listed;
        }
        QJsonArray data;
        for (qsizetype i = qsizetype(page - 1) * limit; i < hits.size() && i < qsizetype(page) * limit; ++i)
            data.append(hits[i]);
        FakeResponse response = FakeResponse::ok(data);
        QJsonObject body = response.json.toObject();
        body.insert(QStringLiteral("meta"), QJsonObject{{QStringLiteral("page"), page},
                                                        {QStringLiteral("limit"), limit},
                                                        {QStringLiteral("total"), int(hits.size())},
                                                        {QStringLiteral("total_pages"), int((hits.size() + limit - 1) / limit)}});
        response.json = body;
        return response;
    });
    for (const char *action : {"approve", "reject", "suspend", "inactivate", "reactivate"}) {
        const QString name = QString::fromLatin1(action);
        service.onHandler(post, QStringLiteral("super-admin/products/*/") + name, [store, name](const FakeRequest &r) {
            if (!isAdministrator(r))
                return FakeResponse::failure(403, QStringLiteral("Forbidden"));
            const qsizetype i = store->indexOf(segmentAt(r, 2));
            if (i < 0)
                return notFound(QStringLiteral("Product"));
            QJsonObject &p = store->products[i];
            const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
            const QString reason = r.jsonObject().value(QStringLiteral("reason")).toString().trimmed();
            if ((name == u"reject" || name == u"suspend") && reason.isEmpty())
                return FakeResponse::failure(400, QStringLiteral("A reason is required"));
            if (name == u"approve" || name == u"reactivate") {
                p.insert(QStringLiteral("ecommerce_status"), QStringLiteral("public"));
                p.insert(QStringLiteral("ecommerce_approved_at"), now);
                p.remove(QStringLiteral("ecommerce_rejection_reason"));
            } else if (name == u"reject") {
                p.insert(QStringLiteral("ecommerce_status"), QStringLiteral("rejected"));
                p.insert(QStringLiteral("ecommerce_rejected_at"), now);
                p.insert(QStringLiteral("ecommerce_rejection_reason"), reason);
            } else {
                p.insert(QStringLiteral("ecommerce_status"), QStringLiteral("suspended"));
            }
            return FakeResponse::ok(QJsonObject{{QStringLiteral("_id"), p.value(QStringLiteral("_id"))},
                                                {QStringLiteral("ecommerce_status"), p.value(QStringLiteral("ecommerce_status"))}});
        });
    }
}

const RouteArea productsArea{"products", installProductRoutes};

} // namespace

// Two have real photos; every third of the rest has none, so the lists show their placeholder.
QString seededPosCover(const QString &productId)
{
    if (const auto photo = kDemoPhotoOf.find(productId); photo != kDemoPhotoOf.end())
        return photo->second;
    const QJsonArray &products = seededPosProducts();
    for (qsizetype i = 0; i < products.size(); ++i) {
        const QJsonObject p = products[i].toObject();
        if (p.value(QStringLiteral("_id")).toString() != productId)
            continue;
        if ((i + 1) % 3 == 0)
            return {};
        return QStringLiteral("/media/products/%1-1.png").arg(slugOf(p.value(QStringLiteral("name")).toString().section(u'·', 0, 0).trimmed()));
    }
    return {};
}

} // namespace zv::standin
