/*
 * Builds the store overview: a view with one state holder per section, and a page that decides
 * when that view exists. The selectors, a pull or a retry start loads on the holders; each state
 * change then redraws its section through a render method that fills a slot. The page creates the
 * view inside an error boundary when shown, pauses it when hidden and lets it go after a delay or
 * on a cover event. The period, the channel, the time of the last read and any pending record
 * changes live in the page, so they outlast the view.
 */
#include "feature/analytics/presentation/pages/store_overview_page.h"

#include "core/di/service_locator.h"
#include "core/routing/navigator.h"
#include "core/routing/page_cover_event.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/async.h"
#include "core/utils/store_clock.h"
#include "feature/analytics/domain/repositories/store_analytics_repository.h"
#include "feature/analytics/presentation/cubit/store_breakdown_cubit.h"
#include "feature/analytics/presentation/cubit/store_customers_cubit.h"
#include "feature/analytics/presentation/cubit/store_orders_cubit.h"
#include "feature/analytics/presentation/cubit/store_profit_loss_cubit.h"
#include "feature/analytics/presentation/cubit/store_revenue_cubit.h"
#include "feature/analytics/presentation/cubit/store_stock_level_cubit.h"
#include "feature/analytics/presentation/cubit/store_summary_cubit.h"
#include "feature/analytics/presentation/widgets/overview_activity_cards.h"
#include "feature/analytics/presentation/widgets/overview_figure_text.h"
#include "feature/analytics/presentation/widgets/overview_money.h"
#include "feature/analytics/presentation/widgets/overview_money_cards.h"
#include "feature/analytics/presentation/widgets/overview_rules.h"
#include "feature/analytics/presentation/widgets/overview_section_frames.h"
#include "feature/analytics/presentation/widgets/overview_summary_widgets.h"
#include "feature/analytics/presentation/widgets/revenue_cards.h"
#include "shared/bloc/change_follower.h"
#include "shared/widgets/app_error_boundary.h"
#include "shared/widgets/easy_refresh_controller.h"
#include "shared/widgets/easy_refresher.h"
#include "shared/widgets/loading_error.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/retranslate.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/widget_rebuild.h"

#include <QHideEvent>
#include <QShowEvent>
#include <QTimer>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <utility>

#include <algorithm>
#include <stdexcept>

namespace zv {

namespace {

const QString kOverviewPageTag = QStringLiteral("[StoreOverview]");
// The position of a key is also the integer value of its SalesQueryType: the combo box stores the
// index as item data and casts it back. Reordering the keys without the enum would load the wrong
// channel.
const char *const overviewChannelKeys[] = {"seller.overview.query_type.all", "seller.overview.query_type.online",
                                           "seller.overview.query_type.pos"};

// One section's place: shows one content at a time.
class OverviewSectionSlot final : public QWidget {
public:
    explicit OverviewSectionSlot(const char *name)
    {
        setObjectName(QLatin1String(name));
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(12);
    }
    // Takes the place of the parameterless QWidget::show for this class. Passing null empties the
    // slot and hides it, so that it takes no room in its column.
    void show(QWidget *content)
    {
        // Without this check, showing the current content again would retire the very widget that
        // is to stay.
        if (content == m_content)
            return;
        if (m_content) {
            layout()->removeWidget(m_content);
            retireWidget(m_content);
        }
        m_content = content;
        if (m_content)
            layout()->addWidget(m_content);
        setVisible(m_content != nullptr);
    }
    QWidget *content() const { return m_content; }

private:
    QWidget *m_content = nullptr;
};

// Returns a box without a parent, which the caller must put into a layout or a slot. An empty list
// is useful too: it gives a box whose layout can be filled afterwards.
QWidget *overviewColumnOf(std::initializer_list<QWidget *> widgets)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    for (QWidget *w : widgets)
        column->addWidget(w);
    return box;
}

} // namespace

const QStringList &overviewPeriodCodes()
{
    // The position of a code is the index given to the period selector, so "7d" selects entry 2. A
    // code that is not listed gives -1.
    static const QStringList codes{QStringLiteral("today"), QStringLiteral("yesterday"), QStringLiteral("7d"),
                                   QStringLiteral("30d")};
    return codes;
}

