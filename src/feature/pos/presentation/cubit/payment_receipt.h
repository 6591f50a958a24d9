#pragma once

#include "feature/printing/domain/entities/receipt_data.h"

#include <QString>

#include <optional>

namespace zv {

struct CartState;
struct CurrencySettingsEntity;
struct PaymentState;

// The receipt of a completed payment, from the cart it paid for; none without a completed sale.
std::optional<ReceiptData> receiptFromPayment(const CartState &cart, const std::optional<QString> &cashierName,
                                              const CurrencySettingsEntity &currency, const PaymentState &payment);

} // namespace zv
