/*
 * Builds the shell a report tab sits in: filter rows on top, then a summary strip, a stack with
 * one page each for loading, error, empty and results, and bars at the bottom. The tab adds its
 * filters and results first, then switches pages through the show functions as its state changes.
 * Height flows the other way: each resize, and the first showing of results, measures the table
 * and caps or folds the filter panels so that the table keeps its minimum rows. Panels, strip and
 * stack share one column, whose order the insert positions maintain.
 */
#include "feature/reports/presentation/widgets/report_tab_frame.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "feature/reports/data/services/report_export_location_service.h"
#include "feature/reports/presentation/pages/reports_page.h"
#include "feature/reports/presentation/widgets/report_widgets.h"
#include "shared/widgets/font_size.h"
#include "shared/widgets/loading_error.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/widget_rebuild.h"
#include "core/utils/display_format.h"
#include "core/utils/store_clock.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QResizeEvent>
#include <QTableView>
#include <QHeaderView>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace zv {

namespace {

// Works on a copy of the widget's palette, so only the text colour changes. The theme is read at
// the call, so a label keeps that colour until the palette is set again.
QPalette reportMutedPalette(QWidget *widget)
{
    QPalette muted = widget->palette();
    muted.setColor(QPalette::WindowText, AppTheme::current().scheme().onSurfaceVariant);
    return muted;
}

// The open filters at their full height while the tab has the room; shorter, they scroll
// rather than being squeezed, so that no field is cut. A window sized by the desk does not
// grow to the tab's minimum: its layout squeezes whatever it holds.
class FilterBodyScroll final : public QScrollArea {
public:
    // Shortest open panel: about one labelled field.
    static constexpr int floor = 80;

    FilterBodyScroll(QWidget *body, QWidget *parent) : QScrollArea(parent)
    {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Maximum makes the size hint the upper limit: the area may shrink towards its minimum
        // hint, but never takes spare height.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
        // The area takes ownership of the body here. This call also turns on the body's background
        // fill, so the fill has to be switched off afterwards, not before.
        setWidget(body);
        viewport()->setAutoFillBackground(false);
        body->setAutoFillBackground(false);
        body->installEventFilter(this);
    }
    QSize sizeHint() const override
    {
        // The body's own height, cut at the cap: a body of 260 under a cap of 150 asks for 150,
        // under a cap of 400 it asks for 260.
        return {QScrollArea::sizeHint().width(), std::min(cap, widget()->sizeHint().height())};
    }
    QSize minimumSizeHint() const override
    {
        // Normally the floor, but never more than the size hint: a body only 50 high gives 50
        // rather than 80, so the minimum cannot exceed the maximum.
        return {QScrollArea::minimumSizeHint().width(), std::min({floor, cap, widget()->sizeHint().height()})};
    }
    // An unchanged cap returns early. The frame sets caps on every resize, and asking for a new
    // layout each time would cause needless layout passes.
    void setCap(int height)
    {
        if (height == cap)
            return;
        cap = height;
        updateGeometry();
    }
    // No limit until the frame has measured its table; a tab without a table never sets a cap and
    // shows its fields in full.
    int cap = QWIDGETSIZE_MAX;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A field shown or hidden in the body changes the height the panel asks for.
        if (watched == widget() && event->type() == QEvent::LayoutRequest)
            updateGeometry();
        // The base class watches the body too, to keep its scroll bars in step, so events are
        // passed on rather than consumed.
        return QScrollArea::eventFilter(watched, event);
    }
};

} // namespace

