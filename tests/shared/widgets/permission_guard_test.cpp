/*
 * Checks that a guarded button and a gated page follow the permission set held by a
 * PermissionCubit. A slow repository supplies a single pair, analytics/view, or throws; the
 * fixture's cubit loads it, and the guards react as the cubit goes through its states or is
 * destroyed. Preferences and secure storage are shared instances, so the fixture installs fresh
 * ones before it creates the AuthService and removes them at the end. The button may be visible
 * only while a loaded set holds exactly its pair.
 */
#include "core/services/auth_service.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_storage.h"
#include "shared/bloc/permission_cubit.h"
#include "shared/widgets/permission_guard.h"
#include "shared/widgets/permission_page_gate.h"
#include "support/wait.h"

#include <QCoro/QCoroTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>

namespace zv {
namespace {

// Answers after a short delay, so that the loading state can be seen.
class SlowPermissionRepository final : public PermissionRepository {
public:
    // Read after the delay of each load, and it stays in force for later loads until a test sets
    // it back.
    bool failing = false;
    QCoro::Task<RolePermissionCatalogEntity> getRolePermissionCatalog() override
    {
        co_await QCoro::sleepFor(std::chrono::milliseconds(60));
        if (failing)
            throw std::runtime_error("no permissions");
        PermissionEntity view;
        view.resource = QStringLiteral("analytics");
        view.action = QStringLiteral("view");
        RoleWithPermissionsEntity role;
        role.permissions = {view};
        co_return RolePermissionCatalogEntity{{role}};
    }
};

class PermissionGuardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Preferences::setShared(std::make_shared<Preferences>(dir.path() + QStringLiteral("/p.ini")));
        SecureStorage::setShared(std::make_shared<InMemorySecureStorage>());
        auth = std::make_shared<AuthService>();
        testing::await(auth->saveAuthResponse(QJsonObject{{QStringLiteral("access_token"), QStringLiteral("t")},
                                                          {QStringLiteral("refresh_token"), QStringLiteral("r")}}));
        repository = std::make_shared<SlowPermissionRepository>();
        holder = std::make_unique<PermissionCubit>(repository, auth);
        page = std::make_unique<QWidget>();
        page->resize(400, 100);
        layout = new QHBoxLayout(page.get());
        layout->addWidget(new QPushButton(QStringLiteral("always")));
    }
    void TearDown() override
    {
        // The page takes its guards with it, so they go before the cubit they were given. The
        // opposite order has a test of its own below.
        page.reset();
        holder.reset();
        Preferences::setShared(nullptr);
        SecureStorage::setShared(nullptr);
    }
    // Each call adds another guard to the same row. The page is shown here because isVisible() is
    // false for any widget whose window is not shown; the layout makes the page the guard's
    // parent, so the page deletes it.
    PermissionGuard *guard(const char *resource, const char *action, PermissionCubit *from)
    {
        auto *g = new PermissionGuard(new QPushButton(QStringLiteral("guarded")), PermissionGuardMode::hide,
                                      QString::fromLatin1(resource), QString::fromLatin1(action), from);
        layout->addWidget(g);
        page->show();
        return g;
    }
    // Returns once the load has ended, well or badly: a repository that throws leaves a
    // PermissionFailure in state() and nothing is thrown here.
    void load()
    {
        testing::await(holder->load());
    }

    // Declared first and so destroyed last, which keeps the folder in place until the other
    // members are gone.
    QTemporaryDir dir;
    std::shared_ptr<AuthService> auth;
    std::shared_ptr<SlowPermissionRepository> repository;
    std::unique_ptr<PermissionCubit> holder;
    std::unique_ptr<QWidget> page;
    QHBoxLayout *layout = nullptr;
};

TEST_F(PermissionGuardTest, WithoutAHolderTheControlIsHidden)
{
    auto *g = guard("analytics", "view", nullptr);
    EXPECT_FALSE(g->isVisible());
    EXPECT_FALSE(g->child()->isVisible());
}

TEST_F(PermissionGuardTest, ControlShowsOnlyOnceTheHeldPairHasLoaded)
{
    auto *g = guard("analytics", "view", holder.get());
    EXPECT_FALSE(g->isVisible()) << "initial";

    // The task runs up to its first suspension before load() returns, so the state is already
    // loading, and the repository's 60 ms keep it there while the guard is examined.
    auto loading = holder->load();
    ASSERT_TRUE(std::holds_alternative<PermissionLoading>(holder->state()));
    EXPECT_FALSE(g->isVisible()) << "loading";

    testing::await(std::move(loading));
    ASSERT_TRUE(std::holds_alternative<PermissionLoaded>(holder->state()));
    EXPECT_TRUE(g->isVisible());
    // A guard could count as visible and still be squeezed to nothing, so it must also have been
    // given width in the row.
    EXPECT_GT(g->width(), 0);

    holder->clear();
    EXPECT_FALSE(g->isVisible()) << "after clear";
}

