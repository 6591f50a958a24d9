/*
 * Builds the stock screen and moves its two panels between a side-by-side frame and a tabbed
 * frame. The constructor makes only the frames and their empty slots; applyLayout(), run on each
 * resize and tab change, asks for the panels and puts them where the current width wants them. The
 * stock and history panels, and the state holders they read, are made on first request and then
 * reused, so a resize keeps their contents. A movement made in the stock panel is passed to the
 * history panel through a callback. The two builder functions create the pages that a stock action
 * or the route opens.
 */
#include "feature/inventory/presentation/pages/stock_dashboard_page.h"

#include "core/di/service_locator.h"
#include "core/errors/error_message.h"
#include "core/routing/back_navigation.h"
#include "core/services/translator.h"
#include "core/utils/job.h"
#include "core/utils/picture_preparation.h"
#include "feature/inventory/presentation/bloc/inventory_cubit.h"
#include "feature/inventory/presentation/bloc/transaction_history/transaction_history_cubit.h"
#include "feature/inventory/domain/repositories/inventory_repository.h"
#include "feature/inventory/presentation/pages/stock_in_page.h"
#include "feature/inventory/presentation/pages/stock_out_page.h"
#include "feature/inventory/presentation/pages/stock_panel.h"
#include "feature/inventory/presentation/pages/stock_routes.h"
#include "feature/inventory/presentation/pages/stock_tile.h"
#include "feature/inventory/presentation/pages/transaction_history_tab.h"
#include "feature/product/domain/repositories/product_repository.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/bottom_sheet.h"
#include "shared/widgets/custom_loader.h"
#include "shared/widgets/easy_refresh_controller.h"
#include "shared/widgets/easy_refresher.h"
#include "shared/widgets/loading_error.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/widget_rebuild.h"
#include "shared/widgets/font_size.h"

#include <QDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScopeGuard>
#include <QScrollArea>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace zv {

namespace {

// The heading above one column of the wide frame. The stretches on both sides keep icon and text
// together in the middle.
QWidget *dashboardColumnHeader(const QString &icon, const QString &label, QWidget *parent)
{
    auto *header = new QFrame(parent);
    header->setStyleSheet(QStringLiteral("background: palette(window);"));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(12, 10, 12, 10);
    row->addStretch(1);
    auto *iconLabel = plainLabel(header);
    // Drawn for the screen's pixel ratio, so that the 18 px icon stays sharp on a scaled display.
    iconLabel->setPixmap(SvgIcon::pixmap(icon, header->palette().color(QPalette::Text), 18, header->devicePixelRatioF()));
    auto *text = plainLabel(label, header);
    QFont semi = text->font();
    semi.setWeight(QFont::DemiBold);
    text->setFont(semi);
    row->addWidget(iconLabel);
    row->addSpacing(8);
    row->addWidget(text);
    row->addStretch(1);
    return header;
}

// Gives a host an empty layout without margins. The caller keeps the returned layout, because
// applyLayout() fills it only later, when the panel exists.
QVBoxLayout *dashboardSlot(QWidget *host)
{
    auto *column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}

} // namespace

// Makes a fresh page without a parent on each call, so whoever receives it has to take it over.
// The stock-in page gets the item's product id besides the item itself.
QWidget *buildStockActionPage(StockAction action, const InventoryItem &item)
{
    switch (action) {
    case StockAction::stockIn:
        return new StockInPage(sl().get<InventoryRepository>(), StockFormServices::fromRegistry(), item, item.productId);
    case StockAction::stockOut:
        return new StockOutPage(sl().get<InventoryRepository>(), StockFormServices::fromRegistry(), item);
    case StockAction::adjustment:
        return buildStockAdjustmentPage(item);
    case StockAction::transfer:
        return buildStockTransferPage(item);
    }
    // Reached only by a value outside the four enumerators; callers have to be ready for null.
    return nullptr;
}

// Hands over no warehouse id and no tab index, so the defaults apply: no warehouse limit, and tab
// 0.
QWidget *buildStockDashboardRoutePage(PermissionCubit *permissions)
{
    return new InventoryDashboardPage(StockDashboardServices::fromRegistry(permissions, buildStockActionPage));
}

