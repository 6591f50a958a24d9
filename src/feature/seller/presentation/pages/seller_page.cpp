/*
 * Hosts the signed-in seller's shell and fits it to the window: a rail beside a nested navigator
 * on wide windows, otherwise a scrolling home whose pages open on the outer navigator. The
 * selected index and the nested stack are kept in step both ways: onSelection moves the stack
 * after a choice, and followStack moves the index after the stack changed. The m_followingStack
 * flag stops the one from setting off the other. Layouts are built when first needed, and the
 * unread count, selection and landing entry live in the page so that they survive a layout change.
 */
#include "feature/seller/presentation/pages/seller_page.h"

#include "core/di/service_locator.h"
#include "core/routing/app_router.h"
#include "core/routing/navigator.h"
#include "core/routing/page_cover_event.h"
#include "core/services/auth_service.h"
#include "core/services/pos_shift_entity.h"
#include "core/services/notification_service.h"
#include "core/theme/app_theme.h"
#include "core/utils/async.h"
#include "feature/app_config/data/services/app_update_service.h"
#include "feature/app_config/presentation/widgets/update_prompt_dialog.h"
#include "core/session/auth_response.h"
#include "core/session/user.h"
#include "feature/auth/presentation/bloc/auth_bloc.h"
#include "feature/notification/presentation/cubit/notification_badge_cubit.h"
#include "shared/bloc/permission_cubit.h"
#include "feature/seller/presentation/cubit/seller_navigation_cubit.h"
#include "feature/seller/presentation/pages/language_settings_page.h"
#include "core/routing/seller_routes.h"
#include "feature/seller/presentation/widgets/language_sheet.h"
#include "feature/seller/presentation/widgets/logout_dialog.h"
#include "feature/seller/presentation/widgets/seller_home_content.h"
#include "feature/seller/presentation/widgets/seller_rail.h"
#include "feature/seller/presentation/widgets/shop_app_bar.h"
#include "shared/widgets/plain_label.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace zv {

namespace {

const QString kTag = QStringLiteral("[SellerPage]");
const QString kHome = QStringLiteral("/");

// What a route shows while no feature has registered a page for it, nor for the overview.
QWidget *routePlaceholder(const QString &routeName)
{
    auto *label = plainLabel(QStringLiteral("ZV Inventory"));
    label->setAlignment(Qt::AlignCenter);
    label->setObjectName(QStringLiteral("sellerRoutePlaceholder"));
    label->setProperty("route", routeName);
    return label;
}

// A feature page of the shell for `navigator`: its own, else the overview, else the placeholder.
QWidget *buildShellPage(const QString &routeName, Navigator *navigator)
{
    // An empty name means the overview.
    const QString name = routeName.isEmpty() ? kHome : routeName;
    if (QWidget *page = SellerRoutes::shared().build(name, navigator))
        return page;
    // The overview is tried as a substitute only for another name; for the overview itself this
    // would repeat the lookup that just failed.
    if (name != kHome) {
        qInfo().noquote() << kTag << "no page for" << name << "-> the overview";
        if (QWidget *page = SellerRoutes::shared().build(kHome, navigator))
            return page;
    }
    return routePlaceholder(name);
}

} // namespace

// Only the width picks the layout, and the numbers are the main and secondary column counts. 950
// by 700 is desktop, 949 by 700 is a tablet with 4 and 6 columns, and 700 by 900 a tablet with 3
// and 4. A square tablet window counts as upright.
SellerLayoutChoice sellerLayoutFor(QSize windowSize)
{
    if (windowSize.width() >= 950)
        return {SellerLayout::desktop, 4, 6};
    if (windowSize.width() >= 600) {
        if (windowSize.width() > windowSize.height())
            return {SellerLayout::tablet, 4, 6};
        return {SellerLayout::tablet, 3, 4};
    }
    return {SellerLayout::mobile, 2, 4};
}

SellerPage::SellerPage(SellerPageContext context, QWidget *parent)
    : QWidget(parent), m_context(std::move(context)), m_navigation(std::make_unique<SellerNavigationCubit>()),
      m_layouts(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("sellerPage"));
    // Later methods use the auth service without testing it, so it is filled in here when the
    // context brings none.
    if (!m_context.auth)
        m_context.auth = AuthService::shared();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_layouts);
    // No layout is built yet, because the window's size counts and the page may not be in its
    // window before it is shown.
    connect(m_navigation.get(), &StateHolder::stateChanged, this, &SellerPage::onSelection);
    if (m_context.permissions)
        connect(m_context.permissions, &StateHolder::stateChanged, this, &SellerPage::land);
    followUnreadBadge();
}

