/*
 * Applies the light theme on top of a dark desktop palette and looks for desktop colours that
 * still show through in plain widgets, the date range dialog and a bottom sheet. The fixture swaps
 * the application's style and sheet for each test and puts them back afterwards. The widgets are
 * built and shown inside the tests, after the theme is in place, and desktopColoursShowing has to
 * return an empty list for them. The calendar test also measures one painted day cell.
 */
#include "core/theme/app_theme.h"
#include "shared/widgets/bottom_sheet.h"
#include "shared/widgets/date_range_picker.h"

#include "support/desktop_palette.h"
#include "support/readability.h"
#include "support/wait.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyleFactory>
#include <QTabBar>
#include <QTableView>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace zv;
using zv::testing::desktopColoursShowing;

namespace {

// The theme applied over a dark desktop, as the console starts on one.
class ThemeOverDarkDesktopTest : public ::testing::Test {
protected:
    // The old sheet and style are noted before anything changes. The dark palette goes in ahead of
    // the theme, so that the theme has to cover it.
    void SetUp() override
    {
        m_oldSheet = qApp->styleSheet();
        m_oldStyle = QApplication::style()->name();
        m_desktop = std::make_unique<zv::testing::DarkDesktopPalette>();
        AppTheme::apply(*qApp, AppTheme::light());
    }
    void TearDown() override
    {
        m_desktop.reset();
        qApp->setStyleSheet(m_oldSheet);
        // QApplication takes ownership of a style and may delete the one it replaces, so the
        // fixture keeps the old style's name and creates a fresh instance from it.
        QApplication::setStyle(QStyleFactory::create(m_oldStyle));
    }

private:
    QString m_oldSheet, m_oldStyle;
    std::unique_ptr<zv::testing::DarkDesktopPalette> m_desktop;
};

} // namespace

TEST_F(ThemeOverDarkDesktopTest, NoWidgetAtRestTakesAColourFromTheDesktop)
{
    QWidget page;
    page.resize(1024, 700);
    auto *column = new QVBoxLayout(&page);
    column->addWidget(new QLabel(QStringLiteral("Stock")));
    column->addWidget(new QLineEdit);
    auto *combo = new QComboBox;
    combo->addItems({QStringLiteral("Main warehouse"), QStringLiteral("ឃ្លាំងទី២")});
    column->addWidget(combo);
    column->addWidget(new QSpinBox);
    column->addWidget(new QCheckBox(QStringLiteral("Active")));
    column->addWidget(new QRadioButton(QStringLiteral("Cash")));
    column->addWidget(new QToolButton);
    column->addWidget(new QGroupBox(QStringLiteral("Rows")));
    auto *tabs = new QTabBar;
    tabs->addTab(QStringLiteral("Stock"));
    column->addWidget(tabs);
    auto *list = new QListWidget;
    list->addItems({QStringLiteral("Rice 5 kg"), QStringLiteral("អង្ករ")});
    column->addWidget(list);
    auto *tree = new QTreeWidget;
    tree->addTopLevelItem(new QTreeWidgetItem({QStringLiteral("Zone A")}));
    column->addWidget(tree);
    column->addWidget(new QTableWidget(2, 2));
    column->addWidget(new QTextEdit);
    column->addWidget(new QPlainTextEdit);
    column->addWidget(new QCalendarWidget);
    // The menu is a child of the page but not in its layout, and it is never popped up here.
    auto *menu = new QMenu(&page);
    menu->addAction(QStringLiteral("Edit access"));
    page.show();
    // Lets pending layout and paint events run before the colours are read.
    QApplication::processEvents();

    EXPECT_EQ(desktopColoursShowing(&page), QList<QString>());
    EXPECT_EQ(desktopColoursShowing(menu), QList<QString>());
    // The drop-down list belongs to a popup that stays closed, so it is checked on its own, like
    // the menu.
    EXPECT_EQ(desktopColoursShowing(combo->view()), QList<QString>());
}

TEST_F(ThemeOverDarkDesktopTest, TheDaysOfTheDatePickersAreLightCellsWithReadableDigits)
{
    QWidget host;
    host.resize(1024, 700);
    host.show();
    CalendarDateRangePicker picker(QStringLiteral("Date range"));
    picker.pick(&host, QDate(2026, 1, 1), QDate(2026, 12, 31), DateRange{QDate(2026, 3, 2), QDate(2026, 3, 20)},
                [](DateRange) {});
    // The lookup goes by object name under the host, so the picker has to parent its dialog there.
    auto *dialog = host.findChild<QDialog *>(QStringLiteral("dateRangeDialog"));
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(zv::testing::waitUntil([&] { return dialog->isVisible(); }));
    EXPECT_EQ(desktopColoursShowing(dialog), QList<QString>());

    auto *calendar = dialog->findChild<QCalendarWidget *>(QStringLiteral("dateRangeFrom"));
    ASSERT_NE(calendar, nullptr);
    auto *view = calendar->findChild<QTableView *>();
    ASSERT_NE(view, nullptr);
    const QColor fill = AppTheme::current().field().fill;
    // A day of the shown month that is not the selected one.
    const QModelIndex day = view->model()->index(3, 3);
    // visualRect is in the viewport's coordinates, while the picture is a grab of the whole
    // calendar, so the corner is mapped across first.
    const QRect cell(view->viewport()->mapTo(calendar, view->visualRect(day).topLeft()), view->visualRect(day).size());
    const QImage picture = calendar->grab().toImage();
    // Two pixels in from the corner samples the cell's background, away from its edge and from the
    // digits.
    const QColor corner = picture.pixelColor(cell.topLeft() + QPoint(2, 2));
    // Lightness runs from 0 to 255. With a fill of 255, a corner of 244 would pass (difference 11)
    // and one of 243 would fail.
    EXPECT_LT(std::abs(corner.lightness() - fill.lightness()), 12) << corner.name().toStdString();
    const auto contrast = zv::testing::paintedContrast(calendar, cell, QStringLiteral("day"));
    // A ratio of 4.5 to 1 is the WCAG AA minimum for normal text.
    EXPECT_GE(contrast.ratio, 4.5) << contrast.foreground.name().toStdString() << " on "
                                   << contrast.background.name().toStdString();

    // Closes the dialogs while both the picker and the host still exist; the picker, declared
    // later, is destroyed first.
    for (QDialog *open : host.findChildren<QDialog *>())
        open->close();
}

TEST_F(ThemeOverDarkDesktopTest, ASheetTakesNoColourFromTheDesktop)
{
    QWidget host;
    host.resize(1024, 700);
    host.show();
    auto *sheet = new BottomSheet(&host, true, 640);
    sheet->column()->addWidget(new QLabel(QStringLiteral("Filter")));
    auto *sort = new QListWidget;
    sort->addItems({QStringLiteral("Newest"), QStringLiteral("Price")});
    sheet->column()->addWidget(sort);
    sheet->open();
    // The sheet may not be visible as soon as open returns, so the colours are read only after
    // this wait.
    ASSERT_TRUE(zv::testing::waitUntil([&] { return sheet->isVisible(); }));
    EXPECT_EQ(desktopColoursShowing(sheet), QList<QString>());
    sheet->finish();
}
