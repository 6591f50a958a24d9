#pragma once

#include "feature/platform_notification/data/models/platform_notification_models.h"

#include <QWidget>

#include <memory>
#include <optional>

namespace zv {

class ImagePicker;
class NotificationPreviewCard;
class TemplateCubit;

// Creates a template, or edits the one given, through the hub's TemplateCubit (borrowed, never
// closed here); closes itself once saved.
class TemplateEditorPage final : public QWidget {
    Q_OBJECT
public:
    TemplateEditorPage(TemplateCubit *cubit, std::shared_ptr<ImagePicker> imagePicker,
                       std::optional<NotificationTemplate> edited = std::nullopt, QWidget *parent = nullptr);
    ~TemplateEditorPage() override;

    NotificationPreviewCard *preview() const;
    // What a save would send now.
    TemplatePayload payload() const;
    QList<ActionButton> buttons() const;

private:
    struct Private;
    std::unique_ptr<Private> m_d;
};

} // namespace zv
