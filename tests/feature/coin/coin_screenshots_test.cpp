/*
 * Walks the seller coin page, its dialogs, the reward sheet and the customer card, and saves a
 * picture at each stop. The whole page tour is repeated at three window sizes against the local
 * service, so real requests and parsing run too. Each dialog and page must be fully gone before
 * the next step, because widgets are looked up by object name under one shared host window.
 */
#include "coin_page_fixture.h"
#include "feature/coin/presentation/widgets/customer_coins_card.h"
#include "feature/coin/presentation/widgets/reward_coins_sheet.h"
#include "stand_in_routes.h"
#include "support/screenshot.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>

namespace zv {
namespace {

// Wrapped in a coroutine so the test can hold the task and go on driving the sheet while `show` is
// still being awaited.
QCoro::Task<> coinShotsRewardSheet(QWidget *host, std::shared_ptr<CoinRepository> repository)
{
    co_await RewardCoinsSheet::show(host, std::move(repository), QStringLiteral("cust-1"), QStringLiteral("សុខា ចាន់"));
}

// Pictures of the seller coin page over the stand-in's demo coins (only with ZV_SCREENSHOT_DIR set).
class CoinScreenshots : public testing::CoinPageFixture {
protected:
    void SetUp() override
    {
        // Checked before the base SetUp, so a skipped run starts no service and opens no window.
        // TearDown still runs after a skip and then resets pointers that were never filled.
        if (qEnvironmentVariableIsEmpty("ZV_SCREENSHOT_DIR"))
            GTEST_SKIP() << "screenshots are off";
        // The routes are in place before the base SetUp starts the service and the sign-in makes
        // requests.
        standin::installRoutes(service);
        CoinPageFixture::SetUp();
        signIn(true);
    }
    // Gives the widget time to settle before the capture. A picture that fails is reported without
    // stopping the remaining ones.
    void shoot(QWidget *widget, const QString &name)
    {
        testing::spinFor(300);
        EXPECT_FALSE(testing::saveScreenshot(widget, name).isEmpty());
    }
    // Waits until the named dialog exists and is visible. On timeout it can return null, so
    // callers assert the result before using it.
    QDialog *waitDialog(const char *name)
    {
        QDialog *found = nullptr;
        EXPECT_TRUE(testing::waitUntil([&] { return (found = host.findChild<QDialog *>(QLatin1String(name))) && found->isVisible(); }));
        return found;
    }
};

TEST_F(CoinScreenshots, TabsFormRewardSheetsAndTheCard)
{
    for (const QSize size : {QSize(1366, 768), QSize(800, 900), QSize(480, 860)}) {
        const QString suffix = QStringLiteral("_%1x%2").arg(size.width()).arg(size.height());
        host.resize(size);
        auto *page = pushPage(new SellerCoinPage(services(repo)));
        // A visible tab area alone is not enough: waiting for a reward row as well makes sure the
        // loaded data is in the pictures.
        ASSERT_TRUE(testing::waitUntil([&] { return page->findChild<QWidget *>(QStringLiteral("coinTabPages"))->isVisible()
                                                  && !page->findChildren<QWidget *>(QStringLiteral("coinRewardRow")).isEmpty(); }));
        auto *tabs = page->findChild<QTabBar *>(QStringLiteral("coinTabs"));
        shoot(&host, QStringLiteral("coins_balance") + suffix);
        tabs->setCurrentIndex(1);
        shoot(&host, QStringLiteral("coins_promotions") + suffix);
        tabs->setCurrentIndex(2);
        shoot(&host, QStringLiteral("coins_rewards") + suffix);

        tabs->setCurrentIndex(1);
        page->findChild<QPushButton *>(QStringLiteral("coinPromotionNew"))->click();
        QDialog *form = waitDialog("coinPromotionSurface");
        ASSERT_TRUE(form);
        shoot(form, QStringLiteral("coins_promotion_form") + suffix);
        form->reject();
        // Waits for the dialog to be destroyed, not just hidden, or the lookup at the next window
        // size could find the old one.
        ASSERT_TRUE(testing::waitUntil([&] { return !host.findChild<QDialog *>(QStringLiteral("coinPromotionSurface")); }));

        tabs->setCurrentIndex(2);
        page->findChild<QPushButton *>(QStringLiteral("coinRewardGive"))->click();
        QDialog *give = waitDialog("coinRewardSurface");
        ASSERT_TRUE(give);
        // Send is pressed with nothing filled in, so the picture shows how the form responds to
        // that.
        give->findChild<QPushButton *>(QStringLiteral("coinRewardSend"))->click();
        shoot(give, QStringLiteral("coins_reward_form") + suffix);
        give->reject();
        ASSERT_TRUE(testing::waitUntil([&] { return !host.findChild<QDialog *>(QStringLiteral("coinRewardSurface")); }));

        auto running = coinShotsRewardSheet(&host, repo);
        QDialog *sheet = waitDialog("rewardCoinsSheet");
        ASSERT_TRUE(sheet);
        shoot(sheet, QStringLiteral("coins_reward_sheet") + suffix);
        sheet->findChild<QLineEdit *>(QStringLiteral("rewardCoinsCoins"))->setText(QStringLiteral("50"));
        sheet->findChild<QLineEdit *>(QStringLiteral("rewardCoinsReason"))->setText(QStringLiteral("អរគុណ · Thank you"));
        sheet->findChild<QPushButton *>(QStringLiteral("rewardCoinsSend"))->click();
        // The success widget appears only after the award request has been answered, so the
        // picture waits for it.
        ASSERT_TRUE(testing::waitUntil([&] { return sheet->findChild<QWidget *>(QStringLiteral("rewardCoinsSuccess")); }));
        shoot(sheet, QStringLiteral("coins_reward_sheet_done") + suffix);
        sheet->reject();
        ASSERT_TRUE(testing::waitUntil([&] { return !host.findChild<QDialog *>(QStringLiteral("rewardCoinsSheet")); }));

        // QPointer turns null when the page is deleted, which shows that the pop has really
        // finished before the next size builds a new page.
        QPointer<QWidget> gone(page);
        navigator->pop();
        ASSERT_TRUE(testing::waitUntil([&] { return !gone; }));
    }
    auto *card = new CustomerCoinsCard(QStringLiteral("cust-1"), QStringLiteral("សុខា ចាន់"), repo, permissions.get());
    auto *frame = new QWidget;
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(24, 24, 24, 24);
    column->addWidget(card);
    column->addStretch();
    frame->resize(420, 520);
    frame->show();
    ASSERT_TRUE(testing::waitUntil([&] { return card->loads() == 1; }));
    shoot(frame, QStringLiteral("coins_customer_card"));
    // Deletes the card along with its parent frame, while the permission cubit it was given still
    // exists.
    delete frame;
}

} // namespace
} // namespace zv
