/*
 * Fixes the text the service uses for each shared enum and the mapping between product statuses
 * and the keys of the status tabs. The wire names are a contract with the service, so the expected
 * lists spell them out by hand, and a renamed or reordered entry fails here.
 */
#include "core/enums/banner_enums.h"
#include "core/enums/brand_verification_status.h"
#include "core/enums/category_type.h"
#include "core/enums/ecommerce_status.h"
#include "core/enums/kyc_status.h"
#include "core/enums/product_status.h"
#include "core/enums/status.h"
#include "core/enums/tax_class.h"
#include "core/enums/warehouse_enums.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace zv {
namespace {

// Walks the name table of an enum and returns its wire names in table order. On the way it checks
// that each entry's value equals its position, so the third name must belong to the enumerator
// with value 2, and that the name converts back to the same value. EXPECT is used because gtest's
// ASSERT macros need a function returning void.
template <class E> QStringList wireNames()
{
    QStringList out;
    for (const auto &n : EnumNames<E>::names) {
        EXPECT_EQ(int(n.value), int(out.size())) << "names must follow the declaration order";
        EXPECT_EQ(fromWire<E>(QString::fromLatin1(n.wire)), n.value);
        out << toWire(n.value);
    }
    return out;
}

QStringList list(std::initializer_list<const char *> names)
{
    QStringList out;
    for (const char *n : names)
        out << QString::fromLatin1(n);
    return out;
}

TEST(SharedEnums, UseTheServiceWireNamesInDeclarationOrder)
{
    // The lists are compared element by element, so order counts as well as spelling.
    EXPECT_EQ(wireNames<Status>(), list({"active", "inactive", "pending"}));
    EXPECT_EQ(wireNames<BrandVerificationStatus>(), list({"unverified", "verified", "restricted"}));
    EXPECT_EQ(wireNames<CategoryType>(), list({"platform", "store"}));
    EXPECT_EQ(wireNames<TaxClass>(), list({"standard", "reduced", "zero"}));
    EXPECT_EQ(wireNames<WarehouseType>(), list({"storage", "retail", "distribution", "cold_storage", "virtual"}));
    EXPECT_EQ(wireNames<WarehouseCapacityUnit>(), list({"cubic_meters", "pallet", "square_meters"}));
    EXPECT_EQ(wireNames<SpecialHandlingType>(), list({"hazmat", "fragile", "temperature_controlled"}));
    EXPECT_EQ(wireNames<TemperatureUnit>(), list({"celsius", "fahrenheit"}));
    EXPECT_EQ(wireNames<LocationType>(), list({"zone", "aisle", "bay", "shelf", "bin"}));
    EXPECT_EQ(wireNames<ProductStatus>(), list({"active", "inactive", "draft", "archived", "pending_review", "rejected",
                                                "out_of_stock", "discounted"}));
    EXPECT_EQ(wireNames<KYCStatus>(), list({"pending", "approved", "rejected"}));
    EXPECT_EQ(wireNames<BannerPlacement>(), list({"homepage_hero", "homepage_grid", "homepage_strip", "category_top",
                                                  "category_deal_strip", "search_top", "product_detail_bottom"}));
    EXPECT_EQ(wireNames<BannerPlatform>(), list({"all", "ios", "android", "web"}));
    EXPECT_EQ(wireNames<EcommerceStatus>(), list({"pending", "requested", "public", "rejected", "suspended"}));
    EXPECT_EQ(wireNames<BannerLinkType>(), list({"product", "category", "store", "url", "flash_sale"}));
}

TEST(SharedEnums, UnknownOrMiscasedWireNamesGiveNothing)
{
    // Matching is exact: the wire form is cold_storage, so the camel-case spelling is refused, as
    // are a capital letter and an empty name.
    EXPECT_EQ(fromWire<WarehouseType>(u"coldStorage"), std::nullopt);
    EXPECT_EQ(fromWire<Status>(u"Active"), std::nullopt);
    EXPECT_EQ(fromWire<BannerLinkType>(u""), std::nullopt);
}

TEST(ProductStatusTabs, MapBetweenTabKeysAndApiValues)
{
    // Tab keys are written in camel case, so the wire spelling pending_review is not accepted
    // here. The key "all" gives no status, just as an unknown key does, so a caller cannot tell
    // the two apart from the result.
    const struct {
        const char *tabKey;
        std::optional<ProductStatus> status;
    } fromTab[] = {
        {"all", std::nullopt},
        {"outOfStock", ProductStatus::outOfStock},
        {"pendingReview", ProductStatus::pendingReview},
        {"active", ProductStatus::active},
        {"pending_review", std::nullopt},
        {"Active", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &c : fromTab) {
        SCOPED_TRACE(c.tabKey);
        EXPECT_EQ(productStatusFromTabKey(QString::fromLatin1(c.tabKey)), c.status);
    }

    // This direction is more lenient. A missing or null value gives "all", the wire names
    // out_of_stock and pending_review become camel case, and other text passes through unchanged,
    // even the unknown "mystery". It is therefore no strict inverse of the mapping above, which
    // turns an unknown key into no status.
    const struct {
        std::optional<QString> apiValue;
        const char *tabKey;
    } toTab[] = {
        {std::nullopt, "all"},
        {QString(), "all"},
        {QStringLiteral("out_of_stock"), "outOfStock"},
        {QStringLiteral("pending_review"), "pendingReview"},
        {QStringLiteral("draft"), "draft"},
        {QStringLiteral("pendingReview"), "pendingReview"},
        {QStringLiteral("mystery"), "mystery"},
    };
    for (const auto &c : toTab) {
        SCOPED_TRACE(c.tabKey);
        EXPECT_EQ(productStatusTabKeyFromApiValue(c.apiValue), QString::fromLatin1(c.tabKey));
    }
}

} // namespace
} // namespace zv
