/*
 * Drives the coupon cubit, and the flash-sale cubit where both must behave alike, against a
 * scripted repository. Most tests compare two logs: the emitted states, turned into text, and the
 * calls the repository received; both are emptied between steps so that each check sees only its
 * own step. The later tests hold answers back at the repository's gate, then release them after
 * the holder has ended or in a chosen order. The last test checks the grouping of coupons by
 * status without any repository.
 */
#include "core/errors/app_exception.h"
#include "core/services/translator.h"
#include "feature/promotion/presentation/bloc/coupon/coupon_cubit.h"
#include "feature/promotion/presentation/bloc/flash_sale/flash_sale_cubit.h"
#include "feature/promotion/presentation/bloc/promotion_state_match.h"
#include "../../../promotion_fakes.h"
#include "support/paged_list_races.h"
#include "support/wait.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <type_traits>

namespace zv {
namespace {

using testing::couponsOf;

// Builds the expected text with the same toString that the recorded states go through. One test
// below compares its result with a literal, so the format itself is pinned too.
QString loadedText(const QList<Coupon> &coupons, int page, bool hasMore, bool isLoadingMore)
{
    return toString(CouponState(testing::promotionLoaded<coupon_state::Loaded>(coupons, page, hasMore, isLoadingMore)));
}

QString errorText(const QString &message)
{
    return QStringLiteral("CouponState.error(message: ") + message + u')';
}

class CouponCubitTest : public ::testing::Test {
protected:
    std::shared_ptr<testing::ScriptedPromotionRepository> repo = std::make_shared<testing::ScriptedPromotionRepository>();
    // Members are built in this order and destroyed in reverse: the cubit needs the repository,
    // and the recorder needs a living cubit to watch.
    CouponCubit cubit{repo};
    testing::EmittedStates<CouponCubit> emitted{cubit};