void SellerPage::followUnreadBadge()
{
    // The process-wide badge holder outlives this page; each new page polls it again.
    if (!sl().isRegistered<NotificationBadgeCubit>())
        return;
    m_badge = sl().get<NotificationBadgeCubit>();
    // The total is limited to 0 to 1,000,000 before it is narrowed to int, so a negative count
    // shows as 0 and a huge one cannot overflow.
    auto show = [this] { setUnreadCount(int(std::clamp<qint64>(m_badge->state().total, 0, 1000000))); };
    connect(m_badge.get(), &StateHolder::stateChanged, this, show);
    // The signal reports only later changes, so the count already held is shown by hand.
    show();
    m_badge->startPolling();
}

// The page stops filtering its window, which can outlive it, and closes the selection holder it
// owns.
SellerPage::~SellerPage()
{
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
    m_navigation->close();
}

void SellerPage::setUnreadCount(int count)
{
    // Kept even when neither bar exists, since buildDesktop and showHome start their bars from it.
    m_unread = count;
    if (m_rail)
        m_rail->setUnreadCount(count);
    if (m_appBar)
        m_appBar->setUnreadCount(count);
}

bool SellerPage::holds(const char *resource, const char *action) const
{
    return m_context.permissions
        && m_context.permissions->hasPermission(QString::fromLatin1(resource), QString::fromLatin1(action));
}

// Gathers the account's facts from the session and leaves the decision to sellerEntryOpens.
// Without a session or user, the account counts as having no store and as no administrator.
bool SellerPage::entryOpens(int index) const
{
    const auto &session = m_context.auth->authResponse();
    // A store id of blanks only counts as no store.
    const bool hasStore =
        session && session->user && session->user->storeId && !session->user->storeId->trimmed().isEmpty();
    const bool administrator = session && session->user && session->user->userType == UserType::admin;
    QPointer<PermissionCubit> permissions = m_context.permissions;
    return sellerEntryOpens(index, [permissions](const QString &resource, const QString &action) {
        return permissions && permissions->hasPermission(resource, action);
    }, hasStore, administrator);
}

// sellerRouteForIndex knows no route for 0, so the overview is added here.
QString SellerPage::routeOfEntry(int index) const
{
    return index == 0 ? kHome : sellerRouteForIndex(index);
}

bool SellerPage::chooseLanding()
{
    // Once, when the set first arrives: later reloads leave the user where they are.
    if (m_landed || !m_context.permissions || !std::holds_alternative<PermissionLoaded>(m_context.permissions->state()))
        return false;
    // True is returned only by the one call that makes the choice. The result stays in m_landing,
    // where a desktop layout built later finds it.
    m_landed = true;
    const auto &session = m_context.auth->authResponse();
    const bool hasStore =
        session && session->user && session->user->storeId && !session->user->storeId->trimmed().isEmpty();
    const bool administrator = session && session->user && session->user->userType == UserType::admin;
    QPointer<PermissionCubit> permissions = m_context.permissions;
    m_landing = sellerLandingIndex([permissions](const QString &resource, const QString &action) {
        return permissions && permissions->hasPermission(resource, action);
    }, hasStore, administrator);
    return true;
}

// chooseLanding is tested first so that the choice is recorded even while no desktop layout
// exists; the other conditions only decide whether to move now.
void SellerPage::land()
{
    // Only while the account is still on the first page it was shown, which it may not open.
    if (!chooseLanding() || m_landing == 0 || !m_nested || m_nested->depth() != 1
        || m_nested->currentRoute().name != kHome)
        return;
    // The condition never holds, so no earlier page is kept and the landing page becomes the
    // bottom of the stack.
    m_nested->pushAndRemoveUntil(routeOfEntry(m_landing), [](const RouteSettings &) { return false; });
    followStack();
}

void SellerPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    QWidget *host = window();
    // The page can be shown again inside another window, so the filter moves along with it. When
    // the page is itself the window, resizeEvent already covers it.
    if (host != m_watchedWindow) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = host;
        if (host != this)
            host->installEventFilter(this);
    }
    applyLayout();
    // Show events repeat, for instance after a page on top is closed, but the start-up actions are
    // scheduled once per page.
    if (!m_startUpScheduled) {
        m_startUpScheduled = true;
        // After the first frame has been drawn.
        QTimer::singleShot(0, this, [this] { runStartUpActions(); });
    }
}

void SellerPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A hidden page is left alone, as showEvent applies the layout when it appears.
    if (isVisible())
        applyLayout();
}

// The layout depends on the window rather than on this page, so the window's resizes are watched
// too. The event is passed on, and the window still handles it.
bool SellerPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watchedWindow && event->type() == QEvent::Resize && isVisible())
        applyLayout();
    return QWidget::eventFilter(watched, event);
}

void SellerPage::applyLayout()
{
    const SellerLayoutChoice choice = sellerLayoutFor(window()->size());
    // Most resizes end here: going from 1200 to 1300 wide gives the same choice, and the open
    // pages are left untouched. The m_laidOut flag lets the first call through whatever m_choice
    // starts with.
    if (m_laidOut && choice == m_choice)
        return;
    m_laidOut = true;
    m_choice = choice;
    if (choice.layout == SellerLayout::desktop) {
        if (!m_desktop)
            buildDesktop();
        m_layouts->setCurrentWidget(m_desktop);
        m_desktop->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Does nothing when no desktop layout exists. A tablet turned on its side also gets here,
    // since its column counts differ, and showHome then applies them.
    dropDesktop();
    showHome();
}

void SellerPage::buildDesktop()
{
    m_desktop = new QWidget;
    m_desktop->setObjectName(QStringLiteral("sellerDesktopLayout"));
    // The layout takes the keyboard focus, so that the shortcuts work without a click.
    m_desktop->setFocusPolicy(Qt::StrongFocus);
    auto *row = new QHBoxLayout(m_desktop);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    SellerRail::Actions actions;
    actions.select = [this](int index) { select(index); };
    // The coroutines run on their own; the rail does not wait for them or learn their outcome.
    actions.pointOfSale = [this](QWidget *context) { (void)handlePosNavigation(context); };
    actions.language = [this](QWidget *context) { openLanguageSheet(context); };
    actions.logout = [this](QWidget *context) { (void)confirmLogout(context); };
    m_rail = new SellerRail(m_context.permissions, m_context.auth, std::move(actions), m_desktop);
    // A new rail starts from the index and count the page has kept, as both can be older than this
    // layout.
    m_rail->setSelectedIndex(m_navigation->state());
    m_rail->setUnreadCount(m_unread);
    row->addWidget(m_rail);

    auto *stack = new QStackedWidget(m_desktop);
    stack->setObjectName(QStringLiteral("sellerNestedStack"));
    row->addWidget(stack, 1);
    m_nested = new Navigator(
        stack,
        [this](const RouteSettings &settings) -> QWidget * {
            const QString name = settings.name.isEmpty() ? kHome : settings.name;
            // m_nested is read when a page is built, so it must be assigned before the first push
            // below.
            QWidget *page = SellerRoutes::shared().build(name, m_nested, settings.arguments);
            // Only the overview gets a placeholder here. For another unregistered route the
            // navigator receives null.
            if (!page && name == kHome)
                page = routePlaceholder(kHome);
            return page;
        },
        kHome, m_desktop);
    // Connected before the first push, so that the index can already follow the landing page.
    connect(m_nested, &Navigator::routeChanged, this, &SellerPage::followStack);
    // The first page is the landing entry's, once the permission set tells which it is.
    chooseLanding();
    m_nested->push(routeOfEntry(m_landing));

    // Each needs exactly its modifiers, and only with the pair that shows the same rail entry.
    struct ShortcutSpec {
        QKeyCombination keys;
        // The rail entry to select, checked with entryOpens in addition to the permission pair
        // beside it.
        int index;
        const char *resource;
        const char *action;
    };
    const ShortcutSpec shortcuts[] = {
        {QKeyCombination(Qt::ControlModifier, Qt::Key_P), 2, "product", "view"},
        {QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_P), 1, "sale", "create"},
        {QKeyCombination(Qt::ControlModifier, Qt::Key_O), 3, "order", "view"},
        {QKeyCombination(Qt::ControlModifier, Qt::Key_S), 8, "store", "update"},
    };
    for (const ShortcutSpec &spec : shortcuts) {
        // The desktop layout is the parent, so the shortcuts go with it and do not act in the
        // smaller layouts.
        auto *shortcut = new QShortcut(QKeySequence(spec.keys), m_desktop);
        // The handler needs its own copy, because the table is a local array that is gone when
        // this method returns.
        const ShortcutSpec copy = spec;
        connect(shortcut, &QShortcut::activated, this, [this, copy] {
            if (holds(copy.resource, copy.action) && entryOpens(copy.index))
                m_navigation->select(copy.index);
        });
    }
    m_layouts->addWidget(m_desktop);
}

