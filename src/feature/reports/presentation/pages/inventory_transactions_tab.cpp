#include "feature/reports/presentation/pages/inventory_transactions_tab.h"

#include "core/di/service_locator.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/job.h"
#include "core/utils/json_read.h"
#include "feature/permission/presentation/bloc/permission_cubit.h"
#include "feature/reports/data/services/report_export_location_service.h"
#include "feature/reports/presentation/cubit/inventory_transactions_cubit.h"
#include "feature/reports/presentation/widgets/export_options_dialog.h"
#include "feature/reports/domain/entities/inventory_report.h"
#include "feature/reports/domain/entities/sales_financial_summary.h"
#include "feature/reports/presentation/widgets/report_widgets.h"
#include "shared/widgets/date_range_picker.h"
#include "shared/widgets/dialog_answer.h"
#include "shared/widgets/easy_refresh_controller.h"
#include "shared/widgets/easy_refresher.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/widget_rebuild.h"

#include <QButtonGroup>
#include <QDateTime>
#include <QLocale>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace zv {

namespace {

const QString transactionsDash = QString(QChar(0x2014));
// The all-types chip's id: a button group gives -1 a meaning of its own.
constexpr int transactionsAllTypes = 100;

QWidget *transactionsCentred(const char *name, const QString &icon, const QColor &colour, QLabel **text, QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setObjectName(QString::fromLatin1(name));
    auto *column = new QVBoxLayout(box);
    auto *mark = new QLabel(box);
    mark->setPixmap(SvgIcon::pixmap(icon, colour, 48, box->devicePixelRatioF()));
    *text = new QLabel(box);
    (*text)->setWordWrap(true);
    (*text)->setAlignment(Qt::AlignCenter);
    column->addStretch(1);
    column->addWidget(mark, 0, Qt::AlignCenter);
    column->addWidget(*text);
    return box;
}

} // namespace

ReportBadgeLook reportTransactionTypeBadge(const QString &type)
{
    const QString upper = type.toUpper();
    ReportTone tone = ReportTone::grey;
    if (upper == QLatin1String("IN"))
        tone = ReportTone::green;
    else if (upper == QLatin1String("OUT"))
        tone = ReportTone::red;
    else if (upper == QLatin1String("TRANSFER"))
        tone = ReportTone::orange;
    else if (upper == QLatin1String("ADJUST"))
        tone = ReportTone::purple;
    return {upper, tone};
}

QString transactionDateText(const QString &date)
{
    const std::optional<QDateTime> moment = json::parseIsoAsWritten(date);
    if (!moment)
        return date;
    // The day as written: an offset or "Z" is read back onto the written wall clock.
    const QDate day = QDate::fromString(date.left(10), Qt::ISODate);
    return QLocale(QLocale::English).toString(day.isValid() ? day : moment->date(), QStringLiteral("dd MMM yyyy"));
}

QList<ReportColumn> transactionTableColumns()
{
    return {{t("reports.transactions.col_date")},         {t("reports.transactions.col_product")},
            {t("reports.transactions.col_sku")},          {t("reports.transactions.col_warehouse")},
            {t("reports.transactions.col_type")},         {t("reports.transactions.col_qty"), true},
            {t("reports.transactions.col_unit_cost"), true}, {t("reports.transactions.col_total_cost"), true},
            {t("reports.transactions.col_reference")}};
}

ReportCell transactionTableCell(const InventoryTransactionRecord &r, int column)
{
    const auto dollars = [](const std::optional<double> &amount) {
        return amount ? QStringLiteral("$") + reportAmountText(*amount) : transactionsDash;
    };
    switch (column) {
    case 0: return {transactionDateText(r.date)};
    case 1: {
        ReportCell c{r.productText()};
        c.medium = true;
        return c;
    }
    case 2: return {r.variantSku.value_or(transactionsDash)};
    case 3: return {r.warehouseText()};
    case 4: return ReportCell::ofBadge(reportTransactionTypeBadge(r.transactionType));
    case 5: {
        ReportCell c{reportWholeNumber(r.quantity)};
        c.bold = true;
        return c;
    }
    case 6: return {dollars(r.unitCost)};
    case 7: return {dollars(r.totalCost)}; // never computed on screen
    case 8: return {r.referenceId.value_or(transactionsDash)};
    default: return {};
    }
}

