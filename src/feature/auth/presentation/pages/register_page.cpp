/*
 * Registers a new store owner from four fields. The free functions validate single fields and
 * build the request without touching any widget; the page connects them to its controls. A press
 * of the button runs onRegister, which posts one event to the bloc if the checks pass. The answer
 * comes back through onState: a required code opens the verification page on top, an authenticated
 * state leads to the seller area, and a failure shows its message.
 */
#include "feature/auth/presentation/pages/register_page.h"

#include "core/routing/navigator.h"
#include "core/theme/app_theme.h"
#include "feature/auth/presentation/bloc/auth_bloc.h"
#include "feature/auth/presentation/pages/otp_verification_page.h"
#include "feature/auth/presentation/widgets/auth_page_widgets.h"
#include "feature/auth/presentation/widgets/auth_responsive.h"
#include "shared/widgets/app_message.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace zv {

namespace {

// Overrides only the listed settings; whatever is not assigned here keeps the default of
// AuthBackgroundLook.
AuthBackgroundLook registerBackgroundLook()
{
    AuthBackgroundLook look;
    look.gradientFrom = QPointF(1, 0);
    look.gradientTo = QPointF(0, 1);
    look.containerOpacity = 0.25;
    look.highestOpacity = 0.65;
    look.blobs = {{0, -30, 0, -20, 140, 0.10}, {1, 30, 1, -60, 130, 0.07}, {0.3, 0, 0.6, 0, 80, 0.06}};
    look.tertiaryLastBlob = true;
    return look;
}

} // namespace

// Trims before the test, so a name made of spaces is refused just like an empty one. An empty
// optional means the text is valid.
std::optional<QString> validateStoreName(const QString &text)
{
    if (text.trimmed().isEmpty())
        return QStringLiteral("Please enter store name");
    return std::nullopt;
}

std::optional<QString> validateRegisterEmail(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("Please enter email");
    // Static, so the pattern is compiled once and reused by later checks.
    static const QRegularExpression pattern(QStringLiteral(R"(^[^\s@]+@[^\s@]+\.[^\s@]+$)"));
    if (!pattern.match(trimmed).hasMatch())
        return QStringLiteral("Please enter valid email");
    return std::nullopt;
}

// The text is not trimmed, because spaces may belong to a password and buildRegisterRequest sends
// it unchanged. Five characters are refused, six are accepted.
std::optional<QString> validateRegisterPassword(const QString &text)
{
    if (text.isEmpty())
        return QStringLiteral("Please enter a password");
    if (text.size() < 6)
        return QStringLiteral("Password must be at least 6 characters");
    return std::nullopt;
}

RegisterRequest buildRegisterRequest(const QString &storeName, const QString &email, const QString &phone,
                                     const QString &password)
{
    RegisterRequest request;
    const QString trimmedEmail = email.trimmed();
    const QString trimmedPhone = phone.trimmed();
    const QString userName = trimmedEmail.section(u'@', 0, 0).trimmed();
    if (!userName.isEmpty())
        request.userName = userName;
    request.password = password;
    request.firstName = QStringLiteral("New");
    request.lastName = QStringLiteral("User");
    request.email = trimmedEmail;
    if (!trimmedPhone.isEmpty())
        request.phoneNumber = trimmedPhone;
    request.storeName = storeName.trimmed();
    return request;
}

