#include "../../order_fixture.h"

#include "core/errors/app_exception.h"
#include "core/services/translator.h"
#include "core/utils/khmer_normalizer.h"
#include "feature/order/data/services/order_print_all.h"
#include "feature/order/presentation/bloc/order_list/order_list_cubit.h"
#include "feature/order/presentation/pages/order_list_page.h"
#include "shared/widgets/app_search_text_field.h"
#include "stand_in_routes.h"
#include "support/wait.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSet>
#include <QTemporaryDir>

#include <memory>

namespace zv {
namespace {

// The stand-in's seeded orders, read through the real repository.
class StandInOrdersTest : public testing::OrderServiceFixture {
protected:
    void SetUp() override
    {
        standin::installRoutes(service);
        OrderServiceFixture::SetUp();
    }
    // Takes the query by value because it overwrites the limit. With 200 above the 60 seeded
    // orders, one request brings back every match and no test here has to page. Each model is
    // turned into an entity, the type the assertions work on.
    QList<SaleOrderEntity> all(OrderListQuery query = {})
    {
        query.limit = 200;
        QList<SaleOrderEntity> out;
        for (const SaleOrderModel &m : testing::await(repo->getOrders(query)))
            out.append(m.toEntity());
        return out;
    }
};

TEST_F(StandInOrdersTest, SeedCoversEveryStatusAndKhmerCustomers)
{
    const QList<SaleOrderEntity> orders = all();
    EXPECT_EQ(orders.size(), 60);
    QSet<int> statuses;
    int unprinted = 0, coeng = 0, latin = 0, village = 0;
    for (const SaleOrderEntity &o : orders) {
        statuses.insert(int(o.status));
        // A missing print time counts as 1, so the 45 expected below means that 15 of the 60
        // seeded orders are already printed.
        unprinted += !o.printedAt;
        EXPECT_FALSE(o.lines.has_value()) << "the list carries no lines";
        const QString name = o.customerName.value_or(QString());
        coeng += hasCoeng(name);
        // Counts names whose first character is ASCII. The empty check has to come first, since
        // at(0) on an empty string is out of range.
        latin += !name.isEmpty() && name.at(0).unicode() < 0x80;
        // The address is optional, so it is tested before it is read. The searched word is Khmer
        // for village, which shows that the display line keeps that part of the address.
        village += o.shippingAddress && o.shippingAddress->displayLine().contains(QStringLiteral("ភូមិ"));
    }
    EXPECT_EQ(statuses.size(), 6);
    EXPECT_EQ(unprinted, 45);
    EXPECT_GT(coeng, 0);
    EXPECT_GT(latin, 0);
    EXPECT_GT(village, 0);
    // The list comes newest first. The strict comparison of its two ends also fails if every order
    // shared one creation time.
    EXPECT_GT(orders.first().createdAt, orders.last().createdAt);
}

TEST_F(StandInOrdersTest, FiltersDetailsAndMarkPrinted)
{
    // Both filters are set together, so each order that comes back has to satisfy the status and
    // the province at once.
    OrderListQuery posted;
    posted.status = QStringLiteral("posted");
    posted.shippingProvince = QStringLiteral("Phnom Penh");
    for (const SaleOrderEntity &o : all(posted)) {
        EXPECT_EQ(o.status, SaleOrderStatus::posted);
        EXPECT_EQ(o.shippingAddress->city, QStringLiteral("Phnom Penh"));
    }
    const QList<SaleOrderEntity> orders = all();
    const SaleOrderEntity detail = testing::await(repo->getOrderDetail(orders.first().id));
    ASSERT_TRUE(detail.lines.has_value());
    EXPECT_FALSE(detail.lines->isEmpty());
    // Order so-0021 is listed like the others, but asking for its details fails as not found. The
    // steps below rely on this one order to show how a vanished order is handled.
    EXPECT_THROW(testing::await(repo->getOrderDetail(QStringLiteral("so-0021"))), NotFoundException);

    // The oldest unprinted orders outside drafts and cancelled ones, one of them gone.
    const QList<SaleOrderEntity> printable = testing::await(collectUnprintedOrders(*repo));
    EXPECT_FALSE(printable.isEmpty());
    // The list answers carry no lines, so finding them here shows that the details of each order
    // were fetched as well. That fetch is where so-0021 drops out.
    for (const SaleOrderEntity &o : printable) {
        EXPECT_NE(o.status, SaleOrderStatus::draft);
        EXPECT_NE(o.status, SaleOrderStatus::cancelled);
        EXPECT_NE(o.id, QStringLiteral("so-0021"));
        EXPECT_TRUE(o.lines.has_value());
    }
    testing::await(markOrdersPrinted(*repo, printable));
    // Only the gone one is still listed as unprinted, and it is skipped.
    EXPECT_TRUE(testing::await(collectUnprintedOrders(*repo)).isEmpty());
    const SaleOrderEntity marked = testing::await(repo->getOrderDetail(printable.first().id));
    EXPECT_TRUE(marked.printedAt.has_value());

    const auto provinces = testing::await(repo->getShippingProvinces());
    // The counts per province have to add up to the same 60 orders that the unfiltered list
    // returns, so no order may be left out or counted twice.
    qint64 counted = 0;
    for (const ShippingProvinceCount &p : provinces)
        counted += p.count;
    EXPECT_EQ(counted, 60);
}

// Orders move only along the allowed table; a photo sent up is served back from the stand-in.
TEST_F(StandInOrdersTest, OrdersMoveAlongTheTableAndPhotosAreServedBack)
{
    const QList<SaleOrderEntity> orders = all();
    // Picks the first order in a status and passes over so-0021, whose details cannot be read. It
    // returns an empty id when no order fits. The list was read before any change, so each id
    // reflects the status at the start.
    auto firstIn = [&](SaleOrderStatus status) {
        for (const SaleOrderEntity &o : orders)
            if (o.status == status && o.id != QStringLiteral("so-0021"))
                return o.id;
        return QString();
    };
    const QString draft = firstIn(SaleOrderStatus::draft);
    const QString posted = firstIn(SaleOrderStatus::posted);
    const QString completed = firstIn(SaleOrderStatus::completed);
    testing::await(repo->confirmOrder(draft));
    EXPECT_EQ(testing::await(repo->getOrderDetail(draft)).status, SaleOrderStatus::approved);
    // A completed order can neither go back to posted nor be cancelled. The read after both
    // refusals shows that a rejected move leaves the status as it was.
    EXPECT_THROW(testing::await(repo->updateOrderStatus(completed, SaleOrderStatus::posted)), AppException);
    EXPECT_THROW(testing::await(repo->cancelOrder(completed, QStringLiteral("late"))), AppException);
    EXPECT_EQ(testing::await(repo->getOrderDetail(completed)).status, SaleOrderStatus::completed);

    QTemporaryDir dir;
    const QString photo = dir.filePath(QStringLiteral("parcel.jpg"));
    QImage(8, 8, QImage::Format_RGB32).save(photo, "JPG");
    // The upload only yields a key. The order gets the photo when that key is sent along with the
    // status change, and the details then return a full address ending in /media/ and the key.
    const QString key = testing::await(repo->uploadShippingImage(photo));
    testing::await(repo->updateOrderStatus(posted, SaleOrderStatus::partiallyShipped, QStringList{key}));
    const SaleOrderEntity shipped = testing::await(repo->getOrderDetail(posted));
    EXPECT_EQ(shipped.status, SaleOrderStatus::partiallyShipped);
    ASSERT_EQ(shipped.shippingImages.size(), 1);
    EXPECT_TRUE(shipped.shippingImages.first().endsWith(QStringLiteral("/media/") + key)) << shipped.shippingImages.first().toStdString();
    // The manager is declared before the reply so that the reply is destroyed first. A reply is a
    // child of its manager, and in the opposite order the manager would delete it and the
    // unique_ptr would delete it again.
    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(QUrl(shipped.shippingImages.first()))));
    ASSERT_TRUE(testing::waitUntil([&] { return reply->isFinished(); }));
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    // Decoding the bytes proves that a real image came back, which the status 200 alone would not.
    EXPECT_FALSE(QImage::fromData(reply->readAll()).isNull());
}

