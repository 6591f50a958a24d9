/*
 * Drives the printer settings page inside a navigator and checks what its tiles, create dialog,
 * menus and toasts show against the profile store beneath. A test first writes profiles with
 * put(), then calls open(), which pushes the page and waits for the shared holder to report them
 * loaded. After that, clicks and menu actions go through the page to the holder and the store, and
 * the test reads the result back from the tiles or from the holder's state. Anything written to
 * the store or swapped in the fixture must come before open(), because the page takes its holder
 * when it is built.
 */
#include "core/storage/secure_storage.h"
#include "support/confirm_answer.h"
#include "support/root_permission_grant.h"
#include "core/routing/navigator.h"
#include "feature/printing/data/services/printer/fake_printer_plugin.h"
#include "feature/printing/data/services/printer/printer_manager.h"
#include "feature/printing/data/services/printer/thermal_printer_service.h"
#include "feature/printing/presentation/cubit/printer_cubit.h"
#include "feature/printing/presentation/cubit/printer_profile_cubit.h"
#include "feature/printing/presentation/pages/printer_profile_tile.h"
#include "feature/printing/presentation/pages/printer_settings_page.h"
#include "feature/printing/presentation/pages/profile_detail_page.h"
#include "feature/printing/printer_profile_test_support.h"
#include "feature/printing/profile_file_browser_test_support.h"
#include "feature/printing/printer_test_support.h"
#include "shared/widgets/app_message.h"
#include "support/screenshot.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>

#include <gtest/gtest.h>

namespace zv {
namespace {

using testing::waitForWindow;
using testing::waitUntil;

// The fixture's store, except that setting a default fails.
class NoDefaults final : public PrinterProfileRepository {
public:
    // Shares ownership of the wrapped store, so profiles written through the fixture are the ones
    // listed here.
    explicit NoDefaults(std::shared_ptr<PrinterProfileRepository> inner) : m_inner(std::move(inner)) {}
    QCoro::Task<QList<PrinterProfileEntity>> getAllProfiles() override { return m_inner->getAllProfiles(); }
    QCoro::Task<std::optional<PrinterProfileEntity>> getDefaultProfile(PrinterProfile role) override
    {
        return m_inner->getDefaultProfile(role);
    }
    QCoro::Task<void> saveProfile(PrinterProfileEntity p) override { return m_inner->saveProfile(std::move(p)); }
    QCoro::Task<void> deleteProfile(QString id) override { return m_inner->deleteProfile(std::move(id)); }
    // This is no coroutine: the exception leaves the call itself, before there is a task to await.
    // Nothing reaches the wrapped store.
    QCoro::Task<void> setDefaultProfile(QString) override { throw std::runtime_error("box closed"); }
    QCoro::Task<std::optional<PrinterProfileEntity>> ensureDefaultProfileExists(PrinterConfig c, QString n) override
    {
        return m_inner->ensureDefaultProfileExists(std::move(c), std::move(n));
    }

private:
    std::shared_ptr<PrinterProfileRepository> m_inner;
};

// Holds one window, one navigator and one profile holder per test. The host is declared before the
// navigator that points at it, and the recorded pauses before the printer, so each outlives its
// user when members are destroyed in reverse order.
class PrinterSettingsPageTest : public testing::PrinterProfileStoreFixture {
protected:
    void SetUp() override
    {
        PrinterProfileStoreFixture::SetUp();
        // Storage is shared across the process, so each test gets an empty one in memory and
        // TearDown() takes it away again.
        SecureStorage::setShared(std::make_shared<InMemorySecureStorage>());
        // Kept in an optional so that a test can drop the grant early and open the page with other
        // permissions.
        settingsManager.emplace(QList<QPair<QString, QString>>{{QStringLiteral("settings"), QStringLiteral("manage")}});
        host.resize(1366, 768);
        // Every route name yields a blank widget. That gives the "/" page pushed below, which lies
        // under the settings page and is what a pop goes back to.
        navigator = std::make_unique<Navigator>(&host, [](const RouteSettings &) { return new QWidget; },
                                                QStringLiteral("/"));
        routes.push_back(navigator->push(QStringLiteral("/")));
        host.show();
        holder = std::make_shared<PrinterProfileCubit>(repository, onboardingQuestion());
        PrinterManager::Options options = testing::quickOptions(pauses);
        options.plugin = std::make_shared<FakePrinterPlugin>();
        // The print service reads a separate fake repository, so the receipt printer does not
        // depend on the profiles a test puts in the store.
        printer = std::make_shared<PrinterCubit>(std::make_shared<ThermalPrinterService>(
            std::make_shared<testing::FakeProfileRepository>(), PrinterProfile::receipt,
            std::make_shared<PrinterManager>(options)));
    }
    void TearDown() override
    {
        // Dialogs go first, while the navigator and the page that opened them still exist.
        testing::closeDialogs();
        navigator.reset();
        routes.clear();
        settingsManager.reset();
        SecureStorage::setShared(nullptr);
        PrinterProfileStoreFixture::TearDown();
    }

