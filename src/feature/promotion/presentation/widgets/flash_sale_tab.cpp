/*
 * Shows flash sales grouped by status and turns actions on their cards into writes, a wizard page
 * or an overlay. A state change of the cubit is first rendered, which picks one of four stacked
 * views and hands the grouped sales to the cards view, and then listened to, which reports a
 * finished or refused write in a message. Cards receive their actions while they are bound, from a
 * callback that weighs the sale's status against the user's permission. Refreshing and loading
 * more run as coroutines that report to the refresh controller. They and the confirmation copy the
 * shared pointers they need before waiting, since the tab may be gone afterwards.
 */
#include "feature/promotion/presentation/widgets/flash_sale_tab.h"

#include "core/routing/navigator.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/job.h"
#include "shared/bloc/permission_cubit.h"
#include "feature/promotion/presentation/bloc/flash_sale/flash_sale_cubit.h"
#include "feature/promotion/presentation/pages/flash_sale_wizard_page.h"
#include "feature/promotion/presentation/widgets/flash_sale_sheets.h"
#include "feature/promotion/presentation/widgets/promotion_dialogs.h"
#include "feature/promotion/presentation/widgets/promotion_format.h"
#include "shared/widgets/confirm_action.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/arc_spinner.h"
#include "shared/widgets/bottom_sheet.h"
#include "shared/widgets/dialog_answer.h"
#include "shared/widgets/easy_refresh_controller.h"
#include "shared/widgets/easy_refresher.h"
#include "shared/widgets/loading_error.h"
#include "shared/widgets/retranslate.h"
#include "shared/widgets/widget_rebuild.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace zv {

// Three tabs share one list, so the base keeps three scroll offsets. The empty view is made
// without text and gets its message below, where a language change can set it again.
FlashSaleCardsView::FlashSaleCardsView(QWidget *parent)
    : PromotionCardsView(3, QMargins(spacing, 14, spacing, 20), new EmptyView(QString()), 0, parent)
{
    setObjectName(QStringLiteral("flashSaleCardsView"));
    QWidget *empty = emptyWidget();
    if (auto *message = empty->findChild<QLabel *>(QStringLiteral("statusMessage")))
        applyTexts(message, [message] { message->setText(t("promotion.flash_sale.empty")); });
    empty->setObjectName(QStringLiteral("flashSaleEmpty"));
    // A throwaway card bound to a made-up active sale is measured for the least card height. It
    // has to be bound first, as the size hint is read from a card with content. Just the number is
    // kept; the card goes when the constructor ends.
    FlashSale probe;
    probe.productName = QStringLiteral("Probe");
    probe.status = FlashSaleStatus::active;
    FlashSaleCard sizing;
    sizing.setSale(probe, {}, QDateTime::currentDateTime());
    setCardFloor(sizing.sizeHint().height());
}

FlashSaleCardsView::~FlashSaleCardsView() = default;

// Replacing the callback also binds the current rows again, so passing an equal callback is a way
// to have the actions worked out anew, as the permission listener does.
void FlashSaleCardsView::setActionsFor(ActionsFor actionsFor)
{
    m_actionsFor = std::move(actionsFor);
    rebind();
}

// The array positions are the tab bar's indexes: 0 scheduled, 1 active, 2 ended. The lists must be
// stored before the rows are announced, because both the row count and the binding read them.
void FlashSaleCardsView::setTabs(QList<FlashSale> scheduled, QList<FlashSale> active, QList<FlashSale> ended, const QDateTime &now)
{
    m_tabs[0] = std::move(scheduled);
    m_tabs[1] = std::move(active);
    m_tabs[2] = std::move(ended);
    m_now = now;
    // The time lines follow the state's moment, so every card in view is bound again.
    rowsChanged(rowCount(currentTab()), [](int) { return false; });
}

QWidget *FlashSaleCardsView::makeCard(QWidget *parent)
{
    return new FlashSaleCard(parent);
}

// The index counts within the current tab and must lie inside its list. The cast holds because
// makeCard creates nothing but this card type. Until a callback is set, a card is bound with no
// actions.
void FlashSaleCardsView::bindCard(QWidget *card, int index)
{
    const FlashSale &sale = m_tabs[currentTab()].at(index);
    static_cast<FlashSaleCard *>(card)->setSale(sale, m_actionsFor ? m_actionsFor(sale) : FlashSaleCardActions{}, m_now);
}

// The grid is laid out with a margin of one spacing on the left and right, so the columns are
// worked out from the width that remains between them.
int FlashSaleCardsView::columnsFor(int width, int windowWidth) const
{
    return flashSaleGridColumns(width - 2 * spacing, windowWidth);
}

