/*
 * Tests inventory movement records at four levels: reading them from JSON, writing them as text
 * rows and day sheets, querying them through a cubit against a fake service, and driving the
 * report tab by mouse. The data fixture joins the real repository and cubit to the fake service,
 * so its test can compare the query string that was sent. The tab test replaces the repository,
 * the date picker and the save dialog with small classes that record what they are asked. State
 * builds up within both cubit tests: later request counts and filters depend on the earlier loads,
 * clicks and failures, so their steps keep their order.
 */
#include "core/theme/app_theme.h"
#include "core/network/api_client.h"
#include "core/services/auth_service.h"
#include "core/services/locale_service.h"
#include "core/services/translator.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_storage.h"
#include "core/utils/json_read.h"
#include "shared/bloc/permission_cubit.h"
#include "feature/reports/data/repositories/reports_repository_impl.h"
#include "feature/reports/data/services/data_export_service.h"
#include "feature/reports/presentation/cubit/inventory_transactions_cubit.h"
#include "feature/reports/presentation/pages/inventory_transactions_tab.h"
#include "feature/reports/data/services/report_export_location_service.h"
#include "feature/reports/presentation/pages/reports_page.h"
#include "feature/reports/presentation/widgets/export_options_dialog.h"
#include "stand_in_routes.h"
#include "support/fake_service.h"
#include "support/screenshot.h"
#include "support/wait.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QFile>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <set>

