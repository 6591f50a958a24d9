/*
 * Tests for the point-of-sale repository, mostly run through a real API client against a fake HTTP
 * service. A test registers an answer for a method and path pattern, awaits a repository call,
 * then checks the request the service recorded or the entity that came back. They fix how
 * arguments are trimmed, encoded or left out, how paging is derived, and which odd answers count
 * as empty and which throw. The last group calls the static normaliseSale directly, without a
 * service, to fix how a sale is reshaped before it is sent.
 */
#include "core/errors/app_exception.h"
#include "core/network/api_client.h"
#include "core/services/auth_service.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_storage.h"
#include "feature/pos/data/repositories/pos_repository_impl.h"
#include "shared/bloc/paged_list.h"
#include "support/fake_service.h"
#include "support/refused_port.h"
#include "support/wait.h"

#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace zv {
namespace {

using testing::FakeRequest;
using testing::FakeResponse;

// Text that doesn't parse gives an empty object, so a typo in an expected value shows up as a
// comparison with {}.
QJsonObject obj(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// The keys of a JSON object text in the order they were written.
QStringList keysInOrder(const QByteArray &raw)
{
    // QJsonObject returns its keys sorted, so the written order is recovered from where each
    // quoted key first appears in the raw bytes. This needs compact JSON with no space before the
    // colon, and a nested key of the same name appearing earlier would mislead it.
    QStringList keys = QJsonDocument::fromJson(raw).object().keys();
    std::sort(keys.begin(), keys.end(), [&](const QString &a, const QString &b) {
        return raw.indexOf(QByteArray('"' + a.toUtf8() + "\":")) < raw.indexOf(QByteArray('"' + b.toUtf8() + "\":"));
    });
    return keys;
}

// The records carry nothing but an `_id` of "0", "1" and so on, which is enough for tests that
// count rows.
QJsonArray records(int n)
{
    QJsonArray out;
    for (int i = 0; i < n; ++i)
        out.append(QJsonObject{{QStringLiteral("_id"), QString::number(i)}});
    return out;
}

class PosRepositoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here leaves SetUp early and GoogleTest skips the test body, but TearDown
        // still runs, with `repo` null.
        ASSERT_TRUE(service.start());
        Preferences::setShared(std::make_shared<Preferences>(dir.path() + QStringLiteral("/p.ini")));
        SecureStorage::setShared(std::make_shared<InMemorySecureStorage>());
        repo = makeRepo(service.baseUrl());
    }
    void TearDown() override
    {
        // The repository goes first because it holds the client and the auth service; the shared
        // stores are withdrawn only after that.
        repo.reset();
        Preferences::setShared(nullptr);
        SecureStorage::setShared(nullptr);
    }
    // Builds a separate client for the given address, so a test can set an unreachable repository
    // beside the fixture's own.
    static std::unique_ptr<PosRepositoryImpl> makeRepo(const QString &baseUrl)
    {
        AppSettings settings;
        settings.apiBaseUrl = baseUrl;
        settings.serviceToken = QStringLiteral("svc");
        return std::make_unique<PosRepositoryImpl>(
            std::make_shared<ApiClient>(std::make_shared<AuthService>(), settings));
    }
    // Needs at least one recorded request, since taking the last element of an empty list is
    // invalid.
    FakeRequest last() const { return service.requests().last(); }

    QTemporaryDir dir;
    testing::FakeService service;
    std::unique_ptr<PosRepositoryImpl> repo;
};

