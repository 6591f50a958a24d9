/*
 * Lets the user browse orders by status tab, search or scan within a tab, narrow the tabs to one
 * province, switch between rows and a grid, and print the unprinted orders in a batch. A tab has
 * its own cubit and its own OrderTabPage under a shared index; its first opening starts the
 * request, and from then on the cubit's stateChanged drives render(). Page-wide state sits in
 * Parts: province and layout go out to the tabs, while a search text stays with the tab it was
 * entered in. Changed or printed orders are announced through the change notice instead of being
 * patched into a list.
 */
#include "feature/order/presentation/pages/order_list_page.h"

#include "core/services/change_notice.h"
#include "core/di/service_locator.h"
#include "core/errors/error_message.h"
#include "core/routing/navigator.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/theme/color_scheme.h"
#include "core/utils/job.h"
#include "core/utils/money.h"
#include "feature/order/data/services/order_invoice_pdf_service.h"
#include "feature/order/data/services/order_print_all.h"
#include "feature/order/domain/repositories/order_repository.h"
#include "feature/order/presentation/bloc/order_list/order_list_cubit.h"
#include "feature/order/presentation/widgets/order_card.h"
#include "feature/order/presentation/widgets/order_cards_view.h"
#include "shared/bloc/permission_cubit.h"
#include "feature/seller/presentation/widgets/seller_home_content.h"
#include "core/routing/seller_routes.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/app_search_text_field.h"
#include "shared/widgets/arc_spinner.h"
#include "shared/widgets/barcode_scanner_page.h"
#include "shared/widgets/bottom_sheet.h"
#include "shared/widgets/custom_app_bar.h"
#include "shared/widgets/custom_loader.h"
#include "shared/widgets/easy_refresh_controller.h"
#include "shared/widgets/easy_refresher.h"
#include "shared/widgets/loading_error.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QSet>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantMap>

#include <algorithm>
#include <array>
#include <functional>
#include <utility>

namespace zv {

namespace {

const QString kOrderListTag = QStringLiteral("[OrderList]");

// The status is the value sent as the filter and also the tail of the tab's "order.empty." text
// key, so a new status needs such a text beside its label.
struct OrderFilterOption {
    const char *status; // nullptr: every status
    const char *labelKey;
};

// The position in this table is the tab's index in the tab bar, the stack, the cubits and the tab
// pages alike. Too many rows do not compile, but too few leave null pointers at the end, and
// labelKey is used without a null check.
constexpr std::array<OrderFilterOption, OrderListPage::tabCount> kOrderTabs{{
    {nullptr, "order.status.all"},
    {"draft", "order.status.draft"},
    {"approved", "order.status.approved"},
    {"posted", "order.status.posted"},
    {"partially_shipped", "order.status.partially_shipped"},
    {"completed", "order.status.completed"},
    {"cancelled", "order.status.cancelled"},
}};

// A card's change, or a refusal because the order moved on meanwhile: every tab that has loaded
// reads its pages again through the change notice, together with the repository's own notice of
// the same write (one reread, not two).
void ordersMayHaveChanged()
{
    announceChange(RecordKind::order, {}, ChangeType::updated);
}

// A key of a status-dependent text ("order.empty." and "partially_shipped").
QString orderKeyOf(const char *prefix, const QString &status)
{
    return QString::fromLatin1(prefix) + status;
}

// Turns a tab index into the filter its cubit takes: 0 gives nullopt, which filters nothing, and 2
// gives "approved". The index is not checked, so it must be within 0 to tabCount - 1.
std::optional<QString> orderTabStatus(int index)
{
    const char *status = kOrderTabs[size_t(index)].status;
    return status ? std::optional<QString>(QString::fromLatin1(status)) : std::nullopt;
}

// Pushes the order detail page that the shell's routes hold; nothing while none is registered.
Job<> pushOrderDetail(QPointer<Navigator> navigator, QString orderId)
{
    // The navigator and the id come by value because a coroutine keeps its parameters in its own
    // frame, while a reference could outlive the card that supplied it. The QPointer turns null
    // when the navigator is destroyed.
    if (!navigator)
        co_return;
    // The same map serves twice: the route builder reads the order id from it, and the pushed
    // route carries it in its settings.
    const QVariantMap arguments{{QStringLiteral("orderId"), orderId}};
    QWidget *page = SellerRoutes::shared().build(QStringLiteral("/order-detail"), navigator, arguments);
    if (!page) {
        qInfo().noquote() << kOrderListTag << "no order detail page is registered";
        co_return;
    }
    co_await navigator->pushPage(page, RouteSettings{QStringLiteral("/order-detail"), arguments});
}

// The signed-in user's permissions, which the cards' status menus ask; none outside the console.
PermissionCubit *orderListPermissions()
{
    const QString name = QString::fromLatin1(rootPermissionHolder);
    return sl().isRegistered<PermissionCubit>(name) ? sl().get<PermissionCubit>(name).get() : nullptr;
}

// The provinces that have orders, under an "all provinces" row that stays selectable whatever
// the request answers. Chosen: the province's name, or an empty text for all; dismissed:
// nothing. Each opening asks the service once.
class OrderProvinceSheet final : public BottomSheet {
public:
    // Turns a missing selection into an empty text, the very value the "all provinces" row
    // carries, so that row comes up checked when no filter is set.
    OrderProvinceSheet(QWidget *anchor, std::shared_ptr<OrderRepository> repository, std::optional<QString> selected,
                       std::function<void(QString)> onChosen)
        : BottomSheet(anchor, true, 560), m_selected(selected.value_or(QString())), m_chosen(std::move(onChosen))
    {
        setObjectName(QStringLiteral("orderProvinceSheet"));
        const AppTheme &theme = AppTheme::current();
        const ColorScheme &scheme = theme.scheme();
        // Created before the first addChoice(), which adds its radio here. The "all" row and the
        // province rows have different parents, and Qt's auto-exclusive radios exclude only
        // siblings, so the group is what keeps one choice checked across both.
        m_group = new QButtonGroup(this);
        auto *header = new QHBoxLayout;
        header->setSpacing(8);
        auto *pin = plainLabel(this);
        pin->setPixmap(SvgIcon::icon(QStringLiteral("location_on"), scheme.primary, 22).pixmap(22, 22));
        auto *title = plainLabel(t("order.filter.by_province"), this);
        title->setObjectName(QStringLiteral("orderProvinceTitle"));
        title->setFont(theme.font(TextRole::titleLarge));
        header->addWidget(pin);
        header->addWidget(title, 1);
        column()->setContentsMargins(20, 10, 20, 16);
        column()->setSpacing(6);
        column()->addLayout(header);
        column()->addWidget(addChoice(t("order.filter.all_provinces"), QString(), std::nullopt, this));
        auto *divider = new QFrame(this);
        divider->setFrameShape(QFrame::HLine);
        divider->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.outlineVariant.name()));
        column()->addWidget(divider);

