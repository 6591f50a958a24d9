/*
 * Drives the receipt template page through its real widgets. Each test creates a Designer, which
 * pushes the page on a navigator over a home page, and then finds buttons and rows by object name.
 * A click is followed by settling the event loop, so the row list, the undo buttons and the
 * preview can be checked straight away. Edits to the list are undo steps while the logo settings
 * are not, and the result leaves the page through the save callback, which the Designer records.
 */
#include "core/routing/navigator.h"
#include "feature/printing/presentation/pages/receipt_template_page.h"
#include "feature/printing/presentation/widgets/receipt_preview_view.h"
#include "feature/printing/presentation/widgets/receipt_template_element_list.h"
#include "shared/widgets/custom_app_bar.h"
#include "support/screenshot.h"
#include "support/wait.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace zv {
namespace {

using Type = ReceiptElementType;
using testing::waitUntil;

// Sets only type and order; the other fields keep their defaults.
ReceiptTemplateElement pageElement(Type type, int order)
{
    ReceiptTemplateElement e;
    e.type = type;
    e.order = order;
    return e;
}

PrinterProfileEntity profileWith(ReceiptTemplateEntity receiptTemplate)
{
    PrinterProfileEntity profile;
    profile.id = QStringLiteral("p1");
    profile.name = QStringLiteral("Front");
    profile.receiptTemplate = std::move(receiptTemplate);
    return profile;
}

// Polls until a visible top-level widget has both the type and the object name, because sheets and
// editors may appear only after some event handling. Returns null if that does not happen in time,
// so callers assert before using it. If several match, the last one listed wins.
template <class T> T *visibleTopLevel(const QString &name)
{
    T *found = nullptr;
    waitUntil([&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *t = qobject_cast<T *>(w); t && t->isVisible() && t->objectName() == name)
                found = t;
        }
        return found != nullptr;
    });
    return found;
}

// The page pushed on a navigator over a home page, as the profile detail page pushes it.
struct Designer {
    explicit Designer(ReceiptTemplateEntity start = ReceiptTemplateEntity::defaults(), QSize size = {1366, 768})
        : navigator(&host, [](const RouteSettings &) { return new QWidget; }, QStringLiteral("/"))
    {
        // The home page goes in first, so closing the designer has something to return to and the
        // depth falls to 1.
        navigator.push(QStringLiteral("/"));
        // The callback captures this Designer, so the object has to stay in place while the page
        // lives. Each call appends a copy, and the size of the list tells how often the page
        // saved.
        page = new ReceiptTemplatePage(profileWith(std::move(start)),
                                       [this](const ReceiptTemplateEntity &t) { saved.append(t); }, &navigator);
        navigator.pushPage(page, RouteSettings{QStringLiteral("/receipt-template"), {}});
        host.resize(size);
        host.show();
        settle();
    }
    // Dialogs are separate top-level windows. Rejecting the visible ones here, while host and
    // navigator still exist, also keeps them from being found by name in a later test.
    ~Designer()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<QDialog *>(w); dialog && dialog->isVisible())
                dialog->reject();
        }
    }
    // processEvents() does not deliver deferred deletions posted at this loop level, so they are
    // sent explicitly. Handling one event can post another, which is why this runs three rounds.
    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    template <class T> T *find(const char *name) const { return page->findChild<T *>(QString::fromLatin1(name)); }
    ReceiptTemplateElementList *list() const { return page->findChild<ReceiptTemplateElementList *>(); }
    QWidget *row(int i) const { return list()->row(i); }
    // Looks the child up afresh at each call, so tests don't hold on to a row widget that an edit
    // may have replaced. The result is null if the row has no such child, which the remove button
    // test relies on.
    template <class T> T *inRow(int i, const char *name) const
    {
        return row(i)->findChild<T *>(QString::fromLatin1(name));
    }
    QString rowTitle(int i) const { return inRow<QLabel>(i, "rowTitle")->text(); }
    QToolButton *undo() const { return find<QToolButton>("templateUndo"); }
    QToolButton *redo() const { return find<QToolButton>("templateRedo"); }
    // click() does nothing on a disabled button, so tests check isEnabled() separately where that
    // matters.
    void click(QAbstractButton *button)
    {
        button->click();
        settle();
    }

    // Must be declared before the navigator: members are built in this order and destroyed in
    // reverse, so the stack outlives the navigator that was given its address.
    QStackedWidget host;
    Navigator navigator;
    // Becomes null by itself when the page is deleted, for example after saving closes it.
    QPointer<ReceiptTemplatePage> page;
    QList<ReceiptTemplateEntity> saved;
};