double FlashSaleCardsView::tileRatio(int windowWidth) const
{
    return flashSaleTileRatio(windowWidth);
}

// The tab's widgets, services and handlers. The handlers reach the tab through the plain back
// pointer, so a coroutine here must not use a member after a wait unless it knows the tab still
// exists.
struct FlashSaleTab::Parts {
    FlashSaleTab *tab = nullptr;
    QObject *lifetimeOwner() const { return tab; }
    std::shared_ptr<FlashSaleCubit> cubit;
    PromotionPageServices services;
    std::shared_ptr<EasyRefreshController> refreshController = std::make_shared<EasyRefreshController>();
    QString shown;
    QTabBar *tabs = nullptr;
    QStackedLayout *stack = nullptr;
    QWidget *spinner = nullptr;
    QWidget *errorSlot = nullptr;
    QWidget *errorView = nullptr;
    QWidget *empty = nullptr;
    EasyRefresher *refresher = nullptr;
    FlashSaleCardsView *cards = nullptr;

    // Without a permission holder the answer is no, so the write actions stay hidden rather than
    // offered by default.
    bool canManage() const
    {
        return services.permissions && services.permissions->hasPermission(QStringLiteral("flash_sale"), QStringLiteral("manage"));
    }
    // The name is more than a label for shownView: render compares it with "list" to decide
    // whether rows already on screen are kept. Name and view must therefore change together.
    void show(QWidget *view, const QString &name)
    {
        shown = name;
        stack->setCurrentWidget(view);
    }
    void render(const FlashSaleState &state);
    void listen(const FlashSaleState &state);
    FlashSaleCardActions actionsFor(const FlashSale &sale);
    Job<> confirm(FlashSale sale, bool stop);
    Job<> openWizard(FlashSale sale);
    void showBoost(const FlashSale &sale);
    Job<> openAnalytics(QString saleId);
    Job<> refresh();
    Job<> loadMore();
};

