/*
 * Checks an e-mailed code for one identifier and lets the user ask for a new one once the
 * countdown allows it. The layout object supplies the controls, and the countdown and the bloc
 * both lead to refresh, which redraws them from the two. Requests go out as bloc events, and
 * onState turns their outcome into navigation, a message or a new countdown.
 */
#include "feature/auth/presentation/pages/otp_verification_page.h"

#include "core/routing/navigator.h"
#include "feature/auth/presentation/bloc/auth_bloc.h"
#include "feature/auth/presentation/widgets/auth_page_widgets.h"
#include "shared/widgets/app_message.h"

#include <QLineEdit>

namespace zv {

// The masked text is made from m_identifier, not from the parameter, which has already been moved
// from at that point. The resend callback is handed over before m_countdown exists, so it must not
// be called during build.
OtpVerificationPage::OtpVerificationPage(AuthPageContext context, QString identifier, bool openedFromLogin,
                                         QWidget *parent)
    : QWidget(parent), m_context(std::move(context)), m_identifier(std::move(identifier)), m_fromLogin(openedFromLogin),
      m_ui(CodePageLayout::build(this, QStringLiteral("mail"), QStringLiteral("Check your inbox"),
                                 QStringLiteral("We sent a 6-digit code to\n") + maskedIdentifier(m_identifier),
                                 [this] { onResend(); })),
      m_countdown(this, countdownSeconds, [this] { refresh(); })
{
    setObjectName(QStringLiteral("otpVerificationPage"));
    m_ui.verify->setDefaultFor({m_ui.code->field()});
    connect(m_ui.back, &QAbstractButton::clicked, this, [this] { closeAuthPage(m_context, this); });
    connect(m_context.bloc, &StateHolder::stateChanged, this, [this] { onState(); });
    m_countdown.restart();
}

void OtpVerificationPage::refresh()
{
    m_ui.refresh(m_countdown, std::holds_alternative<AuthLoading>(m_context.bloc->state()), [this] { onVerify(); });
}

void OtpVerificationPage::onVerify()
{
    if (m_ui.code->validate())
        return;
    m_context.bloc->add(AuthVerifyOtpRequested{VerifyOTPRequest{m_identifier, m_ui.code->code().trimmed()}});
}

void OtpVerificationPage::onResend()
{
    if (!m_countdown.canResend())
        return;
    const QString email = m_identifier.trimmed();
    // The identifier need not be an e-mail address: one without an @, such as "0123456", ends here
    // with a message and no request.
    if (!email.contains(u'@')) {
        AppMessage::error(this, QStringLiteral("Email is required to resend verification"));
        return;
    }
    m_context.bloc->add(AuthResendEmailVerificationRequested{email});
}

void OtpVerificationPage::onState()
{
    refresh();
    if (!isOnStack(m_context, this))
        return;
    const AuthState &state = m_context.bloc->state();
    if (const auto *setup = std::get_if<AuthProfileSetupRequired>(&state)) {
        // A page opened from login goes to the seller area alone, while one opened after
        // registration puts profile setup on top and passes the user along.
        if (m_fromLogin)
            goToSellerAlone(m_context);
        else
            detachRoute(m_context.navigator->push(QStringLiteral("/profile-setup"), QVariant::fromValue(setup->user)));
    } else if (std::holds_alternative<AuthAuthenticated>(state)) {
        goToSellerAlone(m_context);
    } else if (std::holds_alternative<AuthVerificationResent>(state)) {
        AppMessage::success(this, QStringLiteral("Verification email resent"));
        // The wait starts again only when the resend is confirmed, so a failed request does not
        // cost the user another countdown.
        m_countdown.restart();
    } else if (std::holds_alternative<AuthForgotPasswordOtpSent>(state)) {
        AppMessage::success(this, QStringLiteral("Verification code resent"));
    } else if (const auto *failure = std::get_if<AuthFailure>(&state)) {
        AppMessage::error(this, failure->message);
    }
}

} // namespace zv
