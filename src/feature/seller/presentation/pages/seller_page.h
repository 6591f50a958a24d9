#pragma once

#include "core/services/pos_shift_entity.h"
#include "core/utils/job.h"

#include <QPointer>
#include <QSize>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QScrollArea;
class QStackedWidget;

namespace zv {

class AuthBloc;
class AuthService;
class Navigator;
class NotificationBadgeCubit;
class PermissionCubit;
class SellerHomeContent;
class SellerNavigationCubit;
class SellerRail;
class ShopAppBar;

enum class SellerLayout { desktop, tablet, mobile };

// The layout of the seller page for a window size, and the home grids' column counts.
struct SellerLayoutChoice {
    SellerLayout layout;
    int mainColumns;
    int secondaryColumns;
    bool operator==(const SellerLayoutChoice &) const = default;
};
// 950 wide or more: desktop; 600 or more: tablet (landscape when wider than high); else mobile.
SellerLayoutChoice sellerLayoutFor(QSize windowSize);

// What the seller page works with; the session's and the registry's by default.
struct SellerPageContext {
    using ShiftSheet = std::function<Job<std::optional<PosShiftEntity>>(QWidget *context, QString cashierId)>;

    Navigator *navigator = nullptr; // the application's
    AuthBloc *authBloc = nullptr;
    PermissionCubit *permissions = nullptr;
    std::shared_ptr<AuthService> auth;  // AuthService::shared() when empty
    ShiftSheet shiftSheet;              // the terminal and shift sheet; without one the entry gives up
    std::function<void()> promptForPermission; // the notification service's prompt when empty
};

// The "/seller" page. The desktop layout shows the rail beside a navigator of its own, whose
// routes are SellerRoutes' pages; the tablet and mobile layouts show the app bar over the home
// content, whose cards open the same pages as full pages on the application's navigator.
class SellerPage final : public QWidget {
    Q_OBJECT
public:
    explicit SellerPage(SellerPageContext context, QWidget *parent = nullptr);
    ~SellerPage() override;

    // The total unread count, for the rail's and the app bar's badges.
    void setUnreadCount(int count);

    SellerLayoutChoice layoutChoice() const { return m_choice; }
    SellerNavigationCubit *navigation() const { return m_navigation.get(); }
    // The desktop layout's navigator; null in the other layouts.
    Navigator *nestedNavigator() const { return m_nested; }

    // The point-of-sale entry: makes sure the cashier has an open shift, then opens the selling
    // screen. Completes when it has opened (and, outside the desktop, closed) or gave up.
    Job<> handlePosNavigation(QWidget *context);
    // The logout confirmation, then the sign-out and "/login" alone on the stack.
    Job<> confirmLogout(QWidget *context);
    void signOut();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyLayout();
    void buildDesktop();
    void dropDesktop();
    void showHome();
    void select(int index);
    // The rail's press on an entry: a press on the selected one shows its page again.
    void selectEntry(int index);
    void onSelection();
    // The rail shows the entry whose page is the nearest under the top of the nested stack.
    void followStack();
    void openFullPage(const QString &routeName);
    Job<> openPosScreen(QWidget *context);
    void openLanguageSheet(QWidget *context);
    void runStartUpActions();
    // Room for the update check after the first frame; it does nothing yet.
    void checkForUpdate();
    void followUnreadBadge();
    bool holds(const char *resource, const char *action) const;
    // Whether the account may open the entry's page (its pair, and a store for store data).
    bool entryOpens(int index) const;
    QString routeOfEntry(int index) const;
    // Picks the landing entry once the permission set has first loaded; false before that
    // and after the choice was made.
    bool chooseLanding();
    // Moves an account that may not open the overview to its landing entry when the set
    // arrives after the first page was shown.
    void land();

    SellerPageContext m_context;
    std::unique_ptr<SellerNavigationCubit> m_navigation;
    std::shared_ptr<NotificationBadgeCubit> m_badge;
    SellerLayoutChoice m_choice{SellerLayout::mobile, 2, 4};
    bool m_laidOut = false;
    bool m_startUpScheduled = false;
    bool m_followingStack = false;
    bool m_landed = false;
    int m_landing = 0; // the entry at the bottom of the nested stack
    int m_unread = 0;
    QPointer<QWidget> m_watchedWindow;

    QStackedWidget *m_layouts;
    QWidget *m_desktop = nullptr;
    SellerRail *m_rail = nullptr;
    Navigator *m_nested = nullptr;
    QWidget *m_home = nullptr;
    ShopAppBar *m_appBar = nullptr;
    QScrollArea *m_homeScroll = nullptr;
    QWidget *m_homeInset = nullptr;
    SellerHomeContent *m_homeContent = nullptr;
};

// Makes "/seller" and "/language" lead to their pages.
void registerSellerPages(std::function<SellerPageContext()> context);

} // namespace zv