FlashSaleTab::FlashSaleTab(std::shared_ptr<FlashSaleCubit> cubit, PromotionPageServices services, QWidget *parent)
    : QWidget(parent), m_d(std::make_unique<Parts>())
{
    setObjectName(QStringLiteral("flashSaleTab"));
    m_d->tab = this;
    m_d->cubit = std::move(cubit);
    m_d->services = std::move(services);
    // Filled in once here so that render and showBoost can call the clock without a check; calling
    // an empty std::function throws.
    if (!m_d->services.now)
        m_d->services.now = [] { return QDateTime::currentDateTime(); };
    const ColorScheme &s = AppTheme::current().scheme();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *strip = new QFrame(this);
    strip->setObjectName(QStringLiteral("flashSaleTabStrip"));
    strip->setStyleSheet(QStringLiteral("#flashSaleTabStrip { background: %1; }").arg(s.primary.name()));
    auto *stripRow = new QHBoxLayout(strip);
    stripRow->setContentsMargins(8, 0, 8, 0);
    m_d->tabs = new QTabBar(strip);
    m_d->tabs->setObjectName(QStringLiteral("flashSaleTabs"));
    // The tabs are added before their texts are set, because QTabBar ignores a text for an index
    // it does not have.
    for (int i = 0; i < 3; ++i)
        m_d->tabs->addTab(QString());
    applyTexts(m_d->tabs, [tabs = m_d->tabs] {
        const char *keys[] = {"promotion.flash_sale.tabs.scheduled", "promotion.flash_sale.tabs.active", "promotion.flash_sale.tabs.ended"};
        for (int i = 0; i < 3; ++i)
            tabs->setTabText(i, t(keys[i]));
    });
    m_d->tabs->setExpanding(false);
    m_d->tabs->setUsesScrollButtons(true);
    m_d->tabs->setDrawBase(false);
    // An unselected tab is white at 179 of 255, about 70 percent. Its transparent 3px border takes
    // the same room as the selected tab's white one, so the labels do not shift on a change of
    // tab.
    m_d->tabs->setStyleSheet(QStringLiteral("QTabBar::tab { color: rgba(255,255,255,179); background: transparent; padding: 12px 18px;"
                                            " border: none; border-bottom: 3px solid transparent; }"
                                            " QTabBar::tab:selected { color: white; border-bottom: 3px solid white; font-weight: 700; }"));
    stripRow->addWidget(m_d->tabs, 1);
    column->addWidget(strip);

    auto *body = new QWidget(this);
    m_d->stack = new QStackedLayout(body);
    m_d->spinner = new QWidget(body);
    m_d->spinner->setObjectName(QStringLiteral("flashSaleSpinner"));
    auto *spinnerLayout = new QVBoxLayout(m_d->spinner);
    auto *spinner = new ArcSpinner(36, 3, 270, 1000, m_d->spinner);
    spinner->setColor(s.primary);
    spinnerLayout->addWidget(spinner, 0, Qt::AlignCenter);
    // The slot stays in the stack for good with an empty layout, and render puts a fresh error
    // view into it. The stack's pages thus stay fixed while the message and its retry change.
    m_d->errorSlot = new QWidget(body);
    new QVBoxLayout(m_d->errorSlot);
    m_d->empty = new QWidget(body);
    m_d->empty->setObjectName(QStringLiteral("flashSaleEmptyBox"));
    m_d->cards = new FlashSaleCardsView;
    m_d->refresher = new EasyRefresher(m_d->refreshController, m_d->cards, body);
    m_d->refresher->setObjectName(QStringLiteral("flashSaleRefresher"));
    m_d->refresher->setConfig(RefreshConfig{true, true, 72, 68, 160});
    for (QWidget *w : {m_d->spinner, m_d->errorSlot, m_d->empty, static_cast<QWidget *>(m_d->refresher)})
        m_d->stack->addWidget(w);
    column->addWidget(body, 1);

    // The bar's index is passed on unchanged, so the order of the tab texts, of setTabs and of the
    // groups in render has to agree.
    connect(m_d->tabs, &QTabBar::currentChanged, this, [this](int index) { m_d->cards->setCurrentTab(index); });
    m_d->cards->setActionsFor([this](const FlashSale &sale) { return m_d->actionsFor(sale); });
    m_d->refresher->setOnRefresh([this] { (void)m_d->refresh(); });
    m_d->refresher->setOnLoadMore([this] { (void)m_d->loadMore(); });
    // The state is copied so that render and listen work on the same one, even if something they
    // call moves the cubit on. The view is brought up to date before the message appears.
    connect(m_d->cubit.get(), &StateHolder::stateChanged, this, [this] {
        const FlashSaleState state = m_d->cubit->state();
        m_d->render(state);
        m_d->listen(state);
    });
    // The callback is the same as before; setting it again is what makes the cards in view ask for
    // their actions under the changed permissions.
    if (m_d->services.permissions)
        connect(m_d->services.permissions, &StateHolder::stateChanged, this,
                [this] { m_d->cards->setActionsFor([this](const FlashSale &sale) { return m_d->actionsFor(sale); }); });
    // The signal reports later changes alone, so the state the cubit already holds is drawn here.
    // It is not passed to listen, which keeps an old result from being announced when the tab is
    // made.
    m_d->render(m_d->cubit->state());
}

// Running refresh and load coroutines hold the controller too, so it can outlive the tab. It is
// disposed explicitly instead of relying on the last reference to go.
FlashSaleTab::~FlashSaleTab()
{
    m_d->refreshController->dispose();
}

FlashSaleCardsView *FlashSaleTab::cardsView() const
{
    return m_d->cards;
}

EasyRefresher *FlashSaleTab::refresher() const
{
    return m_d->refresher;
}

QString FlashSaleTab::shownView() const
{
    return m_d->shown;
}

// Maps the state to one of the four views. What is shown already counts as well: an error, or a
// state that is none of loading, error and loaded, leaves existing rows in place under the
// conditions below.
void FlashSaleTab::Parts::render(const FlashSaleState &state)
{
    if (std::holds_alternative<flash_sale_state::Loading>(state)) {
        show(spinner, QStringLiteral("spinner"));
    } else if (const auto *error = std::get_if<flash_sale_state::Error>(&state)) {
        // A refused write keeps the rows it was made over; a list that never came, or holds
        // nothing, shows the view.
        if (shown == u"list" && !cubit->sales().isEmpty())
            return;
        // The retry of the view replaced may be what led here.
        retireWidget(errorView);
        // The retry captures the cubit's shared pointer rather than this object, so it keeps what
        // it calls alive by itself.
        const auto holder = cubit;
        // From page 1: the tabs would otherwise hold the page loaded last alone.
        errorView = new ErrorView(error->message, [holder] { (void)holder->loadFlashSales(true); });
        errorView->setObjectName(QStringLiteral("flashSaleErrorView"));
        errorSlot->layout()->addWidget(errorView);
        show(errorSlot, QStringLiteral("error"));
    } else if (const auto *loaded = std::get_if<flash_sale_state::Loaded>(&state)) {
        // A group that is missing comes back from value() as an empty pair, which gives an empty
        // tab. Loaded with no sales still counts as "list": the cards view then shows its own
        // empty message, inside the refresher.
        const auto groups = FlashSaleCubit::getSalesByStatus(loaded->sales());
        cards->setTabs(groups.value(0).second, groups.value(1).second, groups.value(2).second, services.now());
        refresher->setHasMore(loaded->hasMore());
        show(refresher, QStringLiteral("list"));
    } else if (shown != u"list") {
        // A write on its way or done keeps the rows until the list that follows it.
        show(empty, QStringLiteral("empty"));
    }
}

