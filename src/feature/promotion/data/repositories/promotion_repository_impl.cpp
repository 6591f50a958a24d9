/*
 * Sends coupon and flash-sale requests to the service through one shared ApiClient and turns the
 * answers into domain entities. List answers go through promotionPageOf, while single flash sales
 * and the analytics go through promotionRecordOf and then a model's fromJson and toEntity. A write
 * awaits its request first and announces the change afterwards, so a request that throws announces
 * nothing. After the awaited request the coroutines work with locals and parameters alone, so keep
 * reads of members ahead of that point.
 */
#include "feature/promotion/data/repositories/promotion_repository_impl.h"

#include "core/services/change_notice.h"
#include "core/network/list_answer.h"
#include "core/network/api_client.h"
#include "core/utils/api_date_time.h"
#include "feature/promotion/data/models/coupon_analytics_model.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

#include <stdexcept>

namespace zv {

namespace {

// Used twice, as the limit in the query and as the divisor for the page count. Both must stay the
// same value, or the count would not match the pages that are asked for.
constexpr int kPromotionPageSize = 20;

// Page 3 becomes the pairs page=3 and limit=20; the page number is passed on as given.
QueryItems promotionPageQuery(int page)
{
    return {{QStringLiteral("page"), QString::number(page)},
            {QStringLiteral("limit"), QString::number(kPromotionPageSize)}};
}

// A single record's answer needs an object under "data". Neither failure is of the client's
// family, so the holders show the generic text.
QJsonObject promotionRecordOf(const ApiResponse<QJsonValue> &response)
{
    // Absent and null data are tested first, so they give "no record" and not the wrong-type
    // message. An empty object passes here, and the model then has to cope with its missing
    // fields.
    if (!response.data || response.data->isNull())
        throw std::runtime_error("the answer holds no record");
    if (!response.data->isObject())
        throw json::JsonReadError("field \"data\" must be an object");
    return response.data->toObject();
}

// Only the id goes through segment(); rest is appended as it stands, so its slashes still separate
// path parts. Id "7" with "/pause" gives "coupons/7/pause".
QString couponPath(const QString &id, const QString &rest = {})
{
    return QStringLiteral("coupons/") + ApiClient::segment(id) + rest;
}

// Same rule as couponPath: id "7" with "/boost" gives "flash-sales/7/boost", and without rest just
// "flash-sales/7".
QString flashSalePath(const QString &id, const QString &rest = {})
{
    return QStringLiteral("flash-sales/") + ApiClient::segment(id) + rest;
}

// A list answer read by the one reader: the rows and the page count of its paging.
template <class Row, class Read>
PromotionPage<Row> promotionPageOf(const ApiResponse<QJsonValue> &response, Read read, const char *what)
{
    PromotionPage<Row> page;
    // An answer without data gives a default page and no error, unlike promotionRecordOf, which
    // throws in that case.
    if (!response.data)
        return page;
    const ListAnswer answer = readListAnswer(*response.data, response.meta);
    page.rows = readListRows(answer.rows, read, what);
    page.totalPages = answer.paging.pagesFor(kPromotionPageSize);
    page.total = answer.paging.total;
    return page;
}

// An empty JSON object for the pause, resume and stop calls, where the path alone names the
// action.
RequestBody emptyPromotionBody()
{
    return RequestBody(QJsonValue(QJsonObject{}));
}

} // namespace

// An empty clock passed in is replaced by the system one, so m_now can be called without a check.
// The models get it to read flash sales against the current time.
PromotionRepositoryImpl::PromotionRepositoryImpl(std::shared_ptr<ApiClient> client, PromotionClock now)
    : m_client(std::move(client)), m_now(now ? std::move(now) : systemPromotionClock())
{
}

// The id, the used count and the created and updated times are never written; an update carries
// its id in the path.
json::OrderedObject PromotionRepositoryImpl::couponBody(const Coupon &coupon, bool forUpdate)
{
    json::OrderedObject body;
    body.insert(QStringLiteral("name"), coupon.name);
    body.insert(QStringLiteral("code"), coupon.code);
    body.insert(QStringLiteral("discount_type"), coupon.discountType);
    body.insertDecimal(QStringLiteral("amount"), coupon.amount);
    // The optional fields are tested for presence and not for value, so a usage limit of 0 is sent
    // while an unset one leaves its key out. Times are converted to UTC text.
    if (coupon.startAt)
        body.insert(QStringLiteral("start_at"), toApiUtcString(*coupon.startAt));
    if (coupon.endAt)
        body.insert(QStringLiteral("end_at"), toApiUtcString(*coupon.endAt));
    if (coupon.usageLimit)
        body.insert(QStringLiteral("usage_limit"), QJsonValue(*coupon.usageLimit));
    if (coupon.perUserLimit)
        body.insert(QStringLiteral("per_user_limit"), QJsonValue(*coupon.perUserLimit));
    if (coupon.minOrderTotal)
        body.insertDecimal(QStringLiteral("min_order_total"), *coupon.minOrderTotal);
    // The store is given at creation only, and the status at update only: an inactive coupon sends
    // "status": "inactive" when updated, but nothing about its status when created.
    if (!forUpdate && coupon.storeId)
        body.insert(QStringLiteral("store_id"), *coupon.storeId);
    if (forUpdate)
        body.insert(QStringLiteral("status"), couponStatusWire(coupon.status));
    return body;
}

// The limit argument is ignored, since promotionPageQuery sets the size. Each row is read as a
// CouponModel and converted, and "coupon" is the name handed to the row reader.
QCoro::Task<CouponPage> PromotionRepositoryImpl::getCoupons(int page, int /*limit*/)
{
    const auto response =
        co_await m_client->getOrdered(QStringLiteral("coupons"), promotionPageQuery(page));
    co_return promotionPageOf<Coupon>(
        response, [](const QJsonObject &o) { return CouponModel::fromJson(o).toEntity(); }, "coupon");
}

// The answer is not read, so no id is known and the notice goes out with an empty one.
QCoro::Task<void> PromotionRepositoryImpl::createCoupon(Coupon coupon)
{
    co_await m_client->post(QStringLiteral("coupons"), RequestBody(couponBody(coupon, false)));
    announceChange(RecordKind::coupon, {}, ChangeType::created, {});
}

// The path is built before the request, so a bad id throws first. The notice carries the id and an
// empty list of fields, as the whole record was sent.
QCoro::Task<void> PromotionRepositoryImpl::updateCoupon(Coupon coupon)
{
    const QString path = couponPath(coupon.id);
    co_await m_client->patch(path, RequestBody(couponBody(coupon, true)));
    announceChange(RecordKind::coupon, coupon.id, ChangeType::updated, {});
}

QCoro::Task<void> PromotionRepositoryImpl::deleteCoupon(QString id)
{
    const QString path = couponPath(id);
    co_await m_client->del(path);
    announceChange(RecordKind::coupon, id, ChangeType::removed, {});
}

// The notice names "status" as the one field changed, which is narrower than the notice of
// updateCoupon.
QCoro::Task<void> PromotionRepositoryImpl::pauseCoupon(QString id)
{
    const QString path = couponPath(id, QStringLiteral("/pause"));
    co_await m_client->patch(path, emptyPromotionBody());
    announceChange(RecordKind::coupon, id, ChangeType::updated, {QStringLiteral("status")});
}

QCoro::Task<void> PromotionRepositoryImpl::resumeCoupon(QString id)
{
    const QString path = couponPath(id, QStringLiteral("/resume"));
    co_await m_client->patch(path, emptyPromotionBody());
    announceChange(RecordKind::coupon, id, ChangeType::updated, {QStringLiteral("status")});
}

// Returns the generated codes in the order of the answer. The reader is passed to post, so the
// response already holds a QStringList.
QCoro::Task<QStringList> PromotionRepositoryImpl::bulkGenerateCoupons(json::OrderedObject body)
{
    const FromJson<QStringList> read = [](const QJsonValue &data) {
        QStringList codes;
        // Data that is not an array gives an empty list. An element without a text form is kept as
        // the word "null", so the list stays as long as the array.
        if (data.isArray())
            for (const QJsonValue &code : data.toArray())
                codes.append(json::valueText(code).value_or(QStringLiteral("null")));
        return codes;
    };
    const auto response =
        co_await m_client->post<QStringList>(QStringLiteral("coupons/bulk-generate"), RequestBody(body), read);
        announceChange(RecordKind::coupon, {}, ChangeType::created, {});
    co_return response.data.value_or(QStringList());
}

QCoro::Task<CouponAnalytics> PromotionRepositoryImpl::getCouponAnalytics(QString id)
{
    const QString path = couponPath(id, QStringLiteral("/analytics"));
    const auto response = co_await m_client->get(path);
    co_return CouponAnalyticsModel::fromJson(promotionRecordOf(response)).toEntity();
}

// The clock is copied into the coroutine and from there into the row reader, so the rows are read
// after the wait without touching the object.
QCoro::Task<FlashSalePage> PromotionRepositoryImpl::getFlashSales(int page, int /*limit*/)
{
    const PromotionClock now = m_now;
    const auto response = co_await m_client->getOrdered(QStringLiteral("flash-sales"), promotionPageQuery(page));
    co_return promotionPageOf<FlashSale>(
        response, [now](const QJsonObject &o) { return FlashSaleModel::fromJson(o, now).toEntity(); }, "flash sale");
}

// The notice goes out before the answer is read. If the record is missing or malformed the caller
// gets an exception, yet the other holders still hear of the sale the service has accepted.
QCoro::Task<FlashSale> PromotionRepositoryImpl::createFlashSale(json::OrderedObject body)
{
    const PromotionClock now = m_now;
    const auto response = co_await m_client->post(QStringLiteral("flash-sales"), RequestBody(body));
    announceChange(RecordKind::flashSale, {}, ChangeType::created, {});
    co_return FlashSaleModel::fromJson(promotionRecordOf(response), now).toEntity();
}

QCoro::Task<FlashSale> PromotionRepositoryImpl::updateFlashSale(QString id, json::OrderedObject body)
{
    const PromotionClock now = m_now;
    const QString path = flashSalePath(id);
    const auto response = co_await m_client->patch(path, RequestBody(body));
    announceChange(RecordKind::flashSale, id, ChangeType::updated, {});
    co_return FlashSaleModel::fromJson(promotionRecordOf(response), now).toEntity();
}

// As with createFlashSale, the notice precedes the reading of the answer. The sale returned is the
// one in the service's answer, not a local copy with its status altered.
QCoro::Task<FlashSale> PromotionRepositoryImpl::stopFlashSale(QString id)
{
    const PromotionClock now = m_now;
    const QString path = flashSalePath(id, QStringLiteral("/stop"));
    const auto response = co_await m_client->patch(path, emptyPromotionBody());
    announceChange(RecordKind::flashSale, id, ChangeType::updated, {QStringLiteral("status")});
    co_return FlashSaleModel::fromJson(promotionRecordOf(response), now).toEntity();
}

QCoro::Task<void> PromotionRepositoryImpl::deleteFlashSale(QString id)
{
    const QString path = flashSalePath(id);
    co_await m_client->del(path);
    announceChange(RecordKind::flashSale, id, ChangeType::removed, {});
}

// Days and priority are sent as JSON numbers, without a range check here. The notice names "boost"
// as the changed part, and the result is the sale as the service returns it.
QCoro::Task<FlashSale> PromotionRepositoryImpl::boostFlashSale(QString id, int days, int priority)
{
    const PromotionClock now = m_now;
    const QString path = flashSalePath(id, QStringLiteral("/boost"));
    json::OrderedObject body;
    body.insert(QStringLiteral("days"), days);
    body.insert(QStringLiteral("priority"), priority);
    const auto response = co_await m_client->post(path, RequestBody(body));
    announceChange(RecordKind::flashSale, id, ChangeType::updated, {QStringLiteral("boost")});
    co_return FlashSaleModel::fromJson(promotionRecordOf(response), now).toEntity();
}

// A plain read, so nothing is announced. The clock goes to the model here too, as it does for the
// sales themselves.
QCoro::Task<FlashSaleAnalytics> PromotionRepositoryImpl::getFlashSaleAnalytics(QString id)
{
    const PromotionClock now = m_now;
    const QString path = flashSalePath(id, QStringLiteral("/analytics"));
    const auto response = co_await m_client->get(path);
    co_return FlashSaleAnalyticsModel::fromJson(promotionRecordOf(response), now).toEntity();
}

} // namespace zv
