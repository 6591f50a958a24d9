#include "feature/auth/data/repositories/auth_repository_impl.h"

#include "core/services/change_notice.h"
#include "core/errors/app_exception.h"
#include "core/network/api_client.h"
#include "core/utils/json_read.h"

#include <stdexcept>

namespace zv {

namespace {

// A "data" that is a list, a text or a number is no answer at all; read as an empty object
// it would let a step succeed on nothing.
QJsonObject dataObject(const QJsonValue &data)
{
    if (!data.isObject())
        throw UnknownException(ExceptionInfo{QStringLiteral("Unexpected response from server"), {}, {}, {}, {}});
    return data.toObject();
}

AuthResponse readAuth(const QJsonValue &data)
{
    return AuthResponse::fromJson(dataObject(data));
}

VerifyPasswordForSensitiveOpsResult readVerifyPassword(const QJsonValue &v)
{
    return VerifyPasswordForSensitiveOpsResult::fromJson(dataObject(v));
}

using MaybeAuth = std::optional<AuthResponse>;

// Reads only a "data" object and marks anything else, so that a refused envelope still fails
// with its own message and an accepted one fails as unexpected.
template <class T> FromJson<std::optional<T>> objectReader(T (*read)(const QJsonValue &))
{
    return [read](const QJsonValue &value) -> std::optional<T> {
        if (!value.isObject())
            return std::nullopt;
        return read(value);
    };
}

template <class T> T required(const ApiResponse<std::optional<T>> &response, const char *operation)
{
    if (!response.data)
        throw std::runtime_error(std::string(operation) + ": the answer carried no data");
    if (!*response.data)
        dataObject(QJsonValue::Null); // throws
    return **response.data;
}

json::OrderedObject body(std::initializer_list<std::pair<const char *, QString>> fields)
{
    json::OrderedObject o;
    for (const auto &[key, value] : fields)
        o.insert(QString::fromLatin1(key), value);
    return o;
}

} // namespace

AuthRepositoryImpl::AuthRepositoryImpl(std::shared_ptr<ApiClient> client) : m_client(std::move(client)) {}

AuthResponse AuthRepositoryImpl::readLogin(const QJsonValue &value)
{
    const QJsonObject data = dataObject(value);
    // Only the JSON value true is a signal; "true" or 1 are not.
    if (data.value(QLatin1String("verify_required")) == QJsonValue(true)) {
        const QJsonValue id = data.value(QLatin1String("identifier"));
        throw VerifyRequiredException(ExceptionInfo{QStringLiteral("Email verification required"), {}, {}, {}, {}},
                                      id.isString() ? id.toString() : QString());
    }
    if (data.value(QLatin1String("store_select_required")) == QJsonValue(true)) {
        QList<StoreInfo> stores;
        for (const QJsonValue &store : json::readList(data, "stores"))
            stores.append(StoreInfo::fromJson(store.toObject()));
        const QJsonValue temp = data.value(QLatin1String("temp_token"));
        throw StoreSelectRequiredException(
            ExceptionInfo{QStringLiteral("Multiple stores available — please select one"), {}, {}, {}, {}}, stores,
            temp.isString() ? temp.toString() : QString());
    }
    return AuthResponse::fromJson(data);
}

QCoro::Task<AuthResponse> AuthRepositoryImpl::login(LoginRequest request)
{
    const auto response = co_await m_client->post<MaybeAuth>(QStringLiteral("auth/login"), request.toJson(),
                                                              objectReader(&readLogin), {}, {}, true);
    // announces nothing: a sign-in step changes no record shown on a page
    co_return required(response, "login");
}

static UserStoresResult readUserStores(const QJsonValue &value)
{
    const QJsonObject data = dataObject(value);
    UserStoresResult result;
    const QJsonValue found = data.value(QLatin1String("found"));
    if (!found.isUndefined() && !found.isNull() && !found.isBool())
        throw json::JsonReadError("field \"found\" must be a boolean");
    result.found = found.toBool(false);
    const QJsonValue stores = data.value(QLatin1String("stores"));
    if (!stores.isUndefined() && !stores.isNull() && !stores.isArray())
        throw json::JsonReadError("field \"stores\" must be a list");
    for (const QJsonValue &store : stores.toArray())
        result.stores.append(StoreInfo::fromJson(store.toObject()));
    return result;
}

QCoro::Task<UserStoresResult> AuthRepositoryImpl::getUserStores(QString identifier)
{
    QVariantMap query;
    query.insert(QStringLiteral("identifier"), identifier);
    const auto response = co_await m_client->get<std::optional<UserStoresResult>>(QStringLiteral("auth/user-stores"),
                                                              objectReader(&readUserStores), {}, query, true);
    co_return required(response, "getUserStores");
}

QCoro::Task<AuthResponse> AuthRepositoryImpl::selectStore(QString tempToken, QString storeId)
{
    const json::OrderedObject payload = body({{"temp_token", tempToken}, {"store_id", storeId}});
    const auto response = co_await m_client->post<MaybeAuth>(QStringLiteral("auth/select-store"), payload,
                                                              objectReader(&readAuth), {}, {}, true);
    // announces nothing: a sign-in step changes no record shown on a page
    co_return required(response, "selectStore");
}

QCoro::Task<AuthResponse> AuthRepositoryImpl::registerStore(RegisterRequest request)
{
    const auto response = co_await m_client->post<MaybeAuth>(QStringLiteral("auth/register/store"),
                                                              request.toJson(), objectReader(&readAuth), {}, {}, true);
    // announces nothing: a new account has no open page yet
    co_return required(response, "register");
}

QCoro::Task<AuthResponse> AuthRepositoryImpl::verifyOtp(VerifyOTPRequest request)
{
    const auto response = co_await m_client->post<MaybeAuth>(QStringLiteral("auth/verify-otp"), request.toJson(),
                                                              objectReader(&readAuth), {}, {}, true);
    // announces nothing: a sign-in step changes no record shown on a page
    co_return required(response, "verifyOtp");
}

QCoro::Task<> AuthRepositoryImpl::resendEmailVerification(ResendEmailVerificationRequest request)
{
    co_await m_client->post(QStringLiteral("auth/resend-verification"), request.toJson(), FromJson<QJsonValue>{}, {},
                            {}, true);
    // announces nothing: a mail sent changes no record
}

QCoro::Task<AuthResponse> AuthRepositoryImpl::updateProfile(UpdateProfileRequest request)
{
    const auto response = co_await m_client->patch<MaybeAuth>(QStringLiteral("my/profile"), request.toJson(),
                                                              objectReader(&readAuth));
    announceChange(RecordKind::staffUser, {}, ChangeType::updated, {QStringLiteral("profile")});
    co_return required(response, "updateProfile");
}

QCoro::Task<AuthResponse> AuthRepositoryImpl::verifyMfa(QString code, QString tempToken)
{
    const json::OrderedObject payload = body({{"code", code}, {"temp_token", tempToken}});
    const auto response = co_await m_client->post<MaybeAuth>(QStringLiteral("auth/mfa/verify"), payload,
                                                              objectReader(&readAuth));
    // announces nothing: a sign-in step changes no record shown on a page
    co_return required(response, "verifyMfa");
}

QCoro::Task<AuthResponse> AuthRepositoryImpl::forgotPassword(ForgotPasswordRequest request)
{
    const auto response = co_await m_client->post<MaybeAuth>(QStringLiteral("auth/forgot-password"),
                                                              request.toJson(), objectReader(&readAuth));
    // announces nothing: a sign-in step changes no record shown on a page
    co_return required(response, "forgotPassword");
}

QCoro::Task<AuthResponse> AuthRepositoryImpl::verifyResetOtp(VerifyResetOtpRequest request)
{
    const auto response = co_await m_client->post<MaybeAuth>(QStringLiteral("auth/verify-reset-otp"),
                                                              request.toJson(), objectReader(&readAuth));
    // announces nothing: a sign-in step changes no record shown on a page
    co_return required(response, "verifyResetOtp");
}

QCoro::Task<AuthResponse> AuthRepositoryImpl::resetPassword(ResetPasswordRequest request)
{
    const auto response = co_await m_client->patch<MaybeAuth>(QStringLiteral("auth/reset-password"),
                                                              request.toJson(), objectReader(&readAuth));
    // announces nothing: a password is shown nowhere
    co_return required(response, "resetPassword");
}

QCoro::Task<VerifyPasswordForSensitiveOpsResult>
AuthRepositoryImpl::verifyPasswordForSensitiveOps(VerifyPasswordForSensitiveOpsRequest request)
{
    const auto response = co_await m_client->post<std::optional<VerifyPasswordForSensitiveOpsResult>>(
        QStringLiteral("auth/verify-password"), request.toJson(), objectReader(&readVerifyPassword));
    // announces nothing: a password check changes no record
    co_return required(response, "verifyPasswordForSensitiveOps");
}

} // namespace zv
