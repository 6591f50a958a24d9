/*
 * Drives the period, channel and status filters of the sales and financial report tabs as real
 * widgets, with mouse clicks and key presses, and measures what is laid out and painted. A fixture
 * applies the theme over a dark desktop palette, fixes the date, and builds a tab on a cubit that
 * reads from an in-memory repository. Its show helpers wait until the report has left the loading
 * state, so the tests look at a loaded tab. Tests that need rows must put them into the repository
 * before showing the tab. Teardown puts back the application-wide look.
 */
#include "core/services/locale_service.h"
#include "core/services/translator.h"
#include "core/storage/preferences.h"
#include "core/theme/app_theme.h"
#include "shared/bloc/permission_cubit.h"
#include "feature/reports/data/services/data_export_service.h"
#include "feature/reports/domain/repositories/reports_repository.h"
#include "feature/reports/presentation/cubit/financial_report_cubit.h"
#include "feature/reports/presentation/cubit/sales_report_cubit.h"
#include "feature/reports/presentation/pages/financial_report_tab.h"
#include "feature/reports/presentation/pages/sales_report_tab.h"
#include "shared/widgets/date_range_picker.h"
#include "shared/widgets/sheet_host.h"
#include "support/desktop_palette.h"
#include "support/readability.h"
#include "support/wait.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QFont>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QStyleFactory>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace zv {
namespace {

QString fw(const char *text) { return QString::fromUtf8(text); }

// Answers from memory and ignores the filters it is given, so choosing a channel or a status never
// changes the rows. Only the sales report can have content; the other reports come back empty or
// default-constructed.
class FilterWidgetsRepository final : public ReportsRepository {
public:
    QCoro::Task<ReportPage<SalesReportRecord>> getSalesReport(SalesReportFilter) override
    {
        co_return ReportPage<SalesReportRecord>{salesRows, 1, 1, int(salesRows.size())};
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
    QCoro::Task<ReportPage<InventoryReportRecord>> getInventoryReport(InventoryReportFilter) override
    {
        co_return ReportPage<InventoryReportRecord>{};
    }
    QCoro::Task<ReportPage<InventoryTransactionRecord>> getInventoryTransactionsReport(InventoryTransactionFilter) override
    {
        co_return ReportPage<InventoryTransactionRecord>{};
    }
    QCoro::Task<FinancialComparison> getFinancialComparison(FinancialReportFilter) override
    {
        co_return FinancialComparison{};
    }
    // Copied into each reply, so rows added after a load show up only when the report is asked for
    // again.
    QList<SalesReportRecord> salesRows;
};

// The report filters as the console shows them: the theme applied over a dark desktop.
class ReportFilterWidgetsTest : public ::testing::Test {
protected:
    // The look of the application is shared by all tests in the process, so it is saved before
    // anything changes it. The dark palette goes in before the theme: the tests are about the
    // theme covering it. The shared preferences live in the temporary folder, and English is set
    // so that the texts do not depend on the machine.
    void SetUp() override
    {
        m_oldSheet = qApp->styleSheet();
        // The style is kept by name, not by pointer: the application owns its style and may delete
        // it when another is set. TearDown makes a new one from the name.
        m_oldStyle = QApplication::style()->name();
        m_oldFont = QApplication::font();
        Preferences::setShared(std::make_shared<Preferences>(dir.filePath(fw("shared.ini"))));
        Translator::instance().load();
        LocaleService::instance().updateLocale(QLocale(fw("en")));
        m_desktop = std::make_unique<testing::DarkDesktopPalette>();
        AppTheme::apply(*qApp, AppTheme::light());
    }
    void TearDown() override
    {
        // Closing one popup can bring back the one beneath it, so the active popup is asked for
        // again until there is none.
        for (QWidget *popup = QApplication::activePopupWidget(); popup; popup = QApplication::activePopupWidget())
            popup->close();
        // The tab goes before its host. Deleting the host first would delete the tab as its child,
        // and the tab's own pointer would then delete it a second time.
        tab.reset();
        host.reset();
        m_desktop.reset();
        qApp->setStyleSheet(m_oldSheet);
        QApplication::setStyle(QStyleFactory::create(m_oldStyle));
        QApplication::setFont(m_oldFont);
        Preferences::setShared(nullptr);
    }
    // Without a picker the context carries an empty pointer, which is enough for tests that never
    // open the custom period.
    ReportTabContext context(std::shared_ptr<DateRangePicker> picker = {})
    {
        ReportTabContext c;
        c.permissions = &permissions;
        c.rangePicker = std::move(picker);
        // The fixed day drives the expected numbers below: a December gives the period list twelve
        // months and the custom range, 13 entries, and the 15th is the last day the picker offers.
        c.today = [] { return QDate(2025, 12, 15); };
        return c;
    }
    // The tab is a window of its own here, with no host. It gets the cubit as a raw pointer, so
    // the fixture's shared pointer has to outlive it.
    void showSales(std::shared_ptr<DateRangePicker> picker = {})
    {
        sales = std::make_shared<SalesReportCubit>(repository, std::make_shared<DataExportService>(QString()));
        tab = std::make_unique<SalesReportTab>(sales.get(), context(std::move(picker)));
        tab->resize(1024, 700);
        tab->show();
        ASSERT_TRUE(testing::waitUntil([this] { return sales->state().status != ReportStatus::loading; }));
    }
    // The tab inside a window of a fixed size, as the console's window holds it: a window the
    // desk has sized does not grow to the tab's minimum, its layout squeezes the tab instead.
    void showSalesIn(QSize room)
    {
        // Replaces the cubit that an earlier tab was given by raw pointer. A test that calls this
        // more than once must reset the tab and then the host before the next call.
        sales = std::make_shared<SalesReportCubit>(repository, std::make_shared<DataExportService>(QString()));
        host = std::make_unique<QWidget>();
        host->setFixedSize(room);
        tab = std::make_unique<SalesReportTab>(sales.get(), context(), host.get());
        // The host has no layout, so the tab is placed by hand to fill it; a later resize of the
        // host would not reach the tab.
        tab->setGeometry(QRect(QPoint(0, 0), room));
        host->show();
        ASSERT_TRUE(testing::waitUntil([this] { return sales->state().status != ReportStatus::loading; }));
    }
    void showFinancial()
    {
        financial = std::make_shared<FinancialReportCubit>(repository, std::make_shared<DataExportService>(QString()));
        tab = std::make_unique<FinancialReportTab>(financial.get(), context());
        tab->resize(1024, 700);
        tab->show();
        ASSERT_TRUE(testing::waitUntil([this] { return financial->state().status != FinancialStatus::loading; }));
    }
    // Searches the tab at any depth by type and object name, and gives null when nothing matches.
    // It sees only the fixture's own tab, so a test that builds another one has to search that
    // itself.
    template <class W> W *find(const char *name) const { return tab->findChild<W *>(fw(name)); }
    // A condition for polling while the layout settles: a widget that is missing counts as not
    // ready instead of failing the test. A strip without cards passes, so the caller has to count
    // the cards.
    bool fieldsAndCardsWhole() const
    {
        for (const char *name : {"salesPeriod", "salesOrderStatus", "salesPaymentStatus"}) {
            auto *combo = find<QComboBox>(name);
            if (!combo || combo->height() < combo->sizeHint().height())
                return false;
        }
        auto *strip = find<QAbstractScrollArea>("salesSummaryStrip");
        if (!strip)
            return false;
        // A card's own geometry is relative to its parent, so it is mapped to the viewport, the
        // part of the strip that can be seen, before the two are compared.
        for (const QFrame *card : strip->findChildren<QFrame *>(fw("salesStatCard")))
            if (!strip->viewport()->rect().contains(QRect(card->mapTo(strip->viewport(), QPoint(0, 0)), card->size())))
                return false;
        return true;
    }