        // The pages are added in the order spinner, status text, list. A stacked widget starts on
        // its first page, so the spinner shows until load() answers, and showProvinces() relies on
        // the list being page 2.
        m_states = new QStackedWidget(this);
        auto *busy = new ArcSpinner(28, 3, 270, 900, m_states);
        busy->setObjectName(QStringLiteral("orderProvinceLoading"));
        m_states->addWidget(busy);
        m_status = plainLabel(m_states);
        m_status->setObjectName(QStringLiteral("orderProvinceStatus"));
        m_status->setAlignment(Qt::AlignCenter);
        m_status->setWordWrap(true);
        // Error texts land in this label too, so markup in them is shown literally instead of
        // being rendered.
        m_status->setTextFormat(Qt::PlainText);
        m_states->addWidget(m_status);
        auto *scroll = new QScrollArea(m_states);
        scroll->setObjectName(QStringLiteral("orderProvinceList"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
        scroll->viewport()->setAutoFillBackground(false);
        m_rows = new QWidget;
        m_rows->setAutoFillBackground(false);
        m_list = new QVBoxLayout(m_rows);
        m_list->setContentsMargins(0, 0, 0, 0);
        m_list->setSpacing(0);
        scroll->setWidget(m_rows);
        m_states->addWidget(scroll);
        column()->addWidget(m_states, 1);
        // Never taller than 70 % of the window; the rows scroll inside.
        setHeights(SheetHeights{0.7, 0.3, 0.7});

        (void)load(std::move(repository));
    }

private:
    // Fills the sheet from one request, ending on the list, the "no provinces" text or the error
    // text. The shared pointer is a by-value parameter, which keeps the repository alive across
    // the await. It has to start after the constructor has built the stack, the label and the list
    // it writes to.
    Job<> load(std::shared_ptr<OrderRepository> repository)
    {
        try {
            const QList<ShippingProvinceCount> provinces = co_await repository->getShippingProvinces();
            showProvinces(provinces);
        } catch (const std::exception &e) {
            // A failed request changes just the lower area. The "all provinces" row stands outside
            // the stack, so the user can still clear the filter.
            showStatus(errorMessage(e), AppTheme::current().scheme().error);
        }
    }

    void showStatus(const QString &text, const QColor &color)
    {
        QPalette palette = m_status->palette();
        palette.setColor(QPalette::WindowText, color);
        m_status->setPalette(palette);
        m_status->setText(text);
        m_states->setCurrentWidget(m_status);
    }

    // Adds rows without removing earlier ones, so it is meant to run once per sheet. The stretch
    // at the end keeps a short list at the top instead of spreading its rows over the height.
    void showProvinces(const QList<ShippingProvinceCount> &provinces)
    {
        if (provinces.isEmpty()) {
            showStatus(t("order.filter.no_provinces"), AppTheme::current().scheme().onSurfaceVariant);
            return;
        }
        for (const ShippingProvinceCount &p : provinces)
            m_list->addWidget(addChoice(p.province, p.province, p.count, m_rows));
        m_list->addStretch(1);
        m_states->setCurrentIndex(2);
    }

    // One radio row: its title, and the province's order count at the right.
    QWidget *addChoice(const QString &label, const QString &value, std::optional<qint64> count, QWidget *parent)
    {
        auto *row = new QWidget(parent);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(4, 6, 8, 6);
        auto *radio = new QRadioButton(label, row);
        radio->setObjectName(QStringLiteral("orderProvinceChoice"));
        // Holds the bare value, which is empty on the "all" row, whereas the label there is a
        // translated text.
        radio->setProperty("province", value);
        radio->setChecked(value == m_selected);
        m_group->addButton(radio);
        line->addWidget(radio, 1);
        // The "all provinces" row passes no count and gets no number, which is different from a
        // count of 0, which would be printed.
        if (count) {
            auto *trailing = plainLabel(QString::number(*count), row);
            trailing->setObjectName(QStringLiteral("orderProvinceCount"));
            line->addWidget(trailing);
        }
        // Reacts to clicked rather than toggled, so choosing the row that is already checked also
        // closes the sheet, and setChecked() above does not trigger it.
        connect(radio, &QRadioButton::clicked, this, [this, value] {
            // The callback is copied before finish() because closing the sheet may begin its
            // deletion; the call that follows then does not depend on the member. Closing first
            // also means the filter is applied with the sheet already on its way out.
            const auto chosen = m_chosen;
            finish();
            chosen(value);
        });
        return row;
    }

    QString m_selected;
    std::function<void(QString)> m_chosen;
    QButtonGroup *m_group = nullptr;
    QStackedWidget *m_states = nullptr;
    QWidget *m_rows = nullptr;
    QVBoxLayout *m_list = nullptr;
    QLabel *m_status = nullptr;
};

// One status tab: its holder's orders as rows or grid cells, refreshable and paged.
class OrderTabPage final : public QWidget {
public:
    // `changed` reloads every tab that has loaded, so that an order changed here leaves or
    // moves in each of them.
    OrderTabPage(int index, OrderListCubit *cubit, QPointer<Navigator> navigator, std::shared_ptr<OrderRepository> repository,
                 std::function<void()> changed, QWidget *parent)
        : QWidget(parent), m_cubit(cubit), m_navigator(std::move(navigator)), m_repository(std::move(repository)),
          m_changed(std::move(changed))
    {
        // The refresher reports pulls to refresh() and loadMore(), and they answer through the
        // shared controller. The first render() is called by hand because stateChanged reports
        // later changes and not the state the cubit already has.
        setObjectName(QStringLiteral("orderTabPage"));
        setProperty("tabIndex", index);
        m_controller = std::make_shared<EasyRefreshController>();
        m_scroll = new OrderCardsView([this](const SaleOrderEntity &order, bool compact) { return buildCard(order, compact); });
        m_refresher = new EasyRefresher(m_controller, m_scroll, this);
        m_refresher->setConfig(RefreshConfig{true, true, 72, 68, 160});
        m_refresher->setOnRefresh([this] { (void)refresh(); });
        m_refresher->setOnLoadMore([this] { (void)loadMore(); });
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_refresher);
        connect(m_cubit, &StateHolder::stateChanged, this, [this] { render(); });
        render();
    }
    // Runs before the QWidget base deletes the refresher, which shares this controller.
    ~OrderTabPage() override { m_controller->dispose(); }

