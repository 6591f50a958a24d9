/*
 * Turns a loaded product into a flat, keyed working copy for the editing wizard, and turns the
 * edited copy back into an update body. The two directions share only the string keys and the type
 * each value is held in, so a change on one side needs the same change on the other. The typed
 * readers in between give an empty optional for no value and throw on a wrong type. The refusal
 * checks belong before the payload is built, as they catch input those readers would throw on or
 * let through. The loaded product is the baseline that tells an emptied field from one never
 * filled.
 */
#include "feature/product/presentation/bloc/product_detail/product_edit_payload.h"

#include "core/errors/app_exception.h"
#include "core/services/translator.h"
#include "core/utils/money.h"
#include "feature/category/data/models/category_model.h"
#include "feature/product/data/models/variant_edit_model.h"
#include "feature/product/domain/repositories/product_repository.h"
#include "shared/widgets/video_source.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QVariantList>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace zv {

namespace {

// An empty optional becomes an invalid variant that is still stored under its key. The emptied
// check at save relies on this: a key holding no value counts as cleared, a missing key as
// untouched.
QVariant editOptional(const std::optional<QString> &value)
{
    return value ? QVariant(*value) : QVariant();
}

QVariant editOptional(const std::optional<double> &value)
{
    return value ? QVariant(*value) : QVariant();
}

// In Qt 6 a variant holding an empty or null QString is not itself null, so cleared text is not
// none here and still reaches the text readers as text.
bool editIsNone(const QVariant &value)
{
    return !value.isValid() || value.isNull();
}

bool editIsNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// Puts the key in the message so the field can be found. Being noreturn, it lets the readers go on
// after a failed type test without a return of their own.
[[noreturn]] void editWrongKind(const QString &key)
{
    throw std::invalid_argument("edit data: a value of the wrong kind under " + key.toStdString());
}

// Present but empty text comes back as an engaged optional, unlike no value. The clearedText check
// needs that difference to notice a description that was emptied.
std::optional<QString> editText(const OrderedVariantMap &data, const QString &key)
{
    const QVariant value = data.value(key);
    if (editIsNone(value))
        return std::nullopt;
    if (value.typeId() != QMetaType::QString)
        editWrongKind(key);
    return value.toString();
}

// Blank text becomes no value, so the payload alone cannot show that such a field was cleared. For
// brand_id and hs_code the clearing is therefore read from the edit data.
std::optional<QString> editTrimmedText(const OrderedVariantMap &data, const QString &key)
{
    const auto text = editText(data, key);
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    return text->trimmed();
}

std::optional<double> editReal(const OrderedVariantMap &data, const QString &key)
{
    const QVariant value = data.value(key);
    if (editIsNone(value))
        return std::nullopt;
    if (!editIsNumber(value))
        editWrongKind(key);
    return value.toDouble();
}

// A price as whole cents, rounded once, written back as their dollars; a real too large for
// cents is refused like a value of the wrong kind.
std::optional<double> editPrice(const OrderedVariantMap &data, const QString &key)
{
    const std::optional<double> dollars = editReal(data, key);
    if (!dollars)
        return std::nullopt;
    // A price of 12.5 becomes 1250 cents and returns as 12.5; digits finer than a cent do not
    // survive the trip.
    const std::optional<money::Cents> cents = money::centsFromDollarsChecked(*dollars);
    if (!cents)
        editWrongKind(key);
    return money::dollarsFromCents(*cents);
}

std::optional<bool> editBool(const OrderedVariantMap &data, const QString &key)
{
    const QVariant value = data.value(key);
    if (editIsNone(value))
        return std::nullopt;
    if (value.typeId() != QMetaType::Bool)
        editWrongKind(key);
    return value.toBool();
}

// Accepts a QStringList or a QVariantList of texts; one item of another type refuses the whole
// list. An empty list is returned as a list and not as none, which is how clearedList recognises
// emptied tags.
std::optional<QStringList> editTextList(const OrderedVariantMap &data, const QString &key)
{
    const QVariant value = data.value(key);
    if (editIsNone(value))
        return std::nullopt;
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList();
    if (value.typeId() != QMetaType::QVariantList)
        editWrongKind(key);
    QStringList texts;
    for (const QVariant &item : value.toList()) {
        if (item.typeId() != QMetaType::QString)
            editWrongKind(key);
        texts.append(item.toString());
    }
    return texts;
}

// QVariantMap sorts by key, so the insertion order of the OrderedVariantMap does not carry over
// into the JSON.
QJsonObject editJsonObject(const OrderedVariantMap &map)
{
    return QJsonObject::fromVariantMap(map.toVariantMap());
}

// A missing stock starts as 0 and a missing isActive as true. The code, coin, cash and sort order
// fields get a key only when the variant has them, whereas a missing barcode gets a key that holds
// no value.
OrderedVariantMap editVariantMap(const ProductVariant &variant)
{
    OrderedVariantMap map;
    map.insert(QStringLiteral("id"), variant.id);
    map.insert(QStringLiteral("_localId"), variant.id);
    map.insert(QStringLiteral("sku"), variant.sku);
    map.insert(QStringLiteral("barcode"), editOptional(variant.barcode));
    map.insert(QStringLiteral("price"), variant.price);
    map.insert(QStringLiteral("stock"), variant.stockQuantity.value_or(0.0));
    OrderedVariantMap attributes;
    if (variant.options) {
        for (auto it = variant.options->begin(); it != variant.options->end(); ++it)
            attributes.insert(it.key(), it.value().toVariant());
    }
    map.insert(QStringLiteral("attributes"), QVariant::fromValue(attributes));
    const QStringList imageIds = variant.imageIds.value_or(QStringList());
    map.insert(QStringLiteral("imageIds"), imageIds);
    // The first picture id stands for the variant. Without pictures the key holds no value, and
    // editVariants then leaves the image out of the payload.
    map.insert(QStringLiteral("image"), imageIds.isEmpty() ? QVariant() : QVariant(imageIds.first()));
    if (variant.hsCode)
        map.insert(QStringLiteral("hsCode"), *variant.hsCode);
    if (variant.coinEnabled)
        map.insert(QStringLiteral("coinEnabled"), *variant.coinEnabled);
    if (variant.cashEnabled)
        map.insert(QStringLiteral("cashEnabled"), *variant.cashEnabled);
    if (variant.coinPrice)
        map.insert(QStringLiteral("coinPrice"), *variant.coinPrice);
    map.insert(QStringLiteral("isActive"), variant.isActive.value_or(true));
    if (variant.sortOrder)
        map.insert(QStringLiteral("sortOrder"), int(*variant.sortOrder));
    return map;
}

CategoryModel editCategoryFrom(const CategoryEmbed &embed, const QString &storeId)
{
    CategoryModel category;
    category.id = embed.id;
    category.name = embed.name;
    category.parentCategoryId = embed.parentId;
    category.iconUrl = embed.iconUrl;
    category.storeId = storeId;
    // The moment of this call, not the time the category was created, so nothing should read it as
    // the category's age.
    category.createdAt = QDateTime::currentDateTime();
    return category;
}

// The media rule: pictures in order, the cover first chosen by its flag.
void editApplyMedia(const OrderedVariantMap &data, const Product &loaded, ProductWizardPayload &payload)
{
    // productEditDataFrom does not write this key, so an edit that never added it returns here
    // with the payload's picture fields unset. An empty list is different: it goes on and counts
    // as having no pictures left.
    const QVariant items = data.value(QStringLiteral("edit_media_items"));
    if (items.typeId() != QMetaType::QVariantList)
        return;
    QList<OrderedVariantMap> kept;
    for (const QVariant &item : items.toList()) {
        const auto entry = orderedMapFrom(item);
        if (!entry)
            continue;
        // Only a real bool marks a picture as deleted; a text such as "true" leaves it in.
        const QVariant deleted = entry->value(QStringLiteral("is_deleted"));
        if (deleted.typeId() == QMetaType::Bool && deleted.toBool())
            continue;
        kept.append(*entry);
    }
    // The cover index counts within the kept pictures, not the original list. With A deleted, B
    // plain and C flagged, kept is B, C and the cover is 1. If no kept picture has the flag, for
    // instance because the flagged one was deleted, the first kept picture is the cover; with
    // several flags the first wins.
    qsizetype cover = kept.isEmpty() ? -1 : 0;
    for (qsizetype i = 0; i < kept.size(); ++i) {
        const QVariant flag = kept.at(i).value(QStringLiteral("is_cover"));
        if (flag.typeId() == QMetaType::Bool && flag.toBool()) {
            cover = i;
            break;
        }
    }
    const auto trimmed = [](const OrderedVariantMap &entry, const char *key) {
        const QVariant value = entry.value(QLatin1String(key));
        return value.typeId() == QMetaType::QString ? value.toString().trimmed() : QString();
    };
    QJsonArray images;
    QString coverRef;
    for (qsizetype i = 0; i < kept.size(); ++i) {
        const QString id = trimmed(kept.at(i), "id");
        const QString url = trimmed(kept.at(i), "url");
        const QString localPath = trimmed(kept.at(i), "local_path");
        // A picture known only by its local file has no reference to send, so the save stops here
        // instead of losing it. An id or a url is enough to pass, even when a local path is still
        // present.
        if (id.isEmpty() && url.isEmpty() && !localPath.isEmpty())
            throw ValidationException(
                ExceptionInfo{QStringLiteral("Upload pending. Please wait or retry failed uploads."), {}, {}, {}, {}});
        // The id wins over the url, and the cover goes out as the same reference that stands for
        // it in the list.
        const QString ref = id.isEmpty() ? url : id;
        images.append(ref);
        if (i == cover)
            coverRef = ref;
    }
    payload.images = images;
    payload.image = QJsonValue(coverRef);
    // Marked only when there were pictures to remove; a product that had none needs no clearing.
    if (images.isEmpty() && !loaded.images.isEmpty())
        payload.keepEmpty.append(QStringLiteral("images"));
}

// A picked file may be held by value or through a shared pointer. These are different meta types,
// so both have to be tested.
bool editHoldsPickedFile(const QVariant &value)
{
    return value.metaType() == QMetaType::fromType<PickedFile>()
           || value.metaType() == QMetaType::fromType<std::shared_ptr<const PickedFile>>();
}

// None means the key held no list or an empty one. A list whose entries were all deleted still
// gives an engaged but empty list, so the two cases stay apart in the payload.
std::optional<QList<ProductWizardVariantPayload>> editVariants(const OrderedVariantMap &data)
{
    const QVariant value = data.value(QStringLiteral("variants"));
    if (value.typeId() != QMetaType::QVariantList || value.toList().isEmpty())
        return std::nullopt;
    QList<ProductWizardVariantPayload> out;
    for (const QVariant &item : value.toList()) {
        // One list may mix typed models and keyed maps. A model is copied field by field and
        // leaves the loop before the _deleted test, which applies to maps; an entry that is
        // neither is passed over.
        if (item.metaType() == QMetaType::fromType<VariantEditModel>()) {
            const auto model = item.value<VariantEditModel>();
            ProductWizardVariantPayload v;
            v.sku = model.sku;
            v.barcode = model.barcode;
            v.price = model.price;
            v.stock = model.stock;
            if (model.attributes)
                v.attributes = editJsonObject(*model.attributes);
            v.hsCode = model.hsCode;
            out.append(v);
            continue;
        }
        const auto map = orderedMapFrom(item);
        if (!map)
            continue;
        const QVariant deleted = map->value(QStringLiteral("_deleted"));
        if (deleted.typeId() == QMetaType::Bool && deleted.toBool())
            continue;
        ProductWizardVariantPayload v;
        v.sku = editText(*map, QStringLiteral("sku"));
        v.barcode = editTrimmedText(*map, QStringLiteral("barcode"));
        // Text left in price or stock throws here, so one bad variant stops the whole payload.
        v.price = editReal(*map, QStringLiteral("price"));
        v.stock = editReal(*map, QStringLiteral("stock"));
        if (const auto attributes = orderedMapFrom(map->value(QStringLiteral("attributes"))))
            v.attributes = editJsonObject(*attributes);
        const QVariant image = map->value(QStringLiteral("image"));
        if (!editIsNone(image))
            v.image = QJsonValue::fromVariant(image);
        v.hsCode = editTrimmedText(*map, QStringLiteral("hs_code"));
        out.append(v);
    }
    return out;
}

} // namespace

