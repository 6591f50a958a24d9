/*
 * Shows cash register shifts as a table with a filter bar, summary chips and a sheet with one
 * shift's figures. The bar's controls change only the status and range in Parts, which renderBar()
 * writes back to the buttons; Apply builds a filter from them for the cubit, and Clear resets them
 * and reloads. A click on a row goes to openDetail(), which looks the record up in the cubit's
 * current state. The constructor must build the widgets before it renders the bar, and starts the
 * frame before it asks for the first load.
 */
#include "feature/reports/presentation/pages/shift_report_tab.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/job.h"
#include "core/utils/json_read.h"
#include "feature/reports/domain/entities/sales_financial_summary.h"
#include "feature/reports/presentation/cubit/shift_report_cubit.h"
#include "feature/reports/presentation/pages/report_tab_registration.h"
#include "feature/reports/presentation/widgets/paged_report_frame.h"
#include "feature/reports/presentation/widgets/report_widgets.h"
#include "shared/widgets/bottom_sheet.h"
#include "shared/widgets/date_range_picker.h"
#include "shared/widgets/dialog_answer.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/font_size.h"
#include "shared/widgets/plain_label.h"
#include "core/utils/display_format.h"
#include "core/utils/money.h"
#include "core/utils/store_clock.h"

#include <QButtonGroup>
#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace zv {

namespace {

// An em dash, standing in for an absent name or time.
const QString shiftDash = QString(QChar(0x2014));

// Takes dollars and formats them by way of rounded cents: 12.5 becomes 1250 and is then written as
// an amount in dollars. An amount already in cents would come out a hundred times too large.
QString shiftDollars(double amount) { return fmt::usd(money::roundHalfUp(amount * 100.0)); }

// Yields no value both for text that can't be parsed and for a parsed but invalid moment. Callers
// choose the fallback: the table shows the raw text, the detail sheet a dash.
std::optional<QDateTime> shiftLocalTime(const QString &iso)
{
    const std::optional<QDateTime> moment = json::parseIsoAsWritten(iso);
    if (!moment || !moment->isValid())
        return std::nullopt;
    return StoreClock::fromService(*moment);
}

// The record it was opened with, from top to bottom; nothing is asked again.
class ShiftReportDetailSheet final : public BottomSheet {
public:
    ShiftReportDetailSheet(QWidget *anchor, const ShiftReportRecord &record) : BottomSheet(anchor, true, 560)
    {
        setObjectName(QStringLiteral("shiftDetailSheet"));
        const ColorScheme &scheme = AppTheme::current().scheme();
        auto *title = plainLabel(t("reports.shifts.detail_title"), this);
        title->setObjectName(QStringLiteral("shiftDetailTitle"));
        QFont titleFont = title->font();
        titleFont.setBold(true);
        titleFont = scaledFont(titleFont, 1.2);
        title->setFont(titleFont);
        column()->addWidget(title);
        auto *who = plainLabel(record.terminalText() + QStringLiteral(" · ") + record.cashierName.value_or(QString()), this);
        who->setObjectName(QStringLiteral("shiftDetailWho"));
        QPalette muted = who->palette();
        muted.setColor(QPalette::WindowText, scheme.onSurfaceVariant);
        who->setPalette(muted);
        who->setWordWrap(true);
        column()->addWidget(who);
        // Used once under the heading and again for each empty line of the list. The colour comes
        // from a style sheet background on a frame one pixel high, with the border switched off so
        // that it doesn't draw over it.
        const auto separator = [this, &scheme] {
            auto *line = new QFrame(this);
            line->setFrameShape(QFrame::HLine);
            line->setFixedHeight(1);
            line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(scheme.outlineVariant.name()));
            column()->addWidget(line);
        };
        separator();
        // Numbers the values only. Separators skip the increment, so the names run without gaps:
        // opened is 0, closed 1, the opening float 2, the variance 6 and the revenue 11.
        int n = 0;
        for (const ShiftDetailLine &line : shiftDetailLines(record)) {
            // An empty label is the sign for a separator, so a line whose translated label came
            // out empty would turn into a rule and lose its value.
            if (line.label.isEmpty()) {
                separator();
                continue;
            }
            auto *row = new QHBoxLayout;
            auto *label = plainLabel(line.label, this);
            label->setPalette(muted);
            auto *value = plainLabel(line.value, this);
            value->setObjectName(QStringLiteral("shiftDetailValue_%1").arg(n++));
            QFont weight = value->font();
            weight.setWeight(line.bold ? QFont::Bold : QFont::Medium);
            value->setFont(weight);
            row->addWidget(label, 1);
            // The label takes the spare width through its stretch of 1, which pushes the amounts
            // to the right edge where they line up.
            row->addWidget(value, 0, Qt::AlignRight);
            column()->addLayout(row);
        }
    }
};

} // namespace

