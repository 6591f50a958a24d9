/*
 * Builds the form that moves stock from one warehouse to another and sends it as a single
 * StockTransfer. The chosen ids, lines and load results live in page members; the render methods
 * rebuild the widgets from them, and the combo handlers write user choices back. Warehouses load
 * first, then the locations of the chosen source, and each source change loads locations again.
 * Lines enter through the product search sheet followed by the line editor. submit() checks the
 * form, hands the transfer to the cubit and marks the page as waiting, and onState() then reports
 * the outcome and closes the page on success.
 */
#include "feature/inventory/presentation/pages/stock_transfer_page.h"

#include "core/errors/error_message.h"
#include "core/routing/navigator.h"
#include "core/theme/app_theme.h"
#include "core/theme/color_scheme.h"
#include "feature/inventory/presentation/bloc/inventory_cubit.h"
#include "feature/inventory/presentation/widgets/product_search_sheet.h"
#include "feature/inventory/presentation/widgets/stock_transfer_item_editor.h"
#include "feature/warehouse/domain/repositories/warehouse_repository.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/arc_spinner.h"
#include "shared/widgets/custom_app_bar.h"
#include "shared/widgets/custom_buttons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/unsaved_input.h"
#include "shared/widgets/widget_rebuild.h"
#include "shared/widgets/font_size.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace zv {

namespace {

// Side by side from this width of the warehouse section, stacked below it.
constexpr int kStockTransferSideBySide = 600;

// Starts hidden, so a field without an error takes no room in its column. The colour is read from
// the theme once, when the label is made.
QLabel *stockTransferErrorLabel(const QString &name, QWidget *parent)
{
    auto *label = plainLabel(parent);
    label->setObjectName(name);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::current().scheme().error.name()));
    label->setVisible(false);
    return label;
}

// Visibility follows whether a message is present, not its text: nullopt clears and hides the
// label, which is how the combo handlers take an error away once the user picks something.
void stockTransferShowError(QLabel *label, const std::optional<QString> &message)
{
    label->setText(message.value_or(QString()));
    label->setVisible(message.has_value());
}

// The width policy sizes the combo from the 12-character minimum instead of its longest entry, so
// a long warehouse name cannot widen the form when the list is filled.
QComboBox *stockTransferCombo(const QString &name, QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setMinimumHeight(40);
    combo->setMinimumContentsLength(12);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return combo;
}

// The id the combo shows, empty when it shows none.
QString stockTransferShown(const QComboBox *combo)
{
    // The index is -1 when nothing is selected, and the callers turn the resulting empty string
    // back into nullopt or into a "Required" error.
    return combo->currentIndex() < 0 ? QString() : combo->currentData().toString();
}

// Shows `id` only when it is among the choices.
void stockTransferSelect(QComboBox *combo, const std::optional<QString> &id)
{
    // findData() gives -1 for an id that is not listed, the same index used for nullopt, so both
    // cases clear the selection and the placeholder appears. The member holding the id is not
    // touched here.
    combo->setCurrentIndex(id ? combo->findData(*id) : -1);
}

// Treats nullopt, an empty string and a string of spaces alike, so an id of "  " counts as not
// given.
bool stockTransferBlank(const std::optional<QString> &text)
{
    return !text || text->trimmed().isEmpty();
}

} // namespace

// Works on its own copy and keeps active locations only, ordered by code. The comparison is by
// text, not by number: codes B1, A2, A10 come out as A10, A2, B1. Locations with equal codes keep
// the order in which they arrived.
QList<WarehouseLocation> stockTransferSourceLocations(QList<WarehouseLocation> locations)
{
    locations.removeIf([](const WarehouseLocation &l) { return l.status != Status::active; });
    std::stable_sort(locations.begin(), locations.end(),
                     [](const WarehouseLocation &a, const WarehouseLocation &b) { return a.code < b.code; });
    return locations;
}

// The page's widgets and layout flags. The pointers do not own anything: each widget has a Qt
// parent inside the page and is deleted with it.
struct StockTransferPage::Parts {
    QWidget *warehouseLoading = nullptr;
    QFrame *warehouseError = nullptr;
    QLabel *warehouseErrorText = nullptr;
    QWidget *selectors = nullptr;
    QGridLayout *selectorGrid = nullptr;
    QWidget *sourceBox = nullptr;
    QWidget *destinationBox = nullptr;
    QLabel *arrow = nullptr;
    QComboBox *source = nullptr;
    QLabel *sourceError = nullptr;
    QComboBox *destination = nullptr;
    QLabel *destinationError = nullptr;
    QWidget *locationBox = nullptr;
    QComboBox *location = nullptr;
    ArcSpinner *locationSpinner = nullptr;
    QLabel *locationError = nullptr;
    QWidget *itemsHost = nullptr;
    QVBoxLayout *itemsColumn = nullptr;
    QPlainTextEdit *remarks = nullptr;
    PrimaryElevatedButton *submit = nullptr;
    bool sideBySide = true;
    // False until arrangeSelectors() has run once. Without it the first call could find sideBySide
    // already matching and return before the boxes were ever put in the grid.
    bool arranged = false;
    // Must be true around any code that clears, fills or selects in a combo. Otherwise the
    // currentIndexChanged handlers would take the refill for a user's choice and overwrite the
    // stored ids.
    bool filling = false; // the combos are refilled, not changed by the user
};

