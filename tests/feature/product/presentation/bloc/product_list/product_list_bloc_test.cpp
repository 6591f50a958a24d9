/*
 * Drives the product list bloc against a repository that holds its requests until the test answers
 * or refuses them by index, so replies can arrive late, out of order or after the bloc has ended.
 * Events go in through add(), the recorded calls show what was asked, and the state shows what
 * came of the reply. Time is a plain counter read by the bloc through a callback; a typed search
 * leaves only after the counter has moved on and tickSearchDebounce() is called. Later parts put
 * the same bloc through a shared set of races and check that closing or destroying it silences
 * outstanding requests.
 */
#include "feature/product/presentation/bloc/product_list/product_list_bloc.h"

#include "../../fake_product_repository_test.h"
#include "support/paged_list_races.h"
#include "support/wait.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

namespace zv::testing {
namespace {

class ProductListBlocTest : public ::testing::Test {
protected:
    // Declaration order matters: the bloc's initializer takes repo, and its clock reads nowMs
    // through this, so both must exist first. Members are destroyed in reverse, so the bloc goes
    // before what it uses.
    std::shared_ptr<HeldProductRepository> repo = std::make_shared<HeldProductRepository>();
    qint64 nowMs = 0;
    ProductListBloc bloc{repo, [this] { return nowMs; }};

