/*
 * Converts between the wizard's loosely typed product data and the text its steps show. Typed
 * measures are checked and read as numbers, stored values are turned into display text, and the
 * comma-separated keywords are split, compared and joined again. The review boxes are assembled
 * from the same helpers: valueText or moneyText yields a text or none, and stepTextsAdd drops the
 * line when there is nothing to show. No state is kept here, so results follow from the arguments
 * and, for translated texts, the translator.
 */
#include "feature/product/presentation/pages/create/create_step_texts.h"

#include "core/services/translator.h"
#include "core/utils/money.h"
#include "core/utils/ordered_json.h"
#include "feature/product/presentation/bloc/product_create/product_create_state.h"
#include "shared/widgets/number_field_check.h"

#include <cmath>

namespace zv::create_page {

namespace {

// Booleans and numbers held as text are left out on purpose of the check: moneyText relies on it
// to show typed amounts only.
bool stepTextsIsNumber(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

// An empty text is not none. It passes through valueText and is dropped later by stepTextsAdd.
bool stepTextsIsNone(const QVariant &value)
{
    return !value.isValid() || value.isNull();
}

// A flag of the data: its stored boolean, else `absent`.
bool stepTextsFlag(const OrderedVariantMap &data, const char *key, bool absent)
{
    const QVariant value = data.value(QLatin1String(key));
    return value.metaType().id() == QMetaType::Bool ? value.toBool() : absent;
}

QString stepTextsYesNo(bool on)
{
    return on ? t("common.yes") : t("common.no");
}

// Takes the label as a translation key but the value as finished text. Skipping none and empty
// values here lets callers add optional fields without testing them first.
void stepTextsAdd(QList<ReviewLine> &lines, const char *labelKey, const std::optional<QString> &value)
{
    if (value && !value->isEmpty())
        lines.append(ReviewLine{QString::fromLatin1(labelKey), *value});
}

std::optional<QString> stepTextsOf(const OrderedVariantMap &data, const char *key)
{
    return valueText(data.value(QLatin1String(key)));
}

} // namespace

std::optional<double> realFromText(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// An empty or blank text is no problem, so a field may be left unfilled. Otherwise the result is
// the message to show under the field.
std::optional<QString> measureProblem(const QString &text, double most)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    // The lower bound is 0 and the upper one comes from the caller.
    const NumberRule rule{0, most, false, false};
    const NumberReading reading = readNumber(text, rule);
    if (!reading.ok())
        return reading.problem;
    // A text the rule reads but the field's own reading does not ("1,5"): refused as letters are.
    if (!realFromText(text))
        return readNumber(QStringLiteral("x"), rule).problem;
    return std::nullopt;
}

// The problem check comes first because realFromText knows no range and would read "-0.6" as a
// number. A blank text passes the check and still gives none, as there is nothing to read.
std::optional<double> measureFromText(const QString &text, double most)
{
    if (measureProblem(text, most))
        return std::nullopt;
    return realFromText(text);
}

// An empty text comes back as an empty text, not as none, so a caller's value_or fallback covers
// missing values but not blank ones. Floating-point numbers take their own path through
// json::decimalText, and a value Qt cannot convert to text gives none.
std::optional<QString> valueText(const QVariant &value)
{
    if (stepTextsIsNone(value))
        return std::nullopt;
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return json::decimalText(value.toDouble());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::QString:
        return value.toString();
    default:
        break;
    }
    if (stepTextsIsNumber(value) || value.canConvert<QString>())
        return value.toString();
    return std::nullopt;
}

// Expects an amount in dollars. A price held as text, such as "12.50", gives none, and its review
// line is left out.
std::optional<QString> moneyText(const QVariant &value)
{
    if (!stepTextsIsNumber(value))
        return std::nullopt;
    return money::usdText(money::centsFromDollars(value.toDouble()));
}

// Title, description and alt text count once each when present, and every keyword counts on its
// own: a title and two keywords make three counts.
SeoBannerCounts seoBannerCounts(const SeoSuggestions &seo)
{
    QList<int> confidences;
    // Pointers let the loop read the optionals in place; a list of the optionals themselves would
    // copy them.
    for (const std::optional<AiTextSuggestion> *s : {&seo.title, &seo.description, &seo.altText})
        if (*s)
            confidences.append((*s)->confidence);
    for (const AiTextSuggestion &keyword : seo.keywords)
        confidences.append(keyword.confidence);
    SeoBannerCounts counts;
    // The conditional picks the counter itself, so the increment lands in it. A confidence equal
    // to highConfidence counts as high.
    for (int c : confidences)
        ++(c >= highConfidence ? counts.high : counts.low);
    return counts;
}

// The short text depends only on the low count being 0, so a set without suggestions gets it too.
QString seoBannerText(const SeoSuggestions &seo)
{
    const SeoBannerCounts counts = seoBannerCounts(seo);
    if (counts.low == 0)
        return t("product.create.seo.ai_ready_high_only");
    return t("product.create.seo.ai_ready_with_low",
             {{"high", QString::number(counts.high)}, {"low", QString::number(counts.low)}});
}

// Blank pieces are dropped: "red, ,blue," gives "red" and "blue". A missing text gives an empty
// list.
QStringList keywordsOf(const std::optional<QString> &text)
{
    QStringList out;
    for (const QString &piece : text.value_or(QString()).split(u','))
        if (const QString trimmed = piece.trimmed(); !trimmed.isEmpty())
            out.append(trimmed);
    return out;
}

// Compares whole keywords regardless of case and outer spaces: " Mug" is taken when the text holds
// "mug", but not when it only holds "mug set".
bool keywordTaken(const std::optional<QString> &text, const QString &keyword)
{
    const QString wanted = keyword.trimmed().toLower();
    for (const QString &existing : keywordsOf(text))
        if (existing.toLower() == wanted)
            return true;
    return false;
}

// The first spelling of a keyword wins and the order stays: "Red, blue, red" with the chip "Blue"
// gives "Red, blue". Duplicates already in the text are removed along the way.
QString keywordsAfterChip(const std::optional<QString> &text, const QString &keyword)
{
    QStringList all = keywordsOf(text);
    all.append(keyword.trimmed());
    QStringList kept;
    QSet<QString> seen;
    for (const QString &k : all) {
        const QString lower = k.toLower();
        if (seen.contains(lower))
            continue;
        seen.insert(lower);
        kept.append(k);
    }
    return kept.join(QStringLiteral(", "));
}

// A filled field takes precedence over a waiting suggestion, so its mark changes from the star to
// the tick once its key is in aiFilledKeys. Each mark begins with a space so that it can follow
// the label directly. Keys other than the four SEO ones get no star.
QString seoLabelMark(const QString &key, const QSet<QString> &aiFilledKeys, const std::optional<SeoSuggestions> &seo)
{
    if (aiFilledKeys.contains(key))
        return QStringLiteral(" \u2713");
    if (!seo)
        return {};
    bool suggested = false;
    if (key == QLatin1String("seo_title"))
        suggested = seo->title.has_value();
    else if (key == QLatin1String("seo_description"))
        suggested = seo->description.has_value();
    else if (key == QLatin1String("seo_alt_text"))
        suggested = seo->altText.has_value();
    else if (key == QLatin1String("seo_keywords"))
        suggested = !seo->keywords.isEmpty();
    return suggested ? QStringLiteral(" \u2726") : QString();
}

// The basic, pricing, inventory and shipping boxes are always returned in this order, the first
// possibly without lines; the SEO box follows only when there is text for it. Titles are
// translation keys, while line values are ready to show.
QList<ReviewBox> createReviewBoxes(const OrderedVariantMap &data)
{
    QList<ReviewBox> boxes;

    ReviewBox basic{QStringLiteral("basic"), QStringLiteral("product.edit.steps.basic_info"), {}};
    stepTextsAdd(basic.lines, "product.edit.review.name", stepTextsOf(data, "name"));
    stepTextsAdd(basic.lines, "product.edit.review.sku", stepTextsOf(data, "sku"));
    // The unit chosen by its name; a held id the list did not know, as it stands.
    stepTextsAdd(basic.lines, "product.create.review.unit",
                 stepTextsOf(data, "unit_name") ? stepTextsOf(data, "unit_name") : stepTextsOf(data, "unit_id"));
    stepTextsAdd(basic.lines, "product.edit.review.barcode", stepTextsOf(data, "barcode"));
    stepTextsAdd(basic.lines, "product.edit.review.hs_code", stepTextsOf(data, "hs_code"));
    boxes.append(basic);

    ReviewBox pricing{QStringLiteral("pricing"), QStringLiteral("product.edit.steps.pricing"), {}};
    // With variants on, the product's own prices and coin settings are not shown, even if the data
    // still holds them.
    if (stepTextsFlag(data, "hasVariants", false)) {
        pricing.titleKey = QStringLiteral("product.create.pricing.title");
        const QVariant variants = data.value(QStringLiteral("variants"));
        // Anything but a list counts as 0 variants, and the count line is still shown.
        const qsizetype count = variants.metaType().id() == QMetaType::QVariantList ? variants.toList().size() : 0;
        stepTextsAdd(pricing.lines, "product.create.review.type", t("product.create.pricing.has_variants_title"));
        stepTextsAdd(pricing.lines, "product.create.review.count",
                     t("product.create.review.variants_count", {{"count", QString::number(count)}}));
    } else {
        stepTextsAdd(pricing.lines, "product.edit.review.selling_price", moneyText(data.value(QStringLiteral("selling_price"))));
        stepTextsAdd(pricing.lines, "product.edit.review.cost_price", moneyText(data.value(QStringLiteral("cost_price"))));
        stepTextsAdd(pricing.lines, "product.edit.review.compare_at", moneyText(data.value(QStringLiteral("compare_at_price"))));
        // Without a readable coin map no coin line appears. An empty map reads as payment disabled
        // but earning on at a rate of 10, because the two flags have opposite defaults.
        if (const std::optional<OrderedVariantMap> coin = orderedMapFrom(data.value(QStringLiteral("coin_config")))) {
            const bool enabled = stepTextsFlag(*coin, "coin_enabled", false);
            stepTextsAdd(pricing.lines, "product.edit.pricing.coin_payment_title",
                         enabled ? t("common.enabled") : t("common.disabled"));
            if (enabled)
                stepTextsAdd(pricing.lines, "product.edit.pricing.coin_price_label",
                             QStringLiteral("\U0001FA99 ") + stepTextsOf(*coin, "coin_price").value_or(QStringLiteral("0")));
            const bool earns = stepTextsFlag(*coin, "earn_coins_on_cash", true);
            stepTextsAdd(pricing.lines, "product.create.review.earn_coins",
                         earns ? t("product.create.review.earn_rate_value",
                                   {{"rate", stepTextsOf(*coin, "earn_rate").value_or(QStringLiteral("10"))}})
                               : t("common.disabled"));
        }
    }
    boxes.append(pricing);

    ReviewBox inventory{QStringLiteral("inventory"), QStringLiteral("product.edit.steps.inventory"), {}};
    // Missing flags read differently here: stock tracking counts as on, backorders as off.
    stepTextsAdd(inventory.lines, "product.create.review.track_stock", stepTextsYesNo(stepTextsFlag(data, "track_inventory", true)));
    stepTextsAdd(inventory.lines, "product.edit.inventory.allow_backorders_title",
                 stepTextsYesNo(stepTextsFlag(data, "allow_backorder", false)));
    // A threshold of 0 is a value like any other and gets its line; only a missing one is skipped.
    if (const std::optional<QString> threshold = stepTextsOf(data, "low_stock_threshold"))
        stepTextsAdd(inventory.lines, "product.create.review.low_stock_alert",
                     t("product.create.review.low_stock_value", {{"value", *threshold}}));
    boxes.append(inventory);

    ReviewBox shipping{QStringLiteral("shipping"), QStringLiteral("product.edit.steps.shipping"), {}};
    // The unit appears only together with a weight. Its "kg" fallback matches the one the shipping
    // step shows, so a weight whose unit was never picked reads the same in both places.
    if (const std::optional<QString> weight = stepTextsOf(data, "weight"))
        stepTextsAdd(shipping.lines, "product.edit.review.weight",
                     *weight + QLatin1Char(' ') + stepTextsOf(data, "weight_unit").value_or(QStringLiteral("kg")));
    stepTextsAdd(shipping.lines, "product.edit.review.fragile", stepTextsYesNo(stepTextsFlag(data, "is_fragile", false)));
    stepTextsAdd(shipping.lines, "product.edit.review.signature_required",
                 stepTextsYesNo(stepTextsFlag(data, "requires_signature", false)));
    boxes.append(shipping);

    // Demands a non-empty text, so a number or a missing value does not open the SEO box. One of
    // the two fields is enough, and the empty other one is dropped by stepTextsAdd.
    const auto typed = [&](const char *key) {
        const QVariant v = data.value(QLatin1String(key));
        return v.metaType().id() == QMetaType::QString && !v.toString().isEmpty();
    };
    if (typed("seo_title") || typed("seo_description")) {
        ReviewBox seo{QStringLiteral("seo"), QStringLiteral("product.edit.additional.seo_section_title"), {}};
        stepTextsAdd(seo.lines, "product.create.seo.meta_title_label", stepTextsOf(data, "seo_title"));
        stepTextsAdd(seo.lines, "product.create.seo.meta_description_label", stepTextsOf(data, "seo_description"));
        boxes.append(seo);
    }
    return boxes;
}

// Keeps picked files and non-blank texts in their original order and unchanged; trimming serves
// the blank test only. Everything else is left out, so positions in the result can differ from
// those in the input.
QVariantList usableReviewImages(const QVariantList &images)
{
    QVariantList out;
    for (const QVariant &image : images) {
        if (pickedFileFrom(image))
            out.append(image);
        else if (image.metaType().id() == QMetaType::QString && !image.toString().trimmed().isEmpty())
            out.append(image);
    }
    return out;
}

} // namespace zv::create_page