// Takes the starting values from args, builds all widgets, connects the handlers and only then
// starts loading. A stock row in args takes precedence over a bare source warehouse id, which is
// read only when there is no row.
StockTransferPage::StockTransferPage(std::shared_ptr<InventoryRepository> repository, StockFormServices services,
                                     StockTransferArgs args, QWidget *parent)
    : QWidget(parent), m_cubit(std::make_unique<InventoryCubit>(std::move(repository))),
      m_services(std::move(services)), m_row(std::move(args.inventoryItem)), m_d(std::make_unique<Parts>())
{
    // Leaving with unsaved edits asks first.
    guardUnsavedInput(this);
    setObjectName(QStringLiteral("stockTransferPage"));
    // A source handed in by the caller, through a row or an id, is locked: the combo shows it but
    // is disabled further down.
    m_sourceFixed = m_row.has_value() || !stockTransferBlank(args.sourceWarehouseId);
    if (m_row) {
        m_sourceWarehouseId = m_row->warehouseId;
        m_sourceLocationId = m_row->binLocation;
        // Blank names are not stored, so lineTitle() can fall through to the product id instead of
        // showing an empty title.
        if (m_row->productName && !m_row->productName->trimmed().isEmpty())
            m_names.insert(m_row->productId, m_row->productName->trimmed());
        if (m_row->variantSku && !m_row->variantSku->trimmed().isEmpty())
            m_skus.insert(m_row->productId, m_row->variantSku->trimmed());
        // A page opened from a row starts with one line for that product and variant at quantity
        // 1, which the user can edit or remove like any other line.
        m_items.append(StockTransferItem{m_row->productId, 1, m_row->variantId});
    } else if (!stockTransferBlank(args.sourceWarehouseId)) {
        m_sourceWarehouseId = args.sourceWarehouseId->trimmed();
    }

    const ColorScheme &scheme = AppTheme::current().scheme();
    auto *bar = new CustomAppBar(QStringLiteral("Stock Transfer"), this);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(scroll);
    auto *bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(16, 16, 16, 16);
    bodyColumn->setSpacing(12);

    // Warehouses: loading, failure, or the two selectors with the location under them.
    m_d->warehouseLoading = new QWidget(body);
    m_d->warehouseLoading->setObjectName(QStringLiteral("stockTransferWarehousesLoading"));
    auto *loadingRow = new QHBoxLayout(m_d->warehouseLoading);
    loadingRow->setContentsMargins(0, 8, 0, 8);
    loadingRow->addWidget(new ArcSpinner(18, 2, 270, 900, m_d->warehouseLoading));
    loadingRow->addWidget(plainLabel(QStringLiteral("Loading warehouses\u2026"), m_d->warehouseLoading), 1);

    m_d->warehouseError = new QFrame(body);
    m_d->warehouseError->setObjectName(QStringLiteral("stockTransferWarehouseError"));
    m_d->warehouseError->setStyleSheet(
        QStringLiteral("#stockTransferWarehouseError { background: %1; border-radius: 12px; } "
                       "#stockTransferWarehouseError QLabel { color: %2; }")
            .arg(scheme.errorContainer.name(), scheme.onErrorContainer.name()));
    auto *errorRow = new QHBoxLayout(m_d->warehouseError);
    errorRow->setContentsMargins(12, 10, 12, 10);
    errorRow->addWidget(plainLabel(QStringLiteral("\u24D8"), m_d->warehouseError));
    m_d->warehouseErrorText = plainLabel(m_d->warehouseError);
    m_d->warehouseErrorText->setObjectName(QStringLiteral("stockTransferWarehouseErrorText"));
    m_d->warehouseErrorText->setWordWrap(true);
    errorRow->addWidget(m_d->warehouseErrorText, 1);
    auto *retry = new QPushButton(QStringLiteral("Retry"), m_d->warehouseError);
    retry->setObjectName(QStringLiteral("stockTransferWarehouseRetry"));
    // Retry runs the whole warehouse load again. The chosen ids are kept in members, so
    // renderWarehouses() can select them again after a successful answer.
    connect(retry, &QPushButton::clicked, this, [this] { (void)loadWarehouses(); });
    errorRow->addWidget(retry);

    m_d->selectors = new QWidget(body);
    m_d->selectors->setObjectName(QStringLiteral("stockTransferSelectors"));
    auto *selectorsColumn = new QVBoxLayout(m_d->selectors);
    selectorsColumn->setContentsMargins(0, 0, 0, 0);
    selectorsColumn->setSpacing(8);
    // Builds caption, combo and error label as one box, so that arrangeSelectors() can move a
    // field as a unit. The combo and label come back through the reference parameters, and the
    // label is named after the combo: "stockTransferSource" gets "stockTransferSourceError".
    const auto fieldBox = [this](const QString &caption, QComboBox *&combo, QLabel *&error, const QString &name) {
        auto *box = new QWidget(m_d->selectors);
        auto *column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        column->addWidget(plainLabel(caption, box));
        combo = stockTransferCombo(name, box);
        column->addWidget(combo);
        error = stockTransferErrorLabel(name + QStringLiteral("Error"), box);
        column->addWidget(error);
        return box;
    };
    m_d->sourceBox = fieldBox(QStringLiteral("Source Warehouse"), m_d->source, m_d->sourceError,
                              QStringLiteral("stockTransferSource"));
    m_d->destinationBox = fieldBox(QStringLiteral("Destination Warehouse"), m_d->destination, m_d->destinationError,
                                   QStringLiteral("stockTransferDestination"));
    m_d->source->setPlaceholderText(QStringLiteral("Source Warehouse"));
    m_d->destination->setPlaceholderText(QStringLiteral("Destination Warehouse"));
    m_d->source->setEnabled(!m_sourceFixed);
    m_d->arrow = plainLabel(QStringLiteral("\u2192"), m_d->selectors);
    m_d->arrow->setObjectName(QStringLiteral("stockTransferArrow"));
    m_d->arrow->setAlignment(Qt::AlignCenter);
    QFont arrowFont = m_d->arrow->font();
    arrowFont.setPixelSize(22);
    m_d->arrow->setFont(arrowFont);
    // Stays empty here; arrangeSelectors() places the two boxes and the arrow according to the
    // page's width.
    m_d->selectorGrid = new QGridLayout;
    m_d->selectorGrid->setContentsMargins(0, 0, 0, 0);
    m_d->selectorGrid->setHorizontalSpacing(12);
    m_d->selectorGrid->setVerticalSpacing(8);
    selectorsColumn->addLayout(m_d->selectorGrid);

    m_d->locationBox = new QWidget(m_d->selectors);
    m_d->locationBox->setObjectName(QStringLiteral("stockTransferLocationBox"));
    auto *locationColumn = new QVBoxLayout(m_d->locationBox);
    locationColumn->setContentsMargins(0, 0, 0, 0);
    locationColumn->setSpacing(4);
    locationColumn->addWidget(plainLabel(QStringLiteral("Location"), m_d->locationBox));
    auto *locationRow = new QHBoxLayout;
    m_d->location = stockTransferCombo(QStringLiteral("stockTransferLocation"), m_d->locationBox);
    m_d->location->setPlaceholderText(QStringLiteral("Location"));
    locationRow->addWidget(m_d->location, 1);
    m_d->locationSpinner = new ArcSpinner(16, 2, 270, 900, m_d->locationBox);
    m_d->locationSpinner->setObjectName(QStringLiteral("stockTransferLocationSpinner"));
    m_d->locationSpinner->setFixedSize(20, 20);
    locationRow->addWidget(m_d->locationSpinner);
    locationColumn->addLayout(locationRow);
    m_d->locationError = stockTransferErrorLabel(QStringLiteral("stockTransferLocationError"), m_d->locationBox);
    locationColumn->addWidget(m_d->locationError);
    selectorsColumn->addWidget(m_d->locationBox);

    // Items.
    auto *itemsHeader = new QHBoxLayout;
    auto *itemsTitle = plainLabel(QStringLiteral("Items to Transfer"), body);
    QFont headerFont = itemsTitle->font();
    headerFont.setBold(true);
    headerFont = scaledFont(headerFont, 1.15);
    itemsTitle->setFont(headerFont);
    itemsHeader->addWidget(itemsTitle, 1);
    auto *add = new QPushButton(QStringLiteral("+ Add Item"), body);
    add->setObjectName(QStringLiteral("stockTransferAddItem"));
    add->setFlat(true);
    add->setCursor(Qt::PointingHandCursor);
    add->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(scheme.primary.name()));
    connect(add, &QPushButton::clicked, this, [this] { addItem(); });
    itemsHeader->addWidget(add);
    m_d->itemsHost = new QWidget(body);
    m_d->itemsColumn = new QVBoxLayout(m_d->itemsHost);
    m_d->itemsColumn->setContentsMargins(0, 0, 0, 0);
    m_d->itemsColumn->setSpacing(8);

    m_d->remarks = new QPlainTextEdit(body);
    m_d->remarks->setObjectName(QStringLiteral("stockTransferRemarks"));
    m_d->remarks->setPlaceholderText(QStringLiteral("Remarks"));
    // Tab moves on to the next control instead of typing a tab character into the remarks.
    m_d->remarks->setTabChangesFocus(true);
    // Room for three lines plus 20 pixels for frame and margins: a line spacing of 16 gives 16 * 3
    // + 20 = 68.
    m_d->remarks->setFixedHeight(m_d->remarks->fontMetrics().lineSpacing() * 3 + 20);
    m_d->submit = CustomButtons::primaryElevatedButton(AppTheme::current(), QStringLiteral("Create Transfer"),
                                                       [this] { submit(); }, false,
                                                       PrimaryElevatedButton::fullWidth, body);
    m_d->submit->setObjectName(QStringLiteral("stockTransferSubmit"));

    bodyColumn->addWidget(m_d->warehouseLoading);
    bodyColumn->addWidget(m_d->warehouseError);
    bodyColumn->addWidget(m_d->selectors);
    bodyColumn->addSpacing(4);
    bodyColumn->addLayout(itemsHeader);
    bodyColumn->addWidget(m_d->itemsHost);
    bodyColumn->addWidget(plainLabel(QStringLiteral("Remarks"), body));
    bodyColumn->addWidget(m_d->remarks);
    bodyColumn->addSpacing(4);
    bodyColumn->addWidget(m_d->submit);
    bodyColumn->addStretch(1);
    scroll->setWidget(body);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(bar);
    column->addWidget(scroll, 1);

    // A new source makes the old location meaningless, so the chosen location and the list are
    // both dropped and drawn empty before the new load starts. Otherwise a location of the former
    // warehouse could still be on offer, or be submitted, while the answer is pending.
    connect(m_d->source, &QComboBox::currentIndexChanged, this, [this](int) {
        if (m_d->filling)
            return;
        stockTransferShowError(m_d->sourceError, std::nullopt);
        const QString id = stockTransferShown(m_d->source);
        m_sourceWarehouseId = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
        m_sourceLocationId.reset();
        m_locations.clear();
        renderLocations();
        (void)loadLocations(id);
    });
    // Only the stored id changes. Whether it differs from the source is checked by validate() on
    // submit, so an earlier error simply disappears here.
    connect(m_d->destination, &QComboBox::currentIndexChanged, this, [this](int) {
        if (m_d->filling)
            return;
        stockTransferShowError(m_d->destinationError, std::nullopt);
        const QString id = stockTransferShown(m_d->destination);
        m_destinationWarehouseId = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
    });
    connect(m_d->location, &QComboBox::currentIndexChanged, this, [this](int) {
        if (m_d->filling)
            return;
        stockTransferShowError(m_d->locationError, std::nullopt);
        const QString id = stockTransferShown(m_d->location);
        m_sourceLocationId = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
    });
    connect(m_cubit.get(), &StateHolder::stateChanged, this, [this] { onState(); });

    // The boxes are not in any layout until this call, so it has to run once here and cannot wait
    // for a resize.
    arrangeSelectors();
    renderItems();
    (void)loadWarehouses();
}

