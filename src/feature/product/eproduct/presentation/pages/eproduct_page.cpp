/*
 * Shows the moderation page: a search field with a scan button, a store chip and status chips
 * above a grid of product cards. User input goes to the EProductCubit, and each state it publishes
 * comes back through onState, which shows either a message or the grid that renderGrid builds
 * anew. A card's menu leads to Parts::runAction, which asks for confirmation where needed before
 * calling the cubit. Loading, searching and store picking are done only for an administrator;
 * others see a notice instead. Parts holds the widgets and the cubit, and the destructor quiets
 * them before it goes.
 */
#include "feature/product/eproduct/presentation/pages/eproduct_page.h"

#include "core/routing/navigator.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/job.h"
#include "feature/product/eproduct/presentation/bloc/eproduct_cubit.h"
#include "feature/product/eproduct/presentation/pages/store_picker_dialog.h"
#include "shared/widgets/confirm_action.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/app_network_image.h"
#include "shared/widgets/app_search_text_field.h"
#include "shared/widgets/custom_app_bar.h"
#include "shared/widgets/custom_upload_widget.h"
#include "shared/widgets/easy_refresh_controller.h"
#include "shared/widgets/easy_refresher.h"
#include "shared/widgets/loading_error.h"
#include "shared/widgets/masonry_layout.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/widget_rebuild.h"
#include "core/utils/display_format.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QEvent>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace zv {

namespace {

// Pixels between neighbouring cards; the width and height sums in renderGrid and the call to
// masonryLayout must all use this same value.
constexpr int kEProductCardGap = 12;

// "<group>.<name>": a key chosen by a value.
QString eproductKey(const char *group, const QString &name)
{
    return QString::fromLatin1(group) + u'.' + name;
}

enum class EProductAction { approve, reject, suspend, inactivate, reactivate };

// Decides which menu entries a card offers. A rejected product can only be approved, a listed one
// can be taken off or refused, and a suspended one can be put back or refused.
QList<EProductAction> eproductActionsFor(EcommerceStatus status)
{
    switch (status) {
    case EcommerceStatus::requested:
    case EcommerceStatus::pending:
        return {EProductAction::approve, EProductAction::reject};
    case EcommerceStatus::rejected:
        return {EProductAction::approve};
    case EcommerceStatus::public_:
        return {EProductAction::suspend, EProductAction::inactivate, EProductAction::reject};
    case EcommerceStatus::suspended:
        return {EProductAction::reactivate, EProductAction::reject};
    }
    // Reached only by a value outside the enumerators; the card then gets an empty menu.
    return {};
}

// key is the translation key of the menu text, while name becomes part of the entry's object name,
// which therefore stays the same in every language.
struct EProductActionLook {
    const char *key;
    const char *name;
    QColor color;
};

EProductActionLook eproductActionLook(EProductAction action)
{
    switch (action) {
    case EProductAction::approve:
        return {"eproduct.card.approve", "approve", QColor(0xFF388E3C)};
    case EProductAction::reject:
        return {"eproduct.card.reject", "reject", QColor(0xFFD32F2F)};
    case EProductAction::suspend:
        return {"eproduct.card.suspend", "suspend", QColor(0xFFEF6C00)};
    case EProductAction::inactivate:
        return {"eproduct.card.inactivate", "inactivate", QColor(0xFF616161)};
    case EProductAction::reactivate:
        return {"eproduct.card.reactivate", "reactivate", QColor(0xFF388E3C)};
    }
    return {"", "", QColor()};
}

// The comparison is case-sensitive, so the caller passes the status in lower case; unknown words
// get the neutral colour at the end.
QColor eproductProductStatusColor(const QString &status)
{
    if (status == u"active")
        return QColor(0xFF4CAF50);
    if (status == u"inactive")
        return QColor(0xFF9E9E9E);
    if (status == u"pending_review")
        return QColor(0xFFFF9800);
    if (status == u"rejected")
        return QColor(0xFFF44336);
    return QColor(0xFF607D8B);
}

QColor eproductListingColor(EcommerceStatus status)
{
    switch (status) {
    case EcommerceStatus::pending:
    case EcommerceStatus::requested:
        return QColor(0xFFFF9800);
    case EcommerceStatus::public_:
        return QColor(0xFF4CAF50);
    case EcommerceStatus::rejected:
        return QColor(0xFFF44336);
    case EcommerceStatus::suspended:
        return QColor(0xFFFF5722);
    }
    return QColor(0xFF607D8B);
}

// One colour gives both parts of the pill: the background at 15 percent opacity and the text in a
// darker shade. For #4CAF50 the background is rgba(76,175,80,0.15), and darker(150) divides the
// brightness by 1.5, from 175 to about 117.
QLabel *eproductPill(const QString &text, const QColor &color, const QString &name, QWidget *parent)
{
    auto *pill = plainLabel(text, parent);
    pill->setObjectName(name);
    pill->setStyleSheet(QStringLiteral("QLabel { background: rgba(%1,%2,%3,0.15); color: %4; border-radius: 8px; "
                                       "padding: 1px 8px; font-size: 11px; font-weight: 600; }")
                            .arg(color.red())
                            .arg(color.green())
                            .arg(color.blue())
                            .arg(color.darker(150).name()));
    // Maximum keeps the pill from growing wider than its text needs when the row has space left.
    pill->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return pill;
}

} // namespace

