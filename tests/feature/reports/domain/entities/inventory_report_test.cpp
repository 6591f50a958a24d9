/*
 * Follows the inventory report from one JSON line to an exported file. The first tests call the
 * record and export functions directly. The next group runs the real repository and cubit against
 * a local fake HTTP service, and the last drives the report tab over an in-memory repository that
 * logs the filters it is given. Both fixtures replace process-wide preferences and set the
 * language, so they put the shared stores back to null at the end. In the widget tests a step is a
 * click followed by settled(n), where n is the running number of requests since the page opened,
 * failed ones included.
 */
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
#include "feature/reports/data/services/report_export_location_service.h"
#include "feature/reports/presentation/cubit/inventory_report_cubit.h"
#include "feature/reports/presentation/pages/inventory_report_tab.h"
#include "feature/reports/presentation/pages/reports_page.h"
#include "feature/reports/presentation/widgets/export_options_dialog.h"
#include "feature/reports/data/services/xlsx_test_support.h"
#include "stand_in_routes.h"
#include "support/fake_service.h"
#include "support/screenshot.h"
#include "support/toast_texts.h"
#include "support/wait.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace zv {
namespace {

using testing::FakeRequest;
using testing::FakeResponse;

// Decodes as UTF-8, so the long dash and Khmer text used below survive.
QString iq(const char *text) { return QString::fromUtf8(text); }
// Text that does not parse gives an empty object rather than a failure, so a typing slip in a
// literal shows up as missing fields.
QJsonObject invJson(const char *text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }

// A missing or null field is accepted and leaves a default or an unset value, while a field of the
// wrong JSON type is refused.
TEST(InventoryReportRecords, ReadStrictlyAndFallBackToIds)
{
    // No names are sent, so the display texts fall back to the ids, and the explicit null batch
    // number must read like an absent one.
    const InventoryReportRecord bare = InventoryReportRecord::fromJson(
        invJson(R"({"product_id":"p1","warehouse_id":"w1","quantity":2.5,"unit_cost":12,"batch_number":null})"));
    EXPECT_EQ(bare.productText(), iq("p1"));
    EXPECT_EQ(bare.warehouseText(), iq("w1"));
    EXPECT_EQ(bare.quantity, 2.5);
    EXPECT_FALSE(bare.isLowStock);
    EXPECT_EQ(bare.expiryDate, std::nullopt);
    // Each object has one value of the wrong type. None may be converted: the string "2" is no
    // number and the string "true" is no boolean.
    const char *const wrong[] = {R"({"quantity":"2"})",        R"({"product_name":7})", R"({"is_low_stock":"true"})",
                                 R"({"batch_number":12})",     R"({"last_count_date":false})",
                                 R"({"store_id":{"x":1}})"};
    for (const char *text : wrong)
        EXPECT_THROW(InventoryReportRecord::fromJson(invJson(text)), json::JsonReadError) << text;

    // Halves go away from zero: 2.5 gives 3 and -2.5 gives -3, where rounding to the even
    // neighbour would give 2 and -2. The value -0.2 rounds to negative zero and must still print
    // without a sign.
    EXPECT_EQ(reportWholeNumber(2.5), iq("3"));
    EXPECT_EQ(reportWholeNumber(3.5), iq("4"));
    EXPECT_EQ(reportWholeNumber(-2.5), iq("-3"));
    EXPECT_EQ(reportWholeNumber(-0.2), iq("0"));
}

// The file's quantity is the service's, so that quantity x unit cost is the value beside it.
TEST(InventoryReportExport, TextCellsKeepTheServicesQuantitiesAsTheSheetDoes)
{
    // The numbers agree with each other: 2.5 x 12 = 30. Reserved, code and SKU stay unset to show
    // their defaults in the row.
    InventoryReportRecord r;
    r.productId = iq("p1");
    r.warehouseId = iq("w1");
    r.quantity = 2.5;
    r.quantityAvailable = 3.5;
    r.unitCost = 12;
    r.extendedValue = 30;
    const QList<QStringList> rows = DataExportService::inventoryTextRows({r});
    // Quantities keep their fraction, while money has two decimals. The unset code and SKU become
    // empty cells, and the product and warehouse columns show ids because there are no names.
    EXPECT_EQ(rows.at(0), (QStringList{iq("p1"), QString(), QString(), iq("w1"), iq("2.5"), iq("0"), iq("3.5"), iq("12.00"),
                                       iq("30.00"), iq("No")}));
    // The sheet takes a shared list and produces its rows on request through fillRow, so nothing
    // is laid out until a row is asked for.
    const XlsxSheet sheet = DataExportService::inventorySheet(std::make_shared<const QList<InventoryReportRecord>>(
        QList<InventoryReportRecord>{r}));
    EXPECT_EQ(sheet.name, iq("Inventory"));
    EXPECT_EQ(sheet.headers.size(), 10);
    XlsxRow row;
    sheet.fillRow(0, row);
    // These cells must hold doubles, not text such as "12.00", so that a spreadsheet can calculate
    // with them. Low stock stays a word.
    EXPECT_EQ(row.at(4), XlsxCell(2.5));
    EXPECT_EQ(row.at(6), XlsxCell(3.5));
    EXPECT_EQ(row.at(7), XlsxCell(12.0));
    EXPECT_EQ(row.at(9), XlsxCell(iq("No")));

    QTemporaryDir dir;
    DataExportService service{QString()};
    const QString csv = dir.filePath(iq("inventory.csv"));
    // Waiting for the task to finish comes first, because the file is read back straight after.
    testing::await(service.exportInventory(iq("csv"), csv, {r}));
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The bytes are compared whole: a UTF-8 byte order mark, a header line, LF line ends, and
    // nothing between the commas for the missing code and SKU.
    EXPECT_EQ(file.readAll(), QByteArray("\xEF\xBB\xBFProduct Name,Code,SKU,Warehouse,Qty On Hand,Reserved,Available,"
                                         "Unit Cost,Extended Value,Low Stock\np1,,,w1,2.5,0,3.5,12.00,30.00,No\n"));
    // A format name the service does not know ends in an exception that passes through the awaited
    // task to the caller.
    EXPECT_THROW(testing::await(service.exportInventory(iq("doc"), dir.filePath(iq("x.doc")), {r})), std::runtime_error);

    // 57.5 x 0.75 = 43.125, which a double holds exactly, so this is a true tie. It must become
    // 43.13, where rounding to even would give 43.12.
    r.quantity = r.quantityAvailable = 57.5;
    r.unitCost = 0.75;
    r.extendedValue = 43.125;
    const QStringList half = DataExportService::inventoryTextRows({r}).at(0);
    EXPECT_EQ(half.mid(4, 5), (QStringList{iq("57.5"), iq("0"), iq("57.5"), iq("0.75"), iq("43.13")}));
    // Quantity text has up to three decimals and no padding: 1.23456 becomes 1.235 and 58 stays
    // 58. The tiny negative value rounds to zero and loses its minus sign.
    const std::pair<double, const char *> quantities[] = {{58, "58"}, {-0.0001, "0"}, {1.23456, "1.235"}, {-2.25, "-2.25"}};
    for (const auto &[value, text] : quantities)
        EXPECT_EQ(reportQuantityText(value), iq(text)) << value;
}

// The data layer against the stand-in's stock lines, through the holder's paging.
class InventoryReportDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The shared stores are process-wide. Each test installs its own, backed by a temporary
        // directory and by memory, so no setting leaks from one test into the next.
        Preferences::setShared(std::make_shared<Preferences>(dir.path() + iq("/p.ini")));
        SecureStorage::setShared(std::make_shared<InMemorySecureStorage>());
        Translator::instance().load();
        LocaleService::instance().updateLocale(QLocale(iq("en")));
        // The routes are in place before the service starts, and its base URL is read after the
        // start has succeeded. A failed start is fatal here, and the test body is then skipped.
        standin::installRoutes(service);
        ASSERT_TRUE(service.start());
        AppSettings settings;
        settings.apiBaseUrl = service.baseUrl();
        settings.serviceToken = iq("svc");
        repo = std::make_shared<ReportsRepositoryImpl>(std::make_shared<ApiClient>(std::make_shared<AuthService>(), settings),
                                                       [] { return iq("+07:00"); });
        cubit = std::make_unique<InventoryReportCubit>(repo, std::make_shared<DataExportService>(QString()));
    }
    void TearDown() override
    {
        // Runs before the members are destroyed, so the shared preferences are let go while their
        // temporary directory still exists.
        Preferences::setShared(nullptr);
        SecureStorage::setShared(nullptr);
    }
    // Gives the query of the newest inventory request in encoded form. With no request it returns
    // a marker text, so a comparison fails readably instead of reading the last element of an
    // empty list.
    QString lastQuery() const
    {
        const auto requests = service.requestsTo(iq("GET"), iq("reports/inventory"));
        return requests.isEmpty() ? iq("<none>") : requests.last().query.toString(QUrl::FullyEncoded);
    }

    // Members are destroyed from the bottom up: the cubit goes before the repository and the
    // service it talks to, and the directory goes last.
    QTemporaryDir dir;
    testing::FakeService service;
    std::shared_ptr<ReportsRepositoryImpl> repo;
    std::unique_ptr<InventoryReportCubit> cubit;
};