TEST(ReceiptTemplatePage, TitlesTheProfileAndOpensWithNothingToUndo)
{
    Designer d;
    EXPECT_EQ(d.page->findChild<CustomAppBar *>()->title(), QStringLiteral("Edit Template \u2014 Front"));
    EXPECT_FALSE(d.undo()->isEnabled());
    EXPECT_FALSE(d.redo()->isEnabled());
    EXPECT_EQ(d.list()->rowCount(), 30);
}

// One change gives one step: undo is then available and redo is not. Undoing it swaps the two, and
// redoing hides the row again.
TEST(ReceiptTemplatePage, ShowHideIsAStepThatUndoAndRedoReplay)
{
    Designer d;
    ASSERT_TRUE(d.inRow<QCheckBox>(3, "rowVisible")->isChecked());
    d.click(d.inRow<QCheckBox>(3, "rowVisible"));
    EXPECT_FALSE(d.inRow<QCheckBox>(3, "rowVisible")->isChecked());
    EXPECT_TRUE(d.row(3)->property("hiddenElement").toBool());
    EXPECT_TRUE(d.undo()->isEnabled());
    EXPECT_FALSE(d.redo()->isEnabled());
    d.click(d.undo());
    EXPECT_TRUE(d.inRow<QCheckBox>(3, "rowVisible")->isChecked());
    EXPECT_FALSE(d.undo()->isEnabled());
    EXPECT_TRUE(d.redo()->isEnabled());
    d.click(d.redo());
    EXPECT_FALSE(d.inRow<QCheckBox>(3, "rowVisible")->isChecked());
}

// The logo switch and the height slider change the template and the preview but leave undo
// disabled.
TEST(ReceiptTemplatePage, LogoSwitchAndHeightAreNoStepsAndFeedThePreview)
{
    Designer d;
    auto *logoRow = d.find<QWidget>("templateLogoHeight");
    EXPECT_TRUE(logoRow->isHidden());
    d.click(d.find<QCheckBox>("templateShowLogo"));
    EXPECT_FALSE(logoRow->isHidden());
    auto *slider = d.find<QSlider>("templateLogoHeightSlider");
    // The slider position is not the height itself: position 8 reads as 50 mm, and the logo is
    // drawn 80 high in the preview.
    slider->setValue(8);
    EXPECT_EQ(d.find<QLabel>("templateLogoHeightValue")->text(), QStringLiteral("50 mm"));
    EXPECT_FALSE(d.undo()->isEnabled());
    const ReceiptPreviewLayout &preview = d.page->findChild<ReceiptPreviewView *>()->currentLayout();
    ASSERT_FALSE(preview.items.isEmpty());
    EXPECT_EQ(preview.items.constFirst().type, Type::logo);
    EXPECT_DOUBLE_EQ(preview.items.constFirst().rect.height(), 80);

    // A later undo leaves them as they are.
    d.click(d.inRow<QCheckBox>(5, "rowVisible"));
    // This reverts only the row hidden just before. The logo must keep its later values, so the
    // undo step may not bring back the whole older template.
    d.click(d.undo());
    EXPECT_TRUE(d.find<QCheckBox>("templateShowLogo")->isChecked());
    EXPECT_EQ(slider->value(), 8);
}