    // Pushes the page as a route and returns once the first load is done, so a test can read tiles
    // straight away. The holder is the one set at that moment, which lets a test replace it
    // beforehand.
    QWidget *open()
    {
        auto *page = new PrinterSettingsPage(holder, printer, navigator.get(), files);
        routes.push_back(navigator->pushPage(page, RouteSettings{QStringLiteral("/pos/printer-settings"), {}}));
        settled();
        return page;
    }
    // A void function of its own, because a fatal assertion can only return from one. If the wait
    // fails, the failure is recorded and open() still returns its page.
    void settled()
    {
        ASSERT_TRUE(waitUntil([&] { return holder->state().status == PrinterProfileStatus::loaded; }));
    }
    // Asked of the navigator each time, so after a tile is tapped this is the detail page and no
    // longer the settings page.
    QWidget *page() const { return navigator->currentPage(); }
    testing::RecordedPauses pauses;
    std::shared_ptr<PrinterCubit> printer;
    // Searches the list afresh on each call. Tiles vanish while profiles reload, so a pointer kept
    // from before a reload must not be used after it. It needs the settings page on top, as the
    // scroll area is looked up in page().
    QList<PrinterProfileTile *> tiles() const
    {
        auto *body = page()->findChild<QScrollArea *>(QStringLiteral("printerSettingsBody"));
        return body->widget()->findChildren<PrinterProfileTile *>();
    }
    QStringList tileNames() const
    {
        QStringList names;
        for (PrinterProfileTile *tile : tiles())
            names.append(tile->findChild<QLabel *>(QStringLiteral("printerProfileTileName"))->text());
        return names;
    }
    // Fires a menu entry by object name without opening the menu. A name that matches no entry
    // does nothing, so the checks that follow must be ones that fail in that case.
    void trigger(PrinterProfileTile *tile, const QString &action)
    {
        QMenu *menu = tile->menuButton()->menu();
        for (QAction *a : menu->actions())
            if (a->objectName() == action)
                a->trigger();
    }

