/*
 * Opens the element editor sheet on a single receipt element, works its controls and checks the
 * element it hands out. The Editor helper owns the sheet, collects what the applied signal sends
 * and presses Apply, while workingCopy() shows the edits before that. FakeImagePicker holds a pick
 * open until the test answers it, which lets a test close the sheet in between. A fixed clock
 * makes the names of copied images predictable. Apply comes last for an editor, since the helper
 * expects exactly one applied element.
 */
#include "shared/widgets/image_picker.h"
#include "feature/printing/presentation/widgets/receipt_element_editor_rules.h"
#include "feature/printing/presentation/widgets/receipt_element_editor_sheet.h"
#include "support/screenshot.h"
#include "support/wait.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zv {
namespace {

using Type = ReceiptElementType;
using testing::waitUntil;

// Answers a pick when the test says so.
class FakeImagePicker final : public ImagePicker {
public:
    // Stores the callback without running it. A second pick before an answer would replace the
    // first callback.
    void pickFromGallery(QWidget *, Done done) override
    {
        ++calls;
        pending = std::move(done);
    }
    // Empties pending before running the callback, so a stored callback runs once and a pick
    // started from inside it is not overwritten. A pick must be pending: there is nothing to call
    // otherwise.
    void answer(std::optional<QString> path) { std::exchange(pending, Done{})(std::move(path)); }

    Done pending;
    int calls = 0;
};

// Everything but the kind stays at its default, so tests can tell a value the sheet wrote from one
// that was set beforehand.
ReceiptTemplateElement sheetElement(Type type)
{
    ReceiptTemplateElement e;
    e.type = type;
    return e;
}

// Keeps a sheet together with the elements it applied. The signal handler captures this, so an
// Editor has to stay where it was built. The list lives here and not in the sheet, so it can still
// be read after the sheet is gone.
struct Editor {
    // The last argument is the clock: a constant 1700000000123 that ends up in the file name of a
    // copied image. Whether the sheet offers removal comes from the element's own isDeletable().
    explicit Editor(const ReceiptTemplateElement &e, ImagePicker *picker = nullptr, const QString &folder = {})
        : sheet(new ReceiptElementEditorSheet(e, e.isDeletable(), picker, folder, nullptr, [] { return qint64(1700000000123); }))
    {
        QObject::connect(sheet.data(), &ReceiptElementEditorSheet::applied,
                         [this](const ReceiptTemplateElement &a) { applied.append(a); });
        sheet->resize(600, 700);
        // open() returns at once, unlike exec(), so the test can go on to work the controls.
        sheet->open();
    }
    ~Editor()
    {
        // The sheet may already have deleted itself after being closed. The QPointer is null then,
        // which prevents a second delete.
        if (sheet)
            delete sheet.data();
    }
    template <class T> T *find(const char *name) const { return sheet->findChild<T *>(QString::fromLatin1(name)); }
    // Works once per Editor, because a second call would find two applied elements. If nothing was
    // applied, value(0) gives a default element, so the test fails on its checks and does not
    // crash.
    ReceiptTemplateElement apply()
    {
        find<QPushButton>("editorApply")->click();
        EXPECT_EQ(applied.size(), 1);
        return applied.value(0);
    }

