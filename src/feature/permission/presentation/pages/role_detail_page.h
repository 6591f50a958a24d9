#pragma once

#include <QString>
#include <QWidget>

#include <memory>

namespace zv {

class PermissionCatalogRepository;
class PermissionCubit;
class RoleDetailCubit;
class RolesRepository;

// One role with its data and grouped permissions; edit, a new permission set and delete
// for users holding ("role", "manage"). The page closes itself with true after a delete.
class RoleDetailPage final : public QWidget {
    Q_OBJECT
public:
    // The head of the permissions card is one row from this width up.
    static constexpr int wideCardFrom = 380;

    // With no repositories the registry's are used.
    RoleDetailPage(QString roleId, PermissionCubit *permissions, std::shared_ptr<RolesRepository> roles = {},
                   std::shared_ptr<PermissionCatalogRepository> catalog = {}, QWidget *parent = nullptr);
    ~RoleDetailPage() override;

    RoleDetailCubit *cubit() const;

private:
    struct Parts;
    std::unique_ptr<Parts> m_d;
};

} // namespace zv