void SellerPage::dropDesktop()
{
    if (!m_desktop)
        return;
    // Leaving the desktop discards its pages; coming back starts again at the overview.
    QWidget *desktop = m_desktop;
    // The pointers are cleared first, so that code running during the removal sees no desktop. The
    // rail and the nested navigator belong to this widget and go with it.
    m_desktop = nullptr;
    m_rail = nullptr;
    m_nested = nullptr;
    m_layouts->removeWidget(desktop);
    desktop->hide();
    // Deletion waits for the event loop, since this can run inside an event of the window being
    // resized.
    desktop->deleteLater();
}

// The home is built once and kept, even while the desktop shows; margins and column counts are set
// on each call, because they depend on the current choice.
void SellerPage::showHome()
{
    if (!m_home) {
        m_home = new QWidget;
        m_home->setObjectName(QStringLiteral("sellerHomeLayout"));
        auto *column = new QVBoxLayout(m_home);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        m_appBar = new ShopAppBar(m_context.permissions, m_home);
        m_appBar->setUnreadCount(m_unread);
        connect(m_appBar, &ShopAppBar::languagePressed, this, [this] { openLanguageSheet(m_appBar); });
        connect(m_appBar, &ShopAppBar::notificationsPressed, this,
                [this] { openFullPage(QStringLiteral("/notifications")); });
        column->addWidget(m_appBar);

        m_homeScroll = new QScrollArea(m_home);
        m_homeScroll->setObjectName(QStringLiteral("sellerHomeScroll"));
        m_homeScroll->setFrameShape(QFrame::NoFrame);
        // The content follows the viewport's width, which is why no horizontal scroll bar is
        // needed.
        m_homeScroll->setWidgetResizable(true);
        m_homeScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        connect(m_homeScroll->verticalScrollBar(), &QScrollBar::valueChanged, m_appBar, &ShopAppBar::setScrollOffset);
        m_homeInset = new QWidget;
        m_homeInset->setObjectName(QStringLiteral("sellerHomeInset"));
        auto *inset = new QVBoxLayout(m_homeInset);
        SellerHomeActions actions;
        actions.openPointOfSale = [this](QWidget *context) { (void)handlePosNavigation(context); };
        actions.openRoute = [this](const QString &routeName) { openFullPage(routeName); };
        actions.logout = [this](QWidget *context) { (void)confirmLogout(context); };
        m_homeContent = new SellerHomeContent(std::move(actions), registryHomeSources(m_context.auth), m_homeInset);
        inset->addWidget(m_homeContent);
        // Takes up spare height, so short content stays at the top.
        inset->addStretch(1);
        m_homeScroll->setWidget(m_homeInset);
        column->addWidget(m_homeScroll, 1);
        m_layouts->addWidget(m_home);
    }
    // Tablets get 24 pixels on each side, the mobile layout 16.
    const int margin = m_choice.layout == SellerLayout::tablet ? 24 : 16;
    m_homeInset->layout()->setContentsMargins(margin, margin, margin, margin);
    m_homeContent->setColumnCounts(m_choice.mainColumns, m_choice.secondaryColumns);
    m_layouts->setCurrentWidget(m_home);
}

void SellerPage::select(int index)
{
    // The selling screen needs a usable shift first, so its entry goes through that check, which
    // selects the entry itself on success.
    if (index == 1) {
        (void)handlePosNavigation(m_rail);
        return;
    }
    selectEntry(index);
}

void SellerPage::selectEntry(int index)
{
    // A different entry, or no desktop at all, needs only the holder; with a desktop, onSelection
    // then moves the stack.
    if (!m_nested || index != m_navigation->state()) {
        m_navigation->select(index);
        return;
    }
    // The holder announces no repeat; the pages pushed over the entry's own page go.
    const QString route = index == 0 ? m_nested->routes().first().name : sellerRouteForIndex(index);
    const QList<RouteSettings> open = m_nested->routes();
    const bool stacked = std::any_of(open.cbegin(), open.cend(),
                                     [&route](const RouteSettings &settings) { return settings.name == route; });
    if (stacked) {
        m_nested->popUntil([route](const RouteSettings &settings) { return settings.name == route; });
        // A page that asks before it goes may have kept the stack: the entry follows what shows.
        followStack();
    } else {
        // The entry's page is not in the stack although its index is selected, so it is opened as
        // for a new choice.
        onSelection();
    }
}

