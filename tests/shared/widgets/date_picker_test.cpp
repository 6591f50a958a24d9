/*
 * Opens the time picker and then the calendar over one window and checks their titles, and that a
 * day before the allowed range is painted fainter than one inside it. The colours come from the
 * calendar's item model, so nothing has to be rendered. The first dialog is closed before the
 * second is opened, since the lookup takes whichever dialog it finds under the window.
 */
#include "core/services/translator.h"
#include "shared/widgets/date_picker.h"
#include "shared/widgets/time_picker.h"
#include "support/applied_theme.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QTableView>

#include <gtest/gtest.h>

namespace zv {
namespace {

QDialog *pickerOver(QWidget &window)
{
    return window.findChild<QDialog *>();
}

// The painted colour of the day cell showing `day`, read from the calendar's own model.
QColor dayColour(QCalendarWidget *calendar, QDate day)
{
    auto *view = calendar->findChild<QTableView *>();
    QAbstractItemModel *model = view->model();
    for (int row = 0; row < model->rowCount(); ++row)
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex index = model->index(row, column);
            // A number can appear twice in the grid, once for a neighbouring month. Days from 15
            // up are not taken from row 0, and days up to 14 not from row 4 on. With no match the
            // colour returned is invalid, which the caller asserts against.
            if (model->data(index, Qt::DisplayRole).toInt() == day.day()
                && (row > 0 || day.day() < 15) && (row < 4 || day.day() > 14))
                return model->data(index, Qt::ForegroundRole).value<QBrush>().color();
        }
    return {};
}

TEST(Pickers, TheDialogsNameWhatTheyAskAndDaysOutsideTheRangeLookDisabled)
{
    testing::AppliedTheme theme;
    Translator::instance().load();
    QWidget window;
    window.resize(900, 600);
    window.show();

    DialogTimePicker().pick(&window, QTime(9, 30), [](QTime) {});
    QDialog *dialog = pickerOver(window);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), u"Choose a time");
    dialog->reject();
    // Lets the closing of the first dialog run to its end, so the next lookup cannot return it.
    QApplication::processEvents();

    // A send that may be scheduled from the 17th on: the days before it cannot be picked.
    const QDate first(2026, 12, 17);
    CalendarDatePicker().pick(&window, first, first, first.addDays(365), [](QDate) {});
    dialog = pickerOver(window);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), u"Choose a date");
    auto *calendar = dialog->findChild<QCalendarWidget *>();
    ASSERT_TRUE(calendar);
    const QColor open = dayColour(calendar, first.addDays(1));
    // With the range starting on the 17th, this is the 15th, outside it, and `open` is the 18th,
    // inside it.
    const QColor past = dayColour(calendar, first.addDays(-2));
    ASSERT_TRUE(open.isValid() && past.isValid());
    EXPECT_LT(past.alphaF(), 0.6) << "a past day is painted like a day that can be picked: " << past.name(QColor::HexArgb).toStdString();
    EXPECT_GT(open.alphaF(), 0.9);
    dialog->reject();
}

} // namespace
} // namespace zv
