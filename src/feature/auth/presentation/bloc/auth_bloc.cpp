/*
 * Turns sign-in events into states. onEvent hands an event to its step; apart from the session
 * check, a step emits AuthLoading, awaits the repository or the session service, and then emits
 * one closing state. Steps that end signed in go through completeSignIn, which stores the answer
 * before AuthAuthenticated is emitted, while verifyOtp stores its answer itself and ends in
 * AuthProfileSetupRequired. The machine's own members are just the two services: identifiers,
 * codes and temporary tokens travel in events and states, so the sender of the next event has to
 * pass them back.
 */
#include "feature/auth/presentation/bloc/auth_bloc.h"

#include "core/errors/app_exception.h"
#include "core/errors/error_message.h"
#include "core/services/auth_service.h"
#include "core/services/translator.h"
#include "feature/auth/domain/repositories/auth_repository.h"

namespace zv {

namespace {

// Hides the length as well as the content: "1234" and a long password both print as "***". An
// empty secret stays empty, so the printed text still shows that nothing was entered.
QString masked(const QString &secret)
{
    return secret.isEmpty() ? QString() : QStringLiteral("***");
}

// An unset value prints as "null" and a set but empty one as nothing, which keeps the two cases
// apart in the printed text.
QString optionalText(const std::optional<QString> &value)
{
    return value ? *value : QStringLiteral("null");
}

} // namespace

QString toString(const AuthEvent &event)
{
    // The branches are chosen at compile time, and the closing else stands for AuthLogoutRequested
    // alone. A new alternative in AuthEvent needs its own branch here, or it would print as a
    // logout. Where several values are filled in, one arg call takes them together, so a "%2"
    // typed into an identifier is not taken for a placeholder.
    return std::visit(
        [](const auto &e) -> QString {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, AuthSessionChecked>)
                return QStringLiteral("AuthEvent.sessionChecked()");
            else if constexpr (std::is_same_v<E, AuthLoginRequested>)
                return QStringLiteral("AuthEvent.loginRequested(identifier: %1, password: %2, storeId: %3)")
                    .arg(e.identifier, masked(e.password), optionalText(e.storeId));
            else if constexpr (std::is_same_v<E, AuthRegisterRequested>)
                return QStringLiteral("AuthEvent.registerRequested(request: %1)").arg(e.request.toString());
            else if constexpr (std::is_same_v<E, AuthVerifyOtpRequested>)
                return QStringLiteral("AuthEvent.verifyOtpRequested(request: %1)").arg(e.request.toString());
            else if constexpr (std::is_same_v<E, AuthResendEmailVerificationRequested>)
                return QStringLiteral("AuthEvent.resendEmailVerificationRequested(email: %1)").arg(e.email);
            else if constexpr (std::is_same_v<E, AuthUpdateProfileRequested>)
                return QStringLiteral("AuthEvent.updateProfileRequested(request: %1)").arg(e.request.toString());
            else if constexpr (std::is_same_v<E, AuthVerifyMfaRequested>)
                return QStringLiteral("AuthEvent.verifyMfaRequested(code: %1, tempToken: %2)")
                    .arg(masked(e.code), masked(e.tempToken));
            else if constexpr (std::is_same_v<E, AuthForgotPasswordRequested>)
                return QStringLiteral("AuthEvent.forgotPasswordRequested(identifier: %1)").arg(e.identifier);
            else if constexpr (std::is_same_v<E, AuthVerifyResetOtpRequested>)
                return QStringLiteral("AuthEvent.verifyResetOtpRequested(identifier: %1, code: %2)")
                    .arg(e.identifier, masked(e.code));
            else if constexpr (std::is_same_v<E, AuthResetPasswordRequested>)
                return QStringLiteral("AuthEvent.resetPasswordRequested(identifier: %1, code: %2, newPassword: %3)")
                    .arg(e.identifier, masked(e.code), masked(e.newPassword));
            else if constexpr (std::is_same_v<E, AuthStoreSelected>)
                return QStringLiteral("AuthEvent.storeSelected(storeId: %1, tempToken: %2)")
                    .arg(e.storeId, masked(e.tempToken));
            else
                return QStringLiteral("AuthEvent.logoutRequested()");
        },
        event);
}

