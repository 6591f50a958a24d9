#include "../../subscription_fixture.h"

#include "core/routing/navigator.h"
#include "feature/subscription/data/repositories/admin_subscription_repository_impl.h"
#include "feature/subscription/presentation/cubit/admin_plan_editor_cubit.h"
#include "feature/subscription/presentation/cubit/admin_subscription_detail_cubit.h"
#include "feature/subscription/presentation/pages/admin_plan_editor_page.h"
#include "feature/subscription/presentation/pages/admin_subscription_detail_page.h"
#include "shared/widgets/bottom_sheet.h"
#include "stand_in_accounts.h"
#include "stand_in_routes.h"
#include "support/screenshot.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QStackedWidget>

namespace zv {
namespace {

// Pictures of a store's subscription detail and of the plan editor over the stand-in (only with
// ZV_SCREENSHOT_DIR set).
class AdminPlanScreenshots : public testing::SubscriptionServiceFixture {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("ZV_SCREENSHOT_DIR"))
            GTEST_SKIP() << "screenshots are off";
        standin::installRoutes(service);
        SubscriptionServiceFixture::SetUp();
        const QJsonObject user{{QStringLiteral("_id"), QStringLiteral("67b000000000000000000002")},
                               {QStringLiteral("user_name"), QStringLiteral("admin")},
                               {QStringLiteral("first_name"), QStringLiteral("Sophea")},
                               {QStringLiteral("last_name"), QStringLiteral("Chan")},
                               {QStringLiteral("user_type"), QStringLiteral("admin")}};
        standin::recordIssuedToken(QStringLiteral("admin-plan-shots"), QStringLiteral("admin"), user);
        signInAs(QStringLiteral("admin-plan-shots"), user);
        admin = std::make_shared<AdminSubscriptionRepositoryImpl>(client);
        // The route builder ignores its settings and returns a blank widget, which is enough for
        // the root route. The pages to be pictured never go through it, because they are handed
        // over ready-made with pushPage.
        navigator = std::make_unique<Navigator>(&host, [](const RouteSettings &) -> QWidget * { return new QWidget; }, QStringLiteral("/"));
        root = std::make_unique<QCoro::Task<QVariant>>(navigator->push(QStringLiteral("/")));
        host.show();
    }
    // The navigator was given a pointer to host, so it is dropped here while host, a member of the
    // fixture, is still alive, and before the base class tears its own part down.
    void TearDown() override
    {
        navigator.reset();
        SubscriptionServiceFixture::TearDown();
    }
    // Returns the first visible top-level widget that has both the type and the object name, or
    // nullptr. The null result lets callers poll it inside waitUntil until the popup appears. The
    // visibility check matters because a dismissed popup with the same name may still exist when
    // the next one is opened.
    template <class T> static T *top(const char *name)
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *t = qobject_cast<T *>(w); t && t->isVisible() && t->objectName() == QLatin1String(name))
                return t;
        return nullptr;
    }
    // The push is not awaited, so the test goes on while the page is open. The task is kept in the
    // list instead of being dropped as a temporary.
    void push(QWidget *page) { pushes.append(std::make_shared<QCoro::Task<QVariant>>(navigator->pushPage(page, RouteSettings{QStringLiteral("/x"), {}}))); }
    void shootPopup(QWidget *popup, const QString &name)
    {
        testing::spinFor(300);
        // An empty result means that no picture was saved. EXPECT records this and carries on, so
        // one missing picture does not stop the others.
        EXPECT_FALSE(testing::saveScreenshotWithPopup(&host, popup, name).isEmpty());
    }

    std::shared_ptr<AdminSubscriptionRepositoryImpl> admin;
    // Declared before navigator, which receives its address. Members are destroyed in reverse
    // order, so host outlives navigator, root and pushes.
    QStackedWidget host;
    std::unique_ptr<Navigator> navigator;
    std::unique_ptr<QCoro::Task<QVariant>> root;
    // QCoro tasks can be moved but not copied, so the list holds shared pointers to them.
    QList<std::shared_ptr<QCoro::Task<QVariant>>> pushes;
};

