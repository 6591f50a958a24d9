#pragma once

#include "feature/pos/data/models/pos_draft_sale_model.h"

#include <QDateTime>
#include <QString>

namespace zv {

struct CartState;

// The cart as a stored draft (lines, customer, coupon, points and amounts) made at `at`; who
// parked it and on which shift and terminal is the caller's to fill in.
PosDraftSaleModel draftFromCart(const CartState &cart, const QString &id, const QDateTime &at);

} // namespace zv