// Builds a clickable header over two parts that fold together: the scrolling fields and the
// actions. The actions stand outside the scroll area, so they stay in reach when the fields are
// capped and scroll.
ReportFilterPanel::ReportFilterPanel(const QString &name, const QString &hint, bool withCount, QWidget *parent)
    : QFrame(parent)
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    setObjectName(name + QStringLiteral("FilterPanel"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 8);
    auto *header = new QPushButton(this);
    header->setObjectName(name + QStringLiteral("FilterHeader"));
    header->setFlat(true);
    header->setCursor(Qt::PointingHandCursor);
    header->setMinimumHeight(32);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(4, 0, 4, 0);
    auto *icon = plainLabel(header);
    icon->setPixmap(SvgIcon::pixmap(QStringLiteral("order_filter"), scheme.onSurfaceVariant, 18, devicePixelRatioF()));
    headerRow->addWidget(icon);
    headerRow->addWidget(plainLabel(t("reports.common.filters"), header));
    // Without a count the badge is never created, which is why render() tests the pointer before
    // using it.
    if (withCount) {
        m_dot = plainLabel(header);
        m_dot->setObjectName(name + QStringLiteral("FilterCount"));
        QFont dotFont = m_dot->font();
        dotFont.setBold(true);
        dotFont = scaledFont(dotFont, 0.8);
        m_dot->setFont(dotFont);
        m_dot->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 8px; padding: 0 6px;")
                                 .arg(scheme.primary.name(), scheme.onPrimary.name()));
        headerRow->addWidget(m_dot);
    }
    // Either the stretch or the hint fills the middle of the header, which keeps the arrow at the
    // right edge.
    if (hint.isEmpty()) {
        headerRow->addStretch(1);
    } else {
        auto *hintLabel = plainLabel(hint, header);
        hintLabel->setPalette(reportMutedPalette(hintLabel));
        // Ignored keeps a long hint from widening the panel: it gets whatever width is left and is
        // cut there.
        hintLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        headerRow->addWidget(hintLabel, 1);
    }
    m_arrow = plainLabel(header);
    headerRow->addWidget(m_arrow);
    column->addWidget(header);
    connect(header, &QPushButton::clicked, this, [this] { setExpanded(!m_expanded); });

    // Created without a parent because the scroll area adopts it below.
    m_body = new QWidget;
    m_body->setObjectName(name + QStringLiteral("FilterBody"));
    m_bodyColumn = new QVBoxLayout(m_body);
    m_bodyColumn->setContentsMargins(0, 4, 0, 0);
    m_bodyColumn->setSpacing(4);
    m_scroll = new FilterBodyScroll(m_body, this);
    column->addWidget(m_scroll);
    m_actions = new QWidget(this);
    m_actions->setObjectName(name + QStringLiteral("FilterActions"));
    auto *actionsColumn = new QVBoxLayout(m_actions);
    actionsColumn->setContentsMargins(0, 4, 0, 0);
    column->addWidget(m_actions);
    // Never taller than the filters need: spare height goes to the report.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    render();
}

void ReportFilterPanel::setExpanded(bool expanded)
{
    m_expanded = expanded;
    render();
}

// The cast holds because the constructor gives the actions widget a QVBoxLayout. The row is handed
// over to that layout, so the caller must not delete it or place it elsewhere.
void ReportFilterPanel::addActions(QLayout *row)
{
    static_cast<QVBoxLayout *>(m_actions->layout())->addLayout(row);
}

void ReportFilterPanel::setCount(int count)
{
    m_count = count;
    render();
}

// A negative height counts as 0, as a widget height below zero has no meaning. The cast relies on
// the constructor having put a FilterBodyScroll here.
void ReportFilterPanel::setBodyCap(int height) { static_cast<FilterBodyScroll *>(m_scroll)->setCap(std::max(0, height)); }

// Zero while folded, and also while the panel or a parent is hidden, so the frame counts only
// height that is really in use on screen.
int ReportFilterPanel::bodyHeight() const { return m_scroll->isVisible() ? m_scroll->height() : 0; }

// The single place that turns the expanded flag and the count into visible state; the setters
// change a field and call it. The badge shows only when folded with a count above zero, since open
// fields speak for themselves.
void ReportFilterPanel::render()
{
    m_scroll->setVisible(m_expanded);
    m_actions->setVisible(m_expanded);
    m_arrow->setText(m_expanded ? QString(QChar(0x25B2)) : QString(QChar(0x25BC)));
    if (m_dot) {
        m_dot->setText(QString::number(m_count));
        m_dot->setVisible(!m_expanded && m_count > 0);
    }
}

