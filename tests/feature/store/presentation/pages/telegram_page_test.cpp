/*
 * Tests the Telegram page of a store in its unlinked and linked forms, with requests answered by a
 * scripted service and time read from a clock the test moves by hand. Each test scripts the
 * status, opens the page in a bare host window and waits for the section that this status leads to
 * before it clicks. Answers held back by a delay make the states in between visible: buttons
 * switched off, loading views, changes shown ahead of the answer. Dialogs and sheets are windows
 * of their own, so they are looked up among the top-level widgets. The last test walks through the
 * same states to take pictures.
 */
#include "feature/store/presentation/pages/telegram_store_page.h"
#include "feature/store/presentation/widgets/telegram_alert_preview.h"
#include "feature/store/presentation/widgets/telegram_page_widgets.h"
#include "shared/widgets/custom_text_field.h"
#include "../../store_page_fixture.h"
#include "support/screenshot.h"
#include "../../telegram_fixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

namespace zv {
namespace {

using testing::FakeResponse;
using testing::visibleTopLevel;

// Holds one host window with one page at a time. The host owns the page, so deleting the host is
// enough to remove both.
class TelegramPageTest : public testing::TelegramFixture {
protected:
    // The order matters: open dialogs go first, then the host with its page, and only then the
    // base fixture, whose services the page was built with. A host already deleted by a test is
    // null here, and deleting null does nothing.
    void TearDown() override
    {
        testing::closeStoreDialogs();
        delete host;
        host = nullptr;
        TelegramFixture::TearDown();
    }
    // Makes a new host on every call without removing the old one, so a test that opens twice has
    // to delete the host in between.
    TelegramStorePage *open(const QString &chatId = QString(), QSize size = {1366, 768})
    {
        host = new QWidget;
        auto *layout = new QVBoxLayout(host);
        layout->setContentsMargins(0, 0, 0, 0);
        StoreModel store;
        store.id = QStringLiteral("s1");
        store.name = QStringLiteral("Psar Thmei Corner");
        // Without an id the field is left unset instead of being filled with an empty text.
        if (!chatId.isEmpty())
            store.telegramChatId = chatId;
        page = new TelegramStorePage(store, services(), host);
        layout->addWidget(page);
        host->resize(size);
        host->show();
        // The recorder is replaced together with the page, so toasts of an earlier page do not
        // count for the next one.
        toasts = std::make_unique<testing::ToastRecorder>(page);
        return page;
    }
    // Gives null when there is no such child; shown() relies on that.
    template <class T = QWidget> T *find(const char *name) const { return page->findChild<T *>(QLatin1String(name)); }
    // Visible relative to the page, so a part scrolled out of sight still counts as shown. A
    // missing widget or a deleted page gives false.
    bool shown(const char *name) const
    {
        QWidget *w = page ? find(name) : nullptr;
        return w && w->isVisibleTo(page);
    }
    // Looks at all toasts recorded since the page was opened, so a text stays found after its
    // toast has gone.
    bool toastShown(const QString &text)
    {
        return testing::waitUntil([&] { return toasts->texts().contains(text); });
    }
    void click(const char *name) { QTest::mouseClick(find<QWidget>(name), Qt::LeftButton); }

