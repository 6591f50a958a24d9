/*
 * Lets the user choose a sales channel and a period and shows the financial report for them, with
 * refresh and export. Each choice is kept in a FinancialPanelChoice, which becomes the filter for
 * the cubit's load; the outcome comes back through stateChanged, and render picks loading, error,
 * empty or results from the cubit's state. The cards are built anew only when the data or the need
 * for channel cards differs from what is on screen. The widgets must be built before the panel or
 * the list is rendered, because both rendering steps use them without checking.
 */
#include "feature/reports/presentation/pages/financial_report_tab.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/job.h"
#include "shared/bloc/permission_cubit.h"
#include "feature/reports/presentation/cubit/financial_report_cubit.h"
#include "feature/reports/presentation/pages/financial_report_sections.h"
#include "feature/reports/presentation/pages/report_tab_registration.h"
#include "feature/reports/presentation/widgets/report_tab_frame.h"
#include "feature/reports/presentation/widgets/report_widgets.h"
#include "shared/widgets/retranslate.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/easy_refresh_controller.h"
#include "shared/widgets/easy_refresher.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/widget_rebuild.h"
#include "shared/widgets/font_size.h"
#include "core/utils/store_clock.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <utility>

namespace zv {

namespace {

// Accepts exactly two whole numbers joined by one dash, with the month from 1 to 12. The outputs
// are written only on success, so a caller's starting values survive a refusal. "2024-03" gives
// 2024 and 3; "2024-13" fails on the month and "custom" fails because it has a single part.
bool financialIsMonthKey(const QString &key, int *year, int *month)
{
    const QStringList parts = key.split(QLatin1Char('-'));
    if (parts.size() != 2)
        return false;
    bool yearOk = false, monthOk = false;
    const int y = parts.at(0).toInt(&yearOk);
    const int m = parts.at(1).toInt(&monthOk);
    if (!yearOk || !monthOk || m < 1 || m > 12)
        return false;
    *year = y;
    *month = m;
    return true;
}

} // namespace

// Only the period key is set here, to the month that holds today; the other fields keep their
// declared defaults.
FinancialPanelChoice FinancialPanelChoice::initial(QDate today)
{
    FinancialPanelChoice c;
    c.periodKey = reportMonthKey(today.year(), today.month());
    return c;
}

// A confirmed custom range comes first, then a month key, then the month of today. The key
// "custom" without a stored range is no month key either, so it ends at the current month, as does
// any key that cannot be read.
DateRange FinancialPanelChoice::effectiveRange(QDate today) const
{
    if (periodKey == QLatin1String("custom") && customRange)
        return *customRange;
    int year = 0, month = 0;
    if (financialIsMonthKey(periodKey, &year, &month))
        return reportRangeForMonth(year, month);
    return reportRangeForMonth(today.year(), today.month());
}

// Both dates come from one resolved range, so they cannot belong to different periods. The date
// passed in matters only when the choice falls back to the current month.
FinancialReportFilter FinancialPanelChoice::toFilter(QDate today) const
{
    const DateRange range = effectiveRange(today);
    return {channel, FinancialReportFilter::formatDate(range.first), FinancialReportFilter::formatDate(range.last)};
}

// Holds the tab's widgets, its choice and the record of what is drawn. The raw pointers self and
// cubit are only borrowed: nothing here deletes them.
struct FinancialReportTab::Parts {
    FinancialReportTab *self = nullptr;
    FinancialReportCubit *cubit = nullptr;
    ReportTabContext context;
    FinancialPanelChoice choice;
    // Shared because a running refresh holds its own reference and may still report to the
    // controller after this struct is gone.
    std::shared_ptr<EasyRefreshController> refresh = std::make_shared<EasyRefreshController>();
    ReportTabFrame *frame = nullptr;

    QButtonGroup *channels = nullptr;
    ReportPeriodField periodField;
    QComboBox *period = nullptr;
    EasyRefresher *refresher = nullptr;
    QScrollArea *scroll = nullptr;
    QWidget *list = nullptr;
    QWidget *exportBar = nullptr;
    ReportExportButton exportButton;

    // What the list shows, so that it is rebuilt only when that changes.
    struct Shown {
        std::optional<FinancialReport> report;
        std::optional<FinancialComparison> comparison;
        // Part of the comparison because a channel click changes the list's shape before a new
        // report arrives.
        bool channelCards = false;
        // Compares every field above, so anything new that shapes the list has to be added here,
        // or the old cards would stay in view.
        bool operator==(const Shown &) const = default;
    };
    // Empty means that the next report must be drawn, whatever it holds.
    std::optional<Shown> shown;

