/*
 * Turns the wizard's loosely typed edit data into what its pages show: step names and icons,
 * prices, margin, status colours, saving texts and the rows of the review. Small readers first
 * check the type a value really has and give none or a default for anything else, and the
 * formatting functions build on their results. editReviewGroups brings these together into groups
 * for the review. The functions keep no state and leave the edit data unchanged.
 */
#include "feature/product/presentation/pages/edit/edit_texts.h"

#include "core/services/translator.h"
#include "core/utils/money.h"
#include "feature/product/presentation/pages/create/create_step_texts.h"
#include "feature/product/presentation/pages/product_detail_format.h"

#include <QStringList>

namespace zv::edit_wizard {

namespace {

// Stands in the review for a name, SKU or selling price that is not there; other missing values
// drop their row or take a default.
const QString kEditDash = QStringLiteral("\u2013");

// Only a real bool counts. A number 1 or a text "true" gives the absent value, just like a missing
// entry.
bool editTextsFlag(const OrderedVariantMap &data, const char *key, bool absent)
{
    const QVariant value = data.value(QLatin1String(key));
    return value.metaType().id() == QMetaType::Bool ? value.toBool() : absent;
}

QString editTextsYesNo(bool on)
{
    return on ? t("common.yes") : t("common.no");
}

// None and an empty text are different results: value_or replaces only the first, which is why
// barcode and HS code also test for an empty text.
std::optional<QString> editTextsOf(const OrderedVariantMap &data, const char *key)
{
    return create_page::valueText(data.value(QLatin1String(key)));
}

// Anything but a list gives an empty result, so a single text is not taken for a list of one.
QStringList editTextsList(const QVariant &value)
{
    if (value.metaType().id() != QMetaType::QVariantList && value.metaType().id() != QMetaType::QStringList)
        return {};
    QStringList out;
    for (const QVariant &item : value.toList())
        out.append(item.toString());
    return out;
}

} // namespace

// The array must hold stepCount entries in step order, as must the one in stepSymbol. Steps count
// from 0, so 4 is shipping, and -1 or 7 gives an empty string instead of reading past the array.
QString stepLabelKey(int step)
{
    static const char *const keys[] = {"product.edit.steps.basic_info", "product.edit.steps.media", "product.edit.steps.pricing",
                                       "product.edit.steps.inventory",  "product.edit.steps.shipping", "product.edit.steps.additional",
                                       "product.edit.steps.review"};
    return step >= 0 && step < stepCount ? QString::fromLatin1(keys[step]) : QString();
}

QString stepSymbol(int step)
{
    static const char *const icons[] = {"label", "photo_library", "home_monetization", "home_inventory",
                                        "home_local_shipping", "home_local_offer", "check_circle"};
    return step >= 0 && step < stepCount ? QString::fromLatin1(icons[step]) : QString();
}

std::optional<double> editNumber(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value.toDouble();
    default:
        return std::nullopt;
    }
}

// The text is made from cents and not from the double, so centsFromDollars decides what happens to
// a fraction of a cent.
QString editMoneyText(double dollars)
{
    return money::usdText(money::centsFromDollars(dollars));
}

std::optional<QString> editMarginText(std::optional<double> sellingPrice, std::optional<double> costPrice)
{
    // Written as "not above 0" so that NaN is refused along with zero and negative prices; this
    // also rules out a division by zero.
    if (!sellingPrice || !costPrice || !(*sellingPrice > 0) || !(*costPrice > 0))
        return std::nullopt;
    // Selling at 20 with a cost of 15 gives 5 / 20 * 100, so "25.0%"; a cost of 24 gives -4 / 20 *
    // 100, so "-20.0%".
    const double margin = (*sellingPrice - *costPrice) / *sellingPrice * 100.0;
    return QString::number(margin, 'f', 1) + QLatin1Char('%');
}

// Only a value stored as ProductStatus is recognised; a status held as text or as a number reads
// as draft.
ProductStatus editStatusOf(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<ProductStatus>())
        return value.value<ProductStatus>();
    return ProductStatus::draft;
}

QColor statusChipColor(ProductStatus status)
{
    switch (status) {
    case ProductStatus::active: return QColor(0x2E, 0x7D, 0x32);
    case ProductStatus::inactive: return QColor(0x61, 0x61, 0x61);
    case ProductStatus::draft: return QColor(0xE6, 0x51, 0x00);
    case ProductStatus::archived: return QColor(0x45, 0x27, 0xA0);
    // Statuses without a colour of their own share the grey of inactive.
    default: return QColor(0x61, 0x61, 0x61);
    }
}

// Either sign is enough. A value of an unexpected type counts as no upload, so it cannot keep the
// wizard busy.
bool editUploadsBusy(const OrderedVariantMap &editData)
{
    const QVariant video = editData.value(QStringLiteral("edit_video_uploading"));
    if (video.metaType().id() == QMetaType::Bool && video.toBool())
        return true;
    const QVariant paths = editData.value(QStringLiteral("edit_uploading_paths"));
    return (paths.metaType().id() == QMetaType::QVariantList || paths.metaType().id() == QMetaType::QStringList)
           && !paths.toList().isEmpty();
}

