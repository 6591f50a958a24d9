/*
 * Gives banner page tests a signed-in user, a navigator in a visible window and pickers that
 * answer without a dialog. A test calls signIn, passes services() to a page and shows it with
 * pushPage, then reads what the page was popped with from popped. signIn has to come before
 * services(), which hands out the plain pointer of the permission cubit made there.
 */
#pragma once

#include "banner_fake_repository.h"
#include "core/routing/navigator.h"
#include "core/services/translator.h"
#include "feature/banner/presentation/cubit/banner_cubit.h"
#include "feature/banner/presentation/pages/banner_form_page.h"
#include "feature/banner/presentation/pages/banners_page.h"
#include "shared/widgets/date_picker.h"
#include "core/services/permission_repository.h"
#include "shared/bloc/permission_cubit.h"
#include "shared/widgets/image_picker.h"
#include "support/wait.h"

#include <QStackedWidget>

namespace zv::testing {

// Hands back the path it is given, as if the user had picked that file.
class ScriptedBannerPicker final : public ImagePicker {
public:
    // The callback runs before this returns, so a page gets its answer in the middle of its own
    // call.
    void pickFromGallery(QWidget *, Done done) override { done(next); }
    void pickImage(QWidget *, PickSource, int quality, Done done) override
    {
        // Only this way of picking is given a quality, so gallery picks leave no entry here.
        qualities.append(quality);
        done(next);
    }
    std::optional<QString> next;
    QList<int> qualities;
};

// Records how the calendar was opened and answers with `answer` (nothing: cancelled).
class ScriptedBannerDates final : public DatePicker {
public:
    void pick(QWidget *, QDate first, QDate initial, QDate last, std::function<void(QDate)> onPicked) override
    {
        // Noted before answering, so a cancelled calendar leaves its entry too.
        opened.append({first, initial, last});
        if (answer)
            onPicked(*answer);
    }
    struct Opening {
        QDate first, initial, last;
    };
    QList<Opening> opened;
    std::optional<QDate> answer;
};

// Serves a catalog of one role, which can view analytics in either case and manage banners only
// when asked to. The permission that is always there lets signIn tell that the catalog has
// arrived.
class BannerManagerPermissions final : public PermissionRepository {
public:
    explicit BannerManagerPermissions(bool manage) : m_manage(manage) {}
    QCoro::Task<RolePermissionCatalogEntity> getRolePermissionCatalog() override
    {
        RoleWithPermissionsEntity role;
        PermissionEntity view;
        view.resource = QStringLiteral("analytics");
        view.action = QStringLiteral("view");
        role.permissions = {view};
        if (m_manage) {
            PermissionEntity manage;
            manage.resource = QStringLiteral("banner");
            manage.action = QStringLiteral("manage");
            role.permissions.append(manage);
        }
        co_return RolePermissionCatalogEntity{{role}};
    }

private:
    bool m_manage;
};

// Pushes `page` and keeps what it is popped with.
inline QCoro::Task<> bannerAwaitPush(Navigator *navigator, QWidget *page, std::shared_ptr<std::optional<QVariant>> result)
{
    *result = co_await navigator->pushPage(page, RouteSettings{QStringLiteral("/x"), {}});
}

// A signed-in user of `type` whose permission set holds ("banner", "manage") when `manage`.
class BannerPageFixture : public BannerServiceFixture {
protected:
    // Replaces the permission cubit, so a pointer from an earlier services() call is no longer
    // valid after a second sign-in.
    void signIn(const QString &type, bool manage)
    {
        permissions = std::make_unique<PermissionCubit>(std::make_shared<BannerManagerPermissions>(manage), auth);
        const QJsonObject user{{QStringLiteral("_id"), QStringLiteral("u1")},
                               {QStringLiteral("user_name"), QStringLiteral("dara")},
                               {QStringLiteral("first_name"), QStringLiteral("Dara")},
                               {QStringLiteral("last_name"), QStringLiteral("Sok")},
                               {QStringLiteral("user_type"), type}};
        testing::await(auth->saveAuthResponse(QJsonObject{{QStringLiteral("access_token"), QStringLiteral("t")},
                                                           {QStringLiteral("refresh_token"), QStringLiteral("r")},
                                                           {QStringLiteral("user"), user}}));
        // Waits for the analytics permission and not for the banner one, which a user without it
        // would never get, so the wait would run out.
        ASSERT_TRUE(testing::waitUntil(
            [this] { return permissions->hasPermission(QStringLiteral("analytics"), QStringLiteral("view")); }));
    }
    void SetUp() override
    {
        BannerServiceFixture::SetUp();
        Translator::instance().load();
        host.resize(1366, 768);
        // Every named route builds an empty widget; the pages under test are pushed as ready-made
        // widgets instead.
        navigator = std::make_unique<Navigator>(&host, [](const RouteSettings &) -> QWidget * { return new QWidget; },
                                                QStringLiteral("/"));
        // The root route stays open for the whole test, so its task is kept and not awaited.
        root = std::make_unique<QCoro::Task<QVariant>>(navigator->push(QStringLiteral("/")));
        host.show();
    }
    void TearDown() override
    {
        // The base TearDown comes last, the reverse of SetUp, so the navigator and the cubit go
        // while the client and the shared storage still exist.
        navigator.reset();
        permissions.reset();
        BannerServiceFixture::TearDown();
    }
    BannerPageServices services()
    {
        BannerPageServices s;
        // Pages run on the in-memory fake, not on the base fixture's repo; a test that wants the
        // scripted service replaces this member.
        s.repository = fake;
        s.permissions = permissions.get();
        s.imagePicker = picker;
        s.datePicker = dates;
        // Reads the member at each call, so a test can move the time while a page is open. It
        // captures the fixture and must not outlive it.
        s.now = [this] { return now; };
        return s;
    }
    // Pushes the page the way the shell does; `popped` gets what it is popped with.
    template <class Page> Page *pushPage(Page *page)
    {
        // Each push gets a new holder, and its task keeps a share of it. If a list page and then a
        // form are pushed, popped reports the form; the list's result goes to the older holder.
        popped = std::make_shared<std::optional<QVariant>>();
        pushed.append(std::make_shared<QCoro::Task<>>(bannerAwaitPush(navigator.get(), page, popped)));
        return page;
    }

    std::shared_ptr<FakeBannerRepository> fake = std::make_shared<FakeBannerRepository>();
    std::shared_ptr<ScriptedBannerPicker> picker = std::make_shared<ScriptedBannerPicker>();
    std::shared_ptr<ScriptedBannerDates> dates = std::make_shared<ScriptedBannerDates>();
    std::unique_ptr<PermissionCubit> permissions;
    // A fixed time, so checks on dates do not depend on the day the tests run.
    QDateTime now = QDateTime(QDate(2026, 6, 15), QTime(10, 0));
    // Declared before the navigator, which keeps its address, so it is destroyed after it.
    QStackedWidget host;
    std::unique_ptr<Navigator> navigator;
    std::unique_ptr<QCoro::Task<QVariant>> root;
    QList<std::shared_ptr<QCoro::Task<>>> pushed;
    std::shared_ptr<std::optional<QVariant>> popped;
};

} // namespace zv::testing
