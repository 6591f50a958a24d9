/*
 * Holds the rules the variant widgets share for prices, attribute combinations, coins, image
 * uploads and failure texts. The functions keep no state: each works from its arguments, with the
 * currency settings deciding between dollars and riel. Reading and formatting of prices is left to
 * price_input, so a price field and a variant row follow one rule.
 */
#include "feature/product/presentation/widgets/variant_amounts.h"

#include "core/utils/media_types.h"
#include "core/errors/app_exception.h"
#include "core/utils/money.h"
#include "feature/product/domain/entities/product.h"
#include "feature/product/presentation/widgets/price_input.h"


#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace zv {

bool variantInputIsRiel(const CurrencySettingsEntity &settings)
{
    return price_input::inputIsRiel(settings);
}

QString variantCurrencyPrefix(const CurrencySettingsEntity &settings)
{
    return variantInputIsRiel(settings) ? QStringLiteral("៛ ") : QStringLiteral("$ ");
}

QString variantCurrencySign(const CurrencySettingsEntity &settings)
{
    return variantInputIsRiel(settings) ? QStringLiteral("៛") : QStringLiteral("$");
}

QString variantPriceText(double usd, const CurrencySettingsEntity &settings, bool emptyForNothing)
{
    const QString text = price_input::formatInputFromUsd(usd, settings);
    if (!text.isEmpty() || emptyForNothing)
        return text;
    // The zero is written by hand because the formatter gave an empty text; riel has no decimals,
    // dollars have two.
    return variantInputIsRiel(settings) ? QStringLiteral("0") : QStringLiteral("0.00");
}

std::optional<double> variantPriceToUsd(const QString &text, const CurrencySettingsEntity &settings)
{
    return price_input::parseInputToUsd(text, settings);
}

bool variantRielUsable(const CurrencySettingsEntity &settings)
{
    return settings.khrEnabled && settings.hasValidUsdToKhrRate();
}

QList<OrderedVariantMap> variantCombinations(const QList<std::pair<QString, QStringList>> &axes)
{
    // Starts from one empty combination so the first axis has something to extend. Size S, M and
    // then Color Red, Blue grow it to S and M, then to S/Red, S/Blue, M/Red, M/Blue. No axes gives
    // back the single empty map, while an axis without values leaves no combination at all.
    QList<OrderedVariantMap> combos{OrderedVariantMap{}};
    for (const auto &[name, values] : axes) {
        QList<OrderedVariantMap> next;
        next.reserve(combos.size() * values.size());
        for (const OrderedVariantMap &combo : combos)
            for (const QString &value : values) {
                OrderedVariantMap copy = combo;
                copy.insert(name, value);
                next.append(std::move(copy));
            }
        combos = std::move(next);
    }
    return combos;
}

bool variantAttrsEqual(const std::optional<OrderedVariantMap> &attributes, const OrderedVariantMap &combination)
{
    // With equal sizes, finding every name of one side in the other is enough; no second pass is
    // needed.
    if (!attributes || attributes->size() != combination.size())
        return false;
    for (const auto &[name, value] : attributes->entries()) {
        if (!combination.contains(name))
            return false;
        const QVariant other = combination.value(name);
        // An invalid value matches only another invalid one, so it is not taken for an empty text.
        if (!value.isValid() || !other.isValid()) {
            if (value.isValid() != other.isValid())
                return false;
            continue;
        }
        if (value.toString().trimmed() != other.toString().trimmed())
            return false;
    }
    return true;
}

QString variantAttrString(const std::optional<OrderedVariantMap> &attributes)
{
    if (!attributes || attributes->isEmpty())
        return QStringLiteral("No attributes");
    QStringList parts;
    for (const auto &[name, value] : attributes->entries())
        parts.append(name + QStringLiteral(": ") + value.toString());
    return parts.join(QStringLiteral("  ·  "));
}

qint64 variantCoinsForPrice(double price, const ProductCoinConfig *config)
{
    if (!config)
        return 0;
    // With a cash price of 10 and a coin price of 500 the rate is 50 coins a dollar, so 2.5 gives
    // 125. Unless both are above 0 the rate is 100, and 2.5 gives 250.
    if (config->cashPrice > 0 && config->coinPrice > 0)
        return money::roundHalfUp(price * (config->coinPrice / config->cashPrice));
    return money::roundHalfUp(price * 100.0);
}

qint64 variantCoinCount(const VariantEditModel &variant, const ProductCoinConfig *config)
{
    const bool productCoins = config && config->coinEnabled && config->coinPrice > 0;
    // The variant's own switch wins even when it is off; the product's setting counts only when
    // the variant has none.
    const bool applies = variant.coinEnabled ? *variant.coinEnabled : productCoins;
    if (!applies)
        return 0;
    // A coin price set on the variant drops its fraction, 12.9 becoming 12. NaN and infinity have
    // no integer value, so they are caught before the cast.
    if (variant.coinPrice)
        return std::isfinite(*variant.coinPrice) ? qint64(std::trunc(*variant.coinPrice)) : 0;
    if (config)
        return variantCoinsForPrice(variant.price, config);
    // variantCoinsForPrice answers 0 without a config, so the rate of 100 is applied here instead.
    return money::roundHalfUp(variant.price * 100.0);
}

QString variantFileExtension(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // Only the part after the last dot counts: "photo.min.PNG" gives "png". A name without a dot
    // comes back whole, in lower case.
    return (dot < 0 ? fileName : fileName.mid(dot + 1)).toLower();
}

bool variantImageExtensionAllowed(const QString &fileName)
{
    return media::hasExtension(fileName, media::uploadPictureExtensions());
}

QString variantContentType(const QString &fileName)
{
    return QString::fromLatin1(media::contentTypeOf(fileName));
}

qint64 variantChunkCount(qint64 size)
{
    // Rounds up, so one byte over 1 MiB needs 2 chunks. An empty file comes to 0 here and is
    // raised to 1 by the clamp.
    const qint64 chunks = (size + kVariantChunkBytes - 1) / kVariantChunkBytes;
    return std::clamp<qint64>(chunks, 1, kVariantMaxChunks);
}

QString variantFailureText(const std::exception_ptr &failure)
{
    try {
        // Throwing again is the way to reach the type behind the pointer, which must not be null.
        // AppException is caught first so that its own message is used.
        std::rethrow_exception(failure);
    } catch (const AppException &e) {
        return e.message();
    } catch (const std::exception &e) {
        QString text = QString::fromUtf8(e.what());
        const qsizetype at = text.indexOf(QStringLiteral("Exception: "));
        if (at >= 0)
            text.remove(at, 11);
        return text;
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

} // namespace zv