    // The page passes the layout to its tabs at each toggle, including ones not opened yet, so a
    // tab opened later already has the right layout. An unchanged value skips the render.
    void setGrid(bool grid)
    {
        if (grid == m_grid)
            return;
        m_grid = grid;
        render();
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        // Columns matter in the grid alone, and a render is needed just when their number changes:
        // growing from 700 to 900 keeps 2 columns, while reaching 960 gives 3.
        if (m_grid && OrderListPage::gridColumnsFor(event->size().width()) != m_columns)
            render();
        // Cards are built for the width's class; a new class builds them again.
        const int widthClass = event->size().width() >= 950 ? 2 : event->size().width() >= 600 ? 1 : 0;
        if (widthClass != m_widthClass) {
            m_widthClass = widthClass;
            m_scroll->rebuildCards();
        }
    }

private:
    // Answers a pull in two steps: first whether the refresh itself worked, then whether the
    // footer may ask for more pages. The second step also runs after a failure, using the
    // hasMore() the state then holds.
    Job<> refresh()
    {
        co_await m_cubit->refreshOrders();
        // Read after the await, so that the outcome of this request is judged and not the state
        // from before it.
        const OrderListState &s = m_cubit->state();
        if (s.status() == OrderListStatus::failure)
            m_controller->refreshFailed();
        else
            m_controller->refreshCompleted(true);
        if (!s.hasMore())
            m_controller->loadNoData();
        else
            m_controller->loadComplete();
    }

