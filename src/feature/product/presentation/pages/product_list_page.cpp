/*
 * Shows the product list with its search field, photo search, filter chips and create button. User
 * actions become events added to the ProductListBloc; its stateChanged signal leads to
 * Parts::onState, which compares the new state with the last one drawn and updates only what
 * differs. The recent photos are the exception: they live in Parts, and the methods that change
 * them redraw their row and then tell the bloc. Loading starts with the first show, not in the
 * constructor. Detail, create and scan pages are opened through functions in the deps, and their
 * results come back as further events.
 */
#include "feature/product/presentation/pages/product_list_page.h"

#include "core/di/service_locator.h"
#include "core/routing/navigator.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/job.h"
#include "core/utils/picture_preparation.h"
#include "feature/category/domain/repositories/category_repository.h"
#include "feature/category/presentation/bloc/category_bloc.h"
#include "shared/widgets/permission_guard.h"
#include "feature/product/presentation/bloc/product_list/product_list_bloc.h"
#include "feature/product/presentation/widgets/product_card_format.h"
#include "feature/product/presentation/widgets/product_cards_view.h"
#include "feature/product/presentation/widgets/product_filter_sheet.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/app_search_text_field.h"
#include "shared/widgets/bottom_sheet.h"
#include "shared/widgets/custom_app_bar.h"
#include "shared/widgets/custom_loader.h"
#include "shared/widgets/easy_refresh_controller.h"
#include "shared/widgets/easy_refresher.h"
#include "shared/widgets/image_picker.h"
#include "shared/widgets/loading_error.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/widget_rebuild.h"

#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace zv {

namespace {

// What fills the list area. The last three put a message widget into the cards view; items means
// there are products and no message.
enum class ProductListBody { items, loading, failure, empty };

// The icon colour is read from the theme once, when the button is made.
QToolButton *productListIconButton(const QString &name, const QString &icon, const QString &tooltipKey, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setIcon(SvgIcon::icon(icon, AppTheme::current().scheme().onSurfaceVariant, 22));
    button->setIconSize(QSize(22, 22));
    button->setToolTip(t(tooltipKey));
    return button;
}

// `searched`: the list answers a search or filter, so its emptiness says no product matched.
QWidget *productListEmptyState(bool searched)
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("productListEmpty"));
    auto *column = new QVBoxLayout(box);
    // This stretch and the one at the end hold the content in the vertical middle.
    column->addStretch();
    auto *icon = plainLabel(box);
    icon->setPixmap(SvgIcon::pixmap(QStringLiteral("home_inventory"), AppTheme::current().scheme().onSurfaceVariant, 56));
    icon->setAlignment(Qt::AlignCenter);
    auto *title = plainLabel(t(searched ? "product.empty.no_match_title" : "product.empty.title"), box);
    title->setObjectName(QStringLiteral("productListEmptyTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setFont(AppTheme::current().font(TextRole::titleMedium));
    auto *subtitle = plainLabel(t(searched ? "product.empty.no_match_subtitle" : "product.empty.subtitle"), box);
    subtitle->setAlignment(Qt::AlignCenter);
    subtitle->setWordWrap(true);
    column->addWidget(icon);
    column->addWidget(title);
    column->addWidget(subtitle);
    column->addStretch();
    return box;
}

// A source sheet for the photo search; both rows pick a file, as the desktop has no camera capture.
void productListPhotoSourceSheet(QWidget *anchor, std::function<void()> onPick)
{
    auto *sheet = new BottomSheet(anchor, true, 560);
    sheet->setObjectName(QStringLiteral("productListPhotoSource"));
    // The sheet deletes itself once closed, which is why the row handlers reach it through a
    // QPointer.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    auto *title = plainLabel(t("product.image_search.sheet_title"), sheet);
    title->setFont(AppTheme::current().font(TextRole::titleMedium));
    sheet->column()->setContentsMargins(16, 8, 16, 16);
    sheet->column()->addWidget(title);
    const QColor iconColor = AppTheme::current().scheme().onSurfaceVariant;
    for (const auto &[name, icon, key] :
         {std::tuple{QStringLiteral("productListTakePhoto"), QStringLiteral("camera"), "product.image_search.take_photo"},
          std::tuple{QStringLiteral("productListUploadGallery"), QStringLiteral("photo_library"),
                     "product.image_search.upload_gallery"}}) {
        auto *row = new QPushButton(SvgIcon::icon(icon, iconColor, 22), t(key), sheet);
        row->setObjectName(name);
        row->setFlat(true);
        row->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 10px 4px; }"));
        QPointer<BottomSheet> guard(sheet);
        // The sheet is finished before the pick starts, so the file dialog does not open while the
        // sheet is still in use.
        QObject::connect(row, &QPushButton::clicked, sheet, [guard, onPick] {
            if (guard)
                guard->finish();
            if (onPick)
                onPick();
        });
        sheet->column()->addWidget(row);
    }
    sheet->open();
}

} // namespace

