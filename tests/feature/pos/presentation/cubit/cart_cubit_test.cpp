/*
 * Exercises the cart's arithmetic, the merging of lines, the loading of drafts and the states
 * handed to the customer display. The calls take effect at once, so a test reads cart.state()
 * straight after each of them without an event loop. Prices enter the helpers as dollars and are
 * turned into whole cents; what is compared afterwards is cents. New lines go to the front of the
 * list, so an index given to the cart means a different line once another product has been added.
 */
#include "core/utils/money.h"
#include "feature/pos/data/models/pos_draft_sale_model.h"
#include "feature/pos/presentation/cubit/cart_cubit.h"
#include "recording_display.h"

#include <gtest/gtest.h>

#include <limits>

namespace zv {
namespace {

// The SKU is left out unless a test gives one, as the variant test does to see when the product's
// SKU is used.
PosProductEntity product(const QString &id, double price, std::optional<QString> sku = std::nullopt)
{
    PosProductEntity p;
    p.id = id;
    p.name = QStringLiteral("ទឹកក្រូច ") + id;
    p.priceCents = money::centsFromDollars(price);
    p.sku = std::move(sku);
    p.imageUrl = QStringLiteral("https://img.example/") + id;
    return p;
}

// A variant gets a SKU of its own here; a test that wants the product's SKU to step in has to
// reset it.
PosVariantEntity variant(const QString &id, double price, PosAttributes attributes = {})
{
    PosVariantEntity v;
    v.id = id;
    v.name = QStringLiteral("Variant ") + id;
    v.priceCents = money::centsFromDollars(price);
    v.sku = QStringLiteral("SKU-") + id;
    v.attributes = std::move(attributes);
    return v;
}

// The line total of 100 is wrong on purpose for the drafts that load: 2 at 500 make 1000, so a
// total of 1000 shows that the amounts were worked out again.
PosCartItemEntity draftLine(qint64 qty, money::Cents unitPrice, double discountPct = 0.0)
{
    PosCartItemEntity line;
    line.productId = QStringLiteral("p1");
    line.name = QStringLiteral("Coffee");
    line.qty = qty;
    line.unitPriceCents = unitPrice;
    line.discountPct = discountPct;
    line.lineTotalCents = 100;
    return line;
}

class CartCubitTest : public ::testing::Test {
protected:
    // Declared before the cart, since members are initialised in this order and the cart is built
    // with the display.
    std::shared_ptr<testing::RecordingDisplay> display = std::make_shared<testing::RecordingDisplay>();
    CartCubit cart{display};
};

// The percentage asked for and the one the line keeps, with the amounts that follow for three
// items at $10.00, 3000 cents in all.
struct DiscountCase {
    double requested;
    double stored;
    money::Cents lineTotal;
    money::Cents discount;
    money::Cents total;
};

// Percentages are held within 0 to 100: 150 is stored as 100 and makes the line free, and -5 is
// stored as 0. At 10 percent, 300 of the 3000 cents come off and 2700 remain.
TEST_F(CartCubitTest, PricesLinesWithTheirPercentageDiscount)
{
    const DiscountCase cases[] = {
        {10.0, 10.0, 2700, 300, 2700},
        {100.0, 100.0, 0, 3000, 0},
        {150.0, 100.0, 0, 3000, 0},
        {-5.0, 0.0, 3000, 0, 3000},
    };
    for (const DiscountCase &c : cases) {
        SCOPED_TRACE(c.requested);
        // The cart lives through the whole loop. Without this the same product would merge into
        // the line of the case before, with 6 items instead of 3.
        cart.clearCart();
        cart.addItem(product(QStringLiteral("p1"), 10.0), 3);
        cart.setItemDiscount(0, c.requested);
        const CartState &s = cart.state();
        ASSERT_EQ(s.items.size(), 1);
        EXPECT_EQ(s.status, CartStatus::idle);
        EXPECT_DOUBLE_EQ(s.items[0].discountPct, c.stored);
        EXPECT_EQ(s.items[0].lineTotalCents, c.lineTotal);
        EXPECT_EQ(s.subtotalCents, 3000);
        EXPECT_EQ(s.discountCents, c.discount);
        EXPECT_EQ(s.taxCents, 0);
        EXPECT_EQ(s.totalCents, c.total);
    }
}

// The discount is rounded to whole cents for the line as a whole, halves upwards, and then
// subtracted. Three at 2.25 give 675 cents, of which 10 percent is 67.5, so 68 come off and 607
// remain; rounding per item would take 3 times 23, or 69.
TEST_F(CartCubitTest, EachLineDiscountIsRoundedOnceAndTheTotalsAreSumsOfRoundedAmounts)
{
    struct Case {
        double price;
        qint64 qty;
        double pct;
        money::Cents lineTotal;
        money::Cents discount;
    };
    const Case cases[] = {
        {2.25, 1, 10.0, 202, 23},  // 22.5 cents of discount rounds up
        {2.25, 3, 10.0, 607, 68},  // one rounding of the line's 67.5, not three of 22.5
        {9.99, 1, 12.5, 874, 125}, // 124.875
        {0.05, 1, 10.0, 4, 1},     // 0.5
        {0.04, 1, 10.0, 4, 0},     // 0.4
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.price);
        cart.clearCart();
        cart.addItem(product(QStringLiteral("p1"), c.price), c.qty);
        // Index 0 is right only while p1 is alone. Adding p2 below moves p1 to index 1, where the
        // checks look for it.
        cart.setItemDiscount(0, c.pct);
        // An undiscounted second line makes the totals real sums. In the first case the subtotal
        // is 225 + 1200 = 1425, the discount 23 and the total 202 + 1200 = 1402.
        cart.addItem(product(QStringLiteral("p2"), 12.0));
        const CartState &s = cart.state();
        ASSERT_EQ(s.items.size(), 2);
        EXPECT_EQ(s.items[1].lineTotalCents, c.lineTotal);
        EXPECT_EQ(s.items[1].discountCents(), c.discount);
        EXPECT_EQ(s.discountCents, c.discount);
        EXPECT_EQ(s.subtotalCents, s.items[0].grossCents() + s.items[1].grossCents());
        EXPECT_EQ(s.totalCents, s.items[0].lineTotalCents + s.items[1].lineTotalCents);
        EXPECT_EQ(s.totalCents, s.subtotalCents - s.discountCents);
    }
}

// A line is identified by product and variant together. The second tea adds to the first line,
// which keeps its 10 percent: 3 at 150 are 450 cents, less 45 is 405. Two variants of one shirt
// stay apart, at the variants' own prices.
TEST_F(CartCubitTest, SameProductMergesAndVariantsGetTheirOwnLinesNewestFirst)
{
    const PosProductEntity shirt = product(QStringLiteral("shirt"), 8.0, QStringLiteral("SHIRT"));
    cart.addItem(product(QStringLiteral("tea"), 1.5));
    cart.setItemDiscount(0, 10.0);
    cart.addItem(product(QStringLiteral("tea"), 1.5), 2);
    cart.addItem(shirt, 1, variant(QStringLiteral("red"), 9.0, {{QStringLiteral("Colour"), QStringLiteral("Red")},
                                                                 {QStringLiteral("Size"), QStringLiteral("L")}}));
    // Without attributes the line is named after the variant itself, and without a SKU it takes
    // the product's "SHIRT". The red one shows the other side: its attribute values are joined to
    // "Red, L" and its own SKU is kept.
    PosVariantEntity blue = variant(QStringLiteral("blue"), 9.5);
    blue.sku.reset();
    cart.addItem(shirt, 1, blue);
    cart.addItem(product(QStringLiteral("tea"), 1.5), 0); // ignored

    const auto &items = cart.state().items;
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0].variantId, QStringLiteral("blue"));
    EXPECT_EQ(items[0].variantName, QStringLiteral("Variant blue"));
    EXPECT_EQ(items[0].sku, QStringLiteral("SHIRT"));
    EXPECT_EQ(items[0].unitPriceCents, 950);
    EXPECT_EQ(items[1].variantId, QStringLiteral("red"));
    EXPECT_EQ(items[1].variantName, QStringLiteral("Red, L"));
    EXPECT_EQ(items[1].sku, QStringLiteral("SKU-red"));
    EXPECT_EQ(items[2].productId, QStringLiteral("tea"));
    EXPECT_FALSE(items[2].variantId.has_value());
    EXPECT_EQ(items[2].qty, 3);
    EXPECT_DOUBLE_EQ(items[2].discountPct, 10.0);
    EXPECT_EQ(items[2].lineTotalCents, 405);
    EXPECT_EQ(cart.state().totalCents, 950 + 900 + 405);
}

