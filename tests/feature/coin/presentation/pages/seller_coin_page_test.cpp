/*
 * Drives the seller's coin page by clicking and reading its real widgets, while a scripted fake
 * answers its requests and records each call as text. A test fills the fake first, then calls
 * open(), waitLoaded() and selectTab() in that order, because the page reads its data as it loads
 * and the tabs show only afterwards. Widgets are found by object name, so those names are a
 * contract between page and tests. Checks then compare label texts, geometry, painted pixels and
 * recorded request bodies. The locale, translator language and application theme are process-wide,
 * so tests that change them put them back.
 */
#include "../../coin_page_fixture.h"
#include "core/errors/error_message.h"
#include "core/theme/app_theme.h"
#include "core/utils/api_date_time.h"
#include "core/utils/display_format.h"
#include "core/services/translator.h"
#include "shared/widgets/retranslate.h"
#include "feature/coin/presentation/cubit/seller_coin_cubit.h"
#include "feature/coin/presentation/widgets/coin_cell_grid.h"
#include "feature/coin/presentation/widgets/coin_icon.h"
#include "feature/coin/presentation/widgets/coin_promotion_form.h"
#include "shared/widgets/permission_guard.h"
#include "support/confirm_answer.h"
#include "support/readability.h"
#include "support/toast_texts.h"

#include <QScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QStyleFactory>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

