/*
 * Builds a page for browsing, searching, filtering, creating, editing and deleting platform
 * categories, with one set of widgets serving the desktop, tablet and phone layouts. User input
 * changes the local view settings in Parts (search text, status filter, tree or list mode) and,
 * where the data depends on them, asks the cubit for a load. The cubit's state changes come back
 * through onState, which refreshes counters and buttons and then lets renderBody pick and fill the
 * body. Widgets are built before the state signal is connected, because onState writes to them
 * without null checks. Deleting, refreshing and loading more run as coroutines that wait for the
 * cubit and then report the outcome.
 */
#include "feature/category/presentation/pages/platform_category_page.h"

#include "core/routing/back_navigation.h"
#include "core/di/service_locator.h"
#include "core/theme/app_theme.h"
#include "core/theme/color_scheme.h"
#include "core/utils/job.h"
#include "feature/category/domain/repositories/platform_category_repository.h"
#include "feature/category/presentation/bloc/platform_category_cubit.h"
#include "feature/category/presentation/widgets/platform_category_form.h"
#include "feature/category/presentation/widgets/platform_category_page_pieces.h"
#include "feature/category/presentation/widgets/platform_category_tree.h"
#include "shared/widgets/confirm_action.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/easy_refresh_controller.h"
#include "shared/widgets/easy_refresher.h"
#include "shared/widgets/image_picker.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/widget_rebuild.h"

#include <QPointer>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <tuple>

namespace zv {

// Holds the page's widgets, its view settings and the handlers that link them to the cubit. The
// widget pointers do not own: Qt's parent tree does, with the page at its root. They are null
// until build() has run, so no handler may be called before it.
struct PlatformCategoryPage::Parts {
    QObject *lifetimeOwner() const { return page; }

    PlatformCategoryPage *page = nullptr;
    // Owned here alone; the form and callers of cubit() receive a plain pointer.
    std::unique_ptr<PlatformCategoryCubit> cubit;
    std::shared_ptr<ImagePicker> picker;
    // Shared with the EasyRefresher: the refresh buttons ask for a refresh through it, and
    // refresh() and loadMore() report their end to it.
    std::shared_ptr<EasyRefreshController> refreshController = std::make_shared<EasyRefreshController>();
    bool treeMode = true;
    // An empty value means no filter, which is what the "All" chip and the "All statuses" row
    // stand for.
    std::optional<Status> statusFilter;
    // The text last searched for, kept here so that a change of status or a refresh sends it
    // again.
    QString query;
    Layout layout = Layout::desktop;
    // The value of the state's loadFailures counter that onState last dealt with; a higher counter
    // means a new failure.
    int toastedFailures = 0;
    // What the body shows now, so that a state that changes nothing on screen rebuilds nothing.
    std::optional<QList<CategoryModel>> rendered;
    // Needed beside renderedColumns, since the tree and the single-column list both count as 0
    // columns and would otherwise look the same.
    bool renderedTree = true;
    int renderedColumns = 0;

    QWidget *appBar = nullptr;
    QToolButton *viewSwitch = nullptr;
    // Both refresh buttons, one per header, so that they are connected and enabled together.
    QList<QToolButton *> refreshButtons;
    QWidget *sidebar = nullptr;
    QWidget *desktopHeader = nullptr;
    QWidget *searchBlock = nullptr;
    QLineEdit *search = nullptr;
    QLineEdit *sidebarSearch = nullptr;
    QLabel *itemsCount = nullptr;
    // Pairs each chip with the status it stands for, which lets onState set the check marks by
    // comparing with statusFilter. sidebarRows does the same for the sidebar.
    QList<std::pair<std::optional<Status>, QPushButton *>> chips;
    QList<std::pair<std::optional<Status>, QPushButton *>> sidebarRows;
    QPushButton *treeToggle = nullptr;
    QPushButton *listToggle = nullptr;
    QWidget *overview = nullptr;
    PlatformSidebarStat *overviewTotal = nullptr;
    PlatformSidebarStat *overviewActive = nullptr;
    PlatformSidebarStat *overviewFeatured = nullptr;
    PlatformSidebarStat *overviewPages = nullptr;
    QScrollArea *statsBar = nullptr;
    PlatformStatChip *statTotal = nullptr;
    PlatformStatChip *statActive = nullptr;
    PlatformStatChip *statInactive = nullptr;
    PlatformStatChip *statFeatured = nullptr;
    PlatformStatChip *statPage = nullptr;
    QStackedWidget *body = nullptr;
    PlatformCategoryShimmer *shimmer = nullptr;
    QWidget *errorView = nullptr;
    QLabel *errorText = nullptr;
    QWidget *emptyView = nullptr;
    EasyRefresher *refresher = nullptr;
    QScrollArea *scroll = nullptr;
    QToolButton *fab = nullptr;

