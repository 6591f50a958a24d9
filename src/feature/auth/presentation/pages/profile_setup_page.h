#pragma once

#include "feature/auth/presentation/pages/auth_page_context.h"

#include <QWidget>

class QComboBox;

namespace zv {

class AuthPrimaryButton;
class CustomTextField;

// Asks a newly verified owner for names and gender, completing the sign-in.
class ProfileSetupPage final : public QWidget {
    Q_OBJECT
public:
    explicit ProfileSetupPage(AuthPageContext context, QWidget *parent = nullptr);

private:
    void onSubmit();
    void onState();
    void refresh();

    AuthPageContext m_context;
    CustomTextField *m_firstName;
    CustomTextField *m_lastName;
    QComboBox *m_gender;
    AuthPrimaryButton *m_submit;
};

} // namespace zv
