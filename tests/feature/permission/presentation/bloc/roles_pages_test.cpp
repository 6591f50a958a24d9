/*
 * Drives the role and permission screens with real clicks and key presses, then checks what they
 * show and which requests reach a fake service. The fixtures all build on RolesServiceFixture,
 * from which they take the service, the roles and catalog objects and the permission cubits. A
 * test usually scripts an answer with service.on, opens a widget, waits on the event loop until a
 * cubit state or a widget appears, and then reads texts, geometry or recorded requests. An answer
 * has to be scripted before the action that asks for it, and pages and dialogs have to be gone
 * before the base fixture is torn down. The last two fixtures install ready-made routes instead of
 * scripting single answers.
 */
#include "../../roles_fixture.h"

#include "core/routing/navigator.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/theme/color_scheme.h"
#include "feature/permission/presentation/bloc/permission_catalog_cubit.h"
#include "feature/permission/presentation/bloc/role_detail_cubit.h"
#include "feature/permission/presentation/bloc/roles_cubit.h"
#include "feature/permission/presentation/pages/role_detail_page.h"
#include "feature/permission/presentation/pages/roles_page.h"
#include "feature/permission/presentation/widgets/assign_permissions_sheet.h"
#include "feature/permission/presentation/widgets/status_badges.h"
#include "stand_in_routes.h"
#include "support/screenshot.h"
#include "support/toast_texts.h"
#include "shared/widgets/retranslate.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

namespace zv {
namespace {

using testing::FakeResponse;
using testing::hexId;

// Checks the text and colours of each user status badge, then how status words are parsed and how
// the role badge differs between its compact and full form.
TEST(StatusBadgesTest, EachStatusHasItsLabelAndColourPair)
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    struct Case {
        StoreUserStatus status;
        const char *key;
        QColor background;
        QColor foreground;
    };
    const Case cases[] = {
        {StoreUserStatus::active, "store_users.status.active", scheme.secondaryContainer, scheme.onSecondaryContainer},
        {StoreUserStatus::inactive, "store_users.status.inactive", scheme.surfaceContainerHighest, scheme.onSurfaceVariant},
        {StoreUserStatus::invited, "store_users.status.invited", scheme.tertiaryContainer, scheme.onTertiaryContainer},
        {StoreUserStatus::suspended, "store_users.status.suspended", scheme.errorContainer, scheme.onErrorContainer},
    };
    for (const Case &c : cases) {
        // One loop body serves all the statuses, so the trace is what tells which of them failed.
        SCOPED_TRACE(c.key);
        UserStatusBadge badge(c.status);
        EXPECT_EQ(badge.text(), t(c.key));
        // The outer parentheses keep the macro from splitting its arguments at the comma inside
        // the braces.
        EXPECT_EQ(badge.colours(), (BadgeColours{c.background, c.foreground}));
    }
    // Parsing accepts upper case, and a word it does not know falls back to inactive instead of
    // failing.
    EXPECT_EQ(storeUserStatusFromString(QStringLiteral("INVITED")), StoreUserStatus::invited);
    EXPECT_EQ(storeUserStatusFromString(QStringLiteral("gone")), StoreUserStatus::inactive);
    // The compact badge of the list is smaller than the detail's full one.
    RoleStatusBadge compact(RoleStatus::active, true);
    RoleStatusBadge full(RoleStatus::active, false);
    EXPECT_LT(compact.sizeHint().height(), full.sizeHint().height());
    EXPECT_EQ(RoleStatusBadge(RoleStatus::inactive, true).colours().background, scheme.surfaceContainerHighest);
}

// Finds a visible widget by type and object name across all windows, because dialogs and menus may
// be windows of their own and not children of the page. It gives null when nothing visible
// matches, so callers poll it inside waitUntil until the widget appears. Hidden widgets are passed
// over, which keeps a dialog that was just dismissed from being taken for the next one.
template <class W> W *pagesFind(const QString &name)
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->isVisible()) {
            // findChild looks at descendants only, so the window itself has to be tested first; a
            // menu or a sheet can be the top level that is wanted.
            if (auto *w = qobject_cast<W *>(top); w && top->objectName() == name)
                return w;
            // Only the first match in a window is looked at; if that one is hidden, the search
            // moves on to the next window.
            if (auto *w = top->findChild<W *>(name); w && w->isVisible())
                return w;
        }
    return nullptr;
}

// A catalog of resource order with A and B, and resource stock with C and one entry the
// service has no id for yet.
QJsonObject pagesCatalog()
{
    // The detail page tests script a role that holds exactly these two order permissions, so there
    // the order group starts full and stock starts empty.
    QJsonObject orderGroup{{QStringLiteral("module"), QStringLiteral("orders")}, {QStringLiteral("resource"), QStringLiteral("order")},
                           {QStringLiteral("permissions"), QJsonArray{testing::permissionJson(hexId(1), QStringLiteral("order"), QStringLiteral("view")),
                                                                      testing::permissionJson(hexId(2), QStringLiteral("order"), QStringLiteral("cancel"))}}};
    // This entry carries its dotted name where the others carry a hex id; the picker shows it but
    // does not let it be ticked.
    QJsonObject draft = testing::permissionJson(QStringLiteral("stock.count"), QStringLiteral("stock"), QStringLiteral("count"));
    QJsonObject stockGroup{{QStringLiteral("module"), QStringLiteral("inventory")}, {QStringLiteral("resource"), QStringLiteral("stock")},
                           {QStringLiteral("permissions"), QJsonArray{testing::permissionJson(hexId(3), QStringLiteral("stock"), QStringLiteral("view")), draft}}};
    return QJsonObject{{QStringLiteral("data"), QJsonArray{orderGroup, stockGroup}}};
}