// The page's private state and the work behind its public methods. It points back to the page for
// parents, signal contexts and navigation.
struct ProductListPage::Parts {
    ProductListPage *page = nullptr;
    ProductListPageDeps deps;
    // Becomes null by itself if the navigator is destroyed; nav() then looks for another.
    QPointer<Navigator> navigator;
    std::unique_ptr<ProductListBloc> bloc;
    std::unique_ptr<CategoryBloc> categories;
    std::shared_ptr<EasyRefreshController> controller = std::make_shared<EasyRefreshController>();
    // Newest first, without two entries of the same path, and cut to maxRecentPhotos by usePhoto.
    QList<std::shared_ptr<const PickedFile>> recent;
    // The photo marked as selected. It is either null or one of the entries in `recent`, and
    // clearing the filters resets it without emptying the row.
    std::shared_ptr<const PickedFile> active;
    // Set by the first show event and never reset, so the first load is asked for once.
    bool started = false;
    // Whether this page has put up the loader, so that it is dismissed once and only by the page
    // that showed it.
    bool loaderShown = false;
    // The state that was last drawn, empty until the first pass of onState. An empty value makes
    // the comparisons there treat everything as changed.
    std::optional<ProductListState> previous;
    // What the body shows now, together with the text below. renderBody builds a new message
    // widget only when one of the two changes.
    std::optional<ProductListBody> bodyKind;
    QString bodyMessage;

    // Plain pointers to widgets that Qt parents own; Parts must not delete them.
    QWidget *header = nullptr;
    AppSearchTextField *search = nullptr;
    QToolButton *viewMode = nullptr;
    QScrollArea *photoRow = nullptr;
    QFrame *chipRow = nullptr;
    QHBoxLayout *chipLine = nullptr;
    ProductCardsView *cards = nullptr;
    EasyRefresher *refresher = nullptr;
    PermissionGuard *fabGuard = nullptr;

    void onState();
    void reportOutcome(const ProductListState &state);
    void renderBody(const ProductListState &state);
    void renderChips(const ProductListState &state);
    void renderPhotos();
    void updateHeaderHeight();
    void searchPhoto(std::shared_ptr<const PickedFile> file);
    void pickPhoto();
    Job<> openDetail(Product product);
    Job<> openCreate();
    Job<> scan();
    // Looked up on each call instead of being stored, so a page made without a navigator uses the
    // one that holds it at that moment.
    Navigator *nav() const { return navigator ? navigator.data() : Navigator::holding(page); }
    QObject *lifetimeOwner() const { return page; }
};

