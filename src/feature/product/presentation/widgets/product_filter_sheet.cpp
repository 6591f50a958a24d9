/*
 * Lets the user choose a sort order, categories, a status and a price range, and turns that choice
 * into a product list query. openProductFilterSheet puts a ProductFilterPanel in a dialog on
 * desktop and in a bottom sheet elsewhere. The panel gathers edits in m_choice: sync() redraws the
 * sort rows, status chips and price label from it, and renderCategories() rebuilds the category
 * chips. The choice leaves the panel only when Apply emits it, and the host is closed before
 * onApply runs. productFilterQuery is a separate step for the caller.
 */
#include "feature/product/presentation/widgets/product_filter_sheet.h"

#include "core/enums/product_status.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "feature/category/presentation/bloc/category_bloc.h"
#include "feature/product/presentation/widgets/product_card_format.h"
#include "shared/widgets/bottom_sheet.h"
#include "shared/widgets/custom_upload_widget.h"
#include "shared/widgets/loading_error.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/widget_rebuild.h"
#include "shared/widgets/font_size.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace zv {

namespace {

// Both thumbs snap to multiples of this.
constexpr double kFilterPriceStep = 100;
// Space at each end of the track; it has to stay above the thumb radius of 9, or a thumb at either
// end would be cut off.
constexpr int kFilterSliderInset = 12;
constexpr int kFilterCategoryMorePage = 100;

QLabel *filterSectionLabel(const char *key, QWidget *parent)
{
    auto *label = plainLabel(t(key), parent);
    QFont font = label->font();
    font.setBold(true);
    font = scaledFont(font, 0.9);
    label->setFont(font);
    return label;
}

QFrame *filterDivider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::current().scheme().outlineVariant.name()));
    return line;
}

// A checkable button toggles itself on a click, so a chip that must follow m_choice has to be set
// again afterwards, as sync() does for the status chips.
QPushButton *filterChip(const QString &text, const QString &name, const QString &checkedBackground,
                        const QString &checkedText, QWidget *parent)
{
    auto *chip = new QPushButton(text, parent);
    chip->setObjectName(name);
    chip->setCheckable(true);
    chip->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid #BDBDBD; border-radius: 14px; padding: 4px 12px; }"
                                       "QPushButton:checked { background: %1; color: %2; border-color: %1; }")
                            .arg(checkedBackground, checkedText));
    return chip;
}

} // namespace

// Each pair holds the translation key first and the sort value that goes into the query second.
const QList<std::pair<QString, QString>> &productSortOptions()
{
    static const QList<std::pair<QString, QString>> options{
        {QStringLiteral("product.sort.newest"), QStringLiteral("newest")},
        {QStringLiteral("product.sort.oldest"), QStringLiteral("oldest")},
        {QStringLiteral("product.sort.price_asc"), QStringLiteral("price_asc")},
        {QStringLiteral("product.sort.price_desc"), QStringLiteral("price_desc")},
        {QStringLiteral("product.sort.sold_desc"), QStringLiteral("sold_desc")},
        {QStringLiteral("product.sort.name_asc"), QStringLiteral("name_asc")},
        {QStringLiteral("product.sort.name_desc"), QStringLiteral("name_desc")},
    };
    return options;
}

// Each name serves as the chip's object name suffix, as the end of its translation key and as the
// tab that productFilterQuery turns into a status, so a new one has to work in all three.
const QStringList &productFilterStatusTabs()
{
    static const QStringList tabs{QStringLiteral("active"), QStringLiteral("inactive"), QStringLiteral("archived"),
                                  QStringLiteral("outOfStock")};
    return tabs;
}

QString productSortLabel(const QString &sort)
{
    for (const auto &[key, value] : productSortOptions())
        if (value == sort)
            return t(key);
    // A sort value that is not among the options is looked up as a translation key itself.
    return t(sort);
}