// The raw pointers own nothing: the widgets belong to their Qt parents once they are placed. They
// are filled in by the constructor and buildSections, and arrange and the render methods rely on
// that.
struct StoreOverviewView::Parts {
    OverviewPeriodSelector *periodSelector = nullptr;
    QComboBox *channel = nullptr;
    QScrollArea *scroll = nullptr;
    QWidget *body = nullptr;
    QBoxLayout *columns = nullptr;
    QVBoxLayout *left = nullptr;
    QVBoxLayout *right = nullptr;
    QList<QWidget *> order; // the one-column order of the section blocks
    OverviewSectionSlot *summary = nullptr;
    OverviewSectionSlot *pending = nullptr;
    OverviewSectionSlot *stock = nullptr;
    OverviewSectionSlot *revenue = nullptr;
    OverviewSectionSlot *breakdown = nullptr;
    OverviewSectionSlot *profitLoss = nullptr;
    OverviewSectionSlot *orders = nullptr;
    OverviewSectionSlot *customers = nullptr;
    QWidget *stockBlock = nullptr, *revenueBlock = nullptr, *breakdownBlock = nullptr, *profitLossBlock = nullptr,
            *ordersBlock = nullptr, *customersBlock = nullptr;
    QLabel *title = nullptr;
    QList<std::pair<SectionHeader *, const char *>> headers; // with their text keys
    std::shared_ptr<EasyRefreshController> refresh;
    // A QPointer because the grid goes away whenever the summary section changes its content; it
    // turns null when the grid is destroyed, so a later resize finds no grid instead of a dangling
    // one.
    QPointer<QWidget> gridWidget; // the summary grid shown, if any
    // The static cast holds because renderSummary stores nothing but an OverviewSummaryGrid here.
    OverviewSummaryGrid *grid() const { return gridWidget ? static_cast<OverviewSummaryGrid *>(gridWidget.data()) : nullptr; }
};

