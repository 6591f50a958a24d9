/*
 * Turns the JSON answer of a product photo analysis into typed results, and those into the two
 * maps the product wizard uses. ProductAnalysisResult::fromJson drives the reading: the overall
 * confidence comes first, because the suggestions without a score of their own inherit it. Auto
 * fill, SEO block and extracted data then follow, and an empty SEO block is rebuilt from the auto
 * fill. From the finished result, toProductDataPatch picks values good enough to fill in, while
 * toSuggestionData keeps the weak ones too, with their scores.
 */
#include "feature/product/data/models/product_analysis_model.h"

#include "core/utils/json_read.h"

#include <QJsonArray>

#include <cmath>
#include <limits>

namespace zv {

namespace {

// Truncated toward zero, held inside the int range (a service's 1e30 must not overflow).
int truncated(double value)
{
    // NaN would slip through both range checks, since its comparisons are false, and casting it to
    // int is undefined. Infinities also end as 0 here, not at a limit.
    if (!std::isfinite(value))
        return 0;
    const double t = std::trunc(value);
    // The limits are compared as doubles before the cast, because casting an out-of-range double
    // is undefined. So 59.9 gives 59, -59.9 gives -59 and 1e30 gives 2147483647.
    if (t >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (t <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(t);
}

QString productAnalysisModelTextOf(const QJsonValue &v)
{
    if (const auto text = json::toText(v))
        return *text;
    return {};
}

// Takes a list or one comma-separated text. List elements that fromDynamic rejects are dropped;
// the text "red, , blue" gives two entries, both with the default confidence. A value of another
// kind gives an empty list instead of an error.
QList<AiTextSuggestion> suggestionList(const QJsonValue &value, int defaultConfidence)
{
    QList<AiTextSuggestion> out;
    if (value.isArray()) {
        for (const QJsonValue &element : value.toArray())
            if (auto s = AiTextSuggestion::fromDynamic(element, defaultConfidence))
                out.append(*s);
    } else if (value.isString()) {
        for (const QString &piece : value.toString().split(u',')) {
            const QString trimmed = piece.trimmed();
            if (!trimmed.isEmpty())
                out.append(AiTextSuggestion{trimmed, defaultConfidence});
        }
    }
    return out;
}

// Stricter than suggestionList: an undefined value is an empty list, but any other value that is
// no list throws. An element without a text form is kept as an empty string, so the result is as
// long as the JSON list.
QStringList textList(const QJsonObject &json, const char *key)
{
    const QJsonValue v = json::pick(json, key);
    if (v.isUndefined())
        return {};
    if (!v.isArray())
        throw json::JsonReadError(std::string("field \"") + key + "\" must be a list");
    QStringList out;
    for (const QJsonValue &element : v.toArray())
        out.append(productAnalysisModelTextOf(element));
    return out;
}

QJsonObject suggestionObject(const AiTextSuggestion &s)
{
    return QJsonObject{{QStringLiteral("value"), s.value}, {QStringLiteral("confidence"), s.confidence}};
}

// The two arrays run in parallel: confidences[i] belongs to values[i]. Both are filled in the same
// pass, so they keep equal length and order.
QJsonObject suggestionLists(const QList<AiTextSuggestion> &list)
{
    QJsonArray values;
    QJsonArray confidences;
    for (const AiTextSuggestion &s : list) {
        values.append(s.value);
        confidences.append(s.confidence);
    }
    return QJsonObject{{QStringLiteral("values"), values}, {QStringLiteral("confidences"), confidences}};
}

} // namespace

std::optional<AiTextSuggestion> AiTextSuggestion::fromDynamic(const QJsonValue &value, int defaultConfidence)
{
    if (value.isString()) {
        const QString text = value.toString().trimmed();
        if (text.isEmpty())
            return std::nullopt;
        return AiTextSuggestion{text, defaultConfidence};
    }
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    const QString text = productAnalysisModelTextOf(json::pick(o, {"value", "text", "suggestion", "title"})).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const QJsonValue confidence = json::pick(o, {"confidence", "score", "probability"});
    // Only a JSON number counts as a score. 72.9 becomes 72, while the text "80" is ignored and
    // the default confidence is taken.
    return AiTextSuggestion{text, confidence.isDouble() ? truncated(confidence.toDouble()) : defaultConfidence};
}

// Each field accepts several spellings of its key. Unusable values leave a field unset or a list
// empty, which lets isEmpty tell the caller that nothing was usable.
SeoSuggestions SeoSuggestions::fromJson(const QJsonObject &json, int defaultConfidence)
{
    SeoSuggestions s;
    s.title = AiTextSuggestion::fromDynamic(json::pick(json, {"meta_title", "seo_title", "title", "metaTitle"}),
                                            defaultConfidence);
    s.description = AiTextSuggestion::fromDynamic(
        json::pick(json, {"meta_description", "seo_description", "description", "metaDescription"}), defaultConfidence);
    s.altText = AiTextSuggestion::fromDynamic(json::pick(json, {"alt_text", "alt", "image_alt", "altText"}),
                                              defaultConfidence);
    s.keywords = suggestionList(json::pick(json, {"keywords", "seo_keywords", "meta_keywords"}), defaultConfidence);
    s.tags = suggestionList(json::pick(json, {"tags", "seo_tags"}), defaultConfidence);
    return s;
}

ProductAnalysisAutoFill ProductAnalysisAutoFill::fromJson(const QJsonObject &json)
{
    ProductAnalysisAutoFill a;
    a.name = json::strictString(json, "name");
    a.brandId = json::strictString(json, "brand_id");
    a.brandName = json::strictString(json, "brand_name");
    a.primaryCategoryId = json::strictString(json, "primary_category_id");
    a.categoryName = json::strictString(json, "category_name");
    a.description = json::strictString(json, "description");
    // Unlike the lists below, specifications of another kind do not throw here; the field just
    // stays unset.
    const QJsonValue specifications = json.value(QLatin1String("specifications"));
    if (specifications.isObject())
        a.specifications = specifications.toObject();
    a.tags = textList(json, "tags");
    a.keyFeatures = textList(json, "key_features");
    return a;
}

DetectedColor DetectedColor::fromJson(const QJsonObject &json)
{
    DetectedColor c;
    c.hex = json::readString(json, "hex", QStringLiteral("#000000"));
    c.percentage = json::readDouble(json, "percentage", 0.0);
    c.name = json::readString(json, "name");
    return c;
}

AnalysisExtracted AnalysisExtracted::fromJson(const QJsonObject &json)
{
    AnalysisExtracted e;
    const QJsonValue colors = json::pick(json, "colors");
    // No colors at all is fine and leaves the list empty, but one element that is not an object
    // fails the whole read instead of being skipped.
    if (!colors.isUndefined()) {
        if (!colors.isArray())
            throw json::JsonReadError("field \"colors\" must be a list");
        for (const QJsonValue &element : colors.toArray()) {
            if (!element.isObject())
                throw json::JsonReadError("field \"colors\" must hold objects");
            e.colors.append(DetectedColor::fromJson(element.toObject()));
        }
    }
    e.ocrText = json::strictString(json, "ocr_text");
    // The hash is not stored; the call is there for the error raised when the key holds the wrong
    // kind. The analysis id is treated the same way in ProductAnalysisResult::fromJson.
    json::strictString(json, "image_hash");
    return e;
}

ProductAnalysisResult ProductAnalysisResult::fromJson(const QJsonObject &json)
{
    ProductAnalysisResult r;
    // Must be set before the SEO part, which uses it as the default confidence both when reading
    // and when deriving.
    r.confidence = truncated(json::strictDouble(json, "confidence").value_or(0.0));
    r.autoFill = ProductAnalysisAutoFill::fromJson(json::readObject(json, "auto_fill"));
    // The first of these keys that is present decides, even when its value is no object, because
    // the break lies outside that test. With "seo_suggestions" set to a text and "seo" to an
    // object, "seo" is not looked at and the derivation below takes over.
    for (const char *key : {"seo_suggestions", "seo", "seo_auto_fill"}) {
        if (!json.contains(QLatin1String(key)))
            continue;
        const QJsonValue seo = json.value(QLatin1String(key));
        if (seo.isObject())
            r.seo = SeoSuggestions::fromJson(seo.toObject(), r.confidence);
        break;
    }
    // A block holding nothing but tags already counts as filled, so nothing is derived then. When
    // deriving, the auto fill's tags become keywords; alt text and SEO tags stay empty.
    if (r.seo.isEmpty()) {
        SeoSuggestions derived;
        const QString name = r.autoFill.name.value_or(QString()).trimmed();
        if (!name.isEmpty())
            derived.title = AiTextSuggestion{name, r.confidence};
        const QString description = r.autoFill.description.value_or(QString()).trimmed();
        if (!description.isEmpty())
            derived.description = AiTextSuggestion{description, r.confidence};
        for (const QString &tag : r.autoFill.tags)
            if (!tag.trimmed().isEmpty())
                derived.keywords.append(AiTextSuggestion{tag.trimmed(), r.confidence});
        r.seo = derived;
    }
    json::strictString(json, "analysis_id");
    r.extracted = AnalysisExtracted::fromJson(json::readObject(json, "extracted"));
    r.processingTimeMs = truncated(json::strictDouble(json, "processing_time_ms").value_or(0.0));
    return r;
}

// Empty fields are left out, not written as blanks. The auto fill values go in without a
// confidence test; the threshold applies to the SEO texts and keywords alone. Key features change
// their name to "features" on the way.
json::OrderedObject ProductAnalysisResult::toProductDataPatch() const
{
    json::OrderedObject patch;
    const QString name = autoFill.name.value_or(QString()).trimmed();
    if (!name.isEmpty())
        patch.insert(QStringLiteral("name"), name);
    if (autoFill.description && !autoFill.description->isEmpty())
        patch.insert(QStringLiteral("description"), *autoFill.description);
    if (autoFill.specifications && !autoFill.specifications->isEmpty())
        patch.insert(QStringLiteral("specifications"), *autoFill.specifications);
    if (!autoFill.tags.isEmpty())
        patch.insert(QStringLiteral("tags"), QJsonArray::fromStringList(autoFill.tags));
    if (!autoFill.keyFeatures.isEmpty())
        patch.insert(QStringLiteral("features"), QJsonArray::fromStringList(autoFill.keyFeatures));
    if (autoFill.brandId && !autoFill.brandId->isEmpty())
        patch.insert(QStringLiteral("brand_id"), *autoFill.brandId);
    // One id fills two fields, the single primary category and a category list holding just that
    // id.
    if (autoFill.primaryCategoryId && !autoFill.primaryCategoryId->isEmpty()) {
        patch.insert(QStringLiteral("primary_category_id"), *autoFill.primaryCategoryId);
        patch.insert(QStringLiteral("category_ids"), QJsonArray{*autoFill.primaryCategoryId});
    }
    // The threshold is inclusive: a confidence of 60 passes and 59 does not.
    auto qualifies = [](const AiTextSuggestion &s) {
        return !s.value.trimmed().isEmpty() && s.confidence >= seoConfidenceThreshold;
    };
    const std::pair<const char *, const std::optional<AiTextSuggestion> *> texts[] = {
        {"seo_title", &seo.title}, {"seo_description", &seo.description}, {"seo_alt_text", &seo.altText}};
    for (const auto &[key, suggestion] : texts)
        if (*suggestion && qualifies(**suggestion))
            patch.insert(QString::fromLatin1(key), (*suggestion)->value);
    // Keywords are judged one by one and joined into a single text: "mug" at 80, "cup" at 40 and
    // "tea" at 60 give "mug, tea".
    QStringList keywords;
    for (const AiTextSuggestion &k : seo.keywords)
        if (qualifies(k))
            keywords.append(k.value);
    if (!keywords.isEmpty())
        patch.insert(QStringLiteral("seo_keywords"), keywords.join(QStringLiteral(", ")));
    return patch;
}

// No threshold here, so low scores reach the wizard as well. Single texts become a value with its
// confidence, and lists become the two parallel arrays of suggestionLists.
json::OrderedObject ProductAnalysisResult::toSuggestionData() const
{
    json::OrderedObject data;
    const std::pair<const char *, const std::optional<AiTextSuggestion> *> texts[] = {
        {"seo_title", &seo.title}, {"seo_description", &seo.description}, {"seo_alt_text", &seo.altText}};
    for (const auto &[key, suggestion] : texts)
        if (*suggestion && !(*suggestion)->value.trimmed().isEmpty())
            data.insert(QString::fromLatin1(key), suggestionObject(**suggestion));
    if (!seo.keywords.isEmpty())
        data.insert(QStringLiteral("seo_keywords"), suggestionLists(seo.keywords));
    if (!seo.tags.isEmpty())
        data.insert(QStringLiteral("tags"), suggestionLists(seo.tags));
    return data;
}

} // namespace zv