    // Deleted in TearDown or by the test itself, which then has to set it to null.
    QWidget *host = nullptr;
    // Owned by the host and not cleared with it: after the host is deleted it may be used again
    // only once open() has run.
    TelegramStorePage *page = nullptr;
    std::unique_ptr<testing::ToastRecorder> toasts;
};

TEST_F(TelegramPageTest, AFailedFirstLoadShowsTheErrorAndItsRetryLoads)
{
    // Scripted before open(), because the page asks for the status as soon as it is there.
    service.on(QStringLiteral("GET"), QStringLiteral("my/telegram/store-status"), FakeResponse::failure(409, QStringLiteral("Telegram is resting")));
    open();
    ASSERT_TRUE(testing::waitUntil([&] { return shown("telegramErrorView"); }));
    EXPECT_EQ(find("telegramErrorView")->property("message").toString(), QStringLiteral("Telegram is resting"));
    // A failed load says nothing about the link, so the page must not claim that the store is
    // unlinked.
    EXPECT_FALSE(shown("telegramUnlinkedSection"));
    // Replaces the failure, so the retry below is answered with a linked store.
    scriptStatus(testing::telegramLinkedStatus());
    click("errorViewRetry");
    ASSERT_TRUE(testing::waitUntil([&] { return shown("telegramLinkedSection"); }));
    EXPECT_FALSE(shown("telegramErrorView"));
    EXPECT_EQ(find<QLabel>("telegramHeroStatus")->text(), QStringLiteral("✅ Connected"));
}

TEST_F(TelegramPageTest, LinkGroupWaitsForAVerifyOfTheTextAsTyped)
{
    FakeResponse held = FakeResponse::ok(QJsonObject{{QStringLiteral("title"), QStringLiteral("ZV Mart Team · ក្រុមហាង")},
                                                    {QStringLiteral("chat_type"), QStringLiteral("supergroup")}});
    // Holds the answer back for 300 ms, long enough to look at the buttons while the check is
    // running.
    held.delayMs = 300;
    service.on(QStringLiteral("POST"), QStringLiteral("my/telegram/store-verify-chat"), held);
    open(QStringLiteral("-1001234567890"));
    ASSERT_TRUE(testing::waitUntil([&] { return shown("telegramUnlinkedSection"); }));
    auto *verify = find<QPushButton>("telegramVerifyButton");
    auto *link = find<QPushButton>("telegramLinkGroupButton");
    // The id kept with the store is filled in, but it still has to be verified before the group
    // can be linked.
    EXPECT_EQ(find<CustomTextField>("telegramChatIdField")->text(), QStringLiteral("-1001234567890"));
    EXPECT_TRUE(verify->isEnabled());
    EXPECT_FALSE(link->isEnabled());
    verify->click();
    // Read right after the click with no event loop in between, so both buttons have to be
    // switched off at once and a second click cannot send a second check.
    EXPECT_FALSE(verify->isEnabled());
    EXPECT_FALSE(link->isEnabled());
    EXPECT_EQ(verify->text(), QStringLiteral("Verifying..."));
    ASSERT_TRUE(testing::waitUntil([&] { return link->isEnabled(); }));
    EXPECT_TRUE(shown("telegramVerifiedBox"));
    // The scripted answer holds only a title and a chat type, so the id shown here is the one that
    // was typed.
    EXPECT_EQ(find<QLabel>("telegramVerifiedId")->text(), QStringLiteral("ID: -1001234567890 • supergroup"));
    EXPECT_TRUE(toastShown(QStringLiteral("Chat verified: ZV Mart Team · ក្រុមហាង")));
    // Spaces around the id do not undo the check, since the trimmed text is still the verified
    // one.
    find<CustomTextField>("telegramChatIdField")->setText(QStringLiteral(" -1001234567890 "));
    EXPECT_TRUE(link->isEnabled());
    // One digit fewer is another chat: the verification no longer applies, so the box goes and
    // linking is off again.
    find<CustomTextField>("telegramChatIdField")->setText(QStringLiteral("-100123456789"));
    EXPECT_FALSE(link->isEnabled());
    EXPECT_FALSE(shown("telegramVerifiedBox"));
}

TEST_F(TelegramPageTest, AGenerationShowsTheLoadingViewThenTheReadyCardAndCopiesKeepTheirLook)
{
    FakeResponse held = FakeResponse::ok(QJsonObject{{QStringLiteral("bot_link"), QStringLiteral("https://t.me/zvshop_bot?startgroup=abc")},
                                                    {QStringLiteral("link_command"), QStringLiteral("/link abc")}});
    // Without the delay the ready card could replace the loading view before it is seen.
    held.delayMs = 300;
    service.on(QStringLiteral("POST"), QStringLiteral("my/telegram/generate-store-group-link"), held);
    open();
    ASSERT_TRUE(testing::waitUntil([&] { return shown("telegramGenerateButton"); }));
    click("telegramGenerateButton");
    // The loading view takes the place of the whole unlinked section as soon as the button is
    // clicked.
    EXPECT_TRUE(shown("telegramLoadingView"));
    EXPECT_FALSE(shown("telegramUnlinkedSection"));
    ASSERT_TRUE(testing::waitUntil([&] { return shown("telegramReadyCard"); }));
    EXPECT_FALSE(shown("telegramGenerateButton"));
    EXPECT_EQ(find<QLabel>("telegramCommandText")->text(), QStringLiteral("/link abc"));

    auto *copy = find<QPushButton>("telegramCopyButton");
    // The timer is fired by hand below, so the test depends on the moved clock and not on real
    // seconds.
    auto *timer = find<QTimer>("telegramCopyTimer");
    // First copy, at 0 ms on the test's clock. The box is clicked at 1500 ms, which starts the
    // time anew.
    copy->click();
    EXPECT_EQ(copy->text(), QStringLiteral("Copied — paste in group chat"));
    now = now.addMSecs(1500);
    click("telegramCommandBox");
    now = now.addMSecs(600);
    // The clock stands at 2100 ms, but only 600 ms after the second copy, so the button keeps its
    // text. Counted from the first copy it would have changed back here.
    QMetaObject::invokeMethod(timer, "timeout");
    EXPECT_EQ(copy->text(), QStringLiteral("Copied — paste in group chat"));
    now = now.addMSecs(1500);
    // Now at 3600 ms, which is 2100 ms after the second copy, so the usual text returns.
    QMetaObject::invokeMethod(timer, "timeout");
    EXPECT_EQ(copy->text(), QStringLiteral("Copy /link Command"));
    // Only two copies were clicked, on the button and on the box; the third came with the
    // generated link itself.
    EXPECT_EQ(clipboard->copies.count(QStringLiteral("/link abc")), 3);
    EXPECT_TRUE(toastShown(QStringLiteral("Copied! Paste in your Telegram group chat.")));

    // Cancelling brings back the button that makes a new link.
    click("telegramCancelLinkButton");
    EXPECT_TRUE(shown("telegramGenerateButton"));
    EXPECT_FALSE(shown("telegramReadyCard"));
}

TEST_F(TelegramPageTest, TheSeparateCardShowsAtOnceAndGoesAgainWhenRoutingFails)
{
    scriptStatus(testing::telegramLinkedStatus());
    // The answer fails, and late, so the card can be seen both before and after the refusal.
    FakeResponse failing = FakeResponse::failure(422, QStringLiteral("Routing is down"));
    failing.delayMs = 300;
    service.on(QStringLiteral("PUT"), QStringLiteral("my/telegram/store-routing-mode"), failing);
    open();
    ASSERT_TRUE(testing::waitUntil([&] { return shown("telegramLinkedSection"); }));
    EXPECT_FALSE(shown("telegramSeparateCard"));
    click("telegramRoutingSeparate");
    // Shown before the service has answered: the page takes the change for granted and has to undo
    // it on failure.
    EXPECT_TRUE(shown("telegramSeparateCard"));
    ASSERT_TRUE(toastShown(QStringLiteral("Routing is down")));
    // Checked without another wait, so the card must be gone by the time the message appears.
    EXPECT_FALSE(shown("telegramSeparateCard"));
}

TEST_F(TelegramPageTest, TheCategorySheetFollowsItsPollingAndUnlinkingAsksFirst)
{
    // Starts with separate routing and one linked category, low stock. The order row is therefore
    // free to be linked and the low stock row can be unlinked.
    QJsonObject status = testing::telegramLinkedStatus();
    status.insert(QStringLiteral("routing_mode"), QStringLiteral("separate"));
    status.insert(QStringLiteral("categories"),
                  QJsonObject{{QStringLiteral("low_stock"), QJsonObject{{QStringLiteral("chat_id"), QStringLiteral("-100888")}}}});
    scriptStatus(status);
    service.on(QStringLiteral("POST"), QStringLiteral("my/telegram/generate-category-link"),
               FakeResponse::ok(QJsonObject{{QStringLiteral("bot_link"), QStringLiteral("https://t.me/zvshop_bot?startgroup=o1")},
                                            {QStringLiteral("link_command"), QStringLiteral("/link o1")}}));
    service.on(QStringLiteral("POST"), QStringLiteral("my/telegram/sync-store-group-link"), FakeResponse::ok(testing::telegramLinkedStatus()));
    service.on(QStringLiteral("DELETE"), QStringLiteral("my/telegram/store-category-chat"), FakeResponse::ok(QJsonObject{}));
    open();
    ASSERT_TRUE(testing::waitUntil([&] { return shown("telegramSeparateCard"); }));
    QWidget *orderRow = find("telegramChannelRowOrder");
    QTest::mouseClick(orderRow->findChild<QPushButton *>(QStringLiteral("telegramChannelGenerate")), Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil([&] { return visibleTopLevel("telegramCategorySheet") != nullptr; }));
    // The row is looked up again instead of using orderRow, so the check also holds if the rows
    // were rebuilt when the polling began.
    EXPECT_TRUE(find("telegramChannelRowOrder")->findChild<QWidget *>(QStringLiteral("telegramChannelSpinner")));
    EXPECT_TRUE(visibleTopLevel("telegramCategorySheet")->findChild<QWidget *>(QStringLiteral("telegramCategoryCommand")));

    // Its Cancel ends the polling: a tick then sends nothing.
    QTest::mouseClick(visibleTopLevel("telegramCategorySheet")->findChild<QPushButton *>(QStringLiteral("telegramCategoryCancel")), Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil([&] { return !page->bodyState()->isCategoryPolling(); }));
    // The tick is called directly instead of waiting for the timer. The pause after it gives a
    // request time to arrive, so that the zero means something.
    page->bodyState()->categoryPollTick();
    testing::spinFor(100);
    EXPECT_EQ(count("POST", "my/telegram/sync-store-group-link"), 0);

    // Once linked, the polling closes the sheet.
    orderRow = find("telegramChannelRowOrder");
    QTest::mouseClick(orderRow->findChild<QPushButton *>(QStringLiteral("telegramChannelGenerate")), Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil([&] { return visibleTopLevel("telegramCategorySheet") != nullptr; }));
    // A copy, so the first status stays as it was; only the categories are replaced, with low
    // stock kept and order added.
    QJsonObject linked = status;
    linked.insert(QStringLiteral("categories"),
                  QJsonObject{{QStringLiteral("order"), QJsonObject{{QStringLiteral("chat_id"), QStringLiteral("-100777")}}},
                              {QStringLiteral("low_stock"), QJsonObject{{QStringLiteral("chat_id"), QStringLiteral("-100888")}}}});
    // From here on the service reports the order chat, which the next tick has to notice.
    scriptStatus(linked);
    page->bodyState()->categoryPollTick();
    ASSERT_TRUE(toastShown(QStringLiteral("Order Notifications linked!")));
    // Nobody closes the sheet here: it has to go on its own once the category is linked.
    ASSERT_TRUE(testing::waitUntil([&] { return visibleTopLevel("telegramCategorySheet") == nullptr; }));

    // Taken only now, after the link was made, so that it is the row currently on the page.
    QWidget *lowRow = find("telegramChannelRowLowStock");
    QTest::mouseClick(lowRow->findChild<QWidget *>(QStringLiteral("telegramChannelUnlink")), Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil([&] { return visibleTopLevel("telegramConfirmDialog") != nullptr; }));
    QDialog *dialog = visibleTopLevel<QDialog>("telegramConfirmDialog");
    // The dialog names the category by its title, while the request further down carries its key,
    // low_stock.
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("telegramConfirmTitle"))->text(), QStringLiteral("Unlink Low Stock Alerts?"));
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("telegramConfirmText"))->text(),
              QStringLiteral("Low Stock Alerts alerts will stop until you link another group."));
    dialog->findChild<QPushButton *>(QStringLiteral("telegramConfirmAccept"))->click();
    ASSERT_TRUE(toastShown(QStringLiteral("Low Stock Alerts unlinked")));
    // The category travels in the query of the DELETE, not in a body.
    EXPECT_EQ(service.requestsTo(QStringLiteral("DELETE"), QStringLiteral("my/telegram/store-category-chat")).last().queryValue(QStringLiteral("category")),
              QStringLiteral("low_stock"));
}