    // Asks for the next page unless none is left or a request is already running. The early exit
    // still answers the controller, since the refresher has begun a load and needs an end to it;
    // render() corrects that answer once a first page has arrived.
    Job<> loadMore()
    {
        const OrderListState &before = m_cubit->state();
        if (!before.hasMore() || before.status() == OrderListStatus::loading || before.status() == OrderListStatus::loadingMore) {
            m_controller->loadNoData();
            co_return;
        }
        co_await m_cubit->loadMoreOrders();
        const OrderListState &s = m_cubit->state();
        if (s.status() == OrderListStatus::failure)
            m_controller->loadFailed();
        else if (!s.hasMore())
            m_controller->loadNoData();
        else
            m_controller->loadComplete();
    }

    Job<> openDetail(QString orderId)
    {
        // Coming back reads nothing: what the detail changed came through the change notice.
        co_await pushOrderDetail(m_navigator ? m_navigator : QPointer<Navigator>(Navigator::holding(this)), orderId);
    }

    // Called by the cards view for the orders it shows. The card's callbacks hold a QPointer to
    // the tab instead of a bare this, so one that fires after the tab is gone does nothing.
    QWidget *buildCard(const SaleOrderEntity &order, bool compact)
    {
        OrderCardOptions options;
        options.permissions = orderListPermissions();
        options.compact = compact;
        // At 950 and wider the card is a desktop one, from 600 to 949 a tablet one, and below that
        // neither flag is set. These limits must match the width classes in resizeEvent(): with
        // different ones, crossing a limit would leave cards built for the old width.
        options.desktop = width() >= 950;
        options.tablet = !options.desktop && width() >= 600;
        if (compact)
            options.margin = QMargins();
        options.repository = m_repository;
        QPointer<OrderTabPage> self(this);
        options.onOpen = [self](const SaleOrderEntity &shown) {
            if (self)
                (void)self->openDetail(shown.id);
        };
        // Does not touch this tab's list. The call ends in a change notice, and the rereads that
        // follow update the tabs.
        options.onChanged = [self] {
            if (self)
                self->m_changed();
        };
        return new OrderCard(order, std::move(options));
    }

    // Brings the footer, the message and the cards in line with the cubit's state. It runs on each
    // state change and also on layout or column changes, so it must stay repeatable and must not
    // start requests itself.
    void render()
    {
        const OrderListState &s = m_cubit->state();
        // A load-more asked for while the first page was on its way ended as "no more"; the
        // page that arrives decides again.
        if (s.status() == OrderListStatus::success && s.page() == 1) {
            if (s.hasMore())
                m_controller->loadComplete();
            else
                m_controller->loadNoData();
        }
        // A message replaces the cards just when there are none. If a refresh fails while the
        // state still holds orders, they stay visible and the failure is reported through the
        // controller alone.
        if (s.orders().isEmpty()) {
            QWidget *message = nullptr;
            // The initial state counts as loading, so a tab that has not asked for anything yet
            // shows the loader and not an empty text.
            if (s.status() == OrderListStatus::loading || s.status() == OrderListStatus::initial)
                message = new LoadingWidget();
            else if (s.status() == OrderListStatus::failure)
                message = new ErrorView(s.errorMessage() && !s.errorMessage()->isEmpty() ? *s.errorMessage()
                                                                                     : t("order.list.load_failed"),
                                        [this] { (void)m_cubit->refreshOrders(); });
            else if ((s.searchQuery() && !s.searchQuery()->trimmed().isEmpty()) || s.selectedProvince())
                // A search or province with no hits is not an empty shop.
                message = new EmptyView(t("order.empty.no_match"));
            else
                message = new EmptyView(s.selectedStatus() ? t(orderKeyOf("order.empty.", *s.selectedStatus()))
                                                         : t("order.empty.all"));
            message->setObjectName(QStringLiteral("orderTabMessage"));
            // The old cards are cleared before the message is set. The tile height of 0 has no
            // effect with an empty list.
            m_scroll->setOrders({}, m_grid, m_columns, 0, false);
            m_scroll->setMessage(message);
            return;
        }
        // Takes away a loader, error or empty text from an earlier render before the cards come
        // back.
        m_scroll->setMessage(nullptr);
        // Remembers the count the cards are laid out with; resizeEvent() compares the new width
        // against it.
        m_columns = OrderListPage::gridColumnsFor(width());
        m_scroll->setOrders(s.orders(), m_grid, m_columns, OrderListPage::gridTileHeight(m_columns),
                            s.status() == OrderListStatus::loadingMore);
    }