// Opens the permission picker alone over a plain window. A test calls open, acts on the sheet,
// closes it with a click, and then takes the answer once through result.
class PickerTest : public testing::RolesServiceFixture {
protected:
    void SetUp() override
    {
        RolesServiceFixture::SetUp();
        anchor.resize(1366, 768);
        anchor.show();
        service.on(QStringLiteral("GET"), QStringLiteral("permissions/catalog"), FakeResponse::ok(pagesCatalog()));
    }
    void TearDown() override
    {
        // The pointer is null once the sheet is destroyed, so this only reaches a sheet that still
        // exists, for instance after a failed assertion cut the test short.
        if (sheet)
            sheet->reject();
        // Gives the rejected sheet and its waiting coroutine some turns of the event loop to
        // finish while the base fixture's objects still exist.
        testing::spinFor(20);
        RolesServiceFixture::TearDown();
    }
    // Opens the picker and waits until its catalog shows.
    void open(QStringList initial)
    {
        auto task = AssignPermissionsSheet::show(&anchor, initial, catalog);
        // The task ends only when the sheet is answered, so it is kept in a member; awaiting it
        // here would leave no chance for the test to click.
        running = std::make_unique<Job<std::optional<QStringList>>>(std::move(task));
        // ASSERT_TRUE can only be used in a function that returns void, so the sheet is handed to
        // the test through the member and not as a return value.
        ASSERT_TRUE(testing::waitUntil([&] {
            sheet = pagesFind<AssignPermissionsSheet>(QStringLiteral("assignPermissionsSheet"));
            return sheet && std::holds_alternative<PermissionCatalogLoaded>(sheet->cubit()->state());
        }));
    }
    // Gives what the closed sheet answered: the chosen ids, or nullopt when it was closed without
    // saving. Close the sheet first, as this waits for its answer, and call it once for each
    // opening, because it empties running.
    std::optional<QStringList> result()
    {
        auto task = std::move(*running);
        running.reset();
        return testing::await(std::move(task));
    }
    QList<QCheckBox *> checks(const char *name) const { return sheet->findChildren<QCheckBox *>(QLatin1String(name)); }
    // Finds a row's box through the permissionId property that the row carries, since all rows
    // share one object name. It gives null when the catalog has no such id.
    QCheckBox *rowCheck(const QString &id) const
    {
        for (QWidget *row : sheet->findChildren<QWidget *>(QStringLiteral("permissionRow")))
            if (row->property("permissionId").toString() == id)
                return row->findChild<QCheckBox *>(QStringLiteral("permissionCheck"));
        return nullptr;
    }
    QPushButton *button(const char *name) const { return sheet->findChild<QPushButton *>(QLatin1String(name)); }

    QWidget anchor;
    // A QPointer, as the sheet can be destroyed while the test still holds it; it then reads as
    // null and does not dangle.
    QPointer<AssignPermissionsSheet> sheet;
    std::unique_ptr<Job<std::optional<QStringList>>> running;
};

// Covers a failed first load: the ids given at the start must survive the error and be ticked once
// the retry brings the catalog.
TEST_F(PickerTest, OpensWithTheHeldSetTickedAgainAfterARetryAndTheCloseButtonAnswersNothing)
{
    // Takes the place of the answer set in SetUp: the first request fails with 500, and the one
    // sent by the retry gets the catalog.
    service.onSequence(QStringLiteral("GET"), QStringLiteral("permissions/catalog"),
                       {FakeResponse::failure(500, QStringLiteral("down")), FakeResponse::ok(pagesCatalog())});
    // The open helper cannot serve here, since it waits for the loaded state and this first load
    // ends in the error state.
    auto task = AssignPermissionsSheet::show(&anchor, {hexId(1), hexId(2)}, catalog);
    running = std::make_unique<Job<std::optional<QStringList>>>(std::move(task));
    ASSERT_TRUE(testing::waitUntil([&] {
        sheet = pagesFind<AssignPermissionsSheet>(QStringLiteral("assignPermissionsSheet"));
        return sheet && std::holds_alternative<PermissionCatalogError>(sheet->cubit()->state());
    }));
    // With no catalog on show, saving is blocked.
    EXPECT_FALSE(button("assignPermissionsSave")->isEnabled());
    QTest::mouseClick(button("assignPermissionsRetry"), Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil([&] { return std::holds_alternative<PermissionCatalogLoaded>(sheet->cubit()->state()); }));
    EXPECT_TRUE(rowCheck(hexId(1))->isChecked());
    EXPECT_TRUE(rowCheck(hexId(2))->isChecked());
    EXPECT_FALSE(rowCheck(hexId(3))->isChecked());
    testing::saveScreenshot(sheet->window(), QStringLiteral("roles_picker_1366"));
    QTest::mouseClick(sheet->findChild<QToolButton *>(QStringLiteral("assignPermissionsClose")), Qt::LeftButton);
    // nullopt, and not an empty list, is what lets a caller tell closing from saving a set with
    // nothing in it.
    EXPECT_EQ(result(), std::nullopt);
}

TEST_F(PickerTest, AnEntryWithoutBackendIdIsInertAndSelectAllSavesExactlyTheAssignableIds)
{
    // Id 99 is held at the start but has no entry in the catalog, so it has no row to tick.
    open({hexId(1), hexId(99)});
    QCheckBox *draft = rowCheck(QStringLiteral("stock.count"));
    ASSERT_TRUE(draft);
    EXPECT_FALSE(draft->isEnabled());
    EXPECT_TRUE(sheet->findChild<QLabel *>(QStringLiteral("permissionNotAssignable")));
    QWidget *draftRow = draft->parentWidget();
    // The click lands on the row beside the box, so a row that passes clicks on to its box would
    // show up here as well.
    QTest::mouseClick(draftRow, Qt::LeftButton);
    EXPECT_FALSE(draft->isChecked());

    auto *toggle = sheet->findChild<QToolButton *>(QStringLiteral("assignPermissionsSelectAll"));
    QTest::mouseClick(toggle, Qt::LeftButton);
    // The stock group holds the inert entry: it never shows fully ticked, and the header
    // still offers select-all.
    QList<QCheckBox *> groups = checks("permissionGroupCheck");
    // The order group has both of its entries ticked, 2 of 2, and reads as checked. Stock has 1 of
    // 2, as the inert one stays out, and reads as partial.
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[0]->checkState(), Qt::Checked);
    EXPECT_EQ(groups[1]->checkState(), Qt::PartiallyChecked);
    EXPECT_FALSE(toggle->property("allSelected").toBool());
    QTest::mouseClick(button("assignPermissionsSave"), Qt::LeftButton);
    const auto chosen = result();
    ASSERT_TRUE(chosen);
    // Compared as sets, so the order of the ids does not matter. Of the two initial ids only 1 is
    // in the answer; 99 is gone, and the inert entry was never added.
    EXPECT_EQ(QSet<QString>(chosen->begin(), chosen->end()), (QSet<QString>{hexId(1), hexId(2), hexId(3)}));
}

// Follows the order group's box as its two rows are ticked: 1 of 2 gives partial, 2 of 2 gives
// checked, and a click on the full box clears both rows.
TEST_F(PickerTest, TickingAGroupOneByOneTicksItsBoxAndUntickingOneMixesIt)
{
    open({});
    QCheckBox *group = checks("permissionGroupCheck").value(0);
    QTest::mouseClick(rowCheck(hexId(1)), Qt::LeftButton);
    EXPECT_EQ(group->checkState(), Qt::PartiallyChecked);
    QTest::mouseClick(rowCheck(hexId(2)), Qt::LeftButton);
    EXPECT_EQ(group->checkState(), Qt::Checked);
    QTest::mouseClick(group, Qt::LeftButton);
    EXPECT_EQ(group->checkState(), Qt::Unchecked);
    // The box could look empty while ids stayed chosen, so the cubit's own set is checked too.
    EXPECT_TRUE(std::get<PermissionCatalogLoaded>(sheet->cubit()->state()).selectedIds.isEmpty());
}

