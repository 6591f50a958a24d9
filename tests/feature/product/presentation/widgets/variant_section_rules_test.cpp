/*
 * Checks the rules behind the section's bulk actions as plain functions: which combinations are
 * still missing, which SKUs a typed text yields, and how a created variant is built from the
 * service's answer. The last one falls back on the attributes and stock asked for when the answer
 * has none, so the two inputs differ on purpose to show which side won.
 */
#include "feature/product/presentation/widgets/variant_section_rules.h"

#include <gtest/gtest.h>

#include <QJsonObject>

namespace zv {
namespace {

OrderedVariantMap variantRulesAttrs(const QString &size, const QString &color)
{
    OrderedVariantMap attrs;
    attrs.insert(QStringLiteral("Size"), size);
    attrs.insert(QStringLiteral("Color"), color);
    return attrs;
}

TEST(VariantSectionRules, GeneratesOnlyCombinationsNoVariantHolds)
{
    VariantEditModel held;
    held.attributes = variantRulesAttrs(QStringLiteral(" M "), QStringLiteral("Red")); // typed with spaces
    // The second variant has no attributes, so it rules out no combination.
    const QList<OrderedVariantMap> fresh = variantFreshCombinations(
        {{QStringLiteral("Size"), {QStringLiteral("S"), QStringLiteral("M")}},
         {QStringLiteral("Color"), {QStringLiteral("Red"), QStringLiteral("Blue")}}},
        {held, VariantEditModel{}});
    QStringList names;
    for (const OrderedVariantMap &combo : fresh)
        names.append(combo.value(QStringLiteral("Size")).toString() + u'/' + combo.value(QStringLiteral("Color")).toString());
    EXPECT_EQ(names, QStringList({QStringLiteral("S/Red"), QStringLiteral("S/Blue"), QStringLiteral("M/Blue")}));
}

TEST(VariantSectionRules, NumbersBulkSkusOnlyForSeveral)
{
    // Text is trimmed and put in capitals. One variant takes it bare, several get -1, -2 and so
    // on, and blank text or a count of 0 yields an empty list.
    const struct {
        QString typed;
        qsizetype count;
        QStringList skus;
    } cases[] = {
        {QStringLiteral("tee"), 1, {QStringLiteral("TEE")}},
        {QStringLiteral(" tee "), 3, {QStringLiteral("TEE-1"), QStringLiteral("TEE-2"), QStringLiteral("TEE-3")}},
        {QStringLiteral("   "), 2, {}},
        {QStringLiteral("tee"), 0, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(variantBulkSkus(c.typed, c.count), c.skus) << c.typed.toStdString() << " x" << c.count;
}

TEST(VariantSectionRules, TakesWhatTheServiceCreatedOverWhatWasAsked)
{
    ProductVariant created;
    created.id = QStringLiteral("v-9");
    created.sku = QStringLiteral("TEE-S-RED");
    created.price = 4.5;
    created.options = QJsonObject{{QStringLiteral("Size"), QStringLiteral("S")}};
    created.imageIds = QStringList{QStringLiteral("img-1"), QStringLiteral("img-2")};
    const OrderedVariantMap asked = variantRulesAttrs(QStringLiteral("M"), QStringLiteral("Blue"));

    const VariantEditModel stored = variantFromCreated(created, asked, 7);
    EXPECT_EQ(stored.localId, QStringLiteral("v-9"));
    EXPECT_EQ(stored.id, QStringLiteral("v-9"));
    EXPECT_EQ(stored.sku, QStringLiteral("TEE-S-RED"));
    EXPECT_EQ(stored.stock, 7); // the service said nothing of stock
    ASSERT_TRUE(stored.attributes);
    // The service's options replace the asked attributes as a whole: Color is gone, not merged in
    // from the request.
    EXPECT_EQ(stored.attributes->keys(), QStringList({QStringLiteral("Size")}));
    EXPECT_EQ(stored.image.toString(), QStringLiteral("img-1"));

    // Now the answer has no options and no SKU. The asked attributes step in, but the SKU has no
    // fallback and ends unset, while the answered stock of 3 beats the 7.
    created.options = QJsonObject{};
    created.sku.clear();
    created.stockQuantity = 3;
    created.imageIds.reset();
    const VariantEditModel bare = variantFromCreated(created, asked, 7);
    EXPECT_EQ(bare.attributes, asked);
    EXPECT_EQ(bare.sku, std::nullopt);
    EXPECT_EQ(bare.stock, 3);
    // Missing image ids become an empty list here, not an unset one.
    EXPECT_EQ(bare.imageIds, QStringList());
    EXPECT_FALSE(bare.image.isValid());
}

} // namespace
} // namespace zv