QString toString(const AuthState &state)
{
    // Works like the event printer, with AuthFailure in the closing else; a new state without a
    // message member would fail to compile there. For the store choice just the number of stores
    // is printed, converted to a string first because the joint arg call takes strings.
    return std::visit(
        [](const auto &s) -> QString {
            using S = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<S, AuthInitial>)
                return QStringLiteral("AuthState.initial()");
            else if constexpr (std::is_same_v<S, AuthLoading>)
                return QStringLiteral("AuthState.loading()");
            else if constexpr (std::is_same_v<S, AuthAuthenticated>)
                return QStringLiteral("AuthState.authenticated(user: %1)").arg(s.user.toString());
            else if constexpr (std::is_same_v<S, AuthOtpRequired>)
                return QStringLiteral("AuthState.otpRequired(identifier: %1)").arg(s.identifier);
            else if constexpr (std::is_same_v<S, AuthVerificationResent>)
                return QStringLiteral("AuthState.verificationResent(email: %1)").arg(s.email);
            else if constexpr (std::is_same_v<S, AuthMfaRequired>)
                return QStringLiteral("AuthState.mfaRequired(tempToken: %1)").arg(masked(s.tempToken));
            else if constexpr (std::is_same_v<S, AuthStoreSelectRequired>)
                return QStringLiteral("AuthState.storeSelectRequired(stores: %1, tempToken: %2)")
                    .arg(QString::number(s.stores.size()), masked(s.tempToken));
            else if constexpr (std::is_same_v<S, AuthProfileSetupRequired>)
                return QStringLiteral("AuthState.profileSetupRequired(user: %1)").arg(s.user.toString());
            else if constexpr (std::is_same_v<S, AuthForgotPasswordOtpSent>)
                return QStringLiteral("AuthState.forgotPasswordOtpSent(identifier: %1)").arg(s.identifier);
            else if constexpr (std::is_same_v<S, AuthResetOtpVerified>)
                return QStringLiteral("AuthState.resetOtpVerified(identifier: %1, code: %2)")
                    .arg(s.identifier, masked(s.code));
            else if constexpr (std::is_same_v<S, AuthPasswordResetSuccess>)
                return QStringLiteral("AuthState.passwordResetSuccess()");
            else if constexpr (std::is_same_v<S, AuthUnauthenticated>)
                return QStringLiteral("AuthState.unauthenticated()");
            else
                return QStringLiteral("AuthState.failure(message: %1)").arg(s.message);
        },
        state);
}

// Starts in AuthInitial and does not look at the stored session; that waits for an
// AuthSessionChecked event. Both services are held by shared pointer so that running steps can
// hold shares of their own.
AuthBloc::AuthBloc(std::shared_ptr<AuthRepository> repository, std::shared_ptr<AuthService> auth, QObject *parent)
    : Bloc(AuthInitial{}, parent), m_repository(std::move(repository)), m_auth(std::move(auth))
{
}

const QString &AuthBloc::unexpectedResponseText()
{
    // Built on first use and kept for the rest of the program, so the returned reference stays
    // valid for callers.
    static const QString text = QStringLiteral("Unexpected response from server");
    return text;
}

const QString &AuthBloc::missingRegistrationIdentifierText()
{
    static const QString text = QStringLiteral("Missing registration identifier");
    return text;
}