    // Runs even after a test that closed the bloc itself, so close() has to tolerate a second
    // call.
    void TearDown() override { bloc.close(); }
    const ProductListState &state() const { return bloc.state(); }
    // Relies on the load event recording its request before add() returns, since it answers the
    // newest call straight away. A count of 20 leaves paging open; a smaller one marks the end of
    // the list, so later load-more events would send nothing.
    void loadFirstPage(int count)
    {
        bloc.add(ProductListLoad{});
        repo->answer(repo->calls.size() - 1, productsNamed(count));
    }
    std::shared_ptr<const PickedFile> photo() const
    {
        return std::make_shared<const PickedFile>(PickedFile{QStringLiteral("/tmp/shoe.png"), QStringLiteral("shoe.png")});
    }
};

TEST_F(ProductListBlocTest, LoadAsksPageOneOfTwentyWithTheProjectionAndNoStatusForAll)
{
    bloc.add(ProductListLoad{});
    ASSERT_EQ(repo->calls.size(), 1);
    const ProductListQuery q = repo->last()->query;
    EXPECT_EQ(q.page, 1);
    EXPECT_EQ(q.limit, 20);
    EXPECT_EQ(q.projection, ProductListBloc::projection);
    EXPECT_TRUE(q.projection->endsWith(QStringLiteral("thumbnail_url,inventories,has_variants,variants,ecommerce_status,image,images")));
    EXPECT_FALSE(q.status.has_value());
    EXPECT_EQ(state().status, ProductListStatus::loading);
}

// The end of the list is inferred from page length: 20 rows fill the page, so more may follow,
// while 19 fall short. The pages are joined, giving 20 + 19 = 39 products, and the last load-more
// adds no third call.
TEST_F(ProductListBlocTest, TwentyResultsKeepPagingOpenAndNineteenCloseIt)
{
    loadFirstPage(20);
    EXPECT_EQ(state().status, ProductListStatus::success);
    EXPECT_FALSE(state().hasReachedMax());
    bloc.add(ProductListLoadMore{});
    EXPECT_EQ(repo->last()->query.page, 2);
    repo->answer(1, productsNamed(19, QStringLiteral("q")));
    EXPECT_TRUE(state().hasReachedMax());
    EXPECT_EQ(state().products().size(), 39);
    bloc.add(ProductListLoadMore{});
    EXPECT_EQ(repo->calls.size(), 2);
}

TEST_F(ProductListBlocTest, AFailedLoadMoreIsSilentAndAsksTheSamePageNext)
{
    loadFirstPage(20);
    bloc.add(ProductListLoadMore{});
    bloc.add(ProductListLoadMore{}); // ignored while one runs
    ASSERT_EQ(repo->calls.size(), 2);
    // A refusal must not advance the page counter. Page 1 stays the last one loaded, so the retry
    // below asks for page 2 again rather than skipping to page 3.
    repo->refuse(1);
    EXPECT_EQ(state().status, ProductListStatus::success);
    EXPECT_FALSE(state().errorMessage.has_value());
    EXPECT_EQ(state().products().size(), 20);
    bloc.add(ProductListLoadMore{});
    EXPECT_EQ(repo->last()->query.page, 2);
}

TEST_F(ProductListBlocTest, AFailedLoadShowsTheFailure)
{
    bloc.add(ProductListLoad{});
    repo->refuse(0);
    EXPECT_EQ(state().status, ProductListStatus::failure);
    EXPECT_TRUE(state().errorMessage.has_value());
}

TEST_F(ProductListBlocTest, TypingRefreshesOnce300MsAfterTheLastChange)
{
    // The changes come at 0, 100 and 200 ms, with a tick 100 ms after each one. Each change
    // restarts the pause, so only the one made at 200 counts: nothing may leave at 499, and the
    // request is due at 500.
    for (const char *text : {"t", "te", "tea"}) {
        bloc.add(ProductListSearchChanged{QString::fromLatin1(text)});
        nowMs += 100;
        bloc.tickSearchDebounce();
    }
    EXPECT_TRUE(repo->calls.isEmpty());
    nowMs = 200 + 299;
    bloc.tickSearchDebounce();
    EXPECT_TRUE(repo->calls.isEmpty());
    nowMs = 200 + 300;
    bloc.tickSearchDebounce();
    // The request is waited for rather than expected as soon as the tick returns, unlike the one
    // sent by a load event.
    ASSERT_TRUE(waitUntil([&] { return repo->calls.size() == 1; }));
    EXPECT_EQ(repo->last()->query.search, QStringLiteral("tea"));
    // A further tick at the same time must not send the search again; the short spin gives a
    // wrongly repeated request time to show up.
    bloc.tickSearchDebounce();
    spinFor(20);
    EXPECT_EQ(repo->calls.size(), 1);
}

TEST_F(ProductListBlocTest, SearchTextIsSentUntrimmedAndEmptyDropsIt)
{
    struct Case {
        QString text;
        std::optional<QString> sent;
    };
    for (const Case &c : {Case{QStringLiteral("  "), QStringLiteral("  ")}, Case{QString(), std::nullopt}}) {
        bloc.add(ProductListSearchChanged{c.text});
        nowMs += 300;
        bloc.tickSearchDebounce();
        // On the second round the call list is already filled by the first, so a non-empty list
        // proves nothing. Comparing the search text too makes the wait end on the new request.
        ASSERT_TRUE(waitUntil([&] { return !repo->calls.isEmpty() && repo->last()->query.search == c.sent; }));
        repo->answer(repo->calls.size() - 1, {});
    }
}

TEST_F(ProductListBlocTest, FiltersKeepTheTabOrReturnToAllForTheDefaultQuery)
{
    bloc.add(ProductListFiltersApplied{ProductListQuery{.status = QStringLiteral("pending_review")}});
    EXPECT_EQ(state().selectedTab, QStringLiteral("pendingReview"));
    EXPECT_EQ(repo->last()->query.status, QStringLiteral("pending_review"));
    repo->answer(0, productsNamed(5));
    EXPECT_TRUE(state().hasReachedMax()) << "a short page ends the list, after a filter too";

    // This query names a category but no status, so the status of the selected tab is filled in
    // and pending_review is still sent. Only the wholly default query further down resets the tab
    // to all and drops both filters.
    bloc.add(ProductListFiltersApplied{ProductListQuery{.categoryIds = QStringLiteral("c1")}});
    EXPECT_EQ(state().selectedTab, QStringLiteral("pendingReview"));
    EXPECT_EQ(repo->last()->query.status, QStringLiteral("pending_review"));
    EXPECT_EQ(repo->last()->query.categoryIds, QStringLiteral("c1"));

    bloc.add(ProductListFiltersApplied{ProductListQuery{}});
    EXPECT_EQ(state().selectedTab, QStringLiteral("all"));
    EXPECT_FALSE(repo->last()->query.status.has_value());
    EXPECT_FALSE(repo->last()->query.categoryIds.has_value());
}

TEST_F(ProductListBlocTest, PhotoSearchSendsItsCategoriesAndRefreshResendsPageOne)
{
    bloc.add(ProductListFiltersApplied{ProductListQuery{.categoryIds = QStringLiteral("A,B")}});
    repo->answer(0, productsNamed(3));
    bloc.add(ProductListSearchByImage{photo()});
    EXPECT_TRUE(state().isImageSearching);
    auto call = repo->last();
    EXPECT_EQ(call->image->path, QStringLiteral("/tmp/shoe.png"));
    EXPECT_EQ(call->page, 1);
    EXPECT_EQ(call->pageSize, 20);
    // The photo search takes over the category filter already in force, passing both ids as the
    // one string "A,B".
    EXPECT_EQ(call->categoryId, QStringLiteral("A,B"));
    repo->answer(1, productsNamed(20, QStringLiteral("img")));
    EXPECT_FALSE(state().isImageSearching);

    bloc.add(ProductListLoadMore{});
    EXPECT_EQ(repo->last()->page, 2);
    // Call 0 was the filter, 1 the photo search and 2 its second page. The refresh becomes call 3
    // and must still carry the image, starting again from page 1.
    repo->answer(2, productsNamed(1));

    bloc.add(ProductListRefresh{});
    EXPECT_TRUE(repo->last()->image.has_value());
    EXPECT_EQ(repo->last()->page, 1);
}

TEST_F(ProductListBlocTest, AFailedPhotoSearchKeepsTheListAndSetsItsError)
{
    loadFirstPage(4);
    bloc.add(ProductListSearchByImage{photo()});
    // The failure is kept in imageSearchError, apart from the list's status, so the four products
    // already loaded stay on show.
    repo->refuse(1);
    EXPECT_FALSE(state().isImageSearching);
    EXPECT_TRUE(state().imageSearchError.has_value());
    EXPECT_EQ(state().products().size(), 4);
    EXPECT_EQ(state().status, ProductListStatus::success);
}

TEST_F(ProductListBlocTest, AnOlderAnswerNeverReplacesTheNewerList)
{
    bloc.add(ProductListSearchChanged{QStringLiteral("tea")});
    nowMs += 300;
    bloc.tickSearchDebounce();
    ASSERT_TRUE(waitUntil([&] { return repo->calls.size() == 1; }));
    bloc.add(ProductListSearchChanged{QStringLiteral("teapot")});
    nowMs += 300;
    bloc.tickSearchDebounce();
    ASSERT_TRUE(waitUntil([&] { return repo->calls.size() == 2; }));
    // The newer request is answered first and the older one last. The 7 late "tea" rows must be
    // ignored; the full page of 20 also keeps paging open so that the load-more below really sends
    // a request.
    repo->answer(1, productsNamed(20, QStringLiteral("teapot")));
    repo->answer(0, productsNamed(7, QStringLiteral("tea")));
    EXPECT_EQ(state().products().first().id, QStringLiteral("teapot0"));
    EXPECT_EQ(state().activeQuery->search, QStringLiteral("teapot"));

    // A stale failure is dropped too, and so is a stale load-more.
    bloc.add(ProductListLoadMore{});
    bloc.add(ProductListRefresh{});
    // Call 2 is the load-more overtaken by the refresh, which is call 3. Its refusal must leave
    // the status at loading, because the refresh is still out.
    repo->refuse(2);
    EXPECT_EQ(state().status, ProductListStatus::loading);
    repo->answer(3, productsNamed(20));
    EXPECT_EQ(state().status, ProductListStatus::success);
}

// The product list under the shared table of races; a search is reported once its pause ends
// on the test's clock, and the filter is a status tab.
class ProductListRaces final : public PagedListRaceSubject {
public:
    // Identifies a request by search text and status, with a dash for a missing one: a search for
    // tea without a status gives "tea/-".
    static QString keyOf(const HeldProductCall &call)
    {
        const QString none = QStringLiteral("-");
        return call.query.search.value_or(none) + u'/' + call.query.status.value_or(none);
    }
    void open() override { bloc.add(ProductListLoad{}); }
    void search(const QString &text) override
    {
        bloc.add(ProductListSearchChanged{text});
        nowMs += ProductListBloc::searchDebounceMs;
        bloc.tickSearchDebounce();
    }
    void filter() override { bloc.add(ProductListFiltersApplied{ProductListQuery{}, QStringLiteral("active")}); }
    void loadMore() override { bloc.add(ProductListLoadMore{}); }
    void refresh() override { bloc.add(ProductListRefresh{}); }
    void answer(int index) override
    {
        // A search request may not be recorded yet when its tick returns, so the call is waited
        // for before it is read by index.
        ASSERT_TRUE(waitUntil([&] { return repo->calls.size() > index; }));
        const HeldProductCall &call = *repo->calls.at(index);
        // Stamps the rows with the request they answer: page 2 of "tea/-" yields ids beginning
        // "tea/-#2#", followed by the row number.
        repo->answer(index, productsNamed(ProductListBloc::pageSize, keyOf(call) + u'#' + QString::number(call.query.page) + u'#'));
        spinFor(5);
    }
    int requests() const override { return int(repo->calls.size()); }
    QString queryOf(int index) const override { return keyOf(*repo->calls.at(index)); }
    int pageOf(int index) const override { return int(repo->calls.at(index)->query.page); }
    // Cuts the row number off again, so "tea/-#2#7" becomes "tea/-#2". This depends on search
    // texts holding no # of their own.
    QStringList rows() const override
    {
        QStringList out;
        for (const Product &p : bloc.state().products())
            out.append(p.id.section(u'#', 0, 1));
        return out;
    }
    int page() const override { return bloc.state().list.page; }
    bool settled() const override { return bloc.state().status == ProductListStatus::success && !bloc.state().list.isBusy(); }
    int pageSize() const override { return ProductListBloc::pageSize; }

