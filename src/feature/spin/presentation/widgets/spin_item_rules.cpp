/*
 * Converts between the item form's texts and numbers, and keeps a wheel item's type, coupon
 * settings and value in step. The functions share nothing but constant tables, and those that
 * alter an item do so in place through the reference. A type change goes through spinChangeType,
 * which puts the coupon settings right before it copies the item's value out of them, so that
 * order matters.
 */
#include "feature/spin/presentation/widgets/spin_item_rules.h"

#include "core/services/translator.h"
#include "core/utils/display_format.h"
#include "core/utils/json_read.h"
#include "core/utils/money.h"

#include <QRegularExpression>

#include <cmath>

namespace zv {

const QStringList &spinPresetColors()
{
    static const QStringList colours{QStringLiteral("#FFD54F"), QStringLiteral("#FFB300"), QStringLiteral("#FF7043"),
                                     QStringLiteral("#EC407A"), QStringLiteral("#BA68C8"), QStringLiteral("#7E57C2"),
                                     QStringLiteral("#42A5F5"), QStringLiteral("#26C6DA"), QStringLiteral("#66BB6A"),
                                     QStringLiteral("#ECEFF1")};
    return colours;
}

const QList<int> &spinPresetExpiries()
{
    static const QList<int> days{7, 14, 30, 60, 90};
    return days;
}

QString spinNumberText(double value)
{
    if (!std::isfinite(value))
        return QString();
    return json::numberText(value);
}

std::optional<double> spinParseReal(const QString &text)
{
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    // The C locale reads "inf" and "nan" as successful conversions, so the finite check is what
    // refuses them.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<qint64> spinParseWhole(const QString &text)
{
    static const QRegularExpression whole(QStringLiteral("^[+-]?\\d+$"));
    const QString trimmed = text.trimmed();
    if (!whole.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = trimmed.toLongLong(&ok);
    // Digits that pass the pattern can still exceed 64 bits: "9223372036854775808" matches but
    // does not convert, and gives none.
    if (!ok)
        return std::nullopt;
    return value;
}

QString spinMoneyText(const std::optional<double> &amount)
{
    if (!amount || *amount == 0)
        return QString();
    return spinNumberText(*amount);
}

bool spinIsDark(const QColor &colour)
{
    // Undoes the sRGB curve, since the luminance weights apply to linear light.
    const auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    const double luminance =
        0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
    // The limit falls at a luminance of about 0.337: pure red gives 0.2626 squared, about 0.069,
    // and is dark; pure green gives 0.7652 squared, about 0.586, and is not.
    return (luminance + 0.05) * (luminance + 0.05) <= 0.15;
}

std::optional<QString> spinCodePrefixOf(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed.toUpper();
}

void spinEnsureCouponConfig(SpinItemData &item)
{
    // Existing settings are kept, so amounts already entered survive a type change.
    if (!item.couponConfig)
        item.couponConfig = SpinCouponConfig::forRewardType(item.type);
    // Item type and discount type must agree on free shipping in both directions; a percent or
    // fixed choice is otherwise left alone.
    if (item.type == QLatin1String("free_shipping"))
        item.couponConfig->discountType = QStringLiteral("free_shipping");
    else if (item.couponConfig->isFreeShipping())
        item.couponConfig->discountType = QStringLiteral("percent");
}

void spinSyncValueFromCoupon(SpinItemData &item)
{
    if (item.couponConfig)
        item.value = item.couponConfig->isFreeShipping() ? 0 : item.couponConfig->discountValue;
}

void spinChangeType(SpinItemData &item, const QString &type)
{
    // An empty type keeps the current one, yet the coupon sync below still runs.
    if (!type.isEmpty())
        item.type = type;
    if (rewardNeedsCoupon(item.type)) {
        spinEnsureCouponConfig(item);
        spinSyncValueFromCoupon(item);
    }
}

QList<CategoryModel> spinCategorySelection(const QStringList &ids, const QStringList &names)
{
    QList<CategoryModel> selection;
    for (qsizetype i = 0; i < ids.size(); ++i) {
        CategoryModel category;
        category.id = ids.at(i);
        // Names may be fewer than ids: ids a, b with the single name X give X and b.
        category.name = i < names.size() ? names.at(i) : ids.at(i);
        category.categoryType = CategoryType::platform;
        selection.append(category);
    }
    return selection;
}

QString spinPreviewAmount(const SpinCouponConfig &config)
{
    if (config.isFreeShipping())
        return t("spin_admin.free_shipping_short");
    if (config.isPercent())
        return spinNumberText(config.discountValue) + u'%';
    return u'$' + spinNumberText(config.discountValue);
}

QString spinPreviewMinimum(const SpinCouponConfig &config)
{
    if (config.minOrderAmount && *config.minOrderAmount > 0)
        return t("spin_admin.preview_min_spend", {{QStringLiteral("amt"), fmt::usd(money::centsFromDollars(*config.minOrderAmount))}});
    return t("spin_admin.preview_no_min");
}

} // namespace zv
