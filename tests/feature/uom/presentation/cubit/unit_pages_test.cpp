/*
 * Drives the unit list page and the unit form as a user would, finding widgets by object name and
 * clicking or typing into them. Behind the page stand a repository with four fixed units and a
 * permission cubit loaded with the grants a test names; open() puts these together and returns
 * once the list is in. Answers can be held at a gate, which lets a test destroy the page while a
 * request is still out. The form tests need no session or permissions and work on a form and a
 * cubit alone.
 */
#include "core/services/auth_service.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_storage.h"
#include "shared/bloc/permission_cubit.h"
#include "shared/widgets/permission_guard.h"
#include "feature/uom/presentation/cubit/unit_management_cubit.h"
#include "feature/uom/presentation/pages/unit_form_page.h"
#include "feature/uom/presentation/pages/unit_management_page.h"
#include "shared/widgets/custom_text_field.h"
#include "support/confirm_answer.h"
#include "support/wait.h"

#include <QCoro/QCoroSignal>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace zv {
namespace {

// The code is the symbol in upper case, so "bdl" gives "BDL". The product count matters most here,
// because it decides whether the page lets a unit be deleted.
Unit pageUnit(const char *id, const char *name, const char *symbol, bool global, int products)
{
    Unit u;
    u.id = QString::fromLatin1(id);
    u.name = QString::fromLatin1(name);
    u.code = QString::fromLatin1(symbol).toUpper();
    u.symbol = QString::fromLatin1(symbol);
    u.isGlobal = global;
    u.productCount = products;
    return u;
}

// Answers at once or, with `held` set, once released.
class ListedUomRepository final : public UomRepository {
public:
    // One global unit and three custom ones. The custom units are used by 1, 2 and 0 products,
    // which covers the singular text, the plural text and a unit that can be deleted.
    QList<Unit> units{pageUnit("1", "Kilogram", "kg", true, 14), pageUnit("2", "Bundle", "bdl", false, 1),
                      pageUnit("3", "Sack", "sack", false, 2), pageUnit("4", "Tray", "tray", false, 0)};
    int deletes = 0;
    int answered = 0;
    bool held = false;
    std::shared_ptr<QObject> gate = std::make_shared<QObject>();

    // Wakes the calls waiting on the gate. The name has to differ from the last one, or Qt would
    // not emit objectNameChanged.
    void release() { gate->setObjectName(gate->objectName() + u'x'); }

    QCoro::Task<QList<Unit>> getUnits() override
    {
        co_await pass();
        // Copied after the wait, so the answer is the list as it stands at release.
        auto copy = units;
        co_return copy;
    }
    // Create and update ignore the gate and are not counted in `answered`.
    QCoro::Task<Unit> createUnit(json::OrderedObject) override { co_return Unit{}; }
    QCoro::Task<Unit> updateUnit(QString, json::OrderedObject) override { co_return Unit{}; }
    QCoro::Task<void> deleteUnit(QString) override
    {
        // Counted before the wait, so a test can tell that the delete is out while its answer is
        // still held. The unit stays in `units`, so a reload lists four again.
        ++deletes;
        co_await pass();
    }

private:
    QCoro::Task<> pass()
    {
        if (held) {
            const std::shared_ptr<QObject> g = gate;
            co_await qCoro(g.get(), &QObject::objectNameChanged);
        }
        ++answered;
    }
};

// Answers with a single role that holds exactly the listed resource and action pairs, so a test
// names what its user may do and gets nothing more.
class OnlyGrants final : public PermissionRepository {
public:
    QList<std::pair<QString, QString>> grants;
    QCoro::Task<RolePermissionCatalogEntity> getRolePermissionCatalog() override
    {
        RoleWithPermissionsEntity role;
        for (const auto &[resource, action] : grants) {
            PermissionEntity p;
            p.resource = resource;
            p.action = action;
            role.permissions.append(p);
        }
        co_return RolePermissionCatalogEntity{{role}};
    }
};

class UnitPagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Preferences::setShared(std::make_shared<Preferences>(dir.path() + QStringLiteral("/p.ini")));
        SecureStorage::setShared(std::make_shared<InMemorySecureStorage>());
        auth = std::make_shared<AuthService>();
        // The session is saved before open() hands `auth` to the permission cubit.
        testing::await(auth->saveAuthResponse(QJsonObject{{QStringLiteral("access_token"), QStringLiteral("t")},
                                                          {QStringLiteral("refresh_token"), QStringLiteral("r")}}));
    }
    void TearDown() override
    {
        // The page was given a bare pointer to the permission cubit, so it has to be destroyed
        // first.
        page.reset();
        permissions.reset();
        Preferences::setShared(nullptr);
        SecureStorage::setShared(nullptr);
    }
    // Loads the permissions before building the page, so its guards have their grants from the
    // start. It then waits until the list holds four units, so the repository must not be held
    // when this is called.
    void open(QList<std::pair<QString, QString>> grants, int width = 1000)
    {
        auto grantsRepo = std::make_shared<OnlyGrants>();
        grantsRepo->grants = std::move(grants);
        permissions = std::make_unique<PermissionCubit>(grantsRepo, auth);
        testing::await(permissions->load());
        page = std::make_unique<UnitManagementPage>(nullptr, permissions.get(),
                                                    std::make_shared<UnitManagementCubit>(repo));
        page->resize(width, 720);
        page->show();
        ASSERT_TRUE(testing::waitUntil([this] { return page->cubit()->state().units().size() == 4; }));
        QCoreApplication::processEvents();
    }
    // Searches again on each call, so a test does not keep a pointer to a card that the page may
    // have replaced. Gives null when no card carries the id.
    QWidget *card(const char *id) const
    {
        for (QWidget *w : page->findChildren<QWidget *>(QStringLiteral("unitCard")))
            if (w->property("unitId").toString() == QLatin1String(id))
                return w;
        return nullptr;
    }

    QTemporaryDir dir;
    std::shared_ptr<AuthService> auth;
    std::shared_ptr<ListedUomRepository> repo = std::make_shared<ListedUomRepository>();
    std::unique_ptr<PermissionCubit> permissions;
    std::unique_ptr<UnitManagementPage> page;
};