TEST_F(PosRepositoryTest, EachOperationSendsItsRequest)
{
    // One catch-all answer per method serves the whole table, as an object with an `_id` is enough
    // for these calls to finish without throwing.
    service.on(QStringLiteral("GET"), QStringLiteral("**"), FakeResponse::ok(QJsonObject{{QStringLiteral("_id"), QStringLiteral("x")}}));
    service.on(QStringLiteral("POST"), QStringLiteral("**"),
               FakeResponse::ok(QJsonObject{{QStringLiteral("_id"), QStringLiteral("x")},
                                            {QStringLiteral("terminal_id"), QStringLiteral("t")}}));
    // One expected request: the path as sent, still percent-encoded, the decoded query pairs, and
    // the top-level body keys in the order they must be written.
    struct Row {
        const char *method;
        const char *path;
        QList<std::pair<const char *, QString>> query;
        QList<const char *> bodyKeys;
        // The lambdas below are coroutines and capture nothing. A capturing one would keep its
        // captures in the lambda object, which would then have to outlive the suspended call.
        std::function<QCoro::Task<>(PosRepository &)> call;
    };
    const QString select = QStringLiteral(
        "name,sku,barcode,selling_price,thumbnail_url,has_variants,primary_category_id,inventories,variants");
    // Search text and terminal ids are trimmed (" front " goes out as "front"), but the cashier id
    // keeps its spaces. Path values are encoded as one segment, so "A B/1" becomes A%20B%2F1 and
    // its slash can't split the path. An empty date, as in the getSales row, leaves that parameter
    // out of the query.
    const QList<Row> rows{
        {"GET", "pos/terminals", {{"page", QStringLiteral("2")}, {"limit", QStringLiteral("20")}, {"q", QStringLiteral("front")}, {"status", QStringLiteral("inactive")}}, {},
         [](PosRepository &r) -> QCoro::Task<> { co_await r.listTerminals(2, 20, PosTerminalStatus::inactive, QStringLiteral(" front ")); }},
        {"POST", "pos/terminals", {}, {"name", "code", "warehouse_id", "status"},
         [](PosRepository &r) -> QCoro::Task<> {
             co_await r.createTerminal(QStringLiteral(" Till "), QStringLiteral(" T1 "), PosTerminalStatus::active, QStringLiteral("w"));
         }},
        {"GET", "pos/shifts/current", {{"cashier_id", QStringLiteral(" c ")}, {"terminal_id", QStringLiteral("t")}}, {},
         [](PosRepository &r) -> QCoro::Task<> { co_await r.getActiveShift(QStringLiteral(" c "), QStringLiteral(" t ")); }},
        {"POST", "pos/shifts/open", {}, {"terminal_id", "cashier_id", "opening_float"},
         [](PosRepository &r) -> QCoro::Task<> { co_await r.openShift(QStringLiteral("c"), QStringLiteral("t"), 50); }},
        {"POST", "pos/shifts/close", {{"terminal_id", QStringLiteral("t")}}, {"closing_cash", "notes"},
         [](PosRepository &r) -> QCoro::Task<> { co_await r.closeShift(QStringLiteral("t"), 80, QStringLiteral("ok")); }},
        {"GET", "pos/products", {{"q", QStringLiteral("tea")}, {"category_id", QStringLiteral("c1")}, {"page", QStringLiteral("1")}, {"limit", QStringLiteral("20")}, {"select", select}}, {},
         [](PosRepository &r) -> QCoro::Task<> { co_await r.getProducts(1, QStringLiteral("c1"), QStringLiteral(" tea")); }},
        {"GET", "pos/products/barcode/A%20B%2F1", {}, {},
         [](PosRepository &r) -> QCoro::Task<> { co_await r.getProductByBarcode(QStringLiteral("A B/1")); }},
        {"GET", "pos/promotions/active", {}, {},
         [](PosRepository &r) -> QCoro::Task<> { co_await r.getActivePromotions(); }},
        {"GET", "pos/customers/lookup", {{"phone", QStringLiteral("012")}, {"name", QStringLiteral("Sok")}}, {},
         [](PosRepository &r) -> QCoro::Task<> { co_await r.lookupCustomer(QStringLiteral("Sok"), QStringLiteral("012")); }},
        {"POST", "pos/sales", {}, {"terminal_id", "total"},
         [](PosRepository &r) -> QCoro::Task<> {
             // This sale has no line items, payment method, discount or tax, so normalisation adds
             // no keys and the body keeps just these two.
             json::OrderedObject sale;
             sale.insert(QStringLiteral("terminal_id"), QStringLiteral("t"));
             sale.insert(QStringLiteral("total"), 5.0);
             co_await r.createSale(sale);
         }},
        {"GET", "pos/reports/sales", {{"page", QStringLiteral("1")}, {"limit", QStringLiteral("20")}, {"tz", QStringLiteral("Asia/Phnom_Penh")}}, {},
         [](PosRepository &r) -> QCoro::Task<> { co_await r.getSales(QString(), QStringLiteral("Asia/Phnom_Penh")); }},
        {"GET", "pos/sales/S%2F1", {}, {},
         [](PosRepository &r) -> QCoro::Task<> { co_await r.getSaleDetail(QStringLiteral("S/1")); }},
        {"GET", "pos/sales/S%2F1/receipt", {{"format", QStringLiteral("json")}}, {},
         [](PosRepository &r) -> QCoro::Task<> { co_await r.getReceipt(QStringLiteral("S/1"), PosReceiptQueryDto{}); }},
        {"POST", "pos/sales/S%2F1/refund", {}, {"items", "method", "refund_method", "reason"},
         [](PosRepository &r) -> QCoro::Task<> {
             // The refund method is sent twice, as `method` and as `refund_method`, which is why
             // the expected keys list both.
             co_await r.refundSale(QStringLiteral("S/1"), QJsonArray{}, QStringLiteral("card"), QStringLiteral("broken"));
         }},
        {"GET", "pos/shifts/sh%201/summary", {}, {},
         [](PosRepository &r) -> QCoro::Task<> { co_await r.getShiftSummary(QStringLiteral("sh 1")); }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.method) + " " + row.path);
        // Clearing first makes the size check below mean exactly one request for this call.
        service.clearRequests();
        ASSERT_NO_THROW(testing::await(row.call(*repo)));
        ASSERT_EQ(service.requests().size(), 1);
        const FakeRequest request = last();
        EXPECT_EQ(request.method, QString::fromLatin1(row.method));
        EXPECT_EQ(request.path, QString::fromLatin1(row.path));
        QStringList sentQuery;
        // Values are compared decoded and both lists are sorted, so the order of query parameters
        // doesn't matter, unlike that of body keys.
        for (const auto &[key, value] : request.query.queryItems(QUrl::FullyDecoded))
            sentQuery << key + u'=' + value;
        QStringList wantedQuery;
        for (const auto &[key, value] : row.query)
            wantedQuery << QString::fromLatin1(key) + u'=' + value;
        sentQuery.sort();
        wantedQuery.sort();
        EXPECT_EQ(sentQuery, wantedQuery);
        QStringList wantedKeys;
        for (const char *key : row.bodyKeys)
            wantedKeys << QString::fromLatin1(key);
        // An empty key list means the body isn't checked, not that it must be empty.
        if (!wantedKeys.isEmpty()) {
            EXPECT_EQ(keysInOrder(request.body), wantedKeys);
        }
    }
}

