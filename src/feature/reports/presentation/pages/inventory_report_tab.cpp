#include "feature/reports/presentation/pages/inventory_report_tab.h"

#include "core/di/service_locator.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/job.h"
#include "feature/permission/presentation/bloc/permission_cubit.h"
#include "feature/reports/data/services/report_export_location_service.h"
#include "feature/reports/presentation/cubit/inventory_report_cubit.h"
#include "feature/reports/presentation/widgets/export_options_dialog.h"
#include "feature/reports/presentation/widgets/report_widgets.h"
#include "shared/widgets/dialog_answer.h"
#include "shared/widgets/easy_refresh_controller.h"
#include "shared/widgets/easy_refresher.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/widget_rebuild.h"

#include <QCheckBox>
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

const QString inventoryDash = QString(QChar(0x2014));

QWidget *inventoryCentred(const char *name, const QString &icon, const QColor &colour, QLabel **text, QWidget *parent)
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

QList<ReportColumn> inventoryTableColumns()
{
    // The product's name wraps onto two lines at most 200 wide, then ends in an ellipsis.
    return {{t("reports.inventory.col_product"), false, 200}, {t("reports.inventory.col_code")},
            {t("reports.inventory.col_sku")},           {t("reports.inventory.col_warehouse")},
            {t("reports.inventory.col_on_hand"), true}, {t("reports.inventory.col_reserved"), true},
            {t("reports.inventory.col_incoming"), true}, {t("reports.inventory.col_available"), true},
            {t("reports.inventory.col_reorder"), true}, {t("reports.inventory.col_low_stock")},
            {t("reports.inventory.col_expiry")}};
}

ReportCell inventoryTableCell(const InventoryReportRecord &r, int column)
{
    switch (column) {
    case 0: return {r.productText()};
    case 1: return {r.hsCode.value_or(inventoryDash)};
    case 2: return {r.variantSku.value_or(inventoryDash)};
    case 3: return {r.warehouseText()};
    case 4: return {reportWholeNumber(r.quantity)};
    case 5: return {reportWholeNumber(r.quantityReserved)};
    case 6: return {reportWholeNumber(r.quantityIncoming)};
    case 7: {
        ReportCell c{reportWholeNumber(r.quantityAvailable)};
        c.bold = true;
        return c;
    }
    case 8: return {reportWholeNumber(r.reorderLevel)};
    case 9: return ReportCell::ofBadge(reportLowStockBadge(r.isLowStock));
    case 10: return {r.expiryDate.value_or(inventoryDash)};
    default: return {};
    }
}

struct InventoryReportTab::Parts {
    InventoryReportTab *self = nullptr;
    InventoryReportCubit *cubit = nullptr;
    ReportTabContext context;
    bool expanded = true;
    std::shared_ptr<EasyRefreshController> refresh = std::make_shared<EasyRefreshController>();
    bool exportOpen = false;
    ShownReportRows<InventoryReportRecord> shownRows;

    QLabel *arrow = nullptr;
    QWidget *panel = nullptr;
    QCheckBox *lowStock = nullptr;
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
    void render();
    void onState();
    void loadMore();
    void openExport();
};

