/*
 * Carries product reads and writes to the service through the shared ApiClient and turns the JSON
 * answers back into entities. An operation builds its path and its query or body, waits for the
 * client, then reads the answer. Those that change a record also call announceChange, but only
 * after the wait, so a request that throws announces nothing. Product answers pass through
 * parseProduct, which fills gaps in the JSON before ProductModel reads it, while variant answers
 * are read field by field in parseVariant. The operations share only the client pointer and keep
 * nothing between calls.
 */
#include "feature/product/data/repositories/product_repository_impl.h"

#include "core/services/change_notice.h"
#include "core/network/list_answer.h"
#include "core/network/api_client.h"
#include "core/utils/json_read.h"
#include "feature/product/data/models/product_model.h"
#include "feature/product/data/repositories/product_answer_reading.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>

#include <cmath>
#include <stdexcept>

namespace zv {

namespace {

using namespace product_repo;

// "_id" wins over "id" when both give a text, so {"_id": "a", "id": "b"} reads as "a".
QString idOf(const QJsonObject &o)
{
    if (auto id = textOf(o.value(QLatin1String("_id"))))
        return *id;
    return textOr(o, "id");
}

// Changes the object in place and leaves a present value alone, whatever its type: a price sent as
// text stays text for the model to read.
void defaultZero(QJsonObject &o, const char *key)
{
    if (!present(o.value(QLatin1String(key))))
        o.insert(QLatin1String(key), 0.0);
}

// Takes the object by value, so the caller's copy keeps its original fields. The id and each
// listed key are written even when the answer lacked them, so the reader that follows finds the
// keys there.
QJsonObject withIdAndNames(QJsonObject o, std::initializer_list<const char *> textKeys)
{
    o.insert(QStringLiteral("_id"), idOf(o));
    for (const char *key : textKeys)
        o.insert(QLatin1String(key), textOr(o, key));
    return o;
}

// Each object element replaced by what `normalise` makes of it; other elements stay.
template <class F> void normaliseList(QJsonObject &o, const char *key, F normalise)
{
    // A missing key or a value that is not an array is left exactly as it came; no empty list is
    // put in its place.
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isArray())
        return;
    // The array is rebuilt because the elements of a QJsonArray are values: a change to a copied
    // element would not reach the object. Order and length stay the same.
    QJsonArray out;
    for (const QJsonValue &element : v.toArray())
        out.append(element.isObject() ? QJsonValue(normalise(element.toObject())) : element);
    o.insert(QLatin1String(key), out);
}

// The single-object counterpart of normaliseList. A reference sent as a bare id text, or as null,
// is not an object and so passes through unchanged.
template <class F> void normaliseObject(QJsonObject &o, const char *key, F normalise)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isObject())
        o.insert(QLatin1String(key), normalise(v.toObject()));
}

QJsonObject category(const QJsonObject &o)
{
    return withIdAndNames(o, {"name", "slug"});
}

// Gives the operations that answer with one product a common check. The operation name goes into
// the message so that a failure can be told apart from the same failure in another call.
Product productFrom(const QJsonValue &data, const char *operation)
{
    if (!data.isObject())
        throw std::runtime_error(std::string(operation) + ": the answer is not a product");
    return ProductRepositoryImpl::parseProduct(data.toObject());
}