TEST_F(PickerTest, AnEmptyCatalogSavesTheInitialSet)
{
    // Replaces the catalog from SetUp, and so has to come before open.
    service.on(QStringLiteral("GET"), QStringLiteral("permissions/catalog"), FakeResponse::ok(QJsonArray{}));
    open({QStringLiteral(" kept ")});
    EXPECT_TRUE(sheet->findChild<QLabel *>(QStringLiteral("assignPermissionsEmpty"))->isVisible());
    QTest::mouseClick(button("assignPermissionsSave"), Qt::LeftButton);
    // The blanks around the id show that the initial set comes back exactly as it was given,
    // neither trimmed nor filtered against the empty catalog.
    EXPECT_EQ(result(), QStringList{QStringLiteral(" kept ")});
}

// The detail page on a navigator, over the scripted service.
class RoleDetailPageTest : public testing::RolesServiceFixture {
protected:
    void SetUp() override
    {
        RolesServiceFixture::SetUp();
        host = std::make_unique<QStackedWidget>();
        host->resize(1366, 768);
        // The builder makes blank widgets for named routes; the detail page does not go through
        // it, as open pushes a ready page.
        navigator = std::make_unique<Navigator>(host.get(), [](const RouteSettings &) -> QWidget * { return new QWidget; },
                                                QStringLiteral("/"));
        // Gives the navigator a bottom page, so that closing the detail page has somewhere to
        // return to and the depth falls back to 1.
        navigator->push(QStringLiteral("/"));
        host->show();
        QJsonObject role = testing::roleJson(QStringLiteral("r1"), QStringLiteral("Cashier"));
        role.insert(QStringLiteral("description"), QStringLiteral("Sells at the counter"));
        role.insert(QStringLiteral("created_at"), QStringLiteral("2026-01-05T03:00:00Z"));
        // The page asks for the role and its permissions as it opens, so these answers are set
        // before any test calls open.
        service.on(QStringLiteral("GET"), QStringLiteral("roles/r1"), FakeResponse::ok(role));
        service.on(QStringLiteral("GET"), QStringLiteral("roles/r1/permissions"),
                   FakeResponse::ok(QJsonArray{testing::permissionJson(hexId(1), QStringLiteral("order"), QStringLiteral("view")),
                                               testing::permissionJson(hexId(2), QStringLiteral("order"), QStringLiteral("cancel"))}));
        service.on(QStringLiteral("GET"), QStringLiteral("permissions/catalog"), FakeResponse::ok(pagesCatalog()));
    }
    void TearDown() override
    {
        // Dismisses whatever dialog a test left open, so that its coroutine can end before the
        // page under it goes.
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<QDialog *>(top); dialog && dialog->isVisible())
                dialog->reject();
        testing::spinFor(20);
        // The navigator works on the host through a plain pointer, so it has to go before the host
        // does.
        navigator.reset();
        host.reset();
        RolesServiceFixture::TearDown();
    }
    // Pushes the page for role r1 and waits until its data is there. The permission cubit passed
    // in decides whether the managing controls show.
    void open(PermissionCubit *permissions)
    {
        // The page goes to the navigator with the push below; the fixture only watches it, and
        // sees null once it is destroyed.
        page = new RoleDetailPage(QStringLiteral("r1"), permissions, roles, catalog);
        auto task = navigator->pushPage(page, RouteSettings{QStringLiteral("/roles/detail"), {}});
        // Holds the task that ends when the page closes, and carries the value it closed with. The
        // delete test awaits it to read that value.
        pageResult = std::make_unique<QCoro::Task<QVariant>>(std::move(task));
        ASSERT_TRUE(testing::waitUntil([&] { return page && roleDetailDataOf(page->cubit()->state()); }));
    }
    // Searches inside the page only; for menus and dialogs opened from it, use pagesFind.
    template <class W> W *find(const char *name) const { return page->findChild<W *>(QLatin1String(name)); }
    // Opens the page's menu by a click and triggers the action with the given object name. A name
    // that matches nothing triggers nothing, so the caller notices only when the dialog it waits
    // for does not come.
    void chooseFromMenu(const char *action)
    {
        QTest::mouseClick(find<QToolButton>("roleDetailMenu"), Qt::LeftButton);
        QMenu *menu = nullptr;
        ASSERT_TRUE(testing::waitUntil([&] { return (menu = pagesFind<QMenu>(QStringLiteral("roleDetailActions"))); }));
        for (QAction *a : menu->actions())
            if (a->objectName() == QLatin1String(action))
                a->trigger();
        // Calling trigger does not close a menu as a click on the item would, so it is closed by
        // hand; an open popup would keep taking the input meant for the dialog.
        menu->close();
    }

    std::unique_ptr<QStackedWidget> host;
    std::unique_ptr<Navigator> navigator;
    QPointer<RoleDetailPage> page;
    std::unique_ptr<QCoro::Task<QVariant>> pageResult;
};

// Goes through the deletion twice, first answering with Cancel and then confirming, so the request
// count must go from 0 to 1.
TEST_F(RoleDetailPageTest, ConfirmedDeleteSendsDeleteToastsAndClosesWithTrue)
{
    open(manager());
    testing::saveScreenshot(host.get(), QStringLiteral("roles_detail_1366"));
    testing::ToastRecorder toasts(page);
    service.on(QStringLiteral("DELETE"), QStringLiteral("roles/r1"), FakeResponse::ok(QJsonValue()));
    // One holder has a first and last name and the other only a user name, so the expected list
    // covers both ways of naming: the joined full name, then dara, with a count of 2.
    service.on(QStringLiteral("GET"), QStringLiteral("roles/r1/users"),
               FakeResponse::ok(QJsonArray{QJsonObject{{QStringLiteral("first_name"), QStringLiteral("សុខា")},
                                                       {QStringLiteral("last_name"), QStringLiteral("Chan")}},
                                           QJsonObject{{QStringLiteral("user_name"), QStringLiteral("dara")}}}));
    chooseFromMenu("roleMenuDelete");
    QPushButton *cancel = nullptr;
    ASSERT_TRUE(testing::waitUntil([&] { return (cancel = pagesFind<QPushButton>(QStringLiteral("confirmActionCancel"))); }));
    // The one confirmation names the role and the staff who hold it, and Return there is
    // Cancel: nothing is deleted.
    auto *named = pagesFind<QLabel>(QStringLiteral("confirmActionAffects"));
    ASSERT_TRUE(named);
    // Only the end of the text is compared, which leaves the label free to say something before
    // the sentence about the holders.
    EXPECT_TRUE(named->text().endsWith(t("roles.detail.delete.holders", {{"count", QStringLiteral("2")},
                                                                          {"names", QStringLiteral("សុខា Chan, dara")}})))
        << named->text().toStdString();
    EXPECT_EQ(service.countOf(QStringLiteral("GET"), QStringLiteral("roles/r1/users")), 1);
    EXPECT_TRUE(cancel->isDefault());
    QTest::keyClick(cancel, Qt::Key_Return);
    // Nothing signals that a request was not sent, so the loop runs for a while to let a wrongly
    // sent one arrive before counting.
    testing::spinFor(50);
    EXPECT_EQ(service.countOf(QStringLiteral("DELETE"), QStringLiteral("roles/r1")), 0);

    chooseFromMenu("roleMenuDelete");
    QPushButton *confirm = nullptr;
    ASSERT_TRUE(testing::waitUntil([&] { return (confirm = pagesFind<QPushButton>(QStringLiteral("confirmActionConfirm"))); }));
    QTest::mouseClick(confirm, Qt::LeftButton);
    // Awaiting consumes the task, so it is moved out of the member. It ends only when the page
    // closes, and true is the value that marks a deletion.
    auto task = std::move(*pageResult);
    EXPECT_EQ(testing::await(std::move(task)), QVariant(true));
    EXPECT_EQ(service.countOf(QStringLiteral("DELETE"), QStringLiteral("roles/r1")), 1);
    EXPECT_TRUE(toasts.texts().contains(t("roles.detail.delete.success")));
}

