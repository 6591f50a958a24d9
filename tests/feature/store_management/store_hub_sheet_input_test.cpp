/*
 * Drives the store hub's edit sheet with key and mouse events and checks which input closes what.
 * SetUp gives the fake repository one user and two roles, pushes the hub through the navigator and
 * waits until the users are loaded. openEditSheet clicks that user's card, asking looks for a
 * visible discard question, and updatesSent reads the repository's record of calls. The single
 * test moves from the open role list to a changed choice and then to an untouched sheet, so each
 * stage depends on how the one before it ended.
 */
#include "store_admin_fake_repository.h"

#include "core/routing/navigator.h"
#include "core/services/translator.h"
#include "feature/store_management/presentation/cubit/store_users_cubit.h"
#include "feature/store_management/presentation/pages/store_admin_hub_page.h"
#include "shared/widgets/sheet_host.h"
#include "support/applied_theme.h"
#include "support/wait.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace zv::store_admin {
namespace {

using testing::FakeStoreManagementRepository;

// The store hub in a main window at 1024x700 with the sheet host, as the console shows it.
class StoreHubSheetInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Translator::instance().load();
        repo = std::make_shared<FakeStoreManagementRepository>();
        AdminStoreUser user;
        user.id = QStringLiteral("a1");
        user.name = QStringLiteral("Dara");
        user.email = QStringLiteral("dara@zv.local");
        user.status = QStringLiteral("active");
        user.accessLevel = QStringLiteral("staff");
        // The closures hold copies of the user and the roles, because they are called after the
        // locals of SetUp are gone.
        repo->storeUsers = [user] {
            StoreUsersPage page;
            page.users = {user};
            page.total = 1;
            return page;
        };
        QList<AdminStoreRole> roles;
        for (const auto &[id, name] : {std::pair{"r1", "Manager"}, std::pair{"r2", "Cashier"}}) {
            AdminStoreRole role;
            role.id = QString::fromLatin1(id);
            role.name = QString::fromLatin1(name);
            // The code is the name in lower case, so "Manager" gets "manager".
            role.code = role.name.toLower();
            roles.append(role);
        }
        // Both role sources answer with the same list, so the hub sees the same two roles
        // whichever one it asks.
        repo->accessMeta = [roles] { return StoreAccessMeta{roles}; };
        repo->roles = [roles] { return AdminStoreRolePage{roles, int(roles.size())}; };
        store.id = QStringLiteral("s1");
        store.name = QStringLiteral("ហាងសុខា");
        window.resize(1024, 700);
        auto *stack = new QStackedWidget;
        window.setCentralWidget(stack);
        // The route factory builds nothing. The hub is pushed below as a ready-made page.
        navigator = new Navigator(stack, [](const RouteSettings &) { return nullptr; }, QStringLiteral("/"), &window);
        window.show();
        QApplication::setActiveWindow(&window);
        hub = new StoreAdminHubPage(store, repo);
        (void)navigator->pushPage(hub, RouteSettings{QStringLiteral("/store-admin-hub"), {}});
        // openEditSheet goes over the cards once without waiting for them, so the users must have
        // arrived before a test starts.
        ASSERT_TRUE(testing::waitUntil([&] { return hub->usersCubit()->state().status == StoreManagementStatus::loaded; }));
    }

    QDialog *openEditSheet()
    {
        for (QWidget *card : hub->findChildren<QWidget *>(QStringLiteral("accessUserCard")))
            if (card->isVisible() && card->property("assignmentId").toString() == u"a1")
                QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(4, 4));
        // The condition assigns on each try, so the result is null when no sheet was found before
        // the wait ended.
        QDialog *sheet = nullptr;
        testing::waitUntil([&] { return (sheet = window.findChild<QDialog *>(QStringLiteral("editAssignmentSheet"))) && sheet->isVisible(); });
        return sheet;
    }
    QDialog *asking() const
    {
        auto *question = window.findChild<QDialog *>(QStringLiteral("discardInputDialog"));
        return question && question->isVisible() ? question : nullptr;
    }
    // Matches recorded calls that contain the method's name, so it does not depend on what else
    // the record holds about the call.
    bool updatesSent() const { return repo->calls.filter(QStringLiteral("updateUserAssignment")).size() > 0; }

    testing::AppliedTheme theme;
    std::shared_ptr<FakeStoreManagementRepository> repo;
    AdminStore store;
    QMainWindow window;
    // Declared after the window it points to, so it is built after the window and destroyed before
    // it.
    SheetHost host{&window};
    Navigator *navigator = nullptr;
    // A guarded pointer that turns null if the page is deleted.
    QPointer<StoreAdminHubPage> hub;
};