// Starts from an empty query and carries over only the limit, search and store of the active one,
// so earlier filters that are not in the choice are dropped. The page goes back to 1 because an
// old page number means nothing in a different result.
ProductListQuery productFilterQuery(const std::optional<ProductListQuery> &active, const ProductFilterChoice &choice)
{
    const ProductListQuery base = active.value_or(ProductListQuery{});
    ProductListQuery query;
    query.page = 1;
    query.limit = base.limit;
    query.search = base.search;
    query.storeId = base.storeId;
    if (!choice.categoryIds.isEmpty())
        query.categoryIds = choice.categoryIds.join(QLatin1Char(','));
    // A tab that matches no status leaves the query without one.
    if (const std::optional<ProductStatus> status = productStatusFromTabKey(choice.tab))
        query.status = toWire(*status);
    // A thumb at its end of the track means no limit on that side, so products priced above the
    // ceiling are still found when the upper thumb is at the far right.
    if (choice.lowerPrice > ProductFilterChoice::priceFloor)
        query.minPrice = choice.lowerPrice;
    if (choice.upperPrice < ProductFilterChoice::priceCeiling)
        query.maxPrice = choice.upperPrice;
    query.sort = choice.sort;
    return query;
}

QString productPriceRangeText(double lower, double upper)
{
    // The casts cut off fractions, which loses nothing for the slider's values, as those are
    // snapped to whole steps.
    return QStringLiteral("$") + QString::number(qint64(lower)) + QStringLiteral(" – $") + QString::number(qint64(upper));
}

PriceRangeSlider::PriceRangeSlider(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("productFilterPriceSlider"));
    setMinimumHeight(36);
    setCursor(Qt::PointingHandCursor);
}

QSize PriceRangeSlider::sizeHint() const
{
    return QSize(240, 36);
}

// Snaps and limits both values, then redraws and reports them: 149 becomes 100 and 150 becomes
// 200. The upper value is limited from below by the snapped lower one, so the range cannot turn
// around: 300 and 50 become 300 and 300.
void PriceRangeSlider::setValues(double lower, double upper)
{
    lower = std::clamp(std::round(lower / kFilterPriceStep) * kFilterPriceStep, ProductFilterChoice::priceFloor,
                       ProductFilterChoice::priceCeiling);
    upper = std::clamp(std::round(upper / kFilterPriceStep) * kFilterPriceStep, lower, ProductFilterChoice::priceCeiling);
    // Without a change nothing is emitted, so the many small moves of a drag within one step cause
    // no signals or repaints.
    if (lower == m_lower && upper == m_upper)
        return;
    m_lower = lower;
    m_upper = upper;
    update();
    Q_EMIT valuesChanged(m_lower, m_upper);
}

// Takes 0 as the left end of the track. In a widget 224 wide the span is 200, so half the ceiling
// lies at 12 + 100 = 112.
qreal PriceRangeSlider::xOf(double value) const
{
    const qreal span = std::max(1, width() - 2 * kFilterSliderInset);
    return kFilterSliderInset + span * value / ProductFilterChoice::priceCeiling;
}

// The reverse of xOf, snapped to a step; positions beyond the track give the floor or the ceiling.
double PriceRangeSlider::valueAt(qreal x) const
{
    // At least 1, so that a widget narrower than its two insets does not divide by 0 below.
    const qreal span = std::max(1, width() - 2 * kFilterSliderInset);
    const double raw = (x - kFilterSliderInset) / span * ProductFilterChoice::priceCeiling;
    return std::clamp(std::round(raw / kFilterPriceStep) * kFilterPriceStep, ProductFilterChoice::priceFloor,
                      ProductFilterChoice::priceCeiling);
}

void PriceRangeSlider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme &scheme = AppTheme::current().scheme();
    const qreal y = height() / 2.0;
    // Drawn from back to front: the whole track, the chosen part over it, then the thumbs on top.
    painter.setPen(QPen(scheme.outlineVariant, 4, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(kFilterSliderInset, y), QPointF(width() - kFilterSliderInset, y));
    painter.setPen(QPen(scheme.primary, 4, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(xOf(m_lower), y), QPointF(xOf(m_upper), y));
    painter.setPen(Qt::NoPen);
    painter.setBrush(scheme.primary);
    painter.drawEllipse(QPointF(xOf(m_lower), y), 9, 9);
    painter.drawEllipse(QPointF(xOf(m_upper), y), 9, 9);
}

// Takes hold of the nearer thumb and treats the press as a first move, so the thumb jumps to the
// pointer at once. A press exactly midway between two separate thumbs takes the upper one.
void PriceRangeSlider::mousePressEvent(QMouseEvent *event)
{
    const qreal x = event->position().x();
    const qreal toLower = std::abs(x - xOf(m_lower));
    const qreal toUpper = std::abs(x - xOf(m_upper));
    // Thumbs on one spot: the side of the press decides, so both can still move apart.
    if (toLower == toUpper)
        m_dragging = x < xOf(m_lower) ? 0 : 1;
    else
        m_dragging = toLower < toUpper ? 0 : 1;
    mouseMoveEvent(event);
}

// m_dragging is 0 for the lower thumb, 1 for the upper and negative when none is held. A thumb
// dragged past the other stops at it; they do not change roles.
void PriceRangeSlider::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging < 0)
        return;
    const double value = valueAt(event->position().x());
    if (m_dragging == 0)
        setValues(std::min(value, m_upper), m_upper);
    else
        setValues(m_lower, std::max(value, m_lower));
}

