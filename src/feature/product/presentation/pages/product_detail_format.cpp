/*
 * Turns product data into the texts, figures, colours and translation keys of the detail page. The
 * functions keep no state: each result depends only on the arguments, so they can be called in any
 * order. Prices come in as dollars and go through cents before they are written, and coin amounts
 * are derived from a product's or variant's own configuration. Missing values are either passed on
 * as an empty optional, meaning there is nothing to show, or replaced by a stated default. The
 * marketplace functions choose by listing status, where the order of the checks decides which text
 * wins.
 */
#include "feature/product/presentation/pages/product_detail_format.h"

#include "core/enums/enum_names.h"
#include "feature/pos/domain/entities/currency_settings_entity.h"
#include "feature/product/domain/entities/product.h"
#include "shared/widgets/cubic_curve.h"
#include "core/utils/display_format.h"
#include "core/utils/money.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace zv::product_detail {

namespace {

// std::round takes halves away from zero: 2.5 gives 3 and -2.5 gives -3.
qint64 detailRoundHalfAway(double value)
{
    return qint64(std::round(value));
}

} // namespace

double shimmerSweep(qint64 elapsedMs)
{
    // The second modulo keeps the position within the period for negative times too: -100 gives
    // -100, then 1300, then 1300.
    const qint64 within = ((elapsedMs % shimmerPeriodMs) + shimmerPeriodMs) % shimmerPeriodMs;
    const double eased = CubicCurve{0.42, 0.0, 0.58, 1.0}.transform(double(within) / shimmerPeriodMs);
    // Stretches 0..1 onto -1..2, so the band starts and ends outside the block. Halfway, at 700
    // ms, the eased value 0.5 gives 0.5, the middle.
    return -1.0 + 3.0 * eased;
}

std::array<double, 3> shimmerStops(double sweep)
{
    // Gradient stops outside 0..1 are not valid. A sweep of 0.1 gives 0, 0.1 and 0.4; a sweep of
    // -1 gives three zeros, so the band is out of sight.
    const auto unit = [](double x) { return std::clamp(x, 0.0, 1.0); };
    return {unit(sweep - 0.3), unit(sweep), unit(sweep + 0.3)};
}

QString dollarText(double amount)
{
    return fmt::usd(money::centsFromDollars(amount));
}

QString shortReal(double value)
{
    char buffer[64];
    // Without a precision to_chars writes the shortest text that reads back as the same double,
    // well within 64 characters and without a closing zero, hence the length below.
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    QString text = QString::fromLatin1(buffer, written.ptr - buffer);
    // Exponent forms, infinity and NaN are left as written, since ".0" would spoil them.
    if (std::isfinite(value) && !text.contains(u'.') && !text.contains(u'e'))
        text += QStringLiteral(".0");
    return text;
}

PriceLines priceLines(double sellingPrice, const CurrencySettingsEntity &settings)
{
    // Without a valid rate riel is not shown at all, even when it is the base currency; the dollar
    // price then stands alone.
    const bool rielShown = settings.khrEnabled && settings.hasValidUsdToKhrRate();
    // The headline follows the shop's base currency; the editors' input toggle is a typing
    // choice and must not change how every product reads afterwards.
    const bool rielFirst = rielShown && settings.baseCurrency == SupportedCurrency::khr;
    const QString dollars = dollarText(sellingPrice);
    PriceLines lines;
    if (!rielShown) {
        lines.large = dollars;
        return lines;
    }
    // Both amounts come from the same selling price in cents, so the two lines cannot drift apart.
    const QString riel = settings.formatRielOfCents(money::centsFromDollars(sellingPrice));
    lines.large = rielFirst ? riel : dollars;
    lines.small = rielFirst ? dollars : riel;
    // The rate is written without decimals: 4100.0 reads "1 USD = 4100 ៛".
    lines.rate = QStringLiteral("1 USD = ") + QString::number(settings.usdToKhrRate, 'f', 0) + QStringLiteral(" \u17DB");
    return lines;
}

std::optional<int> discountPercent(double sellingPrice, std::optional<double> compareAtPrice)
{
    // The negated comparison also turns away NaN, and the zero check keeps the division below
    // defined when the selling price is negative.
    if (!compareAtPrice || !(sellingPrice < *compareAtPrice) || *compareAtPrice == 0)
        return std::nullopt;
    // 87.5 against 100 is 12.5 per cent off and gives 13.
    return int(detailRoundHalfAway((1.0 - sellingPrice / *compareAtPrice) * 100.0));
}