// Missing text such as a description or barcode starts as empty text, while missing prices and
// measures start with no value, because text in those number fields would read as refused input.
// Fallbacks such as track_inventory true, low_stock_threshold 5 or weight_unit "kg" become real
// entries, so an untouched copy puts them in the payload even when the product had none.
OrderedVariantMap productEditDataFrom(const Product &p)
{
    OrderedVariantMap d;
    d.insert(QStringLiteral("name"), p.name);
    d.insert(QStringLiteral("slug"), p.slug);
    d.insert(QStringLiteral("sku"), p.sku);
    // Stored as the enum itself. The payload code compares the meta type and throws on a status
    // given as text or as a plain number.
    d.insert(QStringLiteral("status"), QVariant::fromValue(p.status));
    d.insert(QStringLiteral("description"), p.description.value_or(QString()));
    d.insert(QStringLiteral("short_description"), p.shortDescription.value_or(QString()));
    d.insert(QStringLiteral("primary_category_id"), editOptional(p.primaryCategoryId));
    d.insert(QStringLiteral("selected_primary_category"),
             p.primaryCategory ? QVariant::fromValue(editCategoryFrom(*p.primaryCategory, p.storeId)) : QVariant());
    d.insert(QStringLiteral("brand_id"), p.brandId.value_or(QString()));
    d.insert(QStringLiteral("unit_id"), editOptional(p.unitId));
    d.insert(QStringLiteral("product_type"), p.productType.value_or(QString()));
    d.insert(QStringLiteral("barcode"), p.barcode.value_or(QString()));
    d.insert(QStringLiteral("hs_code"), p.hsCode.value_or(QString()));
    d.insert(QStringLiteral("selling_price"), p.sellingPrice);
    d.insert(QStringLiteral("base_price"), editOptional(p.basePrice));
    d.insert(QStringLiteral("cost_price"), editOptional(p.costPrice));
    d.insert(QStringLiteral("compare_at_price"), editOptional(p.compareAtPrice));
    d.insert(QStringLiteral("wholesale_price"), editOptional(p.wholesalePrice));
    d.insert(QStringLiteral("coin_eligible"), p.coinEligible.value_or(false));
    d.insert(QStringLiteral("coin_discount_rate"), editOptional(p.coinDiscountRate));
    // A product without coin settings gets a full set of defaults: cash on at the selling price,
    // coins following coin_eligible, a coin price of 0 and an earn rate of 10. These stay in the
    // copy as ordinary values, indistinguishable from settings the product really had.
    const ProductCoinConfig *coin = p.coinConfig.get();
    OrderedVariantMap coinConfig;
    coinConfig.insert(QStringLiteral("cash_enabled"), coin ? coin->cashEnabled : true);
    coinConfig.insert(QStringLiteral("coin_enabled"), coin ? coin->coinEnabled : p.coinEligible.value_or(false));
    coinConfig.insert(QStringLiteral("cash_price"), coin ? coin->cashPrice : p.sellingPrice);
    coinConfig.insert(QStringLiteral("coin_price"), coin ? coin->coinPrice : 0.0);
    coinConfig.insert(QStringLiteral("earn_coins_on_cash"), coin ? coin->earnCoinsOnCash : true);
    coinConfig.insert(QStringLiteral("earn_rate"), coin ? coin->earnRate : 10.0);
    coinConfig.insert(QStringLiteral("earn_coins_on_coin"), coin ? coin->earnCoinsOnCoin : false);
    d.insert(QStringLiteral("coin_config"), QVariant::fromValue(coinConfig));
    d.insert(QStringLiteral("has_variants"), p.hasVariants.value_or(false));
    d.insert(QStringLiteral("track_inventory"), p.trackInventory.value_or(true));
    d.insert(QStringLiteral("allow_backorder"), p.allowBackorder.value_or(false));
    d.insert(QStringLiteral("low_stock_threshold"), p.lowStockThreshold.value_or(5.0));
    d.insert(QStringLiteral("weight"), editOptional(p.weight));
    d.insert(QStringLiteral("weight_unit"), p.weightUnit.value_or(QStringLiteral("kg")));
    d.insert(QStringLiteral("is_fragile"), p.isFragile.value_or(false));
    d.insert(QStringLiteral("requires_signature"), p.requiresSignature.value_or(false));
    const auto dims = p.dimensions;
    d.insert(QStringLiteral("dim_length"), dims ? editOptional(dims->length) : QVariant());
    d.insert(QStringLiteral("dim_width"), dims ? editOptional(dims->width) : QVariant());
    d.insert(QStringLiteral("dim_height"), dims ? editOptional(dims->height) : QVariant());
    d.insert(QStringLiteral("dim_unit"), dims && dims->unit ? *dims->unit : QStringLiteral("cm"));
    d.insert(QStringLiteral("tags"), p.tags.value_or(QStringList()));
    d.insert(QStringLiteral("key_features"), p.keyFeatures.value_or(QStringList()));
    d.insert(QStringLiteral("video_url"), p.videoUrl.value_or(QString()));
    d.insert(QStringLiteral("seo_title"), p.seo && p.seo->title ? *p.seo->title : QString());
    d.insert(QStringLiteral("seo_description"), p.seo && p.seo->description ? *p.seo->description : QString());
    d.insert(QStringLiteral("seo_keywords"), p.seo && p.seo->keywords ? *p.seo->keywords : QStringList());
    QVariantList variants;
    for (const ProductVariant &variant : p.variants.value_or(QList<ProductVariant>()))
        variants.append(QVariant::fromValue(editVariantMap(variant)));
    d.insert(QStringLiteral("variants"), variants);
    return d;
}

