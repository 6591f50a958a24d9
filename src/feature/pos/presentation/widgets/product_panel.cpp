/*
 * Joins barcode scanning, text search and category browsing of products in one panel, with a
 * single tap handler for whatever is picked. The shared list from the scope drives it: a change of
 * its state may bring new category ids, and then decides between loading view, error view, search
 * grid and tab pages. A category gets a list and a page of its own when its tab is first opened,
 * and both are kept for later visits. Cart changes are summed per product and pushed to the grids,
 * and leaving the search field hands the keyboard back to the scan field.
 */
#include "feature/pos/presentation/widgets/product_panel.h"

#include "core/di/service_locator.h"
#include "core/network/api_client.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/job.h"
#include "feature/pos/presentation/cubit/cart_cubit.h"
#include "feature/pos/presentation/cubit/pos_product_cubit.h"
#include "feature/pos/presentation/widgets/product_grid.h"
#include "shared/widgets/easy_refresh_controller.h"
#include "shared/widgets/loading_error.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/widget_rebuild.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>
#include <vector>

namespace zv {

// One pageable product list: its loading and error views, or its grid with pull to refresh
// and load more. It lives while its tab is out of view, so it keeps its place.
class PosProductsTab final : public QWidget {
public:
    PosProductsTab(std::shared_ptr<PosProductCubit> list, std::function<void(const PosProductEntity &)> onTap,
                   std::function<void()> onStockRecorded, QWidget *parent)
        : QWidget(parent), m_list(std::move(list)), m_ctrl(std::make_shared<EasyRefreshController>()),
          m_stack(new QStackedWidget(this)), m_loading(new LoadingWidget(std::nullopt, this)),
          m_grid(new ProductGrid(this))
    {
        setObjectName(QStringLiteral("posProductsTab"));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(m_stack);
        m_stack->addWidget(m_loading);
        m_stack->addWidget(m_grid);
        m_grid->setOnTap(std::move(onTap));
        m_grid->setOnStockRecorded(std::move(onStockRecorded));
        // A guarded pointer, so that a pull or scroll reported after the tab is gone does nothing.
        QPointer<PosProductsTab> self(this);
        m_grid->setRefresh(
            m_ctrl, [self] { if (self) (void)self->refresh(); }, [self] { if (self) (void)self->loadMore(); });
        // The signal tells only of later changes, so follow() is also run once by hand for the
        // state the list already holds.
        connect(m_list.get(), &StateHolder::stateChanged, this, &PosProductsTab::follow);
        follow();
    }
    // A refresh still running shares the controller and can keep it alive past the tab, so it is
    // disposed of here and not when its last owner lets go.
    ~PosProductsTab() override { m_ctrl->dispose(); }

    PosProductCubit *list() const { return m_list.get(); }
    ProductGrid *grid() const { return m_grid; }
    bool showsGrid() const { return m_stack->currentWidget() == m_grid; }
    void setCartCounts(const QHash<QString, qint64> &counts) { m_grid->setCartCounts(counts); }

private:
    // Turns the list's state into the page shown. Loading and error take over only when there are
    // no products: with 40 products on screen, a failed reload leaves the grid where it is.
    void follow()
    {
        const PosProductState &state = m_list->state();
        // Only a loaded page says whether there is more: before it (and while it reloads) the
        // grid asks for nothing, since an answer of "busy" would leave its footer on "no more".
        const bool settled = state.status != PosProductStatus::initial && state.status != PosProductStatus::loading;
        m_grid->setHasMore(settled && state.hasMore());
        if (state.status == PosProductStatus::loading && state.products().isEmpty()) {
            m_stack->setCurrentWidget(m_loading);
            return;
        }
        if (state.status == PosProductStatus::error && state.products().isEmpty()) {
            // The retry inside it may be what led here.
            retireWidget(m_error);
            // Copied now, so that the retry asks for the same category and search that failed,
            // whatever the state holds by then.
            const auto category = state.selectedCategoryId();
            const auto query = state.searchQuery();
            auto list = m_list;
            m_error = new ErrorView(state.errorMessage.value_or(t("pos.products.load_failed")),
                                    [list, category, query] {
                                        (void)list->loadProducts(category, query);
                                    },
                                    this);
            m_stack->addWidget(m_error);
            m_stack->setCurrentWidget(m_error);
            return;
        }
        // Many state changes, such as a new status, leave the products alone; comparing with the
        // last list handed over spares the grid an update for those.
        if (m_shown != state.products()) {
            m_shown = state.products();
            m_grid->setProducts(state.products());
        }
        m_stack->setCurrentWidget(m_grid);
    }

