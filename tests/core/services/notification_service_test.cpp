/*
 * Drives NotificationService with a recording callback in place of real toasts, a clock the test
 * can move and a navigator whose pages are plain labels. A message goes in through
 * showSocketNotification and leaves on two separate paths: a toast, which needs the navigator, and
 * a record in a string box, which needs the box store. Taps, whether from a toast action, a data
 * object or a desktop payload, end in the navigator, where the tests read the route and its depth.
 */
#include "core/services/notification_service.h"

#include "core/routing/navigator.h"
#include "core/storage/box_store.h"
#include "core/services/translator.h"
#include "support/wait.h"

#include <QFile>
#include <QJsonDocument>
#include <QLabel>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zv {
namespace {

// Text that is not a JSON object gives an empty object here, not an error.
QJsonObject notificationServiceParse(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// Accepts any route name, so a test fails on the wrong name or arguments and not on an unknown
// page.
QWidget *anyRoute(const RouteSettings &settings)
{
    return new QLabel(settings.name);
}

class NotificationServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Translator::instance().load();
        boxes = std::make_shared<BoxStore>(dir.path() + QStringLiteral("/boxes"),
                                           dir.path() + QStringLiteral("/fallback"));
        service = std::make_unique<NotificationService>(
            boxes, [this](QWidget *context, const NotificationToast &toast) {
                contexts.append(context);
                toasts.append(toast);
            },
            [this] { return now; });
        // Gives the navigator a first page, so a depth of 1 means that nothing else is open.
        navigator.push(QStringLiteral("/"));
        service->setNavigator(&navigator);
    }

    // Takes the text from the message object and also passes the object whole, as a socket frame
    // would supply both. Waiting for the task means the record is already written when this
    // returns.
    void show(const QJsonObject &message, const QString &title = QStringLiteral("ZV Store"))
    {
        testing::await(service->showSocketNotification(message.value(QLatin1String("message")).toString(),
                                                       QStringLiteral("general"), message, title));
    }

    QTemporaryDir dir;
    std::shared_ptr<BoxStore> boxes;
    QStackedWidget host;
    Navigator navigator{&host, anyRoute, QStringLiteral("/")};
    // The clock callback reads this on each call, so changing it moves the time the service sees.
    qint64 now = 1700000000000;
    QList<QWidget *> contexts;
    QList<NotificationToast> toasts;
    // Declared last and so destroyed first, while the navigator and the lists its callback writes
    // to still exist.
    std::unique_ptr<NotificationService> service;
};

// The record's key is the clock value as text, and its value is the complete message, including
// fields the toast does not show. Running the action then follows the screen and order id from
// that message.
TEST_F(NotificationServiceTest, ASocketNotificationShowsAnInfoToastWithViewAndStoresTheWholeMessage)
{
    const QJsonObject message = notificationServiceParse(R"({"type":"notification","message":"Order #12 arrived",)"
                                      R"("data":{"notification_id":"n-1"},"screen":"order_detail","order_id":"o-12"})");
    show(message);

    ASSERT_EQ(toasts.size(), 1);
    EXPECT_EQ(contexts.first(), navigator.currentPage());
    EXPECT_EQ(toasts.first().title, QStringLiteral("ZV Store"));
    EXPECT_EQ(toasts.first().message, QStringLiteral("Order #12 arrived"));
    EXPECT_EQ(toasts.first().actionLabel, QStringLiteral("View"));
    EXPECT_EQ(toasts.first().durationMs, 4000);

    auto box = boxes->openStringBox(QStringLiteral("missed_notifications_v1"));
    EXPECT_EQ(box->keys(), QStringList{QStringLiteral("1700000000000")});
    EXPECT_EQ(QJsonDocument::fromJson(box->value(QStringLiteral("1700000000000")).toUtf8()).object(), message);

    toasts.first().onAction();
    EXPECT_EQ(navigator.currentRoute().name, QStringLiteral("/order-detail"));
}

TEST_F(NotificationServiceTest, ABlankTitleIsShownAsNoTitle)
{
    show(notificationServiceParse(R"({"message":"x"})"), QStringLiteral("   "));
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_TRUE(toasts.first().title.isEmpty());
}

// The navigator supplies the page a toast appears on, so without it there is no toast, but storing
// does not depend on it.
TEST_F(NotificationServiceTest, WithoutANavigatorNoToastIsShownButTheRecordIsStored)
{
    service->setNavigator(nullptr);
    show(notificationServiceParse(R"({"message":"x"})"));
    EXPECT_TRUE(toasts.isEmpty());
    EXPECT_EQ(boxes->openStringBox(QStringLiteral("missed_notifications_v1"))->size(), 1);
}

// A taken key moves on to the next free millisecond: a gets ...000, b finds it taken and gets
// ...001, c gets ...002. After the clock moves by 5, ...005 is free and d uses it unchanged. The
// keys therefore still sort in arrival order.
TEST_F(NotificationServiceTest, NotificationsInTheSameMillisecondKeepSeparateRecordsInArrivalOrder)
{
    show(notificationServiceParse(R"({"message":"a"})"));
    show(notificationServiceParse(R"({"message":"b"})"));
    show(notificationServiceParse(R"({"message":"c"})"));
    now += 5;
    show(notificationServiceParse(R"({"message":"d"})"));

    auto box = boxes->openStringBox(QStringLiteral("missed_notifications_v1"));
    EXPECT_EQ(box->keys(), (QStringList{QStringLiteral("1700000000000"), QStringLiteral("1700000000001"),
                                        QStringLiteral("1700000000002"), QStringLiteral("1700000000005")}));
    QStringList messages;
    for (const QString &value : box->values())
        messages.append(QJsonDocument::fromJson(value.toUtf8()).object().value(QLatin1String("message")).toString());
    EXPECT_EQ(messages, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}));
}