    QStackedWidget host;
    std::unique_ptr<Navigator> navigator;
    std::vector<QCoro::Task<QVariant>> routes;
    std::shared_ptr<PrinterProfileCubit> holder;
    ProfileFileServices files;
    std::optional<testing::RootPermissionGrant> settingsManager;
};

TEST_F(PrinterSettingsPageTest, TilesShowAddressForEveryConnectionAndEachDefaultBadge)
{
    PrinterProfileEntity usb = put(QStringLiteral("u"), PrinterProfile::receipt, true, 1000);
    usb.config.connectionType = PrinterConnectionType::usb;
    usb.config.paperWidth = PaperWidth::mm58;
    usb.config.ipAddress = QStringLiteral("10.0.0.5");
    usb.name = QStringLiteral("Till USB");
    // put() has already stored the first form of this profile. Writing the edited entity under the
    // same id replaces it, before open() reads the store.
    box->put(usb.id, HivePrinterProfile::fromEntity(usb));
    put(QStringLiteral("l"), PrinterProfile::label, true, 2000);
    put(QStringLiteral("n"), PrinterProfile::receipt, false, 3000);
    open();

    const QList<PrinterProfileTile *> shown = tiles();
    ASSERT_EQ(shown.size(), 3);
    // The order follows the last argument given to put(): 1000, 2000, 3000. Role and default flag
    // do not regroup the tiles.
    EXPECT_EQ(tileNames(), (QStringList{QStringLiteral("Till USB"), QStringLiteral("Profile l"),
                                        QStringLiteral("Profile n")}));
    // The address is shown for a USB profile too. Port 9100 is not set in this test; it comes with
    // the configuration that put() made.
    EXPECT_EQ(shown[0]->findChild<QLabel *>(QStringLiteral("printerProfileTileSubtitle"))->text(),
              QStringLiteral("USB · mm58 · 10.0.0.5:9100"));
    EXPECT_EQ(shown[0]->findChild<QLabel *>(QStringLiteral("printerProfileTileIcon"))->property("connectionType"),
              QStringLiteral("usb"));
    // Defaults are kept per role: the receipt profile "u" and the label profile "l" both carry the
    // badge, while "n", a second receipt profile, does not.
    EXPECT_NE(shown[0]->findChild<QLabel *>(QStringLiteral("printerProfileDefaultBadge")), nullptr);
    EXPECT_NE(shown[1]->findChild<QLabel *>(QStringLiteral("printerProfileDefaultBadge")), nullptr);
    EXPECT_EQ(shown[2]->findChild<QLabel *>(QStringLiteral("printerProfileDefaultBadge")), nullptr);
    testing::saveScreenshot(&host, QStringLiteral("printer_settings_page_1366x768"));
    host.resize(480, 800);
    testing::saveScreenshot(&host, QStringLiteral("printer_settings_page_480x800"));
}

TEST_F(PrinterSettingsPageTest, CreateTrimsTheNameRefusesBlanksAndListsTheNewProfileLast)
{
    put(QStringLiteral("a"), PrinterProfile::receipt, true, 1000);
    open();
    auto *newProfile = page()->findChild<QPushButton *>(QStringLiteral("printerSettingsNewProfile"));
    QTest::mouseClick(newProfile, Qt::LeftButton);
    QDialog *dialog = waitForWindow(QStringLiteral("printerProfileCreateDialog"));
    ASSERT_NE(dialog, nullptr);
    auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("printerProfileCreateName"));
    testing::saveScreenshot(dialog, QStringLiteral("printer_settings_create_dialog"));
    // Two blanks trim to an empty name. The dialog stays up and the holder's status stays loaded,
    // so a blank name is not even tried as a save.
    field->setText(QStringLiteral("  "));
    testing::clickChild(dialog, QStringLiteral("printerProfileCreateSubmit"));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(holder->state().status, PrinterProfileStatus::loaded);

    // A name another receipt profile has, in any letter case, is refused in the dialog.
    field->setText(QStringLiteral(" profile A "));
    // Trimmed, the name is "profile A", which equals "Profile a" apart from case. The message
    // quotes the stored spelling, not the typed one.
    testing::clickChild(dialog, QStringLiteral("printerProfileCreateSubmit"));
    EXPECT_TRUE(dialog->isVisible());
    auto *problem = dialog->findChild<QLabel *>(QStringLiteral("printerProfileCreateProblem"));
    ASSERT_NE(problem, nullptr);
    EXPECT_TRUE(problem->isVisible());
    EXPECT_TRUE(problem->text().contains(QStringLiteral("\"Profile a\""))) << problem->text().toStdString();
    EXPECT_EQ(holder->state().profiles.size(), 1);

    // The outer blanks are dropped, so the tile reads "Bar", and the new profile comes after the
    // older one.
    field->setText(QStringLiteral("  Bar  "));
    testing::clickChild(dialog, QStringLiteral("printerProfileCreateSubmit"));
    ASSERT_TRUE(waitUntil([&] { return tileNames().size() == 2; }));
    EXPECT_EQ(tileNames(), (QStringList{QStringLiteral("Profile a"), QStringLiteral("Bar")}));

