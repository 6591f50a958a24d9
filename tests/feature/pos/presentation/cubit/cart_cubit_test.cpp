#include "feature/pos/data/models/pos_draft_sale_model.h"
#include "feature/pos/presentation/cubit/cart_cubit.h"
#include "recording_display.h"

#include <gtest/gtest.h>

#include <limits>

namespace zv {
namespace {

PosProductEntity product(const QString &id, double price, std::optional<QString> sku = std::nullopt)
{
    PosProductEntity p;
    p.id = id;
    p.name = QStringLiteral("ទឹកក្រូច ") + id;
    p.price = price;
    p.sku = std::move(sku);
    p.imageUrl = QStringLiteral("https://img.example/") + id;
    return p;
}

PosVariantEntity variant(const QString &id, double price, PosAttributes attributes = {})
{
    PosVariantEntity v;
    v.id = id;
    v.name = QStringLiteral("Variant ") + id;
    v.price = price;
    v.sku = QStringLiteral("SKU-") + id;
    v.attributes = std::move(attributes);
    return v;
}

PosCartItemEntity draftLine(qint64 qty, double unitPrice, double discountPct = 0.0)
{
    PosCartItemEntity line;
    line.productId = QStringLiteral("p1");
    line.name = QStringLiteral("Coffee");
    line.qty = qty;
    line.unitPrice = unitPrice;
    line.discountPct = discountPct;
    line.lineTotal = 1.0;
    return line;
}

class CartCubitTest : public ::testing::Test {
protected:
    std::shared_ptr<testing::RecordingDisplay> display = std::make_shared<testing::RecordingDisplay>();
    CartCubit cart{display};
};

struct DiscountCase {
    double requested;
    double stored;
    double lineTotal;
    double discount;
    double total;
};

TEST_F(CartCubitTest, PricesLinesWithTheirPercentageDiscount)
{
    const DiscountCase cases[] = {
        {10.0, 10.0, 27.0, 3.0, 27.0},
        {100.0, 100.0, 0.0, 30.0, 0.0},
        {150.0, 100.0, 0.0, 30.0, 0.0},
        {-5.0, 0.0, 30.0, 0.0, 30.0},
    };
    for (const DiscountCase &c : cases) {
        SCOPED_TRACE(c.requested);
        cart.clearCart();
        cart.addItem(product(QStringLiteral("p1"), 10.0), 3);
        cart.setItemDiscount(0, c.requested);
        const CartState &s = cart.state();
        ASSERT_EQ(s.items.size(), 1);
        EXPECT_EQ(s.status, CartStatus::idle);
        EXPECT_DOUBLE_EQ(s.items[0].discountPct, c.stored);
        EXPECT_DOUBLE_EQ(s.items[0].lineTotal, c.lineTotal);
        EXPECT_DOUBLE_EQ(s.subtotal, 30.0);
        EXPECT_DOUBLE_EQ(s.discountAmount, c.discount);
        EXPECT_DOUBLE_EQ(s.taxAmount, 0.0);
        EXPECT_DOUBLE_EQ(s.total, c.total);
    }
}

TEST_F(CartCubitTest, SameProductMergesAndVariantsGetTheirOwnLinesNewestFirst)
{
    const PosProductEntity shirt = product(QStringLiteral("shirt"), 8.0, QStringLiteral("SHIRT"));
    cart.addItem(product(QStringLiteral("tea"), 1.5));
    cart.setItemDiscount(0, 10.0);
    cart.addItem(product(QStringLiteral("tea"), 1.5), 2);
    cart.addItem(shirt, 1, variant(QStringLiteral("red"), 9.0, {{QStringLiteral("Colour"), QStringLiteral("Red")},
                                                                 {QStringLiteral("Size"), QStringLiteral("L")}}));
    PosVariantEntity blue = variant(QStringLiteral("blue"), 9.5);
    blue.sku.reset();
    cart.addItem(shirt, 1, blue);
    cart.addItem(product(QStringLiteral("tea"), 1.5), 0); // ignored

    const auto &items = cart.state().items;
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0].variantId, QStringLiteral("blue"));
    EXPECT_EQ(items[0].variantName, QStringLiteral("Variant blue"));
    EXPECT_EQ(items[0].sku, QStringLiteral("SHIRT"));
    EXPECT_DOUBLE_EQ(items[0].unitPrice, 9.5);
    EXPECT_EQ(items[1].variantId, QStringLiteral("red"));
    EXPECT_EQ(items[1].variantName, QStringLiteral("Red, L"));
    EXPECT_EQ(items[1].sku, QStringLiteral("SKU-red"));
    EXPECT_EQ(items[2].productId, QStringLiteral("tea"));
    EXPECT_FALSE(items[2].variantId.has_value());
    EXPECT_EQ(items[2].qty, 3);
    EXPECT_DOUBLE_EQ(items[2].discountPct, 10.0);
    EXPECT_DOUBLE_EQ(items[2].lineTotal, 4.05);
    EXPECT_NEAR(cart.state().total, 9.5 + 9.0 + 4.05, 1e-9);
}

