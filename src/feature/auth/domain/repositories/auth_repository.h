#pragma once

#include "feature/auth/data/models/auth_requests.h"
#include "core/session/auth_response.h"
#include "core/session/store_info.h"
#include "feature/auth/data/models/verify_password_result.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

namespace zv {

struct UserStoresResult {
    bool found = false;
    QList<StoreInfo> stores;
};

// The one gateway to the sign-in endpoints. It keeps nothing: the authentication state
// machine decides what becomes the session. Failures are members of the AppException family
// (login adds VerifyRequiredException and StoreSelectRequiredException); an answer without
// a data object fails every reading operation with a plain std::runtime_error.
class AuthRepository {
public:
    virtual ~AuthRepository() = default;
    virtual QCoro::Task<AuthResponse> login(LoginRequest request) = 0;
    virtual QCoro::Task<UserStoresResult> getUserStores(QString identifier) = 0;
    virtual QCoro::Task<AuthResponse> selectStore(QString tempToken, QString storeId) = 0;
    virtual QCoro::Task<AuthResponse> registerStore(RegisterRequest request) = 0;
    virtual QCoro::Task<AuthResponse> verifyOtp(VerifyOTPRequest request) = 0;
    virtual QCoro::Task<> resendEmailVerification(ResendEmailVerificationRequest request) = 0;
    virtual QCoro::Task<AuthResponse> updateProfile(UpdateProfileRequest request) = 0;
    virtual QCoro::Task<AuthResponse> verifyMfa(QString code, QString tempToken) = 0;
    virtual QCoro::Task<AuthResponse> forgotPassword(ForgotPasswordRequest request) = 0;
    virtual QCoro::Task<AuthResponse> verifyResetOtp(VerifyResetOtpRequest request) = 0;
    virtual QCoro::Task<AuthResponse> resetPassword(ResetPasswordRequest request) = 0;
    virtual QCoro::Task<VerifyPasswordForSensitiveOpsResult>
    verifyPasswordForSensitiveOps(VerifyPasswordForSensitiveOpsRequest request) = 0;
};

} // namespace zv