namespace zv {
namespace {

// Adds page helpers to the shared coin fixture. Lookups run afresh on each call instead of caching
// widgets, because a reload or language switch may replace the cards. Some helpers return null on
// a miss, so callers assert before using the result.
class SellerCoinPageTest : public testing::CoinPageFixture {
protected:
    // Pins the default locale to US English so that expected figures such as "1,234,567" do not
    // depend on the machine. QLocale() returns the current default, so it has to be read before
    // the new one is set.
    void SetUp() override
    {
        CoinPageFixture::SetUp();
        saved = QLocale();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    // Undoes SetUp() in reverse. The default locale belongs to the whole process and would
    // otherwise leak into the tests that run next.
    void TearDown() override
    {
        QLocale::setDefault(saved);
        CoinPageFixture::TearDown();
    }
    // Sizes the host and signs in before building the page, so its first layout and permission
    // checks already see the wanted window and rights. It returns without waiting for the load;
    // call waitLoaded() before touching the tabs.
    SellerCoinPage *open(bool manage = true, QSize size = QSize(1366, 768))
    {
        host.resize(size);
        signIn(manage);
        page = pushPage(new SellerCoinPage(services()));
        return page;
    }
    // False both when the tab area does not exist and when it exists but is hidden, so it can be
    // polled from the moment the page is pushed.
    bool tabsShown() const
    {
        auto *w = page->findChild<QWidget *>(QStringLiteral("coinTabPages"));
        return w && w->isVisible();
    }
    // Visible tabs alone do not prove that a load has ended, since they stay up during a refresh;
    // the cubit's loading flag must be down as well. The ASSERT leaves only this helper, so after
    // a timeout the calling test still runs on.
    void waitLoaded() { ASSERT_TRUE(testing::waitUntil([this] { return tabsShown() && !page->cubit()->state().loading; })); }
    // Index 1 holds the promotions and 2 the rewards; the balance checks run without selecting a
    // tab. The tab bar must already exist, as the lookup is not checked.
    void selectTab(int index) { page->findChild<QTabBar *>(QStringLiteral("coinTabs"))->setCurrentIndex(index); }
    QString text(const char *name, QWidget *in = nullptr) const
    {
        auto *label = (in ? in : page)->findChild<QLabel *>(QLatin1String(name));
        return label ? label->text() : QStringLiteral("<none>");
    }
    QList<QWidget *> cards() const { return page->findChildren<QWidget *>(QStringLiteral("coinPromotionCard")); }
    // Matches on the promotionId property rather than on position, so the order of the cards does
    // not matter. Returns null when no card has that id.
    QWidget *card(const QString &id) const
    {
        for (QWidget *c : cards())
            if (c->property("promotionId").toString() == id)
                return c;
        return nullptr;
    }
    // Searches from the host window, not the page, so a dialog is found even if it is not a child
    // of the page.
    QDialog *surface(const char *name) const { return host.findChild<QDialog *>(QLatin1String(name)); }
    // Waits until the dialog exists and is visible. On a timeout it records a failure and returns
    // the last lookup, which may be null or a hidden dialog, hence the ASSERT in the callers.
    QDialog *waitSurface(const char *name)
    {
        QDialog *found = nullptr;
        EXPECT_TRUE(testing::waitUntil([&] { return (found = surface(name)) && found->isVisible(); }));
        return found;
    }
    // Waits for the dialog to be destroyed, not just hidden: findChild also finds hidden children,
    // so a leftover would be picked up by the next waitSurface() with the same name.
    void waitGone(const char *name)
    {
        EXPECT_TRUE(testing::waitUntil([&] { return !surface(name); }));
    }
    // Pops the page and waits for its destruction, which the QPointer shows by turning null. Tests
    // that open several pages in a loop call it last, so that the next open() does not meet the
    // old page.
    void closePage()
    {
        QPointer<SellerCoinPage> gone(page);
        navigator->pop();
        ASSERT_TRUE(testing::waitUntil([&] { return !gone; }));
        page = nullptr;
    }
    // Lists the facts in the order findChildren returns them, so comparing with a list checks both
    // which facts a card has and their sequence.
    QStringList factKinds(QWidget *in) const
    {
        QStringList kinds;
        for (QWidget *f : in->findChildren<QWidget *>(QStringLiteral("coinPromoFact")))
            kinds << f->property("fact").toString();
        return kinds;
    }

    // The default locale found by SetUp(), kept for TearDown().
    QLocale saved;
    // The page from the latest open(). It is not owned here: popping the navigator destroys it,
    // and closePage() then clears this pointer.
    SellerCoinPage *page = nullptr;
};

// Covers the three faces of the page: spinner while waiting, error with retry when the first load
// fails, and tabs once it succeeds. A failure after that must not take the tabs away.
TEST_F(SellerCoinPageTest, SpinnerThenRetryThenTabsAndALaterFailedRefreshKeepsThem)
{
    // A closed gate holds the answers back; without it the spinner could be gone before the test
    // looks for it.
    fake->gate.open = false;
    fake->failing = {QStringLiteral("getSellerBalance")};
    open();
    ASSERT_TRUE(testing::waitUntil([this] { return page->findChild<QWidget *>(QStringLiteral("coinLoading"))->isVisible(); }));
    fake->gate.release();
    ASSERT_TRUE(testing::waitUntil([this] { return page->findChild<QWidget *>(QStringLiteral("coinErrorRetry"))->isVisible(); }));
    EXPECT_EQ(text("coinErrorText"), errorMessage(UnknownException(fake->failure)));

    // The gate is closed again before the retry click, so that the second spinner can be seen too.
    fake->gate.open = false;
    page->findChild<QPushButton *>(QStringLiteral("coinRetry"))->click();
    ASSERT_TRUE(testing::waitUntil([this] { return page->findChild<QWidget *>(QStringLiteral("coinLoading"))->isVisible(); }));
    fake->gate.release();
    waitLoaded();

    fake->failing = {QStringLiteral("getPromotions")};
    // The earlier loads may already have asked for the promotions, so the count is taken first and
    // only the difference of one is checked.
    const qsizetype asked = fake->count(QStringLiteral("getPromotions"));
    testing::await(page->cubit()->loadAll());
    EXPECT_EQ(fake->count(QStringLiteral("getPromotions")), asked + 1);
    // The failure is kept in the state, yet the page goes on showing the tabs it already had.
    EXPECT_TRUE(page->cubit()->state().error);
    EXPECT_TRUE(tabsShown());
}

TEST_F(SellerCoinPageTest, BalanceFiguresAreGroupedAndTheRateReadsAsARule)
{
    // Each field gets a different number, so a figure shown in the wrong cell makes the list
    // comparison fail.
    CoinBalance b;
    b.available = 1234567;
    b.reserved = 25000;
    b.coinValueUsd = 12345.5;
    b.lifetimeEarned = 64210;
    b.lifetimeSpent = 45760;
    b.redeemRate = 100;
    fake->balance = b;
    open();
    waitLoaded();
    EXPECT_EQ(text("coinBalanceAvailable"), QStringLiteral("1,234,567"));
    EXPECT_EQ(text("coinBalanceUsd"), t("coin.seller.balance.usd_approx", {{"amount", QStringLiteral("$12,345.50")}}));
    QStringList values;
    for (QLabel *v : page->findChildren<QLabel *>(QStringLiteral("coinStatValue")))
        values << v->text();
    // The order is part of the check: reserved, lifetime earned, lifetime spent, then the redeem
    // rate as a sentence.
    EXPECT_EQ(values, (QStringList{QStringLiteral("25,000"), QStringLiteral("64,210"), QStringLiteral("45,760"),
                                   t("coin.seller.balance.rate", {{"rate", QStringLiteral("100")}})}));
    auto *grid = page->findChild<CoinCellGrid *>(QStringLiteral("coinBalanceStats"));
    ASSERT_TRUE(grid);
    // At the default width of 1366 the four figures share one row.
    EXPECT_EQ(grid->columns(), 4);
    // The expected ratio comes from the same helper for the actual cell width, so the test checks
    // that the grid applies the rule without fixing a number.
    EXPECT_DOUBLE_EQ(grid->ratio(), coinBalanceCellRatio(grid->cellWidth()));
    EXPECT_EQ(page->findChild<QWidget *>(QStringLiteral("coinBalanceCard"))->findChild<CoinIcon *>()->width(), 60);

    // An empty wallet answer reads as nothing held at the default rate.
    fake->balance = CoinBalance{};
    // Changing the fake does not alter an open page; only a new load brings the empty balance in.
    // The await makes sure it has finished before the labels are read.
    testing::await(page->cubit()->loadAll());
    EXPECT_EQ(text("coinBalanceAvailable"), QStringLiteral("0"));
    EXPECT_EQ(text("coinBalanceUsd"), t("coin.seller.balance.usd_approx", {{"amount", QStringLiteral("$0.00")}}));
}

// Opens one page narrow and then widens it, so the change from list to grid is tested on a live
// page and not only at construction.
TEST_F(SellerCoinPageTest, PromotionsTakeOneTwoOrThreeColumnsByWindowWidth)
{
    for (int i = 0; i < 4; ++i)
        fake->promotions << testing::coinPromotion(QStringLiteral("p%1").arg(i), CoinPromotionType::fixedCoinPrice,
                                                   QStringLiteral("Promo %1").arg(i), 10 + i);
    // At 480 wide the cards sit in a plain list, one below the other, under a different object
    // name from the grid.
    open(true, QSize(480, 860));
    waitLoaded();
    selectTab(1);
    EXPECT_TRUE(page->findChild<QWidget *>(QStringLiteral("coinPromotionList")));
    EXPECT_EQ(cards().size(), 4);
    // Pairs a window width with the expected columns: 800 gives two and 1366 gives three.
    for (const auto &[width, columns] : {std::pair{800, 2}, {1366, 3}}) {
        host.resize(width, 800);
        // The grid is looked up on each poll because it need not exist until the page has reacted
        // to the new width.
        ASSERT_TRUE(testing::waitUntil([&] {
            auto *grid = page->findChild<CoinCellGrid *>(QStringLiteral("coinPromotionGrid"));
            return grid && grid->columns() == columns;
        })) << width;
        // The column count can be right before the cards have their final geometry, so pending
        // layout work runs before positions are measured.
        testing::spinFor(30);
        // As tall as their content: no band of empty card between the facts and the actions.
        for (QWidget *card : cards()) {
            const QWidget *facts = card->findChild<QWidget *>(QStringLiteral("coinPromoFacts"));
            const QWidget *actions = card->findChild<QWidget *>(QStringLiteral("coinPromoActionsGuard"));
            ASSERT_TRUE(facts && actions);
            // The gap runs from the bottom of the facts to the top of the actions. With facts at y
            // 100 and 60 high, the actions may start no lower than 200.
            EXPECT_LE(actions->y() - (facts->y() + facts->height()), 40) << width;
            EXPECT_LE(card->height(), 260) << width;
            // The actions must end within 16 pixels of the card's bottom edge: in a card 240 high
            // their lower edge is at 224 or below.
            EXPECT_GE(actions->y() + actions->height(), card->height() - 16) << width << " the actions show whole";
        }
    }
}

// The two promotions are opposites: one has no title but a product, a stock limit and an end date,
// the other has titles and none of those. Together they show which parts a card leaves out.
TEST_F(SellerCoinPageTest, PromotionCardsShowTheirHeadlineAndOnlyTheFactsTheyHave)
{
    // The trailing arguments are the coin amounts by type: fixed price, bonus, then bogo. Those
    // that do not belong to the type stay empty.
    CoinPromotion bogo = testing::coinPromotion(QStringLiteral("bogo"), CoinPromotionType::bogoCoins, QString(), std::nullopt,
                                                std::nullopt, 2);
    bogo.productId = QStringLiteral("p1");
    bogo.stockLimit = 50;
    bogo.stockUsed = 3;
    // Noon lies far from midnight, so a small shift in time zone would not move the date to
    // another day.
    bogo.endsAt = QDateTime(QDate(2026, 7, 4), QTime(12, 0));
    CoinPromotion plain = testing::coinPromotion(QStringLiteral("plain"), CoinPromotionType::bonusCoins,
                                                 QStringLiteral("Num Pang bonus"), std::nullopt, 20);
    plain.titleKm = QStringLiteral("កាក់បន្ថែម");
    fake->promotions = {bogo, plain};
    open();
    waitLoaded();
    selectTab(1);

    QWidget *b = card(QStringLiteral("bogo"));
    ASSERT_TRUE(b);
    // Without a title the headline is built from the coin count and is a CoinLabel with its own
    // object name, not the plain title label.
    auto *headline = b->findChild<CoinLabel *>(QStringLiteral("coinPromoHeadlineCoins"));
    ASSERT_TRUE(headline);
    EXPECT_EQ(headline->text(), t("coin.seller.promotions.coins_headline", {{"count", QStringLiteral("2")}}));
    EXPECT_EQ(factKinds(b), (QStringList{QStringLiteral("coins"), QStringLiteral("product"), QStringLiteral("stock"),
                                         QStringLiteral("ends")}));
    QStringList factTexts;
    for (QLabel *l : b->findChildren<QLabel *>(QStringLiteral("coinPromoFactText")))
        factTexts << l->text();
    // Indexes follow the order checked just above: 0 is coins, 2 stock and 3 the end date. value()
    // gives an empty string when the index is out of range, so a missing fact fails the comparison
    // instead of crashing.
    EXPECT_EQ(factTexts.value(0), t("coin.seller.promotions.coins_meta", {{"count", QStringLiteral("2")}}));
    EXPECT_EQ(factTexts.value(2), QStringLiteral("3/50"));
    EXPECT_EQ(factTexts.value(3), t("coin.seller.promotions.ends", {{"date", QStringLiteral("04 Jul 2026")}}));
    // Without a Khmer title the label is not created at all, rather than left empty.
    EXPECT_FALSE(b->findChild<QLabel *>(QStringLiteral("coinPromoKm")));

    QWidget *p = card(QStringLiteral("plain"));
    EXPECT_EQ(text("coinPromoHeadline", p), QStringLiteral("Num Pang bonus"));
    EXPECT_EQ(text("coinPromoKm", p), QStringLiteral("កាក់បន្ថែម"));
    // A promotion with no product applies to the store, so "store" stands where the other card has
    // "product". Stock and end date are unset and give no fact.
    EXPECT_EQ(factKinds(p), (QStringList{QStringLiteral("coins"), QStringLiteral("store")}));
    EXPECT_EQ(text("coinPromoType", p), t("coin.promotion_type.bonus_coins"));
}

// A switch with the page open: the date inside "Ends {date}" takes the new language's month,
// the back arrow points the new way, and the open tab and its cards stay, with no reload.
TEST_F(SellerCoinPageTest, ALanguageSwitchRewritesTheDateInASentenceAndTurnsTheBackArrow)
{
    CoinPromotion bogo = testing::coinPromotion(QStringLiteral("bogo"), CoinPromotionType::bogoCoins, QString(), std::nullopt,
                                                std::nullopt, 2);
    bogo.endsAt = QDateTime(QDate(2026, 12, 30), QTime(12, 0));
    fake->promotions = {bogo};
    // Starting in Arabic, a right-to-left language, gives a right-pointing arrow to compare the
    // later ones with.
    Translator::instance().setLanguage(QStringLiteral("ar"));
    open();
    waitLoaded();
    selectTab(1);
    ASSERT_TRUE(card(QStringLiteral("bogo")));
    // Taken after the page has settled, so any request made by a language switch shows up as a
    // difference at the end.
    const int calls = int(fake->calls.size());
    // Finds the card again on each call, since a switch may replace it and a kept pointer would
    // then dangle.
    const auto endsText = [this] {
        for (QWidget *f : card(QStringLiteral("bogo"))->findChildren<QWidget *>(QStringLiteral("coinPromoFact")))
            if (f->property("fact").toString() == u"ends")
                return f->findChild<QLabel *>(QStringLiteral("coinPromoFactText"))->text();
        return QStringLiteral("<none>");
    };
    // Renders the icon at a fixed size and a pixel ratio of 1, so that two images can be compared
    // pixel for pixel on any screen. A missing button gives a null image.
    const auto arrow = [this] {
        auto *back = page->findChild<QToolButton *>(QStringLiteral("coinBack"));
        return back ? back->icon().pixmap(QSize(22, 22), 1.0).toImage() : QImage();
    };
    const QImage pointingRight = arrow();
    EXPECT_EQ(endsText(), t("coin.seller.promotions.ends", {{"date", fmt::shortDateIn(QStringLiteral("ar"), QDate(2026, 12, 30))}}));

    // Each step starts from the language the previous one ended in. The last returns to Arabic, so
    // the arrow has to turn back as well as away.
    const struct Step {
        const char *from, *to;
    } steps[] = {{"ar", "en"}, {"en", "km"}, {"km", "ar"}};
    for (const Step &step : steps) {
        // The translator must hold the new language before the broadcast goes out. The broadcast
        // names the language being left, and the widgets take their new texts from the translator.
        Translator::instance().setLanguage(QString::fromLatin1(step.to));
        broadcastLanguageChange(QString::fromLatin1(step.from));
        testing::spinFor(20);
        ASSERT_TRUE(card(QStringLiteral("bogo"))) << step.to;
        EXPECT_EQ(page->findChild<QTabBar *>(QStringLiteral("coinTabs"))->currentIndex(), 1) << step.to;
        EXPECT_EQ(endsText(),
                  t("coin.seller.promotions.ends", {{"date", fmt::shortDateIn(QString::fromLatin1(step.to), QDate(2026, 12, 30))}}))
            << step.to;
        auto *headline = card(QStringLiteral("bogo"))->findChild<CoinLabel *>(QStringLiteral("coinPromoHeadlineCoins"));
        ASSERT_TRUE(headline);
        // The count goes through fmt::count, so the expected digits come from the formatter in the
        // current language instead of a fixed "2".
        EXPECT_EQ(headline->text(), t("coin.seller.promotions.coins_headline", {{"count", fmt::count(2)}})) << step.to;
        const QImage shown = arrow();
        ASSERT_FALSE(shown.isNull());
        // English and Khmer read left to right, so their arrow must be the exact horizontal mirror
        // of the Arabic one: in a picture 22 pixels wide, column 0 moves to column 21.
        if (QByteArray(step.to) == "ar")
            EXPECT_EQ(shown, pointingRight) << step.to;
        else
            EXPECT_EQ(shown, pointingRight.mirrored(true, false)) << "the back arrow points left in " << step.to;
    }
    EXPECT_EQ(int(fake->calls.size()), calls) << "a switch loads nothing again";
    // The translator is one instance for the whole process, so the language goes back to English
    // for the tests that follow.
    Translator::instance().setLanguage(QStringLiteral("en"));
}

// Texts written anew by a switch take the room they need: the card's facts and the floating
// "New promotion" button are laid out again, not left at the widths of the old language.
TEST_F(SellerCoinPageTest, AfterASwitchTheFactsAndTheNewPromotionButtonShowTheirWholeText)
{
    // Product, stock limit and end date are all set so that the card carries four facts, counting
    // the coins; the size check below relies on that.
    CoinPromotion promotion =
        testing::coinPromotion(QStringLiteral("p"), CoinPromotionType::fixedCoinPrice, QStringLiteral("Iced Coffee for coins"), 150);
    promotion.productId = QStringLiteral("prod-1");
    promotion.stockLimit = 40;
    promotion.stockUsed = 3;
    promotion.endsAt = QDateTime(QDate(2026, 12, 23), QTime(12, 0));
    fake->promotions = {promotion};
    Translator::instance().setLanguage(QStringLiteral("km"));
    open();
    waitLoaded();
    selectTab(1);
    // Waits until the card is visible, because a hidden widget may not have been laid out and
    // would have no old width to outgrow.
    ASSERT_TRUE(testing::waitUntil([&] { return card(QStringLiteral("p")) && card(QStringLiteral("p"))->isVisible(); }));
    Translator::instance().setLanguage(QStringLiteral("en"));
    broadcastLanguageChange(QStringLiteral("km"));
    testing::spinFor(30);
    const QList<QWidget *> facts = card(QStringLiteral("p"))->findChildren<QWidget *>(QStringLiteral("coinPromoFact"));
    ASSERT_EQ(facts.size(), 4);
    for (QWidget *fact : facts) {
        auto *label = fact->findChild<QLabel *>(QStringLiteral("coinPromoFactText"));
        // Measures the text in the label's own font; a label narrower than this would cut its text
        // off.
        EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text())) << label->text().toStdString();
        EXPECT_GE(fact->width(), fact->sizeHint().width()) << label->text().toStdString();
    }
    auto *create = page->findChild<QPushButton *>(QStringLiteral("coinPromotionNew"));
    ASSERT_TRUE(create && create->isVisible());
    EXPECT_EQ(create->text(), t("coin.seller.promotions.new"));
    EXPECT_GE(create->width(), create->sizeHint().width());
    // Maps the button's right edge into page coordinates and allows one pixel either way around a
    // margin of 24. On a page 1366 wide the edge must lie between 1341 and 1343, so a wider text
    // has to grow to the left.
    EXPECT_GE(create->mapTo(page, QPoint(create->width(), 0)).x(), page->width() - 24 - 1) << "still at the page's corner";
    EXPECT_LE(create->mapTo(page, QPoint(create->width(), 0)).x(), page->width() - 24 + 1);