struct InventoryTransactionsTab::Parts {
    InventoryTransactionsTab *self = nullptr;
    InventoryTransactionsCubit *cubit = nullptr;
    ReportTabContext context;
    bool expanded = true;
    std::shared_ptr<EasyRefreshController> refresh = std::make_shared<EasyRefreshController>();
    bool exportOpen = false;
    ShownReportRows<InventoryTransactionRecord> shownRows;

    QLabel *arrow = nullptr;
    QWidget *panel = nullptr;
    std::optional<InventoryTransactionType> type;
    std::optional<DateRange> range;
    QButtonGroup *types = nullptr;
    QPushButton *rangeButton = nullptr;
    QPushButton *apply = nullptr;
    QWidget *strip = nullptr;
    QHBoxLayout *stripRow = nullptr;
    QStackedWidget *content = nullptr;
    QWidget *loading = nullptr;
    QWidget *errorView = nullptr;
    QLabel *errorText = nullptr;
    QWidget *emptyView = nullptr;
    EasyRefresher *refresher = nullptr;
    ReportTableModel *model = nullptr;
    ReportBottomBar *bottom = nullptr;

    void build();
    void renderPanel();
    void pickRange();
    void render();
    void onState();
    void loadMore();
    void openExport();
};

void InventoryTransactionsTab::Parts::build()
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    auto *column = new QVBoxLayout(self);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *panelBox = new QFrame(self);
    panelBox->setObjectName(QStringLiteral("transactionsFilterPanel"));
    auto *panelColumn = new QVBoxLayout(panelBox);
    panelColumn->setContentsMargins(16, 8, 16, 8);
    auto *header = new QPushButton(panelBox);
    header->setObjectName(QStringLiteral("transactionsFilterHeader"));
    header->setFlat(true);
    header->setCursor(Qt::PointingHandCursor);
    header->setMinimumHeight(32);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(4, 0, 4, 0);
    auto *icon = new QLabel(header);
    icon->setPixmap(SvgIcon::pixmap(QStringLiteral("order_filter"), scheme.onSurfaceVariant, 18, self->devicePixelRatioF()));
    headerRow->addWidget(icon);
    headerRow->addWidget(new QLabel(t("reports.common.filters"), header));
    headerRow->addStretch(1);
    QPalette muted = header->palette();
    muted.setColor(QPalette::WindowText, scheme.onSurfaceVariant);
    arrow = new QLabel(header);
    headerRow->addWidget(arrow);
    panelColumn->addWidget(header);
    QObject::connect(header, &QPushButton::clicked, self, [this] {
        expanded = !expanded;
        panel->setVisible(expanded);
        arrow->setText(expanded ? QString(QChar(0x25B2)) : QString(QChar(0x25BC)));
    });

    panel = new QWidget(panelBox);
    panel->setObjectName(QStringLiteral("transactionsFilterBody"));
    auto *body = new QVBoxLayout(panel);
    body->setContentsMargins(0, 4, 0, 0);
    body->setSpacing(4);
    body->addWidget(new QLabel(t("reports.transactions.type_label"), panel));
    auto *chipRow = new QHBoxLayout;
    chipRow->setSpacing(6);
    types = new QButtonGroup(panel);
    types->setExclusive(true);
    struct TransactionsChip {
        const char *key;
        ReportTone tone;
        int type; // transactionsAllTypes for all types
    };
    const TransactionsChip chips[] = {{"reports.transactions.type_all", ReportTone::grey, transactionsAllTypes},
                                      {"reports.transactions.type_in", ReportTone::green, int(InventoryTransactionType::IN)},
                                      {"reports.transactions.type_out", ReportTone::red, int(InventoryTransactionType::OUT)},
                                      {"reports.transactions.type_transfer", ReportTone::orange,
                                       int(InventoryTransactionType::TRANSFER)},
                                      {"reports.transactions.type_adjust", ReportTone::purple,
                                       int(InventoryTransactionType::ADJUST)}};
    for (const TransactionsChip &chip : chips) {
        auto *button = new QPushButton(t(chip.key), panel);
        button->setObjectName(QStringLiteral("transactionsType_") + QString::number(chip.type));
        button->setCheckable(true);
        // Selected: the light shade behind a bold label in the dark shade.
        styleReportChoice(button, reportToneBackground(chip.tone), reportToneText(chip.tone), 14);
        types->addButton(button, chip.type);
        chipRow->addWidget(button);
    }
    chipRow->addStretch(1);
    body->addLayout(chipRow);
    QObject::connect(types, &QButtonGroup::idClicked, self, [this](int id) {
        type = id == transactionsAllTypes ? std::nullopt
                                          : std::optional<InventoryTransactionType>(InventoryTransactionType(id));
        renderPanel();
    });
    rangeButton = new QPushButton(SvgIcon::icon(QStringLiteral("home_calendar_week"), scheme.primary, 16), QString(), panel);
    rangeButton->setObjectName(QStringLiteral("transactionsRange"));
    rangeButton->setProperty("variant", QStringLiteral("outlined"));
    QObject::connect(rangeButton, &QPushButton::clicked, self, [this] { pickRange(); });
    auto *rangeRow = new QHBoxLayout;
    rangeRow->addWidget(rangeButton);
    rangeRow->addStretch(1);
    body->addLayout(rangeRow);
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *clear = new QPushButton(t("common.clear"), panel);
    clear->setObjectName(QStringLiteral("transactionsClear"));
    clear->setProperty("variant", QStringLiteral("text"));
    apply = new QPushButton(t("common.apply"), panel);
    apply->setObjectName(QStringLiteral("transactionsApply"));
    apply->setProperty("variant", QStringLiteral("filled"));
    actions->addWidget(clear);
    actions->addWidget(apply);
    body->addLayout(actions);
    QObject::connect(apply, &QPushButton::clicked, self, [this] {
        InventoryTransactionFilter filter;
        filter.transactionType = type;
        if (range) {
            filter.dateFrom = range->first.toString(QStringLiteral("yyyy-MM-dd"));
            filter.dateTo = range->last.toString(QStringLiteral("yyyy-MM-dd"));
        }
        (void)cubit->applyFilter(filter);
    });
    QObject::connect(clear, &QPushButton::clicked, self, [this] {
        type.reset();
        range.reset();
        renderPanel();
        (void)cubit->load();
    });
    panelColumn->addWidget(panel);
    column->addWidget(panelBox);
    arrow->setText(QString(QChar(0x25B2)));

    strip = new QWidget(self);
    strip->setObjectName(QStringLiteral("transactionsSummaryStrip"));
    stripRow = new QHBoxLayout(strip);
    stripRow->setContentsMargins(16, 8, 16, 8);
    stripRow->setSpacing(24);
    column->addWidget(strip);

    content = new QStackedWidget(self);
    content->setObjectName(QStringLiteral("transactionsContent"));
    loading = new QWidget(content);
    loading->setObjectName(QStringLiteral("transactionsLoading"));
    auto *loadingColumn = new QVBoxLayout(loading);
    auto *bar = new QProgressBar(loading);
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(120, 6);
    loadingColumn->addStretch(1);
    loadingColumn->addWidget(bar, 0, Qt::AlignCenter);
    loadingColumn->addStretch(1);
    content->addWidget(loading);

    errorView = transactionsCentred("transactionsError", QStringLiteral("error_outline"), scheme.error, &errorText, content);
    errorText->setObjectName(QStringLiteral("transactionsErrorText"));
    auto *retry = new QPushButton(t("common.retry"), errorView);
    retry->setObjectName(QStringLiteral("transactionsRetry"));
    retry->setProperty("variant", QStringLiteral("text"));
    QObject::connect(retry, &QPushButton::clicked, self,
                     [this] { (void)cubit->load(cubit->state().filter); });
    static_cast<QVBoxLayout *>(errorView->layout())->addWidget(retry, 0, Qt::AlignCenter);
    static_cast<QVBoxLayout *>(errorView->layout())->addStretch(1);
    content->addWidget(errorView);

    QLabel *emptyTitle = nullptr;
    emptyView = transactionsCentred("transactionsEmpty", QStringLiteral("sort"), scheme.onSurfaceVariant, &emptyTitle,
                                 content);
    emptyTitle->setText(t("reports.transactions.empty_title"));
    QFont titleFont = emptyTitle->font();
    titleFont.setBold(true);
    emptyTitle->setFont(titleFont);
    auto *adjust = new QLabel(t("reports.common.adjust_filters"), emptyView);
    adjust->setAlignment(Qt::AlignCenter);
    adjust->setPalette(muted);
    static_cast<QVBoxLayout *>(emptyView->layout())->addWidget(adjust);
    static_cast<QVBoxLayout *>(emptyView->layout())->addStretch(1);
    content->addWidget(emptyView);

    model = new ReportTableModel(transactionTableColumns(), self);
    auto *table = new ReportTableView(model);
    refresher = new EasyRefresher(refresh, table, content);
    refresher->setObjectName(QStringLiteral("transactionsRefresher"));
    refresher->setEnableRefresh(true);
    refresher->setOnRefresh([this] {
        auto run = [](QPointer<InventoryTransactionsCubit> holder,
                      std::shared_ptr<EasyRefreshController> controller) -> Job<> {
            if (!holder) {
                controller->refreshFailed();
                co_return;
            }
            // Page 1 again, with the low-stock restriction of the current filter.
            co_await holder->load(reportFilterWithPage(holder->state().filter, 1));
            if (holder->state().status == ReportStatus::error)
                controller->refreshFailed();
            else
                controller->refreshCompleted(true);
        };
        (void)run(QPointer<InventoryTransactionsCubit>(cubit), refresh);
    });
    refresher->setOnLoadMore([this] { loadMore(); });
    content->addWidget(refresher);
    column->addWidget(content, 1);

    bottom = new ReportBottomBar(context.permissions, [this] { loadMore(); }, [this] { openExport(); }, self);
    column->addWidget(bottom);
}