ProductListPage::ProductListPage(ProductListPageDeps deps, Navigator *navigator, QWidget *parent)
    : QWidget(parent), m_d(std::make_unique<Parts>())
{
    setObjectName(QStringLiteral("productListPage"));
    m_d->page = this;
    // The argument is moved from here on; the code below must read m_d->deps, not `deps`.
    m_d->deps = std::move(deps);
    m_d->navigator = navigator;
    m_d->bloc = std::make_unique<ProductListBloc>(m_d->deps.repository, m_d->deps.now);
    // Falls back to the registered repository. This has to come before the CategoryBloc, which is
    // built with it.
    if (!m_d->deps.categories)
        m_d->deps.categories = sl().get<CategoryRepository>();
    m_d->categories = std::make_unique<CategoryBloc>(m_d->deps.categories);
    // Callers may pass their own picker; without one, photos come from a file dialog.
    if (!m_d->deps.picker)
        m_d->deps.picker = std::make_shared<FileDialogImagePicker>();
    const ColorScheme &scheme = AppTheme::current().scheme();

    auto *bar = new CustomAppBar(t("product.list.title"), this);
    bar->setObjectName(QStringLiteral("productListAppBar"));
    auto *filter = new QToolButton;
    filter->setObjectName(QStringLiteral("productListFilter"));
    filter->setAutoRaise(true);
    filter->setIcon(SvgIcon::icon(QStringLiteral("home_tune"), AppTheme::current().appBar().foreground, 22));
    filter->setToolTip(t("product.list.filter_tooltip"));
    connect(filter, &QToolButton::clicked, this, &ProductListPage::openFilterSheet);
    bar->setActions({filter});

    m_d->header = new QWidget(this);
    m_d->header->setObjectName(QStringLiteral("productListHeader"));
    m_d->search = new AppSearchTextField(m_d->header);
    m_d->search->setObjectName(QStringLiteral("productListSearch"));
    m_d->search->setHintText(t("product.list.search_hint"));
    // The state holder waits for typing to pause; the field reports every change.
    m_d->search->setDebounce(0);
    auto *trailing = new QWidget;
    auto *trailingLine = new QHBoxLayout(trailing);
    trailingLine->setContentsMargins(0, 0, 0, 0);
    trailingLine->setSpacing(0);
    QToolButton *scanButton = productListIconButton(QStringLiteral("productListScan"), QStringLiteral("scan"),
                                                    QStringLiteral("product.list.scan_barcode_tooltip"), trailing);
    QToolButton *photoButton = productListIconButton(QStringLiteral("productListPhoto"), QStringLiteral("camera"),
                                                     QStringLiteral("product.list.search_by_image_tooltip"), trailing);
    trailingLine->addWidget(scanButton);
    trailingLine->addWidget(photoButton);
    m_d->search->setTrailingAction(trailing);
    m_d->viewMode = productListIconButton(QStringLiteral("productListViewMode"), QStringLiteral("grid_view"),
                                          QStringLiteral("product.list.switch_to_grid"), m_d->header);
    auto *searchLine = new QHBoxLayout;
    searchLine->setSpacing(4);
    searchLine->addWidget(m_d->search, 1);
    searchLine->addWidget(m_d->viewMode);

    m_d->photoRow = new QScrollArea(m_d->header);
    m_d->photoRow->setObjectName(QStringLiteral("productListPhotoRow"));
    m_d->photoRow->setFrameShape(QFrame::NoFrame);
    m_d->photoRow->setWidgetResizable(true);
    m_d->photoRow->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The same constant is added in updateHeaderHeight, so the row and the room kept for it agree.
    // The chip row follows the same rule.
    m_d->photoRow->setFixedHeight(photoRowHeight);
    m_d->photoRow->hide();

    m_d->chipRow = new QFrame(m_d->header);
    m_d->chipRow->setObjectName(QStringLiteral("productListChips"));
    m_d->chipRow->setFixedHeight(chipRowHeight);
    QColor pale = scheme.primaryContainer;
    pale.setAlphaF(0.4);
    // The selector by id limits the tint to the row itself and leaves the chips in it alone.
    m_d->chipRow->setStyleSheet(QStringLiteral("#productListChips { background: rgba(%1,%2,%3,%4); }")
                                    .arg(pale.red())
                                    .arg(pale.green())
                                    .arg(pale.blue())
                                    .arg(pale.alphaF()));
    m_d->chipLine = new QHBoxLayout(m_d->chipRow);
    m_d->chipLine->setContentsMargins(12, 4, 12, 4);
    m_d->chipRow->hide();

    auto *divider = new QFrame(m_d->header);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.outlineVariant.name()));
    auto *headerColumn = new QVBoxLayout(m_d->header);
    headerColumn->setContentsMargins(12, 8, 12, 0);
    headerColumn->setSpacing(0);
    headerColumn->addLayout(searchLine);
    // The header has a fixed height; this stretch takes what is left over and keeps the photo and
    // chip rows at the bottom, next to the divider.
    headerColumn->addStretch();
    headerColumn->addWidget(m_d->photoRow);
    headerColumn->addWidget(m_d->chipRow);
    headerColumn->addWidget(divider);

    m_d->cards = new ProductCardsView;
    m_d->refresher = new EasyRefresher(m_d->controller, m_d->cards, this);
    m_d->refresher->setObjectName(QStringLiteral("productListRefresher"));
    m_d->refresher->setConfig(RefreshConfig{true, false, 72, 68, 160});
    m_d->refresher->setOnRefresh([this] { m_d->bloc->add(ProductListRefresh{}); });
    m_d->refresher->setOnLoadMore([this] { m_d->bloc->add(ProductListLoadMore{}); });
    // Trying again is the same event as loading more; the page keeps no record of which request
    // failed.
    m_d->refresher->setOnRetryLoadMore([this] { m_d->bloc->add(ProductListLoadMore{}); });
    // Nobody waits for the Job. The coroutine itself asks for a refresh when the detail page
    // reports a change.
    m_d->cards->setOnOpen([this](const Product &product) { (void)m_d->openDetail(product); });
    m_d->cards->setOnLabel([this](const Product &product) {
        if (m_d->deps.openLabel)
            m_d->deps.openLabel(this, product);
    });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_d->header);
    layout->addWidget(m_d->refresher, 1);

    auto *fab = new QToolButton;
    fab->setObjectName(QStringLiteral("productListCreate"));
    fab->setIcon(SvgIcon::icon(QStringLiteral("add"), Qt::white, 26));
    fab->setIconSize(QSize(26, 26));
    fab->setFixedSize(56, 56);
    fab->setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: 16px; }").arg(scheme.primary.name()));
    connect(fab, &QToolButton::clicked, this, [this] { (void)m_d->openCreate(); });
    // Not part of the layout below: the button floats over the list and resizeEvent places it. The
    // guard, not the button, is what gets moved.
    m_d->fabGuard = new PermissionGuard(fab, PermissionGuardMode::hide, QStringLiteral("product"),
                                        QStringLiteral("create"), m_d->deps.permissions, this);
    m_d->fabGuard->setObjectName(QStringLiteral("productListCreateGuard"));
    m_d->fabGuard->setFixedSize(56, 56);

    connect(m_d->search, &AppSearchTextField::changed, this,
            [this](const QString &text) { m_d->bloc->add(ProductListSearchChanged{text}); });
    // Submitting sends the same event as typing does, so pressing Enter asks for the current text
    // again even if it has not changed.
    connect(m_d->search, &AppSearchTextField::submitted, this,
            [this](const QString &text) { m_d->bloc->add(ProductListSearchChanged{text}); });
    connect(scanButton, &QToolButton::clicked, this, [this] { (void)m_d->scan(); });
    connect(photoButton, &QToolButton::clicked, this, [this] {
        // The choice is made later, when the page may already be gone.
        QPointer<ProductListPage> self(this);
        productListPhotoSourceSheet(this, [self] {
            if (self)
                self->m_d->pickPhoto();
        });
    });
    // Only asks for the other mode. The icon and tooltip change in onState, once the new state
    // arrives.
    connect(m_d->viewMode, &QToolButton::clicked, this, [this] {
        const bool grid = m_d->bloc->state().viewMode == ProductListViewMode::grid;
        m_d->bloc->add(ProductListViewModeChanged{grid ? ProductListViewMode::list : ProductListViewMode::grid});
    });
    connect(m_d->bloc.get(), &StateHolder::stateChanged, this, [this] { m_d->onState(); });
    // Called once by hand so that the widgets show the initial state without waiting for a signal.
    // It must stay after the widgets are built, because onState uses nearly all of them.
    m_d->onState();
}

