#pragma once

#include "core/utils/job.h"
#include "shared/widgets/bottom_sheet.h"

#include <QSet>
#include <QString>

#include <memory>
#include <optional>

namespace zv::store_admin {

class StoreAdminPermissionCatalogCubit;
class StoreManagementRepository;

// The whole platform catalog by resource with tick boxes, for one role's complete set. The
// initial ids are ticked whenever a load succeeds (again after a retry). Saving answers the
// selection; closing answers none. The rows are built once per catalog; a tick only updates
// the boxes.
class AdminAssignPermissionsSheet final : public BottomSheet {
    Q_OBJECT
public:
    // With no repository the registry's is used.
    static Job<std::optional<QSet<QString>>> show(QWidget *context, QSet<QString> initialIds,
                                                  std::shared_ptr<StoreManagementRepository> repository = {});

    AdminAssignPermissionsSheet(QWidget *anchor, std::shared_ptr<StoreManagementRepository> repository,
                                QSet<QString> initialIds);
    ~AdminAssignPermissionsSheet() override;

    StoreAdminPermissionCatalogCubit *cubit() const;
    const std::optional<QSet<QString>> &answer() const;

private:
    struct Parts;
    std::unique_ptr<Parts> m_d;
};

} // namespace zv::store_admin
