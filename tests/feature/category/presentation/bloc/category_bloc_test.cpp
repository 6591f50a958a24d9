/*
 * Tests the category bloc against a fake repository whose answers can be held back and released in
 * a chosen order. A test adds an event, waits on the bloc's state, and checks the queries the
 * repository recorded and the states collected in seen. The list and the save form have separate
 * statuses, and several tests depend on telling them apart. Held calls each own a gate, numbered
 * in the order the calls were made; opening a gate lets that one answer through. The last test
 * builds its own bloc and repository because it closes or destroys the bloc midway.
 */
#include "feature/category/domain/repositories/category_repository.h"
#include "feature/category/presentation/bloc/category_bloc.h"
#include "support/wait.h"

#include <QCoro/QCoroSignal>
#include <QDateTime>
#include <QObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

namespace zv {
namespace {

// The id doubles as the name, so a list of ids is enough to describe an expected result.
CategoryModel blocCategory(const QString &id)
{
    CategoryModel c;
    c.id = id;
    c.name = id;
    c.createdAt = QDateTime::currentDateTimeUtc();
    return c;
}

QList<CategoryModel> blocCategories(const QStringList &ids)
{
    QList<CategoryModel> out;
    for (const QString &id : ids)
        out.append(blocCategory(id));
    return out;
}

// Answers through a function of the query; with `hold` each call waits until the test opens
// its gate, so answers can arrive in any order.
class BlocFakeCategoryRepository final : public CategoryRepository {
public:
    // The query is recorded before the wait, so a test can count requests that are still
    // unanswered. The answer function runs after the gate opens, and an exception from it reaches
    // the bloc as a failed request.
    QCoro::Task<QList<CategoryModel>> getCategories(CategoryListQuery query) override
    {
        queries.append(query);
        co_await held();
        co_return answer(query);
    }
    QCoro::Task<CategoryModel> getCategory(QString id) override { co_return blocCategory(id); }
    // Both kinds of save pass through the same gates as the lists and fail only after the wait, so
    // a refusal can also arrive late.
    QCoro::Task<CategoryModel> createCategory(CategoryCreateRequest request) override
    {
        ++saves;
        co_await held();
        if (failSaves)
            throw std::runtime_error("refused");
        co_return blocCategory(request.name);
    }
    QCoro::Task<CategoryModel> updateCategory(QString id, CategoryUpdateRequest) override
    {
        ++saves;
        co_await held();
        if (failSaves)
            throw std::runtime_error("refused");
        co_return blocCategory(id);
    }
    // Changing the object name emits objectNameChanged, which is the signal held() waits for.
    // Setting the same name again emits nothing, so a gate opens once.
    void open(int index) { gates.at(index)->setObjectName(QStringLiteral("open")); }
    // Whether to wait is decided when the call is made; turning hold off later does not release
    // calls already waiting.
    QCoro::Task<> held()
    {
        if (!hold)
            co_return;
        // The gate is owned both by this coroutine and by the list, so it outlives the wait
        // whichever goes first.
        auto gate = std::make_shared<QObject>();
        gates.append(gate);
        co_await qCoro(gate.get(), &QObject::objectNameChanged);
        // Counts only calls that went through a gate, which tells a test that the held answer has
        // really resumed.
        ++answered;
    }

    std::function<QList<CategoryModel>(const CategoryListQuery &)> answer = [](const CategoryListQuery &) {
        return QList<CategoryModel>();
    };
    QList<CategoryListQuery> queries;
    QList<std::shared_ptr<QObject>> gates;
    bool hold = false;
    bool failSaves = false;
    int saves = 0;
    int answered = 0;
};

class CategoryBlocTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        repo = std::make_shared<BlocFakeCategoryRepository>();
        bloc = std::make_unique<CategoryBloc>(repo);
        // Keeps a copy of the state at each change, so tests can look at intermediate states that
        // are gone by the time they check.
        QObject::connect(bloc.get(), &StateHolder::stateChanged, [this] { seen.append(bloc->state()); });
    }
    void TearDown() override { bloc->close(); }
    // True when no first page, further page or save is running. A failed request counts as settled
    // too, so callers still have to check the outcome.
    bool settled() const
    {
        return bloc->state().status != CategoryStatus::loading && !bloc->state().isFetchingMore()
            && bloc->state().formStatus != CategoryStatus::loading;
    }
    // This relies on add() marking the state as loading before it returns; otherwise settled()
    // would hold at once on the old state.
    void fetchAndSettle(FetchCategories event)
    {
        bloc->add(std::move(event));
        ASSERT_TRUE(testing::waitUntil([this] { return settled(); }));
    }
    QStringList ids() const
    {
        QStringList out;
        for (const auto &c : bloc->state().categories())
            out.append(c.id);
        return out;
    }

