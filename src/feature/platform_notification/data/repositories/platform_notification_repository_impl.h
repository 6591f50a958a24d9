/*
 * Declares the repository that serves the notification interface over the network, with the shared
 * client as its only state. Some tasks use that client again after their wait, so the object must
 * outlive its running tasks; the cubits hold a shared pointer to it for that long.
 */
#pragma once

#include "feature/platform_notification/domain/repositories/platform_notification_repository.h"

#include <memory>

namespace zv {

class ApiClient;

class PlatformNotificationRepositoryImpl final : public PlatformNotificationRepository {
public:
    explicit PlatformNotificationRepositoryImpl(std::shared_ptr<ApiClient> client);

    QCoro::Task<QList<NotificationTemplate>> getTemplates() override;
    QCoro::Task<NotificationTemplate> createTemplate(TemplatePayload payload) override;
    QCoro::Task<NotificationTemplate> updateTemplate(QString id, TemplatePayload payload) override;
    QCoro::Task<void> deleteTemplate(QString id) override;
    QCoro::Task<AudienceEstimate> previewAudience(SendNotificationRequest request) override;
    QCoro::Task<PlatformNotification> send(SendNotificationRequest request) override;
    QCoro::Task<QList<PlatformNotification>> getHistory() override;
    QCoro::Task<PlatformNotification> cancelScheduled(QString id) override;
    QCoro::Task<UploadedImage> uploadImage(QString filePath) override;

private:
    // Must not be null: the methods dereference it without a check.
    std::shared_ptr<ApiClient> m_client;
};

} // namespace zv
