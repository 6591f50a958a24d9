#pragma once

#include "feature/platform_notification/data/models/platform_notification_models.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace zv {

class AppNetworkImage;

struct NotificationPreviewContent {
    PlatformNotificationCategory category = PlatformNotificationCategory::promotional;
    QString appName;
    QString title;
    QString message;
    std::optional<QString> imageUrl;
    QStringList buttonLabels;

    bool operator==(const NotificationPreviewContent &) const = default;
};

// An announcement roughly as a phone shows it. Display only; setContent() changes only the
// parts that differ, so typing into a field repaints two labels and nothing more.
class NotificationPreviewCard final : public QWidget {
    Q_OBJECT
public:
    explicit NotificationPreviewCard(QWidget *parent = nullptr);

    void setContent(const NotificationPreviewContent &content);
    const NotificationPreviewContent &content() const { return m_content; }

    QString appNameText() const;
    QString titleText() const;
    QString messageText() const;
    // The labels shown under the message (two at most).
    QStringList shownButtonLabels() const;
    // The 2:1 picture area, or null without a picture.
    QWidget *imageArea() const { return m_imageArea; }
    AppNetworkImage *image() const { return m_image; }

private:
    void rebuildHeader();
    void rebuildImage();
    void rebuildButtons();

    NotificationPreviewContent m_content;
    bool m_built = false;
    QWidget *m_card;
    QVBoxLayout *m_column;
    QLabel *m_iconBox = nullptr;
    QHBoxLayout *m_header;
    QLabel *m_appName;
    QLabel *m_title;
    QLabel *m_message;
    QWidget *m_imageArea = nullptr;
    AppNetworkImage *m_image = nullptr;
    QWidget *m_buttonRow = nullptr;
    QList<QLabel *> m_buttons;
};

} // namespace zv