std::optional<double> marginPercent(double sellingPrice, std::optional<double> costPrice)
{
    if (!costPrice || !(*costPrice > 0) || !(sellingPrice > 0))
        return std::nullopt;
    // Taken over the selling price, not the cost: sold at 20 with a cost of 15 gives 25. A cost
    // above the price gives a negative margin.
    return (sellingPrice - *costPrice) / sellingPrice * 100.0;
}

// The limit is 30 after rounding to one decimal: 29.96 becomes 30.0 and is green, 29.94 becomes
// 29.9 and is orange.
QColor marginColor(double percent)
{
    // The chip shows one decimal, so the colour follows the figure as written.
    return std::round(percent * 10.0) / 10.0 >= 30.0 ? QColor(0xFF2E7D32) : QColor(0xFFF57C00);
}

// With 150 coins for 2 dollars, a price of 5 gives 375 coins; without a usable configuration it
// gives 500. A null `config` is allowed.
qint64 coinForPrice(const ProductCoinConfig *config, double price)
{
    if (config && config->cashPrice > 0 && config->coinPrice > 0)
        return detailRoundHalfAway(price * config->coinPrice / config->cashPrice);
    return detailRoundHalfAway(price * 100.0);
}

bool showsCoinPrice(const Product &product)
{
    return product.coinConfig && product.coinConfig->coinEnabled && product.coinConfig->coinPrice > 0;
}

std::optional<qint64> variantCoins(const Product &product, const ProductVariant &variant)
{
    // The variant's own switch wins; only when it has none does the product's chip decide.
    const bool enabled = variant.coinEnabled.value_or(showsCoinPrice(product));
    const double value = variant.coinPrice.value_or(product.coinConfig ? product.coinConfig->coinPrice : 0.0);
    if (!enabled || !(value > 0))
        return std::nullopt;
    // A coin price set on the variant is cut, not rounded: 12.9 gives 12.
    if (variant.coinPrice)
        return qint64(std::trunc(*variant.coinPrice));
    // Without its own coin price the variant got past the check above through the product's
    // configuration, so its coins follow from its cash price.
    return product.coinConfig ? coinForPrice(product.coinConfig.get(), variant.price) : 0;
}

qint64 inStockTotal(const Product &product)
{
    double sum = 0;
    for (const InventoryEmbed &entry : product.inventories.value_or(QList<InventoryEmbed>{}))
        sum += entry.quantity;
    // Cut once after summing: 2.6 and 1.7 give 4, where cutting each entry would give 3.
    return qint64(std::trunc(sum));
}

// Red at 0 or below, orange from 1 to 5, green from 6 on.
QColor stockBadgeColor(qint64 quantity)
{
    if (quantity <= 0)
        return QColor(0xFFE53935);
    return quantity <= 5 ? QColor(0xFFFB8C00) : QColor(0xFF43A047);
}

// The default applies only when there is no unit: 2 without one reads "2.0 kg". An empty string is
// used as it is.
QString weightText(double weight, const std::optional<QString> &unit)
{
    return shortReal(weight) + u' ' + unit.value_or(QStringLiteral("kg"));
}

QString dimensionsText(std::optional<double> length, std::optional<double> width, std::optional<double> height,
                       const std::optional<QString> &unit)
{
    // A missing side becomes a dash so the others keep their place: 10, none and 2.5 read "10.0 ×
    // – × 2.5 cm".
    const auto part = [](std::optional<double> v) { return v ? shortReal(*v) : QStringLiteral("\u2013"); };
    return part(length) + QStringLiteral(" \u00D7 ") + part(width) + QStringLiteral(" \u00D7 ") + part(height) + u' '
           + unit.value_or(QStringLiteral("cm"));
}

bool descriptionNeedsToggle(const QString &description)
{
    return description.size() > 200;
}

int savingPercent(double progress)
{
    const double pct = std::clamp(progress * 100.0, 0.0, 100.0);
    // A progress of 0.125 is 12.5 per cent and gives 13.
    return int(std::floor(pct + 0.5));
}