TEST(ReceiptTemplatePage, RequiredRowsHaveNoRemoveAndOthersRemoveAtOnce)
{
    Designer d;
    int required = 0;
    for (int i = 0; i < d.list()->rowCount(); ++i) {
        const bool removable = d.inRow<QToolButton>(i, "rowRemove") != nullptr;
        auto *subtitle = d.inRow<QLabel>(i, "rowSubtitle");
        const bool saysRequired = subtitle && subtitle->property("fullText").toString() == QStringLiteral("Required");
        // Comparing two booleans for inequality demands exactly one of them: a row either has a
        // remove button or says "Required". The row title in the message shows which row broke the
        // rule.
        EXPECT_NE(removable, saysRequired) << d.rowTitle(i).toStdString();
        required += saysRequired;
    }
    // Of the 30 default rows 9 are required, which leaves 21 with a remove button.
    EXPECT_EQ(required, 9);
    // Row 17 of the defaults is the tax line.
    ASSERT_EQ(d.rowTitle(17), QStringLiteral("Tax Line"));
    d.click(d.inRow<QToolButton>(17, "rowRemove"));
    EXPECT_EQ(d.list()->rowCount(), 29);
    EXPECT_NE(d.rowTitle(17), QStringLiteral("Tax Line"));
}

// Drags a row by its handle to a point given in coordinates of the widget that holds the rows. The
// point is mapped through global coordinates into the handle's own, because the handle receives
// the press, the move and the release.
void dragHandle(Designer &d, int from, QPoint targetInRows)
{
    QWidget *handle = d.inRow<QWidget>(from, "rowHandle");
    QWidget *rows = d.list()->widget();
    const QPoint start = handle->rect().center();
    const QPoint target = handle->mapFromGlobal(rows->mapToGlobal(targetInRows));
    QTest::mousePress(handle, Qt::LeftButton, {}, start);
    // The move event is built by hand so that it reports the left button as still held. The
    // changed button is NoButton, as a move neither presses nor releases one.
    QMouseEvent move(QEvent::MouseMove, QPointF(target), QPointF(handle->mapToGlobal(target)), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(handle, &move);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, target);
    d.settle();
}

TEST(ReceiptTemplatePage, DraggingARowMovesItAndADropOnItsOwnPlaceIsAStep)
{
    Designer d(ReceiptTemplateEntity{
        {pageElement(Type::divider, 0), pageElement(Type::footer, 1), pageElement(Type::barcode, 2)}, false, 20});
    // Dropping row 1 on its own centre leaves the order alone, yet undo becomes available.
    dragHandle(d, 1, d.row(1)->geometry().center());
    EXPECT_EQ(d.rowTitle(1), QStringLiteral("Footer Message"));
    EXPECT_TRUE(d.undo()->isEnabled());

    // The target lies just below the last row, so row 0 goes to the end: divider, footer, barcode
    // becomes footer, barcode, divider.
    dragHandle(d, 0, d.row(2)->geometry().bottomLeft() + QPoint(10, 2));
    EXPECT_EQ(d.rowTitle(0), QStringLiteral("Footer Message"));
    EXPECT_EQ(d.rowTitle(1), QStringLiteral("Barcode"));
    EXPECT_EQ(d.rowTitle(2), QStringLiteral("Divider Line"));
    // The preview follows the list.
    const ReceiptPreviewLayout &preview = d.page->findChild<ReceiptPreviewView *>()->currentLayout();
    EXPECT_EQ(preview.items.constLast().type, Type::divider);
}

