/*
 * Shows sales figures per terminal as a column of cards, with totals in a summary strip and a date
 * range bar. The tab keeps its state in Parts, whose build() describes the page to a
 * PagedReportFrame and connects the bar's buttons to the cubit. Apply and Clear ask the cubit for
 * data; the callbacks given to the frame take a TerminalReportState and turn its records into
 * chips and cards. A picked range waits in Parts and reaches the cubit through Apply. build()
 * creates the frame, so it has to run before the frame is started.
 */
#include "feature/reports/presentation/pages/terminal_report_tab.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "feature/reports/domain/entities/sales_financial_summary.h"
#include "feature/reports/presentation/cubit/terminal_report_cubit.h"
#include "feature/reports/presentation/pages/report_tab_registration.h"
#include "feature/reports/presentation/widgets/paged_report_frame.h"
#include "feature/reports/presentation/widgets/report_widgets.h"
#include "shared/widgets/date_range_picker.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/pill_label.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/widget_rebuild.h"
#include "core/utils/display_format.h"
#include "core/utils/money.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <utility>

namespace zv {

namespace {

// Stands in the status chip when a terminal has no status, so the chip is not left blank.
const QString terminalDash = QString(QChar(0x2014));

// Takes dollars, scales them to cents and rounds there before formatting: 12.5 reaches fmt::usd as
// 1250. Passing cents by mistake would show a figure a hundred times too high.
QString terminalDollars(double amount) { return fmt::usd(money::roundHalfUp(amount * 100.0)); }

// One terminal: name and code, the status chip, four figures and the payment pills. Not tappable.
class TerminalReportCard final : public QFrame {
public:
    // The record is read once and not kept, and the colours are taken from the theme at this
    // moment. A card therefore does not follow later data; showCards builds new cards instead.
    TerminalReportCard(const TerminalReportRecord &r, QWidget *parent) : QFrame(parent)
    {
        setObjectName(QStringLiteral("terminalCard"));
        const ColorScheme &scheme = AppTheme::current().scheme();
        // The selector uses the object name because QLabel is a QFrame too: a plain QFrame rule
        // would draw the border and background round the labels inside the card as well.
        setStyleSheet(QStringLiteral("#terminalCard { background: %1; border: 1px solid %2; border-radius: 12px; }")
                          .arg(scheme.surfaceContainerLowest.name(), scheme.outlineVariant.name()));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(14, 14, 14, 14);
        column->setSpacing(12);
        QPalette muted = palette();
        muted.setColor(QPalette::WindowText, scheme.onSurfaceVariant);

        auto *header = new QHBoxLayout;
        header->setSpacing(10);
        auto *icon = plainLabel(this);
        // Drawn for the screen's pixel ratio, so that the 24 px icon stays sharp on a high-density
        // display.
        icon->setPixmap(SvgIcon::pixmap(QStringLiteral("nav/point_of_sale"), scheme.primary, 24, devicePixelRatioF()));
        header->addWidget(icon, 0, Qt::AlignTop);
        auto *names = new QVBoxLayout;
        names->setSpacing(2);
        auto *name = plainLabel(r.terminalText(), this);
        name->setObjectName(QStringLiteral("terminalCardName"));
        QFont bold = name->font();
        bold.setBold(true);
        name->setFont(bold);
        name->setWordWrap(true);
        names->addWidget(name);
        // A missing code and an empty one are treated alike: the row is left out, so no blank line
        // opens under the name.
        if (r.terminalCode && !r.terminalCode->isEmpty()) {
            auto *code = plainLabel(*r.terminalCode, this);
            code->setObjectName(QStringLiteral("terminalCardCode"));
            QFont small = code->font();
            small.setPixelSize(12);
            code->setFont(small);
            code->setPalette(muted);
            names->addWidget(code);
        }
        // The names take the spare width, which pushes the chip to the right edge and gives a long
        // name room to wrap.
        header->addLayout(names, 1);
        auto *chip = new PillLabel(r.status.value_or(terminalDash), this);
        chip->setObjectName(QStringLiteral("terminalCardStatus"));
        QFont chipFont = chip->font();
        chipFont.setPixelSize(11);
        chip->setFont(chipFont);
        chip->setPadding(8, 2);
        // Any other status, a missing one included, gets the muted colour.
        if (terminalStatusIsActive(r.status))
            chip->setColours(QColor(0x38, 0x8E, 0x3C), 0.15);
        else
            chip->setColours(scheme.onSurfaceVariant, 0.12);
        header->addWidget(chip, 0, Qt::AlignTop);
        column->addLayout(header);

        auto *metrics = new QGridLayout;
        metrics->setHorizontalSpacing(8);
        metrics->setVerticalSpacing(2);
        // The order here sets the grid column and the object name of each value: revenue is
        // terminalCardMetric_0 and shifts is terminalCardMetric_3. Moving an entry changes both.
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
            auto *label = plainLabel(figure.label, this);
            QFont small = label->font();
            small.setPixelSize(12);
            label->setFont(small);
            label->setPalette(muted);
            auto *value = plainLabel(figure.value, this);
            value->setObjectName(QStringLiteral("terminalCardMetric_%1").arg(columnIndex));
            QFont weight = value->font();
            weight.setWeight(figure.weight);
            value->setFont(weight);
            metrics->addWidget(label, 0, columnIndex);
            metrics->addWidget(value, 1, columnIndex);
            // Equal stretch keeps the four columns sharing the width evenly, however long one
            // figure is.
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
        // A pill is added for a zero amount too, so each card shows the same three payment kinds.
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

// An empty optional compares unequal to any text, so a missing status gives false without a
// separate check. The comparison is case-sensitive: "Active" gives false.
bool terminalStatusIsActive(const std::optional<QString> &status) { return status == QStringLiteral("active"); }

// The callbacks and click handlers below capture a pointer to this struct. It is held through a
// unique_ptr in the tab, so its address stays the same for the tab's life.
struct TerminalReportTab::Parts {
    std::unique_ptr<PagedReportFrame<TerminalReportCubit>> frame;
    // The range shown on the button, which may differ from the one last sent until Apply is
    // pressed. Empty means no date limit.
    std::optional<DateRange> range;
    // The list the cards were made from, held so that its storage cannot be reused by a later
    // answer and mistaken for it.
    QList<TerminalReportRecord> shownRecords;
    QPushButton *rangeButton = nullptr;
    QScrollArea *scroll = nullptr;
    // Null until the first list has been shown; showCards uses that to tell a first call from a
    // repeated one.
    QWidget *cards = nullptr;

    void build(TerminalReportTab *self, TerminalReportCubit *cubit, const ReportTabContext &context);
    void showCards(const TerminalReportState &s);
};

void TerminalReportTab::Parts::build(TerminalReportTab *self, TerminalReportCubit *cubit,
                                     const ReportTabContext &context)
{
    scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("terminalsList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // With horizontal scrolling off and a resizable content widget, the cards take the width of
    // the view and their texts wrap.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    PagedReportDescription<TerminalReportCubit> d;
    d.frame = {QStringLiteral("terminals"), QStringLiteral("terminal_report"), ReportLoadingLook::bar,
               ReportErrorLook::retryOnly, {}, t("reports.terminals.empty"), {}};
    d.summaryWhen = ReportSummaryWhen::withRecords;
    d.results = scroll;
    d.showResults = [this](const TerminalReportState &s) { showCards(s); };
    // Totals cover the records in the state. Revenue is added unrounded and rounded once at the
    // end, so it can differ from the sum of the card figures: three terminals at 0.004 each show
    // $0.00, while their total of 0.012 shows $0.01.
    d.summary = [this](const TerminalReportState &s) {
        qint64 sales = 0;
        double revenue = 0;
        for (const TerminalReportRecord &r : s.records()) {
            sales += r.salesCount;
            revenue += r.totalRevenue;
        }
        // The frame pointer is read when the callback runs, not when it is made. It is still null
        // until make_unique below returns, so this must not be called during the frame's
        // construction.
        frame->frame()->setSummaryChips({{t("reports.terminals.summary_terminals"), QString::number(s.records().size())},
                                         {t("reports.terminals.summary_transactions"), QString::number(sales)},
                                         {t("reports.terminals.summary_revenue"), terminalDollars(revenue)}});
    };
    frame = std::make_unique<PagedReportFrame<TerminalReportCubit>>(self, cubit, context, std::move(d));

    QFrame *bar = frame->frame()->addFilterBar();
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 8, 16, 8);
    rangeButton = frame->frame()->rangeButton(bar);
    rangeButton->setText(reportRangeLabel(range));
    // Picking a range changes only the stored value and the button text. Nothing is requested
    // until Apply, so the cards may still belong to the earlier range.
    QObject::connect(rangeButton, &QPushButton::clicked, self, [this, self, context] {
        pickReportRange(self, context, range, [this](DateRange picked) {
            range = picked;
            rangeButton->setText(reportRangeLabel(range));
        });
    });
    row->addWidget(rangeButton);
    row->addStretch(1);
    const auto [clear, apply] = frame->frame()->addFilterActions(bar);
    apply->setDefault(true);
    row->addWidget(clear);
    row->addWidget(apply);
    QObject::connect(apply, &QPushButton::clicked, self, [this, cubit] {
        TerminalReportFilter filter;
        // With no range picked both dates stay unset in the filter. A range of 1 to 31 March 2025
        // is sent as "2025-03-01" and "2025-03-31".
        if (range) {
            filter.dateFrom = range->first.toString(QStringLiteral("yyyy-MM-dd"));
            filter.dateTo = range->last.toString(QStringLiteral("yyyy-MM-dd"));
        }
        (void)cubit->applyFilter(filter);
    });
    // Drops the picked range first, so that the button text matches the load that follows.
    QObject::connect(clear, &QPushButton::clicked, self, [this, cubit] {
        range.reset();
        rangeButton->setText(reportRangeLabel(range));
        (void)cubit->load();
    });
}

void TerminalReportTab::Parts::showCards(const TerminalReportState &s)
{
    // The cards are made again only when another list of terminals arrives.
    if (cards && shownRecords.isSharedWith(s.records()))
        return;
    // Taking this copy makes the two lists share storage, which is what the test above looks for
    // next time. The test on cards comes first because shownRecords starts empty: an empty first
    // answer could otherwise pass for one already shown.
    shownRecords = s.records();
    cards = new QWidget;
    cards->setObjectName(QStringLiteral("terminalsCards"));
    auto *list = new QVBoxLayout(cards);
    list->setContentsMargins(12, 12, 12, 12);
    list->setSpacing(10);
    for (const TerminalReportRecord &r : s.records())
        list->addWidget(new TerminalReportCard(r, cards));
    // The stretch takes the height left over, so a few cards stay at the top at their own height.
    list->addStretch(1);
    replaceScrollContent(scroll, cards);
}

TerminalReportTab::TerminalReportTab(TerminalReportCubit *cubit, ReportTabContext context, QWidget *parent)
    : QWidget(parent), m_d(std::make_unique<Parts>())
{
    setObjectName(QStringLiteral("terminalReportTab"));
    // Order matters: build() creates the frame that start() is called on, and the first load is
    // asked for once the page is in place.
    m_d->build(this, cubit, context);
    m_d->frame->start();
    (void)cubit->load();
}

// Defined here because Parts is complete only in this file, and the unique_ptr needs the whole
// type to delete it.
TerminalReportTab::~TerminalReportTab() = default;

void registerTerminalReportTab(ReportTabRegistry &registry)
{
    registerReportTabView<TerminalReportTab, TerminalReportCubit>(registry, ReportTab::terminals);
}

} // namespace zv
