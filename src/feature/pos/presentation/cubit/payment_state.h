#pragma once

#include "core/utils/money.h"
#include "feature/pos/domain/entities/currency_settings_entity.h"
#include "feature/pos/domain/entities/pos_entities.h"
#include "feature/pos/presentation/cubit/cart_state.h"

#include <QString>

#include <optional>

namespace zv {

enum class PosPaymentStatus { idle, processing, success, failure };

struct PaymentState {
    PosPaymentStatus status = PosPaymentStatus::idle;
    PosPaymentMethod selectedMethod = PosPaymentMethod::cash;
    // Whole cents, rounded once from what was typed.
    money::Cents cashReceivedCents = 0;
    std::optional<QString> cardAuthCode{};
    money::Cents splitCashCents = 0;
    money::Cents splitCardCents = 0;
    std::optional<PosSaleEntity> completedSale{};
    std::optional<QString> errorMessage{};
    // The cart as it was sent by the charge running or ended: the receipt and the clean-up
    // after it use this, not the live cart.
    std::optional<CartState> chargedCart{};
    // The currency the cashier chose to type cash in; kept from one sale to the next.
    std::optional<SupportedCurrency> cashInputCurrency{};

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

// Whether the cash handed over pays the total.
bool cashCoversTotal(money::Cents cashReceived, money::Cents total);
// The change the cash gives back: the cash less the total, never below 0. The screen, the
// customer display and the receipt all show this one number.
money::Cents changeDueCents(money::Cents cashReceived, money::Cents total);
// "Cash received ($4.00) is less than the total ($10.00)."
QString cashShortText(money::Cents cashReceived, money::Cents total);

} // namespace zv
