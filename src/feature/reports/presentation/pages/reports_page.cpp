/*
 * Runs the reports page: a tab bar on top and one live view below it. Clicks, swipes and
 * selectTab() all go through the tab bar's current index, whose change signal leads to showTab().
 * That method deletes the old view, finds the tab's registry entry and makes the new view over a
 * holder kept in m_holders. Holders thus outlive their views, and the destructor closes them after
 * the last view is gone.
 */
#include "feature/reports/presentation/pages/reports_page.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "shared/bloc/state_holder.h"
#include "shared/widgets/custom_app_bar.h"
#include "shared/widgets/loading_error.h"
#include "shared/widgets/retranslate.h"
#include "shared/widgets/svg_icon.h"

#include <QEvent>
#include <QGesture>
#include <QGestureEvent>
#include <QSwipeGesture>
#include <QTabBar>
#include <QVBoxLayout>

#include <utility>

namespace zv {

namespace {

struct ReportsPageTab {
    const char *label;
    const char *icon;
};

// The order must match ReportTab, because a tab bar index is cast straight to that enum. An entry
// left out would leave null text pointers at the end of the array.
const ReportsPageTab reportsPageTabs[reportTabCount] = {
    {"reports.tabs.financial", "nav/account_balance"},  {"reports.tabs.sales", "nav/point_of_sale"},
    {"reports.tabs.shifts", "nav/calendar_view_week"},  {"reports.tabs.terminals", "nav/desktop_windows"},
    {"reports.tabs.inventory", "nav/inventory_2"},      {"reports.tabs.transactions", "sort"},
};

} // namespace

ReportTabRegistry &ReportTabRegistry::shared()
{
    static ReportTabRegistry registry;
    return registry;
}

// The pointer leads into the registry's own hash, so use it at once and do not keep it across
// registerTab() or clear().
const ReportTabEntry *ReportTabRegistry::find(ReportTab tab) const
{
    const auto it = m_entries.constFind(int(tab));
    return it == m_entries.constEnd() ? nullptr : &it.value();
}

// The registry is held by reference and read on each show, so it must outlive the page.
ReportsPage::ReportsPage(ReportTabContext context, const ReportTabRegistry &registry, QWidget *parent)
    : QWidget(parent), m_context(std::move(context)), m_registry(registry)
{
    setObjectName(QStringLiteral("reportsPage"));
    auto *bar = new CustomAppBar(t("reports.title"), this);
    bar->setObjectName(QStringLiteral("reportsAppBar"));
    m_tabs = new QTabBar;
    m_tabs->setObjectName(QStringLiteral("reportsTabs"));
    m_tabs->setExpanding(false);
    m_tabs->setUsesScrollButtons(true);
    m_tabs->setDrawBase(false);
    const QColor iconColour = AppTheme::current().appBar().foreground;
    for (const ReportsPageTab &tab : reportsPageTabs)
        m_tabs->addTab(SvgIcon::icon(QString::fromLatin1(tab.icon), iconColour, 18), t(tab.label));
    bar->setBottom(m_tabs);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(bar);
    m_body = new QVBoxLayout;
    m_body->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_body, 1);
    grabGesture(Qt::SwipeGesture);

    // Connected after the tabs are added: QTabBar emits currentChanged for its first tab, which
    // would call showTab() before m_body exists. The first view is therefore shown by the direct
    // call below.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        if (index >= 0)
            showTab(ReportTab(index));
    });
    showTab(ReportTab::financial);
    // The shown tab stays as it is, with its loaded pages, scroll and typed filters: its fixed
    // texts are written in the new language and it renders its state again.
    onLanguageChange(this, [this, bar] {
        bar->setTitle(t("reports.title"));
        for (int i = 0; i < reportTabCount; ++i)
            m_tabs->setTabText(i, t(reportsPageTabs[i].label));
        if (m_view)
            retranslateShownTexts(Translator::instance().previousLanguage(), m_view->findChildren<QWidget *>());
    });
}

// The view goes first because it was built on a raw pointer to its holder. Left to QWidget's own
// cleanup, it would be deleted after m_holders had already let the holders go.
ReportsPage::~ReportsPage()
{
    delete m_view;
    m_view = nullptr;
    for (const auto &holder : std::as_const(m_holders))
        holder->close();
}

// Choosing the tab that is already current changes no index, so no signal comes and its view is
// not rebuilt.
void ReportsPage::selectTab(ReportTab tab) { m_tabs->setCurrentIndex(int(tab)); }

StateHolder *ReportsPage::holder(ReportTab tab) const
{
    const auto it = m_holders.constFind(int(tab));
    return it == m_holders.constEnd() ? nullptr : it.value().get();
}

// Replaces the view even if the tab is the same one. What the old view kept for itself is lost
// unless it is passed in as carried; what its holder kept remains.
void ReportsPage::showTab(ReportTab tab, std::any carried)
{
    m_current = tab;
    if (m_view) {
        m_body->removeWidget(m_view);
        delete m_view;
        m_view = nullptr;
    }
    const ReportTabEntry *entry = m_registry.find(tab);
    if (entry && entry->makeHolder && entry->makeView) {
        // A reference into the hash, so that a new holder is stored in place. Going from sales to
        // shifts and back finds the first sales holder again. The factory and the view builder
        // must not cause another insert into m_holders while this reference is in use.
        auto &held = m_holders[int(tab)];
        if (!held)
            held = entry->makeHolder();
        // A copy, so that the carried value reaches this one view and does not stay in m_context
        // for later tabs.
        ReportTabContext context = m_context;
        context.carried = std::move(carried);
        m_view = entry->makeView(held.get(), context, this);
    } else {
        m_view = new EmptyView(t("reports.common.coming_soon"), this);
    }
    m_body->addWidget(m_view, 1);
    m_view->show();
}

bool ReportsPage::event(QEvent *event)
{
    if (event->type() == QEvent::Gesture) {
        auto *gestures = static_cast<QGestureEvent *>(event);
        if (auto *swipe = static_cast<QSwipeGesture *>(gestures->gesture(Qt::SwipeGesture));
            swipe && swipe->state() == Qt::GestureFinished) {
            // A left swipe moves on and a right swipe moves back, without wrapping: from index 2,
            // left gives 3, while at index 5 it changes nothing. A finished swipe counts as
            // handled even then.
            const int index = m_tabs->currentIndex();
            if (swipe->horizontalDirection() == QSwipeGesture::Left && index + 1 < reportTabCount)
                m_tabs->setCurrentIndex(index + 1);
            else if (swipe->horizontalDirection() == QSwipeGesture::Right && index > 0)
                m_tabs->setCurrentIndex(index - 1);
            return true;
        }
    }
    return QWidget::event(event);
}

} // namespace zv