// Pairs the text with a colour by sign. Only a surplus gets an explicit plus, which is why it is
// put together by hand instead of going through shiftDollars(). Zero has no colour of its own, so
// the cell keeps the table's usual one.
ShiftVarianceLook shiftVarianceLook(double variance)
{
    if (variance > 0)
        return {QStringLiteral("+$") + reportAmountText(variance), QColor(0xFF388E3Cu)};
    if (variance < 0)
        return {shiftDollars(variance), QColor(0xFFD32F2Fu)};
    return {shiftDollars(variance), std::nullopt};
}

QString shiftTimeText(const QString &iso)
{
    const std::optional<QDateTime> local = shiftLocalTime(iso);
    // Unreadable text is shown as it came, so the user still sees what the record holds.
    return local ? fmt::shortDateTime(*local) : iso;
}

// Accepts an absent time, as a shift may have no closing time. Absent and unreadable times look
// the same here, both as a dash.
QString shiftDetailTime(const std::optional<QString> &iso)
{
    const std::optional<QDateTime> local = iso ? shiftLocalTime(*iso) : std::nullopt;
    return local ? fmt::shortDateTime(*local) : shiftDash;
}

// The rows of the detail sheet in reading order: times, cash drawer, then the other takings. The
// empty entries are the separators, and the trailing true makes a value bold. The variance is
// written as a plain amount here, without the plus sign and colour the table gives it.
QList<ShiftDetailLine> shiftDetailLines(const ShiftReportRecord &r)
{
    return {{t("reports.shifts.opened"), shiftDetailTime(r.openedAt)},
            {t("reports.shifts.closed"), shiftDetailTime(r.closedAt)},
            {},
            {t("reports.shifts.opening_float"), shiftDollars(r.openingFloat)},
            {t("reports.shifts.cash_sales"), shiftDollars(r.cashSales)},
            {t("reports.shifts.expected_cash"), shiftDollars(r.expectedCash)},
            {t("reports.shifts.closing_cash"), shiftDollars(r.closingCash)},
            {t("reports.shifts.col_variance"), shiftDollars(r.cashVariance), true},
            {},
            {t("reports.shifts.card_sales"), shiftDollars(r.cardSales)},
            {t("reports.shifts.qr_sales"), shiftDollars(r.qrSales)},
            {t("reports.sales.col_discount"), shiftDollars(r.totalDiscounts)},
            {t("reports.sales.col_tax"), shiftDollars(r.totalTax)},
            {t("reports.shifts.col_revenue"), shiftDollars(r.totalRevenue), true}};
}

// The order is tied to the case numbers in shiftTableCell(); moving a column means moving its
// case. The true flag marks the numeric columns.
QList<ReportColumn> shiftTableColumns()
{
    return {{t("reports.shifts.col_terminal")},      {t("reports.shifts.col_cashier")},
            {t("reports.shifts.col_closed")},        {t("reports.shifts.col_revenue"), true},
            {t("reports.shifts.col_cash"), true},    {t("reports.shifts.col_variance"), true},
            {t("reports.shifts.col_sales"), true}};
}