TEST_F(PosRepositoryTest, BodiesCarryTheirValues)
{
    service.on(QStringLiteral("POST"), QStringLiteral("**"), FakeResponse::ok(QJsonObject{{QStringLiteral("_id"), QStringLiteral("x")}}));
    // The blank code and the missing warehouse are left out of the body, while the name goes out
    // with its spaces.
    testing::await(repo->createTerminal(QStringLiteral(" Till "), QStringLiteral("  "), PosTerminalStatus::inactive, std::nullopt));
    EXPECT_EQ(last().jsonObject(), obj(R"({"name": " Till ", "status": "inactive"})"));
    // The empty item list is still sent, as [].
    testing::await(repo->refundSale(QStringLiteral("s"), QJsonArray{}, QStringLiteral("qr"), QStringLiteral("wrong item")));
    EXPECT_EQ(last().jsonObject(), obj(R"({"items": [], "method": "qr", "refund_method": "qr", "reason": "wrong item"})"));
    // Empty notes are dropped, so closing_cash is the only key.
    testing::await(repo->closeShift(QStringLiteral("t"), 10, QString()));
    EXPECT_EQ(last().jsonObject(), obj(R"({"closing_cash": 10})"));
}

// The page count comes from the answer's paging block; with the shared end rule, a meta total
// decides where there is one and a full page does without.
TEST_F(PosRepositoryTest, PagingUsesMetaTotalElseAFullPage)
{
    // Fixes the page size at 20, matching the limit passed to listTerminals below.
    const auto more = [](qsizetype rows, int page, int totalPages) { return morePagesAfter(rows, 20, page, totalPages); };
    // Registers the answer again on each use and passes a blank search, so the later check for a
    // missing `q` also covers whitespace. The answer is given as a whole body because `meta` has
    // to sit beside `data`.
    const auto terminalsWith = [&](const QJsonObject &answer, int page) {
        service.on(QStringLiteral("GET"), QStringLiteral("pos/terminals"), FakeResponse::body(200, answer));
        return testing::await(repo->listTerminals(page, 20, std::nullopt, QStringLiteral("   ")));
    };
    const auto envelope = [](int n) { return QJsonObject{{QStringLiteral("success"), true}, {QStringLiteral("data"), records(n)}}; };
    // Without a total, totalPages is 0 and the row count decides: 20 rows of 20 mean there may be
    // more, 19 mean the end.
    const PosTerminalPage full = terminalsWith(envelope(20), 1);
    EXPECT_EQ(full.totalPages, 0);
    EXPECT_TRUE(more(full.terminals.size(), 1, full.totalPages));
    EXPECT_EQ(full.terminals.size(), 20);
    EXPECT_FALSE(last().query.hasQueryItem(QStringLiteral("q")));
    const PosTerminalPage short19 = terminalsWith(envelope(19), 1);
    EXPECT_FALSE(more(short19.terminals.size(), 1, short19.totalPages));
    // A total of 40 at 20 a page gives 2 pages. Page 2 is then the last even though it is full,
    // and page 1 still has a successor.
    QJsonObject withMeta = envelope(20);
    withMeta.insert(QStringLiteral("meta"), QJsonObject{{QStringLiteral("total"), 40}});
    const PosTerminalPage second = terminalsWith(withMeta, 2);
    EXPECT_EQ(second.totalPages, 2);
    EXPECT_FALSE(more(second.terminals.size(), 2, second.totalPages));
    EXPECT_TRUE(more(20, 1, terminalsWith(withMeta, 1).totalPages));

    // Unlike terminals and sales, product records with nothing but an `_id` don't make it into the
    // list, so three records give an empty page and no next one.
    service.on(QStringLiteral("GET"), QStringLiteral("pos/products"), FakeResponse::ok(QJsonObject{{QStringLiteral("data"), records(3)}}));
    const PosProductPage products = testing::await(repo->getProducts(1, QString(), std::nullopt));
    EXPECT_TRUE(products.products.isEmpty());
    EXPECT_FALSE(more(products.products.size(), 1, products.totalPages));
    EXPECT_FALSE(last().query.hasQueryItem(QStringLiteral("category_id")));

    // Sales page like products, so sale 21 on can be listed.
    service.on(QStringLiteral("GET"), QStringLiteral("pos/reports/sales"), FakeResponse::ok(QJsonObject{{QStringLiteral("data"), records(20)}}));
    // Twenty rows on page 2 with no total still promise another page, by the same full-page rule.
    const PosSalesPage sales = testing::await(repo->getSales(QStringLiteral("2024-05-01"), QStringLiteral("Asia/Phnom_Penh"), 2));
    EXPECT_TRUE(more(sales.sales.size(), 2, sales.totalPages));
    EXPECT_EQ(sales.sales.size(), 20);
    EXPECT_EQ(last().queryValue(QStringLiteral("page")), QStringLiteral("2"));
    EXPECT_EQ(last().queryValue(QStringLiteral("date")), QStringLiteral("2024-05-01"));
}

