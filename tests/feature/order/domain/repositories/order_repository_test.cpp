/*
 * Checks what the order repository sends and how it reads what comes back, with canned answers in
 * place of a server. Each test registers an answer for a method and path, calls the repository,
 * then compares the parsed result or the recorded requests. Registering the same route again
 * replaces its answer, which lets one test go through several shapes of data. Recorded requests
 * pile up within a test until they are cleared, so checks by index depend on the order of the
 * calls.
 */
#include "../../order_fixture.h"

#include "core/errors/app_exception.h"
#include "support/wait.h"

#include <QFile>

#include <stdexcept>

namespace zv {
namespace {

using testing::FakeResponse;
using testing::orderJson;
using OrderRepositoryTest = testing::OrderServiceFixture;

// Returns the keys in the order they were sent, so comparing the list catches a missing key, an
// extra one and a changed order alike.
QStringList orderQueryKeys(const testing::FakeRequest &request)
{
    QStringList keys;
    for (const auto &item : request.query.queryItems())
        keys.append(item.first);
    return keys;
}

TEST_F(OrderRepositoryTest, ListQueryCarriesOnlyWhatIsSet)
{
    service.on(QStringLiteral("GET"), QStringLiteral("sale-orders"), FakeResponse::ok(QJsonArray{}));
    // Empty text, false and an empty list are treated like values never set: only the paging and
    // sorting keys go out, with created_at and desc as the defaults.
    OrderListQuery plain;
    plain.status = QString();
    plain.orderNumber = QString();
    plain.unprinted = false;
    plain.excludeStatuses = QStringList();
    testing::await(repo->getOrders(plain));
    OrderListQuery full;
    full.limit = 50;
    full.page = 3;
    // Written in capitals on purpose, since the repository is expected to send the status in lower
    // case, as partially_shipped.
    full.status = QStringLiteral("PARTIALLY_SHIPPED");
    full.orderNumber = QStringLiteral("ORD-7");
    full.shippingProvince = QStringLiteral("Kampot");
    full.unprinted = true;
    full.excludeStatuses = QStringList{QStringLiteral("draft"), QStringLiteral("cancelled")};
    full.sortOrder = QStringLiteral("asc");
    testing::await(repo->getOrders(full));
    const auto requests = service.requestsTo(QStringLiteral("GET"), QStringLiteral("sale-orders"));
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(orderQueryKeys(requests[0]), QStringLiteral("page,limit,sort_by,sort_order").split(u','));
    EXPECT_EQ(requests[0].queryValue(QStringLiteral("sort_by")), QStringLiteral("created_at"));
    EXPECT_EQ(requests[0].queryValue(QStringLiteral("sort_order")), QStringLiteral("desc"));
    EXPECT_EQ(orderQueryKeys(requests[1]),
              QStringLiteral("page,limit,sort_by,sort_order,status,order_number,shipping_province,unprinted,exclude_statuses").split(u','));
    EXPECT_EQ(requests[1].queryValue(QStringLiteral("status")), QStringLiteral("partially_shipped"));
    // The excluded statuses travel as one value joined by a comma, not as a repeated key.
    EXPECT_EQ(requests[1].queryValue(QStringLiteral("exclude_statuses")), QStringLiteral("draft,cancelled"));
    EXPECT_EQ(requests[1].queryValue(QStringLiteral("unprinted")), QStringLiteral("true"));
    EXPECT_EQ(requests[1].queryValue(QStringLiteral("page")), QStringLiteral("3"));
    EXPECT_EQ(requests[1].queryValue(QStringLiteral("limit")), QStringLiteral("50"));
}

TEST_F(OrderRepositoryTest, ListDataShapes)
{
    const QJsonObject a = orderJson(QStringLiteral("a"), QStringLiteral("ORD-1"));
    const QJsonObject b = orderJson(QStringLiteral("b"), QStringLiteral("ORD-2"));
    // The list may come bare or under the key data. Another key such as items gives an empty list,
    // and so does plain text, without an exception. An entry that is not an object is skipped, so
    // an order followed by the number 3 gives one order.
    const struct {
        QJsonValue data;
        int count;
    } cases[] = {
        {QJsonObject{{QStringLiteral("data"), QJsonArray{a, b}}}, 2},
        {QJsonObject{{QStringLiteral("items"), QJsonArray{a}}}, 0},
        {QJsonArray{a, 3}, 1},
        {QJsonValue(QStringLiteral("x")), 0},
    };
    for (const auto &c : cases) {
        service.on(QStringLiteral("GET"), QStringLiteral("sale-orders"), FakeResponse::ok(c.data));
        EXPECT_EQ(testing::await(repo->getOrders(OrderListQuery{})).size(), c.count);
    }
}

TEST_F(OrderRepositoryTest, DetailReadsTheInnerOrderAndEncodesTheId)
{
    // The order sits one level down, under its own data key, and the repository has to unwrap it.
    service.on(QStringLiteral("GET"), QStringLiteral("sale-orders/*"),
               FakeResponse::ok(QJsonObject{{QStringLiteral("data"), orderJson(QStringLiteral("a/b"), QStringLiteral("ORD-9"))}}));
    const SaleOrderEntity order = testing::await(repo->getOrderDetail(QStringLiteral("a/b")));
    EXPECT_EQ(order.orderNumber, QStringLiteral("ORD-9"));
    EXPECT_EQ(order.totalAmount, 1250);
    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 1);
    // The slash in the id is sent as %2F. Sent as it is, it would split the id into two path
    // segments and address something else.
    EXPECT_EQ(requests[0].path, QStringLiteral("sale-orders/a%2Fb"));

