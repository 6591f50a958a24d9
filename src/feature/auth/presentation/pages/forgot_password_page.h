#pragma once

#include "feature/auth/presentation/pages/auth_page_context.h"

#include <QWidget>

namespace zv {

class AuthPrimaryButton;
class AuthTextField;

// Asks for the e-mail address or phone number that a reset code is sent to.
class ForgotPasswordPage final : public QWidget {
    Q_OBJECT
public:
    explicit ForgotPasswordPage(AuthPageContext context, QWidget *parent = nullptr);

private:
    void onSendOtp();
    void onState();
    void refresh();

    AuthPageContext m_context;
    AuthTextField *m_identifier;
    AuthPrimaryButton *m_send;
};

} // namespace zv
