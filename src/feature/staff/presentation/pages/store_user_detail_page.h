#pragma once

#include "feature/staff/domain/entities/staff_entities.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

namespace zv {

class PermissionCatalogRepository;
class PermissionCubit;
class RolesRepository;
class StoreUserDetailCubit;
class StoreUsersRepository;

// The header's look at its current size: one row from 720 wide; narrower, a centred column
// whose avatar shrinks to 34 below 240 high (no badges then) and to 28 below 210.
struct StaffDetailHeaderLook {
    bool oneRow = false;
    int avatarRadius = 44;
    bool badges = true;
    bool smallest = false;
    bool operator==(const StaffDetailHeaderLook &) const = default;
};
StaffDetailHeaderLook staffDetailHeaderLook(int width, int height);

// The roles offered: the grantable roles by id (a repeated id keeps its first place and takes
// the later record), then the known roles not yet among them.
QList<StoreRoleWithPermissions> staffRoleChoices(const QList<StoreRoleWithPermissions> &available,
                                                 const QList<StoreRoleWithPermissions> &known);

// A role chip of the roles card.
struct StaffListedRole {
    QString id;
    QString name;
    QString code;
    bool operator==(const StaffListedRole &) const = default;
};
// The choices plus every assigned role not among them, kept when the trimmed, lower-case
// search is in the name or code, sorted by name.
QList<StaffListedRole> staffListedRoles(const QList<StoreRoleWithPermissions> &choices,
                                        const QList<StoreUserRole> &assigned, const QString &search);

// What the permission picker's answer asks for.
struct StaffPermissionPlan {
    enum class Kind { none, grant, revoke, assign };
    Kind kind = Kind::none;
    QStringList ids;
    bool operator==(const StaffPermissionPlan &) const = default;
};
StaffPermissionPlan staffPermissionPlan(const QStringList &current, const QStringList &answer);

// Every run of underscores and blanks splits the text; each piece starts in upper case.
QString staffTitleize(const QString &text);
// Day/month/year of the local date, without leading zeros: 5/3/2025.
QString staffJoinedDate(const QDateTime &time);

// One staff account: header, contact, roles and direct permissions, and the menu's edit,
// status, password reset and delete. The page closes itself with true after a delete.
class StoreUserDetailPage final : public QWidget {
    Q_OBJECT
public:
    // With no repositories the registry's are used.
    StoreUserDetailPage(QString userId, QList<StoreRoleWithPermissions> knownRoles, PermissionCubit *permissions,
                        std::shared_ptr<StoreUsersRepository> users = {}, std::shared_ptr<RolesRepository> roles = {},
                        std::shared_ptr<PermissionCatalogRepository> catalog = {}, QWidget *parent = nullptr);
    ~StoreUserDetailPage() override;

    StoreUserDetailCubit *cubit() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Parts;
    std::unique_ptr<Parts> m_d;
};

} // namespace zv