    // Opens the list and checks that each row lies whole inside it and that a click on it
    // chooses it.
    void expectEveryRowShownAndClickable(QComboBox *combo)
    {
        ASSERT_NE(combo, nullptr);
        ASSERT_TRUE(combo->isVisible()) << combo->objectName().toStdString();
        // Rows are taken from the last to the first, so each click after the first has to move the
        // choice: with twelve months 11, 10 and so on down to 0. Starting at row 0 could pass
        // without any effect if that row was already chosen. The list is opened anew for each row
        // because a click closes it.
        for (int row = combo->count() - 1; row >= 0; --row) {
            combo->showPopup();
            QAbstractItemView *view = combo->view();
            ASSERT_TRUE(testing::waitUntil([view] { return view->isVisible(); }));
            const QRect inside = view->viewport()->rect();
            // For a row that is scrolled out of view this rectangle lies outside the viewport, so
            // the check below fails for a list that needs scrolling.
            const QRect cell = view->visualRect(view->model()->index(row, 0));
            EXPECT_TRUE(inside.contains(cell))
                << combo->objectName().toStdString() << " row " << row << " of " << combo->count() << ": cell y "
                << cell.y() << "+" << cell.height() << " in " << inside.height();
            // The list also fits on the screen: no row is pushed past its bottom.
            const QRect onScreen(view->viewport()->mapToGlobal(cell.topLeft()), cell.size());
            EXPECT_TRUE(combo->screen()->geometry().contains(onScreen)) << combo->objectName().toStdString();
            // Item views take their mouse events on the viewport, and the cell's rectangle is in
            // the viewport's coordinates, so the click goes there and not to the view.
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
            // The next round opens the list again, so this one has to be gone first.
            EXPECT_TRUE(testing::waitUntil([view] { return !view->isVisible(); }));
            EXPECT_EQ(combo->currentIndex(), row) << combo->objectName().toStdString();
        }
    }

