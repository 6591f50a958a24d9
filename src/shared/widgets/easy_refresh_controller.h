#pragma once

#include <QList>

#include <functional>

namespace zv {

// What the top of a refreshable list shows. The controller only ever holds idle,
// refreshing, completed and failed; dragging and armed are the refresher's own.
enum class RefreshHeaderPhase { idle, dragging, armed, refreshing, completed, failed };
// What the bottom of a refreshable list shows.
enum class RefreshFooterPhase { idle, loading, noMore, failed };

// Carries the phases between a list page and its refresher. Setting a phase to the value
// it already has tells nobody; any other change tells every listener.
class EasyRefreshController final {
public:
    using Listener = std::function<void()>;

    EasyRefreshController() = default;
    EasyRefreshController(const EasyRefreshController &) = delete;
    EasyRefreshController &operator=(const EasyRefreshController &) = delete;

    RefreshHeaderPhase headerPhase() const { return m_header; }
    RefreshFooterPhase footerPhase() const { return m_footer; }
    void setHeaderPhase(RefreshHeaderPhase phase);
    void setFooterPhase(RefreshFooterPhase phase);

    void refreshCompleted(bool resetFooterState = false);
    void refreshFailed() { setHeaderPhase(RefreshHeaderPhase::failed); }
    void loadComplete() { setFooterPhase(RefreshFooterPhase::idle); }
    void loadNoData() { setFooterPhase(RefreshFooterPhase::noMore); }
    void loadFailed() { setFooterPhase(RefreshFooterPhase::failed); }
    // Starts a refresh as the refresh chip does, when a refresher is attached.
    void requestRefresh();
    // Drops the refresh link and every listener; the controller stays usable but silent.
    void dispose();
    bool isDisposed() const { return m_disposed; }

    void setRefreshLink(std::function<void()> link) { m_refreshLink = std::move(link); }
    bool hasRefreshLink() const { return bool(m_refreshLink); }
    int addListener(Listener listener);
    void removeListener(int id);

private:
    void notify();

    RefreshHeaderPhase m_header = RefreshHeaderPhase::idle;
    RefreshFooterPhase m_footer = RefreshFooterPhase::idle;
    std::function<void()> m_refreshLink;
    QList<std::pair<int, Listener>> m_listeners;
    int m_nextId = 1;
    bool m_disposed = false;
};

} // namespace zv