StoreOverviewView::StoreOverviewView(std::shared_ptr<StoreAnalyticsRepository> repository, Navigator *navigator,
                                     std::function<void()> onRead, QWidget *parent, QString period,
                                     SalesQueryType queryType, bool ordersChanged, bool stockChanged)
    : QWidget(parent), m_navigator(navigator), m_onRead(std::move(onRead)), m_period(std::move(period)),
      m_queryType(queryType), m_parts(std::make_unique<Parts>())
{
    // Checked before any holder or widget is made. The page builds this view inside its error
    // boundary, which turns a failure into the error page with a retry.
    if (!repository)
        throw std::runtime_error("The store analytics are not available.");
    setObjectName(QStringLiteral("storeOverviewView"));
    m_summary = std::make_unique<StoreSummaryCubit>(repository);
    m_revenue = std::make_unique<StoreRevenueCubit>(repository);
    m_breakdown = std::make_unique<StoreBreakdownCubit>(repository);
    m_profitLoss = std::make_unique<StoreProfitLossCubit>(repository);
    m_orders = std::make_unique<StoreOrdersCubit>(repository);
    m_customers = std::make_unique<StoreCustomersCubit>(repository);
    m_stockLevel = std::make_unique<StoreStockLevelCubit>(repository);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The bar stays pinned over the scrolling sections, and the selectors under it.
    auto *bar = new OverviewHeaderBackground(this);
    bar->setObjectName(QStringLiteral("overviewAppBar"));
    bar->setFixedHeight(64);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 0, 16, 0);
    barRow->setSpacing(8);
    auto *back = new QToolButton(bar);
    back->setObjectName(QStringLiteral("overviewBack"));
    back->setIcon(SvgIcon::icon(QStringLiteral("arrow_back"), AppTheme::current().scheme().onPrimary, 22));
    back->setAutoRaise(true);
    back->setIconSize(QSize(22, 22));
    // The navigator is looked up at the click, not at construction, when the view may not yet sit
    // inside one.
    connect(back, &QToolButton::clicked, this, [this] {
        if (Navigator *nav = Navigator::holding(this))
            nav->pop();
    });
    barRow->addWidget(back);
    auto *title = overviewPageElided(t("seller.overview.title"), TextRole::titleLarge, AppTheme::current().scheme().onPrimary, true);
    title->setObjectName(QStringLiteral("overviewTitle"));
    m_parts->title = title;
    barRow->addWidget(title, 1);
    column->addWidget(bar);

    auto *strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("overviewSelectorBar"));
    strip->setAttribute(Qt::WA_StyledBackground, true);
    strip->setStyleSheet(QStringLiteral("#overviewSelectorBar{background:%1;border-bottom:1px solid #EAECF0;}")
                             .arg(AppTheme::current().pageBackground().name()));
    // At least 56 px, taller where the language's line needs it (Khmer), so the channel's
    // chosen text is never cut at its foot.
    strip->setMinimumHeight(56);
    strip->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *stripRow = new QHBoxLayout(strip);
    stripRow->setContentsMargins(16, 10, 16, 10);
    stripRow->setSpacing(12);
    m_parts->periodSelector = new OverviewPeriodSelector(strip);
    m_parts->periodSelector->chosen = [this](const QString &code) { changePeriod(code); };
    stripRow->addWidget(m_parts->periodSelector, 1);
    m_parts->channel = new QComboBox(strip);
    m_parts->channel->setObjectName(QStringLiteral("overviewChannel"));
    m_parts->channel->setAccessibleName(t("seller.overview.query_type.title"));
    m_parts->channel->setToolTip(t("seller.overview.query_type.title"));
    for (int i = 0; i < 3; ++i) {
        m_parts->channel->addItem(t(overviewChannelKeys[i]), i);
        m_parts->channel->setItemData(i, i == 0 ? AppTheme::current().primaryText() : kOverviewPageGrey, Qt::ForegroundRole);
    }
    m_parts->channel->setMinimumWidth(130);
    // The activated signal comes from the user's choice only, so the setCurrentIndex in
    // syncSelectors does not come back here and start another load.
    connect(m_parts->channel, &QComboBox::activated, this, [this](int index) {
        if (index >= 0)
            changeQueryType(SalesQueryType(m_parts->channel->itemData(index).toInt()));
    });
    stripRow->addWidget(m_parts->channel);
    column->addWidget(strip);

    m_parts->scroll = new QScrollArea(this);
    m_parts->scroll->setObjectName(QStringLiteral("overviewScroll"));
    m_parts->scroll->setWidgetResizable(true);
    m_parts->scroll->setFrameShape(QFrame::NoFrame);
    // With no sideways scrolling the sections have to fit the width, which is why arrange and the
    // grid follow it.
    m_parts->scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_parts->body = new QWidget;
    m_parts->body->setObjectName(QStringLiteral("overviewBody"));
    m_parts->scroll->setWidget(m_parts->body);
    m_parts->refresh = std::make_shared<EasyRefreshController>();
    auto *refresher = new EasyRefresher(m_parts->refresh, m_parts->scroll, this);
    refresher->setObjectName(QStringLiteral("overviewRefresher"));
    refresher->setOnRefresh([this] { pullToRefresh(); });
    // A wheel scrolls the overview; reading all twelve sections again is the drag's pull.
    refresher->setWheelPulls(false);
    column->addWidget(refresher, 1);

    // The order matters: buildSections makes the slots and arrange gives the loose ones a parent.
    // A slot without a parent that is made visible by the first render would open as a window of
    // its own.
    buildSections();
    arrange();

    // Connected before the first loads below, because a load can emit its waiting state before it
    // suspends, and that state has to reach the screen.
    connect(m_summary.get(), &StateHolder::stateChanged, this, [this] { renderSummary(); });
    connect(m_revenue.get(), &StateHolder::stateChanged, this, [this] { renderRevenue(); });
    connect(m_breakdown.get(), &StateHolder::stateChanged, this, [this] { renderBreakdown(); });
    connect(m_profitLoss.get(), &StateHolder::stateChanged, this, [this] { renderProfitLoss(); });
    // The orders holder feeds two sections, the order figures and the card of pending actions, so
    // both are redrawn from the same state.
    connect(m_orders.get(), &StateHolder::stateChanged, this, [this] {
        renderOrders();
        renderPending();
    });
    connect(m_customers.get(), &StateHolder::stateChanged, this, [this] { renderCustomers(); });
    connect(m_stockLevel.get(), &StateHolder::stateChanged, this, [this] { renderStock(); });
    // Draws the initial states, which gives the sections their skeletons before any load has
    // answered.
    renderAll();
    onLanguageChange(this, [this] { retranslate(); });

    // Every holder starts with the period and channel the selectors show (today for all channels,
    // or what was chosen before the view was let go, answered from the repository's cache).
    syncSelectors();
    (void)m_summary->load(m_period, m_queryType);
    (void)m_revenue->load(m_period, m_queryType);
    (void)m_breakdown->load(m_period, m_queryType);
    (void)m_profitLoss->load(m_period, m_queryType);
    (void)m_orders->load(m_period, m_queryType, ordersChanged);
    // The timer runs until pause stops it; resume starts it again.
    m_orders->startAutoRefresh();
    (void)m_customers->load(m_period);
    (void)m_stockLevel->load(stockChanged);
    // Reports that the reads have been started, not that they have finished or succeeded. The page
    // uses it to decide how old the data is.
    if (m_onRead)
        m_onRead();
}

StoreOverviewView::~StoreOverviewView()
{
    // Closed here while the view and its parts still exist; the holders themselves are destroyed
    // after this body, as members.
    for (StateHolder *holder : std::initializer_list<StateHolder *>{m_summary.get(), m_revenue.get(), m_breakdown.get(),
                                                                    m_profitLoss.get(), m_orders.get(), m_customers.get(),
                                                                    m_stockLevel.get()})
        holder->close();
}

