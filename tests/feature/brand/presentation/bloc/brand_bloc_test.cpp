#include "../../brand_fixture.h"
#include "feature/brand/presentation/bloc/brand_bloc.h"
#include "stand_in_routes.h"
#include "support/wait.h"

#include <QCoro/QCoroSignal>
#include <QSignalSpy>
#include <QTimer>

#include <stdexcept>

namespace zv {
namespace {

using testing::brandPageAnswer;
using testing::FakeRequest;
using testing::FakeResponse;

class BrandBlocTest : public testing::BrandServiceFixture {
protected:
    void SetUp() override
    {
        BrandServiceFixture::SetUp();
        bloc = std::make_unique<BrandBloc>(repo);
        QObject::connect(bloc.get(), &StateHolder::stateChanged, [this] { seen.append(bloc->state()); });
    }
    void TearDown() override
    {
        bloc->close();
        bloc.reset();
        BrandServiceFixture::TearDown();
    }
    // Pages of 10 out of `total`, answered by the page asked for.
    void servePagesOf(int total)
    {
        service.onHandler(QStringLiteral("GET"), QStringLiteral("brands"), [total](const FakeRequest &request) {
            const int page = request.queryValue(QStringLiteral("page")).toInt();
            const int first = (page - 1) * 10;
            return FakeResponse::body(200, brandPageAnswer(first, std::max(0, std::min(10, total - first)), total));
        });
    }
    bool settled() const { return bloc->state().status != BrandStatus::loading && !bloc->state().list.isLoadingMore(); }
    void fetch(int page)
    {
        bloc->add(FetchBrands{BrandListQuery{}.withPage(page)});
        ASSERT_TRUE(testing::waitUntil([this] { return settled(); }));
    }
    int requestsFor(int page) const
    {
        int n = 0;
        for (const auto &r : service.requestsTo(QStringLiteral("GET"), QStringLiteral("brands")))
            n += r.queryValue(QStringLiteral("page")).toInt() == page;
        return n;
    }