// "25.0" for a real the record wrote with a fraction, "1" for an integer, texts as they are.
QueryItems queryItems(const json::OrderedObject &map)
{
    QueryItems out;
    // The whole map is serialised once, and the loop then cuts the number texts out of it. Reading
    // them back as double would lose the difference between 25.0 and 25.
    const QByteArray raw = map.toJson();
    for (const QString &key : map.keys()) {
        const QJsonValue v = map.value(key);
        // A null or undefined entry sends no query item at all, rather than an item with an empty
        // text.
        if (v.isNull() || v.isUndefined())
            continue;
        if (v.isDouble()) {
            // The number's own text, as the record wrote it (a real keeps its ".0").
            const QByteArray marker = QJsonDocument(QJsonArray{key}).toJson(QJsonDocument::Compact).mid(1).chopped(1) + ':';
            const qsizetype at = raw.indexOf(marker);
            // For {"page":1,"price":25.0} and the key "price", the marker is "price": with its
            // quotes, and the scan runs from just after the colon to the closing brace, giving
            // 25.0. A number holds neither a comma nor a brace, so the first of these ends it.
            qsizetype end = at + marker.size();
            while (at >= 0 && end < raw.size() && raw[end] != ',' && raw[end] != '}')
                ++end;
            // When the marker is not found, the number is written in its shortest exact form
            // instead, where 25.0 becomes "25".
            out.append({key, at >= 0 ? QString::fromLatin1(raw.mid(at + marker.size(), end - at - marker.size()))
                                     : QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest)});
        } else {
            // A value that has no text form still sends its key, with an empty text.
            out.append({key, textOf(v).value_or(QString())});
        }
    }
    return out;
}

// Accepts a number or a text holding one, so 12.5 and " 12.5 " give the same result. A text that
// is no number throws, whereas a value of another type, such as a bool or an object, counts as not
// given.
std::optional<double> parseDouble(const QJsonValue &v, const char *key)
{
    if (!present(v))
        return std::nullopt;
    if (v.isDouble())
        return v.toDouble();
    if (v.isString()) {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        // The message names the field and quotes at most 40 characters of the text, which keeps a
        // long value out of the error.
        if (!ok)
            throw std::runtime_error(std::string("Variant field \"") + key + "\" is not a number: "
                                     + v.toString().left(40).toStdString());
        return d;
    }
    return std::nullopt;
}

// Gives a number as text with exactly the asked number of decimals. With 2 decimals, 0.125 scales
// to 12.5, rounds to 13 and comes out as "0.13"; with 0 decimals, 2.5 gives "3" and -2.5 gives
// "-3".
QString fixed(double value, int decimals)
{
    // Half away from zero, as the service's other clients round.
    const double scale = std::pow(10.0, decimals);
    // The rounding is done before formatting, so 'f' has only to print the decimals and does not
    // decide which way a half goes.
    return QString::number(std::round(value * scale) / scale, 'f', decimals);
}

} // namespace

// ---- readers ------------------------------------------------------------------------------------

Product ProductRepositoryImpl::parseProduct(const QJsonObject &json)
{
    // Works on a copy of the answer and fills it step by step; only then does ProductModel see it.
    // A field the model needs must therefore get its default above the final fromJson call.
    QJsonObject o = json;
    o.insert(QStringLiteral("_id"), idOf(o));
    for (const char *key : {"name", "slug", "sku", "store_id"})
        o.insert(QLatin1String(key), textOr(o, key));
    // A product sent without a status counts as a draft; a status that is present is passed on
    // unchecked.
    if (!present(o.value(QLatin1String("status"))))
        o.insert(QStringLiteral("status"), QStringLiteral("draft"));
    defaultZero(o, "selling_price");
    normaliseObject(o, "primary_category", category);
    normaliseList(o, "additional_categories", category);
    normaliseObject(o, "brand", [](const QJsonObject &b) { return withIdAndNames(b, {"name"}); });
    normaliseObject(o, "unit", [](const QJsonObject &u) { return withIdAndNames(u, {"name"}); });
    // The returned object replaces the old one, so the zero rate has to go into the copy that is
    // returned, not into the argument.
    normaliseObject(o, "tax", [](const QJsonObject &t) {
        QJsonObject out = withIdAndNames(t, {"name"});
        defaultZero(out, "rate");
        return out;
    });
    normaliseList(o, "images", [](QJsonObject image) {
        image.insert(QStringLiteral("url"), textOr(image, "url"));
        return image;
    });
    normaliseList(o, "variants", [](const QJsonObject &v) {
        QJsonObject out = withIdAndNames(v, {"sku"});
        defaultZero(out, "price");
        return out;
    });
    // The id is set here without withIdAndNames because a stock row has no name fields to fill.
    // The nested warehouse is normalised inside the same copy, before the row goes back into the
    // list.
    normaliseList(o, "inventories", [](const QJsonObject &inventory) {
        QJsonObject out = inventory;
        out.insert(QStringLiteral("_id"), idOf(out));
        defaultZero(out, "quantity");
        normaliseObject(out, "warehouse", [](const QJsonObject &w) { return withIdAndNames(w, {"name"}); });
        return out;
    });
    // coin_config is handed over beside the model as a raw object. Anything but an object,
    // including null or a missing key, becomes an empty optional.
    const QJsonValue coin = o.value(QLatin1String("coin_config"));
    const std::optional<QJsonObject> coinConfig = coin.isObject() ? std::optional<QJsonObject>(coin.toObject()) : std::nullopt;
    return ProductModel::fromJson(o).toEntityWithCoinConfig(coinConfig);
}