    // Not owned: the page's Parts holds the cubit, so the tab must be deleted before Parts goes.
    OrderListCubit *m_cubit;
    QPointer<Navigator> m_navigator;
    std::shared_ptr<OrderRepository> m_repository;
    std::function<void()> m_changed;
    std::shared_ptr<EasyRefreshController> m_controller;
    EasyRefresher *m_refresher = nullptr;
    OrderCardsView *m_scroll = nullptr;
    bool m_grid = false;
    int m_columns = 2;
    // No real width class is -1, so the first resize counts as a change and builds the cards for
    // the actual width.
    int m_widthClass = -1;
};

} // namespace

// The page's working state, owned by the page through m_d. Its widgets are raw pointers whose
// lifetime is the widget tree's, whereas the cubits are owned here.
struct OrderListPage::Parts {
    OrderListPage *page = nullptr;
    QObject *lifetimeOwner() const { return page; }
    QPointer<Navigator> navigator;
    std::shared_ptr<OrderRepository> repository;
    std::array<std::shared_ptr<OrderListCubit>, tabCount> cubits;
    std::array<OrderTabPage *, tabCount> tabs{};
    // Indexes of tabs whose first request has been started, whether or not it has succeeded.
    QSet<int> loaded;
    // One filter for the whole page; nullopt means all provinces.
    std::optional<QString> province;
    bool grid = false;
    bool printing = false;

    QTabBar *tabBar = nullptr;
    QStackedWidget *stack = nullptr;
    AppSearchTextField *search = nullptr;
    QToolButton *filterButton = nullptr;
    QToolButton *layoutButton = nullptr;
    QToolButton *printButton = nullptr;
    QProgressBar *printSpinner = nullptr;
    QFrame *chip = nullptr;
    QLabel *chipLabel = nullptr;

    OrderListCubit *current() const { return cubits[size_t(tabBar->currentIndex())].get(); }

    // Starts a tab's first request, so tabs that are never opened cost none. The index is recorded
    // before the request goes out, so switching away and back while it runs does not send a second
    // one. A failed first load counts as loaded too; the error view or a pull tries again.
    void ensureLoaded(int index)
    {
        if (loaded.contains(index))
            return;
        loaded.insert(index);
        (void)cubits[size_t(index)]->filterByStatus(orderTabStatus(index));
    }

    // Shows the tab, loads it if needed and puts that tab's own query into the shared search
    // field. After searching "A12" in tab 0, switching to a tab without a query empties the field,
    // and switching back restores "A12".
    void tabChanged(int index)
    {
        stack->setCurrentIndex(index);
        ensureLoaded(index);
        const QString query = cubits[size_t(index)]->state().searchQuery().value_or(QString());
        // Equal text is left alone, which spares the cursor from jumping to the end.
        if (search->text() != query) {
            search->setText(query);
            search->lineEdit()->setCursorPosition(int(query.size()));
        }
    }

    // Passes a new province to the tabs, or clears it with nullopt. Loaded tabs filter at once;
    // the others merely take the value, and their orders are asked for later by ensureLoaded().
    // Choosing the current province again returns early and causes no requests.
    void applyProvince(std::optional<QString> chosen)
    {
        if (chosen == province)
            return;
        province = chosen;
        updateFilterLook();
        for (int i = 0; i < tabCount; ++i) {
            if (loaded.contains(i))
                (void)cubits[size_t(i)]->filterByProvince(province);
            else
                cubits[size_t(i)]->setProvinceOnly(province);
        }
    }