// With two lines the valid indices are 0 and 1. The calls with 99, -1 and 2, the last being just
// past the end, leave the state as it was and send nothing to the display.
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
    EXPECT_EQ(cart.state().totalCents, 300 + 1000);
    // Setting the quantity to 0 takes "b" out, so "a" moves up from index 1 to index 0.
    cart.updateItemQty(0, 0);
    ASSERT_EQ(cart.state().items.size(), 1);
    EXPECT_EQ(cart.state().items[0].productId, QStringLiteral("a"));
    EXPECT_EQ(cart.state().totalCents, 1000);
    cart.removeItem(0);
    EXPECT_TRUE(cart.state().isEmpty());
    EXPECT_EQ(cart.state().subtotalCents, 0);
}

// A draft line with a value that cannot be priced puts the cart in the error status, yet the
// coupon code and the loyalty points are still taken over. A coupon raises an error of its own and
// leaves the status idle.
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
    // Doubled, this is one more than the largest amount of cents, so a line of two is the smallest
    // gross that no longer fits.
    const money::Cents huge = std::numeric_limits<money::Cents>::max() / 2 + 1;
    const Case cases[] = {
        {"quantity 0", draftLine(0, 500), std::nullopt, CartStatus::error, CartCubit::invalidValuesText, std::nullopt},
        {"negative price", draftLine(1, -100), std::nullopt, CartStatus::error, CartCubit::invalidValuesText, std::nullopt},
        {"NaN discount", draftLine(1, 100, std::nan("")), std::nullopt, CartStatus::error, CartCubit::invalidValuesText,
         std::nullopt},
        {"gross past the range of cents", draftLine(2, huge), std::nullopt, CartStatus::error, CartCubit::overflowText, std::nullopt},
        {"coupon", draftLine(2, 500), QStringLiteral("SAVE10"), CartStatus::idle, std::nullopt,
         CartCubit::couponErrorText},
        {"empty coupon", draftLine(2, 500), QString(), CartStatus::idle, std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PosDraftSaleModel draft;
        draft.items = {c.line};
        draft.couponCode = c.coupon;
        draft.loyaltyPointsUsed = 40;
        // The stored sums differ from the 1000 cents the lines come to, so the total tells whether
        // the recalculation took place.
        draft.subtotalCents = 7700;
        draft.totalCents = 7000;
        cart.loadFromDraft(draft);
        const CartState &s = cart.state();
        EXPECT_EQ(s.status, c.status);
        EXPECT_EQ(s.errorMessage, c.error);
        EXPECT_EQ(s.couponError, c.couponError);
        EXPECT_EQ(s.couponCode, c.coupon);
        EXPECT_EQ(s.loyaltyPointsUsed, 40);
        // A failed recalculation leaves the draft's stored amounts; a good one computes them.
        EXPECT_EQ(s.totalCents, c.status == CartStatus::error ? 7000 : 1000);
    }
    // Continues with the state of the last case: unlinking the customer drops the 40 points but
    // leaves the coupon code alone.
    cart.unlinkCustomer();
    EXPECT_EQ(cart.state().loyaltyPointsUsed, 0);
    EXPECT_EQ(cart.state().couponCode, QString());

    cart.clearCart();
    EXPECT_EQ(cart.state(), CartState{});
}