// A name held as something other than text is not called blank here; reading it for the payload
// throws unless it is no value at all.
bool productEditNameBlank(const OrderedVariantMap &editData)
{
    const QVariant name = editData.value(QStringLiteral("name"));
    return name.typeId() == QMetaType::QString && name.toString().trimmed().isEmpty();
}

// A chosen category record counts by its type alone; its id is not looked at.
bool productEditHasPrimaryCategory(const OrderedVariantMap &editData)
{
    const QVariant id = editData.value(QStringLiteral("primary_category_id"));
    if (id.typeId() == QMetaType::QString && !id.toString().trimmed().isEmpty())
        return true;
    return editData.value(QStringLiteral("selected_primary_category")).metaType()
           == QMetaType::fromType<CategoryModel>();
}

// Returns the first problem found in key order. Unreadable text and negative amounts in the listed
// keys are refused with or without variants; the above-zero rule comes last, because variants or
// an unchanged price lift it.
std::optional<QString> productEditPriceRefusal(const OrderedVariantMap &d, const Product &loaded)
{
    static const char *const keys[] = {"selling_price", "compare_at_price", "cost_price", "base_price"};
    for (const char *key : keys) {
        const QVariant value = d.value(QLatin1String(key));
        if (value.typeId() == QMetaType::QString && !value.toString().trimmed().isEmpty())
            return t("shared_widgets.money.unreadable");
        if (editIsNumber(value) && value.toDouble() < 0)
            return t("product.edit.pricing.price_negative");
    }
    const QVariant variants = d.value(QStringLiteral("has_variants"));
    if (variants.typeId() == QMetaType::Bool && variants.toBool())
        return std::nullopt;
    const QVariant selling = d.value(QStringLiteral("selling_price"));
    // A price the edit left as the service holds it is not the seller's to mend here.
    const bool unchanged = editIsNumber(selling) && selling.toDouble() == loaded.sellingPrice;
    // With a loaded price of 0, leaving it at 0 passes, while changing 12 to 0 or clearing the
    // field is refused. An absent key passes too, since the edit then says nothing about the
    // price.
    if (d.contains(QStringLiteral("selling_price")) && !unchanged && !(editIsNumber(selling) && selling.toDouble() > 0))
        return t("product.create.validation.selling_price_gt0");
    return std::nullopt;
}