// The frame installs a layout on the tab and fills it with itself, so the tab must arrive without
// a layout. All pages but the results are built here, once, in the look the spec asks for.
ReportTabFrame::ReportTabFrame(ReportFrameSpec spec, QWidget *tab) : QWidget(tab), m_spec(std::move(spec))
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    auto *outer = new QVBoxLayout(tab);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(this);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);

    m_strip = new QWidget(this);
    m_strip->setObjectName(partName("SummaryStrip"));
    m_stripRow = new QHBoxLayout(m_strip);
    m_stripRow->setContentsMargins(16, 8, 16, 8);
    m_stripRow->setSpacing(24);
    m_column->addWidget(m_strip);

    m_content = new QStackedWidget(this);
    m_content->setObjectName(partName("Content"));
    if (m_spec.loading == ReportLoadingLook::text) {
        m_loading = new LoadingWidget(QStringLiteral("Loading..."), m_content);
        m_loading->setObjectName(partName("Loading"));
    } else {
        m_loading = new QWidget(m_content);
        m_loading->setObjectName(partName("Loading"));
        auto *loadingColumn = new QVBoxLayout(m_loading);
        loadingColumn->addStretch(1);
        loadingColumn->addWidget(busyBar(partName("Busy"), m_loading), 0, Qt::AlignCenter);
        loadingColumn->addStretch(1);
    }
    m_content->addWidget(m_loading);

    // Three looks share one error page. With errorView the page is an empty holder that
    // showError() fills; the others get their Retry button below.
    if (m_spec.error == ReportErrorLook::iconAndText) {
        m_error = centredBox("Error", QStringLiteral("error_outline"), scheme.error);
        m_errorText = plainLabel(m_error);
        m_errorText->setObjectName(partName("ErrorText"));
        m_errorText->setWordWrap(true);
        m_errorText->setAlignment(Qt::AlignCenter);
        m_error->layout()->addWidget(m_errorText);
    } else {
        m_error = new QWidget(m_content);
        m_error->setObjectName(partName("Error"));
        auto *errorColumn = new QVBoxLayout(m_error);
        if (m_spec.error == ReportErrorLook::errorView)
            errorColumn->setContentsMargins(0, 0, 0, 0);
        else
            errorColumn->addStretch(1);
    }
    if (m_spec.error != ReportErrorLook::errorView) {
        auto *retry = new QPushButton(t("common.retry"), m_error);
        retry->setObjectName(partName("Retry"));
        retry->setProperty("variant", QStringLiteral("text"));
        // The handler is looked up at the press, not now, so setRetry() may be called after
        // construction; without one the press does nothing.
        connect(retry, &QPushButton::clicked, this, [this] {
            if (m_retry)
                m_retry();
        });
        // Both branches above gave the page a QVBoxLayout that opens with a stretch. The stretch
        // added here closes it, which centres the contents vertically.
        auto *errorColumn = static_cast<QVBoxLayout *>(m_error->layout());
        errorColumn->addWidget(retry, 0, Qt::AlignCenter);
        errorColumn->addStretch(1);
    }
    m_content->addWidget(m_error);

    // Without an icon the empty page is a single line and the spec's subtitle is not used.
    if (m_spec.emptyIcon.isEmpty()) {
        auto *line = plainLabel(m_spec.emptyTitle, m_content);
        line->setObjectName(partName("Empty"));
        line->setAlignment(Qt::AlignCenter);
        line->setWordWrap(true);
        m_empty = line;
    } else {
        m_empty = centredBox("Empty", m_spec.emptyIcon, scheme.onSurfaceVariant);
        auto *title = plainLabel(m_spec.emptyTitle, m_empty);
        title->setAlignment(Qt::AlignCenter);
        title->setWordWrap(true);
        QFont titleFont = title->font();
        titleFont.setBold(true);
        title->setFont(titleFont);
        auto *subtitle = plainLabel(m_spec.emptySubtitle, m_empty);
        subtitle->setAlignment(Qt::AlignCenter);
        subtitle->setWordWrap(true);
        subtitle->setPalette(reportMutedPalette(subtitle));
        auto *emptyColumn = static_cast<QVBoxLayout *>(m_empty->layout());
        emptyColumn->addWidget(title);
        emptyColumn->addWidget(subtitle);
        emptyColumn->addStretch(1);
    }
    m_content->addWidget(m_empty);
    // The table keeps the strip's inset from the pane's edges rather than sitting flush on them.
    m_content->setContentsMargins(16, 0, 16, 0);
    // Only the content stretches, so height given up by the filters goes to the report.
    m_column->addWidget(m_content, 1);
}