    void openProvinceFilter()
    {
        QPointer<OrderListPage> self(page);
        // The sheet reports "all provinces" as an empty text, which becomes nullopt here. Checking
        // the page covers the captured Parts pointer as well, since the page owns it.
        auto *sheet = new OrderProvinceSheet(page, repository, province, [self, this](QString chosen) {
            if (!self)
                return;
            applyProvince(chosen.isEmpty() ? std::nullopt : std::optional<QString>(chosen));
        });
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->open();
    }

    // Derives the icon, the badge property and the chip from province alone, so it has to follow
    // any change to that field. The constructor calls it once too: that gives the filter button
    // its first icon and hides the empty chip.
    void updateFilterLook()
    {
        const QColor fg = AppTheme::current().appBar().foreground;
        filterButton->setIcon(SvgIcon::icon(province ? QStringLiteral("order_filter_filled") : QStringLiteral("order_filter"), fg, 22));
        filterButton->setProperty("badge", province.has_value());
        chip->setVisible(province.has_value());
        chipLabel->setText(province ? t("order.filter.province_chip", {{"province", *province}}) : QString());
    }

    // The button shows the layout a click leads to, not the present one: while the grid is on, it
    // carries the list icon and the list tooltip.
    void toggleView()
    {
        grid = !grid;
        const QColor fg = AppTheme::current().appBar().foreground;
        layoutButton->setIcon(SvgIcon::icon(grid ? QStringLiteral("order_list") : QStringLiteral("order_grid"), fg, 22));
        layoutButton->setToolTip(grid ? t("order.view.list") : t("order.view.grid"));
        for (OrderTabPage *tab : tabs)
            tab->setGrid(grid);
    }

    Job<> scanBarcode()
    {
        // Uses the navigator given to the page, or else looks for the one that holds the page;
        // with neither, the scan does not start.
        QPointer<Navigator> nav = navigator ? navigator : QPointer<Navigator>(Navigator::holding(page));
        if (!nav)
            co_return;
        const QVariant result = co_await nav->pushPage(new BarcodeScannerPage(), RouteSettings{QStringLiteral("/barcode-scanner"), {}});
        // A scanner page closed without a result gives an empty text, as does a blank code, and
        // both leave the present search untouched.
        const QString code = result.toString().trimmed();
        if (code.isEmpty())
            co_return;
        search->setText(code);
        search->lineEdit()->setCursorPosition(int(code.size()));
        // Searches right away instead of waiting for the field's typing delay, in the tab that is
        // current once the scanner has closed.
        co_await current()->search(code);
    }

    // Keeps the flag and the two widgets in step: exactly one of button and spinner is meant to
    // show.
    void setPrinting(bool on)
    {
        printing = on;
        printButton->setVisible(!on);
        printSpinner->setVisible(on);
    }

    Job<> printAllUnprinted();
};

namespace {

// The loader is the window's, not the page's: it goes also when the page goes first.
class OrderPrintLoader {
public:
    // Shows the loader for as long as this object lives, unless dismiss() ends it sooner. Bound to
    // a scope, it is also taken down when an exception or the end of the coroutine leaves that
    // scope.
    explicit OrderPrintLoader(const QString &message) { CustomLoader::show(message); }
    ~OrderPrintLoader() { dismiss(); }
    // A copy would carry its own m_shown and dismiss the loader a second time.
    OrderPrintLoader(const OrderPrintLoader &) = delete;
    OrderPrintLoader &operator=(const OrderPrintLoader &) = delete;
    void dismiss()
    {
        // The flag is cleared as it is read, so repeated calls, such as an explicit dismiss()
        // followed by the destructor, reach CustomLoader once.
        if (std::exchange(m_shown, false))
            CustomLoader::dismiss();
    }

private:
    bool m_shown = true;
};

} // namespace