// The elements are given out of sequence with orders 20, 5 and 10. The page lists them by order as
// store name, divider and footer, and saving renumbers them 0, 1, 2 to match the rows.
TEST(ReceiptTemplatePage, SaveRewritesOrdersCallsBackOnceAndCloses)
{
    Designer d(ReceiptTemplateEntity{
        {pageElement(Type::footer, 20), pageElement(Type::storeName, 5), pageElement(Type::divider, 10)}, true, 25});
    EXPECT_EQ(d.rowTitle(0), QStringLiteral("Store Name"));
    EXPECT_EQ(d.rowTitle(2), QStringLiteral("Footer Message"));
    d.click(d.find<QPushButton>("templateSave"));
    ASSERT_EQ(d.saved.size(), 1);
    const ReceiptTemplateEntity &saved = d.saved.constFirst();
    ASSERT_EQ(saved.elements.size(), 3);
    EXPECT_EQ(saved.elements[0].type, Type::storeName);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(saved.elements[i].order, i);
    EXPECT_TRUE(saved.showLogo);
    EXPECT_DOUBLE_EQ(saved.logoHeightMm, 25);
    // Only the home page is left, so saving has also closed the designer.
    EXPECT_EQ(d.navigator.depth(), 1);
}

// Returns the headings in the order findChildren() gives them, which the first check compares
// exactly.
QStringList categoryTitles(QWidget *sheet)
{
    QStringList out;
    for (QLabel *label : sheet->findChildren<QLabel *>(QStringLiteral("addCategory")))
        out << label->text();
    return out;
}

TEST(ReceiptTemplatePage, TheAddSheetOffersWhatIsMissingAndAppendsTheChoice)
{
    Designer d(ReceiptTemplateEntity{{pageElement(Type::phone, 0)}, false, 20});
    d.click(d.find<QPushButton>("templateAddElement"));
    QWidget *sheet = visibleTopLevel<QDialog>(QStringLiteral("receiptAddElementSheet"));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(categoryTitles(sheet), (QStringList{QStringLiteral("Layout"), QStringLiteral("Store Info"),
                                                  QStringLiteral("Transaction"), QStringLiteral("Extra"),
                                                  QStringLiteral("Custom")}));
    // Phone is already on the template and is not offered again, while address is missing and is.
    // The lookup by entry name returns null when the sheet has no such button.
    EXPECT_EQ(sheet->findChild<QPushButton *>(QStringLiteral("addEntry_phone")), nullptr);
    EXPECT_NE(sheet->findChild<QPushButton *>(QStringLiteral("addEntry_address")), nullptr);
    d.click(sheet->findChild<QPushButton *>(QStringLiteral("addEntry_divider")));
    ASSERT_EQ(d.list()->rowCount(), 2);
    EXPECT_EQ(d.rowTitle(1), QStringLiteral("Divider Line"));
    EXPECT_TRUE(d.undo()->isEnabled());
    // The editor does not open by itself.
    QCoreApplication::processEvents();
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible() && w->objectName() == QStringLiteral("receiptElementEditor"));

    // With these five elements in place the Store Info heading disappears. The store name is not
    // among them, so its absence alone does not keep the heading.
    Designer full(ReceiptTemplateEntity{{pageElement(Type::storeNameKhmer, 0), pageElement(Type::address, 1),
                                         pageElement(Type::addressKhmer, 2), pageElement(Type::phone, 3),
                                         pageElement(Type::taxId, 4)},
                                        false, 20});
    full.click(full.find<QPushButton>("templateAddElement"));
    QWidget *second = visibleTopLevel<QDialog>(QStringLiteral("receiptAddElementSheet"));
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(categoryTitles(second).contains(QStringLiteral("Store Info")));
}

