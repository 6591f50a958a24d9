/*
 * Holds back a page until the permission holder grants its resource and action. A stack carries a
 * waiting view, a refusal and, once granted, the page; refresh() picks among them at construction,
 * on every state change and when the holder is destroyed. permissionRouteGate wraps this up as the
 * gate that routes use.
 */
#include "shared/widgets/permission_page_gate.h"

#include "core/routing/page_cover_event.h"
#include "core/services/translator.h"
#include "shared/bloc/permission_cubit.h"
#include "shared/widgets/loading_error.h"

#include <QCoreApplication>
#include <QStackedLayout>

namespace zv {

PermissionPageGate::PermissionPageGate(std::function<QWidget *()> build, QString resource, QString action,
                                       PermissionCubit *holder, QWidget *parent)
    : QWidget(parent), m_build(std::move(build)), m_resource(std::move(resource)), m_action(std::move(action)),
      m_holder(holder)
{
    setObjectName(QStringLiteral("permissionPageGate"));
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_waiting = new LoadingWidget(std::nullopt, this);
    m_waiting->setObjectName(QStringLiteral("permissionPageWaiting"));
    m_stack->addWidget(m_waiting);
    m_refusal = new ErrorView(t("common.no_permission"), {}, this);
    m_refusal->setObjectName(QStringLiteral("permissionPageRefusal"));
    m_stack->addWidget(m_refusal);
    if (m_holder) {
        connect(m_holder, &StateHolder::stateChanged, this, &PermissionPageGate::refresh);
        connect(m_holder, &QObject::destroyed, this, [this] {
            // Cleared first, so that refresh() does not ask a holder that is being destroyed.
            m_holder = nullptr;
            refresh();
        });
    }
    refresh();
}

bool PermissionPageGate::isRefused() const
{
    return m_stack->currentWidget() == m_refusal;
}

// A cover event goes to the built page, whose answer is returned; before there is a page the gate
// handles it like any other event.
bool PermissionPageGate::event(QEvent *event)
{
    if (event->type() == PageCoverEvent::eventType() && m_content)
        return QCoreApplication::sendEvent(m_content, event);
    return QWidget::event(event);
}

void PermissionPageGate::refresh()
{
    if (m_holder && m_holder->hasPermission(m_resource, m_action)) {
        // The page is built once and kept. Losing the permission only switches the stack, so a
        // page granted again returns as it was. A builder that yields null leads to the refusal
        // and is tried again at the next refresh.
        if (!m_content && m_build) {
            m_content = m_build();
            if (m_content)
                m_stack->addWidget(m_content);
        }
        if (m_content) {
            m_stack->setCurrentWidget(m_content);
            return;
        }
    }
    const bool loading = m_holder
        && (std::holds_alternative<PermissionInitial>(m_holder->state())
            || std::holds_alternative<PermissionLoading>(m_holder->state()));
    m_stack->setCurrentWidget(loading ? m_waiting : m_refusal);
}

SellerRoutes::PageGate permissionRouteGate(std::function<PermissionCubit *()> holder)
{
    return [holder = std::move(holder)](std::function<QWidget *()> page, const QString &resource,
                                        const QString &action, bool refused) -> QWidget * {
        // A refused route does not call holder() at all. The gate has no parent yet, so whoever
        // receives it has to place or delete it.
        return new PermissionPageGate(std::move(page), resource, action, refused || !holder ? nullptr : holder());
    };
}

} // namespace zv