TEST_F(InventoryReportDataTest, PagesOfTwentyAreAppendedUntilTheLast)
{
    testing::await(cubit->load());
    EXPECT_EQ(lastQuery().toStdString(), "page=1&limit=20");
    EXPECT_EQ(cubit->state().records().size(), 20);
    EXPECT_EQ(cubit->state().total(), 65);
    EXPECT_TRUE(cubit->state().hasMore());
    // One load and three further pages make the four requests counted below. The extra loadMore
    // after them must not raise that number.
    for (int page = 2; page <= 4; ++page)
        testing::await(cubit->loadMore());
    EXPECT_EQ(lastQuery().toStdString(), "page=4&limit=20");
    EXPECT_EQ(cubit->state().records().size(), 65);
    testing::await(cubit->loadMore()); // the last page: nothing more is asked
    EXPECT_EQ(service.countOf(iq("GET"), iq("reports/inventory")), 4);
    int low = 0;
    bool fractional = false, nameless = false;
    for (const InventoryReportRecord &r : cubit->state().records()) {
        low += r.isLowStock ? 1 : 0;
        fractional = fractional || r.quantity != std::floor(r.quantity);
        nameless = nameless || (!r.productName && !r.warehouseName);
    }
    EXPECT_EQ(low, 12);
    EXPECT_TRUE(fractional);
    EXPECT_TRUE(nameless);

    InventoryReportFilter lowOnly;
    lowOnly.lowStockOnly = true;
    // Page 3 in the given filter is ignored. A newly applied filter starts at page 1, since a
    // position in the old result means nothing in the new one.
    testing::await(cubit->applyFilter(lowOnly.withPage(3)));
    EXPECT_EQ(lastQuery().toStdString(), "page=1&limit=20&low_stock_only=true");
    EXPECT_EQ(cubit->state().total(), 12);
    // Without a filter the default one, not the state's.
    testing::await(cubit->load());
    EXPECT_EQ(lastQuery().toStdString(), "page=1&limit=20");
}

