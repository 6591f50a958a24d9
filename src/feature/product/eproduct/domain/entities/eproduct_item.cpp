/*
 * Turns one JSON record of the moderation list into an EProductItem and derives changed copies of
 * it. fromJson reads each field through small helpers that separate an absent value, which is
 * allowed for optional fields, from a value of the wrong type, which throws. copyWith leaves the
 * original untouched and returns a new item with the status and the given fields replaced.
 */
#include "feature/product/eproduct/domain/entities/eproduct_item.h"

#include "core/utils/json_read.h"

#include <QJsonValue>

namespace zv {

namespace {

// An absent key and a JSON null both read as no value, so callers choose a default with value_or
// or raise their own error.
std::optional<QString> eproductText(const QJsonObject &json, const char *key)
{
    const QJsonValue value = json.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        throw json::JsonReadError(QStringLiteral("field \"%1\" must be text").arg(QLatin1String(key)).toStdString());
    return value.toString();
}

std::optional<QDateTime> eproductTime(const QJsonObject &json, const char *key)
{
    const std::optional<QString> text = eproductText(json, key);
    if (!text)
        return std::nullopt;
    // Text that is no ISO date only leaves the time unset, while a value that is not text has
    // already thrown in eproductText.
    const QDateTime time = QDateTime::fromString(*text, Qt::ISODateWithMs);
    if (!time.isValid())
        return std::nullopt;
    return time;
}

EcommerceStatus eproductStatus(const std::optional<QString> &text)
{
    if (text == u"public")
        return EcommerceStatus::public_;
    if (text == u"rejected")
        return EcommerceStatus::rejected;
    if (text == u"suspended")
        return EcommerceStatus::suspended;
    if (text == u"pending")
        return EcommerceStatus::pending;
    // An absent text equals none of the literals above, so it ends here together with unknown
    // words.
    return EcommerceStatus::requested;
}

} // namespace

EProductItem EProductItem::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        throw json::JsonReadError("a moderated product must be an object");
    const QJsonObject json = value.toObject();
    EProductItem item;
    std::optional<QString> id = eproductText(json, "_id");
    // "_id" wins when both keys are present; "id" is only read when "_id" is absent or null.
    if (!id)
        id = eproductText(json, "id");
    if (!id)
        throw json::JsonReadError("a moderated product needs an id");
    item.id = *id;
    const std::optional<QString> name = eproductText(json, "name");
    if (!name)
        throw json::JsonReadError("a moderated product needs a name");
    item.name = *name;
    item.image = eproductText(json, "image");
    item.thumbnailUrl = eproductText(json, "thumbnail_url");
    const QJsonValue storeId = json.value(QLatin1String("store_id"));
    // A store id may come as text, number or boolean and is kept as text: the number 42 becomes
    // "42". Seventeen significant digits are enough to tell any two doubles apart. Other types,
    // null included, leave the id empty.
    if (storeId.isString())
        item.storeId = storeId.toString();
    else if (storeId.isDouble())
        item.storeId = QString::number(storeId.toDouble(), 'g', 17);
    else if (storeId.isBool())
        item.storeId = storeId.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    const QJsonValue store = json.value(QLatin1String("store"));
    if (store.isObject()) {
        const QJsonObject storeJson = store.toObject();
        item.storeName = eproductText(storeJson, "name");
        item.storeLogo = eproductText(storeJson, "logo");
        item.storeCode = eproductText(storeJson, "code");
    } else if (!store.isUndefined() && !store.isNull()) {
        throw json::JsonReadError("field \"store\" must be an object");
    }
    item.ecommerceStatus = eproductStatus(eproductText(json, "ecommerce_status"));
    item.ecommerceSubmissionAt = eproductTime(json, "ecommerce_submission_at");
    item.ecommerceApprovedAt = eproductTime(json, "ecommerce_approved_at");
    item.ecommerceRejectedAt = eproductTime(json, "ecommerce_rejected_at");
    item.ecommerceRejectionReason = eproductText(json, "ecommerce_rejection_reason");
    item.status = eproductText(json, "status").value_or(QStringLiteral("active"));
    item.createdAt = eproductTime(json, "created_at");
    return item;
}

EProductItem EProductItem::copyWith(EcommerceStatus newStatus, std::optional<QDateTime> approvedAt,
                                    std::optional<QDateTime> rejectedAt, std::optional<QString> rejectionReason,
                                    bool clearRejectionReason) const
{
    EProductItem next = *this;
    next.ecommerceStatus = newStatus;
    // An unset time means "keep the old one", so this method cannot erase a time.
    if (approvedAt)
        next.ecommerceApprovedAt = approvedAt;
    if (rejectedAt)
        next.ecommerceRejectedAt = rejectedAt;
    // The flag wins over a reason passed along with it; with neither, the old reason stays.
    if (clearRejectionReason)
        next.ecommerceRejectionReason.reset();
    else if (rejectionReason)
        next.ecommerceRejectionReason = rejectionReason;
    return next;
}

} // namespace zv
