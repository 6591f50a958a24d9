/*
 * Drives the store settings page against scripted service answers and saves a picture of each
 * state it reaches, once per window size. A test signs in, scripts the routes, opens the page,
 * waits until the wanted state is really there and then takes the shot. The waits are what can
 * fail here; the pictures are saved, not compared. A state is changed by scripting the route again
 * before the next open, and the page is popped in between, so the order of scripting, opening and
 * popping matters.
 */
#include "store_page_fixture.h"
#include "support/screenshot.h"

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

namespace zv {
namespace {

using testing::bakongJson;
using testing::FakeResponse;
using testing::visibleTopLevel;

// The name becomes the end of the picture's file name, so two sizes must not share one: their
// pictures would get the same name.
struct StoreShotSize {
    const char *name;
    QSize size;
};
const StoreShotSize kStoreShotSizes[] = {{"1366x768", {1366, 768}}, {"480x860", {480, 860}}};

class StoreScreenshotsTest : public testing::StorePageFixture {
protected:
    // The delay applies to the verify answers alone, while the account list comes without one.
    // With 60000 ms the three rows are listed but stay unverified long enough for a picture; with
    // 0 they settle quickly.
    void scriptAccounts(int verifyDelayMs)
    {
        service.on(QStringLiteral("GET"), QStringLiteral("store/bakong/accounts"),
                   FakeResponse::ok(QJsonArray{bakongJson(QStringLiteral("a1"), QStringLiteral("dara_sok@aclb"), QStringLiteral("Sok Dara · សុខ ដារ៉ា"), true),
                                               bakongJson(QStringLiteral("a2"), QStringLiteral("zvmart_riel@wing"), QStringLiteral("ZV Mart Riel")),
                                               bakongJson(QStringLiteral("a3"), QStringLiteral("chan_sreyneang@abaa"))}));
        // The answer depends on the account id in the request body: chan_sreyneang@abaa gets a
        // 422, the other two an empty success. That account is the last one listed, which the wait
        // on rows.last() further down relies on. The delay is captured by value because the
        // handler runs after this method has returned.
        service.onHandler(QStringLiteral("POST"), QStringLiteral("bakong/verify"), [verifyDelayMs](const testing::FakeRequest &r) {
            FakeResponse answer = r.jsonObject().value(QStringLiteral("account_id")).toString() == QLatin1String("chan_sreyneang@abaa")
                                      ? FakeResponse::failure(422, QStringLiteral("Bakong does not know this account"))
                                      : FakeResponse::ok(QJsonObject{});
            answer.delayMs = verifyDelayMs;
            return answer;
        });
    }
    void scrollToAccounts()
    {
        auto *scroll = find<QScrollArea>("storeSettingsScroll");
        QWidget *card = find<QWidget>("bakongAccountsCard");
        // Pending layout work is done first, because the scroll position is worked out from the
        // card's current geometry. The second pass lets the scrolled view settle before a shot.
        QCoreApplication::processEvents();
        scroll->ensureWidgetVisible(card, 0, 60);
        QCoreApplication::processEvents();
    }
    // The id toggle of the first row: a button on a wide window, a menu entry on a narrow one.
    void detachPasswordPrompt()
    {
        // Hidden buttons are passed over, so the form that the current width shows is the one
        // used. The search stops at the first visible match, which leaves the other rows alone.
        for (QToolButton *button : page->findChildren<QToolButton *>()) {
            if (!button->isVisible())
                continue;
            if (button->objectName() == QLatin1String("bakongToggleId")) {
                button->click();
                return;
            }
            if (button->objectName() == QLatin1String("bakongMore") && button->menu()) {
                // The entry is triggered directly, so no popup menu has to be opened and closed
                // again.
                for (QAction *action : button->menu()->actions())
                    if (action->objectName() == QLatin1String("toggleId"))
                        action->trigger();
                return;
            }
        }
    }
    // For the narrow size and "form" the name is store_settings_form_480x860.
    QString shot(const StoreShotSize &size, const char *what)
    {
        QCoreApplication::processEvents();
        return testing::saveScreenshot(host, QStringLiteral("store_settings_%1_%2").arg(QLatin1String(what), QLatin1String(size.name)));
    }
};

TEST_F(StoreScreenshotsTest, FormSavingAndNoStore)
{
    for (const StoreShotSize &size : kStoreShotSizes) {
        signIn();
        QJsonObject slow = testing::storeJson();
        FakeResponse held = FakeResponse::ok(slow);
        // The save is answered only after a minute, so the page stays in its saving state while
        // the picture is taken. The page is popped long before the answer is due.
        held.delayMs = 60000;
        service.on(QStringLiteral("PATCH"), QStringLiteral("stores/s1"), held);
        open({{QStringLiteral("store"), QStringLiteral("update")}}, size.size);
        ASSERT_TRUE(formShown());
        testing::spinFor(100);
        shot(size, "form");
        QTest::mouseClick(find<QPushButton>("storeSaveButton"), Qt::LeftButton);
        // The click only starts the save; the shot has to wait until the cubit holds
        // StoreUpdating, or it could still show the plain form.
        ASSERT_TRUE(testing::waitUntil([&] { return std::holds_alternative<StoreUpdating>(page->storeCubit()->state()); }));
        // The scroll bar limits 100000 to its own maximum, so this reaches the bottom whatever the
        // height of the form.
        find<QScrollArea>("storeSettingsScroll")->verticalScrollBar()->setValue(100000);
        shot(size, "saving");
        navigator->pop();
        // Cleared together with the pop, so that the pointer does not outlast the page it named.
        page = nullptr;

        // Signing in with a null argument leads to the error view instead of the form, which is
        // why formShown() is not asserted for this opening.
        signIn(nullptr);
        open({{QStringLiteral("store"), QStringLiteral("update")}}, size.size);
        ASSERT_TRUE(testing::waitUntil([&] { return find<QWidget>("storeSettingsErrorView") != nullptr; }));
        shot(size, "no_store");
        navigator->pop();
        page = nullptr;
    }
}

TEST_F(StoreScreenshotsTest, BakongCardStatesEditorAndPasswordDialog)
{
    for (const StoreShotSize &size : kStoreShotSizes) {
        signIn();
        service.on(QStringLiteral("GET"), QStringLiteral("store/bakong/accounts"), FakeResponse::ok(QJsonArray{}));
        open({{QStringLiteral("store"), QStringLiteral("update")}}, size.size);
        ASSERT_TRUE(formShown());
        ASSERT_TRUE(testing::waitUntil([&] { return find<QWidget>("bakongEmpty") != nullptr; }));
        scrollToAccounts();
        shot(size, "bakong_empty");
        navigator->pop();

        // Replaces the empty list scripted above; the new answers count from the next opening on.
        scriptAccounts(60000);
        open({{QStringLiteral("store"), QStringLiteral("update")}}, size.size);
        ASSERT_TRUE(formShown());
        // The three rows are there while their verify answers are still held back, which is
        // exactly the moment this picture needs.
        ASSERT_TRUE(testing::waitUntil([&] { return page->bakongCubit()->state().accounts.size() == 3; }));
        testing::spinFor(50);
        scrollToAccounts();
        shot(size, "bakong_verifying");
        navigator->pop();

        scriptAccounts(0);
        open({{QStringLiteral("store"), QStringLiteral("update")}}, size.size);
        ASSERT_TRUE(formShown());
        // Waiting for three rows alone would not do, since they are listed before the verify
        // answers arrive. The failure of the last row shows that its answer has come in.
        ASSERT_TRUE(testing::waitUntil([&] {
            const auto &rows = page->bakongCubit()->state().accounts;
            return rows.size() == 3 && rows.last().verificationStatus == BakongAccountVerificationStatus::failed;
        }));
        scrollToAccounts();
        shot(size, "bakong_masked_failed");

        QTest::mouseClick(find<QPushButton>("bakongAdd"), Qt::LeftButton);
        ASSERT_TRUE(testing::waitUntil([] { return visibleTopLevel<QDialog>("bakongEditorSheet") != nullptr; }));
        testing::saveScreenshot(visibleTopLevel<QDialog>("bakongEditorSheet"),
                                QStringLiteral("store_settings_bakong_editor_%1").arg(QLatin1String(size.name)));
        testing::closeStoreDialogs();

        // The ids are hidden first, so that the toggle has to ask for the password rather than act
        // at once.
        page->bakongCubit()->hideAccountIds();
        detachPasswordPrompt();
        ASSERT_TRUE(testing::waitUntil([] { return visibleTopLevel<QDialog>("bakongPasswordDialog") != nullptr; }));
        QDialog *dialog = visibleTopLevel<QDialog>("bakongPasswordDialog");
        // A first attempt with 123 is sent before the picture. The dialog has to stay open after
        // it, because the same pointer is used for the second attempt.
        QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("bakongPasswordField")), QStringLiteral("123"));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("bakongPasswordVerify")), Qt::LeftButton);
        testing::saveScreenshot(dialog, QStringLiteral("store_settings_password_dialog_%1").arg(QLatin1String(size.name)));
        // setText replaces what the field holds; typing again could leave 123 in front of the
        // password.
        dialog->findChild<QLineEdit *>(QStringLiteral("bakongPasswordField"))->setText(QStringLiteral("Demo1234!"));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("bakongPasswordVerify")), Qt::LeftButton);
        ASSERT_TRUE(testing::waitUntil([&] { return page->bakongCubit()->canRevealAccountIds(); }));
        scrollToAccounts();
        shot(size, "bakong_revealed");
        navigator->pop();
        page = nullptr;
    }
}

} // namespace
} // namespace zv
