/*
 * Copies a cart into a draft that CartCubit::loadFromDraft can take up again.
 */
#include "feature/pos/presentation/cubit/cart_draft.h"

#include "feature/pos/presentation/cubit/cart_state.h"

namespace zv {

PosDraftSaleModel draftFromCart(const CartState &cart, const QString &id, const QDateTime &at)
{
    PosDraftSaleModel draft;
    draft.id = id;
    draft.createdAt = at;
    // A new draft counts as last updated when it was created.
    draft.updatedAt = at;
    draft.items = cart.items;
    draft.customer = cart.customer;
    draft.couponCode = cart.couponCode;
    draft.loyaltyPointsUsed = cart.loyaltyPointsUsed;
    // The amounts are copied as they stand, without recalculation; status and error texts are left
    // behind.
    draft.subtotalCents = cart.subtotalCents;
    draft.discountCents = cart.discountCents;
    draft.taxCents = cart.taxCents;
    draft.totalCents = cart.totalCents;
    return draft;
}

} // namespace zv
