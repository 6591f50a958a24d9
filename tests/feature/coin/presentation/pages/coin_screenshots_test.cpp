#include "../../coin_page_fixture.h"
#include "feature/coin/presentation/pages/admin_coin_page.h"
#include "feature/coin/presentation/widgets/customer_coins_card.h"
#include "feature/coin/presentation/widgets/reward_coins_sheet.h"
#include "stand_in_accounts.h"
#include "stand_in_routes.h"
#include "support/screenshot.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>

namespace zv {
namespace {

// Wraps the sheet in a task that the test can hold while it works the open sheet. The repository
// is taken by value, so it lives in the coroutine's frame for as long as the sheet is being shown.
QCoro::Task<> coinShotsRewardSheet(QWidget *host, std::shared_ptr<CoinRepository> repository)
{
    co_await RewardCoinsSheet::show(host, std::move(repository), QStringLiteral("cust-1"), QStringLiteral("សុខា ចាន់"));
}

// Pictures of the seller coin page over the stand-in's demo coins (only with ZV_SCREENSHOT_DIR set).
class CoinScreenshots : public testing::CoinPageFixture {
protected:
    // A skip in SetUp returns at once and keeps the test body from running, so neither the routes
    // nor the sign-in are touched when screenshots are off.
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("ZV_SCREENSHOT_DIR"))
            GTEST_SKIP() << "screenshots are off";
        // The routes come before the base SetUp and the sign-in, so anything those two request
        // already finds an answer.
        standin::installRoutes(service);
        CoinPageFixture::SetUp();
        signIn(true);
    }
    // Spins for 300 ms first, so that layout and late painting have settled in the picture. An
    // empty result from saving fails the test, but the walk goes on to the remaining pictures.
    void shoot(QWidget *widget, const QString &name)
    {
        testing::spinFor(300);
        EXPECT_FALSE(testing::saveScreenshot(widget, name).isEmpty());
    }
    // Waits until the dialog both exists and is visible, since a dialog can be found before it is
    // shown. The result may still be null after a timeout, so callers assert it. EXPECT is used
    // because ASSERT cannot return from a function with a result.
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
        // Waiting for a reward row as well makes sure the data has arrived, not just the frame of
        // the tabs.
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
        // The closed dialog has to be gone from the host before going on; otherwise a later search
        // for the same name could return the old one.
        ASSERT_TRUE(testing::waitUntil([&] { return !host.findChild<QDialog *>(QStringLiteral("coinPromotionSurface")); }));

        tabs->setCurrentIndex(2);
        page->findChild<QPushButton *>(QStringLiteral("coinRewardGive"))->click();
        QDialog *give = waitDialog("coinRewardSurface");
        ASSERT_TRUE(give);
        // Send is pressed on an untouched form, so the picture shows how the form answers missing
        // input.
        give->findChild<QPushButton *>(QStringLiteral("coinRewardSend"))->click();
        shoot(give, QStringLiteral("coins_reward_form") + suffix);
        give->reject();
        ASSERT_TRUE(testing::waitUntil([&] { return !host.findChild<QDialog *>(QStringLiteral("coinRewardSurface")); }));

        // The task is kept in a variable until the sheet has been dismissed, further down. It is
        // not awaited, because it ends only when the sheet closes and the test still has to fill
        // it in.
        auto running = coinShotsRewardSheet(&host, repo);
        QDialog *sheet = waitDialog("rewardCoinsSheet");
        ASSERT_TRUE(sheet);
        shoot(sheet, QStringLiteral("coins_reward_sheet") + suffix);
        sheet->findChild<QLineEdit *>(QStringLiteral("rewardCoinsCoins"))->setText(QStringLiteral("50"));
        sheet->findChild<QLineEdit *>(QStringLiteral("rewardCoinsReason"))->setText(QStringLiteral("អរគុណ · Thank you"));
        sheet->findChild<QPushButton *>(QStringLiteral("rewardCoinsSend"))->click();
        // The sheet stays open after sending and shows its success view inside itself, so the same
        // pointer serves for the second picture and for closing.
        ASSERT_TRUE(testing::waitUntil([&] { return sheet->findChild<QWidget *>(QStringLiteral("rewardCoinsSuccess")); }));
        shoot(sheet, QStringLiteral("coins_reward_sheet_done") + suffix);
        sheet->reject();
        ASSERT_TRUE(testing::waitUntil([&] { return !host.findChild<QDialog *>(QStringLiteral("rewardCoinsSheet")); }));

        QPointer<QWidget> gone(page);
        navigator->pop();
        ASSERT_TRUE(testing::waitUntil([&] { return !gone; }));
    }
    auto *card = new CustomerCoinsCard(QStringLiteral("cust-1"), QStringLiteral("សុខា ចាន់"), repo, permissions.get());
    auto *frame = new QWidget;
    // The layout belongs to the frame and hands the card over to it when added, so deleting the
    // frame at the end frees all three. The frame has no parent of its own and must be deleted by
    // hand.
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(24, 24, 24, 24);
    column->addWidget(card);
    // The stretch takes up the spare height, so the card keeps its natural size instead of filling
    // the frame.
    column->addStretch();
    frame->resize(420, 520);
    frame->show();
    ASSERT_TRUE(testing::waitUntil([&] { return card->loads() == 1; }));
    shoot(frame, QStringLiteral("coins_customer_card"));
    delete frame;
}

