/*
 * Works on product records held as JSON objects: it lists them filtered, sorted and paged, refuses
 * codes already in use, folds a save into a record, books opening stock and gives a canned photo
 * analysis. The listing and the code check only read the product store, while merging a save and
 * choosing a cover change the object handed in. The cover is picked from the images already on the
 * product, so that step has to follow the merge that replaces them. Stock rows and movements sit
 * in their own store, tied to a product by its id, the variant's and the warehouse's.
 */
#include "stand_in_products.h"

#include "stand_in_accounts.h"
#include "stand_in_stock.h"

#include <algorithm>
#include <cmath>

namespace zv::standin::products_area {

namespace {

// The photos a save names, by id or address, kept as picture records: the product's own record
// where one matches, a new record for another address.
QJsonArray pictureRecords(const QJsonArray &stored, const QJsonArray &sent)
{
    QJsonArray out;
    // The result follows the order sent, and a stored picture that is not named again is left out
    // of it.
    for (const QJsonValue &entry : sent) {
        QJsonObject record;
        if (entry.isObject()) {
            // An object is taken as it was sent and is not looked up among the stored pictures, so
            // a field it lacks is not filled in from there.
            record = entry.toObject();
        } else if (entry.isString()) {
            const QString key = entry.toString();
            // A stored address that starts with a slash also matches a full address ending in it:
            // /p/a.png is found by any host's address that ends in /p/a.png. There is no break, so
            // the last match wins.
            for (const QJsonValue &own : stored) {
                const QJsonObject o = own.toObject();
                const QString url = o.value(QLatin1String("url")).toString();
                if (o.value(QLatin1String("image_id")).toString() == key || o.value(QLatin1String("_id")).toString() == key
                    || url == key || (url.startsWith(u'/') && key.endsWith(url)))
                    record = o;
            }
            // Text that matches nothing is taken for a new address. It is marked as cover only
            // while out is still empty, that is, when it becomes the first picture kept.
            if (record.isEmpty() && !key.trimmed().isEmpty())
                record = QJsonObject{{QStringLiteral("url"), key}, {QStringLiteral("is_cover"), out.isEmpty()}};
        }
        // Blank text that matches nothing, an empty object, and a value that is neither text nor
        // object all end up here and take no place in the list.
        if (record.isEmpty())
            continue;
        // Numbered by the pictures kept so far rather than by the position sent, so the order runs
        // 0, 1, 2 without gaps even when an entry was skipped.
        record.insert(QStringLiteral("sort_order"), int(out.size()));
        out.append(record);
    }
    return out;
}

} // namespace

// With a leading slash, index 0 is the empty text before it: for /a/b, index 1 gives a and index 2
// gives b. An index past the end gives an empty string. The split comes before the decoding, so an
// encoded slash (%2F) stays inside its segment.
QString segmentAt(const FakeRequest &r, int index)
{
    return QUrl::fromPercentEncoding(r.path.section(u'/', index, index).toUtf8());
}

FakeResponse notFound(const QString &what)
{
    return FakeResponse::failure(404, what + QStringLiteral(" not found"));
}

// Gives a 409 for the first clash found and nullopt when the codes are free. It runs in two
// passes: first the variants sent are compared with each other, then every code sent is compared
// with what the owner's store already holds. Case and surrounding spaces do not count, and empty
// codes are left out, so products without a barcode never clash over it.
std::optional<FakeResponse> codeClash(const ProductStore &store, const QString &owner, const QJsonObject &sent,
                                      const QString &variantId)
{
    // The codes sent: the product's own, or the one variant's, and those of a variants list.
    QList<std::pair<QString, QString>> codes; // kind, code
    const auto take = [&](const QJsonObject &o) {
        for (const char *kind : {"sku", "barcode"})
            if (const QString code = o.value(QLatin1String(kind)).toString().trimmed(); !code.isEmpty())
                codes.append({QLatin1String(kind), code});
    };
    take(sent);
    // Marks where the variants' codes begin, so that the first pass leaves the outer object's
    // codes out. With SKU T1 outside and variants T1-R and t1-r, own is 1, and i = 2 against j = 1
    // finds the clash.
    const qsizetype own = codes.size();
    for (const QJsonValue &v : sent.value(QLatin1String("variants")).toArray())
        take(v.toObject());
    for (qsizetype i = own; i < codes.size(); ++i)
        for (qsizetype j = own; j < i; ++j)
            if (codes[i].second.compare(codes[j].second, Qt::CaseInsensitive) == 0)
                return FakeResponse::failure(409, QStringLiteral("Two variants share the %1 %2")
                                                      .arg(codes[i].first == u"sku" ? QStringLiteral("SKU") : QStringLiteral("barcode"),
                                                           codes[i].second));
    // Codes have to be unique within one store only, so products whose store_id differs from the
    // owner's are passed over below.
    const QString storeId = store.products.value(store.indexOf(owner)).value(QLatin1String("store_id")).toString();
    for (const QJsonObject &p : store.products) {
        if (p.value(QLatin1String("store_id")).toString() != storeId)
            continue;
        const bool self = p.value(QLatin1String("_id")).toString() == owner;
        QList<std::pair<QString, QJsonObject>> holders; // what carries the code, by its variant id
        // The owner's own record is not a holder, otherwise saving a product with its code
        // unchanged would clash with itself. Other products count with their own codes and those
        // of all their variants.
        if (!self)
            holders.append({QString(), p});
        for (const QJsonValue &v : p.value(QLatin1String("variants")).toArray()) {
            const QString id = v.toObject().value(QLatin1String("_id")).toString();
            // A product's own variants are replaced by a variants list; the one saved is itself.
            if (self && (sent.contains(QLatin1String("variants")) || id == variantId || variantId.isEmpty()))
                continue;
            // For the owner, this is reached only when a single variant is being saved: its
            // siblings keep their codes, so they still have to be checked.
            holders.append({id, v.toObject()});
        }
        // Here a code is compared only with the same field of a holder, so a SKU equal to another
        // product's barcode passes.
        for (const auto &[kind, code] : codes)
            for (const auto &holder : holders)
                if (holder.second.value(kind).toString().trimmed().compare(code, Qt::CaseInsensitive) == 0)
                    return FakeResponse::failure(409, QStringLiteral("%1 %2 is already used by %3")
                                                          .arg(kind == u"sku" ? QStringLiteral("SKU") : QStringLiteral("Barcode"),
                                                               code, p.value(QLatin1String("name")).toString()));
    }
    return std::nullopt;
}

// The name matches on any part of it, ignoring case, while codes have to match in full: searching
// 885 does not find barcode 8850. The search text is expected trimmed and not empty, since every
// name contains an empty text; the listing sees to both.
bool searchFinds(const QJsonObject &product, const QString &search)
{
    if (product.value(QLatin1String("name")).toString().contains(search, Qt::CaseInsensitive))
        return true;
    // A code is matched whole: a barcode is never a piece of another one.
    const auto codeIs = [&](const QJsonObject &o) {
        for (const char *key : {"sku", "barcode", "shop_code"})
            if (const QString code = o.value(QLatin1String(key)).toString().trimmed();
                !code.isEmpty() && code.compare(search, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    // A variant's code finds the whole product, so the listing shows the product once however many
    // of its variants match.
    if (codeIs(product))
        return true;
    const QJsonArray variants = product.value(QLatin1String("variants")).toArray();
    return std::any_of(variants.begin(), variants.end(), [&](const QJsonValue &v) { return codeIs(v.toObject()); });
}

// Each filter that is set has to pass, while within a comma-separated list one match is enough.
// Filtering and sorting run over the whole store before the page is cut, so the totals describe
// all hits and not just the page returned.
FakeResponse listProducts(const ProductStore &store, const FakeRequest &r)
{
    // A missing or unreadable number reads as 0, so page becomes 1 and limit becomes 1; a limit of
    // 500 is cut to 100.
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
    // Does not affect which products are found; it is only handed on when the records of the page
    // are built.
    const QStringList projection = r.queryValue(QStringLiteral("projection")).split(u',', Qt::SkipEmptyParts);
    QList<QJsonObject> hits;
    const bool seller = !isAdministrator(r);
    for (const QJsonObject &p : store.products) {
        // Whoever is not an administrator gets no marketplace listings, and as they are dropped
        // before counting, the total does not include them either.
        if (seller && isMarketplaceListing(p))
            continue;
        // A draft the creation page holds open is work in progress, not yet part of the catalogue.
        if (p.value(QStringLiteral("is_draft")).toBool() && status != u"draft")
            continue;
        const double price = p.value(QStringLiteral("selling_price")).toDouble();
        if (!search.isEmpty() && !searchFinds(p, search))
            continue;
        if (!status.isEmpty() && p.value(QStringLiteral("status")).toString() != status)
            continue;
        if (!categories.isEmpty() && !categories.contains(p.value(QStringLiteral("primary_category_id")).toString()))
            continue;
        // Both bounds are inclusive. A product without a selling_price counts as 0, so any minimum
        // above 0 drops it.
        if ((hasMin && price < minPrice) || (hasMax && price > maxPrice))
            continue;
        if (!storeId.isEmpty() && p.value(QStringLiteral("store_id")).toString() != storeId)
            continue;
        // The brand may be stored as an embedded object or as a plain brand_id; a match on either
        // keeps the product.
        if (!brands.isEmpty() && !brands.contains(p.value(QStringLiteral("brand")).toObject().value(QStringLiteral("_id")).toString())
            && !brands.contains(p.value(QStringLiteral("brand_id")).toString()))
            continue;
        // A product with no rating reads as 0 and so fails any minimum above 0.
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
    // Builds the comparison for one field, as numbers or as text depending on the first value's
    // type. Descending uses a strict "more" rather than a negated "less", because equal items must
    // compare false both ways for the sort to be valid. Only the key's pointer is kept, which is
    // enough for the string literals passed below.
    auto by = [](const char *key, bool ascending) {
        return [key, ascending](const QJsonObject &a, const QJsonObject &b) {
            const QJsonValue x = a.value(QLatin1String(key)), y = b.value(QLatin1String(key));
            const bool less = x.isDouble() ? x.toDouble() < y.toDouble() : x.toString() < y.toString();
            const bool more = x.isDouble() ? x.toDouble() > y.toDouble() : x.toString() > y.toString();
            return ascending ? less : more;
        };
    };
    // The sorts are stable, so equal prices or names keep the store's order. Any other sort value,
    // or none, leaves that order as it is, and "oldest" simply turns it round.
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
    // Page 3 with limit 20 covers indexes 40 to 59. A page past the end gives an empty array, not
    // an error. The product is worked out in qsizetype because a large page number times the limit
    // could overflow an int.
    for (qsizetype i = qsizetype(page - 1) * limit; i < hits.size() && i < qsizetype(page) * limit; ++i)
        data.append(detailProjected(hits[i], projection));
    FakeResponse response = FakeResponse::ok(data);
    QJsonObject body = response.json.toObject();
    // The page details go beside what the ok reply already holds. total_pages rounds up: 45 hits
    // at 20 a page give (45 + 19) / 20 = 3, and no hits give 0.
    body.insert(QStringLiteral("meta"), QJsonObject{{QStringLiteral("page"), page},
                                                    {QStringLiteral("limit"), limit},
                                                    {QStringLiteral("total"), int(hits.size())},
                                                    {QStringLiteral("total_pages"), int((hits.size() + limit - 1) / limit)}});
    response.json = body;
    return response;
}

// Leaves exactly one picture flagged as cover, if there are any, and keeps image and thumbnail_url
// in step with it. When nothing is named or the name matches no picture, the first one becomes the
// cover, whatever flags the pictures carried before.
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
            // The first match wins here, so two pictures with the same address cannot both become
            // the cover.
            cover = k;
            break;
        }
    }
    for (qsizetype k = 0; k < images.size(); ++k) {
        // toObject gives a copy, so the changed picture has to be written back into the array, and
        // the array into the product after the loop.
        QJsonObject image = images[k].toObject();
        image.insert(QStringLiteral("is_cover"), k == cover);
        images[k] = image;
    }
    product.insert(QStringLiteral("images"), images);
    // Only an empty list leads here. image stays present as null while thumbnail_url is removed,
    // so no address of a deleted picture is left behind.
    if (cover < 0) {
        product.insert(QStringLiteral("image"), QJsonValue(QJsonValue::Null));
        product.remove(QStringLiteral("thumbnail_url"));
        return;
    }
    const QString url = images[cover].toObject().value(QStringLiteral("url")).toString();
    product.insert(QStringLiteral("image"), url);
    product.insert(QStringLiteral("thumbnail_url"), url);
}
// Books the variant's stock_quantity as a first stock row with a matching IN movement. It does
// nothing when the rounded quantity is 0 or less, when there is no warehouse, or when the row
// already exists, so a repeated call does not add the stock twice.
void placeOpeningStock(StockStore &stock, const QString &productId, const QJsonObject &variant)
{
    const int quantity = int(std::lround(variant.value(QLatin1String("stock_quantity")).toDouble()));
    if (quantity <= 0 || stock.warehouses.isEmpty())
        return;
    // The first warehouse serves when none is marked as default; if several are marked, the last
    // of them is taken.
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
    // Without a variant id the row carries neither variant field and stands for the product alone.
    if (!variantId.isEmpty()) {
        row.insert(QStringLiteral("variant_id"), variantId);
        row.insert(QStringLiteral("variant_sku"), variant.value(QLatin1String("sku")));
    }
    // The order matters: setQuantity finds the row by its index, so it has to be appended first,
    // and the movement is given the row after its quantity has been set.
    stock.rows.append(row);
    stock.setQuantity(stock.rows.size() - 1, quantity);
    stock.addMovement(QStringLiteral("IN"), stock.rows.last(), quantity, QStringLiteral("Opening stock"), QString(), stock.now());
}
// Changes only the fields sent: a null removes the field, a missing key leaves it as stored, and
// other values replace it whole, apart from the special handling of dimensions and images.
void merge(QJsonObject &into, const QJsonObject &changes)
{
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        // The embedded brand object goes together with its id, otherwise the product would still
        // show, and be found by, the brand just cleared.
        if (it.key() == u"brand_id" && it.value().isNull())
            into.remove(QStringLiteral("brand"));
        if (it.value().isNull()) {
            into.remove(it.key());
        } else if (it.key() == u"dimensions" && it.value().isObject()) {
            // The object sent replaces the stored one and is not merged into it: stored length 10
            // and width 5 with sent length 12 and width null leave just length 12. The loop runs
            // over the list keys() returns, so removing members does not disturb it.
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
// The list sent decides which variants remain: a stored one that is not named in it is gone from
// the result. Fields not sent are carried over from the stored match.
QJsonArray variantsKept(ProductStore &store, const QJsonArray &stored, const QJsonArray &sent)
{
    QJsonArray out;
    for (const QJsonValue &entry : sent) {
        const QJsonObject in = entry.toObject();
        QJsonObject variant;
        for (const QJsonValue &own : stored) {
            const QJsonObject o = own.toObject();
            const QString id = in.value(QLatin1String("_id")).toString(), sku = in.value(QLatin1String("sku")).toString();
            // The SKU is tried only when no id was sent. An id that matches nothing therefore
            // starts a new variant under that id, even if its SKU belongs to a stored one.
            if ((!id.isEmpty() && o.value(QLatin1String("_id")).toString() == id)
                || (id.isEmpty() && !sku.isEmpty() && o.value(QLatin1String("sku")).toString() == sku))
                variant = o;
        }
        // Sent values overwrite the stored ones. Unlike in merge, a null is kept as null and does
        // not remove the field.
        for (auto it = in.begin(); it != in.end(); ++it)
            variant.insert(it.key(), it.value());
        if (variant.value(QLatin1String("_id")).toString().isEmpty())
            variant.insert(QStringLiteral("_id"), store.newId(2));
        // Options are worked out again only when attributes came without them, so options that
        // were sent explicitly are left alone.
        if (in.contains(QLatin1String("attributes")) && !in.contains(QLatin1String("options")))
            variant.insert(QStringLiteral("options"), standInLowerCasedOptions(in.value(QLatin1String("attributes"))));
        if (in.contains(QLatin1String("stock")) && !in.contains(QLatin1String("stock_quantity")))
            variant.insert(QStringLiteral("stock_quantity"), in.value(QLatin1String("stock")).toVariant().toDouble());
        out.append(variant);
    }
    return out;
}
// Gives the whole run at once, in order: five progress stages and then "completed", the only entry
// that carries the result. The photo itself is never looked at; only analysis_id depends on the
// file name, so the same name gives the same reply.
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
    // Progress rises from step to step and stays below 100, which is kept for the closing entry.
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

} // namespace zv::standin::products_area