TEST_F(PosRepositoryTest, ListAnswersOfTheWrongShapeAreEmpty)
{
    // A list call given a string in place of a list returns an empty list and doesn't throw.
    service.on(QStringLiteral("GET"), QStringLiteral("pos/promotions/active"), FakeResponse::ok(QJsonValue(QStringLiteral("x"))));
    EXPECT_TRUE(testing::await(repo->getActivePromotions()).isEmpty());
    // Elements that aren't objects are skipped one by one: the number 1 is dropped and the
    // promotion beside it is kept.
    service.on(QStringLiteral("GET"), QStringLiteral("pos/promotions/active"),
               FakeResponse::ok(QJsonObject{{QStringLiteral("data"), QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("Promo")}}, 1}}}));
    EXPECT_EQ(testing::await(repo->getActivePromotions()).size(), 1);
    // A success answer without `data` also counts as no customers. For a single record such as an
    // opened shift, the same answer is an error.
    service.on(QStringLiteral("GET"), QStringLiteral("pos/customers/lookup"), FakeResponse::body(200, QJsonObject{{QStringLiteral("success"), true}}));
    EXPECT_TRUE(testing::await(repo->lookupCustomer(QString(), QString())).isEmpty());
    // The sale detail should be an object, so an array gives an empty one.
    service.on(QStringLiteral("GET"), QStringLiteral("pos/sales/*"), FakeResponse::ok(QJsonArray{1, 2}));
    EXPECT_TRUE(testing::await(repo->getSaleDetail(QStringLiteral("s"))).isEmpty());
}

