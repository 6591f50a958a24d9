/*
 * Asks for a six-digit code and posts it to the bloc together with the temporary token received at
 * construction. The button calls onVerify, which stops at a refused code; the answer comes back
 * through stateChanged to onState. There the button is updated first, and then followSignInOutcome
 * takes over if the page is still on the stack.
 */
#include "feature/auth/presentation/pages/mfa_verification_page.h"

#include "core/theme/app_theme.h"
#include "feature/auth/presentation/bloc/auth_bloc.h"
#include "feature/auth/presentation/widgets/auth_page_widgets.h"
#include "feature/auth/presentation/widgets/auth_responsive.h"
#include "shared/widgets/number_field_check.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/custom_app_bar.h"
#include "shared/widgets/custom_text_field.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace zv {

MfaVerificationPage::MfaVerificationPage(AuthPageContext context, QString tempToken, QWidget *parent)
    : QWidget(parent), m_context(std::move(context)), m_tempToken(std::move(tempToken))
{
    setObjectName(QStringLiteral("mfaVerificationPage"));
    const ColorScheme &s = AppTheme::current().scheme();
    setAutoFillBackground(true);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(new CustomAppBar(QStringLiteral("MFA Verification"), this));

    auto *form = new QWidget;
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    auto *text = authText(QStringLiteral("Enter the verification code from your authenticator app or SMS"), 15, 400,
                          s.onSurfaceVariant, form);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    m_code = new CustomTextField(QStringLiteral("MFA Code"), 1, form);
    m_code->setObjectName(QStringLiteral("mfaCodeField"));
    m_code->setKeyboardType(Qt::ImhDigitsOnly);
    if (auto *line = qobject_cast<QLineEdit *>(m_code->editor()))
        line->setMaxLength(6);
    // Six digits and nothing else: letters are refused, not sent.
    m_code->setValidator([](const QString &code) -> std::optional<QString> {
        // The validator and onVerify both go through readCode with length 6, so the two must be
        // changed together, along with the maximum length above.
        if (!readCode(code, 6))
            return QStringLiteral("Enter a valid code");
        return std::nullopt;
    });
    column->addWidget(m_code);
    m_verify = new AuthPrimaryButton(s, QStringLiteral("Verify"), form, 0.6, 50);
    m_verify->setObjectName(QStringLiteral("mfaVerifyButton"));
    m_verify->setDefaultFor({qobject_cast<QLineEdit *>(m_code->editor())});
    column->addWidget(m_verify);
    root->addWidget(new AuthResponsiveBody(form, this), 1);

    connect(m_context.bloc, &StateHolder::stateChanged, this, [this] { onState(); });
    // stateChanged reports only later changes, so the button needs this first call to get its
    // handler and to match a request that is already running.
    refresh();
}

void MfaVerificationPage::refresh()
{
    const bool loading = std::holds_alternative<AuthLoading>(m_context.bloc->state());
    // While a request runs the button has no handler, so a second press cannot post the same code
    // again.
    if (loading)
        m_verify->setState(true, nullptr);
    else
        m_verify->setState(false, [this] { onVerify(); });
}

void MfaVerificationPage::onVerify()
{
    if (!m_code->validate())
        return;
    // What is sent is the text readCode returns, not the raw field content. If it returned
    // nothing, the code would be sent as an empty string.
    m_context.bloc->add(AuthVerifyMfaRequested{readCode(m_code->text(), 6).value_or(QString()), m_tempToken});
}

void MfaVerificationPage::onState()
{
    refresh();
    if (!isOnStack(m_context, this))
        return;
    followSignInOutcome(m_context, this);
}

} // namespace zv
