/*
 * Builds the stock-movement tab: text and badge helpers for the table cells, then a filter panel
 * and a PagedReportFrame over the cubit. The panel's choice lives in Parts as an optional type and
 * an optional range; clicks change those two values and renderPanel() writes them back onto the
 * chips and the range button. The cubit hears of the choice when Apply turns it into a filter,
 * while Clear empties it and loads without one. The constructor needs its order: build, render the
 * panel, start the frame, then load.
 */
#include "feature/reports/presentation/pages/inventory_transactions_tab.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/json_read.h"
#include "feature/reports/domain/entities/inventory_report.h"
#include "feature/reports/domain/entities/sales_financial_summary.h"
#include "feature/reports/presentation/cubit/inventory_transactions_cubit.h"
#include "feature/reports/presentation/pages/report_tab_registration.h"
#include "feature/reports/presentation/widgets/paged_report_frame.h"
#include "feature/reports/presentation/widgets/report_widgets.h"
#include "shared/widgets/date_range_picker.h"
#include "shared/widgets/plain_label.h"
#include "core/utils/display_format.h"
#include "core/utils/money.h"

#include <QButtonGroup>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace zv {

namespace {

const QString transactionsDash = QString(QChar(0x2014));
// The all-types chip's id: a button group gives -1 a meaning of its own.
constexpr int transactionsAllTypes = 100;

} // namespace

// The type is compared and shown in upper case, so "in" gives a green "IN", while an unknown
// "Return" gives a grey "RETURN" and is not hidden.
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

// Parsing first decides whether the text is a date at all; the day itself then comes from the
// first ten characters. So "2024-03-02T23:30:00Z" stays on 2 March, even where local time is
// already 3 March.
QString transactionDateText(const QString &date)
{
    const std::optional<QDateTime> moment = json::parseIsoAsWritten(date);
    if (!moment)
        return date;
    // The day as written: an offset or "Z" is read back onto the written wall clock.
    const QDate day = QDate::fromString(date.left(10), Qt::ISODate);
    // Text that parses but does not begin with a yyyy-MM-dd day falls back to the date of the
    // parsed moment.
    return fmt::shortDate(day.isValid() ? day : moment->date());
}

QList<ReportColumn> transactionTableColumns()
{
    return {{t("reports.transactions.col_date")},         {t("reports.transactions.col_product")},
            {t("reports.transactions.col_sku")},          {t("reports.transactions.col_warehouse")},
            {t("reports.transactions.col_type")},         {t("reports.transactions.col_qty"), true},
            {t("reports.transactions.col_unit_cost"), true}, {t("reports.transactions.col_total_cost"), true},
            {t("reports.transactions.col_reference")}};
}

// The case numbers follow the order of transactionTableColumns(), so both must change together. An
// index past the last column gives an empty cell.
ReportCell transactionTableCell(const InventoryTransactionRecord &r, int column)
{
    // Amounts arrive in dollars and are formatted from whole cents: 12.34 becomes 1234 before
    // fmt::usd. The test asks whether an amount is there, not whether it is nonzero, so a cost of
    // 0 is shown as money and a missing one as a dash.
    const auto dollars = [](const std::optional<double> &amount) {
        return amount ? fmt::usd(money::roundHalfUp(*amount * 100.0)) : transactionsDash;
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
        ReportCell c{fmt::count(money::roundHalfUp(r.quantity))};
        c.bold = true;
        return c;
    }
    case 6: return {dollars(r.unitCost)};
    case 7: return {dollars(r.totalCost)}; // never computed on screen
    case 8: return {r.referenceId.value_or(transactionsDash)};
    default: return {};
    }
}

// The type and range hold what the user has picked but perhaps not yet applied; an empty value
// means no restriction. The group and the button belong to the panel's widgets, so they are not
// deleted here.
struct InventoryTransactionsTab::Parts {
    std::unique_ptr<PagedReportFrame<InventoryTransactionsCubit>> frame;
    std::optional<InventoryTransactionType> type;
    std::optional<DateRange> range;
    QButtonGroup *types = nullptr;
    QPushButton *rangeButton = nullptr;

    void build(InventoryTransactionsTab *self, InventoryTransactionsCubit *cubit, const ReportTabContext &context);
    void renderPanel();
};