    // After the wait the tab may no longer exist, so the rest works on local copies of the two
    // shared pointers and touches no member.
    Job<> refresh()
    {
        auto list = m_list;
        auto ctrl = m_ctrl;
        co_await list->refreshProducts();
        const PosProductState &state = list->state();
        if (state.status == PosProductStatus::error)
            ctrl->refreshFailed();
        else
            ctrl->refreshCompleted(true);
        // The footer is set again even after a failed refresh: a list that had reached its end
        // before may have more pages now, and the other way round.
        if (!state.hasMore())
            ctrl->loadNoData();
        else
            ctrl->loadComplete();
    }

    // Every way out reports an outcome to the controller, including the two that ask the list for
    // nothing. As in refresh(), only locals are used after the wait.
    Job<> loadMore()
    {
        auto list = m_list;
        auto ctrl = m_ctrl;
        const PosProductState &before = list->state();
        if (!before.hasMore()) {
            ctrl->loadNoData();
            co_return;
        }
        // A list still busy is not at its end: the footer goes back to waiting for the next scroll.
        if (before.isLoadingMore() || before.status == PosProductStatus::loading) {
            ctrl->loadComplete();
            co_return;
        }
        co_await list->loadMoreProducts();
        // Read again after the wait, since the answer depends on what the load has just changed.
        const PosProductState &state = list->state();
        if (state.status == PosProductStatus::error)
            ctrl->loadFailed();
        else if (!state.hasMore())
            ctrl->loadNoData();
        else
            ctrl->loadComplete();
    }

    std::shared_ptr<PosProductCubit> m_list;
    std::shared_ptr<EasyRefreshController> m_ctrl;
    QStackedWidget *m_stack;
    QWidget *m_loading;
    QWidget *m_error = nullptr;
    ProductGrid *m_grid;
    // The products last given to the grid, kept only for the comparison in follow().
    QList<PosProductEntity> m_shown;
};

namespace {

// Builds one tab button with its look fixed at creation. A change of selection is shown by
// building the row again, not by restyling a button.
QPushButton *categoryTab(const QString &objectName, const QString &label, bool selected, bool withIcon,
                         QWidget *parent)
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    auto *tab = new QPushButton((withIcon ? QStringLiteral("\u25A6  ") : QString()) + label, parent);
    tab->setObjectName(objectName);
    tab->setFixedHeight(34);
    tab->setCursor(Qt::PointingHandCursor);
    // Pressed, never focused: the keyboard stays with the scanner and the cash field, and the
    // row is not scrolled to a tab the focus passes through when a sale retires the cash field.
    tab->setFocusPolicy(Qt::NoFocus);
    tab->setProperty("selected", selected);
    // The radius of 17 is half the fixed height of 34, which rounds the ends into half circles;
    // change the two together. The inner text is filled in first and then takes the place of the
    // outer %1.
    tab->setStyleSheet(QStringLiteral("QPushButton { border: none; border-radius: 17px; padding: 0 14px; %1 }")
                           .arg(selected ? QStringLiteral("background: %1; color: %2; font-weight: bold;")
                                               .arg(scheme.primaryContainer.name(), scheme.onPrimaryContainer.name())
                                         : QStringLiteral("background: transparent; color: %1;")
                                               .arg(scheme.onSurfaceVariant.name())));
    return tab;
}

} // namespace

