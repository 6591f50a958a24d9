/*
 * Drives the administrators' coin page through its widgets, against a fake repository that records
 * the calls it gets. A test seeds the fake, pushes the page into the shared host window, finds
 * widgets by object name, and then compares what they show and what the fake was asked. Answers
 * arrive through the event loop, so steps wait on a condition, or spin for a moment where the
 * point is that nothing happens. Closing the fake's gate holds answers back, which lets a test
 * look at loading states, double presses and pages closed in mid-request. The fake's failing list
 * makes named calls fail.
 */
#include "../../coin_page_fixture.h"
#include "core/theme/app_theme.h"
#include "core/errors/error_message.h"
#include "feature/coin/presentation/cubit/admin_coin_cubit.h"
#include "feature/coin/presentation/pages/admin_coin_page.h"
#include "feature/coin/presentation/widgets/coin_admin_rules.h"
#include "feature/coin/presentation/widgets/coin_cell_grid.h"
#include "feature/coin/presentation/widgets/coin_icon.h"
#include "shared/widgets/admin_only_page.h"
#include "support/applied_theme.h"
#include "support/readability.h"
#include "support/toast_texts.h"

#include <QCheckBox>
#include <QDialog>
#include <QImage>
#include <QPlainTextEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QSignalSpy>

#include <cstdlib>
#include <functional>
#include <string>
#include <utility>

namespace zv {
namespace {

// Coins and fee are fixed at 500 and 35, so the summary and confirmation texts can be compared
// word for word. Leaving out the account gives a cash-out with no destination, whose card then has
// no "to" line.
CoinCashout adminCashout(const QString &id, const QString &method, const QString &status, double cash,
                         std::optional<QString> account = std::nullopt)
{
    CoinCashout c;
    c.id = id;
    c.coins = 500;
    c.feeCoins = 35;
    c.cashAmount = cash;
    c.method = method;
    c.status = status;
    c.bakongAccount = std::move(account);
    return c;
}

// The helpers search below the page pointer, so open() or open_() has to run before any of them.
class AdminCoinPageTest : public testing::CoinPageFixture {
protected:
    void SetUp() override
    {
        CoinPageFixture::SetUp();
        // The default locale belongs to the whole process. It is saved here and put back in
        // TearDown, or later tests in the same run would inherit this one.
        saved = QLocale();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // These two values come back in the config test: the rate is replaced by typing, and the
        // fee of 0.07 is shown as a percentage and saved again as 0.07.
        fake->config.economy = QJsonObject{{QStringLiteral("redeem_rate"), 100}};
        fake->config.seller = QJsonObject{{QStringLiteral("withdrawal_fee_pct"), 0.07}};
    }
    void TearDown() override
    {
        QLocale::setDefault(saved);
        CoinPageFixture::TearDown();
    }
    // Opens the page and waits for its first loads. A failed wait ends waitTabs() but not this
    // method, so the page is returned either way.
    AdminCoinPage *open_(QSize size = QSize(1366, 768))
    {
        open(size);
        waitTabs();
        return page;
    }
    // Pushes the page without waiting, for tests that look at the loading or retry view or hold
    // the gate closed. The host is resized first, so the page is laid out at the wanted size from
    // the start.
    AdminCoinPage *open(QSize size = QSize(1366, 768))
    {
        host.resize(size);
        page = pushPage(new AdminCoinPage(fake));
        return page;
    }
    // A missing widget and a hidden one both give false. isVisible() also needs visible parents,
    // so a widget on a tab that is not selected counts as not shown.
    bool shown(const char *name) const
    {
        auto *w = page->findChild<QWidget *>(QLatin1String(name));
        return w && w->isVisible();
    }
    // Both conditions are needed: the tab pages stay visible during a later reload, so visibility
    // alone would not prove that loading has ended. The assertion returns from this helper only,
    // and the calling test carries on after recording the failure.
    void waitTabs() { ASSERT_TRUE(testing::waitUntil([this] { return shown("adminCoinTabPages") && !page->cubit()->state().loading; })); }
    // Tabs are picked by their translated label, so a test does not depend on their order. A key
    // that matches no label leaves the current tab selected.
    void selectTab(const char *key)
    {
        auto *tabs = page->findChild<QTabBar *>(QStringLiteral("adminCoinTabs"));
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == t(key))
                tabs->setCurrentIndex(i);
    }
    // Collects the texts of labels sharing one object name. Hidden labels are included, so an
    // empty or unexpected list means the widgets differ, not that another tab is in front.
    QStringList texts(const char *name) const
    {
        QStringList out;
        for (QLabel *l : page->findChildren<QLabel *>(QLatin1String(name)))
            out << l->text();
        return out;
    }
    QLocale saved;
    // Points at the page pushed last. Each open() replaces it, and it dangles once the navigator
    // has popped and deleted that page.
    AdminCoinPage *page = nullptr;
};

TEST_F(AdminCoinPageTest, SpinnerRetryThenTheTabsAndALaterFailureKeepsThem)
{
    // With the gate closed the opening loads cannot finish, which keeps the spinner up long enough
    // to be seen. Releasing it lets the answers through, and the failing getCashouts alone is
    // enough to bring up the retry view.
    fake->gate.open = false;
    fake->failing = {QStringLiteral("getCashouts")};
    open();
    ASSERT_TRUE(testing::waitUntil([this] { return shown("adminCoinLoading"); }));
    fake->gate.release();
    ASSERT_TRUE(testing::waitUntil([this] { return shown("adminCoinRetry"); }));
    EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("adminCoinRetryText"))->text(), errorMessage(UnknownException(fake->failure)));
    // The failing list is not cleared before this press, yet the second attempt is expected to
    // succeed and show the tabs.
    page->findChild<QPushButton *>(QStringLiteral("adminCoinRetryButton"))->click();
    waitTabs();
    auto *tabs = page->findChild<QTabBar *>(QStringLiteral("adminCoinTabs"));
    QStringList labels;
    for (int i = 0; i < tabs->count(); ++i)
        labels << tabs->tabText(i);
    // The labels are compared as a whole list, so a missing, added or moved tab fails here.
    EXPECT_EQ(labels, (QStringList{t("coin.admin.tabs.economy"), t("coin.admin.tabs.fraud"), t("coin.admin.tabs.sellers"),
                                   t("coin.admin.tabs.cashouts"), t("coin.admin.tabs.config"), t("coin.admin.tabs.mint_burn")}));
    // Once the tabs have been shown, a failed reload sets the error but must not bring the retry
    // view back over them. loadAll() is awaited directly, so the state is settled when it is
    // checked.
    fake->failing = {QStringLiteral("getEconomy")};
    testing::await(page->cubit()->loadAll());
    EXPECT_TRUE(page->cubit()->state().error);
    EXPECT_TRUE(shown("adminCoinTabPages"));
}

