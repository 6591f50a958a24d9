/*
 * Shows warehouses as cards in one or two columns, with search, a status filter, refreshing and
 * paging. User actions become events for the WarehouseListBloc; its state changes come back
 * through onState(), which settles the refresher, reports a new failure and calls render() when
 * the list itself changed. Parts keeps the last handled state in previous, so an ended load is
 * found by comparing old and new. Card heights and the add button's place are set by hand, so
 * sizeCards() and placeFab() must run after a rebuild or a resize. Creating, editing and deleting
 * are coroutines that wait for a form or dialog and act only on a positive answer.
 */
#include "feature/warehouse/presentation/pages/warehouse_list_page.h"

#include "core/di/service_locator.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "shared/bloc/permission_cubit.h"
#include "shared/widgets/permission_guard.h"
#include "feature/warehouse/domain/repositories/warehouse_repository.h"
#include "feature/warehouse/presentation/bloc/list/warehouse_list_bloc.h"
#include "feature/warehouse/presentation/pages/warehouse_detail_page.h"
#include "feature/warehouse/presentation/pages/warehouse_form_page.h"
#include "feature/warehouse/presentation/widgets/warehouse_badges.h"
#include "shared/bloc/refresh_bloc.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/app_search_text_field.h"
#include "shared/widgets/bottom_sheet.h"
#include "shared/widgets/custom_app_bar.h"
#include "shared/widgets/dialog_answer.h"
#include "shared/widgets/easy_refresh_controller.h"
#include "shared/widgets/easy_refresher.h"
#include "shared/widgets/loading_error.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/widget_rebuild.h"
#include "shared/widgets/font_size.h"

#include <QActionGroup>
#include <QContextMenuEvent>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace zv {

// The widest limit is tested first, since a width of 1000 passes both tests and must get the outer
// spacing of 32. Both limits are inclusive: 599 gives one column, 600 gives two.
WarehouseListLayout warehouseListLayoutFor(int width)
{
    if (width >= 950)
        return {2, 32};
    if (width >= 600)
        return {2, 24};
    return {1, 16};
}

namespace {

// A bar filled to a ratio in one colour over a light track.
class WarehouseCapacityFill final : public QWidget {
public:
    // The height is fixed at 6 and the width follows the layout, so the fill is worked out from
    // the current width at paint time.
    WarehouseCapacityFill(double ratio, QColor color, QWidget *parent) : QWidget(parent), m_ratio(ratio), m_color(color)
    {
        setFixedHeight(6);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xEE, 0xEE, 0xEE));
        p.drawRoundedRect(rect(), 3, 3);
        // With nothing used the bare track stays; going on would draw a rounded shape of no or
        // negative width.
        if (m_ratio <= 0)
            return;
        p.setBrush(m_color);
        // The coloured part starts at the left edge: at a width of 200 and a ratio of 0.25 it is
        // 50 wide. A ratio above 1 is cut off at the widget's edge.
        p.drawRoundedRect(QRectF(0, 0, width() * m_ratio, height()), 3, 3);
    }

private:
    double m_ratio;
    QColor m_color;
};

// A card that reports a tap, and a long press or the context menu as its menu.
class WarehouseCard final : public QFrame {
public:
    static constexpr int longPressMs = 500;