// Closes the cubit in the destructor's body, while the page's members, the cubit among them, still
// exist.
StockTransferPage::~StockTransferPage()
{
    m_cubit->close();
}

ProductSearchSheet *StockTransferPage::searchSheet() const
{
    return m_sheet;
}

StockTransferItemEditor *StockTransferPage::itemEditor() const
{
    return m_editor;
}

// Runs from the constructor and from Retry. It shows the loading row, asks for the active
// warehouses, and ends in either the selectors or the error frame. Clearing the old error first
// matters, because renderWarehouses() shows the selectors only when there is none.
Job<> StockTransferPage::loadWarehouses()
{
    m_warehousesLoading = true;
    m_warehouseError.reset();
    renderWarehouses();
    const auto repository = m_services.warehouses;
    WarehouseListQuery query;
    query.page = 1;
    // One page of at most 200 warehouses is requested, and no further page follows.
    query.limit = 200;
    query.status = Status::active;
    try {
        // The answer goes into a local first, so m_warehouses is replaced only when the call
        // succeeds; an exception leaves the previous list as it was.
        QList<Warehouse> warehouses = co_await repository->getWarehouses(query);
        m_warehouses = std::move(warehouses);
        m_warehousesLoading = false;
        renderWarehouses();
    } catch (const std::exception &e) {
        m_warehouseError = errorMessage(e);
        m_warehousesLoading = false;
        renderWarehouses();
        co_return;
    }
    // Covers a source that was preset or chosen before a retry. With no source the empty string
    // makes loadLocations() return at once. A failed warehouse load has already left the coroutine
    // and never gets here.
    co_await loadLocations(m_sourceWarehouseId.value_or(QString()));
}