TEST_F(UnitPagesTest, ViewOnlyShowsNoControlsAndGlobalCardsAreLocked)
{
    open({{QStringLiteral("unit"), QStringLiteral("view")}});
    auto *newGuard = page->findChild<PermissionGuard *>(QStringLiteral("unitNewButtonGuard"));
    ASSERT_NE(newGuard, nullptr);
    EXPECT_FALSE(newGuard->isAllowed());
    // Unit 2 is custom, so its controls depend on the grants, and viewing alone hides them.
    for (auto *guard : card("2")->findChildren<PermissionGuard *>())
        EXPECT_FALSE(guard->isVisible());
    // A global unit has a lock on its card and no delete button at all, whatever the user may do.
    EXPECT_NE(card("1")->findChild<QLabel *>(QStringLiteral("unitCardLock")), nullptr);
    EXPECT_EQ(card("1")->findChild<QToolButton *>(QStringLiteral("unitCardDelete")), nullptr);
    EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("unitStatTotal"))->text(), QStringLiteral("4"));
}

TEST_F(UnitPagesTest, DeleteAsksFirstAndRefusesUnitsInUse)
{
    open({{QStringLiteral("unit"), QStringLiteral("view")}, {QStringLiteral("unit"), QStringLiteral("manage")}});
    struct Case {
        const char *id;
        const char *title;
        const char *content;
    };
    // A unit in use gets a refusal that names it and its product count: Bundle with 1 reads "1
    // product", Sack with 2 reads "2 products".
    const Case cases[] = {
        {"2", "Cannot Delete", "Bundle is used in 1 product. Remove it from all products first."},
        {"3", "Cannot Delete", "Sack is used in 2 products. Remove it from all products first."},
    };
    for (const Case &c : cases) {
        card(c.id)->findChild<QToolButton *>(QStringLiteral("unitCardDelete"))->click();
        QDialog *dialog = nullptr;
        // The wait runs the event loop until the dialog is visible, so the test does not depend on
        // it being up when click() returns.
        ASSERT_TRUE(testing::waitUntil([&] { return (dialog = page->findChild<QDialog *>(QStringLiteral("unitDialog"))) && dialog->isVisible(); }));
        EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("unitDialogTitle"))->text(), QString::fromUtf8(c.title));
        EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("unitDialogContent"))->text(), QString::fromUtf8(c.content));
        dialog->findChild<QPushButton *>(QStringLiteral("unitDialogConfirm"))->click();
        // Both cases use the same object name, so the first dialog must be gone before the next
        // click, or findChild could return the old one.
        ASSERT_TRUE(testing::waitUntil([&] { return page->findChild<QDialog *>(QStringLiteral("unitDialog")) == nullptr; }));
    }
    // A unit that can go asks through the one confirmation: Return is Cancel and sends nothing.
    card("4")->findChild<QToolButton *>(QStringLiteral("unitCardDelete"))->click();
    QDialog *dialog = testing::waitForConfirmation();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(testing::confirmationText(dialog, "Message"), QStringLiteral("Delete \"Tray (tray)\"? This cannot be undone."));
    ASSERT_TRUE(testing::declineConfirmation(dialog, true));
    // Leaves time for a delete sent by mistake to show up in the count before it is compared with
    // 0.
    testing::spinFor(30);
    EXPECT_EQ(repo->deletes, 0);
    card("4")->findChild<QToolButton *>(QStringLiteral("unitCardDelete"))->click();
    ASSERT_TRUE(testing::acceptConfirmation(testing::waitForConfirmation()));
    ASSERT_TRUE(testing::waitUntil([this] { return repo->deletes == 1; }));
    // The count has already reached 1; the extra time would reveal a second delete from the same
    // confirmation.
    testing::spinFor(30);
    EXPECT_EQ(repo->deletes, 1);
}