ProductPanel::ProductPanel(PosScope scope, std::function<void(const PosProductEntity &)> onProductTap,
                           QWidget *parent, Services services)
    : QWidget(parent), m_scope(std::move(scope)), m_onProductTap(std::move(onProductTap)),
      m_services(std::move(services))
{
    setObjectName(QStringLiteral("productPanel"));
    // Only services the caller left empty come from the locator, so a given factory or client is
    // used as it is.
    if (!m_services.makeList)
        m_services.makeList = [] { return sl().get<PosProductCubit>(); };
    if (!m_services.client)
        m_services.client = sl().get<ApiClient>();
    // The lambdas below capture this shared pointer by value, which keeps the list alive as long
    // as they exist.
    const auto products = m_scope.products;

    // Search bar: the scan field over the search field. A scan sells what it finds and leaves
    // the grid and its search alone, so that it costs one lookup.
    m_scanField = new BarcodeScanField(
        products, [this](const PosProductEntity &product) { if (m_onProductTap) m_onProductTap(product); }, {}, this,
        m_services.clock);
    // The scan field passes in a function that returnFocusToScanner() calls later; until then that
    // method only clears the search field's focus.
    m_scanField->setFocusRegistration([this](std::function<void()> focus) { m_focusScanner = std::move(focus); });
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("posSearchField"));
    m_search->setPlaceholderText(t("pos.products.search_hint"));
    m_search->setMinimumHeight(40);
    m_search->addAction(SvgIcon::icon(QStringLiteral("search"), AppTheme::current().scheme().onSurfaceVariant, 18),
                        QLineEdit::LeadingPosition);
    auto *clear = new QToolButton(m_search);
    clear->setObjectName(QStringLiteral("posSearchClear"));
    clear->setText(QStringLiteral("\u2715"));
    clear->setToolTip(t("common.clear"));
    clear->setCursor(Qt::ArrowCursor);
    clear->setAutoRaise(true);
    clear->hide();
    // A layout inside the line edit: the stretch pushes the clear button to the right edge and
    // keeps it there when the field is resized.
    auto *searchRow = new QHBoxLayout(m_search);
    searchRow->setContentsMargins(0, 0, 6, 0);
    searchRow->addStretch(1);
    searchRow->addWidget(clear);
    // textChanged also fires when code sets the text, so the button hides after a clear. The
    // search hangs on textEdited, which fires only for the user's typing.
    connect(m_search, &QLineEdit::textChanged, clear, [clear](const QString &text) { clear->setVisible(!text.isEmpty()); });
    connect(m_search, &QLineEdit::textEdited, this, [products](const QString &text) {
        (void)products->searchProducts(text);
    });
    connect(clear, &QToolButton::clicked, this, [this, products] {
        // clear() does not emit textEdited, so the empty search has to be asked for explicitly or
        // the old results would stay.
        m_search->clear();
        (void)products->searchProducts(QString());
        returnFocusToScanner();
    });
    connect(m_search, &QLineEdit::returnPressed, this, &ProductPanel::returnFocusToScanner);
    // This filter on the field itself watches its focus; eventFilter() adds the wider one on the
    // application while the field has it.
    m_search->installEventFilter(this);

    // Category tabs.
    m_tabBar = new QWidget(this);
    m_tabBar->setObjectName(QStringLiteral("posCategoryTabBar"));
    m_tabScroll = new QScrollArea(m_tabBar);
    m_tabScroll->setFrameShape(QFrame::NoFrame);
    m_tabScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_tabScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tabScroll->setWidgetResizable(true);
    auto *tabStrip = new QWidget(m_tabScroll);
    m_tabRow = new QHBoxLayout(tabStrip);
    m_tabRow->setContentsMargins(10, 6, 10, 6);
    m_tabRow->setSpacing(4);
    m_tabScroll->setWidget(tabStrip);
    // The sideways scroll bar has room of its own below the tabs, so that a row that overflows
    // stands whole above it and never scrolls up under it.
    m_tabScroll->horizontalScrollBar()->ensurePolished();
    // 46 is the tab height of 34 plus the row's margins of 6 above and 6 below. The scroll bar's
    // height is added even when no bar is showing, so the panel does not jump when one appears.
    m_tabScroll->setFixedHeight(46 + m_tabScroll->horizontalScrollBar()->sizeHint().height());
    auto *line = new QFrame(m_tabBar);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    auto *tabColumn = new QVBoxLayout(m_tabBar);
    tabColumn->setContentsMargins(0, 0, 0, 0);
    tabColumn->setSpacing(0);
    tabColumn->addWidget(m_tabScroll);
    tabColumn->addWidget(line);
    // Hidden until rebuildContent() finds categories to show.
    m_tabBar->hide();

    // Content.
    m_content = new QStackedWidget(this);
    m_loading = new LoadingWidget(std::nullopt, m_content);
    const auto tap = [this](const PosProductEntity &product) {
        if (m_onProductTap)
            m_onProductTap(product);
    };
    m_pages = new QStackedWidget(m_content);
    m_pages->setObjectName(QStringLiteral("posCategoryPages"));
    // Stock recorded from the All list reloads it, or its search when one is active.
    m_allTab = new PosProductsTab(products, tap, [products] {
        const QString query = products->state().searchQuery().value_or(QString());
        (void)(query.isEmpty() ? products->refreshProducts() : products->searchProducts(query));
    }, m_pages);
    m_allTab->setObjectName(QStringLiteral("__all__"));
    m_pages->addWidget(m_allTab);
    m_content->addWidget(m_loading);
    m_content->addWidget(m_pages);

    auto *bar = new QVBoxLayout;
    bar->setContentsMargins(10, 10, 10, 6);
    bar->setSpacing(8);
    bar->addWidget(m_scanField);
    bar->addWidget(m_search);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(bar);
    column->addWidget(m_tabBar);
    column->addWidget(m_content, 1);

    connect(products.get(), &StateHolder::stateChanged, this, &ProductPanel::onScreenState);
    connect(m_scope.cart.get(), &StateHolder::stateChanged, this, &ProductPanel::pushCartCounts);
    // Both are run once for the state already held. They reach into the tab, the stack and the tab
    // bar, so they must come after all of these are built.
    pushCartCounts();
    onScreenState();
}

