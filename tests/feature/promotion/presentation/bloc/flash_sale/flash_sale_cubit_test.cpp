/*
 * Checks the order of the states the flash sale cubit emits and the repository calls behind them.
 * The scripted repository answers through replaceable functions and logs its calls as text, while
 * a recorder collects the emitted states, also as text, until take() hands them over. Most tests
 * load a first page, clear both records, swap in a new answer and then run one action. Comparing
 * text makes the format of toString part of what is checked.
 */
#include "core/services/translator.h"
#include "feature/promotion/presentation/bloc/flash_sale/flash_sale_cubit.h"
#include "feature/promotion/presentation/bloc/promotion_state_match.h"
#include "../../../promotion_fakes.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace zv {
namespace {

using testing::flashSaleNamed;
using testing::flashSalesOf;

// Builds the expected text from a real Loaded state through the same toString, so a test names the
// four values and does not repeat the format.
QString saleLoadedText(const QList<FlashSale> &sales, int page, bool hasMore, bool isLoadingMore)
{
    return toString(FlashSaleState(testing::promotionLoaded<flash_sale_state::Loaded>(sales, page, hasMore, isLoadingMore)));
}

class FlashSaleCubitTest : public ::testing::Test {
protected:
    // Order matters in these three members: the cubit is built from the repository and the
    // recorder from the cubit. They are destroyed in reverse, so the recorder goes while its cubit
    // still exists.
    std::shared_ptr<testing::ScriptedPromotionRepository> repo = std::make_shared<testing::ScriptedPromotionRepository>();
    FlashSaleCubit cubit{repo};
    testing::EmittedStates<FlashSaleCubit> emitted{cubit};

