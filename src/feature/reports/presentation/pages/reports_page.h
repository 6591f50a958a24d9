#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <any>
#include <functional>
#include <memory>

class QTabBar;
class QVBoxLayout;

namespace zv {

class DateRangePicker;
class PermissionCubit;
class ReportExportLocationService;
class StateHolder;

// The six tabs, in the page's order.
enum class ReportTab { financial, sales, shifts, terminals, inventory, transactions };
inline constexpr int reportTabCount = 6;

// What every tab view may use: the user's permissions, the export location, today, the
// range picker.
struct ReportTabContext {
    QPointer<PermissionCubit> permissions;
    std::shared_ptr<ReportExportLocationService> exportLocation;
    std::shared_ptr<DateRangePicker> rangePicker;
    std::function<QDate()> today;
    // What the tab's previous view handed over (ReportTabCarry) when the page makes the tab
    // again in a new language; empty when the tab is simply shown.
    std::any carried;
};

// A tab view whose own choices outlive a language switch: the page asks the old view for
// them and hands them to the new one through ReportTabContext::carried.
class ReportTabCarry {
public:
    virtual ~ReportTabCarry() = default;
    virtual std::any carried() const = 0;
};

// Each report registers its tab here: the holder's factory and the builder of its view. A tab
// nobody registered shows an empty view.
struct ReportTabEntry {
    std::function<std::shared_ptr<StateHolder>()> makeHolder;
    // The view is made inside `parent`, so that its first toasts find their window.
    std::function<QWidget *(StateHolder *holder, const ReportTabContext &context, QWidget *parent)> makeView;
};

class ReportTabRegistry {
public:
    static ReportTabRegistry &shared();
    void registerTab(ReportTab tab, ReportTabEntry entry) { m_entries.insert(int(tab), std::move(entry)); }
    const ReportTabEntry *find(ReportTab tab) const;
    void clear() { m_entries.clear(); }

private:
    QHash<int, ReportTabEntry> m_entries;
};

// "/reports": a scrolling tab bar over the selected tab's view. A tab's holder is made the
// first time it shows and closed with the page; its view is made anew on every show.
class ReportsPage final : public QWidget {
    Q_OBJECT
public:
    explicit ReportsPage(ReportTabContext context, const ReportTabRegistry &registry = ReportTabRegistry::shared(),
                         QWidget *parent = nullptr);
    ~ReportsPage() override;

    ReportTab currentTab() const { return m_current; }
    void selectTab(ReportTab tab);
    // The tab's holder, or null before it first showed.
    StateHolder *holder(ReportTab tab) const;
    QWidget *currentView() const { return m_view; }

protected:
    bool event(QEvent *event) override;

private:
    void showTab(ReportTab tab, std::any carried = {});

    ReportTabContext m_context;
    const ReportTabRegistry &m_registry;
    QHash<int, std::shared_ptr<StateHolder>> m_holders;
    ReportTab m_current = ReportTab::financial;
    QTabBar *m_tabs;
    QVBoxLayout *m_body;
    QWidget *m_view = nullptr;
};

} // namespace zv