// Reports one refusal at a time, testing the coin settings, then the video link, then the
// measures. With both a bad coin price and a bad link, the answer is therefore step 2 and not step
// 1.
std::optional<EditFieldRefusal> productEditFieldRefusal(const OrderedVariantMap &d)
{
    // An accepted entry in these fields is a number or no value, so text of any content, even
    // empty, marks refused input.
    const auto refused = [](const QVariant &value) { return value.typeId() == QMetaType::QString; };
    if (const std::optional<OrderedVariantMap> coin = orderedMapFrom(d.value(QStringLiteral("coin_config")))) {
        const OrderedVariantMap &config = *coin;
        if (refused(config.value(QStringLiteral("coin_price"))) || refused(config.value(QStringLiteral("earn_rate"))))
            return EditFieldRefusal{2, t("product.edit.pricing.coin_refused")};
    }
    const QVariant video = d.value(QStringLiteral("video_url"));
    if (video.typeId() == QMetaType::QString && !video.toString().trimmed().isEmpty()
        && !video_source::isPlayableReference(video.toString()))
        return EditFieldRefusal{1, t("shared_widgets.video_tile.invalid_url")};
    for (const char *key : {"weight", "dim_length", "dim_width", "dim_height"})
        if (refused(d.value(QLatin1String(key))))
            return EditFieldRefusal{4, t("product.edit.shipping.measure_refused")};
    return std::nullopt;
}