TEST(ReceiptTemplatePage, TheEditorAppliesAsOneStepAndRemovesWhenAsked)
{
    Designer d(ReceiptTemplateEntity{{pageElement(Type::footer, 0), pageElement(Type::divider, 1)}, false, 20});
    d.click(d.inRow<QToolButton>(0, "rowEdit"));
    // A guarded pointer, since the editor may delete itself on closing. The wait below accepts
    // either a deleted or a hidden editor.
    QPointer<QDialog> editor = visibleTopLevel<QDialog>(QStringLiteral("receiptElementEditor"));
    ASSERT_NE(editor, nullptr);
    editor->findChild<QLineEdit *>(QStringLiteral("editorContent"))->setText(QStringLiteral("Come again"));
    d.click(editor->findChild<QPushButton *>(QStringLiteral("editorApply")));
    ASSERT_TRUE(waitUntil([&] { return editor.isNull() || !editor->isVisible(); }));
    EXPECT_EQ(d.inRow<QLabel>(0, "rowSubtitle")->property("fullText").toString(), QStringLiteral("Come again"));
    EXPECT_TRUE(d.undo()->isEnabled());

    d.click(d.inRow<QToolButton>(1, "rowEdit"));
    QWidget *dividerEditor = visibleTopLevel<QDialog>(QStringLiteral("receiptElementEditor"));
    ASSERT_NE(dividerEditor, nullptr);
    d.click(dividerEditor->findChild<QPushButton *>(QStringLiteral("editorRemove")));
    EXPECT_EQ(d.list()->rowCount(), 1);
    // Two steps exist by now, the new text and the removal. One undo brings back only the removed
    // divider, so the count returns to 2.
    d.click(d.undo());
    EXPECT_EQ(d.list()->rowCount(), 2);
}

TEST(ReceiptTemplatePage, ThePreviewsRielTotalIsTheSampleAtTheStoresRateRoundedToItsStep)
{
    Designer d;
    // Reads the current layout at each call, so the same lambda serves before and after the rate
    // change. It returns an empty string if the preview has no riel line.
    auto rielLine = [&] {
        for (const ReceiptPreviewItem &item : d.page->findChild<ReceiptPreviewView *>()->currentLayout().items) {
            if (item.type == Type::khrTotalLine)
                return item.text;
        }
        return QString();
    };
    // $3.85 at the default 4,100 riel a dollar, to the nearest 100 riel.
    EXPECT_EQ(rielLine(), QStringLiteral("Total Riels:    \u17DB15,800"));
    // The second argument is the rounding step. 3.85 × 4150 is 15977.5, and the nearest multiple
    // of 500 is 16000; with the defaults 3.85 × 4100 is 15785, which gives 15800.
    d.page->setRielRate(4150, 500);
    d.settle();
    EXPECT_EQ(rielLine(), QStringLiteral("Total Riels:    \u17DB16,000"));
}

TEST(ReceiptTemplatePage, WideShowsBothPanelsAndNarrowTogglesThem)
{
    Designer d;
    auto *listPanel = d.find<QWidget>("templateListPanel");
    auto *previewPanel = d.find<QWidget>("templatePreviewPanel");
    auto *toggle = d.find<QToolButton>("templatePreviewToggle");
    EXPECT_TRUE(listPanel->isVisible());
    EXPECT_TRUE(previewPanel->isVisible());
    EXPECT_FALSE(toggle->isVisible());
    // The list gets about three fifths of the width. The tolerance leaves room for spacing and
    // whole pixels.
    EXPECT_NEAR(double(listPanel->width()) / previewPanel->width(), 1.5, 0.1);
    testing::saveScreenshot(&d.host, QStringLiteral("designer_wide_1366x768"));

    d.host.resize(600, 800);
    d.settle();
    EXPECT_TRUE(listPanel->isVisible());
    EXPECT_FALSE(previewPanel->isVisible());
    ASSERT_TRUE(toggle->isVisible());
    // The tooltip names what a click will show, not what is showing now, so it changes with each
    // toggle.
    EXPECT_EQ(toggle->toolTip(), QStringLiteral("Preview"));
    testing::saveScreenshot(&d.host, QStringLiteral("designer_narrow_list_600x800"));
    d.click(toggle);
    EXPECT_FALSE(listPanel->isVisible());
    EXPECT_TRUE(previewPanel->isVisible());
    EXPECT_EQ(toggle->toolTip(), QStringLiteral("Show Elements"));
    testing::saveScreenshot(&d.host, QStringLiteral("designer_narrow_preview_600x800"));
}

} // namespace
} // namespace zv
