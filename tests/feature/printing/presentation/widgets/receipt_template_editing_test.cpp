/*
 * Checks how an editing session over a receipt template behaves: a test opens
 * ReceiptTemplateEditing on a template, applies steps and compares the resulting order of kinds.
 * The element list is kept as a history of snapshots, so many tests look at what undo, redo and
 * the snapshot count make of a step. The logo settings stay outside that history, and
 * currentTemplate() joins both into an entity again. The last two tests cover free functions: one
 * groups the kinds that can still be added, the other gives an element's subtitle.
 */
#include "feature/printing/presentation/widgets/receipt_template_editing.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

using Type = ReceiptElementType;

ReceiptTemplateElement editingElement(Type type, int order, bool visible = true)
{
    ReceiptTemplateElement e;
    e.type = type;
    e.order = order;
    e.visible = visible;
    return e;
}

// Reduces the session to its kinds in list order, so a comparison catches a wrong position or a
// missing element but not a changed value inside one.
QList<Type> kinds(const ReceiptTemplateEditing &editing)
{
    QList<Type> out;
    for (const SharedReceiptElement &e : editing.elements())
        out.append(e->type);
    return out;
}

ReceiptTemplateEntity editingTemplateOf(QList<ReceiptTemplateElement> elements)
{
    ReceiptTemplateEntity t;
    t.elements = std::move(elements);
    return t;
}

TEST(ReceiptTemplateEditing, OpensWithUndoAndRedoOffAndOneStepUndoesAndRedoes)
{
    ReceiptTemplateEditing editing(ReceiptTemplateEntity::defaults());
    EXPECT_FALSE(editing.canUndo());
    EXPECT_FALSE(editing.canRedo());
    const QList<Type> opening = kinds(editing);

    ASSERT_TRUE(editing.add(Type::qrCode));
    EXPECT_TRUE(editing.canUndo());
    EXPECT_FALSE(editing.canRedo());
    ASSERT_TRUE(editing.undo());
    // The whole list is compared with the opening one, because an undo that merely dropped the
    // last row would also pass a check on its size.
    EXPECT_EQ(kinds(editing), opening);
    EXPECT_TRUE(editing.canRedo());
    ASSERT_TRUE(editing.redo());
    EXPECT_EQ(kinds(editing).constLast(), Type::qrCode);
}

TEST(ReceiptTemplateEditing, AfterTwoStepsOneUndoShowsTheFirstStep)
{
    ReceiptTemplateEditing editing(editingTemplateOf({}));
    editing.add(Type::divider);
    editing.add(Type::blankLine);
    editing.undo();
    EXPECT_EQ(kinds(editing), (QList<Type>{Type::divider}));
}

// The opening list plus 60 steps makes 61 states, more than the history holds. 49 undos from the
// newest state mean 50 kept states, the lists of 60 down to 11 dividers, so the opening list
// itself is out of reach.
TEST(ReceiptTemplateEditing, SixtyStepsKeepFortyNineUndos)
{
    ReceiptTemplateEditing editing(editingTemplateOf({}));
    for (int i = 0; i < 60; ++i)
        editing.add(Type::divider);
    EXPECT_EQ(editing.snapshotCount(), ReceiptTemplateEditing::historyLimit);
    int undos = 0;
    while (editing.undo())
        ++undos;
    EXPECT_EQ(undos, 49);
    EXPECT_FALSE(editing.canUndo());
    // The oldest kept state is the list after step 11.
    EXPECT_EQ(editing.count(), 11);
}

TEST(ReceiptTemplateEditing, ANewStepAfterUndoClearsRedo)
{
    ReceiptTemplateEditing editing(editingTemplateOf({}));
    editing.add(Type::divider);
    editing.add(Type::blankLine);
    editing.undo();
    editing.undo();
    // Both steps are undone here, so this add starts from the opening list and replaces two redo
    // states at once. The undo below therefore lands on the empty list and not on a divider.
    editing.add(Type::footer);
    EXPECT_FALSE(editing.canRedo());
    EXPECT_EQ(kinds(editing), (QList<Type>{Type::footer}));
    editing.undo();
    EXPECT_TRUE(editing.elements().isEmpty());
}

