#pragma once

#include "feature/pos/domain/entities/currency_settings_entity.h"
#include "feature/product/data/models/variant_edit_model.h"
#include "feature/product/domain/entities/ordered_variant_map.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <exception>
#include <optional>
#include <utility>

namespace zv {

struct ProductCoinConfig;

// Variant images: what is accepted and how it is sent.
inline constexpr qint64 kVariantImageMaxBytes = 5 * 1024 * 1024;
inline constexpr qint64 kVariantChunkBytes = 1024 * 1024;
inline constexpr int kVariantMaxChunks = 2000;

// The price fields' rule (price_input): riel when the settings' price input currency is riel.
bool variantInputIsRiel(const CurrencySettingsEntity &settings);
QString variantCurrencyPrefix(const CurrencySettingsEntity &settings); // "$ " or "៛ "
QString variantCurrencySign(const CurrencySettingsEntity &settings);   // "$" or "៛"

// A dollar price in the input currency: two places for dollars (rounded once to the cent),
// whole riel rounded to the rounding step. Nothing above 0 reads "0.00" or "0"; with
// `emptyForNothing` it gives an empty text instead (the sheets' empty field).
QString variantPriceText(double usd, const CurrencySettingsEntity &settings, bool emptyForNothing = false);
// A typed price as the dollars of whole cents, rounded once (riel converted at the rate); none
// when the text is empty or cannot be read (a decimal point in riel, riel without a usable rate).
std::optional<double> variantPriceToUsd(const QString &text, const CurrencySettingsEntity &settings);
// Whether switching to riel is allowed by these settings.
bool variantRielUsable(const CurrencySettingsEntity &settings);

// Every combination of the axes, the first axis varying slowest.
QList<OrderedVariantMap> variantCombinations(const QList<std::pair<QString, QStringList>> &axes);
// Names compared exactly, values after trimming.
bool variantAttrsEqual(const std::optional<OrderedVariantMap> &attributes, const OrderedVariantMap &combination);
// "Size: M  ·  Color: Red", or "No attributes".
QString variantAttrString(const std::optional<OrderedVariantMap> &attributes);

// The coins shown under a row's price; 0 shows nothing.
qint64 variantCoinCount(const VariantEditModel &variant, const ProductCoinConfig *config);
qint64 variantCoinsForPrice(double price, const ProductCoinConfig *config);

// Upload helpers over a file name and a size.
QString variantFileExtension(const QString &fileName);
bool variantImageExtensionAllowed(const QString &fileName);
QString variantContentType(const QString &fileName);
qint64 variantChunkCount(qint64 size);

// The text shown for a failed variant call: an AppException's message, else the failure's
// text less its first "Exception: ".
QString variantFailureText(const std::exception_ptr &failure);

} // namespace zv