void PriceRangeSlider::mouseReleaseEvent(QMouseEvent *)
{
    m_dragging = -1;
}

ProductFilterPanel::ProductFilterPanel(ProductFilterChoice initial, CategoryBloc *categories, bool inDialog,
                                       QWidget *parent)
    : QWidget(parent), m_choice(std::move(initial)), m_categories(categories)
{
    setObjectName(QStringLiteral("productFilterPanel"));
    setProperty("inDialog", inDialog);
    const ColorScheme &scheme = AppTheme::current().scheme();
    // Each opening starts from the full price range.
    m_choice.lowerPrice = ProductFilterChoice::priceFloor;
    m_choice.upperPrice = ProductFilterChoice::priceCeiling;

    auto *title = plainLabel(t("product.filters.title"), this);
    title->setFont(AppTheme::current().font(TextRole::titleLarge));
    auto *clear = new QPushButton(t("common.clear_all"), this);
    clear->setObjectName(QStringLiteral("productFilterClearAll"));
    clear->setProperty("variant", QStringLiteral("text"));
    connect(clear, &QPushButton::clicked, this, &ProductFilterPanel::clearAll);
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("productFilterClose"));
    close->setAutoRaise(true);
    close->setIcon(SvgIcon::icon(QStringLiteral("close"), scheme.onSurface, 20));
    connect(close, &QToolButton::clicked, this, &ProductFilterPanel::closeRequested);
    auto *header = new QHBoxLayout;
    header->addWidget(title, 1);
    header->addWidget(clear);
    header->addWidget(close);

    // Made without a parent, since setWidget further down gives it to the scroll area.
    auto *sections = new QWidget;
    auto *column = new QVBoxLayout(sections);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(8);
    column->addWidget(filterSectionLabel("product.filters.sort_by", sections));
    for (const auto &[key, value] : productSortOptions()) {
        auto *row = new QPushButton(t(key), sections);
        row->setObjectName(QStringLiteral("productFilterSort_") + value);
        row->setCheckable(true);
        row->setFlat(true);
        row->setStyleSheet(QStringLiteral("QPushButton { text-align: left; border: none; padding: 6px 4px; }"
                                          "QPushButton:checked { color: %1; font-weight: 600; }")
                               .arg(scheme.primary.name()));
        const QString sortValue = value;
        // A click on the row already chosen would uncheck it; sync() checks it again, so a sort
        // order stays marked.
        connect(row, &QPushButton::clicked, this, [this, sortValue] {
            m_choice.sort = sortValue;
            sync();
        });
        m_sortRows.append({value, row});
        column->addWidget(row);
    }
    column->addWidget(filterDivider(sections));
    column->addWidget(filterSectionLabel("product.filters.category", sections));
    m_categoryScroll = new QScrollArea(sections);
    m_categoryScroll->setObjectName(QStringLiteral("productFilterCategories"));
    m_categoryScroll->setFrameShape(QFrame::NoFrame);
    m_categoryScroll->setWidgetResizable(true);
    m_categoryScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_categoryScroll->setFixedHeight(56);
    // Asks for more categories within 160 pixels of the right end: with a maximum of 1000, from
    // 840 on. A maximum of 0 means there is nothing to scroll, so no page is asked for.
    connect(m_categoryScroll->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        QScrollBar *bar = m_categoryScroll->horizontalScrollBar();
        if (bar->maximum() > 0 && value >= bar->maximum() - 160)
            loadMoreCategories();
    });
    column->addWidget(m_categoryScroll);
    column->addWidget(filterDivider(sections));
    column->addWidget(filterSectionLabel("product.filters.status", sections));
    auto *statuses = new QHBoxLayout;
    for (const QString &tab : productFilterStatusTabs()) {
        QPushButton *chip = filterChip(t(productCardStatusKeyFor(tab)), QStringLiteral("productFilterStatus_") + tab,
                                       scheme.primary.name(), scheme.onPrimary.name(), sections);
        // Picking a status replaces the one before; clicking the same one again keeps it, because
        // sync() restores the check.
        connect(chip, &QPushButton::clicked, this, [this, tab] {
            m_choice.tab = tab;
            sync();
        });
        m_statusChips.append({tab, chip});
        statuses->addWidget(chip);
    }
    statuses->addStretch();
    column->addLayout(statuses);
    column->addWidget(filterDivider(sections));
    auto *priceHeader = new QHBoxLayout;
    priceHeader->addWidget(filterSectionLabel("product.filters.price_range", sections), 1);
    m_priceLabel = plainLabel(sections);
    m_priceLabel->setObjectName(QStringLiteral("productFilterPriceLabel"));
    priceHeader->addWidget(m_priceLabel);
    column->addLayout(priceHeader);
    m_slider = new PriceRangeSlider(sections);
    // Runs for a drag and for setValues alike, and keeps the choice and the price label in step
    // with the thumbs.
    connect(m_slider, &PriceRangeSlider::valuesChanged, this, [this](double lower, double upper) {
        m_choice.lowerPrice = lower;
        m_choice.upperPrice = upper;
        sync();
    });
    column->addWidget(m_slider);
    column->addStretch();

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(sections);

    auto *apply = new QPushButton(t("product.filters.apply"), this);
    apply->setObjectName(QStringLiteral("productFilterApply"));
    apply->setProperty("variant", QStringLiteral("filled"));
    apply->setFixedHeight(44);
    connect(apply, &QPushButton::clicked, this, [this] { Q_EMIT applied(m_choice); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 12, 20, 16);
    layout->addLayout(header);
    layout->addWidget(filterDivider(this));
    layout->addWidget(scroll, 1);
    layout->addWidget(apply);

    // Without a category source the panel still works and shows the empty view in place of the
    // chips.
    if (m_categories)
        connect(m_categories, &StateHolder::stateChanged, this, &ProductFilterPanel::renderCategories);
    renderCategories();
    sync();
}

