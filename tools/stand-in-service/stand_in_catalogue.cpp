/*
 * Supplies a fixed product catalogue as one JSON array, built in memory on the first call and
 * shared by reference afterwards. Two small helpers give the entries their shape: variant makes
 * the object for one size or colour, and product makes the sellable item and takes an array of
 * those variants. Data flows one way, from the literals in seededPosProducts through the helpers
 * into the array, and nothing here changes it later. The helpers check nothing, so unique ids,
 * valid barcodes and matching stock figures depend on the literals being right.
 */
#include "stand_in_catalogue.h"

#include <QJsonObject>

namespace zv::standin {

namespace {

// Builds one choice of a product, such as the medium milk tea. A variant is a full item for the
// till: it has its own id, SKU, barcode, price and stock, and takes none of them from its product.
// The six strings stand next to each other and share a type, so swapping two of them still
// compiles; keep to the order id, name, SKU, barcode, then option and value after the numbers. In
// the table the ids and SKUs extend those of the product: p-milk-tea and MILK-TEA become
// p-milk-tea-m and MILK-TEA-M.
QJsonObject variant(const QString &id, const QString &name, const QString &sku, const QString &barcode, double price,
                    int stock, const QString &option, const QString &value)
{
    // The option becomes the key inside attributes and the value its content, so "Size" and
    // "Medium" give {"Size": "Medium"}. Each variant built this way has exactly one attribute; a
    // product that differs in both size and colour would need another parameter or a ready-made
    // object here. In the table the variant's name repeats the attribute's value, so a reader can
    // show the name alone, while the attributes also tell which kind of choice it is.
    return QJsonObject{{QStringLiteral("_id"), id},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("sku"), sku},
                       {QStringLiteral("barcode"), barcode},
                       {QStringLiteral("price"), price},
                       {QStringLiteral("stock_qty"), stock},
                       {QStringLiteral("attributes"), QJsonObject{{option, value}}}};
}

// A product as "pos/products" answers it. `shopCode` is the shop's own short code, which the
// barcode lookup also knows (typed on the keyboard in a demo).
QJsonObject product(const QString &id, const QString &name, const QString &sku, const QString &barcode, double price,
                    int stock, const QString &categoryId, const QString &shopCode, const QJsonArray &variants)
{
    // Price and stock are stored as given and are not worked out from the variants, so whoever
    // edits the table has to keep them in step. The seeded figures do agree: milk tea has 45 in
    // stock, which is 20 small, 15 medium and 10 large, and its price of 1.9 is that of the medium
    // one. The has_variants flag is the exception: it is derived from the array, so it cannot
    // contradict the list added below.
    QJsonObject out{{QStringLiteral("_id"), id},
                    {QStringLiteral("name"), name},
                    {QStringLiteral("sku"), sku},
                    {QStringLiteral("barcode"), barcode},
                    {QStringLiteral("price"), price},
                    {QStringLiteral("stock_qty"), stock},
                    {QStringLiteral("category_id"), categoryId},
                    {QStringLiteral("has_variants"), !variants.isEmpty()}};
    // A plain product has no variants key at all, only has_variants set to false. Readers should
    // test the flag or the key before they walk the list. Iced coffee passes an empty array and
    // ends up without the key; the krama passes three variants and carries them all, the sold-out
    // green one included.
    if (!variants.isEmpty())
        out.insert(QStringLiteral("variants"), variants);
    // An empty code is left out instead of being stored as "". Most products have none, and a
    // lookup that compared stored codes would otherwise find the same empty code on all of them.
    // Only four seeded products carry one: 1001, 1002 and 1003 among the drinks, and 2001 for the
    // num pang.
    if (!shopCode.isEmpty())
        out.insert(QStringLiteral("shop_code"), shopCode);
    return out;
}

} // namespace

