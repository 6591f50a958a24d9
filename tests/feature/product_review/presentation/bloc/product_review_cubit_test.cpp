/*
 * Drives the review cubit, and once its page, against a gated repository that records each request
 * and can hold its answer. Tests start a call, let other calls overtake it, then open the gates in
 * a chosen order and look at the state. That makes the races between refresh, further page, filter
 * change and closing repeatable without timing. Requests are kept in the order they were sent, so
 * an index into the recorded lists names one particular request.
 */
#include "feature/product_review/presentation/bloc/product_review_cubit.h"
#include "feature/product_review/presentation/pages/product_reviews_page.h"
#include "../../review_fixture_test.h"
#include "support/wait.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

namespace zv {
namespace {

using testing::GatedReviewRepository;

// Ids run from r1 upward and ratings cycle through 1 to 5: r1 has 2, r4 has 5 and r5 has 1.
QList<ProductReview> reviewRange(int count)
{
    QList<ProductReview> out;
    for (int i = 1; i <= count; ++i)
        out.append(testing::sampleReview(QStringLiteral("r%1").arg(i), 1 + i % 5));
    return out;
}

class ProductReviewCubitTest : public ::testing::Test {
protected:
    std::shared_ptr<GatedReviewRepository> repo = std::make_shared<GatedReviewRepository>();
    // Must stay below repo, since members are initialised in declaration order and the cubit is
    // built from it.
    ProductReviewCubit cubit{repo};
};

TEST_F(ProductReviewCubitTest, LoadAsksListAndSummaryTogetherAndAFailedSummaryIsEmpty)
{
    repo->all = reviewRange(3);
    repo->holdLists = true;
    // A failing summary must not fail the load: the await below returns normally and the summary
    // is the empty one.
    repo->failSummary = true;
    auto loading = cubit.load();
    // The summary went out while the list is still held.
    EXPECT_EQ(repo->summaryCalls, 1);
    ASSERT_EQ(repo->lists.size(), 1);
    EXPECT_TRUE(cubit.state().initialLoading());
    // Only now can the list answer, so what was checked above is the state while loading.
    repo->lists[0]->gate->open();
    testing::await(std::move(loading));
    EXPECT_FALSE(cubit.state().initialLoading());
    EXPECT_EQ(cubit.state().items().size(), 3);
    EXPECT_EQ(cubit.state().summary, ProductReviewSummary{});
}

// A pull refreshes the list while page 2 is on its way, and page 2 answers last: it is dropped,
// so the fresh page 1 is not followed by a page of the list it replaced.
TEST_F(ProductReviewCubitTest, AFurtherPageAnsweringAfterARefreshIsDropped)
{
    repo->all = reviewRange(23);
    testing::await(cubit.load());
    // Set after the first load, which had to complete; from here on the list answers wait for
    // their gates.
    repo->holdLists = true;
    auto more = cubit.loadMore();
    auto pulled = cubit.load(true);
    // Index 0 is the finished first load, 1 the further page and 2 the refresh. The third entry
    // also shows that a pending further page does not block a refresh.
    ASSERT_EQ(repo->lists.size(), 3);
    // The refresh is let through first and the older request second, which is the order that could
    // mix the two lists.
    repo->lists[2]->gate->open();
    testing::await(std::move(pulled));
    repo->lists[1]->gate->open();
    testing::await(std::move(more));
    EXPECT_EQ(cubit.state().items().size(), 10);
    EXPECT_EQ(cubit.state().page(), 1);
    // Dropping the late page must also leave the loading flag off, or the list would look busy for
    // good.
    EXPECT_FALSE(cubit.state().loadingMore());
    EXPECT_TRUE(cubit.state().hasMorePages());
}

TEST_F(ProductReviewCubitTest, TwentyThreeReviewsTakeTwoLoadMoresThenStop)
{
    repo->all = reviewRange(23);
    testing::await(cubit.load());
    // 23 reviews at 10 a page arrive as 10, 10 and 3, so two further pages are needed after the
    // first.
    EXPECT_TRUE(cubit.state().hasMorePages());
    testing::await(cubit.loadMore());
    testing::await(cubit.loadMore());
    EXPECT_EQ(cubit.state().items().size(), 23);
    EXPECT_FALSE(cubit.state().hasMorePages());
    // With nothing left, this call returns without a request, so the count stays at 3 and the last
    // page asked is still 3.
    testing::await(cubit.loadMore());
    EXPECT_EQ(repo->lists.size(), 3);
    EXPECT_EQ(repo->lists.last()->query.page, 3);
}

TEST_F(ProductReviewCubitTest, AFailedFurtherPageKeepsTheItemsAndTheNextOneSucceeds)
{
    repo->all = reviewRange(23);
    testing::await(cubit.load());
    repo->holdLists = true;
    auto failing = cubit.loadMore();
    // The failure is marked on the pending request before its gate opens, so it hits this page
    // alone.
    repo->lists.last()->fail = true;
    repo->lists.last()->gate->open();
    testing::await(std::move(failing));
    EXPECT_EQ(cubit.state().items().size(), 10);
    // The error is put into the state next to the ten loaded items, and awaiting the call does not
    // throw.
    EXPECT_TRUE(cubit.state().error);
    repo->holdLists = false;
    testing::await(cubit.loadMore());
    EXPECT_EQ(cubit.state().items().size(), 20);
    // A page that succeeds clears the earlier error, and the items grow from 10 to 20 with no gap.
    EXPECT_FALSE(cubit.state().error);
}

TEST_F(ProductReviewCubitTest, FiltersAreComparedByIdentity)
{
    repo->all = reviewRange(3);
    testing::await(cubit.load());
    // The filter is already the default object, so clearing it is no change and sends nothing.
    cubit.clearFilters();
    EXPECT_EQ(repo->lists.size(), 1) << "the initial state holds the shared default";

    // Equal fields, another object: a change, and page 1 again.
    cubit.updateFilter(withReviewFilter(*cubit.state().filter(), [](ProductReviewFilter &) {}));
    // Waits for the load to finish as well as to start, because the filter change itself is not
    // awaited.
    ASSERT_TRUE(testing::waitUntil([this] { return repo->lists.size() == 2 && !cubit.state().initialLoading(); }));
    EXPECT_EQ(repo->lists.last()->query.page, 1);
    // Clearing puts the shared default back. Its fields equal those of the current filter, but it
    // is another object, so a third request goes out.
    cubit.clearFilters();
    ASSERT_TRUE(testing::waitUntil([this] { return repo->lists.size() == 3; }));
    // Passing the very same object is no change. The short spin gives an unwanted request time to
    // appear before the count is checked.
    cubit.updateFilter(cubit.state().filter());
    testing::spinFor(20);
    EXPECT_EQ(repo->lists.size(), 3);
}

TEST_F(ProductReviewCubitTest, FilterFieldsBecomeTheQuery)
{
    testing::await(cubit.load());
    struct Case {
        std::function<void(ProductReviewFilter &)> change;
        std::optional<bool> replied;
        std::optional<bool> images;
        std::optional<int> rating;
    };
    // Each change is applied to the filter the previous case left behind, so the order matters:
    // the third case resets the status before images and rating are tried. Turning hasImagesOnly
    // off gives an unset value and not false, so reviews without images are not asked for.
    const Case cases[] = {
        {[](ProductReviewFilter &f) { f.status = ReviewFilterStatus::unreplied; }, false, std::nullopt, std::nullopt},
        {[](ProductReviewFilter &f) { f.status = ReviewFilterStatus::replied; }, true, std::nullopt, std::nullopt},
        {[](ProductReviewFilter &f) { f.status = ReviewFilterStatus::all; }, std::nullopt, std::nullopt, std::nullopt},
        {[](ProductReviewFilter &f) { f.hasImagesOnly = true; f.rating = 4; }, std::nullopt, true, 4},
        {[](ProductReviewFilter &f) { f.hasImagesOnly = false; f.rating.reset(); }, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        const qsizetype before = repo->lists.size();
        cubit.updateFilter(withReviewFilter(*cubit.state().filter(), c.change));
        // Exactly one request per change is expected, counted from the size before the change.
        ASSERT_TRUE(testing::waitUntil([&] { return repo->lists.size() == before + 1; }));
        const ProductReviewQuery &query = repo->lists.last()->query;
        EXPECT_EQ(query.replied, c.replied);
        EXPECT_EQ(query.withImages, c.images);
        EXPECT_EQ(query.rating, c.rating);
    }
}

TEST_F(ProductReviewCubitTest, AnOlderFiltersLateAnswerIsNotShown)
{
    repo->holdLists = true;
    repo->all = reviewRange(5);
    auto first = cubit.load();
    cubit.updateFilter(withReviewFilter(*cubit.state().filter(), [](ProductReviewFilter &f) { f.rating = 5; }));
    // The new filter's request goes out although the first load is still held.
    ASSERT_EQ(repo->lists.size(), 2);
    // Gives the newer request an answer of its own, so the remaining item tells which of the two
    // answers is shown.
    repo->lists[1]->answer.items = {testing::sampleReview(QStringLiteral("five"))};
    repo->lists[1]->gate->open();
    ASSERT_TRUE(testing::waitUntil([this] { return !cubit.state().initialLoading(); }));
    // The older answer, with five reviews, comes last and must not replace the single one.
    repo->lists[0]->gate->open();
    testing::await(std::move(first));
    ASSERT_EQ(cubit.state().items().size(), 1);
    EXPECT_EQ(cubit.state().items()[0].id, QStringLiteral("five"));
}

TEST_F(ProductReviewCubitTest, RepliesPatchInPlaceAndOnlyNewOnesAndDeletesAskTheSummary)
{
    repo->all = reviewRange(3);
    testing::await(cubit.load());
    // Taken after the load, which asks for the summary itself, so the checks below count only what
    // the replies add.
    const int summaries = repo->summaryCalls;

    testing::await(cubit.replyToReview(QStringLiteral("r2"), QStringLiteral("Thanks")));
    EXPECT_EQ(cubit.state().items()[1].reply, QStringLiteral("Thanks"));
    EXPECT_EQ(cubit.state().items()[1].id, QStringLiteral("r2"));
    EXPECT_EQ(repo->summaryCalls, summaries + 1);

    testing::await(cubit.updateReply(QStringLiteral("r2"), QStringLiteral("Thank you")));
    EXPECT_EQ(cubit.state().items()[1].reply, QStringLiteral("Thank you"));
    // Editing a reply leaves the number of answered reviews as it was, so no summary is requested.
    EXPECT_EQ(repo->summaryCalls, summaries + 1);

    // A reply date is put into the state by hand, so that the check after the delete proves the
    // date is cleared along with the text.
    ProductReviewState withDate = cubit.state();
    withDate.list.rows[1].repliedAt = QDateTime::currentDateTimeUtc();
    cubit.emit(withDate);
    testing::await(cubit.deleteReply(QStringLiteral("r2")));
    EXPECT_FALSE(cubit.state().items()[1].reply);
    EXPECT_FALSE(cubit.state().items()[1].repliedAt);
    EXPECT_EQ(cubit.state().items().size(), 3);
    EXPECT_EQ(repo->summaryCalls, summaries + 2);

    repo->failReplies = true;
    // A failed reply or delete throws to its caller and leaves the state equal to this copy, so no
    // patch may be applied before the answer is in.
    const ProductReviewState before = cubit.state();
    EXPECT_THROW(testing::await(cubit.replyToReview(QStringLiteral("r1"), QStringLiteral("x"))), std::runtime_error);
    EXPECT_THROW(testing::await(cubit.deleteReply(QStringLiteral("r1"))), std::runtime_error);
    EXPECT_EQ(cubit.state(), before);
}

// The holder closed, or gone with its page, while a request is in flight: the late answer
// emits nothing, sends nothing more (no summary after a reply) and reaches no widget.
TEST(ProductReviewHolderGoneInFlight, ALateAnswerChangesNothing)
{
    struct Bench {
        std::shared_ptr<GatedReviewRepository> repo = std::make_shared<GatedReviewRepository>();
        std::unique_ptr<ProductReviewCubit> cubit;
        std::unique_ptr<ProductReviewsPage> page;
        // Adds up list, summary and reply requests, so one comparison shows whether anything more
        // was sent.
        qsizetype calls() const { return repo->lists.size() + repo->summaryCalls + repo->replies.size(); }
    };
    struct Case {
        const char *name;
        // Starts the request with its answer held; yields the holder and the gate to open.
        std::function<std::pair<StateHolder *, std::shared_ptr<testing::ReviewGate>>(Bench &)> start;
    };
    const auto made = [](Bench &b) {
        b.cubit = std::make_unique<ProductReviewCubit>(b.repo);
        return b.cubit.get();
    };
    const Case cases[] = {
        {"reviews page", [](Bench &b) -> std::pair<StateHolder *, std::shared_ptr<testing::ReviewGate>> {
             // Has to be set before the page is built, because the page starts its first load
             // without being asked and the request is expected right after show().
             b.repo->holdLists = true;
             b.page = std::make_unique<ProductReviewsPage>(b.repo, nullptr);
             b.page->resize(1366, 768);
             b.page->show();
             return {&b.page->cubit(), b.repo->lists.at(0)->gate};
         }},
        {"first page", [made](Bench &b) -> std::pair<StateHolder *, std::shared_ptr<testing::ReviewGate>> {
             ProductReviewCubit *cubit = made(b);
             b.repo->holdLists = true;
             (void)cubit->load();
             return {cubit, b.repo->lists.at(0)->gate};
         }},
        {"further page", [made](Bench &b) -> std::pair<StateHolder *, std::shared_ptr<testing::ReviewGate>> {
             ProductReviewCubit *cubit = made(b);
             testing::await(cubit->load());
             // Held only after the first page has arrived, which makes the further page the
             // request at index 1.
             b.repo->holdLists = true;
             (void)cubit->loadMore();
             return {cubit, b.repo->lists.at(1)->gate};
         }},
        {"reply", [made](Bench &b) -> std::pair<StateHolder *, std::shared_ptr<testing::ReviewGate>> {
             ProductReviewCubit *cubit = made(b);
             testing::await(cubit->load());
             // The gate must be in place before the reply is sent, or there would be no held
             // answer to open.
             b.repo->replyGate = std::make_shared<testing::ReviewGate>();
             (void)cubit->replyToReview(QStringLiteral("r1"), QStringLiteral("Thanks"));
             return {cubit, b.repo->replyGate};
         }},
    };
    for (const Case &c : cases) {
        for (const bool destroy : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (destroy ? ", destroyed" : ", closed"));
            // Each run gets a fresh bench, since closing or destroying the holder leaves nothing
            // to reuse.
            Bench bench;
            bench.repo->all = reviewRange(23);
            const auto [holder, gate] = c.start(bench);
            // Counted once the request is in flight, so the held request itself is part of the
            // baseline.
            const qsizetype calls = bench.calls();
            QSignalSpy changes(holder, &StateHolder::stateChanged);
            // When there is a page, it owns the cubit, so the page is destroyed and the holder
            // goes with it. After either reset the holder pointer dangles and must not be used
            // again.
            if (!destroy)
                holder->close();
            else if (bench.page)
                bench.page.reset();
            else
                bench.cubit.reset();
            gate->open();
            // Lets work queued by the opened gate run, so a late emit or request would show up
            // before the checks.
            QCoreApplication::processEvents();
            EXPECT_EQ(changes.count(), 0);
            EXPECT_EQ(bench.calls(), calls) << "nothing is sent after the dropped answer";
        }
    }
}

// Blank search text does not count as a filter, while text with blanks around it does, and so does
// a rating alone.
TEST(ProductReviewFilterTest, ActiveFiltersIgnoreABlankQuery)
{
    const ProductReviewFilter none;
    EXPECT_FALSE(none.hasActiveFilters());
    EXPECT_FALSE(withReviewFilter(none, [](ProductReviewFilter &f) { f.query = QStringLiteral("  "); })->hasActiveFilters());
    EXPECT_TRUE(withReviewFilter(none, [](ProductReviewFilter &f) { f.query = QStringLiteral(" a "); })->hasActiveFilters());
    EXPECT_TRUE(withReviewFilter(none, [](ProductReviewFilter &f) { f.rating = 1; })->hasActiveFilters());
}

} // namespace
} // namespace zv