ProductPanel::~ProductPanel()
{
    // The panel may go while the search field has focus and the application filter is installed.
    // Removing a filter that is not installed is ignored, so no check is needed.
    qApp->removeEventFilter(this);
    // Only the category lists made by this panel are closed; the scope's own list is not among
    // them.
    for (const auto &list : std::as_const(m_lists))
        list->close();
}

// Adds up the quantities per product, because a cart may hold one product on several lines: lines
// of 2 and 3 give a count of 5. A product seen for the first time starts from 0.
QHash<QString, qint64> ProductPanel::buildCartCounts(const CartState &cart)
{
    QHash<QString, qint64> counts;
    for (const PosCartItemEntity &item : cart.items)
        counts[item.productId] += item.qty;
    return counts;
}

// Sends the counts to the grids that exist now and keeps them in m_cartCounts, from which a search
// grid or category tab made later takes its first counts.
void ProductPanel::pushCartCounts()
{
    m_cartCounts = buildCartCounts(m_scope.cart->state());
    m_allTab->setCartCounts(m_cartCounts);
    for (PosProductsTab *tab : std::as_const(m_tabs))
        tab->setCartCounts(m_cartCounts);
    if (m_searchGrid)
        m_searchGrid->setCartCounts(m_cartCounts);
}

ProductGrid *ProductPanel::searchGrid()
{
    // Made with the first search: a cashier who only scans and taps never needs it.
    if (m_searchGrid)
        return m_searchGrid;
    m_searchGrid = new ProductGrid(m_content);
    m_searchGrid->setObjectName(QStringLiteral("posSearchGrid"));
    m_searchGrid->setOnTap([this](const PosProductEntity &product) {
        if (m_onProductTap)
            m_onProductTap(product);
    });
    auto products = m_scope.products;
    m_searchGrid->setOnStockRecorded([products] {
        const QString query = products->state().searchQuery().value_or(QString());
        (void)(query.isEmpty() ? products->refreshProducts() : products->searchProducts(query));
    });
    m_searchGrid->setCartCounts(m_cartCounts);
    // The pages of this stack are selected by widget and not by index, so inserting one in the
    // middle upsets no stored position.
    m_content->insertWidget(m_content->indexOf(m_pages), m_searchGrid);
    return m_searchGrid;
}

