#pragma once

#include "feature/pos/domain/entities/pos_entities.h"
#include "feature/pos/presentation/cubit/cart_state.h"

#include <QString>

#include <optional>

namespace zv {

enum class PosPaymentStatus { idle, processing, success, failure };

struct PaymentState {
    PosPaymentStatus status = PosPaymentStatus::idle;
    PosPaymentMethod selectedMethod = PosPaymentMethod::cash;
    double cashReceived = 0.0;
    std::optional<QString> cardAuthCode{};
    double splitCash = 0.0;
    double splitCard = 0.0;
    std::optional<PosSaleEntity> completedSale{};
    std::optional<QString> errorMessage{};
    // The cart as it was sent by the charge running or ended: the receipt and the clean-up
    // after it use this, not the live cart.
    std::optional<CartState> chargedCart{};

    bool operator==(const PaymentState &) const = default;

    PaymentState withStatus(PosPaymentStatus next) const
    {
        PaymentState out = *this;
        out.status = next;
        return out;
    }
    PaymentState withCompletedSale(std::optional<PosSaleEntity> next) const
    {
        PaymentState out = *this;
        out.completedSale = std::move(next);
        return out;
    }
    PaymentState withError(std::optional<QString> next) const
    {
        PaymentState out = *this;
        out.errorMessage = std::move(next);
        return out;
    }
};

// Whether the cash handed over pays the total, compared in whole cents so that 9.999 and
// 10.00 (which print alike) are not told apart.
bool cashCoversTotal(double cashReceived, double total);
// "Cash received ($4.00) is less than the total ($10.00)."
QString cashShortText(double cashReceived, double total);

} // namespace zv