// Runs once per state change, after render. States without a branch here pass silently. An error
// is announced while the tab is visible, also when render kept the rows, where the message is the
// sole sign of the refusal.
void FlashSaleTab::Parts::listen(const FlashSaleState &state)
{
    if (std::holds_alternative<flash_sale_state::Stopped>(state))
        AppMessage::warning(tab, t("promotion.flash_sale.snackbar.stopped"));
    else if (std::holds_alternative<flash_sale_state::Boosted>(state))
        AppMessage::success(tab, t("promotion.flash_sale.snackbar.boosted"));
    else if (std::holds_alternative<flash_sale_state::Deleted>(state))
        AppMessage::success(tab, t("promotion.flash_sale.snackbar.deleted"));
    else if (const auto *error = std::get_if<flash_sale_state::Error>(&state); error && tab->isVisible())
        // Covered by the wizard, whose save it was: the wizard says it.
        AppMessage::error(tab, error->message);
}

// Works out a card's actions from status and permission. With the manage permission a scheduled
// sale gets edit and delete, an active one figures, stop and boost, and an ended one figures
// alone. Without it, an active sale keeps just its figures and a scheduled one has no action.
FlashSaleCardActions FlashSaleTab::Parts::actionsFor(const FlashSale &sale)
{
    FlashSaleCardActions actions;
    if (sale.status != FlashSaleStatus::scheduled)
        actions.onAnalytics = [this, id = sale.id] { (void)openAnalytics(id); };
    // Writes are offered only with the pair that allows them.
    if (!canManage())
        return actions;
    if (sale.status == FlashSaleStatus::scheduled) {
        // The handlers below hold a copy of the sale, as the reference points into the cards
        // view's list, which the next setTabs replaces.
        actions.onEdit = [this, sale] { (void)openWizard(sale); };
        actions.onDelete = [this, sale] { (void)confirm(sale, false); };
    } else if (sale.status == FlashSaleStatus::active) {
        actions.onStop = [this, sale] { (void)confirm(sale, true); };
        actions.onBoost = [this, sale] { showBoost(sale); };
    }
    return actions;
}

// The sale is taken by value because a coroutine keeps its value parameters for its whole run,
// while a reference could dangle after the first wait. With no navigator around the tab nothing
// opens.
Job<> FlashSaleTab::Parts::openWizard(FlashSale sale)
{
    QPointer<Navigator> nav = Navigator::holding(tab);
    if (!nav)
        co_return;
    auto *page = new FlashSaleWizardPage(cubit, std::move(sale), services);
    co_await nav->pushPage(page, RouteSettings{QStringLiteral("/promotions/flash-sale-wizard"), {}});
}

// Opens the same sheet in one of two frames by the window's width: at 950 a dialog, at 949 a
// bottom sheet. Either way the sale's end is set before opening, so the limit on days is in place
// when the sheet appears.
void FlashSaleTab::Parts::showBoost(const FlashSale &sale)
{
    if (tab->window()->width() >= FlashSaleTab::dialogFrom) {
        // The content is built before the dialog that will hold it, so its close callback gets a
        // shared box that is filled in later. The QPointer inside turns null once the dialog is
        // destroyed, and closing then does nothing.
        auto dialogRef = std::make_shared<QPointer<QDialog>>();
        auto *content = new FlashSaleBoostSheet(cubit, sale.id, true, [dialogRef] {
            if (*dialogRef)
                (*dialogRef)->accept();
        });
        content->setSaleEnd(services.now(), sale.endAt);
        // The height asked for is a limit that the resize below may reduce. With a dialog 820
        // high, a content hint of 500 gives 500, a hint of 120 is raised to 200 and a hint of 900
        // is held at 820.
        QDialog *dialog = promotionOverlayDialog(tab, QStringLiteral("flashSaleBoostDialog"), QSize(720, 820), content);
        // As tall as the sheet needs, within the limit.
        dialog->resize(dialog->width(), std::min(dialog->height(), std::max(200, content->sizeHint().height())));
        *dialogRef = dialog;
        dialog->open();
        return;
    }
    auto *sheet = new BottomSheet(tab, true, 10000);
    sheet->setObjectName(QStringLiteral("flashSaleBoostBottomSheet"));
    // Here the frame exists before its content, so the callback can capture a plain guarded
    // pointer and needs no shared box.
    QPointer<BottomSheet> sheetRef(sheet);
    auto *content = new FlashSaleBoostSheet(cubit, sale.id, false, [sheetRef] {
        if (sheetRef)
            sheetRef->finish();
    }, sheet);
    content->setSaleEnd(services.now(), sale.endAt);
    sheet->column()->addWidget(content);
    sheet->open();
}

