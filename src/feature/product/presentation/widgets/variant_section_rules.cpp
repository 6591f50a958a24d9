/*
 * Works out three things for a product's variants: which axis combinations still lack one, which
 * SKUs a bulk edit hands out, and what editable record a variant returned by the service becomes.
 * The functions share no state and do not call one another, so each can be changed without regard
 * to the others.
 */
#include "feature/product/presentation/widgets/variant_section_rules.h"

#include "feature/product/presentation/widgets/variant_amounts.h"

namespace zv {

QList<OrderedVariantMap> variantFreshCombinations(const QList<std::pair<QString, QStringList>> &axes,
                                                  const QList<VariantEditModel> &variants)
{
    QList<OrderedVariantMap> fresh;
    for (const OrderedVariantMap &combo : variantCombinations(axes)) {
        bool known = false;
        for (const VariantEditModel &variant : variants)
            known = known || variantAttrsEqual(variant.attributes, combo);
        if (!known)
            fresh.append(combo);
    }
    return fresh;
}

QStringList variantBulkSkus(const QString &typed, qsizetype count)
{
    QStringList skus;
    if (typed.trimmed().isEmpty())
        return skus;
    const QString prefix = typed.trimmed().toUpper();
    // A lone variant takes the bare prefix. With " ab " typed, a count of 3 gives AB-1, AB-2 and
    // AB-3, and a count of 0 gives an empty list.
    const bool one = count == 1;
    int counter = 0;
    for (qsizetype i = 0; i < count; ++i)
        skus.append(one ? prefix : prefix + QStringLiteral("-") + QString::number(++counter));
    return skus;
}

VariantEditModel variantFromCreated(const ProductVariant &created, const OrderedVariantMap &fallback, double stock)
{
    VariantEditModel record;
    record.localId = created.id;
    record.id = created.id;
    if (!created.sku.isEmpty())
        record.sku = created.sku;
    record.price = created.price;
    // A reported stock of 0 is kept; the fallback applies only when the service sent no figure.
    record.stock = created.stockQuantity.value_or(stock);
    if (created.options && !created.options->isEmpty()) {
        OrderedVariantMap options;
        for (auto it = created.options->begin(); it != created.options->end(); ++it)
            options.insert(it.key(), it.value().toVariant());
        record.attributes = options;
    } else {
        record.attributes = fallback;
    }
    // A missing image list becomes a present but empty one, and then no main image is set.
    record.imageIds = created.imageIds.value_or(QStringList());
    if (record.imageIds && !record.imageIds->isEmpty())
        record.image = record.imageIds->first();
    return record;
}

} // namespace zv
