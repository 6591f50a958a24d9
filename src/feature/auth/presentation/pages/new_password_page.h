#pragma once

#include "feature/auth/presentation/pages/auth_page_context.h"

#include <QWidget>

namespace zv {

class AuthEyeButton;
class AuthPrimaryButton;
class AuthTextField;

// Which of the three shown password rules a text meets.
struct PasswordHintRules {
    bool length = false;
    bool uppercase = false;
    bool digit = false;
    static PasswordHintRules of(const QString &password);
    bool operator==(const PasswordHintRules &) const = default;
};

// Sets the new password after a verified reset code, then starts over at a fresh login page.
class NewPasswordPage final : public QWidget {
    Q_OBJECT
public:
    NewPasswordPage(AuthPageContext context, QString identifier, QString code, QWidget *parent = nullptr);

private:
    void onReset();
    void onState();
    void refresh();

    AuthPageContext m_context;
    QString m_identifier;
    QString m_code;
    AuthTextField *m_password;
    AuthTextField *m_confirm;
    AuthPrimaryButton *m_reset;
    bool m_passwordObscured = true;
    bool m_confirmObscured = true;
};

} // namespace zv