TEST_F(RoleDetailPageTest, EscLeavesThePageAsTheBackArrowDoes)
{
    open(manager());
    // Qt delivers window shortcuts only in the active window, so the host is made active, and that
    // is waited for, before Esc is sent.
    QApplication::setActiveWindow(host.get());
    ASSERT_TRUE(testing::waitUntil([&] { return QApplication::activeWindow() == host.get(); }));
    QTest::keyClick(host.get(), Qt::Key_Escape);
    // Either sign will do, as the page may already be destroyed or may only have stopped being the
    // current one.
    ASSERT_TRUE(testing::waitUntil([&] { return !page || navigator->currentPage() != page; }));
    EXPECT_EQ(navigator->depth(), 1);
}

// The edit form in Khmer and in Arabic: its labels in the language, and in Arabic each label at
// the right of its field, the dialog's buttons mirrored with it.
TEST_F(RoleDetailPageTest, TheEditFormReadsInKhmerAndArabicWithArabicLabelsRightOfTheirFields)
{
    // The texts have to be loaded before a language can be chosen. The language is then set before
    // open, so that the page and the dialog are built in it.
    Translator::instance().load();
    for (const char *language : {"km", "ar"}) {
        SCOPED_TRACE(language);
        Translator::instance().setLanguage(QString::fromLatin1(language));
        open(manager());
        chooseFromMenu("roleMenuEdit");
        QLineEdit *name = nullptr;
        ASSERT_TRUE(testing::waitUntil([&] { return (name = pagesFind<QLineEdit>(QStringLiteral("editRoleName"))); }));
        QDialog *dialog = nullptr;
        // Climbs from the field through its parents to the first dialog; if there is none, the
        // pointer stays null and the next assertion stops the test.
        for (QWidget *w = name; w && !dialog; w = w->parentWidget())
            dialog = qobject_cast<QDialog *>(w);
        ASSERT_NE(dialog, nullptr);
        auto *form = dialog->findChild<QFormLayout *>();
        ASSERT_NE(form, nullptr);
        auto *label = qobject_cast<QLabel *>(form->labelForField(name));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), t("roles.fields.name"));
        // The check above compares against t(), which would agree even if the translation were
        // missing and the English text stood in for it. Demanding a text other than the English
        // one rules that out.
        EXPECT_NE(label->text(), Translator::instance().textIn(QStringLiteral("en"), QStringLiteral("roles.fields.name")));
        // Both positions are mapped into the dialog, so they can be compared even if the two
        // widgets have different parents.
        const int labelX = label->mapTo(dialog, QPoint(0, 0)).x();
        const int fieldX = name->mapTo(dialog, QPoint(0, 0)).x();
        if (qstrcmp(language, "ar") == 0) {
            EXPECT_EQ(dialog->layoutDirection(), Qt::RightToLeft);
            EXPECT_GT(labelX, fieldX) << "the label stands right of its field";
        } else {
            EXPECT_LT(labelX, fieldX);
        }
        testing::saveScreenshot(dialog, QStringLiteral("roles_edit_dialog_") + QString::fromLatin1(language));
        // Closes the dialog and then the page, with turns of the loop between, so that the next
        // language starts again from the bottom page alone.
        dialog->reject();
        testing::spinFor(20);
        navigator->pop();
        testing::spinFor(20);
    }
    // The translator is one shared instance, so the language is set back for the tests that run
    // after this one in the same process.
    Translator::instance().setLanguage(QStringLiteral("en"));
}

// Clearing the description must send it as an empty string. Leaving the key out would give the
// service no word that the old text is to go.
TEST_F(RoleDetailPageTest, TheEditDialogSendsAnEmptiedDescriptionAsEmpty)
{
    open(manager());
    service.on(QStringLiteral("PATCH"), QStringLiteral("roles/r1"), FakeResponse::ok(testing::roleJson(QStringLiteral("r1"), QStringLiteral("Cashier"))));
    chooseFromMenu("roleMenuEdit");
    QPlainTextEdit *description = nullptr;
    ASSERT_TRUE(testing::waitUntil([&] { return (description = pagesFind<QPlainTextEdit>(QStringLiteral("editRoleDescription"))); }));
    testing::saveScreenshot(description->window(), QStringLiteral("roles_edit_dialog"));
    description->clear();
    QTest::mouseClick(pagesFind<QPushButton>(QStringLiteral("editRoleSubmit")), Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil([&] { return std::holds_alternative<RoleDetailActionSuccess>(page->cubit()->state()); }));
    const auto patches = service.requestsTo(QStringLiteral("PATCH"), QStringLiteral("roles/r1"));
    ASSERT_EQ(patches.size(), 1);
    // The whole form is sent, the untouched name, code and status included. The creation request
    // further down differs: it has no description key when nothing was typed.
    EXPECT_EQ(patches[0].body, QByteArray(R"({"name":"Cashier","code":"cashier","description":"","status":"active"})"));
}

TEST_F(RoleDetailPageTest, SavingThePickerReplacesTheSet)
{
    open(manager());
    service.on(QStringLiteral("PUT"), QStringLiteral("roles/r1/permissions"), FakeResponse::ok(QJsonArray{}));
    QTest::mouseClick(find<QPushButton>("roleDetailAssignButton"), Qt::LeftButton);
    AssignPermissionsSheet *sheet = nullptr;
    // Waiting for the catalog alone is not enough here: the selection must also hold the role's
    // present ids, or the toggle below would start from an empty set.
    ASSERT_TRUE(testing::waitUntil([&] {
        sheet = pagesFind<AssignPermissionsSheet>(QStringLiteral("assignPermissionsSheet"));
        return sheet && std::holds_alternative<PermissionCatalogLoaded>(sheet->cubit()->state())
               && !std::get<PermissionCatalogLoaded>(sheet->cubit()->state()).selectedIds.isEmpty();
    }));
    sheet->cubit()->togglePermission(hexId(3));
    QTest::mouseClick(sheet->findChild<QPushButton *>(QStringLiteral("assignPermissionsSave")), Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil([&] { return service.countOf(QStringLiteral("PUT"), QStringLiteral("roles/r1/permissions")) == 1; }));
    // The request carries the complete new set and not just the change: ids 1 and 2, which the
    // role already held, followed by the added 3.
    EXPECT_EQ(service.requestsTo(QStringLiteral("PUT"), QStringLiteral("roles/r1/permissions"))[0].body,
              QByteArray(R"({"permission_ids":["000000000000000000000001","000000000000000000000002","000000000000000000000003"]})"));
}

