#pragma once

#include "feature/auth/data/models/auth_requests.h"
#include "feature/auth/presentation/pages/auth_page_context.h"

#include <QWidget>

#include <optional>

namespace zv {

class AuthEyeButton;
class AuthPrimaryButton;
class AuthTextField;

// The registration request of the form's texts, as sent: trimmed store name, e-mail and
// phone (an empty phone left out), the user name from the e-mail's local part.
RegisterRequest buildRegisterRequest(const QString &storeName, const QString &email, const QString &phone,
                                     const QString &password);

// Validators of the registration form, in the order the fields show them.
std::optional<QString> validateStoreName(const QString &text);
std::optional<QString> validateRegisterEmail(const QString &text);
std::optional<QString> validateRegisterPassword(const QString &text);

// Opens a store account for a new partner.
class RegisterPage final : public QWidget {
    Q_OBJECT
public:
    explicit RegisterPage(AuthPageContext context, QWidget *parent = nullptr);

private:
    void onRegister();
    void onState();
    void refresh();
    bool loading() const;

    AuthPageContext m_context;
    AuthTextField *m_storeName;
    AuthTextField *m_email;
    AuthTextField *m_phone;
    AuthTextField *m_password;
    AuthPrimaryButton *m_create;
    bool m_passwordObscured = true;
};

} // namespace zv
