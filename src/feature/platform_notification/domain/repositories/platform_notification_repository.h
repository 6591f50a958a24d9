#pragma once

#include "feature/platform_notification/data/models/platform_notification_models.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <stdexcept>

namespace zv {

// An answer that must carry a record and carries none.
class NotificationAnswerWithoutData final : public std::runtime_error {
public:
    NotificationAnswerWithoutData() : std::runtime_error("the answer holds no data") {}
};

// An upload answer without a storage key.
class NotificationUploadWithoutKey final : public std::runtime_error {
public:
    NotificationUploadWithoutKey() : std::runtime_error("Upload failed: no s3_key in response") {}
};

// The administrators' "super-admin/notifications" endpoints and the image upload. Stateless;
// every failure reaches the caller as it was raised.
class PlatformNotificationRepository {
public:
    virtual ~PlatformNotificationRepository() = default;

    virtual QCoro::Task<QList<NotificationTemplate>> getTemplates() = 0;
    virtual QCoro::Task<NotificationTemplate> createTemplate(TemplatePayload payload) = 0;
    virtual QCoro::Task<NotificationTemplate> updateTemplate(QString id, TemplatePayload payload) = 0;
    virtual QCoro::Task<void> deleteTemplate(QString id) = 0;
    // Sends only the request's target and filters.
    virtual QCoro::Task<AudienceEstimate> previewAudience(SendNotificationRequest request) = 0;
    virtual QCoro::Task<PlatformNotification> send(SendNotificationRequest request) = 0;
    virtual QCoro::Task<QList<PlatformNotification>> getHistory() = 0;
    virtual QCoro::Task<PlatformNotification> cancelScheduled(QString id) = 0;
    // The file at `filePath`, under its own name, into the "notifications" directory.
    virtual QCoro::Task<UploadedImage> uploadImage(QString filePath) = 0;
};

} // namespace zv
