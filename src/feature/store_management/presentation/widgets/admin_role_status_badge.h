#pragma once

class QWidget;

namespace zv {
class PillBadge;
}

namespace zv::store_admin {

struct AdminStoreRole;

// "active" in any case on the primary container, anything else inactive on the error one.
PillBadge *adminRoleStatusBadge(const AdminStoreRole &role, QWidget *parent);

} // namespace zv::store_admin