// The loader is shown through static calls and is not a child of the page, so a page closed during
// a photo search has to take it down itself. The blocs and the controller are shut down while
// Parts is still whole; the child widgets go later, with the QWidget base.
ProductListPage::~ProductListPage()
{
    if (m_d->loaderShown)
        CustomLoader::dismiss();
    m_d->bloc->close();
    m_d->categories->close();
    m_d->controller->dispose();
}

ProductListBloc &ProductListPage::bloc() const
{
    return *m_d->bloc;
}

CategoryBloc &ProductListPage::categoryBloc() const
{
    return *m_d->categories;
}

ProductCardsView *ProductListPage::cardsView() const
{
    return m_d->cards;
}

QList<std::shared_ptr<const PickedFile>> ProductListPage::recentPhotos() const
{
    return m_d->recent;
}

std::shared_ptr<const PickedFile> ProductListPage::activePhoto() const
{
    return m_d->active;
}

int ProductListPage::headerHeight() const
{
    return m_d->header->height();
}

// Show events come again whenever the page is shown anew, for instance after being hidden, so the
// flag keeps later ones from loading again.
void ProductListPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_d->started)
        return;
    m_d->started = true;
    QPointer<ProductListPage> self(this);
    // Waits for the event loop, so the load begins after the show event has been handled.
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        self->m_d->bloc->add(ProductListLoad{});
        // Asks for one page of up to 100 categories, newest first. They are for the filter sheet,
        // which is handed this bloc.
        CategoryListQuery query;
        query.page = 1;
        query.limit = 100;
        query.sortBy = QStringLiteral("created_at");
        query.sortOrder = QStringLiteral("desc");
        self->m_d->categories->add(FetchCategories{query, false});
    });
}

