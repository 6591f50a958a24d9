/*
 * Fetches "users/meta" and turns the answer into the catalog of roles and permissions, with the
 * JSON reading left to RolePermissionCatalogModel.
 */
#include "feature/permission/data/repositories/permission_repository_impl.h"

#include "core/network/api_client.h"
#include "core/utils/json_read.h"
#include "feature/permission/data/models/permission_models.h"

namespace zv {

namespace {
// The kind is checked first because toObject() on anything else gives an empty object, and the
// error would then wrongly point at a missing "roles" list.
RolePermissionCatalogModel readCatalog(const QJsonValue &data)
{
    if (!data.isObject())
        throw json::JsonReadError("the permission answer must be an object");
    return RolePermissionCatalogModel::fromJson(data.toObject());
}
} // namespace

PermissionRepositoryImpl::PermissionRepositoryImpl(std::shared_ptr<ApiClient> client) : m_client(std::move(client)) {}

QCoro::Task<RolePermissionCatalogEntity> PermissionRepositoryImpl::getRolePermissionCatalog()
{
    const auto response = co_await m_client->get<RolePermissionCatalogModel>(QStringLiteral("users/meta"), readCatalog);
    // No data counts as no roles at all.
    co_return response.data ? response.data->toEntity() : RolePermissionCatalogEntity{};
}

} // namespace zv
