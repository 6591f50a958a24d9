/*
 * Drives the reward sheet and the customer's coins card through their child widgets, found by
 * object name, against a fake repository that logs its calls. The sheet's tests await its real
 * answer, true or false, through a small coroutine. The card's tests replace the sheet with a
 * function that records its arguments and returns a chosen answer, so they cover only what the
 * card does with it. Loads and sends finish on the event loop: expected results are polled for,
 * and an expected absence is checked after letting the loop run for a while.
 */
#include "../../coin_page_fixture.h"
#include "core/errors/error_message.h"
#include "core/theme/app_theme.h"
#include "feature/coin/presentation/widgets/coin_icon.h"
#include "feature/coin/presentation/widgets/customer_coins_card.h"
#include "feature/coin/presentation/widgets/reward_coins_sheet.h"
#include "shared/widgets/permission_guard.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

namespace zv {
namespace {

// The sheet's answer, kept once it is given; the arguments live in the coroutine's frame.
QCoro::Task<> rewardSheetRun(QWidget *host, std::shared_ptr<CoinRepository> repository, std::shared_ptr<std::optional<bool>> result)
{
    *result = co_await RewardCoinsSheet::show(host, std::move(repository), QStringLiteral("cust-1"), QStringLiteral("Dara Kim"));
}

// Opens the real sheet over the fixture's host window. The result is held by shared pointer, so
// both the coroutine and the test can reach it whichever ends first. It stays empty until the
// sheet has answered, which tells "still open" from "answered false".
class RewardCoinsSheetTest : public testing::CoinPageFixture {
protected:
    // Opens the sheet over the window; `result` gets what it reports.
    RewardCoinsSheet *openSheet(std::shared_ptr<std::optional<bool>> result)
    {
        running.append(std::make_shared<QCoro::Task<>>(rewardSheetRun(&host, fake, result)));
        RewardCoinsSheet *sheet = nullptr;
        // The condition also stores the sheet it finds. ASSERT cannot be used in a function that
        // returns a value, so after a timeout this goes on and may return null.
        EXPECT_TRUE(testing::waitUntil([&] { return (sheet = host.findChild<RewardCoinsSheet *>()) && sheet->isVisible(); }));
        return sheet;
    }
    void fill(RewardCoinsSheet *sheet, const QString &coins, const QString &reason)
    {
        sheet->findChild<QLineEdit *>(QStringLiteral("rewardCoinsCoins"))->setText(coins);
        sheet->findChild<QLineEdit *>(QStringLiteral("rewardCoinsReason"))->setText(reason);
    }
    QString pill(RewardCoinsSheet *sheet, const char *name)
    {
        // The value label has the same object name whichever pill it is in, so the search has to
        // start from the named pill.
        return sheet->findChild<QWidget *>(QLatin1String(name))->findChild<QLabel *>(QStringLiteral("rewardPillValue"))->text();
    }
    // Holds the started tasks for the life of the fixture, since the sheet is still open when
    // openSheet returns.
    QList<std::shared_ptr<QCoro::Task<>>> running;
};

TEST_F(RewardCoinsSheetTest, FormThenSubmittingThenSuccessAndOnlyDoneReportsTrue)
{
    // remaining_week is left out on purpose of the answer, and its pill must then read "-".
    fake->awardAnswer = QJsonObject{{QStringLiteral("customer_new_balance"), 1500}, {QStringLiteral("remaining_today"), 4900}};
    auto result = std::make_shared<std::optional<bool>>();
    RewardCoinsSheet *sheet = openSheet(result);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->findChild<QLabel *>(QStringLiteral("rewardCoinsCustomer"))->text(), QStringLiteral("Dara Kim"));
    auto *send = sheet->findChild<QPushButton *>(QStringLiteral("rewardCoinsSend"));
    // Both fields are wrong at once and both errors must show, so the check does not stop at the
    // first. The empty call log shows that nothing reached the repository.
    fill(sheet, QStringLiteral("1.5"), QStringLiteral(" "));
    send->click();
    EXPECT_TRUE(sheet->findChild<QLabel *>(QStringLiteral("rewardCoinsCoinsError"))->isVisible());
    EXPECT_TRUE(sheet->findChild<QLabel *>(QStringLiteral("rewardCoinsReasonError"))->isVisible());
    EXPECT_TRUE(fake->calls.isEmpty());

