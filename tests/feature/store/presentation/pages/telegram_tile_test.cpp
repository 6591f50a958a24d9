/*
 * Drives the settings page's Telegram tile against a scripted service and checks its title,
 * subtitle, icon and hint. Each test signs in, opens the page and waits for the form before it
 * looks for the tile. Scripted answers have to be in place before the action that causes a read,
 * since the tile reads the link status once when made and once more when the Telegram page above
 * it closes. The last test saves pictures of both link states at two window sizes.
 */
#include "feature/store/presentation/pages/telegram_store_page.h"
#include "../../store_page_fixture.h"
#include "support/screenshot.h"

#include <QLabel>
#include <QScrollArea>
#include <QTest>

namespace zv {
namespace {

using testing::FakeResponse;

class TelegramTileTest : public testing::StorePageFixture {
protected:
    int statusReads() const { return service.countOf(QStringLiteral("GET"), QStringLiteral("my/telegram/store-status")); }
    QString text(const char *name) const { return find<QLabel>(name)->text(); }
};

TEST_F(TelegramTileTest, TheTileReadsTheLinkWhenMadeAndAgainWhenTheTelegramPageCloses)
{
    signIn();
    open();
    ASSERT_TRUE(formShown());
    ASSERT_TRUE(testing::waitUntil([&] { return statusReads() == 1; }));
    QWidget *tile = find<QWidget>("telegramNavTile");
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->parentWidget()->objectName(), QStringLiteral("storeTelegramSlot"));
    EXPECT_EQ(text("telegramTileTitle"), QStringLiteral("Connect Store Group"));
    EXPECT_EQ(text("telegramTileSubtitle"), QStringLiteral("Link a store group"));
    EXPECT_TRUE(find<QWidget>("telegramTileHint")->isVisibleTo(page));

    const int depth = navigator->depth();
    QTest::mouseClick(tile, Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil([&] { return navigator->depth() == depth + 1; }));
    auto *telegram = qobject_cast<TelegramStorePage *>(navigator->currentPage());
    ASSERT_TRUE(telegram);
    // The page reads the store's saved chat id into its field.
    ASSERT_TRUE(testing::waitUntil([&] { return statusReads() == 2; }));

    // Changed only after the second read was counted, so the linked answer is first met by the
    // tile's own read after the pop.
    service.on(QStringLiteral("GET"), QStringLiteral("my/telegram/store-status"),
               FakeResponse::ok(QJsonObject{{QStringLiteral("linked"), true}, {QStringLiteral("chat_type"), QStringLiteral("private")}}));
    navigator->pop();
    ASSERT_TRUE(testing::waitUntil([&] { return text("telegramTileTitle") == QStringLiteral("Telegram Connected"); }));
    // One read when the tile was made, one by the Telegram page, one after it closed.
    EXPECT_EQ(statusReads(), 3);
    EXPECT_EQ(text("telegramTileSubtitle"), QStringLiteral("Telegram Connected"));
    EXPECT_EQ(find<QWidget>("telegramTileIcon")->property("icon").toString(), QStringLiteral("telegram/send"));
    EXPECT_FALSE(find<QWidget>("telegramTileHint")->isVisibleTo(page));

    // A failed read leaves the tile as it was.
    service.on(QStringLiteral("GET"), QStringLiteral("my/telegram/store-status"), FakeResponse::failure(500, QStringLiteral("down")));
    QTest::mouseClick(tile, Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil([&] { return navigator->depth() == depth + 1; }));
    navigator->pop();
    // Reads four and five are the reopened page's and the tile's after the pop; both get the
    // failure.
    ASSERT_TRUE(testing::waitUntil([&] { return statusReads() == 5; }));
    // An unchanged title gives nothing to wait for, so the failed answer is given 100 ms to arrive
    // before the title is checked.
    testing::spinFor(100);
    EXPECT_EQ(text("telegramTileTitle"), QStringLiteral("Telegram Connected"));
}

TEST_F(TelegramTileTest, AGroupShowsItsGroupIcon)
{
    // Replaces the empty answer from SetUp before the page opens, so the tile's first read already
    // finds a group.
    service.on(QStringLiteral("GET"), QStringLiteral("my/telegram/store-status"),
               FakeResponse::ok(QJsonObject{{QStringLiteral("linked"), true}, {QStringLiteral("chat_type"), QStringLiteral("supergroup")}}));
    signIn();
    open();
    ASSERT_TRUE(formShown());
    ASSERT_TRUE(testing::waitUntil([&] { return text("telegramTileTitle") == QStringLiteral("Telegram Connected"); }));
    EXPECT_EQ(text("telegramTileSubtitle"), QStringLiteral("Store Group Connected"));
    EXPECT_EQ(find<QWidget>("telegramTileIcon")->property("icon").toString(), QStringLiteral("people"));
}


TEST_F(TelegramTileTest, Screenshots)
{
    const std::pair<const char *, QSize> sizes[] = {{"1366x768", {1366, 768}}, {"480x860", {480, 860}}};
    for (const auto &[name, size] : sizes) {
        for (const bool linked : {false, true}) {
            service.on(QStringLiteral("GET"), QStringLiteral("my/telegram/store-status"),
                       FakeResponse::ok(linked ? testing::telegramLinkedStatus() : QJsonObject{}));
            signIn();
            open({{QStringLiteral("store"), QStringLiteral("update")}}, size);
            ASSERT_TRUE(formShown());
            // Linked wants the hint hidden and unlinked wants it visible, so both cases come down
            // to visibility differing from linked.
            ASSERT_TRUE(testing::waitUntil([&] { return find<QWidget>("telegramTileHint")->isVisibleTo(page) != linked; }));
            QCoreApplication::processEvents();
            find<QScrollArea>("storeSettingsScroll")->ensureWidgetVisible(find<QWidget>("telegramNavTile"), 0, 80);
            QCoreApplication::processEvents();
            testing::saveScreenshot(host, QStringLiteral("store_telegram_tile_%1_%2")
                                              .arg(QLatin1String(linked ? "linked" : "unlinked"), QLatin1String(name)));
            // The page holds the PermissionCubit by raw pointer and the next open() replaces that
            // cubit, so the page is popped and pending deletions are run before the next round.
            navigator->pop();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
}

} // namespace
} // namespace zv
