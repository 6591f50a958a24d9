/*
 * Checks answers that come too late: after their holder or page has gone, or after a newer query
 * has taken their place. The first two tests make the fake repository hold its answers, start
 * requests, close or delete the asker, and then release the answers; no state change and no
 * further call may follow. The last test uses a repository that suspends each store page request
 * until it is resumed by index, so that a shared table of races can answer in an order of its
 * choice.
 */
#include "feature/permission/presentation/bloc/permission_catalog_cubit.h"
#include "feature/permission/presentation/bloc/role_detail_cubit.h"
#include "feature/permission/presentation/widgets/assign_permissions_sheet.h"
#include "feature/store_management/data/repositories/store_role_source.h"
#include "feature/store_management/presentation/cubit/store_management_cubit.h"
#include "feature/store_management/presentation/cubit/store_roles_cubit.h"
#include "feature/store_management/presentation/cubit/store_staff_list_cubit.h"
#include "feature/store_management/presentation/cubit/store_users_cubit.h"
#include "feature/store_management/presentation/pages/store_admin_hub_page.h"
#include "feature/store_management/presentation/pages/store_admin_role_detail_page.h"
#include "feature/store_management/presentation/pages/store_management_page.h"
#include "../../store_admin_fake_repository.h"
#include "support/paged_list_races.h"
#include "support/toast_texts.h"
#include "support/wait.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTabBar>
#include <QWidget>

#include <gtest/gtest.h>