void SellerPage::followStack()
{
    if (!m_nested)
        return;
    // A back arrow, Esc or a link moved the stack: the entry follows it, and nothing is pushed.
    const QList<RouteSettings> open = m_nested->routes();
    int index = 0;
    // Searches from the top down and stops at the first page that has an entry: with "/",
    // "/orders" and a page without an entry on top, the index is 3. No match at all gives 0. The
    // inner loop ends at the first index without a route.
    for (auto it = open.crbegin(); it != open.crend() && index == 0; ++it)
        for (int i = 1; !sellerRouteForIndex(i).isEmpty(); ++i)
            if (sellerRouteForIndex(i) == it->name) {
                index = i;
                break;
            }
    if (index == m_navigation->state())
        return;
    // The selection signal reaches onSelection during this call; the flag lets it update the rail
    // but keeps it from moving the stack again.
    m_followingStack = true;
    m_navigation->select(index);
    m_followingStack = false;
}

void SellerPage::onSelection()
{
    const int index = m_navigation->state();
    // The rail is updated before the early return, so it also follows changes that came from the
    // stack.
    if (m_rail)
        m_rail->setSelectedIndex(index);
    if (!m_nested || m_followingStack)
        return;
    // Never true, so popping goes all the way down to the first page.
    const auto toFirst = [](const RouteSettings &) { return false; };
    if (index == 0) {
        m_nested->popUntil(toFirst);
        // A page may refuse to go, and the bottom page may be a landing page other than the
        // overview; in both cases the index is set back to the entry that really shows.
        followStack();
        return;
    }
    const QString route = sellerRouteForIndex(index);
    if (route.isEmpty())
        return;
    // The landing page lies at the bottom of the stack: choosing its entry goes back to it.
    if (m_nested->routes().first().name == route) {
        m_nested->popUntil(toFirst);
        followStack();
        return;
    }
    // The rail is outside the page it covers, which may let go of its view before the chosen
    // page is built in the memory it frees.
    if (QWidget *covered = m_nested->currentPage(); covered && m_nested->depth() == 1) {
        PageCoverEvent cover;
        QCoreApplication::sendEvent(covered, &cover);
    }
    // Not awaited: nothing comes back from a feature page. The overview under the pages goes
    // from covered to covered, and so starts no loads on the way.
    Navigator *nested = m_nested;
    // Removal stops when one page is left, whatever its route. With "/" and "/orders" open,
    // choosing products gives "/" and "/products".
    nested->pushAndRemoveUntil(route, [nested](const RouteSettings &) { return nested->depth() == 1; });
    followStack();
}

void SellerPage::openFullPage(const QString &routeName)
{
    Navigator *navigator = m_context.navigator;
    if (!navigator)
        return;
    // The settings keep the requested name, even when the overview or the placeholder stands in
    // for the page.
    navigator->pushPage(buildShellPage(routeName, navigator), RouteSettings{routeName, {}});
}

// Opens the selling screen once the session holds a usable shift, asking for one through the sheet
// if needed. The page can be destroyed while the sheet is open, so what is needed afterwards is
// held in locals.
Job<> SellerPage::handlePosNavigation(QWidget *context)
{
    QPointer<QWidget> origin(context);
    // A shared copy keeps the service alive across the wait, independently of this page.
    const std::shared_ptr<AuthService> auth = m_context.auth;
    const auto &session = auth->authResponse();
    if (!session || !session->user)
        co_return;
    const QString userId = session->user->id;
    const auto &kept = auth->posShift();
    // A kept shift counts only for the cashier it belongs to, so another user's shift leads to the
    // sheet.
    const bool usable = isUsablePosShift(kept) && kept->cashierId == userId;
    if (!usable) {
        const SellerPageContext::ShiftSheet sheet = m_context.shiftSheet;
        if (!sheet)
            co_return;
        std::optional<PosShiftEntity> chosen;
        try {
            chosen = co_await sheet(context, userId);
        } catch (const JobAbandoned &) {
            // The sheet went with the widget it was opened from.
            co_return;
        }
        // The members may be used again only if the widget that asked is still there and visible.
        if (!origin || !origin->isVisible())
            co_return;
        if (isUsablePosShift(chosen)) {
            auth->setPosShift(*chosen);
        } else if (!isUsablePosShift(auth->posShift())) {
            // Whichever cashier's shift the sheet left in the session will do.
            co_return;
        }
    }
    co_await openPosScreen(origin);
}