    std::shared_ptr<HeldProductRepository> repo = std::make_shared<HeldProductRepository>();
    qint64 nowMs = 0;
    ProductListBloc bloc{repo, [this] { return nowMs; }};
};

TEST(ProductListBlocRaces, OnlyTheNewestQuerysProductsRemainAndNoPageIsSkipped)
{
    // Passing a factory lets a race start on a fresh subject, whose request indexes count from 0.
    expectOnlyTheNewestQueryRemains([] { return std::make_unique<ProductListRaces>(); });
}

// The page ends its holder (closes it, or destroys it with itself) while a request is out; the
// answer that comes later, good or refused, changes nothing and reaches no freed holder.
TEST(ProductListBlocEnding, AnAnswerAfterTheHolderEndedIsDropped)
{
    const auto photo = std::make_shared<const PickedFile>(PickedFile{QStringLiteral("/tmp/cup.png"), QStringLiteral("cup.png")});
    struct Request {
        const char *name;
        std::function<void(ProductListBloc &, HeldProductRepository &)> start;
    };
    // Each entry must leave one request unanswered. Load more therefore answers its first page
    // with a full 20 rows, or the second request would never be sent.
    const QList<Request> requests{
        {"load", [](auto &bloc, auto &) { bloc.add(ProductListLoad{}); }},
        {"load more",
         [](auto &bloc, auto &repo) {
             bloc.add(ProductListLoad{});
             repo.answer(0, productsNamed(20));
             bloc.add(ProductListLoadMore{});
         }},
        {"refresh", [](auto &bloc, auto &) { bloc.add(ProductListRefresh{}); }},
        {"filters", [](auto &bloc, auto &) { bloc.add(ProductListFiltersApplied{ProductListQuery{.categoryIds = QStringLiteral("c1")}}); }},
        {"photo search", [photo](auto &bloc, auto &) { bloc.add(ProductListSearchByImage{photo}); }},
    };
    for (const Request &request : requests) {
        for (const bool destroy : {false, true}) {
            for (const bool refused : {false, true}) {
                SCOPED_TRACE(std::string(request.name) + (destroy ? ", destroyed" : ", closed") + (refused ? ", refused" : ", answered"));
                auto repo = std::make_shared<HeldProductRepository>();
                auto bloc = std::make_unique<ProductListBloc>(repo, [] { return qint64(0); });
                request.start(*bloc, *repo);
                ASSERT_FALSE(repo->calls.isEmpty());
                // The snapshot and the spy come after the request has started, so its own state
                // changes are not counted. The spy also covers close() itself, which must emit
                // nothing.
                const ProductListState before = bloc->state();
                QSignalSpy emitted(bloc.get(), &StateHolder::stateChanged);
                if (destroy)
                    bloc.reset();
                else
                    bloc->close();
                // The newest call is the one outstanding; for load more that is index 1, for the
                // others 0.
                if (refused)
                    repo->refuse(repo->calls.size() - 1);
                else
                    repo->answer(repo->calls.size() - 1, productsNamed(3, QStringLiteral("late")));
                EXPECT_EQ(emitted.count(), 0);
                // After destruction the pointer is null and there is no state to compare, so the
                // signal count is the only check left.
                if (bloc)
                    EXPECT_TRUE(bloc->state() == before);
            }
        }
    }
}

TEST_F(ProductListBlocTest, ClosingCancelsThePendingSearch)
{
    bloc.add(ProductListSearchChanged{QStringLiteral("x")});
    bloc.close();
    // Moves far beyond the 300 ms pause, so only the closing can explain why no request leaves.
    nowMs += 1000;
    bloc.tickSearchDebounce();
    spinFor(20);
    EXPECT_TRUE(repo->calls.isEmpty());
}

} // namespace
} // namespace zv::testing