    // Renaming another profile to a taken name is refused by the holder, whatever page asks.
    PrinterProfileEntity bar = holder->state().profiles.constLast();
    // Goes to the holder directly, past the dialog and its own check, so only the holder can
    // refuse the name here.
    testing::await(holder->saveProfile(bar.copyWith({.name = QStringLiteral("PROFILE A")})));
    EXPECT_EQ(holder->state().status, PrinterProfileStatus::error);
    // Reads the store again, so the names compared below are the stored ones and show that the
    // refused rename was not written.
    testing::await(holder->loadProfiles());
    EXPECT_EQ(tileNames(), (QStringList{QStringLiteral("Profile a"), QStringLiteral("Bar")}));
}

TEST_F(PrinterSettingsPageTest, EnterOverAnEmptyNameKeepsTheCreateDialogOpenAndOverANameCreatesOnce)
{
    put(QStringLiteral("a"), PrinterProfile::receipt, true, 1000);
    open();
    QTest::mouseClick(page()->findChild<QPushButton *>(QStringLiteral("printerSettingsNewProfile")), Qt::LeftButton);
    QDialog *dialog = waitForWindow(QStringLiteral("printerProfileCreateDialog"));
    ASSERT_NE(dialog, nullptr);
    auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("printerProfileCreateName"));
    QTest::keyClick(field, Qt::Key_Return);
    // Nothing is expected to happen, so there is no condition to wait for. The pause gives a wrong
    // close time to show.
    testing::spinFor(50);
    EXPECT_TRUE(dialog->isVisible());
    // QDialog::accept() would make this 1. With the dialog still visible, 0 means it has not been
    // finished.
    EXPECT_EQ(dialog->result(), 0);

    QTest::keyClicks(field, QStringLiteral("Bar"));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return tileNames().size() == 2; }));
    // The second tile is already there. The extra time lets a second create from the same key
    // press show up as a third tile.
    testing::spinFor(100);
    EXPECT_EQ(tileNames(), (QStringList{QStringLiteral("Profile a"), QStringLiteral("Bar")}));
}

TEST_F(PrinterSettingsPageTest, EveryReloadShowsOnlyTheSpinnerAndTheDefaultCanBeDeleted)
{
    markOnboardingSeen();
    put(QStringLiteral("a"), PrinterProfile::receipt, true, 1000);
    put(QStringLiteral("b"), PrinterProfile::receipt, false, 2000);
    open();
    int loadingStates = 0;
    // Connected after open(), so it runs after slots the page connected while it was being built,
    // and sees the page as already redrawn for the loading state. The page is the context object,
    // so the connection ends with it.
    QObject::connect(holder.get(), &StateHolder::stateChanged, page(), [&] {
        if (holder->state().status != PrinterProfileStatus::loading)
            return;
        ++loadingStates;
        EXPECT_TRUE(tiles().isEmpty());
        EXPECT_NE(page()->findChild<QProgressBar *>(QStringLiteral("printerSettingsLoading")), nullptr);
    });

    trigger(tiles().at(1), QStringLiteral("profileActionSetDefault"));
    // The status is still loaded right after the trigger, so waiting for that alone could pass
    // before the reload starts. The count of loading states shows that one has begun.
    ASSERT_TRUE(waitUntil([&] { return loadingStates == 1 && holder->state().status == PrinterProfileStatus::loaded; }));
    // The badge moved from "a" to "b" while both tiles kept their places.
    EXPECT_EQ(tiles().at(1)->findChild<QLabel *>(QStringLiteral("printerProfileDefaultBadge")) != nullptr, true);
    EXPECT_EQ(tiles().at(0)->findChild<QLabel *>(QStringLiteral("printerProfileDefaultBadge")), nullptr);

    trigger(tiles().at(1), QStringLiteral("profileActionDelete"));
    // The one confirmation: Return is Cancel and keeps the profile.
    QDialog *confirm = testing::waitForConfirmation();
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(testing::confirmationText(confirm, "Message"), QStringLiteral("Delete \"Profile b\"?"));
    ASSERT_TRUE(testing::declineConfirmation(confirm, true));
    testing::spinFor(50);
    EXPECT_EQ(tileNames().size(), 2);
    // The tiles are fetched again, and the earlier refusal has to have left "b" at the same
    // position.
    trigger(tiles().at(1), QStringLiteral("profileActionDelete"));
    ASSERT_TRUE(testing::acceptConfirmation(testing::waitForConfirmation()));
    // Setting the default was the first reload and this delete is the second. A reload after the
    // cancelled delete would take the count past 2 and fail the wait.
    ASSERT_TRUE(waitUntil([&] { return loadingStates == 2 && holder->state().status == PrinterProfileStatus::loaded; }));
    // With no default left, the reload flags the oldest receipt profile again.
    EXPECT_EQ(tileNames(), QStringList{QStringLiteral("Profile a")});
    EXPECT_NE(tiles().at(0)->findChild<QLabel *>(QStringLiteral("printerProfileDefaultBadge")), nullptr);
}