    // Data that is not an object does not fail: it gives an order with default values, an empty id
    // and the status draft.
    service.on(QStringLiteral("GET"), QStringLiteral("sale-orders/*"), FakeResponse::ok(QStringLiteral("x")));
    const SaleOrderEntity defaults = testing::await(repo->getOrderDetail(QStringLiteral("x")));
    EXPECT_TRUE(defaults.id.isEmpty());
    EXPECT_EQ(defaults.status, SaleOrderStatus::draft);

    // Here the body has no data at all, only the success flag, and that does throw, unlike data of
    // the wrong type.
    service.on(QStringLiteral("GET"), QStringLiteral("sale-orders/*"), FakeResponse::body(200, QJsonObject{{QStringLiteral("success"), true}}));
    EXPECT_ANY_THROW(testing::await(repo->getOrderDetail(QStringLiteral("y"))));

    service.on(QStringLiteral("GET"), QStringLiteral("sale-orders/*"), FakeResponse::failure(404, QStringLiteral("gone")));
    EXPECT_THROW(testing::await(repo->getOrderDetail(QStringLiteral("z"))), NotFoundException);

    // The earlier requests are cleared so that the final check speaks for this call alone: an
    // empty id is refused before anything is sent.
    service.clearRequests();
    EXPECT_THROW(testing::await(repo->getOrderDetail(QString())), ValidationException);
    EXPECT_TRUE(service.requests().isEmpty());
}

TEST_F(OrderRepositoryTest, MarkPrintedAndStatusChangesSendTheirBodies)
{
    service.on(QStringLiteral("POST"), QStringLiteral("sale-orders/mark-printed"), FakeResponse::ok(QJsonObject{{QStringLiteral("n"), 1}}));
    service.on(QStringLiteral("PATCH"), QStringLiteral("sale-orders/*/confirm"), FakeResponse::ok(QJsonObject{}));
    service.on(QStringLiteral("PATCH"), QStringLiteral("sale-orders/*/status"), FakeResponse::ok(QJsonObject{}));
    service.on(QStringLiteral("POST"), QStringLiteral("sale-orders/*/cancel"), FakeResponse::ok(QJsonObject{}));
    testing::await(repo->markPrinted({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    testing::await(repo->confirmOrder(QStringLiteral("o1")));
    // The two status changes differ in their images. A list with one key is sent as
    // shipping_images, while an empty list leaves the field out entirely, as the fourth request
    // shows.
    testing::await(repo->updateOrderStatus(QStringLiteral("o1"), SaleOrderStatus::partiallyShipped, QStringList{QStringLiteral("k")}));
    testing::await(repo->updateOrderStatus(QStringLiteral("o1"), SaleOrderStatus::completed, QStringList{}));
    testing::await(repo->cancelOrder(QStringLiteral("o1"), QStringLiteral("Out of stock")));
    const auto r = service.requests();
    // One request per call, in the order of the calls above, so r[0] is the print mark and r[4]
    // the cancellation.
    ASSERT_EQ(r.size(), 5);
    // The extra parentheses are needed because the preprocessor does not treat braces as grouping
    // and would split the macro's arguments at the commas inside.
    EXPECT_EQ(r[0].jsonObject(), (QJsonObject{{QStringLiteral("order_ids"), QJsonArray{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}}}));
    EXPECT_EQ(r[1].path, QStringLiteral("sale-orders/o1/confirm"));
    EXPECT_EQ(r[1].jsonObject(), QJsonObject());
    EXPECT_EQ(r[2].jsonObject(), (QJsonObject{{QStringLiteral("status"), QStringLiteral("partially_shipped")},
                                              {QStringLiteral("shipping_images"), QJsonArray{QStringLiteral("k")}}}));
    EXPECT_EQ(r[3].jsonObject(), (QJsonObject{{QStringLiteral("status"), QStringLiteral("completed")}}));
    // The caller gives only a reason; the repository adds restock as false by itself.
    EXPECT_EQ(r[4].jsonObject(), (QJsonObject{{QStringLiteral("reason"), QStringLiteral("Out of stock")},
                                              {QStringLiteral("restock"), false}}));
}

TEST_F(OrderRepositoryTest, UploadSendsDirectoryThenFileAndReadsTheKey)
{
    const QString path = dir.path() + QStringLiteral("/parcel.png");
    // The content is not a real image, which shows that the repository passes the bytes on without
    // decoding them. Closing the file flushes it before the upload reads it.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("png-bytes");
    file.close();
    // The rows cover how the key is found: cdn_url wins over url, a number is turned into text,
    // and a nested data object is searched too. With none of the fields present the upload counts
    // as failed, although the service answered with success.
    const struct {
        QJsonObject data;
        const char *key; // nullptr: fails
    } cases[] = {
        {QJsonObject{{QStringLiteral("cdn_url"), QStringLiteral("c")}, {QStringLiteral("url"), QStringLiteral("u")}}, "c"},
        {QJsonObject{{QStringLiteral("s3_key"), 123}}, "123"},
        {QJsonObject{{QStringLiteral("data"), QJsonObject{{QStringLiteral("url"), QStringLiteral("inner")}}}}, "inner"},
        {QJsonObject{}, nullptr},
    };
    for (const auto &c : cases) {
        service.on(QStringLiteral("POST"), QStringLiteral("upload/single"), FakeResponse::ok(c.data));
        if (c.key) {
            EXPECT_EQ(testing::await(repo->uploadShippingImage(path)), QString::fromLatin1(c.key));
            continue;
        }
        // Written out as try and catch because the message is checked as well as the type. An
        // exception of another type is not caught here and fails the test.
        try {
            testing::await(repo->uploadShippingImage(path));
            ADD_FAILURE() << "an upload without a key succeeded";
        } catch (const std::runtime_error &e) {
            EXPECT_STREQ(e.what(), "Image upload did not return a key");
        }
    }
    // Every pass uploads the same file, so looking at the first request is enough. The directory
    // part comes before the file part, and the file name is sent without its folder.
    const auto request = service.requestsTo(QStringLiteral("POST"), QStringLiteral("upload/single")).first();
    ASSERT_EQ(request.parts.size(), 2);
    EXPECT_EQ(request.parts[0].name, QStringLiteral("directory"));
    EXPECT_EQ(request.parts[0].data, QByteArray("orders"));
    EXPECT_EQ(request.parts[1].name, QStringLiteral("file"));
    EXPECT_EQ(request.parts[1].fileName, QStringLiteral("parcel.png"));
    EXPECT_EQ(request.parts[1].data, QByteArray("png-bytes"));
}

TEST_F(OrderRepositoryTest, ProvincesReadEitherShapeAndSkipWhatIsNotARecord)
{
    // Five rows of which four survive. A missing count becomes 0 and a missing province an empty
    // name, while the bare 7 is dropped because it is not an object. In the last row the number 12
    // becomes the text 12, and 2.9 is cut to 2, not rounded to 3.
    const QJsonArray rows{QJsonObject{{QStringLiteral("province"), QStringLiteral("Phnom Penh")}, {QStringLiteral("count"), 12}},
                          QJsonObject{{QStringLiteral("province"), QStringLiteral("Kandal")}},
                          QJsonObject{{QStringLiteral("count"), 3}},
                          7,
                          QJsonObject{{QStringLiteral("province"), 12}, {QStringLiteral("count"), 2.9}}};
    const QList<ShippingProvinceCount> expected{{QStringLiteral("Phnom Penh"), 12},
                                                {QStringLiteral("Kandal"), 0},
                                                {QString(), 3},
                                                {QStringLiteral("12"), 2}};
    // The bare list and the list under data must give the same result, while an empty object and
    // plain text give no provinces and no error. The shape name is printed when a row fails.
    const struct {
        const char *shape;
        QJsonValue data;
        QList<ShippingProvinceCount> rows;
    } cases[] = {
        {"list", rows, expected},
        {"object with a data list", QJsonObject{{QStringLiteral("data"), rows}}, expected},
        {"empty object", QJsonObject{}, {}},
        {"text", QStringLiteral("Kampot"), {}},
    };
    for (const auto &c : cases) {
        service.on(QStringLiteral("GET"), QStringLiteral("sale-orders/shipping-provinces"),
                   FakeResponse::ok(c.data));
        EXPECT_EQ(testing::await(repo->getShippingProvinces()), c.rows) << c.shape;
    }
    const auto asked = service.requestsTo(QStringLiteral("GET"), QStringLiteral("sale-orders/shipping-provinces"));
    ASSERT_FALSE(asked.isEmpty());
    // Provinces are asked for without any parameters, so no paging or sorting keys from the order
    // list may appear here.
    EXPECT_TRUE(asked.first().query.isEmpty());
}

} // namespace
} // namespace zv
