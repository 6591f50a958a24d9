/*
 * Turns Bakong account records and request bodies into ordered JSON, and reads the records back.
 * Reading goes through strict helpers and throws on the first field that does not fit, so a caller
 * gets a complete model or an exception. Writing inserts the keys in a fixed order and puts an
 * explicit null where a value is unset. Small local helpers hold the rules for nulls, dates and
 * the keys that the create and update bodies share.
 */
#include "feature/store/data/models/store_bakong_models.h"

#include "core/utils/api_date_time.h"
#include "core/utils/json_read.h"

#include <QJsonValue>
#include <QStringBuilder>

namespace zv {

namespace {

// An unset value becomes a JSON null rather than a missing key, which keeps the set of keys the
// same for each body.
QJsonValue bakongText(const std::optional<QString> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// Tells two cases apart: no text gives an unset date, while text that cannot be parsed throws with
// the field's name, so a bad date is not mistaken for an absent one.
std::optional<QDateTime> bakongDate(const QJsonObject &json, const char *key)
{
    const std::optional<QString> text = json::strictString(json, key);
    if (!text)
        return std::nullopt;
    const std::optional<QDateTime> at = parseApiDateTime(QJsonValue(*text));
    if (!at)
        throw json::JsonReadError(std::string("field \"") + key + "\" must be an ISO-8601 date and time");
    return at;
}

QJsonValue bakongDateJson(const std::optional<QDateTime> &at)
{
    return at ? QJsonValue(toApiUtcString(*at)) : QJsonValue(QJsonValue::Null);
}

// Appends the last four keys of the create and update bodies. Call it after the other inserts, as
// the insertion order is the key order. The create body holds a plain currency, which converts to
// a set optional here, so its currency is never written as null; the update body can leave it
// unset.
void bakongBodyTail(json::OrderedObject &out, const std::optional<QString> &status,
                    const std::optional<BakongAccountCurrency> &currency, const std::optional<bool> &isDefault,
                    const std::optional<QJsonObject> &metadata)
{
    out.insert(QStringLiteral("status"), bakongText(status));
    out.insert(QStringLiteral("currency"),
               currency ? QJsonValue(bakongCurrencyWire(*currency)) : QJsonValue(QJsonValue::Null));
    out.insert(QStringLiteral("is_default"), isDefault ? QJsonValue(*isDefault) : QJsonValue(QJsonValue::Null));
    out.insert(QStringLiteral("metadata"), metadata ? QJsonValue(*metadata) : QJsonValue(QJsonValue::Null));
}

} // namespace

// Whatever is not khr is written as "USD", so a further currency needs its own branch here and in
// bakongCurrencyFromWire().
QString bakongCurrencyWire(BakongAccountCurrency currency)
{
    return currency == BakongAccountCurrency::khr ? QStringLiteral("KHR") : QStringLiteral("USD");
}

// The match is exact, case included: "KHR" is read, "khr" gives an unset result. Refusing it is
// left to the caller.
std::optional<BakongAccountCurrency> bakongCurrencyFromWire(const QString &wire)
{
    if (wire == QLatin1String("USD"))
        return BakongAccountCurrency::usd;
    if (wire == QLatin1String("KHR"))
        return BakongAccountCurrency::khr;
    return std::nullopt;
}

StoreBakongAccountModel StoreBakongAccountModel::fromJson(const QJsonObject &json)
{
    StoreBakongAccountModel out;
    out.id = json::requireString(json, "_id");
    out.storeId = json::requireString(json, "store_id");
    out.accountId = json::requireString(json, "account_id");
    out.phoneNumber = json::strictString(json, "phone_number");
    out.fullName = json::strictString(json, "full_name");
    out.email = json::requireString(json, "email");
    out.status = json::requireString(json, "status");
    // Two different failures end here: a missing currency throws inside requireString(), while a
    // text such as "EUR" passes it and is refused by the check below.
    const std::optional<BakongAccountCurrency> currency = bakongCurrencyFromWire(json::requireString(json, "currency"));
    if (!currency)
        throw json::JsonReadError("field \"currency\" has an unknown value");
    out.currency = *currency;
    out.isDefault = json::requireBool(json, "is_default");
    out.createdAt = bakongDate(json, "created_at");
    out.updatedAt = bakongDate(json, "updated_at");
    return out;
}

json::OrderedObject StoreBakongAccountModel::toJson() const
{
    json::OrderedObject out;
    out.insert(QStringLiteral("_id"), id);
    out.insert(QStringLiteral("store_id"), storeId);
    out.insert(QStringLiteral("account_id"), accountId);
    out.insert(QStringLiteral("phone_number"), bakongText(phoneNumber));
    out.insert(QStringLiteral("full_name"), bakongText(fullName));
    out.insert(QStringLiteral("email"), email);
    out.insert(QStringLiteral("status"), status);
    out.insert(QStringLiteral("currency"), bakongCurrencyWire(currency));
    out.insert(QStringLiteral("is_default"), isDefault);
    out.insert(QStringLiteral("created_at"), bakongDateJson(createdAt));
    out.insert(QStringLiteral("updated_at"), bakongDateJson(updatedAt));
    return out;
}

// The phone number and both dates are not printed either, so two accounts that differ only there
// have the same text. An unset full name prints as nothing, just like an empty one.
QString StoreBakongAccountModel::toString() const
{
    // The account id is a payment account: the text form never carries it in full.
    return QString(u"StoreBakongAccountModel(id: " % id % u", storeId: " % storeId % u", accountId: ***"
                   % u", fullName: " % fullName.value_or(QString()) % u", email: " % email % u", status: " % status
                   % u", currency: " % bakongCurrencyWire(currency)
                   % u", isDefault: " % (isDefault ? QStringLiteral("true") : QStringLiteral("false")) % u')');
}

json::OrderedObject StoreBakongAccountCreateBody::toJson() const
{
    json::OrderedObject out;
    out.insert(QStringLiteral("account_id"), accountId);
    out.insert(QStringLiteral("phone_number"), bakongText(phoneNumber));
    out.insert(QStringLiteral("full_name"), bakongText(fullName));
    out.insert(QStringLiteral("email"), email);
    bakongBodyTail(out, status, currency, isDefault, metadata);
    return out;
}

json::OrderedObject StoreBakongAccountUpdateBody::toJson() const
{
    json::OrderedObject out;
    out.insert(QStringLiteral("account_id"), accountId);
    out.insert(QStringLiteral("phone_number"), bakongText(phoneNumber));
    out.insert(QStringLiteral("full_name"), bakongText(fullName));
    out.insert(QStringLiteral("email"), email);
    bakongBodyTail(out, status, currency, isDefault, metadata);
    return out;
}

// Ends with the currency and does without the shared tail, so no status, default flag or metadata
// is sent. The currency is not optional here and is always written.
json::OrderedObject BakongVerifyAccountBody::toJson() const
{
    json::OrderedObject out;
    out.insert(QStringLiteral("account_id"), accountId);
    out.insert(QStringLiteral("phone_number"), bakongText(phoneNumber));
    out.insert(QStringLiteral("full_name"), bakongText(fullName));
    out.insert(QStringLiteral("email"), email);
    out.insert(QStringLiteral("currency"), bakongCurrencyWire(currency));
    return out;
}

} // namespace zv