    // The seller's own title reads like "{count} coins" but holds no count: it stays as typed.
    Translator::instance().setLanguage(QStringLiteral("km"));
    broadcastLanguageChange(QStringLiteral("en"));
    testing::spinFor(20);
    EXPECT_EQ(text("coinPromoHeadline", card(QStringLiteral("p"))), QStringLiteral("Iced Coffee for coins"));
    Translator::instance().setLanguage(QStringLiteral("en"));
}

TEST_F(SellerCoinPageTest, ACardsEditAndDeleteAreLegibleOnIt)
{
    fake->promotions = {testing::coinPromotion(QStringLiteral("p"), CoinPromotionType::fixedCoinPrice, QStringLiteral("A"), 5)};
    open();
    waitLoaded();
    selectTab(1);
    ASSERT_TRUE(testing::waitUntil([&] { return card(QStringLiteral("p")) && card(QStringLiteral("p"))->isVisible(); }));
    QWidget *promotion = card(QStringLiteral("p"));
    // Text and icon are checked separately, since a button can have a readable label beside a
    // faint icon.
    for (const char *name : {"coinPromoEdit", "coinPromoDelete"}) {
        auto *button = promotion->findChild<QPushButton *>(QLatin1String(name));
        ASSERT_TRUE(button) << name;
        const QList<testing::ReadabilityFinding> hard = testing::lowContrastTexts(page, button);
        EXPECT_TRUE(hard.isEmpty()) << name << " " << (hard.isEmpty() ? std::string() : testing::describe(button).toStdString());
        // Cuts out the strip around the icon: it starts 4 pixels in and is 8 wider than the icon,
        // so a 16 pixel icon is measured from x 4 to 28, with some background for the contrast.
        const QRect icon(button->mapTo(page, QPoint(4, 0)), QSize(button->iconSize().width() + 8, button->height()));
        EXPECT_GE(testing::paintedContrast(page, icon, QString::fromLatin1(name)).ratio, 4.5) << name;
    }
}

// Runs the same checks with and without the right to manage. The first round proves that the
// controls can appear at all, so their absence in the second means something.
TEST_F(SellerCoinPageTest, WithoutTheManagePairThereAreNoWriteControls)
{
    fake->promotions = {testing::coinPromotion(QStringLiteral("p"), CoinPromotionType::fixedCoinPrice, QStringLiteral("A"), 5)};
    fake->rewards = {CoinReward{10, QStringLiteral("Thanks"), std::nullopt}};
    for (const bool manage : {true, false}) {
        open(manage);
        waitLoaded();
        selectTab(1);
        QWidget *c = card(QStringLiteral("p"));
        ASSERT_TRUE(c) << manage;
        // The guard may settle a little after the data has loaded, so the first one is polled. The
        // others are read directly once it is right.
        ASSERT_TRUE(testing::waitUntil([&] {
            return c->findChild<PermissionGuard *>(QStringLiteral("coinPromoSwitchGuard"))->isVisible() == manage;
        })) << manage;
        EXPECT_EQ(c->findChild<PermissionGuard *>(QStringLiteral("coinPromoActionsGuard"))->isVisible(), manage);
        EXPECT_EQ(page->findChild<PermissionGuard *>(QStringLiteral("coinPromotionNewGuard"))->isVisible(), manage);
        selectTab(2);
        EXPECT_EQ(page->findChild<PermissionGuard *>(QStringLiteral("coinRewardGiveGuard"))->isVisible(), manage);
        // The new-promotion button floats over the promotions tab only, so it is hidden on the
        // rewards tab even for a seller who may manage.
        EXPECT_FALSE(page->findChild<PermissionGuard *>(QStringLiteral("coinPromotionNewGuard"))->isVisible());
        closePage();
    }
}

TEST_F(SellerCoinPageTest, DeleteAsksWithTheTitleOrTypeAndOnlyAConfirmationDeletes)
{
    // One promotion has a title and the other does not, so that both ways of naming it in the
    // question are used.
    fake->promotions = {testing::coinPromotion(QStringLiteral("named"), CoinPromotionType::fixedCoinPrice, QStringLiteral("Iced Coffee"), 5),
                        testing::coinPromotion(QStringLiteral("untitled"), CoinPromotionType::bogoCoins, QString(), std::nullopt,
                                               std::nullopt, 3)};
    open();
    waitLoaded();
    selectTab(1);
    testing::ToastRecorder toasts(page);
    // The one confirmation names the promotion; Return is Cancel and sends nothing.
    card(QStringLiteral("untitled"))->findChild<QPushButton *>(QStringLiteral("coinPromoDelete"))->click();
    QDialog *dialog = testing::waitForConfirmation();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(testing::confirmationText(dialog, "Affects"), t("coin.promotion_type.bogo_coins"));
    ASSERT_TRUE(testing::declineConfirmation(dialog, true));
    // Leaves time for a wrongly sent request to be recorded; checking at once could pass too
    // early.
    testing::spinFor(50);
    EXPECT_EQ(fake->count(QStringLiteral("deletePromotion")), 0);

    card(QStringLiteral("named"))->findChild<QPushButton *>(QStringLiteral("coinPromoDelete"))->click();
    dialog = testing::waitForConfirmation();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(testing::confirmationText(dialog, "Affects"), QStringLiteral("Iced Coffee"));
    // The test removes the row from the fake itself, before confirming, so a list read after the
    // deletion holds only the untitled promotion and one card remains.
    fake->promotions.removeFirst();
    ASSERT_TRUE(testing::acceptConfirmation(dialog));
    ASSERT_TRUE(testing::waitUntil([&] { return toasts.texts().contains(t("coin.seller.promotions.deleted")); }));
    // The searched text includes the id, so the check also proves that the right promotion was
    // deleted.
    EXPECT_EQ(fake->count(QStringLiteral("deletePromotion named")), 1);
    EXPECT_EQ(cards().size(), 1);
}

TEST_F(SellerCoinPageTest, ARefusedToggleShowsNothingAndTheSwitchStaysOn)
{
    fake->promotions = {testing::coinPromotion(QStringLiteral("p"), CoinPromotionType::fixedCoinPrice, QStringLiteral("A"), 5)};
    open();
    waitLoaded();
    selectTab(1);
    testing::ToastRecorder toasts(page);
    // Set only after the page has loaded, so that the refusal hits the toggle and nothing before
    // it.
    fake->failing = {QStringLiteral("updatePromotion")};
    auto *toggle = card(QStringLiteral("p"))->findChild<QCheckBox *>(QStringLiteral("coinPromoSwitch"));
    ASSERT_TRUE(testing::waitUntil([&] { return toggle->isVisible(); }));
    // A real mouse click goes through the checkbox's hit test. The point 8 pixels from the left
    // lies on the switch itself, where the widget's centre might fall beside it.
    QTest::mouseClick(toggle, Qt::LeftButton, {}, QPoint(8, toggle->height() / 2));
    // Waits for the request, whose body holds the changed flag and nothing else. Only then can the
    // refusal be on its way back.
    ASSERT_TRUE(testing::waitUntil([this] { return fake->count(QStringLiteral("updatePromotion p {\"is_active\":false}")) == 1; }));
    testing::spinFor(100);
    EXPECT_TRUE(toasts.texts().isEmpty());
    // Looked up again because the card may have been rebuilt since the click, which would leave
    // the old pointer dangling.
    toggle = card(QStringLiteral("p"))->findChild<QCheckBox *>(QStringLiteral("coinPromoSwitch"));
    EXPECT_TRUE(toggle->isChecked());
}

TEST_F(SellerCoinPageTest, TheCreateFlowSendsTheFormsBodyOnceAndClosingSendsNothing)
{
    // Both widths run the whole flow, since the form is arranged differently on each: 800 is the
    // tablet case and 480 the phone case.
    for (const QSize size : {QSize(800, 900), QSize(480, 860)}) {
        open(true, size);
        waitLoaded();
        selectTab(1);
        testing::ToastRecorder toasts(page);
        page->findChild<QPushButton *>(QStringLiteral("coinPromotionNew"))->click();
        QDialog *form = waitSurface("coinPromotionSurface");
        ASSERT_TRUE(form);
        // Titles side by side on a tablet, stacked on a phone.
        auto *en = form->findChild<QLineEdit *>(QStringLiteral("coinFormTitleEn"));
        auto *km = form->findChild<QLineEdit *>(QStringLiteral("coinFormTitleKm"));
        // Both positions are mapped to the form, as the two fields may have different parents and
        // their own y values could not be compared.
        const int enY = en->mapTo(form, QPoint()).y(), kmY = km->mapTo(form, QPoint()).y();
        if (size.width() < 600)
            EXPECT_GT(kmY, enY);
        else
            EXPECT_EQ(kmY, enY);
        // A new form starts with the fixed price type and no amount, so the preview shows a
        // placeholder where the number will go.
        EXPECT_EQ(form->findChild<CoinPromotionForm *>()->previewText(),
                  t("coin.promotion_form.preview_fixed", {{"amount", t("coin.promotion_form.preview_placeholder")}}));

        auto *submit = form->findChild<QPushButton *>(QStringLiteral("coinFormSubmit"));
        // Submit must lie outside the scroll area so that it stays in reach however long the form
        // gets.
        EXPECT_FALSE(form->findChild<QScrollArea *>(QStringLiteral("coinFormScroll"))->isAncestorOf(submit))
            << "Create scrolls away with the fields";
        // Submitting the empty form only shows the amount error. The form stays open and the rest
        // of the test goes on with it.
        submit->click();
        EXPECT_EQ(form->findChild<QLabel *>(QStringLiteral("coinFormAmountError"))->text(),
                  t("coin.promotion_form.amount_invalid"));
        form->findChild<QPushButton *>(QStringLiteral("coinFormType_bonus_coins"))->click();
        // The amount is trimmed and a hexadecimal entry is accepted: 0x1F is 16 + 15, which is the
        // 31 in the body below.
        form->findChild<QLineEdit *>(QStringLiteral("coinFormAmount"))->setText(QStringLiteral(" 0x1F "));
        en->setText(QStringLiteral("Bonus"));
        dates->answer = QDate(2026, 6, 20);
        form->findChild<QPushButton *>(QStringLiteral("coinFormStart"))->click();
        ASSERT_EQ(dates->opened.size(), 1);
        // The range starts one day before the fixture's today, 15 June 2026, and ends one year
        // after it.
        EXPECT_EQ(dates->opened[0].first, QDate(2026, 6, 14));
        EXPECT_EQ(dates->opened[0].last, QDate(2027, 6, 15));
        EXPECT_EQ(form->findChild<QPushButton *>(QStringLiteral("coinFormStart"))->text(), QStringLiteral("2026-06-20"));
        // Emptied so that the next window size again finds exactly one opened picker.
        dates->opened.clear();
        submit->click();
        submit->click(); // a second press on a closing form sends nothing more
        ASSERT_TRUE(testing::waitUntil([&] { return toasts.texts().contains(t("coin.seller.promotions.created")); }));
        EXPECT_EQ(fake->count(QStringLiteral("createPromotion")), 1);
        // Compares the whole text, so key order counts too. The empty Khmer title is sent as an
        // empty string, while the untouched limits and end date have no key. The start is local
        // midnight of the chosen day, converted to UTC.
        EXPECT_EQ(fake->calls.filter(QStringLiteral("createPromotion")).value(0),
                  QStringLiteral(R"(createPromotion {"title":{"en":"Bonus","km":""},"bonus_coins":31,"starts_at":")")
                      + toApiUtcString(QDateTime(QDate(2026, 6, 20), QTime(0, 0))) + QStringLiteral(R"(","type":"bonus_coins"})"));

        // Closed without submitting: nothing is sent and nothing is said.
        page->findChild<QPushButton *>(QStringLiteral("coinPromotionNew"))->click();
        form = waitSurface("coinPromotionSurface");
        form->reject();
        waitGone("coinPromotionSurface");
        testing::spinFor(50);
        EXPECT_EQ(fake->count(QStringLiteral("createPromotion")), 1);
        // Clears the record so that the count of one holds again for the next window size.
        fake->calls.clear();
        closePage();
    }
}

TEST_F(SellerCoinPageTest, CoinsAndLimitsPastAnySaneBoundAreRefusedAndNothingIsSent)
{
    // One form entry and the messages it should produce. An empty entry leaves the field blank,
    // and an empty error key means that label must stay blank. Bad amounts are reported under
    // their field, bad limits in the form's general error.
    struct Case {
        const char *amount;
        const char *stock;
        const char *perUser;
        const char *amountError;
        const char *formError;
    };
    // Each row breaks one rule: an amount too large, a stock limit too large, a per-user limit
    // that does not even fit a 32-bit integer, and a negative amount. The 15 in the middle rows is
    // valid, so only the limit can be at fault.
    const Case cases[] = {
        {"999999999", "", "", "coin.promotion_form.amount_invalid", ""},
        {"15", "2000000", "", "", "coin.promotion_form.limit_invalid"},
        {"15", "", "99999999999", "", "coin.promotion_form.limit_invalid"},
        {"-5", "", "", "coin.promotion_form.amount_invalid", ""},
    };
    open(true, QSize(800, 900));
    waitLoaded();
    selectTab(1);
    for (const Case &c : cases) {
        // Adds the entries to any failure message; the second row reads "15/2000000/".
        SCOPED_TRACE(std::string(c.amount) + "/" + c.stock + "/" + c.perUser);
        page->findChild<QPushButton *>(QStringLiteral("coinPromotionNew"))->click();
        QDialog *form = waitSurface("coinPromotionSurface");
        ASSERT_TRUE(form);
        form->findChild<QLineEdit *>(QStringLiteral("coinFormAmount"))->setText(QString::fromLatin1(c.amount));
        form->findChild<QLineEdit *>(QStringLiteral("coinFormStock"))->setText(QString::fromLatin1(c.stock));
        form->findChild<QLineEdit *>(QStringLiteral("coinFormPerUser"))->setText(QString::fromLatin1(c.perUser));
        form->findChild<QPushButton *>(QStringLiteral("coinFormSubmit"))->click();
        // Turns a key into its translated text and an empty key into an empty string, so one
        // comparison serves both outcomes.
        const auto shown = [](const char *key) { return *key ? t(QString::fromLatin1(key)) : QString(); };
        EXPECT_EQ(form->findChild<QLabel *>(QStringLiteral("coinFormAmountError"))->text(), shown(c.amountError));
        EXPECT_EQ(form->findChild<QLabel *>(QStringLiteral("coinFormError"))->text(), shown(c.formError));
        testing::spinFor(20);
        EXPECT_EQ(fake->count(QStringLiteral("createPromotion")), 0);
        // A refused form stays open, so it has to be closed by hand and be gone before the next
        // row looks for a dialog of the same name.
        form->reject();
        waitGone("coinPromotionSurface");
    }

    // A reward past the bound says so under its field and is not sent.
    selectTab(2);
    page->findChild<QPushButton *>(QStringLiteral("coinRewardGive"))->click();
    QDialog *sheet = waitSurface("coinRewardSurface");
    ASSERT_TRUE(sheet);
    // The customer id and reason are valid, which leaves the coins as the only possible cause of
    // the refusal.
    sheet->findChild<QLineEdit *>(QStringLiteral("coinRewardCustomer"))->setText(QStringLiteral("65c000000000000000000001"));
    sheet->findChild<QLineEdit *>(QStringLiteral("coinRewardCoins"))->setText(QStringLiteral("999999999"));
    sheet->findChild<QLineEdit *>(QStringLiteral("coinRewardReason"))->setText(QStringLiteral("Loyal"));
    sheet->findChild<QPushButton *>(QStringLiteral("coinRewardSend"))->click();
    EXPECT_EQ(text("coinRewardCoinsError", sheet), t("coin.seller.rewards.coins_too_many"));
    testing::spinFor(20);
    EXPECT_EQ(fake->count(QStringLiteral("awardReward")), 0);
}

TEST_F(SellerCoinPageTest, AnEndBeforeItsStartOrAWordAsLimitIsRefusedBeforeSending)
{
    open(true, QSize(800, 900));
    waitLoaded();
    selectTab(1);
    page->findChild<QPushButton *>(QStringLiteral("coinPromotionNew"))->click();
    QDialog *form = waitSurface("coinPromotionSurface");
    ASSERT_TRUE(form);
    auto *submit = form->findChild<QPushButton *>(QStringLiteral("coinFormSubmit"));
    auto *error = form->findChild<QLabel *>(QStringLiteral("coinFormError"));
    auto *stock = form->findChild<QLineEdit *>(QStringLiteral("coinFormStock"));
    auto *amount = form->findChild<QLineEdit *>(QStringLiteral("coinFormAmount"));
    // Both problems at once, the first one focused.
    stock->setText(QStringLiteral("abc"));
    submit->click();
    EXPECT_EQ(form->findChild<QLabel *>(QStringLiteral("coinFormAmountError"))->text(), t("coin.promotion_form.amount_invalid"));
    EXPECT_EQ(error->text(), t("coin.promotion_form.limit_invalid"));
    // Focus can only be checked where the window is active. On a platform that never activates it
    // no widget has focus, and that is accepted.
    EXPECT_TRUE(amount->hasFocus() || QApplication::focusWidget() == nullptr);
    // Only the amount is corrected, so its message must go while the one about the limit stays.
    amount->setText(QStringLiteral("15"));
    submit->click();
    EXPECT_EQ(error->text(), t("coin.promotion_form.limit_invalid"));
    EXPECT_TRUE(form->findChild<QLabel *>(QStringLiteral("coinFormAmountError"))->text().isEmpty());

    // Taken while the error is showing, so the comparison after it clears proves that the message
    // keeps its space and does not move the button under the pointer.
    const QPoint submitAt = submit->mapTo(form, QPoint());
    stock->setText(QStringLiteral("40"));
    EXPECT_TRUE(error->text().isEmpty()) << "the message goes once the limit is changed";
    EXPECT_EQ(submit->mapTo(form, QPoint()), submitAt) << "the button stays where it was";
    // Picks 20 June as the start and 18 June as the end. Each date is fine alone; only their order
    // is wrong.
    dates->answer = QDate(2026, 6, 20);
    form->findChild<QPushButton *>(QStringLiteral("coinFormStart"))->click();
    dates->answer = QDate(2026, 6, 18);
    form->findChild<QPushButton *>(QStringLiteral("coinFormEnd"))->click();
    submit->click();
    EXPECT_EQ(error->text(), t("coin.promotion_form.dates_invalid"));
    EXPECT_TRUE(form->isVisible());
    testing::spinFor(50);
    EXPECT_EQ(fake->count(QStringLiteral("createPromotion")), 0);

    // Moving the end to 27 June puts it after the start, so the same form can now be sent.
    dates->answer = QDate(2026, 6, 27);
    form->findChild<QPushButton *>(QStringLiteral("coinFormEnd"))->click();
    EXPECT_TRUE(error->text().isEmpty()) << "the message goes once a date is picked again";
    submit->click();
    ASSERT_TRUE(testing::waitUntil([&] { return fake->count(QStringLiteral("createPromotion")) == 1; }));
    // The limit goes out as the number 40, not as quoted text.
    EXPECT_TRUE(fake->calls.filter(QStringLiteral("createPromotion")).value(0).contains(QStringLiteral(R"("stock_limit":40)")));
    waitGone("coinPromotionSurface");
}

TEST_F(SellerCoinPageTest, TheChosenTypeLooksChosenAndTheDateTilesAreQuietAndLegible)
{
    // The console's look: chips and buttons take theirs from the theme's style sheet.
    struct ThemeApplied {
        // These members are initialised before the constructor body applies the theme, so they
        // hold the look from before. The destructor puts it back even when an ASSERT leaves the
        // test early.
        QString sheet = qApp->styleSheet(), style = QApplication::style()->name();
        QPalette palette = QApplication::palette();
        QFont font = QApplication::font();
        ThemeApplied() { AppTheme::apply(*qApp, AppTheme::light()); }
        ~ThemeApplied()
        {
            qApp->setStyleSheet(sheet);
            // The palette and font are restored after the style, because setting a style can
            // change the palette.
            QApplication::setStyle(QStyleFactory::create(style));
            QApplication::setPalette(palette);
            QApplication::setFont(font);
        }
    } theme;
    open(true, QSize(1200, 900));
    waitLoaded();
    selectTab(1);
    page->findChild<QPushButton *>(QStringLiteral("coinPromotionNew"))->click();
    QDialog *form = waitSurface("coinPromotionSurface");
    ASSERT_TRUE(form);
    // Grabs the form anew on each call, so the colour is the one painted now. The sample is taken
    // 6 pixels from the left at half height: inside the border and ahead of the text.
    const auto fill = [form](const char *name) {
        auto *button = form->findChild<QPushButton *>(QLatin1String(name));
        return form->grab().toImage().pixelColor(button->mapTo(form, QPoint(6, button->height() / 2)));
    };
    // The form opens with the fixed price chosen, so these two samples are the chosen and the
    // plain look that the later checks compare with.
    const QColor chosen = fill("coinFormType_fixed_coin_price"), other = fill("coinFormType_bonus_coins");
    EXPECT_NE(chosen, other);
    // The chosen chip is ringed in the primary colour; the others are not.
    const QColor primary = AppTheme::current().scheme().primary;
    // Looks at the first four pixels from the chip's left edge and keeps the smallest colour
    // distance to the primary, so the ring is found even if it is not drawn on the very first
    // pixel.
    const auto ring = [&](const char *name) {
        auto *chip = form->findChild<QPushButton *>(QLatin1String(name));
        const QImage picture = form->grab().toImage();
        // The largest possible distance: 255 in each of the three channels, 765 in total.
        int nearest = 3 * 255;
        for (int x = 0; x < 4; ++x) {
            const QColor edge = picture.pixelColor(chip->mapTo(form, QPoint(x, chip->height() / 2)));
            nearest = std::min(nearest, std::abs(edge.red() - primary.red()) + std::abs(edge.green() - primary.green())
                                            + std::abs(edge.blue() - primary.blue()));
        }
        return nearest;
    };
    // The distance adds up the three channels, so an edge that is 10 off in each scores 30 and
    // counts as ringed.
    EXPECT_LT(ring("coinFormType_fixed_coin_price"), 60);
    EXPECT_GT(ring("coinFormType_bonus_coins"), 60);
    form->findChild<QPushButton *>(QStringLiteral("coinFormType_bonus_coins"))->click();
    EXPECT_EQ(fill("coinFormType_bonus_coins"), chosen) << "the look follows the choice";
    EXPECT_EQ(fill("coinFormType_fixed_coin_price"), other);

    const QColor action = fill("coinFormSubmit");
    for (const char *name : {"coinFormStart", "coinFormEnd"}) {
        auto *tile = form->findChild<QPushButton *>(QLatin1String(name));
        EXPECT_NE(fill(name), action) << name << " is not painted as the main action";
        EXPECT_TRUE(testing::lowContrastTexts(form, tile).isEmpty()) << name;
        // Covers the icon with a little background on each side, starting 8 pixels in from the
        // tile's left edge.
        const QRect icon(tile->mapTo(form, QPoint(8, 0)), QSize(tile->iconSize().width() + 8, tile->height()));
        EXPECT_GE(testing::paintedContrast(form, icon, QString::fromLatin1(name)).ratio, 4.5) << name;
    }
}

// Edits a stored promotion and checks that the body carries the amount under the key of its type,
// along with the flag.
TEST_F(SellerCoinPageTest, TheEditFlowSendsTheAmountUnderItsTypeAndTheFlag)
{
    CoinPromotion bogo = testing::coinPromotion(QStringLiteral("b1"), CoinPromotionType::bogoCoins, QStringLiteral("Pair"),
                                                std::nullopt, std::nullopt, 2);
    bogo.productId = QStringLiteral("p7");
    bogo.startsAt = QDateTime(QDate(2026, 6, 1), QTime(0, 0));
    fake->promotions = {bogo};
    open();
    waitLoaded();
    selectTab(1);
    card(QStringLiteral("b1"))->findChild<QPushButton *>(QStringLiteral("coinPromoEdit"))->click();
    QDialog *form = waitSurface("coinPromotionSurface");
    ASSERT_TRUE(form);
    // The type and product cannot be changed once the promotion exists, so the edit form does not
    // create those controls at all.
    EXPECT_FALSE(form->findChild<QPushButton *>(QStringLiteral("coinFormType_bogo_coins")));
    EXPECT_FALSE(form->findChild<QLineEdit *>(QStringLiteral("coinFormProduct")));
    EXPECT_EQ(form->findChild<QLineEdit *>(QStringLiteral("coinFormAmount"))->text(), QStringLiteral("2"));
    // A stored day before yesterday opens the calendar at its first day and stays as it was.
    form->findChild<QPushButton *>(QStringLiteral("coinFormStart"))->click();
    ASSERT_EQ(dates->opened.size(), 1);
    // The stored start, 1 June, lies before the first selectable day, so the picker is opened at
    // 14 June instead. Opening it does not alter the stored value: the body below still carries 1
    // June.
    EXPECT_EQ(dates->opened[0].initial, QDate(2026, 6, 14));
    form->findChild<QCheckBox *>(QStringLiteral("coinFormActive"))->setChecked(false);
    form->findChild<QPushButton *>(QStringLiteral("coinFormSubmit"))->click();
    ASSERT_TRUE(testing::waitUntil([this] { return fake->count(QStringLiteral("updatePromotion b1")) == 1; }));
    // Neither type nor product is in the body. The amount prefilled as "2" goes out as the number
    // under "bogo_coins", and the cleared checkbox becomes "is_active":false.
    EXPECT_EQ(fake->calls.filter(QStringLiteral("updatePromotion")).value(0),
              QStringLiteral(R"(updatePromotion b1 {"title":{"en":"Pair","km":""},"bogo_coins":2,"starts_at":")")
                  + toApiUtcString(*bogo.startsAt) + QStringLiteral(R"(","is_active":false})"));
}

// Sends two rewards through the same sheet, once with an answer that states the remaining
// allowance and once with an empty one.
TEST_F(SellerCoinPageTest, GivingARewardChecksTheFieldsSendsOnceAndToastsTheAllowance)
{
    fake->rewards = {CoinReward{50, QStringLiteral("Loyal customer"), QDateTime(QDate(2026, 3, 9), QTime(15, 0))},
                     CoinReward{30, QStringLiteral("Review"), std::nullopt}};
    open();
    waitLoaded();
    selectTab(2);
    EXPECT_EQ(text("coinRewardDate"), QStringLiteral("09 Mar 2026"));
    // Two rewards but one date label: the reward without a date gets no label at all.
    EXPECT_EQ(page->findChildren<QWidget *>(QStringLiteral("coinRewardDate")).size(), 1);
    testing::ToastRecorder toasts(page);
    for (const bool withAllowance : {true, false}) {
        // The empty answer has no remaining allowance to report, so the second toast must show "-"
        // where the first shows 4950.
        if (!withAllowance)
            fake->awardAnswer = QJsonObject{};
        page->findChild<QPushButton *>(QStringLiteral("coinRewardGive"))->click();
        QDialog *sheet = waitSurface("coinRewardSurface");
        ASSERT_TRUE(sheet);
        // The sheet stays narrow although the window is 1366 wide.
        EXPECT_LE(sheet->width(), 480);
        auto *customer = sheet->findChild<QLineEdit *>(QStringLiteral("coinRewardCustomer"));
        auto *coins = sheet->findChild<QLineEdit *>(QStringLiteral("coinRewardCoins"));
        auto *reason = sheet->findChild<QLineEdit *>(QStringLiteral("coinRewardReason"));
        auto *send = sheet->findChild<QPushButton *>(QStringLiteral("coinRewardSend"));
        // 23 characters is one short of the 24-character id used below. Together with a fraction
        // of a coin and an empty reason, all three fields are wrong, and one click must report
        // them all.
        customer->setText(QString(23, u'a'));
        coins->setText(QStringLiteral("1.5"));
        send->click();
        EXPECT_EQ(text("coinRewardCustomerError", sheet), t("coin.seller.rewards.customer_id_invalid"));
        EXPECT_EQ(text("coinRewardCoinsError", sheet), t("coin.seller.rewards.coins_invalid"));
        EXPECT_EQ(text("coinRewardReasonError", sheet), t("coin.seller.rewards.reason_required"));
        reason->setText(QStringLiteral("typed"));
        // The first preset is the birthday text, and choosing it replaces what was typed instead
        // of adding to it.
        sheet->findChildren<QPushButton *>(QStringLiteral("coinRewardPreset")).first()->click();
        EXPECT_EQ(reason->text(), t("coin.seller.rewards.preset_birthday"));
        // The spaces around the id must be trimmed, as the recorded call at the end is matched
        // without them.
        customer->setText(QStringLiteral(" 65c000000000000000000001 "));
        coins->setText(QStringLiteral("25"));
        // The second click lands while the sheet is already sending and must not send the reward
        // again.
        send->click();
        send->click();
        // The recorder keeps the toasts of both rounds. The two texts differ in the allowance, so
        // the second wait cannot be met by the first round's toast.
        ASSERT_TRUE(testing::waitUntil([&] {
            return toasts.texts().contains(t("coin.seller.rewards.sent", {{"remaining", withAllowance ? QStringLiteral("4950") : QStringLiteral("-")}}));
        }));
        waitGone("coinRewardSurface");
    }
    // Two rounds with two clicks each give two calls, not four.
    EXPECT_EQ(fake->count(QStringLiteral("awardReward 65c000000000000000000001 25 ") + t("coin.seller.rewards.preset_birthday")), 2);
}

} // namespace
} // namespace zv
