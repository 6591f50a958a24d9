#pragma once

#include "core/utils/ordered_json.h"
#include "core/session/user.h"

#include <QDebug>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace zv {

// The answer of every sign-in step. Its JSON form is also the stored session.
struct AuthResponse {
    std::optional<QString> accessToken{};
    std::optional<QString> refreshToken{};
    std::optional<User> user{};
    std::optional<bool> mfaRequired{};
    std::optional<QString> tempToken{};
    std::optional<QString> message{};

    // Every key is optional; a value of the wrong kind (or a "user" object that is no valid
    // user) throws json::JsonReadError. An empty object gives a response with nothing set.
    static AuthResponse fromJson(const QJsonObject &json);
    // "access_token", "refresh_token", "user", "mfa_required", "temp_token", "message", in this
    // order, absent fields as null.
    json::OrderedObject toJson() const;
    // The same response with the two tokens replaced.
    AuthResponse withTokens(std::optional<QString> access, std::optional<QString> refresh) const;
    // Diagnostics text; the tokens are masked.
    QString toString() const;

    bool operator==(const AuthResponse &) const = default;
};

size_t qHash(const AuthResponse &response, size_t seed = 0);
QDebug operator<<(QDebug debug, const AuthResponse &response);

} // namespace zv
