#pragma once

#include "core/enums/enum_names.h"

namespace zv {

// How a sale was paid; the name is sent as the sale's "payment_method".
enum class PosPaymentMethod { cash, card, qr, split };

template <>
struct EnumNames<PosPaymentMethod> {
    static constexpr const char *type = "PosPaymentMethod";
    static constexpr auto names = std::to_array<EnumName<PosPaymentMethod>>({
        {PosPaymentMethod::cash, "cash", "cash"},
        {PosPaymentMethod::card, "card", "card"},
        {PosPaymentMethod::qr, "qr", "qr"},
        {PosPaymentMethod::split, "split", "split"},
    });
};

} // namespace zv