// Fills the entity directly, with no model between. Of the number fields read through parseDouble
// only the price falls back to 0; the others stay empty, so that "not given" remains distinct from
// 0. A text that is no number makes the whole variant fail.
ProductVariant ProductRepositoryImpl::parseVariant(const QJsonObject &json)
{
    ProductVariant v;
    v.id = idOf(json);
    v.sku = textOr(json, "sku");
    v.barcode = textOf(json.value(QLatin1String("barcode")));
    v.price = parseDouble(json.value(QLatin1String("price")), "price").value_or(0.0);
    v.compareAtPrice = parseDouble(json.value(QLatin1String("compare_at_price")), "compare_at_price");
    v.costPrice = parseDouble(json.value(QLatin1String("cost_price")), "cost_price");
    v.coinPrice = parseDouble(json.value(QLatin1String("coin_price")), "coin_price");
    v.coinEnabled = json::strictBool(json, "coin_enabled");
    v.cashEnabled = json::strictBool(json, "cash_enabled");
    v.hsCode = textOf(json.value(QLatin1String("hs_code")));
    const QJsonValue options = json.value(QLatin1String("options"));
    // Options of another type leave the field at its default instead of failing the variant.
    if (options.isObject())
        v.options = options.toObject();
    const QJsonValue imageIds = json.value(QLatin1String("image_ids"));
    if (imageIds.isArray()) {
        QStringList ids;
        // An id without a text form becomes the word "null" instead of being skipped, so the list
        // keeps the length and the positions of the answer.
        for (const QJsonValue &id : imageIds.toArray())
            ids << textOf(id).value_or(QStringLiteral("null"));
        v.imageIds = ids;
    }
    v.stockQuantity = parseDouble(json.value(QLatin1String("stock_quantity")), "stock_quantity");
    v.isActive = json::strictBool(json, "is_active");
    // Converting a double outside the qint64 range, or one that is not finite, is undefined in
    // C++, so the size is checked first. 3.7 becomes 3 and -3.7 becomes -3, while 1e300 becomes 0.
    // Without a number in the answer the field keeps its default.
    if (const auto sort = json::strictDouble(json, "sort_order"))
        v.sortOrder = std::isfinite(*sort) && std::fabs(*sort) < 9.0e15 ? qint64(std::trunc(*sort)) : 0;
    return v;
}

// Lowers the keys, trims the texts and drops what is empty: {"Color": " Red ", "Size": " "}
// becomes {"color": "Red"}. An empty result is nullopt, not an empty object, and updateVariant
// relies on that to leave "attributes" out of its body.
std::optional<json::OrderedObject> ProductRepositoryImpl::normalizeUpdateAttributes(
    const std::optional<json::OrderedObject> &map)
{
    if (!map || map->size() == 0)
        return std::nullopt;
    json::OrderedObject out;
    for (const QString &key : map->keys()) {
        // Keys that differ only in case meet under one lowered key, so "Color" and "color" do not
        // both survive.
        const QString lowered = key.toLower();
        const QJsonValue value = map->value(key);
        if (lowered.isEmpty() || !present(value))
            continue;
        const QString text = textOf(value).value_or(QString()).trimmed();
        if (!text.isEmpty())
            out.insert(lowered, text);
    }
    if (out.size() == 0)
        return std::nullopt;
    return out;
}