    std::unique_ptr<BrandBloc> bloc;
    QList<BrandState> seen;
};

TEST_F(BrandBlocTest, PagesUpToTheTotalThenStopsAsking)
{
    servePagesOf(25);
    fetch(1);
    EXPECT_EQ(bloc->state().list.rows.size(), 10);
    EXPECT_TRUE(bloc->state().list.hasMore);
    fetch(2);
    EXPECT_EQ(bloc->state().list.rows.size(), 20);
    fetch(3);
    EXPECT_EQ(bloc->state().list.rows.size(), 25);
    EXPECT_FALSE(bloc->state().list.hasMore);
    EXPECT_EQ(bloc->state().list.page, 3);
    EXPECT_EQ(bloc->state().list.total.value_or(0), 25);

    bloc->add(FetchBrands{BrandListQuery{}.withPage(4)});
    testing::spinFor(100);
    EXPECT_EQ(requestsFor(4), 0);
}

TEST_F(BrandBlocTest, EmptyAnswersEndTheList)
{
    servePagesOf(0);
    fetch(1);
    EXPECT_TRUE(bloc->state().list.rows.isEmpty());
    EXPECT_FALSE(bloc->state().list.hasMore);

    // A further page that comes back empty ends the list whatever the total says.
    service.onSequence(QStringLiteral("GET"), QStringLiteral("brands"),
                       {FakeResponse::body(200, brandPageAnswer(0, 10, 40)), FakeResponse::body(200, brandPageAnswer(0, 0, 40))});
    fetch(1);
    EXPECT_TRUE(bloc->state().list.hasMore);
    fetch(2);
    EXPECT_FALSE(bloc->state().list.hasMore);
    EXPECT_EQ(bloc->state().list.rows.size(), 10);
}

TEST_F(BrandBlocTest, AFailedFurtherPageKeepsTheListAndIsAskedAgain)
{
    servePagesOf(25);
    fetch(1);
    service.on(QStringLiteral("GET"), QStringLiteral("brands"), FakeResponse::failure(500, QStringLiteral("down")));
    fetch(2);
    EXPECT_EQ(bloc->state().status, BrandStatus::failure);
    EXPECT_EQ(bloc->state().list.rows.size(), 10);
    EXPECT_EQ(bloc->state().list.page, 1);
    EXPECT_TRUE(bloc->state().errorMessage.has_value());

    servePagesOf(25);
    fetch(bloc->state().list.page + 1);
    EXPECT_EQ(requestsFor(2), 2);
    EXPECT_EQ(bloc->state().list.rows.size(), 20);
    EXPECT_FALSE(bloc->state().errorMessage.has_value());
}

TEST_F(BrandBlocTest, ASecondFurtherPageWhileOneIsInFlightSendsNothing)
{
    servePagesOf(25);
    fetch(1);
    service.onHandler(QStringLiteral("GET"), QStringLiteral("brands"), [](const FakeRequest &) {
        FakeResponse r = FakeResponse::body(200, brandPageAnswer(10, 10, 25));
        r.delayMs = 200;
        return r;
    });
    bloc->add(FetchBrands{BrandListQuery{}.withPage(2)});
    bloc->add(FetchBrands{BrandListQuery{}.withPage(2)});
    ASSERT_TRUE(testing::waitUntil([this] { return settled() && bloc->state().list.rows.size() == 20; }));
    EXPECT_EQ(requestsFor(2), 1);
}

TEST_F(BrandBlocTest, ACreateReportsItsOutcomeThenReloadsTheDefaultQuery)
{
    servePagesOf(25);
    fetch(1);
    fetch(2);
    service.on(QStringLiteral("POST"), QStringLiteral("brands"), FakeResponse::ok(testing::brandJson(QStringLiteral("new"))));
    seen.clear();
    CreateBrandPayload payload;
    payload.name = QStringLiteral("Tonle Sap Foods");
    payload.status = Status::active;
    bloc->add(CreateBrand{payload});
    ASSERT_TRUE(testing::waitUntil([this] {
        return bloc->state().formStatus == BrandStatus::success && bloc->state().status == BrandStatus::success
            && bloc->state().list.page == 1;
    }));
    ASSERT_GE(seen.size(), 4);
    EXPECT_EQ(seen[0].formStatus, BrandStatus::loading);
    EXPECT_EQ(seen[1].formStatus, BrandStatus::success);
    EXPECT_EQ(seen[2].status, BrandStatus::loading);
    EXPECT_EQ(seen[2].list.rows.size(), 20); // the list stays shown while it reloads
    EXPECT_EQ(seen.last().list.rows.size(), 10);
    const auto gets = service.requestsTo(QStringLiteral("GET"), QStringLiteral("brands"));
    EXPECT_FALSE(gets.last().query.hasQueryItem(QStringLiteral("name")));
    EXPECT_EQ(gets.last().queryValue(QStringLiteral("page")), QStringLiteral("1"));
}

TEST_F(BrandBlocTest, AFailedUpdateKeepsTheList)
{
    servePagesOf(5);
    fetch(1);
    service.on(QStringLiteral("PUT"), QStringLiteral("brands/*"), FakeResponse::failure(400, QStringLiteral("Name taken")));
    UpdateBrandPayload payload;
    payload.name = QStringLiteral("Brand 1");
    bloc->add(UpdateBrand{QStringLiteral("b1"), payload});
    ASSERT_TRUE(testing::waitUntil([this] { return bloc->state().formStatus == BrandStatus::failure; }));
    ASSERT_TRUE(bloc->state().errorMessage.has_value());
    EXPECT_FALSE(bloc->state().errorMessage->isEmpty());
    EXPECT_EQ(bloc->state().list.rows.size(), 5);
    EXPECT_EQ(service.countOf(QStringLiteral("GET"), QStringLiteral("brands")), 1);
}

// Brands whose every answer waits until the test lets it go.
class HeldBrands final : public BrandRepository {
public:
    HeldBrands() { m_gate.setSingleShot(true); }
    QCoro::Task<BrandPage> getBrands(BrandListQuery) override
    {
        co_await held();
        co_return BrandPage{{brand()}, total};
    }
    QCoro::Task<Brand> createBrand(CreateBrandPayload) override
    {
        co_await held();
        co_return brand();
    }
    QCoro::Task<Brand> updateBrand(QString, UpdateBrandPayload) override
    {
        co_await held();
        co_return brand();
    }
    void release(bool failing)
    {
        m_failing = failing;
        m_gate.start(0);
    }

    int asked = 0;
    int answered = 0;
    int total = 1;

private:
    static Brand brand()
    {
        Brand b;
        b.id = QStringLiteral("b1");
        b.name = QStringLiteral("Mekong Mills");
        return b;
    }
    QCoro::Task<> held()
    {
        ++asked;
        co_await qCoro(&m_gate, &QTimer::timeout);
        ++answered;
        if (m_failing)
            throw std::runtime_error("down");
    }

