#include "feature/reports/presentation/pages/shift_report_tab.h"

#include "core/di/service_locator.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/job.h"
#include "core/utils/json_read.h"
#include "feature/permission/presentation/bloc/permission_cubit.h"
#include "feature/reports/data/services/report_export_location_service.h"
#include "feature/reports/domain/entities/sales_financial_summary.h"
#include "feature/reports/presentation/cubit/shift_report_cubit.h"
#include "feature/reports/presentation/widgets/export_options_dialog.h"
#include "feature/reports/presentation/widgets/report_widgets.h"
#include "shared/widgets/bottom_sheet.h"
#include "shared/widgets/date_range_picker.h"
#include "shared/widgets/dialog_answer.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/loading_error.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/widget_rebuild.h"
#include "shared/widgets/font_size.h"

#include <QButtonGroup>
#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <utility>

namespace zv {

namespace {

const QString shiftDash = QString(QChar(0x2014));

QString shiftDollars(double amount) { return QStringLiteral("$") + reportAmountText(amount); }

std::optional<QDateTime> shiftLocalTime(const QString &iso)
{
    const std::optional<QDateTime> moment = json::parseIsoAsWritten(iso);
    if (!moment || !moment->isValid())
        return std::nullopt;
    return moment->toLocalTime();
}

// The record it was opened with, from top to bottom; nothing is asked again.
class ShiftReportDetailSheet final : public BottomSheet {
public:
    ShiftReportDetailSheet(QWidget *anchor, const ShiftReportRecord &record) : BottomSheet(anchor, true, 560)
    {
        setObjectName(QStringLiteral("shiftDetailSheet"));
        const ColorScheme &scheme = AppTheme::current().scheme();
        auto *title = new QLabel(t("reports.shifts.detail_title"), this);
        title->setObjectName(QStringLiteral("shiftDetailTitle"));
        QFont titleFont = title->font();
        titleFont.setBold(true);
        titleFont = scaledFont(titleFont, 1.2);
        title->setFont(titleFont);
        column()->addWidget(title);
        auto *who = new QLabel(record.terminalText() + QStringLiteral(" · ") + record.cashierName.value_or(QString()), this);
        who->setObjectName(QStringLiteral("shiftDetailWho"));
        QPalette muted = who->palette();
        muted.setColor(QPalette::WindowText, scheme.onSurfaceVariant);
        who->setPalette(muted);
        who->setWordWrap(true);
        column()->addWidget(who);
        const auto separator = [this, &scheme] {
            auto *line = new QFrame(this);
            line->setFrameShape(QFrame::HLine);
            line->setFixedHeight(1);
            line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(scheme.outlineVariant.name()));
            column()->addWidget(line);
        };
        separator();
        int n = 0;
        for (const ShiftDetailLine &line : shiftDetailLines(record)) {
            if (line.label.isEmpty()) {
                separator();
                continue;
            }
            auto *row = new QHBoxLayout;
            auto *label = new QLabel(line.label, this);
            label->setPalette(muted);
            auto *value = new QLabel(line.value, this);
            value->setObjectName(QStringLiteral("shiftDetailValue_%1").arg(n++));
            QFont weight = value->font();
            weight.setWeight(line.bold ? QFont::Bold : QFont::Medium);
            value->setFont(weight);
            row->addWidget(label, 1);
            row->addWidget(value, 0, Qt::AlignRight);
            column()->addLayout(row);
        }
    }
};

} // namespace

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
    return local ? QLocale(QLocale::English).toString(*local, QStringLiteral("dd MMM, HH:mm")) : iso;
}

QString shiftDetailTime(const std::optional<QString> &iso)
{
    const std::optional<QDateTime> local = iso ? shiftLocalTime(*iso) : std::nullopt;
    return local ? QLocale(QLocale::English).toString(*local, QStringLiteral("dd MMM yyyy, HH:mm")) : shiftDash;
}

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
        ReportCell c{look.text, ReportCellKind::text, look.color};
        c.semiBold = true;
        return c;
    }
    case 6: return {QString::number(r.salesCount)};
    default: return {};
    }
}

struct ShiftReportTab::Parts {
    ShiftReportTab *self = nullptr;
    ShiftReportCubit *cubit = nullptr;
    ReportTabContext context;
    ShiftStatusFilter status = ShiftStatusFilter::closed;
    std::optional<DateRange> range;
    bool exportOpen = false;
    bool detailOpen = false;
    ShownReportRows<ShiftReportRecord> shownRows;

    QButtonGroup *statuses = nullptr;
    QPushButton *rangeButton = nullptr;
    QPushButton *apply = nullptr;
    QWidget *strip = nullptr;
    QHBoxLayout *stripRow = nullptr;
    QStackedWidget *content = nullptr;
    QWidget *loading = nullptr;
    QWidget *errorBox = nullptr;
    QPointer<QWidget> errorView;
    QLabel *emptyView = nullptr;
    ReportTableView *table = nullptr;
    ReportTableModel *model = nullptr;
    ReportBottomBar *bottom = nullptr;