// The loader requests the figures as it is constructed, so the request is under way before the
// sheet opens. The sheet sees to loading and failure itself; this coroutine just waits on the
// dialog.
Job<> FlashSaleTab::Parts::openAnalytics(QString saleId)
{
    auto *sheet = new BottomSheet(tab, true, 10000);
    sheet->setObjectName(QStringLiteral("flashSaleAnalyticsBottomSheet"));
    sheet->setHeights(SheetHeights{1.0, 0.4, 1.0});
    QPointer<BottomSheet> sheetRef(sheet);
    auto *scroll = new QScrollArea(sheet);
    scroll->setObjectName(QStringLiteral("flashSaleAnalyticsScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    // The column is filled before setWidget, since a scroll area expects its widget to have its
    // layout by then.
    auto *holder = new QWidget;
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new FlashSaleAnalyticsLoaderSheet(services.repository, std::move(saleId), [sheetRef] {
        if (sheetRef)
            sheetRef->finish();
    }, holder));
    // The scroll area stretches its widget to the viewport, so short content would be spread out;
    // the stretch takes the spare height and keeps the figures at the top.
    column->addStretch();
    scroll->setWidget(holder);
    sheet->column()->addWidget(scroll, 1);
    co_await openDialog(sheet);
}

// One flow asks for both writes; the flag picks the texts and the call. The sale is a value
// parameter so that its id is still there after the answer.
Job<> FlashSaleTab::Parts::confirm(FlashSale sale, bool stop)
{
    const auto holder = cubit;
    ConfirmRequest ask;
    ask.title = t(stop ? "promotion.flash_sale.stop.title" : "promotion.flash_sale.delete.title");
    ask.message = t(stop ? "promotion.flash_sale.stop.message" : "promotion.flash_sale.delete.message");
    if (!sale.productName.isEmpty())
        ask.affects = {sale.productName};
    ask.confirmText = t(stop ? "promotion.flash_sale.stop.action" : "common.delete");
    ask.destructive = true;
    // The tab can be destroyed while the question is open. After the wait this guard is checked
    // first, and from then on just the local holder and sale are used, no member.
    QPointer<QWidget> alive(tab);
    const ConfirmAnswer answer = co_await confirmAction(tab, ask);
    if (!alive || !answer.confirmed)
        co_return;
    // The results are dropped on purpose: the outcome comes back as a state of the cubit, which
    // render and listen handle.
    if (stop)
        (void)holder->stopFlashSale(sale.id);
    else
        (void)holder->deleteFlashSale(sale.id);
}

Job<> FlashSaleTab::Parts::refresh()
{
    // Both pointers are copied before the wait, as this object may be gone when the request
    // returns. The controller has to hear of either outcome for the pull to end.
    const auto holder = cubit;
    const auto controller = refreshController;
    const bool ok = co_await holder->refreshFlashSales();
    if (ok)
        controller->refreshCompleted(true);
    else
        controller->refreshFailed();
}

// Ends the load in one of three ways: failed, no more data, or complete with more to come.
Job<> FlashSaleTab::Parts::loadMore()
{
    const auto holder = cubit;
    const auto controller = refreshController;
    const bool ok = co_await holder->loadMoreFlashSales();
    if (!ok) {
        controller->loadFailed();
        co_return;
    }
    // Read after the wait, because the new page decides whether more follows. If the cubit has
    // moved to a state other than Loaded by now, the load is reported as complete and a further
    // pull stays possible.
    const auto *loaded = std::get_if<flash_sale_state::Loaded>(&holder->state());
    if (loaded && !loaded->hasMore())
        controller->loadNoData();
    else
        controller->loadComplete();
}

} // namespace zv
