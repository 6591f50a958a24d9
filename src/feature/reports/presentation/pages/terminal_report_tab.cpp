#include "feature/reports/presentation/pages/terminal_report_tab.h"

#include "core/di/service_locator.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/job.h"
#include "feature/permission/presentation/bloc/permission_cubit.h"
#include "feature/reports/data/services/report_export_location_service.h"
#include "feature/reports/domain/entities/sales_financial_summary.h"
#include "feature/reports/presentation/cubit/terminal_report_cubit.h"
#include "feature/reports/presentation/widgets/export_options_dialog.h"
#include "feature/reports/presentation/widgets/report_widgets.h"
#include "shared/widgets/date_range_picker.h"
#include "shared/widgets/dialog_answer.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/loading_error.h"
#include "shared/widgets/pill_label.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/widget_rebuild.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <utility>

namespace zv {

namespace {

const QString terminalDash = QString(QChar(0x2014));

QString terminalDollars(double amount) { return QStringLiteral("$") + reportAmountText(amount); }

// One terminal: name and code, the status chip, four figures and the payment pills. Not tappable.
class TerminalReportCard final : public QFrame {
public:
    TerminalReportCard(const TerminalReportRecord &r, QWidget *parent) : QFrame(parent)
    {
        setObjectName(QStringLiteral("terminalCard"));
        const ColorScheme &scheme = AppTheme::current().scheme();
        setStyleSheet(QStringLiteral("#terminalCard { background: %1; border: 1px solid %2; border-radius: 12px; }")
                          .arg(scheme.surfaceContainerLowest.name(), scheme.outlineVariant.name()));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(14, 14, 14, 14);
        column->setSpacing(12);
        QPalette muted = palette();
        muted.setColor(QPalette::WindowText, scheme.onSurfaceVariant);

        auto *header = new QHBoxLayout;
        header->setSpacing(10);
        auto *icon = new QLabel(this);
        icon->setPixmap(SvgIcon::pixmap(QStringLiteral("nav/point_of_sale"), scheme.primary, 24, devicePixelRatioF()));
        header->addWidget(icon, 0, Qt::AlignTop);
        auto *names = new QVBoxLayout;
        names->setSpacing(2);
        auto *name = new QLabel(r.terminalText(), this);
        name->setObjectName(QStringLiteral("terminalCardName"));
        QFont bold = name->font();
        bold.setBold(true);
        name->setFont(bold);
        name->setWordWrap(true);
        names->addWidget(name);
        if (r.terminalCode && !r.terminalCode->isEmpty()) {
            auto *code = new QLabel(*r.terminalCode, this);
            code->setObjectName(QStringLiteral("terminalCardCode"));
            QFont small = code->font();
            small.setPixelSize(12);
            code->setFont(small);
            code->setPalette(muted);
            names->addWidget(code);
        }
        header->addLayout(names, 1);
        auto *chip = new PillLabel(r.status.value_or(terminalDash), this);
        chip->setObjectName(QStringLiteral("terminalCardStatus"));
        QFont chipFont = chip->font();
        chipFont.setPixelSize(11);
        chip->setFont(chipFont);
        chip->setPadding(8, 2);
        if (terminalStatusIsActive(r.status))
            chip->setColours(QColor(0x38, 0x8E, 0x3C), 0.15);
        else
            chip->setColours(scheme.onSurfaceVariant, 0.12);
        header->addWidget(chip, 0, Qt::AlignTop);
        column->addLayout(header);

        auto *metrics = new QGridLayout;
        metrics->setHorizontalSpacing(8);
        metrics->setVerticalSpacing(2);
        const struct {
            QString label;
            QString value;
            QFont::Weight weight;
        } figures[] = {{t("reports.terminals.col_revenue"), terminalDollars(r.totalRevenue), QFont::Bold},
                       {t("reports.terminals.col_sales"), QString::number(r.salesCount), QFont::DemiBold},
                       {t("reports.terminals.col_avg"), terminalDollars(r.averageSale), QFont::DemiBold},
                       {t("reports.shifts.summary_shifts"), QString::number(r.shiftsCount), QFont::DemiBold}};
        int columnIndex = 0;
        for (const auto &figure : figures) {
            auto *label = new QLabel(figure.label, this);
            QFont small = label->font();
            small.setPixelSize(12);
            label->setFont(small);
            label->setPalette(muted);
            auto *value = new QLabel(figure.value, this);
            value->setObjectName(QStringLiteral("terminalCardMetric_%1").arg(columnIndex));
            QFont weight = value->font();
            weight.setWeight(figure.weight);
            value->setFont(weight);
            metrics->addWidget(label, 0, columnIndex);
            metrics->addWidget(value, 1, columnIndex);
            metrics->setColumnStretch(columnIndex, 1);
            ++columnIndex;
        }
        column->addLayout(metrics);

        auto *pillBox = new QWidget(this);
        auto *pills = new FlowLayout(pillBox, 8, 6);
        pills->setContentsMargins(0, 0, 0, 0);
        const std::pair<const char *, double> payments[] = {{"reports.shifts.col_cash", r.cashSales},
                                                            {"reports.shifts.card_sales", r.cardSales},
                                                            {"reports.shifts.qr_sales", r.qrSales}};
        for (const auto &[key, amount] : payments) {
            auto *pill = new PillLabel(t(key) + QStringLiteral("  $") + reportAmountText(amount), pillBox);
            pill->setObjectName(QStringLiteral("terminalCardPill"));
            QFont small = pill->font();
            small.setPixelSize(12);
            pill->setFont(small);
            pill->setRadius(20);
            pill->setPadding(10, 4);
            pill->setColours(scheme.onSurface, 0.06);
            pills->addWidget(pill);
        }
        column->addWidget(pillBox);
    }
};

} // namespace

bool terminalStatusIsActive(const std::optional<QString> &status) { return status == QStringLiteral("active"); }

struct TerminalReportTab::Parts {
    TerminalReportTab *self = nullptr;
    TerminalReportCubit *cubit = nullptr;
    ReportTabContext context;
    std::optional<DateRange> range;
    bool exportOpen = false;
    // The list the cards were made from, held so that its storage cannot be reused by a later
    // answer and mistaken for it.
    QList<TerminalReportRecord> shownRecords;

