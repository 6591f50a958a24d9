/*
 * These tests drive the roles list, role detail, catalog and user permission cubits through slow,
 * failing and overtaken answers. In-memory repositories park each answer on a gate object, and a
 * test opens the gates in the order it wants to try; the detail cubit's own tests use the fake
 * service instead. The last two tests close or destroy a holder, or delete a page, while a request
 * is out. They then check that the late answer publishes nothing and that the waiting job still
 * ends.
 */
#include "../../roles_fixture.h"

#include "feature/permission/domain/repositories/roles_repository.h"
#include "feature/permission/presentation/bloc/permission_catalog_cubit.h"
#include "feature/permission/presentation/bloc/role_detail_cubit.h"
#include "feature/permission/presentation/bloc/roles_cubit.h"
#include "feature/permission/presentation/pages/role_detail_page.h"
#include "support/paged_list_races.h"
#include "support/toast_texts.h"

#include <QCoro/QCoroSignal>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <functional>
#include <stdexcept>

namespace zv {
namespace {

using testing::hexId;

// The number goes into the id, the name and the code. `RolesListRaces::rows` later reads it back
// from the code to tell which request brought a row.
Role stateRole(int n)
{
    return Role{hexId(n), QStringLiteral("Role %1").arg(n), QStringLiteral("r%1").arg(n), std::nullopt, RoleStatus::active, {}};
}

// Answers held back until the test lets them go, then refused when `refuse` is set.
struct HeldAnswers {
    // Read when a call starts. Clearing it later lets new calls through but does not free those
    // already waiting; only their gates do that.
    bool hold = false;
    // Read after the wait, so it can still be changed while a call is held.
    bool refuse = false;
    std::vector<std::shared_ptr<QObject>> gates;

    // The gate is taken by value so that the suspended coroutine keeps it alive.
    // `objectNameChanged` merely serves as a handy signal and fires only when the name really
    // changes. A gate opened before anyone waits on it would therefore be missed.
    QCoro::Task<> wait(std::shared_ptr<QObject> gate)
    {
        if (hold)
            co_await qCoro(gate.get(), &QObject::objectNameChanged);
        if (refuse)
            throw std::runtime_error("refused");
    }
    QCoro::Task<> next()
    {
        // The gate is stored before the wait begins, so `releaseAll` can find it as soon as the
        // call is suspended.
        gates.push_back(std::make_shared<QObject>());
        return wait(gates.back());
    }
    void releaseAll()
    {
        // Works on a copy: opening a gate resumes its waiter at once, and that code may call
        // `next` again and grow `gates` during the loop.
        const auto held = gates;
        for (const auto &gate : held)
            gate->setObjectName(QStringLiteral("go"));
    }
};

// Roles in memory; a list answer can be held back until the test lets it go.
class GatedRolesRepository final : public RolesRepository {
public:
    struct Call {
        RoleListQuery query;
        std::shared_ptr<QObject> gate;
    };
    QList<Call> calls;
    QList<int> rowsPerAnswer; // rows of each answer in turn; the last repeats
    QList<int> failingCalls;  // 0-based calls that fail
    bool hold = false;
    HeldAnswers others;       // every call but the list

    // Opening the same gate twice does nothing more, since its name is already "go". The index is
    // the order in which the list was asked, from 0.
    void release(int call) { calls[call].gate->setObjectName(QStringLiteral("go")); }

