/*
 * The states a stock issue passes through, held one at a time in a variant; only the failure
 * carries data.
 */
#pragma once

#include <QString>

#include <variant>

namespace zv {

struct StockOutInitial {
    bool operator==(const StockOutInitial &) const = default;
};
struct StockOutSubmitting {
    bool operator==(const StockOutSubmitting &) const = default;
};
struct StockOutSuccess {
    bool operator==(const StockOutSuccess &) const = default;
};
struct StockOutFailure {
    // The text errorMessage() made from the exception that ended the request.
    QString message;
    bool operator==(const StockOutFailure &) const = default;
};

using StockOutState = std::variant<StockOutInitial, StockOutSubmitting, StockOutSuccess, StockOutFailure>;

} // namespace zv