// Lays out both frames but makes no panel and starts no load. That happens in the first
// applyLayout(), which the first resize event brings.
InventoryDashboardPage::InventoryDashboardPage(StockDashboardServices services, std::optional<QString> warehouseId,
                                               int initialTabIndex, QWidget *parent)
    : QWidget(parent), m_services(std::move(services)), m_warehouseId(std::move(warehouseId))
{
    setObjectName(QStringLiteral("inventoryDashboardPage"));
    auto *title = plainLabel(dashboardTr(QStringLiteral("title")), this);
    title->setObjectName(QStringLiteral("inventoryDashboardTitle"));
    title->setAlignment(Qt::AlignCenter);
    QFont bold = title->font();
    bold.setBold(true);
    bold = scaledFont(bold, 1.2);
    title->setFont(bold);
    title->setContentsMargins(0, 12, 0, 8);
    // Opened over another page (a warehouse's stock and movements), the page leaves by its
    // back arrow and Esc as every pushed page does.
    m_back = new QToolButton(this);
    m_back->setObjectName(QStringLiteral("inventoryDashboardBack"));
    m_back->setIcon(SvgIcon::icon(QStringLiteral("chevron_left"), palette().color(QPalette::Text), 20));
    m_back->setIconSize(QSize(20, 20));
    m_back->setCursor(Qt::PointingHandCursor);
    m_back->setToolTip(t("shared_widgets.back"));
    // Hidden until showEvent() has asked whether there is a page to go back to.
    m_back->hide();
    connect(m_back, &QToolButton::clicked, this, [this] { goBack(this); });
    bindEscapeToBack(m_back);
    auto *titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(8, 0, 8, 0);
    titleRow->addWidget(m_back, 0, Qt::AlignVCenter);
    titleRow->addWidget(title, 1);
    // As wide as the arrow, so that the title stays in the middle.
    titleRow->addSpacing(m_back->sizeHint().width());

    // The order of the two frames matters: applyLayout() selects them by index, 0 for side by side
    // and 1 for tabs.
    m_body = new QStackedWidget(this);
    auto *wide = new QWidget(m_body);
    wide->setObjectName(QStringLiteral("dashboardSideBySide"));
    auto *wideRow = new QHBoxLayout(wide);
    wideRow->setContentsMargins(0, 0, 0, 0);
    wideRow->setSpacing(0);
    auto *stockColumn = new QWidget(wide);
    auto *stockColumnLayout = dashboardSlot(stockColumn);
    stockColumnLayout->addWidget(
        dashboardColumnHeader(QStringLiteral("home_inventory"), dashboardTr(QStringLiteral("tabs.stock")), stockColumn));
    auto *stockSlot = new QWidget(stockColumn);
    // Only the layout of the slot is kept. The panel is added to it when the page is wide enough,
    // and leaves it again for the tabbed frame.
    m_wideStock = dashboardSlot(stockSlot);
    stockColumnLayout->addWidget(stockSlot, 1);
    auto *historyColumn = new QWidget(wide);
    auto *historyColumnLayout = dashboardSlot(historyColumn);
    historyColumnLayout->addWidget(dashboardColumnHeader(QStringLiteral("refresh"),
                                                         dashboardTr(QStringLiteral("tabs.history")), historyColumn));
    auto *historySlot = new QWidget(historyColumn);
    m_wideHistory = dashboardSlot(historySlot);
    historyColumnLayout->addWidget(historySlot, 1);
    auto *divider = new QFrame(wide);
    divider->setFrameShape(QFrame::VLine);
    divider->setFixedWidth(1);
    wideRow->addWidget(stockColumn, 1);
    wideRow->addWidget(divider);
    wideRow->addWidget(historyColumn, 1);

    auto *tabbed = new QWidget(m_body);
    tabbed->setObjectName(QStringLiteral("dashboardTabs"));
    auto *tabbedColumn = dashboardSlot(tabbed);
    m_tabs = new QTabBar(tabbed);
    m_tabs->setObjectName(QStringLiteral("dashboardTabBar"));
    m_tabs->setExpanding(true);
    m_tabs->addTab(SvgIcon::icon(QStringLiteral("home_inventory"), palette().color(QPalette::Text), 18),
                   dashboardTr(QStringLiteral("tabs.stock")));
    m_tabs->addTab(SvgIcon::icon(QStringLiteral("refresh"), palette().color(QPalette::Text), 18),
                   dashboardTr(QStringLiteral("tabs.history")));
    // An index outside the two tabs is pulled to the nearest one: 5 opens the history tab, -1 the
    // stock tab.
    m_tabs->setCurrentIndex(std::clamp(initialTabIndex, 0, 1));
    m_tabStack = new QStackedWidget(tabbed);
    auto *tabStockSlot = new QWidget(m_tabStack);
    m_tabStock = dashboardSlot(tabStockSlot);
    auto *tabHistorySlot = new QWidget(m_tabStack);
    m_tabHistory = dashboardSlot(tabHistorySlot);
    // Added in the order of the tabs, since applyLayout() uses the tab's index directly as the
    // index in this stack.
    m_tabStack->addWidget(tabStockSlot);
    m_tabStack->addWidget(tabHistorySlot);
    tabbedColumn->addWidget(m_tabs);
    tabbedColumn->addWidget(m_tabStack, 1);
    m_body->addWidget(wide);
    m_body->addWidget(tabbed);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(titleRow);
    column->addWidget(m_body, 1);

    // Connected after the initial tab is set, so that choosing it does not run applyLayout() in
    // the middle of construction.
    connect(m_tabs, &QTabBar::currentChanged, this, [this] { applyLayout(); });
}

