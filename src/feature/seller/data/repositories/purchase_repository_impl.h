/*
 * Ties the purchase repository interface to a shared API client, for which a forward declaration
 * is enough here.
 */
#pragma once

#include "feature/seller/domain/repositories/purchase_repository.h"

#include <memory>

namespace zv {

class ApiClient;

class PurchaseRepositoryImpl final : public PurchaseRepository {
public:
    explicit PurchaseRepositoryImpl(std::shared_ptr<ApiClient> client);
    ~PurchaseRepositoryImpl() override;

private:
    std::shared_ptr<ApiClient> m_client;
};

} // namespace zv
