/*
 * Defines the requests that can be sent to AuthBloc, as plain values joined in one variant. An
 * event carries all its step needs beyond the machine's services, including tokens and codes that
 * an earlier state handed out. The types compare member by member, and the variant's closing
 * alternative, the logout, is the one that toString and onEvent reach without naming it.
 */
#pragma once

#include "feature/auth/data/models/auth_requests.h"

#include <QString>

#include <optional>
#include <variant>

namespace zv {

struct AuthSessionChecked {
    bool operator==(const AuthSessionChecked &) const = default;
};
struct AuthLoginRequested {
    QString identifier;
    QString password;
    // Passed on to the login request as it is; when unset, toString prints it as "null".
    std::optional<QString> storeId;
    bool operator==(const AuthLoginRequested &) const = default;
};
struct AuthRegisterRequested {
    RegisterRequest request;
    bool operator==(const AuthRegisterRequested &) const = default;
};
struct AuthVerifyOtpRequested {
    VerifyOTPRequest request;
    bool operator==(const AuthVerifyOtpRequested &) const = default;
};
struct AuthResendEmailVerificationRequested {
    QString email;
    bool operator==(const AuthResendEmailVerificationRequested &) const = default;
};
struct AuthUpdateProfileRequested {
    UpdateProfileRequest request;
    bool operator==(const AuthUpdateProfileRequested &) const = default;
};
struct AuthVerifyMfaRequested {
    QString code;
    // The value from AuthMfaRequired, which the sender has to return because the machine keeps no
    // copy.
    QString tempToken;
    bool operator==(const AuthVerifyMfaRequested &) const = default;
};
struct AuthForgotPasswordRequested {
    QString identifier;
    bool operator==(const AuthForgotPasswordRequested &) const = default;
};
struct AuthVerifyResetOtpRequested {
    QString identifier;
    QString code;
    bool operator==(const AuthVerifyResetOtpRequested &) const = default;
};
struct AuthResetPasswordRequested {
    QString identifier;
    // The same code that AuthVerifyResetOtpRequested had checked; it is sent again with the new
    // password.
    QString code;
    QString newPassword;
    bool operator==(const AuthResetPasswordRequested &) const = default;
};
struct AuthStoreSelected {
    QString storeId;
    // Comes from AuthStoreSelectRequired, together with the stores to choose from.
    QString tempToken;
    bool operator==(const AuthStoreSelected &) const = default;
};
struct AuthLogoutRequested {
    bool operator==(const AuthLogoutRequested &) const = default;
};

using AuthEvent = std::variant<AuthSessionChecked, AuthLoginRequested, AuthRegisterRequested, AuthVerifyOtpRequested,
                               AuthResendEmailVerificationRequested, AuthUpdateProfileRequested,
                               AuthVerifyMfaRequested, AuthForgotPasswordRequested, AuthVerifyResetOtpRequested,
                               AuthResetPasswordRequested, AuthStoreSelected, AuthLogoutRequested>;

// "AuthEvent.<kind>(...)"; passwords and codes are masked.
QString toString(const AuthEvent &event);

} // namespace zv