// A missing query and an empty one both mean that no search is active.
bool ProductPanel::isSearching() const
{
    const auto &query = m_scope.products->state().searchQuery();
    return query && !query->isEmpty();
}

bool ProductPanel::tabBarShown() const
{
    // isHidden() tells whether the bar itself was hidden, so the answer also holds while the panel
    // or its window is not on screen; isVisible() would say no then.
    return !m_tabBar->isHidden();
}

// Gives null while a loading or error view stands in for the grid, and also for a category
// placeholder, which the cast turns into null.
ProductGrid *ProductPanel::visibleGrid() const
{
    if (m_searchGrid && m_content->currentWidget() == m_searchGrid)
        return m_searchGrid;
    if (m_content->currentWidget() != m_pages)
        return nullptr;
    auto *tab = dynamic_cast<PosProductsTab *>(m_pages->currentWidget());
    return tab && tab->showsGrid() ? tab->grid() : nullptr;
}

void ProductPanel::onScreenState()
{
    const PosProductState &state = m_scope.products->state();
    // A new list of categories arrives with every loaded page; copies of a state share it.
    if (!state.categories.isSharedWith(m_seenCategories)) {
        // Keeping a copy holds on to the shared data, so that the next comparison can tell an
        // unchanged list from a new one without comparing ids.
        m_seenCategories = state.categories;
        // An empty list of categories leaves the tabs as they are instead of taking them away.
        if (!state.categories.isEmpty()) {
            syncTabController(state.categories);
            syncCategoryNames(state.categories);
        }
    }
    // Comes after the tabs are synced, since it reads m_tabsBuilt and m_categories to decide
    // whether the tab bar shows.
    rebuildContent();
}

// Takes over a new list of category ids. The selection is kept by position when the number is the
// same: with tab 2 of 3 categories selected, 3 new ones leave tab 2 selected, while 4 go back to
// All.
void ProductPanel::syncTabController(const QList<QString> &ids)
{
    if (m_tabsBuilt && ids.isSharedWith(m_categories))
        return;
    const bool sameCount = m_tabsBuilt && m_categories.size() == ids.size();
    m_categories = ids;
    if (!sameCount) {
        // Another number of tabs: a new controller, back on All.
        m_tabIndex = 0;
    }
    m_tabsBuilt = true;
    // Pages and tab bar are both built from m_categories and m_tabIndex, so these two have to be
    // final by now.
    rebuildPages();
    rebuildTabBar();
}

void ProductPanel::syncCategoryNames(const QList<QString> &ids)
{
    if (ids.isEmpty())
        return;
    // Every loaded page brings the list again: each category's name is asked for once.
    QList<QString> distinct;
    // An id is marked when it is asked for, not when the answer comes, so a page that arrives
    // meanwhile does not ask again. An id whose request fails stays marked as well.
    for (const QString &id : ids)
        if (!distinct.contains(id) && !m_namesAsked.contains(id)) {
            distinct.append(id);
            m_namesAsked.insert(id);
        }
    if (distinct.isEmpty())
        return;
    // The coroutine gets what it needs as parameters, which live in its own frame. Captures would
    // belong to the lambda object, which can be gone before the answer arrives.
    auto fetchName = [](std::shared_ptr<ApiClient> client, QString id) -> QCoro::Task<QString> {
        try {
            const auto response = co_await client->get<QJsonObject>(
                QStringLiteral("/categories/") + ApiClient::segment(id),
                [](const QJsonValue &value) { return value.toObject(); });
            // An empty string stands for "no name" and is never stored, so the tab goes on showing
            // the id.
            if (!response.data)
                co_return QString();
            co_return response.data->value(QLatin1String("name")).toString();
        } catch (...) {
            // A name that cannot be fetched leaves the tab on its id.
            co_return QString();
        }
    };
    // All requests start at once; their answers are then collected in order.
    std::vector<QCoro::Task<QString>> requests;
    for (const QString &id : distinct)
        requests.push_back(fetchName(m_services.client, id));
    // Also free of captures, for the same reason. The tasks and the ids run in parallel: answer i
    // belongs to wanted.at(i), so neither may be reordered or filtered alone.
    auto run = [](QPointer<ProductPanel> panel, std::vector<QCoro::Task<QString>> asked, QList<QString> wanted) -> Job<> {
        for (size_t i = 0; i < asked.size(); ++i) {
            const QString name = co_await panel->m_nameLoads.join(std::move(asked[i]));
            if (!name.isEmpty())
                panel->m_names.insert(wanted.at(qsizetype(i)), name);
        }
        // Rebuilt once after the last answer, not after each name.
        panel->rebuildTabBar();
    };
    (void)run(this, std::move(requests), distinct);
}