void InventoryTransactionsTab::Parts::loadMore()
{
    const InventoryTransactionsState &s = cubit->state();
    if (s.status == ReportStatus::loadingMore)
        return;
    if (s.currentPage >= s.totalPages) {
        refresh->loadNoData();
        return;
    }
    auto run = [](QPointer<InventoryTransactionsCubit> holder, std::shared_ptr<EasyRefreshController> controller) -> Job<> {
        if (!holder)
            co_return;
        co_await holder->loadMore();
        if (holder->state().status == ReportStatus::error)
            controller->loadFailed();
        else if (holder->state().currentPage < holder->state().totalPages)
            controller->loadComplete();
        else
            controller->loadNoData();
    };
    (void)run(QPointer<InventoryTransactionsCubit>(cubit), refresh);
}

void InventoryTransactionsTab::Parts::render()
{
    const InventoryTransactionsState &s = cubit->state();
    apply->setEnabled(s.status != ReportStatus::loading);
    const bool summary = s.status == ReportStatus::loaded || s.status == ReportStatus::loadingMore ||
                         s.status == ReportStatus::exporting || s.status == ReportStatus::exported;
    if (summary) {
        clearLayout(stripRow);
        double in = 0, out = 0;
        for (const InventoryTransactionRecord &r : s.records) {
            if (r.isType(InventoryTransactionType::IN))
                in += r.quantity;
            else if (r.isType(InventoryTransactionType::OUT))
                out += r.quantity;
        }
        stripRow->addWidget(new ReportSummaryChip(t("reports.transactions.summary_total"), QString::number(s.total), strip));
        stripRow->addWidget(new ReportSummaryChip(t("reports.transactions.summary_in"), reportWholeNumber(in), strip));
        stripRow->addWidget(new ReportSummaryChip(t("reports.transactions.summary_out"), reportWholeNumber(out), strip));
        stripRow->addStretch(1);
    }
    strip->setVisible(summary);
    bottom->setVisible(summary);
    const bool more = s.currentPage < s.totalPages;
    bottom->setInputs({int(s.records.size()), s.total, more, s.status == ReportStatus::loadingMore,
                       s.status == ReportStatus::exporting,
                       s.records.isEmpty() || s.status == ReportStatus::exporting});
    refresher->setHasMore(more);
    if (s.status == ReportStatus::loading) {
        content->setCurrentWidget(loading);
    } else if (s.status == ReportStatus::error && s.records.isEmpty()) {
        errorText->setText(s.errorMessage.value_or(t("reports.common.error_loading")));
        content->setCurrentWidget(errorView);
    } else if (s.status == ReportStatus::loaded && s.records.isEmpty()) {
        content->setCurrentWidget(emptyView);
    } else {
        showReportRows(*model, shownRows, s.records, s.currentPage, transactionTableCell);
        content->setCurrentWidget(refresher);
    }
}

