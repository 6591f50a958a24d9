#pragma once

#include "core/utils/job.h"
#include "shared/widgets/bottom_sheet.h"

#include <QStringList>

#include <memory>
#include <optional>

namespace zv {

class PermissionCatalogCubit;
class PermissionCatalogRepository;

// The permission picker: the whole catalog grouped by resource, the caller's set ticked
// once the catalog has loaded (again after a retry). Saving answers the chosen ids; the
// close button answers none. Rows are built once per catalog; a selection change only
// updates the check boxes. With `noteUnassignable` a row that cannot be ticked says so.
class AssignPermissionsSheet final : public BottomSheet {
    Q_OBJECT
public:
    // With no repository the registry's is used.
    static Job<std::optional<QStringList>> show(QWidget *context, QStringList initialIds,
                                                std::shared_ptr<PermissionCatalogRepository> repository = {},
                                                bool noteUnassignable = true);

    AssignPermissionsSheet(QWidget *anchor, std::shared_ptr<PermissionCatalogRepository> repository,
                           QStringList initialIds, bool noteUnassignable = true);
    ~AssignPermissionsSheet() override;

    PermissionCatalogCubit *cubit() const;
    const std::optional<QStringList> &answer() const;

private:
    struct Parts;
    std::unique_ptr<Parts> m_d;
};

} // namespace zv
