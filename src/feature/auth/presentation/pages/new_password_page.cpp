/*
 * Collects a new password twice, shows live which of three rules it meets, and asks the bloc to
 * reset it with the identifier and code given at construction. Typing updates the hint rows
 * directly, while the button runs the validators of both fields and posts one event if they pass.
 * The hint only displays; the validators decide whether the request goes out. The answer arrives
 * through stateChanged, where success leads to the login route and failure shows its message.
 */
#include "feature/auth/presentation/pages/new_password_page.h"

#include "core/routing/navigator.h"
#include "core/theme/app_theme.h"
#include "core/utils/validators.h"
#include "feature/auth/presentation/bloc/auth_bloc.h"
#include "feature/auth/presentation/pages/recovery_page_frame.h"
#include "feature/auth/presentation/widgets/auth_icons.h"
#include "feature/auth/presentation/widgets/auth_page_widgets.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace zv {

namespace {

// One rule of the live hint: a check circle and primary text once met.
class HintRow final : public QWidget {
public:
    HintRow(const QString &text, const ColorScheme &scheme, QWidget *parent) : QWidget(parent), m_scheme(scheme)
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        m_icon = plainLabel(this);
        row->addWidget(m_icon);
        m_text = authText(text, 13, 500, scheme.onSurfaceVariant, this);
        row->addWidget(m_text, 1);
        // Comes last because setMet writes to both labels, so they must exist by now.
        setMet(false);
    }
    void setMet(bool met)
    {
        // The dynamic property lets code that cannot name this file-local class read the state
        // from the widget.
        setProperty("met", met);
        const QColor c = met ? m_scheme.primary : m_scheme.onSurfaceVariant;
        m_icon->setPixmap(authIcon(met ? QStringLiteral("check_circle") : QStringLiteral("circle"), c, 16));
        m_text->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(c.name()));
    }

private:
    // Held as a copy, because setMet needs the colors long after the constructor's reference
    // argument is gone.
    ColorScheme m_scheme;
    QLabel *m_icon;
    QLabel *m_text;
};

// The three rules shown under the new password, rebuilt on every change of it.
class PasswordHint final : public QWidget {
public:
    PasswordHint(const ColorScheme &scheme, QLineEdit *password, QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("passwordHint"));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        m_length = new HintRow(QStringLiteral("At least 8 characters"), scheme, this);
        m_length->setObjectName(QStringLiteral("hintLength"));
        m_upper = new HintRow(QStringLiteral("One uppercase letter"), scheme, this);
        m_upper->setObjectName(QStringLiteral("hintUppercase"));
        m_digit = new HintRow(QStringLiteral("One number"), scheme, this);
        m_digit->setObjectName(QStringLiteral("hintNumber"));
        column->addWidget(m_length);
        column->addWidget(m_upper);
        column->addWidget(m_digit);
        // The rows start as unmet and wait for the first textChanged, which fits a field that
        // starts empty. With the hint as context object, the connection ends when the hint is
        // destroyed, even if the password field lives on.
        connect(password, &QLineEdit::textChanged, this, [this](const QString &text) {
            const PasswordHintRules rules = PasswordHintRules::of(text);
            m_length->setMet(rules.length);
            m_upper->setMet(rules.uppercase);
            m_digit->setMet(rules.digit);
        });
    }

private:
    HintRow *m_length, *m_upper, *m_digit;
};

} // namespace

// Starts with all rules unmet and scans the text once, so an empty password meets none. "Passw0rd"
// has 8 characters, a P and a 0 and meets all three. "É1234567" meets length and digit only,
// because just the ASCII ranges A-Z and 0-9 count.
PasswordHintRules PasswordHintRules::of(const QString &password)
{
    PasswordHintRules rules;
    rules.length = password.size() >= 8;
    for (const QChar c : password) {
        // The OR keeps a rule met once a character has met it; a plain assignment would leave only
        // the result of the last character.
        rules.uppercase = rules.uppercase || (c >= u'A' && c <= u'Z');
        rules.digit = rules.digit || (c >= u'0' && c <= u'9');
    }
    return rules;
}