// The event lives only until this function returns, while a step may still be waiting for its
// answer. That is why the payload is moved into the step's own parameter and no reference to it is
// passed on.
Job<> AuthBloc::onEvent(AuthEvent event)
{
    // Not a coroutine itself: each step's coroutine takes its event by value.
    return std::visit(
        [this](auto &e) -> Job<> {
            using E = std::decay_t<decltype(e)>;
            // As in toString, the closing else is the logout: an event type added to the variant
            // without a branch here would sign the user out.
            if constexpr (std::is_same_v<E, AuthSessionChecked>)
                return checkSession();
            else if constexpr (std::is_same_v<E, AuthLoginRequested>)
                return login(std::move(e));
            else if constexpr (std::is_same_v<E, AuthRegisterRequested>)
                return registerStore(std::move(e));
            else if constexpr (std::is_same_v<E, AuthVerifyOtpRequested>)
                return verifyOtp(std::move(e));
            else if constexpr (std::is_same_v<E, AuthResendEmailVerificationRequested>)
                return resendEmailVerification(std::move(e));
            else if constexpr (std::is_same_v<E, AuthUpdateProfileRequested>)
                return updateProfile(std::move(e));
            else if constexpr (std::is_same_v<E, AuthVerifyMfaRequested>)
                return verifyMfa(std::move(e));
            else if constexpr (std::is_same_v<E, AuthForgotPasswordRequested>)
                return forgotPassword(std::move(e));
            else if constexpr (std::is_same_v<E, AuthVerifyResetOtpRequested>)
                return verifyResetOtp(std::move(e));
            else if constexpr (std::is_same_v<E, AuthResetPasswordRequested>)
                return resetPassword(std::move(e));
            else if constexpr (std::is_same_v<E, AuthStoreSelected>)
                return selectStore(std::move(e));
            else
                return logout();
        },
        event);
}

Job<> AuthBloc::checkSession()
{
    // A session counts only with both an access token and a user; one without the other ends in
    // AuthUnauthenticated. The reference into the service is usable because nothing is awaited
    // before its last use.
    const auto &session = m_auth->authResponse();
    if (!session || !session->accessToken || !session->user)
        emit(AuthUnauthenticated{});
    else
        emit(AuthAuthenticated{*session->user});
    // Nothing is awaited here; this statement is what makes the function a coroutine and so lets
    // it return a Job.
    co_return;
}

Job<> AuthBloc::completeSignIn(AuthResponse response)
{
    // The refusal is emitted here and the function then returns normally, so callers must not emit
    // a closing state of their own after it. There is no try block either: both callers await this
    // inside theirs, which turns a failing setAuth into their failure text.
    if (!response.user) {
        emit(AuthFailure{unexpectedResponseText()});
        co_return;
    }
    // Copied out first, because the response is moved into the session store below and the user is
    // still needed for the final state.
    const User user = *response.user;
    // The session is stored and the point-of-sale session cleared even when the machine goes
    // meanwhile: only the outcome's state belongs to the machine.
    co_await [](std::shared_ptr<AuthService> auth, AuthResponse signedIn) -> QCoro::Task<> {
        // The service and the answer are parameters of the lambda, not captures, so they live in
        // the inner coroutine's own frame and do not depend on this one. If setAuth throws,
        // clearPosSession is not reached.
        co_await auth->setAuth(std::move(signedIn));
        auth->clearPosSession();
    }(m_auth, std::move(response));
    // The notification service's loginUser(user.id) starts here once that service exists.
    emit(AuthAuthenticated{user});
}

// Every step below: loading first, the outcome after the service answered, and a caught
// failure as its text. A step whose machine went meanwhile ends where it waited.

// One sign-in step: loading, the request, then the session (or the failure text).
Job<> AuthBloc::signInStep(std::function<QCoro::Task<AuthResponse>()> call)
{
    // Shared by selectStore, updateProfile and verifyMfa, which differ only in the request they
    // pass as `call`.
    emit(AuthLoading{});
    // An optional rather than a plain string, so that a failure whose text is empty still counts
    // as a failure.
    std::optional<QString> failure;
    try {
        const AuthResponse response = co_await call();
        // An answer without a user has already been reported in there and leaves `failure` empty,
        // so the check below does not add a second closing state.
        co_await completeSignIn(response);
    } catch (...) {
        failure = errorMessage(std::current_exception());
    }
    if (failure)
        emit(AuthFailure{*failure});
}