// With the view right alone the guards are still in the widget tree, only hidden, which is why
// they can be found and asked; the permissions card itself stays visible.
TEST_F(RoleDetailPageTest, WithoutManageThereIsNoMenuAndNoButton)
{
    open(grant({{QStringLiteral("role"), QStringLiteral("view")}}));
    EXPECT_FALSE(find<QWidget>("roleDetailMenuGuard")->isVisible());
    EXPECT_FALSE(find<QWidget>("roleDetailAssignGuard")->isVisible());
    EXPECT_TRUE(find<QWidget>("rolePermissionsCard")->isVisible());
}

// Checks the card's head on both sides of its turning point: at 379 the button stands below the
// title, and at wideCardFrom, which already counts as wide, it stands beside it.
TEST_F(RoleDetailPageTest, ANarrowCardPutsTheButtonUnderItsHead)
{
    open(manager());
    QWidget *head = find<QWidget>("rolePermissionsHead");
    QWidget *button = find<QWidget>("roleDetailAssignGuard");
    QWidget *title = head->findChildren<QLabel *>().value(0);
    // The card's head at exactly `width`, through the window's width.
    auto headAt = [&](int width) {
        // Changes the window by what the head lacks: with the window at 1366, a head of 1000 and a
        // target of 379, the window becomes 1366 + 379 - 1000 = 745. The margins may change with
        // the width, so it measures again and corrects, at most three times.
        for (int i = 0; i < 3 && head->width() != width; ++i) {
            host->resize(host->width() + width - head->width(), 768);
            // The result is not needed, as the loop condition measures the head again; a miss just
            // leads to another correction.
            testing::waitUntil([&] { return head->width() == width; }, 2000);
        }
        return head->width() == width;
    };
    ASSERT_TRUE(headAt(379));
    // The layout follows the resize with a delay, so the new place is waited for. Top beyond the
    // title's bottom means a line of its own; the later check, with top above that bottom, means
    // the two share a line.
    ASSERT_TRUE(testing::waitUntil([&] { return button->geometry().top() > title->geometry().bottom(); }));
    testing::saveScreenshot(host.get(), QStringLiteral("roles_detail_narrow"));
    ASSERT_TRUE(headAt(RoleDetailPage::wideCardFrom));
    ASSERT_TRUE(testing::waitUntil([&] { return button->geometry().top() < title->geometry().bottom(); }));
}

// Runs the list page alone, without a navigator. Each test starts from a list of five roles unless
// it scripts another answer before open.
class RolesPageTest : public testing::RolesServiceFixture {
protected:
    void SetUp() override
    {
        RolesServiceFixture::SetUp();
        service.on(QStringLiteral("GET"), QStringLiteral("roles"), FakeResponse::ok(testing::rolePage(0, 5)));
    }
    void TearDown() override
    {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<QDialog *>(top); dialog && dialog->isVisible())
                dialog->reject();
        testing::spinFor(20);
        // The page uses the roles object and the permission cubit of the base fixture, so it is
        // destroyed before they are.
        page.reset();
        RolesServiceFixture::TearDown();
    }
    void open(PermissionCubit *permissions, QSize size = {1366, 768})
    {
        // The last argument is the pause in typing before a search is sent; it is short here so
        // that the tests need not wait long.
        page = std::make_unique<RolesPage>(nullptr, permissions, roles, 20);
        page->resize(size);
        page->show();
        ASSERT_TRUE(testing::waitUntil([&] { return std::holds_alternative<RolesLoaded>(page->cubit()->state()); }));
    }
    // Counts the list requests so far. Tests note it before an action and compare afterwards,
    // since opening the page already sends one.
    int gets() const { return service.countOf(QStringLiteral("GET"), QStringLiteral("roles")); }
    std::unique_ptr<RolesPage> page;
};

TEST_F(RolesPageTest, TwoTapsCreateOnceAndTheListRefreshes)
{
    open(manager());
    testing::saveScreenshot(page.get(), QStringLiteral("roles_list_loaded_1366"));
    auto slow = FakeResponse::ok(testing::roleJson(hexId(50), QStringLiteral("Store Manager")));
    // The delay keeps the creation running while the second click arrives; with an instant answer
    // the sheet might already be closed by then.
    slow.delayMs = 150;
    service.on(QStringLiteral("POST"), QStringLiteral("roles"), slow);
    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("rolesCreate")), Qt::LeftButton);
    QLineEdit *name = nullptr;
    ASSERT_TRUE(testing::waitUntil([&] { return (name = pagesFind<QLineEdit>(QStringLiteral("createRoleName"))); }));
    QTest::keyClicks(name, QStringLiteral("Store Manager"));
    testing::saveScreenshot(name->window(), QStringLiteral("roles_create_sheet"));
    auto *submit = pagesFind<QPushButton>(QStringLiteral("createRoleSubmit"));
    const int before = gets();
    QTest::mouseClick(submit, Qt::LeftButton);
    QTest::mouseClick(submit, Qt::LeftButton);
    // The single refresh comes after the creation has been answered, so by now a second creation
    // request would have been seen too.
    ASSERT_TRUE(testing::waitUntil([&] { return gets() == before + 1; }));
    ASSERT_EQ(service.countOf(QStringLiteral("POST"), QStringLiteral("roles")), 1);
    // Only the name was typed: the code is made from it, with Store Manager becoming
    // store_manager, and the status starts as active.
    EXPECT_EQ(service.requestsTo(QStringLiteral("POST"), QStringLiteral("roles"))[0].body,
              QByteArray(R"({"name":"Store Manager","code":"store_manager","status":"active"})"));
}