NewPasswordPage::NewPasswordPage(AuthPageContext context, QString identifier, QString code, QWidget *parent)
    : QWidget(parent), m_context(std::move(context)), m_identifier(std::move(identifier)), m_code(std::move(code))
{
    setObjectName(QStringLiteral("newPasswordPage"));
    const ColorScheme &s = AppTheme::current().scheme();
    const RecoveryPageFrame frame = RecoveryPageFrame::build(
        this, QStringLiteral("shield"), QStringLiteral("Create new password"),
        QStringLiteral("Your new password must be different\nfrom previously used passwords."));

    // Appends label, field and gap to the frame's column in call order, so the order of the calls
    // below is the order on screen. The obscured argument must point to a member of the page,
    // because the click handler uses it long after the constructor has returned.
    auto passwordField = [&](const QString &label, const QString &hint, const QString &name, bool *obscured) {
        frame.layout->addWidget(new AuthFieldLabel(label, s, frame.column));
        frame.layout->addSpacing(8);
        auto *field = new AuthTextField(s, hint, QStringLiteral("lock"), frame.column);
        field->lineEdit()->setObjectName(name);
        field->setObscured(true);
        auto *eye = new AuthEyeButton(s);
        eye->setObjectName(name + QStringLiteral("Eye"));
        field->setSuffix(eye);
        // Field and eye are captured by value since they are locals of this lambda. Both are set
        // from the same flag, so the icon and the masking stay in step.
        connect(eye, &QAbstractButton::clicked, this, [field, eye, obscured] {
            *obscured = !*obscured;
            field->setObscured(*obscured);
            eye->setObscured(*obscured);
        });
        frame.layout->addWidget(field);
        frame.layout->addSpacing(16);
        return field;
    };
    m_password = passwordField(QStringLiteral("New Password"), QStringLiteral("Enter new password"),
                               QStringLiteral("newPasswordInput"), &m_passwordObscured);
    m_password->setValidator([](const QString &text) { return Validators::validatePassword(text); });
    m_confirm = passwordField(QStringLiteral("Confirm Password"), QStringLiteral("Re-enter new password"),
                              QStringLiteral("confirmPasswordInput"), &m_confirmObscured);
    // Reads the first field when the check runs, not when it is installed, so it compares with the
    // current password. The comparison is exact, with spaces and case. Two empty fields match,
    // which leaves an empty password to the first field's validator.
    m_confirm->setValidator([this](const QString &text) -> std::optional<QString> {
        if (text != m_password->text())
            return QStringLiteral("Passwords do not match");
        return std::nullopt;
    });
    frame.layout->addWidget(new PasswordHint(s, m_password->lineEdit(), frame.column));
    frame.layout->addSpacing(24);
    m_reset = new AuthPrimaryButton(s, QStringLiteral("RESET PASSWORD"), frame.column);
    m_reset->setObjectName(QStringLiteral("resetPasswordButton"));
    m_reset->setDefaultFor({m_password->lineEdit(), m_confirm->lineEdit()});
    frame.layout->addWidget(m_reset);

    connect(frame.back, &QAbstractButton::clicked, this, [this] { closeAuthPage(m_context, this); });
    connect(m_context.bloc, &StateHolder::stateChanged, this, [this] { onState(); });
    refresh();
}

void NewPasswordPage::refresh()
{
    const bool loading = std::holds_alternative<AuthLoading>(m_context.bloc->state());
    // During loading the handler is removed, so the same reset cannot be posted twice.
    if (loading)
        m_reset->setState(true, nullptr);
    else
        m_reset->setState(false, [this] { onReset(); });
}

void NewPasswordPage::onReset()
{
    // Both results are stored before they are tested. Joining the calls with && would skip the
    // check of the second field whenever the first one fails.
    const bool passwordOk = m_password->validate();
    const bool confirmOk = m_confirm->validate();
    if (!passwordOk || !confirmOk)
        return;
    m_context.bloc->add(AuthResetPasswordRequested{m_identifier, m_code, m_password->text()});
}

void NewPasswordPage::onState()
{
    // The button follows the bloc even when the page is off the stack; messages and navigation
    // below are only for a page still on it.
    refresh();
    if (!isOnStack(m_context, this))
        return;
    const AuthState &state = m_context.bloc->state();
    if (std::holds_alternative<AuthPasswordResetSuccess>(state)) {
        AppMessage::success(this, QStringLiteral("Password reset successfully. Please sign in."));
        // The old routes are removed instead of being covered, so this page with its used code
        // does not stay below the new login page.
        detachRoute(m_context.navigator->pushAndRemoveUntil(QStringLiteral("/login"), {}));
    } else if (const auto *failure = std::get_if<AuthFailure>(&state)) {
        AppMessage::error(this, failure->message);
    }
}

} // namespace zv
