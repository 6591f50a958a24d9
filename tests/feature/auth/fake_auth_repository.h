/*
 * Plays the authentication back end for tests without any network. Each override first appends a
 * line to `calls` and then finishes without awaiting anything, so the log keeps the order in which
 * requests were made. Most operations share the one `answer` function, so a test that wants
 * another result for its next request replaces `answer` between the two. The store lookup and the
 * password check for sensitive operations do not consult it and return default-constructed
 * results.
 */
#pragma once

#include "feature/auth/domain/repositories/auth_repository.h"

#include <QStringList>

#include <exception>
#include <functional>
#include <optional>

namespace zv::testing {

// An AuthRepository whose every answer is scripted: `answer` gives the response (or throws),
// and each call is recorded as "operation argument".
class FakeAuthRepository final : public AuthRepository {
public:
    // Run anew for every request that uses it. An exception thrown here is raised inside the
    // coroutine body, so it reaches whoever awaits the task, as a failed request would.
    std::function<AuthResponse()> answer = [] { return AuthResponse{}; };
    QStringList calls;

    QCoro::Task<AuthResponse> login(LoginRequest request) override
    {
        // A missing store id is logged as "-", so identifier "a" without a store gives "login a/-"
        // and with store s1 gives "login a/s1". The password is left out of the log.
        calls.append(QStringLiteral("login ") + request.identifier + QLatin1Char('/')
                     + request.storeId.value_or(QStringLiteral("-")));
        co_return answer();
    }
    QCoro::Task<UserStoresResult> getUserStores(QString identifier) override
    {
        calls.append(QStringLiteral("getUserStores ") + identifier);
        co_return UserStoresResult{};
    }
    QCoro::Task<AuthResponse> selectStore(QString tempToken, QString storeId) override
    {
        calls.append(QStringLiteral("selectStore ") + tempToken + QLatin1Char('/') + storeId);
        co_return answer();
    }
    QCoro::Task<AuthResponse> registerStore(RegisterRequest request) override
    {
        calls.append(QStringLiteral("register ") + request.email);
        co_return answer();
    }
    QCoro::Task<AuthResponse> verifyOtp(VerifyOTPRequest request) override
    {
        calls.append(QStringLiteral("verifyOtp ") + request.identifier + QLatin1Char('/') + request.code);
        co_return answer();
    }
    QCoro::Task<> resendEmailVerification(ResendEmailVerificationRequest request) override
    {
        // Logged before the answer runs, so a request whose answer throws still leaves its entry.
        calls.append(QStringLiteral("resendEmailVerification ") + request.email);
        // There is no response to hand back, but the answer still has to run: a scripted exception
        // is the way to make this operation fail.
        const AuthResponse ignored = answer();
        Q_UNUSED(ignored)
        co_return;
    }
    QCoro::Task<AuthResponse> updateProfile(UpdateProfileRequest request) override
    {
        calls.append(QStringLiteral("updateProfile ") + request.firstName);
        co_return answer();
    }
    QCoro::Task<AuthResponse> verifyMfa(QString code, QString tempToken) override
    {
        calls.append(QStringLiteral("verifyMfa ") + code + QLatin1Char('/') + tempToken);
        co_return answer();
    }
    QCoro::Task<AuthResponse> forgotPassword(ForgotPasswordRequest request) override
    {
        calls.append(QStringLiteral("forgotPassword ") + request.identifier);
        co_return answer();
    }
    QCoro::Task<AuthResponse> verifyResetOtp(VerifyResetOtpRequest request) override
    {
        calls.append(QStringLiteral("verifyResetOtp ") + request.identifier + QLatin1Char('/') + request.code);
        co_return answer();
    }
    QCoro::Task<AuthResponse> resetPassword(ResetPasswordRequest request) override
    {
        calls.append(QStringLiteral("resetPassword ") + request.identifier + QLatin1Char('/') + request.code
                     + QLatin1Char('/') + request.newPassword);
        co_return answer();
    }
    QCoro::Task<VerifyPasswordForSensitiveOpsResult>
    verifyPasswordForSensitiveOps(VerifyPasswordForSensitiveOpsRequest) override
    {
        calls.append(QStringLiteral("verifyPasswordForSensitiveOps"));
        co_return VerifyPasswordForSensitiveOpsResult{};
    }
};

} // namespace zv::testing
