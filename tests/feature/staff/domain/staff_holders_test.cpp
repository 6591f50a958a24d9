/*
 * Drives the staff state holders for the list, the creation and the detail view over in-memory
 * fakes, and checks the states they publish and the calls they make. The fake repository is what a
 * test steers: its call log holds requests as text, a name in its failing set makes that call
 * fail, and a name in its hold set parks the answer until release(). A test sets these up, starts
 * a holder's job, awaits or releases it, then compares state and log. A name has to be held or
 * failing before the job meant to meet it starts. The last test closes holders while their answers
 * are still out.
 */
#include "../staff_fake_repository.h"

#include "feature/staff/domain/staff_role_gathering.h"
#include "feature/staff/presentation/cubit/create_store_user_cubit.h"
#include "feature/staff/presentation/cubit/store_user_detail_cubit.h"
#include "feature/staff/presentation/cubit/store_users_cubit.h"
#include "support/paged_list_races.h"
#include "support/wait.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace zv {
namespace {

using staff::StoreUsersCubit;
using staff::StoreUsersError;
using staff::StoreUsersLoaded;
using testing::FakeStaffRepository;
using testing::FakeStaffRoles;

// Gives a test its own fake and its own list holder, so call counts start from nothing.
class StaffListHolderTest : public ::testing::Test {
protected:
    // Declared before the holder because members are built in this order and the holder is built
    // from it.
    std::shared_ptr<FakeStaffRepository> repository = std::make_shared<FakeStaffRepository>();
    // Short, so the test can wait it out; the texts are all typed before the loop runs.
    StoreUsersCubit cubit{repository, 40};