// The id is taken by value because the coroutine goes on after its caller has returned; a
// reference to the handler's local string would dangle after the first suspension. A blank id
// returns without touching the loading flag or the list.
Job<> StockTransferPage::loadLocations(QString warehouseId)
{
    if (warehouseId.trimmed().isEmpty())
        co_return;
    m_locationsLoading = true;
    renderLocations();
    const auto repository = m_services.warehouses;
    QList<WarehouseLocation> locations;
    bool failed = false;
    try {
        // An answer for a source that is no longer chosen is dropped.
        locations = stockTransferSourceLocations(co_await m_locationLoads.start(repository->getLocations(warehouseId)));
    } catch (const std::exception &) {
        failed = true;
    }
    m_locationsLoading = false;
    // A failure ends up like a warehouse without active locations: the list is empty and
    // renderLocations() hides the box. submit() then stops with its "Location is required" warning
    // unless a location id is already set.
    m_locations = failed ? QList<WarehouseLocation>{} : std::move(locations);
    // A row with a bin location keeps that bin as the source location when it is found in the list
    // by id. When it is not found, m_sourceLocationId stays as the constructor set it.
    if (m_row && m_row->binLocation) {
        for (const WarehouseLocation &l : m_locations)
            if (l.id == *m_row->binLocation)
                m_sourceLocationId = l.id;
    }
    renderLocations();
}