TEST_F(TelegramPageTest, DisconnectingAsksAndKeepsItsButtonOffMeanwhile)
{
    scriptStatus(testing::telegramLinkedStatus());
    FakeResponse held = FakeResponse::ok(QJsonObject{});
    // Long enough to look at the page after the request has arrived and before it is answered.
    held.delayMs = 400;
    service.on(QStringLiteral("DELETE"), QStringLiteral("my/telegram/store-unlink"), held);
    open();
    ASSERT_TRUE(testing::waitUntil([&] { return shown("telegramLinkedSection"); }));
    click("telegramDisconnectButton");
    ASSERT_TRUE(testing::waitUntil([&] { return visibleTopLevel("telegramConfirmDialog") != nullptr; }));
    QDialog *dialog = visibleTopLevel<QDialog>("telegramConfirmDialog");
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("telegramConfirmTitle"))->text(), QStringLiteral("Disconnect Telegram?"));
    dialog->findChild<QPushButton *>(QStringLiteral("telegramConfirmAccept"))->click();
    // Waits for the request itself, as the next two checks are about the time while it is under
    // way.
    ASSERT_TRUE(testing::waitUntil([&] { return count("DELETE", "my/telegram/store-unlink") == 1; }));
    // The page stays linked until the service agrees, unlike the routing choice, which is shown at
    // once.
    EXPECT_TRUE(shown("telegramLinkedSection"));
    EXPECT_FALSE(find<QPushButton>("telegramDisconnectButton")->isEnabled());
    ASSERT_TRUE(toastShown(QStringLiteral("Telegram disconnected")));
    // Read directly after the toast, so the page has to have changed over by then.
    EXPECT_TRUE(shown("telegramUnlinkedSection"));
    EXPECT_EQ(find<QLabel>("telegramHeroStatus")->text(), QStringLiteral("Not Connected"));
}

