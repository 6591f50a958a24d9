#pragma once

#include <QWidget>

#include <memory>

namespace zv {

class Navigator;
class PermissionCubit;
class RolesRepository;
class StoreUsersRepository;

namespace staff {
class StoreUsersCubit;
}

// How the staff list is arranged at a window width: a list below 600, a grid whose content
// is at most 960 wide from 600 and at most 1200 wide from 950.
struct StaffListArrangement {
    bool grid = false;
    int maxContentWidth = 0; // 0: the full width
    bool operator==(const StaffListArrangement &) const = default;
};
StaffListArrangement staffListArrangement(int windowWidth);

// The grid at a content width: 3 columns from 1100, 2 from 720, else 1; a card is 3.2 times
// as wide as high in one column, 2.6 times otherwise.
struct StaffGridShape {
    int columns = 1;
    double aspect = 3.2;
    bool operator==(const StaffGridShape &) const = default;
};
StaffGridShape staffGridShape(int gridWidth);

// "/users": the store's staff, searched, filtered by status, paged, opened and added.
class StoreUsersPage final : public QWidget {
    Q_OBJECT
public:
    // With no repositories the registry's are used.
    StoreUsersPage(Navigator *navigator, PermissionCubit *permissions,
                   std::shared_ptr<StoreUsersRepository> repository = {}, std::shared_ptr<RolesRepository> roles = {},
                   int searchDebounceMs = 350, QWidget *parent = nullptr);
    ~StoreUsersPage() override;

    staff::StoreUsersCubit *cubit() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Parts;
    std::unique_ptr<Parts> m_d;
};

} // namespace zv