// The page's private side. The cubit is owned here, while the raw widget pointers own nothing, so
// code that deletes a widget must also reset its pointer, as onState does with message.
struct EProductPage::Parts {
    EProductPage *page = nullptr;
    // Turns null by itself when the navigator is destroyed; scanCode then looks one up from the
    // page.
    QPointer<Navigator> navigator;
    Scan scan;
    std::shared_ptr<store_admin::StoreManagementRepository> stores;
    bool isAdministrator = false;
    std::unique_ptr<EProductCubit> cubit;
    std::shared_ptr<EasyRefreshController> controller = std::make_shared<EasyRefreshController>();
    QTimer *searchTimer = nullptr;
    // The latest typed text, kept for fireSearchTimer because the timer's signal carries none.
    QString pendingSearch;
    std::optional<QString> selectedFilter;
    std::optional<QString> lastActionError;

    AppSearchTextField *search = nullptr;
    QList<std::pair<std::optional<QString>, QPushButton *>> chips;
    QPushButton *storeChip = nullptr;
    QToolButton *storeClear = nullptr;
    // The store id the chip was last labelled for, so onState rewrites the label only when the
    // store changes.
    std::optional<QString> shownStore;
    QStackedWidget *body = nullptr;
    // The widget shown in place of the grid, or null while the grid is shown.
    QWidget *message = nullptr;
    EasyRefresher *refresher = nullptr;
    QScrollArea *scroll = nullptr;
    int columns = 0;
    // The viewport width of the last grid built; -1 differs from any real width, so it stands for
    // "none yet".
    int renderedWidth = -1;
    // The first product of the grid shown: the same list rebuilt keeps its scroll place.
    QString renderedFirstId;

    void applySearch(const QString &text, bool asBarcode);
    void onState();
    void renderGrid();
    QWidget *buildCard(const EProductItem &item, int width, bool wide);
    void runAction(EProductAction action, const EProductItem &item);
    Job<> handleRefresh();
    Job<> handleLoadMore();
    Job<> scanCode();
    QObject *lifetimeOwner() const { return page; }
};