ReportCell shiftTableCell(const ShiftReportRecord &r, int column)
{
    switch (column) {
    case 0: return {r.terminalName.value_or(shiftDash)};
    case 1: return {r.cashierName.value_or(shiftDash)};
    case 2: return {shiftTimeText(r.lastTime())};
    case 3: {
        ReportCell c{shiftDollars(r.totalRevenue)};
        c.bold = true;
        return c;
    }
    case 4: return {shiftDollars(r.cashSales)};
    case 5: {
        const ShiftVarianceLook look = shiftVarianceLook(r.cashVariance);
        // Text and colour come from one call, so the sign shown and the colour can't disagree.
        ReportCell c{look.text, ReportCellKind::text, look.color};
        c.semiBold = true;
        return c;
    }
    case 6: return {QString::number(r.salesCount)};
    default: return {};
    }
}

// State shared by the bar, the table and the sheet. The cubit is borrowed, and the buttons belong
// to their Qt parents. Status and range hold what the bar shows, which may differ from what was
// last applied.
struct ShiftReportTab::Parts {
    std::unique_ptr<PagedReportFrame<ShiftReportCubit>> frame;
    ShiftReportCubit *cubit = nullptr;
    ShiftStatusFilter status = ShiftStatusFilter::closed;
    // Empty means no date limit, and the filter's dates are then left unset.
    std::optional<DateRange> range;
    // Set while a detail sheet is up, so that further clicks on the table don't stack a second one
    // on top.
    bool detailOpen = false;
    QButtonGroup *statuses = nullptr;
    QPushButton *rangeButton = nullptr;

    void build(ShiftReportTab *self, const ReportTabContext &context);
    void renderBar();
    void openDetail(ShiftReportTab *self, int row);
};

void ShiftReportTab::Parts::build(ShiftReportTab *self, const ReportTabContext &context)
{
    PagedReportDescription<ShiftReportCubit> d;
    d.frame = {QStringLiteral("shifts"), QStringLiteral("shift_report"), ReportLoadingLook::text,
               ReportErrorLook::errorView, {}, t("reports.shifts.empty"), {}};
    d.summaryWhen = ReportSummaryWhen::withRecords;
    d.pullToRefresh = false;
    d.columns = shiftTableColumns();
    d.cell = shiftTableCell;
    // Revenue and variance are summed over the records the state holds, while the shift count is
    // the state's own total. Variances are netted: a surplus of 5.00 and a shortage of 2.00 give
    // 3.00.
    d.summary = [this](const ShiftReportState &s) {
        double revenue = 0, variance = 0;
        for (const ShiftReportRecord &r : s.records()) {
            revenue += r.totalRevenue;
            variance += r.cashVariance;
        }
        // The callback reaches the frame through the member, which is null until make_unique
        // returns below. It can therefore run only once the frame has been constructed and stored.
        frame->frame()->setSummaryChips({{t("reports.shifts.summary_shifts"), QString::number(s.total())},
                                         {t("reports.shifts.summary_revenue"), shiftDollars(revenue)},
                                         {t("reports.shifts.summary_variance"), shiftDollars(variance)}});
    };
    frame = std::make_unique<PagedReportFrame<ShiftReportCubit>>(self, cubit, context, std::move(d));
    ReportTableView *table = frame->table();
    table->setCursor(Qt::PointingHandCursor);
    // The row number is passed on as an index into the cubit's records, so the table's rows must
    // stay in the order of that list.
    QObject::connect(table, &QAbstractItemView::clicked, self, [this, self](const QModelIndex &index) {
        if (index.isValid())
            openDetail(self, index.row());
    });

    QFrame *bar = frame->frame()->addFilterBar();
    auto *flow = new FlowLayout(bar, 8, 8);
    flow->setContentsMargins(16, 8, 16, 8);
    auto *segmentBox = new QWidget(bar);
    auto *segments = new QHBoxLayout(segmentBox);
    segments->setContentsMargins(0, 0, 0, 0);
    // The enum values double as button ids; the click handler casts an id back to a status, and
    // renderBar() looks a button up by it.
    statuses = addReportSegments(
        segments, segmentBox, QStringLiteral("shiftsStatus_"),
        {{int(ShiftStatusFilter::closed), shiftStatusName(ShiftStatusFilter::closed), t("reports.shifts.status_closed"), {}},
         {int(ShiftStatusFilter::open), shiftStatusName(ShiftStatusFilter::open), t("reports.shifts.status_open"), {}},
         {int(ShiftStatusFilter::all), shiftStatusName(ShiftStatusFilter::all), t("reports.sales.channel_all"), {}}});
    QObject::connect(statuses, &QButtonGroup::idClicked, self, [this](int id) {
        status = ShiftStatusFilter(id);
        renderBar();
    });
    flow->addWidget(segmentBox);
    rangeButton = frame->frame()->rangeButton(bar);
    // The context is copied into the handler because the parameter is a reference to the
    // constructor's argument, which no longer exists when the button is clicked. The range is read
    // at click time, so the picker opens with the latest one.
    QObject::connect(rangeButton, &QPushButton::clicked, self, [this, self, context] {
        pickReportRange(self, context, range, [this](DateRange picked) {
            range = picked;
            renderBar();
        });
    });
    flow->addWidget(rangeButton);
    auto *actions = new QWidget(bar);
    auto *actionRow = new QHBoxLayout(actions);
    actionRow->setContentsMargins(0, 0, 0, 0);
    const auto [clear, apply] = frame->frame()->addFilterActions(actions);
    apply->setDefault(true);
    actionRow->addWidget(clear);
    actionRow->addWidget(apply);
    flow->addWidget(actions);
    // Builds the filter anew on each click, so nothing lingers from an earlier one: once the range
    // is gone, so are its dates.
    QObject::connect(apply, &QPushButton::clicked, self, [this] {
        ShiftReportFilter filter;
        filter.status = status;
        if (range) {
            filter.dateFrom = range->first.toString(QStringLiteral("yyyy-MM-dd"));
            filter.dateTo = range->last.toString(QStringLiteral("yyyy-MM-dd"));
        }
        (void)cubit->applyFilter(filter);
    });
    // Puts the bar back to closed shifts without dates and reloads at once, with the same load()
    // call the constructor makes.
    QObject::connect(clear, &QPushButton::clicked, self, [this] {
        status = ShiftStatusFilter::closed;
        range.reset();
        renderBar();
        (void)cubit->load();
    });
}