// One step whose answer is read but not kept: loading, the request, then `success`.
Job<> AuthBloc::requestStep(std::function<QCoro::Task<AuthResponse>()> call, AuthState success)
{
    // Shared by the three password reset steps. The caller builds `success` before the request is
    // made, so it can hold only what the event already contained.
    emit(AuthLoading{});
    std::optional<QString> failure;
    try {
        // Whether the call throws decides the outcome; the fields of the answer are not looked at
        // and nothing is stored as a session.
        const AuthResponse ignored = co_await call();
        Q_UNUSED(ignored)
    } catch (...) {
        failure = errorMessage(std::current_exception());
    }
    if (failure)
        emit(AuthFailure{*failure});
    else
        emit(std::move(success));
}

// Has four kinds of ending: signed in, a second factor, an emailed or texted code or a store
// choice asked for by exception, and failure. This is why it does not use signInStep, which would
// turn those two exceptions into failure texts.
Job<> AuthBloc::login(AuthLoginRequested event)
{
    emit(AuthLoading{});
    // The coroutine keeps its own share of the repository for the time of the request, independent
    // of the member.
    auto repository = m_repository;
    // Set only by the handlers. The normal path emits its closing state inside the try block and
    // leaves this empty, so just one closing state follows the loading state.
    std::optional<AuthState> outcome;
    try {
        LoginRequest request{event.identifier, event.password, event.storeId};
        const AuthResponse response = co_await repository->login(std::move(request));
        // An absent mfaRequired counts as false. The token is checked too, because AuthMfaRequired
        // has to carry it for the later verifyMfa event.
        if (response.mfaRequired.value_or(false) && response.tempToken) {
            emit(AuthMfaRequired{*response.tempToken});
        } else {
            co_await completeSignIn(response);
        }
    } catch (const VerifyRequiredException &e) {
        // The two specific handlers must stay above the one for std::exception: handlers are tried
        // in order, and the general one would otherwise report these requests for a further step
        // as plain failures.
        outcome = AuthOtpRequired{e.identifier()};
    } catch (const StoreSelectRequiredException &e) {
        outcome = AuthStoreSelectRequired{e.stores(), e.tempToken()};
    } catch (const std::exception &e) {
        outcome = AuthFailure{errorMessage(e)};
    } catch (...) {
        // Catches what does not derive from std::exception, so that the state does not stay at
        // AuthLoading.
        outcome = AuthFailure{errorMessage(std::current_exception())};
    }
    if (outcome)
        emit(std::move(*outcome));
}

// Not a coroutine: it returns the job of signInStep directly. The lambda therefore captures
// copies, since this function's event is gone once it returns, and signInStep keeps the lambda in
// its own frame while the request runs.
Job<> AuthBloc::selectStore(AuthStoreSelected event)
{
    auto repository = m_repository;
    return signInStep([repository, event] { return repository->selectStore(event.tempToken, event.storeId); });
}

// Registering does not sign anyone in. The answer is dropped and the step ends in AuthOtpRequired,
// naming the identifier that the code will be checked against.
Job<> AuthBloc::registerStore(AuthRegisterRequested event)
{
    emit(AuthLoading{});
    auto repository = m_repository;
    std::optional<QString> failure;
    try {
        const AuthResponse ignored = co_await repository->registerStore(event.request);
        Q_UNUSED(ignored)
    } catch (...) {
        failure = errorMessage(std::current_exception());
    }
    if (failure) {
        emit(AuthFailure{*failure});
        co_return;
    }
    // The trimmed email comes first and the phone number is the fallback: an email of two spaces
    // with the phone " 0912 " gives "0912". If both are blank or unset, the step ends in
    // AuthFailure.
    QString identifier = event.request.email.trimmed();
    if (identifier.isEmpty())
        identifier = event.request.phoneNumber.value_or(QString()).trimmed();
    if (identifier.isEmpty())
        emit(AuthFailure{missingRegistrationIdentifierText()});
    else
        emit(AuthOtpRequired{identifier});
}

