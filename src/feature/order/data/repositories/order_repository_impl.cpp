/*
 * Carries order requests to the service through a shared ApiClient and turns the answers into
 * models, entities or plain values. Reads unpack the answer with the helpers at the top, which
 * accept it bare or wrapped. Calls that change an order wait for the request and then announce the
 * change, so a request that throws announces nothing. The request methods are coroutines and take
 * their arguments by value, because a caller's variables may be gone by the time they resume.
 */
#include "feature/order/data/repositories/order_repository_impl.h"

#include "core/services/change_notice.h"
#include "core/network/list_answer.h"
#include "core/utils/media_types.h"
#include "core/network/api_client.h"
#include "core/utils/json_number.h"
#include "core/utils/json_read.h"
#include "core/utils/ordered_json.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

#include <stdexcept>

namespace zv {

namespace {

// segment() is applied to the id alone. The tail is appended as it stands, so it must bring its
// own slash: "/confirm" gives sale-orders/<id>/confirm.
QString orderPath(const QString &orderId, const char *tail = nullptr)
{
    QString path = QStringLiteral("sale-orders/") + ApiClient::segment(orderId);
    if (tail)
        path += QLatin1String(tail);
    return path;
}

QList<SaleOrderModel> ordersFromData(const QJsonValue &data)
{
    return SaleOrderModel::fromJsonList(readListAnswer(data).rows);
}

// Opens one further "data" object when there is one, so {"data": {"_id": "1"}} and {"_id": "1"}
// both give the object with the id. A "data" of another kind leaves the outer object in use, and a
// value that is no object gives an empty one.
QJsonObject orderInnerObject(const QJsonValue &data)
{
    if (!data.isObject())
        return {};
    const QJsonObject outer = data.toObject();
    const QJsonValue inner = outer.value(QStringLiteral("data"));
    return inner.isObject() ? inner.toObject() : outer;
}

} // namespace

OrderRepositoryImpl::OrderRepositoryImpl(std::shared_ptr<ApiClient> client) : m_client(std::move(client)) {}

QList<std::pair<QString, QString>> OrderRepositoryImpl::queryOf(const OrderListQuery &query)
{
    // Page, limit and the two sort items are always present; a filter that is unset or empty is
    // left out, so a plain query holds exactly these four.
    QList<std::pair<QString, QString>> items;
    items.append({QStringLiteral("page"), QString::number(query.page)});
    items.append({QStringLiteral("limit"), QString::number(query.limit)});
    items.append({QStringLiteral("sort_by"), QStringLiteral("created_at")});
    items.append({QStringLiteral("sort_order"), query.sortOrder});
    if (query.status && !query.status->isEmpty())
        items.append({QStringLiteral("status"), query.status->toLower()});
    if (query.orderNumber && !query.orderNumber->isEmpty())
        items.append({QStringLiteral("order_number"), *query.orderNumber});
    if (query.shippingProvince && !query.shippingProvince->isEmpty())
        items.append({QStringLiteral("shipping_province"), *query.shippingProvince});
    // Only true is sent; false and unset make the same request.
    if (query.unprinted.value_or(false))
        items.append({QStringLiteral("unprinted"), QStringLiteral("true")});
    // Several statuses travel as one item: A and B are sent as "A,B", not as a repeated key.
    if (query.excludeStatuses && !query.excludeStatuses->isEmpty())
        items.append({QStringLiteral("exclude_statuses"), query.excludeStatuses->join(u',')});
    return items;
}

QCoro::Task<QList<SaleOrderModel>> OrderRepositoryImpl::getOrders(OrderListQuery query)
{
    const FromJson<QList<SaleOrderModel>> read = [](const QJsonValue &data) { return ordersFromData(data); };
    const auto response = co_await m_client->getOrdered<QList<SaleOrderModel>>(QStringLiteral("sale-orders"), queryOf(query), read);
    // The rows stay wire models, to be converted by the caller with toEntity. An answer without
    // data reads as an empty list.
    co_return response.data.value_or(QList<SaleOrderModel>());
}

QCoro::Task<SaleOrderEntity> OrderRepositoryImpl::getOrderDetail(QString orderId)
{
    const QString path = orderPath(orderId);
    const FromJson<SaleOrderEntity> read = [](const QJsonValue &data) {
        return SaleOrderModel::fromJson(orderInnerObject(data)).toEntity();
    };
    const auto response = co_await m_client->get<SaleOrderEntity>(path, read);
    // Unlike a list, a single order has no neutral value to stand for "nothing", so missing data
    // ends in an exception.
    if (!response.data)
        throw std::runtime_error("The order answer holds no data");
    co_return *response.data;
}

QCoro::Task<> OrderRepositoryImpl::markPrinted(QStringList orderIds)
{
    QJsonArray ids;
    for (const QString &id : orderIds)
        ids.append(id);
    // All ids go in one request and the notices follow once it has succeeded: three orders make
    // one post and three announcements.
    co_await m_client->post(QStringLiteral("sale-orders/mark-printed"), QJsonValue(QJsonObject{{QStringLiteral("order_ids"), ids}}));
    for (const QString &id : std::as_const(orderIds))
        announceChange(RecordKind::order, id, ChangeType::updated, {QStringLiteral("printed")});
}

QCoro::Task<QString> OrderRepositoryImpl::uploadShippingImage(QString filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("Cannot read the image " + filePath.toStdString());
    MultipartForm form;
    form.fields.append({QStringLiteral("directory"), QStringLiteral("orders")});
    // The file is read into memory as a whole, and only its bare name goes into the form, not the
    // local folder.
    form.files.append({QStringLiteral("file"), QFileInfo(filePath).fileName(),
                       media::contentTypeOf(filePath), file.readAll()});
    const auto response = co_await m_client->post(QStringLiteral("upload/single"), form);
    // announces nothing: the picture is only an address until a status change sends it
    const QJsonObject data = response.data ? orderInnerObject(*response.data) : QJsonObject();
    // The answer may name the stored picture in any of three ways. If none gives a text the upload
    // counts as failed, so a caller receives a non-empty key or an exception.
    const QString key = json::valueText(json::pick(data, {"s3_key", "cdn_url", "url"})).value_or(QString());
    if (key.isEmpty())
        throw std::runtime_error("Image upload did not return a key");
    co_return key;
}

QCoro::Task<> OrderRepositoryImpl::confirmOrder(QString orderId)
{
    const QString path = orderPath(orderId, "/confirm");
    // The path alone says what to do, so the body is an empty JSON object.
    co_await m_client->patch(path, QJsonValue(QJsonObject()));
    announceChange(RecordKind::order, orderId, ChangeType::updated, {QStringLiteral("status")});
}

QCoro::Task<> OrderRepositoryImpl::updateOrderStatus(QString orderId, SaleOrderStatus status,
                                                     std::optional<QStringList> shippingImages)
{
    const QString path = orderPath(orderId, "/status");
    // A QJsonObject would sort its keys and put shipping_images ahead of status; with this type
    // the order of the inserts is the one to mind.
    json::OrderedObject body;
    body.insert(QStringLiteral("status"), toWire(status));
    // Without images the key is left out, so an empty list makes the same request as no list.
    if (shippingImages && !shippingImages->isEmpty())
        body.insert(QStringLiteral("shipping_images"), QJsonArray::fromStringList(*shippingImages));
    co_await m_client->patch(path, body);
    announceChange(RecordKind::order, orderId, ChangeType::updated, {QStringLiteral("status")});
}

QCoro::Task<> OrderRepositoryImpl::cancelOrder(QString orderId, QString reason)
{
    const QString path = orderPath(orderId, "/cancel");
    json::OrderedObject body;
    body.insert(QStringLiteral("reason"), reason);
    // Fixed at false, so a cancellation from here does not ask for the stock to be put back.
    body.insert(QStringLiteral("restock"), false);
    co_await m_client->post(path, body);
    announceChange(RecordKind::order, orderId, ChangeType::updated, {QStringLiteral("status")});
}

QCoro::Task<QList<ShippingProvinceCount>> OrderRepositoryImpl::getShippingProvinces()
{
    const auto response = co_await m_client->get(QStringLiteral("sale-orders/shipping-provinces"));
    const QJsonArray array = readListAnswer(response.data).rows;
    QList<ShippingProvinceCount> out;
    for (const QJsonValue &v : array) {
        if (!v.isObject())
            continue;
        const QJsonObject o = v.toObject();
        // Any kind of "province" is shown as text; the count is a number's whole part.
        const QJsonValue count = o.value(QStringLiteral("count"));
        // Only a JSON number is counted: 5 gives 5, while the text "5" gives 0. A row without a
        // readable province is kept with an empty name.
        out.append({json::valueText(o.value(QStringLiteral("province"))).value_or(QString()),
                    count.isDouble() ? json::wholeNumberOrZero(count) : 0});
    }
    co_return out;
}

} // namespace zv