    QCoro::Task<RoleListPage> listRoles(RoleListQuery query) override
    {
        // The call's number is taken before it is recorded, and kept with the gate in the
        // coroutine. `calls` may grow while this one waits, so nothing refers back into it
        // afterwards.
        const int n = int(calls.size());
        auto gate = std::make_shared<QObject>();
        // Recorded before the wait, so a test can count and inspect a request whose answer is
        // still out.
        calls.append({query, gate});
        if (hold)
            co_await qCoro(gate.get(), &QObject::objectNameChanged);
        if (failingCalls.contains(n))
            throw std::runtime_error("no roles");
        RoleListPage page;
        // With {5, 2}, call 0 gets 5 rows and every later call 2. An empty list gives answers
        // without rows.
        const int rows = rowsPerAnswer.isEmpty() ? 0 : rowsPerAnswer.value(n, rowsPerAnswer.last());
        // Row 3 of call 1 becomes role 103. Numbers stay distinct between calls as long as an
        // answer has at most 100 rows.
        for (int i = 0; i < rows; ++i)
            page.data.append(stateRole(n * 100 + i));
        co_return page;
    }
    QCoro::Task<Role> getRole(QString) override
    {
        co_await others.next();
        co_return stateRole(1);
    }
    // This one does not pass through the gates: it answers at once, whatever `hold` and `refuse`
    // say.
    QCoro::Task<Role> createRole(RoleCreateInput) override { co_return Role{}; }
    QCoro::Task<Role> updateRole(QString, RoleUpdateInput) override
    {
        co_await others.next();
        co_return stateRole(2);
    }
    QCoro::Task<> deleteRole(QString) override { co_await others.next(); }
    QCoro::Task<QList<Permission>> getRolePermissions(QString) override
    {
        co_await others.next();
        co_return QList<Permission>{};
    }
    QCoro::Task<std::optional<QList<Permission>>> assignRolePermissions(QString, QStringList) override
    {
        co_await others.next();
        co_return QList<Permission>{};
    }
};

class RolesCubitTest : public ::testing::Test {
protected:
    // Declared before the cubit, whose initialiser already uses it.
    std::shared_ptr<GatedRolesRepository> repository = std::make_shared<GatedRolesRepository>();
    // A short wait: the test types both texts before the event loop runs at all.
    RolesCubit cubit{repository, 20};