// Esc over the open Role list closes the list alone; once a role was chosen, Esc and a click
// beside the sheet ask before the choice is thrown away, and the hub stays where it was.
TEST_F(StoreHubSheetInputTest, EscOverTheRoleListClosesItAloneAndAChosenRoleIsNotThrownAwayUnasked)
{
    // The guarded pointer turns null if closing deletes the sheet, so the waits below accept
    // either a hidden sheet or a deleted one.
    QPointer<QDialog> sheet = openEditSheet();
    ASSERT_TRUE(sheet);
    auto *role = sheet->findChild<QComboBox *>(QStringLiteral("editAssignmentRole"));
    // Two entries are needed so that a different role can be chosen further down.
    ASSERT_TRUE(testing::waitUntil([&] { return role->isVisible() && role->count() >= 2; }));
    role->setFocus();
    role->showPopup();
    ASSERT_TRUE(testing::waitUntil([] { return QApplication::activePopupWidget() != nullptr; }));
    // The key is sent to the popup itself, since an open popup is what receives the user's keys.
    // The sheet must neither close nor ask.
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    ASSERT_TRUE(testing::waitUntil([] { return QApplication::activePopupWidget() == nullptr; }));
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_FALSE(asking());

    // A role chosen with the keys, as a user does.
    const int before = role->currentIndex();
    // Steps away from the current entry in whichever direction exists. With two entries, index 0
    // goes Down to 1 and index 1 goes Up to 0.
    QTest::keyClick(role, before + 1 < role->count() ? Qt::Key_Down : Qt::Key_Up);
    const int chosen = role->currentIndex();
    ASSERT_NE(chosen, before);
    // The list is closed this time, so Esc concerns the sheet, which now holds a changed choice.
    QTest::keyClick(role, Qt::Key_Escape);
    ASSERT_TRUE(testing::waitUntil([&] { return asking() != nullptr; }));
    EXPECT_TRUE(sheet->isVisible());
    ASSERT_NE(QApplication::focusWidget(), nullptr) << "the question has the focus";
    // Return answers with whatever has the focus in the question. The checks after it show that
    // this answer keeps both the sheet and the chosen role.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(testing::waitUntil([&] { return !asking(); }));
    // Checked before role is used again, because role is a child of the sheet and would be gone
    // with it.
    ASSERT_TRUE(sheet && sheet->isVisible());
    EXPECT_EQ(role->currentIndex(), chosen);
    // The window's focus goes back to the field the user was in (the test window may be inactive).
    EXPECT_TRUE(testing::waitUntil([&] { return window.focusWidget() == role; }));

    // The layer lies around the sheet, so a click near its corner falls beside the sheet.
    QTest::mouseClick(SheetHost::layerOf(sheet), Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));
    QDialog *question = nullptr;
    ASSERT_TRUE(testing::waitUntil([&] { return (question = asking()) != nullptr; }));
    QTest::mouseClick(question->findChild<QPushButton *>(QStringLiteral("discardInputConfirm")), Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil([&] { return !sheet || !sheet->isVisible(); }));
    // Discarding closes the sheet only: the hub is still the current page and no update was sent.
    EXPECT_EQ(navigator->currentPage(), hub.data());
    EXPECT_FALSE(updatesSent());

    // Opened again and left untouched, Esc closes it at once.
    sheet = openEditSheet();
    ASSERT_TRUE(sheet);
    QWidget *focused = QApplication::focusWidget();
    // The key goes to the focused field if it lies inside the sheet and otherwise to the sheet
    // itself, since the focus may be elsewhere or nowhere.
    QTest::keyClick(focused && sheet->isAncestorOf(focused) ? focused : sheet.data(), Qt::Key_Escape);
    ASSERT_TRUE(testing::waitUntil([&] { return !sheet || !sheet->isVisible(); }));
    EXPECT_FALSE(asking());
    EXPECT_EQ(navigator->currentPage(), hub.data());
}

} // namespace
} // namespace zv::store_admin