Job<> SellerPage::openPosScreen(QWidget *context)
{
    Q_UNUSED(context);
    // Measured again, because the window may have been resized while the sheet was open.
    if (sellerLayoutFor(window()->size()).layout == SellerLayout::desktop) {
        // This must not be select, which would send index 1 back to the shift check that led here.
        selectEntry(1);
        co_return;
    }
    Navigator *navigator = m_context.navigator;
    if (!navigator)
        co_return;
    const QString pos = QStringLiteral("/pos");
    co_await navigator->pushPage(buildShellPage(pos, navigator), RouteSettings{pos, {}});
}

Job<> SellerPage::confirmLogout(QWidget *context)
{
    // Without a context, the page itself carries the dialog.
    QPointer<QWidget> origin(context ? context : this);
    std::optional<bool> answer;
    try {
        answer = co_await LogoutDialog::ask(origin);
    } catch (const JobAbandoned &) {
        // The dialog went with the widget it was opened from.
        co_return;
    }
    if (!origin || !origin->isVisible())
        co_return;
    // A dialog closed without an answer counts as a no.
    if (!answer || !*answer)
        co_return;
    // Unsaved input on an open page is asked about first; once discarded, the sign-out goes on.
    // The question is a nested page's, which goes with this page, so its answer finds it here.
    if (Navigator::mayLeave(this, [this] { signOut(); }))
        signOut();
}

// The sign-out request goes first, since clearing the stack can take this page with it.
void SellerPage::signOut()
{
    if (m_context.authBloc)
        m_context.authBloc->add(AuthLogoutRequested{});
    // Without waiting for the sign-out; nothing is left to go back to.
    if (Navigator *navigator = m_context.navigator)
        navigator->pushAndRemoveUntil(QStringLiteral("/login"), [](const RouteSettings &) { return false; });
}

void SellerPage::openLanguageSheet(QWidget *context)
{
    LanguageSheet::showFor(context ? context : this);
}

void SellerPage::runStartUpActions()
{
    // The timer may fire after the page was hidden again; then neither the permission prompt nor
    // the update check runs.
    if (!isVisible())
        return;
    // A prompt given in the context replaces the notification service.
    if (m_context.promptForPermission) {
        m_context.promptForPermission();
    } else {
        // A failure here is only logged, so that the update check below still runs.
        try {
            detach(sl().get<NotificationService>()->promptForPermissionAfterMount(), kTag);
        } catch (const std::exception &e) {
            qWarning().noquote() << kTag << "no notification service:" << QString::fromUtf8(e.what());
        }
    }
    checkForUpdate();
}

void SellerPage::checkForUpdate()
{
    if (!sl().isRegistered<AppUpdateService>())
        return;
    // The answer may come after the seller page has gone (a sign-out, say): then nothing shows.
    auto run = [](QPointer<SellerPage> page, std::shared_ptr<AppUpdateService> service) -> Job<> {
        // The page and the service are parameters rather than captures: parameters are copied into
        // the coroutine, while captures would be lost with the lambda when checkForUpdate returns.
        const UpdateCheckResult result = co_await service->checkForSellerUpdate();
        if (result.decision == UpdateDecision::none || !page->isVisible())
            co_return;
        co_await UpdatePromptDialog::show(page, result, service);
    };
    (void)run(this, sl().get<AppUpdateService>());
}

// The context function is called each time a page is built, so a page gets the values of that
// moment. An empty function gives the seller page a default context and the language page no
// navigator.
void registerSellerPages(std::function<SellerPageContext()> context)
{
    AppRouter::shared().registerPage(AppPage::seller, [context](const QVariant &) -> QWidget * {
        return new SellerPage(context ? context() : SellerPageContext{});
    });
    AppRouter::shared().registerPage(AppPage::languageSettings, [context](const QVariant &) -> QWidget * {
        return new LanguageSettingsPage(context ? context().navigator : nullptr);
    });
}

} // namespace zv