TEST_F(InventoryReportDataTest, WithoutMetaThereIsOnePageAndAFailedPageKeepsTheRows)
{
    // Registering the same path again takes over from the route installed in SetUp.
    service.on(iq("GET"), iq("reports/inventory"),
               FakeResponse::body(200, invJson(R"({"success":true,"data":[{"product_id":"a"},{"product_id":"b"}]})")));
    testing::await(cubit->load());
    EXPECT_EQ(cubit->state().records().size(), 2);
    // Two rows arrive but no paging data, so the total stays 0 and the result counts as complete.
    // The loadMore that follows must return without a request, which leaves the count at 1.
    EXPECT_FALSE(cubit->state().hasMore());
    EXPECT_EQ(cubit->state().total(), 0);
    testing::await(cubit->loadMore());
    EXPECT_EQ(service.countOf(iq("GET"), iq("reports/inventory")), 1);

    // Paging data full of zeros is the other way to say there is nothing further: page 1 of 0
    // pages must not offer a next one.
    service.on(iq("GET"), iq("reports/inventory"),
               FakeResponse::body(200, invJson(R"({"success":true,"data":[{"product_id":"a"}],
                   "meta":{"page":1,"limit":0,"total":0,"total_pages":0}})")));
    testing::await(cubit->load());
    EXPECT_FALSE(cubit->state().hasMore());

    // Here a second page exists, 30 lines at 20 a page, so the loadMore after the route is
    // switched to a failure really goes out.
    service.on(iq("GET"), iq("reports/inventory"),
               FakeResponse::body(200, invJson(R"({"success":true,"data":[{"product_id":"a"}],
                   "meta":{"page":1,"limit":20,"total":30,"total_pages":2}})")));
    testing::await(cubit->load());
    service.on(iq("GET"), iq("reports/inventory"), FakeResponse::failure(500, QStringLiteral("down")));
    testing::await(cubit->loadMore());
    // The status turns to error while the row of page 1 stays. The current page must not advance
    // either, or the next try would ask for page 3 and skip a page.
    EXPECT_EQ(cubit->state().status, ReportStatus::error);
    EXPECT_EQ(cubit->state().records().size(), 1);
    testing::await(cubit->loadMore()); // asks page 2 again
    EXPECT_EQ(lastQuery().toStdString(), "page=2&limit=20");
}

// An in-memory repository whose answers are set through its public fields. The inventory report
// has behaviour; the other reports return empty results to satisfy the interface.
class InventoryTabRepository final : public ReportsRepository {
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
    QCoro::Task<ReportPage<InventoryTransactionRecord>> getInventoryTransactionsReport(InventoryTransactionFilter) override
    {
        co_return ReportPage<InventoryTransactionRecord>{};
    }
    QCoro::Task<FinancialComparison> getFinancialComparison(FinancialReportFilter) override
    {
        co_return FinancialComparison{};
    }
    QCoro::Task<ReportPage<InventoryReportRecord>> getInventoryReport(InventoryReportFilter filter) override
    {
        // Logged before the possible failure, so a failing request also counts towards settled().
        filters.append(filter);
        // The pages asked for start at 1, so failOn = 0 never matches and means no failure. The
        // exception is of the type that strict reading throws, and it reaches whoever awaits the
        // task.
        if (failOn == filter.page)
            throw json::JsonReadError("field \"quantity\" must be a number");
        ReportPage<InventoryReportRecord> page;
        // The page count and total come from the fields and not from the rows made below, so a
        // test can pair them freely, such as no rows with a total of 45.
        page.page = filter.page;
        page.totalPages = totalPages;
        page.total = total;
        for (int i = 0; i < perPage; ++i) {
            InventoryReportRecord r;
            // Ids carry the page: p100 to p119 on page 1, p200 to p219 on page 2.
            r.productId = iq("p%1").arg(filter.page * 100 + i);
            // Row 1 has no name, so the table has to show its id. Row 3 gets a very long name in
            // two scripts to exercise wrapping.
            r.productName = i == 1 ? std::nullopt : std::optional<QString>(iq("ទឹកដោះគោ Milk %1").arg(i));
            if (i == 3)
                r.productName = iq("ទឹកដូងស្រស់ Fresh coconut water from Kampot, chilled, twelve bottles of 330 ml");
            r.warehouseId = iq("w1");
            r.warehouseName = iq("Riverside");
            // Both quantities end in a half, so the rounded screen values 3 and 4 can be told
            // apart from the exact 2.5 and 3.5 in an export.
            r.quantity = 2.5;
            r.quantityAvailable = 3.5;
            // Even rows are low, which makes 10 of a page of 20.
            r.isLowStock = i % 2 == 0;
            page.records.append(r);
        }
        co_return page;
    }
    // In order of arrival, so at(n) belongs to request n + 1.
    QList<InventoryReportFilter> filters;
    int perPage = 20;
    int totalPages = 3;
    int total = 45;
    int failOn = 0;
};

// Ends the export's hold when the test says so.
class InventoryHold final : public ReportHoldTimer {
public:
    // The timer itself is handed over to the cubit, so the list of callbacks is shared to keep it
    // within the test's reach.
    explicit InventoryHold(std::shared_ptr<QList<std::function<void()>>> pending) : m_pending(std::move(pending)) {}
    // The duration is ignored: the callback is only stored, and no time passes until the test runs
    // it.
    void start(int, std::function<void()> done) override { m_pending->append(std::move(done)); }

private:
    std::shared_ptr<QList<std::function<void()>>> m_pending;
};

// Answers the save question without a window and keeps the suggested names. The answer is read
// when the question is asked, so a test sets it before starting the export.
class InventorySaveAs final : public SaveFileDialog {
public:
    QCoro::Task<std::optional<QString>> ask(SaveFileRequest request) override
    {
        names.append(request.suggestedName);
        co_return answer;
    }
    QStringList names;
    std::optional<QString> answer;
};

class InventoryReportTabTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Preferences::setShared(std::make_shared<Preferences>(dir.filePath(iq("shared.ini"))));
        Translator::instance().load();
        LocaleService::instance().updateLocale(QLocale(iq("en")));
        // The first function creates the holder and keeps a second reference in the fixture, so
        // tests can look at its state. The second receives that same holder, which is why the
        // static_cast is valid. Both run when the page asks for them, so cubit is null until then.
        registry.registerTab(ReportTab::inventory,
                             {[this] {
                                  cubit = std::make_shared<InventoryReportCubit>(
                                      repository, std::make_shared<DataExportService>(QString()),
                                      std::make_unique<InventoryHold>(holds));
                                  return std::static_pointer_cast<StateHolder>(cubit);
                              },
                              [](StateHolder *holder, const ReportTabContext &context, QWidget *parent) -> QWidget * {
                                  return new InventoryReportTab(static_cast<InventoryReportCubit *>(holder), context,
                                                                parent);
                              }});
    }
    void TearDown() override
    {
        // The page goes first, while the shared preferences and the fixture's objects it points to
        // are still there.
        page.reset();
        Preferences::setShared(nullptr);
    }
    // Changes to the repository that should affect the first request must be made before this
    // call. Showing the page matters too: isVisible() is false for children of a hidden window.
    void open()
    {
        ReportTabContext context;
        context.permissions = &permissions;
        context.exportLocation = location;
        // A fixed day keeps the page independent of the real date.
        context.today = [] { return QDate(2025, 3, 15); };
        page = std::make_unique<ReportsPage>(context, registry);
        page->resize(1366, 768);
        page->show();
        page->selectTab(ReportTab::inventory);
    }
    // Waits until at least the given number of requests has gone out and none is still running.
    // The count is needed because right after a click the state may still be the old, finished
    // one. Error counts as finished, and a further page is covered by its own loading flag.
    bool settled(qsizetype asked)
    {
        return testing::waitUntil([this, asked] {
            return repository->filters.size() >= asked && cubit && cubit->state().status != ReportStatus::loading &&
                   !cubit->state().isLoadingMore();
        });
    }
    // Returns null when no child has that object name.
    template <class W> W *find(const char *name) const { return page->findChild<W *>(iq(name)); }
    QStringList chips() const
    {
        QStringList values;
        for (QLabel *label : page->findChildren<QLabel *>(iq("reportChipValue")))
            values.append(label->text());
        return values;
    }
    // Takes one picture at a wide and one at a narrow size. Events are processed after each resize
    // so the layout has settled, and the wide size is restored for the steps that follow.
    void shoot(const char *name)
    {
        for (const QSize size : {QSize(1366, 768), QSize(480, 860)}) {
            page->resize(size);
            QCoreApplication::processEvents();
            testing::saveScreenshot(page.get(), iq("reports_inventory_%1_%2x%3").arg(iq(name)).arg(size.width()).arg(size.height()));
        }
        page->resize(1366, 768);
    }

    // The order matters: the directory must exist before prefs uses its path, and saveAs and prefs
    // before location takes them. The page is last, so it is destroyed first.
    QTemporaryDir dir;
    // Built on null arguments, so it has nothing to load from; the export test emits a loaded
    // state into it directly.
    PermissionCubit permissions{nullptr, nullptr};
    Preferences prefs{dir.filePath(iq("p.ini"))};
    std::shared_ptr<InventorySaveAs> saveAs = std::make_shared<InventorySaveAs>();
    std::shared_ptr<QList<std::function<void()>>> holds = std::make_shared<QList<std::function<void()>>>();
    std::shared_ptr<ReportExportLocationService> location = std::make_shared<ReportExportLocationService>(saveAs, &prefs);
    std::shared_ptr<InventoryTabRepository> repository = std::make_shared<InventoryTabRepository>();
    std::shared_ptr<InventoryReportCubit> cubit;
    ReportTabRegistry registry;
    std::unique_ptr<ReportsPage> page;
};