    QTemporaryDir dir;
    PermissionCubit permissions{nullptr, nullptr};
    std::shared_ptr<FilterWidgetsRepository> repository = std::make_shared<FilterWidgetsRepository>();
    std::shared_ptr<SalesReportCubit> sales;
    std::shared_ptr<FinancialReportCubit> financial;
    // Declared before the tab and so destroyed after it, the same order as in TearDown; the cubits
    // stand above both and outlive them.
    std::unique_ptr<QWidget> host;
    std::unique_ptr<QWidget> tab;

private:
    QString m_oldSheet, m_oldStyle;
    QFont m_oldFont;
    std::unique_ptr<testing::DarkDesktopPalette> m_desktop;
};

TEST_F(ReportFilterWidgetsTest, EveryItemOfTheSalesDropDownsIsShownAndClickable)
{
    showSales();
    // A December: the period list is at its longest, twelve months; the custom range opens the
    // picker instead of choosing.
    auto *period = find<QComboBox>("salesPeriod");
    ASSERT_NE(period, nullptr);
    period->removeItem(period->findData(fw("custom")));
    expectEveryRowShownAndClickable(period);
    // The channel is chosen before its lists are checked, because the helper requires a visible
    // drop-down: order and payment status under online, the POS status under POS.
    QTest::mouseClick(find<QPushButton>("salesChannel_online"), Qt::LeftButton);
    expectEveryRowShownAndClickable(find<QComboBox>("salesOrderStatus"));
    expectEveryRowShownAndClickable(find<QComboBox>("salesPaymentStatus"));
    QTest::mouseClick(find<QPushButton>("salesChannel_pos"), Qt::LeftButton);
    expectEveryRowShownAndClickable(find<QComboBox>("salesPosStatus"));
}

// The tab's room in the console's window at 1024x700 and at 1366x746, beside the menu and
// under the page's header: with "Online" chosen the panel keeps its fields whole and the
// summary cards keep their bottom edge, in English and in Khmer (the taller script).
TEST_F(ReportFilterWidgetsTest, TheOnlineFiltersAndTheCardsKeepTheirHeight)
{
    // Thirty rows with ids ending in 10 to 39 and references ORD-2026-00600 to ORD-2026-00629: the
    // numbers keep their digit count, so the texts are equally long.
    for (int i = 0; i < 30; ++i) {
        SalesReportRecord row;
        row.transactionId = fw("66d0000000000000000000") + QString::number(10 + i);
        row.referenceNumber = fw("ORD-2026-00") + QString::number(600 + i);
        row.channel = fw("online");
        row.date = fw("2025-12-09T06:57:00Z");
        row.subtotal = row.totalAmount = 70.94;
        repository->salesRows.append(row);
    }
    for (const char *language : {"en", "km"}) {
        for (const QSize size : {QSize(764, 602), QSize(1064, 648)}) {
            // Set before the tab is built, so that its texts and size hints are those of this
            // language from the start.
            Translator::instance().setLanguage(fw(language));
            showSalesIn(size);
            // At these heights the filters fold once the rows show; the user opens them.
            for (int i = 0; i < 5; ++i)
                QCoreApplication::processEvents();
            // Clicked only when the body is hidden, since the click is there to unfold it.
            if (!find<QWidget>("salesFilterBody")->isVisible())
                QTest::mouseClick(find<QPushButton>("salesFilterHeader"), Qt::LeftButton);
            QTest::mouseClick(find<QPushButton>("salesChannel_online"), Qt::LeftButton);
            // The layout settles in a few passes; the checks below say what stayed wrong.
            (void)testing::waitUntil([this] { return fieldsAndCardsWhole(); });
            // Names the round in a failure message, for example "km 764x602"; four combinations
            // run through the same checks.
            const std::string where = std::string(language) + " " + std::to_string(size.width()) + "x" +
                                      std::to_string(size.height());
            for (const char *name : {"salesPeriod", "salesOrderStatus", "salesPaymentStatus"}) {
                auto *combo = find<QComboBox>(name);
                ASSERT_TRUE(combo && combo->isVisible()) << name;
                EXPECT_GE(combo->height(), combo->sizeHint().height()) << name << " " << where;
            }
            // Apply stays in view while the fields scroll.
            auto *apply = find<QPushButton>("salesApply");
            ASSERT_TRUE(apply && apply->isVisible()) << where;
            // Mapped into the panel's coordinates: a button can count as visible to Qt and still
            // lie partly outside the panel.
            const QRect applyInPanel(apply->mapTo(find<QWidget>("salesFilterPanel"), QPoint(0, 0)), apply->size());
            EXPECT_TRUE(find<QWidget>("salesFilterPanel")->rect().contains(applyInPanel)) << where;
            EXPECT_GE(apply->height(), apply->sizeHint().height()) << where;
            auto *strip = find<QAbstractScrollArea>("salesSummaryStrip");
            ASSERT_TRUE(strip && strip->isVisible()) << where;
            const QList<QFrame *> cards = strip->findChildren<QFrame *>(fw("salesStatCard"));
            // Stops here on a wrong count, as the loop below would pass without checking anything
            // if there were no cards.
            ASSERT_EQ(cards.size(), 5) << where;
            for (const QFrame *card : cards) {
                const QRect inStrip(card->mapTo(strip->viewport(), QPoint(0, 0)), card->size());
                EXPECT_TRUE(strip->viewport()->rect().contains(inStrip)) << where << " card " << inStrip.y() << "+"
                                                                     << inStrip.height() << " in "
                                                                     << strip->viewport()->height();
                // Lying inside the strip is not enough: a card squeezed flat would pass that, so
                // its height is held against its size hint as well.
                EXPECT_GE(card->height(), card->sizeHint().height()) << where;
            }
            // Needed before the next round, in this order: showSalesIn replaces both the cubit the
            // tab was given and the host that is the tab's parent.
            tab.reset();
            host.reset();
        }
    }
    // The translator is one instance for the whole process, so Khmer could carry over into later
    // tests.
    Translator::instance().setLanguage(fw("en"));
}

// Beside the menu at 1024x700, with amounts in the millions, the five summary cards share the
// strip: none is pushed past its right edge, every label whose card has the room reads whole
// ("Records"), and every value fits its card in a smaller type.
TEST_F(ReportFilterWidgetsTest, LargeAmountsKeepTheFiveCardsInsideTheStrip)
{
    // Twelve rows of 1234567.89 sum to 14814814.68, and their discounts of 123456.78 to
    // 1481481.36, so the totals are eight and seven digits long before the decimals.
    for (int i = 0; i < 12; ++i) {
        SalesReportRecord row;
        row.transactionId = fw("66d0000000000000000000") + QString::number(10 + i);
        row.referenceNumber = fw("ORD-2026-00") + QString::number(600 + i);
        row.channel = fw("online");
        row.date = fw("2025-12-09T06:57:00Z");
        row.subtotal = row.totalAmount = 1234567.89;
        row.discountAmount = 123456.78;
        row.orderStatus = fw("completed");
        row.paymentStatus = fw("paid");
        repository->salesRows.append(row);
    }
    showSalesIn(QSize(764, 602));
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    auto *strip = find<QAbstractScrollArea>("salesSummaryStrip");
    ASSERT_TRUE(strip && strip->isVisible());
    const QList<QFrame *> cards = strip->findChildren<QFrame *>(fw("salesStatCard"));
    ASSERT_EQ(cards.size(), 5);
    for (const QFrame *card : cards) {
        const QRect inStrip(card->mapTo(strip->viewport(), QPoint(0, 0)), card->size());
        EXPECT_TRUE(strip->viewport()->rect().contains(inStrip)) << inStrip.x() << "+" << inStrip.width() << " in "
                                                               << strip->viewport()->width();
        auto *value = card->findChild<QLabel *>(fw("salesStatValue"));
        ASSERT_NE(value, nullptr);
        // Measured with the font the label has now, so a value set in smaller type is judged by
        // that type, against the room inside the label's margins.
        EXPECT_LE(value->fontMetrics().horizontalAdvance(value->text()), value->contentsRect().width()) << value->text().toStdString();
    }
    auto *records = cards.constFirst()->findChild<QLabel *>(fw("salesStatLabel"));
    ASSERT_NE(records, nullptr);
    // Compared with the full translation, so a label shortened with an ellipsis would fail.
    EXPECT_EQ(records->text(), t("reports.sales.summary_records"));
}

// In December the sales period list holds twelve months and the custom range: opened from
// January, every entry, "Custom range" last, is in view without scrolling.
TEST_F(ReportFilterWidgetsTest, TheSalesPeriodListShowsTheCustomRangeWithoutScrolling)
{
    showSalesIn(QSize(764, 700));
    auto *period = find<QComboBox>("salesPeriod");
    ASSERT_TRUE(period && period->isVisible());
    // Twelve months up to the fixed December plus the custom range, which has to be the thirteenth
    // entry for the check to mean anything.
    ASSERT_EQ(period->count(), 13);
    // An opening list scrolls to its current entry. From the first one, the last is in view only
    // if the whole list fits; starting at the end could hide that the top is cut off.
    period->setCurrentIndex(0);
    period->showPopup();
    QAbstractItemView *view = period->view();
    ASSERT_TRUE(testing::waitUntil([view] { return view->isVisible(); }));
    for (int row = 0; row < period->count(); ++row)
        EXPECT_TRUE(view->viewport()->rect().contains(view->visualRect(view->model()->index(row, 0))))
            << "row " << row << " of " << period->count();
    period->hidePopup();
}

TEST_F(ReportFilterWidgetsTest, EveryPeriodOfTheFinancialDropDownIsShownAndClickable)
{
    showFinancial();
    auto *period = find<QComboBox>("financialPeriod");
    ASSERT_NE(period, nullptr);
    // The custom range opens a picker instead of choosing: the months are what is chosen here.
    period->removeItem(period->findData(fw("custom")));
    expectEveryRowShownAndClickable(period);
}

// The custom period opens over the sales report in the console's window; Enter, wherever the
// focus is among its days, takes the period shown, as OK does (it opens with it again).
TEST_F(ReportFilterWidgetsTest, EnterInThePeriodDialogTakesThePeriodShown)
{
    QMainWindow window;
    // Declared after the window it is given, so it is destroyed first.
    SheetHost sheets{&window};
    window.resize(1024, 700);
    sales = std::make_shared<SalesReportCubit>(repository, std::make_shared<DataExportService>(QString()));
    auto *shown = new SalesReportTab(sales.get(), context(std::make_shared<CalendarDateRangePicker>(t("reports.sales.period_label"))));
    // The window takes ownership of the tab here, so the tab is not kept in the fixture's pointer,
    // which would delete it again. Both are gone when the test body ends, while the cubit still
    // lives.
    window.setCentralWidget(shown);
    window.show();
    // A widget has keyboard focus only in the active window, and the wait for focus below depends
    // on it.
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(testing::waitUntil([this] { return sales->state().status != ReportStatus::loading; }));
    // Setting the index from code does not emit activated, which Qt keeps for a choice by the
    // user, so the signal is sent by hand. The search is repeated until the dialog is visible; the
    // result is null if none was found by the end of the wait.
    auto open = [&]() -> QDialog * {
        auto *period = shown->findChild<QComboBox *>(fw("salesPeriod"));
        const int custom = period->findData(fw("custom"));
        period->setCurrentIndex(custom);
        Q_EMIT period->activated(custom);
        QDialog *dialog = nullptr;
        testing::waitUntil([&] { return (dialog = window.findChild<QDialog *>(fw("dateRangeDialog"))) && dialog->isVisible(); });
        return dialog;
    };
    struct Case {
        const char *focused;
        QDate from;
        QDate to;
    };
    // Each case puts the focus into the other calendar and uses another period, so dates left over
    // from the first cannot pass for those of the second.
    const Case cases[] = {{"dateRangeFrom", QDate(2025, 11, 3), QDate(2025, 11, 20)}, {"dateRangeTo", QDate(2025, 10, 1), QDate(2025, 10, 9)}};
    // Empty in the first round, when there is no earlier period to compare with. Afterwards it
    // holds the one just taken: the second dialog has to open with 3 to 20 November.
    std::optional<Case> taken;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.focused);
        // The dialog may be deleted once it closes; this pointer then turns null, and the wait
        // after the key press accepts either that or a hidden dialog.
        QPointer<QDialog> dialog = open();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(SheetHost::topDialog(&window), dialog.data());
        auto *from = dialog->findChild<QCalendarWidget *>(fw("dateRangeFrom"));
        auto *to = dialog->findChild<QCalendarWidget *>(fw("dateRangeTo"));
        if (taken) {
            EXPECT_EQ(from->selectedDate(), taken->from);
            EXPECT_EQ(to->selectedDate(), taken->to);
        }
        // In the second round the start moves to 1 October while the end is still 20 November, and
        // then the end moves to 9 October, so the start never lies after the end on the way.
        from->setSelectedDate(c.from);
        to->setSelectedDate(c.to);
        // The calendar keeps its days in an inner table, which is where the focus sits when a user
        // moves among them, so the key press is sent there.
        QWidget *days = dialog->findChild<QCalendarWidget *>(fw(c.focused))->findChild<QTableView *>();
        days->setFocus();
        ASSERT_TRUE(testing::waitUntil([&] { return days->hasFocus(); }));
        QTest::keyClick(days, Qt::Key_Return);
        ASSERT_TRUE(testing::waitUntil([&] { return !dialog || !dialog->isVisible(); }));
        taken = c;
        // Lets work queued by the closing run first: open() looks the dialog up by name and could
        // find the old one if it were still there.
        testing::spinFor(20);
    }
    // The loop checks a period only when the next round opens, so the last one needs this extra
    // opening. Rejecting the dialog afterwards takes nothing.
    QPointer<QDialog> dialog = open();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->findChild<QCalendarWidget *>(fw("dateRangeFrom"))->selectedDate(), taken->from);
    EXPECT_EQ(dialog->findChild<QCalendarWidget *>(fw("dateRangeTo"))->selectedDate(), taken->to);
    dialog->reject();
}

