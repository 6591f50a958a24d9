#pragma once

#include "feature/pos/domain/entities/enum_names.h"

namespace zv {

// How a sale was paid; the name is sent as the sale's "payment_method".
enum class PosPaymentMethod { cash, card, qr, split };

template <>
struct EnumNames<PosPaymentMethod> {
    static constexpr const char *type = "PosPaymentMethod";
    static constexpr std::array<const char *, 4> values{"cash", "card", "qr", "split"};
};

} // namespace zv