TEST_F(InventoryReportTabTest, TheTableTheStripAndTheLowStockSwitch)
{
    open();
    ASSERT_TRUE(settled(1));
    EXPECT_EQ(repository->filters.at(0), InventoryReportFilter{});
    // 45 is the total reported by the repository. The other two are worked out from the 20 loaded
    // rows: 20 x 3.5 = 70 available and 10 low.
    EXPECT_EQ(chips(), (QStringList{iq("45"), iq("70"), iq("10")}));
    auto *table = find<ReportTableView>("reportTable");
    ASSERT_NE(table, nullptr);
    const auto cell = [table](int row, int column) { return table->model()->index(row, column).data().toString(); };
    // Row 1 has no product name and shows its id; a missing code shows as a dash. Available sits
    // in column 7 here, but in column 6 of the export.
    EXPECT_EQ(cell(1, 0), iq("p101"));
    EXPECT_EQ(cell(0, 1), iq("—"));
    EXPECT_EQ(cell(0, 4), iq("3"));
    EXPECT_EQ(cell(0, 7), iq("4"));
    EXPECT_EQ(cell(0, 9), t("reports.shared.status_low"));
    // The colour travels in its own role as an integer, beside the display text, so text and tone
    // can go wrong separately.
    EXPECT_EQ(ReportTone(table->model()->index(0, 9).data(ReportTableModel::toneRole).toInt()), ReportTone::red);
    EXPECT_EQ(cell(1, 9), t("reports.shared.status_ok"));
    EXPECT_EQ(ReportTone(table->model()->index(1, 9).data(ReportTableModel::toneRole).toInt()), ReportTone::green);
    EXPECT_TRUE(find<QPushButton>("reportLoadMore")->isVisible());
    EXPECT_EQ(table->columnWidth(0), 200); // a long name wraps instead of widening the column
    shoot("loaded");

    // Ticking the box must not send a request by itself. If it did, at(2) below would be the
    // filter sent by Apply and not the one sent by Clear.
    find<QCheckBox>("inventoryLowStock")->setChecked(true);
    QTest::mouseClick(find<QPushButton>("inventoryApply"), Qt::LeftButton);
    ASSERT_TRUE(settled(2));
    EXPECT_EQ(repository->filters.at(1).lowStockOnly, true);
    QTest::mouseClick(find<QPushButton>("inventoryClear"), Qt::LeftButton);
    ASSERT_TRUE(settled(3));
    EXPECT_FALSE(find<QCheckBox>("inventoryLowStock")->isChecked());
    EXPECT_EQ(repository->filters.at(2), InventoryReportFilter{});
}

