#pragma once

#include "feature/platform_notification/data/models/platform_notification_models.h"
#include "shared/bloc/cubit.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace zv {

class PlatformNotificationRepository;

struct SendState {
    ViewStatus status = ViewStatus::initial;
    std::optional<QString> error;
    std::optional<PlatformNotification> sent;
    bool estimating = false;
    std::optional<AudienceEstimate> estimate;

    // A copy without the failure text.
    SendState next() const { return SendState{status, std::nullopt, sent, estimating, estimate}; }
    bool operator==(const SendState &) const = default;
};

// One send and the audience estimate of the choices on the compose page.
class SendCubit final : public Cubit<SendState> {
    Q_OBJECT
public:
    explicit SendCubit(std::shared_ptr<PlatformNotificationRepository> repository, QObject *parent = nullptr);

    // Requests are numbered: an answer to an older one than the newest is dropped, so a slow
    // early answer never overwrites the estimate of the latest choices.
    QCoro::Task<> previewAudience(SendNotificationRequest request);
    // The created send, or none on failure (its text stands in the state).
    QCoro::Task<std::optional<PlatformNotification>> send(SendNotificationRequest request);
    // Failures reach the caller.
    QCoro::Task<UploadedImage> uploadImage(QString filePath);

private:
    std::shared_ptr<PlatformNotificationRepository> m_repository;
    quint64 m_estimateSerial = 0;
};

} // namespace zv
