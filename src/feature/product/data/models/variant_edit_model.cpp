/*
 * Reads a loosely typed map into a VariantEditModel and gives that record its text and its hash.
 * The small readers each fetch one key and return no value when the stored kind does not fit,
 * which lets fromLegacyMap go on to an older key or a default. Numbers are read more loosely:
 * variantNumber ends in variantNumberReading, which also parses text and settles for 0. Both
 * fromLegacyMap overloads share one reading path, and toString reaches nested maps and lists
 * through the recursive variantFieldText.
 */
#include "feature/product/data/models/variant_edit_model.h"

#include "feature/product/domain/entities/field_hash.h"

#include <QHashFunctions>

namespace zv {

namespace {

bool variantIsPresent(const QVariant &value)
{
    // Both tests count: a variant can have a type and still hold no value, and then it is valid
    // and null at once.
    return value.isValid() && !value.isNull();
}

bool variantIsNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

bool variantIsWhole(const QVariant &value)
{
    // Goes by the stored type, not the value, so a double 3.0 is not whole here, and neither is a
    // bool.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

std::optional<QString> variantText(const OrderedVariantMap &map, const QString &key)
{
    // The kind is checked before converting because toString would turn a number 42 into the text
    // "42".
    const QVariant value = map.value(key);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

std::optional<bool> variantFlag(const OrderedVariantMap &map, const QString &key)
{
    const QVariant value = map.value(key);
    if (value.typeId() != QMetaType::Bool)
        return std::nullopt;
    return value.toBool();
}

std::optional<int> variantWhole(const OrderedVariantMap &map, const QString &key)
{
    const QVariant value = map.value(key);
    if (!variantIsWhole(value))
        return std::nullopt;
    return int(value.toLongLong());
}

std::optional<double> variantNumber(const OrderedVariantMap &map, const QString &key)
{
    const QVariant value = map.value(key);
    // Only a missing or null value gives none. Text that does not parse is present, so it gives
    // 0.0 and stops a caller's value_or from taking effect.
    if (!variantIsPresent(value))
        return std::nullopt;
    return variantNumberReading(value);
}

std::optional<QStringList> variantTextList(const QVariant &value)
{
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList();
    if (value.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    // Items that are not text are skipped: ["a", 5, "b"] becomes ["a", "b"]. A list with no text
    // left is still a value, an empty one, and not none.
    QStringList texts;
    for (const QVariant &item : value.toList()) {
        if (item.typeId() == QMetaType::QString)
            texts.append(item.toString());
    }
    return texts;
}

QString variantFieldText(const QVariant &value)
{
    if (!variantIsPresent(value))
        return QStringLiteral("null");
    // Maps print as {key: value, ...} in entry order, each value by the same function, so nesting
    // of any depth is covered.
    if (const auto map = orderedMapFrom(value)) {
        QStringList parts;
        for (const auto &[key, item] : map->entries())
            parts.append(key + QStringLiteral(": ") + variantFieldText(item));
        return u'{' + parts.join(QStringLiteral(", ")) + u'}';
    }
    if (value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList) {
        QStringList parts;
        // toList also converts a QStringList, so one loop serves both list kinds.
        for (const QVariant &item : value.toList())
            parts.append(variantFieldText(item));
        return u'[' + parts.join(QStringLiteral(", ")) + u']';
    }
    // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 prints as 0.3, and 12.0 as
    // 12.
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 15);
    // A kind that QVariant cannot convert to text ends up as an empty string.
    return value.toString();
}

// Wrapping the value in a QVariant lets text, flags, numbers, lists and maps share one formatter.
template <class T> QString variantOptionalText(const std::optional<T> &value)
{
    return value ? variantFieldText(QVariant::fromValue(*value)) : QStringLiteral("null");
}

} // namespace

double variantNumberReading(const QVariant &value)
{
    if (variantIsNumber(value))
        return value.toDouble();
    // Text is trimmed and read with a decimal point whatever the locale: " 12.5 " gives 12.5,
    // while "12,5" does not parse and gives 0. A bool is not among the number kinds, so true gives
    // 0 and not 1.
    if (value.typeId() == QMetaType::QString) {
        bool ok = false;
        const double parsed = value.toString().trimmed().toDouble(&ok);
        return ok ? parsed : 0.0;
    }
    return 0.0;
}

VariantEditModel VariantEditModel::fromLegacyMap(const QVariantMap &map)
{
    // A QVariantMap is sorted by key, so the order in which entries were written is already lost
    // here. Use the ordered overload where the order of the attribute axes matters.
    return fromLegacyMap(OrderedVariantMap::fromVariantMap(map));
}

VariantEditModel VariantEditModel::fromLegacyMap(const OrderedVariantMap &map)
{
    VariantEditModel model;
    // The first key that holds text wins, even if that text is empty; a key holding another kind,
    // such as a numeric id, is passed over.
    const auto firstText = [&](std::initializer_list<const char *> keys) -> std::optional<QString> {
        for (const char *key : keys) {
            if (auto text = variantText(map, QString::fromLatin1(key)))
                return text;
        }
        return std::nullopt;
    };
    // With only "_id": "a1" in the map, both localId and id become a1. With none of the keys,
    // localId is empty while id has no value.
    model.localId = firstText({"_localId", "id", "_id"}).value_or(QString());
    model.id = firstText({"id", "_id"});
    model.sku = variantText(map, QStringLiteral("sku"));
    model.barcode = variantText(map, QStringLiteral("barcode"));
    model.price = variantNumber(map, QStringLiteral("price")).value_or(0.0);
    // "stockQuantity" counts only when "stock" is missing or null. With stockQuantity 7, a missing
    // stock gives 7, but a stock of "abc" reads as 0 and stays 0.
    model.stock = variantNumber(map, QStringLiteral("stock"))
                      .value_or(variantNumber(map, QStringLiteral("stockQuantity")).value_or(0.0));
    model.attributes = orderedMapFrom(map.value(QStringLiteral("attributes")));
    if (!model.attributes)
        model.attributes = orderedMapFrom(map.value(QStringLiteral("options")));
    // An empty "imageIds" list is a value, so "image_ids" is not consulted after it.
    model.imageIds = variantTextList(map.value(QStringLiteral("imageIds")));
    if (!model.imageIds)
        model.imageIds = variantTextList(map.value(QStringLiteral("image_ids")));
    // A null entry is skipped, which leaves image at its default invalid variant; imageFile
    // follows the same rule.
    if (variantIsPresent(map.value(QStringLiteral("image"))))
        model.image = map.value(QStringLiteral("image"));
    if (variantIsPresent(map.value(QStringLiteral("imageFile"))))
        model.imageFile = map.value(QStringLiteral("imageFile"));
    model.uploadProgress = variantNumber(map, QStringLiteral("uploadProgress")).value_or(0.0);
    model.isUploading = variantFlag(map, QStringLiteral("isUploading")).value_or(false);
    model.uploadFailed = variantFlag(map, QStringLiteral("uploadFailed")).value_or(false);
    model.uploadId = variantText(map, QStringLiteral("uploadId"));
    model.uploadNextChunk = variantWhole(map, QStringLiteral("uploadNextChunk")).value_or(0);
    model.uploadTotalChunks = variantWhole(map, QStringLiteral("uploadTotalChunks")).value_or(0);
    // No default from here for the coin and cash fields: "not given" stays distinct from 0 or
    // false.
    model.coinPrice = variantNumber(map, QStringLiteral("coinPrice"));
    model.coinEnabled = variantFlag(map, QStringLiteral("coinEnabled"));
    model.cashEnabled = variantFlag(map, QStringLiteral("cashEnabled"));
    model.hsCode = variantText(map, QStringLiteral("hsCode"));
    model.inventoryCount = variantNumber(map, QStringLiteral("inventoryCount"));
    // A variant without this flag counts as active, unlike the upload flags, which default to
    // false.
    model.isActive = variantFlag(map, QStringLiteral("isActive")).value_or(true);
    model.sortOrder = variantWhole(map, QStringLiteral("sortOrder"));
    return model;
}

QString VariantEditModel::toString() const
{
    const QStringList fields{
        QStringLiteral("localId: ") + localId,
        QStringLiteral("id: ") + variantOptionalText(id),
        QStringLiteral("sku: ") + variantOptionalText(sku),
        QStringLiteral("barcode: ") + variantOptionalText(barcode),
        QStringLiteral("price: ") + QString::number(price, 'g', 15),
        QStringLiteral("stock: ") + QString::number(stock, 'g', 15),
        QStringLiteral("attributes: ") + variantOptionalText(attributes),
        QStringLiteral("imageIds: ") + variantOptionalText(imageIds),
        QStringLiteral("image: ") + variantFieldText(image),
        QStringLiteral("uploadProgress: ") + QString::number(uploadProgress, 'g', 15),
        QStringLiteral("isUploading: ") + (isUploading ? QStringLiteral("true") : QStringLiteral("false")),
        QStringLiteral("uploadFailed: ") + (uploadFailed ? QStringLiteral("true") : QStringLiteral("false")),
        QStringLiteral("uploadId: ") + variantOptionalText(uploadId),
        QStringLiteral("uploadNextChunk: ") + QString::number(uploadNextChunk),
        QStringLiteral("uploadTotalChunks: ") + QString::number(uploadTotalChunks),
        QStringLiteral("imageFile: ") + variantFieldText(imageFile),
        QStringLiteral("coinPrice: ") + variantOptionalText(coinPrice),
        QStringLiteral("coinEnabled: ") + variantOptionalText(coinEnabled),
        QStringLiteral("cashEnabled: ") + variantOptionalText(cashEnabled),
        QStringLiteral("hsCode: ") + variantOptionalText(hsCode),
        QStringLiteral("inventoryCount: ") + variantOptionalText(inventoryCount),
        QStringLiteral("isActive: ") + (isActive ? QStringLiteral("true") : QStringLiteral("false")),
        QStringLiteral("sortOrder: ") + variantOptionalText(sortOrder),
    };
    return QStringLiteral("VariantEditModel(") + fields.join(QStringLiteral(", ")) + u')';
}

size_t qHash(const VariantEditModel &m, size_t seed)
{
    // The optional map is reduced to one number first, with 0 for no map. The two QVariant fields
    // need qHashVariantDeep, as Qt has no qHash for QVariant.
    const size_t attributes = m.attributes ? qHash(*m.attributes, 17u) : 0u;
    return product_hash::fields(seed ^ 0x5a17u, m.localId, m.id, m.sku, m.barcode, m.price, m.stock, attributes,
                                m.imageIds, qHashVariantDeep(m.image), m.uploadProgress, m.isUploading,
                                m.uploadFailed, m.uploadId, m.uploadNextChunk, m.uploadTotalChunks,
                                qHashVariantDeep(m.imageFile), m.coinPrice, m.coinEnabled, m.cashEnabled, m.hsCode,
                                m.inventoryCount, m.isActive, m.sortOrder);
}

} // namespace zv