    fill(sheet, QStringLiteral(" 100 "), QStringLiteral("typed"));
    // The preset replaces the typed reason, as the logged call below shows.
    sheet->findChildren<QPushButton *>(QStringLiteral("rewardCoinsPreset")).value(1)->click();
    // The gate is closed before the click so that the award stays pending and the submitting state
    // can be observed.
    fake->gate.open = false;
    send->click();
    EXPECT_TRUE(sheet->isSubmitting());
    EXPECT_FALSE(send->isEnabled());
    // The disabled button ignores this click by itself. The direct submit goes round the button,
    // so it tests the sheet's own guard against sending twice.
    send->click();
    sheet->submit(); // Enter on the form while it sends
    fake->gate.release();
    ASSERT_TRUE(testing::waitUntil([&] { return sheet->isSucceeded(); }));
    // The whole log is compared, so a second award would fail here. The amount " 100 " arrives
    // trimmed.
    EXPECT_EQ(fake->calls, QStringList{QStringLiteral("awardReward cust-1 100 ") + t("coin.seller.rewards.preset_review")});
    EXPECT_EQ(sheet->findChild<CoinLabel *>(QStringLiteral("rewardCoinsNewBalance"))->text(),
              t("coin.customer_coins.new_balance", {{"coins", QStringLiteral("1500")}}));
    EXPECT_EQ(pill(sheet, "rewardCoinsToday"), QStringLiteral("4900"));
    EXPECT_EQ(pill(sheet, "rewardCoinsWeek"), QStringLiteral("-"));
    sheet->findChild<QPushButton *>(QStringLiteral("rewardCoinsDone"))->click();
    ASSERT_TRUE(testing::waitUntil([&] { return result->has_value(); }));
    EXPECT_TRUE(**result);
}

TEST_F(RewardCoinsSheetTest, ARefusalShowsTheBannerAndAMadeAwardAlwaysEndsOnTheSuccessView)
{
    // The fake refuses this call with its failure value, from which the expected banner text is
    // built below.
    fake->failing = {QStringLiteral("awardReward")};
    auto result = std::make_shared<std::optional<bool>>();
    RewardCoinsSheet *sheet = openSheet(result);
    fill(sheet, QStringLiteral("5"), QStringLiteral("Thanks"));
    auto *send = sheet->findChild<QPushButton *>(QStringLiteral("rewardCoinsSend"));
    send->click();
    ASSERT_TRUE(testing::waitUntil([&] { return sheet->findChild<QWidget *>(QStringLiteral("rewardCoinsError"))->isVisible(); }));
    EXPECT_EQ(sheet->findChild<QLabel *>(QStringLiteral("rewardCoinsErrorText"))->text(), errorMessage(UnknownException(fake->failure)));
    // After a refusal the form has to stay usable: the button is enabled again and the typed
    // amount is kept for another try.
    EXPECT_TRUE(send->isEnabled());
    EXPECT_EQ(sheet->findChild<QLineEdit *>(QStringLiteral("rewardCoinsCoins"))->text(), QStringLiteral("5"));

    // The award is made although the answer lacks the new balance or holds no number there.
    fake->awardAnswer = QJsonObject{{QStringLiteral("customer_new_balance"), QStringLiteral("x")}};
    // The retry relies on the fake refusing only once, as the failing list is not cleared in
    // between.
    send->click();
    ASSERT_TRUE(testing::waitUntil([&] { return sheet->isSucceeded(); }));
    EXPECT_EQ(sheet->findChild<CoinLabel *>(QStringLiteral("rewardCoinsNewBalance"))->text(),
              t("coin.customer_coins.new_balance", {{"coins", QStringLiteral("-")}}));
    EXPECT_FALSE(sheet->findChild<QWidget *>(QStringLiteral("rewardCoinsForm"))->isVisible());
    // Dismissed after the award: no reload is asked for.
    sheet->reject();
    ASSERT_TRUE(testing::waitUntil([&] { return result->has_value(); }));
    EXPECT_FALSE(**result);
}

// Builds cards inside the host with a fixed locale and a replaced reward dialog. The base fixture
// is set up first and torn down last, so the locale change lies wholly within its lifetime.
class CustomerCoinsCardTest : public testing::CoinPageFixture {
protected:
    void SetUp() override
    {
        CoinPageFixture::SetUp();
        saved = QLocale();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override
    {
        QLocale::setDefault(saved);
        CoinPageFixture::TearDown();
    }
    // Signs in before the card is built, so the card starts with the permissions the test wants.
    // The host becomes the card's parent. A second call points card at the new one and leaves the
    // earlier card in the host.
    CustomerCoinsCard *makeCard(std::optional<QString> id, bool manage = true)
    {
        signIn(manage);
        card = new CustomerCoinsCard(std::move(id), QStringLiteral("Dara Kim"), fake, permissions.get(),
                                     [this](QWidget *, QString customerId, std::optional<QString> name) -> Job<bool> {
                                         opened << customerId + u' ' + name.value_or(QString());
                                         co_return rewardAnswer;
                                     });
        host.addWidget(card);
        host.setCurrentWidget(card);
        return card;
    }
    // Gathers labels whether visible or not, so content that is being replaced still counts until
    // it is deleted.
    QStringList shownTexts(const char *name) const
    {
        QStringList out;
        for (QLabel *l : card->findChildren<QLabel *>(QLatin1String(name)))
            out << l->text();
        return out;
    }
    QLocale saved;
    CustomerCoinsCard *card = nullptr;
    QStringList opened;
    bool rewardAnswer = true;
};

TEST_F(CustomerCoinsCardTest, NoCustomerOrARefusalHidesTheCardOtherFailuresKeepTheHeader)
{
    makeCard(std::nullopt);
    EXPECT_TRUE(card->isHidden());
    // An empty call log proves something only after a load has had time to start.
    testing::spinFor(30);
    EXPECT_TRUE(fake->calls.isEmpty());

    // Only the code "FORBIDDEN" hides the card. The text "403", another code or none at all leaves
    // the title standing without content.
    const struct {
        std::optional<QString> code;
        bool hidden;
    } cases[] = {{QStringLiteral("FORBIDDEN"), true}, {QStringLiteral("403"), false}, {QStringLiteral("500"), false}, {std::nullopt, false}};
    for (const auto &c : cases) {
        // The failure is set anew on each pass and before the card exists, because the card loads
        // without being asked to.
        fake->failing = {QStringLiteral("viewCustomerCoins")};
        fake->failure = ExceptionInfo{QStringLiteral("refused"), c.code};
        CustomerCoinsCard one(QStringLiteral("cust-3"), std::nullopt, fake, permissions.get());
        ASSERT_TRUE(testing::waitUntil([&] { return !one.isLoading(); }));
        EXPECT_EQ(one.isHidden(), c.hidden) << c.code.value_or(QStringLiteral("none")).toStdString();
        EXPECT_FALSE(one.findChild<QWidget *>(QStringLiteral("customerCoinsContent")));
        EXPECT_TRUE(one.findChild<QLabel *>(QStringLiteral("customerCoinsTitle")));
    }
}

TEST_F(CustomerCoinsCardTest, BalanceValueAndTheFirstFiveMovements)
{
    fake->customer.coins = 12345;
    fake->customer.usd = 1.5;
    fake->customer.khr = 6150;
    // Two special movements come first: a dated loss without a note, and an undated zero with one.
    // Six more follow, eight in all, so the limit of five rows is really tested.
    fake->customer.recent = {CoinTransaction{QStringLiteral("manual_adjust"), -200, QString(), QDateTime(QDate(2026, 5, 3), QTime(9, 0))},
                             CoinTransaction{QStringLiteral("earn"), 0, QStringLiteral("Order 7"), std::nullopt}};
    for (int i = 0; i < 6; ++i)
        fake->customer.recent << CoinTransaction{QStringLiteral("earn"), 10 + i, QString(), std::nullopt};
    makeCard(QStringLiteral("cust-1"));
    ASSERT_TRUE(testing::waitUntil([this] { return card->findChild<QWidget *>(QStringLiteral("customerCoinsContent")); }));
    EXPECT_EQ(fake->calls, QStringList{QStringLiteral("viewCustomerCoins cust-1")});
    EXPECT_EQ(shownTexts("customerCoinsCoins"), QStringList{QStringLiteral("12,345")});
    EXPECT_EQ(shownTexts("customerCoinsValue"), QStringList{QStringLiteral("≈ $1.50  ·  ៛6,150")});
    const QList<QWidget *> rows = card->findChildren<QWidget *>(QStringLiteral("customerCoinsMovement"));
    ASSERT_EQ(rows.size(), 5);
    // Only the first two texts are compared, since the other three rows are plain earnings there
    // to fill the list.
    EXPECT_EQ(shownTexts("customerCoinsNote").mid(0, 2), (QStringList{QStringLiteral("manual adjust"), QStringLiteral("Order 7")}));
    EXPECT_EQ(shownTexts("customerCoinsAmount").mid(0, 2), (QStringList{QString(QChar(0x2212)) + QStringLiteral("200"), QStringLiteral("+0")}));
    // The colour is read from a property as #aarrggbb. A loss has one colour, and zero takes the
    // colour of a gain, in line with its "+0".
    EXPECT_EQ(rows[0]->findChild<QLabel *>(QStringLiteral("customerCoinsArrow"))->property("colour").toString(), QStringLiteral("#ffd64545"));
    EXPECT_EQ(rows[1]->findChild<QLabel *>(QStringLiteral("customerCoinsArrow"))->property("colour").toString(), QStringLiteral("#ff2e9e5b"));
    // One text for five rows: a movement without a date adds no date label.
    EXPECT_EQ(shownTexts("customerCoinsDate"), QStringList{QStringLiteral("03 May 2026")});
}

TEST_F(CustomerCoinsCardTest, ADoneRewardReloadsADismissedOneDoesNotAndTheButtonNeedsThePair)
{
    fake->customer.coins = 100;
    makeCard(QStringLiteral("cust-1"));
    ASSERT_TRUE(testing::waitUntil([this] { return card->loads() == 1; }));
    auto *guard = card->findChild<PermissionGuard *>(QStringLiteral("customerCoinsRewardGuard"));
    ASSERT_TRUE(testing::waitUntil([&] { return guard->isVisible(); }));
    // Changed only after the first load, so that 150 on the card marks the reload.
    fake->customer.coins = 150;
    card->findChild<QPushButton *>(QStringLiteral("customerCoinsReward"))->click();
    ASSERT_TRUE(testing::waitUntil([this] { return card->loads() == 2; }));
    EXPECT_EQ(opened, QStringList{QStringLiteral("cust-1 Dara Kim")});
    // The earlier content leaves on the next turn of the loop.
    EXPECT_TRUE(testing::waitUntil([this] { return shownTexts("customerCoinsCoins") == QStringList{QStringLiteral("150")}; }));

    rewardAnswer = false;
    card->findChild<QPushButton *>(QStringLiteral("customerCoinsReward"))->click();
    // The opener's second entry shows that the dialog was asked for. The loop then runs 50 ms
    // more, so an unwanted reload would have time to show in both counters.
    ASSERT_TRUE(testing::waitUntil([this] { return opened.size() == 2; }));
    testing::spinFor(50);
    EXPECT_EQ(card->loads(), 2);
    EXPECT_EQ(fake->count(QStringLiteral("viewCustomerCoins")), 2);

    // Kept apart because makeCard overwrites the member, and the next lines must look at the card
    // of the user without the right to manage.
    CustomerCoinsCard *first = card;
    makeCard(QStringLiteral("cust-1"), false);
    ASSERT_TRUE(testing::waitUntil([this] { return card->loads() == 1; }));
    // The guard is given time to appear before its absence is checked, as the one above was also
    // waited for.
    testing::spinFor(30);
    EXPECT_FALSE(card->findChild<PermissionGuard *>(QStringLiteral("customerCoinsRewardGuard"))->isVisible());
    delete first;
}

} // namespace
// Under the theme the reward button is the outlined style: a light fill with its label and icon
// in the accent colour, not the theme's amber bar with amber ink on it.
TEST_F(CustomerCoinsCardTest, TheRewardButtonShowsItsLabelUnderTheTheme)
{
    // The theme is applied to the whole application, so the earlier look is noted for the end. The
    // style is kept by name because QApplication deletes the old style object when another is set.
    const QString oldSheet = qApp->styleSheet();
    const QString oldStyle = QApplication::style()->name();
    AppTheme::apply(*qApp, AppTheme::light());
    host.resize(1024, 700);
    makeCard(QStringLiteral("cust-1"));
    QPushButton *reward = nullptr;
    ASSERT_TRUE(testing::waitUntil([&] {
        reward = card->findChild<QPushButton *>(QStringLiteral("customerCoinsReward"));
        return reward && reward->isVisible();
    }));
    // Handles pending layout and style events, so that the picture shows the button in its final
    // look.
    QApplication::processEvents();
    const QImage picture = reward->grab().toImage();
    // Six pixels in from the left at half height, the sample is meant to hit the fill beside the
    // label.
    const QColor fill = QColor::fromRgb(picture.pixel(6, picture.height() / 2));
    const QColor primary = AppTheme::current().scheme().primary;
    // The largest difference in one colour channel. White against (245, 200, 66) differs by 10, 55
    // and 189, which gives 189.
    const auto apart = [](const QColor &a, const QColor &b) {
        return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
    };
    EXPECT_GE(apart(fill, primary), 60) << qPrintable(fill.name());
    // Searches the middle half each way for the pixel least like the fill; in a picture of 200 by
    // 40 that is x 50 to 149 and y 10 to 29. The border stays outside, so a high contrast there
    // comes from the label or icon.
    int farthest = 0;
    for (int y = picture.height() / 4; y < picture.height() * 3 / 4; ++y)
        for (int x = picture.width() / 4; x < picture.width() * 3 / 4; ++x)
            farthest = std::max(farthest, apart(QColor::fromRgb(picture.pixel(x, y)), fill));
    EXPECT_GE(farthest, 100) << "no label on " << qPrintable(fill.name());
    qApp->setStyleSheet(oldSheet);
    // A new style is made from the saved name, and QApplication takes ownership of it.
    QApplication::setStyle(QStyleFactory::create(oldStyle));
}

} // namespace zv
