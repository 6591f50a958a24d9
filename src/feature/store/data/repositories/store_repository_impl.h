/*
 * Declares the store repository that works over a shared ApiClient.
 */
#pragma once

#include "feature/store/domain/repositories/store_repository.h"

#include <memory>

namespace zv {

class ApiClient;

class StoreRepositoryImpl final : public StoreRepository {
public:
    explicit StoreRepositoryImpl(std::shared_ptr<ApiClient> client);

    QCoro::Task<StoreModel> getStore(QString storeId) override;
    // Empty both when there is no status and when the lookup failed; callers cannot tell the two
    // apart.
    QCoro::Task<std::optional<KycStatusModel>> getKycStatus(QString storeId) override;
    QCoro::Task<StoreModel> updateStore(QString storeId, UpdateStorePayload payload) override;

private:
    std::shared_ptr<ApiClient> m_client;
};

} // namespace zv