TEST_F(PermissionGuardTest, PairsThatDoNotMatchExactlyStayHidden)
{
    // The set is loaded before the guards exist, so each must be right from the start, without a
    // change of state to prompt it.
    load();
    struct Case {
        const char *resource;
        const char *action;
        bool shown;
    };
    const Case cases[] = {
        {"analytics", "view", true},
        {"Analytics", "view", false},
        {"analytics", "VIEW", false},
        {"analytics", "manage", false},
        {"orders", "view", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.resource) + "/" + c.action);
        EXPECT_EQ(guard(c.resource, c.action, holder.get())->isVisible(), c.shown);
    }
}

TEST_F(PermissionGuardTest, FailedLoadHidesTheControl)
{
    // A good load comes first, so that the failure, and not the starting state, is what hides the
    // control.
    load();
    auto *g = guard("analytics", "view", holder.get());
    ASSERT_TRUE(g->isVisible());
    repository->failing = true;
    load();
    ASSERT_TRUE(std::holds_alternative<PermissionFailure>(holder->state()));
    EXPECT_FALSE(g->isVisible());
}

TEST_F(PermissionGuardTest, OwnerShowingTheGuardDoesNotOverrideAMissingPermission)
{
    // Two conditions are kept apart: what the owner asked for and whether the pair is held. show()
    // without the pair does nothing visible, a load after hide() does nothing visible, and only
    // both together show the guard.
    auto *g = guard("analytics", "view", holder.get());
    g->show();
    EXPECT_FALSE(g->isVisible());
    g->hide();
    load();
    EXPECT_FALSE(g->isVisible()) << "the owner hid it";
    g->show();
    EXPECT_TRUE(g->isVisible());
}

TEST_F(PermissionGuardTest, GuardOutlivingItsHolderHidesTheControl)
{
    load();
    auto *g = guard("analytics", "view", holder.get());
    ASSERT_TRUE(g->isVisible());
    // The guard was given this cubit as a plain pointer and must drop its last answer when the
    // cubit goes.
    holder.reset();
    EXPECT_FALSE(g->isVisible());
}

// A page behind a gate is built only with the pair, once, and shows only while the pair is held.
TEST_F(PermissionGuardTest, APageGateBuildsItsPageOnlyWithThePair)
{
    int builds = 0;
    // The gate gets a function that builds the page, not a finished page, so the counter shows
    // when and how often it is called.
    auto gate = [&](const char *resource, PermissionCubit *from) {
        auto *g = new PermissionPageGate(
            [&builds] {
                ++builds;
                return new QLabel(QStringLiteral("the page"));
            },
            QString::fromLatin1(resource), QStringLiteral("view"), from);
        layout->addWidget(g);
        page->show();
        return g;
    };
    PermissionPageGate *none = gate("analytics", nullptr);
    EXPECT_TRUE(none->isRefused()) << "no holder fails closed";

    PermissionPageGate *held = gate("analytics", holder.get());
    PermissionPageGate *missing = gate("order", holder.get());
    EXPECT_FALSE(held->isRefused()) << "waits while the set is not loaded";
    EXPECT_TRUE(held->findChild<QWidget *>(QStringLiteral("permissionPageWaiting"))->isVisibleTo(held));
    load();
    ASSERT_NE(held->content(), nullptr);
    EXPECT_TRUE(held->content()->isVisibleTo(held));
    EXPECT_TRUE(missing->isRefused());
    EXPECT_EQ(missing->content(), nullptr);
    EXPECT_TRUE(missing->findChild<QWidget *>(QStringLiteral("permissionPageRefusal"))->isVisibleTo(missing));
    // Three gates exist and one build took place, so the two refused gates never called their
    // builder.
    EXPECT_EQ(builds, 1);

    repository->failing = true;
    load();
    EXPECT_TRUE(held->isRefused());
    // content() outlives the failed load and is only hidden, which is why the next good load can
    // show it without another build.
    EXPECT_FALSE(held->content()->isVisibleTo(held));
    repository->failing = false;
    load();
    EXPECT_TRUE(held->content()->isVisibleTo(held));
    EXPECT_EQ(builds, 1) << "the page is kept, not built again";
}

} // namespace
} // namespace zv