// A next page lands after the shown rows without the table starting over (its columns are not
// measured again); another filter replaces the rows.
TEST_F(InventoryReportTabTest, ANextPageIsAppendedAndAFilterReplacesTheRows)
{
    open();
    ASSERT_TRUE(settled(1));
    auto *table = find<ReportTableView>("reportTable");
    ASSERT_NE(table, nullptr);
    QAbstractItemModel *model = table->model();
    const QString firstName = model->index(0, 0).data().toString();
    // The spies are attached after the first load, so the signals that filled the table are not
    // counted.
    QSignalSpy resets(model, &QAbstractItemModel::modelReset);
    QSignalSpy inserts(model, &QAbstractItemModel::rowsInserted);
    QTest::mouseClick(find<QPushButton>("reportLoadMore"), Qt::LeftButton);
    ASSERT_TRUE(settled(2));
    ASSERT_EQ(cubit->state().currentPage(), 2);
    EXPECT_EQ(model->rowCount(), cubit->state().records().size());
    EXPECT_EQ(resets.count(), 0);
    ASSERT_EQ(inserts.count(), 1);
    // The signal's arguments are parent, first row and last row. The first new row is 20, directly
    // behind rows 0 to 19.
    EXPECT_EQ(inserts.at(0).at(1).toInt(), 20);
    EXPECT_EQ(model->index(0, 0).data().toString(), firstName);
    // Row 20 is the first line of page 2, formatted by the same function the expectation calls.
    EXPECT_EQ(model->index(20, 0).data().toString(), inventoryTableCell(cubit->state().records().at(20), 0).text);

    find<QCheckBox>("inventoryLowStock")->setChecked(true);
    QTest::mouseClick(find<QPushButton>("inventoryApply"), Qt::LeftButton);
    ASSERT_TRUE(settled(3));
    // The number of resets is left open; what counts is that the rows were not simply added to.
    EXPECT_GE(resets.count(), 1);
    EXPECT_EQ(model->rowCount(), cubit->state().records().size());
}