    void build();
    QWidget *buildSidebar();
    void search_(const QString &text);
    void applyStatusFilter(std::optional<Status> status);
    void setTreeMode(bool tree);
    void openForm(std::optional<CategoryModel> category);
    void confirmDelete(const CategoryModel &category);
    Job<> remove(CategoryModel category);
    Job<> refresh();
    Job<> loadMore();
    void onState();
    void renderBody(bool force);
    void applyLayout();
    void placeFab();
    int listColumns() const;
    // Turns an empty search text into "no name filter" before it reaches the cubit. The returned
    // job is dropped, because the result arrives through stateChanged.
    void load(const QString &name, std::optional<Status> status)
    {
        (void)cubit->load(name.isEmpty() ? std::nullopt : std::optional<QString>(name), status);
    }
};

PlatformCategoryPage::PlatformCategoryPage(std::shared_ptr<PlatformCategoryRepository> repository,
                                           std::shared_ptr<ImagePicker> picker, QWidget *parent)
    : QWidget(parent), m_d(std::make_unique<Parts>())
{
    setObjectName(QStringLiteral("platformCategoryPage"));
    // Must come before build(), which uses the page as parent and as context of the connections.
    m_d->page = this;
    // The service locator is asked only when the caller passes no repository, so a caller that
    // brings its own needs no registration.
    m_d->cubit = std::make_unique<PlatformCategoryCubit>(repository ? std::move(repository)
                                                                    : sl().get<PlatformCategoryRepository>());
    m_d->picker = picker ? std::move(picker) : std::make_shared<FileDialogImagePicker>();
    m_d->build();
    // Connected only after build(), so that a state change never meets a null widget pointer. With
    // the page as context, the connection ends with the page.
    connect(m_d->cubit.get(), &StateHolder::stateChanged, this, [this] { m_d->onState(); });
    // The width may still be Qt's default here; resizeEvent chooses again when the real size
    // arrives. applyLayout also runs onState once, on the cubit's state before the first load.
    m_d->layout = layoutFor(width());
    m_d->applyLayout();
    // The loading state is emitted before the first wait, so the first frame shows the shimmer.
    (void)m_d->cubit->load();
}

// The cubit is closed and the controller disposed while Parts still exists. Parts is freed after
// this body, and the child widgets later still, by the QWidget base.
PlatformCategoryPage::~PlatformCategoryPage()
{
    m_d->cubit->close();
    m_d->refreshController->dispose();
}

// Tests the widest limit first, so each later test can rely on the width being below the one
// before. Both limits are inclusive, and whatever is narrower than tabletFrom is a phone.
PlatformCategoryPage::Layout PlatformCategoryPage::layoutFor(int width)
{
    if (width >= desktopFrom)
        return Layout::desktop;
    if (width >= tabletFrom)
        return Layout::tablet;
    return Layout::phone;
}

PlatformCategoryPage::Layout PlatformCategoryPage::currentLayout() const
{
    return m_d->layout;
}

// The page keeps ownership; the pointer is valid only as long as the page lives.
PlatformCategoryCubit *PlatformCategoryPage::cubit() const
{
    return m_d->cubit.get();
}

// Applies the layout only when a limit is crossed, but checks the body and moves the floating
// button on every resize: the column count can change within one layout, and the button follows
// the bottom right corner.
void PlatformCategoryPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const Layout next = layoutFor(event->size().width());
    if (next != m_d->layout) {
        // Stored before the calls below, because applyLayout and listColumns both read it.
        m_d->layout = next;
        m_d->applyLayout();
    }
    m_d->renderBody(false);
    m_d->placeFab();
}