TEST_F(AdminCoinPageTest, TheEconomyShowsGroupedFiguresAndTheFlowShares)
{
    fake->economy.inCirculation = 1284500;
    fake->economy.circulationUsdLiability = 12845;
    fake->economy.wallets = 8421;
    // The shares are parts of the total flow: 300 / (300 + 100) = 0.75 credited and 100 / 400 =
    // 0.25 debited. Both are exact in binary, which is why the lists can be compared with plain
    // equality below.
    fake->economy.credited30d = 300;
    fake->economy.debited30d = 100;
    open();
    waitTabs();
    EXPECT_EQ(texts("coinEconomyCirculation"), QStringList{QStringLiteral("1,284,500")});
    EXPECT_EQ(texts("coinEconomyLiability"), QStringList{t("coin.admin.economy.liability", {{"amount", QStringLiteral("$12,845.00")}})})
        << "grouped as the other money figures are";
    // The wallet count is the first of several metric values with this name. value(0) gives an
    // empty string when there are none, so the check fails instead of reading past the list.
    EXPECT_EQ(texts("coinMetricValue").value(0), QStringLiteral("8,421"));
    QList<double> shares;
    for (QWidget *bar : page->findChildren<QWidget *>(QStringLiteral("coinFlowBar")))
        shares << bar->property("fraction").toDouble();
    EXPECT_EQ(shares, (QList<double>{0.75, 0.25}));
    auto *grid = page->findChild<CoinCellGrid *>(QStringLiteral("coinEconomyMetrics"));
    EXPECT_EQ(grid->columns(), 4);
    // The cell ratio must follow from the cell's actual width. The expected value is computed from
    // the grid itself, so the check holds whatever width the layout gives.
    EXPECT_DOUBLE_EQ(grid->ratio(), coinMetricRatio(grid->cellWidth()));
}

TEST_F(AdminCoinPageTest, FlowsPastTwoBillionStillFillTheirOwnShares)
{
    // The debit and the sum, 4,290,000,000, are both beyond the largest signed 32-bit value of
    // 2,147,483,647, so narrower arithmetic would give wrong shares. The right ones are 2.0 / 4.29
    // = 0.4662 and 2.29 / 4.29 = 0.5338.
    fake->economy.credited30d = 2'000'000'000;
    fake->economy.debited30d = 2'290'000'000;
    open();
    waitTabs();
    QList<double> shares;
    for (QWidget *bar : page->findChildren<QWidget *>(QStringLiteral("coinFlowBar")))
        shares << bar->property("fraction").toDouble();
    // Asserted, not just expected, because the lines below index the list.
    ASSERT_EQ(shares.size(), 2);
    EXPECT_NEAR(shares[0], 0.4662, 0.0001);
    EXPECT_NEAR(shares[1], 0.5338, 0.0001);
    EXPECT_DOUBLE_EQ(shares[0] + shares[1], 1.0);
}

TEST_F(AdminCoinPageTest, TheConfigIsFilledOnceAndSavesWhatWasTyped)
{
    open();
    waitTabs();
    selectTab("coin.admin.tabs.config");
    // The fields share one name and are told apart by position: 1 is the redeem rate, 4 the daily
    // earn cap and 5 the withdrawal fee, as the saved JSON below shows. Moving a field on the page
    // means changing these indexes.
    QList<QLineEdit *> fields = page->findChildren<QLineEdit *>(QStringLiteral("coinConfigField"));
    ASSERT_EQ(fields.size(), 8);
    // The stored fraction 0.07 is shown as a percentage with one decimal.
    EXPECT_EQ(fields[5]->text(), QStringLiteral("7.0"));
    fields[1]->setText(QStringLiteral("120"));
    // A state change while typing keeps the text.
    testing::await(page->cubit()->loadAll());
    // Looked up again, so the check reads the widgets the page has after the reload and not ones
    // it may have replaced.
    fields = page->findChildren<QLineEdit *>(QStringLiteral("coinConfigField"));
    EXPECT_EQ(fields[1]->text(), QStringLiteral("120"));
    fields[4]->setText(QStringLiteral("900"));
    testing::ToastRecorder toasts(page);
    page->findChild<QPushButton *>(QStringLiteral("coinConfigSave"))->click();
    ASSERT_TRUE(testing::waitUntil([&] { return toasts.texts().contains(t("coin.admin.config.saved")); }));
    // One request goes out, holding the two seeded keys and the one typed here; the other five
    // fields do not appear in it. The fee makes the round trip from 0.07 to "7.0" and back without
    // change, and the numbers are sent as JSON numbers, not strings.
    EXPECT_EQ(fake->calls.filter(QStringLiteral("updateConfig")),
              QStringList{QStringLiteral(R"(updateConfig {"economy":{"redeem_rate":120},"fraud":{"daily_earn_cap":900},"seller":{"withdrawal_fee_pct":0.07}})")});
}