namespace zv {
namespace {

QString tq(const char *text) { return QString::fromUtf8(text); }
// Malformed text does not fail here. fromJson gives a null document and object() then an empty
// object, so a typo in a test's JSON reads as a record without fields.
QJsonObject txJson(const char *text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }

// The id is built from the type, so two rows of one type share an id. Passing std::nullopt for a
// cost means it was not sent, which is different from a cost of 0.
InventoryTransactionRecord txRow(const char *type, const char *date, double quantity, std::optional<double> unit,
                                 std::optional<double> total)
{
    InventoryTransactionRecord r;
    r.transactionId = tq("t-") + tq(type);
    r.date = tq(date);
    r.productId = tq("p1");
    r.productName = tq("Iced Coffee");
    r.warehouseId = tq("w1");
    r.transactionType = tq(type);
    r.quantity = quantity;
    r.unitCost = unit;
    r.totalCost = total;
    return r;
}

TEST(InventoryTransactionRecords, TypesCompareUpperCasedAndCostsFallBack)
{
    const InventoryTransactionRecord r = InventoryTransactionRecord::fromJson(
        txJson(R"({"transaction_type":"in","quantity":-4,"unit_cost":2.5,"remarks":null})"));
    // The type was sent as "in", so this holds because the comparison ignores case. The null
    // remarks in the same JSON is accepted as well.
    EXPECT_TRUE(r.isType(InventoryTransactionType::IN));
    // No total was sent, so it is worked out from the size of the quantity and the unit cost: 4 x
    // 2.5 = 10, without the minus sign. The stored totalCost stays empty, so a caller can still
    // tell a computed total from a sent one.
    EXPECT_EQ(r.totalCostOf(), 10);
    EXPECT_EQ(r.totalCost, std::nullopt);
    EXPECT_EQ(InventoryTransactionRecord::fromJson(txJson(R"({"total_cost":0,"unit_cost":3})")).totalCostOf(), 0);
    // A field of the wrong JSON type is refused, not converted: the text "1" does not pass as a
    // quantity, nor the number 5 as the text of performed_by.
    for (const char *text : {R"({"quantity":"1"})", R"({"performed_by":5})", R"({"date":true})", R"({"unit_cost":"2"})"})
        EXPECT_THROW(InventoryTransactionRecord::fromJson(txJson(text)), json::JsonReadError) << text;

    struct Case {
        const char *type;
        const char *text;
        ReportTone tone;
    };
    // The badge shows the type in upper case, and the tone follows from that text, so "in", "In"
    // and "IN" look the same. RETURN keeps its own text but shares the grey tone with an empty
    // type.
    const Case cases[] = {{"in", "IN", ReportTone::green},         {"In", "IN", ReportTone::green},
                          {"IN", "IN", ReportTone::green},         {"out", "OUT", ReportTone::red},
                          {"TRANSFER", "TRANSFER", ReportTone::orange}, {"adjust", "ADJUST", ReportTone::purple},
                          {"RETURN", "RETURN", ReportTone::grey},  {"", "", ReportTone::grey}};
    for (const Case &c : cases)
        EXPECT_EQ(reportTransactionTypeBadge(tq(c.type)), (ReportBadgeLook{tq(c.text), c.tone})) << c.type;
    // The day is taken as written, with no zone conversion. 23:30 UTC on 2 March is already 06:30
    // on 3 March at UTC+7, yet 02 Mar is shown; the next line keeps 03 Mar although that moment is
    // still 2 March in UTC.
    EXPECT_EQ(transactionDateText(tq("2024-03-02T23:30:00Z")), tq("02 Mar 2024"));
    EXPECT_EQ(transactionDateText(tq("2024-03-03T01:00:00+07:00")), tq("03 Mar 2024"));
    // Text that cannot be read as a date comes back unchanged.
    EXPECT_EQ(transactionDateText(tq("yesterday")), tq("yesterday"));
}

TEST(InventoryTransactionsExport, TextRowsAndDaySheetsByTheDateAsSent)
{
    // The three rows cover a total that must be computed, a row without any cost, and a row with a
    // total of its own but no date.
    const QList<InventoryTransactionRecord> records{
        txRow("OUT", "2024-03-02T23:30:00Z", -4, 2.5, std::nullopt),
        txRow("IN", "2024-03-03T01:00:00+07:00", 6, std::nullopt, std::nullopt),
        txRow("ADJUST", "", 1, 1, 1.5)};
    const QList<QStringList> rows = DataExportService::transactionTextRows(records);
    // The quantity keeps its sign and has no padded decimals, while costs get two. The total is
    // computed, 4 x 2.50 = 10.00, because this row has a unit cost but no total.
    EXPECT_EQ(rows.at(0), (QStringList{tq("t-OUT"), tq("2024-03-02T23:30:00Z"), tq("Iced Coffee"), QString(), tq("OUT"),
                                       tq("-4"), tq("2.50"), tq("10.00"), QString()}));
    // A missing unit cost stays blank, but the total beside it is still written as 0.00. The two
    // columns treat missing data differently.
    EXPECT_EQ(rows.at(1).at(6), QString());
    EXPECT_EQ(rows.at(1).at(7), tq("0.00"));

    const QList<XlsxSheet> sheets =
        DataExportService::transactionSheets(std::make_shared<const QList<InventoryTransactionRecord>>(records));
    QStringList names;
    for (const XlsxSheet &s : sheets)
        names.append(s.name);
    // The summary comes first, then the days in ascending order, then the rows without a date. The
    // first two rows land on different days because the date is used as sent, before any zone
    // shift.
    EXPECT_EQ(names, (QStringList{tq("Summary"), tq("2024-03-02"), tq("2024-03-03"), tq("Undated")}));
    EXPECT_EQ(sheets.at(0).headers, (QStringList{tq("Day"), tq("Movements"), tq("Net Quantity"), tq("Total Cost")}));
    // The same row is passed to several fillRow calls. The checks by index rely on each call
    // replacing the cells left by the one before: the summary row has 4 cells, a day row has cells
    // at 5 and beyond.
    XlsxRow row;
    sheets.at(0).fillRow(0, row);
    // The only movement of 2 March gives a count of 1, a net quantity of -4 and a cost of 10. The
    // quantity is summed with its sign, the cost without it.
    EXPECT_EQ(row, (XlsxRow{tq("2024-03-02"), qint64(1), -4.0, 10.0}));
    sheets.at(1).fillRow(0, row);
    EXPECT_EQ(row.at(5), XlsxCell(-4.0));
    EXPECT_EQ(row.at(7), XlsxCell(10.0));
    sheets.at(2).fillRow(0, row);
    // In a sheet the missing unit cost is an empty cell, not a zero, and the total is a numeric 0.
    // This matches the blank and the 0.00 of the text rows.
    EXPECT_EQ(row.at(6), XlsxCell());
    EXPECT_EQ(row.at(7), XlsxCell(0.0));
    EXPECT_EQ(sheets.at(1).headers.size(), 9);
}

// Gives each test a running fake service and a cubit that talks to it through the real repository
// and API client. The process time zone and the shared stores are global, so they are changed in
// SetUp and must be put back in TearDown.
class InventoryTransactionsDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_oldTz = qgetenv("TZ");
        qputenv("TZ", "Asia/Phnom_Penh");
        // The C library reads TZ again when tzset is called, so it has to follow the change. The
        // zone is UTC+7, the offset that the date range query expects.
        tzset();
        // Settings go to a file in the temporary folder and secrets stay in memory, so the test
        // does not touch the user's own.
        Preferences::setShared(std::make_shared<Preferences>(dir.path() + tq("/p.ini")));
        SecureStorage::setShared(std::make_shared<InMemorySecureStorage>());
        standin::installRoutes(service);
        // A fatal failure in SetUp makes GoogleTest skip the test body, while TearDown still runs
        // and clears the shared stores.
        ASSERT_TRUE(service.start());
        AppSettings settings;
        settings.apiBaseUrl = service.baseUrl();
        settings.serviceToken = tq("svc");
        repo = std::make_shared<ReportsRepositoryImpl>(std::make_shared<ApiClient>(std::make_shared<AuthService>(), settings));
        cubit = std::make_unique<InventoryTransactionsCubit>(repo, std::make_shared<DataExportService>(QString()));
    }
    void TearDown() override
    {
        qputenv("TZ", m_oldTz);
        tzset();
        Preferences::setShared(nullptr);
        SecureStorage::setShared(nullptr);
    }
    std::string lastQuery() const
    {
        const auto requests = service.requestsTo(tq("GET"), tq("reports/inventory/transactions"));
        return requests.isEmpty() ? "<none>" : requests.last().query.toString(QUrl::FullyEncoded).toStdString();
    }