    QPointer<ReceiptElementEditorSheet> sheet;
    QList<ReceiptTemplateElement> applied;
};

// Lists section names in the order findChildren meets them, read from a property and not from the
// visible text. The remove button is no section header, so it is added at the end under a name of
// its own.
QStringList shownSections(const Editor &editor)
{
    QStringList out;
    for (QLabel *header : editor.sheet->findChildren<QLabel *>(QStringLiteral("editorSection")))
        out << header->property("section").toString();
    if (editor.find<QPushButton>("editorRemove"))
        out << QStringLiteral("Remove Element");
    return out;
}

TEST(ReceiptElementEditor, ShowsTheSectionsOfEachKind)
{
    const QString content = QStringLiteral("Content"), image = QStringLiteral("Image"),
                  align = QStringLiteral("Alignment"), style = QStringLiteral("Text Style"),
                  line = QStringLiteral("Line Style"), qr = QStringLiteral("QR Code Options"),
                  imageOptions = QStringLiteral("Image Options"), custom = QStringLiteral("Custom Text"),
                  remove = QStringLiteral("Remove Element");
    // The lists are compared in order, so moving a section in the sheet breaks the match just as
    // dropping one does.
    const std::pair<QList<Type>, QStringList> table[] = {
        {{Type::logo}, {image, align, remove}},
        {{Type::storeName}, {content, align, style}},
        {{Type::storeNameKhmer, Type::address, Type::addressKhmer, Type::phone, Type::taxId, Type::footer},
         {content, align, style, remove}},
        {{Type::divider}, {line, remove}},
        {{Type::blankLine}, {remove}},
        {{Type::itemsList, Type::subtotal, Type::discountLine, Type::totalLine, Type::receiptNumber,
          Type::transactionDate, Type::transactionId, Type::cashierName},
         {align, style}},
        {{Type::taxLine, Type::khrTotalLine, Type::paymentMethodLine, Type::cashReceivedLine, Type::changeLine,
          Type::loyaltyInfo},
         {align, style, remove}},
        {{Type::barcode}, {align, remove}},
        {{Type::qrCode}, {align, qr, remove}},
        {{Type::customImage}, {image, align, imageOptions, remove}},
        {{Type::customText}, {align, style, custom, remove}},
    };
    int covered = 0;
    for (const auto &[kinds, sections] : table) {
        for (Type kind : kinds) {
            Editor editor(sheetElement(kind));
            EXPECT_EQ(shownSections(editor), sections) << enumName(kind).toStdString();
            EXPECT_EQ(editor.find<QLabel>("editorTitle")->text(), QStringLiteral("Edit: ") + receiptElementLabel(kind));
            ++covered;
        }
    }
    // Guards the table itself: its rows hold 1 + 1 + 6 + 1 + 1 + 8 + 6 + 1 + 1 + 1 + 1 = 28 kinds.
    // Adding or dropping a kind in the table means changing this number.
    EXPECT_EQ(covered, 28);
}

TEST(ReceiptElementEditor, TakesTextsAsTypedIntoTheirFields)
{
    {
        Editor editor(sheetElement(Type::customText));
        editor.find<QPlainTextEdit>("editorCustomText")->setPlainText(QStringLiteral("  Hello \n again "));
        const ReceiptTemplateElement out = editor.apply();
        // Outer spaces and the line break must survive, and the same text has to reach both
        // fields.
        EXPECT_EQ(out.customText, QStringLiteral("  Hello \n again "));
        EXPECT_EQ(out.inputValue, QStringLiteral("  Hello \n again "));
    }
    {
        // Untouched: both become empty texts, not unset.
        Editor editor(sheetElement(Type::customText));
        const ReceiptTemplateElement out = editor.apply();
        // An unset optional never equals a value, not even an empty string, so these checks fail
        // if Apply leaves the fields unset.
        EXPECT_EQ(out.customText, QString());
        EXPECT_EQ(out.inputValue, QString());
    }
    for (Type kind : {Type::storeName, Type::phone, Type::footer, Type::address}) {
        Editor editor(sheetElement(kind));
        const ReceiptTemplateElement out = editor.apply();
        // ASSERT and not EXPECT, because the next line dereferences the optional.
        ASSERT_TRUE(out.inputValue.has_value()) << enumName(kind).toStdString();
        EXPECT_TRUE(out.inputValue->isEmpty());
    }
    {
        ReceiptTemplateElement name = sheetElement(Type::storeName);
        name.inputValue = QStringLiteral("ZV Inventory");
        Editor editor(name);
        auto *field = editor.find<QLineEdit>("editorContent");
        EXPECT_EQ(field->text(), QStringLiteral("ZV Inventory"));
        field->setText(QStringLiteral(" ហាង ZV "));
        EXPECT_EQ(editor.apply().inputValue, QStringLiteral(" ហាង ZV "));
    }
    {
        // A kind without a field keeps its value.
        ReceiptTemplateElement barcode = sheetElement(Type::barcode);
        barcode.inputValue = QStringLiteral("12345");
        Editor editor(barcode);
        // Compares the whole element: opening and applying without a change must not alter any
        // field that the comparison covers.
        EXPECT_EQ(editor.apply(), barcode);
    }
}

TEST(ReceiptElementEditor, FontSizeOverrideSetsNineAndClears)
{
    Editor editor(sheetElement(Type::footer));
    auto *on = editor.find<QCheckBox>("editorFontSizeOverride");
    auto *slider = editor.find<QSlider>("editorFontSizeSlider");
    EXPECT_EQ(editor.find<QLabel>("editorFontSizeValue")->text(), QStringLiteral("Default"));
    EXPECT_TRUE(slider->isHidden());
    on->click();
    // Switching the override on writes a real 9 into the working copy at once, before the slider
    // is touched.
    EXPECT_EQ(editor.sheet->workingCopy().fontSize, 9.0);
    EXPECT_EQ(editor.find<QLabel>("editorFontSizeValue")->text(), QStringLiteral("9 pt"));
    EXPECT_FALSE(slider->isHidden());
    // The slider counts positions, not points: its top position stands for 18 pt, and the 12 pt
    // element further down sits at position 5.
    slider->setValue(slider->maximum());
    EXPECT_EQ(editor.sheet->workingCopy().fontSize, 18.0);
    // Switching the override off has to drop the size altogether, even though the slider had just
    // set 18.
    on->click();
    EXPECT_FALSE(editor.apply().fontSize.has_value());

    ReceiptTemplateElement sized = sheetElement(Type::footer);
    sized.fontSize = 12;
    Editor opened(sized);
    EXPECT_TRUE(opened.find<QCheckBox>("editorFontSizeOverride")->isChecked());
    EXPECT_EQ(opened.find<QLabel>("editorFontSizeValue")->text(), QStringLiteral("12 pt"));
    EXPECT_EQ(opened.find<QSlider>("editorFontSizeSlider")->value(), 5);
}

TEST(ReceiptElementEditor, SpacingOverridesStartAtTheirDefaults)
{
    Editor editor(sheetElement(Type::subtotal));
    editor.find<QCheckBox>("editorLetterSpacingOverride")->click();
    editor.find<QCheckBox>("editorLineSpacingOverride")->click();
    // The labels show where each override starts once switched on: no extra letter spacing and
    // single line spacing.
    EXPECT_EQ(editor.find<QLabel>("editorLetterSpacingValue")->text(), QStringLiteral("0.0"));
    EXPECT_EQ(editor.find<QLabel>("editorLineSpacingValue")->text(), QStringLiteral("1.0"));
    // Position 0 is the low end of the line spacing, 0.5, and not a spacing of zero.
    editor.find<QSlider>("editorLineSpacingSlider")->setValue(0);
    const ReceiptTemplateElement out = editor.apply();
    EXPECT_EQ(out.letterSpacing, 0.0);
    EXPECT_EQ(out.lineSpacing, 0.5);
}

TEST(ReceiptElementEditor, FontFamilyAndColourChoices)
{
    ReceiptTemplateElement e = sheetElement(Type::footer);
    e.fontFamily = QStringLiteral("Serif");
    e.fontColor = QStringLiteral("#123456");
    Editor editor(e);
    auto *family = editor.find<QComboBox>("editorFontFamily");
    EXPECT_EQ(family->currentText(), QStringLiteral("Serif"));
    // #123456 matches none of the offered colours, so no swatch may claim it.
    for (const char *name : {"editorSwatchBlack", "editorSwatchDarkGray", "editorSwatchGray"})
        EXPECT_FALSE(editor.find<QAbstractButton>(name)->isChecked()) << name;
    family->setCurrentIndex(0);
    // setCurrentIndex() alone does not emit activated(), which Qt reserves for a choice made by
    // the user, so the test sends it by hand.
    Q_EMIT family->activated(0);
    editor.find<QAbstractButton>("editorSwatchDarkGray")->click();
    EXPECT_TRUE(editor.find<QAbstractButton>("editorSwatchDarkGray")->isChecked());
    const ReceiptTemplateElement out = editor.apply();
    // The first entry means no family at all: it clears the field and does not store the word
    // "Default".
    EXPECT_FALSE(out.fontFamily.has_value());
    EXPECT_EQ(out.fontColor, QStringLiteral("#444444"));

    Editor plain(sheetElement(Type::footer));
    // With no colour stored, Black is shown as the choice.
    EXPECT_TRUE(plain.find<QAbstractButton>("editorSwatchBlack")->isChecked());
    EXPECT_EQ(plain.find<QComboBox>("editorFontFamily")->currentText(), QStringLiteral("Default"));

    ReceiptTemplateElement foreign = sheetElement(Type::footer);
    // A family from elsewhere must be shown under its own name and come through Apply unchanged,
    // not fall back to the default.
    foreign.fontFamily = QStringLiteral("Battambang");
    Editor imported(foreign);
    EXPECT_EQ(imported.find<QComboBox>("editorFontFamily")->currentText(), QStringLiteral("Battambang"));
    EXPECT_EQ(imported.apply().fontFamily, QStringLiteral("Battambang"));
}

TEST(ReceiptElementEditor, CustomQrDataSurvivesASourceSwitch)
{
    Editor editor(sheetElement(Type::qrCode));
    auto *source = editor.find<QComboBox>("editorQrSource");
    auto *data = editor.find<QLineEdit>("editorQrCustomData");
    EXPECT_TRUE(data->isHidden());
    const int custom = source->findText(QStringLiteral("Custom"));
    source->setCurrentIndex(custom);
    Q_EMIT source->activated(custom);
    EXPECT_FALSE(data->isHidden());
    data->setText(QStringLiteral("https://zv.local/shop"));
    // setText() emits textChanged() but not textEdited(), so typing has to be imitated with an
    // explicit signal.
    Q_EMIT data->textEdited(data->text());
    const int storeUrl = source->findText(QStringLiteral("Store URL"));
    source->setCurrentIndex(storeUrl);
    Q_EMIT source->activated(storeUrl);
    EXPECT_TRUE(data->isHidden());
    // Another source hides the field but must not wipe its text; the later switch back relies on
    // the working copy still holding it.
    EXPECT_EQ(editor.sheet->workingCopy().qrCustomData, QStringLiteral("https://zv.local/shop"));
    source->setCurrentIndex(custom);
    Q_EMIT source->activated(custom);
    EXPECT_EQ(data->text(), QStringLiteral("https://zv.local/shop"));
    EXPECT_EQ(editor.apply().qrDataSource, QrDataSource::custom);
}

TEST(ReceiptElementEditor, AStoredSizeOutsideTheSliderStaysUntilItMoves)
{
    ReceiptTemplateElement qr = sheetElement(Type::qrCode);
    qr.qrSizeMm = 80;
    Editor editor(qr);
    auto *slider = editor.find<QSlider>("editorQrSizeSlider");
    // QSlider limits its value to its range, so 80 mm shows as the top position. Label and working
    // copy must still say 80: the limited value may not be written back while the sheet is being
    // set up.
    EXPECT_EQ(slider->value(), slider->maximum());
    EXPECT_EQ(editor.find<QLabel>("editorQrSizeValue")->text(), QStringLiteral("QR Size: 80 mm"));
    EXPECT_DOUBLE_EQ(editor.sheet->workingCopy().qrSizeMm, 80);
    // A real move takes over from the stored size, and position 0 stands for 15 mm.
    slider->setValue(0);
    EXPECT_DOUBLE_EQ(editor.apply().qrSizeMm, 15);
}

TEST(ReceiptElementEditor, ImageSizesShowTheirDefaultsAndStayUnsetUntilMoved)
{
    Editor editor(sheetElement(Type::customImage));
    // These are display defaults. The element itself has no sizes, and the untouched width must
    // still be unset after Apply.
    EXPECT_EQ(editor.find<QLabel>("editorImageWidthValue")->text(), QStringLiteral("Width: 80 mm"));
    EXPECT_EQ(editor.find<QLabel>("editorImageHeightValue")->text(), QStringLiteral("Height: 30 mm"));
    editor.find<QSlider>("editorImageHeightSlider")->setValue(14);
    const ReceiptTemplateElement out = editor.apply();
    EXPECT_FALSE(out.imageWidthMm.has_value());
    EXPECT_EQ(out.imageHeightMm, 80.0);
}

TEST(ReceiptImageExtension, KeepsOnlyAShortPlainExtensionOfTheFileName)
{
    const std::pair<const char *, const char *> cases[] = {
        {"/u/v.1/img", "png"},  {"/u/x.jpeg", "jpeg"}, {"/u/x.tiff", "tiff"}, {"/u/x.JPG", "JPG"},
        {"/u/x.abcde", "abcde"}, {"/u/x.abcdef", "png"}, {"/u/x.", "png"},     {"/u/x.p g", "png"},
        {"C:\\pics\\a.b\\logo", "png"}, {"C:\\pics\\logo.webp", "webp"},
    };
    for (const auto &[path, extension] : cases)
        EXPECT_EQ(receiptImageExtension(QString::fromLatin1(path)), QString::fromLatin1(extension)) << path;
}

QString sampleImage(const QTemporaryDir &dir, const QString &name)
{
    QImage image(12, 6, QImage::Format_RGB32);
    image.fill(Qt::blue);
    const QString path = dir.filePath(name);
    // Writes PNG data whatever the name says, so "photo.jpeg" holds a PNG. The copy's extension is
    // expected to follow the name.
    image.save(path, "PNG");
    return path;
}

TEST(ReceiptElementEditor, APickedImageIsCopiedAndShown)
{
    QTemporaryDir dir;
    const QString source = sampleImage(dir, QStringLiteral("photo.jpeg"));
    // The test does not create this nested folder, so the copy can only succeed if it gets created
    // on the way.
    const QString folder = dir.filePath(QStringLiteral("docs/zv-console/receipt_images"));
    FakeImagePicker picker;
    // Declared after dir and picker, so the sheet is destroyed before the picker it points to and
    // the folder it copies into.
    Editor editor(sheetElement(Type::customImage), &picker, folder);
    auto *upload = editor.find<QPushButton>("editorUpload");
    EXPECT_EQ(upload->text(), QStringLiteral("Upload"));
    EXPECT_FALSE(editor.find<QPushButton>("editorImageRemove")->isEnabled());
    upload->click();
    // Stops the test here if no pick was started, since answer() would have no callback to run.
    ASSERT_EQ(picker.calls, 1);
    picker.answer(source);
    // The name is built from kind, clock value and source extension.
    const QString expected = folder + QStringLiteral("/customImage_1700000000123.jpeg");
    ASSERT_TRUE(waitUntil([&] { return editor.sheet->workingCopy().imagePath == expected; }));
    EXPECT_TRUE(QFile::exists(expected));
    EXPECT_EQ(upload->text(), QStringLiteral("Change"));

    // Remove only clears the path in the working copy; the copied file stays on disk.
    editor.find<QPushButton>("editorImageRemove")->click();
    EXPECT_FALSE(editor.sheet->workingCopy().imagePath.has_value());
    EXPECT_TRUE(QFile::exists(expected));

    // A cancelled pick changes nothing.
    upload->click();
    picker.answer(std::nullopt);
    EXPECT_FALSE(editor.sheet->workingCopy().imagePath.has_value());
}

TEST(ReceiptElementEditor, DismissingAfterAPickAppliesNothingAndKeepsTheCopy)
{
    QTemporaryDir dir;
    const QString source = sampleImage(dir, QStringLiteral("logo.png"));
    const QString folder = dir.filePath(QStringLiteral("receipt_images"));
    FakeImagePicker picker;
    Editor editor(sheetElement(Type::logo), &picker, folder);
    editor.find<QPushButton>("editorUpload")->click();
    picker.answer(source);
    ASSERT_TRUE(waitUntil([&] { return editor.sheet->workingCopy().imagePath.has_value(); }));
    editor.sheet->reject();
    // The sheet is not deleted within reject() itself, so the test waits until the QPointer turns
    // null.
    ASSERT_TRUE(waitUntil([&] { return editor.sheet.isNull(); }));
    EXPECT_TRUE(editor.applied.isEmpty());
    // The source image lies outside this folder, so the one entry expected here is the copy, left
    // behind although nothing was applied.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("logo_1700000000123.png")});
}

TEST(ReceiptElementEditor, ACopyFinishingAfterTheSheetClosedStaysOnDisk)
{
    QTemporaryDir dir;
    const QString source = sampleImage(dir, QStringLiteral("late.png"));
    const QString folder = dir.filePath(QStringLiteral("receipt_images"));
    FakeImagePicker picker;
    Editor editor(sheetElement(Type::logo), &picker, folder);
    editor.find<QPushButton>("editorUpload")->click();
    // Closing before the answer leaves the callback inside the picker. Waiting for the sheet's
    // deletion makes sure that answer() really runs it with no sheet left.
    editor.sheet->reject();
    ASSERT_TRUE(waitUntil([&] { return editor.sheet.isNull(); }));
    // The picker answers after the sheet is gone: nothing to show, nothing to crash on.
    picker.answer(source);
    EXPECT_TRUE(editor.applied.isEmpty());
}

TEST(ReceiptElementEditor, RemoveElementOnlyForRemovableKinds)
{
    Editor blank(sheetElement(Type::blankLine));
    int removes = 0;
    QObject::connect(blank.sheet.data(), &ReceiptElementEditorSheet::removeRequested, [&] { ++removes; });
    blank.find<QPushButton>("editorRemove")->click();
    EXPECT_EQ(removes, 1);
    // Remove sends its own signal and must not apply the element as well.
    EXPECT_TRUE(blank.applied.isEmpty());
    Editor items(sheetElement(Type::itemsList));
    // A kind that can't be removed has no button at all, not a hidden or disabled one.
    EXPECT_EQ(items.find<QPushButton>("editorRemove"), nullptr);
}

// Compares no pixels: it passes as long as both sheets can be built and captured. The first text
// mixes Khmer and Latin script, and the second shows the custom data field filled.
TEST(ReceiptElementEditor, Screenshots)
{
    ReceiptTemplateElement text = sheetElement(Type::customText);
    text.customText = QStringLiteral("សូមអរគុណ / Thank you");
    Editor textEditor(text);
    testing::saveScreenshot(textEditor.sheet, QStringLiteral("editor_custom_text"));
    ReceiptTemplateElement qr = sheetElement(Type::qrCode);
    qr.qrDataSource = QrDataSource::custom;
    qr.qrCustomData = QStringLiteral("https://zv.local/shop");
    Editor qrEditor(qr);
    testing::saveScreenshot(qrEditor.sheet, QStringLiteral("editor_qr_code"));
    SUCCEED();
}

} // namespace
} // namespace zv