EProductPage::EProductPage(std::shared_ptr<EProductRepository> repository, bool isAdministrator, Navigator *navigator,
                           Scan scan, std::shared_ptr<store_admin::StoreManagementRepository> stores, QWidget *parent)
    : QWidget(parent), m_d(std::make_unique<Parts>())
{
    setObjectName(QStringLiteral("eproductPage"));
    m_d->page = this;
    m_d->navigator = navigator;
    m_d->scan = std::move(scan);
    m_d->isAdministrator = isAdministrator;
    m_d->stores = std::move(stores);
    // The cubit has to exist before the connections and the first load below, which all use it.
    m_d->cubit = std::make_unique<EProductCubit>(std::move(repository));

    auto *bar = new CustomAppBar(t("eproduct.title"), this);
    auto *top = new QWidget(this);
    auto *topColumn = new QVBoxLayout(top);
    topColumn->setContentsMargins(12, 8, 12, 8);
    m_d->search = new AppSearchTextField(top);
    m_d->search->setObjectName(QStringLiteral("eproductSearch"));
    m_d->search->setHintText(t("eproduct.search_hint"));
    // The page delays typed text with its own searchTimer, so the field's own delay is set to
    // zero.
    m_d->search->setDebounce(0);
    auto *scanButton = new QToolButton;
    scanButton->setObjectName(QStringLiteral("eproductScan"));
    scanButton->setAutoRaise(true);
    scanButton->setIcon(SvgIcon::icon(QStringLiteral("scan"), AppTheme::current().scheme().onSurfaceVariant, 20));
    scanButton->setToolTip(t("eproduct.scan_barcode_tooltip"));
    m_d->search->setTrailingAction(scanButton);
    topColumn->addWidget(m_d->search);
    auto *chipLine = new QHBoxLayout;
    m_d->storeChip = new QPushButton(SvgIcon::icon(QStringLiteral("home_storefront"), AppTheme::current().scheme().onSurfaceVariant, 16),
                                     t("eproduct.store_filter.all_stores"), top);
    m_d->storeChip->setObjectName(QStringLiteral("eproductStoreChip"));
    m_d->storeChip->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid #BDBDBD; border-radius: 14px; padding: 4px 12px; }"));
    // Without a store repository there is nothing to pick from, so the chip stays hidden.
    m_d->storeChip->setVisible(m_d->stores != nullptr);
    connect(m_d->storeChip, &QPushButton::clicked, this, &EProductPage::openStorePicker);
    m_d->storeClear = new QToolButton(top);
    m_d->storeClear->setObjectName(QStringLiteral("eproductStoreClear"));
    m_d->storeClear->setAutoRaise(true);
    m_d->storeClear->setIcon(SvgIcon::icon(QStringLiteral("close"), AppTheme::current().scheme().onSurfaceVariant, 14));
    // Hidden until onState sees a state with a store id.
    m_d->storeClear->hide();
    connect(m_d->storeClear, &QToolButton::clicked, this, [this] {
        (void)m_d->cubit->setStore(std::nullopt);
        m_d->controller->loadComplete();
    });
    chipLine->addWidget(m_d->storeChip);
    chipLine->addWidget(m_d->storeClear);
    // Each label key is paired with the status value sent to the service, and the two can differ:
    // the "approved" chip asks for "public" and the "pending" chip for "requested". The unset
    // value asks for every status.
    const std::pair<const char *, std::optional<QString>> filters[] = {
        {"eproduct.filter.all", std::nullopt},
        {"eproduct.filter.pending", QStringLiteral("requested")},
        {"eproduct.filter.approved", QStringLiteral("public")},
        {"eproduct.filter.suspended", QStringLiteral("suspended")},
        {"eproduct.filter.rejected", QStringLiteral("rejected")}};
    for (const auto &[key, value] : filters) {
        auto *chip = new QPushButton(t(key), top);
        chip->setObjectName(QStringLiteral("eproductFilter_") + value.value_or(QStringLiteral("all")));
        chip->setCheckable(true);
        chip->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid #BDBDBD; border-radius: 14px; padding: 4px 12px; }"
                                           "QPushButton:checked { background: #E3F2FD; border-color: #1976D2; }"));
        const std::optional<QString> filter = value;
        connect(chip, &QPushButton::clicked, this, [this, filter] {
            m_d->selectedFilter = filter;
            // A click toggles a checkable button, so clicking the chip already chosen would
            // uncheck it. Setting all chips again leaves exactly the chosen one marked.
            for (const auto &[v, c] : std::as_const(m_d->chips))
                c->setChecked(v == filter);
            if (!m_d->isAdministrator)
                return;
            (void)m_d->cubit->setFilter(filter);
            // The former list may have ended in loadNoData; the new query can have further pages,
            // so that mark is taken back.
            m_d->controller->loadComplete();
        });
        m_d->chips.append({value, chip});
        chipLine->addWidget(chip);
    }
    // The first chip stands for no status filter, which matches the empty query the cubit starts
    // with.
    m_d->chips.first().second->setChecked(true);
    chipLine->addStretch();
    topColumn->addLayout(chipLine);

    m_d->body = new QStackedWidget(this);
    m_d->scroll = new QScrollArea;
    m_d->scroll->setObjectName(QStringLiteral("eproductGrid"));
    m_d->scroll->setFrameShape(QFrame::NoFrame);
    // renderGrid sizes and places the content itself; a resizable scroll area would override that
    // size.
    m_d->scroll->setWidgetResizable(false);
    m_d->scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The viewport can change width without the page being resized, so its resize events are
    // watched in eventFilter.
    m_d->scroll->viewport()->installEventFilter(this);
    m_d->refresher = new EasyRefresher(m_d->controller, m_d->scroll, m_d->body);
    m_d->refresher->setObjectName(QStringLiteral("eproductRefresher"));
    m_d->refresher->setConfig(RefreshConfig{true, true, 72, 68, 160});
    m_d->refresher->setOnRefresh([this] { (void)m_d->handleRefresh(); });
    m_d->refresher->setOnLoadMore([this] { (void)m_d->handleLoadMore(); });
    m_d->refresher->setOnRetryLoadMore([this] { (void)m_d->handleLoadMore(); });
    m_d->body->addWidget(m_d->refresher);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(top);
    layout->addWidget(m_d->body, 1);

    m_d->searchTimer = new QTimer(this);
    m_d->searchTimer->setSingleShot(true);
    m_d->searchTimer->setInterval(searchDebounceMs);
    connect(m_d->searchTimer, &QTimer::timeout, this, &EProductPage::fireSearchTimer);
    // Starting a running timer restarts it, so with steady typing only the text left standing for
    // searchDebounceMs is searched.
    connect(m_d->search, &AppSearchTextField::changed, this, [this](const QString &text) {
        m_d->pendingSearch = text;
        m_d->searchTimer->start();
        // Clearing applies at once, with neither text nor code left.
        if (text.isEmpty()) {
            // The timer was started two lines above; left running, it would send the same empty
            // search a second time.
            m_d->searchTimer->stop();
            m_d->applySearch(QString(), false);
        }
    });
    connect(m_d->search, &AppSearchTextField::submitted, this, [this](const QString &text) {
        // Submitting searches at once, and stopping the timer keeps the same text from being asked
        // again.
        m_d->searchTimer->stop();
        m_d->applySearch(text, false);
    });
    connect(scanButton, &QToolButton::clicked, this, [this] { (void)m_d->scanCode(); });
    connect(m_d->cubit.get(), &StateHolder::stateChanged, this, [this] { m_d->onState(); });

    if (m_d->isAdministrator)
        (void)m_d->cubit->loadProducts(1);
    // Called by hand so that the page has its first content even when no load was started and no
    // state change arrives.
    m_d->onState();
}