TEST_F(PosRepositoryTest, SingleRecordsAreUnwrappedAndNeedData)
{
    const QJsonObject shift = obj(R"({"_id": "sh1", "terminal_id": "t", "opening_float": "50"})");
    // The shift may arrive under data.shift, under shift, or bare, and the three must give the
    // same entity. The opening float is the text "50" here and must be read as 50.0.
    for (const QJsonValue &data : {QJsonValue(QJsonObject{{QStringLiteral("data"), QJsonObject{{QStringLiteral("shift"), shift}}}}),
                                   QJsonValue(QJsonObject{{QStringLiteral("shift"), shift}}), QJsonValue(shift)}) {
        service.on(QStringLiteral("POST"), QStringLiteral("pos/shifts/open"), FakeResponse::ok(data));
        const PosShiftEntity opened = testing::await(repo->openShift(QStringLiteral("c"), QStringLiteral("t"), 50));
        EXPECT_EQ(opened.id, QStringLiteral("sh1"));
        EXPECT_EQ(opened.openingFloat, 50.0);
    }
    // With no `data` there is no shift to return, so the call throws and doesn't hand back a blank
    // entity.
    service.on(QStringLiteral("POST"), QStringLiteral("pos/shifts/open"), FakeResponse::body(200, QJsonObject{{QStringLiteral("success"), true}}));
    EXPECT_THROW(testing::await(repo->openShift(QStringLiteral("c"), QStringLiteral("t"), 50)), std::runtime_error);
    // A numeric name must make parsing fail; the type of the exception is left open here.
    service.on(QStringLiteral("GET"), QStringLiteral("pos/products/barcode/*"), FakeResponse::ok(obj(R"({"name": 3})")));
    EXPECT_ANY_THROW(testing::await(repo->getProductByBarcode(QStringLiteral("1"))));
    service.on(QStringLiteral("GET"), QStringLiteral("pos/products/barcode/*"), FakeResponse::failure(404, QStringLiteral("Not found")));
    EXPECT_THROW(testing::await(repo->getProductByBarcode(QStringLiteral("1"))), AppException);
}