    // The single-shot timer runs while the left button is held still; reaching its end is what
    // makes a press long. It is a child of the card and goes with it.
    explicit WarehouseCard(QWidget *parent) : QFrame(parent)
    {
        m_press = new QTimer(this);
        m_press->setSingleShot(true);
        m_press->setInterval(longPressMs);
        QObject::connect(m_press, &QTimer::timeout, this, [this] {
            // Set before the callback runs, so the release that follows the menu is not taken for
            // a tap as well.
            m_longPressed = true;
            if (onMenu)
                onMenu();
        });
    }
    // Both callbacks may be empty; the card checks them before each call.
    std::function<void()> onTap;
    std::function<void()> onMenu;

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        // Every press starts afresh, or one long press would block the taps after it.
        m_longPressed = false;
        if (event->button() == Qt::LeftButton)
            m_press->start();
        QFrame::mousePressEvent(event);
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        // Movement during a press ends the wait for a long press. As the release needs a running
        // timer to count as a tap, a drag triggers neither callback.
        m_press->stop();
        QFrame::mouseMoveEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Read before the timer is stopped below, because a stopped timer is the sign that the
        // press was long, was moved or came from another button. A left press released after 200
        // ms without moving finds it active and counts as a tap.
        const bool wasLong = m_longPressed || !m_press->isActive();
        m_press->stop();
        if (event->button() == Qt::LeftButton && !wasLong && rect().contains(event->position().toPoint()) && onTap)
            onTap();
        QFrame::mouseReleaseEvent(event);
    }
    void contextMenuEvent(QContextMenuEvent *event) override
    {
        // Accepted even without a callback, so the event does not travel on to the parent widgets.
        event->accept();
        if (onMenu)
            onMenu();
    }

private:
    QTimer *m_press;
    bool m_longPressed = false;
};

} // namespace

// The page's widgets, state and actions. It belongs to the page through m_d and points back to it,
// so its callbacks must not run after the page is gone.
struct WarehouseListPage::Parts {
    WarehouseListPage *page = nullptr;
    WarehousePageLinks links;
    // Shared, because the caller may hand in a holder and keep a share of it.
    std::shared_ptr<WarehouseListBloc> bloc;
    std::unique_ptr<RefreshBloc> refresh;
    // No value means warehouses of every status.
    std::optional<Status> filter;
    // The state onState() handled last; tellRefresh() needs it unchanged until it has compared.
    WarehouseListState previous;

    AppSearchTextField *search = nullptr;
    QToolButton *filterButton = nullptr;
    QStackedWidget *body = nullptr;
    // Null unless a loading or failure view stands in place of the list.
    QWidget *message = nullptr;
    EasyRefresher *refresher = nullptr;
    QScrollArea *scroll = nullptr;
    // Guarded pointers, since the cards belong to the scroll content and turn null here when that
    // is deleted.
    QList<QPointer<QWidget>> cards;
    // Lies over the page outside its layout, so placeFab() has to position it.
    PermissionGuard *addGuard = nullptr;

    // Parts is no QObject itself; the page stands in, as the two end together.
    QObject *lifetimeOwner() const { return page; }
    // An empty field gives no value rather than an empty string, so the request carries no search
    // at all.
    std::optional<QString> searchText() const
    {
        const QString text = search->text();
        return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    }
    // Without a permission holder, or once it has been deleted, the answer is no.
    bool canManage() const
    {
        return links.permissions && links.permissions->hasPermission(QStringLiteral("warehouse"), QStringLiteral("manage"));
    }
    // Asks for page 1 with the search text and filter of this moment. The search, the filter, a
    // refresh, a retry and a saved form all come through here.
    void fetchFirst() { bloc->add(FetchWarehouses{1, WarehouseListBloc::pageSize, std::nullopt, searchText(), std::nullopt, filter}); }
    // Asks for the page after the last one loaded: with page 1 shown it requests page 2. On the
    // last page it sends no request but still answers the refresher, which would otherwise go on
    // waiting.
    void loadMore()
    {
        const WarehouseListState &s = bloc->state();
        if (!s.list.hasMore) {
            refresh->apply(NoMoreData{});
            return;
        }
        bloc->add(FetchWarehouses{s.list.page + 1, WarehouseListBloc::pageSize, std::nullopt, std::nullopt, std::nullopt, std::nullopt});
    }
    void chooseFilter(std::optional<Status> status)
    {
        // Done before the comparison, so the ticks are right even when the same entry is chosen
        // again and no request follows.
        updateFilterTicks(status);
        if (status == filter)
            return;
        filter = status;
        fetchFirst();
    }
    void updateFilterTicks(std::optional<Status> status);
    void onState();
    void tellRefresh(const WarehouseListState &s);
    void render();
    QWidget *buildCard(const Warehouse &w);
    void sizeCards();
    void placeFab();
    Job<> create();
    Job<> edit(Warehouse warehouse);
    Job<> openMenu(Warehouse warehouse);
    Job<> confirmDelete(Warehouse warehouse);
};