// Creates each section once. Later layout changes only move these widgets between the two columns,
// and renders only change what the slots contain.
void StoreOverviewView::buildSections()
{
    Parts &p = *m_parts;
    p.summary = new OverviewSectionSlot("overviewSummarySection");
    p.pending = new OverviewSectionSlot("overviewPendingSection");
    p.stock = new OverviewSectionSlot("overviewStockSection");
    p.revenue = new OverviewSectionSlot("overviewRevenueSection");
    p.breakdown = new OverviewSectionSlot("overviewBreakdownSection");
    p.profitLoss = new OverviewSectionSlot("overviewProfitLossSection");
    p.orders = new OverviewSectionSlot("overviewOrdersSection");
    p.customers = new OverviewSectionSlot("overviewCustomersSection");
    // Puts a header over a section and remembers the header with its text key, so that retranslate
    // can set its title again without rebuilding the block.
    const auto block = [&p](const char *key, QWidget *section) {
        auto *header = new SectionHeader(t(key));
        p.headers.append({header, key});
        return overviewColumnOf({header, section});
    };
    p.stockBlock = block("seller.overview.stock_level_title", p.stock);
    p.revenueBlock = block("seller.overview.revenue_title", p.revenue);
    p.breakdownBlock = block("seller.overview.breakdown_title", p.breakdown);
    p.profitLossBlock = block("seller.overview.pnl_title", p.profitLoss);
    p.ordersBlock = block("seller.overview.order_stats_title", p.orders);
    p.customersBlock = block("seller.overview.customers_title", p.customers);
    // Summary and pending stand here as bare slots, the others as blocks with a header. A new
    // section must be added both here and to the two-column lists in arrange, or it will be
    // missing from one of the layouts.
    p.order = {p.summary, p.pending, p.stockBlock, p.revenueBlock, p.breakdownBlock, p.profitLossBlock, p.ordersBlock,
               p.customersBlock};

    p.columns = new QBoxLayout(QBoxLayout::LeftToRight, p.body);
    p.columns->setSpacing(20);
    auto *leftBox = new QWidget(p.body);
    leftBox->setObjectName(QStringLiteral("overviewLeftColumn"));
    auto *rightBox = new QWidget(p.body);
    rightBox->setObjectName(QStringLiteral("overviewRightColumn"));
    p.left = new QVBoxLayout(leftBox);
    p.right = new QVBoxLayout(rightBox);
    for (QVBoxLayout *c : {p.left, p.right}) {
        c->setContentsMargins(0, 0, 0, 0);
        c->setSpacing(20);
    }
    // Equal stretch gives both columns half the width, and the top alignment keeps the shorter one
    // from being centred beside the longer one.
    p.columns->addWidget(leftBox, 1, Qt::AlignTop);
    p.columns->addWidget(rightBox, 1, Qt::AlignTop);
}

// Distributes the sections over one or two columns for the present width. It can run any number of
// times, since it first takes everything out of both columns and then fills them again.
void StoreOverviewView::arrange()
{
    Parts &p = *m_parts;
    const int width = this->width();
    m_twoColumns = overviewUsesTwoColumns(width);
    // For example, a width of 1000 gives side margins of 24, 700 gives 16 and 500 gives 12.
    const int side = width >= 950 ? 24 : width >= 600 ? 16 : 12;
    p.columns->setContentsMargins(side, 16, side, 24);
    // Each widget is in one column at most; removing it from the other has no effect. The widgets
    // themselves are kept, only their layout items go.
    for (QWidget *w : p.order) {
        p.left->removeWidget(w);
        p.right->removeWidget(w);
    }
    // What remains now is the stretch from the previous run. takeAt hands over ownership, so the
    // item is deleted here; otherwise each run would add one more stretch.
    while (p.left->count())
        delete p.left->takeAt(0);
    while (p.right->count())
        delete p.right->takeAt(0);
    // The customers block moves up under the stock level on the left here, while in one column it
    // comes last. Adding a widget to a column also moves it to that column's box as its parent.
    if (m_twoColumns) {
        for (QWidget *w : std::initializer_list<QWidget *>{p.summary, p.pending, p.stockBlock, p.customersBlock})
            p.left->addWidget(w);
        for (QWidget *w : {p.revenueBlock, p.breakdownBlock, p.profitLossBlock, p.ordersBlock})
            p.right->addWidget(w);
        p.right->parentWidget()->show();
    } else {
        for (QWidget *w : p.order)
            p.left->addWidget(w);
        // An empty box that stayed visible would still claim half the width through its stretch.
        p.right->parentWidget()->hide();
    }
    p.left->addStretch(1);
    p.right->addStretch(1);
    // Set again after the move, so that a pending slot with no card stays out of sight and adds no
    // spacing between its neighbours.
    p.pending->setVisible(p.pending->content() != nullptr);
    if (auto *grid = p.grid())
        grid->setColumns(overviewSummaryColumns(width));
}

void StoreOverviewView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Beside the rail the view is narrower than its window: its own width decides.
    const int width = event->size().width();
    // Moving the sections is needed only when the number of columns changes. The grid below has a
    // rule of its own for its columns, so it is told about every new width.
    if (overviewUsesTwoColumns(width) != m_twoColumns)
        arrange();
    if (auto *grid = m_parts->grid())
        grid->setColumns(overviewSummaryColumns(width));
}

