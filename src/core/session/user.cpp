/*
 * Converts an account to and from JSON and gives it a text form, a hash and debug output. One
 * table pairs each account kind with its wire name and serves both directions, so reading and
 * writing cannot drift apart. Reading throws at the first field that fails its check, so a caller
 * gets a complete user or none.
 */
#include "core/session/user.h"

#include "core/utils/json_read.h"
#include "core/utils/value_hash.h"

#include <array>
#include <utility>

namespace zv {

namespace {
// A new UserType needs a row here: without one it is written as "customer", and its wire name is
// read as customer.
constexpr std::array<std::pair<UserType, const char *>, 5> userTypeNames{{
    {UserType::customer, "customer"},
    {UserType::storeOwner, "store"},
    {UserType::systemUser, "system"},
    {UserType::posUser, "pos"},
    {UserType::admin, "admin"},
}};

QJsonValue optionalText(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}
} // namespace

QString userTypeToWire(UserType type)
{
    for (const auto &[value, wire] : userTypeNames)
        if (value == type)
            return QString::fromLatin1(wire);
    return QStringLiteral("customer");
}

// The match is exact, including case: "pos" gives posUser, while "POS" falls through to customer.
UserType userTypeFromWire(const QString &wire)
{
    for (const auto &[value, name] : userTypeNames)
        if (wire == QLatin1String(name))
            return value;
    return UserType::customer;
}

User User::fromJson(const QJsonObject &json)
{
    User user;
    user.id = json::requireString(json, "_id");
    user.userName = json::requireString(json, "user_name");
    user.firstName = json::requireString(json, "first_name");
    user.lastName = json::requireString(json, "last_name");
    user.email = json::strictString(json, "email");
    user.phoneNumber = json::strictString(json, "phone_number");
    user.storeId = json::strictString(json, "store_id");
    // Checked by hand because the rule is looser than for the text fields: the key must be there,
    // but a number or an object, like an unknown name, reads as customer instead of throwing.
    const QJsonValue type = json.value(QLatin1String("user_type"));
    if (type.isUndefined() || type.isNull())
        throw json::JsonReadError("field \"user_type\" is required");
    user.userType = type.isString() ? userTypeFromWire(type.toString()) : UserType::customer;
    return user;
}

json::OrderedObject User::toJson() const
{
    json::OrderedObject out;
    out.insert(QStringLiteral("_id"), id);
    out.insert(QStringLiteral("user_name"), userName);
    out.insert(QStringLiteral("first_name"), firstName);
    out.insert(QStringLiteral("last_name"), lastName);
    out.insert(QStringLiteral("email"), optionalText(email));
    out.insert(QStringLiteral("phone_number"), optionalText(phoneNumber));
    out.insert(QStringLiteral("store_id"), optionalText(storeId));
    // A kind that was not recognised on reading comes out as "customer" here, as its original text
    // is not kept.
    out.insert(QStringLiteral("user_type"), userTypeToWire(userType));
    return out;
}

QString User::toString() const
{
    const auto text = [](const std::optional<QString> &v) { return v ? *v : QStringLiteral("null"); };
    return QString(u"User(id: " % id % u", userName: " % userName % u", firstName: " % firstName
                   % u", lastName: " % lastName % u", email: " % text(email) % u", phoneNumber: "
                   % text(phoneNumber) % u", storeId: " % text(storeId) % u", userType: "
                   % userTypeToWire(userType) % u')');
}

size_t qHash(const User &user, size_t seed)
{
    // Hashes the eight fields that operator== compares, the enum by its integer value.
    return qHashMulti(seed, user.id, user.userName, user.firstName, user.lastName,
                      qHashOptional(user.email), qHashOptional(user.phoneNumber),
                      qHashOptional(user.storeId), int(user.userType));
}

QDebug operator<<(QDebug debug, const User &user)
{
    QDebugStateSaver saver(debug);
    debug.noquote().nospace() << user.toString();
    return debug;
}

} // namespace zv
