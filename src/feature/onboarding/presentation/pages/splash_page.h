#pragma once

#include "core/utils/job.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace zv {

class AuthBloc;
class Navigator;
class NotificationService;
class PermissionCubit;

// What the splash works with: the application's root state holders, the navigator it lives
// on and, when there is one, the notification service it asks for the desktop permission.
struct SplashPageContext {
    AuthBloc *authBloc = nullptr;
    PermissionCubit *permissionCubit = nullptr;
    Navigator *navigator = nullptr;
    NotificationService *notifications = nullptr;
};

struct SplashPageSettings {
    // Starts a one-shot timer that fires `fire` after `delayMs` unless `owner` is gone first.
    using TimerStarter = std::function<void(QObject *owner, int delayMs, std::function<void()> fire)>;

    int minDisplayTimeMs = 900;
    QString authenticatedRoute = QStringLiteral("/seller");
    QString unauthenticatedRoute = QStringLiteral("/login");
    QString onboardingRoute = QStringLiteral("/onboarding");
    // Empty: a QTimer owned by the page.
    TimerStarter startTimer;
};

// The first page of the main window: shows the product mark while the restored session is
// checked, stays at least the minimum display time, then replaces itself exactly once with
// the seller page (signed in, once the permission set has settled), the onboarding (not seen
// yet) or the sign-in page.
class SplashPage final : public QWidget {
    Q_OBJECT
public:
    explicit SplashPage(SplashPageContext context, SplashPageSettings settings = {}, QWidget *parent = nullptr);
    ~SplashPage() override;

    bool hasNavigated() const { return m_navigated; }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    Job<> readOnboardingFlag();
    void onMinElapsed();
    void onAuthState();
    void tryNavigate();
    void retry();
    void replaceWith(const QString &route);
    void updateErrorArea();

    SplashPageContext m_context;
    SplashPageSettings m_settings;
    bool m_minElapsed = false;
    std::optional<bool> m_showOnboarding;
    bool m_navigated = false;
    bool m_shownOnce = false;

    QWidget *m_column = nullptr;
    QWidget *m_errorCard = nullptr;
    QLabel *m_errorMessage = nullptr;
};

} // namespace zv