    // Asked afresh at each call, so a tab left open past midnight works with the new date.
    QDate today() const { return context.today ? context.today() : StoreClock::now().date(); }
    void build();
    void renderPanel();
    void render();
    void rebuildList(const FinancialReport &report, const std::optional<FinancialComparison> &comparison);
    void onState();
    void applyFilter();
    void pickRange();
};

// Creates the widgets and their connections once, without loading anything. self, cubit and
// context must be set beforehand, as the frame, the period field and the export button take them
// here.
void FinancialReportTab::Parts::build()
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    // No summary strip: the report is its own summary.
    frame = new ReportTabFrame({QStringLiteral("financial"), QStringLiteral("financial_report"), ReportLoadingLook::bar,
                                ReportErrorLook::iconAndText, {}, t("reports.common.error_loading"), {}},
                               self);
    frame->setSummaryVisible(false);
    // Repeats the filter held in the cubit's state, not the one the panel would produce now.
    frame->setRetry([this] { (void)cubit->load(cubit->state().filter); });

    QFrame *panel = frame->addFilterBar();
    panel->setObjectName(QStringLiteral("financialFilterPanel"));
    // The panel paints its palette's Window colour only with this flag, so the tint below depends
    // on it.
    panel->setAutoFillBackground(true);
    QPalette tinted = panel->palette();
    QColor tint = scheme.primary;
    tint.setAlphaF(0.05);
    tinted.setColor(QPalette::Window, tint);
    panel->setPalette(tinted);
    auto *body = new QVBoxLayout(panel);
    body->setContentsMargins(16, 10, 16, 10);
    body->setSpacing(8);
    auto *segments = new QHBoxLayout;
    // The button ids are the enum's own values: the click handler casts them back and renderPanel
    // finds the button by them.
    channels = addReportSegments(segments, panel, QStringLiteral("financialChannel_"),
                                 {{int(SalesChannelFilter::all), salesChannelName(SalesChannelFilter::all),
                                   t("reports.sales.channel_all"), QStringLiteral("all_inclusive")},
                                  {int(SalesChannelFilter::online), salesChannelName(SalesChannelFilter::online),
                                   t("reports.sales.channel_online"), QStringLiteral("nav/shopping_bag")},
                                  {int(SalesChannelFilter::pos), salesChannelName(SalesChannelFilter::pos),
                                   t("reports.sales.channel_pos"), QStringLiteral("nav/point_of_sale")}});
    segments->addStretch(1);
    body->addLayout(segments);
    // A click on the segment already chosen also arrives here, and the early return spares a
    // needless load. For a real change, render runs before the load so that the two channel cards
    // come or go at once over the report already held.
    QObject::connect(channels, &QButtonGroup::idClicked, self, [this](int id) {
        if (SalesChannelFilter(id) == choice.channel)
            return;
        choice.channel = SalesChannelFilter(id);
        renderPanel();
        render();
        applyFilter();
    });

    auto *periodRow = new QHBoxLayout;
    periodRow->setSpacing(8);
    periodRow->addWidget(plainLabel(t("reports.sales.period_label"), panel));
    periodField = frame->periodField(today(), panel);
    period = periodField.period;
    periodRow->addWidget(period);
    periodRow->addStretch(1);
    body->addLayout(periodRow);
    // activated fires for the user's picks, not for changes made in code, so renderPanel can set
    // the dropdown without starting a load. It also fires when the same entry is picked again,
    // which reloads a month or reopens the range picker.
    QObject::connect(period, &QComboBox::activated, self, [this](int index) {
        const QVariant data = period->itemData(index);
        // An entry without data carries no period key, so it leaves the choice alone.
        if (!data.isValid())
            return;
        const QString key = data.toString();
        if (key == QLatin1String("custom")) {
            // The dropdown keeps the period until a range is confirmed.
            renderPanel();
            pickRange();
            return;
        }
        choice.periodKey = key;
        renderPanel();
        // Unlike a channel click, this needs no render first: the period does not shape the list,
        // which waits for the new report.
        applyFilter();
    });

    QObject::connect(periodField.edit, &QPushButton::clicked, self, [this] { pickRange(); });
    body->addWidget(periodField.customLine);

    scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("financialScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A short report is still pulled: the refresher also reads the wheel at the list's top.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    refresher = new EasyRefresher(refresh, scroll, frame->content());
    refresher->setObjectName(QStringLiteral("financialRefresher"));
    refresher->setEnableRefresh(true);
    // The report arrives whole, so there is no further page to pull.
    refresher->setHasMore(false);
    refresher->setOnRefresh([this] {
        // The lambda captures nothing and takes what it needs as parameters, since a coroutine
        // keeps copies of its parameters while captures would vanish with the lambda when the
        // outer handler returns.
        auto run = [](QPointer<FinancialReportCubit> holder,
                      std::shared_ptr<EasyRefreshController> controller) -> Job<> {
            // With the cubit already gone there is nothing to load, but the pull still has to be
            // ended.
            if (!holder) {
                controller->refreshFailed();
                co_return;
            }
            co_await holder->load(holder->state().filter);
            // The outcome is read from the cubit's status: error fails the pull, any other status
            // completes it.
            if (holder->state().status == FinancialStatus::error)
                controller->refreshFailed();
            else
                controller->refreshCompleted(true);
        };
        (void)run(QPointer<FinancialReportCubit>(cubit), refresh);
    });
    frame->setResults(refresher);

    exportBar = new QFrame(self);
    exportBar->setObjectName(QStringLiteral("financialExportBar"));
    exportBar->setProperty("card", true);
    auto *barRow = new QHBoxLayout(exportBar);
    barRow->setContentsMargins(16, 8, 16, 8);
    barRow->addStretch(1);
    exportButton = makeReportExportButton(QStringLiteral("financialExport"), context.permissions, exportBar);
    QObject::connect(exportButton.button, &QPushButton::clicked, self, [this] {
        frame->openExport(reportExportAction(cubit), context.exportLocation);
    });
    barRow->addWidget(exportButton.guard);
    exportBar->setMinimumHeight(52);
    frame->addBottom(exportBar);
}

// Writes the choice back to the controls and loads nothing. It also returns the dropdown to the
// period in force after "custom" is picked but not yet confirmed.
void FinancialReportTab::Parts::renderPanel()
{
    if (QAbstractButton *segment = channels->button(int(choice.channel)))
        segment->setChecked(true);
    periodField.show(choice.periodKey, choice.effectiveRange(today()));
}

// Builds a complete new column and swaps it in, rather than altering the old cards. The order of
// the addWidget calls is the order on screen: warning, comparison, statement, ring, channel cards.
void FinancialReportTab::Parts::rebuildList(const FinancialReport &report,
                                             const std::optional<FinancialComparison> &comparison)
{
    // Read before the swap, because the new content may move the scroll bar.
    const int scrolled = scroll->verticalScrollBar()->value();
    auto *next = new QWidget;
    next->setObjectName(QStringLiteral("financialList"));
    auto *column = new QVBoxLayout(next);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(12);
    if (report.summary.missingCostLines > 0)
        column->addWidget(financialBanner(report.summary.missingCostLines, next));
    if (comparison)
        column->addWidget(financialComparisonStrip(*comparison, next));
    column->addWidget(financialStatementCard(report.summary, next));
    // The ring needs both data and at least one segment; the statement above is shown even for a
    // report without data.
    if (report.hasData() && !report.segments.isEmpty())
        column->addWidget(financialPieCard(report, next));
    // Follows the panel's choice, not the report's own filter, so it agrees with the flag stored
    // in Shown.
    if (choice.channel == SalesChannelFilter::all) {
        auto *pair = new QHBoxLayout;
        pair->setSpacing(12);
        // Both cards get a stretch of 1, so they share the row's spare width evenly.
        pair->addWidget(financialChannelCard("financialChannelCard_online", QStringLiteral("nav/shopping_bag"),
                                             t("reports.sales.channel_online"), financialIndigo, report.online, next),
                        1);
        pair->addWidget(financialChannelCard("financialChannelCard_pos", QStringLiteral("nav/point_of_sale"),
                                             t("reports.sales.channel_pos"), financialTeal, report.pos, next),
                        1);
        column->addLayout(pair);
    }
    // Takes the spare height of a short report, which would otherwise be spread among the cards.
    column->addStretch(1);
    replaceScrollContent(scroll, next);
    list = next;
    // The scroll bar bounds this to its current range, so a position beyond the end lands at the
    // end.
    scroll->verticalScrollBar()->setValue(scrolled);
}

// Chooses the view from the report first and the status second. While the state holds a report,
// results stay in view even during loading or after an error; the status picks the view only when
// there is none.
void FinancialReportTab::Parts::render()
{
    const FinancialReportState &s = cubit->state();
    const bool exporting = s.status == FinancialStatus::exporting;
    // The bar appears with any report, even one without data; in that case only the button is held
    // back.
    exportBar->setVisible(s.report.has_value());
    // Nothing is exported while a load runs, even one that keeps its report in view.
    exportButton.setExporting(exporting, !(s.report && s.report->hasData()) || exporting ||
                                             s.status == FinancialStatus::loading);
    if (!s.report) {
        // Forgets the drawn list, so the next report is built even if it equals the last one.
        shown.reset();
        if (s.status == FinancialStatus::loading)
            frame->showLoading();
        else if (s.status == FinancialStatus::error)
            frame->showError(s.errorMessage.value_or(t("reports.common.error_loading")));
        else
            frame->showEmpty();
        return;
    }
    const Shown now{s.report, s.comparison, choice.channel == SalesChannelFilter::all};
    // An empty record differs from any value, so the first report always builds the list. A status
    // change with equal data, such as the start of an export, leaves the cards and the scroll
    // position alone.
    if (shown != now) {
        rebuildList(*s.report, s.comparison);
        shown = now;
    }
    frame->showResults();
}

// Messages are shown only on this path. Channel clicks and language switches call render directly,
// so they do not repeat an old error or export message.
void FinancialReportTab::Parts::onState()
{
    const FinancialReportState &s = cubit->state();
    if (s.status == FinancialStatus::exported && s.exportedFilePath)
        AppMessage::success(self, t("reports.common.exported_to", {{QStringLiteral("path"), *s.exportedFilePath}}));
    else if (s.status == FinancialStatus::error)
        AppMessage::error(self, s.errorMessage.value_or(t("common.error_occurred")));
    render();
}

// Only starts the load; the view follows when the cubit reports its new state.
void FinancialReportTab::Parts::applyFilter()
{
    (void)cubit->load(choice.toFilter(today()));
}

// The choice stays untouched until the callback brings a range. A range confirmed earlier survives
// a switch to a month and is offered to the picker again.
void FinancialReportTab::Parts::pickRange()
{
    const QDate now = today();
    pickReportRange(self, context, reportPickerInitial(choice.customRange, choice.effectiveRange(now), now),
                    [this](DateRange range) {
                        // Range and key are set together, as effectiveRange uses the custom range
                        // only when both are present.
                        choice.customRange = range;
                        choice.periodKey = QStringLiteral("custom");
                        renderPanel();
                        applyFilter();
                    });
}

// The order matters: today reads the context, so that is moved in before the initial choice is
// made, and the connection is in place before the first load so that its state changes are seen.
FinancialReportTab::FinancialReportTab(FinancialReportCubit *cubit, ReportTabContext context, QWidget *parent)
    : QWidget(parent), m_d(std::make_unique<Parts>())
{
    setObjectName(QStringLiteral("financialReportTab"));
    m_d->self = this;
    m_d->cubit = cubit;
    m_d->context = std::move(context);
    m_d->choice = FinancialPanelChoice::initial(m_d->today());
    m_d->build();
    m_d->renderPanel();
    connect(cubit, &StateHolder::stateChanged, this, [this] { m_d->onState(); });
    // A language switch keeps the period and the report: both are written again.
    onLanguageChange(this, [this] {
        m_d->renderPanel();
        // Shown holds no texts, so without this reset an unchanged report would keep its cards in
        // the old language.
        m_d->shown.reset();
        m_d->render();
    });
    // Draws whatever state the cubit already holds before the load begins.
    m_d->render();
    // The first load asks for the current month of every channel as such.
    (void)cubit->load(FinancialReportFilter::currentMonth(m_d->today()));
}

// Runs while the parts still exist. Dropping the tab's reference alone might not end the
// controller, as a running refresh can hold another.
FinancialReportTab::~FinancialReportTab() { m_d->refresh->dispose(); }

// Refers to the live choice, so it follows later changes and is valid only as long as the tab.
const FinancialPanelChoice &FinancialReportTab::choice() const { return m_d->choice; }

void registerFinancialReportTab(ReportTabRegistry &registry)
{
    registerReportTabView<FinancialReportTab, FinancialReportCubit>(registry, ReportTab::financial);
}

} // namespace zv
