/*
 * Keeps the cart's lines and turns each change into consistent totals in whole cents. A change
 * method first asks refusesChange, then edits a copy of the lines and passes it to
 * publishAndRecalculate. That emits the edit and lets recalculate check and price the lines from
 * the current state. Both results go through publish, which also informs the customer display.
 * Invalid numbers do not throw; they end in a state with the error status.
 */
#include "feature/pos/presentation/cubit/cart_cubit.h"

#include "core/utils/money.h"
#include "feature/pos/data/models/pos_draft_sale_model.h"
#include "feature/pos/domain/services/customer_display_controller.h"

#include <QStringList>
#include <QtNumeric>

#include <algorithm>
#include <cmath>
#include <optional>

namespace zv {

namespace {

using money::Cents;

// False for NaN and infinity as well as negatives. There is no upper limit: a discount over 100
// passes and is capped when the line is priced.
bool finiteAndNotNegative(double value)
{
    return std::isfinite(value) && value >= 0.0;
}

// Both amounts are for the whole line, not per unit. Four units at 250 cents with 10 % off give a
// gross of 1000 and a discount of 100, so the line costs 900.
struct CartCubitLinePrice {
    Cents gross = 0;
    Cents discount = 0;
};

// A line's gross and its discount, rounded once to the cent and kept within 0 ... gross;
// none when the gross does not fit.
std::optional<CartCubitLinePrice> cartCubitPriceOf(Cents unitPrice, qint64 qty, double discountPct)
{
    CartCubitLinePrice out;
    if (qMulOverflow(unitPrice, Cents(qty), &out.gross))
        return std::nullopt;
    // The bounds are ordered by min and max because std::clamp needs the lower one first, and a
    // negative price can get here before recalculate refuses it: a gross of -500 gives the range
    // -500 to 0. For a gross of 1000, a 150 % discount is cut from 1500 to 1000.
    out.discount = std::clamp(money::percentOf(out.gross, discountPct), std::min(Cents(0), out.gross),
                              std::max(Cents(0), out.gross));
    return out;
}

// The line total the changed lines are shown with before the recalculation checks them.
Cents cartCubitNetOf(Cents unitPrice, qint64 qty, double discountPct)
{
    // An overflowing line shows 0 for the moment; recalculate meets the same overflow and reports
    // it.
    const std::optional<CartCubitLinePrice> price = cartCubitPriceOf(unitPrice, qty, discountPct);
    return price ? price->gross - price->discount : 0;
}

// Joins the attribute values without their names, so values "Red" and "L" read "Red, L". The
// variant's own name serves only when there are no attributes.
QString variantLabel(const PosVariantEntity &variant)
{
    if (variant.attributes.isEmpty())
        return variant.name;
    QStringList values;
    for (const auto &attribute : variant.attributes)
        values.append(attribute.second);
    return values.join(QStringLiteral(", "));
}

} // namespace

// The initial state is never emitted, so it is handed to the display here to start it from an
// empty cart.
CartCubit::CartCubit(std::shared_ptr<CustomerDisplayController> display, QObject *parent)
    : Cubit(CartState{}, parent), m_display(std::move(display))
{
    if (m_display)
        m_display->updateFromCart(state());
}

void CartCubit::publish(const CartState &next)
{
    if (isClosed())
        return;
    emit(next);
    // The display hears every state, also one equal to the current (which emit drops).
    if (m_display)
        m_display->updateFromCart(next);
}

// The change must be published first, because recalculate reads its lines from state() and not
// from an argument.
void CartCubit::publishAndRecalculate(const CartState &changed)
{
    publish(changed);
    recalculate();
}

// Prices all lines afresh instead of adjusting the old totals. Lines and sums are gathered in
// locals and published only when every line is valid, so an error state keeps the changed lines
// together with the previous amounts.
void CartCubit::recalculate()
{
    const CartState current = state();
    // Also clears an error left by a line that has since been removed.
    if (current.items.isEmpty()) {
        publish(current.withAmounts(0, 0, 0, 0)
                    .withStatus(CartStatus::idle)
                    .withCouponError(std::nullopt)
                    .withError(std::nullopt));
        return;
    }
    Cents subtotal = 0;
    Cents discount = 0;
    QList<PosCartItemEntity> lines;
    lines.reserve(current.items.size());
    for (const PosCartItemEntity &line : current.items) {
        // The change methods keep quantities positive, but lines from a draft or a restored cart
        // arrive unchecked, so every line is tested here.
        if (line.qty < 1 || line.unitPriceCents < 0 || !finiteAndNotNegative(line.discountPct)) {
            publish(current.withStatus(CartStatus::error).withError(invalidValuesText));
            return;
        }
        const std::optional<CartCubitLinePrice> price = cartCubitPriceOf(line.unitPriceCents, line.qty, line.discountPct);
        // The discounts never pass the subtotal, so their sum cannot overflow when it does not.
        if (!price || qAddOverflow(subtotal, price->gross, &subtotal)) {
            publish(current.withStatus(CartStatus::error).withError(overflowText));
            return;
        }
        // Replaces the line's total with the checked one, so the lines add up to the cart's total
        // before tax.
        lines.append(line.copyWith(price->gross - price->discount));
        discount += price->discount;
    }
    const Cents tax = 0;
    // With a line of 1000 less 100 and another of 500 without discount, the subtotal is 1500, the
    // discount 100 and the total 1400.
    const Cents total = subtotal - discount + tax;
    const bool hasCoupon = current.couponCode && !current.couponCode->isEmpty();
    publish(current.withItems(std::move(lines))
                .withAmounts(subtotal, discount, tax, total)
                .withStatus(CartStatus::idle)
                .withError(std::nullopt)
                .withCouponError(hasCoupon ? std::optional(couponErrorText) : std::nullopt));
}

// Adds to the line with the same product and variant, or puts a new line on top. Zero and negative
// quantities are ignored, so this cannot be used to take units away.
void CartCubit::addItem(const PosProductEntity &product, qint64 qty, const std::optional<PosVariantEntity> &variant)
{
    if (refusesChange())
        return;
    if (isClosed() || qty <= 0)
        return;
    // A price the service gave but that could not be read would sell the line for nothing.
    if (variant ? variant->priceUnreadable : product.priceUnreadable)
        return;
    const std::optional<QString> variantId = variant ? std::optional(variant->id) : std::nullopt;
    QList<PosCartItemEntity> items = state().items;
    // A missing variant id and an empty one count as equal. The price is not compared, so a merged
    // line keeps the unit price it was first added with.
    const auto sameLine = std::find_if(items.begin(), items.end(), [&](const PosCartItemEntity &line) {
        return line.productId == product.id && line.variantId.value_or(QString()) == variantId.value_or(QString());
    });
    if (sameLine == items.end()) {
        PosCartItemEntity line;
        line.productId = product.id;
        line.variantId = variantId;
        line.name = product.name;
        line.variantName = variant ? std::optional(variantLabel(*variant)) : std::nullopt;
        // The variant's own SKU comes first; the product's stands in when the variant has none.
        line.sku = variant && variant->sku ? variant->sku : product.sku;
        line.qty = qty;
        line.unitPriceCents = variant ? variant->priceCents : product.priceCents;
        line.discountPct = 0.0;
        line.lineTotalCents = cartCubitNetOf(line.unitPriceCents, qty, 0.0);
        line.imageUrl = product.imageUrl;
        // Goes to the front, which moves the index of every other line up by one; indices held
        // from before are then out of date.
        items.prepend(line);
    } else {
        // Adding 3 to a line of 2 gives 5. The line keeps its place and its discount.
        const qint64 newQty = sameLine->qty + qty;
        *sameLine = sameLine->copyWith(cartCubitNetOf(sameLine->unitPriceCents, newQty, sameLine->discountPct), newQty);
    }
    publishAndRecalculate(state().withItems(std::move(items)));
}

// Sets the quantity rather than adding to it; zero or less removes the line.
void CartCubit::updateItemQty(qsizetype index, qint64 qty)
{
    if (refusesChange())
        return;
    if (isClosed() || index < 0 || index >= state().items.size())
        return;
    if (qty <= 0) {
        removeItem(index);
        return;
    }
    QList<PosCartItemEntity> items = state().items;
    const PosCartItemEntity &line = items.at(index);
    items[index] = line.copyWith(cartCubitNetOf(line.unitPriceCents, qty, line.discountPct), qty);
    publishAndRecalculate(state().withItems(std::move(items)));
}

void CartCubit::removeItem(qsizetype index)
{
    if (refusesChange())
        return;
    if (isClosed() || index < 0 || index >= state().items.size())
        return;
    QList<PosCartItemEntity> items = state().items;
    items.removeAt(index);
    publishAndRecalculate(state().withItems(std::move(items)));
}

// Limits the percentage to 0 to 100, so 150 becomes 100 and -5 becomes 0. NaN reaches the line and
// puts the cart into the error status.
void CartCubit::setItemDiscount(qsizetype index, double percentage)
{
    if (refusesChange())
        return;
    if (isClosed() || index < 0 || index >= state().items.size())
        return;
    // NaN would survive a clamp; it is left to the recalculation to refuse.
    const double pct = std::isnan(percentage) ? percentage : std::clamp(percentage, 0.0, 100.0);
    QList<PosCartItemEntity> items = state().items;
    const PosCartItemEntity &line = items.at(index);
    items[index] = line.copyWith(cartCubitNetOf(line.unitPriceCents, line.qty, pct), std::nullopt, pct);
    publishAndRecalculate(state().withItems(std::move(items)));
}

void CartCubit::linkCustomer(const PosCustomerEntity &customer)
{
    if (refusesChange())
        return;
    if (isClosed())
        return;
    publishAndRecalculate(state().withCustomer(customer));
}

// The loyalty points go with the customer, so they cannot stay on a cart that has none.
void CartCubit::unlinkCustomer()
{
    if (refusesChange())
        return;
    if (isClosed())
        return;
    publishAndRecalculate(state().withCustomer(std::nullopt).withLoyaltyPointsUsed(0));
}

// Starts from a fresh state, so nothing of the current cart is mixed in. The draft's amounts are
// emitted once and then recalculated from its lines; they remain only if those lines are refused.
void CartCubit::loadFromDraft(const PosDraftSaleModel &draft)
{
    if (refusesChange())
        return;
    if (isClosed())
        return;
    CartState loaded;
    loaded.items = draft.items;
    loaded.customer = draft.customer;
    loaded.couponCode = draft.couponCode;
    loaded.loyaltyPointsUsed = draft.loyaltyPointsUsed;
    loaded.subtotalCents = draft.subtotalCents;
    loaded.discountCents = draft.discountCents;
    loaded.taxCents = draft.taxCents;
    loaded.totalCents = draft.totalCents;
    publishAndRecalculate(loaded);
}

// Needs no recalculation, since a default state already has zero amounts. The customer, coupon and
// points are dropped too.
void CartCubit::clearCart()
{
    if (refusesChange())
        return;
    publish(CartState{});
}

// An old error is cleared first, but returns if the kept lines still fail the check.
void CartCubit::restore(const CartState &kept)
{
    if (refusesChange() || isClosed())
        return;
    publishAndRecalculate(kept.withStatus(CartStatus::idle).withError(std::nullopt));
}

// Emits no state, as the cart itself is unchanged; an operation already refused is not repeated
// after thawing.
void CartCubit::setFrozen(bool frozen)
{
    m_frozen = frozen;
}

// Not a plain query: it emits the signal whenever it refuses. Change methods call it before their
// other checks, so a frozen cart reports even a request that would have been ignored.
bool CartCubit::refusesChange()
{
    if (!m_frozen)
        return false;
    Q_EMIT refusedWhileFrozen();
    return true;
}

} // namespace zv