    // Null in any state but the loaded one, so tests assert it before reading through it. It
    // points into the holder's current state: fetch it again after a step that may publish a new
    // one.
    const StoreUsersLoaded *loaded() const { return std::get_if<StoreUsersLoaded>(&cubit.state()); }
    // Keeps the list requests from the log and cuts the five characters of "list:". What is left
    // reads page, search text, status, so "list:1|abc|" becomes "1|abc|".
    QStringList lists() const
    {
        QStringList out;
        for (const QString &c : repository->calls)
            if (c.startsWith(QLatin1String("list:")))
                out.append(c.mid(5));
        return out;
    }
};

TEST_F(StaffListHolderTest, TypingSendsOneSearchAfterTheWaitAndSubmittingSendsAtOnce)
{
    testing::await(cubit.load());
    // Page 1 with neither search text nor status.
    ASSERT_EQ(lists(), QStringList{QStringLiteral("1||")});
    // These three jobs end without a list request. The text waits for the timer and a later text
    // takes the place of an earlier one, so of "a", "ab" and "abc" just the last is sent.
    testing::await(cubit.search(QStringLiteral("a")));
    testing::await(cubit.search(QStringLiteral("ab")));
    testing::await(cubit.search(QStringLiteral("abc")));
    EXPECT_EQ(lists().size(), 1);
    // A request is logged when it is asked, before its answer is in, so the wait is for the loaded
    // state as well as for the second entry.
    ASSERT_TRUE(testing::waitUntil([&] { return lists().size() == 2 && loaded(); }));
    // Twice the search wait of 40, which gives a timer left over from "a" or "ab" time to show
    // itself before the exact log is compared.
    testing::spinFor(80);
    EXPECT_EQ(lists(), (QStringList{QStringLiteral("1||"), QStringLiteral("1|abc|")}));

    // Submitting cancels what is pending and sends now.
    testing::await(cubit.search(QStringLiteral("abcd")));
    // The true submits the text. "abcd" is still waiting at this point and must not turn up in the
    // log, now or later.
    testing::await(cubit.search(QStringLiteral("x"), true));
    EXPECT_FALSE(cubit.searchPending());
    EXPECT_EQ(lists().last(), QStringLiteral("1|x|"));
    // The loaded text again, or blanks on a list without search, send nothing.
    testing::await(cubit.search(QStringLiteral(" x "), true));
    // Clearing a list that does have a search is a change and is sent as "1||". It is the fourth
    // request, after "1||", "1|abc|" and "1|x|"; the blanks that follow come to the same empty
    // text and add none.
    testing::await(cubit.search(QString(), true));
    testing::await(cubit.search(QStringLiteral("   "), true));
    EXPECT_EQ(lists().size(), 4);
    // Waits past the timer once more: a count that stays at 4 shows that "abcd" was cancelled and
    // not merely late.
    testing::spinFor(80);
    EXPECT_EQ(lists().size(), 4);
}

TEST_F(StaffListHolderTest, PagingFiltersAndFailures)
{
    // Sizes of the next two answers: 20 accounts leave more to fetch, the 19 after them end the
    // list at 39.
    repository->pageRows = {20, 19};
    testing::await(cubit.load());
    ASSERT_TRUE(loaded() && loaded()->hasMore());
    testing::await(cubit.loadMore());
    ASSERT_TRUE(loaded());
    EXPECT_EQ(loaded()->users().size(), 39);
    EXPECT_FALSE(loaded()->hasMore());
    // With nothing more to fetch this job ends without a request, so the count stays at 2.
    testing::await(cubit.loadMore());
    EXPECT_EQ(lists().size(), 2);

    testing::await(cubit.filterByStatus(QStringLiteral("active")));
    // Unlike a repeated search text, the same status again is sent and reloads page 1. mid(2)
    // below skips the two paging requests from above.
    testing::await(cubit.filterByStatus(QStringLiteral("active")));
    EXPECT_EQ(lists().mid(2), (QStringList{QStringLiteral("1||active"), QStringLiteral("1||active")}));

    // A failed next page replaces the list; a search from there goes without the status.
    repository->pageRows = {20};
    // Brings back a page of 20, so that the loadMore() below has a next page to ask for and to
    // fail on.
    testing::await(cubit.refresh());
    repository->failing.insert(QStringLiteral("list"));
    testing::await(cubit.loadMore());
    EXPECT_TRUE(std::holds_alternative<StoreUsersError>(cubit.state()));
    repository->failing.clear();
    testing::await(cubit.search(QStringLiteral("ann"), true));
    EXPECT_EQ(lists().last(), QStringLiteral("1|ann|"));
}

TEST_F(StaffListHolderTest, ASilentCatalogFailureLeavesNoRolesAndAnOvertakenAnswerIsDropped)
{
    // load() also reads the roles through the catalog call. Its failure must leave a loaded list
    // with no roles, not an error state.
    repository->failing.insert(QStringLiteral("catalog"));
    testing::await(cubit.load());
    ASSERT_TRUE(loaded());
    EXPECT_TRUE(loaded()->roles.isEmpty());

    // Set before both filters start, so both requests are out together and the older answer
    // arrives after the newer question was asked.
    repository->hold.insert(QStringLiteral("list"));
    auto first = cubit.filterByStatus(QStringLiteral("inactive"));
    auto second = cubit.filterByStatus(QStringLiteral("suspended"));
    repository->release();
    // The overtaken job must still come to its end: dropping its answer may not leave whoever
    // awaits it hanging.
    testing::await(std::move(first));
    testing::await(std::move(second));
    ASSERT_TRUE(loaded());
    EXPECT_EQ(loaded()->status(), QStringLiteral("suspended"));
    cubit.close();
}

// The staff list under the shared table of races: the filter is the status, a search is sent at
// once. An account's number names the list call that brought it (call * 100 + row).
class StaffListRaces final : public testing::PagedListRaceSubject {
public:
    // Gives list calls a gate of their own, so the table of races can answer them in whatever
    // order it likes. It has to be set before open() sends the first one.
    StaffListRaces() { repository->holdEachList = true; }
    // This job and those below are started and let go. Awaiting one would block, since its answer
    // comes when answer() opens the gate.
    void open() override { (void)cubit.load(); }
    void search(const QString &text) override { (void)cubit.search(text, true); }
    void filter() override { (void)cubit.filterByStatus(QStringLiteral("inactive")); }
    void loadMore() override { (void)cubit.loadMore(); }
    void refresh() override { (void)cubit.refresh(); }
    // Waits for the request to reach the fake, because its gate does not exist before that, then
    // opens it and turns the event loop briefly so the holder can take the answer in.
    void answer(int index) override
    {
        testing::waitUntil([&] { return repository->listGates.size() > index; });
        repository->releaseList(index);
        testing::spinFor(5);
    }
    int requests() const override { return int(lists().size()); }
    // Rewrites a logged request in the form the races compare: "1|x|inactive" gives "x/inactive"
    // and "1||" gives "-/all". value() returns an empty string for a part that is not there.
    QString queryOf(int index) const override
    {
        const QStringList parts = lists().at(index).split(u'|');
        return (parts.value(1).isEmpty() ? QStringLiteral("-") : parts.value(1)) + u'/'
            + (parts.value(2).isEmpty() ? QStringLiteral("all") : parts.value(2));
    }
    // The text before the first bar: "2|x|" gives 2.
    int pageOf(int index) const override { return lists().at(index).section(u'|', 0, 0).toInt(); }
    // Names each loaded account by the request that brought it. The id "u203" loses its letter,
    // 203 / 100 is 2, so it came with the request at index 2, and that entry of the log supplies
    // query and page. This works as long as a page has fewer than 100 rows.
    QStringList rows() const override
    {
        QStringList out;
        if (const auto *loaded = std::get_if<StoreUsersLoaded>(&cubit.state()))
            for (const StoreUser &user : loaded->users()) {
                const int call = user.id.mid(1).toInt() / 100;
                out.append(queryOf(call) + u'#' + QString::number(pageOf(call)));
            }
        return out;
    }
    // 0 stands for no loaded list.
    int page() const override
    {
        const auto *loaded = std::get_if<StoreUsersLoaded>(&cubit.state());
        return loaded ? loaded->page() : 0;
    }
    // A loaded list can still have a request out, so being loaded is not enough: it must not be
    // busy either.
    bool settled() const override
    {
        const auto *loaded = std::get_if<StoreUsersLoaded>(&cubit.state());
        return loaded && !loaded->list.isBusy();
    }
    int pageSize() const override { return StoreUsersCubit::pageSize; }