// The payload is taken by value because its fields are reset below; the caller's payload stays as
// it was. keepEmpty holds the names of fields the user emptied on purpose, and these must reach
// the service either blank or as null. The order matters: blanks are reset first, then the body is
// made, then the nulls are added for fields the body lacks.
json::OrderedObject ProductRepositoryImpl::cleanedBody(ProductWizardPayload p, bool withVariants)
{
    const auto kept = [&p](const char *key) { return p.keepEmpty.contains(QLatin1String(key)); };
    auto blank = [](std::optional<QString> &text) {
        if (text && text->trimmed().isEmpty())
            text.reset();
    };
    // These texts are reset when blank even if keepEmpty names them. brand_id and hs_code can
    // still come back further down, as null.
    for (std::optional<QString> *text : {&p.name, &p.sku, &p.slug, &p.primaryCategoryId, &p.brandId, &p.unitId,
                                         &p.weightUnit, &p.videoUploadId, &p.hsCode})
        blank(*text);
    // From here on, a blank value survives when keepEmpty names its field: an emptied description
    // is sent as the blank text, which differs from leaving the description untouched.
    if (!kept("description"))
        blank(p.description);
    if (!kept("short_description"))
        blank(p.shortDescription);
    if (!kept("barcode"))
        blank(p.barcode);
    // An empty list here is dropped whatever keepEmpty says, unlike the lists that follow.
    for (std::optional<QStringList> *list : {&p.categoryIds, &p.restrictedRegions})
        if (*list && (*list)->isEmpty())
            list->reset();
    if (p.keyFeatures && p.keyFeatures->isEmpty() && !kept("key_features"))
        p.keyFeatures.reset();
    if (p.tags && p.tags->isEmpty() && !kept("tags"))
        p.tags.reset();
    if (p.images && p.images->isEmpty() && !kept("images"))
        p.images.reset();
    // The video value can be of several JSON types, so each empty form is tested by itself: blank
    // text, empty array and null. For the image only an empty array counts as empty.
    if (p.video && ((p.video->isString() && p.video->toString().trimmed().isEmpty())
                    || (p.video->isArray() && p.video->toArray().isEmpty()) || p.video->isNull()))
        p.video.reset();
    if (p.image && (p.image->isArray() && p.image->toArray().isEmpty()))
        p.image.reset();
    if (p.initialStock && p.initialStock->isEmpty())
        p.initialStock.reset();
    if (p.brandOptions && p.brandOptions->isEmpty())
        p.brandOptions.reset();
    // An update never carries variants in its body, even when the payload holds some; existing
    // ones are changed through the variant operations.
    if (!withVariants || (p.variants && p.variants->isEmpty()))
        p.variants.reset();
    json::OrderedObject body = p.toJson();
    // A value the user cleared travels as null, the service's form for no value.
    static const char *const nullable[] = {"compare_at_price", "cost_price", "base_price", "brand_id", "hs_code",
                                           "weight", "low_stock_threshold"};
    // The contains test protects a real value: if cost_price is named in keepEmpty but the body
    // already holds 12.5, the 12.5 is sent. Only a name that is kept and missing turns into null.
    for (const char *key : nullable)
        if (kept(key) && !body.contains(QLatin1String(key)))
            body.insert(QLatin1String(key), QJsonValue(QJsonValue::Null));
    // Members are cleared one at a time under names such as "dimensions.width". With length 10 and
    // a cleared width the object sent is {"length": 10, "width": null}. Without a dimensions value
    // in the payload these names have no effect.
    if (p.dimensions) {
        json::OrderedObject dimensions = p.dimensions->toJson();
        bool cleared = false;
        for (const char *member : {"length", "width", "height"})
            if (p.keepEmpty.contains(QStringLiteral("dimensions.") + QLatin1String(member))
                && !dimensions.contains(QLatin1String(member))) {
                dimensions.insert(QLatin1String(member), QJsonValue(QJsonValue::Null));
                cleared = true;
            }
        // The object made from the payload is already in the body, so it is replaced only when a
        // null was added to it.
        if (cleared)
            body.insert(QStringLiteral("dimensions"), dimensions);
    }
    return body;
}