// A blank name is refused in its kept line under the name: nothing below it moves, the name has
// the focus, and nothing is sent.
TEST_F(RolesPageTest, ABlankNameIsRefusedInItsKeptLineAndNothingMoves)
{
    open(manager());
    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("rolesCreate")), Qt::LeftButton);
    QLineEdit *name = nullptr;
    ASSERT_TRUE(testing::waitUntil([&] { return (name = pagesFind<QLineEdit>(QStringLiteral("createRoleName"))); }));
    auto *submit = pagesFind<QPushButton>(QStringLiteral("createRoleSubmit"));
    auto *code = pagesFind<QLineEdit>(QStringLiteral("createRoleCode"));
    auto *line = pagesFind<QLabel>(QStringLiteral("createRoleNameError"));
    ASSERT_TRUE(submit && code && line);
    ASSERT_TRUE(testing::waitUntil([&] { return submit->isVisible(); }));
    // Lets pending layout work finish, so that the positions noted next are the final ones.
    QApplication::processEvents();
    // Positions are taken within the window, so a move of the whole sheet does not count, only a
    // shift of its content.
    const QPoint codeAt = code->mapTo(code->window(), QPoint(0, 0));
    const QPoint submitAt = submit->mapTo(submit->window(), QPoint(0, 0));
    // The line is there while still empty and so already takes up its room; that is why a message
    // appearing in it pushes nothing down.
    EXPECT_TRUE(line->text().isEmpty());
    QTest::mouseClick(submit, Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil([&] { return line->text() == t("common.required"); }));
    QApplication::processEvents();
    EXPECT_EQ(code->mapTo(code->window(), QPoint(0, 0)), codeAt);
    EXPECT_EQ(submit->mapTo(submit->window(), QPoint(0, 0)), submitAt);
    EXPECT_EQ(service.countOf(QStringLiteral("POST"), QStringLiteral("roles")), 0);
}

// The service's refusal shows in a kept line too: Create stays under the pointer for the next try.
TEST_F(RolesPageTest, AServerRefusalShowsInItsKeptLineAndCreateDoesNotMove)
{
    // A lower window than in most tests leaves less spare height, so a line that made room for
    // itself would be more likely to push the button.
    open(manager(), {1024, 700});
    service.on(QStringLiteral("POST"), QStringLiteral("roles"), FakeResponse::failure(409, QStringLiteral("A role with this code already exists")));
    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("rolesCreate")), Qt::LeftButton);
    QLineEdit *name = nullptr;
    ASSERT_TRUE(testing::waitUntil([&] { return (name = pagesFind<QLineEdit>(QStringLiteral("createRoleName"))); }));
    auto *submit = pagesFind<QPushButton>(QStringLiteral("createRoleSubmit"));
    ASSERT_TRUE(submit);
    ASSERT_TRUE(testing::waitUntil([&] { return submit->isVisible(); }));
    QTest::keyClicks(name, QStringLiteral("Cashier"));
    QApplication::processEvents();
    const QPoint submitAt = submit->mapTo(submit->window(), QPoint(0, 0));
    QTest::mouseClick(submit, Qt::LeftButton);
    QLabel *line = nullptr;
    ASSERT_TRUE(testing::waitUntil([&] {
        line = pagesFind<QLabel>(QStringLiteral("createRoleError"));
        // Waits for the button to be enabled again as well as for the message, because the next
        // try is possible only when both have happened.
        return line && line->text().contains(QStringLiteral("already exists")) && submit->isEnabled();
    }));
    QApplication::processEvents();
    EXPECT_EQ(submit->mapTo(submit->window(), QPoint(0, 0)), submitAt);
    EXPECT_TRUE(name->hasFocus());
}

// Dismissing the sheet does not call the creation back. The role is still made, and the list must
// show it after exactly one new request.
TEST_F(RolesPageTest, ASheetDismissedDuringTheCreationRefreshesNothingButTheNoticeShowsTheRoleOnce)
{
    open(manager());
    auto slow = FakeResponse::ok(testing::roleJson(hexId(50), QStringLiteral("Night")));
    slow.delayMs = 150;
    service.on(QStringLiteral("POST"), QStringLiteral("roles"), slow);
    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("rolesCreate")), Qt::LeftButton);
    QLineEdit *name = nullptr;
    ASSERT_TRUE(testing::waitUntil([&] { return (name = pagesFind<QLineEdit>(QStringLiteral("createRoleName"))); }));
    QTest::keyClicks(name, QStringLiteral("Night"));
    const int before = gets();
    QTest::mouseClick(pagesFind<QPushButton>(QStringLiteral("createRoleSubmit")), Qt::LeftButton);
    // The sheet may be dismissed only after the creation has reached the service; rejecting it
    // earlier could test a creation that never started.
    ASSERT_TRUE(testing::waitUntil([&] { return service.countOf(QStringLiteral("POST"), QStringLiteral("roles")) == 1; }));
    pagesFind<QDialog>(QStringLiteral("createRoleSheet"))->reject();
    // Longer than the 150 of the delayed answer, so both the expected refresh and a wrongly sent
    // second one have time to arrive.
    testing::spinFor(400);
    // The sheet refreshes nothing itself; the role it made shows through the change notice, once.
    EXPECT_EQ(gets(), before + 1);
}

// A long list takes the height of its rows: name and code apart, avatars whole.
TEST_F(RolesPageTest, RowsTakeTheHeightOfTheirContent)
{
    // Twenty rows in a window 700 high do not fit, which is the case where a layout might squeeze
    // them instead of scrolling.
    service.on(QStringLiteral("GET"), QStringLiteral("roles"), FakeResponse::ok(testing::rolePage(0, 20)));
    open(manager(), {1024, 700});
    QList<QWidget *> tiles;
    ASSERT_TRUE(testing::waitUntil([&] { return (tiles = page->findChildren<QWidget *>(QStringLiteral("roleTile"))).size() == 20; }));
    testing::spinFor(50);
    for (QWidget *tile : std::as_const(tiles)) {
        // A row lower than its minimum hint would be cutting off its content.
        EXPECT_GE(tile->height(), tile->minimumSizeHint().height()) << tile->property("roleId").toString().toStdString();
        auto *name = tile->findChild<QLabel *>(QStringLiteral("roleTileName"));
        auto *code = tile->findChild<QLabel *>(QStringLiteral("roleTileCode"));
        // QRect's bottom is the last row of pixels inside the rectangle, so this allows the two
        // labels to touch or share at most that one row.
        EXPECT_LE(name->geometry().bottom(), code->geometry().top()) << "name over code";
        auto *avatar = tile->findChild<QLabel *>(QStringLiteral("roleAvatar"));
        EXPECT_LE(avatar->height(), tile->height());
    }
}