bool StoreOverviewView::event(QEvent *event)
{
    if (event->type() == QEvent::Show) {
        // The width may have changed while the view was hidden, and the first arrange ran in the
        // constructor before the view had its final size.
        arrange();
        // As the shell's first page there is nothing to go back to.
        Navigator *nav = Navigator::holding(this);
        // Decided at each show, because the same view can have another page beneath it at one time
        // and none at another.
        if (auto *back = findChild<QToolButton *>(QStringLiteral("overviewBack")))
            back->setVisible(nav && nav->canPop());
    }
    return QWidget::event(event);
}

// Draws from the states the holders have now and starts no load.
void StoreOverviewView::renderAll()
{
    renderSummary();
    renderPending();
    renderStock();
    renderRevenue();
    renderBreakdown();
    renderProfitLoss();
    renderOrders();
    renderCustomers();
}

void StoreOverviewView::retranslate()
{
    Parts &p = *m_parts;
    p.title->setText(t("seller.overview.title"));
    // Only the texts change; the item data and the selected index stay, so no load is triggered.
    for (int i = 0; i < 3; ++i)
        p.channel->setItemText(i, t(overviewChannelKeys[i]));
    p.channel->setAccessibleName(t("seller.overview.query_type.title"));
    p.channel->setToolTip(t("seller.overview.query_type.title"));
    p.periodSelector->update();
    for (const auto &[header, key] : std::as_const(p.headers))
        header->setTitle(t(key));
    // Cards updated in place would keep their old texts: each section is drawn anew.
    for (OverviewSectionSlot *slot : {p.summary, p.pending, p.stock, p.revenue, p.breakdown, p.profitLoss, p.orders,
                                      p.customers})
        slot->show(nullptr);
    // With the slots emptied, the breakdown and profit and loss renders find no card to update and
    // build new ones. The data comes from the states already held, so a language change reads
    // nothing from the repository.
    renderAll();
}

void StoreOverviewView::loadAll(const QString &period, SalesQueryType type, bool forceRefresh)
{
    (void)m_summary->load(period, type, forceRefresh);
    (void)m_revenue->load(period, type, forceRefresh);
    (void)m_breakdown->load(period, type, forceRefresh);
    (void)m_profitLoss->load(period, type, forceRefresh);
    (void)m_orders->load(period, type, forceRefresh);
    (void)m_customers->load(period, forceRefresh);
    // The stock level depends on neither period nor channel, so a changed selector leaves it alone
    // and only a forced load reads it again.
    if (forceRefresh)
        (void)m_stockLevel->load(true);
    if (m_onRead)
        m_onRead();
}

// Only the orders holder has a timer to stop. Loads already under way go on and may still redraw
// their sections.
void StoreOverviewView::pause()
{
    m_orders->stopAutoRefresh();
}

// With refresh false only the timer starts again, and the sections keep what they show. With
// refresh true every holder loads again, without force, for the current selection.
void StoreOverviewView::resume(bool refresh)
{
    if (refresh) {
        // Silent where the holders allow it, so that nothing on screen jumps on the way back.
        (void)m_summary->load(m_period, m_queryType);
        (void)m_revenue->load(m_period, m_queryType);
        (void)m_breakdown->load(m_period, m_queryType);
        (void)m_profitLoss->load(m_period, m_queryType);
        (void)m_orders->load(m_period, m_queryType, false, true);
        (void)m_customers->load(m_period);
        (void)m_stockLevel->load();
        if (m_onRead)
            m_onRead();
    }
    m_orders->startAutoRefresh();
}

// Loads only the sections touched by the changes, with force, since the data held from before is
// known to be out of date. The orders state redraws the pending card as well.
void StoreOverviewView::takeChanges(bool orders, bool stock)
{
    if (orders)
        (void)m_orders->load(m_period, m_queryType, true, true);
    if (stock)
        (void)m_stockLevel->load(true);
}

void StoreOverviewView::changePeriod(const QString &code)
{
    // Choosing the shown period again starts no load; reading the same period anew is left to the
    // pull.
    if (code == m_period)
        return;
    m_period = code;
    // The selectors are set before the loads, so they show the new choice while the sections are
    // still waiting.
    syncSelectors();
    loadAll(m_period, m_queryType, false);
}

void StoreOverviewView::changeQueryType(SalesQueryType type)
{
    if (type == m_queryType)
        return;
    m_queryType = type;
    syncSelectors();
    loadAll(m_period, m_queryType, false);
}

void StoreOverviewView::pullToRefresh()
{
    // Forced, and therefore the one path through loadAll that also reads the stock level.
    loadAll(m_period, m_queryType, true);
    // The indicator closes at once; each section shows its own progress.
    m_parts->refresh->refreshCompleted();
}

void StoreOverviewView::syncSelectors()
{
    m_parts->periodSelector->setCurrent(int(overviewPeriodCodes().indexOf(m_period)));
    // The enum value serves directly as the index, which holds because the items were added in
    // enum order.
    m_parts->channel->setCurrentIndex(int(m_queryType));
}