QString editSavingText(std::optional<double> uploadProgress)
{
    QString text = t("product.edit.saving.saving");
    // Tests whether there is a progress, not its size, so a progress of 0 still adds a percentage.
    if (uploadProgress)
        text += QLatin1Char(' ') + QString::number(product_detail::savingPercent(*uploadProgress)) + QLatin1Char('%');
    return text;
}

// Unlike editSavingText, the percentage goes into the translated sentence through its "pct"
// placeholder, so each language can put it where it belongs.
QString editBusyNextText(std::optional<double> uploadProgress)
{
    if (!uploadProgress)
        return t("product.edit.saving.saving");
    return t("product.edit.saving.uploading", {{"pct", QString::number(product_detail::savingPercent(*uploadProgress))}});
}

// Labels and titles are returned as translation keys for the caller to translate, while the values
// are finished texts, with yes, no and the status already translated. The first four groups are
// present even for empty data, since each has at least one row that does not depend on a value
// being there.
QList<EditReviewGroup> editReviewGroups(const OrderedVariantMap &d)
{
    QList<EditReviewGroup> groups;
    const auto add = [](EditReviewGroup &g, const char *label, const QString &value) {
        g.rows.append(EditReviewRow{QString::fromLatin1(label), value});
    };

    EditReviewGroup basic{QStringLiteral("basic"), QStringLiteral("product.edit.steps.basic_info"), {}};
    add(basic, "product.edit.review.name", editTextsOf(d, "name").value_or(kEditDash));
    add(basic, "product.edit.review.sku", editTextsOf(d, "sku").value_or(kEditDash));
    add(basic, "product.edit.review.status", t(product_detail::statusLabelKey(editStatusOf(d.value(QStringLiteral("status"))))));
    if (const auto barcode = editTextsOf(d, "barcode"); barcode && !barcode->isEmpty())
        add(basic, "product.edit.review.barcode", *barcode);
    if (const auto hsCode = editTextsOf(d, "hs_code"); hsCode && !hsCode->isEmpty())
        add(basic, "product.edit.review.hs_code", *hsCode);
    groups.append(basic);

    EditReviewGroup pricing{QStringLiteral("pricing"), QStringLiteral("product.edit.steps.pricing"), {}};
    const std::optional<double> price = editNumber(d.value(QStringLiteral("selling_price")));
    const std::optional<double> cost = editNumber(d.value(QStringLiteral("cost_price")));
    const std::optional<double> compareAt = editNumber(d.value(QStringLiteral("compare_at_price")));
    add(pricing, "product.edit.review.selling_price", price ? editMoneyText(*price) : kEditDash);
    if (cost)
        add(pricing, "product.edit.review.cost_price", editMoneyText(*cost));
    // editMarginText gives none when a price is missing or not above 0, so a cost of 0 has its own
    // row but no margin row.
    if (const std::optional<QString> margin = editMarginText(price, cost))
        add(pricing, "product.edit.review.margin", *margin);
    if (compareAt)
        add(pricing, "product.edit.review.compare_at", editMoneyText(*compareAt));
    groups.append(pricing);

    EditReviewGroup inventory{QStringLiteral("inventory"), QStringLiteral("product.edit.steps.inventory"), {}};
    // Tracking counts as on when the data holds no bool for it; the other flags in the review
    // count as off.
    add(inventory, "product.edit.review.track_inventory", editTextsYesNo(editTextsFlag(d, "track_inventory", true)));
    add(inventory, "product.edit.review.allow_backorder", editTextsYesNo(editTextsFlag(d, "allow_backorder", false)));
    add(inventory, "product.edit.review.has_variants", editTextsYesNo(editTextsFlag(d, "has_variants", false)));
    groups.append(inventory);

    EditReviewGroup shipping{QStringLiteral("shipping"), QStringLiteral("product.edit.steps.shipping"), {}};
    // Without a weight the row is left out, even if a unit is set. A weight text of 2.5 with no
    // unit reads "2.5 kg".
    if (const auto weight = editTextsOf(d, "weight"))
        add(shipping, "product.edit.review.weight",
            *weight + QLatin1Char(' ') + editTextsOf(d, "weight_unit").value_or(QStringLiteral("kg")));
    add(shipping, "product.edit.review.fragile", editTextsYesNo(editTextsFlag(d, "is_fragile", false)));
    add(shipping, "product.edit.review.signature_required", editTextsYesNo(editTextsFlag(d, "requires_signature", false)));
    groups.append(shipping);

    const QStringList tags = editTextsList(d.value(QStringLiteral("tags")));
    // The only group that can be missing: without tags there is no box at all.
    if (!tags.isEmpty()) {
        EditReviewGroup tagGroup{QStringLiteral("tags"), QStringLiteral("product.edit.review.tags_section"), {}};
        add(tagGroup, "product.edit.review.tags", tags.join(QStringLiteral(", ")));
        groups.append(tagGroup);
    }
    return groups;
}

} // namespace zv::edit_wizard
