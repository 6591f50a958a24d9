/*
 * Runs the code step of a password reset. The widgets' actions become events added to the bloc,
 * and every state change comes back through onState(), which redraws the page and then moves on or
 * shows a message. The countdown gates resending, and its callback redraws the page as well.
 */
#include "feature/auth/presentation/pages/reset_otp_verification_page.h"

#include "core/routing/navigator.h"
#include "feature/auth/presentation/bloc/auth_bloc.h"
#include "feature/auth/presentation/pages/new_password_page.h"
#include "feature/auth/presentation/widgets/auth_page_widgets.h"
#include "shared/widgets/app_message.h"

namespace zv {

// The masked text reads the member m_identifier, because the parameter of that name has already
// been moved from.
ResetOtpVerificationPage::ResetOtpVerificationPage(AuthPageContext context, QString identifier, QWidget *parent)
    : QWidget(parent), m_context(std::move(context)), m_identifier(std::move(identifier)),
      m_ui(CodePageLayout::build(this, QStringLiteral("lock_reset"), QStringLiteral("Reset verification"),
                                 QStringLiteral("Enter the 6-digit code sent to\n") + maskedIdentifier(m_identifier),
                                 [this] { onResend(); })),
      m_countdown(this, countdownSeconds, [this] { refresh(); })
{
    setObjectName(QStringLiteral("resetOtpVerificationPage"));
    m_ui.verify->setDefaultFor({m_ui.code->field()});
    connect(m_ui.back, &QAbstractButton::clicked, this, [this] { closeAuthPage(m_context, this); });
    connect(m_context.bloc, &StateHolder::stateChanged, this, [this] { onState(); });
    m_countdown.restart();
}

void ResetOtpVerificationPage::refresh()
{
    m_ui.refresh(m_countdown, std::holds_alternative<AuthLoading>(m_context.bloc->state()), [this] { onVerify(); });
}

void ResetOtpVerificationPage::onVerify()
{
    // A result from validate() means the code is not fit to send, so nothing reaches the bloc.
    if (m_ui.code->validate())
        return;
    m_context.bloc->add(AuthVerifyResetOtpRequested{m_identifier, m_ui.code->code().trimmed()});
}

void ResetOtpVerificationPage::onResend()
{
    if (!m_countdown.canResend())
        return;
    // The wait begins with the request, not with its answer, so a resend that fails has to sit out
    // the countdown too.
    m_context.bloc->add(AuthForgotPasswordRequested{m_identifier});
    m_countdown.restart();
}

void ResetOtpVerificationPage::onState()
{
    refresh();
    // The bloc's signal can still arrive once the page has left the stack; it must not push a page
    // or show messages then.
    if (!isOnStack(m_context, this))
        return;
    const AuthState &state = m_context.bloc->state();
    if (const auto *verified = std::get_if<AuthResetOtpVerified>(&state)) {
        // Replaces this page only, so going back returns to the forgotten-password page.
        auto *next = new NewPasswordPage(m_context, verified->identifier, verified->code);
        // Kept in a local, so the push after the page's own removal does not go through m_context.
        Navigator *navigator = m_context.navigator;
        navigator->removePage(this);
        detachRoute(navigator->pushPage(next, RouteSettings{QStringLiteral("/new-password"), {}}));
    } else if (std::holds_alternative<AuthForgotPasswordOtpSent>(state)) {
        AppMessage::success(this, QStringLiteral("Verification code resent"));
    } else if (const auto *failure = std::get_if<AuthFailure>(&state)) {
        AppMessage::error(this, failure->message);
    }
}

} // namespace zv