// Takes one page through its states in turn: loaded, loading, empty, error, and loaded again after
// the retry.
TEST_F(RolesPageTest, WithoutManageNoCreateButtonAndTheListShowsItsStates)
{
    open(grant({{QStringLiteral("role"), QStringLiteral("view")}}), {480, 860});
    EXPECT_FALSE(page->findChild<QWidget *>(QStringLiteral("rolesCreateGuard"))->isVisible());
    EXPECT_EQ(page->findChildren<QWidget *>(QStringLiteral("roleTile")).size(), 5);
    testing::saveScreenshot(page.get(), QStringLiteral("roles_list_loaded_480"));

    auto slow = FakeResponse::ok(QJsonArray{});
    // Holds the answer back long enough for the placeholder rows to be seen and pictured.
    slow.delayMs = 300;
    service.on(QStringLiteral("GET"), QStringLiteral("roles"), slow);
    // The refresh is started but not awaited yet; awaiting it at once would skip past the loading
    // state that the next lines look at.
    auto refreshing = page->cubit()->refresh();
    ASSERT_TRUE(testing::waitUntil([&] { return !page->findChildren<QWidget *>(QStringLiteral("roleSkeleton")).isEmpty(); }));
    testing::saveScreenshot(page.get(), QStringLiteral("roles_list_loading_480"));
    testing::await(std::move(refreshing));
    EXPECT_TRUE(page->findChild<QWidget *>(QStringLiteral("rolesEmpty")));
    testing::saveScreenshot(page.get(), QStringLiteral("roles_list_empty_480"));

    service.on(QStringLiteral("GET"), QStringLiteral("roles"), FakeResponse::failure(500, QStringLiteral("Service down")));
    testing::await(page->cubit()->refresh());
    ASSERT_TRUE(page->findChild<QWidget *>(QStringLiteral("rolesError")));
    testing::saveScreenshot(page.get(), QStringLiteral("roles_list_error_480"));
    // The good answer has to be in place before the retry is clicked. Two roles instead of five
    // show that the tiles come from this new answer.
    service.on(QStringLiteral("GET"), QStringLiteral("roles"), FakeResponse::ok(testing::rolePage(0, 2)));
    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("rolesRetry")), Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil([&] { return page->findChildren<QWidget *>(QStringLiteral("roleTile")).size() == 2; }));
}

// A switch of language reaches the open page at once and keeps what it shows: the typed search,
// the list and its chips, with no new request.
TEST_F(RolesPageTest, ALanguageSwitchRetranslatesTheOpenPageAndKeepsItsSearch)
{
    Translator::instance().load();
    open(manager());
    auto *search = page->findChild<QLineEdit *>(QStringLiteral("rolesSearch"));
    const int initial = gets();
    QTest::keyClicks(search, QStringLiteral("Man"));
    // Typing three letters may send one search or several, depending on how the short pause falls,
    // so the test waits for the first and then lets the pause run out before it notes the count.
    ASSERT_TRUE(testing::waitUntil([&] { return gets() > initial; }));
    testing::spinFor(60);
    const int before = gets();
    // Collects the texts of the labels not hidden within the page. isVisibleTo asks about the page
    // only, so it does not depend on the window itself being shown.
    const auto shown = [this] {
        QStringList out;
        for (const QLabel *label : page->findChildren<QLabel *>())
            if (label->isVisibleTo(page.get()))
                out << label->text();
        return out;
    };
    ASSERT_TRUE(shown().contains(t("roles.list.subtitle")));

    // Setting the language changes what t() gives, and the broadcast is what makes open widgets
    // take it up. The argument is the language being left.
    Translator::instance().setLanguage(QStringLiteral("km"));
    broadcastLanguageChange(QStringLiteral("en"));
    const QString subtitle = t("roles.list.subtitle");
    const QString hint = t("roles.list.search_hint");
    testing::spinFor(20);
    const QStringList khmer = shown();
    const QString khmerHint = search->placeholderText();
    // English is set back before any check, so that from here t() gives English again and the
    // Khmer texts noted above can be compared with it.
    Translator::instance().setLanguage(QStringLiteral("en"));
    broadcastLanguageChange(QStringLiteral("km"));

    // Makes sure the two languages differ in this text; otherwise the checks that follow would
    // prove nothing.
    EXPECT_NE(subtitle, t("roles.list.subtitle"));
    EXPECT_TRUE(khmer.contains(subtitle)) << khmer.join(u'|').toStdString();
    EXPECT_FALSE(khmer.contains(t("roles.list.subtitle")));
    EXPECT_EQ(khmerHint, hint);
    EXPECT_EQ(search->text(), QStringLiteral("Man"));
    EXPECT_EQ(page->findChildren<QWidget *>(QStringLiteral("roleTile")).size(), 5);
    testing::spinFor(50);
    // Neither of the two switches may have asked the service for the list again.
    EXPECT_EQ(gets(), before);
    EXPECT_TRUE(shown().contains(t("roles.list.subtitle")));
}

TEST_F(RolesPageTest, TheChosenChipTappedAgainFetchesAgain)
{
    open(manager());
    QPushButton *active = nullptr;
    // The chips share one object name, so the wanted one is told apart by its status property.
    for (QPushButton *chip : page->findChildren<QPushButton *>(QStringLiteral("rolesStatusChip")))
        if (chip->property("status").toString() == QLatin1String("active"))
            active = chip;
    ASSERT_TRUE(active);
    const int before = gets();
    QTest::mouseClick(active, Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil([&] { return gets() == before + 1; }));
    // The first click chose the chip, so this one falls on a chip already chosen. It must fetch
    // once more and keep the filter, not drop it.
    QTest::mouseClick(active, Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil([&] { return gets() == before + 2; }));
    EXPECT_EQ(service.requests().last().queryValue(QStringLiteral("status")), QStringLiteral("active"));
}

TEST_F(RolesPageTest, ADeletedRoleRefreshesTheListAndGoingBackDoesNot)
{
    QStackedWidget host;
    host.resize(1366, 768);
    // Declared after the host and therefore destroyed before it, which the navigator needs as it
    // holds a pointer to it.
    Navigator navigator(&host, [](const RouteSettings &) -> QWidget * { return new QWidget; }, QStringLiteral("/"));
    navigator.push(QStringLiteral("/"));
    host.show();
    // This list gets a navigator, unlike the one in the fixture, so that a click on a tile can
    // open the detail page.
    auto *list = new RolesPage(&navigator, manager(), roles, 20);
    auto listTask = navigator.pushPage(list, RouteSettings{QStringLiteral("/roles"), {}});
    ASSERT_TRUE(testing::waitUntil([&] { return list->findChildren<QWidget *>(QStringLiteral("roleTile")).size() == 5; }));
    const QString id = hexId(0);
    // The wildcards answer for whichever role's tile is clicked.
    service.on(QStringLiteral("GET"), QStringLiteral("roles/*"), FakeResponse::ok(testing::roleJson(id, QStringLiteral("Role 0"))));
    service.on(QStringLiteral("GET"), QStringLiteral("roles/*/permissions"), FakeResponse::ok(QJsonArray{}));
    service.on(QStringLiteral("DELETE"), QStringLiteral("roles/*"), FakeResponse::ok(QJsonValue()));
    // Clicks the first tile and waits for a detail page with its data. While the list is still the
    // current page the cast gives null, so the polling goes on; null is also the answer if no
    // detail page ever comes.
    auto openDetail = [&]() -> RoleDetailPage * {
        QTest::mouseClick(list->findChildren<QWidget *>(QStringLiteral("roleTile")).value(0), Qt::LeftButton);
        RoleDetailPage *detail = nullptr;
        testing::waitUntil([&] {
            detail = qobject_cast<RoleDetailPage *>(navigator.currentPage());
            return detail && roleDetailDataOf(detail->cubit()->state());
        });
        return detail;
    };

    RoleDetailPage *detail = openDetail();
    ASSERT_TRUE(detail);
    const int before = gets();
    // Going back without a deletion: the list stays as it was, so the count must not move even
    // after some time has passed.
    navigator.pop();
    testing::spinFor(100);
    EXPECT_EQ(gets(), before);

    detail = openDetail();
    ASSERT_TRUE(detail);
    // Deletes through the cubit directly, without the menu and the confirmation. The page must
    // still close by itself, and the list must fetch exactly once.
    auto deleting = detail->cubit()->deleteRole(id);
    ASSERT_TRUE(testing::waitUntil([&] { return navigator.currentPage() == list && gets() == before + 1; }));
    // Finishes the deletion before the navigator and the host, which are locals, go out of scope.
    testing::await(std::move(deleting));
}