// Builds the row from scratch. Tab 0 is All and category i sits at tab i + 1, so 3 categories give
// tabs 0 to 3, and tab 2 reads m_categories.at(1).
void ProductPanel::rebuildTabBar()
{
    // The tab being clicked may be among them.
    clearLayout(m_tabRow);
    for (int index = 0; index <= m_categories.size(); ++index) {
        const bool all = index == 0;
        const QString id = all ? QString() : m_categories.at(index - 1);
        // The id doubles as the label until a name is known.
        const QString label = all ? t("pos.products.all") : m_names.value(id, id);
        QPushButton *tab = categoryTab(QStringLiteral("posCategoryTab_%1").arg(index), label, index == m_tabIndex,
                                       all, m_tabRow->parentWidget());
        // selectTab() returns early for the tab already selected, so the second call is what opens
        // a category that took over the selected position when the list changed. Otherwise it
        // finds the id already opened and does nothing.
        connect(tab, &QPushButton::clicked, this, [this, index] {
            selectTab(index);
            ensureCategoryTabLoaded(index);
        });
        m_tabRow->addWidget(tab);
    }
    m_tabRow->addStretch(1);
}

// Puts the pages in the order of the tabs, so that one index serves both: All first, then for each
// category its live tab or a placeholder.
void ProductPanel::rebuildPages()
{
    // Keep the live tabs; loading placeholders are made anew.
    while (m_pages->count() > 0) {
        // Taking the first page shifts the others down, so index 0 is right each time round.
        // removeWidget() does not delete the page, which is why live tabs survive and placeholders
        // need deleteLater().
        QWidget *page = m_pages->widget(0);
        m_pages->removeWidget(page);
        if (!dynamic_cast<PosProductsTab *>(page))
            page->deleteLater();
    }
    m_pages->addWidget(m_allTab);
    for (const QString &id : std::as_const(m_categories)) {
        if (PosProductsTab *tab = m_tabs.value(id)) {
            m_pages->addWidget(tab);
            continue;
        }
        auto *waiting = plainLabel(QStringLiteral("\u23F3"), m_pages);
        waiting->setObjectName(QStringLiteral("__loading__") + id);
        waiting->setAlignment(Qt::AlignCenter);
        m_pages->addWidget(waiting);
    }
    // Emptying the stack lost its current page, so the selection is restored here. The bound keeps
    // the index on an existing page; there is at least the All page.
    m_pages->setCurrentIndex(std::min(m_tabIndex, int(m_pages->count()) - 1));
}