    // A first page of `count` coupons, then nothing recorded.
    void loadFirstPage(int count)
    {
        // A count of 20 is a full page and leaves hasMore true, while a smaller count ends the
        // list. Page 2 and later are empty unless a test replaces this handler afterwards.
        repo->onCoupons = [count](int page) { return page == 1 ? couponsOf(count) : QList<Coupon>(); };
        // A failed ASSERT leaves only this helper, not the test that called it, so the test would
        // carry on with whatever the logs hold.
        ASSERT_TRUE(testing::await(cubit.loadCoupons()));
        emitted.take();
        repo->calls.clear();
    }
};

TEST_F(CouponCubitTest, FirstLoadShowsLoadingThenThePageOrTheFailure)
{
    EXPECT_EQ(toString(cubit.state()), u"CouponState.initial()");
    // A thrown exception does not reach whoever awaits the load: the job yields false and the
    // failure shows up as an error state.
    repo->onCoupons = [](int) -> QList<Coupon> { throw NetworkException(ExceptionInfo{QStringLiteral("offline"), {}, {}, {}, {}}); };
    EXPECT_FALSE(testing::await(cubit.loadCoupons()));
    const QStringList failed = emitted.take();
    ASSERT_EQ(failed.size(), 2);
    EXPECT_EQ(failed[0], u"CouponState.loading()");
    EXPECT_TRUE(failed[1].startsWith(u"CouponState.error(message: ")) << failed[1].toStdString();

    repo->onCoupons = [](int) { return couponsOf(3); };
    EXPECT_TRUE(testing::await(cubit.loadCoupons()));
    // Loading is passed through again after the error, since there is still no list to show. Three
    // coupons are fewer than a full page, so hasMore is false.
    EXPECT_EQ(emitted.take(), (QStringList{QStringLiteral("CouponState.loading()"), loadedText(couponsOf(3), 1, false, false)}));
    EXPECT_EQ(cubit.coupons(), couponsOf(3));
    // Written out by hand to check the helper, which would otherwise agree with toString whatever
    // that produced.
    EXPECT_EQ(loadedText({}, 1, true, false),
              u"CouponState.loaded(coupons: [], page: 1, hasMore: true, isLoadingMore: false)");

    // A reload of a list that is shown passes through no loading state.
    EXPECT_TRUE(testing::await(cubit.refreshCoupons()));
    EXPECT_TRUE(emitted.take().isEmpty()) << "an equal state is not emitted again";
}

TEST_F(CouponCubitTest, LoadMoreFollowsFullPagesOnly)
{
    loadFirstPage(20);
    EXPECT_TRUE(testing::await(cubit.loadMoreCoupons()));
    // The list is first emitted with the loading flag set, then with the outcome. Page 2 came back
    // empty, so the page number stays at 1 and hasMore drops to false.
    EXPECT_EQ(emitted.take(), (QStringList{loadedText(couponsOf(20), 1, true, true), loadedText(couponsOf(20), 1, false, false)}));
    EXPECT_EQ(repo->calls, QStringList{QStringLiteral("getCoupons 2")});
    repo->calls.clear();
    // With hasMore false the call succeeds at once, and nothing is asked of the repository.
    EXPECT_TRUE(testing::await(cubit.loadMoreCoupons()));
    EXPECT_TRUE(repo->calls.isEmpty());

    // One coupon short of a full page already marks the end, so not even the loading flag is
    // emitted.
    loadFirstPage(19);
    EXPECT_TRUE(testing::await(cubit.loadMoreCoupons()));
    EXPECT_TRUE(emitted.take().isEmpty());
    EXPECT_TRUE(repo->calls.isEmpty());

    // A full second page moves on and keeps the old items first.
    repo->onCoupons = [](int page) { return couponsOf(20, QStringLiteral("p%1-").arg(page)); };
    ASSERT_TRUE(testing::await(cubit.refreshCoupons()));
    ASSERT_TRUE(testing::await(cubit.loadMoreCoupons()));
    EXPECT_EQ(cubit.page(), 2);
    EXPECT_EQ(cubit.coupons(), couponsOf(20, QStringLiteral("p1-")) + couponsOf(20, QStringLiteral("p2-")));
    // The second page was full as well, so a third may exist. With an empty second page, as above,
    // the flag was cleared.
    EXPECT_TRUE(cubit.hasMore());
    // A reload without the refresh flag asks page 1 too, so rows and page count agree.
    repo->calls.clear();
    ASSERT_TRUE(testing::await(cubit.loadCoupons()));
    EXPECT_EQ(repo->calls, QStringList{QStringLiteral("getCoupons 1")});
    // The 40 rows collected so far are replaced by the 20 of page 1, not extended.
    EXPECT_EQ(cubit.coupons(), couponsOf(20, QStringLiteral("p1-")));
    EXPECT_EQ(cubit.page(), 1);
}

TEST_F(CouponCubitTest, LoadMoreRunsOnlyFromALoadedState)
{
    loadFirstPage(20);
    // Empties both logs, then expects load more to succeed without a request or a new state. It
    // succeeds because there was nothing to do, so the return value alone would not tell the two
    // cases apart.
    const auto tryLoadMore = [this] {
        repo->calls.clear();
        emitted.take();
        EXPECT_TRUE(testing::await(cubit.loadMoreCoupons()));
        EXPECT_TRUE(repo->calls.isEmpty()) << toString(cubit.state()).toStdString();
        EXPECT_TRUE(emitted.take().isEmpty());
    };
    // A refused write is the way into the error state here. The list loaded before still has a
    // full page, so only the state can be what keeps load more from asking.
    repo->onWrite = [](const QString &) { throw std::runtime_error("refused"); };
    testing::await(cubit.pauseCoupon(QStringLiteral("c1")));
    ASSERT_TRUE(std::holds_alternative<coupon_state::Error>(cubit.state()));
    tryLoadMore();

    repo->onWrite = [](const QString &) {};
    // The reload after a create is asked for while the success state is shown.
    bool triedDuringSuccess = false;
    // This handler runs while the repository answers the reload, which is the one moment the
    // success state can be caught from outside. The nested await ends at once because load more
    // has nothing to request.
    repo->onCoupons = [this, &triedDuringSuccess](int) {
        if (std::holds_alternative<coupon_state::Success>(cubit.state())) {
            triedDuringSuccess = true;
            // The reload's own request may be in the log already, so the counts before and after
            // are compared instead of expecting an empty log.
            const qsizetype before = repo->calls.size();
            EXPECT_TRUE(testing::await(cubit.loadMoreCoupons()));
            EXPECT_EQ(repo->calls.size(), before);
        }
        return couponsOf(20);
    };
    testing::await(cubit.createCoupon(testing::couponNamed(QStringLiteral("new"))));
    // Without this flag the checks inside the handler could be skipped silently, and the test
    // would pass without having tried anything.
    EXPECT_TRUE(triedDuringSuccess);
    // The create before it has reloaded a full page, so again it is the state, here the analytics,
    // and not the end of the list that stops load more.
    testing::await(cubit.loadAnalytics(QStringLiteral("c1")));
    ASSERT_TRUE(std::holds_alternative<coupon_state::AnalyticsLoaded>(cubit.state()));
    tryLoadMore();
}

TEST_F(CouponCubitTest, FailingLoadMoreKeepsTheListAndAsksTheSamePageNext)
{
    loadFirstPage(20);
    repo->onCoupons = [](int) -> QList<Coupon> { throw std::runtime_error("down"); };
    EXPECT_FALSE(testing::await(cubit.loadMoreCoupons()));
    // Three states: the list with the loading flag set, the same list with the flag cleared and
    // hasMore still true, then the error. The exception is a plain runtime_error, so the generic
    // text is shown and not "down".
    EXPECT_EQ(emitted.take(), (QStringList{loadedText(couponsOf(20), 1, true, true), loadedText(couponsOf(20), 1, true, false),
                                           errorText(t("error.generic"))}));

    repo->onCoupons = [](int page) { return page == 1 ? couponsOf(20) : couponsOf(1, QStringLiteral("more")); };
    // Load more does nothing from the error state, so the list has to be loaded again first. After
    // that page 2 is asked, and 20 + 1 rows are held.
    ASSERT_TRUE(testing::await(cubit.loadCoupons()));
    repo->calls.clear();
    ASSERT_TRUE(testing::await(cubit.loadMoreCoupons()));
    EXPECT_EQ(repo->calls, QStringList{QStringLiteral("getCoupons 2")});
    EXPECT_EQ(cubit.coupons().size(), 21);
}

TEST_F(CouponCubitTest, WritesShowBusyThenOutcomeThenReload)
{
    const QList<Coupon> reloaded = couponsOf(2, QStringLiteral("r"));
    struct Case {
        const char *name;
        // Takes the cubit as an argument so that the same write can be run twice, once accepted
        // and once refused.
        std::function<Job<>(CouponCubit &)> run;
        // Delete leaves this empty: it goes from its busy state straight to the reloaded list.
        // Unlike the other writes, it also uses loading and not submitting as the busy state.
        QStringList outcome; // between the busy state and the reload
        const char *busy;
    };
    const Case cases[] = {
        {"create", [](CouponCubit &c) { return c.createCoupon(testing::couponNamed(QStringLiteral("n"))); },
         {QStringLiteral("CouponState.success()")}, "CouponState.submitting()"},
        {"update", [](CouponCubit &c) { return c.updateCoupon(testing::couponNamed(QStringLiteral("c0"))); },
         {QStringLiteral("CouponState.success()")}, "CouponState.submitting()"},
        {"delete", [](CouponCubit &c) { return c.deleteCoupon(QStringLiteral("c0")); }, {}, "CouponState.loading()"},
        {"pause", [](CouponCubit &c) { return c.pauseCoupon(QStringLiteral("c0")); }, {QStringLiteral("CouponState.paused()")},
         "CouponState.submitting()"},
        {"resume", [](CouponCubit &c) { return c.resumeCoupon(QStringLiteral("c0")); }, {QStringLiteral("CouponState.resumed()")},
         "CouponState.submitting()"},
        {"bulk", [](CouponCubit &c) { return c.bulkGenerate({}); }, {QStringLiteral("CouponState.bulkGenerated(codes: [ZV-1, ZV-2])")},
         "CouponState.submitting()"},
    };
    for (const Case &c : cases) {
        loadFirstPage(3);
        // Must follow loadFirstPage, which installs its own handler. The rows differ from the
        // three already held, so the last state shows that they came from the reload.
        repo->onCoupons = [reloaded](int) { return reloaded; };
        testing::await(c.run(cubit));
        QStringList expected{QString::fromLatin1(c.busy)};
        // No loading state stands between the outcome and the new list, because the cubit still
        // holds rows from before the write.
        expected << c.outcome << loadedText(reloaded, 1, false, false);
        EXPECT_EQ(emitted.take(), expected) << c.name;
        // The first call is the write and the second the reload, which always starts again at page
        // 1.
        ASSERT_EQ(repo->calls.size(), 2) << c.name;
        EXPECT_EQ(repo->calls[1], u"getCoupons 1") << c.name;

        // Refused: the error, and no reload.
        loadFirstPage(3);
        repo->onWrite = [](const QString &) { throw ValidationException(ExceptionInfo{QStringLiteral("Code taken"), {}, {}, {}, {}}); };
        testing::await(c.run(cubit));
        const QStringList refused = emitted.take();
        ASSERT_EQ(refused.size(), 2) << c.name;
        EXPECT_EQ(refused[0], QLatin1String(c.busy));
        EXPECT_TRUE(refused[1].startsWith(u"CouponState.error(")) << c.name;
        EXPECT_EQ(repo->calls.size(), 1) << c.name;
        // Lets writes succeed again; otherwise the next case would be refused in its accepted run.
        repo->onWrite = [](const QString &) {};
    }
}

TEST_F(CouponCubitTest, CreateOnAnEmptyListShowsLoadingBeforeTheReload)
{
    // Nothing was loaded beforehand, so the cubit holds no rows, and the reload after the write
    // passes through loading, which the cases above do not.
    testing::await(cubit.createCoupon(testing::couponNamed(QStringLiteral("first"))));
    EXPECT_EQ(emitted.take(), (QStringList{QStringLiteral("CouponState.submitting()"), QStringLiteral("CouponState.success()"), QStringLiteral("CouponState.loading()"),
                                           loadedText({}, 1, false, false)}));
}

TEST_F(CouponCubitTest, AnalyticsAreShownWithoutAReload)
{
    loadFirstPage(3);
    testing::await(cubit.loadAnalytics(QStringLiteral("c1")));
    const QStringList states = emitted.take();
    ASSERT_EQ(states.size(), 2);
    EXPECT_EQ(states[0], u"CouponState.loading()");
    // Only the beginning of the text is compared, so further analytics fields may be added behind
    // these without touching the test.
    EXPECT_TRUE(states[1].startsWith(u"CouponState.analyticsLoaded(analytics: CouponAnalytics(couponId: c1, totalOrders: 3"))
        << states[1].toStdString();
    EXPECT_EQ(repo->calls, QStringList{QStringLiteral("getCouponAnalytics c1")});

    // The first function is the fallback, and each later one is chosen by the state type it takes.
    // The analytics handler is the one that fits here, so its coupon id comes back.
    const QString seen = maybeWhen(
        cubit.state(), [] { return QStringLiteral("other"); },
        [](const coupon_state::Loaded &) { return QStringLiteral("loaded"); },
        [](const coupon_state::AnalyticsLoaded &s) { return s.analytics.couponId; });
    EXPECT_EQ(seen, u"c1");
    // A paused state has no handler in this call, so the fallback answers 0.
    EXPECT_EQ(maybeWhen(CouponState(coupon_state::Paused{}), [] { return 0; }, [](const coupon_state::Error &) { return 1; }), 0);
}

// A holder that ends (closed by its page, or gone with it) while a request is out takes no
// answer, good or bad: no state, no reload, and whoever awaits it is let go.
TEST(PromotionHoldersTest, AnAnswerAfterTheHolderEndedIsDropped)
{
    using Repository = std::shared_ptr<testing::ScriptedPromotionRepository>;
    // The holder is kept by its base class so that both kinds of cubit go through one loop. The
    // abandoned check stands apart from it, since it is still called after the holder has been
    // destroyed.
    struct Started {
        std::unique_ptr<StateHolder> holder;
        std::function<bool()> abandoned;
    };
    // The holder with its first page shown, then `run` sent while the answers are held.
    const auto coupons = [](std::function<std::function<bool()>(CouponCubit &)> run) {
        // Only builds the starter; it runs once per combination with a fresh repository, so no
        // state leaks from one combination to the next.
        return [run](const Repository &repo) {
            auto cubit = std::make_unique<CouponCubit>(repo);
            EXPECT_TRUE(testing::await(cubit->loadCoupons()));
            // The gate closes only after the first page is in, because awaiting that page behind a
            // held gate would never finish.
            repo->gate.held = true;
            auto abandoned = run(*cubit);
            // The request has been sent through a reference to the cubit. Moving the unique_ptr
            // hands over ownership but leaves the object at its address, so the reference inside
            // the running job stays good.
            return Started{std::move(cubit), abandoned};
        };
    };
    const auto sales = [](std::function<std::function<bool()>(FlashSaleCubit &)> run) {
        return [run](const Repository &repo) {
            auto cubit = std::make_unique<FlashSaleCubit>(repo);
            EXPECT_TRUE(testing::await(cubit->loadFlashSales()));
            repo->gate.held = true;
            auto abandoned = run(*cubit);
            return Started{std::move(cubit), abandoned};
        };
    };
    // std::function needs a closure that can be copied, which the shared pointer provides for
    // whatever type of job comes in. It also keeps the job alive once the cubit is gone, so its
    // fate can still be asked.
    const auto watch = [](auto job) {
        auto held = std::make_shared<decltype(job)>(std::move(job));
        return std::function<bool()>([held] { return held->isAbandoned(); });
    };
    struct Case {
        const char *what;
        // Compared with the start of the last recorded call, so arguments that follow a name may
        // be left out, as for "createCoupon".
        const char *asked;
        std::function<Started(const Repository &)> start;
    };
    const Case cases[] = {
        {"coupons, reload", "getCoupons 1", coupons([&](CouponCubit &c) { return watch(c.refreshCoupons()); })},
        {"coupons, next page", "getCoupons 2", coupons([&](CouponCubit &c) { return watch(c.loadMoreCoupons()); })},
        {"coupons, create", "createCoupon", coupons([&](CouponCubit &c) { return watch(c.createCoupon(testing::couponNamed(QStringLiteral("n")))); })},
        {"coupons, analytics", "getCouponAnalytics", coupons([&](CouponCubit &c) { return watch(c.loadAnalytics(QStringLiteral("c1"))); })},
        {"flash sales, reload", "getFlashSales 1", sales([&](FlashSaleCubit &c) { return watch(c.refreshFlashSales()); })},
        {"flash sales, next page", "getFlashSales 2", sales([&](FlashSaleCubit &c) { return watch(c.loadMoreFlashSales()); })},
        {"flash sales, stop", "stopFlashSale", sales([&](FlashSaleCubit &c) { return watch(c.stopFlashSale(QStringLiteral("f0"))); })},
        {"flash sales, boost", "boostFlashSale", sales([&](FlashSaleCubit &c) { return watch(c.boostFlashSale(QStringLiteral("f0"), 3, 100)); })},
    };
    for (const Case &c : cases) {
        // Each case runs four times: the answer succeeds or fails, and the holder is closed or
        // destroyed. Eight cases make 32 runs, and the trace below names the one that failed.
        for (const bool fails : {false, true}) {
            for (const bool destroy : {false, true}) {
                SCOPED_TRACE(std::string(c.what) + (fails ? ", failing" : ", answering") + (destroy ? ", destroyed" : ", closed"));
                auto repo = std::make_shared<testing::ScriptedPromotionRepository>();
                // A full first page is required; with fewer rows, the next-page cases would find
                // no more to load and send no request at all.
                repo->onCoupons = [](int) { return couponsOf(CouponCubit::pageSize); };
                repo->onFlashSales = [](int) { return testing::flashSalesOf(FlashSaleCubit::pageSize); };
                Started started = c.start(repo);
                // Proves that the request is really out and waiting. Had it been answered already,
                // the rest of the run would show nothing about late answers.
                ASSERT_EQ(repo->gate.waiting.size(), 1u);
                ASSERT_TRUE(repo->calls.last().startsWith(QLatin1String(c.asked))) << repo->calls.join(u',').toStdString();
                // The failure is installed only now, because the first page had to load
                // successfully through these same handlers.
                if (fails) {
                    const auto refuse = [] { return NetworkException(ExceptionInfo{QStringLiteral("offline"), {}, {}, {}, {}}); };
                    repo->onCoupons = [refuse](int) -> QList<Coupon> { throw refuse(); };
                    repo->onFlashSales = [refuse](int) -> QList<FlashSale> { throw refuse(); };
                    repo->onWrite = [refuse](const QString &) { throw refuse(); };
                }
                // Attached before the holder ends, so a state emitted by the ending itself would
                // be counted as well. Qt drops the connection if the holder is destroyed, and the
                // spy keeps its count.
                QSignalSpy changes(started.holder.get(), &StateHolder::stateChanged);
                if (destroy)
                    started.holder.reset();
                else
                    started.holder->close();
                // Copied before the release for comparison: a successful write would normally be
                // followed by a reload, which would add a call here.
                const QStringList asked = repo->calls;
                repo->gate.release();
                EXPECT_EQ(repo->calls, asked) << "nothing is asked after the answer";
                EXPECT_EQ(changes.count(), 0);
                // Whoever awaited the request must not hang, so the job has to report itself
                // abandoned once the answer has been dropped.
                EXPECT_TRUE(started.abandoned());
            }
        }
    }
}

// The coupon and flash-sale lists under the shared table of races. Their lists have no query of
// their own: each request for page 1 (a pull, a write's reload, a retry) is the newer query, so a
// row names the reload it answers, "reload 2#1".
template <class Holder> class PromotionListRaces final : public testing::PagedListRaceSubject {
public:
    // Decides at compile time which branches exist. In a template, if constexpr discards the other
    // branch, so each holder only needs the methods of its own kind.
    static constexpr bool coupons = std::is_same_v<Holder, CouponCubit>;

    PromotionListRaces()
    {
        // Held from the start, so requests pile up and are answered only through answer(), in
        // whatever order the race calls for.
        repo->gate.held = true;
        // The call number is an index into the recorded calls, which lets the answer carry the
        // reload it belongs to. Page 1 of the second reload gets ids beginning with "reload 2#1|".
        repo->onCouponCall = [this](int page, int call) { return couponsOf(Holder::pageSize, prefixOf(page, call)); };
        repo->onFlashSaleCall = [this](int page, int call) {
            return testing::flashSalesOf(Holder::pageSize, prefixOf(page, call));
        };
    }
    void open() override { reload(); }
    void search(const QString &) override { reload(); }
    void filter() override { reload(); }
    void refresh() override { reload(); }
    void loadMore() override
    {
        // The job is deliberately not awaited: its answer is held back, and the race goes on
        // issuing requests in the meantime.
        if constexpr (coupons)
            (void)holder.loadMoreCoupons();
        else
            (void)holder.loadMoreFlashSales();
    }
    void answer(int index) override
    {
        repo->gate.releaseOne(std::size_t(index));
        // Lets whatever continues after the released answer run, so that rows and state are up to
        // date when they are read next.
        testing::spinFor(5);
    }
    int requests() const override { return int(repo->calls.size()); }
    // Counts the page 1 requests up to and including the index. With pages 1, 2, 1 recorded,
    // indexes 0 and 1 belong to reload 1 and index 2 to reload 2. This relies on the call log
    // never being cleared during a race.
    QString queryOf(int index) const override
    {
        int reloads = 0;
        for (int i = 0; i <= index; ++i)
            reloads += pageOf(i) == 1 ? 1 : 0;
        return QStringLiteral("reload %1").arg(reloads);
    }
    // Takes the number after the space, so "getCoupons 2" gives 2.
    int pageOf(int index) const override { return repo->calls.at(index).section(u' ', 1).toInt(); }
    QStringList rows() const override
    {
        QStringList out;
        if constexpr (coupons) {
            // Cuts each id at the bar, leaving the label of the answer that brought the row. All
            // rows of one page therefore read the same, and a row from an outdated reload stands
            // out.
            for (const Coupon &row : holder.coupons())
                out.append(row.id.section(u'|', 0, 0));
        } else {
            for (const FlashSale &row : holder.sales())
                out.append(row.id.section(u'|', 0, 0));
        }
        return out;
    }
    int page() const override { return holder.page(); }
    bool settled() const override
    {
        using Loaded = std::conditional_t<coupons, coupon_state::Loaded, flash_sale_state::Loaded>;
        const auto *loaded = std::get_if<Loaded>(&holder.state());
        // A loaded state is not enough: a request overtaken by a newer one may still be waiting at
        // the gate while the list already looks finished.
        return loaded && !loaded->isLoadingMore() && repo->gate.waiting.empty();
    }
    int pageSize() const override { return Holder::pageSize; }

private:
    void reload()
    {
        if constexpr (coupons)
            (void)holder.loadCoupons(true);
        else
            (void)holder.loadFlashSales(true);
    }
    QString prefixOf(int page, int call) const { return queryOf(call) + u'#' + QString::number(page) + u'|'; }

    // Has to be declared before the holder, which is constructed from it.
    std::shared_ptr<testing::ScriptedPromotionRepository> repo = std::make_shared<testing::ScriptedPromotionRepository>();
    Holder holder{repo};
};

TEST(PromotionListRacesTest, OnlyTheNewestReloadsRowsRemainAndNoPageIsSkipped)
{
    {
        SCOPED_TRACE("coupons");
        // Passes a factory and not a finished subject, so a race can begin with its own
        // repository, call log and cubit.
        testing::expectOnlyTheNewestQueryRemains([] { return std::make_unique<PromotionListRaces<CouponCubit>>(); });
    }
    {
        SCOPED_TRACE("flash sales");
        testing::expectOnlyTheNewestQueryRemains([] { return std::make_unique<PromotionListRaces<FlashSaleCubit>>(); });
    }
}

TEST(CouponGrouping, ActiveComesFirstAndBothGroupsAlwaysExist)
{
    const auto empty = CouponCubit::getCouponsByStatus({});
    // With no coupons there are still two groups, active first, so they can be read by position
    // without checking the size.
    ASSERT_EQ(empty.size(), 2);
    EXPECT_EQ(empty[0].first, CouponStatus::active);
    EXPECT_EQ(empty[1].first, CouponStatus::inactive);
    EXPECT_TRUE(empty[0].second.isEmpty() && empty[1].second.isEmpty());

    const Coupon a = testing::couponNamed(QStringLiteral("a"), CouponStatus::inactive);
    const Coupon b = testing::couponNamed(QStringLiteral("b"));
    const Coupon c = testing::couponNamed(QStringLiteral("c"), CouponStatus::inactive);
    const auto groups = CouponCubit::getCouponsByStatus({a, b, c});
    EXPECT_EQ(groups[0].second, QList<Coupon>{b});
    // Within a group the order of the input is kept: a and c stay in sequence although b stood
    // between them.
    EXPECT_EQ(groups[1].second, (QList<Coupon>{a, c}));
}

} // namespace
} // namespace zv