// m_d is destroyed before the base QWidget deletes the child widgets. The timer, cubit and
// controller are therefore stopped here, while the pointers they work with still exist.
EProductPage::~EProductPage()
{
    m_d->searchTimer->stop();
    m_d->cubit->close();
    m_d->controller->dispose();
}

EProductCubit *EProductPage::cubit() const
{
    return m_d->cubit.get();
}

// Returns the number of columns and the outer margin in pixels for a window width. The window
// decides, not the page, so a narrow page in a wide window still gets the desktop columns.
std::pair<int, int> EProductPage::gridFor(int windowWidth)
{
    switch (screenClassForWidth(windowWidth)) {
    case ScreenClass::desktop:
        return {4, 24};
    case ScreenClass::tablet:
        return {2, 20};
    default:
        return {1, 16};
    }
}

void EProductPage::fireSearchTimer()
{
    // Stops the timer for direct calls too, so that a pending search runs once and searchPending
    // turns false.
    m_d->searchTimer->stop();
    m_d->applySearch(m_d->pendingSearch, false);
}

bool EProductPage::searchPending() const
{
    return m_d->searchTimer->isActive();
}

void EProductPage::openStorePicker()
{
    if (!m_d->stores || !m_d->isAdministrator)
        return;
    auto *dialog = new StorePickerDialog(m_d->stores, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog belongs to the window and can outlive the page, so its answer is only used while
    // the page still exists.
    QPointer<EProductPage> self(this);
    connect(dialog, &StorePickerDialog::chosen, this, [self](const StoreSelection &selection) {
        if (!self)
            return;
        // Both "all stores" and a selection without a store remove the store filter.
        if (selection.allStores || !selection.store)
            (void)self->m_d->cubit->setStore(std::nullopt);
        else
            (void)self->m_d->cubit->setStore(selection.store->id, selection.store->name, selection.store->logo);
        self->m_d->controller->loadComplete();
    });
    // open returns at once; the choice arrives later through the signal, and the dialog deletes
    // itself when closed.
    dialog->open();
}

void EProductPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // columns starts at 0, which gridFor does not return, so the first resize builds the grid.
    // Later resizes rebuild it whenever a grid is present, since the card widths depend on the
    // space.
    if (gridFor(window()->width()).first != m_d->columns || m_d->scroll->widget())
        m_d->renderGrid();
}