TEST_F(NotificationServiceTest, ABoxThatCannotBeOpenedLosesTheRecordButNotTheToast)
{
    // A plain file stands where both directories would have to be, so neither can be created.
    const QString blocked = dir.path() + QStringLiteral("/blocked");
    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    NotificationService broken(std::make_shared<BoxStore>(blocked, blocked),
                               [this](QWidget *, const NotificationToast &t) { toasts.append(t); });
    broken.setNavigator(&navigator);
    testing::await(broken.init());
    // Starting up counts as finished even though the box could not be opened, so the toast path
    // keeps working.
    EXPECT_TRUE(broken.isInitialised());

    testing::await(
        broken.showSocketNotification(QStringLiteral("x"), QStringLiteral("general"), {}, QStringLiteral("T")));
    EXPECT_EQ(toasts.size(), 1);
    EXPECT_EQ(broken.missedBox(), nullptr);
}

// Order and sale ids are required and must be text. The receipt number and the product id may be
// missing, but a receipt number of the wrong kind stops the tap. Both order screens lead to the
// same page, and a screen nested under data is ignored because only the top level is read.
TEST_F(NotificationServiceTest, ATapOpensThePageItsScreenNamesWithItsIds)
{
    struct Case {
        const char *data;
        const char *route; // nullptr: nothing opens
        QVariantMap arguments;
    };
    const QString orderId = QStringLiteral("orderId");
    const QString saleId = QStringLiteral("saleId");
    const QString productId = QStringLiteral("productId");
    const QList<Case> cases{
        {R"({"screen":"order_detail","order_id":"o-1"})", "/order-detail", {{orderId, QStringLiteral("o-1")}}},
        {R"({"screen":"store_order_detail","order_id":"o-2"})", "/order-detail", {{orderId, QStringLiteral("o-2")}}},
        {R"({"screen":"order_detail"})", nullptr, {}},
        {R"({"screen":"order_detail","order_id":12})", nullptr, {}},
        {R"({"screen":"pos_sale_detail","sale_id":"s-1","receipt_number":"R-9"})", "/pos-sale-detail",
         {{saleId, QStringLiteral("s-1")}, {QStringLiteral("receiptNumber"), QStringLiteral("R-9")}}},
        {R"({"screen":"pos_sale_detail","sale_id":"s-2"})", "/pos-sale-detail", {{saleId, QStringLiteral("s-2")}}},
        {R"({"screen":"pos_sale_detail","receipt_number":"R-9"})", nullptr, {}},
        {R"({"screen":"pos_sale_detail","sale_id":"s-3","receipt_number":9})", nullptr, {}},
        {R"({"screen":"stock_in","product_id":"p-1"})", "/stock-in", {{productId, QStringLiteral("p-1")}}},
        {R"({"screen":"stock_in"})", "/stock-in", {}},
        {R"({"screen":"settings"})", nullptr, {}},
        {R"({"screen":7,"order_id":"o-1"})", nullptr, {}},
        {R"({"order_id":"o-1","data":{"screen":"order_detail"}})", nullptr, {}},
    };
    for (const Case &c : cases) {
        // The condition never holds, so this closes everything down to the first page, and each
        // row starts at depth 1.
        navigator.popUntil([](const RouteSettings &) { return false; });
        service->handleNotificationTap(notificationServiceParse(c.data));
        if (!c.route) {
            EXPECT_EQ(navigator.depth(), 1) << c.data;
            continue;
        }
        ASSERT_EQ(navigator.depth(), 2) << c.data;
        EXPECT_EQ(navigator.currentRoute().name, QString::fromLatin1(c.route)) << c.data;
        // Compares the complete map, so an argument that should be absent, such as a receipt
        // number for s-2, would also fail.
        EXPECT_EQ(navigator.currentRoute().arguments.toMap(), c.arguments) << c.data;
    }
}

// Home closes pages instead of opening one: the four open pages shrink to the first, with no
// second "/" on top.
TEST_F(NotificationServiceTest, AHomeTapFromThreeLevelsDeepReturnsToTheFirstPage)
{
    navigator.push(QStringLiteral("/a"));
    navigator.push(QStringLiteral("/b"));
    navigator.push(QStringLiteral("/c"));
    service->handleNotificationTap(notificationServiceParse(R"({"screen":"home"})"));
    EXPECT_EQ(navigator.depth(), 1);
    EXPECT_EQ(navigator.currentRoute().name, QStringLiteral("/"));
}

// Blank text, broken JSON and a JSON array are ignored without an error. Whitespace around a valid
// object does no harm.
TEST_F(NotificationServiceTest, ADesktopTapRoutesItsPayloadWhenItIsAJsonObject)
{
    service->handleDesktopNotificationTap(QStringLiteral("   "));
    service->handleDesktopNotificationTap(QStringLiteral("{not json"));
    service->handleDesktopNotificationTap(QStringLiteral(R"(["screen","stock_in"])"));
    EXPECT_EQ(navigator.depth(), 1);

    service->handleDesktopNotificationTap(QStringLiteral("  {\"screen\":\"stock_in\"}\n"));
    EXPECT_EQ(navigator.currentRoute().name, QStringLiteral("/stock-in"));
}

} // namespace
} // namespace zv