// Creates the widgets of all three layouts once; applyLayout later only shows and hides them, so a
// search text survives a change of layout. Runs once, from the constructor. The slots read the
// members when they fire, so they may name widgets that are created further down.
void PlatformCategoryPage::Parts::build()
{
    const AppTheme &theme = AppTheme::current();
    const ColorScheme &scheme = theme.scheme();

    // The app bar of the phone and tablet layouts.
    appBar = new QFrame(page);
    appBar->setObjectName(QStringLiteral("platformAppBar"));
    // The #name selector keeps the background and border on the bar itself; a bare rule would be
    // passed on to its children.
    appBar->setStyleSheet(QStringLiteral("#platformAppBar { background: %1; border-bottom: 1px solid %2; }")
                              .arg(scheme.surface.name(), scheme.outlineVariant.name()));
    auto *barRow = new QHBoxLayout(appBar);
    barRow->setContentsMargins(12, 8, 8, 8);
    // Back arrows in both headers (one shows at a time); Esc presses the one that shows.
    const auto backArrow = [this, &scheme](const char *name, QWidget *parent) {
        auto *back = new QToolButton(parent);
        back->setObjectName(QLatin1String(name));
        back->setAutoRaise(true);
        back->setCursor(Qt::PointingHandCursor);
        back->setIcon(SvgIcon::icon(QStringLiteral("arrow_back"), scheme.onSurface, 22));
        QObject::connect(back, &QToolButton::clicked, page, [this] { goBack(page); });
        bindEscapeToBack(back);
        return back;
    };
    barRow->addWidget(backArrow("platformBack", appBar));
    barRow->addWidget(platformPageAdminBadge(appBar));
    auto *barTitle = plainLabel(QStringLiteral("Platform Categories"), appBar);
    barTitle->setObjectName(QStringLiteral("platformAppBarTitle"));
    QFont bold = theme.font(TextRole::titleMedium);
    bold.setBold(true);
    barTitle->setFont(bold);
    // Ignoring the title's own width lets the bar shrink below the length of the text, while the
    // stretch of 1 gives the title whatever space is left.
    barTitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    barRow->addWidget(barTitle, 1);
    // The icon and tooltip name the view a tap leads to, not the current one: the page starts as a
    // tree, so the button starts with the list icon. onState keeps this up to date.
    viewSwitch = platformPageToolButton(QStringLiteral("platformViewSwitch"), QStringLiteral("view_list"),
                                        QStringLiteral("List view"), appBar);
    QObject::connect(viewSwitch, &QToolButton::clicked, page, [this] { setTreeMode(!treeMode); });
    barRow->addWidget(viewSwitch);
    auto *barRefresh = platformPageToolButton(QStringLiteral("platformRefresh"), QStringLiteral("refresh"),
                                              QStringLiteral("Refresh"), appBar);
    barRow->addWidget(barRefresh);
    refreshButtons.append(barRefresh);

    // The desktop header.
    desktopHeader = new QFrame(page);
    desktopHeader->setObjectName(QStringLiteral("platformDesktopHeader"));
    auto *headerRow = new QHBoxLayout(desktopHeader);
    headerRow->setContentsMargins(24, 16, 24, 8);
    headerRow->addWidget(backArrow("platformDesktopBack", desktopHeader));
    headerRow->addWidget(platformPageAdminBadge(desktopHeader));
    auto *headerTitle = plainLabel(QStringLiteral("Platform Categories"), desktopHeader);
    QFont large = theme.font(TextRole::headlineSmall);
    large.setWeight(QFont::Black);
    headerTitle->setFont(large);
    headerRow->addWidget(headerTitle, 1);
    auto *headerRefresh = platformPageToolButton(QStringLiteral("platformDesktopRefresh"), QStringLiteral("refresh"),
                                                 QStringLiteral("Refresh"), desktopHeader);
    headerRefresh->setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: 8px; padding: 6px; }")
                                     .arg(scheme.secondaryContainer.name()));
    headerRow->addWidget(headerRefresh);
    refreshButtons.append(headerRefresh);
    auto *headerNew = new QPushButton(QStringLiteral("New Category"), desktopHeader);
    headerNew->setObjectName(QStringLiteral("platformDesktopNew"));
    headerNew->setProperty("variant", QStringLiteral("filled"));
    headerNew->setIcon(SvgIcon::icon(QStringLiteral("add"), scheme.onPrimary, 18));
    QObject::connect(headerNew, &QPushButton::clicked, page, [this] { openForm(std::nullopt); });
    headerRow->addWidget(headerNew);
    // Runs after both headers are built; a button appended to refreshButtons later would be
    // enabled and disabled by onState but would do nothing when clicked.
    for (QToolButton *button : refreshButtons)
        QObject::connect(button, &QToolButton::clicked, page, [this] {
            // Only a list on screen can be refreshed; the placeholder, empty and error views cannot.
            if (body->currentWidget() == refresher && cubit->state().status != PlatformCategoryStatus::loading)
                refreshController->requestRefresh();
        });

    // The search and filter block of the phone and tablet layouts.
    searchBlock = new QFrame(page);
    searchBlock->setObjectName(QStringLiteral("platformSearchBlock"));
    auto *searchColumn = new QVBoxLayout(searchBlock);
    searchColumn->setContentsMargins(12, 8, 12, 4);
    search = new QLineEdit(searchBlock);
    search->setObjectName(QStringLiteral("platformSearch"));
    search->setPlaceholderText(QStringLiteral("Search platform categories…"));
    search->setClearButtonEnabled(true);
    search->addAction(SvgIcon::icon(QStringLiteral("search"), scheme.onSurfaceVariant, 18), QLineEdit::LeadingPosition);
    search->setMinimumHeight(40);
    searchColumn->addWidget(search);
    // The chips scroll sideways rather than holding the window wider than a phone.
    auto *chipScroll = new QScrollArea(searchBlock);
    chipScroll->setObjectName(QStringLiteral("platformChipScroll"));
    chipScroll->setFrameShape(QFrame::NoFrame);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setWidgetResizable(true);
    chipScroll->setFixedHeight(40);
    // Made without a parent, because setWidget below hands it to the scroll area, which then
    // deletes it.
    auto *chipContent = new QWidget;
    auto *chipRow = new QHBoxLayout(chipContent);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->addWidget(plainLabel(QStringLiteral("Filter:"), chipContent));
    const std::tuple<QString, std::optional<Status>, QColor> chipSeeds[] = {
        {QStringLiteral("All"), std::nullopt, scheme.primary},
        {QStringLiteral("Active"), Status::active, kPlatformGreen},
        {QStringLiteral("Inactive"), Status::inactive, kPlatformGrey}};
    for (const auto &[text, status, colour] : chipSeeds) {
        // Created under searchBlock, but adding it to chipRow moves it under chipContent, so it
        // scrolls with the row. The object name is built from the label, for example
        // platformChip_Active, so changing a label changes the name too.
        QPushButton *chip = platformPageChip(text, QStringLiteral("platformChip_") + text, colour, searchBlock);
        // A plain copy for the lambda below, since a structured binding cannot be captured before
        // C++20.
        const std::optional<Status> s = status;
        QObject::connect(chip, &QPushButton::clicked, page, [this, s] { applyStatusFilter(s); });
        chips.append({status, chip});
        chipRow->addWidget(chip);
    }
    chipRow->addStretch(1);
    itemsCount = plainLabel(searchBlock);
    itemsCount->setObjectName(QStringLiteral("platformItemsCount"));
    chipRow->addWidget(itemsCount);
    chipScroll->setWidget(chipContent);
    searchColumn->addWidget(chipScroll);

    // The stats bar.
    statsBar = new QScrollArea(page);
    statsBar->setObjectName(QStringLiteral("platformStatsBar"));
    statsBar->setFrameShape(QFrame::NoFrame);
    statsBar->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    statsBar->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    statsBar->setWidgetResizable(true);
    statsBar->setFixedHeight(52);
    auto *statsContent = new QWidget;
    auto *statsRow = new QHBoxLayout(statsContent);
    statsRow->setContentsMargins(12, 6, 12, 6);
    statTotal = new PlatformStatChip(QStringLiteral("Total"), QStringLiteral("home_category"), scheme.primary, statsContent);
    statActive = new PlatformStatChip(QStringLiteral("Active"), QStringLiteral("check_circle"), kPlatformGreen, statsContent);
    statInactive = new PlatformStatChip(QStringLiteral("Inactive"), QStringLiteral("cancel"), kPlatformGrey, statsContent);
    statFeatured = new PlatformStatChip(QStringLiteral("Featured"), QStringLiteral("star"), kPlatformAmber, statsContent);
    statPage = new PlatformStatChip(QStringLiteral("Page"), QStringLiteral("home_layers"), scheme.secondary, statsContent);
    for (QWidget *chip : {static_cast<QWidget *>(statTotal), static_cast<QWidget *>(statActive),
                          static_cast<QWidget *>(statInactive), static_cast<QWidget *>(statFeatured),
                          static_cast<QWidget *>(statPage)})
        statsRow->addWidget(chip);
    statsRow->addStretch(1);
    statsBar->setWidget(statsContent);

    // The body.
    body = new QStackedWidget(page);
    body->setObjectName(QStringLiteral("platformBody"));
    shimmer = new PlatformCategoryShimmer(body);
    body->addWidget(shimmer);

    errorView = new QWidget(body);
    errorView->setObjectName(QStringLiteral("platformErrorView"));
    auto *errorColumn = new QVBoxLayout(errorView);
    errorColumn->addStretch();
    auto *cloud = plainLabel(errorView);
    cloud->setAlignment(Qt::AlignCenter);
    cloud->setFixedSize(72, 72);
    // The radius is half of the fixed 72 pixel side, which turns the square label into a circle.
    // Change the two together.
    cloud->setStyleSheet(QStringLiteral("background: %1; border-radius: 36px;").arg(scheme.errorContainer.name()));
    cloud->setPixmap(SvgIcon::pixmap(QStringLiteral("cloud_off"), scheme.error, 36, page->devicePixelRatioF()));
    errorColumn->addWidget(cloud, 0, Qt::AlignHCenter);
    auto *wrong = plainLabel(QStringLiteral("Something went wrong"), errorView);
    wrong->setFont(theme.font(TextRole::titleMedium));
    wrong->setAlignment(Qt::AlignCenter);
    errorColumn->addWidget(wrong);
    errorText = plainLabel(errorView);
    errorText->setObjectName(QStringLiteral("platformErrorText"));
    errorText->setAlignment(Qt::AlignCenter);
    errorText->setWordWrap(true);
    errorColumn->addWidget(errorText);
    auto *retry = new QPushButton(QStringLiteral("Retry"), errorView);
    retry->setObjectName(QStringLiteral("platformRetry"));
    retry->setIcon(SvgIcon::icon(QStringLiteral("refresh"), scheme.primary, 18));
    // The retry forgets the filter; the field and the chips keep showing theirs.
    QObject::connect(retry, &QPushButton::clicked, page, [this] { (void)cubit->load(); });
    errorColumn->addWidget(retry, 0, Qt::AlignHCenter);
    errorColumn->addStretch();
    body->addWidget(errorView);

    emptyView = new QWidget(body);
    emptyView->setObjectName(QStringLiteral("platformEmptyView"));
    auto *emptyColumn = new QVBoxLayout(emptyView);
    emptyColumn->addStretch();
    auto *emptyIcon = plainLabel(emptyView);
    emptyIcon->setAlignment(Qt::AlignCenter);
    emptyIcon->setFixedSize(72, 72);
    emptyIcon->setStyleSheet(QStringLiteral("background: %1; border-radius: 36px;").arg(scheme.primaryContainer.name()));
    emptyIcon->setPixmap(SvgIcon::pixmap(QStringLiteral("home_category"), scheme.primary, 36, page->devicePixelRatioF()));
    emptyColumn->addWidget(emptyIcon, 0, Qt::AlignHCenter);
    auto *emptyTitle = plainLabel(QStringLiteral("No categories yet"), emptyView);
    emptyTitle->setFont(theme.font(TextRole::titleMedium));
    emptyTitle->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyTitle);
    auto *emptyHint = plainLabel(QStringLiteral("Tap + to create the first platform category."), emptyView);
    emptyHint->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyHint);
    emptyColumn->addStretch();
    body->addWidget(emptyView);

    scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("platformScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // An empty widget fills the scroll area until renderBody puts the first tree or list there.
    scroll->setWidget(new QWidget);
    refresher = new EasyRefresher(refreshController, scroll, body);
    refresher->setObjectName(QStringLiteral("platformRefresher"));
    refresher->setConfig(RefreshConfig{true, false, 72, 68, 160});
    // These callbacks only start the coroutine and drop its job; the coroutine itself tells the
    // controller when it has ended.
    refresher->setOnRefresh([this] { (void)refresh(); });
    refresher->setOnLoadMore([this] { (void)loadMore(); });
    refresher->setOnRetryLoadMore([this] { (void)loadMore(); });
    body->addWidget(refresher);
    body->setCurrentWidget(shimmer);

    // Has to run before the search fields are connected below, because it creates sidebarSearch.
    sidebar = buildSidebar();

    auto *main = new QVBoxLayout;
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    // The column holds the parts of all layouts one above the other. Hidden widgets take no room
    // in a Qt layout, so switching visibility is enough to rearrange the page.
    main->addWidget(appBar);
    main->addWidget(desktopHeader);
    main->addWidget(searchBlock);
    main->addWidget(statsBar);
    main->addWidget(body, 1);
    auto *root = new QHBoxLayout(page);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(sidebar);
    root->addLayout(main, 1);

    // A child of the page but in no layout, so that it floats over the list; placeFab gives it its
    // position.
    fab = new QToolButton(page);
    fab->setObjectName(QStringLiteral("platformFab"));
    fab->setText(QStringLiteral("New Category"));
    fab->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    fab->setIcon(SvgIcon::icon(QStringLiteral("add"), Qt::white, 22));
    fab->setFixedHeight(52);
    fab->setStyleSheet(QStringLiteral("QToolButton { background: %1; color: white; border-radius: 16px; padding: 0 16px;"
                                      " font-weight: 600; }")
                           .arg(scheme.primary.name()));
    QObject::connect(fab, &QToolButton::clicked, page, [this] { openForm(std::nullopt); });

    // Keeps the two search fields equal, so that the text is still there when a resize swaps one
    // for the other. It captures only the Parts pointer, so the copies held by the two slots stay
    // usable after build() returns.
    const auto searchChanged = [this](QLineEdit *source, const QString &text) {
        QLineEdit *other = source == search ? sidebarSearch : search;
        if (other->text() != text) {
            // Without the blocker, writing to the other field would fire its textChanged and start
            // a second load for the same text. The block ends with this scope, before the search
            // runs.
            const QSignalBlocker block(other);
            other->setText(text);
        }
        search_(text);
    };
    QObject::connect(search, &QLineEdit::textChanged, page, [this, searchChanged](const QString &text) {
        searchChanged(search, text);
    });
    QObject::connect(sidebarSearch, &QLineEdit::textChanged, page, [this, searchChanged](const QString &text) {
        searchChanged(sidebarSearch, text);
    });
}

