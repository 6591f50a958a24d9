#include "feature/pos/presentation/cubit/cart_draft.h"

#include "feature/pos/presentation/cubit/cart_state.h"

namespace zv {

PosDraftSaleModel draftFromCart(const CartState &cart, const QString &id, const QDateTime &at)
{
    PosDraftSaleModel draft;
    draft.id = id;
    draft.createdAt = at;
    draft.updatedAt = at;
    draft.items = cart.items;
    draft.customer = cart.customer;
    draft.couponCode = cart.couponCode;
    draft.loyaltyPointsUsed = cart.loyaltyPointsUsed;
    draft.subtotal = cart.subtotal;
    draft.discountAmount = cart.discountAmount;
    draft.taxAmount = cart.taxAmount;
    draft.total = cart.total;
    return draft;
}

} // namespace zv
