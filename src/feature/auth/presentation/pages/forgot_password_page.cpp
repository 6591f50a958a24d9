/*
 * Shows a form that takes an identifier and asks the shared bloc for a password reset code. The
 * send button and the Enter key both lead to onSendOtp(), which validates the text and adds an
 * event; the answer returns as a state change to onState(). That method updates the button and, if
 * this page is on top, opens the code page or shows the failure. The page keeps no request status
 * of its own but reads it from the bloc.
 */
#include "feature/auth/presentation/pages/forgot_password_page.h"

#include "core/routing/navigator.h"
#include "core/theme/app_theme.h"
#include "core/utils/validators.h"
#include "feature/auth/presentation/bloc/auth_bloc.h"
#include "feature/auth/presentation/pages/recovery_page_frame.h"
#include "feature/auth/presentation/pages/reset_otp_verification_page.h"
#include "feature/auth/presentation/widgets/auth_icons.h"
#include "feature/auth/presentation/widgets/auth_page_widgets.h"
#include "shared/widgets/app_message.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zv {

ForgotPasswordPage::ForgotPasswordPage(AuthPageContext context, QWidget *parent)
    : QWidget(parent), m_context(std::move(context))
{
    setObjectName(QStringLiteral("forgotPasswordPage"));
    const ColorScheme &s = AppTheme::current().scheme();
    const RecoveryPageFrame frame =
        RecoveryPageFrame::build(this, QStringLiteral("lock"), QStringLiteral("Forgot password?"),
                                 QStringLiteral("Enter your email or phone number\nand we'll send you a reset code."));
    frame.layout->addWidget(new AuthFieldLabel(QStringLiteral("Email or Phone"), s, frame.column));
    frame.layout->addSpacing(8);
    m_identifier = new AuthTextField(s, QStringLiteral("Enter your email or phone number"), QStringLiteral("at"),
                                     frame.column);
    m_identifier->lineEdit()->setObjectName(QStringLiteral("forgotIdentifierInput"));
    m_identifier->lineEdit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_identifier->setValidator([](const QString &text) { return Validators::validateIdentifier(text); });
    frame.layout->addWidget(m_identifier);
    frame.layout->addSpacing(24);
    m_send = new AuthPrimaryButton(s, QStringLiteral("SEND RESET CODE"), frame.column);
    m_send->setObjectName(QStringLiteral("sendResetCodeButton"));
    frame.layout->addWidget(m_send);
    frame.layout->addSpacing(16);
    auto *backToSignIn = new QPushButton(QStringLiteral("Back to sign in"), frame.column);
    backToSignIn->setObjectName(QStringLiteral("backToSignInButton"));
    backToSignIn->setIcon(QIcon(authIcon(QStringLiteral("back"), s.primary, 18)));
    backToSignIn->setCursor(Qt::PointingHandCursor);
    backToSignIn->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none;"
                                               " font-weight: 600; padding: 6px; }")
                                    .arg(s.primary.name()));
    frame.layout->addWidget(backToSignIn, 0, Qt::AlignHCenter);

    connect(frame.back, &QAbstractButton::clicked, this, [this] { closeAuthPage(m_context, this); });
    connect(backToSignIn, &QPushButton::clicked, this, [this] { closeAuthPage(m_context, this); });
    // Enter sends too, even while a request runs.
    connect(m_identifier->lineEdit(), &QLineEdit::returnPressed, this, [this] { onSendOtp(); });
    connect(m_context.bloc, &StateHolder::stateChanged, this, [this] { onState(); });
    // Needed once here because the constructor gives the button no action itself, and because the
    // bloc is shared and may already be loading when the page is created.
    refresh();
}

void ForgotPasswordPage::refresh()
{
    // While the bloc is loading, the button is shown busy and gets no action; any other state, a
    // failure included, gives it the send action again.
    const bool loading = std::holds_alternative<AuthLoading>(m_context.bloc->state());
    if (loading)
        m_send->setState(true, nullptr);
    else
        m_send->setState(false, [this] { onSendOtp(); });
}

void ForgotPasswordPage::onSendOtp()
{
    if (!m_identifier->validate())
        return;
    m_context.bloc->add(AuthForgotPasswordRequested{m_identifier->text().trimmed()});
}

void ForgotPasswordPage::onState()
{
    refresh();
    // State changes also arrive while another page covers this one. Without this check, a second
    // AuthForgotPasswordOtpSent would push another code page. The button is refreshed before it,
    // so it is up to date when the page is uncovered.
    if (!isTopPage(m_context, this))
        return;
    const AuthState &state = m_context.bloc->state();
    if (const auto *sent = std::get_if<AuthForgotPasswordOtpSent>(&state)) {
        // The identifier comes from the state, not from the field, whose text may have been edited
        // since the request was made.
        auto *next = new ResetOtpVerificationPage(m_context, sent->identifier);
        detachRoute(m_context.navigator->pushPage(next, RouteSettings{QStringLiteral("/reset-otp"), sent->identifier}));
    } else if (const auto *failure = std::get_if<AuthFailure>(&state)) {
        AppMessage::error(this, failure->message);
    }
}

} // namespace zv
