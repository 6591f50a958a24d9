#include "stand_in_products.h"

#include "stand_in_catalogue.h"
#include "stand_in_demo_photos.h"

#include <QBuffer>
#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QTimeZone>

#include <cmath>
#include <map>

namespace zv::standin {

namespace products_area {

namespace {

// A row's place in the table, counted from 1, becomes its n in seededCatalogue, and from that come
// its id, SKU, barcode, status, stock and pictures. A row put in the middle shifts all of these
// for the rows after it; one added at the end leaves them as they are.
struct ProductsSeed {
    const char *khmer;
    const char *latin;
    const char *category;
    double price;
    const char *variantAxis; // "" for none
    // Gives the product a coin_config; when the row also has a variant axis, enrichForDetail puts
    // coin prices on the variants as well, as for the noodle soup and the T-shirt.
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

// An empty axis gives an empty array, which seededCatalogue takes as "no variants" and then leaves
// the key out of the record.
QJsonArray variantsFor(const ProductsSeed &seed, int n)
{
    const QString axis = QString::fromLatin1(seed.variantAxis);
    if (axis.isEmpty())
        return {};
    // Only "size" is told apart: any other axis text gets the two colours, and the text itself
    // becomes the option's key.
    const QStringList values = axis == u"size" ? QStringList{QStringLiteral("S"), QStringLiteral("M"), QStringLiteral("L")}
                                               : QStringList{QStringLiteral("ក្រហម Red"), QStringLiteral("ខៀវ Blue")};
    QJsonArray out;
    for (int i = 0; i < values.size(); ++i) {
        // Row 2, the green tea at 1.5, gets variants at 1.5, 2.0 and 2.5 with 10, 13 and 16 in
        // stock and id numbers 20 to 22. Each product has ten numbers to itself, so with more than
        // ten values on an axis the ids would run into those of the next row.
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

// ---- the detail page's demo data: every status, pictures, stock and every section somewhere ----

const char *const kDetailStatuses[] = {"inactive", "draft", "archived", "pending_review", "rejected", "discounted"};
// The order counts: enrichForDetail gives product 12 the entry at index 3 and writes a rejection
// reason beside it, so "rejected" has to stay there. marketplaceListings walks the same list in a
// cycle.
const char *const kDetailListings[] = {"pending", "requested", "public", "rejected", "suspended"};

// Two warehouse rows per product, numbered n * 2 and n * 2 + 1 so that neighbouring products do
// not share a row id. The first holds 12 to 20 pieces. The second holds 6 to 9, except that every
// fifth product drops to 0.2, under the low-stock threshold of 5 that enrichForDetail sets and
// with a fraction to display.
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
    // By the remainder of n by 3: product 3 has no picture, product 4 has one and product 5 has
    // three. The first path returned is the cover.
    const int count = n % 3 == 0 ? 0 : (n % 3 == 1 ? 1 : 3);
    QStringList paths;
    for (int i = 0; i < count; ++i)
        paths << QStringLiteral("/media/products/%1-%2.png").arg(slug).arg(i + 1);
    return paths;
}

// The store categories of the shared seed that products sit in, as a detail answer embeds them.
struct DetailCategorySeed {
    // Compared whole with a product's primary_category_id; embedDetailCategory also cuts its first
    // two characters to make the slug, so an id here needs a prefix of that length.
    const char *id;
    const char *name;
    const char *parent;
    bool icon;
    int brand; // the seeded brand (1-based) its products carry
};

// Each brand number has to point at a filled entry of brandNames in enrichForDetail, where the
// unused places are empty strings; 11, for example, is Bokor Coffee.
const DetailCategorySeed kDetailCategories[] = {
    {"c-drinks", "Drinks · ភេសជ្ជៈ", "pc-beverages", true, 11},  {"c-food", "Food · អាហារ", "pc-food-bev", true, 6},
    {"c-clothing", "Clothing", "pc-clothing", true, 21},           {"c-grocery", "Grocery · គ្រឿងទេស", "pc-food-bev", false, 4},
    {"c-home", "Home · ផ្ទះ", "pc-home-living", false, 22},          {"c-noodles", "Noodles · មី", "c-food", false, 1},
};

// The result points into the static table, so nobody has to free it. Null means a category outside
// the table, and both callers have a fallback for that.
const DetailCategorySeed *detailCategoryOf(const QString &id)
{
    for (const DetailCategorySeed &c : kDetailCategories)
        if (id == QLatin1String(c.id))
            return &c;
    return nullptr;
}

// The number fills the last five digits, so brand 11 ends in 00011. The same id also forms part of
// the logo's address.
QString detailBrandId(int n)
{
    return QStringLiteral("67d0000000000000000%1").arg(n, 5, 10, QLatin1Char('0'));
}

// Fills a record in place, choosing by n. The name, selling price and category must be set before
// the call, and so must the variants and coin_config where there are any, because the sections
// below are derived from them.
void enrichForDetail(QJsonObject &p, int n, const QString &slug)
{
    // Products 2 to 6 take the first five statuses and product 8 the sixth. Number 7 is passed
    // over because seededCatalogue has marked it out of stock. The label products, numbered from
    // 901, fall outside these ranges and stay active.
    if (n >= 2 && n <= 6)
        p.insert(QStringLiteral("status"), QString::fromLatin1(kDetailStatuses[n - 2]));
    if (n == 8)
        p.insert(QStringLiteral("status"), QString::fromLatin1(kDetailStatuses[5]));
    // Products 9 to 13 show one listing state each; the others carry no ecommerce_status key at
    // all.
    if (n >= 9 && n <= 13) {
        p.insert(QStringLiteral("ecommerce_status"), QString::fromLatin1(kDetailListings[n - 9]));
        // Number 12 is the one that gets "rejected" (index 12 - 9 = 3), so the reason belongs to
        // it alone.
        if (n == 12)
            p.insert(QStringLiteral("ecommerce_rejection_reason"),
                     QStringLiteral("រូបភាពមិនច្បាស់ · The pictures are too dark; please add clearer ones."));
    }
    QJsonArray images;
    const QStringList paths = detailPicturePaths(n, slug);
    // Picture ids count from n * 10, so product 5 has 50 to 52. seededCatalogue numbers the covers
    // of the point-of-sale products from 801, clear of the 352 that this area's table reaches.
    for (int i = 0; i < paths.size(); ++i)
        images.append(QJsonObject{{QStringLiteral("_id"), objectId(5, n * 10 + i)},
                                  {QStringLiteral("url"), paths[i]},
                                  {QStringLiteral("is_cover"), i == 0},
                                  {QStringLiteral("sort_order"), i}});
    p.insert(QStringLiteral("images"), images);
    // The main image and the thumbnail repeat the address of the record flagged as cover; the
    // three have to agree.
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
    // Only odd numbers get the optional sections, so the even ones show how a detail page looks
    // without prices to compare, description, brand or measurements.
    if (n % 2 == 1) {
        const double price = p.value(QStringLiteral("selling_price")).toDouble();
        // Cost is 60 % and the compare-at price 120 % of the selling price, rounded to whole
        // cents: 1.75 gives 105 / 100 = 1.05 and 210 / 100 = 2.1.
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
        // Within this odd-only branch the remainder is 1 or 3, so every second one of these
        // products is fragile: 1, 5, 9 and so on.
        p.insert(QStringLiteral("is_fragile"), n % 4 == 1);
        p.insert(QStringLiteral("hs_code"), QStringLiteral("2106.90"));
        // A seeded brand with its logo, so the editor's brand box shows both.
        const DetailCategorySeed *category = detailCategoryOf(p.value(QStringLiteral("primary_category_id")).toString());
        // A category outside the table falls back to brand 1, which is a named one.
        const int brand = category ? category->brand : 1;
        const QString brandId = detailBrandId(brand);
        // Indexed by brand number less one. The empty strings keep the named brands at their own
        // numbers, so removing one would shift every name after it.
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
        // toArray and toObject hand out copies, so each changed variant is put back into the array
        // and the array back into the product; without both steps the coin prices would be lost.
        QJsonArray variants = p.value(QStringLiteral("variants")).toArray();
        for (qsizetype i = 0; i < variants.size(); ++i) {
            QJsonObject v = variants[i].toObject();
            v.insert(QStringLiteral("coin_enabled"), true);
            // The first variant sells for coins only, the others for cash or coins, so both cases
            // turn up within one product.
            v.insert(QStringLiteral("cash_enabled"), i != 0);
            // A hundred coins to one unit of price: the noodle soup's sizes at 3.5, 4.0 and 4.5
            // cost 350, 400 and 450. Rounding keeps a binary fraction just under a whole number
            // from losing a coin.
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
// Each address here must also be a key of kDemoPhotos. Otherwise detailPicturePng would not find
// the photo and would draw a numbered circle for it.
const std::map<QString, QString> kDemoPhotoOf{
    {QStringLiteral("p-iced-coffee"), QStringLiteral("/media/products/iced-coffee-photo.png")},
    {QStringLiteral("p-kuy-teav"), QStringLiteral("/media/products/kuy-teav-photo.png")},
};

// Products whose labels show the label sheet's harder cases: variants on two axes with one
// switched off, a 12-digit SKU (a UPC-A) and no SKU at all.
QList<QJsonObject> labelDemoProducts()
{
    // Variant numbers start at 9000, far above the 362 that variantsFor can reach with the present
    // table, so the ids stay distinct.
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
    // 901 leaves remainder 1 by 3 and is odd, so the polo shirt has one picture and all the
    // optional sections.
    enrichForDetail(polo, 901, QStringLiteral("polo-shirt"));

    QJsonObject candy = catalogueProduct(objectId(1, 902), QStringLiteral("ស្ករគ្រាប់ · Fruit Candy Jar"),
                                         QStringLiteral("fruit-candy-jar"), QStringLiteral("885123479024"),
                                         QStringLiteral("885123479024"), 1.8, QStringLiteral("c-grocery"));
    candy.insert(QStringLiteral("has_variants"), false);
    // 902 leaves remainder 2 and is even: three pictures, but no brand, description or
    // measurements.
    enrichForDetail(candy, 902, QStringLiteral("fruit-candy-jar"));

    QJsonObject towel = catalogueProduct(objectId(1, 903), QStringLiteral("កន្សែងដៃ · Hand Towel"), QStringLiteral("hand-towel"),
                                         QString(), QString(), 2.4, QStringLiteral("c-home"));
    towel.insert(QStringLiteral("has_variants"), false);
    // 903 divides by 3 and is odd, so the towel has the optional sections but neither picture nor
    // thumbnail.
    enrichForDetail(towel, 903, QStringLiteral("hand-towel"));
    return {polo, candy, towel};
}

// Other stores of the marketplace, whose listings only the moderation queue shows.
struct MarketplaceStoreSeed {
    // Goes into the store id through marketplaceStoreId, which listingStore builds again to find
    // the seller of a listing.
    int n; // as the administrators' store list numbers them
    const char *name;
    const char *code;
};
const MarketplaceStoreSeed kMarketplaceStores[] = {{3, "Angkor Coffee House · កាហ្វេ", "ACH-01"},
                                                   {5, "Kampot Pepper Farm · ម្រេច", "KPF-03"},
                                                   {7, "Siem Reap Crafts · សិប្បកម្ម", "SRC-05"},
                                                   {10, "Tonle Sap Fishery", "TSF-08"}};

// The leading 6607 is what isMarketplaceListing tests, so the two must change together. Store 3
// becomes 6607 followed by nineteen zeros and a 3.
QString marketplaceStoreId(int n)
{
    return QStringLiteral("6607%1").arg(n, 20, 10, QLatin1Char('0'));
}

// Pairs of a Khmer and a Latin name. The position decides seller, status, price and age, so the
// order matters here as well.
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

} // namespace

// Two digits of kind and twenty of number follow a fixed 66, which makes 24 characters:
// objectId(2, 21) is 6602, eighteen zeros, then 21. Equal numbers of different kinds therefore
// never clash, but within one kind each caller has to keep to its own range. ProductStore::newId
// starts above 900000 for that reason, beyond the numbers used for products and variants here.
QString objectId(int kind, int n)
{
    return QStringLiteral("66%1%2").arg(kind, 2, 10, QLatin1Char('0')).arg(n, 20, 10, QLatin1Char('0'));
}

// Each character that is neither letter nor digit becomes one hyphen, and runs are not joined:
// "Cotton T-Shirt" gives cotton-t-shirt, while "A & B" would give a---b. Khmer vowel signs count
// as marks and turn into hyphens too, so callers pass the Latin name where they have one.
QString slugOf(const QString &latin)
{
    QString slug;
    for (const QChar c : latin.toLower())
        slug += c.isLetterOrNumber() ? c : QLatin1Char('-');
    return slug;
}

QJsonValue standInLowerCasedOptions(const QJsonValue &attributes)
{
    // A missing or null value goes back unchanged, so a variant without attributes does not gain
    // an empty options object.
    if (!attributes.isObject())
        return attributes;
    QJsonObject out;
    // Held in a variable because begin and end must come from the same object; two calls of
    // toObject would give iterators of two temporaries.
    const QJsonObject in = attributes.toObject();
    // Keys come in sorted order, capitals first, so of "Size" and "size" the value of "size" is
    // the one that stays. Spaces around a name are dropped too.
    for (auto it = in.begin(); it != in.end(); ++it)
        out.insert(it.key().trimmed().toLower(), it.value());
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

void embedDetailCategory(QJsonObject &p)
{
    const QString categoryId = p.value(QStringLiteral("primary_category_id")).toString();
    const DetailCategorySeed *c = detailCategoryOf(categoryId);
    // A record already embedded is left alone. After a change of primary_category_id the old one
    // has to be removed first, or it would go on describing the former category.
    if (p.contains(QStringLiteral("primary_category")))
        return;
    // When the shared seed does not know the category either, the product stays without the key.
    if (!c) {
        // Any other seeded category the pickers offer, a platform one among them.
        if (const QJsonObject seeded = seededCategoryEmbed(categoryId); !seeded.isEmpty())
            p.insert(QStringLiteral("primary_category"), seeded);
        return;
    }
    const QString id = QString::fromLatin1(c->id);
    // The slug is the id without its "c-", so c-drinks becomes drinks. Names need fromUtf8 because
    // some hold Khmer text; the ids are plain ASCII.
    QJsonObject embed{{QStringLiteral("_id"), id},
                      {QStringLiteral("name"), QString::fromUtf8(c->name)},
                      {QStringLiteral("slug"), id.mid(2)},
                      {QStringLiteral("parent_id"), QString::fromLatin1(c->parent)}};
    if (c->icon)
        embed.insert(QStringLiteral("icon_url"), QString(QStringLiteral("/media/categories/") + id + QStringLiteral("/icon.svg")));
    p.insert(QStringLiteral("primary_category"), embed);
}

QByteArray detailPicturePng(const QString &path)
{
    // A demo photo is stretched to the same square as the drawn pictures, whatever its own
    // proportions.
    if (const auto photo = kDemoPhotos.find(path); photo != kDemoPhotos.end()) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        photo->second().scaled(240, 240, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).save(&buffer, "PNG");
        return bytes;
    }
    // Both hues come from the hash of the whole path, so the pictures of one product differ in
    // colour as well as in number. A hash of 1000 would give a background hue of 280 and, from
    // 1000 / 7 = 142, a circle hue of 142.
    const size_t hash = qHash(path);
    QImage image(240, 240, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(int(hash % 360), 90, 235));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor::fromHsv(int((hash / 7) % 360), 140, 180));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(120, 110), 70, 70);
    // The circle was drawn without a pen, and text is drawn with the pen, so one has to be set
    // again here.
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(40);
    font.setBold(true);
    painter.setFont(font);
    // The label is what stands between the last hyphen and the following dot: fried-rice-2.png
    // shows 2, and a name ending in -thumb.png shows "thumb". The box runs from 60 to 160, which
    // puts its middle at 110, the centre of the circle.
    painter.drawText(QRect(0, 60, 240, 100), Qt::AlignCenter, path.section(u'-', -1).section(u'.', 0, 0));
    // The painter has to let go of the image before it is encoded.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
std::optional<QColor> meanColourOf(const QByteArray &bytes)
{
    const QImage image = QImage::fromData(bytes);
    if (image.isNull())
        return std::nullopt;
    // Smooth scaling down to a single pixel blends the picture into one colour, which serves as
    // the mean.
    return image.scaled(1, 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).pixelColor(0, 0);
}
QJsonObject detailProjected(const QJsonObject &p, const QStringList &fields)
{
    // No projection means the whole product, not an empty one.
    if (fields.isEmpty())
        return p;
    QJsonObject out{{QStringLiteral("_id"), p.value(QStringLiteral("_id"))}};
    for (const QString &field : fields) {
        const QString key = field == u"thumbnail_url" ? QStringLiteral("thumbnail_url") : field;
        // A field the product lacks is left out and not sent as null, so the reader can still tell
        // that it is missing.
        if (p.contains(key))
            out.insert(key, p.value(key));
    }
    return out;
}

// The two groups are numbered separately. Point-of-sale products keep the ids they came with and
// skip enrichForDetail, while this area's own get ids, codes and details from their place in the
// table. The three label products close the list.
QList<QJsonObject> seededCatalogue()
{
    QList<QJsonObject> out;
    int n = 0;
    for (const QJsonValue &v : seededPosProducts()) {
        const QJsonObject pos = v.toObject();
        const QString name = pos.value(QStringLiteral("name")).toString();
        // The counter's product is the catalogue's: the same codes and variants, which the stock rows show.
        ++n;
        // Only the part of the name before the middle dot goes into the slug. seededPosCover cuts
        // the name the same way, so a product's slug and the address of its cover agree.
        QJsonObject p = catalogueProduct(pos.value(QStringLiteral("_id")).toString(), name, slugOf(name.section(u'·', 0, 0).trimmed()),
                                         pos.value(QStringLiteral("sku")).toString(),
                                         pos.value(QStringLiteral("barcode")).toString(), pos.value(QStringLiteral("price")).toDouble(),
                                         pos.value(QStringLiteral("category_id")).toString());
        if (pos.contains(QStringLiteral("shop_code")))
            p.insert(QStringLiteral("shop_code"), pos.value(QStringLiteral("shop_code")));
        QJsonArray variants;
        for (const QJsonValue &entry : pos.value(QStringLiteral("variants")).toArray()) {
            const QJsonObject pv = entry.toObject();
            // The counter's names are mapped to the catalogue's: attributes become options and
            // stock_qty becomes stock_quantity. The array's size before the append serves as sort
            // order, counting from 0.
            variants.append(QJsonObject{{QStringLiteral("_id"), pv.value(QStringLiteral("_id"))},
                                        {QStringLiteral("sku"), pv.value(QStringLiteral("sku"))},
                                        {QStringLiteral("barcode"), pv.value(QStringLiteral("barcode"))},
                                        {QStringLiteral("price"), pv.value(QStringLiteral("price"))},
                                        {QStringLiteral("options"), standInLowerCasedOptions(pv.value(QStringLiteral("attributes")))},
                                        {QStringLiteral("stock_quantity"), pv.value(QStringLiteral("stock_qty"))},
                                        {QStringLiteral("is_active"), true},
                                        {QStringLiteral("sort_order"), int(variants.size())}});
        }
        // The keys are set only when there are variants; a product without them lacks has_variants
        // altogether, unlike the area's own rows, which say false.
        if (!variants.isEmpty()) {
            p.insert(QStringLiteral("has_variants"), true);
            p.insert(QStringLiteral("variants"), variants);
        }
        const QString cover = seededPosCover(p.value(QStringLiteral("_id")).toString());
        // Without a cover the record keeps the empty images array of catalogueProduct and gets
        // neither image nor thumbnail.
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
    // Counting starts again, since the ranges in enrichForDetail and the generated codes refer to
    // places in kProductsSeeds.
    n = 0;
    for (const ProductsSeed &seed : kProductsSeeds) {
        ++n;
        const QString latin = QString::fromUtf8(seed.latin);
        QJsonObject p = catalogueProduct(objectId(1, n), QString::fromUtf8(seed.khmer) + QStringLiteral(" · ") + latin,
                                         slugOf(latin), QStringLiteral("SKU-%1").arg(n, 3, 10, QLatin1Char('0')),
                                         QStringLiteral("88512348%1").arg(n, 5, 10, QLatin1Char('0')), seed.price,
                                         QString::fromLatin1(seed.category));
        const QJsonArray variants = variantsFor(seed, n);
        p.insert(QStringLiteral("has_variants"), !variants.isEmpty());
        if (!variants.isEmpty())
            p.insert(QStringLiteral("variants"), variants);
        // Products 7, 14, 21, 28 and 35. None of them lies in the ranges where enrichForDetail
        // sets a status, so this one survives the call below.
        if (n % 7 == 0)
            p.insert(QStringLiteral("status"), QStringLiteral("out_of_stock"));
        // The conversion to int cuts off fractions. The rows with coins have prices in quarters,
        // such as 6.75, which come out exactly, here as 675.
        if (seed.coins)
            p.insert(QStringLiteral("coin_config"),
                     QJsonObject{{QStringLiteral("cash_enabled"), true}, {QStringLiteral("coin_enabled"), true},
                                 {QStringLiteral("cash_price"), seed.price}, {QStringLiteral("coin_price"), int(seed.price * 100)}});
        p.insert(QStringLiteral("thumbnail_url"), QStringLiteral("/media/products/%1-thumb.png").arg(slugOf(latin)));
        // Comes after the variants, the coin_config and the thumbnail: it adds coin prices to the
        // variants and removes the thumbnail of a product without pictures.
        enrichForDetail(p, n, slugOf(latin));
        out << p;
    }
    out << labelDemoProducts();
    return out;
}

// Here n counts from 0, so the codes use n + 1. The product ids run from 700 to 723, between this
// area's table and the label products at 901. These records do not pass through enrichForDetail
// and so have no variants or warehouse rows.
QList<QJsonObject> marketplaceListings()
{
    QList<QJsonObject> out;
    int n = 0;
    for (const auto &listing : kMarketplaceListings) {
        // Four sellers and five states share no common factor, so the first twenty listings pair
        // every seller with every state once before the pattern repeats.
        const MarketplaceStoreSeed &seller = kMarketplaceStores[n % std::size(kMarketplaceStores)];
        const QString latin = QString::fromUtf8(listing[1]);
        QJsonObject p = catalogueProduct(objectId(1, 700 + n), QString::fromUtf8(listing[0]) + QStringLiteral(" · ") + latin,
                                         slugOf(latin), QStringLiteral("MKT-%1").arg(n + 1, 3, 10, QLatin1Char('0')),
                                         QStringLiteral("88599%1").arg(n + 1, 7, 10, QLatin1Char('0')), 2.5 + n % 7,
                                         QStringLiteral("c-grocery"));
        // Replaces the kStoreId set by catalogueProduct. This is the only thing that makes
        // isMarketplaceListing true for the record.
        p.insert(QStringLiteral("store_id"), marketplaceStoreId(seller.n));
        p.insert(QStringLiteral("ecommerce_status"), QString::fromLatin1(kDetailListings[n % std::size(kDetailListings)]));
        if (p.value(QStringLiteral("ecommerce_status")).toString() == u"rejected")
            p.insert(QStringLiteral("ecommerce_rejection_reason"), QStringLiteral("ឈ្មោះមិនច្បាស់ · The name does not say what is sold."));
        // Each listing is seven hours older than the one before: 09:00, then 02:00 the same day,
        // then 19:00 the day before. The table is therefore ordered from newest to oldest, and no
        // two times are equal.
        p.insert(QStringLiteral("created_at"),
                 QDateTime(QDate(2026, 11, 20), QTime(9, 0), QTimeZone::utc()).addSecs(-qint64(n) * 7 * 3600).toString(Qt::ISODateWithMs));
        p.insert(QStringLiteral("thumbnail_url"), QStringLiteral("/media/products/%1-thumb.png").arg(slugOf(latin)));
        out << p;
        ++n;
    }
    return out;
}

// Tests the prefix from marketplaceStoreId. kStoreId begins with 65 and so fails, as does a
// product without a store_id, which reads as empty text.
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

} // namespace products_area

// Two have real photos; every third of the rest has none, so the lists show their placeholder.
QString seededPosCover(const QString &productId)
{
    using namespace products_area;
    // Asked before the rule of thirds, so these two keep their photos wherever they stand in the
    // list.
    if (const auto photo = kDemoPhotoOf.find(productId); photo != kDemoPhotoOf.end())
        return photo->second;
    const QJsonArray &products = seededPosProducts();
    // Walks the list because the position decides whether there is a cover; an id not in it ends
    // in the empty string below.
    for (qsizetype i = 0; i < products.size(); ++i) {
        const QJsonObject p = products[i].toObject();
        if (p.value(QStringLiteral("_id")).toString() != productId)
            continue;
        // Places 3, 6, 9 and so on. The two products with photos still count as places, so the
        // pattern follows the whole list and not only the rest.
        if ((i + 1) % 3 == 0)
            return {};
        // Ends in -1 like the first picture from detailPicturePaths, so detailPicturePng labels it
        // 1.
        return QStringLiteral("/media/products/%1-1.png").arg(slugOf(p.value(QStringLiteral("name")).toString().section(u'·', 0, 0).trimmed()));
    }
    return {};
}

} // namespace zv::standin