// Rebuilds only when the viewport's width differs from the one last rendered; a change in height
// alone costs nothing. The event is passed on in either case.
bool EProductPage::eventFilter(QObject *watched, QEvent *event)
{
    // The grid may be built while its stack page still has its first size; the cards follow
    // the width the viewport finally gets.
    if (watched == m_d->scroll->viewport() && event->type() == QEvent::Resize && m_d->scroll->widget()
        && m_d->scroll->viewport()->width() != m_d->renderedWidth)
        m_d->renderGrid();
    return QWidget::eventFilter(watched, event);
}

void EProductPage::Parts::applySearch(const QString &text, bool asBarcode)
{
    // A search timer that fires while the page is hidden asks nothing.
    if (!isAdministrator || !page->isVisible())
        return;
    if (asBarcode)
        (void)cubit->setBarcode(text);
    else
        (void)cubit->setSearch(text);
    controller->loadComplete();
}

Job<> EProductPage::Parts::scanCode()
{
    if (!scan)
        co_return;
    const std::optional<QString> code = co_await scan(navigator ? navigator.data() : Navigator::holding(page));
    // A cancelled scan or a blank code leaves the field and the list as they were.
    if (!code || code->trimmed().isEmpty())
        co_return;
    search->setText(code->trimmed());
    applySearch(code->trimmed(), true);
}

Job<> EProductPage::Parts::handleRefresh()
{
    co_await cubit->loadProducts(1);
    controller->refreshCompleted(true);
    // The state is read after the load, because only the new answer tells whether more pages
    // follow.
    if (cubit->state().hasMore())
        controller->loadComplete();
    else
        controller->loadNoData();
}

Job<> EProductPage::Parts::handleLoadMore()
{
    const EProductState &state = cubit->state();
    if (!state.hasMore()) {
        controller->loadNoData();
        co_return;
    }
    // The next page is worked out before the wait: with page 2 shown it asks for 3. The reference
    // taken above is not used afterwards; the check below fetches the state again.
    co_await cubit->loadProducts(state.page() + 1);
    if (cubit->state().hasMore())
        controller->loadComplete();
    else
        controller->loadNoData();
}