WarehouseListPage::WarehouseListPage(WarehousePageLinks links, std::shared_ptr<WarehouseListBloc> bloc, QWidget *parent)
    : QWidget(parent), m_d(std::make_unique<Parts>())
{
    setObjectName(QStringLiteral("warehouseListPage"));
    m_d->page = this;
    m_d->links = std::move(links);
    // Links left empty get the default pages here, so later code can call openForm and openDetail
    // without checking them.
    if (!m_d->links.openForm)
        m_d->links.openForm = &WarehouseFormPage::push;
    if (!m_d->links.openDetail) {
        // Copied after openForm is filled and before openDetail is, so the detail page gets a
        // usable form link, and the function does not hold a copy of itself or a pointer to this
        // page.
        WarehousePageLinks forDetail = m_d->links;
        m_d->links.openDetail = [forDetail](QWidget *context, QString id) -> Job<> {
            return WarehouseDetailPage::push(context, std::move(id), forDetail);
        };
    }
    m_d->bloc = bloc ? std::move(bloc) : std::make_shared<WarehouseListBloc>(sl().get<WarehouseRepository>());
    // Must exist before the refresher below, which is built with the controller from its state.
    m_d->refresh = std::make_unique<RefreshBloc>();
    const AppTheme &theme = AppTheme::current();

    auto *bar = new CustomAppBar(t("warehouse.list.title"), this);
    bar->setObjectName(QStringLiteral("warehouseListAppBar"));
    m_d->filterButton = new QToolButton;
    m_d->filterButton->setObjectName(QStringLiteral("warehouseListFilter"));
    m_d->filterButton->setIcon(SvgIcon::icon(QStringLiteral("order_filter"), Qt::white, 22));
    m_d->filterButton->setToolTip(t("warehouse.list.filter_status_tooltip"));
    m_d->filterButton->setAutoRaise(true);
    m_d->filterButton->setPopupMode(QToolButton::InstantPopup);
    m_d->filterButton->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    auto *menu = new QMenu(m_d->filterButton);
    menu->setObjectName(QStringLiteral("warehouseListFilterMenu"));
    auto *group = new QActionGroup(menu);
    const std::pair<const char *, std::optional<Status>> entries[] = {
        {"common.status.all", std::nullopt}, {"common.status.active", Status::active}, {"common.status.inactive", Status::inactive}};
    for (const auto &[key, status] : entries) {
        QAction *action = menu->addAction(t(key));
        action->setCheckable(true);
        // The tick is found again through this text: updateFilterTicks() compares it with the
        // identifier of the wanted status, or "all" for none.
        action->setData(status ? identifierOf(*status) : QStringLiteral("all"));
        group->addAction(action);
        const std::optional<Status> chosen = status;
        connect(action, &QAction::triggered, this, [this, chosen] { m_d->chooseFilter(chosen); });
    }
    m_d->filterButton->setMenu(menu);
    bar->setActions({m_d->filterButton});
    // Comes after setMenu(), because the actions are read through the button's menu.
    m_d->updateFilterTicks(std::nullopt);

    m_d->search = new AppSearchTextField(this);
    m_d->search->setObjectName(QStringLiteral("warehouseListSearch"));
    m_d->search->setHintText(t("warehouse.list.search_hint"));
    m_d->search->setDebounce(500);
    connect(m_d->search, &AppSearchTextField::changed, this, [this] { m_d->fetchFirst(); });

    m_d->body = new QStackedWidget(this);
    m_d->scroll = new QScrollArea;
    m_d->scroll->setObjectName(QStringLiteral("warehouseListScroll"));
    m_d->scroll->setWidgetResizable(true);
    m_d->scroll->setFrameShape(QFrame::NoFrame);
    m_d->scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // An empty content to begin with; render() replaces it with the cards or the empty view.
    m_d->scroll->setWidget(new QWidget);
    // The viewport can change width while the page does not, for instance when a vertical scroll
    // bar appears, and the card height depends on it.
    m_d->scroll->viewport()->installEventFilter(this);
    m_d->refresher = new EasyRefresher(m_d->refresh->state().controller, m_d->scroll, m_d->body);
    m_d->refresher->setObjectName(QStringLiteral("warehouseListRefresher"));
    m_d->refresher->setConfig(RefreshConfig{true, true, 72, 68, 160});
    // Marks the refresh as started before the request; tellRefresh() marks its end once the state
    // shows that the load is over.
    m_d->refresher->setOnRefresh([this] {
        m_d->refresh->apply(RefreshStarted{});
        m_d->fetchFirst();
    });
    m_d->refresher->setOnLoadMore([this] { m_d->loadMore(); });
    m_d->body->addWidget(m_d->refresher);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_d->search);
    layout->addWidget(m_d->body, 1);

    auto *fab = new QToolButton;
    fab->setObjectName(QStringLiteral("warehouseListAdd"));
    fab->setIcon(SvgIcon::icon(QStringLiteral("add"), Qt::white, 26));
    fab->setIconSize(QSize(26, 26));
    fab->setFixedSize(56, 56);
    fab->setToolTip(t("warehouse.form.new_title"));
    fab->setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: 16px; }").arg(theme.scheme().primary.name()));
    connect(fab, &QToolButton::clicked, this, [this] { (void)m_d->create(); });
    // The guard wraps the button and hides it without the permission. It has the button's size, as
    // no layout gives it one.
    m_d->addGuard = new PermissionGuard(fab, PermissionGuardMode::hide, QStringLiteral("warehouse"), QStringLiteral("manage"),
                                        m_d->links.permissions, this);
    m_d->addGuard->setObjectName(QStringLiteral("warehouseListAddGuard"));
    m_d->addGuard->setFixedSize(56, 56);

    // Taken before connecting, so the first change is compared with the state the holder already
    // had, which may contain rows when the caller supplied it.
    m_d->previous = m_d->bloc->state();
    connect(m_d->bloc.get(), &StateHolder::stateChanged, this, [this] { m_d->onState(); });
    m_d->render();
    // Comes last, since the request reads the search field and its state changes need the finished
    // widgets.
    m_d->fetchFirst();
}