// Leaves the column open at the end: it holds a stretch and the icon, and the caller adds its
// texts and the closing stretch. Without that last stretch the icon and texts would not be
// centred.
QWidget *ReportTabFrame::centredBox(const char *part, const QString &icon, const QColor &colour)
{
    auto *box = new QWidget(m_content);
    box->setObjectName(partName(part));
    auto *column = new QVBoxLayout(box);
    auto *mark = plainLabel(box);
    mark->setPixmap(SvgIcon::pixmap(icon, colour, 48, devicePixelRatioF()));
    column->addStretch(1);
    column->addWidget(mark, 0, Qt::AlignCenter);
    return box;
}

ReportFilterPanel *ReportTabFrame::addFilterPanel(const QString &hint, bool withCount)
{
    auto *panel = new ReportFilterPanel(m_spec.name, hint, withCount, this);
    // Filter rows go in at a running index, so they keep the order of the calls and stay above the
    // strip: with the index at 0 the first panel takes row 0 and moves the strip to 1, the second
    // takes row 1 and moves it to 2.
    m_column->insertWidget(m_filterRows++, panel);
    m_panels.append(panel);
    return panel;
}

// Shares the running index with the panels but is not listed among them, so a bar is neither
// capped nor folded when height is short.
QFrame *ReportTabFrame::addFilterBar()
{
    auto *bar = new QFrame(this);
    bar->setObjectName(partName("FilterBar"));
    m_column->insertWidget(m_filterRows++, bar);
    return bar;
}

// Creates the buttons without placing or connecting them; that is left to the caller. The Apply
// button is also remembered, so that it can be disabled while a report loads; a second call
// replaces the remembered one.
std::pair<QPushButton *, QPushButton *> ReportTabFrame::addFilterActions(QWidget *parent)
{
    auto *clear = new QPushButton(t("common.clear"), parent);
    clear->setObjectName(partName("Clear"));
    clear->setProperty("variant", QStringLiteral("text"));
    m_apply = new QPushButton(t("common.apply"), parent);
    m_apply->setObjectName(partName("Apply"));
    m_apply->setProperty("variant", QStringLiteral("filled"));
    return {clear, m_apply};
}

// Both output pointers are written without a check, so they must be valid. The row has no parent
// yet and belongs to the caller until it is added to a layout, for example through addActions().
QHBoxLayout *ReportTabFrame::filterActionRow(QWidget *parent, QPushButton **clear, QPushButton **apply)
{
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    const auto [clearButton, applyButton] = addFilterActions(parent);
    row->addWidget(clearButton);
    row->addWidget(applyButton);
    *clear = clearButton;
    *apply = applyButton;
    return row;
}

QPushButton *ReportTabFrame::rangeButton(QWidget *parent)
{
    auto *button = new QPushButton(
        SvgIcon::icon(QStringLiteral("home_calendar_week"), AppTheme::current().scheme().primary, 16), QString(), parent);
    button->setObjectName(partName("Range"));
    button->setProperty("variant", QStringLiteral("outlined"));
    return button;
}