TEST(ReceiptTemplateEditing, LogoSwitchAndHeightAreNoStepsAndUndoLeavesThem)
{
    ReceiptTemplateEditing editing(ReceiptTemplateEntity::defaults());
    editing.add(Type::divider);
    editing.setShowLogo(true);
    editing.setLogoHeightMm(35);
    // The two snapshots are the opening list and the one after the divider; the two logo calls
    // added none.
    EXPECT_EQ(editing.snapshotCount(), 2);
    editing.undo();
    EXPECT_TRUE(editing.showLogo());
    EXPECT_DOUBLE_EQ(editing.logoHeightMm(), 35);
}

// Compares addresses, not values: a step copies the list of shared pointers and replaces just the
// element it changes. Toggling row 3 in place would change the older snapshot too, and undo would
// have nothing to go back to.
TEST(ReceiptTemplateEditing, SnapshotsShareUnchangedElementValues)
{
    ReceiptTemplateEditing editing(ReceiptTemplateEntity::defaults());
    editing.toggleVisibility(3);
    const ReceiptElementList &before = editing.snapshot(0);
    const ReceiptElementList &after = editing.snapshot(1);
    EXPECT_EQ(before.at(0).get(), after.at(0).get());
    EXPECT_NE(before.at(3).get(), after.at(3).get());
    EXPECT_NE(before.at(3)->visible, after.at(3)->visible);
}

// The target is a gap counted while the dragged row is still in the list. Moving down, the rows
// after it slip up by one, so 0 -> 2 inserts at index 1 and gives footer, divider, barcode. Moving
// up needs no such shift. For row 1, gaps 1 and 2 lie on either side of it, so both leave the list
// as it was.
TEST(ReceiptTemplateEditing, ReorderUsesTheDropPositionCountedWithTheRowInPlace)
{
    struct Case {
        int from, to;
        QList<Type> expected;
    };
    const QList<Type> abc{Type::divider, Type::footer, Type::barcode};
    const Case cases[] = {
        {0, 2, {Type::footer, Type::divider, Type::barcode}},
        {0, 3, {Type::footer, Type::barcode, Type::divider}},
        {2, 0, {Type::barcode, Type::divider, Type::footer}},
        {1, 1, abc},
        {1, 2, abc},
    };
    for (const Case &c : cases) {
        ReceiptTemplateEditing editing(
            editingTemplateOf({editingElement(abc[0], 0), editingElement(abc[1], 1), editingElement(abc[2], 2)}));
        ASSERT_TRUE(editing.reorder(c.from, c.to));
        EXPECT_EQ(kinds(editing), c.expected) << c.from << " -> " << c.to;
        // A drop on its own place is still a step.
        EXPECT_TRUE(editing.canUndo());
    }
}

TEST(ReceiptTemplateEditing, RequiredKindsAreNeverRemovedNorRecorded)
{
    ReceiptTemplateEditing editing(
        editingTemplateOf({editingElement(Type::storeName, 0), editingElement(Type::taxLine, 1)}));
    // A refused removal reports false and adds no snapshot, otherwise the user would get an undo
    // that changes nothing.
    EXPECT_FALSE(editing.remove(0));
    EXPECT_FALSE(editing.canUndo());
    EXPECT_TRUE(editing.remove(1));
    EXPECT_EQ(kinds(editing), (QList<Type>{Type::storeName}));
}

