#pragma once

#include <QString>

#include <functional>

class QLabel;
class QTimer;
class QVBoxLayout;
class QWidget;

namespace zv {

class AuthBackButton;
class AuthOtpBoxInput;
class AuthPrimaryButton;
class AuthResendRow;
class CodeCountdown;

// "ab***@example.com" for e-mail addresses, "012***78" for longer other identifiers.
QString maskedIdentifier(const QString &identifier);

// The shared look of the e-mailed-code pages: back button, icon tile, title, text, the code
// boxes, the resend row and the verify button, over the page background, scrolling.
struct CodePageLayout {
    AuthBackButton *back = nullptr;
    QLabel *text = nullptr;
    AuthOtpBoxInput *code = nullptr;
    AuthResendRow *resend = nullptr;
    AuthPrimaryButton *verify = nullptr;

    static CodePageLayout build(QWidget *page, const QString &icon, const QString &title, const QString &text,
                                std::function<void()> onResend);
    // The resend row from the countdown, and the verify button busy while a step runs.
    void refresh(const CodeCountdown &countdown, bool loading, const std::function<void()> &onVerify) const;
};

// A one-second countdown from `full` to 0, owned by its page. Its ticks come from a timer, or,
// once driven manually, only from tick(), so that a test decides when a second has passed.
class CodeCountdown {
public:
    CodeCountdown(QWidget *owner, int full, std::function<void()> onTick);
    void restart();
    // One second has passed.
    void tick();
    void driveManually();
    int secondsLeft() const { return m_left; }
    bool canResend() const { return m_canResend; }
    bool isRunning() const { return m_running; }

private:
    QTimer *m_timer;
    int m_full;
    int m_left;
    bool m_canResend = false;
    bool m_running = false;
    bool m_manual = false;
    std::function<void()> m_onTick;
};

} // namespace zv
