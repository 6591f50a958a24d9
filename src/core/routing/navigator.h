#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class QStackedWidget;
class QWidget;

namespace zv {

struct RouteSettings {
    QString name;
    QVariant arguments;
};

// Builds the page of a route, or returns nullptr for a route it does not know.
using RouteFactory = std::function<QWidget *(const RouteSettings &)>;

// Asked before a back request takes a page off: true lets it go; false keeps the page (the
// guard may then ask the user and pop the page itself).
using BackGuard = std::function<bool()>;

class RouteCompleter;

// The main window's page stack. Pages are pushed by route name with arguments; a pushed
// page's result is what it is popped with, and the pusher can await it. A route the
// factory does not know shows the fallback route's page instead.
class Navigator final : public QObject {
    Q_OBJECT
public:
    Navigator(QStackedWidget *host, RouteFactory onGenerateRoute, QString fallbackRoute,
              QObject *parent = nullptr);
    ~Navigator() override;

    // Pushes the page of `name`; completes with the result it is popped with (an invalid
    // QVariant when popped without one or removed from the stack).
    QCoro::Task<QVariant> push(const QString &name, const QVariant &arguments = {});
    // Pushes a page built by the caller (for pages that are not named routes).
    QCoro::Task<QVariant> pushPage(QWidget *page, const RouteSettings &settings);
    // Replaces the top page; the replaced page completes with `result`.
    QCoro::Task<QVariant> pushReplacement(const QString &name, const QVariant &arguments = {},
                                          const QVariant &result = {});
    // Pushes `name` after removing every page above the newest one matching `keep`
    // (all pages when none matches).
    QCoro::Task<QVariant> pushAndRemoveUntil(const QString &name,
                                             const std::function<bool(const RouteSettings &)> &keep,
                                             const QVariant &arguments = {});

    bool canPop() const { return m_entries.size() > 1; }
    // Pops the top page with a result. Does nothing on the last page.
    bool pop(const QVariant &result = {});
    // Pops until the top page matches `predicate` (or only one page is left).
    void popUntil(const std::function<bool(const RouteSettings &)> &predicate);
    // Removes a page anywhere in the stack (a page closing itself, say).
    void removePage(QWidget *page, const QVariant &result = {});

    // Back buttons and Esc consult the guard of the page they would take off, or else its leave
    // guard (which takes the page off once its user agrees); pop() and removePage() do not, so
    // a guard can still close its own page. An empty guard removes it.
    void setBackGuard(QWidget *page, BackGuard guard);
    bool backAllowed(const QWidget *page) const;

    int depth() const { return static_cast<int>(m_entries.size()); }
    QWidget *currentPage() const;
    RouteSettings currentRoute() const;
    QList<RouteSettings> routes() const;
    bool contains(QWidget *page) const;
    // The page's place in the stack, 0 the first; -1 when it is not on it.
    int indexOf(const QWidget *page) const;
    QString fallbackRoute() const { return m_fallbackRoute; }

    // Builds a route's page without pushing it, falling back as push() does.
    QWidget *build(const RouteSettings &settings) const;

    // The innermost navigator whose stack holds `widget` or one of its ancestors; `page`
    // receives that page. Null when no navigator holds it.
    static Navigator *holding(const QWidget *widget, QWidget **page = nullptr);
    // The navigator holding this one's stack; null for the outermost.
    Navigator *outer() const;
    // Asks the leave guards of `page` and of the pages nested in it, as a move that removes it
    // does; a guard that asks its user calls `proceed` once they agree.
    static bool mayLeave(QWidget *page, const std::function<void()> &proceed);

Q_SIGNALS:
    void routeChanged();

private:
    struct Entry {
        RouteSettings settings;
        QPointer<QWidget> page;
        std::shared_ptr<RouteCompleter> completer;
        BackGuard backGuard;
    };
    static bool entryMayLeave(Navigator *navigator, QWidget *page, const std::function<void()> &again);
    std::shared_ptr<RouteCompleter> add(QWidget *page, const RouteSettings &settings);
    void dropTop(const QVariant &result);
    static QCoro::Task<QVariant> awaitResult(std::shared_ptr<RouteCompleter> completer);

    QPointer<QStackedWidget> m_host;
    RouteFactory m_onGenerateRoute;
    QString m_fallbackRoute;
    QList<Entry> m_entries;
};

// Completes a pushed route; public only so that the awaiting coroutine can connect.
class RouteCompleter final : public QObject {
    Q_OBJECT
public:
    bool done = false;
    QVariant result;
Q_SIGNALS:
    void completed();
};

} // namespace zv
