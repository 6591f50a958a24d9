/*
 * Takes over the shared API client handed to the purchase repository and keeps it for its
 * lifetime.
 */
#include "feature/seller/data/repositories/purchase_repository_impl.h"

#include "core/network/api_client.h"

namespace zv {

PurchaseRepositoryImpl::PurchaseRepositoryImpl(std::shared_ptr<ApiClient> client) : m_client(std::move(client)) {}

PurchaseRepositoryImpl::~PurchaseRepositoryImpl() = default;

} // namespace zv