    const RolesLoaded *loaded() const { return std::get_if<RolesLoaded>(&cubit.state()); }
};

TEST_F(RolesCubitTest, TypingWithinTheWaitSendsOneSearchAndTheShownTextNothing)
{
    // The load is call 0. Awaiting `search` does not wait out the typing delay, so the second text
    // replaces the first while it is still pending, and only "mana" goes out as call 1.
    testing::await(cubit.load());
    testing::await(cubit.search(QStringLiteral("man")));
    testing::await(cubit.search(QStringLiteral("mana")));
    ASSERT_TRUE(testing::waitUntil([&] { return repository->calls.size() == 2 && loaded(); }));
    // 60 ms is three times the cubit's wait, long enough for a stray second search to show itself.
    testing::spinFor(60);
    ASSERT_EQ(repository->calls.size(), 2);
    EXPECT_EQ(repository->calls[1].query.search, QStringLiteral("mana"));

    // Trimmed, this is the text already shown, so nothing is scheduled.
    testing::await(cubit.search(QStringLiteral("  mana ")));
    EXPECT_FALSE(cubit.searchPending());
    // The flag sends the search without the wait. A text of blanks is sent as no search at all,
    // not as an empty one.
    testing::await(cubit.search(QStringLiteral("   "), true));
    ASSERT_EQ(repository->calls.size(), 3);
    EXPECT_EQ(repository->calls[2].query.search, std::nullopt);
}

TEST_F(RolesCubitTest, PagesUntilAShortPageAndKeepsTheRowsSoFar)
{
    // Twenty rows make a full page, so there may be more. The empty second page is short and ends
    // the list, yet it still counts as page 2 and leaves the first twenty rows in place. After
    // that, `loadMore` sends nothing.
    repository->rowsPerAnswer = {20, 0};
    testing::await(cubit.load());
    ASSERT_TRUE(loaded() && loaded()->hasMore());
    testing::await(cubit.loadMore());
    ASSERT_TRUE(loaded());
    EXPECT_FALSE(loaded()->hasMore());
    EXPECT_EQ(loaded()->roles().size(), 20);
    EXPECT_EQ(loaded()->page(), 2);
    EXPECT_EQ(repository->calls[1].query.page, 2);
    testing::await(cubit.loadMore());
    EXPECT_EQ(repository->calls.size(), 2);
}

TEST_F(RolesCubitTest, AFailedLoadMoreShowsTheErrorAndRefreshThenDropsTheFilters)
{
    // The calls in order are 0 the filter, 1 a refresh, 2 the failing next page and 3 a refresh.
    // From a loaded list, a refresh keeps the status; from the error state it starts again at page
    // 1 without one.
    repository->rowsPerAnswer = {20};
    repository->failingCalls = {2};
    testing::await(cubit.filterByStatus(QStringLiteral("inactive")));
    testing::await(cubit.refresh());
    EXPECT_EQ(repository->calls[1].query.status, QStringLiteral("inactive"));
    testing::await(cubit.loadMore());
    ASSERT_TRUE(std::holds_alternative<RolesError>(cubit.state()));
    testing::await(cubit.refresh());
    EXPECT_EQ(repository->calls[3].query.status, std::nullopt);
    EXPECT_EQ(repository->calls[3].query.page, 1);
}

TEST_F(RolesCubitTest, AnOvertakenAnswerChangesNothing)
{
    // Call 0 would bring 5 rows and call 1 brings 2. The newer one is answered first and shown,
    // then the older one arrives and has to be dropped.
    repository->hold = true;
    repository->rowsPerAnswer = {5, 2};
    // Both jobs are kept and awaited only after their release. Awaiting one here would wait for an
    // answer that nobody lets go.
    auto first = cubit.load();
    auto second = cubit.filterByStatus(QStringLiteral("active"));
    repository->release(1);
    testing::await(std::move(second));
    ASSERT_TRUE(loaded());
    // A copy, so that the state after the late answer can be compared with what was shown before
    // it.
    const RolesLoaded shown = *loaded();
    repository->release(0);
    testing::await(std::move(first));
    EXPECT_EQ(*loaded(), shown);
    EXPECT_EQ(shown.roles().size(), 2);
}

TEST_F(RolesCubitTest, TheSameStatusAgainFetchesAgainAndAClosedHolderFetchesNothing)
{
    // Unlike a repeated search text, a repeated status is fetched again.
    testing::await(cubit.filterByStatus(QStringLiteral("active")));
    testing::await(cubit.filterByStatus(QStringLiteral("active")));
    EXPECT_EQ(repository->calls.size(), 2);
    // The search is still waiting when the holder closes. After 60 ms it has not been sent, and a
    // `load` on the closed holder adds no request either.
    testing::await(cubit.search(QStringLiteral("x")));
    cubit.close();
    testing::spinFor(60);
    testing::await(cubit.load());
    EXPECT_EQ(repository->calls.size(), 2);
}

// The roles list under the shared table of races: the filter is the status, a search is sent at
// once. A row's code names the request that brought it ("r" + request * 100 + row).
class RolesListRaces final : public testing::PagedListRaceSubject {
public:
    RolesListRaces()
    {
        repository->hold = true;
        // Every answer is a full page, so the list keeps having a next page to ask for.
        repository->rowsPerAnswer = {RolesCubit::pageSize};
    }
    // The job is dropped here and in the calls below. The answer is held, so awaiting it would
    // block until `answer` is called.
    void open() override { (void)cubit.load(); }
    void search(const QString &text) override { (void)cubit.search(text, true); }
    void filter() override { (void)cubit.filterByStatus(QStringLiteral("inactive")); }
    void loadMore() override { (void)cubit.loadMore(); }
    void refresh() override { (void)cubit.refresh(); }
    void answer(int index) override
    {
        repository->release(index);
        // Gives the event loop a moment, so that whatever follows from the answer has run before
        // the rows are read.
        testing::spinFor(5);
    }
    int requests() const override { return int(repository->calls.size()); }
    // Names a query as search and status, for example "-/inactive" for the filter without a
    // search.
    QString queryOf(int index) const override
    {
        const RoleListQuery &query = repository->calls.at(index).query;
        return query.search.value_or(QStringLiteral("-")) + u'/' + query.status.value_or(QStringLiteral("all"));
    }
    int pageOf(int index) const override { return repository->calls.at(index).query.page; }
    QStringList rows() const override
    {
        QStringList out;
        if (const auto *loaded = std::get_if<RolesLoaded>(&cubit.state())) {
            for (const Role &role : loaded->roles()) {
                // Code "r103" gives 103, and divided by 100 that is call 1. The row is then
                // written as that call's query and page, such as "-/all#2", so a row left over
                // from an older query is visible by its label.
                const int call = role.code.mid(1).toInt() / 100;
                out.append(queryOf(call) + u'#' + QString::number(pageOf(call)));
            }
        }
        return out;
    }
    int page() const override
    {
        const auto *loaded = std::get_if<RolesLoaded>(&cubit.state());
        return loaded ? loaded->page() : 0;
    }
    // Loaded is not enough: the list may show rows while another request is still running.
    bool settled() const override
    {
        const auto *loaded = std::get_if<RolesLoaded>(&cubit.state());
        return loaded && !loaded->list.isBusy();
    }
    int pageSize() const override { return RolesCubit::pageSize; }