    std::shared_ptr<BlocFakeCategoryRepository> repo;
    std::unique_ptr<CategoryBloc> bloc;
    QList<CategoryState> seen;
};

TEST_F(CategoryBlocTest, PlatformPageComesFirstAndASharedIdIsListedOnceInFront)
{
    // The platform page repeats p1 and shares s1 with the ordinary page. Merging p1, s1, p1 with
    // s1, s2 must give p1, s1, s2: the first occurrence keeps its place.
    repo->answer = [](const CategoryListQuery &q) {
        if (q.categoryType == CategoryType::platform)
            return blocCategories({QStringLiteral("p1"), QStringLiteral("s1"), QStringLiteral("p1")});
        return blocCategories({QStringLiteral("s1"), QStringLiteral("s2")});
    };
    // The second value of FetchCategories asks for the platform page. That request keeps the name
    // and leaf filters but uses a limit of 100, while the ordinary one goes out unchanged with its
    // limit of 20.
    const CategoryListQuery query = CategoryListQuery{}.withName(QStringLiteral("tea")).withLimit(20).withIsLeaf(true);
    fetchAndSettle(FetchCategories{query, true});
    ASSERT_EQ(repo->queries.size(), 2);
    EXPECT_EQ(repo->queries[0].categoryType, CategoryType::platform);
    EXPECT_EQ(repo->queries[0].limit, 100);
    EXPECT_EQ(repo->queries[0].name, QStringLiteral("tea"));
    EXPECT_EQ(repo->queries[0].isLeaf, true);
    EXPECT_EQ(repo->queries[1], query);
    EXPECT_EQ(ids(), QStringLiteral("p1,s1,s2").split(u','));
    // The ordinary page returned 2 rows for a limit of 20, so there is nothing further to load.
    EXPECT_TRUE(bloc->state().hasReachedMax());
    EXPECT_EQ(bloc->state().status, CategoryStatus::success);
}

TEST_F(CategoryBlocTest, AFullPageThenAnEmptyOneReachesTheEndAndFurtherPagesAreRefused)
{
    repo->answer = [](const CategoryListQuery &q) {
        QStringList page;
        if (q.page == 1)
            for (int i = 0; i < 10; ++i)
                page.append(QStringLiteral("c%1").arg(i));
        return blocCategories(page);
    };
    // Ten rows fill the default limit of 10, so more may follow. Only the empty second page shows
    // that the list has ended.
    fetchAndSettle(FetchCategories{});
    EXPECT_FALSE(bloc->state().hasReachedMax());
    fetchAndSettle(FetchCategories{CategoryListQuery{}.withPage(2), true});
    EXPECT_TRUE(bloc->state().hasReachedMax());
    EXPECT_EQ(bloc->state().categories().size(), 10);
    EXPECT_EQ(repo->queries.size(), 2); // a load-more asks no platform page

    // Once the end is reached, a request for page 3 must neither call the repository nor emit a
    // state, hence the comparison with the counts from before.
    const qsizetype emitted = seen.size();
    bloc->add(FetchCategories{CategoryListQuery{}.withPage(3)});
    EXPECT_EQ(repo->queries.size(), 2);
    EXPECT_EQ(seen.size(), emitted);
}

// Page 1 of ten rows, then one row for each later page; the ids name their page.
QList<CategoryModel> blocPagedAnswer(const CategoryListQuery &q)
{
    // Searching "tea" gives teap1c0 to teap1c9 on page 1; with no name, page 2 is the single row
    // p2c0. A row therefore shows which search and page it came from.
    QStringList page;
    for (int i = 0; i < (q.page == 1 ? 10 : 1); ++i)
        page.append(QStringLiteral("%1p%2c%3").arg(q.name.value_or(QString())).arg(q.page).arg(i));
    return blocCategories(page);
}

