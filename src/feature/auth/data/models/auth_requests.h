#pragma once

#include "core/utils/ordered_json.h"

#include <QJsonValue>
#include <QString>

#include <optional>

// Bodies of the sign-in requests. toJson() writes the keys in the documented order; a field
// marked "if set" is left out while absent, every other one is always written (null when
// absent). toString() is for diagnostics and masks passwords and codes.
namespace zv {

struct LoginRequest {
    QString identifier{}; // e-mail address or phone number, as typed
    QString password{};
    std::optional<QString> storeId{}; // "store_id", if set

    json::OrderedObject toJson() const;
    QString toString() const;
    bool operator==(const LoginRequest &) const = default;
};

struct RegisterRequest {
    std::optional<QString> userName{}; // "user_name", if set
    QString password{};
    QString firstName{};
    QString lastName{};
    QString email{};
    std::optional<QString> phoneNumber{}; // "phone_number", if set
    QString storeName{};
    // Not filled by the console today; each is written only when set.
    std::optional<QJsonValue> businessInfo{};
    std::optional<QJsonValue> bankInfo{};
    std::optional<QString> address{};
    std::optional<QString> city{};
    std::optional<QString> country{};
    std::optional<QString> currencyId{};
    std::optional<QString> storeId{};

    json::OrderedObject toJson() const;
    QString toString() const;
    bool operator==(const RegisterRequest &) const = default;
};

struct VerifyOTPRequest {
    QString identifier{};
    QString code{};

    json::OrderedObject toJson() const;
    QString toString() const;
    bool operator==(const VerifyOTPRequest &) const = default;
};

struct VerifyResetOtpRequest {
    QString identifier{};
    QString code{};

    json::OrderedObject toJson() const;
    QString toString() const;
    bool operator==(const VerifyResetOtpRequest &) const = default;
};

struct ResendEmailVerificationRequest {
    QString email{};

    json::OrderedObject toJson() const;
    QString toString() const;
    bool operator==(const ResendEmailVerificationRequest &) const = default;
};

struct UpdateProfileRequest {
    QString firstName{};
    QString lastName{};
    QString gender{}; // "male", "female" or "other"
    std::optional<QString> profilePhoto{}; // always written, null while absent

    json::OrderedObject toJson() const;
    QString toString() const;
    bool operator==(const UpdateProfileRequest &) const = default;
};

struct ForgotPasswordRequest {
    QString identifier{};

    json::OrderedObject toJson() const;
    QString toString() const;
    bool operator==(const ForgotPasswordRequest &) const = default;
};

struct ResetPasswordRequest {
    QString identifier{};
    QString code{};
    QString newPassword{};

    json::OrderedObject toJson() const;
    QString toString() const;
    bool operator==(const ResetPasswordRequest &) const = default;
};

struct VerifyPasswordForSensitiveOpsRequest {
    QString password{};

    json::OrderedObject toJson() const;
    QString toString() const;
    bool operator==(const VerifyPasswordForSensitiveOpsRequest &) const = default;
};

size_t qHash(const LoginRequest &r, size_t seed = 0);
size_t qHash(const RegisterRequest &r, size_t seed = 0);
size_t qHash(const VerifyOTPRequest &r, size_t seed = 0);
size_t qHash(const VerifyResetOtpRequest &r, size_t seed = 0);
size_t qHash(const ResendEmailVerificationRequest &r, size_t seed = 0);
size_t qHash(const UpdateProfileRequest &r, size_t seed = 0);
size_t qHash(const ForgotPasswordRequest &r, size_t seed = 0);
size_t qHash(const ResetPasswordRequest &r, size_t seed = 0);
size_t qHash(const VerifyPasswordForSensitiveOpsRequest &r, size_t seed = 0);

} // namespace zv
