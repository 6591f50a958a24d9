/*
 * Declares the page that takes the reset code and holds the identifier needed both to verify the
 * code and to ask for another.
 */
#pragma once

#include "feature/auth/presentation/pages/auth_page_context.h"
#include "feature/auth/presentation/pages/code_page_layout.h"

#include <QWidget>

namespace zv {

// The password-reset code page, after the forgotten-password page asked for a code.
class ResetOtpVerificationPage final : public QWidget {
    Q_OBJECT
public:
    static constexpr int countdownSeconds = 120;

    ResetOtpVerificationPage(AuthPageContext context, QString identifier, QWidget *parent = nullptr);

    const CodeCountdown &countdown() const { return m_countdown; }
    CodeCountdown &countdown() { return m_countdown; }

private:
    void onVerify();
    void onResend();
    void onState();
    void refresh();

    AuthPageContext m_context;
    // Members are built in this order: the text of m_ui is made from m_identifier, which must stay
    // declared before it.
    QString m_identifier;
    CodePageLayout m_ui;
    CodeCountdown m_countdown;
};

} // namespace zv