TEST_F(CategoryBlocTest, ALoadMoreWhileOneIsInFlightSendsAndEmitsNothing)
{
    repo->answer = blocPagedAnswer;
    fetchAndSettle(FetchCategories{});
    // Holding starts after the first page has settled, so gate 0 belongs to the request for page
    // 2.
    repo->hold = true;
    bloc->add(FetchCategories{CategoryListQuery{}.withPage(2)});
    ASSERT_TRUE(testing::waitUntil([this] { return bloc->state().isFetchingMore(); }));
    const qsizetype emitted = seen.size();
    bloc->add(FetchCategories{CategoryListQuery{}.withPage(2)});
    // The two queries are page 1 and the first request for page 2; the repeated event added none.
    // Without this guard the same page could be appended twice.
    EXPECT_EQ(repo->queries.size(), 2);
    EXPECT_EQ(seen.size(), emitted);
    repo->open(0);
    ASSERT_TRUE(testing::waitUntil([this] { return !bloc->state().isFetchingMore(); }));
    EXPECT_EQ(ids().size(), 11);
    EXPECT_EQ(ids().last(), QStringLiteral("p2c0"));
}

// A further page asked under the old search answers after the new search began: it is dropped,
// and the list holds the new search's rows alone.
TEST_F(CategoryBlocTest, AFurtherPageOfAnOlderSearchIsDropped)
{
    repo->answer = blocPagedAnswer;
    fetchAndSettle(FetchCategories{});
    repo->hold = true;
    bloc->add(FetchCategories{CategoryListQuery{}.withPage(2)});
    bloc->add(FetchCategories{CategoryListQuery{}.withName(QStringLiteral("tea"))});
    // Both requests must be waiting before a gate is opened: gate 0 is page 2 of the old list,
    // gate 1 the first page for "tea".
    ASSERT_TRUE(testing::waitUntil([this] { return repo->gates.size() == 2; }));
    repo->open(0);
    // Gives the outdated answer time to be handled before the new one arrives, so a wrongly
    // accepted row would have a chance to show.
    testing::spinFor(20);
    repo->open(1);
    ASSERT_TRUE(testing::waitUntil([this] { return bloc->state().status == CategoryStatus::success; }));
    testing::spinFor(20);
    EXPECT_EQ(ids().size(), 10);
    for (const QString &id : ids())
        EXPECT_TRUE(id.startsWith(QStringLiteral("teap1"))) << id.toStdString();
    // The new search returned a full page of ten, so its end is still open.
    EXPECT_FALSE(bloc->state().hasReachedMax());
}