// Each loaded state builds a new grid and a new comparison strip; the slot then retires the old
// ones. Missing figures are drawn as default ones.
void StoreOverviewView::renderSummary()
{
    const StoreSummaryState &state = m_summary->state();
    OverviewSectionSlot *slot = m_parts->summary;
    if (const auto *loaded = std::get_if<StoreSummaryLoaded>(&state)) {
        auto *box = overviewColumnOf({});
        auto *grid = new OverviewSummaryGrid(loaded->card ? *loaded->card : SummaryCard{});
        // A new grid does not know the width yet, and no resize need follow, so its columns are
        // set here.
        grid->setColumns(overviewSummaryColumns(width()));
        m_parts->gridWidget = grid;
        box->layout()->addWidget(grid);
        box->layout()->addWidget(overviewComparisonStrip(loaded->comparison ? *loaded->comparison : PeriodComparison{}));
        slot->show(box);
    } else if (const auto *error = std::get_if<StoreSummaryError>(&state)) {
        // Copied, because the error lives inside the holder's state and is gone once the retry
        // emits a new one.
        const QString period = error->period;
        slot->show(new SectionError(error->message, [this, period] {
            (void)m_summary->load(period, m_summary->queryType(), true);
        }));
    } else {
        slot->show(new SectionSkeleton(220));
    }
}

void StoreOverviewView::renderPending()
{
    const auto *loaded = std::get_if<StoreOrdersLoaded>(&m_orders->state());
    // No card is shown while the orders are loading, after a failure or when nothing is pending;
    // the empty slot then hides itself.
    if (!loaded || loaded->pendingOrders.isEmpty()) {
        m_parts->pending->show(nullptr);
        return;
    }
    // The card's callback checks this pointer first, so a call after the view is gone does
    // nothing.
    QPointer<StoreOverviewView> self(this);
    m_parts->pending->show(new PendingActionsCard(int(loaded->pendingOrders.size()), [self] {
        if (!self)
            return;
        // The navigator given to the view comes first; the one that holds the view is the
        // fallback, and with neither the tap has no effect.
        Navigator *nav = self->m_navigator ? self->m_navigator : Navigator::holding(self);
        if (!nav)
            return;
        // Coming back from the list reloads nothing.
        auto openOrders = [](Navigator *n) -> QCoro::Task<> { co_await n->push(QStringLiteral("/orders")); };
        // The navigator goes in as a parameter because a coroutine keeps its parameters while
        // suspended. A capture would live in the local lambda, which is gone as soon as this
        // callback returns.
        detach(openOrders(nav), kOverviewPageTag);
    }));
}

void StoreOverviewView::renderStock()
{
    const StoreStockLevelState &state = m_stockLevel->state();
    OverviewSectionSlot *slot = m_parts->stock;
    if (const auto *loaded = std::get_if<StoreStockLevelLoaded>(&state)) {
        slot->show(new CardContainer(new StockLevelCard(loaded->level ? *loaded->level : StockLevel{})));
    } else if (const auto *error = std::get_if<StoreStockLevelError>(&state)) {
        // The stock level load takes no period or channel, so the retry has nothing to remember
        // from the error.
        slot->show(new SectionError(error->message, [this] { (void)m_stockLevel->load(true); }));
    } else {
        slot->show(new SectionSkeleton(260));
    }
}

void StoreOverviewView::renderRevenue()
{
    const StoreRevenueState &state = m_revenue->state();
    OverviewSectionSlot *slot = m_parts->revenue;
    if (const auto *loaded = std::get_if<StoreRevenueLoaded>(&state)) {
        // The forecast and the chart come from the same loaded state, so they are replaced
        // together and cannot show different periods.
        auto *box = overviewColumnOf({});
        box->setObjectName(QStringLiteral("overviewRevenueCards"));
        box->layout()->addWidget(new CardContainer(new RevenueForecastCard(loaded->forecast)));
        box->layout()->addWidget(new RevenueLineChart(loaded->points));
        slot->show(box);
    } else if (const auto *error = std::get_if<StoreRevenueError>(&state)) {
        const QString period = error->period;
        slot->show(new SectionError(error->message, [this, period] {
            (void)m_revenue->load(period, m_revenue->queryType(), true);
        }));
    } else {
        slot->show(new SectionSkeleton(220));
    }
}

void StoreOverviewView::renderBreakdown()
{
    const StoreBreakdownState &state = m_breakdown->state();
    OverviewSectionSlot *slot = m_parts->breakdown;
    if (const auto *loaded = std::get_if<StoreBreakdownLoaded>(&state)) {
        // The same card takes new data, so the chosen dimension stays.
        auto *frame = qobject_cast<CardContainer *>(slot->content());
        // The slot may hold nothing, a skeleton or an error; the casts then give null and a new
        // card is built. The card is therefore reused only from one loaded state to the next, and
        // a skeleton or error in between ends the chosen dimension.
        if (auto *card = frame ? qobject_cast<RevenueBreakdownCard *>(frame->child()) : nullptr)
            card->setBreakdown(loaded->breakdown);
        else
            slot->show(new CardContainer(new RevenueBreakdownCard(loaded->breakdown)));
    } else if (const auto *error = std::get_if<StoreBreakdownError>(&state)) {
        const QString period = error->period;
        slot->show(new SectionError(error->message, [this, period] {
            (void)m_breakdown->load(period, m_breakdown->queryType(), true);
        }));
    } else {
        slot->show(new SectionSkeleton(220));
    }
}