// Chooses what fills the panel, and the order of the tests matters: loading or error without
// products comes first, then an active search, then the tab pages. With products at hand, loading
// or failing does not take them off the screen.
void ProductPanel::rebuildContent()
{
    const PosProductState &state = m_scope.products->state();
    const bool searching = isSearching();
    // A search runs on the scope's list and not on one category, so the tabs are put away while it
    // is active.
    m_tabBar->setVisible(!searching && m_tabsBuilt && !m_categories.isEmpty());
    if (state.status == PosProductStatus::loading && state.products().isEmpty()) {
        m_content->setCurrentWidget(m_loading);
        return;
    }
    if (state.status == PosProductStatus::error && state.products().isEmpty()) {
        if (m_error) {
            m_content->removeWidget(m_error);
            // Deleted later, since a click on its own retry button may have led here and still be
            // running.
            m_error->deleteLater();
        }
        auto products = m_scope.products;
        // The retry loads everything again, which also ends a search.
        m_error = new ErrorView(state.errorMessage.value_or(t("pos.products.load_failed")),
                                [products] { (void)products->loadProducts(); },
                                m_content);
        m_error->setObjectName(QStringLiteral("posProductsError"));
        m_content->addWidget(m_error);
        m_content->setCurrentWidget(m_error);
        return;
    }
    if (searching) {
        ProductGrid *grid = searchGrid();
        // Other state changes during a search leave the results alone, and the grid then keeps its
        // list.
        if (grid->products() != state.filteredProducts)
            grid->setProducts(state.filteredProducts);
        m_content->setCurrentWidget(grid);
        return;
    }
    m_content->setCurrentWidget(m_pages);
}

// Accepts 0 for All up to the number of categories, inclusive; with 3 categories 3 is valid and 4
// is ignored. The index is stored first because rebuildTabBar() and rebuildPages() read it.
void ProductPanel::selectTab(int index)
{
    if (index < 0 || index > m_categories.size() || index == m_tabIndex)
        return;
    m_tabIndex = index;
    m_pages->setCurrentIndex(index);
    rebuildTabBar();
    ensureCategoryTabLoaded(index);
}

// Makes the list and page of a category the first time its tab is opened. All is skipped, as its
// tab exists from the start. An id stays marked as opened even if its load fails; the retry is
// then in the tab's own error view.
void ProductPanel::ensureCategoryTabLoaded(int index)
{
    if (index <= 0 || index > m_categories.size())
        return;
    const QString id = m_categories.at(index - 1);
    if (m_opened.contains(id))
        return;
    m_opened.insert(id);
    if (!m_lists.contains(id))
        m_lists.insert(id, m_services.makeList());
    auto list = m_lists.value(id);
    const auto tap = [this](const PosProductEntity &product) {
        if (m_onProductTap)
            m_onProductTap(product);
    };
    // Stock recorded in a category tab reloads that tab's list.
    auto *tab = new PosProductsTab(list, tap, [list] { (void)list->refreshProducts(); },
                                   m_pages);
    tab->setObjectName(id);
    // pushCartCounts() reached only the tabs that existed at the last cart change, so a new one is
    // given the current counts here.
    tab->setCartCounts(m_cartCounts);
    // The tab has to be registered before rebuildPages(), which looks it up here to put it in
    // place of the placeholder.
    m_tabs.insert(id, tab);
    (void)list->loadProducts(id);
    rebuildPages();
}

// Dropping the focus makes the search field report a focus-out, on which eventFilter() takes the
// application filter away again.
void ProductPanel::returnFocusToScanner()
{
    m_search->clearFocus();
    if (m_focusScanner)
        m_focusScanner();
}

// Only watches and returns false throughout, so no event is kept from its receiver. The
// application filter stays installed only while the search field has focus; otherwise every event
// in the program would pass through here.
bool ProductPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_search) {
        if (event->type() == QEvent::FocusIn)
            qApp->installEventFilter(this);
        else if (event->type() == QEvent::FocusOut)
            qApp->removeEventFilter(this);
        return false;
    }
    // A click anywhere outside the search field gives the keyboard back to the scanner.
    if (event->type() == QEvent::MouseButtonPress && m_search->hasFocus()) {
        auto *widget = qobject_cast<QWidget *>(watched);
        // The field's own children, such as the clear button, do not count as outside, nor do
        // clicks in another window, such as a dialog. The hand-over is queued so that the clicked
        // widget handles its press first.
        if (widget && widget != m_search && !m_search->isAncestorOf(widget) && !widget->isWindow()
            && widget->window() == window())
            QMetaObject::invokeMethod(this, &ProductPanel::returnFocusToScanner, Qt::QueuedConnection);
    }
    return false;
}

} // namespace zv