TEST_F(TelegramPageTest, ThePreviewShowsTheLastTapUntilTwoSecondsAfterIt)
{
    scriptStatus(testing::telegramLinkedStatus());
    open();
    ASSERT_TRUE(testing::waitUntil([&] { return shown("telegramLinkedSection"); }));
    auto *preview = find<TelegramAlertPreviewCard>("telegramAlertPreview");
    auto *result = find<QLabel>("telegramPreviewResult");
    // Hidden until a button of the preview is tapped.
    EXPECT_FALSE(result->isVisibleTo(page));
    find<QPushButton>("telegramPreviewAccept")->click();
    EXPECT_EQ(preview->selected(), QStringLiteral("accept"));
    // Accept was tapped at 0 ms and Reject follows at 1000 ms, so the two seconds have to be
    // counted again from the second tap.
    now = now.addMSecs(1000);
    find<QPushButton>("telegramPreviewReject")->click();
    EXPECT_EQ(preview->selected(), QStringLiteral("reject"));
    EXPECT_EQ(result->text(), QStringLiteral("❌ In Telegram: Order will be Rejected and customer notified automatically!"));
    now = now.addMSecs(1500);
    // At 2500 ms the first tap is more than two seconds old, but the second only 1500 ms, so the
    // choice stays.
    QMetaObject::invokeMethod(find<QTimer>("telegramPreviewTimer"), "timeout");
    EXPECT_EQ(preview->selected(), QStringLiteral("reject"));
    now = now.addMSecs(600);
    // At 3100 ms the second tap is 2100 ms old: the choice is cleared and its text hidden.
    QMetaObject::invokeMethod(find<QTimer>("telegramPreviewTimer"), "timeout");
    EXPECT_TRUE(preview->selected().isEmpty());
    EXPECT_FALSE(result->isVisibleTo(page));
}