// Closes both holders, including a WarehouseListBloc that the caller passed in, so that one cannot
// be used on after the page.
WarehouseListPage::~WarehouseListPage()
{
    m_d->bloc->close();
    m_d->refresh->close();
}

WarehouseListBloc *WarehouseListPage::bloc() const
{
    return m_d->bloc.get();
}

RefreshBloc *WarehouseListPage::refreshBloc() const
{
    return m_d->refresh.get();
}

AppSearchTextField *WarehouseListPage::searchField() const
{
    return m_d->search;
}

std::optional<Status> WarehouseListPage::statusFilter() const
{
    return m_d->filter;
}

WarehouseListLayout WarehouseListPage::currentLayout() const
{
    return warehouseListLayoutFor(width());
}

// Going from 940 to 960 changes the outer spacing from 24 to 32 and rebuilds the cards; going from
// 960 to 1000 keeps the layout and only adjusts their height.
void WarehouseListPage::resizeEvent(QResizeEvent *event)
{
    const WarehouseListLayout before = warehouseListLayoutFor(event->oldSize().width());
    QWidget::resizeEvent(event);
    if (before != currentLayout())
        m_d->render();
    else
        m_d->sizeCards();
    m_d->placeFab();
}

// Only watches: the event is passed on, so the viewport still handles its own resize.
bool WarehouseListPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_d->scroll->viewport() && event->type() == QEvent::Resize)
        m_d->sizeCards();
    return QWidget::eventFilter(watched, event);
}

void WarehouseListPage::Parts::updateFilterTicks(std::optional<Status> status)
{
    const QString wanted = status ? identifierOf(*status) : QStringLiteral("all");
    for (QAction *action : filterButton->menu()->actions())
        action->setChecked(action->data().toString() == wanted);
}

