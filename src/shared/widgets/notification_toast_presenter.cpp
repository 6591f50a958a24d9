/*
 * Turns a notification toast into a call of AppMessage::show at info level, passing on its texts,
 * duration and action.
 */
#include "shared/widgets/notification_toast_presenter.h"

#include "shared/widgets/app_message.h"

namespace zv {

NotificationToastPresenter appMessageNotificationPresenter()
{
    return [](QWidget *context, const NotificationToast &toast) {
        AppMessage::show(context, toast.message, toast.title, AppMessageType::info, toast.actionLabel,
                         toast.durationMs, toast.onAction);
    };
}

} // namespace zv