// Keeps the button 24 pixels from the right and bottom edges: in a page of 400 by 800 the 56 pixel
// guard goes to 400 - 56 - 24 = 320 and 800 - 56 - 24 = 720. Raising it keeps it above the list.
void ProductListPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_d->fabGuard->move(width() - m_d->fabGuard->width() - 24, height() - m_d->fabGuard->height() - 24);
    m_d->fabGuard->raise();
}

// Makes a picked file the active photo and searches by it. A file picked before moves to the front
// instead of appearing twice, and the oldest entries fall off the end. The list, the active photo
// and the search event share one constant object.
void ProductListPage::usePhoto(const PickedFile &file)
{
    auto photo = std::make_shared<const PickedFile>(file);
    m_d->recent.removeIf([&](const auto &p) { return p->path == file.path; });
    m_d->recent.prepend(photo);
    while (m_d->recent.size() > maxRecentPhotos)
        m_d->recent.removeLast();
    m_d->active = photo;
    m_d->renderPhotos();
    m_d->searchPhoto(photo);
}

// Brings a photo from the row to the front and searches by it. A path that is no longer in the row
// does nothing.
void ProductListPage::choosePhoto(const QString &path)
{
    for (const auto &photo : std::as_const(m_d->recent)) {
        if (photo->path != path)
            continue;
        // `photo` refers into the list about to be changed, so the pointer is copied first. The
        // loop must not go on after that either, hence the return at the end.
        const auto chosen = photo;
        m_d->recent.removeAll(chosen);
        m_d->recent.prepend(chosen);
        m_d->active = chosen;
        m_d->renderPhotos();
        m_d->searchPhoto(chosen);
        return;
    }
}

// With A, B and C in the row and A active, removing A makes B active and searches by it, while
// removing C only redraws the row. When no photo is active afterwards, the image search is cleared
// and the plain list is fetched again.
void ProductListPage::removePhoto(const QString &path)
{
    // Must be known before the entry is removed, since the active photo is replaced just below.
    const bool wasActive = m_d->active && m_d->active->path == path;
    m_d->recent.removeIf([&](const auto &p) { return p->path == path; });
    if (wasActive)
        m_d->active = m_d->recent.isEmpty() ? nullptr : m_d->recent.first();
    m_d->renderPhotos();
    if (wasActive && m_d->active) {
        m_d->searchPhoto(m_d->active);
    } else if (!m_d->active) {
        // Cleared before the refresh is asked for, so the events reach the bloc in that order.
        m_d->bloc->add(ProductListClearImageSearch{});
        m_d->bloc->add(ProductListRefresh{});
    }
}

// Deselects the photo but leaves the recent ones in the row, so they can be chosen again. The
// blank query carries no search, sort or filter.
void ProductListPage::clearAllFilters()
{
    m_d->active.reset();
    m_d->renderPhotos();
    m_d->bloc->add(ProductListFiltersApplied{ProductListQuery{}});
}

void ProductListPage::removeSort()
{
    const std::optional<ProductListQuery> &query = m_d->bloc->state().activeQuery;
    if (!query)
        return;
    // The change is made on a copy, as the query belongs to the bloc's state. The other filters in
    // it are kept; only the sort goes.
    ProductListQuery next = *query;
    next.sort.reset();
    m_d->bloc->add(ProductListFiltersApplied{next});
}

// Opens the sheet filled with the sort, categories and tab in force now.
void ProductListPage::openFilterSheet()
{
    const ProductListState &state = m_d->bloc->state();
    ProductFilterChoice initial;
    if (state.activeQuery) {
        initial.sort = state.activeQuery->sort;
        // The ids are held as one comma-separated string: "12,15" becomes two entries. The check
        // for empty matters because splitting an empty string gives a list with one empty id.
        if (state.activeQuery->categoryIds && !state.activeQuery->categoryIds->isEmpty())
            initial.categoryIds = state.activeQuery->categoryIds->split(QLatin1Char(','));
    }
    initial.tab = state.selectedTab;
    QPointer<ProductListPage> self(this);
    openProductFilterSheet(this, initial, m_d->categories.get(), [self](ProductFilterChoice choice) {
        if (!self)
            return;
        ProductListBloc &bloc = *self->m_d->bloc;
        // Reads the active query when the choice is made, not when the sheet was opened, so a
        // change in between is built upon and not overwritten.
        bloc.add(ProductListFiltersApplied{productFilterQuery(bloc.state().activeQuery, choice), choice.tab});
    });
}