TEST_F(ReportFilterWidgetsTest, EveryDayOfThePeriodPickerReadsOverADarkDesktop)
{
    // The reports' own picker, as the route makes it.
    showSales(std::make_shared<CalendarDateRangePicker>(t("reports.sales.period_label")));
    auto *period = find<QComboBox>("salesPeriod");
    const int custom = period->findData(fw("custom"));
    period->setCurrentIndex(custom);
    Q_EMIT period->activated(custom);
    auto *dialog = tab->findChild<QDialog *>(fw("dateRangeDialog"));
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(testing::waitUntil([dialog] { return dialog->isVisible(); }));
    EXPECT_EQ(testing::desktopColoursShowing(dialog), QList<QString>());

    for (const char *name : {"dateRangeFrom", "dateRangeTo"}) {
        auto *calendar = dialog->findChild<QCalendarWidget *>(fw(name));
        ASSERT_NE(calendar, nullptr);
        auto *view = calendar->findChild<QTableView *>();
        ASSERT_NE(view, nullptr);
        QAbstractItemModel *model = view->model();
        // Counted so that a calendar without enabled days cannot pass: 24 to 30 November are 7
        // days and 1 to 15 December are 15, together 22.
        int checked = 0;
        // Row 0 and column 0 are the headings; every enabled day cell below them must read.
        for (int row = 1; row < model->rowCount(); ++row) {
            for (int column = 1; column < model->columnCount(); ++column) {
                const QModelIndex day = model->index(row, column);
                // Days that cannot be chosen are left out; the contrast rule is for the ones a
                // user can pick.
                if (!(model->flags(day) & Qt::ItemIsEnabled))
                    continue;
                // The view reports cells in its viewport's coordinates, while the painted contrast
                // is read from the calendar, so the corner is mapped and the size kept.
                const QRect cell(view->viewport()->mapTo(calendar, view->visualRect(day).topLeft()),
                                 view->visualRect(day).size());
                const auto contrast = testing::paintedContrast(calendar, cell, model->data(day).toString());
                EXPECT_GE(contrast.ratio, 4.5) << name << " day " << contrast.what.toStdString() << ": "
                                               << contrast.foreground.name().toStdString() << " on "
                                               << contrast.background.name().toStdString();
                // Light cells, as the rest of the page: no dark block under the digits; only the
                // chosen day is filled.
                if (model->data(day).toString() != QString::number(calendar->selectedDate().day()))
                    EXPECT_GT(contrast.background.lightness(), 128) << name << " day " << contrast.what.toStdString();
                ++checked;
            }
        }
        // The first fifteen days of December and the last week of November.
        EXPECT_EQ(checked, 22) << name;
    }
    dialog->close();
}

} // namespace
} // namespace zv
