/*
 * Turns a sign-in answer into JSON and back, and gives it a text form, a hash and a copy with
 * other tokens. Reading checks field by field through the strict json helpers; writing emits all
 * six keys, with null for the absent ones, which reading takes as absent again. Debug output goes
 * through toString(), so it is masked in the same way.
 */
#include "core/session/auth_response.h"

#include "core/utils/json_read.h"
#include "core/utils/value_hash.h"

namespace zv {

namespace {
QJsonValue authResponseOptionalText(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

// Still tells a set secret from an absent one: an empty but present token prints as ***.
QString masked(const std::optional<QString> &secret)
{
    return secret ? QStringLiteral("***") : QStringLiteral("null");
}
} // namespace

AuthResponse AuthResponse::fromJson(const QJsonObject &json)
{
    AuthResponse out;
    out.accessToken = json::strictString(json, "access_token");
    out.refreshToken = json::strictString(json, "refresh_token");
    // Missing and null both mean no user. Another kind of value, such as a string or an array, is
    // refused, and an incomplete user object makes the whole response fail through
    // User::fromJson().
    const QJsonValue user = json.value(QLatin1String("user"));
    if (!user.isUndefined() && !user.isNull()) {
        if (!user.isObject())
            throw json::JsonReadError("field \"user\" must be an object");
        out.user = User::fromJson(user.toObject());
    }
    out.mfaRequired = json::strictBool(json, "mfa_required");
    out.tempToken = json::strictString(json, "temp_token");
    out.message = json::strictString(json, "message");
    return out;
}

json::OrderedObject AuthResponse::toJson() const
{
    json::OrderedObject out;
    out.insert(QStringLiteral("access_token"), authResponseOptionalText(accessToken));
    out.insert(QStringLiteral("refresh_token"), authResponseOptionalText(refreshToken));
    if (user)
        out.insert(QStringLiteral("user"), user->toJson());
    else
        out.insert(QStringLiteral("user"), QJsonValue(QJsonValue::Null));
    // An unset flag becomes null and a false one stays false, so the two remain distinct when the
    // session is read back.
    out.insert(QStringLiteral("mfa_required"), mfaRequired ? QJsonValue(*mfaRequired) : QJsonValue(QJsonValue::Null));
    out.insert(QStringLiteral("temp_token"), authResponseOptionalText(tempToken));
    out.insert(QStringLiteral("message"), authResponseOptionalText(message));
    return out;
}

AuthResponse AuthResponse::withTokens(std::optional<QString> access, std::optional<QString> refresh) const
{
    // Both tokens are overwritten, so passing nullopt clears one; the other four fields carry
    // over.
    AuthResponse out = *this;
    out.accessToken = std::move(access);
    out.refreshToken = std::move(refresh);
    return out;
}

QString AuthResponse::toString() const
{
    const QString mfa = mfaRequired ? (*mfaRequired ? QStringLiteral("true") : QStringLiteral("false"))
                                    : QStringLiteral("null");
    return QString(u"AuthResponse(accessToken: " % masked(accessToken) % u", refreshToken: "
                   % masked(refreshToken) % u", user: "
                   % (user ? user->toString() : QStringLiteral("null")) % u", mfaRequired: " % mfa
                   % u", tempToken: " % masked(tempToken) % u", message: "
                   % (message ? *message : QStringLiteral("null")) % u')');
}

size_t qHash(const AuthResponse &response, size_t seed)
{
    // Draws on the same six fields that operator== compares, so equal responses hash alike.
    return qHashMulti(seed, qHashOptional(response.accessToken), qHashOptional(response.refreshToken),
                      qHashOptional(response.user), qHashOptional(response.mfaRequired),
                      qHashOptional(response.tempToken), qHashOptional(response.message));
}

QDebug operator<<(QDebug debug, const AuthResponse &response)
{
    QDebugStateSaver saver(debug);
    debug.noquote().nospace() << response.toString();
    return debug;
}

} // namespace zv
