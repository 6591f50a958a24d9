/*
 * Takes over the shared API client handed to the seller repository and keeps it.
 */
#include "feature/seller/data/repositories/seller_repository_impl.h"

#include "core/network/api_client.h"

namespace zv {

SellerRepositoryImpl::SellerRepositoryImpl(std::shared_ptr<ApiClient> client) : m_client(std::move(client)) {}

SellerRepositoryImpl::~SellerRepositoryImpl() = default;

} // namespace zv