TEST_F(PosRepositoryTest, ActiveShiftIsNoneOnlyWhenTheServiceSaysSo)
{
    // Sets the answer for the current-shift path, then asks for the shift. The terminal can be
    // overridden to try a blank one.
    const auto shiftWith = [&](const FakeResponse &answer, const QString &terminal = QStringLiteral("t")) {
        service.on(QStringLiteral("GET"), QStringLiteral("pos/shifts/current"), answer);
        return testing::await(repo->getActiveShift(QStringLiteral("c"), terminal));
    };
    EXPECT_EQ(shiftWith(FakeResponse::ok(obj(R"({"shift": {"_id": "s", "terminal_id": "t"}})"))).value().id, QStringLiteral("s"));
    // Four answers mean no active shift: a null `shift`, a record not wrapped in `shift` (which
    // openShift would accept), a shift whose terminal is blank, and a success without data.
    EXPECT_FALSE(shiftWith(FakeResponse::ok(obj(R"({"shift": null})"))));
    EXPECT_FALSE(shiftWith(FakeResponse::ok(obj(R"({"_id": "s", "terminal_id": "t"})"))));
    EXPECT_FALSE(shiftWith(FakeResponse::ok(obj(R"({"shift": {"_id": "s", "terminal_id": "  "}})"))));
    EXPECT_FALSE(shiftWith(FakeResponse::body(200, QJsonObject{{QStringLiteral("success"), true}})));
    // Cleared so that the empty request list below shows that a blank terminal id is settled
    // without asking the service, even though a valid shift is on offer.
    service.clearRequests();
    EXPECT_FALSE(shiftWith(FakeResponse::ok(obj(R"({"shift": {"_id": "s", "terminal_id": "t"}})")), QStringLiteral("  ")));
    EXPECT_TRUE(service.requests().isEmpty());

    // A failed request or a malformed shift must throw. Returned as an empty result, it would look
    // the same as no shift being open.
    EXPECT_THROW(shiftWith(FakeResponse::failure(500, QStringLiteral("boom"))), AppException);
    EXPECT_ANY_THROW(shiftWith(FakeResponse::ok(obj(R"({"shift": {"_id": 5, "terminal_id": "t"}})"))));

    // Nothing accepts connections on this port, so this covers a failure to connect, where there
    // is no HTTP status at all.
    const quint16 closedPort = testing::refusedPort();
    auto offline = makeRepo(QStringLiteral("http://127.0.0.1:%1/api/v1/").arg(closedPort));
    EXPECT_THROW(testing::await(offline->getActiveShift(QStringLiteral("c"), QStringLiteral("t"))), AppException);
}

TEST_F(PosRepositoryTest, SaleLinesGoOutWithTheirKeysInOrder)
{
    service.on(QStringLiteral("POST"), QStringLiteral("pos/sales"), FakeResponse::ok(QJsonObject{{QStringLiteral("_id"), QStringLiteral("x")}}));
    json::OrderedObject sale;
    sale.insert(QStringLiteral("terminal_id"), QStringLiteral("t"));
    // In the items sent, `qty` becomes `quantity`, `discount_pct` becomes `item_discount_pct` when
    // given, `line_total` is left out and a zero `tax_amount` is added.
    sale.insert(QStringLiteral("line_items"), QJsonDocument::fromJson(R"([
        {"product_id": "p1", "variant_id": "v1", "qty": 2, "unit_price": 2.25, "discount_pct": 10, "line_total": 4.05},
        {"product_id": "p2", "qty": 1, "unit_price": 12, "line_total": 12}])").array());
    testing::await(repo->createSale(sale));
    // The raw bytes are searched because parsing would sort the keys and hide their order; sorted,
    // `item_discount_pct` would come first.
    const QByteArray body = last().body;
    EXPECT_TRUE(body.contains(R"("items":[{"product_id":"p1","variant_id":"v1","quantity":2,"unit_price":2.25,)"
                              R"("item_discount_pct":10,"tax_amount":0},)"
                              R"({"product_id":"p2","quantity":1,"unit_price":12,"tax_amount":0}])"))
        << body.constData();
}