// Reuses its card as the breakdown does, and also passes on isRefreshing, so the card is told
// about a reload that keeps the old figures on screen.
void StoreOverviewView::renderProfitLoss()
{
    const StoreProfitLossState &state = m_profitLoss->state();
    OverviewSectionSlot *slot = m_parts->profitLoss;
    if (const auto *loaded = std::get_if<StoreProfitLossLoaded>(&state)) {
        auto *frame = qobject_cast<CardContainer *>(slot->content());
        if (auto *card = frame ? qobject_cast<ProfitLossPieCard *>(frame->child()) : nullptr)
            card->setProfitAndLoss(loaded->profitAndLoss, loaded->isRefreshing);
        else
            slot->show(new CardContainer(new ProfitLossPieCard(loaded->profitAndLoss, loaded->isRefreshing)));
    } else if (const auto *error = std::get_if<StoreProfitLossError>(&state)) {
        const QString period = error->period;
        slot->show(new SectionError(error->message, [this, period] {
            (void)m_profitLoss->load(period, m_profitLoss->queryType(), true);
        }));
    } else {
        slot->show(new SectionSkeleton(220));
    }
}

void StoreOverviewView::renderOrders()
{
    const StoreOrdersState &state = m_orders->state();
    OverviewSectionSlot *slot = m_parts->orders;
    if (const auto *loaded = std::get_if<StoreOrdersLoaded>(&state)) {
        // The box is built anew for each loaded state, including those from the automatic refresh.
        // The header in it needs no entry in the list of headers, since retranslate rebuilds the
        // whole content.
        auto *box = overviewColumnOf({new CardContainer(new OrderStatusCard(loaded->stats ? *loaded->stats : OrderStatusStats{})),
                                      new SectionHeader(t("seller.overview.recent_orders_title")),
                                      new RecentOrdersList(loaded->recentOrders)});
        slot->show(box);
    } else if (const auto *error = std::get_if<StoreOrdersError>(&state)) {
        const QString period = error->period;
        slot->show(new SectionError(error->message, [this, period] {
            (void)m_orders->load(period, m_orders->queryType(), true);
        }));
    } else {
        slot->show(new SectionSkeleton(300));
    }
}

void StoreOverviewView::renderCustomers()
{
    const StoreCustomersState &state = m_customers->state();
    OverviewSectionSlot *slot = m_parts->customers;
    if (const auto *loaded = std::get_if<StoreCustomersLoaded>(&state)) {
        auto *box = overviewColumnOf({new CardContainer(new CustomerStatsCard(loaded->stats ? *loaded->stats : CustomerStats{})),
                                      new SectionHeader(t("seller.overview.top_customers_title")),
                                      new TopCustomersList(loaded->topCustomers)});
        slot->show(box);
    } else if (const auto *error = std::get_if<StoreCustomersError>(&state)) {
        const QString period = error->period;
        // Customers are loaded by period alone, so the retry passes no channel.
        slot->show(new SectionError(error->message, [this, period] {
            (void)m_customers->load(period, true);
        }));
    } else {
        slot->show(new SectionSkeleton(280));
    }
}