// Builds the desktop sidebar and fills the members that onState and build() use later:
// sidebarSearch, sidebarRows, the two view toggles and the overview figures. The caller places the
// returned widget in the page's layout.
QWidget *PlatformCategoryPage::Parts::buildSidebar()
{
    const AppTheme &theme = AppTheme::current();
    const ColorScheme &scheme = theme.scheme();
    auto *bar = new QFrame(page);
    bar->setObjectName(QStringLiteral("platformSidebar"));
    // listColumns subtracts the same 260 when it works out the room for the list; the two numbers
    // must change together.
    bar->setFixedWidth(260);
    bar->setStyleSheet(QStringLiteral("#platformSidebar { background: %1; border-right: 1px solid %2; }")
                           .arg(scheme.surfaceContainerLow.name(), scheme.outlineVariant.name()));
    auto *column = new QVBoxLayout(bar);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);

    auto *heading = new QHBoxLayout;
    auto *tile = plainLabel(bar);
    tile->setFixedSize(40, 40);
    tile->setAlignment(Qt::AlignCenter);
    tile->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;").arg(scheme.primary.name()));
    tile->setPixmap(SvgIcon::pixmap(QStringLiteral("home_category"), scheme.onPrimary, 22, page->devicePixelRatioF()));
    heading->addWidget(tile);
    auto *titles = new QVBoxLayout;
    auto *title = plainLabel(QStringLiteral("Categories"), bar);
    title->setFont(theme.font(TextRole::titleMedium));
    titles->addWidget(title);
    titles->addWidget(plainLabel(QStringLiteral("Platform-wide"), bar));
    heading->addLayout(titles, 1);
    column->addLayout(heading);

    auto *create = new QPushButton(QStringLiteral("New Category"), bar);
    create->setObjectName(QStringLiteral("platformSidebarNew"));
    create->setProperty("variant", QStringLiteral("filled"));
    create->setIcon(SvgIcon::icon(QStringLiteral("add"), scheme.onPrimary, 18));
    create->setMinimumHeight(40);
    QObject::connect(create, &QPushButton::clicked, page, [this] { openForm(std::nullopt); });
    column->addWidget(create);

    sidebarSearch = new QLineEdit(bar);
    sidebarSearch->setObjectName(QStringLiteral("platformSidebarSearch"));
    sidebarSearch->setPlaceholderText(QStringLiteral("Search…"));
    sidebarSearch->setClearButtonEnabled(true);
    sidebarSearch->addAction(SvgIcon::icon(QStringLiteral("search"), scheme.onSurfaceVariant, 16), QLineEdit::LeadingPosition);
    column->addWidget(sidebarSearch);

    auto *statusLabel = plainLabel(QStringLiteral("STATUS"), bar);
    statusLabel->setStyleSheet(QStringLiteral("font-size: 11px; font-weight: 800; letter-spacing: 1px;"));
    column->addWidget(statusLabel);
    const std::tuple<QString, QString, std::optional<Status>, QColor> rows[] = {
        {QStringLiteral("All statuses"), QStringLiteral("all_inclusive"), std::nullopt, scheme.primary},
        {QStringLiteral("Active only"), QStringLiteral("check_circle"), Status::active, kPlatformGreen},
        {QStringLiteral("Inactive only"), QStringLiteral("cancel"), Status::inactive, kPlatformGrey}};
    for (const auto &[text, icon, status, colour] : rows) {
        auto *row = new QPushButton(SvgIcon::icon(icon, colour, 18), text, bar);
        row->setObjectName(QStringLiteral("platformSidebarStatus_") + text);
        // A click on a checkable button flips its mark by itself, so clicking the chosen row would
        // clear it. applyStatusFilter ends in onState, which sets the marks again from
        // statusFilter.
        row->setCheckable(true);
        // The red, green and blue parts fill the tint and the colour name fills the text: a colour
        // of 10, 20, 30 gives rgba(10,20,30,0.14) and #0a141e.
        row->setStyleSheet(QStringLiteral("QPushButton { text-align: left; border: none; border-radius: 8px; padding: 8px; }"
                                          "QPushButton:checked { background: rgba(%1,%2,%3,0.14); color: %4; font-weight: 600; }")
                               .arg(colour.red())
                               .arg(colour.green())
                               .arg(colour.blue())
                               .arg(colour.name()));
        const std::optional<Status> s = status;
        QObject::connect(row, &QPushButton::clicked, page, [this, s] { applyStatusFilter(s); });
        sidebarRows.append({status, row});
        column->addWidget(row);
    }

    auto *viewLabel = plainLabel(QStringLiteral("VIEW"), bar);
    viewLabel->setStyleSheet(QStringLiteral("font-size: 11px; font-weight: 800; letter-spacing: 1px;"));
    column->addWidget(viewLabel);
    auto *toggles = new QHBoxLayout;
    treeToggle = new QPushButton(SvgIcon::icon(QStringLiteral("account_tree"), scheme.primary, 18), QStringLiteral("Tree"), bar);
    treeToggle->setObjectName(QStringLiteral("platformViewTree"));
    listToggle = new QPushButton(SvgIcon::icon(QStringLiteral("view_list"), scheme.primary, 18), QStringLiteral("List"), bar);
    listToggle->setObjectName(QStringLiteral("platformViewList"));
    // The two toggles are independent buttons without a button group; onState is what keeps
    // exactly one of them checked.
    for (QPushButton *toggle : {treeToggle, listToggle}) {
        toggle->setCheckable(true);
        toggle->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 8px; padding: 6px; }"
                                             "QPushButton:checked { background: %2; color: %3; font-weight: 700; }")
                                  .arg(scheme.outlineVariant.name(), scheme.primaryContainer.name(), scheme.primary.name()));
        toggles->addWidget(toggle, 1);
    }
    QObject::connect(treeToggle, &QPushButton::clicked, page, [this] { setTreeMode(true); });
    QObject::connect(listToggle, &QPushButton::clicked, page, [this] { setTreeMode(false); });
    column->addLayout(toggles);
    column->addStretch(1);

    overview = new QFrame(bar);
    overview->setObjectName(QStringLiteral("platformOverview"));
    overview->setStyleSheet(QStringLiteral("#platformOverview { background: %1; border: 1px solid %2; border-radius: 12px; }")
                                .arg(scheme.surface.name(), scheme.outlineVariant.name()));
    auto *overviewColumn = new QVBoxLayout(overview);
    auto *overviewTitle = plainLabel(QStringLiteral("Overview"), overview);
    overviewTitle->setStyleSheet(QStringLiteral("font-weight: 700;"));
    overviewColumn->addWidget(overviewTitle);
    overviewTotal = new PlatformSidebarStat(QStringLiteral("Total loaded"), scheme.onSurface, overview);
    overviewActive = new PlatformSidebarStat(QStringLiteral("Active"), kPlatformGreen, overview);
    overviewFeatured = new PlatformSidebarStat(QStringLiteral("Featured"), kPlatformAmber, overview);
    overviewPages = new PlatformSidebarStat(QStringLiteral("Pages"), scheme.secondary, overview);
    for (QWidget *stat : {static_cast<QWidget *>(overviewTotal), static_cast<QWidget *>(overviewActive),
                          static_cast<QWidget *>(overviewFeatured), static_cast<QWidget *>(overviewPages)})
        overviewColumn->addWidget(stat);
    column->addWidget(overview);
    return bar;
}