TEST_F(InventoryReportTabTest, AFailedFurtherPageKeepsTheRowsAndHidesTheStripAndBar)
{
    // Page 1 succeeds and page 2 throws, so the failure arrives with rows already on screen.
    repository->failOn = 2;
    open();
    testing::ToastRecorder toasts(page.get());
    ASSERT_TRUE(settled(1));
    QTest::mouseClick(find<QPushButton>("reportLoadMore"), Qt::LeftButton);
    ASSERT_TRUE(settled(2));
    EXPECT_EQ(cubit->state().status, ReportStatus::error);
    // Waited for separately, because the message may appear later than the state change.
    ASSERT_TRUE(testing::waitUntil([&toasts] { return !toasts.texts().isEmpty(); }));
    EXPECT_EQ(find<ReportTableView>("reportTable")->model()->rowCount(), 20);
    EXPECT_TRUE(find<QWidget>("inventoryRefresher")->isVisible());
    EXPECT_FALSE(find<QWidget>("inventorySummaryStrip")->isVisible());
    EXPECT_FALSE(find<QWidget>("reportBottomBar")->isVisible());
    shoot("failed_page");

    // Apply starts again at page 1, which now fails as well. With no page to keep, the error view
    // takes over from the table.
    repository->failOn = 1;
    QTest::mouseClick(find<QPushButton>("inventoryApply"), Qt::LeftButton);
    ASSERT_TRUE(settled(3));
    EXPECT_TRUE(find<QWidget>("inventoryError")->isVisible());
    shoot("failed");
    repository->failOn = 0;
    // The request succeeds without rows, although the reported total is still 45. The empty view
    // must therefore follow from the rows and not from the total.
    repository->perPage = 0;
    QTest::mouseClick(find<QPushButton>("inventoryRetry"), Qt::LeftButton);
    ASSERT_TRUE(settled(4));
    EXPECT_TRUE(find<QWidget>("inventoryEmpty")->isVisible());
    shoot("empty");
}

