#include "core/routing/navigator.h"

#include "core/routing/leave_guard.h"

#include <QCoro/QCoroSignal>
#include <QDebug>
#include <QLabel>
#include <QStackedWidget>

namespace zv {

namespace {

// Every live navigator, so that a page can find the one that holds it (interface thread only).
QList<Navigator *> &liveNavigators()
{
    static QList<Navigator *> navigators;
    return navigators;
}

} // namespace

// Asks the leave guard of `page` on `navigator`, and first those of the pages of any navigator
// inside it, which go with it; once its user agrees, the page goes with the others and `again`
// makes the move.
bool Navigator::entryMayLeave(Navigator *navigator, QWidget *page, const std::function<void()> &again)
{
    if (!page)
        return true;
    const QList<Navigator *> navigators = liveNavigators();
    for (Navigator *inner : navigators) {
        if (inner == navigator || !liveNavigators().contains(inner) || !inner->m_host || !page->isAncestorOf(inner->m_host))
            continue;
        for (qsizetype i = inner->m_entries.size() - 1; i >= 0; --i)
            if (!entryMayLeave(inner, inner->m_entries[i].page, again))
                return false;
    }
    return leaveAllowed(page, [navigator = QPointer<Navigator>(navigator), onNavigator = navigator != nullptr,
                               held = QPointer<QWidget>(page), again] {
        if (!held || (onNavigator && (!navigator || !navigator->contains(held))))
            return;
        setLeaveGuard(held, {});
        if (again)
            again();
    });
}

bool Navigator::mayLeave(QWidget *page, const std::function<void()> &proceed)
{
    QWidget *entry = nullptr;
    Navigator *navigator = holding(page, &entry);
    return entryMayLeave(entry == page ? navigator : nullptr, page, proceed);
}

Navigator::Navigator(QStackedWidget *host, RouteFactory onGenerateRoute, QString fallbackRoute, QObject *parent)
    : QObject(parent), m_host(host), m_onGenerateRoute(std::move(onGenerateRoute)),
      m_fallbackRoute(std::move(fallbackRoute))
{
    liveNavigators().append(this);
}

Navigator::~Navigator()
{
    liveNavigators().removeOne(this);
    // Waiting pushers are released with no result.
    for (auto &entry : m_entries) {
        entry.completer->done = true;
        Q_EMIT entry.completer->completed();
    }
}

QWidget *Navigator::build(const RouteSettings &settings) const
{
    QWidget *page = m_onGenerateRoute ? m_onGenerateRoute(settings) : nullptr;
    if (!page && settings.name != m_fallbackRoute) {
        qInfo().noquote() << "[Navigator] unknown route" << settings.name << "-> fallback" << m_fallbackRoute;
        page = m_onGenerateRoute ? m_onGenerateRoute(RouteSettings{m_fallbackRoute, settings.arguments}) : nullptr;
    }
    if (!page) {
        auto *empty = new QLabel;
        empty->setObjectName(QStringLiteral("emptyRoutePage"));
        page = empty;
    }
    if (page->objectName().isEmpty())
        page->setObjectName(settings.name);
    return page;
}

std::shared_ptr<RouteCompleter> Navigator::add(QWidget *page, const RouteSettings &settings)
{
    auto completer = std::make_shared<RouteCompleter>();
    m_entries.append(Entry{settings, page, completer, {}});
    if (m_host->indexOf(page) < 0)
        m_host->addWidget(page);
    m_host->setCurrentWidget(page);
    Q_EMIT routeChanged();
    return completer;
}

QCoro::Task<QVariant> Navigator::awaitResult(std::shared_ptr<RouteCompleter> completer)
{
    if (!completer->done)
        co_await qCoro(completer.get(), &RouteCompleter::completed);
    co_return completer->result;
}

QCoro::Task<QVariant> Navigator::push(const QString &name, const QVariant &arguments)
{
    const RouteSettings settings{name, arguments};
    return awaitResult(add(build(settings), settings));
}

QCoro::Task<QVariant> Navigator::pushPage(QWidget *page, const RouteSettings &settings)
{
    return awaitResult(add(page, settings));
}

void Navigator::dropTop(const QVariant &result)
{
    Entry entry = m_entries.takeLast();
    if (entry.page) {
        m_host->removeWidget(entry.page);
        entry.page->deleteLater();
    }
    entry.completer->result = result;
    entry.completer->done = true;
    Q_EMIT entry.completer->completed();
}

QCoro::Task<QVariant> Navigator::pushReplacement(const QString &name, const QVariant &arguments, const QVariant &result)
{
    const RouteSettings settings{name, arguments};
    QWidget *page = build(settings);
    if (!m_entries.isEmpty())
        dropTop(result);
    return awaitResult(add(page, settings));
}

QCoro::Task<QVariant> Navigator::pushAndRemoveUntil(const QString &name,
                                                    const std::function<bool(const RouteSettings &)> &keep,
                                                    const QVariant &arguments)
{
    const RouteSettings settings{name, arguments};
    const auto again = [self = QPointer<Navigator>(this), name, keep, arguments] {
        // Not awaited: whoever moved the first time has let the result go already.
        if (self)
            (void)self->pushAndRemoveUntil(name, keep, arguments);
    };
    const auto refused = []() -> QCoro::Task<QVariant> { co_return QVariant(); };
    // The top page is asked before the new one is built, so that a page kept sees no other shown.
    const bool topGoes = !m_entries.isEmpty() && !(keep && keep(m_entries.last().settings));
    if (topGoes && !entryMayLeave(this, m_entries.last().page, again))
        return refused();
    QWidget *page = build(settings);
    // The new page shows first, so that none of the pages it replaces shows on the way out
    // (a page shown starts its loads).
    m_host->addWidget(page);
    m_host->setCurrentWidget(page);
    bool asked = topGoes;
    while (!m_entries.isEmpty() && !(keep && keep(m_entries.last().settings))) {
        if (!asked && !entryMayLeave(this, m_entries.last().page, again)) {
            // A page further down stays: the new one goes, and the stack left shows again.
            m_host->removeWidget(page);
            page->deleteLater();
            if (m_entries.last().page)
                m_host->setCurrentWidget(m_entries.last().page);
            Q_EMIT routeChanged();
            return refused();
        }
        asked = false;
        dropTop({});
    }
    return awaitResult(add(page, settings));
}

bool Navigator::pop(const QVariant &result)
{
    if (!canPop())
        return false;
    dropTop(result);
    if (!m_entries.isEmpty() && m_entries.last().page)
        m_host->setCurrentWidget(m_entries.last().page);
    Q_EMIT routeChanged();
    return true;
}

void Navigator::popUntil(const std::function<bool(const RouteSettings &)> &predicate)
{
    qsizetype kept = m_entries.size() - 1;
    while (kept > 0 && !predicate(m_entries[kept].settings))
        --kept;
    if (kept == m_entries.size() - 1)
        return;
    const auto again = [self = QPointer<Navigator>(this), predicate] {
        if (self)
            self->popUntil(predicate);
    };
    for (qsizetype i = m_entries.size() - 1; i > kept; --i)
        if (!entryMayLeave(this, m_entries[i].page, again))
            return;
    // Straight to the page that stays: the pages between never show on the way.
    if (m_entries[kept].page)
        m_host->setCurrentWidget(m_entries[kept].page);
    while (m_entries.size() > kept + 1)
        dropTop({});
    Q_EMIT routeChanged();
}

void Navigator::removePage(QWidget *page, const QVariant &result)
{
    for (qsizetype i = m_entries.size() - 1; i >= 0; --i) {
        if (m_entries[i].page != page)
            continue;
        if (i == m_entries.size() - 1) {
            pop(result);
            return;
        }
        Entry entry = m_entries.takeAt(i);
        m_host->removeWidget(page);
        page->deleteLater();
        entry.completer->result = result;
        entry.completer->done = true;
        Q_EMIT entry.completer->completed();
        Q_EMIT routeChanged();
        return;
    }
}

void Navigator::setBackGuard(QWidget *page, BackGuard guard)
{
    for (auto &entry : m_entries)
        if (page && entry.page == page)
            entry.backGuard = std::move(guard);
}

bool Navigator::backAllowed(const QWidget *page) const
{
    for (const auto &entry : m_entries) {
        if (!page || entry.page != page)
            continue;
        // Without a back guard of its own, the page's leave guard asks, as the rail's moves do:
        // Esc, the back arrow and the rail leave unsaved input the same way.
        if (!entry.backGuard) {
            auto *self = const_cast<Navigator *>(this);
            return entryMayLeave(self, entry.page, [self = QPointer<Navigator>(self), held = QPointer<QWidget>(entry.page)] {
                if (!self || !held || !self->contains(held))
                    return;
                if (held == self->currentPage())
                    self->pop();
                else
                    self->removePage(held);
            });
        }
        // A copy: the guard may pop its own page, which destroys the entry.
        const BackGuard guard = entry.backGuard;
        return guard();
    }
    return true;
}

QWidget *Navigator::currentPage() const
{
    return m_entries.isEmpty() ? nullptr : m_entries.last().page.data();
}

RouteSettings Navigator::currentRoute() const
{
    return m_entries.isEmpty() ? RouteSettings{} : m_entries.last().settings;
}

QList<RouteSettings> Navigator::routes() const
{
    QList<RouteSettings> out;
    for (const auto &entry : m_entries)
        out.append(entry.settings);
    return out;
}

Navigator *Navigator::holding(const QWidget *widget, QWidget **page)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const QWidget *host = w->parentWidget();
        if (!qobject_cast<const QStackedWidget *>(host))
            continue;
        for (Navigator *navigator : std::as_const(liveNavigators())) {
            if (navigator->m_host != host || navigator->indexOf(w) < 0)
                continue;
            if (page)
                *page = const_cast<QWidget *>(w);
            return navigator;
        }
    }
    return nullptr;
}

Navigator *Navigator::outer() const
{
    return m_host ? holding(m_host) : nullptr;
}

bool Navigator::contains(QWidget *page) const
{
    return indexOf(page) >= 0;
}

int Navigator::indexOf(const QWidget *page) const
{
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        if (page && m_entries[i].page == page)
            return int(i);
    return -1;
}

} // namespace zv