void InventoryReportTab::Parts::build()
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    auto *column = new QVBoxLayout(self);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *panelBox = new QFrame(self);
    panelBox->setObjectName(QStringLiteral("inventoryFilterPanel"));
    auto *panelColumn = new QVBoxLayout(panelBox);
    panelColumn->setContentsMargins(16, 8, 16, 8);
    auto *header = new QPushButton(panelBox);
    header->setObjectName(QStringLiteral("inventoryFilterHeader"));
    header->setFlat(true);
    header->setCursor(Qt::PointingHandCursor);
    header->setMinimumHeight(32);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(4, 0, 4, 0);
    auto *icon = new QLabel(header);
    icon->setPixmap(SvgIcon::pixmap(QStringLiteral("order_filter"), scheme.onSurfaceVariant, 18, self->devicePixelRatioF()));
    headerRow->addWidget(icon);
    headerRow->addWidget(new QLabel(t("reports.common.filters"), header));
    auto *hint = new QLabel(t("reports.inventory.filter_hint"), header);
    QPalette muted = hint->palette();
    muted.setColor(QPalette::WindowText, scheme.onSurfaceVariant);
    hint->setPalette(muted);
    hint->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    headerRow->addWidget(hint, 1);
    arrow = new QLabel(header);
    headerRow->addWidget(arrow);
    panelColumn->addWidget(header);
    QObject::connect(header, &QPushButton::clicked, self, [this] {
        expanded = !expanded;
        panel->setVisible(expanded);
        arrow->setText(expanded ? QString(QChar(0x25B2)) : QString(QChar(0x25BC)));
    });

    panel = new QWidget(panelBox);
    panel->setObjectName(QStringLiteral("inventoryFilterBody"));
    auto *body = new QVBoxLayout(panel);
    body->setContentsMargins(0, 4, 0, 0);
    body->setSpacing(4);
    lowStock = new QCheckBox(t("reports.inventory.low_stock_only"), panel);
    lowStock->setObjectName(QStringLiteral("inventoryLowStock"));
    body->addWidget(lowStock);
    auto *subtitle = new QLabel(t("reports.inventory.low_stock_subtitle"), panel);
    subtitle->setPalette(muted);
    subtitle->setWordWrap(true);
    body->addWidget(subtitle);
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *clear = new QPushButton(t("common.clear"), panel);
    clear->setObjectName(QStringLiteral("inventoryClear"));
    clear->setProperty("variant", QStringLiteral("text"));
    apply = new QPushButton(t("common.apply"), panel);
    apply->setObjectName(QStringLiteral("inventoryApply"));
    apply->setProperty("variant", QStringLiteral("filled"));
    actions->addWidget(clear);
    actions->addWidget(apply);
    body->addLayout(actions);
    QObject::connect(apply, &QPushButton::clicked, self, [this] {
        InventoryReportFilter filter;
        if (lowStock->isChecked())
            filter.lowStockOnly = true;
        (void)cubit->applyFilter(filter);
    });
    QObject::connect(clear, &QPushButton::clicked, self, [this] {
        lowStock->setChecked(false);
        (void)cubit->load();
    });
    panelColumn->addWidget(panel);
    column->addWidget(panelBox);
    arrow->setText(QString(QChar(0x25B2)));

    strip = new QWidget(self);
    strip->setObjectName(QStringLiteral("inventorySummaryStrip"));
    stripRow = new QHBoxLayout(strip);
    stripRow->setContentsMargins(16, 8, 16, 8);
    stripRow->setSpacing(24);
    column->addWidget(strip);

    content = new QStackedWidget(self);
    content->setObjectName(QStringLiteral("inventoryContent"));
    loading = new QWidget(content);
    loading->setObjectName(QStringLiteral("inventoryLoading"));
    auto *loadingColumn = new QVBoxLayout(loading);
    auto *bar = new QProgressBar(loading);
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(120, 6);
    loadingColumn->addStretch(1);
    loadingColumn->addWidget(bar, 0, Qt::AlignCenter);
    loadingColumn->addStretch(1);
    content->addWidget(loading);

    errorView = inventoryCentred("inventoryError", QStringLiteral("error_outline"), scheme.error, &errorText, content);
    errorText->setObjectName(QStringLiteral("inventoryErrorText"));
    auto *retry = new QPushButton(t("common.retry"), errorView);
    retry->setObjectName(QStringLiteral("inventoryRetry"));
    retry->setProperty("variant", QStringLiteral("text"));
    QObject::connect(retry, &QPushButton::clicked, self,
                     [this] { (void)cubit->load(cubit->state().filter); });
    static_cast<QVBoxLayout *>(errorView->layout())->addWidget(retry, 0, Qt::AlignCenter);
    static_cast<QVBoxLayout *>(errorView->layout())->addStretch(1);
    content->addWidget(errorView);

    QLabel *emptyTitle = nullptr;
    emptyView = inventoryCentred("inventoryEmpty", QStringLiteral("home_inventory"), scheme.onSurfaceVariant, &emptyTitle,
                                 content);
    emptyTitle->setText(t("reports.inventory.empty_title"));
    QFont titleFont = emptyTitle->font();
    titleFont.setBold(true);
    emptyTitle->setFont(titleFont);
    auto *adjust = new QLabel(t("reports.common.adjust_filters"), emptyView);
    adjust->setAlignment(Qt::AlignCenter);
    adjust->setPalette(muted);
    static_cast<QVBoxLayout *>(emptyView->layout())->addWidget(adjust);
    static_cast<QVBoxLayout *>(emptyView->layout())->addStretch(1);
    content->addWidget(emptyView);

    model = new ReportTableModel(inventoryTableColumns(), self);
    auto *table = new ReportTableView(model);
    refresher = new EasyRefresher(refresh, table, content);
    refresher->setObjectName(QStringLiteral("inventoryRefresher"));
    refresher->setEnableRefresh(true);
    refresher->setOnRefresh([this] {
        auto run = [](QPointer<InventoryReportCubit> holder,
                      std::shared_ptr<EasyRefreshController> controller) -> Job<> {
            if (!holder) {
                controller->refreshFailed();
                co_return;
            }
            // Page 1 again, with the low-stock restriction of the current filter.
            co_await holder->load(holder->state().filter.withPage(1));
            if (holder->state().status == ReportStatus::error)
                controller->refreshFailed();
            else
                controller->refreshCompleted(true);
        };
        (void)run(QPointer<InventoryReportCubit>(cubit), refresh);
    });
    refresher->setOnLoadMore([this] { loadMore(); });
    content->addWidget(refresher);
    column->addWidget(content, 1);

    bottom = new ReportBottomBar(context.permissions, [this] { loadMore(); }, [this] { openExport(); }, self);
    column->addWidget(bottom);
}

