#pragma once

namespace zv {

// Registered for the purchase area; it has no operations yet and nothing resolves it.
class PurchaseRepository {
public:
    virtual ~PurchaseRepository() = default;
};

} // namespace zv