    void build();
    void renderBar();
    void pickRange();
    void render();
    void onState();
    void openExport();
    void openDetail(int row);
};

void ShiftReportTab::Parts::build()
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    auto *column = new QVBoxLayout(self);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *bar = new QFrame(self);
    bar->setObjectName(QStringLiteral("shiftsFilterBar"));
    auto *flow = new FlowLayout(bar, 8, 8);
    flow->setContentsMargins(16, 8, 16, 8);
    auto *segmentBox = new QWidget(bar);
    auto *segments = new QHBoxLayout(segmentBox);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    statuses = new QButtonGroup(segmentBox);
    statuses->setExclusive(true);
    const std::pair<ShiftStatusFilter, const char *> statusKeys[] = {
        {ShiftStatusFilter::closed, "reports.shifts.status_closed"},
        {ShiftStatusFilter::open, "reports.shifts.status_open"},
        {ShiftStatusFilter::all, "reports.sales.channel_all"}};
    for (const auto &[value, key] : statusKeys) {
        auto *segment = new QPushButton(t(key), segmentBox);
        segment->setObjectName(QStringLiteral("shiftsStatus_") + shiftStatusName(value));
        segment->setCheckable(true);
        styleReportChoice(segment, AppTheme::current().scheme().primaryContainer,
                          AppTheme::current().scheme().onPrimaryContainer, 8);
        statuses->addButton(segment, int(value));
        segments->addWidget(segment);
    }
    QObject::connect(statuses, &QButtonGroup::idClicked, self, [this](int id) {
        status = ShiftStatusFilter(id);
        renderBar();
    });
    flow->addWidget(segmentBox);
    rangeButton = new QPushButton(SvgIcon::icon(QStringLiteral("home_calendar_week"), scheme.primary, 16), QString(), bar);
    rangeButton->setObjectName(QStringLiteral("shiftsRange"));
    rangeButton->setProperty("variant", QStringLiteral("outlined"));
    QObject::connect(rangeButton, &QPushButton::clicked, self, [this] { pickRange(); });
    flow->addWidget(rangeButton);
    auto *actions = new QWidget(bar);
    auto *actionRow = new QHBoxLayout(actions);
    actionRow->setContentsMargins(0, 0, 0, 0);
    auto *clear = new QPushButton(t("common.clear"), actions);
    clear->setObjectName(QStringLiteral("shiftsClear"));
    clear->setProperty("variant", QStringLiteral("text"));
    apply = new QPushButton(t("common.apply"), actions);
    apply->setObjectName(QStringLiteral("shiftsApply"));
    apply->setProperty("variant", QStringLiteral("filled"));
    apply->setDefault(true);
    actionRow->addWidget(clear);
    actionRow->addWidget(apply);
    flow->addWidget(actions);
    QObject::connect(apply, &QPushButton::clicked, self, [this] {
        ShiftReportFilter filter;
        filter.status = status;
        if (range) {
            filter.dateFrom = range->first.toString(QStringLiteral("yyyy-MM-dd"));
            filter.dateTo = range->last.toString(QStringLiteral("yyyy-MM-dd"));
        }
        (void)cubit->applyFilter(filter);
    });
    QObject::connect(clear, &QPushButton::clicked, self, [this] {
        status = ShiftStatusFilter::closed;
        range.reset();
        renderBar();
        (void)cubit->load();
    });
    column->addWidget(bar);

    strip = new QWidget(self);
    strip->setObjectName(QStringLiteral("shiftsSummaryStrip"));
    stripRow = new QHBoxLayout(strip);
    stripRow->setContentsMargins(16, 8, 16, 8);
    stripRow->setSpacing(24);
    column->addWidget(strip);

    content = new QStackedWidget(self);
    content->setObjectName(QStringLiteral("shiftsContent"));
    loading = new LoadingWidget(QStringLiteral("Loading..."), content);
    loading->setObjectName(QStringLiteral("shiftsLoading"));
    content->addWidget(loading);
    errorBox = new QWidget(content);
    errorBox->setObjectName(QStringLiteral("shiftsError"));
    auto *errorColumn = new QVBoxLayout(errorBox);
    errorColumn->setContentsMargins(0, 0, 0, 0);
    content->addWidget(errorBox);
    emptyView = new QLabel(t("reports.shifts.empty"), content);
    emptyView->setObjectName(QStringLiteral("shiftsEmpty"));
    emptyView->setAlignment(Qt::AlignCenter);
    emptyView->setWordWrap(true);
    content->addWidget(emptyView);
    model = new ReportTableModel(shiftTableColumns(), self);
    table = new ReportTableView(model, content);
    table->setCursor(Qt::PointingHandCursor);
    QObject::connect(table, &QAbstractItemView::clicked, self, [this](const QModelIndex &index) {
        if (index.isValid())
            openDetail(index.row());
    });
    content->addWidget(table);
    column->addWidget(content, 1);

    bottom = new ReportBottomBar(
        context.permissions, [this] { (void)cubit->loadMore(); },
        [this] { openExport(); }, self);
    column->addWidget(bottom);
}