TEST_F(CoinScreenshots, TheAdministratorsConsoleTabsRetryAndDialogs)
{
    const QJsonObject admin{{QStringLiteral("_id"), QStringLiteral("67b000000000000000000002")},
                            {QStringLiteral("user_name"), QStringLiteral("admin")},
                            {QStringLiteral("first_name"), QStringLiteral("Sophea")},
                            {QStringLiteral("last_name"), QStringLiteral("Chan")},
                            {QStringLiteral("user_type"), QStringLiteral("admin")}};
    standin::recordIssuedToken(QStringLiteral("coin-admin-shots"), QStringLiteral("admin"), admin);
    testing::await(auth->saveAuthResponse(QJsonObject{{QStringLiteral("access_token"), QStringLiteral("coin-admin-shots")},
                                                       {QStringLiteral("refresh_token"), QStringLiteral("r")},
                                                       {QStringLiteral("user"), admin}}));
    // These names label the pictures by tab index, so they must stay in the order of the page's
    // tabs and there must be one for each tab.
    const char *tabs[] = {"economy", "fraud", "sellers", "cashouts", "config", "mint_burn"};
    for (const QSize size : {QSize(1366, 768), QSize(800, 900), QSize(480, 860)}) {
        const QString suffix = QStringLiteral("_%1x%2").arg(size.width()).arg(size.height());
        host.resize(size);
        auto *page = pushPage(new AdminCoinPage(repo));
        ASSERT_TRUE(testing::waitUntil([&] { return page->findChild<QWidget *>(QStringLiteral("adminCoinTabPages"))->isVisible(); }));
        auto *bar = page->findChild<QTabBar *>(QStringLiteral("adminCoinTabs"));
        for (int i = 0; i < bar->count(); ++i) {
            bar->setCurrentIndex(i);
            // The fraud tab loads its events when first selected, so the picture has to wait for
            // them.
            if (i == 1)
                ASSERT_TRUE(testing::waitUntil([&] { return !page->findChildren<QWidget *>(QStringLiteral("coinRiskCard")).isEmpty(); }));
            // The sellers tab has no policy to show until a store id has been loaded.
            if (i == 2) {
                page->findChild<QLineEdit *>(QStringLiteral("coinSellerStoreId"))->setText(QStringLiteral("65a000000000000000000002"));
                page->findChild<QPushButton *>(QStringLiteral("coinSellerLoad"))->click();
                ASSERT_TRUE(testing::waitUntil([&] { return page->findChild<QWidget *>(QStringLiteral("coinSellerActivity")); }));
            }
            shoot(&host, QStringLiteral("coin_admin_") + QLatin1String(tabs[i]) + suffix);
        }
        bar->setCurrentIndex(1);
        // Presses the first review button found and stops, so one dialog opens even when several
        // events can be reviewed.
        for (QWidget *card : page->findChildren<QWidget *>(QStringLiteral("coinRiskCard")))
            if (auto *review = card->findChild<QPushButton *>(QStringLiteral("coinRiskReview"))) {
                review->click();
                break;
            }
        QDialog *resolve = waitDialog("coinResolveDialog");
        ASSERT_TRUE(resolve);
        shoot(resolve, QStringLiteral("coin_admin_resolve_dialog") + suffix);
        resolve->reject();
        // Index 5 is the mint and burn tab, the last name in the array above.
        bar->setCurrentIndex(5);
        page->findChild<QLineEdit *>(QStringLiteral("coinMintUser"))->setText(QStringLiteral("65b000000000000000000011"));
        page->findChild<QLineEdit *>(QStringLiteral("coinMintCoins"))->setText(QStringLiteral("500"));
        page->findChild<QLineEdit *>(QStringLiteral("coinMintReason"))->setText(QStringLiteral("Khmer New Year gift · អំណោយចូលឆ្នាំ"));
        page->findChild<QPushButton *>(QStringLiteral("coinMintIssue"))->click();
        ASSERT_TRUE(testing::waitUntil([&] { return page->findChild<QDialog *>(QStringLiteral("confirmAction")); }));
        auto *confirm = page->findChild<QDialog *>(QStringLiteral("confirmAction"));
        shoot(confirm, QStringLiteral("coin_admin_mint_confirm") + suffix);
        // The confirmation is rejected, so no coins are issued and the next size starts from the
        // same figures.
        confirm->reject();
        QPointer<QWidget> gone(page);
        navigator->pop();
        ASSERT_TRUE(testing::waitUntil([&] { return !gone; }));
    }
    // The retry view: the economy refused.
    testing::await(auth->saveAuthResponse(QJsonObject{{QStringLiteral("access_token"), QStringLiteral("t")},
                                                       {QStringLiteral("refresh_token"), QStringLiteral("r")},
                                                       {QStringLiteral("user"), admin}}));
    // The loop leaves the host at its narrowest size, so it is set back to match the size named in
    // this picture.
    host.resize(1366, 768);
    auto *refused = pushPage(new AdminCoinPage(repo));
    ASSERT_TRUE(testing::waitUntil([&] { return refused->findChild<QWidget *>(QStringLiteral("adminCoinRetry"))->isVisible(); }));
    shoot(&host, QStringLiteral("coin_admin_retry_1366x768"));
}

} // namespace
} // namespace zv