// The real order repository, counting the list answers that have come back through it.
class CountedOrders final : public OrderRepository {
public:
    // Shares ownership of the real repository, so the wrapper keeps it alive for as long as the
    // page uses the wrapper.
    explicit CountedOrders(std::shared_ptr<OrderRepository> real) : m_real(std::move(real)) {}
    // Goes up once for each finished list call, whether it succeeded or failed. answer() watches
    // it to learn that a released answer has come back through the repository.
    int listed = 0;

    QCoro::Task<QList<SaleOrderModel>> getOrders(OrderListQuery query) override
    {
        // The copy lives in the coroutine frame and keeps the real repository alive while the call
        // is suspended.
        const auto real = m_real;
        QList<SaleOrderModel> out;
        try {
            out = co_await real->getOrders(std::move(query));
        } catch (...) {
            // Failures are counted too, or answer() would wait in vain for a list call that ended
            // in an exception. The exception then goes on to the caller unchanged.
            ++listed;
            throw;
        }
        ++listed;
        co_return out;
    }
    // This call and the ones below hand over the real task directly and leave the counter alone,
    // because only list answers are held and released.
    QCoro::Task<SaleOrderEntity> getOrderDetail(QString id) override { return m_real->getOrderDetail(std::move(id)); }
    QCoro::Task<> markPrinted(QStringList ids) override { return m_real->markPrinted(std::move(ids)); }
    QCoro::Task<QString> uploadShippingImage(QString path) override { return m_real->uploadShippingImage(std::move(path)); }
    QCoro::Task<> confirmOrder(QString id) override { return m_real->confirmOrder(std::move(id)); }
    QCoro::Task<> updateOrderStatus(QString id, SaleOrderStatus status, std::optional<QStringList> images) override
    {
        return m_real->updateOrderStatus(std::move(id), status, std::move(images));
    }
    QCoro::Task<> cancelOrder(QString id, QString reason) override { return m_real->cancelOrder(std::move(id), std::move(reason)); }
    QCoro::Task<QList<ShippingProvinceCount>> getShippingProvinces() override { return m_real->getShippingProvinces(); }

private:
    std::shared_ptr<OrderRepository> m_real;
};

