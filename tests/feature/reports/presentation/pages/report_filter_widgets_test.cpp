/*
 * Puts the sales and financial report tabs on screen over a dark desktop palette and drives their
 * drop-downs and calendar picker with real mouse clicks, measuring what is laid out and painted.
 * The repository returns empty results, so the widgets alone are under test. SetUp replaces the
 * application's style sheet, style, font and shared preferences, and TearDown puts back or clears
 * them. A test must call showSales or showFinancial before find, which searches inside the tab.
 * The date is pinned to 15 December 2025, which fixes the number of months and of selectable days.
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
#include "support/desktop_palette.h"
#include "support/readability.h"
#include "support/wait.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QFont>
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

// Answers each query with a default-constructed result and awaits nothing, so a tab leaves its
// loading state without a server or any prepared rows.
class FilterWidgetsRepository final : public ReportsRepository {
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
};

// The report filters as the console shows them: the theme applied over a dark desktop.
class ReportFilterWidgetsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The current look is read before AppTheme::apply replaces it; read later, TearDown would
        // restore the theme instead of what was there.
        m_oldSheet = qApp->styleSheet();
        m_oldStyle = QApplication::style()->name();
        m_oldFont = QApplication::font();
        // The settings file lies in the fixture's temporary directory, so a run neither reads nor
        // changes the user's own preferences.
        Preferences::setShared(std::make_shared<Preferences>(dir.filePath(fw("shared.ini"))));
        Translator::instance().load();
        LocaleService::instance().updateLocale(QLocale(fw("en")));
        // The dark palette comes first and the theme second, so a colour the theme leaves unset
        // shows up as a desktop colour.
        m_desktop = std::make_unique<testing::DarkDesktopPalette>();
        AppTheme::apply(*qApp, AppTheme::light());
    }
    void TearDown() override
    {
        // A failed assertion can leave a drop-down list open. Closing one popup may make another
        // the active one, so the question is asked again until none is left.
        for (QWidget *popup = QApplication::activePopupWidget(); popup; popup = QApplication::activePopupWidget())
            popup->close();
        // The tab was handed plain pointers to the cubit and the permissions, so it is destroyed
        // while both still exist, and before the style and font change.
        tab.reset();
        m_desktop.reset();
        qApp->setStyleSheet(m_oldSheet);
        // The style was remembered by name, so a new instance is created from that name;
        // QApplication takes ownership of it.
        QApplication::setStyle(QStyleFactory::create(m_oldStyle));
        QApplication::setFont(m_oldFont);
        Preferences::setShared(nullptr);
    }
    // Without an argument the tab gets a null range picker, which suits the tests that never
    // choose the custom range.
    ReportTabContext context(std::shared_ptr<DateRangePicker> picker = {})
    {
        ReportTabContext c;
        c.permissions = &permissions;
        c.rangePicker = std::move(picker);
        c.today = [] { return QDate(2025, 12, 15); };
        return c;
    }
    // The fixture keeps the cubit and the tab receives a raw pointer to it. A failed wait returns
    // from this helper only; the calling test body runs on.
    void showSales(std::shared_ptr<DateRangePicker> picker = {})
    {
        sales = std::make_shared<SalesReportCubit>(repository, std::make_shared<DataExportService>(QString()));
        tab = std::make_unique<SalesReportTab>(sales.get(), context(std::move(picker)));
        tab->resize(1024, 700);
        tab->show();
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
    // Searches the whole widget tree below the tab by type and object name, and yields null when
    // nothing matches.
    template <class W> W *find(const char *name) const { return tab->findChild<W *>(fw(name)); }

    // Opens the list and checks that each row lies whole inside it and that a click on it
    // chooses it.
    void expectEveryRowShownAndClickable(QComboBox *combo)
    {
        ASSERT_NE(combo, nullptr);
        ASSERT_TRUE(combo->isVisible()) << combo->objectName().toStdString();
        // Going from the last row up makes each later click move the choice by one: with three
        // rows the index must become 2, then 1, then 0. A click that did nothing would leave the
        // previous index and fail.
        for (int row = combo->count() - 1; row >= 0; --row) {
            // The list is reopened for each row, because the click at the end of the round closes
            // it.
            combo->showPopup();
            QAbstractItemView *view = combo->view();
            ASSERT_TRUE(testing::waitUntil([view] { return view->isVisible(); }));
            const QRect inside = view->viewport()->rect();
            // visualRect is given in viewport coordinates, as is the viewport's own rect, so the
            // two compare directly. A row that is cut off or scrolled out of view is not contained
            // and fails.
            const QRect cell = view->visualRect(view->model()->index(row, 0));
            EXPECT_TRUE(inside.contains(cell))
                << combo->objectName().toStdString() << " row " << row << " of " << combo->count() << ": cell y "
                << cell.y() << "+" << cell.height() << " in " << inside.height();
            // The list also fits on the screen: no row is pushed past its bottom.
            const QRect onScreen(view->viewport()->mapToGlobal(cell.topLeft()), cell.size());
            EXPECT_TRUE(combo->screen()->geometry().contains(onScreen)) << combo->objectName().toStdString();
            // Item views take their mouse events on the viewport, so the click goes there and not
            // to the view itself.
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
            EXPECT_TRUE(testing::waitUntil([view] { return !view->isVisible(); }));
            EXPECT_EQ(combo->currentIndex(), row) << combo->objectName().toStdString();
        }
    }

    QTemporaryDir dir;
    PermissionCubit permissions{nullptr, nullptr};
    std::shared_ptr<FilterWidgetsRepository> repository = std::make_shared<FilterWidgetsRepository>();
    std::shared_ptr<SalesReportCubit> sales;
    std::shared_ptr<FinancialReportCubit> financial;
    // Declared after the permissions and the cubits it points to, so it is destroyed before them
    // even without TearDown.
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
    // The status lists belong to a channel. The online channel brings up the order and payment
    // lists, and the walk through the rows first asserts that the list is visible.
    QTest::mouseClick(find<QPushButton>("salesChannel_online"), Qt::LeftButton);
    expectEveryRowShownAndClickable(find<QComboBox>("salesOrderStatus"));
    expectEveryRowShownAndClickable(find<QComboBox>("salesPaymentStatus"));
    QTest::mouseClick(find<QPushButton>("salesChannel_pos"), Qt::LeftButton);
    expectEveryRowShownAndClickable(find<QComboBox>("salesPosStatus"));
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

// Opens the real calendar dialog through the custom range entry and judges the day cells by their
// painted pixels, not by the palette they were given.
TEST_F(ReportFilterWidgetsTest, EveryDayOfThePeriodPickerReadsOverADarkDesktop)
{
    // The reports' own picker, as the route makes it.
    showSales(std::make_shared<CalendarDateRangePicker>(t("reports.sales.period_label")));
    auto *period = find<QComboBox>("salesPeriod");
    const int custom = period->findData(fw("custom"));
    period->setCurrentIndex(custom);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the signal is sent by hand.
    Q_EMIT period->activated(custom);
    // Looked up straight after the signal, so the dialog has to be created during the signal's
    // handling and as a descendant of the tab.
    auto *dialog = tab->findChild<QDialog *>(fw("dateRangeDialog"));
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(testing::waitUntil([dialog] { return dialog->isVisible(); }));
    EXPECT_EQ(testing::desktopColoursShowing(dialog), QList<QString>());

    for (const char *name : {"dateRangeFrom", "dateRangeTo"}) {
        auto *calendar = dialog->findChild<QCalendarWidget *>(fw(name));
        ASSERT_NE(calendar, nullptr);
        // QCalendarWidget offers no public access to its day grid, so the inner table view is
        // found by type.
        auto *view = calendar->findChild<QTableView *>();
        ASSERT_NE(view, nullptr);
        QAbstractItemModel *model = view->model();
        // Counts the cells really measured; without it a calendar with no enabled day would pass
        // the loop unnoticed.
        int checked = 0;
        // Row 0 and column 0 are the headings; every enabled day cell below them must read.
        for (int row = 1; row < model->rowCount(); ++row) {
            for (int column = 1; column < model->columnCount(); ++column) {
                const QModelIndex day = model->index(row, column);
                // Days after the pinned date are disabled and skipped. 1 December 2025 is a
                // Monday, so the grid begins with the week of 24 to 30 November: 7 days, plus 1 to
                // 15 December, makes 22.
                if (!(model->flags(day) & Qt::ItemIsEnabled))
                    continue;
                // The cell's corner is moved from viewport to calendar coordinates, because the
                // calendar is the widget handed over for measuring.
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
