/*
 * Converts the answer of the password check from JSON and back, and gives it a text form and a
 * hash.
 */
#include "feature/auth/data/models/verify_password_result.h"

#include "core/utils/json_read.h"

namespace zv {

VerifyPasswordForSensitiveOpsResult VerifyPasswordForSensitiveOpsResult::fromJson(const QJsonObject &json)
{
    VerifyPasswordForSensitiveOpsResult out;
    out.verified = json::requireBool(json, "verified");
    const QString expires = json::requireString(json, "expires_at").trimmed();
    QDateTime at = QDateTime::fromString(expires, Qt::ISODateWithMs);
    if (!at.isValid())
        at = QDateTime::fromString(expires, Qt::ISODate);
    // This holds for a refused check too: verified false with an unreadable date throws instead of
    // returning a half-filled result.
    if (!at.isValid())
        throw json::JsonReadError("field \"expires_at\" must be an ISO-8601 date and time");
    out.expiresAt = at;
    return out;
}

json::OrderedObject VerifyPasswordForSensitiveOpsResult::toJson() const
{
    json::OrderedObject out;
    out.insert(QStringLiteral("verified"), verified);
    // A default-constructed expiresAt gives an empty text here, which fromJson() would reject.
    out.insert(QStringLiteral("expires_at"), expiresAt.toString(Qt::ISODateWithMs));
    return out;
}

QString VerifyPasswordForSensitiveOpsResult::toString() const
{
    return QString(u"VerifyPasswordForSensitiveOpsResult(verified: "
                   % QString(verified ? QStringLiteral("true") : QStringLiteral("false")) % u", expiresAt: "
                   % expiresAt.toString(Qt::ISODateWithMs) % u')');
}

size_t qHash(const VerifyPasswordForSensitiveOpsResult &result, size_t seed)
{
    // QDateTime compares and hashes by instant, so one moment written with two offsets stays one
    // key.
    return qHashMulti(seed, result.verified, result.expiresAt);
}

QDebug operator<<(QDebug debug, const VerifyPasswordForSensitiveOpsResult &result)
{
    // Restores the caller's quoting and spacing settings on return.
    QDebugStateSaver saver(debug);
    debug.noquote().nospace() << result.toString();
    return debug;
}

} // namespace zv
