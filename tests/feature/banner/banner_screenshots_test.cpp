/*
 * Walks through the banner pages at three window sizes and saves a picture at each stop. Every
 * round pushes the list page, opens and closes the placement picker and the delete dialog, shows
 * the form and pops both pages, so the next size starts from the same stack. These pages use the
 * real repository over the scripted service; the empty page at the end uses the in-memory fake.
 */
#include "banner_page_fixture.h"
#include "shared/widgets/bottom_sheet.h"
#include "stand_in_accounts.h"
#include "stand_in_routes.h"
#include "support/screenshot.h"

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QTest>
#include <QToolButton>

namespace zv {
namespace {

// Pictures of the banner pages over the stand-in's demo banners (only with ZV_SCREENSHOT_DIR set).
class BannerScreenshots : public testing::BannerPageFixture {
protected:
    void SetUp() override
    {
        // Checked before anything is started. The skip leaves SetUp and the test body does not
        // run, but TearDown still does and resets pointers that are null.
        if (qEnvironmentVariableIsEmpty("ZV_SCREENSHOT_DIR"))
            GTEST_SKIP() << "screenshots are off";
        standin::installRoutes(service);
        BannerPageFixture::SetUp();
        const QJsonObject user{{QStringLiteral("_id"), QStringLiteral("67b000000000000000000002")},
                               {QStringLiteral("user_name"), QStringLiteral("admin")},
                               {QStringLiteral("first_name"), QStringLiteral("Sophea")},
                               {QStringLiteral("last_name"), QStringLiteral("Chan")},
                               {QStringLiteral("user_type"), QStringLiteral("admin")}};
        standin::recordIssuedToken(QStringLiteral("admin-shots"), QStringLiteral("admin"), user);
        signIn(QStringLiteral("admin"), true);
        // signIn has just stored the token "t", so this second save must follow it to put the
        // recorded token in its place.
        testing::await(auth->saveAuthResponse(QJsonObject{{QStringLiteral("access_token"), QStringLiteral("admin-shots")},
                                                           {QStringLiteral("refresh_token"), QStringLiteral("r")},
                                                           {QStringLiteral("user"), user}}));
    }
    BannerPageServices standInServices()
    {
        BannerPageServices s = services();
        // Swaps the in-memory fake for the repository that talks to the service.
        s.repository = repo;
        return s;
    }
    void shoot(const QString &name)
    {
        testing::spinFor(600); // pictures fade in
        EXPECT_FALSE(testing::saveScreenshot(&host, name).isEmpty());
    }
};

TEST_F(BannerScreenshots, GridListEmptyPickerDeleteDialogAndForm)
{
    for (const QSize size : {QSize(1366, 768), QSize(800, 900), QSize(480, 860)}) {
        const QString suffix = QStringLiteral("_%1x%2").arg(size.width()).arg(size.height());
        host.resize(size);
        auto *page = pushPage(new BannersPage(standInServices()));
        ASSERT_TRUE(testing::waitUntil([&] { return page->findChildren<QWidget *>(QStringLiteral("bannerCard")).size() >= 14; }));
        // Of the three sizes only 480 is narrower than 600, so it alone is saved as a list:
        // "banners_list_480x860".
        shoot((size.width() < 600 ? QStringLiteral("banners_list") : QStringLiteral("banners_grid")) + suffix);

        QTest::mouseClick(page->findChild<QWidget *>(QStringLiteral("bannersPlacementChip")), Qt::LeftButton);
        BottomSheet *sheet = nullptr;
        // The condition assigns as it searches, so the sheet is set once the wait succeeds.
        ASSERT_TRUE(testing::waitUntil([&] { return (sheet = page->window()->findChild<BottomSheet *>(QStringLiteral("bannersPickerSheet"))); }));
        testing::spinFor(400);
        EXPECT_FALSE(testing::saveScreenshot(sheet->window(), QStringLiteral("banners_picker") + suffix).isEmpty());
        sheet->reject();
        // Every round shares one window, so a sheet still there would be found by the same name in
        // the next round.
        ASSERT_TRUE(testing::waitUntil([&] { return !page->window()->findChild<BottomSheet *>(QStringLiteral("bannersPickerSheet")); }));

        auto *menu = page->findChild<QToolButton *>(QStringLiteral("bannerCardMenu"))->menu();
        // The last entry of the first card's menu asks to confirm the delete. It is triggered
        // directly, without opening the menu.
        menu->actions().last()->trigger();
        QDialog *dialog = nullptr;
        ASSERT_TRUE(testing::waitUntil([&] { return (dialog = page->findChild<QDialog *>(QStringLiteral("confirmAction"))); }));
        testing::spinFor(200);
        EXPECT_FALSE(testing::saveScreenshot(dialog, QStringLiteral("banners_delete_dialog") + suffix).isEmpty());
        // Dismissed, not confirmed, so the demo banners remain for the form and for the next size.
        dialog->reject();

        // The form edits the first banner if a card is shown, and otherwise starts with none; the
        // check keeps first() off an empty list.
        auto *form = pushPage(new BannerFormPage(page->findChildren<QWidget *>(QStringLiteral("bannerCard")).isEmpty()
                                                     ? std::nullopt
                                                     : std::optional<BannerModel>(page->cubit()->state().banners.first()),
                                                 page->cubit(), standInServices()));
        (void)form;
        shoot(QStringLiteral("banner_form") + suffix);
        // The first pop closes the form, the second the list page.
        navigator->pop();
        navigator->pop();
    }
    // The empty page: a filter no demo banner matches.
    fake->banners.clear();
    host.resize(1366, 768);
    // services() puts this page on the fake, whose list was just cleared, so every query answers
    // nothing.
    auto *empty = pushPage(new BannersPage(services()));
    // Finding the widget is not enough: it must also be visible before the picture is taken.
    ASSERT_TRUE(testing::waitUntil([&] {
        auto *view = empty->findChild<QWidget *>(QStringLiteral("bannersEmpty"));
        return view && view->isVisible();
    }));
    shoot(QStringLiteral("banners_empty_1366x768"));
}

} // namespace
} // namespace zv
