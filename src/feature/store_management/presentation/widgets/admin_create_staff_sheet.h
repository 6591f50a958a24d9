#pragma once

#include "core/utils/job.h"
#include "shared/widgets/bottom_sheet.h"

#include <memory>

namespace zv::store_admin {

class StoreAdminMetaCubit;
class StoreStaffListCubit;
struct AdminStore;

// A new staff account of one store: personal details, sign-in and a role of the store. The
// form is checked only when submitted, field by field; the password is counted and sent as
// typed. Works on the hub's holders, so a creation reloads the staff tab behind it.
class AdminCreateStaffSheet final : public BottomSheet {
    Q_OBJECT
public:
    // Ends when the sheet closes.
    static Job<> show(QWidget *context, const AdminStore &store, StoreStaffListCubit *staff, StoreAdminMetaCubit *meta);

    AdminCreateStaffSheet(QWidget *context, const AdminStore &store, StoreStaffListCubit *staff, StoreAdminMetaCubit *meta);
    ~AdminCreateStaffSheet() override;

private:
    struct Parts;
    std::unique_ptr<Parts> m_d;
};

} // namespace zv::store_admin
