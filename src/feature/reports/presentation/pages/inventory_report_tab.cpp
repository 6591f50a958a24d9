/*
 * Builds the stock table tab. The column list, the cell function and a summary callback are packed
 * into one description, which a PagedReportFrame takes over together with the cubit. The low-stock
 * box is plain widget state: ticking it changes nothing until Apply reads it into a filter and
 * hands that to the cubit. The constructor builds the panel and frame first, then starts the
 * frame, and asks for the first load last.
 */
#include "feature/reports/presentation/pages/inventory_report_tab.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/money.h"
#include "core/utils/display_format.h"
#include "feature/reports/presentation/cubit/inventory_report_cubit.h"
#include "feature/reports/presentation/pages/report_tab_registration.h"
#include "feature/reports/presentation/widgets/paged_report_frame.h"
#include "feature/reports/presentation/widgets/report_widgets.h"
#include "shared/widgets/plain_label.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace zv {

namespace {

const QString inventoryDash = QString(QChar(0x2014));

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

// The case numbers follow the order of inventoryTableColumns(), so a column added or moved there
// needs the same change here. Quantities are rounded to whole units for display alone; the record
// keeps its fractions. A missing code, SKU or expiry date shows a dash.
ReportCell inventoryTableCell(const InventoryReportRecord &r, int column)
{
    switch (column) {
    case 0: return {r.productText()};
    case 1: return {r.hsCode.value_or(inventoryDash)};
    case 2: return {r.variantSku.value_or(inventoryDash)};
    case 3: return {r.warehouseText()};
    case 4: return {fmt::count(money::roundHalfUp(r.quantity))};
    case 5: return {fmt::count(money::roundHalfUp(r.quantityReserved))};
    case 6: return {fmt::count(money::roundHalfUp(r.quantityIncoming))};
    case 7: {
        ReportCell c{fmt::count(money::roundHalfUp(r.quantityAvailable))};
        c.bold = true;
        return c;
    }
    case 8: return {fmt::count(money::roundHalfUp(r.reorderLevel))};
    case 9: return ReportCell::ofBadge(reportLowStockBadge(r.isLowStock));
    case 10: return {r.expiryDate.value_or(inventoryDash)};
    // The columns run from 0 to 10, so another index gives an empty cell instead of an error.
    default: return {};
    }
}

// The box belongs to the filter panel's body through Qt's parent link, so Parts holds a plain
// pointer to it and must not delete it; the frame is owned here.
struct InventoryReportTab::Parts {
    std::unique_ptr<PagedReportFrame<InventoryReportCubit>> frame;
    QCheckBox *lowStock = nullptr;

    void build(InventoryReportTab *self, InventoryReportCubit *cubit, const ReportTabContext &context);
};

void InventoryReportTab::Parts::build(InventoryReportTab *self, InventoryReportCubit *cubit,
                                      const ReportTabContext &context)
{
    PagedReportDescription<InventoryReportCubit> d;
    d.frame = {QStringLiteral("inventory"), QStringLiteral("inventory_report"), ReportLoadingLook::bar,
               ReportErrorLook::iconAndText, QStringLiteral("home_inventory"), t("reports.inventory.empty_title"),
               t("reports.common.adjust_filters")};
    d.columns = inventoryTableColumns();
    d.cell = inventoryTableCell;
    // The callback reads the frame member when it runs. That member is still null here and is set
    // by the make_unique below, so the summary must not be called before that assignment is done.
    d.summary = [this](const InventoryReportState &s) {
        double available = 0;
        int low = 0;
        for (const InventoryReportRecord &r : s.records()) {
            // Fractions are added as they are and rounded once at the end: three rows of 0.4 make
            // 1.2 and the chip shows 1, though each row on its own shows 0.
            available += r.quantityAvailable;
            low += r.isLowStock ? 1 : 0;
        }
        // The first chip takes the state's total(), while the other two are added up from
        // records() alone.
        frame->frame()->setSummaryChips({{t("reports.inventory.summary_skus"), QString::number(s.total())},
                                         {t("reports.inventory.summary_qty"), fmt::count(money::roundHalfUp(available))},
                                         {t("reports.inventory.summary_low"), QString::number(low)}});
    };
    frame = std::make_unique<PagedReportFrame<InventoryReportCubit>>(self, cubit, context, std::move(d));

    ReportFilterPanel *panel = frame->frame()->addFilterPanel(t("reports.inventory.filter_hint"));
    QWidget *body = panel->body();
    lowStock = new QCheckBox(t("reports.inventory.low_stock_only"), body);
    lowStock->setObjectName(QStringLiteral("inventoryLowStock"));
    panel->bodyColumn()->addWidget(lowStock);
    auto *subtitle = plainLabel(t("reports.inventory.low_stock_subtitle"), body);
    QPalette muted = subtitle->palette();
    muted.setColor(QPalette::WindowText, AppTheme::current().scheme().onSurfaceVariant);
    subtitle->setPalette(muted);
    subtitle->setWordWrap(true);
    panel->bodyColumn()->addWidget(subtitle);
    QPushButton *clear = nullptr;
    QPushButton *apply = nullptr;
    // filterActionRow() hands back the two buttons through these pointers, so it has to run before
    // the connections below use them.
    panel->addActions(frame->frame()->filterActionRow(panel, &clear, &apply));
    // A new filter is made on each click, so nothing is left over from an earlier one. An unticked
    // box leaves lowStockOnly at its default and does not write false.
    QObject::connect(apply, &QPushButton::clicked, self, [this, cubit] {
        InventoryReportFilter filter;
        if (lowStock->isChecked())
            filter.lowStockOnly = true;
        (void)cubit->applyFilter(filter);
    });
    // Nothing listens to the box itself, so unticking it starts no request; the load() after it,
    // which takes no filter, is the one request made.
    QObject::connect(clear, &QPushButton::clicked, self, [this, cubit] {
        lowStock->setChecked(false);
        (void)cubit->load();
    });
}

InventoryReportTab::InventoryReportTab(InventoryReportCubit *cubit, ReportTabContext context, QWidget *parent)
    : QWidget(parent), m_d(std::make_unique<Parts>())
{
    setObjectName(QStringLiteral("inventoryReportTab"));
    m_d->build(this, cubit, context);
    m_d->frame->start();
    (void)cubit->load();
}

// Defined here because unique_ptr needs the complete Parts to delete it, and the header just
// declares that type. The frame goes with m_d, before QWidget deletes the child widgets.
InventoryReportTab::~InventoryReportTab() = default;

void registerInventoryReportTab(ReportTabRegistry &registry)
{
    registerReportTabView<InventoryReportTab, InventoryReportCubit>(registry, ReportTab::inventory);
}

} // namespace zv