    QTemporaryDir dir;
    testing::FakeService service;
    std::shared_ptr<ReportsRepositoryImpl> repo;
    std::unique_ptr<InventoryTransactionsCubit> cubit;

private:
    QByteArray m_oldTz;
};

TEST_F(InventoryTransactionsDataTest, TheQueryFollowsTheFilterAndPagesAppend)
{
    testing::await(cubit->load());
    EXPECT_EQ(lastQuery(), "page=1&limit=20");
    EXPECT_EQ(cubit->state().total(), 90);
    // With 90 records at 20 a page, the list grows to 20, 40, 60, 80 and at last 90, when hasMore
    // turns false and ends the loop. The final count shows that pages are appended, not replaced.
    while (cubit->state().hasMore())
        testing::await(cubit->loadMore());
    EXPECT_EQ(cubit->state().records().size(), 90);
    std::set<QString> types;
    bool undated = false, costless = false;
    for (const InventoryTransactionRecord &r : cubit->state().records()) {
        types.insert(r.transactionType);
        undated = undated || r.date.isEmpty();
        costless = costless || (!r.unitCost && !r.totalCost);
    }
    // Types are kept as sent, so "IN" and "in" are two entries. The test data has to keep both
    // spellings, an undated row and a row without costs for these checks to hold.
    EXPECT_EQ(types, (std::set<QString>{tq("IN"), tq("in"), tq("OUT"), tq("TRANSFER"), tq("ADJUST"), tq("RETURN")}));
    EXPECT_TRUE(undated);
    EXPECT_TRUE(costless);

    InventoryTransactionFilter range;
    range.dateFrom = tq("2025-03-01");
    range.dateTo = tq("2025-03-09");
    testing::await(cubit->applyFilter(range));
    // Applying a filter goes back to page 1 after the paging above. The offset is sent along with
    // the dates; the next query has no dates and no tz either.
    EXPECT_EQ(lastQuery(), "page=1&limit=20&date_from=2025-03-01&date_to=2025-03-09&tz=%2B07%3A00");
    InventoryTransactionFilter typed;
    typed.transactionType = InventoryTransactionType::OUT;
    testing::await(cubit->applyFilter(typed));
    // The dates of the earlier range are gone, so applyFilter replaces the whole filter and does
    // not merge the new one into it.
    EXPECT_EQ(lastQuery(), "page=1&limit=20&transaction_type=OUT");
    for (const InventoryTransactionRecord &r : cubit->state().records())
        EXPECT_TRUE(r.isType(InventoryTransactionType::OUT));
}