TEST_F(CategoryBlocTest, AnOlderFirstPageArrivingLastIsDropped)
{
    repo->answer = [](const CategoryListQuery &q) { return blocCategories({q.name.value_or(QString())}); };
    repo->hold = true;
    bloc->add(FetchCategories{CategoryListQuery{}.withName(QStringLiteral("ab"))});
    bloc->add(FetchCategories{CategoryListQuery{}.withName(QStringLiteral("abc"))});
    ASSERT_TRUE(testing::waitUntil([this] { return repo->gates.size() == 2; }));
    // The newer search answers first and the older one afterwards. The result must follow the
    // order of asking, not of arrival, so "abc" stays.
    repo->open(1);
    ASSERT_TRUE(testing::waitUntil([this] { return bloc->state().status == CategoryStatus::success; }));
    repo->open(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(ids(), QStringList{QStringLiteral("abc")});
    EXPECT_EQ(bloc->state().status, CategoryStatus::success);
}

TEST_F(CategoryBlocTest, ASaveReportsApartFromTheListAndReloadsTheDefaultPageOnlyOnSuccess)
{
    fetchAndSettle(FetchCategories{CategoryListQuery{}.withName(QStringLiteral("tea"))});
    // The index of the next state to be emitted, so seen[before] is the first one caused by the
    // save.
    const qsizetype before = seen.size();
    CategoryCreateRequest create;
    create.name = QStringLiteral("Beverages");
    bloc->add(CreateCategory{create});
    // The query count belongs to the wait, since settled() alone does not tell that the reload has
    // been asked for.
    ASSERT_TRUE(testing::waitUntil([this] { return settled() && repo->queries.size() == 2; }));
    EXPECT_EQ(seen[before].formStatus, CategoryStatus::loading);
    EXPECT_EQ(seen[before].status, CategoryStatus::success);
    EXPECT_EQ(seen[before + 1].formStatus, CategoryStatus::success);
    // The reload uses the default query and not the "tea" search that was showing before the save.
    EXPECT_EQ(repo->queries[1], CategoryListQuery{});
    EXPECT_EQ(bloc->state().formStatus, CategoryStatus::success);

    repo->failSaves = true;
    bloc->add(UpdateCategory{QStringLiteral("c1"), CategoryUpdateRequest{}});
    ASSERT_TRUE(testing::waitUntil([this] { return bloc->state().formStatus == CategoryStatus::failure; }));
    EXPECT_TRUE(bloc->state().errorMessage.has_value());
    EXPECT_EQ(bloc->state().status, CategoryStatus::success);
    // Pending events run before the count is checked, so a reload wrongly started by the failed
    // save would be seen.
    QCoreApplication::processEvents();
    EXPECT_EQ(repo->queries.size(), 2);

    // A later successful load keeps the failure text; only the status says the list is fine.
    repo->failSaves = false;
    fetchAndSettle(FetchCategories{});
    EXPECT_TRUE(bloc->state().errorMessage.has_value());
}

TEST_F(CategoryBlocTest, AFailedPlatformPageFailsTheFetchAndKeepsTheList)
{
    repo->answer = [](const CategoryListQuery &) { return blocCategories({QStringLiteral("a")}); };
    fetchAndSettle(FetchCategories{});
    repo->answer = [](const CategoryListQuery &q) -> QList<CategoryModel> {
        if (q.categoryType == CategoryType::platform)
            throw std::runtime_error("down");
        return {};
    };
    fetchAndSettle(FetchCategories{std::nullopt, true});
    EXPECT_EQ(bloc->state().status, CategoryStatus::failure);
    EXPECT_EQ(ids(), QStringList{QStringLiteral("a")});
    // One query comes from the first fetch and one is the failed platform page. The ordinary page
    // is not asked for after that failure, and the old rows stay in place.
    EXPECT_EQ(repo->queries.size(), 2);
}

// The holder goes (closed by its page, or destroyed with it) while its request is in flight;
// the answer that comes afterwards changes nothing and asks for nothing more.
TEST(CategoryBlocLifetime, AnAnswerAfterTheHolderWentTouchesNothing)
{
    // The failing flag makes both lists and saves throw once released. The afterFirstPage flag
    // marks the case that needs a loaded list before it can ask for page 2.
    const struct {
        const char *name;
        CategoryEvent event;
        bool failing;
        bool afterFirstPage;
    } cases[] = {
        {"first page", FetchCategories{}, false, false},
        {"first page after the platform's", FetchCategories{std::nullopt, true}, false, false},
        {"failed further page", FetchCategories{CategoryListQuery{}.withPage(2)}, true, true},
        {"create", CreateCategory{}, false, false},
        {"failed update", UpdateCategory{QStringLiteral("c1"), CategoryUpdateRequest{}}, true, false},
    };
    for (const auto &c : cases) {
        // Closing leaves an object whose state can still be compared; destroying it also checks
        // that the resumed request does not touch freed memory.
        for (const bool destroy : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (destroy ? ", destroyed" : ", closed"));
            auto repository = std::make_shared<BlocFakeCategoryRepository>();
            auto bloc = std::make_unique<CategoryBloc>(repository);
            if (c.afterFirstPage) {
                repository->answer = blocPagedAnswer;
                bloc->add(FetchCategories{});
                ASSERT_TRUE(testing::waitUntil([&] { return bloc->state().status == CategoryStatus::success; }));
            }
            // Holding and failing are switched on after the optional first page, so that page
            // loads normally and gate 0 is always the request under test.
            repository->hold = true;
            repository->failSaves = c.failing;
            repository->answer = [failing = c.failing](const CategoryListQuery &) -> QList<CategoryModel> {
                if (failing)
                    throw std::runtime_error("down");
                return blocCategories({QStringLiteral("a")});
            };
            bloc->add(c.event);
            // Checked without waiting: the request has to start within add(), so the bloc goes
            // away with exactly one call in flight.
            ASSERT_EQ(repository->gates.size(), 1);
            // Taken after the event was added, so it includes whatever loading state the event
            // caused; that state must stay as it is.
            const CategoryState before = bloc->state();
            QSignalSpy changes(bloc.get(), &StateHolder::stateChanged);
            if (destroy)
                bloc.reset();
            else
                bloc->close();
            repository->open(0);
            // An answered count of 1 shows the repository call has resumed. The short spin after
            // it leaves time for the bloc's side of the request to react, if it were going to.
            ASSERT_TRUE(testing::waitUntil([&] { return repository->answered == 1; }));
            testing::spinFor(20);
            EXPECT_EQ(changes.count(), 0);
            // Holding is still on, so any follow-up call would have added a second gate. This
            // covers the ordinary page after the platform's and the reload after a create.
            EXPECT_EQ(repository->gates.size(), 1) << "no further page and no reload is asked for";
            if (bloc)
                EXPECT_EQ(bloc->state(), before);
        }
    }
}

} // namespace
} // namespace zv
