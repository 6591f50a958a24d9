/*
 * Turns the JSON of platform notifications, templates, delivery results and audience estimates
 * into value types, and writes templates and send requests back as ordered JSON. The fromJson
 * methods go through the small readers in the unnamed namespace, which set how strict a read is: a
 * count, object or list of the wrong kind throws JsonReadError, while flags, dates and unknown
 * enum names fall back to a default. Two constant tables hold the wire name, label and colour of
 * categories and statuses, and serve the lookups in both directions. The toJson methods leave out
 * unset optional fields, and the code keeps no mutable shared state.
 */
#include "feature/platform_notification/data/models/platform_notification_models.h"

#include "core/network/list_answer.h"
#include "core/utils/api_date_time.h"
#include "core/utils/json_read.h"

#include <QJsonArray>

#include <cmath>
#include <vector>

namespace zv {

namespace {

struct NotificationCategoryRow {
    PlatformNotificationCategory value;
    const char *wire;
    const char *label;
    QRgb colour;
    const char *icon;
};

// The order here is the order allCategories returns, and the first row is also the fallback of
// notificationCategoryRow, so moving rows changes both. A new category needs a row here or it
// shows as the first one.
const NotificationCategoryRow kNotificationCategories[] = {
    {PlatformNotificationCategory::promotional, "promotional", "Promotional", 0xFF8F00, "campaign"},
    {PlatformNotificationCategory::systemAlert, "system_alert", "System Alert", 0xE53935, "warning"},
    {PlatformNotificationCategory::orderPayment, "order_payment", "Order & Payment", 0x1E88E5, "receipt"},
    {PlatformNotificationCategory::loyaltyReward, "loyalty_reward", "Loyalty & Reward", 0x8E24AA, "coin_gift"},
};

struct NotificationStatusRow {
    PlatformNotificationStatus value;
    const char *wire;
    const char *label;
    QRgb colour;
};

// The first row is the fallback of notificationStatusRow, so draft has to stay on top to agree
// with the default in statusFromApi.
const NotificationStatusRow kNotificationStatuses[] = {
    {PlatformNotificationStatus::draft, "draft", "Draft", 0x9E9E9E},
    {PlatformNotificationStatus::scheduled, "scheduled", "Scheduled", 0x1E88E5},
    {PlatformNotificationStatus::sending, "sending", "Sending", 0xFB8C00},
    {PlatformNotificationStatus::sent, "sent", "Sent", 0x2E7D32},
    {PlatformNotificationStatus::partial, "partial", "Partial", 0xF9A825},
    {PlatformNotificationStatus::failed, "failed", "Failed", 0xE53935},
    {PlatformNotificationStatus::canceled, "canceled", "Canceled", 0x757575},
};

// Returns a reference into the constant table, which lives as long as the program. A value with no
// row gets the first row, so callers need no null check.
const NotificationCategoryRow &notificationCategoryRow(PlatformNotificationCategory c)
{
    for (const auto &row : kNotificationCategories)
        if (row.value == c)
            return row;
    return kNotificationCategories[0];
}

const NotificationStatusRow &notificationStatusRow(PlatformNotificationStatus s)
{
    for (const auto &row : kNotificationStatuses)
        if (row.value == s)
            return row;
    return kNotificationStatuses[0];
}

// Merges a missing text with an empty one. Use notificationOptText where the difference has to
// survive.
QString notificationText(const QJsonObject &json, const char *key)
{
    return json::valueText(json.value(QLatin1String(key))).value_or(QString());
}

std::optional<QString> notificationOptText(const QJsonObject &json, const char *key)
{
    return json::valueText(json.value(QLatin1String(key)));
}

// A JSON number truncated; absent or null is 0; anything else makes the answer unreadable.
qint64 notificationCount(const QJsonObject &json, const char *key)
{
    const QJsonValue v = json.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return 0;
    // Text such as "12" is refused, not converted. An accepted number loses its fraction toward
    // zero: 3.9 gives 3 and -3.9 gives -3.
    if (!v.isDouble() || !std::isfinite(v.toDouble()))
        throw json::JsonReadError(std::string("field \"") + key + "\" must be a number");
    return qint64(std::trunc(v.toDouble()));
}

// Only a JSON true counts: 1, "true", null and an absent key all give false, and none of them
// fails the read.
bool notificationExactlyTrue(const QJsonObject &json, const char *key)
{
    const QJsonValue v = json.value(QLatin1String(key));
    return v.isBool() && v.toBool();
}

// Anything but a string, such as null or a numeric timestamp, gives no date and does not throw.
std::optional<QDateTime> notificationDate(const QJsonObject &json, const char *key)
{
    const QJsonValue v = json.value(QLatin1String(key));
    if (!v.isString())
        return std::nullopt;
    return parseApiDateTime(v);
}

// An object, or an empty one when absent or null; another kind fails the read.
QJsonObject notificationObject(const QJsonObject &json, const char *key)
{
    const QJsonValue v = json.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return {};
    if (!v.isObject())
        throw json::JsonReadError(std::string("field \"") + key + "\" must be an object");
    return v.toObject();
}

// The object elements of a list; absent or null is empty; another kind fails the read.
QList<QJsonObject> notificationObjects(const QJsonValue &v, const char *what)
{
    QList<QJsonObject> out;
    if (v.isUndefined() || v.isNull())
        return out;
    if (!v.isArray())
        throw json::JsonReadError(std::string("\"") + what + "\" must be a list");
    // Elements of other kinds are skipped silently: [{"id": "a"}, 5, null] yields one object. Only
    // the outer value is checked strictly.
    for (const QJsonValue &element : v.toArray())
        if (element.isObject())
            out.append(element.toObject());
    return out;
}

// notificationObject runs first, so a bare string where the translations belong throws; an absent
// or null field gives two empty texts.
LocalizedText notificationLocalized(const QJsonObject &json, const char *key)
{
    return LocalizedText::fromJson(QJsonValue(notificationObject(json, key)));
}

QList<ActionButton> notificationButtons(const QJsonObject &json)
{
    QList<ActionButton> out;
    for (const QJsonObject &o : notificationObjects(json.value(QLatin1String("action_buttons")), "action_buttons"))
        out.append(ActionButton::fromJson(o));
    return out;
}

// The elements stay OrderedObject and are not put in a QJsonArray, whose QJsonObject elements
// would sort their keys.
std::vector<json::OrderedObject> notificationButtonsJson(const QList<ActionButton> &buttons)
{
    std::vector<json::OrderedObject> out;
    out.reserve(size_t(buttons.size()));
    for (const ActionButton &b : buttons)
        out.push_back(b.toJson());
    return out;
}

QJsonArray notificationStrings(const QStringList &values)
{
    return QJsonArray::fromStringList(values);
}

} // namespace

namespace notification {

QList<PlatformNotificationCategory> allCategories()
{
    QList<PlatformNotificationCategory> out;
    for (const auto &row : kNotificationCategories)
        out.append(row.value);
    return out;
}

// The match is exact and case-sensitive on the wire name, not the label. An unknown name becomes
// promotional, so writing that value back sends "promotional" and not the name that was read.
PlatformNotificationCategory categoryFromApi(const QString &name)
{
    for (const auto &row : kNotificationCategories)
        if (name == QLatin1String(row.wire))
            return row.value;
    return PlatformNotificationCategory::promotional;
}

QString wireName(PlatformNotificationCategory category)
{
    return QLatin1String(notificationCategoryRow(category).wire);
}

QString label(PlatformNotificationCategory category)
{
    return QLatin1String(notificationCategoryRow(category).label);
}

QColor colour(PlatformNotificationCategory category)
{
    // QColor built from a QRgb ignores the alpha byte and is opaque, which is why the table values
    // need only six hex digits.
    return QColor(notificationCategoryRow(category).colour);
}

QString iconName(PlatformNotificationCategory category)
{
    return QLatin1String(notificationCategoryRow(category).icon);
}

// An unknown or empty name reads as draft, so a draft status does not prove that the answer said
// "draft".
PlatformNotificationStatus statusFromApi(const QString &name)
{
    for (const auto &row : kNotificationStatuses)
        if (name == QLatin1String(row.wire))
            return row.value;
    return PlatformNotificationStatus::draft;
}

QString label(PlatformNotificationStatus status)
{
    return QLatin1String(notificationStatusRow(status).label);
}

QColor colour(PlatformNotificationStatus status)
{
    return QColor(notificationStatusRow(status).colour);
}

// Targets have no table: a new one must be added to this list and also to targetFromApi, wireName,
// label and appName.
QList<PlatformNotificationTarget> allTargets()
{
    return {PlatformNotificationTarget::customer, PlatformNotificationTarget::seller, PlatformNotificationTarget::both};
}

PlatformNotificationTarget targetFromApi(const QString &name)
{
    if (name == u"seller")
        return PlatformNotificationTarget::seller;
    if (name == u"both")
        return PlatformNotificationTarget::both;
    // Covers "customer" itself as well as empty and unknown names.
    return PlatformNotificationTarget::customer;
}

QString wireName(PlatformNotificationTarget target)
{
    switch (target) {
    case PlatformNotificationTarget::seller:
        return QStringLiteral("seller");
    case PlatformNotificationTarget::both:
        return QStringLiteral("both");
    // Breaks to the return after the switch, which also answers for a value outside the enum. With
    // no default, the compiler can warn when a target is added.
    case PlatformNotificationTarget::customer:
        break;
    }
    return QStringLiteral("customer");
}

QString label(PlatformNotificationTarget target)
{
    switch (target) {
    case PlatformNotificationTarget::seller:
        return QStringLiteral("Sellers");
    case PlatformNotificationTarget::both:
        return QStringLiteral("Both");
    case PlatformNotificationTarget::customer:
        break;
    }
    return QStringLiteral("Customers");
}

// Both shares the customer's name; only a seller target gets the other one.
QString appName(PlatformNotificationTarget target)
{
    return target == PlatformNotificationTarget::seller ? QStringLiteral("ZV Store") : QStringLiteral("ZV Mall");
}

} // namespace notification

LocalizedText LocalizedText::fromJson(const QJsonValue &value)
{
    // toObject gives an empty object for any other kind of value, so a direct call with null or a
    // string yields two empty texts and does not throw.
    const QJsonObject o = value.toObject();
    return LocalizedText{notificationText(o, "en"), notificationText(o, "km")};
}

json::OrderedObject LocalizedText::toJson() const
{
    json::OrderedObject o;
    o.insert(QStringLiteral("en"), en);
    o.insert(QStringLiteral("km"), km);
    return o;
}

// The id and text are always filled, if need be with empty strings; the link and icon stay
// optional so that toJson can drop them.
ActionButton ActionButton::fromJson(const QJsonObject &json)
{
    ActionButton b;
    b.id = notificationText(json, "id");
    b.text = notificationLocalized(json, "text");
    b.deepLink = notificationOptText(json, "deep_link");
    b.icon = notificationOptText(json, "icon");
    return b;
}

json::OrderedObject ActionButton::toJson() const
{
    json::OrderedObject o;
    o.insert(QStringLiteral("id"), id);
    o.insert(QStringLiteral("text"), text.toJson());
    // An optional that holds an empty string is treated like an unset one, so the key is left out
    // and no empty link is sent. The icon follows the same rule.
    if (deepLink && !deepLink->isEmpty())
        o.insert(QStringLiteral("deep_link"), *deepLink);
    if (icon && !icon->isEmpty())
        o.insert(QStringLiteral("icon"), *icon);
    return o;
}

// The counts are strict and the flag is lenient: "failed": "2" throws, while "success": "yes"
// simply reads as false.
DeliveryResult DeliveryResult::fromJson(const QJsonObject &json)
{
    DeliveryResult r;
    r.appType = notificationText(json, "app_type");
    r.recipients = notificationCount(json, "recipients");
    r.failed = notificationCount(json, "failed");
    r.success = notificationExactlyTrue(json, "success");
    r.error = notificationOptText(json, "error");
    return r;
}

// One count, object or list of the wrong kind throws out of the whole read, so no half-filled
// notification is returned. Unknown category, target and status names do not throw but take their
// defaults.
PlatformNotification PlatformNotification::fromJson(const QJsonObject &json)
{
    PlatformNotification n;
    n.id = notificationText(json, "_id");
    n.category = notification::categoryFromApi(notificationText(json, "category"));
    n.title = notificationLocalized(json, "title");
    n.message = notificationLocalized(json, "message");
    n.imageUrl = notificationOptText(json, "image_url");
    n.deepLink = notificationOptText(json, "deep_link");
    n.actionButtons = notificationButtons(json);
    n.targetType = notification::targetFromApi(notificationText(json, "target_type"));
    n.isTest = notificationExactlyTrue(json, "is_test");
    n.scheduleAt = notificationDate(json, "schedule_at");
    n.status = notification::statusFromApi(notificationText(json, "status"));
    n.estimatedAudience = notificationCount(json, "estimated_audience");
    for (const QJsonObject &o : notificationObjects(json.value(QLatin1String("results")), "results"))
        n.results.append(DeliveryResult::fromJson(o));
    // With stats absent or null this is an empty object, so both totals below read as 0. Stats of
    // another kind throws.
    const QJsonObject stats = notificationObject(json, "stats");
    n.totalRecipients = notificationCount(stats, "total_recipients");
    n.totalFailed = notificationCount(stats, "total_failed");
    n.sentAt = notificationDate(json, "sent_at");
    n.error = notificationOptText(json, "error");
    n.createdAt = notificationDate(json, "created_at");
    return n;
}

QList<PlatformNotification> PlatformNotification::listFrom(const QJsonValue &list)
{
    // The call in this branch is made only for its check: null or absent passes and gives no rows,
    // while a string or an object throws. A real list skips it and goes to readListRows.
    if (!list.isArray()) {
        (void)notificationObjects(list, "history"); // null is no rows; any other kind is refused
        return {};
    }
    return readListRows(list.toArray(), [](const QJsonObject &o) { return fromJson(o); }, "announcement");
}

NotificationTemplate NotificationTemplate::fromJson(const QJsonObject &json)
{
    NotificationTemplate t;
    t.id = notificationText(json, "_id");
    t.name = notificationText(json, "name");
    t.category = notification::categoryFromApi(notificationText(json, "category"));
    t.title = notificationLocalized(json, "title");
    t.message = notificationLocalized(json, "message");
    t.image = notificationOptText(json, "image");
    t.imageUrl = notificationOptText(json, "image_url");
    t.deepLink = notificationOptText(json, "deep_link");
    t.actionButtons = notificationButtons(json);
    const QJsonValue active = json.value(QLatin1String("is_active"));
    // Only an explicit false switches a template off; an absent key, null or even 0 leaves it
    // active. This is the opposite default to notificationExactlyTrue.
    t.isActive = !(active.isBool() && !active.toBool());
    t.createdAt = notificationDate(json, "created_at");
    return t;
}

QList<NotificationTemplate> NotificationTemplate::listFrom(const QJsonValue &list)
{
    if (!list.isArray()) {
        (void)notificationObjects(list, "templates"); // null is no rows; any other kind is refused
        return {};
    }
    return readListRows(list.toArray(), [](const QJsonObject &o) { return fromJson(o); }, "announcement template");
}

// Name, category, texts, buttons and is_active are written every time, so having no buttons sends
// an empty list. Image and link are written only when they hold text, so clearing one sends no key
// at all.
json::OrderedObject TemplatePayload::toJson() const
{
    json::OrderedObject o;
    o.insert(QStringLiteral("name"), name);
    o.insert(QStringLiteral("category"), notification::wireName(category));
    o.insert(QStringLiteral("title"), title.toJson());
    o.insert(QStringLiteral("message"), message.toJson());
    if (image && !image->isEmpty())
        o.insert(QStringLiteral("image"), *image);
    if (deepLink && !deepLink->isEmpty())
        o.insert(QStringLiteral("deep_link"), *deepLink);
    o.insert(QStringLiteral("action_buttons"), notificationButtonsJson(actionButtons));
    o.insert(QStringLiteral("is_active"), isActive);
    return o;
}

// The two optionals count by presence, not by value: hasOrdered set to false or minTotalSpent set
// to 0 is still a filter.
bool AudienceFilters::isEmpty() const
{
    return provinces.isEmpty() && loyaltyTiers.isEmpty() && storeStatuses.isEmpty() && userIds.isEmpty() && !minTotalSpent
        && !hasOrdered;
}

// Must test the same fields as isEmpty, since callers use that to decide whether to send filters
// at all. With only hasOrdered set to false the result is {"has_ordered": false}.
json::OrderedObject AudienceFilters::toJson() const
{
    json::OrderedObject o;
    if (!provinces.isEmpty())
        o.insert(QStringLiteral("provinces"), notificationStrings(provinces));
    if (!loyaltyTiers.isEmpty())
        o.insert(QStringLiteral("loyalty_tiers"), notificationStrings(loyaltyTiers));
    if (minTotalSpent)
        o.insert(QStringLiteral("min_total_spent"), *minTotalSpent);
    if (hasOrdered)
        o.insert(QStringLiteral("has_ordered"), *hasOrdered);
    if (!storeStatuses.isEmpty())
        o.insert(QStringLiteral("store_statuses"), notificationStrings(storeStatuses));
    if (!userIds.isEmpty())
        o.insert(QStringLiteral("user_ids"), notificationStrings(userIds));
    return o;
}

AudienceEstimate AudienceEstimate::fromJson(const QJsonObject &json)
{
    const QJsonObject breakdown = notificationObject(json, "breakdown");
    // The values are matched to the struct's fields by position, so reordering those fields would
    // swap the numbers. The total is read on its own and not summed: {"total": 12} gives 12, 0 and
    // 0.
    return AudienceEstimate{notificationCount(json, "total"), notificationCount(breakdown, "customer"),
                            notificationCount(breakdown, "seller")};
}

json::OrderedObject SendNotificationRequest::toJson() const
{
    json::OrderedObject o;
    // The template id, category, title and message are sent whenever they are set, even if their
    // text is empty. Image and link below must also be non-empty.
    if (templateId)
        o.insert(QStringLiteral("template_id"), *templateId);
    if (category)
        o.insert(QStringLiteral("category"), notification::wireName(*category));
    if (title)
        o.insert(QStringLiteral("title"), title->toJson());
    if (message)
        o.insert(QStringLiteral("message"), message->toJson());
    if (image && !image->isEmpty())
        o.insert(QStringLiteral("image"), *image);
    if (deepLink && !deepLink->isEmpty())
        o.insert(QStringLiteral("deep_link"), *deepLink);
    // Written unconditionally, like is_test at the end; the remaining keys appear only when there
    // is something to send.
    o.insert(QStringLiteral("target_type"), notification::wireName(targetType));
    if (!filters.isEmpty())
        o.insert(QStringLiteral("filters"), filters.toJson());
    // Without a time the key is left out, not sent as null. A set time goes through toApiUtcString
    // to get its wire form.
    if (scheduleAt)
        o.insert(QStringLiteral("schedule_at"), toApiUtcString(*scheduleAt));
    o.insert(QStringLiteral("is_test"), isTest);
    return o;
}

// Writes the target and filters by the same rules as toJson, so a change to either rule has to be
// made in both methods or the two will describe different audiences.
json::OrderedObject SendNotificationRequest::audienceJson() const
{
    json::OrderedObject o;
    o.insert(QStringLiteral("target_type"), notification::wireName(targetType));
    if (!filters.isEmpty())
        o.insert(QStringLiteral("filters"), filters.toJson());
    return o;
}

} // namespace zv
