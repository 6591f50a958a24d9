/*
 * Fixes the receipt template's default rows, its JSON form, and the step that adds mandatory
 * header rows to a template lacking them. That step, withMandatoryMetaHeaders, works on a copy: it
 * returns a complete template unchanged, and otherwise sorts by order, inserts what is missing
 * before the items list and renumbers from 0. Small templates are put together with entityElement,
 * and typesOf reduces a result to its row sequence for comparison. The JSON tests separate unknown
 * names, which fall back, from values of the wrong kind, which throw.
 */
#include "feature/printing/domain/entities/receipt_template_entity.h"

#include "feature/printing/esc_pos_test_support.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace zv {
namespace {

using Type = ReceiptElementType;

QJsonObject templateJson(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// Fields that are not given keep their defaults, so a whole element can be compared with one built
// here.
ReceiptTemplateElement entityElement(Type type, int order, bool visible = true)
{
    ReceiptTemplateElement e;
    e.type = type;
    e.order = order;
    e.visible = visible;
    return e;
}

// Follows the position in the list and ignores the order field, so tests check the numbering
// separately.
QList<Type> typesOf(const ReceiptTemplateEntity &t)
{
    QList<Type> out;
    for (const auto &e : t.elements)
        out << e.type;
    return out;
}

TEST(ReceiptTemplateDefaults, HoldsTheThirtyRowsInOrder)
{
    struct Row {
        Type type;
        bool visible;
        std::optional<QString> input;
        TextAlignLabel align;
        bool bold;
        bool doubleHeight;
    };
    const auto none = std::optional<QString>();
    // Set but empty, which is not equal to unset: rows such as the address carry an input value to
    // be filled in, while rows such as the divider have none.
    const auto empty = std::optional<QString>(QString());
    const auto L = TextAlignLabel::left;
    const auto C = TextAlignLabel::center;
    // The position in this table is also the expected order value. Dividers and blank lines occur
    // several times, so a type does not identify a row.
    const Row rows[] = {
        {Type::logo, false, none, C, false, false},
        {Type::storeName, true, QStringLiteral("ZV Inventory"), C, true, true},
        {Type::storeNameKhmer, false, empty, C, true, false},
        {Type::address, true, empty, C, false, false},
        {Type::addressKhmer, false, empty, C, false, false},
        {Type::phone, true, empty, C, false, false},
        {Type::taxId, true, empty, C, false, false},
        {Type::divider, true, none, L, false, false},
        {Type::receiptNumber, true, none, L, false, false},
        {Type::transactionDate, true, none, L, false, false},
        {Type::transactionId, false, none, L, false, false},
        {Type::cashierName, true, none, L, false, false},
        {Type::divider, true, none, L, false, false},
        {Type::itemsList, true, none, L, false, false},
        {Type::divider, true, none, L, false, false},
        {Type::subtotal, true, none, L, false, false},
        {Type::discountLine, true, none, L, false, false},
        {Type::taxLine, true, none, L, false, false},
        {Type::totalLine, true, none, L, true, true},
        {Type::khrTotalLine, true, none, L, true, false},
        {Type::divider, true, none, L, false, false},
        {Type::paymentMethodLine, true, none, L, false, false},
        {Type::cashReceivedLine, true, none, L, false, false},
        {Type::changeLine, true, none, L, false, false},
        {Type::loyaltyInfo, true, none, L, false, false},
        {Type::divider, true, none, L, false, false},
        {Type::barcode, true, none, C, false, false},
        {Type::blankLine, true, none, L, false, false},
        {Type::footer, true, QStringLiteral("Thank you for your purchase!"), C, false, false},
        {Type::blankLine, true, none, L, false, false},
    };
    const ReceiptTemplateEntity t = ReceiptTemplateEntity::defaults();
    EXPECT_FALSE(t.showLogo);
    EXPECT_EQ(t.logoHeightMm, 20.0);
    // Stops the test on a wrong count, because the loop below indexes both lists up to 29.
    ASSERT_EQ(t.elements.size(), 30);
    for (int i = 0; i < 30; ++i) {
        const ReceiptTemplateElement &e = t.elements.at(i);
        const Row &row = rows[i];
        // Adds the row index to any failure message, without which the repeated types could not be
        // told apart.
        SCOPED_TRACE(i);
        EXPECT_EQ(e.order, i);
        EXPECT_EQ(e.type, row.type);
        EXPECT_EQ(e.visible, row.visible);
        EXPECT_EQ(e.inputValue, row.input);
        EXPECT_EQ(e.alignment, row.align);
        EXPECT_EQ(e.bold, row.bold);
        EXPECT_EQ(e.doubleHeight, row.doubleHeight);
        // These fields are the same in all thirty rows, so they are checked here instead of taking
        // up columns in the table.
        EXPECT_EQ(e.lineStyle, LineStyle::solid);
        EXPECT_EQ(e.qrDataSource, QrDataSource::transactionId);
        EXPECT_EQ(e.qrSizeMm, 25.0);
        EXPECT_FALSE(e.customText || e.imagePath || e.fontSize || e.imageWidthMm);
    }
}

TEST(ReceiptTemplateMetaHeaders, ACompleteTemplateComesBackUnchanged)
{
    const ReceiptTemplateEntity t = ReceiptTemplateEntity::defaults();
    // The default template hides its transaction id, so a hidden header still counts as present.
    EXPECT_EQ(t.withMandatoryMetaHeaders(), t);

    // All four present but unsorted: still untouched, no renumbering.
    ReceiptTemplateEntity unsorted;
    // Two elements share order 2 and the list is out of sequence, which would show at once if the
    // complete case were sorted or renumbered.
    unsorted.elements = {entityElement(Type::cashierName, 9), entityElement(Type::receiptNumber, 2),
                         entityElement(Type::transactionId, 2, false), entityElement(Type::transactionDate, 0)};
    EXPECT_EQ(unsorted.withMandatoryMetaHeaders(), unsorted);
}

TEST(ReceiptTemplateMetaHeaders, MissingHeadersAndADividerGoJustBeforeTheItems)
{
    ReceiptTemplateEntity t;
    t.showLogo = true;
    t.logoHeightMm = 12.5;
    // Sorted by order this is store name, divider, items, total. Four headers and one divider then
    // go in before the items, giving nine rows numbered 0 to 8. The divider already there stays
    // after the store name and does not stand in for the new one.
    t.elements = {entityElement(Type::totalLine, 3), entityElement(Type::storeName, 0), entityElement(Type::itemsList, 2),
                  entityElement(Type::divider, 1)};
    const ReceiptTemplateEntity done = t.withMandatoryMetaHeaders();
    EXPECT_EQ(typesOf(done), (QList<Type>{Type::storeName, Type::divider, Type::receiptNumber, Type::transactionDate,
                                          Type::transactionId, Type::cashierName, Type::divider, Type::itemsList,
                                          Type::totalLine}));
    for (int i = 0; i < done.elements.size(); ++i)
        EXPECT_EQ(done.elements.at(i).order, i);
    EXPECT_TRUE(done.elements.at(2).visible);
    EXPECT_TRUE(done.elements.at(3).visible);
    // The added transaction id starts hidden, as it does in the default template, while the other
    // three added headers are visible.
    EXPECT_FALSE(done.elements.at(4).visible);
    EXPECT_TRUE(done.elements.at(5).visible);
    // Comparing the whole element shows that the inserted divider has default values apart from
    // its type and its new order.
    EXPECT_EQ(done.elements.at(6), entityElement(Type::divider, 6));
    // The settings outside the element list must survive the rebuild as well.
    EXPECT_TRUE(done.showLogo);
    EXPECT_EQ(done.logoHeightMm, 12.5);
}

TEST(ReceiptTemplateMetaHeaders, OnlyTheMissingHeaderIsAddedAndHiddenOnesStayPut)
{
    ReceiptTemplateEntity t;
    // Only the cashier name is missing, since the hidden date counts as present. The list holds
    // two items rows, and the insertion has to happen once, before the first of them.
    t.elements = {entityElement(Type::receiptNumber, 0), entityElement(Type::transactionDate, 1, false),
                  entityElement(Type::transactionId, 2), entityElement(Type::itemsList, 3),
                  entityElement(Type::itemsList, 4)};
    const ReceiptTemplateEntity done = t.withMandatoryMetaHeaders();
    // A divider is added along with even a single missing header.
    EXPECT_EQ(typesOf(done), (QList<Type>{Type::receiptNumber, Type::transactionDate, Type::transactionId,
                                          Type::cashierName, Type::divider, Type::itemsList, Type::itemsList}));
    EXPECT_FALSE(done.elements.at(1).visible);
    EXPECT_TRUE(done.elements.at(3).visible);
}

TEST(ReceiptTemplateMetaHeaders, WithoutItemsListTheElementsAreOnlySortedAndRenumbered)
{
    ReceiptTemplateEntity t;
    // The divider and the blank line share order 3, so the sort must be stable to keep them in
    // list order. Orders 1, 3, 3, 5 become 0, 1, 2, 3. All four headers are missing too, but
    // without an items row there is no place to insert them and none are added.
    t.elements = {entityElement(Type::footer, 5), entityElement(Type::storeName, 1), entityElement(Type::divider, 3),
                  entityElement(Type::blankLine, 3)};
    const ReceiptTemplateEntity done = t.withMandatoryMetaHeaders();
    EXPECT_EQ(typesOf(done), (QList<Type>{Type::storeName, Type::divider, Type::blankLine, Type::footer}));
    for (int i = 0; i < done.elements.size(); ++i)
        EXPECT_EQ(done.elements.at(i).order, i);
}

TEST(ReceiptTemplateElementJson, UnknownNamesFallBack)
{
    // An unknown name, a wrong case, a number and a missing key all end as customText; the type
    // never makes the read fail.
    for (const char *json : {R"({"type":"sparkles"})", R"({"type":"StoreName"})", R"({"type":7})", R"({})"}) {
        EXPECT_EQ(ReceiptTemplateElement::fromJson(templateJson(json)).type, Type::customText) << json;
    }
    // A known type is kept while the other three names fall back independently.
    const auto e = ReceiptTemplateElement::fromJson(
        templateJson(R"({"type":"divider","alignment":"middle","lineStyle":"wavy","qrDataSource":"x"})"));
    EXPECT_EQ(e.type, Type::divider);
    EXPECT_EQ(e.alignment, TextAlignLabel::left);
    EXPECT_EQ(e.lineStyle, LineStyle::solid);
    EXPECT_EQ(e.qrDataSource, QrDataSource::transactionId);
}

TEST(ReceiptTemplateElementJson, AValueOfTheWrongKindFailsTheRead)
{
    // The tolerance for names does not extend to plain values: a quoted number, a fractional order
    // or a flag given as text throws.
    for (const char *json : {R"({"order":"1"})", R"({"order":1.5})", R"({"inputValue":5})", R"({"visible":"yes"})",
                             R"({"qrSizeMm":"25"})", R"({"fontSize":true})"}) {
        EXPECT_THROW(ReceiptTemplateElement::fromJson(templateJson(json)), json::JsonReadError) << json;
    }
}

TEST(ReceiptTemplateElementJson, DecimalsReadIntegersAndWriteAFraction)
{
    EXPECT_EQ(ReceiptTemplateElement::fromJson(templateJson(R"({"type":"qrCode"})")).qrSizeMm, 25.0);
    // Whole numbers are accepted for decimal fields and held as doubles.
    const auto e = ReceiptTemplateElement::fromJson(templateJson(R"({"type":"qrCode","qrSizeMm":30,"fontSize":14})"));
    EXPECT_EQ(e.qrSizeMm, 30.0);
    EXPECT_EQ(e.fontSize, 14.0);
    // Checked on the text because the difference between 30 and 30.0 is lost once the value is
    // parsed again.
    const QByteArray text = e.toJson().toJsonText();
    EXPECT_TRUE(text.contains(R"("qrSizeMm":30.0)")) << text.constData();
    EXPECT_TRUE(text.contains(R"("fontSize":14.0)")) << text.constData();
}

TEST(ReceiptTemplateElementJson, WritesItsKeysInOrderAndOptionalOnesOnlyWhenSet)
{
    const ReceiptTemplateElement plain = entityElement(Type::divider, 2);
    // An element with no optional value set writes these nine keys.
    EXPECT_EQ(plain.toJson().keys(),
              (QStringList{QStringLiteral("type"), QStringLiteral("visible"), QStringLiteral("alignment"),
                           QStringLiteral("bold"), QStringLiteral("doubleHeight"), QStringLiteral("order"),
                           QStringLiteral("lineStyle"), QStringLiteral("qrDataSource"), QStringLiteral("qrSizeMm")}));

    ReceiptTemplateElement full = entityElement(Type::customImage, 4);
    // Being set decides whether a key is written, not having content, so this empty text must
    // still appear as inputValue below.
    full.inputValue = QString();
    full.customText = QStringLiteral("c");
    full.imagePath = QStringLiteral("/tmp/a.png");
    full.fontSize = 12;
    full.fontFamily = QStringLiteral("Serif");
    full.fontColor = QStringLiteral("#444444");
    full.letterSpacing = 0.5;
    full.lineSpacing = 1;
    full.qrCustomData = QStringLiteral("q");
    full.imageWidthMm = 40;
    full.imageHeightMm = 20;
    // Eleven optional values join the nine fixed keys for 20 in all. They are placed between the
    // fixed ones rather than appended, so the order cannot be built by writing the fixed keys
    // first.
    EXPECT_EQ(full.toJson().keys(),
              (QStringList{QStringLiteral("type"), QStringLiteral("visible"), QStringLiteral("inputValue"),
                           QStringLiteral("customText"), QStringLiteral("imagePath"), QStringLiteral("alignment"),
                           QStringLiteral("bold"), QStringLiteral("doubleHeight"), QStringLiteral("order"),
                           QStringLiteral("fontSize"), QStringLiteral("fontFamily"), QStringLiteral("fontColor"),
                           QStringLiteral("letterSpacing"), QStringLiteral("lineSpacing"), QStringLiteral("lineStyle"),
                           QStringLiteral("qrDataSource"), QStringLiteral("qrSizeMm"), QStringLiteral("qrCustomData"),
                           QStringLiteral("imageWidthMm"), QStringLiteral("imageHeightMm")}));
    EXPECT_EQ(ReceiptTemplateElement::fromJson(QJsonDocument::fromJson(full.toJson().toJsonText()).object()), full);
}

TEST(ReceiptTemplateJson, ReadsAbsentElementsAsAnEmptyTemplateAndRejectsBadLists)
{
    // A missing list gives no rows at all, not the thirty default ones; a caller wanting those
    // must ask for defaults().
    const ReceiptTemplateEntity empty = ReceiptTemplateEntity::fromJson(QJsonObject());
    EXPECT_TRUE(empty.elements.isEmpty());
    EXPECT_FALSE(empty.showLogo);
    EXPECT_EQ(empty.logoHeightMm, 20.0);

    // A bad element fails the whole template instead of being skipped, whether it is not an object
    // or holds a mistyped field.
    for (const char *json : {R"({"elements":{}})", R"({"elements":[1]})", R"({"elements":[{"order":"x"}]})",
                             R"({"showLogo":1})"}) {
        EXPECT_THROW(ReceiptTemplateEntity::fromJson(templateJson(json)), json::JsonReadError) << json;
    }

    const ReceiptTemplateEntity defaults = ReceiptTemplateEntity::defaults();
    const QByteArray text = defaults.toJson().toJsonText();
    // The logo row has no input value, so alignment follows visible directly.
    EXPECT_TRUE(text.startsWith(R"({"elements":[{"type":"logo","visible":false,"alignment":"center",)"))
        << text.left(80).constData();
    EXPECT_TRUE(text.endsWith(R"(],"showLogo":false,"logoHeightMm":20.0})")) << text.right(60).constData();
    EXPECT_EQ(ReceiptTemplateEntity::fromJson(QJsonDocument::fromJson(text).object()), defaults);
}

TEST(ReceiptTemplateElement, OnlyTheRequiredKindsCannotBeDeleted)
{
    // The loop below compares every type with this list, so a newly added type is expected to be
    // deletable until it is named here.
    const QList<Type> required{Type::storeName,     Type::itemsList,       Type::discountLine,
                               Type::subtotal,      Type::totalLine,       Type::receiptNumber,
                               Type::transactionDate, Type::transactionId, Type::cashierName};
    for (std::size_t i = 0; i < enumCount<Type>(); ++i) {
        const auto type = Type(i);
        EXPECT_EQ(entityElement(type, 0).isDeletable(), !required.contains(type)) << enumName(type).toStdString();
    }
    EXPECT_EQ(receiptElementLabel(Type::khrTotalLine), QStringLiteral("Total Riels (KHR)"));
}

TEST(ReceiptTemplateElement, CopyClearsOnlyWhatIsGivenAsNone)
{
    ReceiptTemplateElement e = entityElement(Type::logo, 0);
    e.imagePath = QStringLiteral("/tmp/logo.png");
    e.fontSize = 20;
    // The image path is optional, so std::nullopt clears it, while the font size was left out and
    // stays.
    const ReceiptTemplateElement cleared = e.copyWith({.imagePath = std::nullopt});
    EXPECT_FALSE(cleared.imagePath);
    EXPECT_EQ(cleared.fontSize, 20.0);

    const ReceiptTemplateElement moved = e.copyWith({.order = 4});
    // Comparing against a copy with only the order changed shows that copyWith touches nothing
    // else.
    ReceiptTemplateElement expected = e;
    expected.order = 4;
    EXPECT_EQ(moved, expected);
    // Visibility always has a value, so std::nullopt means keep it here instead of clearing it.
    EXPECT_EQ(e.copyWith({.visible = std::nullopt}), e);
}

} // namespace
} // namespace zv