TEST_F(AdminCoinPageTest, MintAndBurnCheckConfirmSendOnceAndClearTheAmount)
{
    open();
    waitTabs();
    selectTab("coin.admin.tabs.mint_burn");
    testing::ToastRecorder toasts(page);
    auto *user = page->findChild<QLineEdit *>(QStringLiteral("coinMintUser"));
    auto *coins = page->findChild<QLineEdit *>(QStringLiteral("coinMintCoins"));
    auto *reason = page->findChild<QLineEdit *>(QStringLiteral("coinMintReason"));
    auto *issue = page->findChild<QPushButton *>(QStringLiteral("coinMintIssue"));
    auto *burn = page->findChild<QPushButton *>(QStringLiteral("coinMintBurn"));
    // An id of 23 characters is one short of the 24 that are accepted further down. The other two
    // fields are valid, so the id alone brings up the validation message.
    user->setText(QString(23, u'a'));
    coins->setText(QStringLiteral("10"));
    reason->setText(QStringLiteral("gift"));
    issue->click();
    ASSERT_TRUE(testing::waitUntil([&] { return toasts.texts().contains(t("coin.admin.mint_burn.validation")); }));

    const QString id(24, u'b');
    // The surrounding spaces must be dropped: the recorded call below carries the bare id.
    user->setText(QStringLiteral(" ") + id + QStringLiteral(" "));
    // Searched for afresh on every use, because each press makes a new dialog and a null result is
    // how the test sees that the last one has gone.
    auto dialog = [this] { return page->findChild<QDialog *>(QStringLiteral("confirmAction")); };
    issue->click();
    ASSERT_TRUE(testing::waitUntil([&] { return dialog() != nullptr; }));
    // Issue and burn share one lock: while the confirmation of one is open, the other cannot be
    // started. Cancelling has to release it, so the wait below also looks at the issue button.
    EXPECT_FALSE(burn->isEnabled());
    dialog()->findChild<QPushButton *>(QStringLiteral("confirmActionCancel"))->click();
    ASSERT_TRUE(testing::waitUntil([&] { return !dialog() && issue->isEnabled(); }));
    EXPECT_TRUE(fake->calls.filter(QStringLiteral("issueCoins")).isEmpty());

    // The count so far is taken as a base, because opening the page has already read the economy.
    // A successful issue should add exactly one more read.
    const qsizetype economyReads = fake->count(QStringLiteral("getEconomy"));
    issue->click();
    ASSERT_TRUE(testing::waitUntil([&] { return dialog() != nullptr; }));
    // click() on a disabled button does nothing, so this press must leave no trace in the recorded
    // calls.
    burn->click(); // disabled while one runs
    dialog()->findChild<QPushButton *>(QStringLiteral("confirmActionConfirm"))->click();
    ASSERT_TRUE(testing::waitUntil([&] { return toasts.texts().contains(t("coin.admin.mint_burn.done", {{"balance", QStringLiteral("1500")}})); }));
    EXPECT_EQ(fake->calls.filter(QStringLiteral("issueCoins")), QStringList{QStringLiteral("issueCoins ") + id + QStringLiteral(" 10 gift")});
    EXPECT_EQ(fake->count(QStringLiteral("getEconomy")), economyReads + 1);
    // Coins and reason are cleared after success, so a second press cannot repeat the same issue
    // by accident. The user id stays in its field.
    EXPECT_TRUE(coins->text().isEmpty());
    EXPECT_TRUE(reason->text().isEmpty());
    EXPECT_EQ(user->text().trimmed(), id);

    // A refused burn keeps the fields and reloads nothing.
    coins->setText(QStringLiteral("99999"));
    reason->setText(QStringLiteral("too much"));
    // The failure is set up just before the press, so the burn is the call that is refused. The
    // economy count checked at the end must still be the base plus one.
    fake->failing = {QStringLiteral("burnCoins")};
    burn->click();
    ASSERT_TRUE(testing::waitUntil([&] { return dialog() != nullptr; }));
    dialog()->findChild<QPushButton *>(QStringLiteral("confirmActionConfirm"))->click();
    ASSERT_TRUE(testing::waitUntil([&] { return toasts.texts().contains(errorMessage(UnknownException(fake->failure))); }));
    EXPECT_EQ(coins->text(), QStringLiteral("99999"));
    EXPECT_EQ(fake->count(QStringLiteral("getEconomy")), economyReads + 1);
}