// The page goes while its list or a delete it asked for is out: the late answer touches nothing.
TEST_F(UnitPagesTest, AnAnswerAfterThePageWentTouchesNothing)
{
    for (const bool deleting : {false, true}) {
        SCOPED_TRACE(deleting ? "delete" : "first load");
        // The first pass leaves the gate closed, and open() in the second pass could not finish
        // its load behind it.
        repo->held = false;
        if (deleting) {
            open({{QStringLiteral("unit"), QStringLiteral("view")}, {QStringLiteral("unit"), QStringLiteral("manage")}});
            // Closed only after open() has its list, so the delete is the call that waits.
            repo->held = true;
            card("4")->findChild<QToolButton *>(QStringLiteral("unitCardDelete"))->click();
            ASSERT_TRUE(testing::acceptConfirmation(testing::waitForConfirmation()));
            // The page may go only once the delete has reached the repository, otherwise no
            // request would be out.
            ASSERT_TRUE(testing::waitUntil([this] { return repo->deletes == 1; }));
        } else {
            // Closed before the page exists, so its first load waits. open() cannot be used here
            // because it returns only after the list has arrived.
            repo->held = true;
            page = std::make_unique<UnitManagementPage>(nullptr, nullptr, std::make_shared<UnitManagementCubit>(repo));
            page->show();
        }
        // The second pass begins with answers already counted, so the wait below looks for one
        // more than now and not for a fixed number.
        const int answered = repo->answered;
        // The test holds no reference to the cubit it gave the page, so nothing here keeps the
        // cubit going after the page.
        page.reset();
        repo->release();
        ASSERT_TRUE(testing::waitUntil([&] { return repo->answered == answered + 1; }));
        QCoreApplication::processEvents();
        repo->deletes = 0;
    }
}

TEST_F(UnitPagesTest, EmptyStatesFollowTheSearch)
{
    open({{QStringLiteral("unit"), QStringLiteral("view")}});
    page->cubit()->search(QStringLiteral("zzz"));
    EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("unitEmptyTitle"))->text(), QStringLiteral("No units match your search"));
    page->cubit()->search(QString());
    // Three custom units exist, but none was made with the area type, so the list is empty. With
    // the search cleared, the title follows the custom filter.
    page->cubit()->setFilter(UnitFilter::custom);
    page->cubit()->setTypeFilter(UnitType::area);
    EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("unitEmptyTitle"))->text(), QStringLiteral("No custom units yet"));
}

// The form takes the cubit by address. As a fixture member the cubit outlives the form, which is
// local to each test.
class UnitFormTest : public ::testing::Test {
protected:
    std::shared_ptr<ListedUomRepository> repo = std::make_shared<ListedUomRepository>();
    UnitManagementCubit cubit{repo};
};