TEST_F(AdminPlanScreenshots, DetailSheetsDialogsAndThePlanEditor)
{
    for (const QSize size : {QSize(1366, 768), QSize(480, 860)}) {
        // The size becomes part of the picture name, which keeps the two passes apart: the active
        // store gives subscription_detail_active_1366x768 and then
        // subscription_detail_active_480x860.
        const QString suffix = QStringLiteral("_%1x%2").arg(size.width()).arg(size.height());
        host.resize(size);
        // ZV Mart Toul Kork (active), the fourth seeded shop (past due) and the ninth (suspended).
        const std::pair<const char *, const char *> stores[] = {{"65a000000000000000000002", "active"},
                                                                {"65a000000000000000000102", "past_due"},
                                                                {"65a000000000000000000107", "suspended"}};
        for (const auto &[id, label] : stores) {
            auto *page = new AdminSubscriptionDetailPage(admin, QLatin1String(id), QStringLiteral("Store"));
            push(page);
            // The detail arrives asynchronously. ASSERT ends the test if it never comes, since the
            // steps below need a loaded page.
            ASSERT_TRUE(testing::waitUntil([&] { return page->cubit()->state().detail.has_value(); }));
            testing::spinFor(200);
            EXPECT_FALSE(testing::saveScreenshot(&host, QStringLiteral("subscription_detail_%1").arg(QLatin1String(label)) + suffix).isEmpty());
            // The sheets and the dialog are pictured for the active store alone; the other two
            // stores contribute just their detail page.
            if (QLatin1String(label) == u"active") {
                page->findChild<QPushButton *>(QStringLiteral("adminExtend"))->click();
                BottomSheet *sheet = nullptr;
                // The lambda assigns the lookup result and returns it, so the wait ends with sheet
                // pointing at the open popup. The same variable is reused for the second sheet
                // under another object name.
                ASSERT_TRUE(testing::waitUntil([&] { return (sheet = top<BottomSheet>("adminExtendSheet")); }));
                shootPopup(sheet, QStringLiteral("subscription_detail_extend") + suffix);
                sheet->reject();
                page->findChild<QPushButton *>(QStringLiteral("adminChangeTier"))->click();
                ASSERT_TRUE(testing::waitUntil([&] { return (sheet = top<BottomSheet>("adminSetTierSheet")); }));
                shootPopup(sheet, QStringLiteral("subscription_detail_set_tier") + suffix);
                sheet->reject();
                page->findChild<QPushButton *>(QStringLiteral("adminSuspend"))->click();
                QDialog *dialog = nullptr;
                ASSERT_TRUE(testing::waitUntil([&] { return (dialog = top<QDialog>("confirmAction")); }));
                shootPopup(dialog, QStringLiteral("subscription_detail_suspend") + suffix);
                // Rejecting closes the dialog without accepting it, and the short spin lets the
                // event loop process the closing before the page beneath is popped.
                dialog->reject();
                testing::spinFor(50);
            }
            navigator->pop();
        }

        auto *editor = new AdminPlanEditorPage(admin);
        push(editor);
        // At least four plans must be loaded. This also guarantees that index 1, read further down
        // for the form of an existing plan, is a real entry and not the default value QList::value
        // gives when out of range.
        ASSERT_TRUE(testing::waitUntil([&] { return editor->cubit()->state().plans.size() >= 4; }));
        testing::spinFor(200);
        EXPECT_FALSE(testing::saveScreenshot(&host, QStringLiteral("subscription_plans") + suffix).isEmpty());
        QList<QWidget *> cards = editor->findChildren<QWidget *>(QStringLiteral("adminPlanCard"));
        // The card is picked by its tier property, not by position. If no card carries enterprise,
        // nothing is clicked and the wait for the dialog below fails.
        for (QWidget *card : cards)
            if (card->property("tier").toString() == u"enterprise")
                card->findChild<QPushButton *>(QStringLiteral("adminPlanDelete"))->click();
        QDialog *dialog = nullptr;
        ASSERT_TRUE(testing::waitUntil([&] { return (dialog = top<QDialog>("confirmAction")); }));
        shootPopup(dialog, QStringLiteral("subscription_plans_delete") + suffix);
        dialog->reject();
        testing::spinFor(50);

        // A null plan opens the form for a new plan, while the second form gets a pointer to an
        // existing one. Both share the cubit of the editor page, which therefore has to stay on
        // the stack beneath them.
        auto *form = new PlanFormPage(editor->cubit(), nullptr);
        push(form);
        testing::spinFor(200);
        EXPECT_FALSE(testing::saveScreenshot(&host, QStringLiteral("subscription_plan_new") + suffix).isEmpty());
        navigator->pop();
        // A local copy, because the form is given its address. It lives until the end of this
        // pass, after the form has been popped.
        const AdminPlanConfig system = editor->cubit()->state().plans.value(1);
        auto *edit = new PlanFormPage(editor->cubit(), &system);
        push(edit);
        testing::spinFor(200);
        EXPECT_FALSE(testing::saveScreenshot(&host, QStringLiteral("subscription_plan_system") + suffix).isEmpty());
        navigator->pop();
        // The first pop takes the form away and this one the editor, so the next size starts from
        // the root again.
        navigator->pop();
    }
}

} // namespace
} // namespace zv