TEST_F(AdminCoinPageTest, CashoutCardsShowTheirMethodStatusAndOnePressSendsOneRequest)
{
    // The console's own style: a button it does not colour is filled with the primary colour.
    testing::AppliedTheme theme;
    // Three cases in one list: a plain pending cash-out with an account, a method written with a
    // capital and no account, and a status the page does not know.
    fake->cashouts = {adminCashout(QStringLiteral("c1"), QStringLiteral("bakong"), QStringLiteral("pending"), 5, QStringLiteral("dara@aclb")),
                      adminCashout(QStringLiteral("c2"), QStringLiteral("Bakong"), QStringLiteral("approved"), 0),
                      adminCashout(QStringLiteral("c3"), QStringLiteral("bank"), QStringLiteral("x"), 12.5)};
    open();
    waitTabs();
    selectTab("coin.admin.tabs.cashouts");
    QList<QWidget *> cards = page->findChildren<QWidget *>(QStringLiteral("coinCashoutCard"));
    ASSERT_EQ(cards.size(), 3);
    auto label = [](QWidget *card, const char *name) { return card->findChild<QLabel *>(QLatin1String(name)); };
    EXPECT_EQ(label(cards[0], "coinCashoutIcon")->property("icon"), QStringLiteral("qr"));
    // The icon is chosen by the exact method text: "Bakong" is not "bakong", so it gets the bank
    // icon, while its label is shown in capitals all the same.
    EXPECT_EQ(label(cards[1], "coinCashoutIcon")->property("icon"), QStringLiteral("bank"));
    EXPECT_EQ(label(cards[1], "coinCashoutMethod")->text(), QStringLiteral("BAKONG"));
    EXPECT_EQ(label(cards[1], "coinStatusChip")->property("colour"), QStringLiteral("#ff2196f3"));
    // The unknown status "x" falls back to the pending label.
    EXPECT_EQ(label(cards[2], "coinStatusChip")->text(), t("coin.admin.status.pending"));
    EXPECT_EQ(cards[0]->findChild<CoinLabel *>(QStringLiteral("coinCashoutSummary"))->text(),
              t("coin.admin.cashouts.summary", {{"coins", QStringLiteral("500")}, {"cash", QStringLiteral("$5.00")}, {"fee", QStringLiteral("35")}}));
    EXPECT_TRUE(label(cards[0], "coinCashoutTo"));
    EXPECT_FALSE(label(cards[1], "coinCashoutTo"));
    // Each action's label can be read on what is painted under it (Reject was red on orange).
    for (const char *name : {"coinCashoutReject", "coinCashoutApprove", "coinCashoutPaid"}) {
        QPushButton *button = cards[0]->findChild<QPushButton *>(QLatin1String(name));
        // The button is measured as painted, 4 pixels in from each edge so that its border and
        // corners do not count as background. A ratio of 4.5 is the WCAG AA minimum for normal
        // text.
        const testing::ReadabilityFinding painted =
            testing::paintedContrast(button, button->rect().adjusted(4, 4, -4, -4), QLatin1String(name));
        EXPECT_GE(painted.ratio, 4.5) << name << " " << painted.foreground.name().toStdString() << " on "
                                      << painted.background.name().toStdString();
    }

    testing::ToastRecorder toasts(page);
    auto confirmation = [this] { return page->findChild<QDialog *>(QStringLiteral("confirmAction")); };
    // A rejection asks for its reason first, and Enter there is the safe answer.
    cards[0]->findChild<QPushButton *>(QStringLiteral("coinCashoutReject"))->click();
    ASSERT_TRUE(testing::waitUntil([&] { return confirmation() && confirmation()->isVisible(); }));
    EXPECT_EQ(confirmation()->findChild<QLabel *>(QStringLiteral("confirmActionAmount"))->text(),
              QStringLiteral("500 coins \u2192 $5.00"));
    // Confirm stays disabled while no reason has been entered, so a rejection cannot be sent
    // without one.
    EXPECT_FALSE(confirmation()->findChild<QPushButton *>(QStringLiteral("confirmActionConfirm"))->isEnabled());
    confirmation()->findChild<QPushButton *>(QStringLiteral("confirmActionCancel"))->click();
    ASSERT_TRUE(testing::waitUntil([&] { return !confirmation(); }));
    EXPECT_TRUE(fake->calls.filter(QStringLiteral("processCashout")).isEmpty());
    // The cards are looked up again after the dialog has closed, so the steps below do not use
    // pointers to cards the page may have rebuilt.
    cards = page->findChildren<QWidget *>(QStringLiteral("coinCashoutCard"));

    // The closed gate keeps the request in flight. Two presses on Paid and one on Reject while the
    // confirmation is open must still end in the single "paid" call checked below.
    fake->gate.open = false;
    auto *paid = cards[0]->findChild<QPushButton *>(QStringLiteral("coinCashoutPaid"));
    paid->click();
    paid->click();
    ASSERT_TRUE(testing::waitUntil([&] { return confirmation() && confirmation()->isVisible(); }));
    cards[0]->findChild<QPushButton *>(QStringLiteral("coinCashoutReject"))->click();
    confirmation()->findChild<QPushButton *>(QStringLiteral("confirmActionConfirm"))->click();
    ASSERT_TRUE(testing::waitUntil([&] { return !fake->gate.waiting.empty(); }));
    // The cash-out is taken from the fake while its request is held, so the reload that follows
    // success finds two left. Seeing two cards therefore proves that the list was read again.
    fake->cashouts.removeFirst();
    fake->gate.release();
    ASSERT_TRUE(testing::waitUntil([&] { return toasts.texts().contains(t("coin.admin.cashouts.processed", {{"action", t("coin.admin.cashouts.mark_paid")}})); }));
    EXPECT_EQ(fake->calls.filter(QStringLiteral("processCashout")), QStringList{QStringLiteral("processCashout c1 paid")});
    ASSERT_TRUE(testing::waitUntil([this] { return page->findChildren<QWidget *>(QStringLiteral("coinCashoutCard")).size() == 2; }));
}

