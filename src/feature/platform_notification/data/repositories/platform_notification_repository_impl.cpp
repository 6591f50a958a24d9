/*
 * Turns each operation into one request through the shared ApiClient, unwraps the JSON answer and
 * parses it into the models. Calls that change notification records announce the change between
 * the answer's arrival and its parsing. A failed request therefore announces nothing, while an
 * accepted one is announced even if its answer then proves to lack data. Lists get their picture
 * addresses completed before they are returned. Arguments are taken by value because a coroutine
 * can outlive the caller's own variables.
 */
#include "feature/platform_notification/data/repositories/platform_notification_repository_impl.h"

#include "core/services/change_notice.h"
#include "core/network/list_answer.h"
#include "core/utils/media_types.h"
#include "core/network/api_client.h"
#include "core/utils/json_read.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QUrl>

#include <optional>
#include <stdexcept>

namespace zv {

namespace {

// Has no slash at either end; the suffixes joined to it bring their own leading slash.
const QString kNotificationsBase = QStringLiteral("super-admin/notifications");

// The list itself, or the list under an object's "data"; anything else is an empty list.
QJsonValue notificationRepoList(const std::optional<QJsonValue> &data)
{
    return readListAnswer(data).rows;
}

// The object under "data" when there is one, else the object itself; not an object is empty.
QJsonObject notificationRepoObject(const QJsonValue &data)
{
    // Unwraps one level only. {"data":{"id":"7"}} gives {"id":"7"}, and {"id":"7"} comes back as
    // it is. When "data" holds null or a list, the outer object is returned.
    if (!data.isObject())
        return {};
    const QJsonObject o = data.toObject();
    const QJsonValue inner = o.value(QStringLiteral("data"));
    return inner.isObject() ? inner.toObject() : o;
}

// For calls whose answer must be a record. Only an absent body or a JSON null throws; another
// value that is not an object passes and is read as an empty object.
QJsonObject notificationRepoRequired(const std::optional<QJsonValue> &data)
{
    if (!data || data->isNull())
        throw NotificationAnswerWithoutData();
    return notificationRepoObject(*data);
}

// An address the service gives as a path on its own host ("/media/...") is made whole, so
// that pictures load the same wherever the service stores them.
std::optional<QString> notificationRepoMedia(const ApiClient &client, const std::optional<QString> &url)
{
    // Left unchanged are no address, a full address, and one starting with "//", which already
    // names its own host.
    if (!url || !url->startsWith(u'/') || url->startsWith(QStringLiteral("//")))
        return url;
    // Cuts the API base down to its origin. With a base path of /api/v1 and the url /media/a.png,
    // the /api/v1 is dropped and the result is scheme, host and port followed by /media/a.png.
    QUrl origin(client.settings().apiBaseUrl);
    origin.setPath(QString());
    origin.setQuery(QString());
    origin.setFragment(QString());
    // Leaves out a user name or password in the base, which would otherwise end up in picture
    // addresses. The path is appended as text, so its own query and escapes stay as given.
    return origin.toString(QUrl::RemoveUserInfo) + *url;
}

QString notificationTemplatePath(const QString &id)
{
    return kNotificationsBase + QStringLiteral("/templates/") + ApiClient::segment(id);
}

} // namespace

PlatformNotificationRepositoryImpl::PlatformNotificationRepositoryImpl(std::shared_ptr<ApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<QList<NotificationTemplate>> PlatformNotificationRepositoryImpl::getTemplates()
{
    const auto response = co_await m_client->get(kNotificationsBase + QStringLiteral("/templates"));
    QList<NotificationTemplate> templates = NotificationTemplate::listFrom(notificationRepoList(response.data));
    // Iterates by reference, since the completed address must be written back into the list that
    // is returned.
    for (NotificationTemplate &t : templates)
        t.imageUrl = notificationRepoMedia(*m_client, t.imageUrl);
    co_return templates;
}

QCoro::Task<NotificationTemplate> PlatformNotificationRepositoryImpl::createTemplate(TemplatePayload payload)
{
    const auto response = co_await m_client->post(kNotificationsBase + QStringLiteral("/templates"), payload.toJson());
    // The id is empty because the new record has not been read yet. Parsing comes last: if it
    // throws, listeners still learn of a template the service has accepted.
    announceChange(RecordKind::announcement, {}, ChangeType::created, {QStringLiteral("template")});
    co_return NotificationTemplate::fromJson(notificationRepoRequired(response.data));
}

QCoro::Task<NotificationTemplate> PlatformNotificationRepositoryImpl::updateTemplate(QString id, TemplatePayload payload)
{
    const QString path = notificationTemplatePath(id);
    const auto response = co_await m_client->put(path, payload.toJson());
    // Reached only when the put did not throw. The id is the caller's, so the announcement does
    // not depend on the answer's content.
    announceChange(RecordKind::announcement, id, ChangeType::updated, {QStringLiteral("template")});
    co_return NotificationTemplate::fromJson(notificationRepoRequired(response.data));
}

QCoro::Task<void> PlatformNotificationRepositoryImpl::deleteTemplate(QString id)
{
    const QString path = notificationTemplatePath(id);
    // The answer's body is not looked at; returning without an exception counts as deleted.
    co_await m_client->del(path);
    announceChange(RecordKind::announcement, id, ChangeType::removed, {QStringLiteral("template")});
}

// Unlike the calls that return a record, an absent or null body is no error here and gives an
// estimate of zero.
QCoro::Task<AudienceEstimate> PlatformNotificationRepositoryImpl::previewAudience(SendNotificationRequest request)
{
    const auto response = co_await m_client->post(kNotificationsBase + QStringLiteral("/preview-audience"), request.audienceJson());
    // announces nothing: an audience estimate sent as a post
    if (!response.data || response.data->isNull())
        co_return AudienceEstimate{};
    co_return AudienceEstimate::fromJson(notificationRepoObject(*response.data));
}

QCoro::Task<PlatformNotification> PlatformNotificationRepositoryImpl::send(SendNotificationRequest request)
{
    const auto response = co_await m_client->post(kNotificationsBase + QStringLiteral("/send"), request.toJson());
    // Templates and sends share one record kind; the last argument, "sent" here and "template"
    // above, tells listeners which of the two changed.
    announceChange(RecordKind::announcement, {}, ChangeType::created, {QStringLiteral("sent")});
    co_return PlatformNotification::fromJson(notificationRepoRequired(response.data));
}

QCoro::Task<QList<PlatformNotification>> PlatformNotificationRepositoryImpl::getHistory()
{
    const auto response = co_await m_client->get(kNotificationsBase + QStringLiteral("/history"));
    QList<PlatformNotification> history = PlatformNotification::listFrom(notificationRepoList(response.data));
    for (PlatformNotification &n : history)
        n.imageUrl = notificationRepoMedia(*m_client, n.imageUrl);
    co_return history;
}

QCoro::Task<PlatformNotification> PlatformNotificationRepositoryImpl::cancelScheduled(QString id)
{
    // The id sits in the middle of the path: history, then the id, then cancel. The post carries
    // no body.
    const QString path = kNotificationsBase + QStringLiteral("/history/") + ApiClient::segment(id) + QStringLiteral("/cancel");
    const auto response = co_await m_client->post(path);
    announceChange(RecordKind::announcement, id, ChangeType::updated, {QStringLiteral("status")});
    co_return PlatformNotification::fromJson(notificationRepoRequired(response.data));
}

QCoro::Task<UploadedImage> PlatformNotificationRepositoryImpl::uploadImage(QString filePath)
{
    QFile file(filePath);
    // Checked before the form is built, so an unreadable file fails without a request.
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("Cannot read the image " + filePath.toStdString());
    MultipartForm form;
    form.filesFirst = true;
    // Sends only the last part of the path as the file name, not the local folders. The whole file
    // is read into memory.
    form.files.append({QStringLiteral("file"), QFileInfo(filePath).fileName(),
                       media::contentTypeOf(filePath), file.readAll()});
    form.fields.append({QStringLiteral("directory"), QStringLiteral("notifications")});
    const auto response = co_await m_client->post(QStringLiteral("upload/single"), form);
    // announces nothing: an uploaded picture is only an address until a record names it
    const QJsonObject data = response.data ? notificationRepoObject(*response.data) : QJsonObject();
    // A missing key and an empty one are treated alike: without a key no template or send could
    // refer to the picture.
    const QString key = json::valueText(data.value(QStringLiteral("s3_key"))).value_or(QString());
    if (key.isEmpty())
        throw NotificationUploadWithoutKey();
    std::optional<QString> url = json::valueText(data.value(QStringLiteral("url")));
    // "cdn_url" is consulted only when "url" yields no value.
    if (!url)
        url = json::valueText(data.value(QStringLiteral("cdn_url")));
    // A missing address does not fail the upload; the url is then empty and the key still usable.
    co_return UploadedImage{key, notificationRepoMedia(*m_client, url).value_or(QString())};
}

} // namespace zv
