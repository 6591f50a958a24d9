#pragma once

#include "shared/widgets/record_list_frame.h"

#include <memory>

namespace zv {

class Navigator;
class PermissionCubit;
class UnitManagementCubit;

// Every unit the store sees, its own beside the platform's, with counts, a search, filter
// chips and, for ("unit", "manage"), creating, editing and deleting custom units.
class UnitManagementPage final : public RecordListFrame {
    Q_OBJECT
public:
    UnitManagementPage(Navigator *navigator, PermissionCubit *permissions, QWidget *parent = nullptr);
    // Over a holder made by the caller (tests); the page closes it.
    UnitManagementPage(Navigator *navigator, PermissionCubit *permissions, std::shared_ptr<UnitManagementCubit> cubit,
                       QWidget *parent = nullptr);
    ~UnitManagementPage() override;

    UnitManagementCubit *cubit() const;

private:
    struct Parts;
    std::unique_ptr<Parts> m_d;
};

} // namespace zv
