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
    Job<> checkSession();
    Job<> login(AuthLoginRequested event);
    Job<> selectStore(AuthStoreSelected event);
    Job<> registerStore(AuthRegisterRequested event);
    Job<> verifyOtp(AuthVerifyOtpRequested event);
    Job<> resendEmailVerification(AuthResendEmailVerificationRequested event);
    Job<> updateProfile(AuthUpdateProfileRequested event);
    Job<> verifyMfa(AuthVerifyMfaRequested event);
    Job<> forgotPassword(AuthForgotPasswordRequested event);
    Job<> verifyResetOtp(AuthVerifyResetOtpRequested event);
    Job<> resetPassword(AuthResetPasswordRequested event);
    Job<> logout();
    // Ends a sign-in: an answer without a user is refused, anything else becomes the session.
    Job<> completeSignIn(AuthResponse response);
    Job<> signInStep(std::function<QCoro::Task<AuthResponse>()> call);
    Job<> requestStep(std::function<QCoro::Task<AuthResponse>()> call, AuthState success);

    std::shared_ptr<AuthRepository> m_repository;
    std::shared_ptr<AuthService> m_auth;
};

} // namespace zv