// An unset payload field means the edit gave no value, and keepEmpty names the fields whose
// emptiness is intended. The loaded product is used only to decide what counts as cleared; its
// values are not copied into the payload. A throw part way leaves nothing behind, as the payload
// is local.
ProductWizardPayload productPayloadFromEditData(const OrderedVariantMap &d, const Product &loaded)
{
    ProductWizardPayload p;
    p.name = editText(d, QStringLiteral("name"));
    p.sku = editText(d, QStringLiteral("sku"));
    p.slug = editText(d, QStringLiteral("slug"));
    const QVariant status = d.value(QStringLiteral("status"));
    if (status.metaType() == QMetaType::fromType<ProductStatus>())
        p.status = status.value<ProductStatus>();
    else if (!editIsNone(status))
        editWrongKind(QStringLiteral("status"));
    p.primaryCategoryId = editText(d, QStringLiteral("primary_category_id"));
    p.brandId = editTrimmedText(d, QStringLiteral("brand_id"));
    p.unitId = editText(d, QStringLiteral("unit_id"));
    p.description = editText(d, QStringLiteral("description"));
    p.shortDescription = editText(d, QStringLiteral("short_description"));
    p.basePrice = editPrice(d, QStringLiteral("base_price"));
    p.costPrice = editPrice(d, QStringLiteral("cost_price"));
    p.sellingPrice = editPrice(d, QStringLiteral("selling_price"));
    p.compareAtPrice = editPrice(d, QStringLiteral("compare_at_price"));
    p.coinEligible = editBool(d, QStringLiteral("coin_eligible"));
    p.coinDiscountRate = editReal(d, QStringLiteral("coin_discount_rate"));
    if (const auto coin = orderedMapFrom(d.value(QStringLiteral("coin_config"))))
        p.coinConfig = std::make_shared<const ProductCoinConfig>(ProductCoinConfig::fromJson(editJsonObject(*coin)));
    p.barcode = editText(d, QStringLiteral("barcode"));
    p.isPhysical = editBool(d, QStringLiteral("is_physical"));
    p.weight = editReal(d, QStringLiteral("weight"));
    p.weightUnit = editText(d, QStringLiteral("weight_unit"));
    const QStringList dimKeys{QStringLiteral("dim_length"), QStringLiteral("dim_width"), QStringLiteral("dim_height"),
                              QStringLiteral("dim_unit")};
    // One filled key is enough to send the whole part. The working copy starts with a dim_unit of
    // at least "cm", so a product without any measures still gets a dimensions part holding just
    // the unit, unless the edit empties that too.
    if (std::any_of(dimKeys.cbegin(), dimKeys.cend(), [&](const QString &k) { return !editIsNone(d.value(k)); })) {
        p.dimensions = ProductWizardDimensionsPayload{editReal(d, dimKeys[0]), editReal(d, dimKeys[1]),
                                                      editReal(d, dimKeys[2]), editText(d, dimKeys[3])};
    }
    p.isFragile = editBool(d, QStringLiteral("is_fragile"));
    p.requiresSignature = editBool(d, QStringLiteral("requires_signature"));
    p.restrictedRegions = editTextList(d, QStringLiteral("restricted_regions"));
    editApplyMedia(d, loaded, p);
    // While a picked file is held under edit_video_file, the link stays unset, so the previous
    // video_url does not go out beside it.
    if (!editHoldsPickedFile(d.value(QStringLiteral("edit_video_file"))))
        p.videoUrl = editText(d, QStringLiteral("video_url"));
    p.hasVariants = editBool(d, QStringLiteral("has_variants"));
    p.trackInventory = editBool(d, QStringLiteral("track_inventory"));
    p.allowBackorder = editBool(d, QStringLiteral("allow_backorder"));
    p.lowStockThreshold = editReal(d, QStringLiteral("low_stock_threshold"));
    p.isBatchTracked = editBool(d, QStringLiteral("is_batch_tracked"));
    p.isSerialTracked = editBool(d, QStringLiteral("is_serial_tracked"));
    p.hsCode = editTrimmedText(d, QStringLiteral("hs_code"));
    p.variants = editVariants(d);
    p.keyFeatures = editTextList(d, QStringLiteral("key_features"));
    if (const auto specs = orderedMapFrom(d.value(QStringLiteral("specifications"))))
        p.specifications = editJsonObject(*specs);
    p.tags = editTextList(d, QStringLiteral("tags"));

    const std::optional<QString> seoTitle = editText(d, QStringLiteral("seo_title"));
    const std::optional<QString> seoDescription = editText(d, QStringLiteral("seo_description"));
    const std::optional<QStringList> seoKeywords = editTextList(d, QStringLiteral("seo_keywords"));
    const bool hadTitle = loaded.seo && loaded.seo->title && !loaded.seo->title->isEmpty();
    const bool hadDescription = loaded.seo && loaded.seo->description && !loaded.seo->description->isEmpty();
    const bool hadKeywords = loaded.seo && loaded.seo->keywords && !loaded.seo->keywords->isEmpty();
    const bool titleSet = seoTitle && !seoTitle->isEmpty();
    const bool descriptionSet = seoDescription && !seoDescription->isEmpty();
    const bool keywordsSet = seoKeywords && !seoKeywords->isEmpty();
    // The SEO part goes out when something is filled now or was filled before. If "Shoes" was the
    // only SEO text and is cleared, titleSet is false but hadTitle is true, so an empty title is
    // sent; without the had tests that clearing would be lost. If nothing was or is filled, the
    // part is left out.
    if (titleSet || descriptionSet || keywordsSet || hadTitle || hadDescription || hadKeywords) {
        ProductWizardSeoPayload seo;
        if (titleSet)
            seo.title = seoTitle;
        else if (hadTitle)
            seo.title = QString();
        if (descriptionSet)
            seo.description = seoDescription;
        else if (hadDescription)
            seo.description = QString();
        // Keywords need no had test of their own: once the part is sent it carries a list, empty
        // or not, so a clearing travels with it.
        seo.keywords = seoKeywords.value_or(QStringList());
        p.seo = seo;
    }

    // A field the product had and the edit emptied is sent empty, so the clearing is kept.
    const auto clearedText = [&](const std::optional<QString> &now, const std::optional<QString> &before,
                                 const char *key) {
        // Both sides are judged after trimming: "Soft cotton" edited to spaces marks the
        // description, while one that was already blank marks nothing. No value on the edited side
        // does not count as a clearing.
        if (now && now->trimmed().isEmpty() && before && !before->trimmed().isEmpty())
            p.keepEmpty.append(QLatin1String(key));
    };
    clearedText(p.description, loaded.description, "description");
    clearedText(p.shortDescription, loaded.shortDescription, "short_description");
    clearedText(p.barcode, loaded.barcode, "barcode");
    const auto clearedList = [&](const std::optional<QStringList> &now, const std::optional<QStringList> &before,
                                 const char *key) {
        if (now && now->isEmpty() && before && !before->isEmpty())
            p.keepEmpty.append(QLatin1String(key));
    };
    clearedList(p.tags, loaded.tags, "tags");
    clearedList(p.keyFeatures, loaded.keyFeatures, "key_features");
    // A value the product had whose field the edit emptied (the key holds none, or blank text)
    // is sent as null, which the service stores as no value.
    const auto emptied = [&](const char *key) {
        // Looks at the edit data and not the payload, where an emptied field and a missing key
        // both end as no value. A cost_price key holding nothing counts as emptied; without the
        // key the field counts as untouched.
        const QVariant value = d.value(QLatin1String(key));
        return d.contains(QLatin1String(key))
               && (editIsNone(value) || (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty()));
    };
    // The two names differ for measures: the flat key dim_length in the edit data stands for the
    // nested dimensions.length in the update body.
    const auto clearedValue = [&](bool had, const char *key, const char *sent) {
        if (had && emptied(key))
            p.keepEmpty.append(QLatin1String(sent));
    };
    clearedValue(loaded.compareAtPrice.has_value(), "compare_at_price", "compare_at_price");
    clearedValue(loaded.costPrice.has_value(), "cost_price", "cost_price");
    clearedValue(loaded.basePrice.has_value(), "base_price", "base_price");
    // A blank brand counts as not had. The working copy starts a missing brand as empty text,
    // which would otherwise look like a clearing on each save.
    clearedValue(loaded.brandId && !loaded.brandId->trimmed().isEmpty(), "brand_id", "brand_id");
    clearedValue(loaded.hsCode && !loaded.hsCode->trimmed().isEmpty(), "hs_code", "hs_code");
    // A loaded weight of 0 still counts as had, since the test is for a value being present and
    // not for its size.
    clearedValue(loaded.weight.has_value(), "weight", "weight");
    clearedValue(loaded.lowStockThreshold.has_value(), "low_stock_threshold", "low_stock_threshold");
    const auto &dims = loaded.dimensions;
    clearedValue(dims && dims->length, "dim_length", "dimensions.length");
    clearedValue(dims && dims->width, "dim_width", "dimensions.width");
    clearedValue(dims && dims->height, "dim_height", "dimensions.height");
    return p;
}

} // namespace zv