// The amount is fixed at 1800, which is large enough to show the thousands separator in the card's
// text.
CoinRiskEvent adminRiskEvent(const QString &id, qint64 score, const QString &band, const QString &status)
{
    CoinRiskEvent e;
    e.id = id;
    e.action = QStringLiteral("earn");
    e.amount = 1800;
    e.score = score;
    e.band = band;
    e.status = status;
    return e;
}

TEST_F(AdminCoinPageTest, RiskEventsLoadOnFirstSightFilterByBandAndResolve)
{
    // The console's own style: a button it does not colour is filled with the primary colour.
    testing::AppliedTheme theme;
    fake->dashboard.bandReview = 3;
    fake->dashboard.topRiskyUsers = {TopRiskyUser{QStringLiteral("65b000000000000000000011"), 2, 72}};
    // The band "odd" is one the page does not know. Its score of 71 still gives the badge the band
    // "block", while the band label falls back to a colour of its own; the second event is an
    // ordinary one to compare with.
    CoinRiskEvent open = adminRiskEvent(QStringLiteral("e1"), 71, QStringLiteral("odd"), QStringLiteral("open"));
    open.signals = {CoinRiskSignal{QStringLiteral("velocity"), 36}};
    CoinRiskEvent closed = adminRiskEvent(QStringLiteral("e2"), 30, QStringLiteral("normal"), QStringLiteral("closed"));
    closed.deviceId = QStringLiteral("android-1");
    closed.ipAddress = QStringLiteral("203.144.75.20");
    fake->riskEvents = {open, closed};
    open_();
    // Risk events are not part of the opening loads. Nothing is asked for until the fraud tab is
    // first selected.
    EXPECT_EQ(fake->count(QStringLiteral("getRiskEvents")), 0);
    selectTab("coin.admin.tabs.fraud");
    ASSERT_TRUE(testing::waitUntil([this] { return page->findChildren<QWidget *>(QStringLiteral("coinRiskCard")).size() == 2; }));
    // The dash stands where a band would be, so this call asks for all bands. The later press on a
    // chip puts "block" in the same place.
    EXPECT_EQ(fake->calls.filter(QStringLiteral("getRiskEvents")), QStringList{QStringLiteral("getRiskEvents - 50")});
    QList<QWidget *> cards = page->findChildren<QWidget *>(QStringLiteral("coinRiskCard"));
    EXPECT_EQ(cards[0]->findChild<QLabel *>(QStringLiteral("coinScoreBadge"))->property("band"), QStringLiteral("block"));
    EXPECT_EQ(cards[1]->findChild<QLabel *>(QStringLiteral("coinScoreBadge"))->property("band"), QStringLiteral("normal"));
    EXPECT_EQ(cards[0]->findChild<QLabel *>(QStringLiteral("coinBandLabel"))->property("colour"), QStringLiteral("#ff2e9e5b"));
    // A missing device and a missing address each show as a dash, with the separator kept between
    // them.
    EXPECT_EQ(cards[0]->findChild<QLabel *>(QStringLiteral("coinRiskDevice"))->text(), QStringLiteral("—  ·  —"));
    EXPECT_EQ(cards[1]->findChild<QLabel *>(QStringLiteral("coinRiskDevice"))->text(), QStringLiteral("android-1  ·  203.144.75.20"));
    // Coins are counted as on every other page: grouped.
    ASSERT_TRUE(cards[0]->findChild<CoinLabel *>());
    EXPECT_EQ(cards[0]->findChild<CoinLabel *>()->text(), t("coin.admin.fraud.amount", {{"coins", QStringLiteral("1,800")}}));
    // A closed event offers no review button, so review() below can only press the one on the open
    // event.
    EXPECT_FALSE(cards[1]->findChild<QPushButton *>(QStringLiteral("coinRiskReview")));
    ASSERT_TRUE(page->findChild<QWidget *>(QStringLiteral("coinTopRisky")));

    // Only the selected chip is filled, and not solid: the others show the page under them.
    const QColor primary = AppTheme::current().scheme().primary;
    for (QPushButton *chip : page->findChildren<QPushButton *>(QStringLiteral("coinBandChip"))) {
        const QImage picture = chip->grab().toImage();
        // The sample is taken near the left edge, halfway down, where the chip's fill shows and
        // not its text. The grabbed picture is in device pixels, so the offset of 8 is scaled;
        // picture.height() is in device pixels already.
        const QColor fill = picture.pixelColor(8 * picture.devicePixelRatio(), picture.height() / 2);
        // The three channel differences are added up. A fill that is off by 20 in each channel
        // gives 60 and no longer counts as the primary colour, while an opaque fill of exactly
        // that colour gives 0 and fails.
        const int distance = std::abs(fill.red() - primary.red()) + std::abs(fill.green() - primary.green())
            + std::abs(fill.blue() - primary.blue());
        const bool solidPrimary = fill.alpha() > 200 && distance < 60;
        EXPECT_FALSE(solidPrimary) << chip->text().toStdString() << " " << fill.name(QColor::HexArgb).toStdString();
    }
    // A band chip reloads that band; a top risky row goes back to all.
    for (QPushButton *chip : page->findChildren<QPushButton *>(QStringLiteral("coinBandChip")))
        if (chip->property("band") == QStringLiteral("block")) {
            // The loop is left right after the press, because the reload it starts may replace the
            // chips still in the list.
            chip->click();
            break;
        }
    // The call is counted when it is made and the loading flag drops when it has been answered, so
    // both are needed before the next press.
    ASSERT_TRUE(testing::waitUntil([this] { return fake->count(QStringLiteral("getRiskEvents block 50")) == 1 && !page->cubit()->state().fraudLoading; }));
    page->findChildren<QPushButton *>(QStringLiteral("coinTopRiskyRow")).first()->click();
    // The count is two because the first sight of the tab has already made the same call once.
    ASSERT_TRUE(testing::waitUntil([this] { return fake->count(QStringLiteral("getRiskEvents - 50")) == 2 && !page->cubit()->state().fraudLoading; }));

    // This dialog is searched for under the host, not under the page as the confirmation dialogs
    // are.
    auto dialog = [this] { return host.findChild<QDialog *>(QStringLiteral("coinResolveDialog")); };
    auto review = [this] {
        for (QWidget *card : page->findChildren<QWidget *>(QStringLiteral("coinRiskCard")))
            if (auto *b = card->findChild<QPushButton *>(QStringLiteral("coinRiskReview")))
                b->click();
    };
    review();
    ASSERT_TRUE(testing::waitUntil([&] { return dialog() != nullptr; }));
    // The box is ticked and a note typed before cancelling, so that the second dialog can be
    // checked for leftovers. It has to open blank, and the cancelled one must send nothing.
    dialog()->findChild<QCheckBox *>(QStringLiteral("coinResolveReverse"))->setChecked(true);
    dialog()->findChild<QPlainTextEdit *>(QStringLiteral("coinResolveNote"))->setPlainText(QStringLiteral("x"));
    dialog()->findChild<QPushButton *>(QStringLiteral("coinResolveCancel"))->click();
    ASSERT_TRUE(testing::waitUntil([&] { return dialog() == nullptr; }));
    EXPECT_EQ(fake->count(QStringLiteral("resolveRiskEvent")), 0);
    review();
    ASSERT_TRUE(testing::waitUntil([&] { return dialog() != nullptr; }));
    EXPECT_FALSE(dialog()->findChild<QCheckBox *>(QStringLiteral("coinResolveReverse"))->isChecked());
    EXPECT_TRUE(dialog()->findChild<QPlainTextEdit *>(QStringLiteral("coinResolveNote"))->toPlainText().isEmpty());
    dialog()->findChild<QCheckBox *>(QStringLiteral("coinResolveReverse"))->setChecked(true);
    // A note of blanks is sent as no note, the dash in the recorded call. The ticked reversal has
    // no effect when the event is cleared: the call ends in "keep".
    dialog()->findChild<QPlainTextEdit *>(QStringLiteral("coinResolveNote"))->setPlainText(QStringLiteral("   "));
    testing::ToastRecorder toasts(page);
    dialog()->findChild<QPushButton *>(QStringLiteral("coinResolveClear"))->click();
    ASSERT_TRUE(testing::waitUntil([&] { return toasts.texts().contains(t("coin.admin.fraud.resolved")); }));
    EXPECT_EQ(fake->calls.filter(QStringLiteral("resolveRiskEvent")), QStringList{QStringLiteral("resolveRiskEvent e1 cleared - keep")});
}

