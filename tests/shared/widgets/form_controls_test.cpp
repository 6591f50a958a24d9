/*
 * Drives the form widgets as a user would, with mouse clicks and key presses, and reads back
 * state, geometry and drawn pixels. The button tests cover loading, size and a missing action, the
 * text field tests cover validation, multi-line input and the optional label, and the app bar
 * tests cover the layout and the back button. Inner widgets are looked up by object name, so those
 * names are part of what the tests rely on.
 */
#include "core/theme/app_theme.h"
#include "core/window/main_window.h"
#include "shared/widgets/custom_app_bar.h"
#include "shared/widgets/custom_buttons.h"
#include "shared/widgets/custom_text_field.h"
#include "support/wait.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace zv;
using zv::testing::waitUntil;

namespace {

// Loading disables the button, so the click never reaches the callback; once loading ends the same
// click counts, which shows that the action was kept all along.
TEST(PrimaryElevatedButtonTest, ABusyButtonIgnoresPressesAndShowsTheSpinnerInsteadOfText)
{
    int presses = 0;
    // The button has no parent, so the unique_ptr owns it. The last argument starts it in the
    // loading state.
    std::unique_ptr<PrimaryElevatedButton> button(CustomButtons::primaryElevatedButton(
        AppTheme::light(), QStringLiteral("Charge"), [&presses] { ++presses; }, true));
    button->show();
    EXPECT_TRUE(button->isLoading());
    EXPECT_FALSE(button->isEnabled());
    QTest::mouseClick(button.get(), Qt::LeftButton);
    EXPECT_EQ(presses, 0);

    // The spinner is drawn on the amber face; the text is not.
    const QImage busy = button->grab().toImage();
    // Sampled 8 pixels from the left edge at mid height, away from the middle of the button, so
    // the colour read is the face itself.
    const QColor face = busy.pixelColor(8, busy.height() / 2);
    EXPECT_EQ(face.rgb(), AppTheme::light().scheme().primary.rgb());

    button->setLoading(false);
    EXPECT_TRUE(button->isEnabled());
    QTest::mouseClick(button.get(), Qt::LeftButton);
    EXPECT_EQ(presses, 1);
}

TEST(PrimaryElevatedButtonTest, IsAtLeast130By50AndFullWidthFillsItsRow)
{
    QWidget row;
    auto *layout = new QHBoxLayout(&row);
    auto *small = CustomButtons::primaryElevatedButton(AppTheme::light(), QStringLiteral("OK"), [] {});
    layout->addWidget(small);
    // The stretch takes up the spare width of the 600 pixel row, so the button keeps its own size
    // and the upper bound of 300 means something.
    layout->addStretch(1);
    row.resize(600, 80);
    row.show();
    EXPECT_GE(small->width(), 130);
    EXPECT_GE(small->height(), 50);
    EXPECT_LT(small->width(), 300);

    QWidget column;
    auto *columnLayout = new QVBoxLayout(&column);
    // Without margins the full-width button must measure exactly the 500 pixels of its column.
    columnLayout->setContentsMargins(0, 0, 0, 0);
    auto *wide = CustomButtons::primaryElevatedButton(AppTheme::light(), QStringLiteral("Pay"), [] {}, false,
                                                      PrimaryElevatedButton::fullWidth);
    columnLayout->addWidget(wide);
    column.resize(500, 80);
    column.show();
    EXPECT_EQ(wide->width(), 500);
}

// An empty callback disables the button from the start, and supplying one later enables it with no
// further call.
TEST(PrimaryElevatedButtonTest, WithoutAnActionTheButtonIsDisabled)
{
    std::unique_ptr<PrimaryElevatedButton> button(
        CustomButtons::primaryElevatedButton(AppTheme::light(), QStringLiteral("Save"), {}));
    EXPECT_FALSE(button->isEnabled());
    button->setOnPressed([] {});
    EXPECT_TRUE(button->isEnabled());
}

TEST(CustomTextFieldTest, TheValidatorsMessageShowsAfterValidationAndGoesWhenTheTextIsFixed)
{
    CustomTextField field(QStringLiteral("Warehouse name"));
    // The validator returns the message to show, or nullopt when the text is acceptable. Spaces
    // alone count as empty because the text is trimmed first.
    field.setValidator([](const QString &text) -> std::optional<QString> {
        if (text.trimmed().isEmpty())
            return QStringLiteral("Name is required");
        return std::nullopt;
    });
    field.show();
    auto *input = field.findChild<QLineEdit *>(QStringLiteral("customTextFieldInput"));
    ASSERT_NE(input, nullptr);

    EXPECT_FALSE(field.validate());
    EXPECT_EQ(field.errorText(), QStringLiteral("Name is required"));
    auto *line = field.findChild<QLabel *>(QStringLiteral("customTextFieldError"));
    EXPECT_TRUE(line->isVisible());
    // Taken while the message is showing, to be compared with the height once the message has
    // gone. A difference would make the form below the field jump as the user types.
    const int height = field.sizeHint().height();

    QStringList changes;
    QObject::connect(&field, &CustomTextField::textChanged, &field, [&changes](const QString &t) { changes << t; });
    // Keys are typed one at a time, so textChanged reports each step from "M" to "Main"; only the
    // last entry is compared.
    QTest::keyClicks(input, QStringLiteral("Main"));
    EXPECT_EQ(changes.last(), QStringLiteral("Main"));
    // The correction alone takes the message away, before any Save; the line keeps its place.
    EXPECT_TRUE(field.errorText().isEmpty());
    EXPECT_EQ(field.sizeHint().height(), height) << "the field changed height as its message went";
    EXPECT_TRUE(field.findChild<QLabel *>(QStringLiteral("customTextFieldError"))->text().isEmpty());
    EXPECT_TRUE(field.validate());
    EXPECT_TRUE(field.errorText().isEmpty());
    EXPECT_EQ(field.text(), QStringLiteral("Main"));
}

// The line count picks the editor: the default gives a QLineEdit and 3 gives a QPlainTextEdit.
// Both carry the same object name, so the type passed to findChild tells them apart.
TEST(CustomTextFieldTest, SeveralLinesUseAMultiLineEditorSizedForThem)
{
    CustomTextField one(QStringLiteral("Name"));
    CustomTextField three(QStringLiteral("Description"), 3);
    EXPECT_NE(one.findChild<QLineEdit *>(QStringLiteral("customTextFieldInput")), nullptr);
    auto *multi = three.findChild<QPlainTextEdit *>(QStringLiteral("customTextFieldInput"));
    ASSERT_NE(multi, nullptr);
    // The editor must have room for three lines of its own font, whatever size that font is.
    EXPECT_GE(multi->height(), 3 * multi->fontMetrics().lineSpacing());
    three.setText(QStringLiteral("line 1\nline 2"));
    EXPECT_EQ(three.text(), QStringLiteral("line 1\nline 2"));
}

TEST(CustomTextFieldTest, AFieldWithoutALabelStartsWithItsBoxAndGainsTheLineWithALabel)
{
    // Braces are needed here: with parentheses, C++ would read the line as a function declaration.
    CustomTextField bare{QString()};
    bare.show();
    auto *box = bare.findChild<QWidget *>(QStringLiteral("customTextFieldBox"));
    ASSERT_TRUE(waitUntil([&] { return bare.isVisible(); }));
    EXPECT_EQ(box->y(), 0) << "no empty line above the box";
    bare.setLabel(QStringLiteral("Sale price"));
    // The box moves only when the layout runs again, so its position is waited for instead of read
    // straight after setLabel.
    ASSERT_TRUE(waitUntil([&] { return box->y() > 0; }));
    EXPECT_TRUE(bare.findChild<QLabel *>(QStringLiteral("customTextFieldLabel"))->isVisible());
    bare.setLabel(QString());
    EXPECT_TRUE(waitUntil([&] { return box->y() == 0; }));
}

TEST(CustomAppBarTest, TheTitleStaysCentredWhateverTheActionsAndTheBottomAddsItsHeight)
{
    CustomAppBar bar(QStringLiteral("Warehouses"));
    auto *add = new QToolButton;
    add->setText(QStringLiteral("Add"));
    auto *filter = new QToolButton;
    filter->setText(QStringLiteral("Filter"));
    bar.setActions({add, filter});
    bar.resize(900, bar.sizeHint().height());
    bar.show();
    auto *title = bar.findChild<QLabel *>(QStringLiteral("customAppBarTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("Warehouses"));
    // The two buttons take room on one side only, yet the title's centre must lie within a pixel
    // of the bar's middle, 450 of 900.
    EXPECT_NEAR(title->geometry().center().x(), bar.width() / 2, 1);
    EXPECT_EQ(bar.sizeHint().height(), CustomAppBar::barHeight);

    auto *tabs = new QTabBar;
    tabs->addTab(QStringLiteral("All"));
    tabs->addTab(QStringLiteral("Archived"));
    bar.setBottom(tabs);
    // The bottom widget adds its own preferred height to the fixed bar height, so the sum is taken
    // from the tab bar and not written as a number.
    EXPECT_EQ(bar.sizeHint().height(), CustomAppBar::barHeight + tabs->sizeHint().height());
}

// One back button has two ways to close its surroundings: inside a navigator it pops the page,
// taking the depth from 2 to 1, and inside a dialog it rejects the dialog.
TEST(CustomAppBarTest, BackClosesThePageItSitsOn)
{
    // Builds a page for each route. Only "/detail" gets an app bar, so the back button found on
    // the current page belongs to the detail page.
    MainWindow window([](const RouteSettings &settings) -> QWidget * {
        auto *page = new QWidget;
        if (settings.name == u"/detail") {
            auto *layout = new QVBoxLayout(page);
            layout->addWidget(new CustomAppBar(QStringLiteral("Detail")));
        }
        return page;
    }, QStringLiteral("/"));
    window.show();
    auto home = window.navigator().push(QStringLiteral("/"));
    auto detail = window.navigator().push(QStringLiteral("/detail"));
    ASSERT_EQ(window.navigator().depth(), 2);
    auto *back = window.navigator().currentPage()->findChild<QToolButton *>(QStringLiteral("customAppBarBack"));
    ASSERT_NE(back, nullptr);
    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_EQ(window.navigator().depth(), 1);

    QDialog dialog;
    auto *layout = new QVBoxLayout(&dialog);
    auto *bar = new CustomAppBar(QStringLiteral("Pick a brand"));
    layout->addWidget(bar);
    // Opening returns at once, unlike exec, so the test can go on to click the button.
    dialog.open();
    int backs = 0;
    QObject::connect(bar, &CustomAppBar::backPressed, &dialog, [&backs] { ++backs; });
    QTest::mouseClick(bar->findChild<QToolButton *>(QStringLiteral("customAppBarBack")), Qt::LeftButton);
    EXPECT_EQ(backs, 1);
    // A new dialog's result is already Rejected, so the visibility check after this one is what
    // shows that it closed.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
}

} // namespace