// Collects the unprinted orders, offers them in one preview, and marks them printed after the
// preview reports a print. The flag set at the start turns away a second run while one is under
// way.
Job<> OrderListPage::Parts::printAllUnprinted()
{
    if (printing)
        co_return;
    setPrinting(true);
    OrderPrintLoader loader(t("order.print.printing"));
    // A local copy in the coroutine frame, so the repository lives through the awaits below
    // whatever becomes of the member.
    const std::shared_ptr<OrderRepository> repo = repository;
    try {
        const QList<SaleOrderEntity> orders = co_await collectUnprintedOrders(*repo);
        // Collecting is over, and the preview needs the window without the loader over it.
        loader.dismiss();
        if (orders.isEmpty()) {
            AppMessage::info(page, t("order.print.no_unprinted"));
        } else {
            // A false result means nothing was printed: no order is marked, no message appears,
            // and the same orders come up in the next run.
            const bool printed = co_await OrderInvoicePdfService::previewAndPrintBatch(orders, page);
            if (printed) {
                co_await markOrdersPrinted(*repo, orders);
                AppMessage::success(page, t("order.print.batch_printed", {{"0", orders.size()}}));
                // Announced after the orders are marked, so that the tabs read the new print state
                // and not the old one.
                ordersMayHaveChanged();
            }
        }
    } catch (const std::exception &e) {
        // Needed when collecting failed, since the loader is then still up; after a later failure
        // this does nothing. An error while marking ends here too, although the paper is already
        // printed.
        loader.dismiss();
        AppMessage::error(page, errorMessage(e));
    }
    // Stands after the catch block, so the button returns both after a normal end and after a
    // reported error.
    setPrinting(false);
}

