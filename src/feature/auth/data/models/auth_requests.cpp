/*
 * Turns the sign-in request structs into JSON bodies, diagnostic text and hash values.
 * AuthRepositoryImpl sends what toJson() returns as the request body, so the key texts here are
 * part of the agreement with the server. The helpers at the top settle how an absent optional
 * appears. Nothing is validated: an empty field is written as it stands. A new field must be added
 * by hand to toJson(), toString() and qHash(), while the defaulted operator== picks it up by
 * itself.
 */
#include "feature/auth/data/models/auth_requests.h"

#include "core/utils/value_hash.h"

namespace zv {

namespace {
// The mask has a fixed length, so the printed text does not even show how long a value is: a
// 6-digit code and a 20-letter password both print as three stars.
constexpr QLatin1String authRequestsSecret("***");

// For printing only: an absent value and one that holds the letters null come out the same, so the
// text cannot be read back reliably.
QString text(const std::optional<QString> &value)
{
    return value ? *value : QStringLiteral("null");
}

// Tests presence, not content: a store id that is set but empty still gets its key, while
// std::nullopt leaves the key out.
void insertIfSet(json::OrderedObject &out, const char *key, const std::optional<QString> &value)
{
    if (value)
        out.insert(QString::fromLatin1(key), *value);
}

// Same rule for raw JSON fields. An optional that holds a JSON null counts as set, so its key is
// written.
void insertIfSet(json::OrderedObject &out, const char *key, const std::optional<QJsonValue> &value)
{
    if (value)
        out.insert(QString::fromLatin1(key), *value);
}

void insert(json::OrderedObject &out, const char *key, const QString &value)
{
    out.insert(QString::fromLatin1(key), value);
}
} // namespace

// Without a storeId the body has two keys, identifier and then password; a set one adds store_id
// as the third.
json::OrderedObject LoginRequest::toJson() const
{
    json::OrderedObject out;
    insert(out, "identifier", identifier);
    insert(out, "password", password);
    insertIfSet(out, "store_id", storeId);
    return out;
}

QString LoginRequest::toString() const
{
    return QString(u"LoginRequest(identifier: " % identifier % u", password: " % authRequestsSecret
                   % u", storeId: " % text(storeId) % u')');
}

json::OrderedObject RegisterRequest::toJson() const
{
    json::OrderedObject out;
    insertIfSet(out, "user_name", userName);
    insert(out, "password", password);
    insert(out, "first_name", firstName);
    insert(out, "last_name", lastName);
    insert(out, "email", email);
    insertIfSet(out, "phone_number", phoneNumber);
    insert(out, "store_name", storeName);
    insertIfSet(out, "business_info", businessInfo);
    insertIfSet(out, "bank_info", bankInfo);
    insertIfSet(out, "address", address);
    insertIfSet(out, "city", city);
    insertIfSet(out, "country", country);
    insertIfSet(out, "currency_id", currencyId);
    insertIfSet(out, "store_id", storeId);
    return out;
}

// businessInfo and bankInfo are not printed, so two requests that differ only there give the same
// text although operator== tells them apart.
QString RegisterRequest::toString() const
{
    return QString(u"RegisterRequest(userName: " % text(userName) % u", password: " % authRequestsSecret
                   % u", firstName: " % firstName % u", lastName: " % lastName % u", email: " % email
                   % u", phoneNumber: " % text(phoneNumber) % u", storeName: " % storeName
                   % u", address: " % text(address) % u", city: " % text(city) % u", country: "
                   % text(country) % u", currencyId: " % text(currencyId) % u", storeId: "
                   % text(storeId) % u')');
}

json::OrderedObject VerifyOTPRequest::toJson() const
{
    json::OrderedObject out;
    insert(out, "identifier", identifier);
    insert(out, "code", code);
    return out;
}

QString VerifyOTPRequest::toString() const
{
    return QString(u"VerifyOTPRequest(identifier: " % identifier % u", code: " % authRequestsSecret % u')');
}

// Writes the same two keys as VerifyOTPRequest; the separate type keeps a reset code from being
// passed to verifyOtp() by mistake.
json::OrderedObject VerifyResetOtpRequest::toJson() const
{
    json::OrderedObject out;
    insert(out, "identifier", identifier);
    insert(out, "code", code);
    return out;
}

QString VerifyResetOtpRequest::toString() const
{
    return QString(u"VerifyResetOtpRequest(identifier: " % identifier % u", code: " % authRequestsSecret % u')');
}

json::OrderedObject ResendEmailVerificationRequest::toJson() const
{
    json::OrderedObject out;
    insert(out, "email", email);
    return out;
}

QString ResendEmailVerificationRequest::toString() const
{
    return QString(u"ResendEmailVerificationRequest(email: " % email % u')');
}

json::OrderedObject UpdateProfileRequest::toJson() const
{
    json::OrderedObject out;
    insert(out, "first_name", firstName);
    insert(out, "last_name", lastName);
    insert(out, "gender", gender);
    // insertIfSet would drop the key for an absent photo, but this body must carry it as a JSON
    // null. Both branches are wrapped in QJsonValue because the conditional operator needs one
    // common type.
    out.insert(QStringLiteral("profile_photo"),
               profilePhoto ? QJsonValue(*profilePhoto) : QJsonValue(QJsonValue::Null));
    return out;
}

QString UpdateProfileRequest::toString() const
{
    return QString(u"UpdateProfileRequest(firstName: " % firstName % u", lastName: " % lastName
                   % u", gender: " % gender % u", profilePhoto: " % text(profilePhoto) % u')');
}

json::OrderedObject ForgotPasswordRequest::toJson() const
{
    json::OrderedObject out;
    insert(out, "identifier", identifier);
    return out;
}

QString ForgotPasswordRequest::toString() const
{
    return QString(u"ForgotPasswordRequest(identifier: " % identifier % u')');
}

json::OrderedObject ResetPasswordRequest::toJson() const
{
    json::OrderedObject out;
    insert(out, "identifier", identifier);
    insert(out, "code", code);
    insert(out, "new_password", newPassword);
    return out;
}

QString ResetPasswordRequest::toString() const
{
    return QString(u"ResetPasswordRequest(identifier: " % identifier % u", code: " % authRequestsSecret
                   % u", newPassword: " % authRequestsSecret % u')');
}

json::OrderedObject VerifyPasswordForSensitiveOpsRequest::toJson() const
{
    json::OrderedObject out;
    insert(out, "password", password);
    return out;
}

QString VerifyPasswordForSensitiveOpsRequest::toString() const
{
    return QString(u"VerifyPasswordForSensitiveOpsRequest(password: " % QString(authRequestsSecret) % u')');
}

// Covers the same fields that operator== compares, because QHash and QSet need equal requests to
// give equal hashes. The real password goes in, not the mask.
size_t qHash(const LoginRequest &r, size_t seed)
{
    return qHashMulti(seed, r.identifier, r.password, qHashOptional(r.storeId));
}

// Unlike toString(), this includes the two raw JSON fields.
size_t qHash(const RegisterRequest &r, size_t seed)
{
    return qHashMulti(seed, qHashOptional(r.userName), r.password, r.firstName, r.lastName, r.email,
                      qHashOptional(r.phoneNumber), r.storeName, qHashOptional(r.businessInfo),
                      qHashOptional(r.bankInfo), qHashOptional(r.address), qHashOptional(r.city),
                      qHashOptional(r.country), qHashOptional(r.currencyId), qHashOptional(r.storeId));
}

size_t qHash(const VerifyOTPRequest &r, size_t seed)
{
    return qHashMulti(seed, r.identifier, r.code);
}

size_t qHash(const VerifyResetOtpRequest &r, size_t seed)
{
    return qHashMulti(seed, r.identifier, r.code);
}

size_t qHash(const ResendEmailVerificationRequest &r, size_t seed)
{
    return qHashMulti(seed, r.email);
}

size_t qHash(const UpdateProfileRequest &r, size_t seed)
{
    return qHashMulti(seed, r.firstName, r.lastName, r.gender, qHashOptional(r.profilePhoto));
}

size_t qHash(const ForgotPasswordRequest &r, size_t seed)
{
    return qHashMulti(seed, r.identifier);
}

size_t qHash(const ResetPasswordRequest &r, size_t seed)
{
    return qHashMulti(seed, r.identifier, r.code, r.newPassword);
}

size_t qHash(const VerifyPasswordForSensitiveOpsRequest &r, size_t seed)
{
    return qHashMulti(seed, r.password);
}

} // namespace zv
