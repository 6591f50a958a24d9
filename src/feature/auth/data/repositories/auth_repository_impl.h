/*
 * Declares the repository that carries out the sign-in and account calls over a shared ApiClient.
 * Each call is a coroutine that sends one request and completes with the parsed answer or fails
 * with an exception.
 */
#pragma once

#include "feature/auth/domain/repositories/auth_repository.h"

#include <memory>

namespace zv {

class ApiClient;

class AuthRepositoryImpl final : public AuthRepository {
public:
    explicit AuthRepositoryImpl(std::shared_ptr<ApiClient> client);

    // Arguments are taken by value so that the coroutine frame owns them while the request is
    // pending.
    QCoro::Task<AuthResponse> login(LoginRequest request) override;
    QCoro::Task<UserStoresResult> getUserStores(QString identifier) override;
    QCoro::Task<AuthResponse> selectStore(QString tempToken, QString storeId) override;
    QCoro::Task<AuthResponse> registerStore(RegisterRequest request) override;
    QCoro::Task<AuthResponse> verifyOtp(VerifyOTPRequest request) override;
    QCoro::Task<> resendEmailVerification(ResendEmailVerificationRequest request) override;
    // The one call here that announces a record change after it succeeds.
    QCoro::Task<AuthResponse> updateProfile(UpdateProfileRequest request) override;
    QCoro::Task<AuthResponse> verifyMfa(QString code, QString tempToken) override;
    QCoro::Task<AuthResponse> forgotPassword(ForgotPasswordRequest request) override;
    QCoro::Task<AuthResponse> verifyResetOtp(VerifyResetOtpRequest request) override;
    QCoro::Task<AuthResponse> resetPassword(ResetPasswordRequest request) override;
    QCoro::Task<VerifyPasswordForSensitiveOpsResult>
    verifyPasswordForSensitiveOps(VerifyPasswordForSensitiveOpsRequest request) override;

    // The login answer's reader: the verification and store-choice signals, else the session.
    static AuthResponse readLogin(const QJsonValue &data);

private:
    // Must not be null: the calls use it without a check.
    std::shared_ptr<ApiClient> m_client;
};

} // namespace zv
