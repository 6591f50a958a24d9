/*
 * Gets the catalog of roles and permissions through a shared ApiClient and keeps nothing from one
 * call to the next.
 */
#pragma once

#include "core/services/permission_repository.h"

#include <memory>

namespace zv {

class ApiClient;

class PermissionRepositoryImpl final : public PermissionRepository {
public:
    explicit PermissionRepositoryImpl(std::shared_ptr<ApiClient> client);
    QCoro::Task<RolePermissionCatalogEntity> getRolePermissionCatalog() override;

private:
    std::shared_ptr<ApiClient> m_client;
};

} // namespace zv