void InventoryTransactionsTab::Parts::build(InventoryTransactionsTab *self, InventoryTransactionsCubit *cubit,
                                            const ReportTabContext &context)
{
    PagedReportDescription<InventoryTransactionsCubit> d;
    d.frame = {QStringLiteral("transactions"), QStringLiteral("inventory_transactions"), ReportLoadingLook::bar,
               ReportErrorLook::iconAndText, QStringLiteral("sort"), t("reports.transactions.empty_title"),
               t("reports.common.adjust_filters")};
    d.columns = transactionTableColumns();
    d.cell = transactionTableCell;
    // As the frame member is read when the callback runs, the summary must not be called before
    // the make_unique below has set it.
    d.summary = [this](const InventoryTransactionsState &s) {
        double in = 0, out = 0;
        // Transfers and adjustments count towards neither sum: rows of IN 5, OUT 2 and TRANSFER 4
        // give 5 in and 2 out. The sums cover records(), while the first chip shows the state's
        // total().
        for (const InventoryTransactionRecord &r : s.records()) {
            if (r.isType(InventoryTransactionType::IN))
                in += r.quantity;
            else if (r.isType(InventoryTransactionType::OUT))
                out += r.quantity;
        }
        frame->frame()->setSummaryChips({{t("reports.transactions.summary_total"), QString::number(s.total())},
                                         {t("reports.transactions.summary_in"), fmt::count(money::roundHalfUp(in))},
                                         {t("reports.transactions.summary_out"), fmt::count(money::roundHalfUp(out))}});
    };
    frame = std::make_unique<PagedReportFrame<InventoryTransactionsCubit>>(self, cubit, context, std::move(d));

    ReportFilterPanel *panel = frame->frame()->addFilterPanel();
    QWidget *body = panel->body();
    QVBoxLayout *column = panel->bodyColumn();
    column->addWidget(plainLabel(t("reports.transactions.type_label"), body));
    auto *chipRow = new QHBoxLayout;
    chipRow->setSpacing(6);
    types = new QButtonGroup(body);
    // With an exclusive group, checking one chip unchecks the one before it, which is why
    // renderPanel() has to set just the chosen chip.
    types->setExclusive(true);
    struct TransactionsChip {
        const char *key;
        ReportTone tone;
        int type; // transactionsAllTypes for all types
    };
    // The tones repeat those of reportTransactionTypeBadge(), so a colour changed there should
    // change here too. The ids are the enum's own values, and the click handler casts them back;
    // the id for all types must therefore differ from each of them.
    const TransactionsChip chips[] = {{"reports.transactions.type_all", ReportTone::grey, transactionsAllTypes},
                                      {"reports.transactions.type_in", ReportTone::green, int(InventoryTransactionType::IN)},
                                      {"reports.transactions.type_out", ReportTone::red, int(InventoryTransactionType::OUT)},
                                      {"reports.transactions.type_transfer", ReportTone::orange,
                                       int(InventoryTransactionType::TRANSFER)},
                                      {"reports.transactions.type_adjust", ReportTone::purple,
                                       int(InventoryTransactionType::ADJUST)}};
    for (const TransactionsChip &chip : chips) {
        auto *button = new QPushButton(t(chip.key), body);
        button->setObjectName(QStringLiteral("transactionsType_") + QString::number(chip.type));
        button->setCheckable(true);
        // Selected: the light shade behind a bold label in the dark shade.
        styleReportChoice(button, reportToneBackground(chip.tone), reportToneText(chip.tone), 14);
        types->addButton(button, chip.type);
        chipRow->addWidget(button);
    }
    chipRow->addStretch(1);
    column->addLayout(chipRow);
    // idClicked comes from clicks and not from setChecked(), so the renderPanel() call below can
    // check a chip without running this handler again.
    QObject::connect(types, &QButtonGroup::idClicked, self, [this](int id) {
        type = id == transactionsAllTypes ? std::nullopt
                                          : std::optional<InventoryTransactionType>(InventoryTransactionType(id));
        renderPanel();
    });
    rangeButton = frame->frame()->rangeButton(body);
    // The context is captured by value because build() receives a reference to the constructor's
    // parameter, which is gone by the time the button is clicked.
    QObject::connect(rangeButton, &QPushButton::clicked, self, [this, self, context] {
        // The current range is passed along, and the picked one is just stored and shown; no
        // request is made until Apply.
        pickReportRange(self, context, range, [this](DateRange picked) {
            range = picked;
            renderPanel();
        });
    });
    auto *rangeRow = new QHBoxLayout;
    rangeRow->addWidget(rangeButton);
    rangeRow->addStretch(1);
    column->addLayout(rangeRow);
    QPushButton *clear = nullptr;
    QPushButton *apply = nullptr;
    // This call fills in both button pointers, so it must come before the connections that use
    // them.
    panel->addActions(frame->frame()->filterActionRow(panel, &clear, &apply));
    // An empty type is passed on as empty, and without a range both date fields keep their
    // defaults. A range of 2 to 5 March 2024 is sent as "2024-03-02" and "2024-03-05".
    QObject::connect(apply, &QPushButton::clicked, self, [this, cubit] {
        InventoryTransactionFilter filter;
        filter.transactionType = type;
        if (range) {
            filter.dateFrom = range->first.toString(QStringLiteral("yyyy-MM-dd"));
            filter.dateTo = range->last.toString(QStringLiteral("yyyy-MM-dd"));
        }
        (void)cubit->applyFilter(filter);
    });
    // The stored choice is emptied before rendering, since the panel is drawn from it; the "all"
    // chip and the all-dates text come back that way.
    QObject::connect(clear, &QPushButton::clicked, self, [this, cubit] {
        type.reset();
        range.reset();
        renderPanel();
        (void)cubit->load();
    });
}

// Brings the panel in line with the stored type and range. Call it after each change to either,
// and not before build() has made the group and the range button.
void InventoryTransactionsTab::Parts::renderPanel()
{
    // button() returns null for an id that has no chip, in which case the checked chip stays as it
    // was.
    if (QAbstractButton *chip = types->button(type ? int(*type) : transactionsAllTypes))
        chip->setChecked(true);
    if (range) {
        rangeButton->setText(fmt::shortDate(range->first) + QString::fromUtf8(" \u2013 ") + fmt::shortDate(range->last));
    } else {
        rangeButton->setText(t("reports.common.all_dates"));
    }
}

InventoryTransactionsTab::InventoryTransactionsTab(InventoryTransactionsCubit *cubit, ReportTabContext context, QWidget *parent)
    : QWidget(parent), m_d(std::make_unique<Parts>())
{
    setObjectName(QStringLiteral("transactionsReportTab"));
    m_d->build(this, cubit, context);
    // With nothing picked yet, this checks the "all" chip and writes the all-dates text; build()
    // leaves both undone.
    m_d->renderPanel();
    m_d->frame->start();
    (void)cubit->load();
}

// Kept in this file because deleting Parts through unique_ptr needs its full definition.
InventoryTransactionsTab::~InventoryTransactionsTab() = default;

void registerInventoryTransactionsTab(ReportTabRegistry &registry)
{
    registerReportTabView<InventoryTransactionsTab, InventoryTransactionsCubit>(registry, ReportTab::transactions);
}

} // namespace zv
