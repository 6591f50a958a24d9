/*
 * Declares a page whose countdown is open to outside code, both to read and to control.
 */
#pragma once

#include "feature/auth/presentation/pages/auth_page_context.h"
#include "feature/auth/presentation/pages/code_page_layout.h"

#include <QWidget>

namespace zv {

// The e-mail verification code page, after a registration or an unverified sign-in.
class OtpVerificationPage final : public QWidget {
    Q_OBJECT
public:
    static constexpr int countdownSeconds = 60;

    OtpVerificationPage(AuthPageContext context, QString identifier, bool openedFromLogin, QWidget *parent = nullptr);

    bool isOpenedFromLogin() const { return m_fromLogin; }
    const CodeCountdown &countdown() const { return m_countdown; }
    CodeCountdown &countdown() { return m_countdown; }

private:
    void onVerify();
    void onResend();
    void onState();
    void refresh();

    AuthPageContext m_context;
    QString m_identifier;
    bool m_fromLogin;
    // Members are initialized in the order declared here. The layout text needs m_identifier, and
    // the countdown callback uses m_ui, so both must stay above their users.
    CodePageLayout m_ui;
    CodeCountdown m_countdown;
};

} // namespace zv
