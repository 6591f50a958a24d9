#pragma once

#include "feature/platform_notification/data/models/platform_notification_models.h"
#include "core/utils/job.h"
#include "shared/bloc/cubit.h"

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

    // The newest request wins: a slow early answer never overwrites the estimate of the latest
    // choices.
    Job<> previewAudience(SendNotificationRequest request);
    // The created send, or none on failure (its text stands in the state).
    Job<std::optional<PlatformNotification>> send(SendNotificationRequest request);
    // Failures reach the caller.
    Job<UploadedImage> uploadImage(QString filePath);

private:
    std::shared_ptr<PlatformNotificationRepository> m_repository;
    Newest m_estimates;
};

} // namespace zv
