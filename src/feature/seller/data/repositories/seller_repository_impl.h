/*
 * Binds the seller repository interface to a shared API client, declared here without its full
 * header.
 */
#pragma once

#include "feature/seller/domain/repositories/seller_repository.h"

#include <memory>

namespace zv {

class ApiClient;

class SellerRepositoryImpl final : public SellerRepository {
public:
    explicit SellerRepositoryImpl(std::shared_ptr<ApiClient> client);
    ~SellerRepositoryImpl() override;

private:
    std::shared_ptr<ApiClient> m_client;
};

} // namespace zv