TEST_F(AdminCoinPageTest, SellerPoliciesLoadByIdSaveTheLoadedStoreAndRefuseFractionalLimits)
{
    // The store's own policy lies over the defaults key by key. Its daily limit of 1000 wins over
    // 5000, while the weekly limit is missing from the policy and so shows the default of 20000.
    fake->policy.defaults = QJsonObject{{QStringLiteral("daily_reward_limit"), 5000}, {QStringLiteral("weekly_reward_limit"), 20000},
                                        {QStringLiteral("max_active_promotions"), 5}};
    fake->policy.policy = QJsonObject{{QStringLiteral("daily_reward_limit"), 1000}, {QStringLiteral("flagged"), true},
                                      {QStringLiteral("flag_reason"), QStringLiteral("Many rewards")}};
    fake->activity.flagged = true;
    open_();
    selectTab("coin.admin.tabs.sellers");
    testing::ToastRecorder toasts(page);
    auto *field = page->findChild<QLineEdit *>(QStringLiteral("coinSellerStoreId"));
    auto *load = page->findChild<QPushButton *>(QStringLiteral("coinSellerLoad"));
    // One character too few and one too many, so the check must be for exactly 24 and not just for
    // a minimum or a maximum. Each press gives its own message and neither reaches the repository.
    for (const int length : {23, 25}) {
        field->setText(QString(length, u'a'));
        load->click();
    }
    ASSERT_TRUE(testing::waitUntil([&] { return toasts.texts().count(t("coin.admin.sellers.invalid_id")) == 2; }));
    EXPECT_EQ(fake->count(QStringLiteral("getSellerPolicy")), 0);

    const QString first(24, u'a'), second(24, u'b');
    field->setText(QStringLiteral(" ") + first + QStringLiteral(" "));
    load->click();
    ASSERT_TRUE(testing::waitUntil([this] { return page->findChild<QLineEdit *>(QStringLiteral("coinSellerDaily")); }));
    EXPECT_EQ(page->findChild<QLineEdit *>(QStringLiteral("coinSellerDaily"))->text(), QStringLiteral("1000"));
    EXPECT_EQ(page->findChild<QLineEdit *>(QStringLiteral("coinSellerWeekly"))->text(), QStringLiteral("20000"));
    EXPECT_TRUE(page->findChild<QWidget *>(QStringLiteral("coinSellerActivity"))->property("flagged").toBool());
    EXPECT_TRUE(page->findChild<QLabel *>(QStringLiteral("coinSellerFlaggedChip")));
    EXPECT_EQ(page->findChildren<QLabel *>(QStringLiteral("coinMiniStatValue")).value(3)->text(), QStringLiteral("0"));

    // Limits must be whole numbers: nothing is sent for a fraction, letters or a blank.
    for (const char *bad : {"1.5", "x", ""}) {
        page->findChild<QLineEdit *>(QStringLiteral("coinSellerDaily"))->setText(QLatin1String(bad));
        page->findChild<QPushButton *>(QStringLiteral("coinSellerSave"))->click();
        // The short spin gives a request sent by mistake the time to be recorded, so the zero
        // count after the loop means something.
        testing::spinFor(20);
        EXPECT_TRUE(page->findChild<QLabel *>(QStringLiteral("coinSellerLimitError"))->isVisible()) << bad;
    }
    EXPECT_EQ(fake->count(QStringLiteral("setSellerPolicy")), 0);

    page->findChild<QLineEdit *>(QStringLiteral("coinSellerDaily"))->setText(QStringLiteral("1200"));
    page->findChild<QCheckBox *>(QStringLiteral("coinSellerFlag"))->setChecked(false);
    // Another id is typed after the first store was loaded. Saving must write to the loaded store,
    // not to the one in the field; the load that follows does use the field.
    field->setText(second);
    page->findChild<QPushButton *>(QStringLiteral("coinSellerSave"))->click();
    ASSERT_TRUE(testing::waitUntil([&] { return fake->count(QStringLiteral("getSellerPolicy ") + second) == 1; }));
    // Limits are sent in full, including the two that came from the defaults. The flag is cleared
    // but its reason is kept, and withdrawal_enabled goes out as true although neither object
    // above holds it.
    EXPECT_EQ(fake->calls.filter(QStringLiteral("setSellerPolicy")),
              QStringList{QStringLiteral("setSellerPolicy ") + first
                          + QStringLiteral(R"( {"daily_reward_limit":1200,"weekly_reward_limit":20000,"max_active_promotions":5,)"
                                           R"("withdrawal_enabled":true,"flagged":false,"flag_reason":"Many rewards"})")});
    EXPECT_TRUE(toasts.texts().contains(t("coin.admin.sellers.saved")));
}