// Brings the page in line with the current state: first the store chip, then an error from an
// action, then the body. A message replaces the grid only for users who are not administrators or
// when there are no products, so a failed reload leaves the existing cards in place.
void EProductPage::Parts::onState()
{
    const EProductState &state = cubit->state();
    if (state.storeId != shownStore) {
        shownStore = state.storeId;
        // A store chosen without a name gets the general filter title, so the chip never shows an
        // empty label.
        storeChip->setText(state.storeId ? state.storeName.value_or(t("eproduct.store_filter.title"))
                                         : t("eproduct.store_filter.all_stores"));
        storeClear->setVisible(state.storeId.has_value());
    }
    if (state.actionError && !state.isActing)
        AppMessage::error(page, *state.actionError);
    QWidget *next = nullptr;
    if (!isAdministrator) {
        next = new ErrorView(t("eproduct.admin_only"));
    } else if (state.items().isEmpty()) {
        // Loading is checked before the error, so a retry shows the progress view and not the
        // earlier failure.
        if (state.isLoading()) {
            next = new LoadingWidget();
        } else if (state.error) {
            auto *box = new QWidget;
            auto *column = new QVBoxLayout(box);
            column->addStretch();
            auto *text = plainLabel(*state.error, box);
            text->setObjectName(QStringLiteral("eproductError"));
            text->setAlignment(Qt::AlignCenter);
            text->setWordWrap(true);
            column->addWidget(text);
            auto *retry = new QPushButton(t("common.retry"), box);
            retry->setObjectName(QStringLiteral("eproductRetry"));
            // The connection is tied to box, so it ends together with the message it belongs to.
            QObject::connect(retry, &QPushButton::clicked, box, [this] { (void)cubit->loadProducts(1); });
            column->addWidget(retry, 0, Qt::AlignHCenter);
            column->addStretch();
            next = box;
        } else {
            auto *empty = plainLabel(t("eproduct.no_products"));
            empty->setAlignment(Qt::AlignCenter);
            next = empty;
        }
    }
    if (message) {
        body->removeWidget(message);
        // Deletion waits for the event loop, because the retry button inside may be the one whose
        // click led here.
        message->deleteLater();
        message = nullptr;
    }
    if (next) {
        message = next;
        message->setObjectName(QStringLiteral("eproductMessage"));
        body->addWidget(message);
        body->setCurrentWidget(message);
        return;
    }
    body->setCurrentWidget(refresher);
    renderGrid();
}

// Builds one card of the given width. The wide form puts the picture above the text and serves
// grids of several columns; the other puts a 72-pixel picture beside it. The card is returned
// without a parent, and the caller must give it one.
QWidget *EProductPage::Parts::buildCard(const EProductItem &item, int width, bool wide)
{
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("eproductCard"));
    card->setProperty("productId", item.id);
    card->setStyleSheet(QStringLiteral("#eproductCard { background: white; border: 1px solid #E0E0E0; border-radius: 12px; }"));
    card->setFixedWidth(width);
    // The cast gives both branches the common type QBoxLayout, which the conditional expression
    // needs.
    auto *outer = wide ? static_cast<QBoxLayout *>(new QVBoxLayout(card)) : new QHBoxLayout(card);
    outer->setContentsMargins(wide ? 0 : 10, wide ? 0 : 10, wide ? 0 : 10, 10);
    // The thumbnail is preferred and the full image is used when there is none; with neither, the
    // placeholder is drawn.
    const QString url = item.thumbnailUrl.value_or(item.image.value_or(QString()));
    // Two pixels are left for the card's border, one on each side. At a card width of 300 the
    // picture is 298 wide and int(298 / 1.35) = 220 high.
    const int thumbWidth = wide ? width - 2 : 72;
    const int thumbHeight = wide ? int(thumbWidth / 1.35) : 72;
    QWidget *thumb = url.isEmpty() ? static_cast<QWidget *>(new NoImage(thumbHeight, 24, card))
                                   : new AppNetworkImage(url, thumbWidth, thumbHeight, ImageFit::cover, nullptr, nullptr, card);
    thumb->setFixedSize(thumbWidth, thumbHeight);
    outer->addWidget(thumb);
    auto *bodyColumn = new QVBoxLayout;
    bodyColumn->setContentsMargins(wide ? 10 : 0, 0, wide ? 10 : 0, 0);
    auto *titleRow = new QHBoxLayout;
    auto *name = plainLabel(item.name, card);
    name->setObjectName(QStringLiteral("eproductCardName"));
    name->setWordWrap(true);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    titleRow->addWidget(name, 1);
    auto *menuButton = new QToolButton(card);
    menuButton->setObjectName(QStringLiteral("eproductCardMenu"));
    menuButton->setText(QStringLiteral("⋮"));
    menuButton->setToolTip(t("eproduct.card.actions_tooltip"));
    menuButton->setPopupMode(QToolButton::InstantPopup);
    // Starting an action publishes a state that rebuilds the grid, so all menus are disabled until
    // it has finished.
    menuButton->setEnabled(!cubit->state().isActing);
    auto *menu = new QMenu(menuButton);
    menu->setObjectName(QStringLiteral("eproductCardActions"));
    for (EProductAction action : eproductActionsFor(item.ecommerceStatus)) {
        const EProductActionLook look = eproductActionLook(action);
        QAction *entry = menu->addAction(t(look.key));
        entry->setObjectName(QStringLiteral("eproductAction_") + QString::fromLatin1(look.name));
        // The item is captured as a copy, because the list it comes from may be replaced before
        // the entry is chosen.
        QObject::connect(entry, &QAction::triggered, page, [this, action, item] { runAction(action, item); });
    }
    // setMenu does not take ownership; the menu is deleted with the button that was given as its
    // parent.
    menuButton->setMenu(menu);
    titleRow->addWidget(menuButton, 0, Qt::AlignTop);
    bodyColumn->addLayout(titleRow);
    if (item.storeName) {
        auto *store = plainLabel(*item.storeName, card);
        store->setObjectName(QStringLiteral("eproductCardStore"));
        store->setWordWrap(true);
        bodyColumn->addWidget(store);
    }
    auto *pills = new QHBoxLayout;
    // Lower case makes the status fit both the translation keys and the colour table: "Active"
    // leads to "eproduct.card.product_status.active".
    const QString status = item.status.toLower();
    pills->addWidget(eproductPill(status.isEmpty() ? t("eproduct.card.unknown_status")
                                                   : t(eproductKey("eproduct.card.product_status", status)),
                                  eproductProductStatusColor(status), QStringLiteral("eproductCardStatus"), card));
    pills->addWidget(eproductPill(t(eproductKey("eproduct.card.ecommerce_status", toWire(item.ecommerceStatus))),
                                  eproductListingColor(item.ecommerceStatus), QStringLiteral("eproductCardListing"), card));
    pills->addStretch();
    bodyColumn->addLayout(pills);
    if (item.ecommerceSubmissionAt) {
        const QString date = fmt::shortDateTime(item.ecommerceSubmissionAt->toLocalTime());
        auto *submitted = plainLabel(t("eproduct.card.submitted", {{"date", date}}), card);
        submitted->setObjectName(QStringLiteral("eproductCardSubmitted"));
        submitted->setWordWrap(true);
        bodyColumn->addWidget(submitted);
    }
    if (item.ecommerceRejectionReason) {
        // Three lines at most, the last ending in an ellipsis; the whole reason is its tooltip.
        auto *reason = new ElidedLabel(t("eproduct.card.reason", {{"reason", *item.ecommerceRejectionReason}}), card);
        reason->setObjectName(QStringLiteral("eproductCardReason"));
        reason->setMaximumLines(3);
        reason->setStyleSheet(QStringLiteral("color: #D32F2F;"));
        bodyColumn->addWidget(reason);
    }
    outer->addLayout(bodyColumn, 1);
    card->adjustSize();
    return card;
}