void InventoryReportTab::Parts::loadMore()
{
    const InventoryReportState &s = cubit->state();
    if (s.status == ReportStatus::loadingMore)
        return;
    if (s.currentPage >= s.totalPages) {
        refresh->loadNoData();
        return;
    }
    auto run = [](QPointer<InventoryReportCubit> holder, std::shared_ptr<EasyRefreshController> controller) -> Job<> {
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
    (void)run(QPointer<InventoryReportCubit>(cubit), refresh);
}

void InventoryReportTab::Parts::render()
{
    const InventoryReportState &s = cubit->state();
    apply->setEnabled(s.status != ReportStatus::loading);
    const bool summary = s.status == ReportStatus::loaded || s.status == ReportStatus::loadingMore ||
                         s.status == ReportStatus::exporting || s.status == ReportStatus::exported;
    if (summary) {
        clearLayout(stripRow);
        double available = 0;
        int low = 0;
        for (const InventoryReportRecord &r : s.records) {
            available += r.quantityAvailable;
            low += r.isLowStock ? 1 : 0;
        }
        stripRow->addWidget(new ReportSummaryChip(t("reports.inventory.summary_skus"), QString::number(s.total), strip));
        stripRow->addWidget(new ReportSummaryChip(t("reports.inventory.summary_qty"), reportWholeNumber(available), strip));
        stripRow->addWidget(new ReportSummaryChip(t("reports.inventory.summary_low"), QString::number(low), strip));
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
        showReportRows(*model, shownRows, s.records, s.currentPage, inventoryTableCell);
        content->setCurrentWidget(refresher);
    }
}

void InventoryReportTab::Parts::onState()
{
    const InventoryReportState &s = cubit->state();
    showReportMessage(self, s.status, s.errorMessage, s.exportedFilePath);
    render();
}

void InventoryReportTab::Parts::openExport()
{
    QPointer<InventoryReportCubit> holder(cubit);
    auto action = [holder](QString path, ExportFormat format) -> QCoro::Task<void> {
        if (!holder)
            co_return;
        co_await holder->exportData(path, exportFormatName(format));
        if (holder)
            raiseExportFailure(holder->exportFailure());
    };
    openReportExport(self, QStringLiteral("inventory_report"), action, context.exportLocation, exportOpen);
}

InventoryReportTab::InventoryReportTab(InventoryReportCubit *cubit, ReportTabContext context, QWidget *parent)
    : QWidget(parent), m_d(std::make_unique<Parts>())
{
    setObjectName(QStringLiteral("inventoryReportTab"));
    m_d->self = this;
    m_d->cubit = cubit;
    m_d->context = std::move(context);
    m_d->build();
    connect(cubit, &StateHolder::stateChanged, this, [this] { m_d->onState(); });
    m_d->render();
    (void)cubit->load();
}

InventoryReportTab::~InventoryReportTab() { m_d->refresh->dispose(); }

void registerInventoryReportTab(ReportTabRegistry &registry)
{
    registry.registerTab(ReportTab::inventory,
                         {[] { return std::static_pointer_cast<StateHolder>(sl().get<InventoryReportCubit>()); },
                          [](StateHolder *holder, const ReportTabContext &context, QWidget *parent) -> QWidget * {
                              return new InventoryReportTab(static_cast<InventoryReportCubit *>(holder), context,
                                                            parent);
                          }});
}

} // namespace zv