// Each activity tile takes its own fixed width and the height its wrapped caption needs, at
// the smallest desk width and the usual one.
TEST_F(AdminCoinPageTest, SellerActivityTilesNeitherOverlapNorCutTheirTexts)
{
    fake->activity.rewardsTodayCoins = 200;
    fake->activity.rewardsTodayCount = 4;
    fake->activity.rewardsWeekCoins = 1350;
    fake->activity.rewardsWeekCount = 23;
    for (const QSize size : {QSize(1024, 700), QSize(1366, 768)}) {
        SCOPED_TRACE(size.width());
        // Both rounds push a new page onto the same host, and the page pointer then refers to the
        // newest one, so the searches below do not find tiles of the earlier page.
        open_(size);
        selectTab("coin.admin.tabs.sellers");
        page->findChild<QLineEdit *>(QStringLiteral("coinSellerStoreId"))->setText(QString(24, u'a'));
        page->findChild<QPushButton *>(QStringLiteral("coinSellerLoad"))->click();
        ASSERT_TRUE(testing::waitUntil([this] { return page->findChildren<QWidget *>(QStringLiteral("coinMiniStat")).size() == 4; }));
        // The tiles exist before the layout has settled their wrapped captions, so geometry is
        // measured after a short spin.
        testing::spinFor(30);
        const QList<QWidget *> tiles = page->findChildren<QWidget *>(QStringLiteral("coinMiniStat"));
        EXPECT_TRUE(testing::overlaps(page, tiles).isEmpty()) << testing::overlaps(page, tiles).join(u'|').toStdString();
        auto *panel = page->findChild<QWidget *>(QStringLiteral("coinSellerActivity"));
        QStringList cut;
        for (const testing::ClippingFinding &f : testing::clippedTexts(panel))
            cut.append(f.what + QStringLiteral(": ") + f.reason);
        EXPECT_TRUE(cut.isEmpty()) << cut.join(u'|').toStdString();
        for (QWidget *tile : tiles)
            for (QLabel *label : tile->findChildren<QLabel *>())
                EXPECT_LE(label->geometry().bottom(), tile->height()) << testing::describe(label).toStdString();
    }
}

