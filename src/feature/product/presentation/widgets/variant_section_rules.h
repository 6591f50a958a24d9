#pragma once

#include "feature/product/data/models/variant_edit_model.h"
#include "feature/product/domain/entities/ordered_variant_map.h"
#include "feature/product/domain/entities/product.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace zv {

// The combinations of the axes that no variant of the list holds yet, in combination order.
QList<OrderedVariantMap> variantFreshCombinations(const QList<std::pair<QString, QStringList>> &axes,
                                                  const QList<VariantEditModel> &variants);

// The SKUs a bulk edit gives `count` variants from a typed prefix: the prefix in capitals for
// one, else the prefix numbered from 1 in list order; none for a blank prefix.
QStringList variantBulkSkus(const QString &typed, qsizetype count);

// The record for a variant the service created: its own options, else the combination it was
// made from; the stock it reports, else `stock`.
VariantEditModel variantFromCreated(const ProductVariant &created, const OrderedVariantMap &fallback, double stock);

} // namespace zv