RegisterPage::RegisterPage(AuthPageContext context, QWidget *parent) : QWidget(parent), m_context(std::move(context))
{
    setObjectName(QStringLiteral("registerPage"));
    const ColorScheme &s = AppTheme::current().scheme();
    QVBoxLayout *holderLayout = buildScrollingPage(this, s, registerBackgroundLook());

    auto *columnWidget = new QWidget;
    auto *column = new QVBoxLayout(columnWidget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *back = new AuthBackButton(s, columnWidget);
    column->addWidget(back, 0, Qt::AlignLeft);
    column->addSpacing(12);
    auto *title = authText(QStringLiteral("Create Account"), 28, 900, s.primary, columnWidget);
    // The label's font cannot be changed in place, so a copy is changed and set again.
    QFont titleFont = title->font();
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    title->setFont(titleFont);
    column->addWidget(title);
    column->addSpacing(4);
    column->addWidget(authText(QStringLiteral("Join ZV Inventory as a partner"), 16, 400, s.onSurfaceVariant,
                               columnWidget));
    column->addSpacing(24);

    // Adds label, field and gap at the end of the column, so the order of the calls is the order
    // on screen. The reference captures refer to locals, so it must only be used inside this
    // constructor.
    auto field = [&](const QString &label, const QString &hint, const QString &icon, const QString &name) {
        column->addWidget(new AuthFieldLabel(label, s, columnWidget));
        column->addSpacing(8);
        auto *f = new AuthTextField(s, hint, icon, columnWidget);
        f->lineEdit()->setObjectName(name);
        column->addWidget(f);
        column->addSpacing(16);
        return f;
    };
    m_storeName = field(QStringLiteral("Store Name"), QStringLiteral("Enter your store name"), QStringLiteral("store"),
                        QStringLiteral("registerStoreNameInput"));
    m_storeName->setValidator(validateStoreName);
    m_email = field(QStringLiteral("Email"), QStringLiteral("Enter your email"), QStringLiteral("mail"),
                    QStringLiteral("registerEmailInput"));
    m_email->lineEdit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_email->setValidator(validateRegisterEmail);
    m_phone = field(QStringLiteral("Phone Number"), QStringLiteral("Enter your phone number"), QStringLiteral("phone"),
                    QStringLiteral("registerPhoneInput"));
    m_phone->lineEdit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_password = field(QStringLiteral("Password"), QStringLiteral("Create a password"), QStringLiteral("lock"),
                       QStringLiteral("registerPasswordInput"));
    m_password->setObscured(true);
    m_password->setValidator(validateRegisterPassword);
    auto *eye = new AuthEyeButton(s);
    m_password->setSuffix(eye);
    // One flag drives both the field and the eye, so the icon cannot disagree with the masking.
    connect(eye, &QAbstractButton::clicked, this, [this, eye] {
        m_passwordObscured = !m_passwordObscured;
        m_password->setObscured(m_passwordObscured);
        eye->setObscured(m_passwordObscured);
    });
    column->addSpacing(8);
    m_create = new AuthPrimaryButton(s, QStringLiteral("CREATE ACCOUNT"), columnWidget, 1.5);
    m_create->setObjectName(QStringLiteral("createAccountButton"));
    // Enter moves on to the next field; in the password it creates the account.
    m_create->setDefaultFor(
        {m_storeName->lineEdit(), m_email->lineEdit(), m_phone->lineEdit(), m_password->lineEdit()});
    column->addWidget(m_create);
    column->addSpacing(18);

    auto *signInRow = new QHBoxLayout;
    signInRow->addStretch(1);
    signInRow->addWidget(authText(QStringLiteral("Already have an account? "), 14, 400, s.onSurfaceVariant,
                                  columnWidget));
    auto *signIn = new QPushButton(QStringLiteral("Sign In"), columnWidget);
    signIn->setObjectName(QStringLiteral("signInLink"));
    signIn->setCursor(Qt::PointingHandCursor);
    // Zero padding and minimum height let the button sit in the text row like a link, even if a
    // wider style sheet gives buttons more room.
    signIn->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none;"
                                         " font-weight: 700; padding: 0px; min-height: 0px; }")
                              .arg(s.primary.name()));
    signInRow->addWidget(signIn);
    signInRow->addStretch(1);
    column->addLayout(signInRow);

    holderLayout->addWidget(new AuthResponsivePanel(columnWidget));
    holderLayout->addStretch(1);

    connect(back, &QAbstractButton::clicked, this, [this] { closeAuthPage(m_context, this); });
    connect(signIn, &QPushButton::clicked, this, [this] {
        // The link does nothing during a request, so it does not close the page while the answer
        // is pending.
        if (!loading())
            closeAuthPage(m_context, this);
    });
    connect(m_context.bloc, &StateHolder::stateChanged, this, [this] { onState(); });
    // Gives the button its first handler, since stateChanged fires only for later changes.
    refresh();
}

bool RegisterPage::loading() const
{
    return std::holds_alternative<AuthLoading>(m_context.bloc->state());
}

void RegisterPage::refresh()
{
    if (loading())
        m_create->setState(true, nullptr);
    else
        m_create->setState(false, [this] { onRegister(); });
}

void RegisterPage::onRegister()
{
    bool ok = true;
    // validate stands before ok in the && so that it runs for each field; the other way round, the
    // first failure would skip the rest. The phone field is left out because it is optional and
    // has no validator.
    for (AuthTextField *f : {m_storeName, m_email, m_password})
        ok = f->validate() && ok;
    if (!ok)
        return;
    m_context.bloc->add(
        AuthRegisterRequested{buildRegisterRequest(m_storeName->text(), m_email->text(), m_phone->text(),
                                                   m_password->text())});
}

void RegisterPage::onState()
{
    // Comes before the stack check, so the button also leaves its loading state when the page no
    // longer reacts to the outcome.
    refresh();
    if (!isOnStack(m_context, this))
        return;
    const AuthState &state = m_context.bloc->state();
    if (const auto *otp = std::get_if<AuthOtpRequired>(&state)) {
        // The false tells the verification page that it was not opened from login, so a required
        // profile setup is pushed as a further page. This page stays below it and keeps receiving
        // state changes.
        auto *page = new OtpVerificationPage(m_context, otp->identifier, false);
        detachRoute(m_context.navigator->pushPage(page, RouteSettings{QStringLiteral("/otp"), otp->identifier}));
    } else if (std::holds_alternative<AuthAuthenticated>(state)) {
        // Pages above close back first (profile setup, code verification).
        QTimer::singleShot(0, this, [this] {
            // The call is queued for the next pass of the event loop, and the stack may change
            // until then, so the check is repeated. Without it a page that has already been
            // removed would replace whatever is on top. If the page is destroyed first, the call
            // is dropped, because the page is the timer's context object.
            if (isOnStack(m_context, this))
                replaceTopWithSeller(m_context);
        });
    } else if (const auto *failure = std::get_if<AuthFailure>(&state)) {
        AppMessage::error(this, failure->message);
    }
}

} // namespace zv