    // A position in this list is the request number that answer(), queryOf() and pageOf() take, so
    // it must stay in the order the requests were made.
    QStringList lists() const
    {
        QStringList out;
        for (const QString &c : repository->calls)
            if (c.startsWith(QLatin1String("list:")))
                out.append(c.mid(5));
        return out;
    }

    std::shared_ptr<FakeStaffRepository> repository = std::make_shared<FakeStaffRepository>();
    // The wait of 20 plays no part in the races, because search() above submits its text at once.
    StoreUsersCubit cubit{repository, 20};
};

TEST(StaffListRacesTest, OnlyTheNewestQuerysRowsRemainAndNoPageIsSkipped)
{
    // Passes a way to make subjects and not one subject, so that a race can start with a new
    // holder and an empty log.
    testing::expectOnlyTheNewestQueryRemains([] { return std::make_unique<StaffListRaces>(); });
}

TEST(StaffRoleGatheringTest, PagesStopAtTheTotalAnEmptyPageOrPageFifty)
{
    // The pages are the exact page numbers the gathering must ask for, in order.
    struct Case {
        const char *name;
        int total;
        bool reportTotal;
        QList<int> pages;
    };
    // A page holds 200 roles, so 450 take pages 1, 2 and 3 (200 + 200 + 50). When no total is
    // reported the gathering ends after page 1 with 200 roles. A total of 0 still costs one
    // request, since it is learned from the first answer.
    const Case cases[] = {
        {"450 in all", 450, true, {1, 2, 3}},
        {"no total: one page", 450, false, {1}},
        {"empty first page", 0, true, {1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto roles = std::make_shared<FakeStaffRoles>();
        roles->total = c.total;
        roles->reportTotal = c.reportTotal;
        const QList<StoreRoleWithPermissions> got = testing::await(loadAllRolesForDropdown(roles));
        EXPECT_EQ(roles->pagesAsked, c.pages);
        EXPECT_EQ(got.size(), c.reportTotal ? c.total : std::min(c.total, 200));
    }
    // A total the pages never reach stops after page 50.
    auto endless = std::make_shared<FakeStaffRoles>();
    // At 200 to a page this total would take 100 pages. Stopping after 50 gives 50 * 200 = 10000
    // roles.
    endless->total = 20000;
    EXPECT_EQ(testing::await(loadAllRolesForDropdown(endless)).size(), 10000);
    EXPECT_EQ(endless->pagesAsked.size(), 50);

    const QList<StoreRoleWithPermissions> gathered{{QStringLiteral("a"), QStringLiteral("A"), {}, {}},
                                                   {QStringLiteral("b"), QStringLiteral("B"), {}, {}}};
    const QList<StoreRoleWithPermissions> given{{QStringLiteral("c"), QStringLiteral("C"), {}, {}},
                                                {QStringLiteral("a"), QStringLiteral("A given"), {}, {}}};
    // Role "a" is in both lists: the given entry replaces the gathered one but keeps its place at
    // the front. "c" is new and goes to the end.
    const QList<StoreRoleWithPermissions> merged = mergeStaffRoles(gathered, given);
    ASSERT_EQ(merged.size(), 3);
    EXPECT_EQ(merged[0].name, QStringLiteral("A given"));
    EXPECT_EQ(merged[2].id, QStringLiteral("c"));
}

TEST(CreateStaffHolderTest, PublishesLoadingThenTheCreatedAccountOrTheFailure)
{
    auto repository = std::make_shared<FakeStaffRepository>();
    CreateStoreUserCubit cubit(repository);
    QList<int> seen;
    // Notes the kind of each published state by its index in the variant: 1 while the request is
    // out, 2 for success, 3 for failure.
    QObject::connect(&cubit, &StateHolder::stateChanged, &cubit, [&] { seen.append(int(cubit.state().index())); });
    StoreUserCreateInput input;
    input.firstName = QStringLiteral("Ann");
    // Eight blanks and no last name still go through: the rules for the fields are applied by the
    // form, not by this holder.
    input.password = QStringLiteral("        ");
    testing::await(cubit.create(input));
    ASSERT_TRUE(std::holds_alternative<CreateStoreUserSuccess>(cubit.state()));
    EXPECT_EQ(std::get<CreateStoreUserSuccess>(cubit.state()).user.firstName, QStringLiteral("Ann"));
    repository->failing.insert(QStringLiteral("create"));
    testing::await(cubit.create(input));
    EXPECT_TRUE(std::holds_alternative<CreateStoreUserError>(cubit.state()));
    // Two runs, each starting at 1 again, also when the state before it was a success.
    EXPECT_EQ(seen, (QList<int>{1, 2, 1, 3}));
}

// The detail holder over a loaded account holding role "a".
class StaffDetailHolderTest : public ::testing::Test {
protected:
    // Fills what the load reads: the account, its roles and its direct permissions.
    void SetUp() override
    {
        repository->detail.user = testing::fakeStaffUser(1, QStringLiteral("Ann"), QStringLiteral("Lee"));
        repository->roles = {StoreUserRole{QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("a")}};
        repository->direct = {StoreUserPermission{QStringLiteral("p1"), QStringLiteral("order.view"), QStringLiteral("orders"),
                                                  QStringLiteral("order"), QStringLiteral("view")}};
        // Keeps a copy of each published state, so a test can look at in-between states that are
        // gone when the job ends. The state the holder was built with is not among them.
        QObject::connect(&cubit, &StateHolder::stateChanged, &cubit, [this] { seen.append(cubit.state().value); });
    }
    // Loads the account and then empties both records, so a test counts just the states and calls
    // of its own change.
    void loadNow()
    {
        testing::await(cubit.load(QStringLiteral("u1")));
        ASSERT_TRUE(std::holds_alternative<StoreUserDetailLoaded>(cubit.current()));
        seen.clear();
        repository->calls.clear();
    }
    // Null when nothing was published and also when the latest state is of another kind. The
    // pointer leads into the recorded list, so use it before more states are added.
    template <class S> const S *last() const { return seen.isEmpty() ? nullptr : std::get_if<S>(&seen.last()); }

    std::shared_ptr<FakeStaffRepository> repository = std::make_shared<FakeStaffRepository>();
    std::shared_ptr<FakeStaffRoles> roles = std::make_shared<FakeStaffRoles>();
    StoreUserDetailCubit cubit{repository, roles};
    QList<StoreUserDetailVariant> seen;
};

TEST_F(StaffDetailHolderTest, GrantingRolesTrimsDropsRepeatsAndShowsWhatIsUpdating)
{
    loadNow();
    // " x " is trimmed to "x", the second "x" is a repeat and the empty id is dropped: one request
    // with one id goes out.
    testing::await(cubit.grantRoles(QStringLiteral("u1"), {QStringLiteral(" x "), QStringLiteral("x"), QString()}));
    // One state while the change runs and one when it is done.
    ASSERT_EQ(seen.size(), 2);
    const auto *updating = std::get_if<StoreUserDetailRolesUpdating>(&seen[0]);
    ASSERT_TRUE(updating);
    EXPECT_EQ(updating->data.updatingRoleIds, QSet<QString>{QStringLiteral("x")});
    EXPECT_EQ(repository->calls, QStringList{QStringLiteral("grantRoles:u1|x")});
    const auto *done = last<StoreUserDetailActionSuccess>();
    ASSERT_TRUE(done);
    EXPECT_EQ(done->message, QStringLiteral("Roles granted."));
    // Role "a" from the load plus the granted "x".
    EXPECT_EQ(done->data.roles.size(), 2);
    EXPECT_TRUE(done->data.updatingRoleIds.isEmpty());
    EXPECT_EQ(done->data.directPermissions.size(), 1);
}

TEST_F(StaffDetailHolderTest, ChangesWithNothingToDoOrAtTheWrongTimeSendNothing)
{
    // Before the load.
    testing::await(cubit.grantRoles(QStringLiteral("u1"), {QStringLiteral("x")}));
    // Without a loaded account a change has nothing to work on, so it ends with neither a call nor
    // a state.
    testing::await(cubit.resetPassword(QStringLiteral("u1"), QStringLiteral("password"), true));
    EXPECT_TRUE(repository->calls.isEmpty());
    EXPECT_TRUE(seen.isEmpty());

    loadNow();
    // Nothing is left to send: the blank id is dropped and "a" is already held. Likewise "zz"
    // below is not held, so there is nothing to revoke.
    testing::await(cubit.grantRoles(QStringLiteral("u1"), {QStringLiteral(" "), QStringLiteral("a")}));
    testing::await(cubit.revokeRoles(QStringLiteral("u1"), {QStringLiteral("zz")}));
    EXPECT_TRUE(repository->calls.isEmpty());
    EXPECT_TRUE(seen.isEmpty());

    // During a role change nothing else starts.
    repository->hold.insert(QStringLiteral("revokeAll"));
    // Not awaited here: its answer is parked, so the holder is in the middle of a role change
    // while the next two are tried. Both must end at once without a call.
    auto running = cubit.revokeAllRoles(QStringLiteral("u1"));
    testing::await(cubit.deleteUser(QStringLiteral("u1")));
    testing::await(cubit.grantRoles(QStringLiteral("u1"), {QStringLiteral("b")}));
    EXPECT_EQ(repository->calls, QStringList{QStringLiteral("revokeAll:u1")});
    repository->release();
    testing::await(std::move(running));
    ASSERT_TRUE(last<StoreUserDetailActionSuccess>());
    EXPECT_TRUE(last<StoreUserDetailActionSuccess>()->data.roles.isEmpty());
    repository->calls.clear();
    // The account has no roles by now, so a second revoke of everything sends nothing.
    testing::await(cubit.revokeAllRoles(QStringLiteral("u1")));
    EXPECT_TRUE(repository->calls.isEmpty());

    // After a failed load.
    StoreUserDetailCubit failed(repository, roles);
    repository->failing.insert(QStringLiteral("detail"));
    // A holder of its own whose load fails, so it has no account to update. The load logs calls
    // too, hence the clear after it.
    testing::await(failed.load(QStringLiteral("u1")));
    repository->calls.clear();
    testing::await(failed.updateUser(QStringLiteral("u1"), QStringLiteral("A"), QStringLiteral("B"), std::nullopt));
    EXPECT_TRUE(repository->calls.isEmpty());
}

TEST_F(StaffDetailHolderTest, PermissionIdsAreSentAsEachChangeWantsThem)
{
    loadNow();
    // 24 hex digits in mixed case, the form an id needs for an assignment. Of the four ids sent
    // below the padded one is trimmed and kept; those with 23 digits, with 25 digits and with a
    // "g" are dropped.
    const QString good = QStringLiteral("0123456789abcdefABCDEF01");
    testing::await(cubit.assignPermissions(QStringLiteral("u1"), {QStringLiteral(" ") + good + QStringLiteral(" "),
                                                                  good.left(23), good + u'0', QStringLiteral("0123456789abcdefABCDEF0g")}));
    // The one id is dropped, yet the assignment still goes out, with an empty list.
    testing::await(cubit.assignPermissions(QStringLiteral("u1"), {QStringLiteral("short")}));
    // A grant passes its ids on as they are, blanks included, unlike an assignment.
    testing::await(cubit.grantPermissions(QStringLiteral("u1"), {QStringLiteral(" p ")}));
    const QStringList changes = repository->calls.filter(QStringLiteral("Permissions:"));
    EXPECT_EQ(changes, (QStringList{QStringLiteral("assignPermissions:u1|") + good, QStringLiteral("assignPermissions:u1"),
                                    QStringLiteral("grantPermissions:u1| p ")}));
    const auto *done = last<StoreUserDetailActionSuccess>();
    ASSERT_TRUE(done);
    EXPECT_EQ(done->message, QStringLiteral("Permission granted."));
}

TEST_F(StaffDetailHolderTest, GrantableRolesFallBackToTheCatalogAndNeverFailTheLoad)
{
    repository->catalogRoles = {StoreRoleWithPermissions{QStringLiteral("c1"), QStringLiteral("Catalog"), {}, {}}};
    roles->total = 450;
    // 450 roles take three pages and the second fails. The 200 roles of page 1 are then not used
    // either: what is offered is the single role of the catalog.
    roles->failPage = 2;
    testing::await(cubit.load(QStringLiteral("u1")));
    const StoreUserDetailData *data = cubit.data();
    ASSERT_TRUE(data);
    ASSERT_EQ(data->availableRoles.size(), 1);
    EXPECT_EQ(data->availableRoles[0].id, QStringLiteral("c1"));

    StoreUserDetailCubit both(repository, roles);
    // Now both sources of grantable roles fail, and the account still loads, with none on offer.
    repository->failing.insert(QStringLiteral("catalog"));
    testing::await(both.load(QStringLiteral("u1")));
    ASSERT_TRUE(both.data());
    EXPECT_TRUE(both.data()->availableRoles.isEmpty());

    // The first failing read of the three names the failure.
    StoreUserDetailCubit broken(repository, roles);
    // This replaces the whole set, so the catalog works again. Unlike the grantable roles, these
    // reads are needed: without them the load ends in an error.
    repository->failing = {QStringLiteral("direct"), QStringLiteral("roles")};
    testing::await(broken.load(QStringLiteral("u1")));
    EXPECT_TRUE(std::holds_alternative<StoreUserDetailError>(broken.current()));
}

TEST_F(StaffDetailHolderTest, AnAcceptedChangeIsReportedDoneBeforeTheFailedReadAfterIt)
{
    loadNow();
    repository->failing.insert(QStringLiteral("detail"));
    testing::await(cubit.updateUser(QStringLiteral("u1"), QStringLiteral("Bo"), QStringLiteral("Lee"), std::nullopt));
    // The running change, its success, then the failure of the read that follows it.
    ASSERT_EQ(seen.size(), 3);
    const auto *done = std::get_if<StoreUserDetailActionSuccess>(&seen[1]);
    ASSERT_TRUE(done);
    EXPECT_EQ(done->message, QStringLiteral("User updated successfully."));
    EXPECT_EQ(done->data.detail.user.firstName, QStringLiteral("Bo"));
    const auto *error = last<StoreUserDetailActionError>();
    ASSERT_TRUE(error);
    // The failure is shown over the changed account, not over the one from before the change.
    EXPECT_EQ(error->data.detail.user.firstName, QStringLiteral("Bo"));

    // The permission change went through; its read did not.
    repository->failing = {QStringLiteral("readAfter")};
    seen.clear();
    testing::await(cubit.revokePermissions(QStringLiteral("u1"), {QStringLiteral("p1")}));
    ASSERT_EQ(seen.size(), 3);
    EXPECT_TRUE(std::holds_alternative<StoreUserDetailActionSuccess>(seen[1]));
    EXPECT_TRUE(last<StoreUserDetailActionError>());

    // A refused change shows only the failure, over the data as it was.
    repository->failing = {QStringLiteral("status")};
    seen.clear();
    testing::await(cubit.changeStatus(QStringLiteral("u1"), QStringLiteral("suspended"), std::nullopt));
    ASSERT_EQ(seen.size(), 2);
    ASSERT_TRUE(last<StoreUserDetailActionError>());
    // "suspended" was refused, so the account still shows the status it had.
    EXPECT_EQ(last<StoreUserDetailActionError>()->data.detail.user.status, StoreUserStatus::active);
}

TEST_F(StaffDetailHolderTest, EqualStatesStillReachThePageAndADeleteKeepsTheAccount)
{
    loadNow();
    testing::await(cubit.resetPassword(QStringLiteral("u1"), QStringLiteral(" pass word "), true));
    testing::await(cubit.resetPassword(QStringLiteral("u1"), QStringLiteral(" pass word "), true));
    // Two states for each reset. The second pair equals the first, yet it must be signalled again,
    // or the page would not react to the second reset.
    EXPECT_EQ(seen.size(), 4);
    // The password is sent with its blanks; the 1 at the end is the true passed in.
    EXPECT_EQ(repository->calls.last(), QStringLiteral("reset:u1| pass word |1"));
    EXPECT_FALSE(cubit.data()->detail.user.mustChangePassword.has_value());
    testing::await(cubit.deleteUser(QStringLiteral("u1")));
    const auto *done = last<StoreUserDetailActionSuccess>();
    ASSERT_TRUE(done);
    EXPECT_EQ(done->message, QStringLiteral("User deleted successfully."));
    // The success state still carries the deleted account, so a page that has not closed yet has
    // data to show.
    EXPECT_EQ(done->data.detail.user.id, QStringLiteral("u1"));
    cubit.close();
}

// The page went and closed its holder while a request was out: the late answer emits nothing
// and asks for nothing more.
TEST(StaffHolderLifetimeTest, AnAnswerAfterCloseEmitsNothingAndAsksNoMore)
{
    using Started = std::pair<std::unique_ptr<StateHolder>, Job<>>;
    // Over a loaded first page, with the next list held.
    const auto list = [](const std::shared_ptr<FakeStaffRepository> &repository, const std::function<Job<>(StoreUsersCubit &)> &start) {
        // The first page is loaded before the hold is set, so the hold catches just the request
        // that start() sends.
        auto cubit = std::make_unique<StoreUsersCubit>(repository);
        testing::await(cubit->load());
        repository->hold.insert(QStringLiteral("list"));
        Job<> job = start(*cubit);
        return Started{std::move(cubit), std::move(job)};
    };
    // Loaded first unless the load itself is held.
    const auto detail = [](const std::shared_ptr<FakeStaffRepository> &repository, const char *held,
                           const std::function<Job<>(StoreUserDetailCubit &)> &start) {
        // No role store is given, so the calls counted below all go through the one repository.
        auto cubit = std::make_unique<StoreUserDetailCubit>(repository, nullptr);
        // When the load itself is to be held, awaiting a load first would defeat the case. The
        // texts are compared through QLatin1String because == on two char pointers compares
        // addresses.
        if (QLatin1String(held) != QLatin1String("detail"))
            testing::await(cubit->load(QStringLiteral("u1")));
        repository->hold.insert(QLatin1String(held));
        Job<> job = start(*cubit);
        return Started{std::move(cubit), std::move(job)};
    };
    struct Case {
        const char *name;
        // Returns the holder with its request out, and hands both over so they stay alive
        // together.
        std::function<Started(const std::shared_ptr<FakeStaffRepository> &)> start;
    };
    const Case cases[] = {
        {"list: the roles first",
         [](const std::shared_ptr<FakeStaffRepository> &repository) {
             // load() is parked at the roles here and has not asked for the list yet. Once closed,
             // it must not go on to ask.
             repository->hold.insert(QStringLiteral("catalog"));
             auto cubit = std::make_unique<StoreUsersCubit>(repository);
             Job<> job = cubit->load();
             return Started{std::move(cubit), std::move(job)};
         }},
        {"list: refresh", [list](const auto &r) { return list(r, [](StoreUsersCubit &c) { return c.refresh(); }); }},
        {"list: next page", [list](const auto &r) { return list(r, [](StoreUsersCubit &c) { return c.loadMore(); }); }},
        {"list: search",
         [list](const auto &r) { return list(r, [](StoreUsersCubit &c) { return c.search(QStringLiteral("ann"), true); }); }},
        {"detail: load", [detail](const auto &r) { return detail(r, "detail", [](StoreUserDetailCubit &c) { return c.load(QStringLiteral("u1")); }); }},
        {"detail: roles",
         [detail](const auto &r) {
             return detail(r, "grantRoles", [](StoreUserDetailCubit &c) { return c.grantRoles(QStringLiteral("u1"), {QStringLiteral("b")}); });
         }},
        {"detail: profile",
         [detail](const auto &r) {
             return detail(r, "update", [](StoreUserDetailCubit &c) {
                 return c.updateUser(QStringLiteral("u1"), QStringLiteral("Bo"), QStringLiteral("Lee"), std::nullopt);
             });
         }},
        {"detail: delete", [detail](const auto &r) { return detail(r, "delete", [](StoreUserDetailCubit &c) { return c.deleteUser(QStringLiteral("u1")); }); }},
        {"create",
         [](const std::shared_ptr<FakeStaffRepository> &repository) {
             repository->hold.insert(QStringLiteral("create"));
             auto cubit = std::make_unique<CreateStoreUserCubit>(repository);
             Job<> job = cubit->create(StoreUserCreateInput{});
             return Started{std::move(cubit), std::move(job)};
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto repository = std::make_shared<FakeStaffRepository>();
        Started started = c.start(repository);
        StateHolder *holder = started.first.get();
        const Job<> &job = started.second;
        // Taken while the answer is still held, so a call made after the close would raise the
        // count. The spy below is attached after the start for the same reason: it misses the
        // loading state.
        const qsizetype asked = repository->calls.size();
        QSignalSpy spy(holder, &StateHolder::stateChanged);
        // The close has to come before the release, or the answer would reach an open holder.
        holder->close();
        repository->release();
        // The job is watched and not awaited, because it is given up at the late answer and does
        // not run to its end.
        ASSERT_TRUE(testing::waitUntil([&] { return job.isAbandoned(); }));
        // Lets queued signals and calls arrive before the counts are compared.
        QCoreApplication::processEvents();
        EXPECT_EQ(spy.count(), 0);
        EXPECT_EQ(repository->calls.size(), asked) << repository->calls.join(u' ').toStdString();
    }
}

} // namespace
} // namespace zv
