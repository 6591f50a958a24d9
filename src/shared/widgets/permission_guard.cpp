#include "shared/widgets/permission_guard.h"

#include "shared/bloc/permission_cubit.h"

#include <QVBoxLayout>

namespace zv {

PermissionGuard::PermissionGuard(QWidget *child, PermissionGuardMode mode, QString resource, QString action,
                                 PermissionCubit *holder, QWidget *parent)
    : QWidget(parent), m_child(child), m_mode(mode), m_resource(std::move(resource)), m_action(std::move(action)),
      m_holder(holder)
{
    setObjectName(QStringLiteral("permissionGuard"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (m_child)
        layout->addWidget(m_child);
    if (m_holder) {
        connect(m_holder, &StateHolder::stateChanged, this, &PermissionGuard::refresh);
        connect(m_holder, &QObject::destroyed, this, [this] {
            m_holder = nullptr;
            refresh();
        });
    }
    m_allowed = true; // so that the first refresh applies the answer
    refresh();
}

void PermissionGuard::setVisible(bool visible)
{
    m_ownerVisible = visible;
    QWidget::setVisible(visible && m_allowed);
}

void PermissionGuard::refresh()
{
    const bool allowed = m_holder && m_holder->hasPermission(m_resource, m_action);
    if (allowed == m_allowed)
        return;
    m_allowed = allowed;
    if (!allowed) {
        QWidget::setVisible(false);
    } else if (parentWidget()) {
        QWidget::setVisible(m_ownerVisible);
    } else {
        // Not placed yet: showing now would make it a window of its own. Undo our hide so
        // that it shows with the parent it is given.
        setAttribute(Qt::WA_WState_ExplicitShowHide, false);
    }
}

} // namespace zv