// The stored total of 2.025 is read as 203 cents. Loading works it out again from the line: 225
// less 22.5 rounded to 23 gives 202, so the amount changes by a cent on the way into the cart.
TEST_F(CartCubitTest, ADraftStoredWithLongDecimalsLoadsAsWholeCentsAndIsStoredWithTwoPlaces)
{
    const PosDraftSaleModel stored = PosDraftSaleModel::fromJsonString(QStringLiteral(
        R"({"id":"d1","created_at":"2026-03-01T09:00:00.000","updated_at":"2026-03-01T09:00:00.000",)"
        R"("items":[{"product_id":"tea","variant_id":null,"name":"Tea","variant_name":null,"sku":null,"qty":1,)"
        R"("unit_price":2.25,"discount_pct":10.0,"line_total":2.025,"image_url":null}],"customer":null,)"
        R"("coupon_code":null,"loyalty_points_used":0,"subtotal":2.25,"discount_amount":0.2250000000000001,)"
        R"("tax_amount":0.0,"total":2.025})"));
    ASSERT_EQ(stored.items.size(), 1);
    EXPECT_EQ(stored.items[0].unitPriceCents, 225);
    EXPECT_EQ(stored.totalCents, 203);

    cart.loadFromDraft(stored);
    const CartState &s = cart.state();
    EXPECT_EQ(s.items[0].lineTotalCents, 202);
    EXPECT_EQ(s.discountCents, 23);
    EXPECT_EQ(s.totalCents, 202);

    // Keeps the id and times of the stored draft and takes the lines and sums from the cart, so
    // that the text written can be read back and compared as a whole.
    PosDraftSaleModel parked = stored;
    parked.items = s.items;
    parked.subtotalCents = s.subtotalCents;
    parked.discountCents = s.discountCents;
    parked.totalCents = s.totalCents;
    const QString text = parked.toJsonString();
    // The comma belongs to the search: it makes 2.02 the whole number, where 2.025 would not
    // match.
    EXPECT_TRUE(text.contains(QStringLiteral(R"("line_total":2.02,)"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(R"("discount_amount":0.23,)"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(R"("total":2.02,)"))) << text.toStdString();
    EXPECT_EQ(PosDraftSaleModel::fromJsonString(text), parked);
}

TEST_F(CartCubitTest, TheDisplaySeesEveryStateTheChangedLinesFirst)
{
    // Building the cart has already sent its empty state.
    ASSERT_EQ(display->carts.size(), 1);
    EXPECT_EQ(display->carts[0], CartState{});

    // Adding an item sends two states: first the new line with the totals still at 0, then the
    // same line with the total of 800.
    cart.addItem(product(QStringLiteral("p1"), 4.0), 2);
    ASSERT_EQ(display->carts.size(), 3);
    EXPECT_EQ(display->carts[1].items.size(), 1);
    EXPECT_EQ(display->carts[1].totalCents, 0);
    EXPECT_EQ(display->carts[2].totalCents, 800);

    // Nothing changes, yet the display is told twice all the same.
    PosCustomerEntity dara{QStringLiteral("c1"), QStringLiteral("Dara"), {}, {}, {}, 0, 0.0};
    cart.linkCustomer(dara);
    cart.unlinkCustomer();
    cart.unlinkCustomer();
    // Linking and the two unlinks send two states apiece, so 3 becomes 9, even though the second
    // unlink has no customer to remove.
    ASSERT_EQ(display->carts.size(), 9);
    EXPECT_EQ(display->carts[3].customer, dara);
    EXPECT_EQ(display->carts[8], cart.state());

    // Clearing is a single step and sends one state.
    cart.clearCart();
    ASSERT_EQ(display->carts.size(), 10);
    EXPECT_TRUE(display->carts.last().isEmpty());
}

} // namespace
} // namespace zv