// Answers the other reports with empty values and keeps a list of the filters that the
// transactions report was asked for, so the test can count the loads and compare them.
class TransactionsTabRepository final : public ReportsRepository {
public:
    QCoro::Task<ReportPage<SalesReportRecord>> getSalesReport(SalesReportFilter) override
    {
        co_return ReportPage<SalesReportRecord>{};
    }
    QCoro::Task<ReportPage<ShiftReportRecord>> getShiftReport(ShiftReportFilter) override
    {
        co_return ReportPage<ShiftReportRecord>{};
    }
    QCoro::Task<ReportPage<TerminalReportRecord>> getTerminalReport(TerminalReportFilter) override
    {
        co_return ReportPage<TerminalReportRecord>{};
    }
    QCoro::Task<FinancialReport> getFinancialReport(FinancialReportFilter) override { co_return FinancialReport{}; }
    QCoro::Task<FinancialComparison> getFinancialComparison(FinancialReportFilter) override
    {
        co_return FinancialComparison{};
    }
    QCoro::Task<ReportPage<InventoryReportRecord>> getInventoryReport(InventoryReportFilter) override
    {
        co_return ReportPage<InventoryReportRecord>{};
    }
    QCoro::Task<ReportPage<InventoryTransactionRecord>> getInventoryTransactionsReport(InventoryTransactionFilter filter) override
    {
        // The filter is stored before the failure is thrown, so a failed load counts as a request
        // too. The check for the fourth request depends on this order.
        filters.append(filter);
        if (failing)
            throw json::JsonReadError("field \"quantity\" must be a number");
        // The total is 40 more than the rows handed out, so a figure taken from the row count
        // would be noticed. With no rows it is 0, which the empty view needs.
        co_return ReportPage<InventoryTransactionRecord>{records, 1, 1, records.isEmpty() ? 0 : int(records.size()) + 40};
    }
    bool failing = false;
    QList<InventoryTransactionFilter> filters;
    QList<InventoryTransactionRecord> records;
};

class TransactionsTabPicker final : public DateRangePicker {
public:
    void pick(QWidget *, QDate, QDate, std::optional<DateRange>, std::function<void(DateRange)> picked) override
    {
        // Nothing is picked yet when this returns. The callback is kept, and the test calls it
        // later with a range of its own choice.
        onPicked = std::move(picked);
    }
    std::function<void(DateRange)> onPicked;
};

class TransactionsTabSaveAs final : public SaveFileDialog {
public:
    QCoro::Task<std::optional<QString>> ask(SaveFileRequest request) override
    {
        // The suggested name is noted before the answer. Since the answer is a cancel, the export
        // is asked for but no place to write is chosen.
        names.append(request.suggestedName);
        co_return std::nullopt; // cancelled
    }
    QStringList names;
};

