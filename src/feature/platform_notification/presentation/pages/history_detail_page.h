#pragma once

#include "feature/platform_notification/data/models/platform_notification_models.h"

#include <QWidget>

class QPushButton;

namespace zv {

class HistoryCubit;
class NotificationPreviewCard;

// One past send as it was when opened; a scheduled one can be cancelled through the hub's
// HistoryCubit (borrowed). The page closes once the cancel went through; a refused cancel
// keeps it open and says why, so the send is never believed cancelled while it goes out.
class HistoryDetailPage final : public QWidget {
    Q_OBJECT
public:
    HistoryDetailPage(PlatformNotification send, HistoryCubit *cubit, QWidget *parent = nullptr);

    NotificationPreviewCard *preview() const { return m_preview; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    void syncCancel();
    void cancel();

    PlatformNotification m_send;
    HistoryCubit *m_cubit;
    NotificationPreviewCard *m_preview = nullptr;
    QPushButton *m_cancel = nullptr;
};

} // namespace zv
