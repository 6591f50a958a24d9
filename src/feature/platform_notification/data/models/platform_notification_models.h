/*
 * Value types for notifications, templates and audience choices, plus the lookups that turn their
 * enums into names, labels, colours and icons. Types read from the service have a static fromJson,
 * types sent to it have toJson, and the texts and action buttons, which travel both ways, have
 * both. Records and request bodies are kept as separate types, so a form fills a payload or a
 * request and gets a full record back.
 */
#pragma once

#include "core/utils/ordered_json.h"

#include <QColor>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace zv {

// In the order of every category list and menu.
enum class PlatformNotificationCategory { promotional, systemAlert, orderPayment, loyaltyReward };
// Only read from the service: unlike the category and the target it has no wireName, and no
// request type carries a status.
enum class PlatformNotificationStatus { draft, scheduled, sending, sent, partial, failed, canceled };
enum class PlatformNotificationTarget { customer, seller, both };
// Progress of a piece of work in a cubit's state, not of a notification. TemplateState holds two
// of them, one for its list and one for its form.
enum class ViewStatus { initial, loading, success, failure };

namespace notification {

QList<PlatformNotificationCategory> allCategories();
// Unknown or absent names read as the first value of each table.
PlatformNotificationCategory categoryFromApi(const QString &name);
QString wireName(PlatformNotificationCategory category);
QString label(PlatformNotificationCategory category);
QColor colour(PlatformNotificationCategory category);
QString iconName(PlatformNotificationCategory category);

PlatformNotificationStatus statusFromApi(const QString &name);
QString label(PlatformNotificationStatus status);
QColor colour(PlatformNotificationStatus status);

QList<PlatformNotificationTarget> allTargets();
PlatformNotificationTarget targetFromApi(const QString &name);
QString wireName(PlatformNotificationTarget target);
QString label(PlatformNotificationTarget target);
// The app a preview shows for a target: the seller app only for sellers.
QString appName(PlatformNotificationTarget target);

} // namespace notification

struct LocalizedText {
    QString en;
    QString km;

    // Takes a QJsonValue rather than an object, so a caller can pass on a field's value without
    // testing its type first.
    static LocalizedText fromJson(const QJsonValue &value);
    json::OrderedObject toJson() const;
    // Khmer first, English when the Khmer text is empty.
    QString primary() const { return km.isEmpty() ? en : km; }
    // Compares member by member, so a field added later takes part in equality without a change
    // here.
    bool operator==(const LocalizedText &) const = default;
};

struct ActionButton {
    QString id;
    LocalizedText text;
    // Unset is kept apart from an empty text: an optional without a value and one holding "" are
    // not equal.
    std::optional<QString> deepLink;
    std::optional<QString> icon;

    static ActionButton fromJson(const QJsonObject &json);
    json::OrderedObject toJson() const;
    bool operator==(const ActionButton &) const = default;
};

// The outcome for one app, held as an entry of PlatformNotification::results.
struct DeliveryResult {
    QString appType;
    qint64 recipients = 0;
    qint64 failed = 0;
    bool success = false;
    std::optional<QString> error;

    static DeliveryResult fromJson(const QJsonObject &json);
    // An exact, case-sensitive match: "seller" is true, while "Seller" or an empty appType is
    // false.
    bool isSellerApp() const { return appType == u"seller"; }
    bool operator==(const DeliveryResult &) const = default;
};

struct PlatformNotification {
    QString id;
    PlatformNotificationCategory category = PlatformNotificationCategory::promotional;
    LocalizedText title;
    LocalizedText message;
    // After parsing, getHistory completes an address that is only a path on the service's host.
    std::optional<QString> imageUrl;
    std::optional<QString> deepLink;
    QList<ActionButton> actionButtons;
    PlatformNotificationTarget targetType = PlatformNotificationTarget::customer;
    bool isTest = false;
    std::optional<QDateTime> scheduleAt;
    PlatformNotificationStatus status = PlatformNotificationStatus::draft;
    qint64 estimatedAudience = 0;
    QList<DeliveryResult> results;
    qint64 totalRecipients = 0;
    qint64 totalFailed = 0;
    std::optional<QDateTime> sentAt;
    std::optional<QString> error;
    std::optional<QDateTime> createdAt;

    static PlatformNotification fromJson(const QJsonObject &json);
    // Takes the rows as a bare QJsonValue, the form in which the repository's list helper hands
    // them over.
    static QList<PlatformNotification> listFrom(const QJsonValue &list);
    bool operator==(const PlatformNotification &) const = default;
};

struct NotificationTemplate {
    QString id;
    QString name;
    PlatformNotificationCategory category = PlatformNotificationCategory::promotional;
    LocalizedText title;
    LocalizedText message;
    std::optional<QString> image;    // the storage key
    std::optional<QString> imageUrl; // where it is shown from
    std::optional<QString> deepLink;
    QList<ActionButton> actionButtons;
    bool isActive = true;
    std::optional<QDateTime> createdAt;

    static NotificationTemplate fromJson(const QJsonObject &json);
    static QList<NotificationTemplate> listFrom(const QJsonValue &list);
    bool operator==(const NotificationTemplate &) const = default;
};

// From uploadImage the key is never empty, because a missing one throws, but the url can be empty
// when the answer names no address.
struct UploadedImage {
    QString s3Key;
    QString url;
    bool operator==(const UploadedImage &) const = default;
};

// The body for creating or updating a template. It has no id, which an update puts in the request
// path, and no imageUrl, since the picture is named by its storage key alone.
struct TemplatePayload {
    QString name;
    PlatformNotificationCategory category = PlatformNotificationCategory::promotional;
    LocalizedText title;
    LocalizedText message;
    std::optional<QString> image;
    std::optional<QString> deepLink;
    QList<ActionButton> actionButtons;
    bool isActive = true;

    json::OrderedObject toJson() const;
    bool operator==(const TemplatePayload &) const = default;
};

struct AudienceFilters {
    QStringList provinces;
    QStringList loyaltyTiers;
    // Optional so that a minimum of 0 stays distinct from no minimum at all.
    std::optional<double> minTotalSpent;
    // Three states: unset, true and false. Test has_value() before the value, or "not ordered" is
    // taken for "not set".
    std::optional<bool> hasOrdered;
    QStringList storeStatuses;
    QStringList userIds;

    bool isEmpty() const;
    json::OrderedObject toJson() const;
    bool operator==(const AudienceFilters &) const = default;
};

// The zero defaults matter: a default-made estimate is the result for an empty answer and for a
// failed estimate.
struct AudienceEstimate {
    qint64 total = 0;
    qint64 customer = 0;
    qint64 seller = 0;

    static AudienceEstimate fromJson(const QJsonObject &json);
    bool operator==(const AudienceEstimate &) const = default;
};

struct SendNotificationRequest {
    std::optional<QString> templateId;
    // Optional here but required in TemplatePayload, as are the title and message below: a send
    // can name a templateId and leave them unset.
    std::optional<PlatformNotificationCategory> category;
    std::optional<LocalizedText> title;
    std::optional<LocalizedText> message;
    std::optional<QString> image;
    std::optional<QString> deepLink;
    PlatformNotificationTarget targetType = PlatformNotificationTarget::customer;
    AudienceFilters filters;
    std::optional<QDateTime> scheduleAt;
    bool isTest = false;

    json::OrderedObject toJson() const;
    // What an estimate asks: the target and the filters, nothing else.
    json::OrderedObject audienceJson() const;
    bool operator==(const SendNotificationRequest &) const = default;
};

} // namespace zv