// Shows exactly one of three parts: the loading row while loading, else the error frame if there
// is an error, else the selectors. Then it refills both combos and puts the stored choices back.
void StockTransferPage::renderWarehouses()
{
    m_d->warehouseLoading->setVisible(m_warehousesLoading);
    m_d->warehouseError->setVisible(!m_warehousesLoading && m_warehouseError.has_value());
    m_d->warehouseErrorText->setText(m_warehouseError.value_or(QString()));
    m_d->selectors->setVisible(!m_warehousesLoading && !m_warehouseError);
    // clear() and setCurrentIndex() emit currentIndexChanged. Without the flag, clearing would
    // reset m_sourceWarehouseId and m_destinationWarehouseId before they are selected again below.
    m_d->filling = true;
    for (QComboBox *combo : {m_d->source, m_d->destination}) {
        combo->clear();
        for (const Warehouse &w : m_warehouses)
            if (w.status == Status::active)
                combo->addItem(w.name, w.id);
    }
    // A stored source that is not among the active warehouses leaves the combo empty, although
    // m_sourceWarehouseId keeps its value. validate() reads the combo, so it then reports
    // "Required".
    stockTransferSelect(m_d->source, m_sourceWarehouseId);
    stockTransferSelect(m_d->destination, m_destinationWarehouseId);
    m_d->filling = false;
    // Runs after filling is false again, because renderLocations() sets and clears the same flag
    // for its own combo.
    renderLocations();
}

// The location field appears only when the user has something to choose: not when the row already
// brings a bin, not without a source, and not when loading has ended with no locations. While
// loading it is shown with its spinner and a combo that is disabled as long as the list is empty.
void StockTransferPage::renderLocations()
{
    const bool rowBin = m_row && m_row->binLocation.has_value();
    const bool shown = !rowBin && !stockTransferBlank(m_sourceWarehouseId) && (m_locationsLoading || !m_locations.isEmpty());
    m_d->locationBox->setVisible(shown);
    m_d->locationSpinner->setVisible(m_locationsLoading);
    m_d->filling = true;
    m_d->location->clear();
    for (const WarehouseLocation &l : m_locations)
        m_d->location->addItem(l.name + QStringLiteral(" (") + l.code + QStringLiteral(")"), l.id);
    stockTransferSelect(m_d->location, m_sourceLocationId);
    m_d->filling = false;
    m_d->location->setEnabled(!m_locations.isEmpty());
    // An error on a hidden field is cleared, so it does not reappear when the field is shown for
    // another source.
    if (!shown)
        stockTransferShowError(m_d->locationError, std::nullopt);
}

