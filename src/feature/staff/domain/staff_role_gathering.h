#pragma once

#include "feature/staff/domain/entities/staff_entities.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <memory>

namespace zv {

class RolesRepository;

// Every role of the store, read 200 a page, page after page until the reported total is
// reached, a page comes back empty, or 50 pages were read. A failing page fails it all.
QCoro::Task<QList<StoreRoleWithPermissions>> loadAllRolesForDropdown(std::shared_ptr<RolesRepository> repository);

// The gathered roles in their order; a given role replaces a gathered one of its id in that
// place, or follows them.
QList<StoreRoleWithPermissions> mergeStaffRoles(const QList<StoreRoleWithPermissions> &gathered,
                                                const QList<StoreRoleWithPermissions> &given);

} // namespace zv