    QTimer m_gate;
    bool m_failing = false;
};

// The holder goes (closed by its page, or destroyed with it) while its request is in flight;
// the answer that comes afterwards changes nothing and asks for nothing more.
TEST(BrandBlocLifetime, AnAnswerAfterTheHolderWentTouchesNothing)
{
    const struct {
        const char *name;
        BrandEvent event;
        bool failing;
        bool afterAFirstPage = false;
    } cases[] = {
        {"first page", FetchBrands{}, false},
        {"failed first page", FetchBrands{}, true},
        {"further page", FetchBrands{BrandListQuery{}.withPage(2)}, false, true},
        {"create", CreateBrand{}, false},
        {"failed update", UpdateBrand{QStringLiteral("b1"), UpdateBrandPayload{}}, true},
    };
    for (const auto &c : cases) {
        for (const bool destroy : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (destroy ? ", destroyed" : ", closed"));
            auto repository = std::make_shared<HeldBrands>();
            auto bloc = std::make_unique<BrandBloc>(repository);
            if (c.afterAFirstPage) {
                // A further page continues a list: a first page of many comes first.
                repository->total = 25;
                bloc->add(FetchBrands{});
                repository->release(false);
                ASSERT_TRUE(testing::waitUntil([&] { return bloc->state().list.phase == PagedPhase::loaded; }));
                repository->asked = 0;
                repository->answered = 0;
            }
            bloc->add(c.event);
            ASSERT_EQ(repository->asked, 1);
            const BrandState before = bloc->state();
            QSignalSpy changes(bloc.get(), &StateHolder::stateChanged);
            if (destroy)
                bloc.reset();
            else
                bloc->close();
            repository->release(c.failing);
            ASSERT_TRUE(testing::waitUntil([&] { return repository->answered == 1; }));
            testing::spinFor(20);
            EXPECT_EQ(changes.count(), 0);
            EXPECT_EQ(repository->asked, 1) << "a saved brand reloads no list";
            if (bloc)
                EXPECT_EQ(bloc->state(), before);
        }
    }
}

// The stand-in's brands, refusing a name the store already uses as the service does.
class BrandStandInBlocTest : public BrandBlocTest {
protected:
    void SetUp() override
    {
        standin::installRoutes(service);
        BrandBlocTest::SetUp();
    }
    void save(BrandEvent event)
    {
        bloc->add(std::move(event));
        ASSERT_TRUE(testing::waitUntil([this] {
            return bloc->state().formStatus == BrandStatus::success || bloc->state().formStatus == BrandStatus::failure;
        }));
    }
};

TEST_F(BrandStandInBlocTest, ANameTheStoreAlreadyUsesIsRefusedWithTheServicesWords)
{
    CreateBrandPayload duplicate;
    duplicate.name = QStringLiteral("  mekong MILLS ");
    save(CreateBrand{duplicate});
    EXPECT_EQ(bloc->state().formStatus, BrandStatus::failure);
    EXPECT_EQ(bloc->state().errorMessage, QStringLiteral("A brand named \"mekong MILLS\" already exists"));

    CreateBrandPayload fresh;
    fresh.name = QStringLiteral("ត្រីទន្លេ Tonle Fish");
    save(CreateBrand{fresh});
    ASSERT_EQ(bloc->state().formStatus, BrandStatus::success);
    const auto created = service.requestsTo(QStringLiteral("POST"), QStringLiteral("brands"));
    ASSERT_EQ(created.size(), 2);

    // Renaming another brand to a name in use is refused too; keeping its own name is not.
    QString id;
    for (const Brand &brand : testing::await(repo->getBrands(BrandListQuery{}.withName(QStringLiteral("Tonle Fish")))).brands)
        id = brand.id;
    ASSERT_FALSE(id.isEmpty());
    UpdateBrandPayload rename;
    rename.name = QStringLiteral("Mekong Mills");
    save(UpdateBrand{id, rename});
    EXPECT_EQ(bloc->state().formStatus, BrandStatus::failure);
    EXPECT_EQ(bloc->state().errorMessage, QStringLiteral("A brand named \"Mekong Mills\" already exists"));
    UpdateBrandPayload same;
    same.name = QStringLiteral("ត្រីទន្លេ Tonle Fish");
    save(UpdateBrand{id, same});
    EXPECT_EQ(bloc->state().formStatus, BrandStatus::success);
}

} // namespace
} // namespace zv