void ShiftReportTab::Parts::renderBar()
{
    if (QAbstractButton *segment = statuses->button(int(status)))
        segment->setChecked(true);
    rangeButton->setText(reportRangeLabel(range));
}

void ShiftReportTab::Parts::pickRange()
{
    if (!context.rangePicker)
        return;
    const QDate today = context.today ? context.today() : QDate::currentDate();
    QPointer<ShiftReportTab> tab(self);
    context.rangePicker->pick(self, QDate(2020, 1, 1), today, range, [this, tab](DateRange picked) {
        if (!tab)
            return;
        range = picked;
        renderBar();
    });
}

void ShiftReportTab::Parts::render()
{
    const ShiftReportState &s = cubit->state();
    apply->setEnabled(s.status != ReportStatus::loading);
    const bool any = !s.records.isEmpty();
    if (any) {
        clearLayout(stripRow);
        double revenue = 0, variance = 0;
        for (const ShiftReportRecord &r : s.records) {
            revenue += r.totalRevenue;
            variance += r.cashVariance;
        }
        stripRow->addWidget(new ReportSummaryChip(t("reports.shifts.summary_shifts"), QString::number(s.total), strip));
        stripRow->addWidget(new ReportSummaryChip(t("reports.shifts.summary_revenue"), shiftDollars(revenue), strip));
        stripRow->addWidget(new ReportSummaryChip(t("reports.shifts.summary_variance"), shiftDollars(variance), strip));
        stripRow->addStretch(1);
    }
    strip->setVisible(any);
    bottom->setVisible(any);
    bottom->setInputs({int(s.records.size()), s.total, s.currentPage < s.totalPages,
                       s.status == ReportStatus::loadingMore, s.status == ReportStatus::exporting,
                       !any || s.status == ReportStatus::exporting});
    if (s.status == ReportStatus::loading) {
        content->setCurrentWidget(loading);
    } else if (s.status == ReportStatus::error && !any) {
        // Its retry may be the press that led here: the old view goes once the press is over.
        if (errorView)
            retireWidget(errorView);
        // The filter that failed is asked again, as the bar still shows it.
        errorView = new ErrorView(
            s.errorMessage.value_or(t("reports.common.error_loading")),
            [this] { (void)cubit->load(cubit->state().filter.withPage(1)); }, errorBox);
        errorBox->layout()->addWidget(errorView);
        content->setCurrentWidget(errorBox);
    } else if (s.status == ReportStatus::loaded && !any) {
        content->setCurrentWidget(emptyView);
    } else {
        showReportRows(*model, shownRows, s.records, s.currentPage, shiftTableCell);
        content->setCurrentWidget(table);
    }
}

void ShiftReportTab::Parts::onState()
{
    const ShiftReportState &s = cubit->state();
    showReportMessage(self, s.status, s.errorMessage, s.exportedFilePath);
    render();
}

void ShiftReportTab::Parts::openDetail(int row)
{
    const ShiftReportState &s = cubit->state();
    if (detailOpen || row < 0 || row >= s.records.size())
        return;
    detailOpen = true;
    auto *sheet = new ShiftReportDetailSheet(self, s.records.at(row));
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // The flag lives in the tab: it is cleared only while the tab is there.
    auto run = [](QPointer<ShiftReportTab> tab, QDialog *shownSheet, bool *open) -> Job<> {
        co_await openDialog(shownSheet);
        *open = false;
    };
    (void)run(QPointer<ShiftReportTab>(self), sheet, &detailOpen);
}

void ShiftReportTab::Parts::openExport()
{
    QPointer<ShiftReportCubit> holder(cubit);
    auto action = [holder](QString path, ExportFormat format) -> QCoro::Task<void> {
        if (!holder)
            co_return;
        co_await holder->exportData(path, exportFormatName(format));
        if (holder)
            raiseExportFailure(holder->exportFailure());
    };
    openReportExport(self, QStringLiteral("shift_report"), action, context.exportLocation, exportOpen);
}

ShiftReportTab::ShiftReportTab(ShiftReportCubit *cubit, ReportTabContext context, QWidget *parent)
    : QWidget(parent), m_d(std::make_unique<Parts>())
{
    setObjectName(QStringLiteral("shiftReportTab"));
    m_d->self = this;
    m_d->cubit = cubit;
    m_d->context = std::move(context);
    m_d->build();
    m_d->renderBar();
    connect(cubit, &StateHolder::stateChanged, this, [this] { m_d->onState(); });
    m_d->render();
    (void)cubit->load();
}

ShiftReportTab::~ShiftReportTab() = default;

void registerShiftReportTab(ReportTabRegistry &registry)
{
    registry.registerTab(ReportTab::shifts,
                         {[] { return std::static_pointer_cast<StateHolder>(sl().get<ShiftReportCubit>()); },
                          [](StateHolder *holder, const ReportTabContext &context, QWidget *parent) -> QWidget * {
                              return new ShiftReportTab(static_cast<ShiftReportCubit *>(holder), context, parent);
                          }});
}

} // namespace zv
