/*
 * Talks to the "pos" endpoints through ApiClient and returns domain types, apart from product
 * pages, which carry models, and sale details and receipts, which stay JSON. A read builds its
 * query, passes a parser to the client and converts the parsed models. A write builds an ordered
 * body, awaits the answer, announces the change so that other parts can refresh, and then returns
 * the record if one is expected. New sales first pass through normaliseSale, which brings older
 * and newer sale layouts to the one that is sent.
 */
#include "feature/pos/data/repositories/pos_repository_impl.h"

#include "core/services/change_notice.h"
#include "core/network/list_answer.h"
#include "core/network/api_client.h"
#include "core/utils/json_number.h"
#include "core/utils/json_read.h"
#include "core/utils/money.h"
#include "core/utils/ordered_json.h"

#include <cmath>
#include <stdexcept>
#include <vector>

namespace zv {

namespace {

// Sent as "select" by getProducts only. It includes inventories and variants because
// PosProductModel::fromJson works out the stock from them.
const QString kProductSelect =
    QStringLiteral("name,sku,barcode,selling_price,thumbnail_url,has_variants,primary_category_id,inventories,variants");

// Only a missing key and null count as absent; empty text, 0 and false are present.
bool posRepositoryImplPresent(const QJsonValue &v)
{
    return !v.isUndefined() && !v.isNull();
}

// A scalar as text; a list, an object or null is no text.
QString posRepositoryImplTextOf(const QJsonValue &v)
{
    return v.isArray() || v.isObject() ? QString() : json::valueText(v).value_or(QString());
}

// An amount of the body as a number with at most two places (whole cents, half up).
double posRepositoryImplMoney(double dollars)
{
    return money::dollarsFromCents(money::centsFromDollars(dollars));
}

// The record inside an answer: its "data" object when there is one, then its "shift"
// object when there is one; a value that is no object reads as an empty record.
QJsonObject unwrap(const QJsonValue &value)
{
    if (!value.isObject())
        return {};
    // Example: {"data": {"shift": {...}}}, {"shift": {...}} and the bare shift all end at the same
    // record. A "data" that is a list is not followed, and the outer object stays.
    QJsonObject taken = value.toObject();
    const QJsonValue inner = taken.value(QLatin1String("data"));
    if (inner.isObject())
        taken = inner.toObject();
    const QJsonValue shift = taken.value(QLatin1String("shift"));
    if (shift.isObject())
        taken = shift.toObject();
    return taken;
}

// Turns an answer without data into an exception that names the operation. The writing methods
// call it after announcing the change, because the service has accepted the request by then even
// if the answer is empty.
template <class T> T required(const ApiResponse<T> &response, const char *operation)
{
    if (!response.data)
        throw std::runtime_error(std::string(operation) + ": the answer carried no data");
    return *response.data;
}

// Handed to the client as a parser. A value that is not an array gives an empty list; looseList is
// the variant that also accepts an object around the rows.
template <class M> QList<M> bareList(const QJsonValue &v)
{
    return v.isArray() ? M::fromJsonList(v.toArray()) : QList<M>{};
}

// A bare array, or an object whose "data" is an array.
template <class M> QList<M> looseList(const QJsonValue &v)
{
    return M::fromJsonList(readListAnswer(v).rows);
}

QList<PosPromotionModel> promotionList(const QJsonValue &v)
{
    return readListRows(v, [](const QJsonObject &o) { return PosPromotionModel::fromJson(o); }, "promotion");
}

// The page count of the answer's paging block; 0 without one.
template <class T> int pagesOf(const ApiResponse<T> &response, int limit)
{
    return response.meta ? listPagingOf(*response.meta).pagesFor(limit) : 0;
}

// The caller names E, and M is deduced from the list.
template <class E, class M> QList<E> toEntities(const QList<M> &models)
{
    QList<E> out;
    out.reserve(models.size());
    for (const M &m : models)
        out.append(m.toEntity());
    return out;
}

// Rebuilds one line of the line_items layout for the items layout. `keep` is set to false, and an
// empty object returned, when the line has no usable product id; the caller then drops the line.
json::OrderedObject normaliseLine(const QJsonObject &line, bool &keep)
{
    json::OrderedObject out;
    const QJsonValue productId = line.value(QLatin1String("product_id"));
    const QString id = posRepositoryImplPresent(productId) ? posRepositoryImplTextOf(productId) : QString();
    keep = !id.isEmpty();
    if (!keep)
        return out;
    out.insert(QStringLiteral("product_id"), id);
    const QJsonValue variantId = line.value(QLatin1String("variant_id"));
    // Passed on exactly as it came, whereas the product id above is turned into text.
    if (posRepositoryImplPresent(variantId))
        out.insert(QStringLiteral("variant_id"), variantId);

    const QJsonValue qty = json::pick(line, {"quantity", "qty"});
    // Quantity is 1 unless a usable one is found. 2.9 is cut to 2, the text " 3 " gives 3, and the
    // text "2.5" is no whole number and leaves 1. Zero and negative numbers pass through
    // unchanged. The bound of 9.0e15 lies below 2^53, so the cast is defined and turning the value
    // back into a double for the body loses nothing.
    qint64 quantity = 1;
    if (qty.isDouble()) {
        const double t = std::trunc(qty.toDouble());
        quantity = std::isfinite(t) && std::fabs(t) < 9.0e15 ? qint64(t) : 1;
    } else if (posRepositoryImplPresent(qty)) {
        bool ok = false;
        const qint64 parsed = posRepositoryImplTextOf(qty).trimmed().toLongLong(&ok);
        if (ok)
            quantity = parsed;
    }
    out.insert(QStringLiteral("quantity"), double(quantity));
    out.insert(QStringLiteral("unit_price"),
               posRepositoryImplMoney(json::toDecimal(line.value(QLatin1String("unit_price"))).value_or(0.0)));
    // A percentage and not an amount, so it is not rounded to cents. Without a number under either
    // key it is left out, while a missing price or tax is sent as 0.
    if (const auto pct = json::toDecimal(json::pick(line, {"item_discount_pct", "discount_pct"})))
        out.insert(QStringLiteral("item_discount_pct"), *pct);
    out.insert(QStringLiteral("tax_amount"),
               posRepositoryImplMoney(json::toDecimal(line.value(QLatin1String("tax_amount"))).value_or(0.0)));
    return out;
}

// The Bakong details of a paid QR, each from its first non-null source.
void addBakongDetails(json::OrderedObject &payment, const QJsonValue &qrData)
{
    if (!qrData.isObject())
        return;
    const QJsonObject qr = qrData.toObject();
    const struct {
        const char *target;
        json::Keys sources;
    } texts[] = {
        {"bakong_payment_id", {"bakong_payment_id", "id"}},
        {"bakong_transaction_id", {"bakong_transaction_id", "transaction_id"}},
        {"md5", "md5"},
    };
    // Empty texts are skipped, so the payment carries no blank identifiers.
    for (const auto &field : texts) {
        const QString value = posRepositoryImplTextOf(json::pick(qr, field.sources));
        if (!value.isEmpty())
            payment.insert(QString::fromLatin1(field.target), value);
    }
    // Taken only when it is a JSON number; an amount given as text is left out.
    const QJsonValue amount = json::pick(qr, {"paid_amount", "amount"});
    if (amount.isDouble())
        payment.insert(QStringLiteral("paid_amount"), posRepositoryImplMoney(amount.toDouble()));
    // A second loop because the payment object is ordered: the paid amount goes between the
    // identifiers and these two texts.
    for (const auto &field : {std::pair<const char *, json::Keys>{"paid_currency", {"paid_currency", "currency"}},
                              std::pair<const char *, json::Keys>{"payment_status", {"payment_status", "status"}}}) {
        const QString value = posRepositoryImplTextOf(json::pick(qr, field.second));
        if (!value.isEmpty())
            payment.insert(QString::fromLatin1(field.first), value);
    }
}

} // namespace

PosRepositoryImpl::PosRepositoryImpl(std::shared_ptr<ApiClient> client) : m_client(std::move(client)) {}

QCoro::Task<PosTerminalPage> PosRepositoryImpl::listTerminals(int page, int limit,
                                                              std::optional<PosTerminalStatus> status,
                                                              std::optional<QString> q)
{
    QVariantMap query{{QStringLiteral("page"), page}, {QStringLiteral("limit"), limit}};
    // A search of blanks only is treated as no search and is not sent.
    const QString search = q.value_or(QString()).trimmed();
    if (!search.isEmpty())
        query.insert(QStringLiteral("q"), search);
    if (status)
        query.insert(QStringLiteral("status"), toWire(*status));
    const auto response = co_await m_client->get<QList<PosTerminalModel>>(
        QStringLiteral("pos/terminals"), bareList<PosTerminalModel>, {}, query);
    const QList<PosTerminalModel> models = response.data.value_or(QList<PosTerminalModel>{});
    // The page count is worked out with the same limit that was requested, and is 0 when the
    // answer has no paging block.
    co_return PosTerminalPage{pagesOf(response, limit), toEntities<PosTerminalEntity>(models)};
}

QCoro::Task<PosTerminalEntity> PosRepositoryImpl::createTerminal(QString name, std::optional<QString> code,
                                                                 PosTerminalStatus status,
                                                                 std::optional<QString> warehouseId)
{
    json::OrderedObject body;
    body.insert(QStringLiteral("name"), name);
    // Optional texts are trimmed and left out when blank, so the service does not receive an empty
    // code or warehouse. The name goes out as given.
    const QString trimmedCode = code.value_or(QString()).trimmed();
    if (!trimmedCode.isEmpty())
        body.insert(QStringLiteral("code"), trimmedCode);
    const QString warehouse = warehouseId.value_or(QString()).trimmed();
    if (!warehouse.isEmpty())
        body.insert(QStringLiteral("warehouse_id"), warehouse);
    body.insert(QStringLiteral("status"), toWire(status));
    const auto response = co_await m_client->post<PosTerminalEntity>(
        QStringLiteral("pos/terminals"), body,
        [](const QJsonValue &v) { return PosTerminalModel::fromJson(unwrap(v)).toEntity(); });
    // Runs only after the request has come back; an exception from the client leaves the method
    // earlier and nothing is announced.
    announceChange(RecordKind::storeSetting, QStringLiteral("terminals"), ChangeType::created, {QStringLiteral("terminal")});
    co_return required(response, "createTerminal");
}

QCoro::Task<std::optional<PosShiftEntity>> PosRepositoryImpl::getActiveShift(QString cashierId, QString terminalId)
{
    // Without a terminal there can be no open shift to find, so the service is not asked.
    const QString terminal = terminalId.trimmed();
    if (terminal.isEmpty())
        co_return std::nullopt;
    const QVariantMap query{{QStringLiteral("cashier_id"), cashierId}, {QStringLiteral("terminal_id"), terminal}};
    // Only a readable shift with an id and a terminal is an open shift; failures to ask
    // leave through the client, so that they are not mistaken for "no shift".
    const auto response = co_await m_client->get<std::optional<PosShiftEntity>>(
        QStringLiteral("pos/shifts/current"),
        [](const QJsonValue &v) -> std::optional<PosShiftEntity> {
            // toObject on a value that is no object gives an empty one, so this lookup may come
            // before the isObject check.
            const QJsonValue shift = v.toObject().value(QLatin1String("shift"));
            if (!v.isObject() || !shift.isObject())
                return std::nullopt;
            const PosShiftModel model = PosShiftModel::fromJson(shift.toObject());
            if (model.id.trimmed().isEmpty() || model.terminalId.trimmed().isEmpty())
                return std::nullopt;
            return model.toEntity();
        },
        {}, query);
    // There are two levels of empty: the answer had no data, or the parser found no usable shift.
    // Both reach the caller as nullopt.
    if (!response.data)
        co_return std::nullopt;
    co_return *response.data;
}

QCoro::Task<PosShiftEntity> PosRepositoryImpl::openShift(QString cashierId, QString terminalId, double openingFloat)
{
    json::OrderedObject body;
    body.insert(QStringLiteral("terminal_id"), terminalId);
    body.insert(QStringLiteral("cashier_id"), cashierId);
    body.insert(QStringLiteral("opening_float"), openingFloat);
    const auto response = co_await m_client->post<PosShiftEntity>(
        QStringLiteral("pos/shifts/open"), body,
        [](const QJsonValue &v) { return PosShiftModel::fromJson(unwrap(v)).toEntity(); });
    // Shifts are announced under the sale kind with no id, and the "shift" tag tells them apart
    // from a sale.
    announceChange(RecordKind::sale, {}, ChangeType::updated, {QStringLiteral("shift")});
    co_return required(response, "openShift");
}

QCoro::Task<> PosRepositoryImpl::closeShift(QString terminalId, double closingCash, std::optional<QString> notes)
{
    json::OrderedObject body;
    body.insert(QStringLiteral("closing_cash"), closingCash);
    if (notes && !notes->isEmpty())
        body.insert(QStringLiteral("notes"), *notes);
    // The shift to close is addressed by its terminal in the query; the body holds only the cash
    // and the notes.
    const QVariantMap query{{QStringLiteral("terminal_id"), terminalId}};
    co_await m_client->post<QJsonValue>(QStringLiteral("pos/shifts/close"), body, {}, {}, query);
    announceChange(RecordKind::sale, {}, ChangeType::updated, {QStringLiteral("shift")});
}

QCoro::Task<PosProductPage> PosRepositoryImpl::getProducts(int page, std::optional<QString> categoryId,
                                                           std::optional<QString> q)
{
    QVariantMap query;
    const QString search = q.value_or(QString()).trimmed();
    if (!search.isEmpty())
        query.insert(QStringLiteral("q"), search);
    if (categoryId && !categoryId->isEmpty())
        query.insert(QStringLiteral("category_id"), *categoryId);
    query.insert(QStringLiteral("page"), page);
    // The page size is fixed here, and the page count below has to use the same constant.
    query.insert(QStringLiteral("limit"), productPageSize);
    query.insert(QStringLiteral("select"), kProductSelect);
    const auto response = co_await m_client->get<QList<PosProductModel>>(
        QStringLiteral("pos/products"), bareList<PosProductModel>, {}, query);
    const QList<PosProductModel> products = response.data.value_or(QList<PosProductModel>{});
    // The models go into the page unconverted, unlike in the other list methods.
    co_return PosProductPage{pagesOf(response, productPageSize), products};
}

QCoro::Task<PosProductEntity> PosRepositoryImpl::getProductByBarcode(QString barcode)
{
    // When the code belongs to a variant and the answer carries it under "variant", the reader
    // fills the product's scanned variant from it.
    const auto response = co_await m_client->get<PosProductEntity>(
        QStringLiteral("pos/products/barcode/") + ApiClient::segment(barcode),
        [](const QJsonValue &v) { return PosProductModel::fromJson(unwrap(v)).toEntity(); });
    co_return required(response, "getProductByBarcode");
}

QCoro::Task<QList<PosPromotionEntity>> PosRepositoryImpl::getActivePromotions()
{
    const auto response = co_await m_client->get<QList<PosPromotionModel>>(QStringLiteral("pos/promotions/active"),
                                                                           promotionList);
    co_return toEntities<PosPromotionEntity>(response.data.value_or(QList<PosPromotionModel>{}));
}

QCoro::Task<QList<PosCustomerEntity>> PosRepositoryImpl::lookupCustomer(QString name, QString phone)
{
    // Only the filters that are filled in are sent. With both given the service receives both, and
    // with neither the request goes out without a filter.
    QVariantMap query;
    if (!phone.isEmpty())
        query.insert(QStringLiteral("phone"), phone);
    if (!name.isEmpty())
        query.insert(QStringLiteral("name"), name);
    const auto response = co_await m_client->get<QList<PosCustomerModel>>(
        QStringLiteral("pos/customers/lookup"), looseList<PosCustomerModel>, {}, query);
    co_return toEntities<PosCustomerEntity>(response.data.value_or(QList<PosCustomerModel>{}));
}

// Starts from a copy and only adds or rounds, so keys it does not know reach the service
// untouched. Items, payment and the two totals are derived only where the sale does not already
// have them, which lets a sale in the newer layout keep its own values. The old keys, such as
// line_items, also stay in the body.
json::OrderedObject PosRepositoryImpl::normaliseSale(const json::OrderedObject &sale)
{
    json::OrderedObject body = sale;
    // A sale kept from before amounts were whole cents still goes out with two places at most.
    for (const char *key : {"subtotal", "discount_amount", "tax_amount", "total", "cash_received", "change_given",
                            "split_cash", "split_card", "discount_total", "tax_total"}) {
        // Example: 12.3456 is replaced by 12.35, while 12.35 is left alone. Amounts that are
        // missing or not JSON numbers are not touched.
        const QJsonValue v = sale.value(QString::fromLatin1(key));
        if (v.isDouble() && posRepositoryImplMoney(v.toDouble()) != v.toDouble())
            body.insert(QString::fromLatin1(key), posRepositoryImplMoney(v.toDouble()));
    }
    const QJsonValue lineItems = sale.value(QStringLiteral("line_items"));
    if (!posRepositoryImplPresent(sale.value(QStringLiteral("items"))) && lineItems.isArray()) {
        // Ordered objects to the wire: the service reads each line's keys in this order.
        std::vector<json::OrderedObject> items;
        // Entries that are no objects or have no product id are dropped; if nothing is left, items
        // is sent as an empty list.
        for (const QJsonValue &element : lineItems.toArray()) {
            if (!element.isObject())
                continue;
            bool keep = false;
            json::OrderedObject line = normaliseLine(element.toObject(), keep);
            if (keep)
                items.push_back(std::move(line));
        }
        body.insert(QStringLiteral("items"), items);
    }
    const QJsonValue method = sale.value(QStringLiteral("payment_method"));
    if (!posRepositoryImplPresent(sale.value(QStringLiteral("payment"))) && posRepositoryImplPresent(method)) {
        json::OrderedObject payment;
        const QJsonValue qrData = sale.value(QStringLiteral("qr_data"));
        // The presence of QR data decides the method: it is sent as "qr" whatever payment_method
        // says.
        payment.insert(QStringLiteral("method"), posRepositoryImplPresent(qrData) ? QStringLiteral("qr") : posRepositoryImplTextOf(method));
        // Read from the body and not from the sale, so that the cash amounts are the ones already
        // rounded above.
        for (const char *key : {"cash_received", "change_given", "card_last4", "card_auth_code"}) {
            const QJsonValue v = body.value(QString::fromLatin1(key));
            if (posRepositoryImplPresent(v))
                payment.insert(QString::fromLatin1(key), v);
        }
        addBakongDetails(payment, qrData);
        body.insert(QStringLiteral("payment"), payment);
    }
    // Copies the old names to the new ones, again from the rounded body: a discount_amount of
    // 1.239 became 1.24, so discount_total is 1.24 too. A total that the sale already has is not
    // replaced.
    for (const auto &[target, source] : {std::pair{"discount_total", "discount_amount"}, std::pair{"tax_total", "tax_amount"}}) {
        const QJsonValue v = body.value(QString::fromLatin1(source));
        if (!posRepositoryImplPresent(sale.value(QString::fromLatin1(target))) && posRepositoryImplPresent(v))
            body.insert(QString::fromLatin1(target), v);
    }
    return body;
}

QCoro::Task<PosSaleEntity> PosRepositoryImpl::createSale(json::OrderedObject sale)
{
    const json::OrderedObject body = normaliseSale(sale);
    const auto response = co_await m_client->post<PosSaleEntity>(
        QStringLiteral("pos/sales"), body,
        [](const QJsonValue &v) { return PosSaleModel::fromJson(unwrap(v)).toEntity(); });
    // Announced without an id, before the answer is checked for data, so views refresh even if
    // createSale then throws.
    announceChange(RecordKind::sale, {}, ChangeType::created, {});
    co_return required(response, "createSale");
}

QCoro::Task<PosSalesPage> PosRepositoryImpl::getSales(QString date, QString tz, int page)
{
    QVariantMap query{{QStringLiteral("page"), page}, {QStringLiteral("limit"), salesPageSize}};
    // An empty date is left out, while the time zone is always sent.
    if (!date.isEmpty())
        query.insert(QStringLiteral("date"), date);
    query.insert(QStringLiteral("tz"), tz);
    const auto response = co_await m_client->get<QList<PosSaleModel>>(QStringLiteral("pos/reports/sales"),
                                                                      looseList<PosSaleModel>, {}, query);
    const QList<PosSaleModel> sales = response.data.value_or(QList<PosSaleModel>{});
    co_return PosSalesPage{pagesOf(response, salesPageSize), toEntities<PosSaleEntity>(sales)};
}

QCoro::Task<QJsonObject> PosRepositoryImpl::getSaleDetail(QString saleId)
{
    const auto response = co_await m_client->get<QJsonValue>(QStringLiteral("pos/sales/") + ApiClient::segment(saleId));
    // The answer's object is returned as it is, without unwrap; a missing answer or one that is no
    // object gives an empty object, not an error.
    co_return response.data && response.data->isObject() ? response.data->toObject() : QJsonObject{};
}

QCoro::Task<QJsonValue> PosRepositoryImpl::getReceipt(QString saleId, PosReceiptQueryDto query)
{
    const auto response = co_await m_client->get<QJsonValue>(
        QStringLiteral("pos/sales/") + ApiClient::segment(saleId) + QStringLiteral("/receipt"), {}, {},
        query.toQuery());
    // Undefined stands for "no data", which a caller can tell apart from a JSON null.
    co_return response.data.value_or(QJsonValue(QJsonValue::Undefined));
}

QCoro::Task<> PosRepositoryImpl::refundSale(QString saleId, QJsonArray items, QString method, QString reason)
{
    json::OrderedObject body;
    body.insert(QStringLiteral("items"), items);
    // The same method is sent under two keys, so a change to one must be made to the other.
    body.insert(QStringLiteral("method"), method);
    body.insert(QStringLiteral("refund_method"), method);
    body.insert(QStringLiteral("reason"), reason);
    co_await m_client->post<QJsonValue>(
        QStringLiteral("pos/sales/") + ApiClient::segment(saleId) + QStringLiteral("/refund"), body);
    // Here the sale's id is known, so the announcement names the one sale that changed.
    announceChange(RecordKind::sale, saleId, ChangeType::updated, {QStringLiteral("refund")});
}

QCoro::Task<PosZReportEntity> PosRepositoryImpl::getShiftSummary(QString shiftId)
{
    // The report may arrive bare or inside "data"; unwrap handles both before the model reads it.
    const auto response = co_await m_client->get<PosZReportEntity>(
        QStringLiteral("pos/shifts/") + ApiClient::segment(shiftId) + QStringLiteral("/summary"),
        [](const QJsonValue &v) { return PosZReportModel::fromJson(unwrap(v)).toEntity(); });
    co_return required(response, "getShiftSummary");
}

} // namespace zv