TEST_F(InventoryReportTabTest, TheExportDialogWritesTheLoadedLinesAsTypedNumbersInOneSheet)
{
    // A role that holds analytics.export is loaded before the page opens.
    permissions.emit(PermissionLoaded{RolePermissionCatalogEntity{{RoleWithPermissionsEntity{
        iq("r1"), iq("Owner"), iq("owner"), {},
        {PermissionEntity{iq("p1"), iq("analytics.export"), iq("reports"), iq("analytics"), iq("export"), {}}}}}}});
    open();
    ASSERT_TRUE(settled(1));
    // The chosen path has no extension; the file is looked for below as stock.xlsx, so the export
    // must add the suffix.
    saveAs->answer = dir.filePath(iq("stock"));
    QTest::mouseClick(find<QPushButton>("reportExport"), Qt::LeftButton);
    ExportOptionsDialog *dialog = nullptr;
    // The dialog is a window of its own, so it is searched for among the top-level widgets and may
    // take a moment to appear.
    ASSERT_TRUE(testing::waitUntil([&dialog] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<ExportOptionsDialog *>(w); d && d->isVisible())
                dialog = d;
        return dialog != nullptr;
    }));
    dialog->selectFormat(ExportFormat::xlsx);
    // A guarded pointer turns null if the dialog is deleted on closing, where a plain one would
    // dangle in the checks below.
    QPointer<ExportOptionsDialog> shown(dialog);
    QTest::mouseClick(dialog->findChild<QPushButton *>(iq("exportButton")), Qt::LeftButton);
    // A stored callback means the export has reached its hold. The list is emptied before the
    // callbacks run, so a callback that started another hold would not change the list being
    // walked.
    ASSERT_TRUE(testing::waitUntil([this] { return !holds->isEmpty(); }));
    EXPECT_TRUE(shown && shown->isVisible());
    // The dialog closes with the holder's return to "loaded" when the hold ends.
    for (auto &done : std::exchange(*holds, {}))
        done();
    ASSERT_TRUE(testing::waitUntil([&shown] { return !shown || !shown->isVisible(); }));
    // The first 16 characters are exactly the fixed part of the name; what follows is left open.
    // With no question asked, value(0) is empty and the check fails cleanly.
    EXPECT_EQ(saveAs->names.value(0).left(16), iq("inventory_report"));
    EXPECT_EQ(cubit->state().status, ReportStatus::loaded);
    QFile file(dir.filePath(iq("stock.xlsx")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    std::string workbook, sheet;
    for (const test::XlsxEntry &entry : test::readXlsxEntries(file.readAll())) {
        if (entry.name == "xl/workbook.xml")
            workbook = entry.text;
        if (entry.name == "xl/worksheets/sheet1.xml")
            sheet = entry.text;
    }
    EXPECT_NE(workbook.find("name=\"Inventory\""), std::string::npos);
    // The second search starts one character after the first hit. The space in the pattern keeps
    // the enclosing sheets element from matching.
    EXPECT_EQ(workbook.find("<sheet ", workbook.find("<sheet ") + 1), std::string::npos); // one sheet
    EXPECT_NE(sheet.find("<v>2.5</v>"), std::string::npos); // not rounded as on screen
    EXPECT_NE(sheet.find("<v>3.5</v>"), std::string::npos);
}

} // namespace
} // namespace zv
