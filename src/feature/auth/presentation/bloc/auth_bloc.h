#pragma once

#include <functional>

#include "feature/auth/presentation/bloc/auth_event.h"
#include "feature/auth/presentation/bloc/auth_state.h"
#include "shared/bloc/bloc.h"

#include <memory>

namespace zv {

class AuthRepository;
class AuthService;
struct AuthResponse;

// Signing in and out. Pages send events; a completed sign-in is handed to the session store.
// Events are not serialised: each one's work starts when it arrives. The machine does not
// follow the session store's user stream, so a sign-out the store performs on its own leaves
// the state as it was.
class AuthBloc final : public Bloc<AuthEvent, AuthState> {
    Q_OBJECT
public:
    AuthBloc(std::shared_ptr<AuthRepository> repository, std::shared_ptr<AuthService> auth,
             QObject *parent = nullptr);

    static const QString &unexpectedResponseText();
    static const QString &missingRegistrationIdentifierText();

protected:
    Job<> onEvent(AuthEvent event) override;

private:
    QCoro::Task<> checkSession();
    QCoro::Task<> login(AuthLoginRequested event);
    QCoro::Task<> selectStore(AuthStoreSelected event);
    QCoro::Task<> registerStore(AuthRegisterRequested event);
    QCoro::Task<> verifyOtp(AuthVerifyOtpRequested event);
    QCoro::Task<> resendEmailVerification(AuthResendEmailVerificationRequested event);
    QCoro::Task<> updateProfile(AuthUpdateProfileRequested event);
    QCoro::Task<> verifyMfa(AuthVerifyMfaRequested event);
    QCoro::Task<> forgotPassword(AuthForgotPasswordRequested event);
    QCoro::Task<> verifyResetOtp(AuthVerifyResetOtpRequested event);
    QCoro::Task<> resetPassword(AuthResetPasswordRequested event);
    QCoro::Task<> logout();
    // Ends a sign-in: an answer without a user is refused, anything else becomes the session.
    QCoro::Task<> completeSignIn(AuthResponse response);
    QCoro::Task<> signInStep(std::function<QCoro::Task<AuthResponse>()> call);
    QCoro::Task<> requestStep(std::function<QCoro::Task<AuthResponse>()> call, AuthState success);

    std::shared_ptr<AuthRepository> m_repository;
    std::shared_ptr<AuthService> m_auth;
};

} // namespace zv
