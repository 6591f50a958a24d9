/*
 * Drives the staff list and detail pages against in-memory fakes and saves a picture at each
 * stage. The fixture's fakes are shared with the page under test, so a test steers the page by
 * changing what the fakes hold, release or fail. Each stage is first waited for through the
 * cubit's state or a visible widget, then given a short spin before the picture is taken. Data the
 * first load needs must be in the fakes before the page is built.
 */
#include "../../staff_fake_repository.h"
#include "../../staff_fixture.h"

#include "core/routing/navigator.h"
#include "feature/staff/presentation/cubit/store_user_detail_cubit.h"
#include "feature/staff/presentation/cubit/store_users_cubit.h"
#include "feature/staff/presentation/pages/store_user_detail_page.h"
#include "feature/staff/presentation/pages/store_users_page.h"
#include "support/screenshot.h"

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

namespace zv {
namespace {

using testing::FakeStaffRepository;
using testing::FakeStaffRoles;

// Pictures of the staff pages at the two window sizes the console is checked at; each also
// checks that the page fits its window.
class StaffScreenshotsTest : public testing::StaffServiceFixture, public ::testing::WithParamInterface<QSize> {
protected:
    void TearDown() override
    {
        // A failed ASSERT leaves the test body early, so a dialog may still be open here and is
        // closed before the base teardown.
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<QDialog *>(top); dialog && dialog->isVisible())
                dialog->reject();
        testing::spinFor(20);
        StaffServiceFixture::TearDown();
    }
    // Keeps the runs from sharing file names, e.g. "_1366x768" and "_480x860".
    QString suffix() const { return QStringLiteral("_%1x%2").arg(GetParam().width()).arg(GetParam().height()); }
    std::shared_ptr<FakeStaffRepository> fake = std::make_shared<FakeStaffRepository>();
    std::shared_ptr<FakeStaffRoles> roleStore = std::make_shared<FakeStaffRoles>();
};

TEST_P(StaffScreenshotsTest, TheListLoadingLoadedAndFailed)
{
    // Set before the page exists, so its first list request stays pending and the loading state
    // lasts long enough to picture.
    fake->hold.insert(QStringLiteral("list"));
    StoreUsersPage page(nullptr, staffManager(), fake, roleStore, 40);
    page.resize(GetParam());
    page.show();
    // Waiting for the count as well ensures the request has reached the fake before release() is
    // called.
    ASSERT_TRUE(testing::waitUntil([&] { return std::holds_alternative<staff::StoreUsersLoading>(page.cubit()->state())
                                                && fake->count(QStringLiteral("list")) == 1; }));
    testing::spinFor(20);
    testing::saveScreenshot(&page, QStringLiteral("staff_loading") + suffix());
    fake->release();
    ASSERT_TRUE(testing::waitUntil([&] { return std::holds_alternative<staff::StoreUsersLoaded>(page.cubit()->state()); }));
    testing::spinFor(20);
    // A layout whose minimum is wider than the window would stretch the page: needing 600 at size
    // 480 gives width 600 and fails here.
    EXPECT_EQ(page.width(), GetParam().width());
    testing::saveScreenshot(&page, QStringLiteral("staff_list") + suffix());
    // The hold must go before the refresh, which is awaited with no later release().
    fake->hold.clear();
    fake->failing.insert(QStringLiteral("list"));
    testing::await(page.cubit()->refresh());
    testing::spinFor(20);
    testing::saveScreenshot(&page, QStringLiteral("staff_error") + suffix());
}

TEST_P(StaffScreenshotsTest, TheDetailOpenCollapsedAndItsDialogs)
{
    QStackedWidget host;
    host.resize(GetParam());
    Navigator navigator(&host, [](const RouteSettings &) -> QWidget * { return new QWidget; }, QStringLiteral("/"));
    navigator.push(QStringLiteral("/"));
    host.show();
    // A reference, so the edits below change the fake's own record.
    StoreUser &user = fake->detail.user;
    user = testing::fakeStaffUser(1, QStringLiteral("សុខ"), QStringLiteral("ចាន់ថា"));
    user.role = StoreUserRole{QStringLiteral("r1"), QStringLiteral("Cashier · អ្នកគិតលុយ"), QStringLiteral("cashier")};
    user.mustChangePassword = true;
    user.email = QStringLiteral("sok.chantha@zvmart.local");
    user.phoneNumber = QStringLiteral("012 345 678");
    fake->roles = {StoreUserRole{QStringLiteral("r1"), QStringLiteral("Cashier · អ្នកគិតលុយ"), QStringLiteral("cashier")}};
    // Both resources get both actions: i = 0 to 2 gives order with delete, view, delete; 3 to 5
    // gives stock_transfer with view, delete, view.
    for (int i = 0; i < 6; ++i)
        fake->direct.append(StoreUserPermission{testing::hexId(i + 1), QStringLiteral("order.action_%1").arg(i),
                                                QStringLiteral("orders"), i < 3 ? QStringLiteral("order") : QStringLiteral("stock_transfer"),
                                                i % 2 ? QStringLiteral("view") : QStringLiteral("delete")});
    fake->detail.permissions = fake->direct;
    roleStore->total = 8;
    auto *page = new StoreUserDetailPage(QStringLiteral("u1"), {}, staffManager(), fake, roleStore);
    auto task = navigator.pushPage(page, RouteSettings{QStringLiteral("/users/detail"), {}});
    // Checks data() for null first, then waits for the roles too.
    ASSERT_TRUE(testing::waitUntil([&] { return page->cubit()->data() && !page->cubit()->data()->availableRoles.isEmpty(); }));
    testing::spinFor(30);
    testing::saveScreenshot(&host, QStringLiteral("staff_detail") + suffix());
    auto *scroll = page->findChild<QScrollArea *>(QStringLiteral("staffDetailScroll"));
    // The scroll bar clamps this to its maximum, so a shorter page simply ends at the bottom.
    scroll->verticalScrollBar()->setValue(400);
    testing::spinFor(30);
    testing::saveScreenshot(&host, QStringLiteral("staff_detail_collapsed") + suffix());
    scroll->verticalScrollBar()->setValue(0);

    for (const char *action : {"staffMenuEdit", "staffMenuReset"}) {
        QTest::mouseClick(page->findChild<QToolButton *>(QStringLiteral("staffDetailMenu")), Qt::LeftButton);
        QMenu *menu = nullptr;
        ASSERT_TRUE(testing::waitUntil([&] { return (menu = page->findChild<QMenu *>(QStringLiteral("staffDetailActions"))); }));
        for (QAction *a : menu->actions())
            if (a->objectName() == QLatin1String(action))
                a->trigger();
        // Triggering an action from code does not close its menu.
        menu->close();
        QDialog *dialog = nullptr;
        // The open dialog is looked for among top-level windows; the cast skips menus and the
        // host.
        ASSERT_TRUE(testing::waitUntil([&] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<QDialog *>(top); d && d->isVisible())
                    dialog = d;
            return dialog != nullptr;
        }));
        testing::spinFor(20);
        testing::saveScreenshot(dialog, dialog->objectName() + suffix());
        // Closed and spun before the next pass, whose search would otherwise match this dialog.
        dialog->reject();
        testing::spinFor(20);
    }
    navigator.removePage(page);
    testing::await(std::move(task));
}

// Two tests at two sizes make four runs, with 3 + 4 pictures per size, 14 in all.
INSTANTIATE_TEST_SUITE_P(Sizes, StaffScreenshotsTest, ::testing::Values(QSize(1366, 768), QSize(480, 860)));

} // namespace
} // namespace zv