// Switches the selectors between one row and a stack. It runs on each resize, so it returns early
// unless the mode really changes. With 32 pixels of margins, a page 632 wide leaves 600 and goes
// side by side, while 631 leaves 599 and is stacked.
void StockTransferPage::arrangeSelectors()
{
    // The form's width inside the page's margins.
    const bool sideBySide = width() - 32 >= kStockTransferSideBySide;
    if (m_d->arranged && sideBySide == m_d->sideBySide)
        return;
    m_d->arranged = true;
    m_d->sideBySide = sideBySide;
    QGridLayout *grid = m_d->selectorGrid;
    grid->removeWidget(m_d->sourceBox);
    grid->removeWidget(m_d->arrow);
    grid->removeWidget(m_d->destinationBox);
    // Column stretch belongs to the grid, not to its widgets, so it survives removeWidget().
    // Without the reset, column 2 would go on taking half the width in the stacked layout, where
    // it is empty.
    grid->setColumnStretch(0, 0);
    grid->setColumnStretch(2, 0);
    if (sideBySide) {
        grid->addWidget(m_d->sourceBox, 0, 0, Qt::AlignTop);
        grid->addWidget(m_d->arrow, 0, 1, Qt::AlignTop);
        grid->addWidget(m_d->destinationBox, 0, 2, Qt::AlignTop);
        grid->setColumnStretch(0, 1);
        grid->setColumnStretch(2, 1);
        // The top margin lowers the arrow past the caption, towards the height of the combos.
        m_d->arrow->setContentsMargins(0, 26, 0, 0);
        m_d->arrow->show();
    } else {
        grid->addWidget(m_d->sourceBox, 0, 0);
        grid->addWidget(m_d->destinationBox, 1, 0);
        grid->setColumnStretch(0, 1);
        m_d->arrow->hide();
    }
}

void StockTransferPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrangeSelectors();
}

// Looks in the names gathered by the page first, then at the row's own name, and falls back to the
// product id, so a line has a title even when no name is known.
QString StockTransferPage::lineTitle(const StockTransferItem &item) const
{
    if (const auto it = m_names.constFind(item.productId); it != m_names.cend())
        return *it;
    if (m_row && m_row->productId == item.productId && m_row->productName && !m_row->productName->trimmed().isEmpty())
        return m_row->productName->trimmed();
    return item.productId;
}

// Joins the known details with bullets. A line of 3 with SKU AB-1 for the row's own variant reads
// "Qty: 3 • SKU: AB-1 • Size: L"; with a typed variant V9 the last part is "Variant: V9". The
// row's variant without options adds nothing.
QString StockTransferPage::lineSubtitle(const StockTransferItem &item) const
{
    QStringList parts{QStringLiteral("Qty: ") + QString::number(item.quantity)};
    const QString sku = m_skus.value(item.productId);
    if (!sku.trimmed().isEmpty())
        parts << QStringLiteral("SKU: ") + sku;
    // The row's own variant reads by its options ("Size: L"), never by its internal id; a variant
    // typed in the editor reads as it was typed.
    const bool rowVariant = m_row && m_row->productId == item.productId && m_row->variantId
                            && item.productVariantId == m_row->variantId;
    if (rowVariant && m_row->variantOptions && !m_row->variantOptions->isEmpty()) {
        for (auto it = m_row->variantOptions->cbegin(); it != m_row->variantOptions->cend(); ++it)
            parts << it.key() + QStringLiteral(": ") + it.value();
    } else if (!rowVariant && item.productVariantId && !item.productVariantId->trimmed().isEmpty()) {
        parts << QStringLiteral("Variant: ") + *item.productVariantId;
    }
    return parts.join(QStringLiteral(" \u2022 "));
}

