/*
 * Checks how VariantEditModel::fromLegacyMap turns a loosely typed, ordered map into a typed
 * record. Each test builds a small map with variantMap, converts it and compares the fields.
 * Together they pin three rules: which key wins when several could supply a value, what a value of
 * the wrong type becomes, and when a field stays absent instead of taking a default. The last test
 * covers equality, hashing and the text form of the finished record.
 */
#include "feature/product/data/models/variant_edit_model.h"

#include <gtest/gtest.h>

namespace zv::testing {
namespace {

OrderedVariantMap variantMap(std::initializer_list<std::pair<QString, QVariant>> entries)
{
    return OrderedVariantMap(entries);
}

TEST(VariantEditModelTest, IdsComeFromLocalIdThenIdThenUnderscoreId)
{
    // localId is plain text and ends up empty when nothing supplies it, while id is optional and
    // ends up as nullopt.
    struct Case {
        OrderedVariantMap map;
        QString localId;
        std::optional<QString> id;
    };
    // With both _localId "L" and id "a1" the two fields differ; with just one id key, localId
    // takes the same text as id. A map with only a sku yields neither.
    const QList<Case> cases{
        {variantMap({{QStringLiteral("id"), QStringLiteral("a1")}}), QStringLiteral("a1"), QStringLiteral("a1")},
        {variantMap({{QStringLiteral("_id"), QStringLiteral("a1")}}), QStringLiteral("a1"), QStringLiteral("a1")},
        {variantMap({{QStringLiteral("_localId"), QStringLiteral("L")}, {QStringLiteral("id"), QStringLiteral("a1")}}),
         QStringLiteral("L"), QStringLiteral("a1")},
        {variantMap({{QStringLiteral("sku"), QStringLiteral("S")}}), QString(), std::nullopt},
        // A number where a text belongs counts as absent.
        {variantMap({{QStringLiteral("id"), 7}, {QStringLiteral("_id"), QStringLiteral("b2")}}), QStringLiteral("b2"),
         QStringLiteral("b2")},
    };
    for (const Case &c : cases) {
        const auto model = VariantEditModel::fromLegacyMap(c.map);
        EXPECT_EQ(model.localId, c.localId);
        EXPECT_EQ(model.id, c.id);
    }
}

TEST(VariantEditModelTest, NumbersAreReadLooselyAndStockFallsBackOnlyWhenNull)
{
    struct Case {
        QVariant price;
        double expected;
    };
    // Text is trimmed and parsed, so " 4 " gives 4.0, and unreadable text gives 0.0. A bool is not
    // taken as a number: true gives 0.0, although QVariant itself would convert it to 1.
    for (const Case &c : {Case{QStringLiteral("12.5"), 12.5}, Case{QStringLiteral("abc"), 0.0}, Case{true, 0.0},
                          Case{3, 3.0}, Case{QStringLiteral(" 4 "), 4.0}}) {
        EXPECT_DOUBLE_EQ(VariantEditModel::fromLegacyMap(variantMap({{QStringLiteral("price"), c.price}})).price,
                         c.expected)
            << c.price.toString().toStdString();
    }
    EXPECT_DOUBLE_EQ(VariantEditModel::fromLegacyMap(
                         variantMap({{QStringLiteral("stock"), QVariant()}, {QStringLiteral("stockQuantity"), 5}}))
                         .stock,
                     5.0);
    // Zero is a real stock level, so it must win over stockQuantity 5; testing for a falsy value
    // here would report stock that does not exist.
    EXPECT_DOUBLE_EQ(VariantEditModel::fromLegacyMap(
                         variantMap({{QStringLiteral("stock"), 0}, {QStringLiteral("stockQuantity"), 5}}))
                         .stock,
                     0.0);
    const auto noCoin = VariantEditModel::fromLegacyMap(variantMap({}));
    EXPECT_FALSE(noCoin.coinPrice.has_value());
    EXPECT_TRUE(noCoin.isActive);
    // Unreadable text still counts as present and becomes 0.0; with the key missing, as above,
    // coinPrice stays absent.
    EXPECT_EQ(VariantEditModel::fromLegacyMap(variantMap({{QStringLiteral("coinPrice"), QStringLiteral("x")}})).coinPrice,
              0.0);
    EXPECT_FALSE(VariantEditModel::fromLegacyMap(variantMap({{QStringLiteral("isActive"), false}})).isActive);
    // A real where a whole number belongs counts as absent.
    EXPECT_FALSE(VariantEditModel::fromLegacyMap(variantMap({{QStringLiteral("sortOrder"), 1.5}})).sortOrder);
}

TEST(VariantEditModelTest, AttributesKeepTheirOrderAndFallBackToOptions)
{
    // Size before Colour is deliberately not alphabetical: a map that sorts its keys would fail
    // the check below.
    const auto attrs = variantMap({{QStringLiteral("Size"), QStringLiteral("M")}, {QStringLiteral("Colour"), QStringLiteral("ក្រហម")}});
    // The attributes entry is text and not a map, so it is passed over and options supplies the
    // values.
    const auto model = VariantEditModel::fromLegacyMap(
        variantMap({{QStringLiteral("attributes"), QStringLiteral("oops")}, {QStringLiteral("options"), QVariant::fromValue(attrs)}}));
    ASSERT_TRUE(model.attributes.has_value());
    EXPECT_EQ(model.attributes->keys(), (QStringList{QStringLiteral("Size"), QStringLiteral("Colour")}));
    EXPECT_FALSE(VariantEditModel::fromLegacyMap(variantMap({{QStringLiteral("options"), 3}})).attributes.has_value());
}

TEST(VariantEditModelTest, EqualMapsGiveEqualRecordsAndHashesAndImageOrderMatters)
{
    // Every call builds new maps, so the equality below rests on content and not on shared data.
    const auto make = [](QStringList ids) {
        return variantMap({{QStringLiteral("id"), QStringLiteral("v1")},
                           {QStringLiteral("price"), 2.5},
                           {QStringLiteral("attributes"),
                            QVariant::fromValue(variantMap({{QStringLiteral("Size"), QStringLiteral("L")}}))},
                           {QStringLiteral("imageIds"), ids}});
    };
    const auto a = VariantEditModel::fromLegacyMap(make({QStringLiteral("i1"), QStringLiteral("i2")}));
    const auto b = VariantEditModel::fromLegacyMap(make({QStringLiteral("i1"), QStringLiteral("i2")}));
    const auto swapped = VariantEditModel::fromLegacyMap(make({QStringLiteral("i2"), QStringLiteral("i1")}));
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_NE(a, swapped);
    EXPECT_TRUE(a.toString().startsWith(QStringLiteral("VariantEditModel(localId: v1, id: v1, sku: null")));
}

} // namespace
} // namespace zv::testing