TEST(PosSaleNormalisation, LineItemsBecomeItems)
{
    json::OrderedObject sale;
    sale.insert(QStringLiteral("terminal_id"), QStringLiteral("t"));
    // Numeric text is accepted ("3" becomes 3, "2.5" becomes 2.5). An unreadable quantity falls
    // back to 1, an unreadable discount is dropped, 2.9 is cut to 2 and a missing price becomes 0.
    // The numeric id 7 turns into "7". The last three entries have no usable product id and are
    // skipped, which leaves three items.
    sale.insert(QStringLiteral("line_items"), QJsonDocument::fromJson(R"([
        {"product_id": "p1", "qty": "3", "unit_price": "2.5", "discount_pct": 10, "line_total": 6.75},
        {"product_id": "p2", "variant_id": "v", "qty": "x", "unit_price": 1, "discount_pct": "n/a"},
        {"product_id": 7, "qty": 2.9},
        {"product_id": "", "qty": 1},
        {"qty": 1},
        "junk"])").array());
    sale.insert(QStringLiteral("payment_method"), QStringLiteral("cash"));
    sale.insert(QStringLiteral("discount_amount"), 1.5);
    sale.insert(QStringLiteral("tax_amount"), 0.0);
    sale.insert(QStringLiteral("cash_received"), 20.0);
    // Snapshot taken to show that normaliseSale works on a copy and leaves the caller's sale
    // alone.
    const QByteArray before = sale.toJson();

    const json::OrderedObject body = PosRepositoryImpl::normaliseSale(sale);
    EXPECT_EQ(sale.toJson(), before);
    // The original keys stay in place and the derived ones are appended after them, in this fixed
    // order.
    EXPECT_EQ(body.keys().join(u','), QStringLiteral("terminal_id,line_items,payment_method,discount_amount,tax_amount,"
                                                     "cash_received,items,payment,discount_total,tax_total"));
    const QJsonArray items = body.value(QStringLiteral("items")).toArray();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0].toObject(), obj(R"({"product_id": "p1", "quantity": 3, "unit_price": 2.5, "item_discount_pct": 10, "tax_amount": 0})"));
    EXPECT_EQ(items[1].toObject(), obj(R"({"product_id": "p2", "variant_id": "v", "quantity": 1, "unit_price": 1, "tax_amount": 0})"));
    EXPECT_EQ(items[2].toObject(), obj(R"({"product_id": "7", "quantity": 2, "unit_price": 0, "tax_amount": 0})"));
    // The payment block is built from `payment_method` and `cash_received`, which also remain at
    // the top level.
    EXPECT_EQ(body.value(QStringLiteral("payment")).toObject(), obj(R"({"method": "cash", "cash_received": 20})"));
    EXPECT_EQ(body.value(QStringLiteral("discount_total")), QJsonValue(1.5));
    // A tax amount of zero is still carried over: being present is what counts, not being
    // non-zero.
    EXPECT_EQ(body.value(QStringLiteral("tax_total")), QJsonValue(0.0));
}