// Keeps the button 24 from the right and bottom edges: on a page of 800 by 600 the guard, 56 wide
// and high, goes to 720, 520. Raising it keeps it above views added since.
void WarehouseListPage::Parts::placeFab()
{
    addGuard->move(page->width() - addGuard->width() - 24, page->height() - addGuard->height() - 24);
    addGuard->raise();
}

void WarehouseListPage::Parts::tellRefresh(const WarehouseListState &s)
{
    // A first page has ended when the status leaves loading or when the refreshing flag drops; the
    // second covers a refresh that did not go through the loading status.
    const bool firstPageEnded = (previous.status == WarehouseListStatus::loading && s.status != WarehouseListStatus::loading)
                                || (previous.list.isRefreshing() && !s.list.isRefreshing());
    const bool morePageEnded = previous.list.isLoadingMore() && !s.list.isLoadingMore();
    if (firstPageEnded) {
        if (s.status == WarehouseListStatus::success) {
            // Completion is reported first, then the end of the list if this page was also the
            // last one.
            refresh->apply(RefreshCompleted{true});
            if (!s.list.hasMore)
                refresh->apply(NoMoreData{});
        } else {
            refresh->apply(RefreshFailed{});
        }
    } else if (morePageEnded) {
        // The casts give both arms of the choice one type, as the two events are different types.
        if (s.status == WarehouseListStatus::success)
            refresh->apply(s.list.hasMore ? RefreshEvent(LoadMoreCompleted{}) : RefreshEvent(NoMoreData{}));
        else
            refresh->apply(LoadFailed{});
    }
}

void WarehouseListPage::Parts::onState()
{
    // A copy, so the comparisons below use one state even if handling it causes another change.
    const WarehouseListState s = bloc->state();
    tellRefresh(s);
    // Reported on the step into failure only, so further changes within the same failure do not
    // repeat the message. A missing or empty error text falls back to a general one.
    if (s.status == WarehouseListStatus::failure && previous.status != WarehouseListStatus::failure)
        AppMessage::error(page, s.errorMessage && !s.errorMessage->isEmpty() ? *s.errorMessage : t("common.error_occurred"));
    // Changes that touch only flags such as refreshing or loading more do not rebuild the cards.
    const bool listChanged = s.list.rows != previous.list.rows || s.status != previous.status
                             || s.list.hasMore != previous.list.hasMore;
    // Must follow tellRefresh() and the comparisons, which still need the old state.
    previous = s;
    if (listChanged)
        render();
}

// Chooses between a message view and the list, and builds the chosen one anew from the current
// state.
void WarehouseListPage::Parts::render()
{
    const WarehouseListState &s = bloc->state();
    if (message) {
        body->removeWidget(message);
        // Deleted later rather than at once, because the retry callback of this very view can lead
        // back here.
        message->deleteLater();
        message = nullptr;
    }
    // Loading and failure take over the page only when there are no rows; a list that has some
    // stays visible meanwhile.
    if (s.list.rows.isEmpty() && s.status == WarehouseListStatus::loading) {
        message = new LoadingWidget(t("warehouse.list.loading"));
    } else if (s.list.rows.isEmpty() && s.status == WarehouseListStatus::failure) {
        QPointer<WarehouseListPage> self(page);
        message = new ErrorView(s.errorMessage && !s.errorMessage->isEmpty() ? *s.errorMessage : t("warehouse.list.load_failed"),
                                [this, self] {
                                    if (self)
                                        fetchFirst();
                                });
    }
    if (message) {
        message->setObjectName(QStringLiteral("warehouseListMessage"));
        body->addWidget(message);
        body->setCurrentWidget(message);
        placeFab();
        return;
    }
    const WarehouseListLayout layout = warehouseListLayoutFor(page->width());
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("warehouseListContent"));
    cards.clear();
    if (s.list.rows.isEmpty()) {
        auto *column = new QVBoxLayout(content);
        auto *empty = new EmptyView(t("warehouse.list.empty"), content);
        empty->setObjectName(QStringLiteral("warehouseListEmpty"));
        column->addWidget(empty);
        refresher->setHasMore(false);
    } else {
        auto *grid = new QGridLayout(content);
        // The extra 72 below lets the last card scroll clear of the add button: with an outer
        // spacing of 16 the margin is 88, while the button reaches 80 up from the bottom.
        grid->setContentsMargins(layout.outer, layout.outer, layout.outer, layout.outer + 72);
        grid->setHorizontalSpacing(gridGap);
        grid->setVerticalSpacing(layout.columns > 1 ? gridGap : 12);
        for (int i = 0; i < s.list.rows.size(); ++i) {
            QWidget *card = buildCard(s.list.rows.at(i));
            card->setParent(content);
            // Fills row by row: with 2 columns the card at index 3 goes to row 1, column 1.
            grid->addWidget(card, i / layout.columns, i % layout.columns);
            cards.append(card);
        }
        // Equal stretch keeps the columns equally wide, also when a single card leaves the second
        // one empty.
        for (int c = 0; c < layout.columns; ++c)
            grid->setColumnStretch(c, 1);
        // The row after the last card takes the spare height, so the cards are not pulled apart.
        // For 5 rows in 2 columns, (5 + 1) / 2 gives row 3, below card rows 0 to 2.
        grid->setRowStretch(int((s.list.rows.size() + layout.columns - 1) / layout.columns), 1);
        refresher->setHasMore(s.list.hasMore);
    }
    replaceScrollContent(scroll, content);
    body->setCurrentWidget(refresher);
    sizeCards();
    placeFab();
}

