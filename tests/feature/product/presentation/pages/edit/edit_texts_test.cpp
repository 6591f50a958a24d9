/*
 * These tests check the functions that turn a product's edit data into review rows, upload state
 * and saving texts, without building any widget. The review tests go through rowsOf and groupIds,
 * which call editReviewGroups and reduce its result to something easy to compare. Translations are
 * loaded first because many expectations are translated texts.
 */
#include "feature/product/presentation/pages/edit/edit_texts.h"

#include "core/services/translator.h"

#include <QMap>
#include <QStringList>

#include <gtest/gtest.h>

namespace zv::edit_wizard {
namespace {

class EditTextsTest : public ::testing::Test {
protected:
    void SetUp() override { Translator::instance().load(); }

    // Collects the rows of one group by label key, so the order of rows is not tested. An unknown
    // group and a group without rows both give an empty map.
    static QMap<QString, QString> rowsOf(const OrderedVariantMap &data, const QString &id)
    {
        QMap<QString, QString> out;
        for (const EditReviewGroup &group : editReviewGroups(data))
            if (group.id == id)
                for (const EditReviewRow &row : group.rows)
                    out.insert(row.labelKey, row.value);
        return out;
    }
    // Keeps the order of the groups and lists one even if it has no rows.
    static QStringList groupIds(const OrderedVariantMap &data)
    {
        QStringList out;
        for (const EditReviewGroup &group : editReviewGroups(data))
            out.append(group.id);
        return out;
    }
};

TEST_F(EditTextsTest, MissingNameSkuAndPriceShowADashAndNoStatusShowsDraft)
{
    // The barcode is present but empty and gets no row, while name, SKU and status are absent and
    // still get one.
    const QMap<QString, QString> basic = rowsOf({{QStringLiteral("barcode"), QString()}}, QStringLiteral("basic"));
    EXPECT_EQ(basic.value(QStringLiteral("product.edit.review.name")), QStringLiteral("\u2013"));
    EXPECT_EQ(basic.value(QStringLiteral("product.edit.review.sku")), QStringLiteral("\u2013"));
    EXPECT_EQ(basic.value(QStringLiteral("product.edit.review.status")), t("product.status.draft"));
    EXPECT_FALSE(basic.contains(QStringLiteral("product.edit.review.barcode")));
    // Even with no data at all there is a pricing group with a price row.
    EXPECT_EQ(rowsOf({}, QStringLiteral("pricing")).value(QStringLiteral("product.edit.review.selling_price")), QStringLiteral("\u2013"));
}

TEST_F(EditTextsTest, PricesShowTwoDecimalsAndTheMarginOneOnlyWhenBothAreAboveZero)
{
    // A price of 20 and a cost of 15 give (20 - 15) / 20 = 25.0%, and a cost above the price gives
    // a negative margin. A zero cost keeps its own row but yields no margin, and a zero price
    // would mean dividing by zero. The second case uses integers, which are formatted like
    // doubles.
    const struct {
        QVariant price;
        QVariant cost;
        const char *priceText;
        const char *costText; // "" for no row
        const char *margin;   // "" for no row
    } cases[] = {
        {20.0, 15.0, "$20.00", "$15.00", "25.0%"},
        {10, 12, "$10.00", "$12.00", "-20.0%"},
        {20.0, 0.0, "$20.00", "$0.00", ""},
        {0.0, 5.0, "$0.00", "$5.00", ""},
        {19.5, QVariant(), "$19.50", "", ""},
    };
    for (const auto &c : cases) {
        const QMap<QString, QString> pricing =
            rowsOf({{QStringLiteral("selling_price"), c.price}, {QStringLiteral("cost_price"), c.cost}}, QStringLiteral("pricing"));
        EXPECT_EQ(pricing.value(QStringLiteral("product.edit.review.selling_price")), QString::fromUtf8(c.priceText));
        // QMap::value gives a null string for a missing key, and that equals an empty one, so the
        // cases can use empty text for a missing row.
        EXPECT_EQ(pricing.value(QStringLiteral("product.edit.review.cost_price")), QString::fromUtf8(c.costText));
        EXPECT_EQ(pricing.value(QStringLiteral("product.edit.review.margin")), QString::fromUtf8(c.margin)) << c.priceText;
    }
}

TEST_F(EditTextsTest, WeightFlagsAndTagsFollowWhatIsStored)
{
    const QMap<QString, QString> shipping = rowsOf({{QStringLiteral("weight"), 1.5}}, QStringLiteral("shipping"));
    // The data names no unit, so kg is assumed.
    EXPECT_EQ(shipping.value(QStringLiteral("product.edit.review.weight")), QStringLiteral("1.5 kg"));
    const QMap<QString, QString> none = rowsOf({}, QStringLiteral("shipping"));
    EXPECT_FALSE(none.contains(QStringLiteral("product.edit.review.weight")));
    EXPECT_EQ(none.value(QStringLiteral("product.edit.review.fragile")), t("common.no"));
    EXPECT_EQ(none.value(QStringLiteral("product.edit.review.signature_required")), t("common.no"));
    // The defaults differ: tracking counts as on when nothing is stored, while fragile and
    // signature count as off.
    EXPECT_EQ(rowsOf({}, QStringLiteral("inventory")).value(QStringLiteral("product.edit.review.track_inventory")), t("common.yes"));

    // An empty tag list drops the whole group, not just its row.
    EXPECT_FALSE(groupIds({{QStringLiteral("tags"), QStringList()}}).contains(QStringLiteral("tags")));
    EXPECT_EQ(rowsOf({{QStringLiteral("tags"), QStringList{QStringLiteral("local"), QStringLiteral("ពេញនិយម")}}}, QStringLiteral("tags"))
                  .value(QStringLiteral("product.edit.review.tags")),
              QStringLiteral("local, ពេញនិយម"));
}

TEST_F(EditTextsTest, UploadsAreBusyOnlyWithAPathListedOrTheVideoGoingUp)
{
    EXPECT_FALSE(editUploadsBusy({}));
    EXPECT_TRUE(editUploadsBusy({{QStringLiteral("edit_uploading_paths"), QVariantList{QStringLiteral("p")}}}));
    EXPECT_TRUE(editUploadsBusy({{QStringLiteral("edit_video_uploading"), true}}));
    // Only a list counts as paths; a plain string under the same key does not make the uploads
    // busy.
    EXPECT_FALSE(editUploadsBusy({{QStringLiteral("edit_uploading_paths"), QStringLiteral("p")}}));
    EXPECT_FALSE(editUploadsBusy({{QStringLiteral("edit_uploading_paths"), QVariantList{}}}));
}

TEST_F(EditTextsTest, SavingTextsShowThePercentageOnlyWithAProgress)
{
    // A progress of 0.0 is still a progress and shows 0%; only a missing value drops the
    // percentage.
    EXPECT_EQ(editBusyNextText(0.0), t("product.edit.saving.uploading", {{"pct", QStringLiteral("0")}}));
    EXPECT_EQ(editBusyNextText(std::nullopt), t("product.edit.saving.saving"));
    EXPECT_EQ(editSavingText(0.0), t("product.edit.saving.saving") + QStringLiteral(" 0%"));
    // A progress above 1 is capped, so 1.7 reads as 100% and not 170%.
    EXPECT_EQ(editSavingText(1.7), t("product.edit.saving.saving") + QStringLiteral(" 100%"));
    EXPECT_EQ(editSavingText(std::nullopt), t("product.edit.saving.saving"));
}

} // namespace
} // namespace zv::edit_wizard