    // Page 1 gives the list and later pages are empty until a test replaces the function. The
    // emitted states and the call log are cleared at the end, so a test sees just what its own
    // action caused. A failed ASSERT in here leaves this helper, not the test that called it.
    void loadFirstPage(const QList<FlashSale> &sales)
    {
        repo->onFlashSales = [sales](int page) { return page == 1 ? sales : QList<FlashSale>(); };
        ASSERT_TRUE(testing::await(cubit.loadFlashSales()));
        emitted.take();
        repo->calls.clear();
    }
};

TEST_F(FlashSaleCubitTest, PagesUntilAnEmptyPageThenStops)
{
    // Twenty sales make a full page, which is what keeps hasMore true; a shorter list would end
    // the paging at once.
    loadFirstPage(flashSalesOf(20));
    EXPECT_TRUE(testing::await(cubit.loadMoreFlashSales()));
    EXPECT_EQ(emitted.take(), (QStringList{saleLoadedText(flashSalesOf(20), 1, true, true),
                                           saleLoadedText(flashSalesOf(20), 1, false, false)}));
    // An empty page is not counted, so the page number stays at 1 while hasMore turns false.
    EXPECT_EQ(cubit.page(), 1);
    repo->calls.clear();
    // With nothing left to load the job still reports success, but it asks the repository for
    // nothing and emits nothing.
    EXPECT_TRUE(testing::await(cubit.loadMoreFlashSales()));
    EXPECT_TRUE(repo->calls.isEmpty());
    EXPECT_TRUE(emitted.take().isEmpty());
}

TEST_F(FlashSaleCubitTest, LoadMoreRunsWhileAnErrorIsShown)
{
    loadFirstPage(flashSalesOf(20));
    // The thrown text is not shown; an exception of this kind becomes the generic message. The
    // call log also shows that a failed write is not followed by a reload.
    repo->onWrite = [](const QString &) { throw std::runtime_error("refused"); };
    testing::await(cubit.stopFlashSale(QStringLiteral("f0")));
    ASSERT_TRUE(std::holds_alternative<flash_sale_state::Error>(cubit.state()));
    EXPECT_EQ(std::get<flash_sale_state::Error>(cubit.state()).message, t("error.generic"));
    EXPECT_EQ(repo->calls, QStringList{QStringLiteral("stopFlashSale f0")});

    repo->calls.clear();
    // The cubit keeps its list and page apart from the shown state, so paging goes on from an
    // Error. Page 2 brings five sales, fewer than twenty, so they are appended and hasMore ends as
    // false.
    repo->onFlashSales = [](int page) { return flashSalesOf(5, QStringLiteral("p%1-").arg(page)); };
    EXPECT_TRUE(testing::await(cubit.loadMoreFlashSales()));
    EXPECT_EQ(repo->calls, QStringList{QStringLiteral("getFlashSales 2")});
    EXPECT_EQ(cubit.page(), 2);
    EXPECT_EQ(cubit.sales(), flashSalesOf(20) + flashSalesOf(5, QStringLiteral("p2-")));
    EXPECT_FALSE(cubit.hasMore());
}

TEST_F(FlashSaleCubitTest, FailingLoadMoreShowsTheListThenTheErrorAndRetriesThatPage)
{
    loadFirstPage(flashSalesOf(20));
    // The list is shown again with its loading mark removed before the error appears. The page
    // stays at 1 and hasMore stays true, and because of that the next attempt asks for page 2
    // again.
    repo->onFlashSales = [](int) -> QList<FlashSale> { throw std::runtime_error("down"); };
    EXPECT_FALSE(testing::await(cubit.loadMoreFlashSales()));
    EXPECT_EQ(emitted.take(),
              (QStringList{saleLoadedText(flashSalesOf(20), 1, true, true), saleLoadedText(flashSalesOf(20), 1, true, false),
                           QStringLiteral("FlashSaleState.error(message: ") + t("error.generic") + u')'}));
    EXPECT_FALSE(cubit.isLoadingMore());

    repo->calls.clear();
    repo->onFlashSales = [](int) { return QList<FlashSale>(); };
    EXPECT_TRUE(testing::await(cubit.loadMoreFlashSales()));
    EXPECT_EQ(repo->calls, QStringList{QStringLiteral("getFlashSales 2")});
}

TEST_F(FlashSaleCubitTest, WritesShowSubmittingTheOutcomeAndTheReload)
{
    // The returned sale is made cancelled with priority 100, so that the outcome state can be told
    // from the f0 in the loaded list. It must carry the repository's answer.
    FlashSale returned = flashSaleNamed(QStringLiteral("f0"), FlashSaleStatus::cancelled);
    returned.boostPriority = 100;
    repo->onSaleAnswer = [returned](const QString &) { return returned; };
    const QList<FlashSale> reloaded = flashSalesOf(2, QStringLiteral("r"));
    struct Case {
        const char *name;
        std::function<Job<>(FlashSaleCubit &)> run;
        QString outcome;
        const char *call;
    };
    // One row per write: the action, the state it must show when it succeeds, and the logged call
    // with its arguments.
    const Case cases[] = {
        {"create", [](FlashSaleCubit &c) { return c.createFlashSale({}); }, QStringLiteral("FlashSaleState.success()"),
         "createFlashSale "},
        {"update", [](FlashSaleCubit &c) { return c.updateFlashSale(QStringLiteral("f0"), {}); },
         QStringLiteral("FlashSaleState.success()"), "updateFlashSale f0"},
        {"stop", [](FlashSaleCubit &c) { return c.stopFlashSale(QStringLiteral("f0")); },
         toString(FlashSaleState(flash_sale_state::Stopped{returned})), "stopFlashSale f0"},
        {"boost", [](FlashSaleCubit &c) { return c.boostFlashSale(QStringLiteral("f0"), 3, 100); },
         toString(FlashSaleState(flash_sale_state::Boosted{returned})), "boostFlashSale f0 3 100"},
        {"delete", [](FlashSaleCubit &c) { return c.deleteFlashSale(QStringLiteral("f0")); },
         QStringLiteral("FlashSaleState.deleted()"), "deleteFlashSale f0"},
    };
    for (const Case &c : cases) {
        loadFirstPage(flashSalesOf(3));
        // The reload gets other sales than the first load, so the last state proves that the list
        // was fetched again from page 1 and not patched in place.
        repo->onFlashSales = [reloaded](int) { return reloaded; };
        testing::await(c.run(cubit));
        EXPECT_EQ(emitted.take(),
                  (QStringList{QStringLiteral("FlashSaleState.submitting()"), c.outcome, saleLoadedText(reloaded, 1, false, false)}))
            << c.name;
        EXPECT_EQ(repo->calls, (QStringList{QLatin1String(c.call), QStringLiteral("getFlashSales 1")})) << c.name;
    }
    EXPECT_TRUE(toString(FlashSaleState(flash_sale_state::Stopped{returned}))
                    .startsWith(u"FlashSaleState.stopped(sale: FlashSale(id: f0, productId: p-f0, "));
}

TEST_F(FlashSaleCubitTest, DeletingTheOnlySaleEndsInAnEmptyList)
{
    loadFirstPage({flashSaleNamed(QStringLiteral("only"))});
    repo->onFlashSales = [](int) { return QList<FlashSale>(); };
    testing::await(cubit.deleteFlashSale(QStringLiteral("only")));
    EXPECT_EQ(emitted.take(), (QStringList{QStringLiteral("FlashSaleState.submitting()"), QStringLiteral("FlashSaleState.deleted()"),
                                           QStringLiteral("FlashSaleState.loaded(sales: [], page: 1, hasMore: false, isLoadingMore: false)")}));
    EXPECT_TRUE(cubit.sales().isEmpty());
    // The fallback gives -1 for a state other than Loaded, so 0 proves both that the state is
    // Loaded and that its list is empty.
    EXPECT_EQ(maybeWhen(cubit.state(), [] { return -1; }, [](const flash_sale_state::Loaded &s) { return int(s.sales().size()); }), 0);
}

TEST(FlashSaleGrouping, ThreeGroupsInOrderWithCancelledUnderEnded)
{
    // Without sales the three groups are still there, so callers may index 0 to 2 unchecked.
    const auto empty = FlashSaleCubit::getSalesByStatus({});
    ASSERT_EQ(empty.size(), 3);
    EXPECT_EQ(empty[0].first, u"Scheduled");
    EXPECT_EQ(empty[1].first, u"Active");
    EXPECT_EQ(empty[2].first, u"Ended");
    for (const auto &group : empty)
        EXPECT_TRUE(group.second.isEmpty());

    const FlashSale cancelled = flashSaleNamed(QStringLiteral("a"), FlashSaleStatus::cancelled);
    const FlashSale active = flashSaleNamed(QStringLiteral("b"), FlashSaleStatus::active);
    const FlashSale ended = flashSaleNamed(QStringLiteral("c"), FlashSaleStatus::ended);
    const FlashSale scheduled = flashSaleNamed(QStringLiteral("d"), FlashSaleStatus::scheduled);
    // The input is deliberately out of order. Inside a group the input order is kept, so the
    // cancelled sale stands before the ended one.
    const auto groups = FlashSaleCubit::getSalesByStatus({cancelled, active, ended, scheduled});
    EXPECT_EQ(groups[0].second, QList<FlashSale>{scheduled});
    EXPECT_EQ(groups[1].second, QList<FlashSale>{active});
    EXPECT_EQ(groups[2].second, (QList<FlashSale>{cancelled, ended}));
}

} // namespace
} // namespace zv
