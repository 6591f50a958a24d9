/*
 * Checks that four cubits stay silent when they are closed with a request in flight. Each table
 * row builds a cubit, makes its fake repository hold the answers and starts one request; the
 * shared loop then closes the cubit, releases the answers and looks for consequences. A pass means
 * that the job counts as abandoned, no state change was signalled and the repositories were asked
 * nothing further. The order of hold, request, close and release is what creates the late answer.
 */
#include "../../admin_subscription_fakes.h"
#include "../../subscription_fixture.h"

#include "feature/subscription/presentation/cubit/admin_plan_editor_cubit.h"
#include "feature/subscription/presentation/cubit/admin_subscription_dashboard_cubit.h"
#include "feature/subscription/presentation/cubit/admin_subscription_detail_cubit.h"
#include "feature/subscription/presentation/cubit/subscription_cubit.h"
#include "support/wait.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace zv {
namespace {

using testing::FakeAdminSubscriptionRepository;
using testing::FakeSubscriptionRepository;

// A holder with a request of it out, and whether that request's work was ended with it.
struct StartedRequest {
    std::unique_ptr<StateHolder> holder;
    // A plain function hides the job's result type, which differs between requests, so the rows
    // can share one struct.
    std::function<bool()> abandoned;
};

// The job handle is captured by value, so it can still be queried after the call that started the
// request has returned.
template <class T> std::function<bool()> abandonedOf(Job<T> job)
{
    return [job] { return job.isAbandoned(); };
}

// The page went and closed its holder while a request was out: the late answer emits nothing
// and asks for nothing more (no reload after a change, no second page).
TEST(SubscriptionHolderLifetimeTest, AnAnswerAfterCloseEmitsNothingAndAsksNoMore)
{
    using Seller = std::shared_ptr<FakeSubscriptionRepository>;
    using Admin = std::shared_ptr<FakeAdminSubscriptionRepository>;
    struct Case {
        const char *name;
        // Takes both repositories so that seller and admin rows fit one table; a row uses the one
        // it needs and the other's counters stay at zero.
        std::function<StartedRequest(const Seller &, const Admin &)> start;
    };
    const auto seller = [](const Seller &repo, std::function<std::function<bool()>(SubscriptionCubit &)> request) {
        auto cubit = std::make_unique<SubscriptionCubit>(repo);
        repo->holdAll = true;
        // Must run before the return statement. Braced initialisers are evaluated left to right,
        // so calling request(*cubit) inside the braces would dereference a pointer that had
        // already been moved from.
        auto abandoned = request(*cubit);
        return StartedRequest{std::move(cubit), std::move(abandoned)};
    };
    // Over a loaded dashboard (45 stores, so a next page exists).
    const auto dashboard = [](const Admin &repo, std::function<std::function<bool()>(AdminSubscriptionDashboardCubit &)> request) {
        auto cubit = std::make_unique<AdminSubscriptionDashboardCubit>(repo);
        // The first load has to finish before holdAll is set, otherwise this await would wait for
        // an answer that nothing releases.
        zv::testing::await(cubit->load());
        repo->holdAll = true;
        auto abandoned = request(*cubit);
        return StartedRequest{std::move(cubit), std::move(abandoned)};
    };
    // No load comes first here, so the request under test starts from the cubit's initial state.
    const auto detail = [](const Admin &repo, std::function<std::function<bool()>(AdminSubscriptionDetailCubit &)> request) {
        auto cubit = std::make_unique<AdminSubscriptionDetailCubit>(repo, QStringLiteral("s1"));
        repo->holdAll = true;
        auto abandoned = request(*cubit);
        return StartedRequest{std::move(cubit), std::move(abandoned)};
    };
    const auto plans = [](const Admin &repo, std::function<std::function<bool()>(AdminPlanEditorCubit &)> request) {
        auto cubit = std::make_unique<AdminPlanEditorCubit>(repo);
        repo->holdAll = true;
        auto abandoned = request(*cubit);
        return StartedRequest{std::move(cubit), std::move(abandoned)};
    };
    // The inner lambdas take auto & and get their concrete cubit type from the helper's
    // std::function parameter, while abandonedOf deduces the result type of each job.
    const Case cases[] = {
        {"seller: load", [seller](const Seller &s, const Admin &) { return seller(s, [](auto &c) { return abandonedOf(c.load()); }); }},
        {"seller: upgrade",
         [seller](const Seller &s, const Admin &) {
             return seller(s, [](auto &c) { return abandonedOf(c.requestUpgrade(QStringLiteral("pro"), QStringLiteral("month"))); });
         }},
        {"seller: cancel renewal",
         [seller](const Seller &s, const Admin &) { return seller(s, [](auto &c) { return abandonedOf(c.cancelAutoRenew()); }); }},
        {"dashboard: refresh",
         [dashboard](const Seller &, const Admin &a) { return dashboard(a, [](auto &c) { return abandonedOf(c.refresh()); }); }},
        {"dashboard: next page",
         [dashboard](const Seller &, const Admin &a) { return dashboard(a, [](auto &c) { return abandonedOf(c.loadMore()); }); }},
        {"dashboard: search",
         [dashboard](const Seller &, const Admin &a) {
             return dashboard(a, [](auto &c) { return abandonedOf(c.setSearch(QStringLiteral("Store 1"))); });
         }},
        {"dashboard: confirm payment",
         [dashboard](const Seller &, const Admin &a) {
             return dashboard(a, [](auto &c) { return abandonedOf(c.confirmInvoice(QStringLiteral("inv0"))); });
         }},
        {"dashboard: announcement",
         [dashboard](const Seller &, const Admin &a) {
             return dashboard(a, [](auto &c) {
                 return abandonedOf(c.broadcast(QStringLiteral("all"), QStringLiteral("Hi"), QStringLiteral("Hello sellers")));
             });
         }},
        {"detail: load", [detail](const Seller &, const Admin &a) { return detail(a, [](auto &c) { return abandonedOf(c.load()); }); }},
        {"detail: extend",
         [detail](const Seller &, const Admin &a) {
             return detail(a, [](auto &c) { return abandonedOf(c.extend(30, std::nullopt)); });
         }},
        {"plans: load", [plans](const Seller &, const Admin &a) { return plans(a, [](auto &c) { return abandonedOf(c.load()); }); }},
        {"plans: save",
         [plans](const Seller &, const Admin &a) {
             // An empty plan is enough, since the case concerns what follows the answer and not
             // what is sent.
             return plans(a, [](auto &c) { return abandonedOf(c.savePlan(json::OrderedObject(), std::nullopt)); });
         }},
        {"plans: delete",
         [plans](const Seller &, const Admin &a) { return plans(a, [](auto &c) { return abandonedOf(c.deletePlan(QStringLiteral("p1"))); }); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh fakes for each row keep counters and the hold flag from leaking into the next one.
        auto sellerRepo = std::make_shared<FakeSubscriptionRepository>();
        auto adminRepo = std::make_shared<FakeAdminSubscriptionRepository>();
        StartedRequest started = c.start(sellerRepo, adminRepo);
        // Taken after the request has started, so it includes that request and, for the dashboard
        // rows, the earlier load. Any later increase is a follow-up call.
        const int asked = sellerRepo->asked() + adminRepo->asked();
        // Attached after the start, so states emitted while the request begins are not counted,
        // and before close(), so anything emitted from closing onwards is. The holder is closed
        // but not destroyed, which leaves the late answer a live object to reach.
        QSignalSpy spy(started.holder.get(), &StateHolder::stateChanged);
        started.holder->close();
        sellerRepo->holdAll = false;
        adminRepo->holdAll = false;
        // Every held call answers before the fakes go with this case.
        ASSERT_TRUE(zv::testing::waitUntil([&] {
            return sellerRepo->passed == sellerRepo->asked() && adminRepo->passed == adminRepo->asked();
        }));
        // Lets work queued by the released answers run first, since the checks below prove an
        // absence and would pass too early without it.
        QCoreApplication::processEvents();
        EXPECT_TRUE(started.abandoned());
        EXPECT_EQ(spy.count(), 0);
        EXPECT_EQ(sellerRepo->asked() + adminRepo->asked(), asked);
    }
}

} // namespace
} // namespace zv
