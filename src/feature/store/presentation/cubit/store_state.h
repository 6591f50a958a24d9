#pragma once

#include "feature/store/data/models/store_model.h"

#include <QString>

#include <optional>
#include <variant>

namespace zv {

struct StoreInitial {
    bool operator==(const StoreInitial &) const = default;
};
struct StoreLoading {
    bool operator==(const StoreLoading &) const = default;
};
struct StoreLoaded {
    StoreModel store;
    std::optional<KycStatusModel> kycStatus;
    bool operator==(const StoreLoaded &) const = default;
};
// A save runs; the store is the one before it.
struct StoreUpdating {
    StoreModel store;
    std::optional<KycStatusModel> kycStatus;
    bool operator==(const StoreUpdating &) const = default;
};
// A save succeeded and has not been acknowledged yet.
struct StoreUpdated {
    StoreModel store;
    std::optional<KycStatusModel> kycStatus;
    bool operator==(const StoreUpdated &) const = default;
};
struct StoreError {
    QString message;
    bool operator==(const StoreError &) const = default;
};

using StoreState = std::variant<StoreInitial, StoreLoading, StoreLoaded, StoreUpdating, StoreUpdated, StoreError>;

// "StoreState.loaded(store: ..., kycStatus: ...)" and the like.
QString storeStateText(const StoreState &state);

} // namespace zv