TEST_F(CartCubitTest, QuantityZeroRemovesAndIndicesOutsideTheListChangeNothing)
{
    cart.addItem(product(QStringLiteral("a"), 2.0));
    cart.addItem(product(QStringLiteral("b"), 3.0));
    const CartState before = cart.state();
    const qsizetype calls = display->carts.size();
    cart.updateItemQty(99, 4);
    cart.removeItem(-1);
    cart.setItemDiscount(2, 50.0);
    EXPECT_EQ(cart.state(), before);
    EXPECT_EQ(display->carts.size(), calls);

    cart.updateItemQty(1, 5); // "a", added first
    EXPECT_DOUBLE_EQ(cart.state().total, 3.0 + 10.0);
    cart.updateItemQty(0, 0);
    ASSERT_EQ(cart.state().items.size(), 1);
    EXPECT_EQ(cart.state().items[0].productId, QStringLiteral("a"));
    EXPECT_DOUBLE_EQ(cart.state().total, 10.0);
    cart.removeItem(0);
    EXPECT_TRUE(cart.state().isEmpty());
    EXPECT_DOUBLE_EQ(cart.state().subtotal, 0.0);
}

TEST_F(CartCubitTest, DraftLinesAreValidatedAndTheCouponIsReportedButKept)
{
    struct Case {
        const char *name;
        PosCartItemEntity line;
        std::optional<QString> coupon;
        CartStatus status;
        std::optional<QString> error;
        std::optional<QString> couponError;
    };
    const double huge = std::numeric_limits<double>::max();
    const Case cases[] = {
        {"quantity 0", draftLine(0, 5.0), std::nullopt, CartStatus::error, CartCubit::invalidValuesText, std::nullopt},
        {"negative price", draftLine(1, -1.0), std::nullopt, CartStatus::error, CartCubit::invalidValuesText, std::nullopt},
        {"NaN discount", draftLine(1, 1.0, std::nan("")), std::nullopt, CartStatus::error, CartCubit::invalidValuesText,
         std::nullopt},
        {"gross not finite", draftLine(2, huge), std::nullopt, CartStatus::error, CartCubit::overflowText, std::nullopt},
        {"coupon", draftLine(2, 5.0), QStringLiteral("SAVE10"), CartStatus::idle, std::nullopt,
         CartCubit::couponErrorText},
        {"empty coupon", draftLine(2, 5.0), QString(), CartStatus::idle, std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PosDraftSaleModel draft;
        draft.items = {c.line};
        draft.couponCode = c.coupon;
        draft.loyaltyPointsUsed = 40;
        draft.subtotal = 77.0;
        draft.total = 70.0;
        cart.loadFromDraft(draft);
        const CartState &s = cart.state();
        EXPECT_EQ(s.status, c.status);
        EXPECT_EQ(s.errorMessage, c.error);
        EXPECT_EQ(s.couponError, c.couponError);
        EXPECT_EQ(s.couponCode, c.coupon);
        EXPECT_EQ(s.loyaltyPointsUsed, 40);
        // A failed recalculation leaves the draft's stored amounts; a good one computes them.
        EXPECT_DOUBLE_EQ(s.total, c.status == CartStatus::error ? 70.0 : 10.0);
    }
    cart.unlinkCustomer();
    EXPECT_EQ(cart.state().loyaltyPointsUsed, 0);
    EXPECT_EQ(cart.state().couponCode, QString());

    cart.clearCart();
    EXPECT_EQ(cart.state(), CartState{});
}

TEST_F(CartCubitTest, TheDisplaySeesEveryStateTheChangedLinesFirst)
{
    ASSERT_EQ(display->carts.size(), 1);
    EXPECT_EQ(display->carts[0], CartState{});

    cart.addItem(product(QStringLiteral("p1"), 4.0), 2);
    ASSERT_EQ(display->carts.size(), 3);
    EXPECT_EQ(display->carts[1].items.size(), 1);
    EXPECT_DOUBLE_EQ(display->carts[1].total, 0.0);
    EXPECT_DOUBLE_EQ(display->carts[2].total, 8.0);

    // Nothing changes, yet the display is told twice all the same.
    PosCustomerEntity dara{QStringLiteral("c1"), QStringLiteral("Dara"), {}, {}, {}, 0, 0.0};
    cart.linkCustomer(dara);
    cart.unlinkCustomer();
    cart.unlinkCustomer();
    ASSERT_EQ(display->carts.size(), 9);
    EXPECT_EQ(display->carts[3].customer, dara);
    EXPECT_EQ(display->carts[8], cart.state());

    cart.clearCart();
    ASSERT_EQ(display->carts.size(), 10);
    EXPECT_TRUE(display->carts.last().isEmpty());
}

} // namespace
} // namespace zv