// Each entry carries its period key as item data, which show() searches by, so the visible label
// can change with the language. The combo box and the custom line are returned unplaced, for the
// tab to arrange.
ReportPeriodField ReportTabFrame::periodField(QDate today, QWidget *parent)
{
    ReportPeriodField field;
    field.period = new QComboBox(parent);
    field.period->setObjectName(partName("Period"));
    for (const QString &key : reportMonthPeriodKeys(today))
        field.period->addItem(reportPeriodLabel(key), key);
    // At most twelve months and the custom range: all in view, none reached by scrolling.
    field.period->setMaxVisibleItems(std::max(field.period->maxVisibleItems(), field.period->count()));
    field.customLine = new QWidget(parent);
    auto *customRow = new QHBoxLayout(field.customLine);
    customRow->setContentsMargins(0, 0, 0, 0);
    field.customText = plainLabel(field.customLine);
    field.customText->setObjectName(partName("CustomRange"));
    field.edit = new QPushButton(SvgIcon::icon(QStringLiteral("home_calendar_week"), AppTheme::current().scheme().primary, 16),
                                 t("reports.sales.edit_range"), field.customLine);
    field.edit->setObjectName(partName("EditRange"));
    field.edit->setProperty("variant", QStringLiteral("text"));
    customRow->addWidget(field.customText);
    customRow->addWidget(field.edit);
    customRow->addStretch(1);
    return field;
}

// A key that is not in the list leaves the selection as it was. Changing the index emits the combo
// box's change signal, so a connected handler runs from here too. The custom range is read only
// for the key "custom".
void ReportPeriodField::show(const QString &key, const DateRange &custom)
{
    const int index = period->findData(key);
    if (index >= 0)
        period->setCurrentIndex(index);
    const bool isCustom = key == QLatin1String("custom");
    customLine->setVisible(isCustom);
    if (isCustom) {
        customText->setText(fmt::shortDate(custom.first) + QString::fromUtf8(" \u2013 ") + fmt::shortDate(custom.last));
    }
}

// Rebuilds the row from scratch, so it can be called on every state change. Once a tab has put in
// its own strip there is no row left and the call does nothing.
void ReportTabFrame::setSummaryChips(const QList<std::pair<QString, QString>> &chips)
{
    if (!m_stripRow)
        return;
    clearLayout(m_stripRow);
    for (const auto &[label, value] : chips)
        m_stripRow->addWidget(new ReportSummaryChip(label, value, m_strip));
    m_stripRow->addStretch(1);
}

void ReportTabFrame::setSummaryStrip(QWidget *strip)
{
    // The position is taken before the removal, so the new strip lands in the same place whatever
    // filter rows stand above it.
    const int at = m_column->indexOf(m_strip);
    m_column->removeWidget(m_strip);
    delete m_strip;
    // The row layout was destroyed together with the old strip; clearing the pointer is what makes
    // setSummaryChips() stop instead of touching freed memory.
    m_stripRow = nullptr;
    m_strip = strip;
    strip->setParent(this);
    m_column->insertWidget(at, strip);
}

void ReportTabFrame::setSummaryVisible(bool visible)
{
    m_strip->setVisible(visible);
}

// Adds the page without switching to it; showResults() does that. The widget is also remembered
// for capFilters(), which looks for the table in it.
void ReportTabFrame::setResults(QWidget *results)
{
    m_results = results;
    m_content->addWidget(results);
}

void ReportTabFrame::showLoading() { m_content->setCurrentWidget(m_loading); }

void ReportTabFrame::showError(const QString &message)
{
    if (m_errorText)
        m_errorText->setText(message);
    if (m_spec.error == ReportErrorLook::errorView) {
        // Its retry may be the press that led here: the old view goes once the press is over.
        if (m_errorView)
            retireWidget(m_errorView);
        // Built anew for each failure, as the message is passed in at construction. The retry
        // handler is again looked up at the press.
        m_errorView = new ErrorView(
            message,
            [this] {
                if (m_retry)
                    m_retry();
            },
            m_error);
        m_error->layout()->addWidget(m_errorView);
    }
    m_content->setCurrentWidget(m_error);
}

void ReportTabFrame::showEmpty() { m_content->setCurrentWidget(m_empty); }

void ReportTabFrame::showResults()
{
    if (!m_results)
        return;
    m_content->setCurrentWidget(m_results);
    // Once the first rows show with their strip and bar, the filters fold if they leave too few.
    if (!m_foldChecked)
        QTimer::singleShot(0, this, [this] { capFilters(); });
}

ReportBottomBar *ReportTabFrame::addBottomBar(PermissionCubit *permissions, std::function<void()> onLoadMore,
                                              std::function<void()> onExport)
{
    auto *bar = new ReportBottomBar(permissions, std::move(onLoadMore), std::move(onExport), this);
    addBottom(bar);
    return bar;
}