// The page goes while a request of each kind is in flight; the answers that come after it
// touch nothing, toast nothing and ask for nothing more.
TEST_F(AdminCoinPageTest, ClosingThePageWhileItsRequestsAreInFlightDropsTheirAnswers)
{
    // The cash-out case needs a card to press, so one is seeded for all rounds.
    fake->cashouts = {adminCashout(QStringLiteral("c1"), QStringLiteral("bank"), QStringLiteral("pending"), 5)};
    auto clickIn = [this](const char *name) { page->findChild<QPushButton *>(QLatin1String(name))->click(); };
    auto confirmMint = [this](const char *button) {
        page->findChild<QLineEdit *>(QStringLiteral("coinMintUser"))->setText(QString(24, u'b'));
        page->findChild<QLineEdit *>(QStringLiteral("coinMintCoins"))->setText(QStringLiteral("10"));
        page->findChild<QLineEdit *>(QStringLiteral("coinMintReason"))->setText(QStringLiteral("gift"));
        page->findChild<QPushButton *>(QLatin1String(button))->click();
        ASSERT_TRUE(testing::waitUntil([this] { return page->findChild<QDialog *>(QStringLiteral("confirmAction")); }));
        // The gate is closed only once the dialog is up, just before confirming, so the request
        // held back is the issue or the burn itself.
        fake->gate.open = false;
        page->findChild<QDialog *>(QStringLiteral("confirmAction"))->findChild<QPushButton *>(QStringLiteral("confirmActionConfirm"))->click();
    };
    // Every starter must leave a request waiting at the gate, or the loop below times out. Those
    // that need a loaded page rely on open_() having run with the gate open.
    const std::pair<const char *, std::function<void()>> requests[] = {
        {"opening loads", [this] { fake->gate.open = false; }},
        {"retry", [this] {
             fake->gate.open = false;
             (void)page->cubit()->loadAll();
         }},
        {"fraud tab's first load", [this] {
             fake->gate.open = false;
             selectTab("coin.admin.tabs.fraud");
         }},
        {"store policy", [this, clickIn] {
             selectTab("coin.admin.tabs.sellers");
             page->findChild<QLineEdit *>(QStringLiteral("coinSellerStoreId"))->setText(QString(24, u'a'));
             fake->gate.open = false;
             clickIn("coinSellerLoad");
         }},
        {"cash-out", [this] {
             selectTab("coin.admin.tabs.cashouts");
             fake->gate.open = false;
             page->findChild<QWidget *>(QStringLiteral("coinCashoutCard"))->findChild<QPushButton *>(QStringLiteral("coinCashoutApprove"))->click();
             ASSERT_TRUE(testing::waitUntil([this] { return page->findChild<QDialog *>(QStringLiteral("confirmAction")); }));
             page->findChild<QDialog *>(QStringLiteral("confirmAction"))->findChild<QPushButton *>(QStringLiteral("confirmActionConfirm"))->click();
         }},
        {"config save", [this, clickIn] {
             selectTab("coin.admin.tabs.config");
             fake->gate.open = false;
             clickIn("coinConfigSave");
         }},
        {"issue", [this, confirmMint] {
             selectTab("coin.admin.tabs.mint_burn");
             confirmMint("coinMintIssue");
         }},
        {"burn", [this, confirmMint] {
             selectTab("coin.admin.tabs.mint_burn");
             confirmMint("coinMintBurn");
         }},
    };
    // The recorder watches the host, because the page is destroyed in each round and a late
    // message could appear outside it.
    testing::ToastRecorder toasts(&host);
    for (const auto &[name, start] : requests) {
        SCOPED_TRACE(name);
        fake->gate.open = true;
        // The names are C strings, so one side is made a std::string to compare the text and not
        // the addresses. This case closes the gate before the page opens; the others open it fully
        // first.
        if (name == std::string("opening loads")) {
            start();
            open();
        } else {
            open_();
            start();
        }
        ASSERT_TRUE(testing::waitUntil([this] { return !fake->gate.waiting.empty(); }));
        // QPointer becomes null when the page is deleted, which is how the test knows it has
        // really gone. The gate is released only after that, so the answers do arrive late.
        QPointer<AdminCoinPage> going(page);
        QSignalSpy emitted(page->cubit(), &StateHolder::stateChanged);
        // A copy taken while the request is in flight. Any follow-up call, such as a reload after
        // a save, would make the lists differ.
        const QStringList asked = fake->calls;
        navigator->pop();
        ASSERT_TRUE(testing::waitUntil([&] { return going.isNull(); }));
        fake->gate.release();
        testing::spinFor(30);
        EXPECT_EQ(emitted.count(), 0);
        EXPECT_EQ(fake->calls, asked);
        EXPECT_TRUE(toasts.texts().isEmpty()) << toasts.texts().join(u'|').toStdString();
    }
}

TEST_F(AdminCoinPageTest, AStoreAccountSeesTheAdministratorsOnlyViewAndNothingIsSent)
{
    signIn(true);
    // The guard is given a function that builds the page, not a finished page. For a store account
    // the function's page must not become its content, so its opening loads are never sent.
    auto *guarded = new AdminOnlyPage([this] { return new AdminCoinPage(fake); }, auth);
    pushPage(guarded);
    // There is no event to wait for when nothing should happen, so the loop runs for a moment
    // before the checks.
    testing::spinFor(50);
    EXPECT_FALSE(guarded->content());
    EXPECT_TRUE(fake->calls.isEmpty());
}

} // namespace
} // namespace zv