    QPushButton *rangeButton = nullptr;
    QPushButton *apply = nullptr;
    QWidget *strip = nullptr;
    QHBoxLayout *stripRow = nullptr;
    QStackedWidget *content = nullptr;
    QWidget *loading = nullptr;
    QWidget *errorView = nullptr;
    QLabel *emptyView = nullptr;
    QScrollArea *scroll = nullptr;
    QWidget *cards = nullptr;
    ReportBottomBar *bottom = nullptr;

    void build();
    void pickRange();
    void render();
    void onState();
    void openExport();
};

void TerminalReportTab::Parts::build()
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    auto *column = new QVBoxLayout(self);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *bar = new QFrame(self);
    bar->setObjectName(QStringLiteral("terminalsFilterBar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 8, 16, 8);
    rangeButton = new QPushButton(SvgIcon::icon(QStringLiteral("home_calendar_week"), scheme.primary, 16),
                                  reportRangeLabel(range), bar);
    rangeButton->setObjectName(QStringLiteral("terminalsRange"));
    rangeButton->setProperty("variant", QStringLiteral("outlined"));
    QObject::connect(rangeButton, &QPushButton::clicked, self, [this] { pickRange(); });
    row->addWidget(rangeButton);
    row->addStretch(1);
    auto *clear = new QPushButton(t("common.clear"), bar);
    clear->setObjectName(QStringLiteral("terminalsClear"));
    clear->setProperty("variant", QStringLiteral("text"));
    apply = new QPushButton(t("common.apply"), bar);
    apply->setObjectName(QStringLiteral("terminalsApply"));
    apply->setProperty("variant", QStringLiteral("filled"));
    apply->setDefault(true);
    row->addWidget(clear);
    row->addWidget(apply);
    QObject::connect(apply, &QPushButton::clicked, self, [this] {
        TerminalReportFilter filter;
        if (range) {
            filter.dateFrom = range->first.toString(QStringLiteral("yyyy-MM-dd"));
            filter.dateTo = range->last.toString(QStringLiteral("yyyy-MM-dd"));
        }
        (void)cubit->applyFilter(filter);
    });
    QObject::connect(clear, &QPushButton::clicked, self, [this] {
        range.reset();
        rangeButton->setText(reportRangeLabel(range));
        (void)cubit->load();
    });
    column->addWidget(bar);

    strip = new QWidget(self);
    strip->setObjectName(QStringLiteral("terminalsSummaryStrip"));
    stripRow = new QHBoxLayout(strip);
    stripRow->setContentsMargins(16, 8, 16, 8);
    stripRow->setSpacing(24);
    column->addWidget(strip);

    content = new QStackedWidget(self);
    content->setObjectName(QStringLiteral("terminalsContent"));
    loading = new QWidget(content);
    loading->setObjectName(QStringLiteral("terminalsLoading"));
    auto *loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addStretch(1);
    loadingColumn->addWidget(busyBar(QStringLiteral("terminalsBusy"), loading), 0, Qt::AlignCenter);
    loadingColumn->addStretch(1);
    content->addWidget(loading);
    errorView = new QWidget(content);
    errorView->setObjectName(QStringLiteral("terminalsError"));
    auto *errorColumn = new QVBoxLayout(errorView);
    auto *retry = new QPushButton(t("common.retry"), errorView);
    retry->setObjectName(QStringLiteral("terminalsRetry"));
    retry->setProperty("variant", QStringLiteral("text"));
    // The range that failed is asked again, as the bar still shows it.
    QObject::connect(retry, &QPushButton::clicked, self,
                     [this] { (void)cubit->load(cubit->state().filter.withPage(1)); });
    errorColumn->addStretch(1);
    errorColumn->addWidget(retry, 0, Qt::AlignCenter);
    errorColumn->addStretch(1);
    content->addWidget(errorView);
    emptyView = new QLabel(t("reports.terminals.empty"), content);
    emptyView->setObjectName(QStringLiteral("terminalsEmpty"));
    emptyView->setAlignment(Qt::AlignCenter);
    emptyView->setWordWrap(true);
    content->addWidget(emptyView);
    scroll = new QScrollArea(content);
    scroll->setObjectName(QStringLiteral("terminalsList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    content->addWidget(scroll);
    column->addWidget(content, 1);

    bottom = new ReportBottomBar(context.permissions, [] {}, [this] { openExport(); }, self);
    column->addWidget(bottom);
}

void TerminalReportTab::Parts::pickRange()
{
    if (!context.rangePicker)
        return;
    const QDate today = context.today ? context.today() : QDate::currentDate();
    QPointer<TerminalReportTab> tab(self);
    context.rangePicker->pick(self, QDate(2020, 1, 1), today, range, [this, tab](DateRange picked) {
        if (!tab)
            return;
        range = picked;
        rangeButton->setText(reportRangeLabel(range));
    });
}

void TerminalReportTab::Parts::render()
{
    const TerminalReportState &s = cubit->state();
    apply->setEnabled(s.status != ReportStatus::loading);
    const bool any = !s.records.isEmpty();
    if (any) {
        clearLayout(stripRow);
        qint64 sales = 0;
        double revenue = 0;
        for (const TerminalReportRecord &r : s.records) {
            sales += r.salesCount;
            revenue += r.totalRevenue;
        }
        stripRow->addWidget(
            new ReportSummaryChip(t("reports.terminals.summary_terminals"), QString::number(s.records.size()), strip));
        stripRow->addWidget(new ReportSummaryChip(t("reports.terminals.summary_transactions"), QString::number(sales), strip));
        stripRow->addWidget(new ReportSummaryChip(t("reports.terminals.summary_revenue"), terminalDollars(revenue), strip));
        stripRow->addStretch(1);
    }
    strip->setVisible(any);
    bottom->setVisible(any);
    bottom->setInputs({int(s.records.size()), s.total, false, false, s.status == ReportStatus::exporting,
                       !any || s.status == ReportStatus::exporting});
    if (s.status == ReportStatus::loading) {
        content->setCurrentWidget(loading);
    } else if (s.status == ReportStatus::error && !any) {
        content->setCurrentWidget(errorView);
    } else if (s.status == ReportStatus::loaded && !any) {
        content->setCurrentWidget(emptyView);
    } else {
        // The cards are made again only when another list of terminals arrives.
        if (!cards || !shownRecords.isSharedWith(s.records)) {
            shownRecords = s.records;
            cards = new QWidget;
            cards->setObjectName(QStringLiteral("terminalsCards"));
            auto *list = new QVBoxLayout(cards);
            list->setContentsMargins(12, 12, 12, 12);
            list->setSpacing(10);
            for (const TerminalReportRecord &r : s.records)
                list->addWidget(new TerminalReportCard(r, cards));
            list->addStretch(1);
            replaceScrollContent(scroll, cards);
        }
        content->setCurrentWidget(scroll);
    }
}

void TerminalReportTab::Parts::onState()
{
    const TerminalReportState &s = cubit->state();
    showReportMessage(self, s.status, s.errorMessage, s.exportedFilePath);
    render();
}

void TerminalReportTab::Parts::openExport()
{
    QPointer<TerminalReportCubit> holder(cubit);
    auto action = [holder](QString path, ExportFormat format) -> QCoro::Task<void> {
        if (!holder)
            co_return;
        co_await holder->exportData(path, exportFormatName(format));
        if (holder)
            raiseExportFailure(holder->exportFailure());
    };
    openReportExport(self, QStringLiteral("terminal_report"), action, context.exportLocation, exportOpen);
}

TerminalReportTab::TerminalReportTab(TerminalReportCubit *cubit, ReportTabContext context, QWidget *parent)
    : QWidget(parent), m_d(std::make_unique<Parts>())
{
    setObjectName(QStringLiteral("terminalReportTab"));
    m_d->self = this;
    m_d->cubit = cubit;
    m_d->context = std::move(context);
    m_d->build();
    connect(cubit, &StateHolder::stateChanged, this, [this] { m_d->onState(); });
    m_d->render();
    (void)cubit->load();
}

TerminalReportTab::~TerminalReportTab() = default;

void registerTerminalReportTab(ReportTabRegistry &registry)
{
    registry.registerTab(ReportTab::terminals,
                         {[] { return std::static_pointer_cast<StateHolder>(sl().get<TerminalReportCubit>()); },
                          [](StateHolder *holder, const ReportTabContext &context, QWidget *parent) -> QWidget * {
                              return new TerminalReportTab(static_cast<TerminalReportCubit *>(holder), context, parent);
                          }});
}

} // namespace zv