TEST_F(TelegramPageTest, ClosingThePageMidRequestShowsNothingAfterwards)
{
    scriptStatus(testing::telegramLinkedStatus());
    open();
    ASSERT_TRUE(testing::waitUntil([&] { return shown("telegramLinkedSection"); }));
    FakeResponse held = FakeResponse::ok(QJsonObject{});
    // Keeps the answer away until the page has been deleted.
    held.delayMs = 300;
    service.on(QStringLiteral("POST"), QStringLiteral("my/telegram/store-test-notification"), held);
    click("telegramTestTile");
    // The request has to be under way first, or deleting the page would test nothing.
    ASSERT_TRUE(testing::waitUntil([&] { return count("POST", "my/telegram/store-test-notification") == 1; }));
    // Only the page goes; the host stays for TearDown. The pointer is set to null so that shown()
    // gives false and nothing reaches the deleted page.
    delete page;
    page = nullptr;
    // Well past the 300 ms delay, so the late answer arrives while the test still runs and any
    // toast it caused would be recorded.
    testing::spinFor(700);
    EXPECT_FALSE(toasts->texts().contains(QStringLiteral("Test notification sent to your Telegram!")));
}


// The name goes into the picture's file name, the size to the host window.
struct TelegramShotSize {
    const char *name;
    QSize size;
};

