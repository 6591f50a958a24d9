#pragma once

#include "core/utils/money.h"
#include "feature/pos/domain/entities/pos_entities.h"

#include <QList>
#include <QString>

#include <optional>

namespace zv {

enum class CartStatus { idle, error };

// The cashier's cart. Copies keep the coupon code: only a parked cart brings one in.
struct CartState {
    CartStatus status = CartStatus::idle;
    QList<PosCartItemEntity> items{};
    std::optional<PosCustomerEntity> customer{};
    std::optional<QString> couponCode{};
    qint64 loyaltyPointsUsed = 0;
    // Whole cents: the sum of the lines' gross amounts, the sum of their rounded discounts,
    // the tax, and the subtotal less the discount plus the tax.
    money::Cents subtotalCents = 0;
    money::Cents discountCents = 0;
    money::Cents taxCents = 0;
    money::Cents totalCents = 0;
    std::optional<QString> couponError{};
    std::optional<QString> errorMessage{};

    bool operator==(const CartState &) const = default;

    bool isEmpty() const { return items.isEmpty(); }

    CartState withStatus(CartStatus next) const
    {
        CartState out = *this;
        out.status = next;
        return out;
    }
    CartState withItems(QList<PosCartItemEntity> next) const
    {
        CartState out = *this;
        out.items = std::move(next);
        return out;
    }
    CartState withCustomer(std::optional<PosCustomerEntity> next) const
    {
        CartState out = *this;
        out.customer = std::move(next);
        return out;
    }
    CartState withLoyaltyPointsUsed(qint64 next) const
    {
        CartState out = *this;
        out.loyaltyPointsUsed = next;
        return out;
    }
    CartState withAmounts(money::Cents nextSubtotal, money::Cents nextDiscount, money::Cents nextTax,
                          money::Cents nextTotal) const
    {
        CartState out = *this;
        out.subtotalCents = nextSubtotal;
        out.discountCents = nextDiscount;
        out.taxCents = nextTax;
        out.totalCents = nextTotal;
        return out;
    }
    CartState withCouponError(std::optional<QString> next) const
    {
        CartState out = *this;
        out.couponError = std::move(next);
        return out;
    }
    CartState withError(std::optional<QString> next) const
    {
        CartState out = *this;
        out.errorMessage = std::move(next);
        return out;
    }
};

} // namespace zv