// Runs on each change of the text, without a delay, and keeps the chosen status. The underscore
// sets it apart from the search field, as a member function and a data member cannot share a name.
void PlatformCategoryPage::Parts::search_(const QString &text)
{
    query = text;
    load(query, statusFilter);
}

// Loads with the current search text, so the two filters work together. The direct call of onState
// puts the check marks right at once, whether or not the load has emitted a state.
void PlatformCategoryPage::Parts::applyStatusFilter(std::optional<Status> status)
{
    statusFilter = status;
    load(query, statusFilter);
    onState();
}

// Only changes how the loaded categories are drawn; nothing is fetched.
void PlatformCategoryPage::Parts::setTreeMode(bool tree)
{
    if (treeMode == tree) {
        // Clicking the active toggle has just unchecked it, so the marks must be restored even
        // though the mode stays the same.
        onState();
        return;
    }
    treeMode = tree;
    onState();
}

// Loads again with the search text and status now in use, so a refresh does not drop the filters.
Job<> PlatformCategoryPage::Parts::refresh()
{
    co_await cubit->load(query.isEmpty() ? std::nullopt : std::optional<QString>(query), statusFilter);
    refreshController->refreshCompleted(true);
    // An earlier loadMore may have reported loadNoData, so the load-more side is reported anew
    // after the list has been reloaded.
    refreshController->loadComplete();
}