// The order list's races replayed through the real page, repository and client against the
// stand-in: each list answer waits until the test lets it go, in the order the test chooses.
class StandInOrderRacesTest : public StandInOrdersTest {
public:
    // The ids the stand-in answers for page 1 of the all-orders tab under this search and province.
    QStringList firstPageOf(std::optional<QString> search, std::optional<QString> province)
    {
        // Asks the plain repository and not the counting one, so listed stays untouched. It must
        // run while answers are not being held, since it waits for its own answer.
        OrderListQuery query;
        query.limit = OrderListCubit::pageSize;
        query.orderNumber = std::move(search);
        query.shippingProvince = std::move(province);
        QStringList ids;
        for (const SaleOrderModel &m : testing::await(repo->getOrders(query)))
            ids.append(m.fields.id);
        return ids;
    }
    void open()
    {
        // Holding starts before the page exists, because the page asks for its first list on its
        // own. That request becomes answer 0, and open() returns once it is held.
        service.holdAnswersTo(QStringLiteral("GET"), QStringLiteral("sale-orders"));
        counted = std::make_shared<CountedOrders>(repo);
        page = std::make_unique<OrderListPage>(nullptr, counted);
        page->resize(1024, 700);
        page->show();
        // A pause that never ends: Enter reports the typed text at once, as one search.
        page->findChild<AppSearchTextField *>(QStringLiteral("orderListSearch"))->setDebounce(600000);
        ASSERT_TRUE(testing::waitUntil([&] { return service.heldCount() == 1; }));
    }
    void answer(int index)
    {
        // Indexes follow the order in which requests arrived and do not shift after a release:
        // once answer 0 is out, the next request is still answer 1. The wait covers a request that
        // is still on its way.
        ASSERT_TRUE(testing::waitUntil([&] { return service.heldCount() > index; }));
        // The count is read before the release, so the answer cannot slip in unnoticed. The
        // counter rises before the page's code resumes, and the short spin afterwards gives the
        // page time to handle the result.
        const int before = counted->listed;
        service.releaseHeld(index);
        ASSERT_TRUE(testing::waitUntil([&] { return counted->listed == before + 1; }));
        testing::spinFor(10);
    }
    void type(const QString &text)
    {
        QLineEdit *edit = page->findChild<AppSearchTextField *>(QStringLiteral("orderListSearch"))->lineEdit();
        // Selecting everything first makes the typed text replace the previous search instead of
        // being added to it.
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    // The next page, as the tab asks it at the end of its list.
    void loadMore() { (void)page->tabHolder(0)->loadMoreOrders(); }
    void chooseProvince(const QString &province)
    {
        page->findChild<QToolButton *>(QStringLiteral("orderProvinceFilter"))->click();
        QAbstractButton *choice = nullptr;
        // The choices are sought among all widgets of the application, not just the page's
        // children, and may appear some time after the click. The province property tells apart
        // buttons that share one object name.
        ASSERT_TRUE(testing::waitUntil([&] {
            for (QWidget *w : QApplication::allWidgets())
                if (w->objectName() == u"orderProvinceChoice" && w->property("province").toString() == province)
                    choice = qobject_cast<QAbstractButton *>(w);
            return choice != nullptr;
        }));
        choice->click();
    }
    int held() const { return service.heldCount(); }
    const OrderListState &tab() const { return page->tabHolder(0)->state(); }
    QStringList heldIds() const
    {
        QStringList ids;
        for (const SaleOrderEntity &o : tab().orders())
            ids.append(o.id);
        return ids;
    }
    QStringList shownIds() const
    {
        QStringList ids;
        // Rows that exist but are hidden are left out, so this gives what a user would see. It
        // needs the page to be shown, as open() does.
        for (QWidget *row : page->findChildren<QWidget *>(QStringLiteral("orderRow")))
            if (row->isVisible())
                ids.append(row->property("orderId").toString());
        return ids;
    }
    void TearDown() override
    {
        // The page goes first because it works through the counting repository, and both go before
        // the base fixture takes down what they talk to.
        page.reset();
        counted.reset();
        StandInOrdersTest::TearDown();
    }

    std::shared_ptr<CountedOrders> counted;
    std::unique_ptr<OrderListPage> page;
};

TEST_F(StandInOrderRacesTest, OnlyTheNewestQuerysOrdersRemainOnThePage)
{
    struct Case {
        const char *name;
        // A plain function pointer, so the lambdas below capture nothing and receive the fixture
        // as an argument. That is why the fixture's helpers are public.
        void (*drive)(StandInOrderRacesTest &);
        std::optional<QString> search;
        std::optional<QString> province;
    };
    const Case cases[] = {
        {"a search while page 2 loads",
         [](StandInOrderRacesTest &t) {
             t.answer(0);
             t.loadMore(); // answer 1: page 2 of every order
             // The search may only be typed once page 2 is held, which fixes page 2 as answer 1
             // and the search as answer 2.
             ASSERT_TRUE(testing::waitUntil([&] { return t.held() == 2; }));
             t.type(QStringLiteral("ORD-2611007")); // answer 2: one hit
             t.answer(2);
             t.answer(1);
         },
         QStringLiteral("ORD-2611007"), std::nullopt},
        {"a province chosen during the first load",
         [](StandInOrderRacesTest &t) {
             t.chooseProvince(QStringLiteral("Kandal")); // answer 1
             t.answer(1);
             t.answer(0);
         },
         std::nullopt, QStringLiteral("Kandal")},
        {"a search overtaken by a longer one",
         [](StandInOrderRacesTest &t) {
             t.answer(0);
             t.type(QStringLiteral("ORD-26110")); // answer 1: all of them
             t.type(QStringLiteral("ORD-261100")); // answer 2: nine
             t.answer(2);
             t.answer(1);
         },
         QStringLiteral("ORD-261100"), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        service.clearRequests();
        service.stopHolding();
        // The expected ids are fetched with holding switched off and before the page opens, so
        // this request is neither held nor mistaken for one of the page's.
        const QStringList expected = firstPageOf(c.search, c.province);
        ASSERT_FALSE(expected.isEmpty());
        open();
        c.drive(*this);
        ASSERT_TRUE(testing::waitUntil([&] { return tab().status() == OrderListStatus::success; }));
        // Gives an outdated answer time to do its damage before the state is checked. In the first
        // case, page 2 arriving late must neither add orders to the single hit nor move the page
        // number to 2.
        testing::spinFor(20);
        EXPECT_EQ(heldIds(), expected);
        EXPECT_EQ(tab().page(), 1);
        // A page filled to exactly pageSize means there may be more; a shorter one is the end.
        EXPECT_EQ(tab().hasMore(), expected.size() == OrderListCubit::pageSize);
        for (const QString &id : shownIds())
            EXPECT_TRUE(expected.contains(id)) << id.toStdString();
        // Without this, a page showing no rows would pass the loop above unchecked.
        EXPECT_FALSE(shownIds().isEmpty());
        if (c.province)
            EXPECT_TRUE(page->findChild<QWidget *>(QStringLiteral("orderProvinceChip"))->isVisible());
        const QList<testing::FakeRequest> asked = service.requestsTo(QStringLiteral("GET"), QStringLiteral("sale-orders"));
        ASSERT_FALSE(asked.isEmpty());
        // Requests are recorded in the order they were made, so the last one is the newest query
        // even where its answer was released first. A filter that is not set reads as an empty
        // string.
        EXPECT_EQ(asked.last().queryValue(QStringLiteral("page")), QStringLiteral("1"));
        EXPECT_EQ(asked.last().queryValue(QStringLiteral("order_number")), c.search.value_or(QString()));
        EXPECT_EQ(asked.last().queryValue(QStringLiteral("shipping_province")), c.province.value_or(QString()));
        page.reset();
    }
}

// A search without hits says so, not that the shop has no orders; cleared, the list is back.
TEST_F(StandInOrderRacesTest, ASearchWithoutHitsSaysNoOrderMatches)
{
    open();
    answer(0);
    type(QStringLiteral("ORD-9999999"));
    answer(1);
    // Collects the label texts of the tab messages. Visibility is judged relative to the page, so
    // hidden messages do not count.
    const auto messageTexts = [&] {
        QStringList texts;
        for (QWidget *message : page->findChildren<QWidget *>(QStringLiteral("orderTabMessage")))
            if (message->isVisibleTo(page.get()))
                for (QLabel *label : message->findChildren<QLabel *>())
                    texts << label->text();
        return texts;
    };
    ASSERT_TRUE(testing::waitUntil([&] { return !messageTexts().isEmpty(); }));
    // Both texts come from the translator, so the check does not depend on the wording or the
    // language.
    EXPECT_TRUE(messageTexts().contains(t("order.empty.no_match"))) << messageTexts().join(u'|').toStdString();
    EXPECT_FALSE(messageTexts().contains(t("order.empty.all")));
}

} // namespace
} // namespace zv