// Copies status and range onto the buttons. Checking a button from code emits no idClicked, so the
// status handler isn't triggered again. Needs the buttons that build() creates.
void ShiftReportTab::Parts::renderBar()
{
    if (QAbstractButton *segment = statuses->button(int(status)))
        segment->setChecked(true);
    rangeButton->setText(reportRangeLabel(range));
}

void ShiftReportTab::Parts::openDetail(ShiftReportTab *self, int row)
{
    // The state is read at the moment of the click, and the row is checked against it because the
    // records can have been replaced since the table was drawn. A row out of range is ignored.
    const ShiftReportState &s = cubit->state();
    if (detailOpen || row < 0 || row >= s.records().size())
        return;
    detailOpen = true;
    // The record is passed by reference straight from the state. The sheet turns it into labels
    // within its constructor and stores no reference, so later loads don't affect an open sheet.
    auto *sheet = new ShiftReportDetailSheet(self, s.records().at(row));
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // The flag lives in the tab: it is cleared only while the tab is there.
    auto run = [](QPointer<ShiftReportTab> tab, QDialog *shownSheet, bool *open) -> Job<> {
        co_await openDialog(shownSheet);
        *open = false;
    };
    (void)run(QPointer<ShiftReportTab>(self), sheet, &detailOpen);
}

ShiftReportTab::ShiftReportTab(ShiftReportCubit *cubit, ReportTabContext context, QWidget *parent)
    : QWidget(parent), m_d(std::make_unique<Parts>())
{
    setObjectName(QStringLiteral("shiftReportTab"));
    m_d->cubit = cubit;
    m_d->build(this, context);
    // Checks the starting segment and labels the range button. It must follow build(), which sets
    // both pointers.
    m_d->renderBar();
    m_d->frame->start();
    (void)cubit->load();
}

// Placed here because the unique_ptr needs the full definition of Parts to delete it.
ShiftReportTab::~ShiftReportTab() = default;

void registerShiftReportTab(ReportTabRegistry &registry)
{
    registerReportTabView<ShiftReportTab, ShiftReportCubit>(registry, ReportTab::shifts);
}

} // namespace zv