Job<> PlatformCategoryPage::Parts::loadMore()
{
    // A page already on its way answers for this request too.
    if (cubit->state().isLoadingMore())
        co_return;
    // The cubit's answer decides what the controller hears: true leaves loading more open, false
    // reports that there is no more data.
    const bool more = co_await cubit->loadMore();
    if (more)
        refreshController->loadComplete();
    else
        refreshController->loadNoData();
}

// An empty category opens the form for a new one, a filled one opens it for editing. The form also
// gets the categories loaded at this moment, the cubit and the image picker.
void PlatformCategoryPage::Parts::openForm(std::optional<CategoryModel> category)
{
    openPlatformCategoryForm(page, cubit.get(), std::move(category), cubit->state().categories(), picker);
}

// Asks first and deletes only after a yes. The category is copied into the coroutine, because the
// tile or tree that passed the reference may be replaced while the dialog is open.
void PlatformCategoryPage::Parts::confirmDelete(const CategoryModel &category)
{
    // The lambda captures nothing on purpose: a coroutine keeps copies of its parameters, but
    // captures live in the lambda object, which is gone once confirmDelete returns with the dialog
    // still open.
    auto run = [](PlatformCategoryPage::Parts *parts, QPointer<QWidget> alive, CategoryModel chosen) -> Job<> {
        ConfirmRequest ask;
        ask.title = QStringLiteral("Delete Category");
        ask.message = QStringLiteral("Delete \"%1\"?\n\nThis action cannot be undone. Categories with children cannot be deleted.")
                          .arg(chosen.name);
        ask.confirmText = QStringLiteral("Delete");
        ask.destructive = true;
        const ConfirmAnswer answer = co_await confirmAction(alive, ask);
        // The page may have been destroyed while the question was open. The QPointer is null then,
        // and parts, which dies with the page, must not be touched.
        if (answer.confirmed && alive)
            co_await parts->remove(chosen);
    };
    (void)run(this, QPointer<QWidget>(page), category);
}