TEST_F(PrinterSettingsPageTest, AFailedActionToastsTheHoldersMessageAndTheHolderClosesWithThePage)
{
    put(QStringLiteral("a"), PrinterProfile::receipt, true, 1000);
    // Replaced before open(), since the page keeps the holder it is built with. Listing still goes
    // to the real store, so there is a tile to act on.
    holder = std::make_shared<PrinterProfileCubit>(std::make_shared<NoDefaults>(repository), onboardingQuestion());
    open();
    trigger(tiles().at(0), QStringLiteral("profileActionSetDefault"));
    ASSERT_TRUE(waitUntil([&] { return holder->state().status == PrinterProfileStatus::error; }));
    QStringList texts;
    // The toast may come after the error state, so its texts are polled, starting from an empty
    // list each round. The wait's own result is not checked: the expectation below fails and
    // prints whatever was found.
    waitUntil([&] {
        texts.clear();
        for (QWidget *toast : AppMessageOverlay::of(AppMessage::anchorFor(page()))->toasts())
            for (QLabel *label : toast->findChildren<QLabel *>())
                if (!label->text().isEmpty())
                    texts.append(label->text());
        return !texts.isEmpty();
    });
    EXPECT_TRUE(texts.contains(*holder->state().errorMessage)) << texts.join(u'|').toStdString();
    // The error leaves the list on screen instead of replacing it.
    EXPECT_EQ(tiles().size(), 1);

    // The fixture still owns a reference to the holder, so it is the page's leaving that closes
    // it, not the end of its last owner.
    navigator->pop();
    ASSERT_TRUE(waitUntil([&] { return holder->isClosed(); }));
}

TEST_F(PrinterSettingsPageTest, TappingATileSelectsItAndOpensItsDetailPage)
{
    put(QStringLiteral("a"), PrinterProfile::receipt, true, 1000);
    put(QStringLiteral("b"), PrinterProfile::receipt, false, 2000);
    open();
    PrinterProfileTile *second = tiles().at(1);
    // The point is given in the tile's own coordinates; without it the click would land in the
    // centre.
    QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(60, 10));
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<ProfileDetailPage *>(page()) != nullptr; }));
    EXPECT_EQ(holder->state().selectedProfile->id, QStringLiteral("b"));
    // Opening a page on top is not leaving: the settings page stays in the stack and its holder
    // stays open.
    EXPECT_FALSE(holder->isClosed());
}

// Without the store settings pair the list shows, and nothing adds, imports, edits or deletes a
// profile.
TEST_F(PrinterSettingsPageTest, WithoutTheSettingsPairTheProfilesAreOnlyListed)
{
    // The change of permissions comes before open(), so the page is built without the settings
    // pair.
    settingsManager.reset();
    testing::RootPermissionGrant cashier({{QStringLiteral("sale"), QStringLiteral("create")}});
    put(QStringLiteral("a"), PrinterProfile::receipt, true, 1000);
    open();
    ASSERT_EQ(tiles().size(), 1);
    // Both buttons still exist and are only hidden, so the lookup must find them.
    for (const char *name : {"printerSettingsImport", "printerSettingsNewProfile"})
        EXPECT_FALSE(page()->findChild<QWidget *>(QLatin1String(name))->isVisible()) << name;
    EXPECT_FALSE(tiles().first()->menuButton()->isVisible());
    // The same click that opens the detail page in the test above, so the missing permission is
    // what makes the difference here.
    QTest::mouseClick(tiles().first(), Qt::LeftButton, {}, QPoint(60, 10));
    testing::spinFor(50);
    EXPECT_EQ(qobject_cast<ProfileDetailPage *>(page()), nullptr);
    EXPECT_EQ(holder->state().profiles.size(), 1);
}

} // namespace
} // namespace zv
