#pragma once

#include "core/routing/seller_routes.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QStackedLayout;

namespace zv {

class PermissionCubit;

// A whole page that needs (resource, action). The page is built only once the signed-in user's
// permission set grants the pair, so a page opened without it sends nothing; until then the
// gate shows a progress indicator while the set loads and a refusal once it has loaded without
// the pair, failed or gone. Like the guards it fails closed and follows the holder's state.
class PermissionPageGate final : public QWidget {
    Q_OBJECT
public:
    PermissionPageGate(std::function<QWidget *()> build, QString resource, QString action, PermissionCubit *holder,
                       QWidget *parent = nullptr);

    // The built page, or null while the pair has not been granted yet.
    QWidget *content() const { return m_content; }
    bool isRefused() const;

protected:
    // The page's own events that its navigator sends to the gate in its place.
    bool event(QEvent *event) override;

private:
    void refresh();

    std::function<QWidget *()> m_build;
    QString m_resource;
    QString m_action;
    QPointer<PermissionCubit> m_holder;
    QStackedLayout *m_stack = nullptr;
    QWidget *m_waiting = nullptr;
    QWidget *m_refusal = nullptr;
    QWidget *m_content = nullptr;
};

// The shell's route gate over the signed-in user's permission holder, asked on each build; a
// refused route gets a gate without a holder, which refuses.
SellerRoutes::PageGate permissionRouteGate(std::function<PermissionCubit *()> holder);

} // namespace zv
