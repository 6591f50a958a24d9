/*
 * Shows the start-up screen and leaves it once the minimum display time is over, the onboarding
 * flag has been read and the session check has an outcome, with permissions settled too for a
 * signed-in user. These arrive in no fixed order, so each source records its part and calls
 * tryNavigate, which tests them together and opens a route at most once. The constructor connects
 * to the state holders before it starts the check, so that an early answer is not lost.
 */
#include "feature/onboarding/presentation/pages/splash_page.h"

#include "core/routing/navigator.h"
#include "core/services/notification_service.h"
#include "core/theme/app_theme.h"
#include "core/utils/async.h"
#include "feature/auth/presentation/bloc/auth_bloc.h"
#include "feature/auth/presentation/pages/auth_page_context.h"
#include "feature/onboarding/data/onboarding_service.h"
#include "shared/bloc/permission_cubit.h"
#include "shared/widgets/animated_app_icon.h"
#include "shared/widgets/arc_spinner.h"
#include "shared/widgets/cached_shadow.h"
#include "shared/widgets/plain_label.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace zv {

namespace {

const QString kSplashPageTag = QStringLiteral("[SplashPage]");
constexpr int kMarkSize = 84;

// Writes the alpha as well, which QColor::name() leaves out by default.
QString rgba(const QColor &c)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// The product mark: a rounded tile in the primary colour holding the animated icon.
class MarkTile final : public QWidget {
public:
    explicit MarkTile(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("splashMark"));
        setFixedSize(kMarkSize, kMarkSize);
        auto *icon = new AnimatedAppIcon(kMarkSize, AppIconAnimationPhase::entrance, false, this);
        icon->setObjectName(QStringLiteral("splashIcon"));
        icon->setGeometry(0, 0, kMarkSize, kMarkSize);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppTheme::current().scheme().primary);
        painter.drawRoundedRect(QRectF(rect()), 22, 22);
    }
};

// Builds the card and hands the message label back through `message`, as its text changes with
// each failure. The card owns the label, so the pointer is good only while the card lives.
QWidget *makeErrorCard(QWidget *parent, QLabel *&message, const std::function<void()> &onRetry)
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    // A theme without a container colour leaves it invalid. Background and text then switch to the
    // error pair together, so they still match.
    const QColor background = scheme.errorContainer.isValid() ? scheme.errorContainer : scheme.error;
    const QColor text = scheme.errorContainer.isValid() ? scheme.onErrorContainer : scheme.onError;
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("splashErrorCard"));
    // The rule names the card's id, since a plain QFrame rule would also draw the border around
    // the labels, which are QFrames too.
    card->setStyleSheet(QStringLiteral("QFrame#splashErrorCard{background:%1;border:1px solid %2;border-radius:12px;}"
                                       "QFrame#splashErrorCard QLabel{background:transparent;border:none;color:%3;}")
                            .arg(rgba(background), rgba(scheme.error), rgba(text)));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 14, 12, 8);
    column->setSpacing(6);
    auto *title = plainLabel(QStringLiteral("Authentication error"), card);
    title->setObjectName(QStringLiteral("splashErrorTitle"));
    title->setFont(AppTheme::current().text(TextRole::titleSmall).withWeight(700).font());
    message = plainLabel(card);
    message->setObjectName(QStringLiteral("splashErrorMessage"));
    message->setWordWrap(true);
    message->setFont(AppTheme::current().font(TextRole::bodyMedium));
    auto *retry = new QPushButton(QStringLiteral("Retry"), card);
    retry->setObjectName(QStringLiteral("splashRetry"));
    retry->setProperty("variant", QStringLiteral("text"));
    retry->setCursor(Qt::PointingHandCursor);
    // With the card as context object, the connection ends when the card is destroyed.
    QObject::connect(retry, &QPushButton::clicked, card, onRetry);
    column->addWidget(title);
    column->addWidget(message);
    column->addWidget(retry, 0, Qt::AlignRight);
    return card;
}

} // namespace

SplashPage::SplashPage(SplashPageContext context, SplashPageSettings settings, QWidget *parent)
    : QWidget(parent), m_context(context), m_settings(std::move(settings))
{
    setObjectName(QStringLiteral("splashPage"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, AppTheme::current().scheme().surface);
    setPalette(palette);

    auto *column = new QWidget(this);
    m_column = column;
    auto *content = new QVBoxLayout(column);
    content->setContentsMargins(24, 24, 24, 24);
    content->setSpacing(0);
    auto *tile = new MarkTile(column);
    new CachedShadow(tile, 6, withOpacity(AppTheme::current().scheme().primary, 0.45), 22);
    auto *name = plainLabel(QStringLiteral("ZV Inventory"), column);
    name->setObjectName(QStringLiteral("splashProductName"));
    name->setFont(AppTheme::current().text(TextRole::titleMedium).withSize(18).withWeight(800).font());
    name->setAlignment(Qt::AlignCenter);
    m_errorCard = makeErrorCard(column, m_errorMessage, [this] { retry(); });
    auto *spinner = new ArcSpinner(28, 3, 270, 1000, column);
    spinner->setObjectName(QStringLiteral("splashSpinner"));
    spinner->setFixedSize(28, 28);
    content->addWidget(tile, 0, Qt::AlignHCenter);
    content->addSpacing(16);
    content->addWidget(name);
    content->addSpacing(16);
    content->addWidget(m_errorCard);
    content->addSpacing(16);
    content->addWidget(spinner, 0, Qt::AlignHCenter);

    auto *outer = new QVBoxLayout(this);
    outer->addStretch(1);
    outer->addWidget(column, 0, Qt::AlignHCenter);
    outer->addStretch(1);

    if (m_context.authBloc)
        connect(m_context.authBloc, &StateHolder::stateChanged, this, &SplashPage::onAuthState);
    if (m_context.permissionCubit)
        connect(m_context.permissionCubit, &StateHolder::stateChanged, this, &SplashPage::tryNavigate);
    // Hides the card, or fills it if the bloc already holds a failure from before this page.
    updateErrorArea();

    // The desktop permission prompt (after the first frame) is arranged in showEvent.
    if (m_context.authBloc)
        m_context.authBloc->add(AuthSessionChecked{});
    (void)readOnboardingFlag();
    // A timer supplied through the settings may fire after the page is gone, so the callback
    // checks for itself. QTimer::singleShot drops the call once its context object is destroyed.
    QPointer<SplashPage> self(this);
    auto fire = [self] {
        if (self)
            self->onMinElapsed();
    };
    if (m_settings.startTimer)
        m_settings.startTimer(this, m_settings.minDisplayTimeMs, std::move(fire));
    else
        QTimer::singleShot(m_settings.minDisplayTimeMs, this, std::move(fire));
}

SplashPage::~SplashPage() = default;

void SplashPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The error card spans the column, which is at most 420 wide.
    m_column->setFixedWidth(std::clamp(width() - 32, 120, 420));
}

void SplashPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Qt sends a show event each time the page is shown again, but the prompt is arranged only for
    // the first.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    QPointer<NotificationService> notifications(m_context.notifications);
    // A zero timer fires once control is back in the event loop, after this show event. The
    // service is held by a QPointer because it may be gone by then.
    QTimer::singleShot(0, this, [notifications] {
        if (notifications)
            detach(notifications->promptForPermissionAfterMount(), kSplashPageTag);
    });
}

Job<> SplashPage::readOnboardingFlag()
{
    const bool show = co_await OnboardingService::shouldShow();
    // From here on the member holds a value; tryNavigate takes an empty one as not yet read.
    m_showOnboarding = show;
    tryNavigate();
}

void SplashPage::onMinElapsed()
{
    m_minElapsed = true;
    tryNavigate();
}

void SplashPage::onAuthState()
{
    updateErrorArea();
    const AuthState &state = m_context.authBloc->state();
    // Loading starts before tryNavigate is called, which then waits for the result; the cubit's
    // own state change leads back there. A signed-out result clears the permissions instead.
    if (m_context.permissionCubit) {
        if (std::holds_alternative<AuthAuthenticated>(state))
            (void)m_context.permissionCubit->load();
        else if (std::holds_alternative<AuthUnauthenticated>(state))
            m_context.permissionCubit->clear();
    }
    tryNavigate();
}

void SplashPage::updateErrorArea()
{
    const auto *failure = m_context.authBloc ? std::get_if<AuthFailure>(&m_context.authBloc->state()) : nullptr;
    if (failure)
        m_errorMessage->setText(failure->message);
    // The text of an earlier failure may stay in the label, as the card is hidden when there is
    // none.
    m_errorCard->setVisible(failure != nullptr);
}

void SplashPage::tryNavigate()
{
    // `!m_showOnboarding` asks whether the flag has been read, not what it says: a stored false
    // passes this test. Without an auth bloc the page stays where it is.
    if (m_navigated || !m_minElapsed || !m_showOnboarding || !m_context.authBloc)
        return;
    const AuthState &auth = m_context.authBloc->state();
    const bool signedIn = std::holds_alternative<AuthAuthenticated>(auth);
    // Any other state means the check is still under way. A failure counts as an outcome and leads
    // on in the same way as being signed out.
    if (!signedIn && !std::holds_alternative<AuthUnauthenticated>(auth) && !std::holds_alternative<AuthFailure>(auth))
        return;
    if (signedIn && m_context.permissionCubit) {
        const PermissionState &permissions = m_context.permissionCubit->state();
        // A failed load also lets the user through, so it does not hold them on the splash.
        if (!std::holds_alternative<PermissionLoaded>(permissions)
            && !std::holds_alternative<PermissionFailure>(permissions)) {
            // Nothing has been loaded yet, so the load is started here. Whether just started or
            // already running, the cubit's next state change calls this method again.
            if (std::holds_alternative<PermissionInitial>(permissions))
                (void)m_context.permissionCubit->load();
            return;
        }
    }
    // Set before navigating: building the next page may emit states that call back in here.
    m_navigated = true;
    // For a signed-in user the onboarding flag's value plays no part. Otherwise true opens
    // onboardingRoute and false opens unauthenticatedRoute.
    if (signedIn)
        replaceWith(m_settings.authenticatedRoute);
    else
        replaceWith(*m_showOnboarding ? m_settings.onboardingRoute : m_settings.unauthenticatedRoute);
}

// Only asks for the session check again; the outcome comes back through onAuthState, which then
// updates or hides the card.
void SplashPage::retry()
{
    if (m_context.authBloc)
        m_context.authBloc->add(AuthSessionChecked{});
}

void SplashPage::replaceWith(const QString &route)
{
    Navigator *navigator = m_context.navigator;
    if (!navigator) {
        qWarning().noquote() << kSplashPageTag << "no navigator to open" << route;
        return;
    }
    qInfo().noquote() << kSplashPageTag << "opening" << route;
    // Replacing acts on the top page, so it fits only while the splash is on top.
    if (navigator->currentPage() == this) {
        detachRoute(navigator->pushReplacement(route));
    } else {
        // Something was pushed over the splash meanwhile: the destination goes on top and the
        // splash leaves the stack all the same.
        detachRoute(navigator->push(route));
        navigator->removePage(this);
    }
}

} // namespace zv