// Builds all cards anew from the current state, measures them, places them and swaps them into the
// scroll area. Nothing of the former cards is reused; only the scroll position is carried over.
void EProductPage::Parts::renderGrid()
{
    const auto [columnCount, spacing] = gridFor(page->window()->width());
    columns = columnCount;
    const EProductState &state = cubit->state();
    const int width = std::max(200, scroll->viewport()->width());
    // The real width is stored, not the one raised to 200, because eventFilter compares it with
    // the real viewport width.
    renderedWidth = scroll->viewport()->width();
    // Takes the outer margins and the gaps between columns from the width and shares out the rest.
    // A viewport of 1200 with 4 columns and a margin of 24 gives (1200 - 48 - 36) / 4 = 279 per
    // card; no card gets narrower than 120.
    const int cardWidth = std::max(120, (width - 2 * spacing - kEProductCardGap * (columns - 1)) / columns);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("eproductGridContent"));
    QList<QWidget *> cards;
    QVector<int> heights;
    for (const EProductItem &item : state.items()) {
        QWidget *card = buildCard(item, cardWidth, columns > 1);
        card->setParent(content);
        cards.append(card);
        // Wrapped names take the lines they need at the card's own width.
        QLayout *layout = card->layout();
        // The card has not been shown yet, so its layout is made to settle before it is asked for
        // a height.
        layout->activate();
        heights.append(layout->hasHeightForWidth() ? layout->totalHeightForWidth(cardWidth) : card->sizeHint().height());
    }
    int contentHeight = 0;
    // Counts one gap more than there are columns plus one less than two full margins would need.
    // With cards of 279 that is 1116 + 60 = 1176, and the shift below centres it in 1200 with 12
    // on each side; gap and shift together make the margin of 24.
    const int inner = cardWidth * columns + kEProductCardGap * (columns + 1);
    QVector<QRect> rects = masonryLayout(heights, columns, inner, kEProductCardGap, &contentHeight);
    const int shift = std::max(0, (width - inner) / 2);
    for (qsizetype i = 0; i < cards.size(); ++i)
        cards[i]->setGeometry(rects[i].translated(shift, spacing - kEProductCardGap));
    // The same difference of margin and gap is added above and below, 12 each for a margin of 24.
    content->resize(width, contentHeight + 2 * (spacing - kEProductCardGap));
    // An action on a card rebuilds the grid of the same list; the moderator stays at that card.
    const QString firstId = state.items().isEmpty() ? QString() : state.items().first().id;
    // The list counts as the same when its first product is unchanged. An empty list never does,
    // so a list that follows it starts at its own position.
    const bool sameList = !firstId.isEmpty() && firstId == renderedFirstId;
    // Read before the content is replaced, because the swap can move the scroll bar.
    const int place = scroll->verticalScrollBar()->value();
    // A card's menu action may be what changed the state: its card goes once the event is over.
    replaceScrollContent(scroll, content);
    if (sameList)
        scroll->verticalScrollBar()->setValue(place);
    renderedFirstId = firstId;
    refresher->setHasMore(state.hasMore());
}

