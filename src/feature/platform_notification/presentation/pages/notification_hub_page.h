#pragma once

#include "feature/platform_notification/presentation/pages/notification_page_services.h"

#include <QWidget>

#include <memory>

class QTabBar;

namespace zv {

class HistoryCubit;
class PrimaryElevatedButton;
class TemplateCubit;

// The administrators' announcements: the templates, and the history of sends. Each state
// holder is made when first needed (the templates at once, the history when its tab first
// shows) and lent to the pages opened from here.
class NotificationHubPage final : public QWidget {
    Q_OBJECT
public:
    explicit NotificationHubPage(NotificationPageServices services, QWidget *parent = nullptr);
    ~NotificationHubPage() override;

    TemplateCubit *templateCubit() const;
    // Null until the history tab first shows.
    HistoryCubit *historyCubit() const;
    QTabBar *tabBar() const;
    PrimaryElevatedButton *actionButton() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Private;
    std::unique_ptr<Private> m_d;
};

} // namespace zv