// Goes through every state once per window size. The assertions only make sure that a state is
// reached before it is taken; the pictures themselves are not compared.
TEST_F(TelegramPageTest, Screenshots)
{
    const TelegramShotSize sizes[] = {{"1366x768", {1366, 768}}, {"480x860", {480, 860}}};
    for (const TelegramShotSize &size : sizes) {
        // Handles pending events first, so the layout and painting are up to date. The first
        // picture is named store_telegram_unlinked_1366x768.
        const auto shot = [&](QWidget *widget, const char *what) {
            QCoreApplication::processEvents();
            testing::saveScreenshot(widget, QStringLiteral("store_telegram_%1_%2").arg(QLatin1String(what), QLatin1String(size.name)));
        };
        // Events are handled before scrolling so that a section just shown has its final place,
        // and again afterwards so that the move is done. The margin leaves 40 pixels free above or
        // below.
        const auto scrollTo = [&](const char *name) {
            QCoreApplication::processEvents();
            find<QScrollArea>("telegramScroll")->ensureWidgetVisible(find(name), 0, 40);
            QCoreApplication::processEvents();
        };
        // An empty status stands for a store that is not linked.
        scriptStatus(QJsonObject{});
        service.on(QStringLiteral("POST"), QStringLiteral("my/telegram/store-verify-chat"),
                   FakeResponse::ok(QJsonObject{{QStringLiteral("chat_id"), QStringLiteral("-1001234567890")},
                                                {QStringLiteral("title"), QStringLiteral("ZV Mart Team · ក្រុមហាង")},
                                                {QStringLiteral("chat_type"), QStringLiteral("supergroup")}}));
        service.on(QStringLiteral("POST"), QStringLiteral("my/telegram/generate-store-group-link"),
                   FakeResponse::ok(QJsonObject{{QStringLiteral("bot_link"), QStringLiteral("https://t.me/zvshop_bot?startgroup=7f3a9c21d4e8b605")},
                                                {QStringLiteral("link_command"), QStringLiteral("/link 7f3a9c21d4e8b605")}}));
        open(QStringLiteral("-1001234567890"), size.size);
        ASSERT_TRUE(testing::waitUntil([&] { return shown("telegramUnlinkedSection"); }));
        shot(host, "unlinked");
        click("telegramVerifyButton");
        ASSERT_TRUE(testing::waitUntil([&] { return shown("telegramVerifiedBox"); }));
        scrollTo("telegramVerifiedBox");
        shot(host, "verified_chat_id");
        click("telegramGenerateButton");
        ASSERT_TRUE(testing::waitUntil([&] { return shown("telegramReadyCard"); }));
        scrollTo("telegramReadyCard");
        shot(host, "ready_card");
        // The linked part needs a fresh page, and open() does not remove the old host. Null keeps
        // TearDown from deleting it a second time.
        delete host;
        host = nullptr;

        // One category has a chat already, so the separate card shows a linked row beside free
        // ones.
        QJsonObject status = testing::telegramLinkedStatus();
        status.insert(QStringLiteral("categories"),
                      QJsonObject{{QStringLiteral("low_stock"), QJsonObject{{QStringLiteral("chat_id"), QStringLiteral("-1005550001")}}}});
        scriptStatus(status);
        open(QString(), size.size);
        ASSERT_TRUE(testing::waitUntil([&] { return shown("telegramLinkedSection"); }));
        shot(host, "linked_all_in_one");
        // This time the change is accepted, so the separate card stays for the following pictures.
        service.on(QStringLiteral("PUT"), QStringLiteral("my/telegram/store-routing-mode"), FakeResponse::ok(QJsonObject{}));
        click("telegramRoutingSeparate");
        scrollTo("telegramSeparateCard");
        shot(host, "linked_separate");
        click("telegramPreviewAccept");
        scrollTo("telegramAlertPreview");
        testing::spinFor(300);
        shot(host, "preview_accept");
        service.on(QStringLiteral("POST"), QStringLiteral("my/telegram/generate-category-link"),
                   FakeResponse::ok(QJsonObject{{QStringLiteral("bot_link"), QStringLiteral("https://t.me/zvshop_bot?startgroup=c0ffee12")},
                                                {QStringLiteral("link_command"), QStringLiteral("/link c0ffee12")}}));
        QTest::mouseClick(find("telegramChannelRowOrder")->findChild<QPushButton *>(QStringLiteral("telegramChannelGenerate")), Qt::LeftButton);
        ASSERT_TRUE(testing::waitUntil([&] { return visibleTopLevel("telegramCategorySheet") != nullptr; }));
        testing::spinFor(400);
        shot(visibleTopLevel("telegramCategorySheet"), "category_progress");
        // Closing the sheet also has to end its polling; the wait below makes sure of that before
        // the next sheet is opened.
        testing::closeStoreDialogs();
        ASSERT_TRUE(testing::waitUntil([&] { return !page->bodyState()->isCategoryPolling(); }));
        find<TelegramClickable>("telegramCommandsTile")->click();
        ASSERT_TRUE(testing::waitUntil([&] { return visibleTopLevel("telegramCommandsSheet") != nullptr; }));
        testing::spinFor(400);
        shot(visibleTopLevel("telegramCommandsSheet"), "commands_sheet");
        testing::closeStoreDialogs();
        // Removed at the end of each round, so the next size starts with its own host and page.
        delete host;
        host = nullptr;
    }
}

} // namespace
} // namespace zv