// Approving and reactivating go straight to the cubit; the other three first build a question and
// wait for its answer. The results are not looked at here, since the outcome comes back through
// onState.
void EProductPage::Parts::runAction(EProductAction action, const EProductItem &item)
{
    EProductCubit *holder = cubit.get();
    const QString id = item.id;
    switch (action) {
    case EProductAction::approve:
        (void)holder->approve(id);
        return;
    case EProductAction::reactivate:
        (void)holder->reactivate(id); // no ask: a product put back on sale can be taken off again
        return;
    case EProductAction::inactivate:
    case EProductAction::reject:
    case EProductAction::suspend:
        break;
    }
    // Taking a product off sale, or refusing it, asks through the one confirmation; a refusal
    // and a suspension need their reason, which the seller is sent.
    ConfirmRequest ask;
    ask.affects = {item.name};
    ask.destructive = true;
    if (action == EProductAction::inactivate) {
        ask.title = t("eproduct.dialog.inactivate_title");
        ask.message = t("eproduct.dialog.inactivate_body", {{"name", item.name}});
        // The message already names the product, so it is not listed a second time.
        ask.affects.clear();
        ask.confirmText = t("eproduct.dialog.inactivate_button");
    } else {
        const bool reject = action == EProductAction::reject;
        ask.title = t(reject ? "eproduct.dialog.reject_title" : "eproduct.dialog.suspend_title");
        // Only a rejection and a suspension reach this branch, and both pass the reason on to the
        // cubit.
        ask.reason = ConfirmRequest::Reason::required;
        ask.reasonLabel = t(reject ? "eproduct.dialog.reject_reason_label" : "eproduct.dialog.suspend_reason_label");
        ask.confirmText = t(reject ? "eproduct.dialog.reject_button" : "eproduct.dialog.suspend_button");
    }
    // The lambda captures nothing and takes all it needs as value parameters. Those are copied
    // into the coroutine and survive its waits, whereas captures would vanish with the lambda when
    // this method returns.
    auto run = [](QPointer<QWidget> anchor, QPointer<EProductCubit> guard, EProductAction what, QString productId,
                  ConfirmRequest request) -> Job<> {
        const ConfirmAnswer answer = co_await confirmAction(anchor, request);
        // The page may be closed while the question is open; the guard is then null and nothing is
        // sent.
        if (!answer.confirmed || !guard)
            co_return;
        if (what == EProductAction::inactivate)
            co_await guard->inactivate(productId);
        else if (what == EProductAction::reject)
            co_await guard->reject(productId, answer.reason);
        else
            co_await guard->suspend(productId, answer.reason);
    };
    (void)run(QPointer<QWidget>(page), QPointer<EProductCubit>(holder), action, id, std::move(ask));
}

} // namespace zv