// ---- operations ----------------------------------------------------------------------------------

ProductRepositoryImpl::ProductRepositoryImpl(std::shared_ptr<ApiClient> client, int pollIntervalMs)
    : m_client(std::move(client)), m_pollIntervalMs(pollIntervalMs)
{
}

QCoro::Task<QList<Product>> ProductRepositoryImpl::listProducts(ProductListQuery query)
{
    const QString path = QStringLiteral("products");
    const QueryItems items = queryItems(query.toJson());
    const ApiResponse<QJsonValue> response = co_await m_client->getOrdered<QJsonValue>(path, items);
    // No data means an empty list, but data of an unknown shape throws below, so that a changed
    // answer is not mistaken for a shop without products.
    if (!response.data || !present(*response.data))
        co_return QList<Product>();
    const ListAnswer answer = readListAnswer(*response.data);
    if (!answer.recognised)
        throw std::runtime_error("listProducts: the answer is not a list");
    co_return readListRows(answer.rows, [](const QJsonObject &row) { return parseProduct(row); }, "product");
}

QCoro::Task<Product> ProductRepositoryImpl::getProductById(ProductDetailQuery query)
{
    const QString path = QStringLiteral("products/detail");
    const QueryItems items = queryItems(query.toJson());
    const ApiResponse<QJsonValue> response = co_await m_client->getOrdered<QJsonValue>(path, items);
    co_return productFrom(required(response, "getProductById"), "getProductById");
}

// Sends the photo as a multipart form with the file part ahead of the fields. An answer that is
// not an array gives an empty list here, where listProducts would throw.
QCoro::Task<QList<Product>> ProductRepositoryImpl::searchByImage(PickedFile image, int page, int pageSize,
                                                                 std::optional<QString> categoryId)
{
    MultipartForm form;
    form.filesFirst = true;
    // The whole picture is read into memory before the request starts, and its content type is
    // chosen from the file name.
    form.files = {{QStringLiteral("image"), image.name, contentTypeFor(image.name), readWhole(image)}};
    if (categoryId)
        form.fields.append({QStringLiteral("category_id"), *categoryId});
    form.fields.append({QStringLiteral("page_size"), QString::number(pageSize)});
    form.fields.append({QStringLiteral("page"), QString::number(page)});
    const QString path = QStringLiteral("products/search-by-image");
    const ApiResponse<QJsonValue> response = co_await m_client->post<QJsonValue>(path, form);
    // announces nothing: a photo search sent as a post
    if (!response.data || !response.data->isArray())
        co_return QList<Product>();
    // A hit holds its product under "product", or is the product itself.
    co_return readListRows(response.data->toArray(), [](const QJsonObject &hit) {
        const QJsonValue product = hit.value(QLatin1String("product"));
        return parseProduct(product.isObject() ? product.toObject() : hit);
    }, "photo search hit");
}

QCoro::Task<Product> ProductRepositoryImpl::getOrCreateDraft(QString deviceId)
{
    QJsonObject body;
    // With an empty device id the body is still sent, as an empty object.
    if (!deviceId.isEmpty())
        body.insert(QStringLiteral("device_id"), deviceId);
    const QString path = QStringLiteral("products/draft");
    const RequestBody data = QJsonValue(body);
    const ApiResponse<QJsonValue> response = co_await m_client->post<QJsonValue>(path, data);
    // announces nothing: a draft is the wizard's own until it is created
    co_return productFrom(required(response, "getOrCreateDraft"), "getOrCreateDraft");
}

// The changes go out exactly as the caller built them; cleanedBody is not applied, so blanks and
// nulls are the caller's responsibility.
QCoro::Task<Product> ProductRepositoryImpl::patchDraft(QString draftId, json::OrderedObject changes)
{
    const QString path = kProducts + ApiClient::segment(draftId);
    const ApiResponse<QJsonValue> response = co_await m_client->patch<QJsonValue>(path, changes);
    // announces nothing: a draft is the wizard's own until it is created
    co_return productFrom(required(response, "patchDraft"), "patchDraft");
}