void InventoryTransactionsTab::Parts::renderPanel()
{
    if (QAbstractButton *chip = types->button(type ? int(*type) : transactionsAllTypes))
        chip->setChecked(true);
    if (range) {
        const QLocale english(QLocale::English);
        rangeButton->setText(english.toString(range->first, QStringLiteral("dd MMM yyyy")) + QString::fromUtf8(" \u2013 ") +
                             english.toString(range->last, QStringLiteral("dd MMM yyyy")));
    } else {
        rangeButton->setText(t("reports.common.all_dates"));
    }
}

void InventoryTransactionsTab::Parts::pickRange()
{
    if (!context.rangePicker)
        return;
    const QDate today = context.today ? context.today() : QDate::currentDate();
    QPointer<InventoryTransactionsTab> tab(self);
    context.rangePicker->pick(self, QDate(2020, 1, 1), today, range, [this, tab](DateRange picked) {
        if (!tab)
            return;
        range = picked;
        renderPanel();
    });
}

void InventoryTransactionsTab::Parts::onState()
{
    const InventoryTransactionsState &s = cubit->state();
    showReportMessage(self, s.status, s.errorMessage, s.exportedFilePath);
    render();
}

void InventoryTransactionsTab::Parts::openExport()
{
    QPointer<InventoryTransactionsCubit> holder(cubit);
    auto action = [holder](QString path, ExportFormat format) -> QCoro::Task<void> {
        if (!holder)
            co_return;
        co_await holder->exportData(path, exportFormatName(format));
        if (holder)
            raiseExportFailure(holder->exportFailure());
    };
    openReportExport(self, QStringLiteral("inventory_transactions"), action, context.exportLocation, exportOpen);
}

InventoryTransactionsTab::InventoryTransactionsTab(InventoryTransactionsCubit *cubit, ReportTabContext context, QWidget *parent)
    : QWidget(parent), m_d(std::make_unique<Parts>())
{
    setObjectName(QStringLiteral("transactionsReportTab"));
    m_d->self = this;
    m_d->cubit = cubit;
    m_d->context = std::move(context);
    m_d->build();
    m_d->renderPanel();
    connect(cubit, &StateHolder::stateChanged, this, [this] { m_d->onState(); });
    m_d->render();
    (void)cubit->load();
}

InventoryTransactionsTab::~InventoryTransactionsTab() { m_d->refresh->dispose(); }

void registerInventoryTransactionsTab(ReportTabRegistry &registry)
{
    registry.registerTab(ReportTab::transactions,
                         {[] { return std::static_pointer_cast<StateHolder>(sl().get<InventoryTransactionsCubit>()); },
                          [](StateHolder *holder, const ReportTabContext &context, QWidget *parent) -> QWidget * {
                              return new InventoryTransactionsTab(static_cast<InventoryTransactionsCubit *>(holder), context,
                                                            parent);
                          }});
}

} // namespace zv
