#include "feature/auth/data/repositories/auth_repository_impl.h"

#include "core/errors/app_exception.h"
#include "core/network/api_client.h"
#include "core/utils/json_read.h"

#include <stdexcept>

namespace zv {

namespace {

AuthResponse readAuth(const QJsonValue &data)
{
    return AuthResponse::fromJson(data.toObject());
}

VerifyPasswordForSensitiveOpsResult readVerifyPassword(const QJsonValue &v)
{
    return VerifyPasswordForSensitiveOpsResult::fromJson(v.toObject());
}

template <class T> T required(const ApiResponse<T> &response, const char *operation)
{
    if (!response.data)
        throw std::runtime_error(std::string(operation) + ": the answer carried no data");
    return *response.data;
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
    const QJsonObject data = value.toObject();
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
    const auto response = co_await m_client->post<AuthResponse>(QStringLiteral("auth/login"), request.toJson(),
                                                                readLogin, {}, {}, true);
    co_return required(response, "login");
}

static UserStoresResult readUserStores(const QJsonValue &value)
{
    const QJsonObject data = value.toObject();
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
    const auto response = co_await m_client->get<UserStoresResult>(QStringLiteral("auth/user-stores"),
                                                                   readUserStores, {}, query, true);
    co_return required(response, "getUserStores");
}

QCoro::Task<AuthResponse> AuthRepositoryImpl::selectStore(QString tempToken, QString storeId)
{
    const json::OrderedObject payload = body({{"temp_token", tempToken}, {"store_id", storeId}});
    const auto response = co_await m_client->post<AuthResponse>(QStringLiteral("auth/select-store"), payload,
                                                                readAuth, {}, {}, true);
    co_return required(response, "selectStore");
}

QCoro::Task<AuthResponse> AuthRepositoryImpl::registerStore(RegisterRequest request)
{
    const auto response = co_await m_client->post<AuthResponse>(QStringLiteral("auth/register/store"),
                                                                request.toJson(), readAuth, {}, {}, true);
    co_return required(response, "register");
}

QCoro::Task<AuthResponse> AuthRepositoryImpl::verifyOtp(VerifyOTPRequest request)
{
    const auto response = co_await m_client->post<AuthResponse>(QStringLiteral("auth/verify-otp"), request.toJson(),
                                                                readAuth, {}, {}, true);
    co_return required(response, "verifyOtp");
}

QCoro::Task<> AuthRepositoryImpl::resendEmailVerification(ResendEmailVerificationRequest request)
{
    co_await m_client->post(QStringLiteral("auth/resend-verification"), request.toJson(), FromJson<QJsonValue>{}, {},
                            {}, true);
}

QCoro::Task<AuthResponse> AuthRepositoryImpl::updateProfile(UpdateProfileRequest request)
{
    const auto response = co_await m_client->patch<AuthResponse>(QStringLiteral("my/profile"), request.toJson(), readAuth);
    co_return required(response, "updateProfile");
}

QCoro::Task<AuthResponse> AuthRepositoryImpl::verifyMfa(QString code, QString tempToken)
{
    const json::OrderedObject payload = body({{"code", code}, {"temp_token", tempToken}});
    const auto response = co_await m_client->post<AuthResponse>(QStringLiteral("auth/mfa/verify"), payload, readAuth);
    co_return required(response, "verifyMfa");
}

QCoro::Task<AuthResponse> AuthRepositoryImpl::forgotPassword(ForgotPasswordRequest request)
{
    const auto response = co_await m_client->post<AuthResponse>(QStringLiteral("auth/forgot-password"),
                                                                request.toJson(), readAuth);
    co_return required(response, "forgotPassword");
}

QCoro::Task<AuthResponse> AuthRepositoryImpl::verifyResetOtp(VerifyResetOtpRequest request)
{
    const auto response = co_await m_client->post<AuthResponse>(QStringLiteral("auth/verify-reset-otp"),
                                                                request.toJson(), readAuth);
    co_return required(response, "verifyResetOtp");
}

QCoro::Task<AuthResponse> AuthRepositoryImpl::resetPassword(ResetPasswordRequest request)
{
    const auto response = co_await m_client->patch<AuthResponse>(QStringLiteral("auth/reset-password"),
                                                                 request.toJson(), readAuth);
    co_return required(response, "resetPassword");
}

QCoro::Task<VerifyPasswordForSensitiveOpsResult>
AuthRepositoryImpl::verifyPasswordForSensitiveOps(VerifyPasswordForSensitiveOpsRequest request)
{
    const auto response = co_await m_client->post<VerifyPasswordForSensitiveOpsResult>(
        QStringLiteral("auth/verify-password"), request.toJson(), readVerifyPassword);
    co_return required(response, "verifyPasswordForSensitiveOps");
}

} // namespace zv