// Posts the full payload, variants included, to the path of an existing draft. The answer is read
// before the announcement, so an answer that is not a product throws and nothing is announced.
QCoro::Task<Product> ProductRepositoryImpl::createProduct(QString draftId, ProductWizardPayload payload)
{
    const QString path = kProducts + ApiClient::segment(draftId);
    const json::OrderedObject body = cleanedBody(payload, true);
    const ApiResponse<QJsonValue> response = co_await m_client->post<QJsonValue>(path, body);
    Product product = productFrom(required(response, "createProduct"), "createProduct");
    // If the answer has no id, the draft's id is announced, so that listeners still learn which
    // record it concerns.
    announceChange(RecordKind::product, product.id.isEmpty() ? draftId : product.id, ChangeType::created, {}, product);
    co_return product;
}

QCoro::Task<Product> ProductRepositoryImpl::updateProduct(QString productId, ProductWizardPayload payload)
{
    const QString path = kProducts + ApiClient::segment(productId);
    const json::OrderedObject body = cleanedBody(payload, false);
    const ApiResponse<QJsonValue> response = co_await m_client->patch<QJsonValue>(path, body);
    Product product = productFrom(required(response, "updateProduct"), "updateProduct");
    announceChange(RecordKind::product, product.id.isEmpty() ? productId : product.id, ChangeType::updated, {}, product);
    co_return product;
}

QCoro::Task<Product> ProductRepositoryImpl::updateProductStatus(QString productId, ProductStatus status)
{
    const QString path = kProducts + ApiClient::segment(productId) + QStringLiteral("/status");
    json::OrderedObject body;
    body.insert(QStringLiteral("status"), toWire(status));
    const ApiResponse<QJsonValue> response = co_await m_client->patch<QJsonValue>(path, body);
    Product product = productFrom(required(response, "updateProductStatus"), "updateProductStatus");
    // Names the one changed field, where updateProduct passes an empty list of fields.
    announceChange(RecordKind::product, product.id.isEmpty() ? productId : product.id, ChangeType::updated, {QStringLiteral("status")}, product);
    co_return product;
}

QCoro::Task<Product> ProductRepositoryImpl::requestMarketplaceListing(QString productId)
{
    // Only the e-commerce status is set in this payload. The request, and with it the
    // announcement, comes from updateProduct.
    ProductWizardPayload payload;
    payload.ecommerceStatus = EcommerceStatus::requested;
    Product product = co_await updateProduct(productId, payload);
    co_return product;
}

QCoro::Task<QString> ProductRepositoryImpl::deleteProduct(QString productId)
{
    const QString path = kProducts + ApiClient::segment(productId);
    const ApiResponse<QJsonValue> response = co_await m_client->del<QJsonValue>(path);
    // Announced before the answer is read: the delete has gone through, whatever shape the answer
    // has.
    announceChange(RecordKind::product, productId, ChangeType::removed);
    const QJsonObject outer = answerObject(response.data);
    const QJsonValue inner = outer.value(QLatin1String("data"));
    // Looks in the nested "data" object first, then in the outer one, and tries "id" before "_id"
    // in each. If none gives a text, the id that was asked for is returned.
    for (const QJsonObject &o : inner.isObject() ? QList<QJsonObject>{inner.toObject(), outer} : QList<QJsonObject>{outer})
        for (const char *key : {"id", "_id"})
            if (auto id = textOf(o.value(QLatin1String(key))))
                co_return *id;
    co_return productId;
}