// The page's width decides the columns, but the viewport's width decides the cell size, as a
// scroll bar may take part of it.
void WarehouseListPage::Parts::sizeCards()
{
    const WarehouseListLayout layout = warehouseListLayoutFor(page->width());
    if (layout.columns < 2) {
        for (const QPointer<QWidget> &card : cards)
            if (card) {
                // A fixed height sets both limits, so both are reset to let the content decide in
                // a single column.
                card->setMinimumHeight(0);
                card->setMaximumHeight(QWIDGETSIZE_MAX);
            }
        return;
    }
    // Grid cells are twice as wide as they are high.
    const int available = scroll->viewport()->width() - 2 * layout.outer - gridGap * (layout.columns - 1);
    // A viewport of 960 with spacing 32 leaves 960 - 64 - 14 = 882, so cells are 441 wide and 220
    // high. The floor of 120 keeps cards at least 60 high while the viewport is still very narrow.
    const int cellWidth = std::max(120, available / layout.columns);
    for (const QPointer<QWidget> &card : cards)
        if (card)
            card->setFixedHeight(cellWidth / 2);
}

// Returns a card without a parent; render() puts it into the content.
QWidget *WarehouseListPage::Parts::buildCard(const Warehouse &w)
{
    auto *card = new WarehouseCard(nullptr);
    card->setObjectName(QStringLiteral("warehouseCard"));
    card->setProperty("warehouseId", w.id);
    card->setCursor(Qt::PointingHandCursor);
    // Bound to the object name, so the border and background do not spread to the labels inside;
    // renaming the card would drop the style.
    card->setStyleSheet(QStringLiteral("#warehouseCard { background: white; border: 1px solid #E0E0E0; border-radius: 12px; }"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 12, 12, 12);
    column->setSpacing(8);

    auto *first = new QHBoxLayout;
    first->setSpacing(8);
    QLabel *name = plainLabel(w.name, card);
    name->setObjectName(QStringLiteral("warehouseCardName"));
    name->setToolTip(plainToolTip(w.name));
    // The name's own width is ignored, so a long one cannot widen the card or push out the code
    // and the arrow; it takes the space they leave.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    name->setMinimumWidth(40);
    QFont bold = name->font();
    bold.setBold(true);
    bold = scaledFont(bold, 1.1);
    name->setFont(bold);
    first->addWidget(name, 1);
    auto *code = plainLabel(w.code, card);
    code->setObjectName(QStringLiteral("warehouseCardCode"));
    code->setStyleSheet(QStringLiteral("QLabel { background: #EEEEEE; border-radius: 4px; padding: 1px 6px; font-size: 11px; font-weight: 600; }"));
    first->addWidget(code);
    auto *chevron = plainLabel(card);
    chevron->setPixmap(SvgIcon::icon(QStringLiteral("home_chevron_right"), QColor(0x9E, 0x9E, 0x9E), 20).pixmap(20, 20));
    first->addWidget(chevron);
    column->addLayout(first);

    auto *second = new QHBoxLayout;
    second->setSpacing(8);
    QLabel *type = warehouseChip(warehouseTypeLabel(w.type), warehouseTypeColor(w.type), card);
    type->setObjectName(QStringLiteral("warehouseCardType"));
    second->addWidget(type);
    auto *dot = plainLabel(card);
    dot->setObjectName(QStringLiteral("warehouseCardStatusDot"));
    dot->setFixedSize(8, 8);
    dot->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 4px; }")
                           .arg(w.status == Status::active ? QStringLiteral("#43A047") : QStringLiteral("#9E9E9E")));
    second->addWidget(dot);
    auto *status = plainLabel(warehouseStatusLabel(w.status), card);
    status->setObjectName(QStringLiteral("warehouseCardStatus"));
    status->setStyleSheet(QStringLiteral("color: #616161; font-size: 12px;"));
    second->addWidget(status);
    if (w.isDefault) {
        QLabel *badge = warehouseChip(t("warehouse.badges.default"), QColor(0xFF, 0x8F, 0x00), card);
        badge->setObjectName(QStringLiteral("warehouseCardDefault"));
        second->addWidget(badge);
    }
    second->addStretch();
    column->addLayout(second);

    // No bar without a capacity above zero; a missing used amount counts as 0.
    if (w.capacity && *w.capacity > 0) {
        const CapacityBarView view = capacityBarView(w.capacityUsed.value_or(0.0), *w.capacity, w.capacityUnit);
        auto *bar = new QWidget(card);
        bar->setObjectName(QStringLiteral("warehouseCardCapacity"));
        bar->setProperty("ratio", view.ratio);
        bar->setProperty("color", view.color.name());
        auto *barColumn = new QVBoxLayout(bar);
        barColumn->setContentsMargins(0, 0, 0, 0);
        barColumn->setSpacing(4);
        auto *labels = new QHBoxLayout;
        auto *label = plainLabel(t("warehouse.labels.capacity"), bar);
        label->setStyleSheet(QStringLiteral("color: #757575; font-size: 12px;"));
        labels->addWidget(label);
        labels->addStretch();
        auto *figures = plainLabel(view.text, bar);
        figures->setObjectName(QStringLiteral("warehouseCardCapacityText"));
        figures->setStyleSheet(QStringLiteral("font-size: 12px;"));
        labels->addWidget(figures);
        barColumn->addLayout(labels);
        barColumn->addWidget(new WarehouseCapacityFill(view.ratio, view.color, bar));
        // The stretch pushes the bar to the bottom edge, so bars line up across cards of equal
        // height.
        column->addStretch();
        column->addWidget(bar);
    } else {
        column->addStretch();
    }

    // Lets presses on a label reach the card beneath. Runs after all labels are added and also
    // finds the nested ones, such as those of the capacity bar.
    for (QLabel *label : card->findChildren<QLabel *>())
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPointer<WarehouseListPage> self(page);
    // The callbacks hold copies, because the row behind w may be replaced while the card still
    // exists.
    const QString id = w.id;
    card->onTap = [this, self, id] {
        if (self)
            (void)links.openDetail(page, id);
    };
    // The permission is checked when the menu is asked for, not when the card is built, so a later
    // change counts. Opening the detail by a tap needs none.
    card->onMenu = [this, self, w] {
        if (self && canManage())
            (void)openMenu(w);
    };
    return card;
}