QColor statusColor(ProductStatus status)
{
    // There is no default case, so a compiler that checks switches can report a missing status.
    // The return below covers a value outside the cases, in the same grey as inactive.
    switch (status) {
    case ProductStatus::active: return QColor(0xFF2E7D32);
    case ProductStatus::inactive: return QColor(0xFF616161);
    case ProductStatus::draft: return QColor(0xFFE65100);
    case ProductStatus::archived: return QColor(0xFF4527A0);
    case ProductStatus::pendingReview: return QColor(0xFF1565C0);
    case ProductStatus::rejected:
    case ProductStatus::outOfStock: return QColor(0xFFC62828);
    case ProductStatus::discounted: return QColor(0xFF00838F);
    }
    return QColor(0xFF616161);
}

QString statusLabelKey(ProductStatus status)
{
    return QStringLiteral("product.status.") + identifierOf(status);
}

QString ecommerceLabelKey(EcommerceStatus status)
{
    // Uses the wire text, while statusLabelKey uses the identifier; the translation keys have to
    // follow each form.
    return QStringLiteral("product.marketplace.status.") + toWire(status);
}

QColor ecommerceBaseColor(EcommerceStatus status)
{
    switch (status) {
    case EcommerceStatus::pending:
    case EcommerceStatus::requested: return QColor(0xFFFF9800);
    case EcommerceStatus::public_: return QColor(0xFF4CAF50);
    case EcommerceStatus::rejected: return QColor(0xFFF44336);
    case EcommerceStatus::suspended: return QColor(0xFFFF5722);
    }
    return QColor(0xFFFF9800);
}

// The darker partner of ecommerceBaseColor, with the same grouping of statuses; a new status needs
// a colour in both.
QColor ecommerceShadeColor(EcommerceStatus status)
{
    switch (status) {
    case EcommerceStatus::pending:
    case EcommerceStatus::requested: return QColor(0xFFF57C00);
    case EcommerceStatus::public_: return QColor(0xFF388E3C);
    case EcommerceStatus::rejected: return QColor(0xFFD32F2F);
    case EcommerceStatus::suspended: return QColor(0xFFE64A19);
    }
    return QColor(0xFFF57C00);
}

bool isListed(std::optional<EcommerceStatus> status)
{
    // A request still waiting counts as listed too. An empty status equals none of the three and
    // gives false.
    return status == EcommerceStatus::public_ || status == EcommerceStatus::requested
           || status == EcommerceStatus::pending;
}

QString marketplaceSubtitleKey(std::optional<EcommerceStatus> status)
{
    if (!status)
        return QStringLiteral("product.marketplace.subtitle.off");
    switch (*status) {
    case EcommerceStatus::public_: return QStringLiteral("product.marketplace.subtitle.live");
    case EcommerceStatus::requested:
    case EcommerceStatus::pending: return QStringLiteral("product.marketplace.subtitle.pending");
    case EcommerceStatus::rejected: return QStringLiteral("product.marketplace.subtitle.rejected");
    case EcommerceStatus::suspended: return QStringLiteral("product.marketplace.subtitle.suspended");
    }
    return QStringLiteral("product.marketplace.subtitle.off");
}

QString marketplaceHelperKey(ProductStatus status, std::optional<EcommerceStatus> ecommerce)
{
    // The listing is checked before the product's own status, so a live, waiting or suspended
    // listing keeps its text even when the product is not active.
    if (ecommerce == EcommerceStatus::public_)
        return QStringLiteral("product.marketplace.helper.live");
    if (ecommerce == EcommerceStatus::requested || ecommerce == EcommerceStatus::pending)
        return QStringLiteral("product.marketplace.helper.pending");
    if (ecommerce == EcommerceStatus::suspended)
        return QStringLiteral("product.marketplace.helper.suspended");
    // Comes before the rejected case: an inactive product with a rejected listing is told about
    // its inactivity, not to submit again.
    if (status != ProductStatus::active)
        return QStringLiteral("product.marketplace.helper.inactive");
    if (ecommerce == EcommerceStatus::rejected)
        return QStringLiteral("product.marketplace.helper.resubmit");
    return QStringLiteral("product.marketplace.helper.submit");
}

bool confirmsListing(std::optional<EcommerceStatus> lastSeen, std::optional<EcommerceStatus> now)
{
    // An unchanged status confirms nothing, so a repeated look at the same state stays quiet.
    // Going from rejected to requested confirms, and so does going from requested to pending.
    return lastSeen && lastSeen != now
           && (now == EcommerceStatus::requested || now == EcommerceStatus::pending);
}

} // namespace zv::product_detail