QCoro::Task<ProductVariant> ProductRepositoryImpl::createVariant(json::OrderedObject attributes, QString productId,
                                                                 double price, double stock, NewVariantOptions options)
{
    const QString path = kProducts + ApiClient::segment(productId) + QStringLiteral("/variants");
    json::OrderedObject body;
    // Money and counts travel as text with a fixed number of decimals: a price of 5 is sent as
    // "5.00" and a stock of 5 as "5".
    body.insert(QStringLiteral("price"), fixed(price, 2));
    body.insert(QStringLiteral("stock"), fixed(stock, 0));
    body.insert(QStringLiteral("attributes"), attributes);
    // An empty sku, barcode or HS code is left out, while a false flag or a zero coin price is
    // sent, since those are real values.
    if (options.sku && !options.sku->isEmpty())
        body.insert(QStringLiteral("sku"), *options.sku);
    if (options.barcode && !options.barcode->isEmpty())
        body.insert(QStringLiteral("barcode"), *options.barcode);
    if (options.coinPrice)
        body.insert(QStringLiteral("coin_price"), fixed(*options.coinPrice, 2));
    if (options.coinEnabled)
        body.insert(QStringLiteral("coin_enabled"), *options.coinEnabled);
    if (options.cashEnabled)
        body.insert(QStringLiteral("cash_enabled"), *options.cashEnabled);
    if (options.hsCode && !options.hsCode->isEmpty())
        body.insert(QStringLiteral("hs_code"), *options.hsCode);
    if (options.inventoryCount)
        body.insert(QStringLiteral("inventory_count"), fixed(*options.inventoryCount, 0));
    const ApiResponse<QJsonValue> response = co_await m_client->post<QJsonValue>(path, body);
    // A variant belongs to its product's record, so the product's id is announced with "variants"
    // as the changed part.
    announceChange(RecordKind::product, productId, ChangeType::updated, {QStringLiteral("variants")});
    co_return parseVariant(innerObject(response.data));
}

// Sends only the changes that are set. Attributes pass through normalizeUpdateAttributes first,
// which createVariant does not do.
QCoro::Task<ProductVariant> ProductRepositoryImpl::updateVariant(QString productId, QString variantId,
                                                                 VariantChanges changes)
{
    const QString path = variantPath(productId, variantId);
    json::OrderedObject body;
    if (changes.sku && !changes.sku->isEmpty())
        body.insert(QStringLiteral("sku"), *changes.sku);
    // Unlike the sku, an empty barcode is sent.
    if (changes.barcode)
        body.insert(QStringLiteral("barcode"), *changes.barcode);
    if (changes.price)
        body.insert(QStringLiteral("price"), fixed(*changes.price, 2));
    if (const auto attributes = normalizeUpdateAttributes(changes.attributes))
        body.insert(QStringLiteral("attributes"), *attributes);
    if (changes.coinPrice)
        body.insert(QStringLiteral("coin_price"), fixed(*changes.coinPrice, 2));
    if (changes.coinEnabled)
        body.insert(QStringLiteral("coin_enabled"), *changes.coinEnabled);
    if (changes.cashEnabled)
        body.insert(QStringLiteral("cash_enabled"), *changes.cashEnabled);
    if (changes.hsCode && !changes.hsCode->isEmpty())
        body.insert(QStringLiteral("hs_code"), *changes.hsCode);
    if (changes.isActive)
        body.insert(QStringLiteral("is_active"), *changes.isActive);
    if (changes.sortOrder)
        body.insert(QStringLiteral("sort_order"), *changes.sortOrder);
    const ApiResponse<QJsonValue> response = co_await m_client->patch<QJsonValue>(path, body);
    announceChange(RecordKind::product, productId, ChangeType::updated, {QStringLiteral("variants")});
    co_return parseVariant(innerObject(response.data));
}

QCoro::Task<QString> ProductRepositoryImpl::deleteVariant(QString productId, QString variantId)
{
    const QString path = variantPath(productId, variantId);
    const ApiResponse<QJsonValue> response = co_await m_client->del<QJsonValue>(path);
    announceChange(RecordKind::product, productId, ChangeType::updated, {QStringLiteral("variants")});
    const QJsonObject outer = answerObject(response.data);
    if (auto id = textOf(outer.value(QLatin1String("variant_id"))))
        co_return *id;
    // toObject gives an empty object when "data" is missing or of another type, so the lookup
    // finds nothing and the id passed in is returned.
    if (auto id = textOf(outer.value(QLatin1String("data")).toObject().value(QLatin1String("variant_id"))))
        co_return *id;
    co_return variantId;
}

} // namespace zv
