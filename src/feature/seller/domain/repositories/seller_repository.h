#pragma once

namespace zv {

// Registered for the seller area; it has no operations yet and nothing resolves it.
class SellerRepository {
public:
    virtual ~SellerRepository() = default;
};

} // namespace zv