// Leads to profile setup instead of AuthAuthenticated, although the session is stored already; a
// later updateProfile event completes the sign-in.
Job<> AuthBloc::verifyOtp(AuthVerifyOtpRequested event)
{
    emit(AuthLoading{});
    auto repository = m_repository;
    auto auth = m_auth;
    std::optional<QString> failure;
    std::optional<User> user;
    try {
        const AuthResponse response = co_await repository->verifyOtp(event.request);
        // Checked before it is stored: an answer without a user never becomes the session.
        if (response.user) {
            // Kept outside the try block because the state is emitted after it, when the response
            // no longer exists.
            user = response.user;
            co_await auth->setAuth(response);
        } else {
            failure = t("error.generic");
        }
    } catch (...) {
        failure = errorMessage(std::current_exception());
    }
    // Either a failure or a user is set by now, so the user can be read in the else branch. If
    // setAuth threw, both are set and the failure wins.
    if (failure)
        emit(AuthFailure{*failure});
    else
        emit(AuthProfileSetupRequired{*user});
}

Job<> AuthBloc::resendEmailVerification(AuthResendEmailVerificationRequested event)
{
    emit(AuthLoading{});
    auto repository = m_repository;
    const QString email = event.email.trimmed();
    std::optional<QString> failure;
    try {
        ResendEmailVerificationRequest request{email};
        co_await repository->resendEmailVerification(std::move(request));
    } catch (...) {
        failure = errorMessage(std::current_exception());
    }
    if (failure)
        emit(AuthFailure{*failure});
    else
        emit(AuthVerificationResent{email});
}

// The answer replaces the stored session through signInStep, so it must contain a user like any
// sign-in answer.
Job<> AuthBloc::updateProfile(AuthUpdateProfileRequested event)
{
    auto repository = m_repository;
    return signInStep([repository, event] { return repository->updateProfile(event.request); });
}

// The temporary token comes from the event, because the machine does not remember the one it
// emitted in AuthMfaRequired.
Job<> AuthBloc::verifyMfa(AuthVerifyMfaRequested event)
{
    auto repository = m_repository;
    return signInStep([repository, event] { return repository->verifyMfa(event.code, event.tempToken); });
}

// The identifier is repeated in the success state so that the next step of the reset can send it
// again.
Job<> AuthBloc::forgotPassword(AuthForgotPasswordRequested event)
{
    auto repository = m_repository;
    return requestStep([repository, event] { return repository->forgotPassword(ForgotPasswordRequest{event.identifier}); },
                       AuthForgotPasswordOtpSent{event.identifier});
}

// The confirmed code goes into the success state along with the identifier, since resetPassword
// needs both once more.
Job<> AuthBloc::verifyResetOtp(AuthVerifyResetOtpRequested event)
{
    auto repository = m_repository;
    return requestStep(
        [repository, event] { return repository->verifyResetOtp(VerifyResetOtpRequest{event.identifier, event.code}); },
        AuthResetOtpVerified{event.identifier, event.code});
}

// Ends without a session: the user still has to log in with the new password.
Job<> AuthBloc::resetPassword(AuthResetPasswordRequested event)
{
    auto repository = m_repository;
    return requestStep(
        [repository, event] {
            return repository->resetPassword(ResetPasswordRequest{event.identifier, event.code, event.newPassword});
        },
        AuthPasswordResetSuccess{});
}

Job<> AuthBloc::logout()
{
    emit(AuthLoading{});
    auto auth = m_auth;
    std::optional<QString> failure;
    try {
        // Runs before the wait, so the point-of-sale session is cleared even if the logout itself
        // fails and the step ends in AuthFailure.
        auth->clearPosSession();
        co_await auth->logout();
    } catch (...) {
        failure = errorMessage(std::current_exception());
    }
    if (failure)
        emit(AuthFailure{*failure});
    else
        emit(AuthUnauthenticated{});
}

} // namespace zv
