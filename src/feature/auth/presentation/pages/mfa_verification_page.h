/*
 * Declares a page that holds the temporary token of a started sign-in from construction on, so the
 * code typed later can be sent together with it.
 */
#pragma once

#include "feature/auth/presentation/pages/auth_page_context.h"

#include <QWidget>

namespace zv {

class AuthPrimaryButton;
class CustomTextField;

// The second-factor code page of a sign-in.
class MfaVerificationPage final : public QWidget {
    Q_OBJECT
public:
    MfaVerificationPage(AuthPageContext context, QString tempToken, QWidget *parent = nullptr);

private:
    void onVerify();
    void onState();
    void refresh();

    AuthPageContext m_context;
    QString m_tempToken;
    CustomTextField *m_code;
    AuthPrimaryButton *m_verify;
};

} // namespace zv