TEST(PosSaleNormalisation, AmountsGoOutWithTwoPlacesAtMost)
{
    // A paid sale kept from before amounts were whole cents, sent again.
    json::OrderedObject sale;
    // The unit price sits just under 2.25 and must round to it, so the stray digits don't go out.
    sale.insert(QStringLiteral("line_items"), QJsonDocument::fromJson(R"([
        {"product_id": "tea", "qty": 1, "unit_price": 2.249999999, "discount_pct": 10, "line_total": 2.025}])").array());
    sale.insert(QStringLiteral("payment_method"), QStringLiteral("cash"));
    sale.insert(QStringLiteral("discount_amount"), 0.2250000000000001);
    sale.insert(QStringLiteral("total"), 14.025);
    sale.insert(QStringLiteral("cash_received"), 20.0);
    const json::OrderedObject body = PosRepositoryImpl::normaliseSale(sale);
    // There is no `tax_total`, because the sale had no `tax_amount` to derive it from.
    EXPECT_EQ(body.keys().join(u','), QStringLiteral("line_items,payment_method,discount_amount,total,cash_received,"
                                                     "items,payment,discount_total"));
    // Amounts already in the sale are rounded too, not just the derived ones: 14.025 goes out as
    // 14.03, and 0.2250000000000001 as 0.23 under both discount keys.
    EXPECT_EQ(body.value(QStringLiteral("total")), QJsonValue(14.03));
    EXPECT_EQ(body.value(QStringLiteral("discount_amount")), QJsonValue(0.23));
    EXPECT_EQ(body.value(QStringLiteral("discount_total")), QJsonValue(0.23));
    EXPECT_EQ(body.value(QStringLiteral("items")).toArray().at(0).toObject().value(QStringLiteral("unit_price")), QJsonValue(2.25));
    EXPECT_EQ(body.value(QStringLiteral("payment")).toObject(), obj(R"({"method": "cash", "cash_received": 20})"));
}

TEST(PosSaleNormalisation, QrDataFillsTheBakongDetails)
{
    json::OrderedObject sale;
    sale.insert(QStringLiteral("payment_method"), QStringLiteral("qr"));
    // The QR fields are renamed as they move into the payment, for example `id` to
    // `bakong_payment_id` and `currency` to `paid_currency`. The empty `md5` is left out, and
    // `amount` isn't carried over.
    sale.insert(QStringLiteral("qr_data"), obj(R"({"id": "b1", "transaction_id": "tx1", "md5": "", "amount": "5",
                                                   "currency": "USD", "status": "PAID"})"));
    const json::OrderedObject body = PosRepositoryImpl::normaliseSale(sale);
    // Without line items or a discount amount, the derived keys are absent and not sent as empty
    // or zero.
    EXPECT_FALSE(body.contains(QStringLiteral("items")));
    EXPECT_FALSE(body.contains(QStringLiteral("discount_total")));
    EXPECT_EQ(body.value(QStringLiteral("payment")).toObject(),
              obj(R"({"method": "qr", "bakong_payment_id": "b1", "bakong_transaction_id": "tx1",
                      "paid_currency": "USD", "payment_status": "PAID"})"));
    // Object comparison ignores key order, so it is checked in the written text. Sorted keys would
    // put `bakong_payment_id` before `method`.
    const QByteArray written = body.toJson();
    EXPECT_LT(written.indexOf("\"method\""), written.indexOf("\"bakong_payment_id\""));
    EXPECT_LT(written.indexOf("\"bakong_transaction_id\""), written.indexOf("\"paid_currency\""));
}

TEST(PosSaleNormalisation, GivenItemsPaymentAndTotalsStay)
{
    json::OrderedObject sale;
    // The sale already has `items`, `payment` and `discount_total`, each at odds with the field it
    // would be derived from. The given values win, even an item that is just a string.
    sale.insert(QStringLiteral("items"), QJsonArray{QStringLiteral("mine")});
    sale.insert(QStringLiteral("line_items"), QJsonArray{QJsonObject{{QStringLiteral("product_id"), QStringLiteral("p")}}});
    sale.insert(QStringLiteral("payment"), QJsonObject{{QStringLiteral("method"), QStringLiteral("card")}});
    sale.insert(QStringLiteral("payment_method"), QStringLiteral("cash"));
    sale.insert(QStringLiteral("discount_total"), 9.0);
    sale.insert(QStringLiteral("discount_amount"), 1.0);
    const json::OrderedObject body = PosRepositoryImpl::normaliseSale(sale);
    // Comparing the full text shows that nothing was added, replaced or reordered.
    EXPECT_EQ(body.toJson(), sale.toJson());
}

} // namespace
} // namespace zv