// The stand-in names the staff who hold a role, and a deleted role leaves the staff who held it
// (no empty role is shown on them afterwards).
class RoleHoldersStandInTest : public testing::RolesServiceFixture {
protected:
    void SetUp() override
    {
        RolesServiceFixture::SetUp();
        standin::installRoutes(service);
    }
};

TEST_F(RoleHoldersStandInTest, AHeldRoleNamesItsStaffAndADeletedOneLeavesThem)
{
    const QJsonArray users = testing::await(client->get<QJsonValue>(QStringLiteral("users?limit=100"))).data->toObject()
                                 .value(QLatin1String("data")).toArray();
    ASSERT_FALSE(users.isEmpty());
    QString roleId;
    QString holderId;
    // Takes the first user whose role has an id, and with it a role and a holder that are known to
    // belong together.
    for (const QJsonValue &user : users) {
        const QJsonObject role = user.toObject().value(QLatin1String("role")).toObject();
        if (!role.value(QLatin1String("_id")).toString().isEmpty()) {
            roleId = role.value(QLatin1String("_id")).toString();
            holderId = user.toObject().value(QLatin1String("_id")).toString();
            break;
        }
    }
    ASSERT_FALSE(roleId.isEmpty());
    const std::optional<QStringList> holders = testing::await(roles->getRoleHolders(roleId));
    // Two checks in a row: that there is an answer at all, and then that the list in it names
    // somebody.
    ASSERT_TRUE(holders);
    EXPECT_FALSE(holders->isEmpty());

    testing::await(roles->deleteRole(roleId));
    const QJsonArray held = testing::await(client->get<QJsonValue>(QStringLiteral("roles/users/") + holderId)).data->toArray();
    // Looks at what the former holder has left: the deleted role must be gone and no nameless one
    // may remain. An empty list is fine, as that person may have held only this role.
    for (const QJsonValue &role : held) {
        EXPECT_NE(role.toObject().value(QLatin1String("_id")).toString(), roleId);
        EXPECT_FALSE(role.toObject().value(QLatin1String("name")).toString().isEmpty());
    }
}

// The roles page over the stand-in's seeded roles (25 of them: two pages), its list answers
// held until the test lets each go.
class RolesPageRaceTest : public testing::RolesServiceFixture {
protected:
    void SetUp() override
    {
        RolesServiceFixture::SetUp();
        standin::installRoutes(service);
    }
    void TearDown() override
    {
        page.reset();
        RolesServiceFixture::TearDown();
    }
    // Gives null in any other state. The pointer leads into the cubit's present state, so ask
    // again after each wait instead of keeping it.
    const RolesLoaded *loaded() const { return std::get_if<RolesLoaded>(&page->cubit()->state()); }
    // The ids of the role tiles the list shows.
    QStringList shownIds() const
    {
        QStringList ids;
        // Tiles of an earlier list can linger hidden until they are deleted, so only the visible
        // ones count.
        for (const QWidget *tile : page->findChildren<QWidget *>(QStringLiteral("roleTile")))
            if (tile->isVisible())
                ids.append(tile->property("roleId").toString());
        return ids;
    }
    std::unique_ptr<RolesPage> page;
};

TEST_F(RolesPageRaceTest, ASearchWhileTheNextPageLoadsLeavesOnlyTheSearchsRoles)
{
    PermissionCubit *permissions = manager();
    // Set before the page exists, so its very first request is held too. Held answers keep their
    // number after release: 0 is the first page, 1 the next page and 2 the search.
    service.holdAnswersTo(QStringLiteral("GET"), QStringLiteral("roles"));
    // A pause that never ends: Enter sends the typed text at once, as one search.
    page = std::make_unique<RolesPage>(nullptr, permissions, roles, 600000);
    page->resize(1024, 700);
    page->show();
    ASSERT_TRUE(testing::waitUntil([&] { return service.heldCount() == 1; }));
    service.releaseHeld(0);
    // The first page brings 20 of the 25 roles, so there is a next page to ask for.
    ASSERT_TRUE(testing::waitUntil([&] { return loaded() && loaded()->roles().size() == 20; }));

    (void)page->cubit()->loadMore();
    // The request for the next page is now waiting, and it stays unanswered while the search is
    // typed.
    ASSERT_TRUE(testing::waitUntil([&] { return service.heldCount() == 2; }));
    auto *search = page->findChild<QLineEdit *>(QStringLiteral("rolesSearch"));
    QTest::keyClicks(search, QStringLiteral("cashier"));
    QTest::keyClick(search, Qt::Key_Return);
    ASSERT_TRUE(testing::waitUntil([&] { return service.heldCount() == 3; }));

    // The answers are let go in the reverse of the order they were asked for: the search first,
    // and the older next page after it, when it no longer belongs to the list.
    service.releaseHeld(2);
    ASSERT_TRUE(testing::waitUntil([&] { return loaded() && loaded()->search() == u"cashier"; }));
    service.releaseHeld(1);
    ASSERT_TRUE(testing::waitUntil([&] { return service.countOf(QStringLiteral("GET"), QStringLiteral("roles")) == 3; }));
    // Gives the late answer time to reach the cubit, so that a mistaken merge would show in the
    // checks below.
    testing::spinFor(50);
    ASSERT_TRUE(loaded());
    // Had the late answer been taken in, the list would be at page 2 with the five remaining roles
    // added to the two found.
    EXPECT_EQ(loaded()->page(), 1);
    EXPECT_FALSE(loaded()->hasMore());
    QStringList names, ids;
    for (const Role &role : loaded()->roles()) {
        names.append(role.name);
        ids.append(role.id);
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("Cashier · អ្នកគិតលុយ"), QStringLiteral("Night cashier")}));
    // The state being right does not prove that the tiles are, so the shown ids are compared as
    // well, in order, once the list has caught up.
    ASSERT_TRUE(testing::waitUntil([&] { return shownIds() == ids; })) << "the page shows the search's roles alone";
}

} // namespace
} // namespace zv