// Only reports the result; the list on screen changes when the cubit's state does. The error text
// says "may" because the cubit answers with a bare false and gives no reason.
Job<> PlatformCategoryPage::Parts::remove(CategoryModel category)
{
    const bool ok = co_await cubit->remove(category.id);
    if (ok)
        AppMessage::success(page, QStringLiteral("\"%1\" deleted").arg(category.name));
    else
        AppMessage::error(page, QStringLiteral("Delete failed. Category may have children."));
}

// Returns how many columns the list view uses. 0 is not the same as 1: it selects a plain column
// whose tiles take the full width, while 1 or more selects a grid of fixed-size tiles.
int PlatformCategoryPage::Parts::listColumns() const
{
    const int w = page->width();
    if (w >= phoneFrom && w < tabletFrom)
        return 0; // a single column
    // Takes off the sidebar, when it shows, and 12 pixels of margin on each side. The lower bound
    // of 1 covers a page narrower than these together.
    const int available = std::max(1, w - (layout == Layout::desktop ? 260 : 0) - 24);
    // Rounding up makes tiles narrower than 420 rather than wider. One gap is added because n
    // columns have n - 1 gaps of 12. A desktop page 1400 wide leaves 1116, and 1128 / 432 = 2.61
    // gives 3 columns.
    return std::max(1, int(std::ceil((available + 12) / double(420 + 12))));
}

// Brings the whole page in line with the cubit's state and the local settings. Besides state
// changes, clicks on filters and view toggles and changes of layout call it, so it must stay
// harmless to repeat.
void PlatformCategoryPage::Parts::onState()
{
    const PlatformCategoryState &state = cubit->state();
    // A load failure is told once, on the state that records it.
    if (state.loadFailures > toastedFailures) {
        // Repeated calls can meet the same error state, and without this counter each would show
        // the message again. It moves on even when the state carries no error text to show.
        toastedFailures = state.loadFailures;
        if (state.status == PlatformCategoryStatus::error && state.error)
            AppMessage::error(page, *state.error);
    }
    const bool loaded = !state.categories().isEmpty();
    const bool more = state.hasMore();
    const QString count = platformPageCount(int(state.categories().size()), more);
    itemsCount->setText(count + QStringLiteral(" items"));
    // Depends on the loaded categories rather than on success, so the bar stays during a reload or
    // after a failed one as long as the state keeps its list.
    statsBar->setVisible(state.status != PlatformCategoryStatus::initial && loaded);
    statTotal->setValue(count);
    statActive->setValue(QString::number(state.activeCount()));
    statInactive->setValue(QString::number(state.inactiveCount()));
    statFeatured->setValue(QString::number(state.featuredCount()));
    statPage->setValue(QStringLiteral("%1/%2").arg(state.page()).arg(state.totalPages));
    // A page figure such as 2/3 is shown only when there is more than one page.
    statPage->setVisible(state.totalPages > 1);
    overview->setVisible(loaded);
    overviewTotal->setValue(count);
    overviewActive->setValue(QString::number(state.activeCount()));
    overviewFeatured->setValue(QString::number(state.featuredCount()));
    overviewPages->setValue(QStringLiteral("%1/%2").arg(state.page()).arg(state.totalPages));
    overviewPages->setVisible(state.totalPages > 1);
    // Two empty optionals compare equal, so "All" is checked exactly when no filter is set.
    for (const auto &[status, chip] : chips)
        chip->setChecked(status == statusFilter);
    for (const auto &[status, row] : sidebarRows)
        row->setChecked(status == statusFilter);
    treeToggle->setChecked(treeMode);
    listToggle->setChecked(!treeMode);
    viewSwitch->setIcon(SvgIcon::icon(treeMode ? QStringLiteral("view_list") : QStringLiteral("account_tree"),
                                      AppTheme::current().scheme().onSurface, 22));
    viewSwitch->setToolTip(treeMode ? QStringLiteral("List view") : QStringLiteral("Tree view"));
    const bool loading = state.status == PlatformCategoryStatus::loading;
    for (QToolButton *button : refreshButtons)
        button->setEnabled(!loading);
    renderBody(false);
}