// Appends below the content, so several bars stack in the order they were added.
void ReportTabFrame::addBottom(QWidget *bar)
{
    bar->setParent(this);
    m_column->addWidget(bar);
}

void ReportTabFrame::openExport(ExportOptionsDialog::ExportAction action,
                                std::shared_ptr<ReportExportLocationService> location)
{
    // The open flag is passed by reference and lives in the frame, so a second press while the
    // dialog shows opens nothing.
    openReportExport(this, m_spec.exportBaseName, std::move(action), std::move(location), m_exportOpen);
}

void pickReportRange(QWidget *tab, const ReportTabContext &context, std::optional<DateRange> initial,
                     std::function<void(DateRange)> picked)
{
    if (!context.rangePicker)
        return;
    // The context may supply its own date; otherwise the store clock decides what today is, and
    // with it the last day that can be picked.
    const QDate today = context.today ? context.today() : StoreClock::now().date();
    // The guarded pointer covers a tab closed while the picker is open: the chosen range is then
    // dropped instead of reaching a callback whose tab is gone.
    context.rangePicker->pick(tab, QDate(2020, 1, 1), today, std::move(initial),
                              [shownFrom = QPointer<QWidget>(tab), picked = std::move(picked)](DateRange range) {
                                  if (shownFrom)
                                      picked(range);
                              });
}

void ReportTabFrame::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    capFilters();
}

// Open filters may take only the height the table can spare past its first rows; a short window
// scrolls the fields instead of squeezing the report to a row or two. Where even the shortest
// open fields would leave fewer rows, the filters fold once the first rows show: their header
// opens them again.
void ReportTabFrame::capFilters()
{
    if (m_panels.isEmpty() || !m_results)
        return;
    // The results may be the table itself or a wrapper around it, such as the pull-to-refresh
    // list. Results without any table leave the filters uncapped.
    auto *table = qobject_cast<QTableView *>(m_results);
    if (!table)
        table = m_results->findChild<QTableView *>();
    if (!table)
        return;
    // The spare height is shared equally between the panels, but none gets less than the floor:
    // 300 for two panels gives 150 each, while 100 gives 50, raised to 80. A negative result ends
    // at the floor as well.
    const int spare = roomPastRows(table);
    for (ReportFilterPanel *panel : std::as_const(m_panels))
        panel->setBodyCap(std::max(int(FilterBodyScroll::floor), int(spare / m_panels.size())));
    // Decided once, and only while the results are really on screen, because hidden widgets have
    // no meaningful heights. Afterwards the user can open the filters in a short window without
    // having them closed again.
    if (!m_foldChecked && isVisible() && layout() && m_content->currentWidget() == m_results) {
        // Set before the layout runs, since activating it can resize the frame and enter this
        // function again.
        m_foldChecked = true;
        // Applies the new caps at once; otherwise the viewport height read next would still be the
        // old one.
        layout()->activate();
        if (table->viewport()->height() < keptRows * table->verticalHeader()->defaultSectionSize()) {
            for (ReportFilterPanel *panel : std::as_const(m_panels))
                panel->setExpanded(false);
            layout()->activate();
        }
    }
}

// The height the open filter fields could have while the table shows its kept rows.
int ReportTabFrame::roomPastRows(const QTableView *table) const
{
    // What the table needs for its header, its kept rows and its frame. With a header of 30, five
    // rows of 36 and a frame of 1 that is 30 + 180 + 2 + 2 = 214.
    const int rows = table->horizontalHeader()->sizeHint().height() +
                     keptRows * table->verticalHeader()->defaultSectionSize() + 2 * table->frameWidth() + 2;
    int bodies = 0;
    for (ReportFilterPanel *panel : std::as_const(m_panels))
        bodies += panel->bodyHeight();
    // The open bodies are added back because they and the content divide the same height, so the
    // answer does not depend on the caps now in force. Content of 300 and bodies of 120 with 214
    // needed leave 206; the result is negative when the window is too short.
    return m_content->height() + bodies - rows;
}

} // namespace zv
