#pragma once

#include "feature/platform_notification/data/models/platform_notification_models.h"
#include "feature/platform_notification/presentation/widgets/notification_preview_card.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace zv {

struct SendState;

// Everything the compose page lets the administrator choose.
struct ComposeChoices {
    std::optional<NotificationTemplate> chosen;
    PlatformNotificationCategory category = PlatformNotificationCategory::promotional;
    QString titleKm, titleEn, messageKm, messageEn, deepLink;
    std::optional<QString> imageKey, imageUrl;
    PlatformNotificationTarget target = PlatformNotificationTarget::customer;
    QStringList provinces, loyaltyTiers, storeStatuses; // in the order chosen
    std::optional<bool> hasOrdered;
    QString minTotalSpent;
    std::optional<QDateTime> scheduleAt;
    bool testMode = false;
    QString userIds;
};

namespace compose {

QStringList loyaltyTiers();
QStringList storeStatuses();

// Split at ",", trimmed, empty pieces dropped; order and repeats kept.
QStringList parseUserIds(const QString &text);
// Only the groups the target shows: the customer filters for customers and both, the store
// statuses for sellers and both; hidden choices are kept on the page but never sent. The
// user ids only in test mode.
AudienceFilters filters(const ComposeChoices &choices);
SendNotificationRequest request(const ComposeChoices &choices);
// A template, or a title and a message in either language; in test mode also a user id.
bool isContentValid(const ComposeChoices &choices);
NotificationPreviewContent preview(const ComposeChoices &choices);
QString estimateText(const ComposeChoices &choices, const SendState &state);
QString sendLabel(const ComposeChoices &choices);
QString confirmTitle(const ComposeChoices &choices);
QString confirmText(const ComposeChoices &choices, const std::optional<AudienceEstimate> &estimate);

} // namespace compose

} // namespace zv