// Resets the choice in the panel only; the list keeps its filters until Apply is pressed.
void ProductFilterPanel::clearAll()
{
    m_choice = ProductFilterChoice{};
    // This emits nothing when the thumbs already stand at these values, so sync() is called below
    // in either case. The category chips are outside sync() and need their own rebuild.
    m_slider->setValues(m_choice.lowerPrice, m_choice.upperPrice);
    sync();
    renderCategories();
}

// Asks for the next page unless the last one has been reached or a fetch is under way. The scroll
// handler can call this many times near the end, and these tests keep it from asking again for
// each movement.
void ProductFilterPanel::loadMoreCategories()
{
    if (!m_categories)
        return;
    const CategoryState &state = m_categories->state();
    if (state.hasReachedMax() || state.isFetchingMore() || state.status == CategoryStatus::loading)
        return;
    // Raised only once the tests above have passed, so calls that are turned away do not skip a
    // page.
    ++m_categoryPage;
    CategoryListQuery query;
    query.page = m_categoryPage;
    query.limit = kFilterCategoryMorePage;
    // The result comes back through stateChanged, which runs renderCategories().
    m_categories->add(FetchCategories{query, false});
}

// Sets the widgets from m_choice and never the other way round. setChecked does not emit clicked,
// so the handlers that call sync() are not started again from here.
void ProductFilterPanel::sync()
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    for (const auto &[value, row] : std::as_const(m_sortRows)) {
        const bool on = m_choice.sort == value;
        row->setChecked(on);
        row->setIcon(SvgIcon::icon(on ? QStringLiteral("radio_button_checked") : QStringLiteral("radio_button_unchecked"),
                                   on ? scheme.primary : scheme.onSurfaceVariant, 20));
        row->setProperty("radioOn", on);
    }
    for (const auto &[tab, chip] : std::as_const(m_statusChips)) {
        const bool on = m_choice.tab == tab;
        chip->setChecked(on);
        // The empty icon takes the check mark off a chip that is no longer chosen.
        chip->setIcon(on ? SvgIcon::icon(QStringLiteral("check"), scheme.onPrimary, 16) : QIcon());
    }
    m_priceLabel->setText(productPriceRangeText(m_choice.lowerPrice, m_choice.upperPrice));
}