void ProductListPage::Parts::searchPhoto(std::shared_ptr<const PickedFile> file)
{
    bloc->add(ProductListSearchByImage{std::move(file)});
}

void ProductListPage::Parts::pickPhoto()
{
    QPointer<ProductListPage> self(page);
    // A cancelled dialog gives no path; that and an empty path leave everything as it was.
    deps.picker->pickFromGallery(page, [self](std::optional<QString> path) {
        if (!self || !path || path->isEmpty())
            return;
        // A file that is no picture is never sent to be searched by.
        if (const std::optional<QString> refusal = pictureRefusal(*path)) {
            AppMessage::error(self, *refusal);
            return;
        }
        self->usePhoto(PickedFile{*path, QFileInfo(*path).fileName()});
    });
}

// The product is taken by value because the coroutine is suspended while the detail page is open,
// and a reference could outlive the card's data. Without an opener in the deps it ends at once.
Job<> ProductListPage::Parts::openDetail(Product product)
{
    if (!deps.openDetail)
        co_return;
    // The last argument is a tag made from the id: product "42" gives "product_image_42".
    const QVariant result = co_await deps.openDetail(nav(), product.id, QStringLiteral("product_image_") + product.id);
    // The type is checked as well, since QVariant would also turn a number or a text into true.
    // Only a real bool that is true counts as a change.
    if (result.typeId() == QMetaType::Bool && result.toBool())
        bloc->add(ProductListRefresh{});
}

// Works like openDetail, but a created product asks for a new load where a changed one asks for a
// refresh.
Job<> ProductListPage::Parts::openCreate()
{
    if (!deps.openCreate)
        co_return;
    const QVariant result = co_await deps.openCreate(nav());
    if (result.typeId() == QMetaType::Bool && result.toBool())
        bloc->add(ProductListLoad{});
}

Job<> ProductListPage::Parts::scan()
{
    if (!deps.scanBarcode)
        co_return;
    const std::optional<QString> code = co_await deps.scanBarcode(nav());
    if (!code || code->isEmpty())
        co_return;
    // Shows the code in the field. The event is added as well, so the search does not depend on
    // the field reporting a text set by code.
    search->setText(*code);
    bloc->add(ProductListSearchChanged{*code});
}

// Brings the widgets in line with the bloc. It works on a copy of the state, and `previous` is
// replaced only at the very end, because the steps here and in renderBody compare against the old
// one.
void ProductListPage::Parts::onState()
{
    const ProductListState state = bloc->state();
    reportOutcome(state);
    renderBody(state);
    const bool headerChanged =
        !previous || previous->activeQuery != state.activeQuery || previous->selectedTab != state.selectedTab;
    if (headerChanged)
        renderChips(state);
    if (!previous || previous->viewMode != state.viewMode) {
        const bool grid = state.viewMode == ProductListViewMode::grid;
        viewMode->setIcon(SvgIcon::icon(grid ? QStringLiteral("view_list") : QStringLiteral("grid_view"),
                                        AppTheme::current().scheme().onSurfaceVariant, 22));
        viewMode->setToolTip(t(grid ? "product.list.switch_to_list" : "product.list.switch_to_grid"));
    }
    // The loader follows the change of the flag, not its value, so further states during one
    // search do not show it again.
    const bool wasSearching = previous && previous->isImageSearching;
    if (state.isImageSearching != wasSearching) {
        if (state.isImageSearching && !loaderShown) {
            loaderShown = true;
            CustomLoader::show(t("product.list.searching"));
        } else if (!state.isImageSearching && loaderShown) {
            loaderShown = false;
            CustomLoader::dismiss();
        }
    }
    // An error is reported when it differs from the one in the last state, so later states that
    // still carry it do not repeat the message.
    const std::optional<QString> lastError = previous ? previous->imageSearchError : std::nullopt;
    if (state.imageSearchError != lastError && state.imageSearchError && !state.imageSearchError->isEmpty()) {
        // The error may come while the state still says searching. The loader goes first so it
        // does not cover the message, and the cleared flag prevents a second dismissal when the
        // search ends.
        if (loaderShown) {
            loaderShown = false;
            CustomLoader::dismiss();
        }
        AppMessage::error(page, *state.imageSearchError);
    }
    previous = state;
}