    std::shared_ptr<GatedRolesRepository> repository = std::make_shared<GatedRolesRepository>();
    RolesCubit cubit{repository, 20};
};

TEST(RolesListRacesTest, OnlyTheNewestQuerysRowsRemainAndNoPageIsSkipped)
{
    // Passing a factory instead of one list lets the shared table start afresh whenever it needs
    // to.
    testing::expectOnlyTheNewestQueryRemains([] { return std::make_unique<RolesListRaces>(); });
}

class RoleDetailCubitTest : public testing::RolesServiceFixture {
protected:
    void SetUp() override
    {
        RolesServiceFixture::SetUp();
        service.on(QStringLiteral("GET"), QStringLiteral("roles/r1"), testing::FakeResponse::ok(testing::roleJson(QStringLiteral("r1"), QStringLiteral("Cashier"))));
        service.on(QStringLiteral("GET"), QStringLiteral("roles/r1/permissions"),
                   testing::FakeResponse::ok(QJsonArray{testing::permissionJson(hexId(1), QStringLiteral("sale"), QStringLiteral("view"))}));
        cubit = std::make_unique<RoleDetailCubit>(roles);
    }
    // Null while the state carries no role data, so tests assert it before use.
    const RoleDetailData *data() const { return roleDetailDataOf(cubit->state()); }
    std::unique_ptr<RoleDetailCubit> cubit;
};

TEST_F(RoleDetailCubitTest, LoadsTheRoleAndItsPermissionsTogether)
{
    // The role's answer waits; its permissions are asked before it arrives.
    auto slow = testing::FakeResponse::ok(testing::roleJson(QStringLiteral("r1"), QStringLiteral("Cashier")));
    // The 200 ms keep the role outstanding long enough for the loading state to be observed.
    slow.delayMs = 200;
    service.on(QStringLiteral("GET"), QStringLiteral("roles/r1"), slow);
    auto loading = cubit->load(QStringLiteral("r1"));
    ASSERT_TRUE(testing::waitUntil([&] { return service.countOf(QStringLiteral("GET"), QStringLiteral("roles/r1/permissions")) == 1; }));
    EXPECT_TRUE(std::holds_alternative<RoleDetailLoading>(cubit->state()));
    testing::await(std::move(loading));
    ASSERT_TRUE(data());
    EXPECT_EQ(data()->groups.size(), 1);

    // The role itself still answers. One failed half is enough to turn the whole load into an
    // error.
    service.on(QStringLiteral("GET"), QStringLiteral("roles/r1/permissions"), testing::FakeResponse::failure(500, QStringLiteral("down")));
    testing::await(cubit->load(QStringLiteral("r1")));
    EXPECT_TRUE(std::holds_alternative<RoleDetailError>(cubit->state()));
}

TEST_F(RoleDetailCubitTest, AnAcceptedUpdateIsDoneEvenWhenTheReReadFails)
{
    // The role's own GET still says "Cashier", so the new name below cannot come from a re-read.
    // The permission re-read fails, and the one permission from this first load is kept.
    testing::await(cubit->load(QStringLiteral("r1")));
    service.on(QStringLiteral("PATCH"), QStringLiteral("roles/r1"), testing::FakeResponse::ok(testing::roleJson(QStringLiteral("r1"), QStringLiteral("Head cashier"))));
    service.on(QStringLiteral("GET"), QStringLiteral("roles/r1/permissions"), testing::FakeResponse::failure(500, QStringLiteral("down")));
    testing::await(cubit->updateRole(QStringLiteral("r1"), RoleUpdateInput{.name = QStringLiteral("Head cashier")}));
    const auto *success = std::get_if<RoleDetailActionSuccess>(&cubit->state());
    ASSERT_TRUE(success);
    EXPECT_EQ(success->message, QStringLiteral("roles.detail.success.updated"));
    EXPECT_EQ(success->data.role.name, QStringLiteral("Head cashier"));
    EXPECT_EQ(success->data.permissions.size(), 1);

    // A refused update keeps the data shown before it: the name stays "Head cashier" and does not
    // become "Other".
    service.on(QStringLiteral("PATCH"), QStringLiteral("roles/r1"), testing::FakeResponse::failure(409, QStringLiteral("Taken")));
    testing::await(cubit->updateRole(QStringLiteral("r1"), RoleUpdateInput{.name = QStringLiteral("Other")}));
    const auto *failure = std::get_if<RoleDetailActionError>(&cubit->state());
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->data.role.name, QStringLiteral("Head cashier"));
}

TEST_F(RoleDetailCubitTest, APermissionSetSendsOnlyTrimmedBackendIds)
{
    testing::await(cubit->load(QStringLiteral("r1")));
    service.on(QStringLiteral("PUT"), QStringLiteral("roles/r1/permissions"), testing::FakeResponse::ok(QJsonArray{}));
    // The first id is trimmed and sent. "order.view" is no backend id and the last one has only 23
    // digits, so both are dropped without failing the call.
    testing::await(cubit->assignPermissions(QStringLiteral("r1"), {QStringLiteral(" %1 ").arg(hexId(2)), QStringLiteral("order.view"),
                                                                   hexId(3).left(23)}));
    const auto puts = service.requestsTo(QStringLiteral("PUT"), QStringLiteral("roles/r1/permissions"));
    ASSERT_EQ(puts.size(), 1);
    EXPECT_EQ(puts[0].body, QByteArray(R"({"permission_ids":["000000000000000000000002"]})"));
    const auto *success = std::get_if<RoleDetailActionSuccess>(&cubit->state());
    ASSERT_TRUE(success);
    // The permissions GET would still answer with one entry, so the empty groups show that the PUT
    // answer is what gets displayed.
    EXPECT_TRUE(success->data.groups.isEmpty());
}

class HeldCatalogRepository final : public PermissionCatalogRepository {
public:
    HeldAnswers answers;
    QCoro::Task<QList<PermissionGroup>> getPermissionCatalog() override
    {
        co_await answers.next();
        co_return QList<PermissionGroup>{};
    }
};

class HeldPermissionRepository final : public PermissionRepository {
public:
    HeldAnswers answers;
    QCoro::Task<RolePermissionCatalogEntity> getRolePermissionCatalog() override
    {
        co_await answers.next();
        co_return RolePermissionCatalogEntity{};
    }
};

// Owns the job and marks its end. `ended` has to outlive the coroutine. It is set only if the job
// finishes without throwing, so waiting for it also shows that a refusal does not escape from the
// holder.
QCoro::Task<> noteEnd(Job<> job, bool &ended)
{
    co_await job;
    ended = true;
}

using PermissionHoldersTest = testing::RolesServiceFixture;

// Each holder's request is in flight when the holder closes or goes; its answer, a value or a
// refusal, then publishes nothing and the holder's work ends where it waited.
TEST_F(PermissionHoldersTest, AnAnswerAfterTheHolderClosesOrGoesPublishesNothing)
{
    grant({}); // a session, so that the user's permission holder asks
    struct Held {
        std::shared_ptr<GatedRolesRepository> roles = std::make_shared<GatedRolesRepository>();
        std::shared_ptr<HeldCatalogRepository> catalog = std::make_shared<HeldCatalogRepository>();
        std::shared_ptr<HeldPermissionRepository> permissions = std::make_shared<HeldPermissionRepository>();
        // Called after a case's own preparation, so the loads needed first are answered at once.
        // The list has no `refuse` flag and fails by call number instead; the three numbers
        // include the first page and the next one.
        void hold(bool refused)
        {
            roles->hold = roles->others.hold = catalog->answers.hold = permissions->answers.hold = true;
            roles->others.refuse = catalog->answers.refuse = permissions->answers.refuse = refused;
            if (refused)
                roles->failingCalls = {0, 1, 2};
        }
        // The flags are cleared before any gate opens, because a waiter resumes at once and may
        // ask again straight away. `refuse` stays as it was set.
        void release()
        {
            // What the work asks after this answer (an update's re-read) answers at once.
            roles->hold = roles->others.hold = catalog->answers.hold = permissions->answers.hold = false;
            for (int i = 0; i < roles->calls.size(); ++i)
                roles->release(i);
            roles->others.releaseAll();
            catalog->answers.releaseAll();
            permissions->answers.releaseAll();
        }
    };
    using Start = std::function<Job<>(Held &, bool refused, std::unique_ptr<StateHolder> &)>;
    // Loads the role before anything is held, so that the update and delete cases start from shown
    // data.
    const auto detail = [](Held &h, std::unique_ptr<RoleDetailCubit> &cubit) {
        cubit = std::make_unique<RoleDetailCubit>(h.roles);
        testing::await(cubit->load(QStringLiteral("r1")));
    };
    const struct {
        const char *name;
        Start start;
    } cases[] = {
        {"roles list",
         [](Held &h, bool refused, std::unique_ptr<StateHolder> &out) {
             auto cubit = std::make_unique<RolesCubit>(h.roles, 20);
             h.hold(refused);
             Job<> job = cubit->load();
             // Moving the pointer leaves the cubit where it is, so the running job is not
             // disturbed. The caller gets it as a plain `StateHolder` and can close or destroy
             // every kind alike.
             out = std::move(cubit);
             return job;
         }},
        {"roles next page",
         [](Held &h, bool refused, std::unique_ptr<StateHolder> &out) {
             auto cubit = std::make_unique<RolesCubit>(h.roles, 20);
             // A full first page, loaded before the hold; without it `loadMore` would have nothing
             // to ask for.
             h.roles->rowsPerAnswer = {RolesCubit::pageSize};
             testing::await(cubit->load());
             h.hold(refused);
             Job<> job = cubit->loadMore();
             out = std::move(cubit);
             return job;
         }},
        {"role",
         [](Held &h, bool refused, std::unique_ptr<StateHolder> &out) {
             auto cubit = std::make_unique<RoleDetailCubit>(h.roles);
             h.hold(refused);
             Job<> job = cubit->load(QStringLiteral("r1"));
             out = std::move(cubit);
             return job;
         }},
        {"role update",
         [&detail](Held &h, bool refused, std::unique_ptr<StateHolder> &out) {
             std::unique_ptr<RoleDetailCubit> cubit;
             detail(h, cubit);
             h.hold(refused);
             Job<> job = cubit->updateRole(QStringLiteral("r1"), RoleUpdateInput{.name = QStringLiteral("Head")});
             out = std::move(cubit);
             return job;
         }},
        {"role delete",
         [&detail](Held &h, bool refused, std::unique_ptr<StateHolder> &out) {
             std::unique_ptr<RoleDetailCubit> cubit;
             detail(h, cubit);
             h.hold(refused);
             Job<> job = cubit->deleteRole(QStringLiteral("r1"));
             out = std::move(cubit);
             return job;
         }},
        {"permission catalog",
         [](Held &h, bool refused, std::unique_ptr<StateHolder> &out) {
             auto cubit = std::make_unique<PermissionCatalogCubit>(h.catalog);
             h.hold(refused);
             Job<> job = cubit->load();
             out = std::move(cubit);
             return job;
         }},
        {"user's permissions",
         [this](Held &h, bool refused, std::unique_ptr<StateHolder> &out) {
             auto cubit = std::make_unique<PermissionCubit>(h.permissions, auth);
             h.hold(refused);
             Job<> job = cubit->load();
             out = std::move(cubit);
             return job;
         }},
    };
    for (const auto &c : cases) {
        // Seven cases, each closed or destroyed and each answered or refused, make 28 runs.
        for (const bool destroy : {false, true}) {
            for (const bool refused : {false, true}) {
                SCOPED_TRACE(::testing::Message() << c.name << (destroy ? " destroyed" : " closed") << (refused ? " refused" : ""));
                // Declared before the holder, so the repositories outlive it.
                Held held;
                std::unique_ptr<StateHolder> holder;
                bool ended = false;
                auto watching = noteEnd(c.start(held, refused, holder), ended);
                // The job runs as far as its first wait as soon as it is started. If it had
                // already ended, nothing would be in flight and the case would prove nothing.
                ASSERT_FALSE(ended) << "the request is held";
                // Created after the start, so the change to a loading state is not counted, only
                // what follows the close. Its count can still be read once the holder is gone.
                QSignalSpy changes(holder.get(), &StateHolder::stateChanged);
                if (destroy)
                    holder.reset();
                else
                    holder->close();
                held.release();
                ASSERT_TRUE(testing::waitUntil([&] { return ended; }));
                EXPECT_EQ(changes.count(), 0);
            }
        }
    }
}

// The page goes while its role's action is out: the answer shows no toast over its window.
TEST_F(PermissionHoldersTest, AnActionAnsweredAfterTheDetailPageWentShowsNothing)
{
    PermissionCubit *permissions = manager();
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "refused" : "done");
        auto repository = std::make_shared<GatedRolesRepository>();
        auto catalogRepository = std::make_shared<HeldCatalogRepository>();
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *page = new RoleDetailPage(QStringLiteral("r1"), permissions, repository, catalogRepository, &window);
        layout->addWidget(page);
        window.show();
        testing::ToastRecorder toasts(&window);
        // Nothing is held yet, so the page already has its role. Holding starts only now, which
        // leaves the delete as the one call in flight.
        ASSERT_TRUE(roleDetailDataOf(page->cubit()->state()));
        repository->others.hold = true;
        repository->others.refuse = refused;
        bool ended = false;
        auto watching = noteEnd(page->cubit()->deleteRole(QStringLiteral("r1")), ended);
        // Deleted by hand while its action waits, ahead of the window that is its parent. The
        // window stays, so a toast would still have somewhere to appear.
        delete page;
        repository->others.releaseAll();
        ASSERT_TRUE(testing::waitUntil([&] { return ended; }));
        testing::spinFor(20); // a toast would be posted
        EXPECT_TRUE(toasts.texts().isEmpty()) << toasts.texts().join(u'|').toStdString();
    }
}

} // namespace
} // namespace zv
