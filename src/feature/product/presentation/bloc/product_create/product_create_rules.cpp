/*
 * Translates between the wizard's loosely typed data map and the typed records around it, and
 * words failures for the seller. A service draft or an analysis result is turned into map entries,
 * analysis entries are merged in without overwriting filled ones, and buildPayload reads the map
 * back into the request. Failures go through failureText first and toUserMessage second, since the
 * second looks for the prefixes the first writes. The functions keep no state between calls. Map
 * keys are the contract between them, so renaming one means changing both its writers and its
 * readers.
 */
#include "feature/product/presentation/bloc/product_create/product_create_rules.h"

#include "core/utils/picture_preparation.h"
#include "core/utils/media_types.h"
#include "core/errors/app_exception.h"
#include "core/utils/money.h"
#include "feature/brand/data/models/brand_model.h"
#include "feature/category/data/models/category_model.h"
#include "feature/product/data/models/variant_edit_model.h"
#include "feature/product/presentation/bloc/product_create/product_create_state.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QMetaType>
#include <QVariantList>

#include <algorithm>
#include <stdexcept>

namespace zv::product_create {

namespace {

// In Qt 6 a variant that holds an empty QString is not null, so empty text counts as present here
// and blank checks are made separately by the callers that need them.
bool createRulesAbsent(const QVariant &value)
{
    return !value.isValid() || value.isNull();
}

std::optional<double> createRulesNumber(const QVariant &value)
{
    if (createRulesAbsent(value))
        return std::nullopt;
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    case QMetaType::QString: {
        bool ok = false;
        const double d = value.toString().trimmed().toDouble(&ok);
        return ok ? std::optional<double>(d) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// Dollars as the wizard holds them, rounded once to whole cents for the request.
std::optional<double> createRulesPrice(const QVariant &value)
{
    const auto dollars = createRulesNumber(value);
    if (!dollars)
        return std::nullopt;
    return money::dollarsFromCents(money::centsFromDollars(*dollars));
}

// Returns the text as it stands, empty or padded with spaces. An absent entry gives nothing, but
// one of another type throws, which ends buildPayload without a payload, so callers of
// buildPayload must be ready for an exception.
std::optional<QString> createRulesText(const OrderedVariantMap &data, const QString &key)
{
    const QVariant value = data.value(key);
    if (createRulesAbsent(value))
        return std::nullopt;
    if (value.metaType().id() != QMetaType::QString)
        throw std::runtime_error("The entry " + key.toStdString() + " is not a text");
    return value.toString();
}

// Blank text counts as absent here, unlike in createRulesText, so "  " leaves the field unset
// instead of sending an empty string.
std::optional<QString> createRulesTrimmedText(const OrderedVariantMap &data, const QString &key)
{
    auto text = createRulesText(data, key);
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    return text->trimmed();
}

// Strict about the type: a text "true" or a number 1 throws instead of being converted. An absent
// flag stays unset, which keeps it distinct from false.
std::optional<bool> createRulesFlag(const OrderedVariantMap &data, const QString &key)
{
    const QVariant value = data.value(key);
    if (createRulesAbsent(value))
        return std::nullopt;
    if (value.metaType().id() != QMetaType::Bool)
        throw std::runtime_error("The entry " + key.toStdString() + " is not a yes or no");
    return value.toBool();
}

// A value that is not a list gives nothing, while an empty list gives an empty list, so the
// request can tell an entry that was never set from one that was cleared.
std::optional<QStringList> createRulesTexts(const QVariant &value)
{
    if (value.metaType().id() != QMetaType::QVariantList && value.metaType().id() != QMetaType::QStringList)
        return std::nullopt;
    QStringList texts;
    for (const QVariant &entry : value.toList())
        texts.append(entry.toString());
    return texts;
}

std::optional<QJsonObject> createRulesObject(const QVariant &value)
{
    // QJsonObject keeps its keys sorted, so the wizard's own order of entries does not survive
    // into the request.
    if (auto ordered = orderedMapFrom(value))
        return QJsonObject::fromVariantMap(ordered->toVariantMap());
    return std::nullopt;
}

// Decides whether mergeAnalysisPatch may fill an entry. Blank text and empty lists or maps are
// open to it.
bool createRulesEmptyForPatch(const QVariant &value)
{
    if (createRulesAbsent(value))
        return true;
    switch (value.metaType().id()) {
    case QMetaType::QString:
        return value.toString().trimmed().isEmpty();
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
        return value.toList().isEmpty();
    case QMetaType::QVariantMap:
        return value.toMap().isEmpty();
    // Numbers and flags end up here and count as filled even when they are 0 or false, so a zero
    // the seller typed is not replaced by a suggestion.
    default:
        if (auto ordered = orderedMapFrom(value))
            return ordered->isEmpty();
        return false;
    }
}

// Reads one variant in either of the two shapes the wizard holds: a VariantEditModel or an ordered
// map. An entry of any other kind gives nothing, and buildPayload leaves it out of the list.
std::optional<ProductWizardVariantPayload> createRulesVariant(const QVariant &entry)
{
    ProductWizardVariantPayload out;
    if (entry.metaType() == QMetaType::fromType<VariantEditModel>()) {
        const auto model = entry.value<VariantEditModel>();
        // A blank id is left unset rather than sent as an empty one.
        if (model.id && !model.id->trimmed().isEmpty())
            out.id = model.id->trimmed();
        out.sku = model.sku;
        out.barcode = model.barcode;
        out.price = money::dollarsFromCents(money::centsFromDollars(model.price));
        out.stock = model.stock;
        if (model.attributes)
            out.attributes = QJsonObject::fromVariantMap(model.attributes->toVariantMap());
        out.hsCode = model.hsCode;
        return out;
    }
    const auto map = orderedMapFrom(entry);
    if (!map)
        return std::nullopt;
    // An sku that is present goes through even when empty, whereas barcode and hs_code are trimmed
    // and left unset when blank.
    if (map->contains(QStringLiteral("sku")) && !createRulesAbsent(map->value(QStringLiteral("sku"))))
        out.sku = map->value(QStringLiteral("sku")).toString();
    const QString barcode = map->value(QStringLiteral("barcode")).toString().trimmed();
    if (!barcode.isEmpty())
        out.barcode = barcode;
    out.price = createRulesPrice(map->value(QStringLiteral("price")));
    out.stock = createRulesNumber(map->value(QStringLiteral("stock")));
    out.attributes = createRulesObject(map->value(QStringLiteral("attributes")));
    const QString hs = map->value(QStringLiteral("hs_code")).toString().trimmed();
    if (!hs.isEmpty())
        out.hsCode = hs;
    return out;
}

} // namespace

// Returns the reason for refusing the photo, or nothing when it is accepted. The checks run from
// cheap to costly: the extension of the name, the size on disk, and only then pictureRefusal on
// the file itself.
std::optional<QString> validateImageFile(const PickedFile &file)
{
    if (!media::hasExtension(file.name, media::uploadPictureExtensions()))
        return QStringLiteral("Only JPEG, PNG, and WebP images are allowed.");
    const qint64 size = QFileInfo(file.path).size();
    // A file of exactly maxPhotoBytes still passes. QFileInfo reports 0 for a file that does not
    // exist, so a missing one also gets past the size check and is left to pictureRefusal.
    if (size <= maxPhotoBytes)
        return pictureRefusal(file.path);
    // The size is shown with one decimal: 7864320 bytes divided by 1048576 reads as 7.5MB.
    return QStringLiteral("Image is ") + QString::number(double(size) / 1048576.0, 'f', 1)
           + QStringLiteral("MB — maximum allowed is 5MB.");
}

QString guessContentType(const QString &fileName)
{
    return QString::fromLatin1(media::contentTypeOf(fileName));
}

// Builds the request from the wizard data. Absent entries mostly stay unset, with defaults only
// where they are written out below. A text or flag entry of the wrong type throws, while an
// unreadable number is dropped quietly.
ProductWizardPayload buildPayload(const OrderedVariantMap &data)
{
    ProductWizardPayload p;
    p.name = createRulesText(data, QStringLiteral("name"));
    p.sku = createRulesText(data, QStringLiteral("sku"));

    const QVariant category = data.value(QStringLiteral("selected_primary_category"));
    // The chosen record wins over the bare id entry, and the id is used only when no record is
    // held or the record has an empty id. The brand below follows the same order.
    if (category.metaType() == QMetaType::fromType<CategoryModel>() && !category.value<CategoryModel>().id.isEmpty())
        p.primaryCategoryId = category.value<CategoryModel>().id;
    else
        p.primaryCategoryId = createRulesTrimmedText(data, QStringLiteral("primary_category_id"));

    const QVariant brand = data.value(QStringLiteral("selected_brand"));
    if (brand.metaType() == QMetaType::fromType<Brand>() && !brand.value<Brand>().id.isEmpty())
        p.brandId = brand.value<Brand>().id;
    else
        p.brandId = createRulesText(data, QStringLiteral("brand_id"));

    p.unitId = createRulesText(data, QStringLiteral("unit_id"));
    p.description = createRulesText(data, QStringLiteral("description"));
    p.shortDescription = createRulesText(data, QStringLiteral("short_description"));
    p.costPrice = createRulesPrice(data.value(QStringLiteral("cost_price")));
    p.sellingPrice = createRulesPrice(data.value(QStringLiteral("selling_price")));
    p.compareAtPrice = createRulesPrice(data.value(QStringLiteral("compare_at_price")));
    if (auto coin = createRulesObject(data.value(QStringLiteral("coin_config"))))
        p.coinConfig = std::make_shared<const ProductCoinConfig>(ProductCoinConfig::fromJson(*coin));
    p.barcode = createRulesText(data, QStringLiteral("barcode"));
    p.weight = createRulesNumber(data.value(QStringLiteral("weight")));
    p.weightUnit = createRulesText(data, QStringLiteral("weight_unit"));

    ProductWizardDimensionsPayload dims;
    dims.length = createRulesNumber(data.value(QStringLiteral("length")));
    dims.width = createRulesNumber(data.value(QStringLiteral("width")));
    dims.height = createRulesNumber(data.value(QStringLiteral("height")));
    // One side is enough to send dimensions: a length of 10 alone goes out with its unit, and the
    // other two sides stay unset. With no side given, the unit is not sent at all. The cm default
    // applies to an absent unit, not to an empty text.
    if (dims.length || dims.width || dims.height) {
        dims.unit = createRulesText(data, QStringLiteral("dimension_unit")).value_or(QStringLiteral("cm"));
        p.dimensions = dims;
    }
    p.isFragile = createRulesFlag(data, QStringLiteral("is_fragile"));
    p.requiresSignature = createRulesFlag(data, QStringLiteral("requires_signature"));

    // Only non-blank text entries are taken as URLs, so a picked file still in the list is
    // skipped. The array is assigned even when empty.
    QJsonArray urls;
    for (const QVariant &entry : data.value(QStringLiteral("images")).toList()) {
        if (entry.metaType().id() == QMetaType::QString && !entry.toString().trimmed().isEmpty())
            urls.append(entry.toString().trimmed());
    }
    p.images = urls;
    p.videoUrl = createRulesText(data, QStringLiteral("video_url"));
    // The one flag with a default here: an absent entry means inventory is tracked, while the
    // other flags stay unset.
    p.trackInventory = createRulesFlag(data, QStringLiteral("track_inventory")).value_or(true);
    p.allowBackorder = createRulesFlag(data, QStringLiteral("allow_backorder"));
    p.lowStockThreshold = createRulesNumber(data.value(QStringLiteral("low_stock_threshold")));
    p.hsCode = createRulesTrimmedText(data, QStringLiteral("hs_code"));

    // Variants go only while the switch is on; the flag itself always goes.
    const bool hasVariants = data.value(QStringLiteral("hasVariants")).toBool();
    p.hasVariants = hasVariants;
    const QVariantList variants = data.value(QStringLiteral("variants")).toList();
    // With the switch on but no entries, the variants field stays unset rather than becoming an
    // empty list.
    if (hasVariants && !variants.isEmpty()) {
        QList<ProductWizardVariantPayload> out;
        for (const QVariant &entry : variants) {
            if (auto v = createRulesVariant(entry))
                out.append(*v);
        }
        p.variants = out;
    }
    p.keyFeatures = createRulesTexts(data.value(QStringLiteral("features")));
    p.specifications = createRulesObject(data.value(QStringLiteral("specifications")));
    p.tags = createRulesTexts(data.value(QStringLiteral("tags")));

    // Keywords may be a list or one comma-separated text. Both are trimmed and lose their blank
    // parts, so "shoes, , red" becomes shoes and red.
    std::optional<QStringList> keywords;
    const QVariant rawKeywords = data.value(QStringLiteral("seo_keywords"));
    if (auto list = createRulesTexts(rawKeywords)) {
        QStringList kept;
        for (const QString &k : *list)
            if (!k.trimmed().isEmpty())
                kept.append(k.trimmed());
        keywords = kept;
    } else if (rawKeywords.metaType().id() == QMetaType::QString && !rawKeywords.toString().isEmpty()) {
        QStringList kept;
        for (const QString &k : rawKeywords.toString().split(QLatin1Char(',')))
            if (!k.trimmed().isEmpty())
                kept.append(k.trimmed());
        keywords = kept;
    }
    const QString seoTitle = createRulesText(data, QStringLiteral("seo_title")).value_or(QString()).trimmed();
    const QString seoDescription =
        createRulesText(data, QStringLiteral("seo_description")).value_or(QString()).trimmed();
    // The SEO block is sent when at least one of its parts has content. Keywords of just ", ,"
    // reduce to an empty list and do not trigger it. Once it is sent, the parts without content go
    // as empty values.
    if (!seoTitle.isEmpty() || !seoDescription.isEmpty() || (keywords && !keywords->isEmpty())) {
        ProductWizardSeoPayload seo;
        seo.title = seoTitle;
        seo.description = seoDescription;
        seo.keywords = keywords.value_or(QStringList{});
        p.seo = seo;
    }
    return p;
}

// Fills only the entries that are still empty and records which ones it filled. With name "Mug"
// and a blank description, a patch of name "Cup" and description "Blue" keeps "Mug", takes "Blue"
// and adds description to _ai_filled.
OrderedVariantMap mergeAnalysisPatch(const OrderedVariantMap &data, const OrderedVariantMap &patch)
{
    OrderedVariantMap out = data;
    QStringList filled;
    for (const auto &[key, value] : patch.entries()) {
        if (!createRulesEmptyForPatch(out.value(key)))
            continue;
        out.insert(key, value);
        filled.append(key);
    }
    // Starts from the keys filled by earlier analyses, so a second run extends the list, and a key
    // already in it is not added twice.
    QStringList listed = createRulesTexts(data.value(QStringLiteral("_ai_filled"))).value_or(QStringList{});
    for (const QString &key : filled)
        if (!listed.contains(key))
            listed.append(key);
    if (!listed.isEmpty())
        out.insert(QStringLiteral("_ai_filled"), listed);
    return out;
}

// Turns an analysis result into wizard entries in the patch's own key order, ready to be passed to
// mergeAnalysisPatch as its patch.
OrderedVariantMap analysisPatchData(const ProductAnalysisResult &result)
{
    const json::OrderedObject patch = result.toProductDataPatch();
    OrderedVariantMap out;
    for (const QString &key : patch.keys())
        out.insert(key, patch.value(key).toVariant());
    // The pickers show the chosen records: a detected brand or category is given as one, so
    // that what the page shows is what will be saved.
    const ProductAnalysisAutoFill &found = result.autoFill;
    if (out.contains(QStringLiteral("brand_id"))) {
        Brand brand;
        brand.id = out.value(QStringLiteral("brand_id")).toString();
        brand.name = found.brandName.value_or(QString()).trimmed();
        // Without a name there is nothing for a picker to show, so only the bare id stays, and
        // buildPayload falls back to it. The category below is handled alike.
        if (!brand.name.isEmpty())
            out.insert(QStringLiteral("selected_brand"), QVariant::fromValue(brand));
    }
    if (out.contains(QStringLiteral("primary_category_id"))) {
        CategoryModel category;
        category.id = out.value(QStringLiteral("primary_category_id")).toString();
        category.name = found.categoryName.value_or(QString()).trimmed();
        if (!category.name.isEmpty())
            out.insert(QStringLiteral("selected_primary_category"), QVariant::fromValue(category));
    }
    return out;
}

// Turns the service's draft into wizard entries. Fields without a value are mostly left out
// instead of being inserted empty, so they read as absent later on.
OrderedVariantMap draftToProductData(const Product &draft)
{
    OrderedVariantMap d;
    if (!draft.name.isEmpty())
        d.insert(QStringLiteral("name"), draft.name);
    if (!draft.sku.isEmpty())
        d.insert(QStringLiteral("sku"), draft.sku);
    // A price of 0 is left out on purpose of the merge rule: as an entry it would count as filled
    // and keep an analysis from suggesting a price.
    if (draft.sellingPrice > 0)
        d.insert(QStringLiteral("selling_price"), draft.sellingPrice);
    if (draft.barcode && !draft.barcode->isEmpty())
        d.insert(QStringLiteral("barcode"), *draft.barcode);
    if (draft.hasVariants.value_or(false))
        d.insert(QStringLiteral("hasVariants"), true);
    if (draft.costPrice && *draft.costPrice > 0)
        d.insert(QStringLiteral("cost_price"), *draft.costPrice);
    if (draft.compareAtPrice && *draft.compareAtPrice > 0)
        d.insert(QStringLiteral("compare_at_price"), *draft.compareAtPrice);
    if (draft.description && !draft.description->isEmpty())
        d.insert(QStringLiteral("description"), *draft.description);
    if (draft.brandId)
        d.insert(QStringLiteral("brand_id"), *draft.brandId);
    if (draft.primaryCategory)
        d.insert(QStringLiteral("primary_category_id"), draft.primaryCategory->id);
    d.insert(QStringLiteral("track_inventory"), true);
    if (draft.unitId)
        d.insert(QStringLiteral("unit_id"), *draft.unitId);
    if (draft.videoUrl && !draft.videoUrl->trimmed().isEmpty())
        d.insert(QStringLiteral("video_url"), draft.videoUrl->trimmed());

    QVariantList images;
    if (!draft.images.isEmpty()) {
        QList<ImageEmbed> kept;
        // An entry with no type counts as an image; those of other types, such as a video, do not
        // belong in the photo list.
        for (const ImageEmbed &image : draft.images)
            if (image.type.value_or(QStringLiteral("image")) == QLatin1String("image"))
                kept.append(image);
        // The cover goes first and the rest follow by sort order, with a missing order read as 0.
        // Photos a (order 2), b (cover, order 5) and c (order 1) come out as b, c, a. The stable
        // sort leaves equal ones in the order the service gave.
        std::stable_sort(kept.begin(), kept.end(), [](const ImageEmbed &a, const ImageEmbed &b) {
            const bool ca = a.isCover.value_or(false), cb = b.isCover.value_or(false);
            if (ca != cb)
                return ca;
            return a.sortOrder.value_or(0) < b.sortOrder.value_or(0);
        });
        for (const ImageEmbed &image : kept)
            if (!image.url.trimmed().isEmpty())
                images.append(image.url);
    } else if (!draft.imageUrl().isEmpty()) {
        images.append(draft.imageUrl());
    }
    if (!images.isEmpty())
        d.insert(QStringLiteral("images"), images);

    if (draft.variants && !draft.variants->isEmpty()) {
        QVariantList variants;
        for (const ProductVariant &v : *draft.variants) {
            // The options as stored: the display name capitalises keys.
            OrderedVariantMap attributes;
            if (v.options)
                for (auto it = v.options->begin(); it != v.options->end(); ++it)
                    attributes.insert(it.key(), it.value().toVariant());
            OrderedVariantMap entry;
            // Its id, so that a variant the seller removes from a restored draft is deleted
            // on the service too and the next opening does not bring it back.
            if (!v.id.isEmpty())
                entry.insert(QStringLiteral("id"), v.id);
            entry.insert(QStringLiteral("sku"), v.sku);
            entry.insert(QStringLiteral("price"), v.price);
            entry.insert(QStringLiteral("stock"), v.stockQuantity.value_or(0.0));
            // The map is wrapped as an ordered map so that orderedMapFrom can read it back in
            // createRulesVariant.
            entry.insert(QStringLiteral("attributes"), QVariant::fromValue(attributes));
            variants.append(QVariant::fromValue(entry));
        }
        d.insert(QStringLiteral("variants"), variants);
    }
    return d;
}

// Turns a caught exception into text whose prefix marks its kind, which toUserMessage later
// searches for. The pointer must hold an exception, because rethrowing a null one is undefined.
// The specific types are caught ahead of AppException, since a base class listed first would take
// its derived types and their prefixes would be lost.
QString failureText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const NetworkException &e) {
        return QStringLiteral("No internet: ") + e.message();
    } catch (const TimeoutException &e) {
        return QStringLiteral("Request timeout: ") + e.message();
    } catch (const ValidationException &e) {
        return QStringLiteral("422: ") + e.message();
    } catch (const AppException &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        // An unknown type gives empty text, which toUserMessage replaces with its general message.
        return QString();
    }
}

// Cuts the first marker wherever it stands and keeps what surrounds it: "Exception: Name taken"
// becomes "Name taken". The 11 is the marker's length, trailing space included, and must change
// with it.
QString withoutExceptionPrefix(QString text)
{
    const qsizetype at = text.indexOf(QLatin1String("Exception: "));
    if (at >= 0)
        text.remove(at, 11);
    return text;
}

// Picks the seller's message by searching the text, and the first match wins. "No internet: ..."
// and "Request timeout: ..." are replaced by fixed sentences, while "422: Name is required" is
// passed on with its number. Because timeout is tested before validation, a validation text that
// contains that word gets the timeout sentence.
QString toUserMessage(const QString &failure)
{
    if (failure.contains(QLatin1String("SocketException")) || failure.contains(QLatin1String("Failed host lookup"))
        || failure.contains(QLatin1String("No internet")))
        return QStringLiteral("No internet connection. Please check your network and try again.");
    if (failure.toLower().contains(QLatin1String("timeout")))
        return QStringLiteral("Request timed out. Please try again.");
    if (failure.contains(QLatin1String("Validation")) || failure.contains(QLatin1String("422")))
        return withoutExceptionPrefix(failure);
    const QString text = withoutExceptionPrefix(failure).trimmed();
    return text.isEmpty() ? QStringLiteral("An unknown error occurred") : text;
}

} // namespace zv::product_create