// Ends both the refresh and the load-more indicator, as the state does not say which of them was
// asked for. Other statuses, such as loading, leave the controller alone.
void ProductListPage::Parts::reportOutcome(const ProductListState &state)
{
    if (state.status == ProductListStatus::success) {
        controller->refreshCompleted(true);
        if (state.hasReachedMax())
            controller->loadNoData();
        else
            controller->loadComplete();
    } else if (state.status == ProductListStatus::failure) {
        controller->refreshFailed();
        controller->loadFailed();
    }
    // An empty list never offers more, even when the maximum has not been reached.
    refresher->setHasMore(!state.hasReachedMax() && !state.products().isEmpty());
}

// Products already there win over the status: a refresh that is running or has failed keeps the
// cards on screen. Loading, failure and empty messages appear only while there are no products.
void ProductListPage::Parts::renderBody(const ProductListState &state)
{
    ProductListBody kind = ProductListBody::items;
    QString message;
    if (state.products().isEmpty()) {
        if (state.status == ProductListStatus::loading) {
            kind = ProductListBody::loading;
        } else if (state.status == ProductListStatus::failure) {
            kind = ProductListBody::failure;
            message = state.errorMessage.value_or(t("product.list.load_failed"));
        } else {
            kind = ProductListBody::empty;
            // Decides between "nothing matched" and "no products yet". A search of only spaces
            // does not count, nor does a sort, since neither can leave products out.
            const std::optional<ProductListQuery> &q = state.activeQuery;
            const bool searched = q && ((q->search && !q->search->trimmed().isEmpty()) || q->categoryIds || q->brandIds
                                        || q->status || q->minPrice || q->maxPrice || q->minRating || q->tags || q->autoTags);
            // For the empty body this is a marker, not a text to show. It makes the change from an
            // unfiltered to a filtered empty list count as a change below, though the kind stays
            // the same.
            message = searched ? QStringLiteral("searched") : QString();
        }
    }
    if (kind != bodyKind || message != bodyMessage) {
        bodyKind = kind;
        bodyMessage = message;
        // Stays null for items, which hands the cards view no message.
        QWidget *shown = nullptr;
        if (kind == ProductListBody::loading)
            shown = new LoadingWidget();
        else if (kind == ProductListBody::failure)
            shown = new ErrorView(message, [this] { bloc->add(ProductListLoad{}); });
        else if (kind == ProductListBody::empty)
            shown = productListEmptyState(!message.isEmpty());
        // The empty view keeps the name it was given when built.
        if (shown && kind != ProductListBody::empty)
            shown->setObjectName(QStringLiteral("productListMessage"));
        cards->setMessage(shown);
    }
    const auto mode = state.viewMode == ProductListViewMode::grid ? ProductCardsView::Mode::grid
                                                                   : ProductCardsView::Mode::list;
    // Setting the cards is skipped when products, selection and mode are the same, so a state that
    // only changes its status does not rebuild the list.
    if (!previous || previous->products() != state.products() || previous->selectedIds != state.selectedIds
        || previous->viewMode != state.viewMode)
        cards->setProducts(state.products(), state.selectedIds, mode);
}

// Makes the chips anew from the state. A sort and a tab other than "all" are what give a chip;
// "clear all" joins them when there is at least one, and without any the row is hidden.
void ProductListPage::Parts::renderChips(const ProductListState &state)
{
    // A chip's own click may have led here: it goes once the click is over.
    clearLayout(chipLine);
    const ColorScheme &scheme = AppTheme::current().scheme();
    const QString chipStyle = QStringLiteral("QPushButton { background: %1; border: 1px solid %2; border-radius: 14px; "
                                             "padding: 3px 10px; }")
                                  .arg(scheme.surface.name(), scheme.outlineVariant.name());
    bool any = false;
    if (state.activeQuery && state.activeQuery->sort) {
        auto *chip = new QPushButton(t("product.filters.sort_chip", {{"value", productSortLabel(*state.activeQuery->sort)}}));
        chip->setObjectName(QStringLiteral("productListSortChip"));
        chip->setIcon(SvgIcon::icon(QStringLiteral("close"), scheme.onSurfaceVariant, 14));
        // Puts the close icon after the text, as the icon comes first in the reading direction.
        chip->setLayoutDirection(Qt::RightToLeft);
        chip->setStyleSheet(chipStyle);
        QObject::connect(chip, &QPushButton::clicked, page, [this] { page->removeSort(); });
        chipLine->addWidget(chip);
        any = true;
    }
    if (state.selectedTab != QLatin1String("all")) {
        auto *chip = new QPushButton(
            t("product.filters.status_chip", {{"value", t(productCardStatusKeyFor(state.selectedTab))}}));
        chip->setObjectName(QStringLiteral("productListStatusChip"));
        chip->setStyleSheet(chipStyle);
        chipLine->addWidget(chip);
        any = true;
    }
    chipLine->addStretch();
    if (any) {
        auto *clear = new QPushButton(t("common.clear_all"));
        clear->setObjectName(QStringLiteral("productListClearAll"));
        clear->setProperty("variant", QStringLiteral("text"));
        QObject::connect(clear, &QPushButton::clicked, page, [this] { page->clearAllFilters(); });
        chipLine->addWidget(clear);
    }
    chipRow->setVisible(any);
    // Must follow setVisible, because the height depends on whether the row is hidden.
    updateHeaderHeight();
}