// Throws away all cards and builds them again from m_items. Every change to m_items must be
// followed by this call, because the buttons carry the positions they were built with.
void StockTransferPage::renderItems()
{
    clearLayout(m_d->itemsColumn);
    const ColorScheme &scheme = AppTheme::current().scheme();
    if (m_items.isEmpty()) {
        auto *empty = plainLabel(QStringLiteral("No items added"), m_d->itemsHost);
        empty->setObjectName(QStringLiteral("stockTransferNoItems"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setMinimumHeight(56);
        empty->setStyleSheet(QStringLiteral("#stockTransferNoItems { border: 1px solid %1; border-radius: 10px; color: %2; }")
                                 .arg(scheme.outlineVariant.name(), scheme.onSurfaceVariant.name()));
        m_d->itemsColumn->addWidget(empty);
        return;
    }
    for (int i = 0; i < m_items.size(); ++i) {
        const StockTransferItem &item = m_items[i];
        auto *card = new QFrame(m_d->itemsHost);
        card->setObjectName(QStringLiteral("stockTransferLine_%1").arg(i));
        // The rule names the card's own id, so the border and background do not spread to the
        // labels and buttons inside it.
        card->setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 12px; }")
                                .arg(card->objectName(), scheme.surfaceContainerLow.name(), scheme.outlineVariant.name()));
        auto *row = new QHBoxLayout(card);
        row->setContentsMargins(12, 8, 8, 8);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *title = plainLabel(card);
        title->setObjectName(QStringLiteral("stockTransferLineTitle"));
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        title->setText(lineTitle(item));
        title->setMinimumWidth(40);
        // With the width hint ignored, a long product name cannot push the card wider than the
        // form; the minimum of 40 keeps part of the title visible beside the buttons.
        title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        auto *subtitle = plainLabel(lineSubtitle(item), card);
        subtitle->setObjectName(QStringLiteral("stockTransferLineSubtitle"));
        subtitle->setWordWrap(true);
        subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.onSurfaceVariant.name()));
        texts->addWidget(title);
        texts->addWidget(subtitle);
        row->addLayout(texts, 1);
        auto *edit = new QToolButton(card);
        edit->setObjectName(QStringLiteral("stockTransferEdit_%1").arg(i));
        edit->setText(QStringLiteral("\u270E"));
        edit->setToolTip(QStringLiteral("Edit"));
        edit->setAutoRaise(true);
        // The index is captured by value and stays right because the cards are rebuilt whenever
        // the list changes.
        connect(edit, &QToolButton::clicked, this, [this, i] { editItem(i); });
        auto *remove = new QToolButton(card);
        remove->setObjectName(QStringLiteral("stockTransferDelete_%1").arg(i));
        remove->setText(QStringLiteral("\u2715"));
        remove->setToolTip(QStringLiteral("Delete"));
        remove->setAutoRaise(true);
        remove->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.error.name()));
        connect(remove, &QToolButton::clicked, this, [this, i] { removeItem(i); });
        row->addWidget(edit);
        row->addWidget(remove);
        m_d->itemsColumn->addWidget(card);
    }
}

// Opens the editor for an existing line, or for a new one when `line` is nullopt. While m_editor
// is set the call does nothing, so there is one editor at a time. The result comes back only
// through onSaved.
void StockTransferPage::openEditor(std::optional<StockTransferItem> line, const QString &productId,
                                   const QString &sku, const QString &name,
                                   std::function<void(const StockTransferItem &)> onSaved)
{
    if (m_editor)
        return;
    m_editor = new StockTransferItemEditor(std::move(line), productId, sku, name, std::move(onSaved), window());
    m_editor->open();
}

// Runs in three steps: the search sheet gives a product, a queued call opens the editor, and
// saving there writes the line. Nothing is stored before that last step, so backing out of the
// sheet or the editor leaves m_items unchanged.
void StockTransferPage::addItem()
{
    if (m_sheet || m_editor)
        return;
    // The callbacks below can run after the page has been deleted, so each one holds this guarded
    // pointer and checks it before touching a member.
    QPointer<StockTransferPage> self(this);
    m_sheet = new ProductSearchSheet(
        m_services.products,
        [self](const Product &product) {
            if (!self)
                return;
            // Picking a product that already has a line edits that line instead of adding a second
            // one. The line is copied here, so the editor does not depend on the list staying the
            // same.
            std::optional<StockTransferItem> found;
            for (const StockTransferItem &item : self->m_items)
                if (item.productId == product.id) {
                    found = item;
                    break;
                }
            // After the sheet has gone, so that the editor is the only dialog open.
            QMetaObject::invokeMethod(self, [self, product, found] {
                if (!self)
                    return;
                self->openEditor(found, product.id, product.sku, product.name, [self, product](const StockTransferItem &line) {
                    if (!self)
                        return;
                    // Searches again on saving rather than reusing a position found earlier, since
                    // the list may have changed meanwhile. With lines A and B, saving B replaces
                    // the second line, and saving C appends a third.
                    auto it = std::find_if(self->m_items.begin(), self->m_items.end(),
                                           [&product](const StockTransferItem &i) { return i.productId == product.id; });
                    if (it != self->m_items.end())
                        *it = line;
                    else
                        self->m_items.append(line);
                    // Must come before renderItems(), which reads the title and SKU of the new
                    // line from these maps.
                    self->m_names.insert(product.id, product.name);
                    self->m_skus.insert(product.id, product.sku);
                    self->renderItems();
                });
            }, Qt::QueuedConnection);
        },
        this);
    m_sheet->open();
}

