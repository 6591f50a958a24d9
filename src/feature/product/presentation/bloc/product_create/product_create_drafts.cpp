/*
 * Keeps the wizard's typed work as JSON text in a string box and reads it back. On save the data
 * is filtered by keptPart, its values are encoded recursively and the pairs are written as one
 * compact array; load decodes that array and filters it by keptPart again. The encoder and decoder
 * share three tag keys, so a change on one side must be matched on the other. Without a box, load
 * gives an empty map, and save and remove do nothing.
 */
#include "feature/product/presentation/bloc/product_create/product_create_drafts.h"

#include "core/storage/box_store.h"
#include "feature/brand/data/models/brand_model.h"
#include "feature/category/data/models/category_model.h"
#include "feature/product/presentation/bloc/product_create/product_create_state.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaType>
#include <QVariantList>

namespace zv {

namespace {

// The tags are part of the stored format. An object that carries none of them decodes to an empty
// map, so renaming one loses values already saved under it.
const QString kDraftsBrand = QStringLiteral("$brand");
const QString kDraftsCategory = QStringLiteral("$category");
const QString kDraftsMap = QStringLiteral("$map");

// JSON cannot tell a brand from a map, nor keep a map's order: both are tagged.
QJsonValue createDraftsEncode(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<Brand>())
        return QJsonObject{{kDraftsBrand, value.value<Brand>().toJson().toObject()}};
    if (value.metaType() == QMetaType::fromType<CategoryModel>())
        return QJsonObject{{kDraftsCategory, value.value<CategoryModel>().toJson().toObject()}};
    // Both list types become a plain JSON array, so a QStringList comes back as a QVariantList and
    // readers have to accept either.
    if (value.metaType().id() == QMetaType::QVariantList || value.metaType().id() == QMetaType::QStringList) {
        QJsonArray list;
        for (const QVariant &entry : value.toList())
            list.append(createDraftsEncode(entry));
        return list;
    }
    // A map with size M and then color red is written as {"$map": [["size","M"],["color","red"]]};
    // the array of pairs is what holds the order.
    if (auto map = orderedMapFrom(value)) {
        QJsonArray pairs;
        for (const auto &[k, v] : map->entries())
            pairs.append(QJsonArray{k, createDraftsEncode(v)});
        return QJsonObject{{kDraftsMap, pairs}};
    }
    return QJsonValue::fromVariant(value);
}

QVariant createDraftsDecode(const QJsonValue &value)
{
    if (value.isArray()) {
        QVariantList list;
        for (const QJsonValue &entry : value.toArray())
            list.append(createDraftsDecode(entry));
        return list;
    }
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        if (object.contains(kDraftsBrand))
            return QVariant::fromValue(Brand::fromJson(object.value(kDraftsBrand).toObject()));
        if (object.contains(kDraftsCategory))
            return QVariant::fromValue(CategoryModel::fromJson(object.value(kDraftsCategory).toObject()));
        OrderedVariantMap map;
        for (const QJsonValue &pair : object.value(kDraftsMap).toArray())
            map.insert(pair.toArray().at(0).toString(), createDraftsDecode(pair.toArray().at(1)));
        return QVariant::fromValue(map);
    }
    return value.toVariant();
}

} // namespace

OrderedVariantMap ProductCreateDrafts::keptPart(const OrderedVariantMap &data)
{
    static const QStringList dropped{QStringLiteral("images"), QStringLiteral("video_file"),
                                     QStringLiteral("variants"), QStringLiteral("analysis_image_path"),
                                     QStringLiteral("analysis_image_file"), QStringLiteral("_ai_filled")};
    OrderedVariantMap kept;
    // Looked up before the loop because the video_url entry may come ahead of video_file in the
    // map's order.
    const bool holdsVideoFile = pickedFileFrom(data.value(QStringLiteral("video_file"))).has_value();
    for (const auto &[key, value] : data.entries()) {
        if (dropped.contains(key) || key.startsWith(QLatin1Char('_')))
            continue;
        // While a picked video file is held, the URL is left out along with the file; a blank URL
        // is not worth a record either.
        if (key == QLatin1String("video_url") && (holdsVideoFile || value.toString().trimmed().isEmpty()))
            continue;
        // Catches a picked file under a key that the dropped list does not name.
        if (pickedFileFrom(value))
            continue;
        kept.insert(key, value);
    }
    return kept;
}

QString ProductCreateDrafts::keyFor(const QString &userId, const QString &storeId)
{
    return userId + QLatin1Char('|') + storeId;
}

BoxProductCreateDrafts::BoxProductCreateDrafts(std::shared_ptr<StringBox> box) : m_box(std::move(box)) {}

OrderedVariantMap BoxProductCreateDrafts::load(const QString &key) const
{
    OrderedVariantMap data;
    const auto text = m_box ? m_box->get(key) : std::nullopt;
    if (!text)
        return data;
    const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8());
    // Text that is not a JSON array yields an empty array here, so a damaged record loads as no
    // typed work instead of failing.
    for (const QJsonValue &pair : doc.array())
        data.insert(pair.toArray().at(0).toString(), createDraftsDecode(pair.toArray().at(1)));
    return keptPart(data);
}

void BoxProductCreateDrafts::save(const QString &key, const OrderedVariantMap &data)
{
    if (!m_box)
        return;
    const OrderedVariantMap kept = keptPart(data);
    // Nothing left to keep removes the record, so cleared fields do not return from an older save.
    if (kept.isEmpty()) {
        m_box->remove(key);
        return;
    }
    QJsonArray pairs;
    for (const auto &[k, v] : kept.entries())
        pairs.append(QJsonArray{k, createDraftsEncode(v)});
    m_box->put(key, QString::fromUtf8(QJsonDocument(pairs).toJson(QJsonDocument::Compact)));
}

void BoxProductCreateDrafts::remove(const QString &key)
{
    if (m_box)
        m_box->remove(key);
}

} // namespace zv
