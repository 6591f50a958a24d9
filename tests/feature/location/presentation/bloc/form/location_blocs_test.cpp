/*
 * Drives the list and form blocs against the fake repository and checks the states they reach. A
 * test adds an event, waits until the state or the fake's records show that it was handled, and
 * then compares. Scripts choose between success and failure, while `held` and the gate decide when
 * an answer arrives. Where nothing is meant to happen there is no condition to wait for, so the
 * event loop runs for a short while before the check.
 */
#include "../../../fake_location_repository.h"

#include "core/errors/error_message.h"

#include "feature/location/presentation/bloc/form/location_form_bloc.h"
#include "feature/location/presentation/bloc/list/location_list_bloc.h"
#include "support/wait.h"

#include <QSignalSpy>

#include <functional>
#include <memory>

namespace zv {
namespace {

using testing::FakeLocationRepository;
using testing::locationPage;
using testing::waitUntil;

struct LocationListBlocTest : ::testing::Test {
    std::shared_ptr<FakeLocationRepository> repo = std::make_shared<FakeLocationRepository>();
    std::shared_ptr<LocationListBloc> bloc = std::make_shared<LocationListBloc>(repo);

    // Waits for this fetch and not for an earlier one: the state may already be settled from the
    // last call, so the wait also needs a new entry in the fake's queries. It suits only pages the
    // bloc really asks for; a fetch it declines would run into the timeout.
    void fetch(int page, std::optional<QString> search = std::nullopt, int limit = 20)
    {
        const qsizetype before = repo->queries.size();
        bloc->add(FetchLocations{page, limit, search});
        ASSERT_TRUE(waitUntil([&] {
            return repo->queries.size() > before && bloc->state().status != LocationListStatus::loading
                   && !bloc->state().isFetchingMore();
        }));
    }
};

TEST_F(LocationListBlocTest, PagesEndWhenFewerThanPageTimesTwentyAreHeld)
{
    struct Case {
        QList<int> pageSizes;
        QList<bool> reachedMaxAfter;
    };
    // The end is reached when fewer than page times 20 records are held. With {20, 5}, 20 is not
    // below 20 after page 1, but 25 is below 40 after page 2. With {20, 20, 0} two full pages
    // leave the end open, and only the empty third page shows it, as 40 is below 60.
    const Case cases[] = {
        {{20, 5}, {false, true}},
        {{7}, {true}},
        {{0}, {true}},
        {{20, 20, 0}, {false, false, true}},
    };
    for (const Case &c : cases) {
        auto repository = std::make_shared<FakeLocationRepository>();
        // Page n starts at record (n - 1) * 20, so ids do not repeat between pages. value() gives
        // 0 for a page beyond the list, which makes it empty instead of reading out of range.
        repository->onList = [&](const LocationQuery &q) { return locationPage((q.page - 1) * 20, c.pageSizes.value(q.page - 1)); };
        LocationListBloc holder(repository);
        int held = 0;
        for (int page = 1; page <= c.pageSizes.size(); ++page) {
            // The limit of 99 is there to be ignored: the query that reaches the repository is
            // expected to carry 20.
            holder.add(FetchLocations{page, 99, std::nullopt});
            // The page number is part of the condition because the status can still be success
            // from the page before.
            ASSERT_TRUE(waitUntil([&] { return holder.state().currentPage() == page && holder.state().status == LocationListStatus::success
                                                && !holder.state().isFetchingMore(); }));
            held += c.pageSizes[page - 1];
            EXPECT_EQ(holder.state().locations().size(), held);
            // The total is the number of records held so far, not a figure from the service.
            EXPECT_EQ(holder.state().totalCount, held);
            EXPECT_EQ(holder.state().hasReachedMax(), c.reachedMaxAfter[page - 1]) << "page " << page;
            EXPECT_EQ(repository->queries.last().limit, 20);
        }
        // Once the end is reached a further page is not asked for.
        const qsizetype asked = repository->queries.size();
        holder.add(FetchLocations{int(c.pageSizes.size()) + 1, 20, std::nullopt});
        testing::spinFor(50);
        EXPECT_EQ(repository->queries.size(), asked);
    }
}

TEST_F(LocationListBlocTest, FurtherPagesKeepTheSearchOfTheFirstPage)
{
    repo->onList = [](const LocationQuery &q) { return locationPage((q.page - 1) * 20, 20); };
    fetch(1, QStringLiteral("Wat"));
    EXPECT_EQ(bloc->state().activeSearch(), QStringLiteral("Wat"));
    // The search travels with each event, so the caller passes on the term the state remembers
    // from the first page.
    fetch(2, bloc->state().activeSearch());
    EXPECT_EQ(repo->queries.last().search, QStringLiteral("Wat"));
    EXPECT_EQ(repo->queries.last().page, 2);
    EXPECT_EQ(bloc->state().locations().size(), 40);
}

TEST_F(LocationListBlocTest, DeleteRemovesTheRecordAndKeepsTheCountAndARepeatedFailureIsNotEmittedAgain)
{
    repo->onList = [](const LocationQuery &) { return locationPage(0, 3); };
    fetch(1);
    bloc->add(DeleteLocation{QStringLiteral("l1")});
    ASSERT_TRUE(waitUntil([&] { return bloc->state().locations().size() == 2; }));
    // Only the row goes; the total stays at the 3 that were fetched.
    EXPECT_EQ(bloc->state().totalCount, 3);
    EXPECT_EQ(bloc->state().status, LocationListStatus::success);

    repo->onDelete = [](const QString &) { throw testing::locationServerFailure(QStringLiteral("in use")); };
    int changes = 0;
    QObject::connect(bloc.get(), &StateHolder::stateChanged, [&] { ++changes; });
    bloc->add(DeleteLocation{QStringLiteral("l2")});
    // A failed delete makes exactly one change, straight to failure, with no loading state in
    // between.
    ASSERT_TRUE(waitUntil([&] { return changes == 1; }));
    EXPECT_EQ(bloc->state().status, LocationListStatus::failure);
    EXPECT_EQ(bloc->state().errorMessage, errorMessage(testing::locationServerFailure(QStringLiteral("in use"))));
    bloc->add(DeleteLocation{QStringLiteral("l2")});
    // Three deletes have been asked for by now: l1, and l2 twice. The fake records a call before
    // it fails, so the wait below gives the second failure time to arrive. It leads to an equal
    // state, and the count of changes stays at 1.
    ASSERT_TRUE(waitUntil([&] { return repo->deletes.size() == 3; }));
    testing::spinFor(50);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(bloc->state().locations().size(), 2);
}

TEST_F(LocationListBlocTest, AFailedFirstPageLeavesTheListEmpty)
{
    repo->onList = [](const LocationQuery &) { return locationPage(0, 5); };
    fetch(1);
    repo->onList = [](const LocationQuery &) -> QList<LocationModel> { throw testing::locationServerFailure(QStringLiteral("down")); };
    fetch(1);
    EXPECT_EQ(bloc->state().status, LocationListStatus::failure);
    EXPECT_TRUE(bloc->state().locations().isEmpty());
    // The rows are gone, but the total still shows the 5 of the last good answer.
    EXPECT_EQ(bloc->state().totalCount, 5);
}

// A further page is on its way when the list is refreshed (a pull, a new search): its late answer
// is dropped, so the fresh first page is never followed by a page of the old one.
TEST_F(LocationListBlocTest, AFurtherPageAnsweringAfterARefreshIsDropped)
{
    repo->onList = [](const LocationQuery &q) { return locationPage((q.page - 1) * 20, 20); };
    fetch(1);
    repo->held = true;
    // The further page will wait on this gate. Keeping a pointer to it lets the test open it
    // later, after the fake has been given another one.
    const std::shared_ptr<QObject> further = repo->gate;
    bloc->add(FetchLocations{2, 20, std::nullopt});
    ASSERT_TRUE(waitUntil([&] { return bloc->state().isFetchingMore(); }));
    // With a gate of its own, the refresh can be answered first although it was asked for second.
    repo->gate = std::make_shared<QObject>();
    bloc->add(FetchLocations{1, 20, QStringLiteral("Wat")});
    // Opens only the new gate, and only for calls already waiting on it, so the refresh must have
    // got that far by this point.
    repo->release();
    ASSERT_TRUE(waitUntil([&] { return bloc->state().status == LocationListStatus::success; }));
    // A name change on the old gate lets the stale second page through. Had it been accepted, the
    // list would hold 40 records instead of 20.
    further->setObjectName(QStringLiteral("open"));
    testing::spinFor(50);
    EXPECT_EQ(bloc->state().locations().size(), 20);
    EXPECT_EQ(bloc->state().currentPage(), 1);
    EXPECT_EQ(bloc->state().activeSearch(), QStringLiteral("Wat"));
    EXPECT_FALSE(bloc->state().isFetchingMore());
}

TEST(LocationFormBlocTest, SavesAndKeepsTheRecordThroughAFailure)
{
    auto repo = std::make_shared<FakeLocationRepository>();
    LocationFormBloc bloc(repo);
    CreateLocationPayload payload;
    payload.name = QStringLiteral("Kampot");
    bloc.add(CreateLocation{payload});
    ASSERT_TRUE(waitUntil([&] { return bloc.state().status == LocationFormStatus::success; }));
    ASSERT_TRUE(bloc.state().location);
    EXPECT_EQ(bloc.state().location->name, QStringLiteral("Kampot"));

    repo->onCreate = [](const CreateLocationPayload &) -> LocationModel { throw testing::locationServerFailure(QStringLiteral("taken")); };
    bloc.add(CreateLocation{payload});
    ASSERT_TRUE(waitUntil([&] { return bloc.state().status == LocationFormStatus::failure; }));
    EXPECT_EQ(bloc.state().errorMessage, errorMessage(testing::locationServerFailure(QStringLiteral("taken"))));
    // The record from the first save is still there, so a failed save does not take it away.
    EXPECT_TRUE(bloc.state().location);

    bloc.add(UpdateLocation{QStringLiteral("x1"), UpdateLocationPayload{}});
    ASSERT_TRUE(waitUntil([&] { return bloc.state().status == LocationFormStatus::success; }));
    EXPECT_EQ(repo->updates.size(), 1);
    // An update that succeeds replaces the kept record with the one from the answer.
    EXPECT_EQ(bloc.state().location->id, QStringLiteral("x1"));
}

// The page went and closed its holder while a request was out: the late answer emits nothing.
TEST(LocationBlocLifetime, AnAnswerAfterCloseEmitsNothing)
{
    using Start = std::function<std::unique_ptr<StateHolder>(const std::shared_ptr<FakeLocationRepository> &)>;
    // Brings a list bloc to a loaded first page and only then holds further answers. The page is
    // full with 20 records, so the end is not reached and a second page will be asked for. The
    // check is an EXPECT because ASSERT cannot be used in a function that returns a value.
    const auto listed = [](const std::shared_ptr<FakeLocationRepository> &repo) {
        repo->onList = [](const LocationQuery &q) { return locationPage((q.page - 1) * 20, 20); };
        auto bloc = std::make_unique<LocationListBloc>(repo);
        bloc->add(FetchLocations{1, 20, std::nullopt});
        EXPECT_TRUE(waitUntil([&] { return bloc->state().status == LocationListStatus::success; }));
        repo->held = true;
        return bloc;
    };
    // Each case returns its holder with one request waiting at the gate; `held` is therefore set
    // before the event that is to wait.
    const std::pair<const char *, Start> cases[] = {
        {"first page",
         [](const std::shared_ptr<FakeLocationRepository> &repo) {
             repo->held = true;
             auto bloc = std::make_unique<LocationListBloc>(repo);
             bloc->add(FetchLocations{1, 20, std::nullopt});
             return bloc;
         }},
        {"next page",
         [listed](const std::shared_ptr<FakeLocationRepository> &repo) {
             auto bloc = listed(repo);
             bloc->add(FetchLocations{2, 20, std::nullopt});
             return bloc;
         }},
        {"delete",
         [listed](const std::shared_ptr<FakeLocationRepository> &repo) {
             auto bloc = listed(repo);
             bloc->add(DeleteLocation{QStringLiteral("l1")});
             return bloc;
         }},
        {"create",
         [](const std::shared_ptr<FakeLocationRepository> &repo) {
             repo->held = true;
             auto bloc = std::make_unique<LocationFormBloc>(repo);
             bloc->add(CreateLocation{CreateLocationPayload{}});
             return bloc;
         }},
        {"update",
         [](const std::shared_ptr<FakeLocationRepository> &repo) {
             repo->held = true;
             auto bloc = std::make_unique<LocationFormBloc>(repo);
             bloc->add(UpdateLocation{QStringLiteral("x1"), UpdateLocationPayload{}});
             return bloc;
         }},
    };
    for (const auto &[name, start] : cases) {
        SCOPED_TRACE(name);
        auto repo = std::make_shared<FakeLocationRepository>();
        std::unique_ptr<StateHolder> holder = start(repo);
        // The cases that load a list have one answered call behind them already, the others none,
        // so the wait below compares with this count and not with a fixed number.
        const int answered = repo->answered;
        // Attached once the request is out, so the changes made on the way there are not counted.
        QSignalSpy spy(holder.get(), &StateHolder::stateChanged);
        // The holder is closed but not destroyed, so a state change after this point would still
        // reach the spy.
        holder->close();
        repo->release();
        ASSERT_TRUE(waitUntil([&] { return repo->answered == answered + 1; }));
        // The fake counts an answer before the waiting bloc goes on with it. Handling the
        // remaining events gives a late state change its chance to show up.
        QCoreApplication::processEvents();
        EXPECT_EQ(spy.count(), 0);
    }
}

} // namespace
} // namespace zv