// Incoming orders may have gaps and come unsorted: 20, 5, 10 open as 5, 10, 20 and are saved as 0,
// 1, 2. The logo fields must survive the round trip although they are not part of the element
// list.
TEST(ReceiptTemplateEditing, OpensSortedByOrderAndSavesOrdersFromZero)
{
    ReceiptTemplateEntity start = editingTemplateOf(
        {editingElement(Type::footer, 20), editingElement(Type::storeName, 5), editingElement(Type::divider, 10)});
    start.showLogo = true;
    start.logoHeightMm = 30;
    ReceiptTemplateEditing editing(start);
    EXPECT_EQ(kinds(editing), (QList<Type>{Type::storeName, Type::divider, Type::footer}));
    const ReceiptTemplateEntity saved = editing.currentTemplate();
    ASSERT_EQ(saved.elements.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(saved.elements[i].order, i);
    EXPECT_EQ(saved.elements[0].type, Type::storeName);
    EXPECT_TRUE(saved.showLogo);
    EXPECT_DOUBLE_EQ(saved.logoHeightMm, 30);
}

TEST(ReceiptTemplateEditing, ANewElementHasEveryDefaultAndTheCountBeforeAsOrder)
{
    ReceiptTemplateEditing editing(ReceiptTemplateEntity::defaults());
    editing.add(Type::customText);
    ReceiptTemplateElement expected;
    expected.type = Type::customText;
    // The default template has 30 elements at indexes 0 to 29, so the added one sits at index 30
    // and takes 30 as its order.
    expected.order = 30;
    EXPECT_EQ(editing.at(30), expected);
    EXPECT_EQ(editing.at(30).alignment, TextAlignLabel::left);
}

TEST(ReceiptAddCategories, LeaveOutPresentKindsAndDropEmptyGroups)
{
    const QList<ReceiptAddCategory> all = receiptAddCategories({});
    QStringList titles;
    for (const ReceiptAddCategory &c : all)
        titles << c.title;
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Layout"), QStringLiteral("Store Info"), QStringLiteral("Transaction"),
                                   QStringLiteral("Extra"), QStringLiteral("Custom")}));
    EXPECT_EQ(all[1].kinds,
              (QList<Type>{Type::storeNameKhmer, Type::addressKhmer, Type::address, Type::phone, Type::taxId}));

    // Leaving out one present kind shrinks its group from five to four, and the group keeps its
    // place at index 1.
    const QList<ReceiptAddCategory> withPhone = receiptAddCategories({Type::phone});
    EXPECT_FALSE(withPhone[1].kinds.contains(Type::phone));
    EXPECT_EQ(withPhone[1].kinds.size(), 4);

    // Every Store Info kind is present here, so that group has nothing left and goes away with its
    // title. The repeatable kinds are passed as present too, to show that this does not hide them.
    const QSet<Type> storeInfo{Type::storeNameKhmer, Type::addressKhmer, Type::address, Type::phone, Type::taxId};
    const QSet<Type> repeatable{Type::divider, Type::blankLine, Type::customText, Type::customImage};
    const QList<ReceiptAddCategory> full = receiptAddCategories(storeInfo + repeatable);
    titles.clear();
    for (const ReceiptAddCategory &c : full)
        titles << c.title;
    EXPECT_FALSE(titles.contains(QStringLiteral("Store Info")));
    // Layout and Custom are always offered in full.
    EXPECT_EQ(full.constFirst().kinds, (QList<Type>{Type::divider, Type::blankLine}));
    EXPECT_EQ(full.constLast().kinds, (QList<Type>{Type::customText, Type::customImage}));

    // The sheet never offers the fixed kinds, nor a removed logo or tax line.
    for (const ReceiptAddCategory &c : all) {
        // Looks in the groups built for an empty template, so a kind missing there is left out by
        // design and not because it is already present.
        for (Type never : {Type::logo, Type::storeName, Type::itemsList, Type::subtotal, Type::discountLine,
                           Type::taxLine, Type::totalLine, Type::receiptNumber, Type::transactionDate,
                           Type::transactionId, Type::cashierName})
            EXPECT_FALSE(c.kinds.contains(never)) << c.title.toStdString();
    }
}

// The order of choice is traced with values that compete: the store name has a value yet shows
// "Required", and the footer has both texts at the end, where inputValue wins over customText. A
// divider with neither gives an empty subtitle.
TEST(ReceiptElementSubtitle, RequiredElseValueElseCustomText)
{
    ReceiptTemplateElement name = editingElement(Type::storeName, 0);
    name.inputValue = QStringLiteral("Shop");
    EXPECT_EQ(receiptElementSubtitle(name), QStringLiteral("Required"));
    ReceiptTemplateElement footer = editingElement(Type::footer, 0);
    footer.inputValue = QString();
    footer.customText = QStringLiteral("fallback");
    EXPECT_EQ(receiptElementSubtitle(footer), QStringLiteral("fallback"));
    footer.inputValue = QStringLiteral("Thanks");
    EXPECT_EQ(receiptElementSubtitle(footer), QStringLiteral("Thanks"));
    EXPECT_TRUE(receiptElementSubtitle(editingElement(Type::divider, 0)).isEmpty());
}

} // namespace
} // namespace zv