OrderListPage::OrderListPage(Navigator *navigator, std::shared_ptr<OrderRepository> repository, QWidget *parent)
    : QWidget(parent), m_d(std::make_unique<Parts>())
{
    setObjectName(QStringLiteral("orderListPage"));
    m_d->page = this;
    m_d->navigator = navigator;
    // The cubits, the tabs, the province sheet and the print run share this one repository, so a
    // repository passed in replaces the registry's for the whole page.
    m_d->repository = repository ? std::move(repository) : sl().get<OrderRepository>();
    for (auto &cubit : m_d->cubits)
        cubit = std::make_shared<OrderListCubit>(m_d->repository);
    const AppTheme &theme = AppTheme::current();
    const QColor fg = theme.appBar().foreground;

    auto *bar = new CustomAppBar(t("order.list.title"), this);
    bar->setObjectName(QStringLiteral("orderListAppBar"));
    m_d->filterButton = new QToolButton;
    m_d->filterButton->setObjectName(QStringLiteral("orderProvinceFilter"));
    m_d->filterButton->setAutoRaise(true);
    m_d->filterButton->setToolTip(t("order.filter.by_province"));
    connect(m_d->filterButton, &QToolButton::clicked, this, [this] { m_d->openProvinceFilter(); });
    m_d->layoutButton = new QToolButton;
    m_d->layoutButton->setObjectName(QStringLiteral("orderLayoutToggle"));
    m_d->layoutButton->setAutoRaise(true);
    m_d->layoutButton->setIcon(SvgIcon::icon(QStringLiteral("order_grid"), fg, 22));
    m_d->layoutButton->setToolTip(t("order.view.grid"));
    connect(m_d->layoutButton, &QToolButton::clicked, this, [this] { m_d->toggleView(); });
    // Button and spinner share one box, so the app bar has a single action whose content
    // setPrinting() swaps.
    auto *printBox = new QWidget;
    auto *printLayout = new QHBoxLayout(printBox);
    printLayout->setContentsMargins(0, 0, 0, 0);
    m_d->printButton = new QToolButton(printBox);
    m_d->printButton->setObjectName(QStringLiteral("orderPrintUnprinted"));
    m_d->printButton->setAutoRaise(true);
    m_d->printButton->setIcon(SvgIcon::icon(QStringLiteral("order_print"), fg, 22));
    m_d->printButton->setToolTip(t("order.print.print_unprinted"));
    connect(m_d->printButton, &QToolButton::clicked, this, [this] { (void)m_d->printAllUnprinted(); });
    m_d->printSpinner = new QProgressBar(printBox);
    m_d->printSpinner->setObjectName(QStringLiteral("orderPrintSpinner"));
    // A range of 0 to 0 makes a Qt progress bar a busy indicator without a percentage.
    m_d->printSpinner->setRange(0, 0);
    m_d->printSpinner->setTextVisible(false);
    m_d->printSpinner->setFixedSize(20, 20);
    m_d->printSpinner->hide();
    printLayout->addWidget(m_d->printButton);
    printLayout->addWidget(m_d->printSpinner);
    bar->setActions({m_d->filterButton, m_d->layoutButton, printBox});

    m_d->search = new AppSearchTextField(this);
    m_d->search->setObjectName(QStringLiteral("orderListSearch"));
    m_d->search->setHintText(t("order.list.search_hint"));
    m_d->search->setDebounce(350);
    auto *scan = new QToolButton;
    scan->setObjectName(QStringLiteral("orderScanBarcode"));
    scan->setAutoRaise(true);
    scan->setIcon(SvgIcon::icon(QStringLiteral("scan"), theme.scheme().onSurface, 20));
    scan->setToolTip(t("shared_widgets.barcode_scanner.title"));
    connect(scan, &QToolButton::clicked, this, [this] { (void)m_d->scanBarcode(); });
    m_d->search->setTrailingAction(scan);
    // The typed text goes to the current tab's cubit alone; the other tabs keep their own queries,
    // which tabChanged() brings back.
    connect(m_d->search, &AppSearchTextField::changed, this,
            [this](const QString &text) { (void)m_d->current()->search(text); });

    m_d->chip = new QFrame(this);
    m_d->chip->setObjectName(QStringLiteral("orderProvinceChip"));
    m_d->chip->setStyleSheet(QStringLiteral("#orderProvinceChip { background: #E8F0FE; border-radius: 14px; }"));
    auto *chipRow = new QHBoxLayout(m_d->chip);
    chipRow->setContentsMargins(10, 2, 4, 2);
    auto *pin = plainLabel(m_d->chip);
    pin->setPixmap(SvgIcon::icon(QStringLiteral("order_place"), theme.scheme().primary, 16).pixmap(16, 16));
    m_d->chipLabel = plainLabel(m_d->chip);
    auto *remove = new QToolButton(m_d->chip);
    remove->setObjectName(QStringLiteral("orderProvinceChipRemove"));
    remove->setAutoRaise(true);
    remove->setIcon(SvgIcon::icon(QStringLiteral("close"), theme.scheme().onSurface, 14));
    connect(remove, &QToolButton::clicked, this, [this] { m_d->applyProvince(std::nullopt); });
    chipRow->addWidget(pin);
    chipRow->addWidget(m_d->chipLabel);
    chipRow->addWidget(remove);

    m_d->tabBar = new QTabBar(this);
    m_d->tabBar->setObjectName(QStringLiteral("orderTabBar"));
    m_d->tabBar->setExpanding(false);
    m_d->tabBar->setUsesScrollButtons(true);
    m_d->stack = new QStackedWidget(this);
    // Bar and stack are filled in the same pass, which keeps their indexes equal; tabChanged()
    // hands the bar's index straight to the stack.
    for (int i = 0; i < tabCount; ++i) {
        m_d->tabBar->addTab(t(kOrderTabs[size_t(i)].labelKey));
        m_d->tabs[size_t(i)] = new OrderTabPage(i, m_d->cubits[size_t(i)].get(), m_d->navigator, m_d->repository,
                                                [] { ordersMayHaveChanged(); }, m_d->stack);
        m_d->stack->addWidget(m_d->tabs[size_t(i)]);
    }

    auto *searchRow = new QVBoxLayout;
    searchRow->setContentsMargins(12, 8, 12, 4);
    searchRow->setSpacing(6);
    searchRow->addWidget(m_d->search);
    searchRow->addWidget(m_d->chip, 0, Qt::AlignLeft);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addLayout(searchRow);
    layout->addWidget(m_d->tabBar, 0, Qt::AlignLeft);
    layout->addWidget(m_d->stack, 1);

    m_d->updateFilterLook();
    // Connected after the tabs are added, because the first addTab() already makes tab 0 current.
    // That change goes unheard here, so ensureLoaded(0) is called by hand. Qt reports -1 when no
    // tab is left, and -1 is no valid index into the arrays.
    connect(m_d->tabBar, &QTabBar::currentChanged, this, [this](int index) {
        if (index >= 0)
            m_d->tabChanged(index);
    });
    m_d->ensureLoaded(0);
}

OrderListPage::~OrderListPage()
{
    // The order matters. Left to the QWidget base, the tabs would be deleted after m_d is already
    // gone, while they still hold raw pointers to its cubits.
    for (auto &cubit : m_d->cubits)
        cubit->close();
    // The tabs and their cards go while the holders and the parts they call are still there.
    delete m_d->stack;
    m_d->stack = nullptr;
}

// The page keeps ownership, so the pointer is good for the page's lifetime at most. The index is
// not checked.
OrderListCubit *OrderListPage::tabHolder(int index) const
{
    return m_d->cubits[size_t(index)].get();
}

int OrderListPage::gridColumnsFor(int width)
{
    // One column per full 320 of width, held between 2 and 4: 300 gives 0 and so 2, 1000 gives 3,
    // and 1600 gives 5 and so 4.
    return std::clamp(width / 320, 2, 4);
}

int OrderListPage::gridTileHeight(int columns)
{
    // Since gridColumnsFor() stops at 4, the lower tile belongs to widths from 1280 up; 2 and 3
    // columns use 200.
    return columns >= 4 ? 188 : 200;
}

} // namespace zv
