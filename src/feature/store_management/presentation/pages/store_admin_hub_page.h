#pragma once

#include <QWidget>

#include <memory>

class QTabBar;

namespace zv::store_admin {

class StoreAdminMetaCubit;
class StoreManagementRepository;
class StoreRolesCubit;
class StoreStaffListCubit;
class StoreUsersCubit;
struct AdminStore;

// One store for the platform administrators: who may work in it (access), its staff
// accounts and its roles, in three tabs. Each tab's state holder is made, and loads, the
// first time the tab shows; the sheets and dialogs opened here work on the same holders.
class StoreAdminHubPage final : public QWidget {
    Q_OBJECT
public:
    static constexpr int accountSearchDebounceMs = 350;

    // With no repository the registry's is used.
    explicit StoreAdminHubPage(const AdminStore &store, std::shared_ptr<StoreManagementRepository> repository = {},
                               QWidget *parent = nullptr);
    ~StoreAdminHubPage() override;

    QTabBar *tabBar() const;
    // Null until first needed.
    StoreUsersCubit *usersCubit() const;
    StoreStaffListCubit *staffCubit() const;
    StoreRolesCubit *rolesCubit() const;
    StoreAdminMetaCubit *metaCubit() const;
    // The open assign sheet's account search: its timer's end, as its timeout does.
    void fireAccountSearchTimer();
    bool accountSearchPending() const;

private:
    struct Parts;
    std::unique_ptr<Parts> m_d;
};

} // namespace zv::store_admin
