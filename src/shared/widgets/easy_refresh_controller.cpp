/*
 * Holds the header and footer phases of a refreshable list and tells listeners when one changes. A
 * phase is stored before notifying, so listeners read the new state back from the controller.
 * Refresh requests go the other way, through a single link.
 */
#include "shared/widgets/easy_refresh_controller.h"

#include <QDebug>

#include <algorithm>

namespace zv {

void EasyRefreshController::setHeaderPhase(RefreshHeaderPhase phase)
{
    if (m_header == phase)
        return;
    m_header = phase;
    notify();
}

void EasyRefreshController::setFooterPhase(RefreshFooterPhase phase)
{
    if (m_footer == phase)
        return;
    m_footer = phase;
    notify();
}

void EasyRefreshController::refreshCompleted(bool resetFooterState)
{
    // One notification for both changes, so a listener never sees half of them.
    const bool changed = m_header != RefreshHeaderPhase::completed
                         || (resetFooterState && m_footer != RefreshFooterPhase::idle);
    m_header = RefreshHeaderPhase::completed;
    if (resetFooterState)
        m_footer = RefreshFooterPhase::idle;
    // With the header already completed and the footer at noMore, a reset still notifies; without
    // the reset nobody is told.
    if (changed)
        notify();
}

void EasyRefreshController::requestRefresh()
{
    if (m_refreshLink)
        m_refreshLink();
}

void EasyRefreshController::dispose()
{
    m_disposed = true;
    m_refreshLink = nullptr;
    // When a listener disposes the controller, the running notify finds no remaining ids and calls
    // nobody else.
    m_listeners.clear();
}

int EasyRefreshController::addListener(Listener listener)
{
    const int id = m_nextId++;
    m_listeners.append({id, std::move(listener)});
    return id;
}

void EasyRefreshController::removeListener(int id)
{
    m_listeners.removeIf([id](const auto &entry) { return entry.first == id; });
}

void EasyRefreshController::notify()
{
    // A listener may detach itself (or others) while being told.
    const auto listeners = m_listeners;
    // Walks the copy, so a listener added meanwhile first hears the next change.
    for (const auto &[id, listener] : listeners) {
        const bool stillThere = std::any_of(m_listeners.cbegin(), m_listeners.cend(),
                                            [id = id](const auto &entry) { return entry.first == id; });
        if (!stillThere)
            continue;
        try {
            listener();
        } catch (const std::exception &e) {
            qWarning().noquote() << "[EasyRefresher] listener failed:" << e.what();
        }
    }
}

} // namespace zv
