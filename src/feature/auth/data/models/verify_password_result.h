#pragma once

#include "core/utils/ordered_json.h"

#include <QDateTime>
#include <QDebug>
#include <QJsonObject>

namespace zv {

// The answer of the password check that unlocks sensitive operations until expiresAt.
struct VerifyPasswordForSensitiveOpsResult {
    bool verified = false;
    QDateTime expiresAt{};

    // "verified" a required boolean, "expires_at" a required ISO-8601 date-time text.
    // Throws json::JsonReadError.
    static VerifyPasswordForSensitiveOpsResult fromJson(const QJsonObject &json);
    // {"verified", "expires_at" as ISO-8601 text}.
    json::OrderedObject toJson() const;
    QString toString() const;

    bool operator==(const VerifyPasswordForSensitiveOpsResult &) const = default;
};

size_t qHash(const VerifyPasswordForSensitiveOpsResult &result, size_t seed = 0);
QDebug operator<<(QDebug debug, const VerifyPasswordForSensitiveOpsResult &result);

} // namespace zv