// Chooses the body's page and rebuilds the tree or list only if something it depends on has
// changed, which keeps frequent calls from onState and resizeEvent cheap. With force set, the
// comparison is skipped.
void PlatformCategoryPage::Parts::renderBody(bool force)
{
    const PlatformCategoryState &state = cubit->state();
    // The status matters only when there is nothing to list; loaded categories stay on screen
    // while a reload runs or after it fails.
    if (state.categories().isEmpty()) {
        // Forgets what was drawn, so the next list is built afresh even if it equals the last one.
        rendered.reset();
        if (state.status == PlatformCategoryStatus::loading || state.status == PlatformCategoryStatus::initial) {
            body->setCurrentWidget(shimmer);
        } else if (state.status == PlatformCategoryStatus::error) {
            errorText->setText(state.error.value_or(QStringLiteral("Failed to load categories")));
            body->setCurrentWidget(errorView);
        } else {
            body->setCurrentWidget(emptyView);
        }
        return;
    }
    // Set before the early return below, because whether more can be loaded may change while the
    // list stays the same.
    refresher->setHasMore(state.hasMore());
    body->setCurrentWidget(refresher);
    const int columns = treeMode ? 0 : listColumns();
    // An empty rendered never equals a list, so the first list always gets built. The column count
    // is part of the test because a resize can change it without any new data.
    if (!force && rendered == state.categories() && renderedTree == treeMode && renderedColumns == columns)
        return;
    // QList shares its data between copies, so keeping this one for the next comparison costs
    // little.
    rendered = state.categories();
    renderedTree = treeMode;
    renderedColumns = columns;
    const PlatformCategoryAction onEdit = [this](const CategoryModel &c) { openForm(c); };
    const PlatformCategoryAction onDelete = [this](const CategoryModel &c) { confirmDelete(c); };
    if (treeMode) {
        replaceScrollContent(scroll, new PlatformCategoryTreeView(state.categories(), onEdit, onDelete));
        return;
    }
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("platformCategoryList"));
    if (columns == 0) {
        auto *column = new QVBoxLayout(content);
        // The bottom margin lets the last tile scroll clear of the floating button, which takes up
        // 72 pixels: 52 of height and 20 of distance from the edge. The grid below uses the same
        // margin.
        column->setContentsMargins(12, 12, 12, 96);
        column->setSpacing(8);
        for (const CategoryModel &c : state.categories())
            column->addWidget(new PlatformCategoryListTile(c, onEdit, onDelete, content));
        column->addStretch(1);
    } else {
        auto *grid = new QGridLayout(content);
        grid->setContentsMargins(12, 12, 12, 96);
        grid->setSpacing(12);
        // Measures the real viewport, less the side margins and the gaps between columns. With 3
        // columns and a viewport of 1140, 1140 - 24 - 24 = 1092 remains, which makes each tile 364
        // wide.
        const int available = std::max(1, scroll->viewport()->width() - 24 - (columns - 1) * 12);
        const int cellWidth = std::min(420, available / columns);
        for (int i = 0; i < state.categories().size(); ++i) {
            auto *tile = new PlatformCategoryListTile(state.categories()[i], onEdit, onDelete, content);
            // The height follows the width, so 364 gives 113, but never drops below 64: a tile 200
            // wide would come to 62 and gets 64.
            tile->setFixedSize(cellWidth, std::max(64, int(cellWidth / 3.2)));
            // Fills row by row: with 3 columns, the tile at index 4 goes to row 1, column 1.
            grid->addWidget(tile, i / columns, i % columns, Qt::AlignLeft | Qt::AlignTop);
        }
        // The empty column after the last one takes the spare width, so the tiles stay together on
        // the left.
        grid->setColumnStretch(columns, 1);
        // The division rounds up to the first unused row, which takes the spare height: 7 tiles in
        // 3 columns fill rows 0 to 2, so row 3 stretches.
        grid->setRowStretch(int((state.categories().size() + columns - 1) / columns), 1);
    }
    content->setProperty("columns", columns);
    replaceScrollContent(scroll, content);
}

// Shows either the desktop parts or those shared by phone and tablet, according to the layout
// field, which must be set beforehand. The stats bar and the body belong to all three layouts and
// are not switched here.
void PlatformCategoryPage::Parts::applyLayout()
{
    const bool desktop = layout == Layout::desktop;
    sidebar->setVisible(desktop);
    desktopHeader->setVisible(desktop);
    appBar->setVisible(!desktop);
    searchBlock->setVisible(!desktop);
    fab->setVisible(!desktop);
    searchBlock->layout()->setContentsMargins(layout == Layout::tablet ? 24 : 12, 8, layout == Layout::tablet ? 24 : 12, 4);
    // The column count depends on the layout, so the body has to be checked again after the
    // switch.
    onState();
    placeFab();
}

// Puts the button 20 pixels from the right and bottom edges. On a page of 400 by 800, a button 160
// wide and 52 high lands at 220, 728.
void PlatformCategoryPage::Parts::placeFab()
{
    // The size must be settled first, as the position is worked out from it.
    fab->adjustSize();
    fab->move(page->width() - fab->width() - 20, page->height() - fab->height() - 20);
    // Keeps the button above the other children of the page, which cover the same area.
    fab->raise();
}

} // namespace zv