// Waits until the form closes; a form left without saving causes no reload.
Job<> WarehouseListPage::Parts::create()
{
    const bool saved = co_await links.openForm(page, std::nullopt);
    if (saved)
        fetchFirst();
}

Job<> WarehouseListPage::Parts::edit(Warehouse warehouse)
{
    const bool saved = co_await links.openForm(page, std::move(warehouse));
    // What the page shows reloads: its search and its filter, no store.
    if (saved)
        fetchFirst();
}

// Takes the warehouse by value, so it lives in the coroutine while the sheet is open, even if the
// list reloads meanwhile.
Job<> WarehouseListPage::Parts::openMenu(Warehouse warehouse)
{
    auto *sheet = new BottomSheet(page, true, 480);
    sheet->setObjectName(QStringLiteral("warehouseCardMenu"));
    // Shared by the buttons and this coroutine, so the answer can be read without touching the
    // sheet after it closed. It stays empty when the sheet is dismissed, and then none of the
    // branches below runs.
    auto choice = std::make_shared<QString>();
    // Captures by reference, which holds because it is called only before the wait below.
    const auto entry = [&](const QString &icon, const QString &text, const QString &key, const QColor &color) {
        auto *button = new QPushButton(SvgIcon::icon(icon, color, 20), text, sheet);
        button->setObjectName(QStringLiteral("warehouseMenu_") + key);
        button->setFlat(true);
        button->setMinimumHeight(44);
        button->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding-left: 12px; color: %1; }").arg(color.name()));
        QObject::connect(button, &QPushButton::clicked, sheet, [sheet, choice, key] {
            *choice = key;
            sheet->finish();
        });
        sheet->column()->addWidget(button);
    };
    const QColor plain(0x42, 0x42, 0x42);
    entry(QStringLiteral("edit"), t("common.edit"), QStringLiteral("edit"), plain);
    // Left out for the warehouse that is the default already.
    if (!warehouse.isDefault)
        entry(QStringLiteral("star"), t("warehouse.menu.set_default"), QStringLiteral("set_default"), plain);
    entry(QStringLiteral("delete"), t("common.delete"), QStringLiteral("delete"), QColor(0xD3, 0x2F, 0x2F));
    co_await openDialog(sheet);
    if (*choice == u"edit")
        co_await edit(std::move(warehouse));
    else if (*choice == u"set_default")
        bloc->add(SetDefaultWarehouse{warehouse.id});
    else if (*choice == u"delete")
        co_await confirmDelete(std::move(warehouse));
}

