/*
 * Checks the colour field and the sheet it opens: which texts count as colours, how the pickers,
 * presets and hex input follow one another, and when the field's text changes. A sheet works on
 * its own colour, and the field's text stays as it was unless the sheet is applied. Some tests go
 * through a field, others open a sheet directly on the host window and end by rejecting it.
 * Positions in the pickers are taken from their size, so a sheet must be laid out before pointer
 * events are sent to it.
 */
#include "feature/app_config/presentation/widgets/color_picker.h"
#include "support/wait.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace zv {
namespace {

using appconfig::Hsv;

// Pointer input straight to the widget, so that positions outside it are delivered too.
void pointer(QWidget *w, QEvent::Type type, QPointF pos)
{
    // A press and a move report the left button as held, which makes the move a drag. A release
    // reports no button held any more.
    QMouseEvent event(type, pos, w->mapToGlobal(pos), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    // Delivered before the call returns, so the new colour can be checked on the next line without
    // waiting.
    QApplication::sendEvent(w, &event);
}

// The host is shown before any sheet is opened on it. Being the parent, it also deletes a sheet
// that is still open when the test ends.
class ColorPickerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.resize(900, 800);
        host.show();
    }
    ColorPickerSheet *openSheet(const QColor &initial)
    {
        auto *sheet = new ColorPickerSheet(&host, initial);
        sheet->open();
        // Until the layout has run, the picker may have no width, and positions such as half its
        // width would mean nothing.
        EXPECT_TRUE(testing::waitUntil([&] { return widget(sheet, "svPicker")->width() > 0; }));
        return sheet;
    }
    // A missing child is recorded as a failure with its name, but the test goes on and the caller
    // receives null.
    template <class T = QWidget> static T *widget(QObject *root, const char *name)
    {
        auto *found = root->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    static QString hexInput(ColorPickerSheet *sheet) { return widget<QLineEdit>(sheet, "hexInput")->text(); }
    static QString headerHex(ColorPickerSheet *sheet) { return widget<QLabel>(sheet, "colorSheetHex")->text(); }
    static void clickPreset(ColorPickerSheet *sheet, int index)
    {
        // The temporary byte array lives until the end of the whole statement, so the pointer
        // stays valid during the lookup. Do not move it into a pointer variable of its own.
        QTest::mouseClick(widget<QAbstractButton>(sheet, QStringLiteral("preset_%1").arg(index).toLatin1().constData()),
                          Qt::LeftButton);
    }

    QWidget host;
};

TEST_F(ColorPickerTest, TheFieldShowsValidColoursInUpperCaseAndOthersAsAPlus)
{
    ColorPickerField field(QStringLiteral("Primary Color"), false, &host);
    // A colour needs the # and six digits, so neither FFB300 nor #FFF is one. Such texts are
    // displayed unchanged beside the plus, a valid colour is displayed in upper case, and blanks
    // give way to the hint.
    const struct {
        QString text;
        bool hasColor;
        QString shown;
    } rows[] = {
        {QStringLiteral("#ffb300"), true, QStringLiteral("#FFB300")},
        {QStringLiteral("FFB300"), false, QStringLiteral("FFB300")},
        {QStringLiteral("#FFF"), false, QStringLiteral("#FFF")},
        {QStringLiteral("  "), false, QStringLiteral("Tap to pick a color")},
    };
    for (const auto &row : rows) {
        field.setText(row.text);
        auto *swatch = widget<QLabel>(&field, "colorSwatch");
        EXPECT_EQ(swatch->property("hasColor").toBool(), row.hasColor) << row.text.toStdString();
        EXPECT_EQ(swatch->text(), row.hasColor ? QString() : QStringLiteral("+")) << row.text.toStdString();
        EXPECT_EQ(widget<QLabel>(&field, "colorValue")->text(), row.shown) << row.text.toStdString();
    }
    // The field was created with false as its second argument and has no clear button. With true,
    // as in the gradient field further down, it gets one.
    EXPECT_EQ(field.findChild<QToolButton *>(QStringLiteral("colorClear")), nullptr);
}

TEST_F(ColorPickerTest, TappingOpensTheSheetOnTheColourOrAmberAndApplyWritesUpperCase)
{
    // The second row lacks its #, so like the empty text it opens on amber, 0xFFFFB300.
    const struct {
        QString text;
        QRgb opensOn;
    } rows[] = {{QStringLiteral("#1a237e"), 0xFF1A237E}, {QStringLiteral("1A237E"), 0xFFFFB300}, {QString(), 0xFFFFB300}};
    for (const auto &row : rows) {
        ColorPickerField field(QStringLiteral("App Bar Color"), false, &host);
        field.setText(row.text);
        field.show();
        QTest::mouseClick(&field, Qt::LeftButton, {}, QPoint(10, 10));
        ASSERT_TRUE(field.sheet()) << row.text.toStdString();
        // Becomes null when the sheet is deleted, which is how the test sees that applying has
        // closed it.
        QPointer<ColorPickerSheet> sheet = field.sheet();
        EXPECT_EQ(sheet->currentColor().rgba(), row.opensOn) << row.text.toStdString();
        QTest::mouseClick(widget<QPushButton>(sheet, "colorSheetApply"), Qt::LeftButton);
        EXPECT_TRUE(testing::waitUntil([&] { return !sheet; }));
        // Applying without touching a picker still writes. The text #1a237e becomes #1A237E, while
        // 1A237E and the empty text both become #FFB300.
        EXPECT_EQ(field.text(), appconfig::colorToHex(QColor::fromRgb(row.opensOn))) << row.text.toStdString();
    }
}

TEST_F(ColorPickerTest, ClosingOrDismissingTheSheetKeepsTheText)
{
    ColorPickerField field(QStringLiteral("Primary Color"), false, &host);
    field.setText(QStringLiteral("#ffb300"));
    // The first pass uses the close button, the second the Escape key.
    for (const bool useEscape : {false, true}) {
        QPointer<ColorPickerSheet> sheet = field.openSheet();
        ASSERT_TRUE(testing::waitUntil([&] { return sheet->isVisible(); }));
        clickPreset(sheet, 8);
        // The sheet's colour is moved away from the field's in two ways first, so that a change
        // leaking into the field would be seen.
        sheet->setHsv(Hsv{200, 0.5, 0.5});
        if (useEscape)
            QTest::keyClick(sheet, Qt::Key_Escape);
        else
            QTest::mouseClick(widget<QToolButton>(sheet, "colorSheetClose"), Qt::LeftButton);
        EXPECT_TRUE(testing::waitUntil([&] { return !sheet; }));
        // Still in lower case: leaving without applying does not even tidy the text.
        EXPECT_EQ(field.text(), QStringLiteral("#ffb300"));
    }
}

TEST_F(ColorPickerTest, ClearingAnOptionalFieldLeavesItBlank)
{
    ColorPickerField field(QStringLiteral("Gradient Start"), true, &host);
    field.show();
    auto *clear = widget<QToolButton>(&field, "colorClear");
    // Asks whether the button would show if the field did, so the answer does not depend on the
    // windows around it. A blank field has nothing to clear.
    EXPECT_FALSE(clear->isVisibleTo(&field));
    field.setText(QStringLiteral("#FF6D00"));
    EXPECT_TRUE(clear->isVisibleTo(&field));
    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_EQ(field.text(), QString());
    EXPECT_EQ(widget<QLabel>(&field, "colorValue")->text(), QStringLiteral("Tap to pick a color"));
    EXPECT_FALSE(clear->isVisibleTo(&field));
    // The click on the clear button must not count as a tap on the field, which would open the
    // sheet.
    EXPECT_FALSE(field.sheet());
}

TEST_F(ColorPickerTest, TheHexInputAppliesSixDigitsAtOnceAndNothingElse)
{
    ColorPickerSheet *sheet = openSheet(QColor::fromRgb(0xFFFFB300));
    auto *input = widget<QLineEdit>(sheet, "hexInput");
    EXPECT_EQ(input->text(), QStringLiteral("#FFB300"));
    // Six digits apply with or without the #. Five digits or a stray g stay in the input but
    // change nothing. In #00ff001 the seventh digit is not accepted, so the input stops at #00ff00
    // and that colour holds.
    const struct {
        QString typed;
        QString kept;
        QRgb color;
    } rows[] = {
        {QStringLiteral("00ff00"), QStringLiteral("00ff00"), 0xFF00FF00},
        {QStringLiteral("00ff0"), QStringLiteral("00ff0"), 0xFFFFB300},
        {QStringLiteral("zz"), QStringLiteral("zz"), 0xFFFFB300},
        {QStringLiteral("#0000FF"), QStringLiteral("#0000FF"), 0xFF0000FF},
        {QStringLiteral("#00ff001"), QStringLiteral("#00ff00"), 0xFF00FF00},
        {QStringLiteral("#00ff0g"), QStringLiteral("#00ff0g"), 0xFFFFB300},
    };
    for (const auto &row : rows) {
        // Back to amber before each row, so amber afterwards means that nothing was applied. The
        // input is cleared after this, because a change of colour can rewrite its text.
        sheet->setHsv(appconfig::hsvFromColor(QColor::fromRgb(0xFFFFB300)));
        input->clear();
        QTest::keyClicks(input, row.typed);
        EXPECT_EQ(input->text(), row.kept) << row.typed.toStdString();
        EXPECT_EQ(sheet->currentColor().rgba(), row.color) << row.typed.toStdString();
        EXPECT_EQ(headerHex(sheet), appconfig::colorToHex(QColor::fromRgb(row.color))) << row.typed.toStdString();
    }
    sheet->reject();
}

TEST_F(ColorPickerTest, AfterATapIntoTheHexInputThePickersStopRewritingItUntilEnter)
{
    ColorPickerSheet *sheet = openSheet(QColor::fromRgb(0xFFFFB300));
    auto *input = widget<QLineEdit>(sheet, "hexInput");
    clickPreset(sheet, 3);
    EXPECT_EQ(hexInput(sheet), QStringLiteral("#D50000"));

    // The tap is what starts editing. Before it the preset was still written into the input; after
    // it the input keeps #D50000 while the colour moves on.
    QTest::mouseClick(input, Qt::LeftButton);
    EXPECT_TRUE(sheet->isEditingHex());
    clickPreset(sheet, 8);
    pointer(widget(sheet, "svPicker"), QEvent::MouseButtonPress, QPointF(5, 5));
    EXPECT_EQ(hexInput(sheet), QStringLiteral("#D50000"));
    // The header and the footer still follow.
    EXPECT_EQ(headerHex(sheet), appconfig::colorToHex(sheet->currentColor()));
    EXPECT_EQ(widget<QPushButton>(sheet, "colorSheetApply")->text(),
              QStringLiteral("Apply  ") + appconfig::colorToHex(sheet->currentColor()));

    // Enter does two things: it applies the text left in the input, undoing the picks made
    // meanwhile, and it ends editing, so that the next preset is written into the input again.
    QTest::keyClick(input, Qt::Key_Return);
    EXPECT_FALSE(sheet->isEditingHex());
    EXPECT_EQ(sheet->currentColor().rgba(), 0xFFD50000u); // Enter applies the input's text
    clickPreset(sheet, 8);
    EXPECT_EQ(hexInput(sheet), QStringLiteral("#2196F3"));
    EXPECT_EQ(widget<QPushButton>(sheet, "colorSheetApply")->text(), QStringLiteral("Apply  #2196F3"));
    sheet->reject();
}

TEST_F(ColorPickerTest, DragsPastTheEdgesStopAtTheLimits)
{
    ColorPickerSheet *sheet = openSheet(QColor::fromRgb(0xFFFF0000));
    QWidget *sv = widget(sheet, "svPicker");
    // Lies 80 pixels beyond the right and bottom edges, to show that a drag leaving the picker is
    // held at its limits.
    const QPointF far(sv->width() + 80.0, sv->height() + 80.0);
    pointer(sv, QEvent::MouseButtonPress, QPointF(sv->width() / 2.0, sv->height() / 2.0));
    EXPECT_NEAR(sheet->hsv().saturation, 0.5, 0.01);
    // Saturation grows from left to right and value falls from top to bottom. Past the top left
    // corner this gives 0 and 1, past the bottom right corner 1 and 0.
    pointer(sv, QEvent::MouseMove, QPointF(-80, -80));
    EXPECT_EQ(sheet->hsv(), (Hsv{0, 0, 1}));
    pointer(sv, QEvent::MouseMove, far);
    EXPECT_EQ(sheet->hsv(), (Hsv{0, 1, 0}));
    pointer(sv, QEvent::MouseButtonRelease, far);

    // The drag above ended on black, so full saturation and value are set again before the hue is
    // tested.
    sheet->setHsv(Hsv{0, 1, 1});
    QWidget *hue = widget(sheet, "hueSlider");
    pointer(hue, QEvent::MouseButtonPress, QPointF(hue->width() / 4.0, 10));
    // A quarter of the width stands for a quarter of 360 degrees. The tolerance allows for the
    // pixel width not dividing evenly.
    EXPECT_NEAR(sheet->hsv().hue, 90, 0.5);
    pointer(hue, QEvent::MouseMove, QPointF(-40, 10));
    EXPECT_EQ(sheet->hsv(), (Hsv{0, 1, 1}));
    pointer(hue, QEvent::MouseMove, QPointF(hue->width() + 40.0, 10));
    // The right end stays at 360 and does not wrap to 0, although both are red and give the hex
    // text #FF0000.
    EXPECT_EQ(sheet->hsv(), (Hsv{360, 1, 1}));
    EXPECT_EQ(hexInput(sheet), QStringLiteral("#FF0000"));
    sheet->reject();
}

TEST_F(ColorPickerTest, PresetsMarkTheCurrentColourAndGreysHaveNoHue)
{
    ColorPickerSheet *sheet = openSheet(Qt::white);
    // Collects the index of each marked preset, so a mark left behind on an earlier one fails the
    // comparison too.
    const auto selected = [&] {
        QList<int> marked;
        for (int i = 0; i < ColorPickerSheet::presetColors().size(); ++i)
            if (sheet->findChild<QWidget *>(QStringLiteral("preset_%1").arg(i))->property("selected").toBool())
                marked.append(i);
        return marked;
    };
    EXPECT_EQ(selected(), QList<int>{20});
    // Starts from a strong blue, so that the zeros below show the old hue and saturation being
    // replaced by those of the grey.
    sheet->setHsv(Hsv{200, 0.8, 0.7});
    clickPreset(sheet, 18); // 0xFF9E9E9E
    // QColor itself reports -1 as the hue of a grey; the sheet's colour is expected to hold 0
    // instead.
    EXPECT_EQ(sheet->hsv().hue, 0);
    EXPECT_EQ(sheet->hsv().saturation, 0);
    EXPECT_EQ(selected(), QList<int>{18});
    clickPreset(sheet, 21); // black
    EXPECT_EQ(sheet->hsv(), (Hsv{0, 0, 0}));
    EXPECT_EQ(widget<QPushButton>(sheet, "colorSheetApply")->text(), QStringLiteral("Apply  #000000"));
    sheet->reject();
}

} // namespace
} // namespace zv