// Builds a new row of chips at each category state change and marks the chosen ones from m_choice,
// so the selection outlives the chips that are thrown away.
void ProductFilterPanel::renderCategories()
{
    // Read before the old row is replaced, so the offset can be put back at the end.
    const int scrolled = m_categoryScroll->horizontalScrollBar()->value();
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("productFilterCategoryRow"));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 4, 0, 4);
    const CategoryState state = m_categories ? m_categories->state() : CategoryState{};
    const ColorScheme &scheme = AppTheme::current().scheme();
    // The loading view is only for a list with nothing in it yet; while a further page loads, the
    // chips already there stay in view.
    if (state.categories().isEmpty() && state.status == CategoryStatus::loading) {
        line->addWidget(new LoadingWidget(std::nullopt, row), 1);
    } else if (!state.categories().isEmpty()) {
        for (const CategoryModel &category : state.categories()) {
            QPushButton *chip = filterChip(category.name, QStringLiteral("productFilterCategory_") + category.id,
                                           scheme.primaryContainer.name(), scheme.onPrimaryContainer.name(), row);
            chip->setChecked(m_choice.categoryIds.contains(category.id));
            const QString id = category.id;
            connect(chip, &QPushButton::clicked, this, [this, id](bool on) {
                // Removed first in both cases, so an id is in the list once at most. The chip has
                // already toggled itself, so no sync() is needed.
                m_choice.categoryIds.removeAll(id);
                if (on)
                    m_choice.categoryIds.append(id);
            });
            line->addWidget(chip);
        }
        line->addStretch();
    } else {
        line->addWidget(new EmptyView(t("category.list.empty"), row), 1);
    }
    replaceScrollContent(m_categoryScroll, row);
    m_categoryScroll->horizontalScrollBar()->setValue(scrolled);
}

// Returns as soon as the panel is open and reports through onApply only; closing it without Apply
// calls nothing. A null anchor opens nothing.
void openProductFilterSheet(QWidget *anchor, ProductFilterChoice initial, CategoryBloc *categories,
                            std::function<void(ProductFilterChoice)> onApply)
{
    if (!anchor)
        return;
    const bool inDialog = isDesktopContext(anchor);
    QDialog *host = nullptr;
    QVBoxLayout *column = nullptr;
    if (inDialog) {
        host = new QDialog(anchor->window());
        host->setObjectName(QStringLiteral("productFilterDialog"));
        host->setModal(true);
        const QSize window = anchor->window()->size();
        // Leaves at least 48 pixels of the window free in each direction: a window of 1000 by 700
        // gives a dialog of 560 by 652.
        host->resize(std::min(560, window.width() - 48), std::min(780, window.height() - 48));
        column = new QVBoxLayout(host);
        column->setContentsMargins(0, 0, 0, 0);
    } else {
        auto *sheet = new BottomSheet(anchor, true, 720);
        sheet->setObjectName(QStringLiteral("productFilterSheet"));
        host = sheet;
        column = sheet->column();
    }
    // The host deletes itself once closed, so the handlers below reach it through a guarded
    // pointer.
    host->setAttribute(Qt::WA_DeleteOnClose);
    auto *panel = new ProductFilterPanel(std::move(initial), categories, inDialog, host);
    // Only the bottom sheet needs a minimum height, as the dialog was given its size above: a
    // window 600 high gives 560, and one of 680 or more gives 640.
    if (!inDialog)
        panel->setMinimumHeight(std::min(640, anchor->window()->height() - 40));
    column->addWidget(panel);
    QPointer<QDialog> guard(host);
    QObject::connect(panel, &ProductFilterPanel::closeRequested, host, [guard] {
        if (guard)
            guard->reject();
    });
    QObject::connect(panel, &ProductFilterPanel::applied, host, [guard, onApply](const ProductFilterChoice &choice) {
        // Copied first: the argument refers to the panel's own m_choice, and the panel belongs to
        // the host that is about to close.
        const ProductFilterChoice chosen = choice;
        // A bottom sheet is closed through its own finish(), a plain dialog through accept(). A
        // host that is already gone passes both branches.
        if (auto *sheet = qobject_cast<BottomSheet *>(guard.data()))
            sheet->finish();
        else if (guard)
            guard->accept();
        // Called after the host has been told to close, with the copy, so it does not depend on
        // the panel still being there.
        if (onApply)
            onApply(chosen);
    });
    host->open();
}

} // namespace zv
