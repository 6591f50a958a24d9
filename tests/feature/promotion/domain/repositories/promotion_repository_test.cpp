/*
 * Checks the promotion repository at its network boundary: the exact requests it sends, and what
 * it makes of the answers. The tests script routes on the fake service, await calls on the
 * fixture's repository, then read the recorded requests or the returned records. Setting a route
 * again replaces its answer, which is how a test runs through several answers for one path. The
 * last test also puts a FlashSaleCubit on the same repository to see how a failure ends up in the
 * state.
 */
#include "core/errors/app_exception.h"
#include "core/services/translator.h"
#include "feature/promotion/presentation/bloc/flash_sale/flash_sale_cubit.h"
#include "../../promotion_fakes.h"
#include "support/wait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>
#include <optional>

namespace zv {
namespace {

using testing::FakeResponse;

using PromotionRepositoryTest = testing::PromotionServiceFixture;

// Has no start_at, so a sale read from it takes the fixture's clock as its start.
QJsonObject promoSaleJson(const QString &id)
{
    return QJsonObject{{QStringLiteral("_id"), id},
                       {QStringLiteral("product_id"), QStringLiteral("p-iced-coffee")},
                       {QStringLiteral("status"), QStringLiteral("ended")},
                       {QStringLiteral("sale_price"), 1.2}};
}

// Bodies are compared byte for byte, so key order and number format are part of what is pinned,
// not just the content.
TEST_F(PromotionRepositoryTest, RequestsCarryTheirMethodPathQueryAndExactBody)
{
    // The wildcards answer any path, so a wrong path shows up in the recorded request and not as a
    // failed call. The price is that some answers do not fit the call, such as a sale for
    // bulk-generate.
    service.on(QStringLiteral("GET"), QStringLiteral("**"), FakeResponse::ok(QJsonArray{}));
    service.on(QStringLiteral("POST"), QStringLiteral("**"), FakeResponse::ok(promoSaleJson(QStringLiteral("f1"))));
    service.on(QStringLiteral("PATCH"), QStringLiteral("**"), FakeResponse::ok(promoSaleJson(QStringLiteral("f1"))));
    service.on(QStringLiteral("DELETE"), QStringLiteral("**"), FakeResponse::ok(QJsonValue::Null));

    Coupon minimal;
    minimal.name = QStringLiteral("ប្រូម៉ូសិន New Year");
    minimal.code = QStringLiteral("NY2027");
    minimal.amount = 10;
    minimal.storeId = QStringLiteral("s1");
    minimal.usedCount = 4; // never sent
    // Keeps storeId and usedCount from minimal, yet the expected update body has neither: the
    // store is sent on create only. The create body in turn has no status and leaves out the
    // limits and dates that are unset.
    Coupon full = minimal;
    full.id = QStringLiteral("c1");
    full.discountType = QStringLiteral("percent");
    full.startAt = QDateTime(QDate(2026, 12, 31), QTime(17, 0), Qt::UTC);
    full.usageLimit = 100;
    full.perUserLimit = 1;
    full.minOrderTotal = 25;
    full.status = CouponStatus::inactive;
    // Keeps the order of insertion, where QJsonObject would sort its keys. insertDecimal makes the
    // whole number 5 go out as 5.0, while count goes out as plain 3.
    json::OrderedObject bulk;
    bulk.insert(QStringLiteral("prefix"), QStringLiteral("ZV"));
    bulk.insert(QStringLiteral("count"), 3);
    bulk.insertDecimal(QStringLiteral("amount"), 5);

    struct Case {
        std::function<void()> call;
        const char *method;
        const char *path;
        const char *query; // "" for none
        const char *body;  // "" for none
    };
    // A page size of 50 is asked for, but limit=20 is expected in the query. Ids are encoded as
    // one path segment: "a/b" becomes a%2Fb and "f 1" becomes f%201, so a slash cannot change the
    // route. Pause, resume and stop send an empty object, while GET and DELETE send no body.
    const Case cases[] = {
        {[&] { testing::await(repo->getCoupons(2, 50)); }, "GET", "coupons", "page=2&limit=20", ""},
        {[&] { testing::await(repo->getFlashSales(1, 20)); }, "GET", "flash-sales", "page=1&limit=20", ""},
        {[&] { testing::await(repo->createCoupon(minimal)); }, "POST", "coupons", "",
         R"({"name":"ប្រូម៉ូសិន New Year","code":"NY2027","discount_type":"fixed","amount":10.0,"store_id":"s1"})"},
        {[&] { testing::await(repo->updateCoupon(full)); }, "PATCH", "coupons/c1", "",
         R"({"name":"ប្រូម៉ូសិន New Year","code":"NY2027","discount_type":"percent","amount":10.0,)"
         R"("start_at":"2026-12-31T17:00:00.000Z","usage_limit":100,"per_user_limit":1,"min_order_total":25.0,)"
         R"("status":"inactive"})"},
        {[&] { testing::await(repo->pauseCoupon(QStringLiteral("c1"))); }, "PATCH", "coupons/c1/pause", "", "{}"},
        {[&] { testing::await(repo->resumeCoupon(QStringLiteral("c1"))); }, "PATCH", "coupons/c1/resume", "", "{}"},
        {[&] { testing::await(repo->deleteCoupon(QStringLiteral("c1"))); }, "DELETE", "coupons/c1", "", ""},
        {[&] { testing::await(repo->bulkGenerateCoupons(bulk)); }, "POST", "coupons/bulk-generate", "",
         R"({"prefix":"ZV","count":3,"amount":5.0})"},
        {[&] { testing::await(repo->getCouponAnalytics(QStringLiteral("a/b"))); }, "GET", "coupons/a%2Fb/analytics", "", ""},
        {[&] { testing::await(repo->stopFlashSale(QStringLiteral("f1"))); }, "PATCH", "flash-sales/f1/stop", "", "{}"},
        {[&] { testing::await(repo->boostFlashSale(QStringLiteral("f1"), 3, 100)); }, "POST", "flash-sales/f1/boost", "",
         R"({"days":3,"priority":100})"},
        {[&] { testing::await(repo->updateFlashSale(QStringLiteral("f 1"), bulk)); }, "PATCH", "flash-sales/f%201", "",
         R"({"prefix":"ZV","count":3,"amount":5.0})"},
        {[&] { testing::await(repo->deleteFlashSale(QStringLiteral("a/b"))); }, "DELETE", "flash-sales/a%2Fb", "", ""},
    };
    for (const Case &c : cases) {
        // Drops the requests of the previous case, so the count below belongs to this call alone.
        service.clearRequests();
        try {
            c.call();
        } catch (const std::exception &) {
            // Some answers are no record for the call; only the request matters here.
        }
        const auto requests = service.requests();
        // Exactly one also rules out a retry or a reload after the change. It must be an ASSERT
        // because requests[0] is read next.
        ASSERT_EQ(requests.size(), 1) << c.path;
        EXPECT_EQ(requests[0].method, QLatin1String(c.method)) << c.path;
        EXPECT_EQ(requests[0].path, QLatin1String(c.path));
        EXPECT_EQ(requests[0].query.toString(QUrl::FullyEncoded), QLatin1String(c.query)) << c.path;
        EXPECT_EQ(requests[0].body, QByteArray(c.body)) << c.path;
    }

    // An empty id would leave a gap in the path, as in coupons//pause. It is refused with
    // ValidationException before anything is sent, which the empty request list at the end
    // confirms.
    service.clearRequests();
    EXPECT_THROW(testing::await(repo->pauseCoupon(QString())), ValidationException);
    EXPECT_THROW(testing::await(repo->stopFlashSale(QString())), ValidationException);
    Coupon unnamed = full;
    unnamed.id.clear();
    EXPECT_THROW(testing::await(repo->updateCoupon(unnamed)), ValidationException);
    EXPECT_TRUE(service.requests().isEmpty());
}

TEST_F(PromotionRepositoryTest, ListsKeepTheObjectsOfWhicheverListTheyFind)
{
    const QJsonObject coupon{{QStringLiteral("_id"), QStringLiteral("c1")}, {QStringLiteral("code"), QStringLiteral("A")}};
    struct Case {
        FakeResponse answer;
        int expected;
    };
    // The list is found directly or one level down under data. Entries that are not objects are
    // dropped, so three coupons and a 7 give 3 rows. An answer without any list gives 0 rows and
    // does not throw.
    const Case cases[] = {
        {FakeResponse::ok(QJsonArray{coupon, coupon, coupon, 7}), 3},
        {FakeResponse::ok(QJsonObject{{QStringLiteral("data"), QJsonArray{coupon, coupon}}}), 2},
        {FakeResponse::ok(QJsonObject{{QStringLiteral("x"), 1}}), 0},
        {FakeResponse::body(200, QJsonObject{{QStringLiteral("success"), true}}), 0},
        // No envelope at all: the whole answer is the data.
        {FakeResponse::body(200, QJsonObject{{QStringLiteral("data"), QJsonArray{coupon}}}), 1},
    };
    for (const Case &c : cases) {
        service.on(QStringLiteral("GET"), QStringLiteral("coupons"), c.answer);
        // The answer's JSON is printed on failure because the cases have no names.
        EXPECT_EQ(testing::await(repo->getCoupons(1, 20)).rows.size(), c.expected)
            << QJsonDocument(c.answer.json.toObject()).toJson().toStdString();
    }

    QJsonObject bad = coupon;
    // Text where a number belongs makes the coupon model throw; the repository has to absorb that
    // for the one row.
    bad.insert(QStringLiteral("amount"), QStringLiteral("x"));
    // A row that cannot be read is left out; the others stay.
    service.on(QStringLiteral("GET"), QStringLiteral("coupons"), FakeResponse::ok(QJsonArray{coupon, bad}));
    EXPECT_EQ(testing::await(repo->getCoupons(1, 20)).rows.size(), 1);

    QJsonObject sale = promoSaleJson(QStringLiteral("f1"));
    sale.remove(QStringLiteral("start_at"));
    service.on(QStringLiteral("GET"), QStringLiteral("flash-sales"), FakeResponse::ok(QJsonArray{sale}));
    const QList<FlashSale> sales = testing::await(repo->getFlashSales(1, 20)).rows;
    ASSERT_EQ(sales.size(), 1);
    // The fixture's clock reaches the model through the repository, so the missing start is an
    // exact value here.
    EXPECT_EQ(sales[0].startAt, clock);
    EXPECT_EQ(sales[0].status, FlashSaleStatus::ended);
}

// The page count comes from the answer's paging, in the array form and the object form alike.
TEST_F(PromotionRepositoryTest, ListPagesCarryThePageCount)
{
    const QJsonObject coupon{{QStringLiteral("_id"), QStringLiteral("c1")}, {QStringLiteral("code"), QStringLiteral("A")}};
    // 45 records at 20 a page make 3 pages. Only one row is sent, so a total or page count worked
    // out from the rows would be 1 and fail the checks below.
    const QJsonObject meta{{QStringLiteral("page"), 1}, {QStringLiteral("limit"), 20}, {QStringLiteral("total"), 45},
                           {QStringLiteral("total_pages"), 3}};
    // The second form nests the list one level deeper, with meta staying at the top in both.
    for (const QJsonValue &data : {QJsonValue(QJsonArray{coupon}), QJsonValue(QJsonObject{{QStringLiteral("data"), QJsonArray{coupon}}})}) {
        SCOPED_TRACE(data.isArray() ? "array" : "object");
        const QJsonObject body{{QStringLiteral("success"), true}, {QStringLiteral("data"), data}, {QStringLiteral("meta"), meta}};
        service.on(QStringLiteral("GET"), QStringLiteral("coupons"), FakeResponse::body(200, body));
        // The flash sale route gets the same coupon row, so only the page count is checked for it.
        service.on(QStringLiteral("GET"), QStringLiteral("flash-sales"), FakeResponse::body(200, body));
        const CouponPage coupons = testing::await(repo->getCoupons(1, 20));
        EXPECT_EQ(coupons.rows.size(), 1);
        EXPECT_EQ(coupons.totalPages, 3);
        EXPECT_EQ(coupons.total, 45);
        EXPECT_EQ(testing::await(repo->getFlashSales(1, 20)).totalPages, 3);
    }
}

TEST_F(PromotionRepositoryTest, SingleRecordsAndCodesNeedTheirDataShape)
{
    // An empty list of codes is a valid result and not a failure. The codes may stand under a
    // codes key or be the data itself, and a number among them becomes text, so 7 is read as "7".
    service.on(QStringLiteral("POST"), QStringLiteral("coupons/bulk-generate"),
               FakeResponse::ok(QJsonObject{{QStringLiteral("codes"), QJsonArray{}}}));
    EXPECT_TRUE(testing::await(repo->bulkGenerateCoupons({})).isEmpty());
    service.on(QStringLiteral("POST"), QStringLiteral("coupons/bulk-generate"), FakeResponse::ok(QJsonArray{7, QStringLiteral("A")}));
    EXPECT_EQ(testing::await(repo->bulkGenerateCoupons({})), (QStringList{QStringLiteral("7"), QStringLiteral("A")}));

    // The analytics sit under a second data level here, which has to be unwrapped as well.
    service.on(QStringLiteral("GET"), QStringLiteral("coupons/*/analytics"),
               FakeResponse::ok(QJsonObject{{QStringLiteral("data"), QJsonObject{{QStringLiteral("total_orders"), 9}}}}));
    EXPECT_EQ(testing::await(repo->getCouponAnalytics(QStringLiteral("c1"))).totalOrders, 9);

    // Three ways for an answer to succeed without a record: null data, a list in its place, and no
    // data key.
    const FakeResponse noRecords[] = {FakeResponse::ok(QJsonValue::Null), FakeResponse::ok(QJsonArray{}),
                                      FakeResponse::body(200, QJsonObject{{QStringLiteral("success"), true}})};
    for (const FakeResponse &answer : noRecords) {
        service.on(QStringLiteral("PATCH"), QStringLiteral("flash-sales/*/stop"), answer);
        // Two outcomes are wrong here, no exception and an AppException; another std::exception is
        // the expected one. Handlers are tried in order, so the narrower AppException has to stand
        // first. EXPECT_THROW with std::exception could not tell the two apart.
        try {
            testing::await(repo->stopFlashSale(QStringLiteral("f1")));
            ADD_FAILURE() << "an answer without a record is a failure";
        } catch (const AppException &) {
            ADD_FAILURE() << "a missing record is no failure of the client's family";
        } catch (const std::exception &) {
        }
    }

    // The holder shows such a failure with the generic text, after the busy state.
    service.on(QStringLiteral("PATCH"), QStringLiteral("flash-sales/*/stop"), FakeResponse::ok(QJsonValue::Null));
    FlashSaleCubit holder(repo);
    testing::await(holder.stopFlashSale(QStringLiteral("f1")));
    // Points into the holder's own state, so it is valid only until the state changes or the
    // holder goes.
    const auto *error = std::get_if<flash_sale_state::Error>(&holder.state());
    ASSERT_NE(error, nullptr) << toString(holder.state()).toStdString();
    // The generic text is used because the failure is no AppException, as the loop above
    // established.
    EXPECT_EQ(error->message, t("error.generic"));
    // A failed stop must not load the list again.
    EXPECT_EQ(service.countOf(QStringLiteral("GET"), QStringLiteral("flash-sales")), 0);

    service.on(QStringLiteral("POST"), QStringLiteral("flash-sales/*/boost"), FakeResponse::ok(promoSaleJson(QStringLiteral("f1"))));
    // Boosting returns the sale from the answer, so its fields are those of promoSaleJson and not
    // of the arguments.
    const FlashSale boosted = testing::await(repo->boostFlashSale(QStringLiteral("f1"), 3, 100));
    EXPECT_EQ(boosted.id, u"f1");
    EXPECT_EQ(boosted.salePrice, 1.2);
}

} // namespace
} // namespace zv