#include <coroutine>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zv {
namespace {

using namespace store_admin;
using testing::FakeStoreManagementRepository;

// Makes a holder over the repository, then starts the request under test; the repository is
// already holding its answers when the request starts.
using StartRequest = std::function<std::unique_ptr<StateHolder>(std::shared_ptr<FakeStoreManagementRepository>)>;

// Gives back a recipe, not a holder, so the closed run and the destroyed run each start from a new
// holder and repository. The holder is returned as its base type, which is enough to watch, close
// or destroy it.
template <class Holder, class Request> StartRequest holding(Request request)
{
    return [request](std::shared_ptr<FakeStoreManagementRepository> repo) {
        auto holder = std::make_unique<Holder>(repo);
        // The repository is passed along because a request may need to switch the holding off and
        // on again, as roleShown does.
        request(*holder, *repo);
        return std::unique_ptr<StateHolder>(std::move(holder));
    };
}

// A holder of the role page, reading store s1's roles.
template <class Holder, class Request> StartRequest overStoreRoles(Request request)
{
    return [request](std::shared_ptr<FakeStoreManagementRepository> repo) {
        // These holders read through a role source, but it sits on the same fake, so calls and
        // answers are still counted in one place.
        auto holder = std::make_unique<Holder>(std::make_shared<StoreRoleSource>(repo, QStringLiteral("s1")));
        request(*holder, *repo);
        return std::unique_ptr<StateHolder>(std::move(holder));
    };
}

// A role detail holder with its role already shown, so that its actions run.
template <class Request> StartRequest roleShown(Request request)
{
    return overStoreRoles<RoleDetailCubit>([request](RoleDetailCubit &c, FakeStoreManagementRepository &repo) {
        // The first load has to be answered at once, as the role must be shown before an action
        // runs. Holding is switched on again just before the action, whose answer is the one under
        // test.
        repo.held = false;
        (void)c.load(QStringLiteral("r1"));
        repo.held = true;
        request(c);
    });
}

// Each holder request, answered only after its holder was closed or destroyed: the answer
// emits nothing and asks for nothing more (no reload after an action, no next page).
TEST(StoreAdminHolderTest, AnAnswerAfterTheHolderClosedOrWentIsDropped)
{
    using Repo = FakeStoreManagementRepository;
    // The returned tasks are dropped, not awaited: awaiting one here would wait for an answer that
    // the repository is holding back. The label goes into the trace, so a failure names its
    // request.
    const std::pair<const char *, StartRequest> requests[] = {
        {"store list", holding<StoreManagementCubit>([](StoreManagementCubit &c, Repo &) { (void)c.load(true); })},
        {"store search", holding<StoreManagementCubit>([](StoreManagementCubit &c, Repo &) { (void)c.search(QStringLiteral("kh")); })},
        {"store status", holding<StoreManagementCubit>([](StoreManagementCubit &c, Repo &) {
             (void)c.updateStatus(QStringLiteral("s1"), StoreStatus::suspended);
         })},
        {"assignments", holding<StoreUsersCubit>([](StoreUsersCubit &c, Repo &) { (void)c.load(QStringLiteral("s1")); })},
        {"assign", holding<StoreUsersCubit>([](StoreUsersCubit &c, Repo &) {
             (void)c.assignUser(QStringLiteral("s1"), QStringLiteral("u1"), QStringLiteral("staff"), std::nullopt);
         })},
        {"unassign", holding<StoreUsersCubit>([](StoreUsersCubit &c, Repo &) { (void)c.removeUser(QStringLiteral("a1")); })},
        {"account search", holding<StoreUsersCubit>([](StoreUsersCubit &c, Repo &) { (void)c.searchUsers(QStringLiteral("da")); })},
        {"staff", holding<StoreStaffListCubit>([](StoreStaffListCubit &c, Repo &) { (void)c.load(QStringLiteral("s1")); })},
        {"staff role", holding<StoreStaffListCubit>([](StoreStaffListCubit &c, Repo &) {
             (void)c.changeRole(QStringLiteral("s1"), QStringLiteral("st1"), QStringLiteral("r1"));
         })},
        {"new staff", holding<StoreStaffListCubit>([](StoreStaffListCubit &c, Repo &) {
             (void)c.createStaffUser(QStringLiteral("s1"), StaffAccountInput{});
         })},
        {"roles", holding<StoreRolesCubit>([](StoreRolesCubit &c, Repo &) { (void)c.load(QStringLiteral("s1")); })},
        {"new role", holding<StoreRolesCubit>([](StoreRolesCubit &c, Repo &) {
             (void)c.createRole(QStringLiteral("s1"), QStringLiteral("Cashier"));
         })},
        {"access meta", holding<StoreAdminMetaCubit>([](StoreAdminMetaCubit &c, Repo &) { (void)c.load(QStringLiteral("s1")); })},
        {"role", overStoreRoles<RoleDetailCubit>([](RoleDetailCubit &c, Repo &) { (void)c.load(QStringLiteral("r1")); })},
        {"role update", roleShown([](RoleDetailCubit &c) {
             (void)c.updateRole(QStringLiteral("r1"), RoleUpdateInput{QStringLiteral("Lead"), std::nullopt, std::nullopt,
                                                                      QStringLiteral("active")});
         })},
        {"role delete", roleShown([](RoleDetailCubit &c) { (void)c.deleteRole(QStringLiteral("r1")); })},
        {"role permissions", roleShown([](RoleDetailCubit &c) {
             (void)c.assignPermissions(QStringLiteral("r1"), {QStringLiteral("p1")});
         })},
        {"catalog", overStoreRoles<PermissionCatalogCubit>([](PermissionCatalogCubit &c, Repo &) { (void)c.load(); })},
    };
    for (const auto &[name, start] : requests)
        for (const bool destroy : {false, true}) {
            SCOPED_TRACE(std::string(name) + (destroy ? " destroyed" : " closed"));
            auto repo = std::make_shared<FakeStoreManagementRepository>();
            // Has to come before start(), or the request could be answered while the holder is
            // still open.
            repo->held = true;
            std::unique_ptr<StateHolder> holder = start(repo);
            // Taken after the start, so the calls and answers of the role entries include their
            // first load. What is compared later is just the part after this point.
            const QStringList asked = repo->calls;
            const int answered = repo->answers;
            // An entry that asked for nothing would pass the checks below without testing
            // anything.
            ASSERT_FALSE(asked.isEmpty());
            // Created after the start, so loading states already sent are not counted. It also
            // catches a change emitted during the closing itself, and its count can still be read
            // after the holder is gone.
            QSignalSpy emitted(holder.get(), &StateHolder::stateChanged);
            if (destroy)
                holder.reset();
            else
                holder->close();
            repo->release();
            // Shows that the held answer was really given; without it, silence would prove
            // nothing.
            EXPECT_GT(repo->answers, answered);
            // Gives queued work a short run of the event loop, so that a late signal or call would
            // show before the counts are read.
            testing::spinFor(5);
            EXPECT_EQ(emitted.count(), 0);
            EXPECT_EQ(repo->calls, asked);
        }
}

// A page or sheet goes while its requests are in flight (the hub with all three tabs shown):
// the answers that come after it touch nothing, emit nothing, toast nothing, ask nothing more.
TEST(StoreAdminPageTest, ClosingAPageWhileItsRequestsAreInFlightDropsTheirAnswers)
{
    AdminStore store;
    store.id = QStringLiteral("s1");
    store.name = QStringLiteral("Sokha");
    using Open = std::function<QWidget *(std::shared_ptr<FakeStoreManagementRepository>, QWidget *, QList<StateHolder *> &)>;
    // An opener puts its page under the host and hands over the page's holders, so that they can
    // be watched before the page goes.
    const std::pair<const char *, Open> pages[] = {
        {"store list", [](auto repo, QWidget *host, QList<StateHolder *> &holders) {
             auto *page = new StoreManagementPage(repo, {}, host);
             holders << page->cubit();
             return page;
         }},
        {"store hub", [store](auto repo, QWidget *host, QList<StateHolder *> &holders) {
             auto *hub = new StoreAdminHubPage(store, repo, host);
             // Tab 0 comes last, so the hub ends on its first tab with the other two already
             // visited.
             for (int tab : {1, 2, 0})
                 hub->tabBar()->setCurrentIndex(tab);
             holders << hub->usersCubit() << hub->staffCubit() << hub->rolesCubit() << hub->metaCubit();
             return hub;
         }},
        {"role detail", [store](auto repo, QWidget *host, QList<StateHolder *> &holders) {
             RoleDetailPage *page = storeRoleDetailPage(store, QStringLiteral("r1"), false, repo);
             // The factory is given no parent, so the page is put under the host here, like the
             // others.
             page->setParent(host);
             holders << page->cubit();
             return page;
         }},
        {"permission sheet", [](auto repo, QWidget *host, QList<StateHolder *> &holders) {
             auto *sheet = new AssignPermissionsSheet(host, std::make_shared<StoreRoleSource>(repo, QStringLiteral("s1")),
                                                      {QStringLiteral("p1")}, false);
             holders << sheet->cubit();
             return sheet;
         }},
    };
    // The host outlives the pages, so a toast raised after a page has gone would still have a
    // place to appear and be recorded.
    QWidget host;
    host.resize(1366, 768);
    host.show();
    testing::ToastRecorder toasts(&host);
    for (const auto &[name, open] : pages) {
        SCOPED_TRACE(name);
        auto repo = std::make_shared<FakeStoreManagementRepository>();
        repo->held = true;
        QList<StateHolder *> holders;
        QPointer<QWidget> page = open(repo, &host, holders);
        page->show();
        // Lets the page handle its show events and send its requests before they are noted down.
        testing::spinFor(5);
        const QStringList asked = repo->calls;
        const int answered = repo->answers;
        ASSERT_FALSE(asked.isEmpty());
        QList<std::shared_ptr<QSignalSpy>> emitted;
        // Each holder must exist by now, as the spy connects to it. The spies are kept through
        // shared pointers because a QSignalSpy cannot be copied into the list.
        for (StateHolder *holder : holders) {
            ASSERT_NE(holder, nullptr);
            emitted << std::make_shared<QSignalSpy>(holder, &StateHolder::stateChanged);
        }
        // Deleted on the spot and not with deleteLater, so the page and what it owns are gone
        // before the answers are released. The QPointer turns null by itself.
        delete page.data();
        repo->release();
        EXPECT_GT(repo->answers, answered);
        testing::spinFor(20);
        for (const auto &spy : emitted)
            EXPECT_EQ(spy->count(), 0);
        EXPECT_EQ(repo->calls, asked);
        EXPECT_TRUE(toasts.texts().isEmpty()) << toasts.texts().join(u'|').toStdString();
    }
}

// Every store page waits until the test resumes it, and answers a full page whose ids name the
// query and page they answer.
class HeldStorePages final : public FakeStoreManagementRepository {
public:
    // await_ready is false, so a request stops here each time, and its handle goes to the
    // repository's list. It continues when the test resumes that handle, inside the resume() call.
    struct Gate {
        HeldStorePages &repo;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) { repo.waiting.push_back(h); }
        void await_resume() const noexcept {}
    };
    QCoro::Task<AdminStorePage> getStores(int page, std::optional<QString> search, std::optional<StoreStatus> status) override
    {
        // A missing part is written as a dash: a search for "kh" without a status gives "kh|-".
        const QString key = search.value_or(QStringLiteral("-")) + u'|' + (status ? storeStatusWire(*status) : QStringLiteral("-"));
        // Noted before the request suspends, so asked and waiting grow together and one index
        // names the same request in both.
        asked.append({key, page});
        co_await Gate{*this};
        AdminStorePage out;
        out.total = 100;
        // The page is filled whatever its number, even past the total of 100, so the answer never
        // looks like a short last page.
        for (int i = 0; i < StoreManagementRepository::storesPageSize; ++i) {
            AdminStore store;
            // The first row of page 2 for "kh|-" is "kh|-#2#0": query, page, row.
            store.id = key + u'#' + QString::number(page) + u'#' + QString::number(i);
            out.stores.append(store);
        }
        co_return out;
    }
    QList<std::pair<QString, int>> asked;
    // Handles stay here after use to keep the indexes steady. An index may be resumed once; a
    // second time would touch a finished coroutine.
    std::vector<std::coroutine_handle<>> waiting;
};

