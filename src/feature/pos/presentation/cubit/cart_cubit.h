#pragma once

#include "feature/pos/presentation/cubit/cart_state.h"
#include "shared/bloc/cubit.h"

#include <memory>
#include <optional>

namespace zv {

class CustomerDisplayController;
struct PosDraftSaleModel;

// The selling screen's cart: prices every line, validates the numbers and hands every state
// it produces (the initial one and unchanged ones too) to the customer display. Each
// operation first emits the changed lines with the previous totals, then the recalculated
// cart. Out-of-range indices are ignored; nothing fails towards the caller.
class CartCubit final : public Cubit<CartState> {
    Q_OBJECT
public:
    explicit CartCubit(std::shared_ptr<CustomerDisplayController> display, QObject *parent = nullptr);

    void addItem(const PosProductEntity &product, qint64 qty = 1,
                 const std::optional<PosVariantEntity> &variant = std::nullopt);
    void updateItemQty(qsizetype index, qint64 qty);
    void removeItem(qsizetype index);
    void setItemDiscount(qsizetype index, double percentage);
    void linkCustomer(const PosCustomerEntity &customer);
    void unlinkCustomer();
    void loadFromDraft(const PosDraftSaleModel &draft);
    // A cart an earlier selling screen of this session left, taken up as it was.
    void restore(const CartState &kept);
    void clearCart();

    // While a charge runs the cart is the sale on its way: every change above is refused,
    // and reported through refusedWhileFrozen, until the cart is thawed.
    void setFrozen(bool frozen);
    bool isFrozen() const { return m_frozen; }

    static inline const QString invalidValuesText = QStringLiteral("Invalid cart item values");
    static inline const QString overflowText = QStringLiteral("Cart calculation overflow");
    static inline const QString couponErrorText = QStringLiteral("Failed to validate coupon");

Q_SIGNALS:
    void refusedWhileFrozen();

private:
    bool refusesChange();
    void publish(const CartState &next);
    void publishAndRecalculate(const CartState &changed);
    void recalculate();

    std::shared_ptr<CustomerDisplayController> m_display;
    bool m_frozen = false;
};

} // namespace zv
