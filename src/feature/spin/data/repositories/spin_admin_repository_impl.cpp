/*
 * Carries out the administrators' spin-wheel requests through the API client and turns the answers
 * into records. The calls that change a game or its items share one order: send the request,
 * announce the change, then read the answer. A request that throws therefore announces nothing,
 * while one that succeeded is announced even if its answer cannot be read. Reading calls and the
 * picture upload announce nothing.
 */
#include "feature/spin/data/repositories/spin_admin_repository_impl.h"
#include "core/network/list_answer.h"

#include "core/services/change_notice.h"
#include "core/errors/app_exception.h"
#include "core/network/api_client.h"
#include "core/utils/json_read.h"
#include "core/utils/picture_preparation.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QVariantMap>

#include <stdexcept>

namespace zv {

namespace {

const QString kSpinGamesPath = QStringLiteral("super-admin/spin/games");
const QString kSpinItemsPath = QStringLiteral("super-admin/spin/items");

// Missing data and data of another kind both become an empty object. The record readers then fall
// back to their defaults, and the upload ends with empty texts.
QJsonObject spinMapOf(const std::optional<QJsonValue> &data)
{
    return data && data->isObject() ? data->toObject() : QJsonObject();
}

// No data at all fails; data that is not an object reads as a record of defaults.
template <class Record> Record spinRecordOf(const ApiResponse<QJsonValue> &response)
{
    // Without this check an empty answer would pass for a real game or item made of defaults.
    // After a changing request the exception comes once the change has been announced, so a
    // failure here does not mean the server refused it.
    if (!response.data || response.data->isNull())
        throw std::runtime_error("the answer holds no data");
    return Record::fromJson(spinMapOf(response.data));
}

} // namespace

// A source that tests false is replaced by the process-wide one, so passing an empty source does
// not leave the requests without one.
SpinAdminRepositoryImpl::SpinAdminRepositoryImpl(std::shared_ptr<ApiClient> client, DeviceIdSource deviceId)
    : m_client(std::move(client)), m_deviceId(deviceId ? std::move(deviceId) : processDeviceId())
{
}

QCoro::Task<QList<SpinGameSummary>> SpinAdminRepositoryImpl::listGames()
{
    const RequestOptions options = deviceIdOptions(m_deviceId);
    const auto response = co_await m_client->get(kSpinGamesPath, {}, options);
    // Unlike a single record, a list without data is a normal answer and means no games. Any other
    // value that is not an array fails the call.
    if (!response.data || response.data->isNull())
        co_return QList<SpinGameSummary>{};
    if (!response.data->isArray())
        throw json::JsonReadError("the games answer must be a list");
    co_return readListRows(response.data->toArray(), &SpinGameSummary::fromJson, "spin game");
}

QCoro::Task<SpinGameDetail> SpinAdminRepositoryImpl::createGame(json::OrderedObject body)
{
    const RequestOptions options = deviceIdOptions(m_deviceId);
    const auto response = co_await m_client->post(kSpinGamesPath, RequestBody(body), {}, options);
    // The id is left empty because the answer, which holds the new game's id, is read only
    // afterwards.
    announceChange(RecordKind::spinWheel, {}, ChangeType::created, {});
    co_return spinRecordOf<SpinGameDetail>(response);
}

QCoro::Task<SpinGameDetail> SpinAdminRepositoryImpl::getGame(QString id)
{
    const QString path = kSpinGamesPath + u'/' + ApiClient::segment(id);
    const RequestOptions options = deviceIdOptions(m_deviceId);
    const auto response = co_await m_client->get(path, {}, options);
    co_return spinRecordOf<SpinGameDetail>(response);
}

QCoro::Task<SpinGameDetail> SpinAdminRepositoryImpl::updateGame(QString id, json::OrderedObject body)
{
    const QString path = kSpinGamesPath + u'/' + ApiClient::segment(id);
    const RequestOptions options = deviceIdOptions(m_deviceId);
    const auto response = co_await m_client->put(path, RequestBody(body), {}, options);
    // Announced before the answer is read: if reading it throws, listeners have still been told
    // that their copy of the game is out of date.
    announceChange(RecordKind::spinWheel, id, ChangeType::updated, {});
    co_return spinRecordOf<SpinGameDetail>(response);
}

QCoro::Task<> SpinAdminRepositoryImpl::deleteGame(QString id)
{
    const QString path = kSpinGamesPath + u'/' + ApiClient::segment(id);
    const RequestOptions options = deviceIdOptions(m_deviceId);
    // A failing request throws here and skips the announcement. The answer's content is not used.
    co_await m_client->del(path, {}, {}, options);
    announceChange(RecordKind::spinWheel, id, ChangeType::removed, {});
}

QCoro::Task<SpinGameDetail> SpinAdminRepositoryImpl::activateGame(QString id, bool isActive)
{
    const QString path = kSpinGamesPath + u'/' + ApiClient::segment(id) + QStringLiteral("/activate");
    const RequestOptions options = deviceIdOptions(m_deviceId);
    json::OrderedObject body;
    // The body names the wanted state instead of asking for a flip, so repeating the call asks for
    // the same result.
    body.insert(QStringLiteral("is_active"), isActive);
    const auto response = co_await m_client->post(path, RequestBody(body), {}, options);
    // Naming the changed field sets this apart from updateGame, which announces an update without
    // naming any.
    announceChange(RecordKind::spinWheel, id, ChangeType::updated, {QStringLiteral("status")});
    co_return spinRecordOf<SpinGameDetail>(response);
}

QCoro::Task<SpinItemData> SpinAdminRepositoryImpl::addItem(QString gameId, json::OrderedObject body)
{
    const RequestOptions options = deviceIdOptions(m_deviceId);
    // The game's id has to go into the body because the items path has no place for it.
    json::OrderedObject sent = body;
    sent.insert(QStringLiteral("game_id"), gameId);
    const auto response = co_await m_client->post(kSpinItemsPath, RequestBody(sent), {}, options);
    announceChange(RecordKind::spinWheel, gameId, ChangeType::updated, {QStringLiteral("items")});
    co_return spinRecordOf<SpinItemData>(response);
}

QCoro::Task<SpinItemData> SpinAdminRepositoryImpl::updateItem(QString itemId, json::OrderedObject body)
{
    const QString path = kSpinItemsPath + u'/' + ApiClient::segment(itemId);
    const RequestOptions options = deviceIdOptions(m_deviceId);
    const auto response = co_await m_client->put(path, RequestBody(body), {}, options);
    // Only the item's id is known here, so the announcement names no game. A listener cannot tell
    // from it which wheel changed, in contrast to addItem and reorderItems.
    announceChange(RecordKind::spinWheel, {}, ChangeType::updated, {QStringLiteral("items")});
    co_return spinRecordOf<SpinItemData>(response);
}

QCoro::Task<> SpinAdminRepositoryImpl::deleteItem(QString itemId)
{
    const QString path = kSpinItemsPath + u'/' + ApiClient::segment(itemId);
    const RequestOptions options = deviceIdOptions(m_deviceId);
    co_await m_client->del(path, {}, {}, options);
    announceChange(RecordKind::spinWheel, {}, ChangeType::updated, {QStringLiteral("items")});
}

QCoro::Task<SpinGameDetail> SpinAdminRepositoryImpl::reorderItems(QString gameId, QStringList itemIds)
{
    const RequestOptions options = deviceIdOptions(m_deviceId);
    json::OrderedObject body;
    body.insert(QStringLiteral("game_id"), gameId);
    // The order travels as a single list of ids, so the caller must pass them already in the
    // wanted sequence.
    body.insert(QStringLiteral("item_ids"), QJsonArray::fromStringList(itemIds));
    const auto response = co_await m_client->put(kSpinItemsPath + QStringLiteral("/reorder"), RequestBody(body), {}, options);
    announceChange(RecordKind::spinWheel, gameId, ChangeType::updated, {QStringLiteral("items")});
    co_return spinRecordOf<SpinGameDetail>(response);
}

QCoro::Task<SpinStats> SpinAdminRepositoryImpl::getStats(std::optional<QString> gameId)
{
    const RequestOptions options = deviceIdOptions(m_deviceId);
    QVariantMap query;
    // Without a game id the key is left out altogether rather than sent empty.
    if (gameId)
        query.insert(QStringLiteral("game_id"), *gameId);
    const auto response = co_await m_client->get(QStringLiteral("super-admin/spin/stats"), {}, options, query);
    co_return spinRecordOf<SpinStats>(response);
}

QCoro::Task<SpinUploadedImage> SpinAdminRepositoryImpl::uploadItemImage(QString filePath)
{
    const RequestOptions options = deviceIdOptions(m_deviceId);
    // A prize's picture is shown small on the wheel's coloured segment: its transparent parts stay.
    const PreparedPicture picture = co_await preparePictureOffThread(filePath, PictureRules{1024, 85, true});
    MultipartForm form;
    form.fields.append({QStringLiteral("directory"), QStringLiteral("spin")});
    form.files.append({QStringLiteral("file"), picture.fileName, picture.contentType, picture.bytes});
    const auto response = co_await m_client->post(QStringLiteral("upload/single"), RequestBody(form), {}, options);
    // announces nothing: an uploaded picture is only an address until a record names it
    const QJsonObject data = spinMapOf(response.data);
    SpinUploadedImage uploaded;
    uploaded.key = json::valueText(data.value(QLatin1String("s3_key"))).value_or(QString());
    // The first key that yields a text wins, and the reference is the last resort.
    // {"url":"u","s3_key":"k"} gives the address u and the key k, while {"s3_key":"k"} alone gives
    // k for both.
    for (const char *key : {"cdn_url", "url", "s3_key"}) {
        if (const std::optional<QString> text = json::valueText(data.value(QLatin1String(key)))) {
            uploaded.url = *text;
            break;
        }
    }
    // An answer with none of these keys is returned with both texts empty and raises no error, so
    // the caller has to check before storing the key in an item.
    co_return uploaded;
}

} // namespace zv
