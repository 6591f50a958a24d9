#pragma once

#include "feature/platform_notification/data/models/platform_notification_models.h"
#include "core/utils/job.h"
#include "shared/bloc/cubit.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace zv {

class PlatformNotificationRepository;

struct TemplateState {
    ViewStatus status = ViewStatus::initial;
    QList<NotificationTemplate> templates;
    std::optional<QString> error;
    ViewStatus formStatus = ViewStatus::initial;
    std::optional<QString> formError;

    // A copy that keeps the list and both progresses and drops both failure texts.
    TemplateState next() const { return TemplateState{status, templates, std::nullopt, formStatus, std::nullopt}; }
    bool operator==(const TemplateState &) const = default;
};

// The announcement templates and the progress of one being saved.
class TemplateCubit final : public Cubit<TemplateState> {
    Q_OBJECT
public:
    explicit TemplateCubit(std::shared_ptr<PlatformNotificationRepository> repository, QObject *parent = nullptr);

    Job<> load();
    // True once saved, also when the reload after it fails.
    Job<bool> create(TemplatePayload payload);
    Job<bool> update(QString id, TemplatePayload payload);
    Job<> remove(QString id);
    // Failures reach the caller.
    Job<UploadedImage> uploadImage(QString filePath);

private:
    Job<bool> submit(std::function<QCoro::Task<NotificationTemplate>()> action);

    std::shared_ptr<PlatformNotificationRepository> m_repository;
};

} // namespace zv
