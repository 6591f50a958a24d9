/*
 * Checks the terminal report from JSON parsing up to the widgets of its tab. The first tests work
 * on plain values: records, filters, query pairs and export rows. One fixture then runs the real
 * cubit, repository and ApiClient against a local fake HTTP service, while the other puts the real
 * tab in a ReportsPage over a repository that answers from memory. In the tab tests a click leads
 * through the cubit to a filter recorded by that repository and back to the cards. A test
 * therefore waits with settled() before it looks at the results.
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
#include "feature/reports/domain/entities/sales_financial_summary.h"
#include "feature/reports/presentation/cubit/terminal_report_cubit.h"
#include "feature/reports/presentation/pages/reports_page.h"
#include "feature/reports/presentation/pages/terminal_report_tab.h"
#include "feature/reports/presentation/widgets/report_widgets.h"
#include "shared/widgets/date_range_picker.h"
#include "shared/widgets/pill_label.h"
#include "stand_in_routes.h"
#include "support/fake_service.h"
#include "support/screenshot.h"
#include "support/wait.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QFile>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace zv {
namespace {

// The literals here hold Khmer text and long dashes, so they have to be decoded as UTF-8; a
// Latin-1 conversion would garble them.
QString tmq(const char *text) { return QString::fromUtf8(text); }
// Text that does not parse gives an empty object, not an error, so a slip in a literal shows up as
// absent fields.
QJsonObject terminalJson(const char *text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }

TEST(TerminalReportRecords, ReadStrictlyAndAskForOnePageOfFifty)
{
    // A null last_seen_at is accepted like a missing one, while a field with a value of the wrong
    // type is refused in the loop below.
    const TerminalReportRecord bare = TerminalReportRecord::fromJson(
        terminalJson(R"({"terminal_id":"t1","sales_count":7.8,"shifts_count":2,"last_seen_at":null,"other_sales":1.5})"));
    // With neither a name nor a code in the JSON, the id is what stands for the terminal.
    EXPECT_EQ(bare.terminalText(), tmq("t1"));
    // A fractional count is cut, not rounded: 7.8 gives 7, where rounding would give 8.
    EXPECT_EQ(bare.salesCount, 7);
    EXPECT_EQ(bare.status, std::nullopt);
    // Each object has a single field of the wrong type. Reading must throw and not fall back to a
    // default, even for "2", which could be converted to a number. The streamed text names the
    // object that failed.
    for (const char *text : {R"({"terminal_code":1})", R"({"average_sale":"2"})", R"({"last_seen_at":3})",
                             R"({"other_sales":"x"})", R"({"status":true})"})
        EXPECT_THROW(TerminalReportRecord::fromJson(terminalJson(text)), json::JsonReadError) << text;

    // Joins the pairs in the order the filter returns them and without URL encoding, so the offset
    // stays "+07:00" here. The request tests further down see the same value as %2B07%3A00.
    const auto query = [](const TerminalReportFilter &f) {
        QStringList parts;
        for (const auto &[key, value] : f.toQueryParams(tmq("+07:00")))
            parts.append(key + tmq("=") + value);
        return parts.join(tmq("&")).toStdString();
    };
    // The offset is handed in here too, but without a date there is no day to interpret, so tz is
    // left out.
    EXPECT_EQ(query(TerminalReportFilter{}), "page=1&limit=50");
    const TerminalReportFilter january{tmq("2025-01-01"), tmq("2025-01-31")};
    EXPECT_EQ(query(january), "page=1&limit=50&date_from=2025-01-01&date_to=2025-01-31&tz=+07:00");
    // Asking for page 4 still compares equal to the original filter, in keeping with a report that
    // is read as one page of fifty.
    EXPECT_EQ(january.withPage(4), january);

    EXPECT_TRUE(terminalStatusIsActive(tmq("active")));
    // The match is case-sensitive, and a terminal without a status does not count as active.
    EXPECT_FALSE(terminalStatusIsActive(tmq("Active")));
    EXPECT_FALSE(terminalStatusIsActive(std::nullopt));
}

TEST(TerminalReportExport, OneSheetOfTwelveColumnsAndTextCellsWithTwoDecimals)
{
    // Name, code, status and the remaining amounts stay unset on purpose, to show what the export
    // writes for them: empty text and zero.
    TerminalReportRecord r;
    r.terminalId = tmq("t9");
    r.salesCount = 3;
    r.totalRevenue = 12;
    r.averageSale = 4;
    r.cashSales = 2.5;
    r.shiftsCount = 1;
    // Amounts get two decimals (12 becomes "12.00", 2.5 becomes "2.50") while the two counts stay
    // whole. The first column falls back to the id because the record has no name.
    EXPECT_EQ(DataExportService::terminalTextRows({r}).at(0),
              (QStringList{tmq("t9"), QString(), QString(), tmq("3"), tmq("12.00"), tmq("4.00"), tmq("2.50"), tmq("0.00"),
                           tmq("0.00"), tmq("0.00"), tmq("0.00"), tmq("1")}));
    const XlsxSheet sheet =
        DataExportService::terminalSheet(std::make_shared<const QList<TerminalReportRecord>>(QList<TerminalReportRecord>{r}));
    EXPECT_EQ(sheet.name, tmq("Terminals"));
    EXPECT_EQ(sheet.headers, (QStringList{tmq("Terminal"), tmq("Code"), tmq("Status"), tmq("Sales"), tmq("Revenue"),
                                          tmq("Avg Sale"), tmq("Cash"), tmq("Card"), tmq("QR"), tmq("Discounts"),
                                          tmq("Tax"), tmq("Shifts")}));
    // The sheet fills a row on request from the shared list. Its cells carry numbers where the
    // text row above has formatted strings: 12.0 against "12.00".
    XlsxRow row;
    sheet.fillRow(0, row);
    EXPECT_EQ(row, (XlsxRow{tmq("t9"), QString(), QString(), qint64(3), 12.0, 4.0, 2.5, 0.0, 0.0, 0.0, 0.0, qint64(1)}));
}

// Runs the real cubit, repository and ApiClient over HTTP; only the server and the two stores are
// replaced. Tests read what was sent from the requests the service recorded, and what came back
// from the cubit's state.
class TerminalReportDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Preferences::setShared(std::make_shared<Preferences>(dir.path() + tmq("/p.ini")));
        SecureStorage::setShared(std::make_shared<InMemorySecureStorage>());
        standin::installRoutes(service);
        // If the service does not start, set-up ends here and GoogleTest skips the test body, so
        // no test runs with a null cubit.
        ASSERT_TRUE(service.start());
        AppSettings settings;
        settings.apiBaseUrl = service.baseUrl();
        settings.serviceToken = tmq("svc");
        // The offset function is fixed at +07:00, so the expected query does not depend on the
        // time zone of the machine.
        repo = std::make_shared<ReportsRepositoryImpl>(std::make_shared<ApiClient>(std::make_shared<AuthService>(), settings),
                                                       [] { return tmq("+07:00"); });
        cubit = std::make_unique<TerminalReportCubit>(repo, std::make_shared<DataExportService>(QString()));
    }
    void TearDown() override
    {
        // Both stores are shared by the whole process. Clearing them keeps a later test from using
        // preferences that point into this test's temporary directory.
        Preferences::setShared(nullptr);
        SecureStorage::setShared(nullptr);
    }
    std::string lastQuery() const
    {
        const auto requests = service.requestsTo(tmq("GET"), tmq("reports/terminals"));
        return requests.isEmpty() ? "<none>" : requests.last().query.toString(QUrl::FullyEncoded).toStdString();
    }

    // Members are destroyed in reverse order, so the cubit and the repository go before the
    // service they call, and the directory goes last.
    QTemporaryDir dir;
    testing::FakeService service;
    std::shared_ptr<ReportsRepositoryImpl> repo;
    std::unique_ptr<TerminalReportCubit> cubit;
};

TEST_F(TerminalReportDataTest, FiftyOfSixtyComeInOneAnswerAndARangeSumsOnlyItsDays)
{
    testing::await(cubit->load());
    EXPECT_EQ(lastQuery(), "page=1&limit=50");
    EXPECT_EQ(cubit->state().records().size(), 50);
    EXPECT_EQ(cubit->state().total(), 60);
    testing::await(cubit->loadMore()); // never a second page
    // The count includes the first load, so 1 means that loadMore() sent nothing, although ten of
    // the sixty records were not in the answer.
    EXPECT_EQ(service.countOf(tmq("GET"), tmq("reports/terminals")), 1);
    std::set<QString> statuses;
    bool emptyCode = false, nameless = false;
    qint64 allSales = 0;
    for (const TerminalReportRecord &r : cubit->state().records()) {
        statuses.insert(r.status.value_or(tmq("<none>")));
        emptyCode = emptyCode || r.terminalCode == QString();
        nameless = nameless || !r.terminalName;
        allSales += r.salesCount;
    }
    EXPECT_EQ(statuses, (std::set<QString>{tmq("active"), tmq("Active"), tmq("inactive"), tmq("<none>")}));
    EXPECT_TRUE(emptyCode);
    EXPECT_TRUE(nameless);

    // Both ends count, so going back six days gives a range of seven: on the 15th it runs from the
    // 9th to the 15th.
    const QDate today = QDate::currentDate();
    testing::await(cubit->applyFilter({today.addDays(-6).toString(Qt::ISODate), today.toString(Qt::ISODate)}));
    // The plus sign has to travel as %2B, because a bare + in a query is commonly decoded as a
    // space.
    EXPECT_EQ(lastQuery(), "page=1&limit=50&date_from=" + today.addDays(-6).toString(Qt::ISODate).toStdString() +
                               "&date_to=" + today.toString(Qt::ISODate).toStdString() + "&tz=%2B07%3A00");
    qint64 weekSales = 0;
    for (const TerminalReportRecord &r : cubit->state().records())
        weekSales += r.salesCount;
    // The sum must lie strictly between zero and the unfiltered one. An ignored range would make
    // the two equal, and an empty answer would give 0.
    EXPECT_GT(weekSales, 0);
    EXPECT_LT(weekSales, allSales);
}

// Answers the terminal report from memory and the other reports with empty values, just to satisfy
// the interface. It reads failing and none anew for each request, so a test can change them
// between two clicks and steer the next answer.
class TerminalTabRepository final : public ReportsRepository {
public:
    QCoro::Task<ReportPage<SalesReportRecord>> getSalesReport(SalesReportFilter) override { co_return {}; }
    QCoro::Task<FinancialReport> getFinancialReport(FinancialReportFilter) override { co_return FinancialReport{}; }
    QCoro::Task<FinancialComparison> getFinancialComparison(FinancialReportFilter) override
    {
        co_return FinancialComparison{};
    }
    QCoro::Task<ReportPage<InventoryReportRecord>> getInventoryReport(InventoryReportFilter) override { co_return {}; }
    QCoro::Task<ReportPage<InventoryTransactionRecord>> getInventoryTransactionsReport(InventoryTransactionFilter) override
    {
        co_return {};
    }
    QCoro::Task<ReportPage<ShiftReportRecord>> getShiftReport(ShiftReportFilter) override { co_return {}; }
    QCoro::Task<ReportPage<TerminalReportRecord>> getTerminalReport(TerminalReportFilter filter) override
    {
        // Recorded before a failure is thrown, so settled() counts failed requests as well.
        filters.append(filter);
        if (failing)
            throw json::JsonReadError("field \"total_revenue\" must be a number");
        // Reports page 1 of 2 and a total of 60 for fifty rows. The tab thus has a reason to offer
        // more, which gives meaning to the check that its button stays hidden.
        ReportPage<TerminalReportRecord> page{{}, 1, 2, none ? 0 : 60};
        for (int i = 0; i < (none ? 0 : 50); ++i) {
            TerminalReportRecord r;
            r.terminalId = tmq("t%1").arg(i);
            // A few rows are special and the card checks find them by index: 0 is "active", 1 is
            // "Active", 2 has no status and an empty code, 3 has no name. The others are
            // "inactive".
            if (i != 3)
                r.terminalName = tmq("Counter %1 · បញ្ជរ").arg(i);
            r.terminalCode = i == 2 ? QString() : tmq("C%1").arg(i);
            r.status = i == 0 ? std::optional<QString>(tmq("active"))
                       : i == 1 ? std::optional<QString>(tmq("Active"))
                       : i == 2 ? std::nullopt
                                : std::optional<QString>(tmq("inactive"));
            // A range answers its own, smaller figures.
            r.salesCount = filter.dateFrom ? 1 : 2;
            // With a range the revenue differs from row to row, so a card showing another row's
            // figures is noticed. Row 7 gives 3 + 7 = 10.00 with one sale, against 10.50 with two
            // sales when there is no range.
            r.totalRevenue = filter.dateFrom ? 3 + i : 10.5;
            r.averageSale = 5.25;
            r.cashSales = 6;
            r.cardSales = 2;
            r.qrSales = 2.5;
            r.shiftsCount = 1;
            page.records.append(r);
        }
        co_return page;
    }
    QList<TerminalReportFilter> filters;
    bool failing = false;
    bool none = false;
};

// Opens nothing and keeps the callback. The test plays the user by calling onPicked with a range,
// and a further pick() replaces the callback kept before.
class TerminalTabPicker final : public DateRangePicker {
public:
    void pick(QWidget *, QDate, QDate, std::optional<DateRange>, std::function<void(DateRange)> picked) override
    {
        onPicked = std::move(picked);
    }
    std::function<void(DateRange)> onPicked;
};

// Shows the real page, tab and cubit over the in-memory repository. The test keeps its own
// pointers to repository, picker and cubit, so it can steer answers and read state while the page
// uses the same objects.
class TerminalReportTabTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Preferences::setShared(std::make_shared<Preferences>(dir.filePath(tmq("shared.ini"))));
        Translator::instance().load();
        // Labels are compared with English texts and date forms, so the locale is fixed instead of
        // taken from the machine.
        LocaleService::instance().updateLocale(QLocale(tmq("en")));
        // The first function creates the holder and also keeps it in the fixture, so that tests
        // can read its state. The second builds the widget over that holder; its static_cast
        // relies on the first one producing a TerminalReportCubit.
        registry.registerTab(ReportTab::terminals,
                             {[this] {
                                  cubit = std::make_shared<TerminalReportCubit>(
                                      repository, std::make_shared<DataExportService>(QString()));
                                  return std::static_pointer_cast<StateHolder>(cubit);
                              },
                              [](StateHolder *holder, const ReportTabContext &context, QWidget *parent) -> QWidget * {
                                  return new TerminalReportTab(static_cast<TerminalReportCubit *>(holder), context,
                                                               parent);
                              }});
        ReportTabContext context;
        context.permissions = &permissions;
        context.rangePicker = picker;
        // Pins the current day, so nothing on the page changes with the date of the test run.
        context.today = [] { return QDate(2025, 3, 15); };
        page = std::make_unique<ReportsPage>(context, registry);
        page->resize(1366, 768);
        page->show();
        // Selecting the tab leads to the first request, which is why the tests begin by waiting
        // for settled(1).
        page->selectTab(ReportTab::terminals);
    }
    void TearDown() override
    {
        // The page goes first, so none of its widgets is alive when the shared preferences are
        // taken away.
        page.reset();
        Preferences::setShared(nullptr);
    }
    // The number is the total of requests since set-up, not the number of new ones: 1 after
    // opening, 2 after the next click that asks. Both conditions are needed. Right after a click
    // the status may still be that of the previous load, and a request is recorded before its
    // answer has been handled. The cubit is null until the page has asked for its holder.
    bool settled(qsizetype asked)
    {
        return testing::waitUntil([this, asked] {
            return repository->filters.size() >= asked && cubit && cubit->state().status != ReportStatus::loading;
        });
    }
    // Gives the first match in the whole page, or null. That suits names that occur once; the
    // cards and their repeated labels are read with findChildren or from within one card.
    template <class W> W *find(const char *name) const { return page->findChild<W *>(tmq(name)); }
    void click(const char *name) { QTest::mouseClick(find<QPushButton>(name), Qt::LeftButton); }
    // Takes one picture in a wide and one in a narrow window, named like
    // reports_terminals_loaded_480x860. The wide size is put back at the end because later
    // geometry checks and clicks expect it.
    void shoot(const char *name)
    {
        for (const QSize size : {QSize(1366, 768), QSize(480, 860)}) {
            page->resize(size);
            // The layout reacts to a resize through events, so without this the picture could
            // still show the previous arrangement.
            QCoreApplication::processEvents();
            testing::saveScreenshot(page.get(), tmq("reports_terminals_%1_%2x%3").arg(tmq(name)).arg(size.width()).arg(size.height()));
        }
        page->resize(1366, 768);
    }

    QTemporaryDir dir;
    PermissionCubit permissions{nullptr, nullptr};
    std::shared_ptr<TerminalTabRepository> repository = std::make_shared<TerminalTabRepository>();
    std::shared_ptr<TerminalTabPicker> picker = std::make_shared<TerminalTabPicker>();
    std::shared_ptr<TerminalReportCubit> cubit;
    ReportTabRegistry registry;
    std::unique_ptr<ReportsPage> page;
};

TEST_F(TerminalReportTabTest, FiftyCardsOfSixtyWithTheirChipsAndNoLoadMore)
{
    ASSERT_TRUE(settled(1));
    EXPECT_EQ(repository->filters.at(0), TerminalReportFilter{});
    const QList<QFrame *> cards = page->findChildren<QFrame *>(tmq("terminalCard"));
    ASSERT_EQ(cards.size(), 50);
    QStringList figures;
    for (QLabel *label : page->findChildren<QLabel *>(tmq("reportChipValue")))
        figures.append(label->text());
    // The chips add up the records at hand, not the reported total of 60: 50 terminals, 50 × 2 =
    // 100 sales and 50 × 10.50 = 525.00.
    EXPECT_EQ(figures, (QStringList{tmq("50"), tmq("100"), tmq("$525.00")}));
    EXPECT_EQ(find<QLabel>("reportShowing")->text(), t("reports.common.showing", {{"shown", tmq("50")}, {"total", tmq("60")}}));
    EXPECT_FALSE(find<QPushButton>("reportLoadMore")->isVisible());

    // Relies on the cards being found in record order, so index i is the row the repository built
    // with that i.
    const auto chip = [&cards](int i) { return cards.at(i)->findChild<PillLabel *>(tmq("terminalCardStatus")); };
    // Comparing rgb() leaves transparency out of the check; only the colour itself has to match.
    EXPECT_EQ(chip(0)->fill().rgb(), QColor(0x38, 0x8E, 0x3C).rgb());
    EXPECT_NE(chip(1)->fill().rgb(), QColor(0x38, 0x8E, 0x3C).rgb()); // "Active" is not "active"
    // "Active" gets the same fill as row 4, which is "inactive".
    EXPECT_EQ(chip(1)->fill(), chip(4)->fill());
    EXPECT_EQ(chip(2)->text(), tmq("—"));
    // For an empty code the card has no code label at all, not one with empty text.
    EXPECT_EQ(cards.at(2)->findChild<QLabel *>(tmq("terminalCardCode")), nullptr);
    EXPECT_EQ(cards.at(1)->findChild<QLabel *>(tmq("terminalCardCode"))->text(), tmq("C1"));
    // Row 3 has no name, so the card shows its id, although the row does have a code, "C3".
    EXPECT_EQ(cards.at(3)->findChild<QLabel *>(tmq("terminalCardName"))->text(), tmq("t3"));
    EXPECT_EQ(cards.at(0)->findChild<QLabel *>(tmq("terminalCardMetric_0"))->text(), tmq("$10.50"));
    QStringList pills;
    for (PillLabel *pill : cards.at(0)->findChildren<PillLabel *>(tmq("terminalCardPill")))
        pills.append(pill->text());
    EXPECT_EQ(pills, (QStringList{t("reports.shifts.col_cash") + tmq("  $6.00"), t("reports.shifts.card_sales") + tmq("  $2.00"),
                                  t("reports.shifts.qr_sales") + tmq("  $2.50")}));
    shoot("loaded");
    // QRect::bottom() is the last row inside the rectangle, so one more has to be taken off to get
    // the visible gap: a bottom of 99 and a next top of 110 leave 10.
    EXPECT_EQ(cards.at(1)->geometry().top() - cards.at(0)->geometry().bottom() - 1, 10);
    EXPECT_EQ(cards.at(0)->geometry().left(), 12);
}

// Picking changes only the text in the bar, and Apply sends it. When that request fails, the range
// must survive for Retry, while Clear drops it and asks again without a further Apply.
TEST_F(TerminalReportTabTest, AfterAFailedApplyRetryAsksTheRangeTheBarShows)
{
    ASSERT_TRUE(settled(1));
    click("terminalsRange");
    ASSERT_TRUE(picker->onPicked);
    picker->onPicked(DateRange{QDate(2025, 1, 1), QDate(2025, 1, 31)});
    EXPECT_EQ(find<QPushButton>("terminalsRange")->text(), tmq("01 Jan 2025 – 31 Jan 2025"));
    repository->failing = true;
    click("terminalsApply");
    ASSERT_TRUE(settled(2));
    const TerminalReportFilter january{tmq("2025-01-01"), tmq("2025-01-31")};
    EXPECT_EQ(repository->filters.at(1), january);
    // After the failure Retry takes over, and the summary and the bottom bar are hidden, so no
    // figures from the earlier load stand under the new range.
    EXPECT_TRUE(find<QWidget>("terminalsRetry")->isVisible());
    EXPECT_FALSE(find<QWidget>("terminalsSummaryStrip")->isVisible());
    EXPECT_FALSE(find<QWidget>("reportBottomBar")->isVisible());
    shoot("failed");
    repository->failing = false;
    click("terminalsRetry");
    ASSERT_TRUE(settled(3));
    EXPECT_EQ(repository->filters.at(2), january);
    EXPECT_EQ(find<QPushButton>("terminalsRange")->text(), tmq("01 Jan 2025 – 31 Jan 2025"));
    click("terminalsClear");
    ASSERT_TRUE(settled(4));
    EXPECT_EQ(repository->filters.at(3), TerminalReportFilter{});
    EXPECT_EQ(find<QPushButton>("terminalsRange")->text(), t("reports.common.all_dates"));
}

TEST_F(TerminalReportTabTest, EveryCardFollowsTheAppliedRangeAndClear)
{
    ASSERT_TRUE(settled(1));
    // Looks the cards up again on each call and keeps no pointers between loads, so it reads the
    // widgets as they are after the latest answer.
    const auto cardFigures = [this] {
        QStringList figures;
        for (QFrame *card : page->findChildren<QFrame *>(tmq("terminalCard")))
            figures.append(card->findChild<QLabel *>(tmq("terminalCardMetric_0"))->text() + tmq("/") +
                           card->findChild<QLabel *>(tmq("terminalCardMetric_1"))->text());
        return figures;
    };
    // Builds the same texts from the cubit's records. Equal lists mean that each card, in order,
    // shows the record now in the state.
    const auto expected = [this] {
        QStringList figures;
        for (const TerminalReportRecord &r : cubit->state().records())
            figures.append(tmq("$") + reportAmountText(r.totalRevenue) + tmq("/") + QString::number(r.salesCount));
        return figures;
    };
    // value() gives an empty string when there is no card 7, so a missing card fails the
    // comparison and does not stop the run.
    EXPECT_EQ(cardFigures().value(7), tmq("$10.50/2"));
    click("terminalsRange");
    ASSERT_TRUE(picker->onPicked);
    picker->onPicked(DateRange{QDate(2025, 3, 1), QDate(2025, 3, 15)});
    click("terminalsApply");
    ASSERT_TRUE(settled(2));
    // Checked on its own because two empty lists would also be equal.
    EXPECT_EQ(cardFigures().size(), 50);
    EXPECT_EQ(cardFigures(), expected());
    EXPECT_EQ(cardFigures().value(7), tmq("$10.00/1"));
    click("terminalsClear");
    ASSERT_TRUE(settled(3));
    EXPECT_EQ(cardFigures(), expected());
    EXPECT_EQ(cardFigures().value(7), tmq("$10.50/2"));
}

TEST_F(TerminalReportTabTest, NoTerminalsShowTheEmptyText)
{
    ASSERT_TRUE(settled(1));
    repository->none = true;
    // Nothing was picked before, so Clear serves here as the way to ask again; only this second
    // answer is empty.
    click("terminalsClear");
    ASSERT_TRUE(settled(2));
    EXPECT_TRUE(find<QWidget>("terminalsEmpty")->isVisible());
    EXPECT_EQ(find<QLabel>("terminalsEmpty")->text(), t("reports.terminals.empty"));
    EXPECT_FALSE(find<QWidget>("terminalsSummaryStrip")->isVisible());
    shoot("empty");
}

} // namespace
} // namespace zv
