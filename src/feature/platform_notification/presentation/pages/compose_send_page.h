#pragma once

#include "feature/platform_notification/presentation/pages/notification_page_services.h"

#include <QWidget>

#include <memory>

namespace zv {

class NotificationPreviewCard;
class SendCubit;
class TemplateCubit;
struct ComposeChoices;

// Composes one send, from a template or inline content, for a target and its filters, now or
// at a chosen time; closes with true after a successful send.
class ComposeSendPage final : public QWidget {
    Q_OBJECT
public:
    static constexpr int estimateDelayMs = 400;

    explicit ComposeSendPage(NotificationPageServices services, QWidget *parent = nullptr);
    ~ComposeSendPage() override;

    SendCubit *sendCubit() const;
    TemplateCubit *templateCubit() const;
    NotificationPreviewCard *preview() const;
    const ComposeChoices &choices() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct Private;
    std::unique_ptr<Private> m_d;
};

} // namespace zv