// Forty products in five categories: Khmer and Latin names, EAN-13 barcodes, a few 4-digit
// shop codes, size and colour variants, two sold out and three nearly sold out.
const QJsonArray &seededPosProducts()
{
    // The static local is built on the first call, and the language makes that step happen once
    // even if several threads arrive together. Every 13-digit barcode ends in a check digit, so a
    // new one cannot be made by just counting up. For 8851234500017 the first twelve digits,
    // weighted 1 and 3 in turn, add up to 73, and 7 brings that to 80. Product barcodes run from
    // 01 to 40 in the two digits before the check digit, in table order; variants use the separate
    // 8851235 series, so a scan matches either a product or one variant.
    static const QJsonArray products{
        product(QStringLiteral("p-iced-coffee"), QStringLiteral("Iced Coffee · កាហ្វេទឹកកក"), QStringLiteral("ICED-COFFEE"), QStringLiteral("8851234500017"), 1.5, 120, QStringLiteral("c-drinks"), QStringLiteral("1001"), QJsonArray{}),
        product(QStringLiteral("p-iced-tea"), QStringLiteral("Iced Lemon Tea · តែក្រូចឆ្មាទឹកកក"), QStringLiteral("ICED-TEA"), QStringLiteral("8851234500024"), 1.25, 80, QStringLiteral("c-drinks"), QStringLiteral("1002"), QJsonArray{}),
        product(QStringLiteral("p-sugarcane"), QStringLiteral("Sugarcane Juice · ទឹកអំពៅ"), QStringLiteral("SUGARCANE"), QStringLiteral("8851234500031"), 1.0, 45, QStringLiteral("c-drinks"), QStringLiteral("1003"), QJsonArray{}),
        product(QStringLiteral("p-coconut"), QStringLiteral("Fresh Coconut · ដូងខ្ចី"), QStringLiteral("COCONUT"), QStringLiteral("8851234500048"), 1.75, 3, QStringLiteral("c-drinks"), QString(), QJsonArray{}),
        product(QStringLiteral("p-water"), QStringLiteral("Drinking Water 500ml · ទឹកសុទ្ធ"), QStringLiteral("WATER"), QStringLiteral("8851234500055"), 0.5, 240, QStringLiteral("c-drinks"), QString(), QJsonArray{}),
        product(QStringLiteral("p-soy-milk"), QStringLiteral("Soy Milk · ទឹកសណ្ដែក"), QStringLiteral("SOY-MILK"), QStringLiteral("8851234500062"), 0.75, 60, QStringLiteral("c-drinks"), QString(), QJsonArray{}),
        product(QStringLiteral("p-beer-can"), QStringLiteral("Angkor Beer Can · ស្រាបៀរកំប៉ុង"), QStringLiteral("BEER-CAN"), QStringLiteral("8851234500079"), 1.1, 96, QStringLiteral("c-drinks"), QString(), QJsonArray{}),
        product(QStringLiteral("p-milk-tea"), QStringLiteral("Milk Tea · តែទឹកដោះគោ"), QStringLiteral("MILK-TEA"), QStringLiteral("8851234500086"), 1.9, 45, QStringLiteral("c-drinks"), QString(), QJsonArray{variant(QStringLiteral("p-milk-tea-s"), QStringLiteral("Small"), QStringLiteral("MILK-TEA-S"), QStringLiteral("8851235000905"), 1.5, 20, QStringLiteral("Size"), QStringLiteral("Small")), variant(QStringLiteral("p-milk-tea-m"), QStringLiteral("Medium"), QStringLiteral("MILK-TEA-M"), QStringLiteral("8851235000912"), 1.9, 15, QStringLiteral("Size"), QStringLiteral("Medium")), variant(QStringLiteral("p-milk-tea-l"), QStringLiteral("Large"), QStringLiteral("MILK-TEA-L"), QStringLiteral("8851235000929"), 2.4, 10, QStringLiteral("Size"), QStringLiteral("Large"))}),
        product(QStringLiteral("p-num-pang"), QStringLiteral("Num Pang · នំបុ័ង"), QStringLiteral("NUM-PANG"), QStringLiteral("8851234500093"), 2.25, 40, QStringLiteral("c-food"), QStringLiteral("2001"), QJsonArray{}),
        product(QStringLiteral("p-bai-sach-chrouk"), QStringLiteral("Pork and Rice · បាយសាច់ជ្រូក"), QStringLiteral("BAI-SACH-CHROUK"), QStringLiteral("8851234500109"), 2.5, 30, QStringLiteral("c-food"), QString(), QJsonArray{}),
        product(QStringLiteral("p-kuy-teav"), QStringLiteral("Kuy Teav Noodle Soup · គុយទាវ"), QStringLiteral("KUY-TEAV"), QStringLiteral("8851234500116"), 3.0, 25, QStringLiteral("c-food"), QString(), QJsonArray{}),
        product(QStringLiteral("p-lok-lak"), QStringLiteral("Beef Lok Lak · ឡុកឡាក់សាច់គោ"), QStringLiteral("LOK-LAK"), QStringLiteral("8851234500123"), 4.5, 18, QStringLiteral("c-food"), QString(), QJsonArray{}),
        product(QStringLiteral("p-amok"), QStringLiteral("Fish Amok · អាម៉ុកត្រី"), QStringLiteral("AMOK"), QStringLiteral("8851234500130"), 5.0, 2, QStringLiteral("c-food"), QString(), QJsonArray{}),
        product(QStringLiteral("p-fried-rice"), QStringLiteral("Fried Rice · បាយឆា"), QStringLiteral("FRIED-RICE"), QStringLiteral("8851234500147"), 2.75, 35, QStringLiteral("c-food"), QString(), QJsonArray{}),
        product(QStringLiteral("p-spring-rolls"), QStringLiteral("Spring Rolls · ចាយយ៉"), QStringLiteral("SPRING-ROLLS"), QStringLiteral("8851234500154"), 1.8, 0, QStringLiteral("c-food"), QString(), QJsonArray{}),
        product(QStringLiteral("p-num-banh-chok"), QStringLiteral("Num Banh Chok · នំបញ្ចុក"), QStringLiteral("NUM-BANH-CHOK"), QStringLiteral("8851234500161"), 2.0, 22, QStringLiteral("c-food"), QString(), QJsonArray{}),
        product(QStringLiteral("p-chips"), QStringLiteral("Potato Chips · ដំឡូងបារាំងចៀន"), QStringLiteral("CHIPS"), QStringLiteral("8851234500178"), 0.9, 70, QStringLiteral("c-snacks"), QString(), QJsonArray{}),
        product(QStringLiteral("p-peanuts"), QStringLiteral("Roasted Peanuts · សណ្ដែកដីលីង"), QStringLiteral("PEANUTS"), QStringLiteral("8851234500185"), 0.6, 55, QStringLiteral("c-snacks"), QString(), QJsonArray{}),
        product(QStringLiteral("p-cookies"), QStringLiteral("Butter Cookies · នំខូគីប៊ឺ"), QStringLiteral("COOKIES"), QStringLiteral("8851234500192"), 1.6, 4, QStringLiteral("c-snacks"), QString(), QJsonArray{}),
        product(QStringLiteral("p-num-kom"), QStringLiteral("Num Kom · នំគម"), QStringLiteral("NUM-KOM"), QStringLiteral("8851234500208"), 0.8, 40, QStringLiteral("c-snacks"), QString(), QJsonArray{}),
        product(QStringLiteral("p-dried-mango"), QStringLiteral("Dried Mango · ស្វាយក្រៀម"), QStringLiteral("DRIED-MANGO"), QStringLiteral("8851234500215"), 2.2, 30, QStringLiteral("c-snacks"), QString(), QJsonArray{}),
        product(QStringLiteral("p-chocolate"), QStringLiteral("Milk Chocolate Bar · សូកូឡា"), QStringLiteral("CHOCOLATE"), QStringLiteral("8851234500222"), 1.4, 48, QStringLiteral("c-snacks"), QString(), QJsonArray{}),
        product(QStringLiteral("p-crackers"), QStringLiteral("Rice Crackers · នំអង្ករ"), QStringLiteral("CRACKERS"), QStringLiteral("8851234500239"), 1.0, 0, QStringLiteral("c-snacks"), QString(), QJsonArray{}),
        product(QStringLiteral("p-num-akor"), QStringLiteral("Num Akor · នំអាកោ"), QStringLiteral("NUM-AKOR"), QStringLiteral("8851234500246"), 0.7, 36, QStringLiteral("c-snacks"), QString(), QJsonArray{}),
        product(QStringLiteral("p-soap"), QStringLiteral("Bath Soap · សាប៊ូដុសខ្លួន"), QStringLiteral("SOAP"), QStringLiteral("8851234500253"), 0.95, 64, QStringLiteral("c-household"), QString(), QJsonArray{}),
        product(QStringLiteral("p-detergent"), QStringLiteral("Laundry Detergent 1kg · សាប៊ូម្សៅ"), QStringLiteral("DETERGENT"), QStringLiteral("8851234500260"), 3.5, 20, QStringLiteral("c-household"), QString(), QJsonArray{}),
        product(QStringLiteral("p-toothpaste"), QStringLiteral("Toothpaste · ថ្នាំដុសធ្មេញ"), QStringLiteral("TOOTHPASTE"), QStringLiteral("8851234500277"), 1.3, 44, QStringLiteral("c-household"), QString(), QJsonArray{}),
        product(QStringLiteral("p-tissue"), QStringLiteral("Tissue Box · ក្រដាសជូតមាត់"), QStringLiteral("TISSUE"), QStringLiteral("8851234500284"), 1.1, 58, QStringLiteral("c-household"), QString(), QJsonArray{}),
        product(QStringLiteral("p-dish-soap"), QStringLiteral("Dish Soap · ទឹកលាងចាន"), QStringLiteral("DISH-SOAP"), QStringLiteral("8851234500291"), 1.45, 33, QStringLiteral("c-household"), QString(), QJsonArray{}),
        product(QStringLiteral("p-rice-5kg"), QStringLiteral("Jasmine Rice 5kg · អង្ករផ្កាម្លិះ"), QStringLiteral("RICE-5KG"), QStringLiteral("8851234500307"), 6.5, 15, QStringLiteral("c-household"), QString(), QJsonArray{}),
        product(QStringLiteral("p-fish-sauce"), QStringLiteral("Fish Sauce · ទឹកត្រី"), QStringLiteral("FISH-SAUCE"), QStringLiteral("8851234500314"), 1.2, 50, QStringLiteral("c-household"), QString(), QJsonArray{}),
        product(QStringLiteral("p-krama"), QStringLiteral("Krama Scarf · ក្រមា"), QStringLiteral("KRAMA"), QStringLiteral("8851234500321"), 4.0, 20, QStringLiteral("c-apparel"), QString(), QJsonArray{variant(QStringLiteral("p-krama-red"), QStringLiteral("Red"), QStringLiteral("KRAMA-RED"), QStringLiteral("8851235003302"), 4.0, 12, QStringLiteral("Color"), QStringLiteral("Red")), variant(QStringLiteral("p-krama-blue"), QStringLiteral("Blue"), QStringLiteral("KRAMA-BLUE"), QStringLiteral("8851235003319"), 4.0, 8, QStringLiteral("Color"), QStringLiteral("Blue")), variant(QStringLiteral("p-krama-green"), QStringLiteral("Green"), QStringLiteral("KRAMA-GREEN"), QStringLiteral("8851235003326"), 4.5, 0, QStringLiteral("Color"), QStringLiteral("Green"))}),
        product(QStringLiteral("p-tshirt"), QStringLiteral("Cotton T-Shirt · អាវយឺត"), QStringLiteral("TSHIRT"), QStringLiteral("8851234500338"), 6.0, 30, QStringLiteral("c-apparel"), QString(), QJsonArray{variant(QStringLiteral("p-tshirt-s"), QStringLiteral("S"), QStringLiteral("TSHIRT-S"), QStringLiteral("8851235003401"), 6.0, 10, QStringLiteral("Size"), QStringLiteral("S")), variant(QStringLiteral("p-tshirt-m"), QStringLiteral("M"), QStringLiteral("TSHIRT-M"), QStringLiteral("8851235003418"), 6.0, 14, QStringLiteral("Size"), QStringLiteral("M")), variant(QStringLiteral("p-tshirt-l"), QStringLiteral("L"), QStringLiteral("TSHIRT-L"), QStringLiteral("8851235003425"), 6.5, 6, QStringLiteral("Size"), QStringLiteral("L")), variant(QStringLiteral("p-tshirt-xl"), QStringLiteral("XL"), QStringLiteral("TSHIRT-XL"), QStringLiteral("8851235003432"), 7.0, 0, QStringLiteral("Size"), QStringLiteral("XL"))}),
        product(QStringLiteral("p-cap"), QStringLiteral("Baseball Cap · មួក"), QStringLiteral("CAP"), QStringLiteral("8851234500345"), 3.0, 14, QStringLiteral("c-apparel"), QString(), QJsonArray{variant(QStringLiteral("p-cap-black"), QStringLiteral("Black"), QStringLiteral("CAP-BLACK"), QStringLiteral("8851235003500"), 3.0, 9, QStringLiteral("Color"), QStringLiteral("Black")), variant(QStringLiteral("p-cap-white"), QStringLiteral("White"), QStringLiteral("CAP-WHITE"), QStringLiteral("8851235003517"), 3.0, 5, QStringLiteral("Color"), QStringLiteral("White"))}),
        product(QStringLiteral("p-sandals"), QStringLiteral("Flip-flop Sandals · ស្បែកជើងផ្ទាត់"), QStringLiteral("SANDALS"), QStringLiteral("8851234500352"), 2.5, 22, QStringLiteral("c-apparel"), QString(), QJsonArray{variant(QStringLiteral("p-sandals-38"), QStringLiteral("38"), QStringLiteral("SANDALS-38"), QStringLiteral("8851235003609"), 2.5, 7, QStringLiteral("Size"), QStringLiteral("38")), variant(QStringLiteral("p-sandals-40"), QStringLiteral("40"), QStringLiteral("SANDALS-40"), QStringLiteral("8851235003616"), 2.5, 11, QStringLiteral("Size"), QStringLiteral("40")), variant(QStringLiteral("p-sandals-42"), QStringLiteral("42"), QStringLiteral("SANDALS-42"), QStringLiteral("8851235003623"), 2.75, 4, QStringLiteral("Size"), QStringLiteral("42"))}),
        product(QStringLiteral("p-sarong"), QStringLiteral("Silk Sarong · សំពត់សូត្រ"), QStringLiteral("SARONG"), QStringLiteral("8851234500369"), 12.0, 6, QStringLiteral("c-apparel"), QString(), QJsonArray{variant(QStringLiteral("p-sarong-m"), QStringLiteral("M"), QStringLiteral("SARONG-M"), QStringLiteral("8851235003708"), 12.0, 6, QStringLiteral("Size"), QStringLiteral("M")), variant(QStringLiteral("p-sarong-l"), QStringLiteral("L"), QStringLiteral("SARONG-L"), QStringLiteral("8851235003715"), 12.0, 0, QStringLiteral("Size"), QStringLiteral("L"))}),
        product(QStringLiteral("p-socks"), QStringLiteral("Ankle Socks · ស្រោមជើង"), QStringLiteral("SOCKS"), QStringLiteral("8851234500376"), 1.5, 40, QStringLiteral("c-apparel"), QString(), QJsonArray{}),
        product(QStringLiteral("p-hoodie"), QStringLiteral("Hoodie · អាវក្រណាត់ក្រាស់"), QStringLiteral("HOODIE"), QStringLiteral("8851234500383"), 15.0, 5, QStringLiteral("c-apparel"), QString(), QJsonArray{variant(QStringLiteral("p-hoodie-m"), QStringLiteral("M"), QStringLiteral("HOODIE-M"), QStringLiteral("8851235003906"), 15.0, 3, QStringLiteral("Size"), QStringLiteral("M")), variant(QStringLiteral("p-hoodie-l"), QStringLiteral("L"), QStringLiteral("HOODIE-L"), QStringLiteral("8851235003913"), 16.0, 2, QStringLiteral("Size"), QStringLiteral("L"))}),
        product(QStringLiteral("p-umbrella"), QStringLiteral("Umbrella · ឆ័ត្រ"), QStringLiteral("UMBRELLA"), QStringLiteral("8851234500390"), 4.25, 12, QStringLiteral("c-household"), QString(), QJsonArray{}),
        product(QStringLiteral("p-ice"), QStringLiteral("Ice Bag · ទឹកកក"), QStringLiteral("ICE"), QStringLiteral("8851234500406"), 0.4, 100, QStringLiteral("c-drinks"), QString(), QJsonArray{}),
    };
    // Returns the shared array itself, valid until the program ends. It is const, so a caller that
    // wants stock to fall as items are sold has to work on its own copy; Qt's containers share
    // their data until written to, which makes that copy cheap, and the seeded figures stay as
    // they were. Stock has to be looked at per variant as well as per product: the krama shows 20
    // while its green variant is at 0, and the XL T-shirt and the L sarong are sold out in the
    // same way.
    return products;
}

} // namespace zv::standin