TEST(InventoryTransactionsTabTest, FiguresChipsAndTheAppliedFilter)
{
    QTemporaryDir dir;
    Preferences::setShared(std::make_shared<Preferences>(dir.filePath(tq("shared.ini"))));
    Translator::instance().load();
    // The expected month names and prices are in the English form, so the locale is fixed before
    // the page is built.
    LocaleService::instance().updateLocale(QLocale(tq("en")));
    auto repository = std::make_shared<TransactionsTabRepository>();
    repository->records = {txRow("in", "2024-03-02T23:30:00Z", 3, 2.5, std::nullopt),
                           txRow("IN", "2024-03-03T01:00:00+07:00", 2.5, std::nullopt, 5),
                           txRow("OUT", "2024-03-03T09:00:00Z", -4, 2.5, std::nullopt),
                           txRow("RETURN", "", 9, std::nullopt, std::nullopt)};
    // Filled by the factory below when the tab's cubit is created and null until then. The test
    // keeps this second reference to read the state directly.
    std::shared_ptr<InventoryTransactionsCubit> cubit;
    ReportTabRegistry registry;
    registry.registerTab(ReportTab::transactions,
                         {[&] {
                              cubit = std::make_shared<InventoryTransactionsCubit>(
                                  repository, std::make_shared<DataExportService>(QString()));
                              return std::static_pointer_cast<StateHolder>(cubit);
                          },
                          [](StateHolder *holder, const ReportTabContext &context, QWidget *parent) -> QWidget * {
                              // The cast holds because the factory registered for this same tab
                              // creates that cubit type. The parent widget owns the new tab.
                              return new InventoryTransactionsTab(static_cast<InventoryTransactionsCubit *>(holder),
                                                                  context, parent);
                          }});
    PermissionCubit permissions{nullptr, nullptr};
    auto picker = std::make_shared<TransactionsTabPicker>();
    // The export location service gets the address of this object, so it is declared before the
    // context and the page and outlives both.
    Preferences prefs{dir.filePath(tq("p.ini"))};
    auto saveAs = std::make_shared<TransactionsTabSaveAs>();
    ReportTabContext context;
    context.exportLocation = std::make_shared<ReportExportLocationService>(saveAs, &prefs);
    context.permissions = &permissions;
    context.rangePicker = picker;
    context.today = [] { return QDate(2025, 3, 15); };
    auto page = std::make_unique<ReportsPage>(context, registry);
    page->resize(1366, 768);
    page->show();
    page->selectTab(ReportTab::transactions);
    // Waits for a number of requests and for the loaded state together. The state alone may still
    // be that of the previous load, and the count alone goes up before the answer has arrived.
    const auto settled = [&](qsizetype asked) {
        return testing::waitUntil([&] {
            return repository->filters.size() >= asked && cubit && cubit->state().status == ReportStatus::loaded;
        });
    };
    ASSERT_TRUE(settled(1));
    EXPECT_EQ(repository->filters.at(0), InventoryTransactionFilter{});
    // The first figure is the reported total, 4 rows + 40 = 44, not the number of rows shown. "in"
    // and "IN" are added together for the second. The comparison also fixes the order of the three
    // labels.
    QStringList figures;
    for (QLabel *label : page->findChildren<QLabel *>(tq("reportChipValue")))
        figures.append(label->text());
    EXPECT_EQ(figures, (QStringList{tq("44"), tq("6"), tq("-4")})); // 3 + 2.5 rounded; RETURN in neither
    auto *table = page->findChild<ReportTableView *>(tq("reportTable"));
    ASSERT_NE(table, nullptr);
    const auto cell = [table](int row, int column) { return table->model()->index(row, column).data().toString(); };
    EXPECT_EQ(cell(0, 0), tq("02 Mar 2024"));
    EXPECT_EQ(cell(0, 4), tq("IN"));
    EXPECT_EQ(ReportTone(table->model()->index(3, 4).data(ReportTableModel::toneRole).toInt()), ReportTone::grey);
    EXPECT_EQ(cell(2, 6), tq("$2.50"));
    // The table shows a dash for a total that was not sent, although this row has a quantity and a
    // unit cost from which the export would compute 10.00.
    EXPECT_EQ(cell(2, 7), tq("—"));
    EXPECT_EQ(cell(1, 7), tq("$5.00"));
    // A row without a date has an empty date cell, not a dash.
    EXPECT_EQ(cell(3, 0), QString());

    auto *out = page->findChild<QPushButton *>(tq("transactionsType_%1").arg(int(InventoryTransactionType::OUT)));
    QTest::mouseClick(out, Qt::LeftButton);
    QTest::mouseClick(out, Qt::LeftButton);
    EXPECT_TRUE(out->isChecked()); // a second tap keeps it
    // The chosen chip wears its light shade, the others the plain surface.
    const auto fillOf = [](QPushButton *chip) {
        // Reads one pixel in the middle of the chip, 3 pixels below its top edge, to get the fill
        // and not the text or the border.
        return chip->grab().toImage().pixelColor(chip->width() / 2, 3).rgb();
    };
    auto *all = page->findChild<QPushButton *>(tq("transactionsType_100"));
    EXPECT_EQ(fillOf(out), reportToneBackground(ReportTone::red).rgb());
    EXPECT_EQ(fillOf(all), AppTheme::current().scheme().surface.rgb());
    EXPECT_EQ(page->findChild<QPushButton *>(tq("transactionsRange"))->text(), t("reports.common.all_dates"));
    QTest::mouseClick(page->findChild<QPushButton *>(tq("transactionsRange")), Qt::LeftButton);
    // Calling an empty std::function throws, so the test stops here if the button did not open the
    // picker.
    ASSERT_TRUE(picker->onPicked);
    picker->onPicked(DateRange{QDate(2025, 3, 3), QDate(2025, 3, 9)});
    EXPECT_EQ(page->findChild<QPushButton *>(tq("transactionsRange"))->text(), tq("03 Mar 2025 – 09 Mar 2025"));
    EXPECT_EQ(repository->filters.size(), 1); // nothing loads before Apply
    for (const QSize size : {QSize(1366, 768), QSize(480, 860)}) {
        page->resize(size);
        // Lets the layout settle at the new size before the picture is taken.
        QCoreApplication::processEvents();
        testing::saveScreenshot(page.get(), tq("reports_transactions_loaded_%1x%2").arg(size.width()).arg(size.height()));
    }
    QTest::mouseClick(page->findChild<QPushButton *>(tq("transactionsApply")), Qt::LeftButton);
    ASSERT_TRUE(settled(2));
    InventoryTransactionFilter expected;
    expected.transactionType = InventoryTransactionType::OUT;
    expected.dateFrom = tq("2025-03-03");
    expected.dateTo = tq("2025-03-09");
    // The type chosen by chip and the range chosen by picker were both held back and arrive
    // together in the second request.
    EXPECT_EQ(repository->filters.at(1), expected);
    QTest::mouseClick(page->findChild<QPushButton *>(tq("transactionsClear")), Qt::LeftButton);
    // Clear loads at once with an empty filter, without a click on Apply.
    ASSERT_TRUE(settled(3));
    EXPECT_EQ(repository->filters.at(2), InventoryTransactionFilter{});
    EXPECT_TRUE(page->findChild<QPushButton *>(tq("transactionsType_100"))->isChecked());

    const auto shoot = [&page](const char *name) {
        for (const QSize size : {QSize(1366, 768), QSize(480, 860)}) {
            page->resize(size);
            QCoreApplication::processEvents();
            testing::saveScreenshot(page.get(), tq("reports_transactions_%1_%2x%3").arg(tq(name)).arg(size.width()).arg(size.height()));
        }
    };
    // The export dialog offers the movements under their own file name.
    permissions.emit(PermissionLoaded{RolePermissionCatalogEntity{{RoleWithPermissionsEntity{
        tq("r1"), tq("Owner"), tq("owner"), {},
        {PermissionEntity{tq("p1"), tq("analytics.export"), tq("reports"), tq("analytics"), tq("export"), {}}}}}}});
    QTest::mouseClick(page->findChild<QPushButton *>(tq("reportExport")), Qt::LeftButton);
    ExportOptionsDialog *dialog = nullptr;
    // The dialog is a window of its own, so it is looked for among the top level widgets. It may
    // appear only after events have run, hence the wait.
    ASSERT_TRUE(testing::waitUntil([&dialog] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<ExportOptionsDialog *>(w); d && d->isVisible())
                dialog = d;
        return dialog != nullptr;
    }));
    QTest::mouseClick(dialog->findChild<QPushButton *>(tq("exportButton")), Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil([&saveAs] { return !saveAs->names.isEmpty(); }));
    EXPECT_TRUE(saveAs->names.at(0).startsWith(tq("inventory_transactions_"))) << saveAs->names.at(0).toStdString();
    // The cancelled save leaves the dialog open, so it is closed here before the page is used
    // again.
    QTest::mouseClick(dialog->findChild<QPushButton *>(tq("exportCancelButton")), Qt::LeftButton);

    repository->failing = true;
    QTest::mouseClick(page->findChild<QPushButton *>(tq("transactionsApply")), Qt::LeftButton);
    // settled() cannot serve here because it waits for the loaded state. The four requests are the
    // first load, Apply, Clear and this Apply.
    ASSERT_TRUE(testing::waitUntil([&] { return repository->filters.size() == 4 && cubit->state().status == ReportStatus::error; }));
    EXPECT_TRUE(page->findChild<QWidget *>(tq("transactionsError"))->isVisible());
    shoot("failed");
    repository->failing = false;
    // Without records the total is 0 as well, so the retry ends in the empty view and not in a
    // table.
    repository->records.clear();
    QTest::mouseClick(page->findChild<QPushButton *>(tq("transactionsRetry")), Qt::LeftButton);
    ASSERT_TRUE(settled(5));
    EXPECT_TRUE(page->findChild<QWidget *>(tq("transactionsEmpty"))->isVisible());
    shoot("empty");
    // The page goes first, while the shared preferences are still set.
    page.reset();
    Preferences::setShared(nullptr);
}

} // namespace
} // namespace zv
