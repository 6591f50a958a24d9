/*
 * Converts stores, their KYC state and profile changes between typed values and JSON, and gives
 * them text, hash and debug forms. Reading is strict about types and enum words but fills in
 * defaults for a few absent store fields. Writing keeps a fixed key order with explicit nulls, and
 * a profile change can also be written with those nulls filtered out. The hashes cover the same
 * fields as the defaulted comparisons, and the debug operators print what toString() returns.
 */
#include "feature/store/data/models/store_model.h"

#include "core/utils/json_read.h"
#include "core/utils/value_hash.h"

#include <QDebug>
#include <QHashFunctions>
#include <QJsonValue>
#include <QStringBuilder>

namespace zv {

namespace {

// Separates absent from unknown: without a text the result is unset and the caller picks a default
// or fails, while a text that fromWire() does not know throws. A new enum word from the service
// therefore fails the whole read until the enum learns it.
template <class E> std::optional<E> storeModelEnum(const QJsonObject &json, const char *key)
{
    const std::optional<QString> wire = json::strictString(json, key);
    if (!wire)
        return std::nullopt;
    const std::optional<E> value = fromWire<E>(*wire);
    if (!value)
        throw json::JsonReadError(std::string("field \"") + key + "\" has an unknown value");
    return value;
}

QJsonValue storeModelText(const std::optional<QString> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// The quotes keep an unset value apart from a text that happens to read null: the first prints as
// null, the second as "null".
QString storeModelShown(const std::optional<QString> &value)
{
    return value ? QString(u'"' % *value % u'"') : QStringLiteral("null");
}

} // namespace

// Only the id, name and code must be there. An absent owner becomes an empty string, an absent
// status becomes active and an absent deletion flag becomes false. These defaults are then
// ordinary values: a store read without a status is written by toJson() with the active one.
StoreModel StoreModel::fromJson(const QJsonObject &json)
{
    StoreModel out;
    out.id = json::requireString(json, "_id");
    out.name = json::requireString(json, "name");
    out.code = json::requireString(json, "code");
    out.ownerId = json::strictString(json, "owner_id").value_or(QString());
    out.currencyId = json::strictString(json, "currency_id");
    // The default covers an absent status only; an unknown word has already thrown inside
    // storeModelEnum().
    out.status = storeModelEnum<Status>(json, "status").value_or(Status::active);
    out.kycStatus = storeModelEnum<KYCStatus>(json, "kyc_status");
    out.description = json::strictString(json, "description");
    out.logo = json::strictString(json, "logo");
    out.bannerUrl = json::strictString(json, "banner_url");
    out.address = json::strictString(json, "address");
    out.phone = json::strictString(json, "phone");
    out.contactEmail = json::strictString(json, "contact_email");
    out.telegramChatId = json::strictString(json, "telegram_chat_id");
    out.isDeleted = json::strictBool(json, "is_deleted").value_or(false);
    // The times stay text and are not parsed, so toJson() gives back the same characters and a
    // malformed time does not fail the read.
    out.createdAt = json::strictString(json, "created_at");
    out.updatedAt = json::strictString(json, "updated_at");
    return out;
}

json::OrderedObject StoreModel::toJson() const
{
    json::OrderedObject out;
    out.insert(QStringLiteral("_id"), id);
    out.insert(QStringLiteral("name"), name);
    out.insert(QStringLiteral("code"), code);
    out.insert(QStringLiteral("owner_id"), ownerId);
    out.insert(QStringLiteral("currency_id"), storeModelText(currencyId));
    out.insert(QStringLiteral("status"), toWire(status));
    // An unset KYC status stays null and gets no default, so "not known" remains distinct from the
    // enum's own values.
    out.insert(QStringLiteral("kyc_status"), kycStatus ? QJsonValue(toWire(*kycStatus)) : QJsonValue(QJsonValue::Null));
    out.insert(QStringLiteral("description"), storeModelText(description));
    out.insert(QStringLiteral("logo"), storeModelText(logo));
    out.insert(QStringLiteral("banner_url"), storeModelText(bannerUrl));
    out.insert(QStringLiteral("address"), storeModelText(address));
    out.insert(QStringLiteral("phone"), storeModelText(phone));
    out.insert(QStringLiteral("contact_email"), storeModelText(contactEmail));
    out.insert(QStringLiteral("telegram_chat_id"), storeModelText(telegramChatId));
    out.insert(QStringLiteral("is_deleted"), isDeleted);
    out.insert(QStringLiteral("created_at"), storeModelText(createdAt));
    out.insert(QStringLiteral("updated_at"), storeModelText(updatedAt));
    return out;
}

// Required texts are printed bare and optional ones through storeModelShown(), so quotes in the
// output mark a field that could have been unset.
QString StoreModel::toString() const
{
    return QString(u"StoreModel(id: " % id % u", name: " % name % u", code: " % code % u", ownerId: " % ownerId
                   % u", currencyId: " % storeModelShown(currencyId) % u", status: " % toWire(status)
                   % u", kycStatus: " % (kycStatus ? toWire(*kycStatus) : QStringLiteral("null"))
                   % u", description: " % storeModelShown(description) % u", logo: " % storeModelShown(logo)
                   % u", bannerUrl: " % storeModelShown(bannerUrl) % u", address: " % storeModelShown(address)
                   % u", phone: " % storeModelShown(phone) % u", contactEmail: " % storeModelShown(contactEmail)
                   % u", telegramChatId: " % storeModelShown(telegramChatId)
                   % u", isDeleted: " % (isDeleted ? QStringLiteral("true") : QStringLiteral("false"))
                   % u", createdAt: " % storeModelShown(createdAt) % u", updatedAt: " % storeModelShown(updatedAt)
                   % u')');
}

// Stricter than the store's own read: here the status has no default, so its absence is an error.
KycStatusModel KycStatusModel::fromJson(const QJsonObject &json)
{
    KycStatusModel out;
    out.storeId = json::requireString(json, "store_id");
    const std::optional<KYCStatus> status = storeModelEnum<KYCStatus>(json, "status");
    // storeModelEnum() reports an absent key as unset without throwing, so the missing case has to
    // be refused here.
    if (!status)
        throw json::JsonReadError("field \"status\" is missing");
    out.status = *status;
    out.submissionDate = json::requireString(json, "submission_date");
    out.rejectionReason = json::strictString(json, "rejection_reason");
    return out;
}

json::OrderedObject KycStatusModel::toJson() const
{
    json::OrderedObject out;
    out.insert(QStringLiteral("store_id"), storeId);
    out.insert(QStringLiteral("status"), toWire(status));
    out.insert(QStringLiteral("submission_date"), submissionDate);
    out.insert(QStringLiteral("rejection_reason"), storeModelText(rejectionReason));
    return out;
}

QString KycStatusModel::toString() const
{
    return QString(u"KycStatusModel(storeId: " % storeId % u", status: " % toWire(status) % u", submissionDate: "
                   % submissionDate % u", rejectionReason: " % storeModelShown(rejectionReason) % u')');
}

json::OrderedObject UpdateStorePayload::toJson() const
{
    json::OrderedObject out;
    out.insert(QStringLiteral("name"), storeModelText(name));
    out.insert(QStringLiteral("description"), storeModelText(description));
    out.insert(QStringLiteral("logo"), storeModelText(logo));
    out.insert(QStringLiteral("banner_url"), storeModelText(bannerUrl));
    out.insert(QStringLiteral("address"), storeModelText(address));
    out.insert(QStringLiteral("phone"), storeModelText(phone));
    out.insert(QStringLiteral("contact_email"), storeModelText(contactEmail));
    out.insert(QStringLiteral("telegram_chat_id"), storeModelText(telegramChatId));
    out.insert(QStringLiteral("status"), status ? QJsonValue(toWire(*status)) : QJsonValue(QJsonValue::Null));
    return out;
}

// Filters the result of toJson() instead of listing the fields again, so a key added there is
// carried over in the same order. Unset means "leave as it is" and cannot clear a field. An empty
// string is not null and stays: with only the name "Shop" and an empty description set, the body
// has exactly those two keys.
json::OrderedObject UpdateStorePayload::toJsonWithoutNulls() const
{
    const json::OrderedObject all = toJson();
    json::OrderedObject out;
    for (const QString &key : all.keys()) {
        const QJsonValue value = all.value(key);
        if (!value.isNull())
            out.insert(key, value);
    }
    return out;
}

// Unlike the JSON forms, this also shows the two local image paths.
QString UpdateStorePayload::toString() const
{
    return QString(u"UpdateStorePayload(name: " % storeModelShown(name) % u", description: " % storeModelShown(description)
                   % u", logo: " % storeModelShown(logo) % u", bannerUrl: " % storeModelShown(bannerUrl)
                   % u", address: " % storeModelShown(address) % u", phone: " % storeModelShown(phone)
                   % u", contactEmail: " % storeModelShown(contactEmail) % u", telegramChatId: "
                   % storeModelShown(telegramChatId) % u", status: " % (status ? toWire(*status) : QStringLiteral("null"))
                   % u", logoPath: " % storeModelShown(logoPath) % u", bannerPath: " % storeModelShown(bannerPath) % u')');
}

// Takes in all the fields that operator== compares, so equal stores hash alike. A field left out
// would only cause more collisions, but one that equality ignores would break lookups.
size_t qHash(const StoreModel &s, size_t seed)
{
    size_t h = qHashMulti(seed, s.id, s.name, s.code, s.ownerId, int(s.status), s.isDeleted);
    // Pointers spare copying ten optionals into the list. Each hash seeds the next, so the
    // position counts: the same text as logo or as banner address leads to different results as a
    // rule.
    for (const auto *text : {&s.currencyId, &s.description, &s.logo, &s.bannerUrl, &s.address, &s.phone,
                             &s.contactEmail, &s.telegramChatId, &s.createdAt, &s.updatedAt})
        h = qHashOptional(*text, h);
    // An unset KYC status enters as -1; should two values ever meet, that is a mere collision, as
    // equality still decides.
    return qHashMulti(h, s.kycStatus ? int(*s.kycStatus) : -1);
}

// The inner call hashes the required fields, and its result seeds the hash of the optional reason.
size_t qHash(const KycStatusModel &k, size_t seed)
{
    return qHashOptional(k.rejectionReason, qHashMulti(seed, k.storeId, int(k.status), k.submissionDate));
}

QDebug operator<<(QDebug debug, const StoreModel &store)
{
    // Puts the caller's quoting and spacing back on return, so the settings changed below do not
    // leak into the rest of the debug line.
    QDebugStateSaver saver(debug);
    debug.noquote().nospace() << store.toString();
    return debug;
}

QDebug operator<<(QDebug debug, const KycStatusModel &kyc)
{
    // Needed for the same reason as for a store; without noquote() the finished text would be
    // wrapped in quotes and its own quotes escaped.
    QDebugStateSaver saver(debug);
    debug.noquote().nospace() << kyc.toString();
    return debug;
}

} // namespace zv