// Builds the whole row again from `recent` and swaps it into the scroll area, so it has to be
// called after each change to the list or to the active photo.
void ProductListPage::Parts::renderPhotos()
{
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 6, 0, 6);
    line->setSpacing(6);
    const ColorScheme &scheme = AppTheme::current().scheme();
    for (const auto &photo : std::as_const(recent)) {
        const bool selected = active && active->path == photo->path;
        auto *chip = new QFrame(row);
        chip->setObjectName(QStringLiteral("productListPhotoChip"));
        chip->setProperty("path", photo->path);
        chip->setProperty("selected", selected);
        chip->setStyleSheet(QStringLiteral("#productListPhotoChip { background: %1; border: 1px solid %2; border-radius: 16px; }")
                                .arg((selected ? scheme.primaryContainer : scheme.surface).name(),
                                     (selected ? scheme.primary : scheme.outlineVariant).name()));
        auto *chipLineLayout = new QHBoxLayout(chip);
        chipLineLayout->setContentsMargins(4, 2, 2, 2);
        chipLineLayout->setSpacing(4);
        auto *thumb = plainLabel(chip);
        // Read from the file on each pass. One that has gone or cannot be read gives a null pixmap
        // and shows the icon instead.
        const QPixmap picture(photo->path);
        thumb->setPixmap(picture.isNull() ? SvgIcon::pixmap(QStringLiteral("picture"), scheme.onSurfaceVariant, 24)
                                          : picture.scaled(24, 24, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
        auto *name = new QPushButton(chip);
        name->setObjectName(QStringLiteral("productListPhotoChipSelect"));
        name->setFlat(true);
        const QString label = photo->name.isEmpty() ? t("product.list.image") : photo->name;
        // Shortened in the middle to 120 pixels, which keeps the file ending in view; the tooltip
        // has the full name.
        name->setText(name->fontMetrics().elidedText(label, Qt::ElideMiddle, 120));
        name->setToolTip(plainToolTip(label));
        auto *remove = new QToolButton(chip);
        remove->setObjectName(QStringLiteral("productListPhotoChipRemove"));
        remove->setAutoRaise(true);
        remove->setIcon(SvgIcon::icon(QStringLiteral("close"), scheme.onSurfaceVariant, 14));
        // Copied for the handlers, which run long after the loop variable is gone.
        const QString path = photo->path;
        // The row is made again by either action: leave the click before it goes.
        QObject::connect(name, &QPushButton::clicked, page, [this, path] {
            QPointer<ProductListPage> self(page);
            QTimer::singleShot(0, page, [self, path] {
                if (self)
                    self->choosePhoto(path);
            });
        });
        QObject::connect(remove, &QToolButton::clicked, page, [this, path] {
            QPointer<ProductListPage> self(page);
            QTimer::singleShot(0, page, [self, path] {
                if (self)
                    self->removePhoto(path);
            });
        });
        chipLineLayout->addWidget(thumb);
        chipLineLayout->addWidget(name);
        chipLineLayout->addWidget(remove);
        line->addWidget(chip);
    }
    line->addStretch();
    replaceScrollContent(photoRow, row);
    photoRow->setVisible(!recent.isEmpty());
    updateHeaderHeight();
}

// The header's height is the sum of its parts: with photos but no chips it is baseHeaderHeight +
// photoRowHeight. isHidden is asked and not isVisible, because a row inside a page not yet shown
// is never visible, and the first pass runs in the constructor.
void ProductListPage::Parts::updateHeaderHeight()
{
    header->setFixedHeight(baseHeaderHeight + (recent.isEmpty() ? 0 : photoRowHeight)
                           + (chipRow->isHidden() ? 0 : chipRowHeight));
}

} // namespace zv
