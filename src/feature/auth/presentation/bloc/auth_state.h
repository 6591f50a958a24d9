/*
 * Defines what AuthBloc can report, as plain values in one variant of which exactly one is
 * current. Several states carry the data for the next event, so a page can go on from the state
 * alone. The types compare member by member, which makes two states of the same kind with
 * different contents unequal.
 */
#pragma once

#include "core/session/store_info.h"
#include "core/session/user.h"

#include <QList>
#include <QString>

#include <variant>

namespace zv {

struct AuthInitial {
    bool operator==(const AuthInitial &) const = default;
};
struct AuthLoading {
    bool operator==(const AuthLoading &) const = default;
};
struct AuthAuthenticated {
    User user;
    bool operator==(const AuthAuthenticated &) const = default;
};
// Follows a registration, or a login refused because the account must be verified first.
struct AuthOtpRequired {
    QString identifier;
    bool operator==(const AuthOtpRequired &) const = default;
};
struct AuthVerificationResent {
    QString email;
    bool operator==(const AuthVerificationResent &) const = default;
};
struct AuthMfaRequired {
    QString tempToken;
    bool operator==(const AuthMfaRequired &) const = default;
};
struct AuthStoreSelectRequired {
    QList<StoreInfo> stores;
    QString tempToken;
    bool operator==(const AuthStoreSelectRequired &) const = default;
};
// The session is already stored at this point, but AuthAuthenticated follows only after the
// profile update succeeds.
struct AuthProfileSetupRequired {
    User user;
    bool operator==(const AuthProfileSetupRequired &) const = default;
};
struct AuthForgotPasswordOtpSent {
    QString identifier;
    bool operator==(const AuthForgotPasswordOtpSent &) const = default;
};
struct AuthResetOtpVerified {
    QString identifier;
    // Kept for the password reset request, which sends it a second time.
    QString code;
    bool operator==(const AuthResetOtpVerified &) const = default;
};
struct AuthPasswordResetSuccess {
    bool operator==(const AuthPasswordResetSuccess &) const = default;
};
struct AuthUnauthenticated {
    bool operator==(const AuthUnauthenticated &) const = default;
};
// Holds text ready to be shown; it does not keep the exception or its type.
struct AuthFailure {
    QString message;
    bool operator==(const AuthFailure &) const = default;
};

using AuthState = std::variant<AuthInitial, AuthLoading, AuthAuthenticated, AuthOtpRequired, AuthVerificationResent,
                               AuthMfaRequired, AuthStoreSelectRequired, AuthProfileSetupRequired,
                               AuthForgotPasswordOtpSent, AuthResetOtpVerified, AuthPasswordResetSuccess,
                               AuthUnauthenticated, AuthFailure>;

// "AuthState.<kind>(...)"; the reset code is masked.
QString toString(const AuthState &state);

} // namespace zv