// Deletes the panels by hand because, as children, they would otherwise go only in the QWidget
// destructor, after the holders in the unique_ptr members.
InventoryDashboardPage::~InventoryDashboardPage()
{
    // The panels go before the holders they read.
    delete m_stockPanel;
    delete m_historyPanel;
    // A holder exists only if its panel or a caller asked for it, hence the checks.
    if (m_inventory)
        m_inventory->close();
    if (m_history)
        m_history->close();
}

int InventoryDashboardPage::currentTab() const { return m_tabs->currentIndex(); }

// The first call makes the holder and at once starts loading the rows of m_warehouseId, without
// waiting for them; later calls return the same holder and load nothing.
InventoryCubit *InventoryDashboardPage::inventoryCubit()
{
    if (!m_inventory) {
        m_inventory = std::make_unique<InventoryCubit>(m_services.inventory);
        (void)m_inventory->loadInventory(false, m_warehouseId);
    }
    return m_inventory.get();
}

// Makes the holder on first use, but unlike inventoryCubit() starts no load here.
TransactionHistoryCubit *InventoryDashboardPage::historyCubit()
{
    if (!m_history)
        m_history = std::make_unique<TransactionHistoryCubit>(m_services.inventory);
    return m_history.get();
}

// The callback looks at m_historyPanel when a movement happens, not when the panel is made: below
// the wide width the history tab may not have been opened yet, and then there is nothing to tell.
QWidget *InventoryDashboardPage::stockPanel()
{
    if (!m_stockPanel)
        m_stockPanel = createStockPanel(inventoryCubit(), m_services,
                                        [this] {
                                            if (m_historyPanel)
                                                static_cast<TransactionHistoryTab *>(m_historyPanel)->followMovement();
                                        },
                                        this);
    return m_stockPanel;
}

// The only place that sets m_historyPanel, which is what makes the static_cast in stockPanel()
// valid.
QWidget *InventoryDashboardPage::historyPanel()
{
    if (!m_historyPanel)
        m_historyPanel = new TransactionHistoryTab(historyCubit(), m_warehouseId, m_services, this);
    return m_historyPanel;
}

void InventoryDashboardPage::showEvent(QShowEvent *event)
{
    // Asked on every show, since the same page can be shown with or without a page beneath it. The
    // repeated question below is bound to m_back, so it is dropped if the button is gone by then.
    m_back->setVisible(canGoBack(this));
    // A page the rail opens shows before its navigator holds it: ask again once it does, so that
    // the arrow is the same on the first visit as on coming back.
    QTimer::singleShot(0, m_back, [this] { m_back->setVisible(canGoBack(this)); });
    QWidget::showEvent(event);
}

void InventoryDashboardPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyLayout();
}

// Puts the panels into the frame that fits the width. It may run any number of times: a panel
// already in the right slot stays there, and adding it to another slot takes it out of the old
// one.
void InventoryDashboardPage::applyLayout()
{
    // The limit itself counts as wide: 950 px shows both columns, 949 px shows tabs.
    const bool wide = width() >= sideBySideFrom;
    if (wide) {
        // Both panels are needed here, so going wide for the first time makes whichever one is
        // missing and starts its holder.
        if (m_wideStock->indexOf(stockPanel()) < 0)
            m_wideStock->addWidget(stockPanel());
        if (m_wideHistory->indexOf(historyPanel()) < 0)
            m_wideHistory->addWidget(historyPanel());
        m_body->setCurrentIndex(0);
    } else {
        // A panel is made when its tab is selected, but one that exists already is moved here in
        // either case. Opened at 800 px on tab 0, the page makes only the stock panel; the history
        // waits for its tab or for 950 px. After a wide layout both exist and both move over.
        if (m_tabs->currentIndex() == 0 || m_stockPanel) {
            if (m_tabStock->indexOf(stockPanel()) < 0)
                m_tabStock->addWidget(stockPanel());
        }
        if (m_tabs->currentIndex() == 1 || m_historyPanel) {
            if (m_tabHistory->indexOf(historyPanel()) < 0)
                m_tabHistory->addWidget(historyPanel());
        }
        m_tabStack->setCurrentIndex(m_tabs->currentIndex());
        m_body->setCurrentIndex(1);
    }
    // Changing a widget's parent hides it, so a panel that was moved has to be shown again.
    if (m_stockPanel)
        m_stockPanel->show();
    if (m_historyPanel)
        m_historyPanel->show();
    m_sideBySide = wide;
    m_laidOut = true;
}

} // namespace zv
