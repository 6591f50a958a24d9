#pragma once

#include "core/theme/color_scheme.h"

#include <QAbstractButton>
#include <QFont>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QVBoxLayout;
class QLineEdit;
class QPushButton;
class QVariantAnimation;

namespace zv {

// One filled circle of a page background; its centre is (xFactor * width + xOffset,
// yFactor * height + yOffset).
struct AuthBlob {
    qreal xFactor = 0, xOffset = 0, yFactor = 0, yOffset = 0, radius = 0, opacity = 0;
};

// A diagonal gradient (surface; primary container; surface container highest) under blobs.
struct AuthBackgroundLook {
    QPointF gradientFrom{0, 0}, gradientTo{1, 1}; // fractions of the size
    qreal containerOpacity = 0.22;
    qreal highestOpacity = 0.60;
    QList<AuthBlob> blobs;
    bool tertiaryLastBlob = false; // the last blob in the tertiary colour

    static AuthBackgroundLook page();
};

void paintAuthBackground(QPainter &painter, const QSizeF &size, const ColorScheme &scheme,
                         const AuthBackgroundLook &look);

// The painted background of a sign-in page; the page puts its scroll view inside it.
class AuthPageBackground final : public QWidget {
    Q_OBJECT
public:
    explicit AuthPageBackground(const ColorScheme &scheme, AuthBackgroundLook look = AuthBackgroundLook::page(),
                                QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ColorScheme m_scheme;
    AuthBackgroundLook m_look;
};

// A back arrow on a tinted rounded square; the page decides what closing means.
// Fills `page` with the sign-in background and a frameless vertical scroll area; returns
// the scrolled column's layout (24 px above and below, a stretch already in) for the content.
QVBoxLayout *buildScrollingPage(QWidget *page, const ColorScheme &scheme, const AuthBackgroundLook &look);

class AuthBackButton final : public QAbstractButton {
    Q_OBJECT
public:
    explicit AuthBackButton(const ColorScheme &scheme, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {40, 40}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ColorScheme m_scheme;
};

class AuthFieldLabel final : public QLabel {
    Q_OBJECT
public:
    explicit AuthFieldLabel(const QString &text, const ColorScheme &scheme, QWidget *parent = nullptr);
};

// Full-width, 52 high. No action disables it; loading only swaps the label for a spinner.
class AuthPrimaryButton final : public QAbstractButton {
    Q_OBJECT
public:
    AuthPrimaryButton(const ColorScheme &scheme, const QString &label, QWidget *parent = nullptr,
                      qreal letterSpacing = 1.4, int height = 52);

    void setLoading(bool loading);
    bool isLoading() const { return m_loading; }
    void setOnPressed(std::function<void()> action);
    // Sets both at once, as a submitting page does.
    void setState(bool loading, std::function<void()> action);
    // Makes this the default button of the form made of `fields`, in their order: Enter in a
    // field moves on to the next one, and Enter in the last one presses this button (which
    // does nothing while it has no action).
    void setDefaultFor(const QList<QLineEdit *> &fields);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ColorScheme m_scheme;
    std::function<void()> m_action;
    bool m_loading = false;
    qreal m_letterSpacing;
    int m_height;
    QVariantAnimation *m_spin;
    QList<QPointer<QLineEdit>> m_formFields;
};

// The caret of the code boxes: 2 by 24, fading in and out, 500 ms each way.
class AuthBlinkingCursor final : public QWidget {
    Q_OBJECT
public:
    explicit AuthBlinkingCursor(const QColor &color, QWidget *parent = nullptr);
    bool isBlinking() const;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
    QVariantAnimation *m_animation;
};

// Six boxes over a transparent digits-only field of at most 6 characters. It never submits:
// the page reads code() when its verify button is pressed.
class AuthOtpBoxInput final : public QWidget {
    Q_OBJECT
public:
    static constexpr int length = 6;
    explicit AuthOtpBoxInput(const ColorScheme &scheme, QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    QString code() const;
    // The box showing the caret, or -1.
    int currentBox() const;
    // "Enter 6 digits" unless exactly six digits are present (never shown).
    std::optional<QString> validate() const;
    QSize sizeHint() const override;

    // Keeps digits, at most six.
    static QString filterDigits(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QRectF boxRect(int index) const;
    void refresh();

    ColorScheme m_scheme;
    QLineEdit *m_field;
    AuthBlinkingCursor *m_cursor;
};

// "Didn't receive a code?" with either the "Resend" link or the time left in a chip.
class AuthResendRow final : public QWidget {
    Q_OBJECT
public:
    AuthResendRow(const ColorScheme &scheme, std::function<void()> onResend, QWidget *parent = nullptr);
    void setValues(int remainingSeconds, bool canResend, bool loading);

private:
    ColorScheme m_scheme;
    std::function<void()> m_onResend;
    QLabel *m_prompt;
    QPushButton *m_resend;
    QLabel *m_waiting;
    QLabel *m_timer;
    bool m_canResend = false;
    bool m_loading = false;
};

// "00:ss" under a minute, else at least two digits of minutes, ":" and two of seconds.
QString authTimerText(int seconds);

// A rounded tile holding an icon, atop the code and recovery pages.
QWidget *authIconTile(const ColorScheme &scheme, const QString &icon, QWidget *parent = nullptr);

// The sign-in form field: hint, an icon in front, an optional widget at the end, filled and
// outlined, with the validator's message under it after validate().
class AuthTextField final : public QWidget {
    Q_OBJECT
public:
    using Validator = std::function<std::optional<QString>(const QString &)>;

    AuthTextField(const ColorScheme &scheme, const QString &hint, const QString &icon, QWidget *parent = nullptr);

    QLineEdit *lineEdit() const { return m_edit; }
    QString text() const;
    void setValidator(Validator validator) { m_validator = std::move(validator); }
    void setSuffix(QWidget *suffix);
    void setObscured(bool obscured);
    bool validate();
    void clearError();
    QString errorText() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateBox();

    ColorScheme m_scheme;
    QFrame *m_box;
    QHBoxLayout *m_boxLayout;
    QLineEdit *m_edit;
    QLabel *m_error;
    Validator m_validator;
    QPointer<QWidget> m_suffix;
};

// The eye button of a password field.
class AuthEyeButton final : public QAbstractButton {
    Q_OBJECT
public:
    AuthEyeButton(const ColorScheme &scheme, QWidget *parent = nullptr);
    void setObscured(bool obscured);
    QSize sizeHint() const override { return {28, 28}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ColorScheme m_scheme;
    bool m_obscured = true;
};

// The sign-in pages' body font at a fixed size and weight.
QFont authTextFont(qreal size, int weight, qreal letterSpacing = 0);
// The plain fixed-size text of a sign-in page.
QLabel *authText(const QString &text, qreal size, int weight, const QColor &color, QWidget *parent = nullptr);

} // namespace zv