// The administrators' store list under the shared table of races: a search is the search field,
// the filter a status, the refresh the page's pull.
class StoreListRaces final : public testing::PagedListRaceSubject {
public:
    void open() override { (void)cubit.load(); }
    void search(const QString &text) override { (void)cubit.search(text); }
    void filter() override { (void)cubit.filterByStatus(QStringLiteral("suspended")); }
    // The same call as open(): what it asks for depends on the pages the cubit already has.
    void loadMore() override { (void)cubit.load(); }
    void refresh() override { (void)cubit.load(true); }
    void answer(int index) override
    {
        // The index counts requests in the order they were made, not pages. If the cubit has asked
        // less often than a race expects, this fails with a message before at() can throw.
        ASSERT_GT(repo->waiting.size(), std::size_t(index));
        repo->waiting.at(std::size_t(index)).resume();
    }
    int requests() const override { return int(repo->asked.size()); }
    QString queryOf(int index) const override { return repo->asked.at(index).first; }
    int pageOf(int index) const override { return repo->asked.at(index).second; }
    QStringList rows() const override
    {
        QStringList out;
        // Cuts off the row number, so "kh|-#2#7" becomes "kh|-#2". Rows of one answer then read
        // alike, and a mixed or skipped page can be seen in the list.
        for (const AdminStore &store : cubit.state().stores())
            out.append(store.id.section(u'#', 0, 1));
        return out;
    }
    int page() const override { return cubit.state().list.page; }
    // The status alone is not enough: it can be loaded while the list is still busy with another
    // request.
    bool settled() const override { return cubit.state().status == StoreManagementStatus::loaded && !cubit.state().list.isBusy(); }
    int pageSize() const override { return StoreManagementRepository::storesPageSize; }

    // Must be declared before the cubit, which is built from it; members are initialised in the
    // order of their declaration.
    std::shared_ptr<HeldStorePages> repo = std::make_shared<HeldStorePages>();
    StoreManagementCubit cubit{repo};
};

TEST(StoreListRacesTest, OnlyTheNewestQuerysRowsRemainAndNoPageIsSkipped)
{
    // A factory is passed, so a race can begin with a subject of its own, whose request lists are
    // empty and count from index 0.
    testing::expectOnlyTheNewestQueryRemains([] { return std::make_unique<StoreListRaces>(); });
}

} // namespace
} // namespace zv