StoreOverviewPage::StoreOverviewPage(Navigator *navigator, RepositoryProvider provider, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("storeOverviewPage"));
    // Without a provider the repository comes from the service locator. It is asked for at each
    // build of the view, not here, so a failure there is met inside the boundary.
    if (!provider)
        provider = [] { return sl().get<StoreAnalyticsRepository>(); };
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QPointer<StoreOverviewPage> self(this);
    m_boundary = new AppErrorBoundary(
        [this, navigator, provider](QWidget *) -> QWidget * {
            // Built again within the interval, the holders are answered from the repository's cache.
            const bool stale = dataIsStale();
            // Receives the kept selection and the waiting change flags. std::exchange clears the
            // flags as they are handed over, so the applyChanges that follows in showEvent does
            // not load the same changes again.
            return new StoreOverviewView(
                provider(), navigator,
                [this, stale, first = true]() mutable {
                    // The first call comes from the view's constructor. If the data was still
                    // fresh then, the old read time stands, so rebuilding the view again and again
                    // cannot make cached data look new. Later calls, such as one after a pull, set
                    // the time in any case.
                    if (!first || stale)
                        m_readAt = StoreClock::now();
                    first = false;
                },
                nullptr, m_period, m_queryType, std::exchange(m_ordersChanged, false),
                std::exchange(m_stockChanged, false));
        },
        [self](QWidget *, std::exception_ptr failure) -> QWidget * {
            auto *surface = new QWidget;
            surface->setObjectName(QStringLiteral("overviewErrorPage"));
            surface->setAttribute(Qt::WA_StyledBackground, true);
            surface->setStyleSheet(QStringLiteral("#overviewErrorPage{background:%1;}").arg(AppTheme::current().pageBackground().name()));
            auto *column = new QVBoxLayout(surface);
            column->addWidget(new ErrorView(AppErrorBoundary::describe(failure), [self] {
                // Queued, because rebuilding replaces the error page that contains the pressed
                // button; the click has to return before that happens.
                if (self)
                    QMetaObject::invokeMethod(self, [self] { if (self) self->rebuild(); }, Qt::QueuedConnection);
            }));
            return surface;
        },
        this);
    layout->addWidget(m_boundary);
    m_releaseTimer = new QTimer(this);
    m_releaseTimer->setSingleShot(true);
    m_releaseTimer->setInterval(releaseWhenCoveredMs);
    // Visibility is checked again when the time is up. The selection is stored first, because it
    // can no longer be read from the view after the release.
    connect(m_releaseTimer, &QTimer::timeout, this, [this] {
        if (!isVisible()) {
            keepSelection();
            m_boundary->release();
        }
    });
    // Product changes are followed as well because an edit of a product can alter its stock.
    m_changes = new ChangeFollower(this, {RecordKind::order, RecordKind::stock, RecordKind::product},
                                   [this](QList<RecordChange> changes) { return takeChanges(std::move(changes)); });
}

void StoreOverviewPage::keepSelection()
{
    // When the boundary holds no view, or the error page, the cast gives null and the values
    // stored earlier remain.
    if (auto *view = qobject_cast<StoreOverviewView *>(m_boundary->content())) {
        m_period = view->period();
        m_queryType = view->queryType();
    }
}

Job<> StoreOverviewPage::takeChanges(QList<RecordChange> changes)
{
    // The flags add up until they are applied. A product change counts only if its fields include
    // "stock": one that touches just the price sets neither flag, while a change of kind stock
    // counts whatever its fields are.
    for (const RecordChange &change : std::as_const(changes)) {
        if (change.kind == RecordKind::order)
            m_ordersChanged = true;
        else if (change.kind == RecordKind::stock || change.fields.contains(QStringLiteral("stock")))
            m_stockChanged = true;
    }
    // A hidden page only remembers the changes; showEvent applies them later.
    if (isVisible())
        applyChanges();
    co_return;
}

void StoreOverviewPage::applyChanges()
{
    auto *view = qobject_cast<StoreOverviewView *>(m_boundary->content());
    // Without a view the flags stay set, and the next view built takes them over in its
    // constructor.
    if (!view || !(m_ordersChanged || m_stockChanged))
        return;
    view->takeChanges(m_ordersChanged, m_stockChanged);
    m_ordersChanged = false;
    m_stockChanged = false;
}

StoreOverviewPage::~StoreOverviewPage() = default;

bool StoreOverviewPage::event(QEvent *event)
{
    // A cover event lets the view go at once instead of after the delay, so the timer is stopped
    // and the selection is saved before the release.
    if (event->type() == PageCoverEvent::eventType()) {
        m_releaseTimer->stop();
        keepSelection();
        m_boundary->releaseNow();
        return true;
    }
    return QWidget::event(event);
}

bool StoreOverviewPage::dataIsStale() const
{
    // A page that has never read counts as stale, as does one whose last read is exactly
    // refreshIntervalMs old.
    return !m_readAt.isValid() || m_readAt.msecsTo(StoreClock::now()) >= refreshIntervalMs;
}

// Stops the pending release first, then either builds a view or wakes the one still there, which
// reloads only if its data is stale. An error page is left as it is until the user retries.
void StoreOverviewPage::showEvent(QShowEvent *event)
{
    m_releaseTimer->stop();
    if (!m_boundary->content())
        m_boundary->rebuild();
    else if (auto *view = qobject_cast<StoreOverviewView *>(m_boundary->content()))
        view->resume(dataIsStale());
    // Comes after the view exists, since changes can be applied only to a view.
    applyChanges();
    QWidget::showEvent(event);
}

void StoreOverviewPage::hideEvent(QHideEvent *event)
{
    // Not shown, the page reads nothing, minimised or covered.
    keepSelection();
    // The automatic refresh stops for a minimised window too, although its view is kept.
    if (auto *view = qobject_cast<StoreOverviewView *>(m_boundary->content()))
        view->pause();
    // A minimised window hides spontaneously; only a page covered inside the console lets go.
    if (!event->spontaneous())
        m_releaseTimer->start();
    QWidget::hideEvent(event);
}

// Starts over with a new view for the selection last stored by keepSelection.
void StoreOverviewPage::rebuild()
{
    m_boundary->rebuild();
}

} // namespace zv