// Asks before deleting, naming the warehouse. The value parameter keeps its name and id alive
// across the wait.
Job<> WarehouseListPage::Parts::confirmDelete(Warehouse warehouse)
{
    auto *dialog = new QDialog(page);
    dialog->setObjectName(QStringLiteral("warehouseDeleteDialog"));
    dialog->setWindowTitle(t("warehouse.confirm_delete.title"));
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 20, 24, 16);
    auto *title = plainLabel(t("warehouse.confirm_delete.title"), dialog);
    QFont font = title->font();
    font.setBold(true);
    title->setFont(font);
    column->addWidget(title);
    auto *text = plainLabel(t("warehouse.confirm_delete.message", {{"name", warehouse.name}}), dialog);
    text->setObjectName(QStringLiteral("warehouseDeleteMessage"));
    text->setWordWrap(true);
    column->addWidget(text);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new QPushButton(t("common.cancel"), dialog);
    cancel->setObjectName(QStringLiteral("warehouseDeleteCancel"));
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    auto *remove = new QPushButton(t("common.delete"), dialog);
    remove->setObjectName(QStringLiteral("warehouseDeleteConfirm"));
    remove->setStyleSheet(QStringLiteral("QPushButton { background: #D32F2F; color: white; border-radius: 8px; padding: 6px 14px; }"));
    QObject::connect(remove, &QPushButton::clicked, dialog, &QDialog::accept);
    buttons->addWidget(cancel);
    buttons->addWidget(remove);
    column->addLayout(buttons);
    // Anything but Accepted, such as cancelling or closing the dialog, leaves the warehouse alone.
    // The list is not reloaded here; the page follows the state that results from the event.
    const int answer = co_await openDialog(dialog);
    if (answer == QDialog::Accepted)
        bloc->add(DeleteWarehouse{warehouse.id});
}

} // namespace zv
