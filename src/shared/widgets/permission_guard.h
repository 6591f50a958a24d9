#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

namespace zv {

class PermissionCubit;

// What a guard does without the permission; every guard hides.
enum class PermissionGuardMode { hide };

// Shows one control only while the signed-in user holds (resource, action). It follows the
// permission holder's state, so the control appears once the set has loaded and vanishes
// while it reloads, after a failure and at sign-out. Without a holder (or once it is gone)
// the control stays hidden: a guard fails closed. A hidden guard takes no room.
class PermissionGuard final : public QWidget {
    Q_OBJECT
public:
    PermissionGuard(QWidget *child, PermissionGuardMode mode, QString resource, QString action,
                    PermissionCubit *holder, QWidget *parent = nullptr);

    QWidget *child() const { return m_child; }
    bool isAllowed() const { return m_allowed; }

    // The owner's wish is kept; the guard still hides while the permission is missing.
    void setVisible(bool visible) override;

private:
    void refresh();

    QWidget *m_child;
    PermissionGuardMode m_mode;
    QString m_resource;
    QString m_action;
    QPointer<PermissionCubit> m_holder;
    bool m_allowed = false;
    bool m_ownerVisible = true;
};

} // namespace zv
