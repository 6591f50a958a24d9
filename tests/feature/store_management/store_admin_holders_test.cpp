/*
 * Checks that an answer arriving after its requester has gone is dropped, first for state holders
 * alone and then for whole pages and a sheet. Both tests follow one path: hold the fake
 * repository's answers, start the requests, note the calls and answers so far, remove the
 * requester, release the answers and compare. Each case pairs a label with a function that builds
 * the requester, so the checks are written once. The answer count must rise on release, otherwise
 * a case could pass merely because nothing arrived.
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
#include "store_admin_fake_repository.h"
#include "support/toast_texts.h"
#include "support/wait.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTabBar>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace zv {
namespace {

using namespace store_admin;
using testing::FakeStoreManagementRepository;

// Makes a holder over the repository, then starts the request under test; the repository is
// already holding its answers when the request starts.
using StartRequest = std::function<std::unique_ptr<StateHolder>(std::shared_ptr<FakeStoreManagementRepository>)>;

// The caller names Holder and the compiler deduces Request from the lambda. This fits holders that
// can be built from the repository pointer alone.
template <class Holder, class Request> StartRequest holding(Request request)
{
    // The request is captured by value because the returned function is stored in a table and runs
    // long after this call has ended.
    return [request](std::shared_ptr<FakeStoreManagementRepository> repo) {
        auto holder = std::make_unique<Holder>(repo);
        request(*holder, *repo);
        // The caller destroys the holder through the base pointer, which works because a QObject's
        // destructor is virtual.
        return std::unique_ptr<StateHolder>(std::move(holder));
    };
}

// A holder of the role page, reading store s1's roles.
template <class Holder, class Request> StartRequest overStoreRoles(Request request)
{
    // Differs from holding() only in what the holder is built on: a role source bound to one
    // store, so the requests themselves name just the role.
    return [request](std::shared_ptr<FakeStoreManagementRepository> repo) {
        auto holder = std::make_unique<Holder>(std::make_shared<StoreRoleSource>(repo, QStringLiteral("s1")));
        request(*holder, *repo);
        return std::unique_ptr<StateHolder>(std::move(holder));
    };
}

// A role detail holder with its role already shown, so that its actions run.
template <class Request> StartRequest roleShown(Request request)
{
    // Holding is lifted only for the load of r1 and set again before the action, so the answer
    // left waiting is the action's own. That load may already count in the repository's calls and
    // answers, which is why the test takes its baselines after the start function returns instead
    // of expecting zero.
    return overStoreRoles<RoleDetailCubit>([request](RoleDetailCubit &c, FakeStoreManagementRepository &repo) {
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
    // The (void) casts drop what each request returns, so nothing here waits for one to finish. A
    // new holder request belongs in this table; it then gets both the closed and the destroyed
    // run.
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
    // Each row runs twice with a repository of its own, so calls from one run cannot show up in
    // the next: 18 rows give 36 runs.
    for (const auto &[name, start] : requests)
        for (const bool destroy : {false, true}) {
            SCOPED_TRACE(std::string(name) + (destroy ? " destroyed" : " closed"));
            auto repo = std::make_shared<FakeStoreManagementRepository>();
            // Must be set before start(), or the answer could arrive while the holder is still
            // open.
            repo->held = true;
            std::unique_ptr<StateHolder> holder = start(repo);
            const QStringList asked = repo->calls;
            const int answered = repo->answers;
            // A request that never reached the repository would make the checks below meaningless,
            // so the test stops here.
            ASSERT_FALSE(asked.isEmpty());
            // Attached after the start, so states emitted while the request was being made are not
            // counted. The spy is an object of its own and its count stays readable after the
            // holder is destroyed.
            QSignalSpy emitted(holder.get(), &StateHolder::stateChanged);
            if (destroy)
                holder.reset();
            else
                holder->close();
            repo->release();
            EXPECT_GT(repo->answers, answered);
            // Gives queued work a chance to run, so a late emission or follow-up call would show
            // before the checks.
            testing::spinFor(5);
            EXPECT_EQ(emitted.count(), 0);
            // The whole list is compared, so an extra reload or page request fails the test
            // whatever its arguments are.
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
    // Each opener returns its widget and adds the holders to watch to the list, because the pages
    // expose different numbers of them.
    const std::pair<const char *, Open> pages[] = {
        {"store list", [](auto repo, QWidget *host, QList<StateHolder *> &holders) {
             auto *page = new StoreManagementPage(repo, {}, host);
             holders << page->cubit();
             return page;
         }},
        {"store hub", [store](auto repo, QWidget *host, QList<StateHolder *> &holders) {
             auto *hub = new StoreAdminHubPage(store, repo, host);
             // Goes to tabs 1 and 2 before returning to 0, so each has been current, and any
             // request tied to showing a tab has started, before the holders are collected.
             for (int tab : {1, 2, 0})
                 hub->tabBar()->setCurrentIndex(tab);
             holders << hub->usersCubit() << hub->staffCubit() << hub->rolesCubit() << hub->metaCubit();
             return hub;
         }},
        {"role detail", [store](auto repo, QWidget *host, QList<StateHolder *> &holders) {
             RoleDetailPage *page = storeRoleDetailPage(store, QStringLiteral("r1"), false, repo);
             // The factory takes no parent, so the page is adopted here. QWidget::setParent leaves
             // a widget hidden, which the show() in the loop makes good.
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
    // Shown before the pages are opened, because a child widget is not visible until its parent
    // is.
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
        // Requests that start on show or from the event loop must be out before the baselines are
        // taken.
        testing::spinFor(5);
        const QStringList asked = repo->calls;
        const int answered = repo->answers;
        ASSERT_FALSE(asked.isEmpty());
        // A QSignalSpy is a QObject and cannot be copied into a list, hence the shared pointers.
        QList<std::shared_ptr<QSignalSpy>> emitted;
        // The raw holder pointers are used only here, while the page still lives. After the delete
        // only the spies' own counts are read.
        for (StateHolder *holder : holders) {
            ASSERT_NE(holder, nullptr);
            emitted << std::make_shared<QSignalSpy>(holder, &StateHolder::stateChanged);
        }
        // Deleted directly and not through deleteLater(), so the page is certainly gone when the
        // answers are released. If it had already gone, the QPointer is null and the delete does
        // nothing.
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

} // namespace
} // namespace zv