// Opens the editor on a copy of the line. When no name is known the product id is passed in its
// place.
void StockTransferPage::editItem(int index)
{
    if (index < 0 || index >= m_items.size())
        return;
    const StockTransferItem line = m_items[index];
    QPointer<StockTransferPage> self(this);
    openEditor(line, line.productId, m_skus.value(line.productId), m_names.value(line.productId, line.productId),
               [self, index, productId = line.productId](const StockTransferItem &edited) {
                   // The line may have been removed while the editor was open.
                   if (!self || index >= self->m_items.size() || self->m_items[index].productId != productId)
                       return;
                   // Reached only when this position still holds the same product. With lines A,
                   // B, C and B being edited, removing B puts C at index 1; the ids differ and the
                   // edit is dropped instead of overwriting C.
                   self->m_items[index] = edited;
                   self->renderItems();
               });
}

void StockTransferPage::removeItem(int index)
{
    if (index < 0 || index >= m_items.size())
        return;
    m_items.removeAt(index);
    renderItems();
}

// Checks all fields before returning, so every missing choice is marked at once, and sets each
// label even without an error, which clears old messages. Items and the stored location id are not
// checked here but in submit().
bool StockTransferPage::validate()
{
    // While the selectors are not shown no warehouse can be told apart: nothing is sent.
    if (m_warehousesLoading || m_warehouseError)
        return false;
    const QString source = stockTransferShown(m_d->source);
    const QString destination = stockTransferShown(m_d->destination);
    std::optional<QString> sourceError, destinationError, locationError;
    if (source.isEmpty())
        sourceError = QStringLiteral("Required");
    if (destination.isEmpty())
        destinationError = QStringLiteral("Required");
    else if (destination == m_sourceWarehouseId.value_or(QString()))
        destinationError = QStringLiteral("Must be different");
    // Asks for a choice only when the field is on screen and has entries. While locations are
    // still loading the list is empty, so no error is set here and the check in submit() stops the
    // transfer.
    if (m_d->locationBox->isVisible() && !m_locations.isEmpty() && stockTransferShown(m_d->location).isEmpty())
        locationError = QStringLiteral("Required");
    stockTransferShowError(m_d->sourceError, sourceError);
    stockTransferShowError(m_d->destinationError, destinationError);
    stockTransferShowError(m_d->locationError, locationError);
    return !sourceError && !destinationError && !locationError;
}

// The order of checks decides what the user sees: field errors first, then a warning for missing
// items, then one for a missing location. A second click during a submission is ignored.
void StockTransferPage::submit()
{
    if (m_waiting || m_cubit->state().isSubmitting)
        return;
    if (!validate())
        return;
    if (m_items.isEmpty()) {
        AppMessage::warning(this, QStringLiteral("Add at least one item"));
        return;
    }
    // This check also guards the dereference of m_sourceLocationId below. It catches the cases
    // validate() lets through, such as a source without any active location.
    if (stockTransferBlank(m_sourceLocationId)) {
        AppMessage::warning(this, QStringLiteral("Location is required"));
        return;
    }
    StockTransfer transfer;
    transfer.sourceWarehouseId = m_sourceWarehouseId.value_or(QString());
    transfer.destinationWarehouseId = m_destinationWarehouseId.value_or(QString());
    transfer.locationId = *m_sourceLocationId;
    transfer.items = m_items;
    const QString remarks = m_d->remarks->toPlainText().trimmed();
    // Blank remarks leave the field unset instead of sending an empty string.
    if (!remarks.isEmpty())
        transfer.remarks = remarks;
    // Set before the cubit is called, because onState() ignores states while it is false, and an
    // outcome emitted during the call would be lost.
    m_waiting = true;
    m_d->submit->setLoading(true);
    (void)m_cubit->submitTransfer(std::move(transfer));
}

// Runs for each state the cubit announces, but acts only on the first one after submit() that is
// no longer submitting. Clearing m_waiting makes sure one submission is reported once and lets the
// user try again after an error.
void StockTransferPage::onState()
{
    const InventoryState &state = m_cubit->state();
    if (!m_waiting || state.isSubmitting)
        return;
    // The submission that was waited for has ended: this state carries its outcome.
    m_waiting = false;
    m_d->submit->setLoading(false);
    if (state.submitSuccess && !state.submitSuccess->trimmed().isEmpty()) {
        AppMessage::success(this, *state.submitSuccess);
        // A slot connected to transferred() may delete the page, so the pointer is checked before
        // `this` is used again.
        QPointer<StockTransferPage> self(this);
        Q_EMIT transferred();
        if (!self)
            return;
        // The page pops itself with true, which tells the opener that a transfer was made. Without
        // a navigator around it, the page stays open and the signal is the only notice.
        if (Navigator *navigator = Navigator::holding(this))
            navigator->pop(QVariant(true));
        return;
    }
    // After a failure the form keeps its entries, and the button is already usable again for
    // another attempt.
    if (state.submitError && !state.submitError->trimmed().isEmpty())
        AppMessage::error(this, *state.submitError);
}

} // namespace zv