TEST_F(UnitFormTest, ValidatesUpperCasesAndPreviews)
{
    // Without a unit the form is for creating one, so the preview starts with a dash for the
    // symbol and a sample name.
    UnitFormPage form(std::nullopt, &cubit);
    form.resize(700, 800);
    form.show();
    auto *preview = form.findChild<QWidget *>(QStringLiteral("unitFormPreview"));
    EXPECT_EQ(form.findChild<QLabel *>(QStringLiteral("unitFormPreviewBadge"))->text(), QStringLiteral("\u2014"));
    EXPECT_EQ(form.findChild<QLabel *>(QStringLiteral("unitFormPreviewName"))->text(), QStringLiteral("Unit Name"));

    auto *name = form.findChild<CustomTextField *>(QStringLiteral("unitFormName"));
    auto *code = form.findChild<CustomTextField *>(QStringLiteral("unitFormCode"));
    auto *symbol = form.findChild<CustomTextField *>(QStringLiteral("unitFormSymbol"));
    auto *rate = form.findChild<CustomTextField *>(QStringLiteral("unitFormRate"));
    // Real key presses go to the inner line edit, to show that the code turns to upper case while
    // it is typed.
    QTest::keyClicks(qobject_cast<QLineEdit *>(code->editor()), QStringLiteral("kg"));
    EXPECT_EQ(code->text(), QStringLiteral("KG"));

    // A name of spaces alone counts as missing, and the submit click brings up the error.
    name->setText(QStringLiteral("   "));
    symbol->setText(QStringLiteral("kg"));
    EXPECT_EQ(form.findChild<QLabel *>(QStringLiteral("unitFormPreviewBadge"))->text(), QStringLiteral("kg"));
    form.findChild<QPushButton *>(QStringLiteral("unitFormSubmit"))->click();
    EXPECT_EQ(name->errorText(), QStringLiteral("Required"));
    // An empty rate may be left out, but spaces alone are an error, the same as in
    // isValidUnitRate.
    for (const char *text : {"12a", "   "}) {
        rate->setText(QString::fromLatin1(text));
        EXPECT_FALSE(rate->validate()) << text;
        EXPECT_EQ(rate->errorText(), QStringLiteral("Enter a valid number"));
    }
    // "-1000" is a well-formed number, so it gets the message about the sign and not the one about
    // the format.
    rate->setText(QStringLiteral("-1000"));
    EXPECT_FALSE(rate->validate());
    EXPECT_EQ(rate->errorText(), QStringLiteral("The conversion rate cannot be negative"));
    rate->setText(QStringLiteral("1e3"));
    EXPECT_TRUE(rate->validate());

    // One column at most 580 wide with the preview last; two columns with the preview first.
    auto *body = form.findChild<QWidget *>(QStringLiteral("unitFormBody"));
    EXPECT_EQ(body->maximumWidth(), 580);
    // Both points are mapped to the body, because y values are comparable only within one parent.
    // The larger y puts the preview below the rate.
    EXPECT_GT(preview->mapTo(body, QPoint()).y(), rate->mapTo(body, QPoint()).y());
    // Widening from 700 to 950 switches the form to two columns. The events are processed first so
    // that the new layout is in place when it is measured.
    form.resize(950, 800);
    QCoreApplication::processEvents();
    // The body is looked up again after the switch, while `preview` is still used through its old
    // pointer, so the form has to move that widget and not make a new one.
    body = form.findChild<QWidget *>(QStringLiteral("unitFormBody"));
    EXPECT_EQ(body->maximumWidth(), 680);
    EXPECT_EQ(preview->parentWidget(), body);
    EXPECT_LT(preview->mapTo(body, QPoint()).y(), name->mapTo(body, QPoint()).y());
}

TEST_F(UnitFormTest, EditingLocksTheCodeAndShowsTheRateAsDecimal)
{
    Unit unit = pageUnit("7", "Kilogram", "kg", false, 0);
    unit.conversionRate = 1000;
    UnitFormPage form(unit, &cubit);
    auto *code = form.findChild<CustomTextField *>(QStringLiteral("unitFormCode"));
    // The code is fixed once a unit exists, which fits the update body, where it is left out.
    EXPECT_FALSE(code->isEnabled());
    // A whole rate is shown with one decimal, so 1000 reads "1000.0"; unitRequestBody turns that
    // text back into 1000.
    EXPECT_EQ(form.findChild<CustomTextField *>(QStringLiteral("unitFormRate"))->text(), QStringLiteral("1000.0"));
}

} // namespace
} // namespace zv
