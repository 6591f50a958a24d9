/*
 * Checks how the POS page and its top bar rearrange themselves around a width of 700, and what the
 * page does with a scanned barcode. The layout tests run on the page fixture with scripted product
 * answers, and resize the window and the layout together. The top bar tests need no service: they
 * build the bar with recording actions and a clock they set themselves. Changes of size are waited
 * for, since the new arrangement may arrive through the event loop.
 */
#include "feature/pos/presentation/widgets/pos_layout.h"

#include "core/utils/money.h"
#include "core/utils/store_clock.h"
#include "feature/pos/presentation/pos_page_fixture.h"
#include "feature/pos/presentation/widgets/cart_panel.h"
#include "feature/pos/presentation/widgets/pos_top_bar.h"

#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QToolButton>

namespace zv {
namespace {

using testing::FakeRequest;
using testing::FakeResponse;
using testing::pageOf;
using testing::productJson;
using testing::waitUntil;

// 38 percent of 1000 is 380 and is kept. 800 would give 304 and is raised to 320, while 1200 would
// give 456 and is cut to 420. The badge is empty for 0 and exact up to 99.
TEST(PosLayoutRules, TheCartColumnIs38PercentKeptWithin320And420)
{
    EXPECT_EQ(PosLayout::cartWidthFor(1000), 380);
    EXPECT_EQ(PosLayout::cartWidthFor(800), 320);
    EXPECT_EQ(PosLayout::cartWidthFor(1200), 420);
    EXPECT_EQ(PosLayout::badgeText(0), QString());
    EXPECT_EQ(PosLayout::badgeText(3), QStringLiteral("3"));
    EXPECT_EQ(PosLayout::badgeText(99), QStringLiteral("99"));
    EXPECT_EQ(PosLayout::badgeText(100), QStringLiteral("99+"));
}

// Opens the layout with a recorder in place of the product tap handler, so a test can see which
// products would have been sold.
class PosLayoutTest : public testing::PosPanelFixture {
protected:
    void SetUp() override
    {
        PosPanelFixture::SetUp();
        service.on(QStringLiteral("GET"), QStringLiteral("pos/products"),
                   pageOf({productJson(QStringLiteral("a"), QStringLiteral("Tea"), 1.0, 9)}));
        // Answers any barcode by its last path segment: 0000 is not found, 5555 is found with a
        // stock of 0, and another code such as 1001 gives product "p-1001" with 9 in stock.
        service.onHandler(QStringLiteral("GET"), QStringLiteral("pos/products/barcode/*"), [](const FakeRequest &r) {
            const QString code = r.path.section(u'/', -1);
            if (code == QStringLiteral("0000"))
                return FakeResponse::failure(404, QStringLiteral("Product not found"));
            return FakeResponse::ok(productJson(QStringLiteral("p-") + code, QStringLiteral("Tea"), 1.0,
                                                code == QStringLiteral("5555") ? 0 : 9));
        });
    }

    // The window is the parent and owns the layout, but does not size it. That is why the layout
    // is resized by hand here and after each later change of the window.
    PosLayout *open(int width)
    {
        window->resize(width, 768);
        layout = new PosLayout(scope(), [] {}, [] {}, [this](const PosProductEntity &p) { taps.append(p.id); },
                               window.get(), services());
        layout->resize(window->size());
        window->show();
        return layout;
    }

    // The id doubles as the name, so each id makes a line of its own. The stock of 1000 is well
    // above the quantities used.
    PosProductEntity product(const QString &id)
    {
        PosProductEntity p;
        p.id = id;
        p.name = id;
        p.priceCents = money::centsFromDollars(1.0);
        p.stockQty = 1000;
        return p;
    }

    PosLayout *layout = nullptr;
    QStringList taps;
};

// At 700 the cart column gets its minimum, as 38 percent would be just 266. One pixel less drops
// the columns for tabs, starting on tab 0 with the navigation bar present.
TEST_F(PosLayoutTest, SevenHundredPixelsStandSideBySideAndOneLessMakesTabs)
{
    open(700);
    EXPECT_TRUE(layout->isWide());
    EXPECT_EQ(layout->cartPanel()->width(), 320);
    window->resize(1200, 768);
    layout->resize(window->size());
    ASSERT_TRUE(waitUntil([this] { return layout->cartPanel()->width() == 420; }));
    window->resize(699, 768);
    layout->resize(window->size());
    ASSERT_TRUE(waitUntil([this] { return !layout->isWide(); }));
    EXPECT_EQ(layout->tabIndex(), 0);
    EXPECT_NE(layout->findChild<QWidget *>(QStringLiteral("posMobileNavBar")), nullptr);
}

// The badge counts lines, not units: three products of five each show 3, not 15.
TEST_F(PosLayoutTest, TheCartTabBadgeCountsLinesAndRedrawsOnlyWhenTheirNumberChanges)
{
    open(480);
    auto *badge = layout->findChild<QLabel *>(QStringLiteral("posCartBadge"));
    ASSERT_NE(badge, nullptr);
    EXPECT_FALSE(badge->isVisible());
    for (int i = 0; i < 3; ++i)
        cart->addItem(product(QStringLiteral("p%1").arg(i)), 5);
    EXPECT_EQ(badge->text(), QStringLiteral("3"));
    const int builds = layout->navBarBuilds();
    // p1 is in the cart already, so this raises its quantity and adds no line. The navigation bar
    // must not be rebuilt for it.
    cart->addItem(product(QStringLiteral("p1")), 1);
    EXPECT_EQ(layout->navBarBuilds(), builds);
    // Adds p3 to p99, which brings the cart to 100 lines and the badge past its last exact number.
    for (int i = 3; i < 100; ++i)
        cart->addItem(product(QStringLiteral("p%1").arg(i)), 1);
    EXPECT_EQ(badge->text(), QStringLiteral("99+"));
}

TEST_F(PosLayoutTest, ACameraScanSellsAFoundProductOnTheProductsTabAndToastsTheRest)
{
    open(480);
    std::optional<QString> next;
    // Stands in for the camera by handing over whatever next holds at that moment. It is captured
    // by reference, so assigning next before each scan is enough.
    layout->setScannerLauncher([&next](QWidget *, std::function<void(std::optional<QString>)> done) { done(next); });
    // Starts away from the products tab, so the switch made by a successful scan can be seen.
    layout->setTabIndex(1);

    // A scan that was cancelled delivers no code and must pass without a message.
    next = std::nullopt;
    layout->openMobileScanner();
    testing::spinFor(20);
    EXPECT_TRUE(testing::toastMessageTexts(layout).isEmpty());

    next = QStringLiteral("0000");
    layout->openMobileScanner();
    ASSERT_TRUE(waitUntil([this] {
        return testing::toastMessageTexts(layout).contains(t("pos.barcode.not_found", {{"barcode", QStringLiteral("0000")}}));
    }));
    // The lookup succeeds here, but the product has no stock, so it ends in a message like the
    // unknown code did.
    next = QStringLiteral("5555");
    layout->openMobileScanner();
    ASSERT_TRUE(waitUntil([this] {
        return testing::toastMessageTexts(layout).contains(t("pos.barcode.out_of_stock", {{"stock", QStringLiteral("0")}}));
    }));
    // None of the failed scans may have left the tab that was open.
    EXPECT_EQ(layout->tabIndex(), 1);

    next = QStringLiteral("1001");
    layout->openMobileScanner();
    // The list must hold this one id, which also shows that the earlier scans sold nothing.
    ASSERT_TRUE(waitUntil([this] { return taps == QStringList{QStringLiteral("p-1001")}; }));
    EXPECT_EQ(layout->tabIndex(), 0);
}

class PosTopBarTest : public ::testing::Test {
protected:
    void SetUp() override { Translator::instance().load(); }

    // Returns the window that owns the bar, so the caller has to keep it for as long as bar is
    // used. A second call points bar at the new one.
    std::unique_ptr<QWidget> barIn(int width, std::optional<PosShiftEntity> shift, bool canClose)
    {
        auto window = std::make_unique<QWidget>();
        window->resize(width, 600);
        PosTopBar::Actions actions;
        actions.onReports = [this] { ran.append(QStringLiteral("reports")); };
        actions.onSettings = [this] { ran.append(QStringLiteral("settings")); };
        actions.onCustomerDisplay = [this] { ran.append(QStringLiteral("display")); };
        actions.onExchangeRate = [this] { ran.append(QStringLiteral("rate")); };
        // Left unset otherwise, which is how the bar is told that this user cannot close the
        // shift.
        if (canClose)
            actions.onCloseShift = [this] { ran.append(QStringLiteral("close")); };
        // The clock is a function that reads now at each call, so a test moves time by changing
        // that member.
        bar = new PosTopBar(QStringLiteral("ZV Mart"), shift, QStringLiteral("Sokha Chan"), actions, window.get(),
                            [this] { return now; });
        bar->resize(width, PosTopBar::preferredHeight);
        window->show();
        return window;
    }
    // Gives the object names of the menu's entries in order, or an empty list when the bar has no
    // menu.
    QStringList menuEntries() const
    {
        QStringList out;
        if (auto *menu = bar->findChild<QMenu *>(QStringLiteral("posTopBarMenu")))
            for (QAction *action : menu->actions())
                out.append(action->objectName());
        return out;
    }

    PosTopBar *bar = nullptr;
    // The store's time: the bar shows it whatever zone the machine keeps.
    QDateTime now{QDate(2026, 3, 14), QTime(9, 5, 7), StoreClock::zone()};
    QStringList ran;
};

// At 699 the cashier and date are dropped and four actions go into the menu, while the customer
// display keeps its own button. At 700 the menu is gone.
TEST_F(PosTopBarTest, BelowSevenHundredTheActionsMoveIntoAMenu)
{
    PosShiftEntity open;
    open.id = QStringLiteral("sh1");
    auto narrow = barIn(699, open, true);
    ASSERT_TRUE(waitUntil([this] { return bar->isNarrow(); }));
    EXPECT_EQ(menuEntries(), (QStringList{QStringLiteral("reports"), QStringLiteral("closeShift"),
                                          QStringLiteral("exchangeRate"), QStringLiteral("settings")}));
    EXPECT_EQ(bar->findChild<QWidget *>(QStringLiteral("posCashierPill")), nullptr);
    EXPECT_EQ(bar->findChild<QWidget *>(QStringLiteral("posClockDate")), nullptr);
    EXPECT_NE(bar->findChild<QWidget *>(QStringLiteral("posTopBarCustomerDisplay")), nullptr);
    // Entry 1 is closeShift in the order checked above, so triggering it must run the close action
    // and no other.
    bar->findChild<QMenu *>(QStringLiteral("posTopBarMenu"))->actions().at(1)->trigger();
    EXPECT_EQ(ran, QStringList{QStringLiteral("close")});

    auto wide = barIn(700, open, true);
    ASSERT_TRUE(waitUntil([this] { return !bar->isNarrow(); }));
    EXPECT_NE(bar->findChild<QWidget *>(QStringLiteral("posCashierPill")), nullptr);
    EXPECT_NE(bar->findChild<QWidget *>(QStringLiteral("posTopBarCloseShift")), nullptr);
    EXPECT_TRUE(menuEntries().isEmpty());
}

// The closed state is read from the shiftOpen property and the text of the badge, not from its
// colour. With no shift at all there is no badge.
TEST_F(PosTopBarTest, WithoutACloseActionThereIsNoCloseEntryAndAClosedShiftIsRed)
{
    PosShiftEntity closed;
    closed.status = PosShiftStatus::closed;
    auto wide = barIn(1000, closed, false);
    EXPECT_EQ(bar->findChild<QWidget *>(QStringLiteral("posTopBarCloseShift")), nullptr);
    auto *badge = bar->findChild<QLabel *>(QStringLiteral("posShiftBadge"));
    ASSERT_NE(badge, nullptr);
    EXPECT_FALSE(badge->property("shiftOpen").toBool());
    EXPECT_TRUE(badge->text().contains(t("pos.top_bar.shift_closed")));

    auto narrow = barIn(600, std::nullopt, false);
    ASSERT_TRUE(waitUntil([this] { return bar->isNarrow(); }));
    EXPECT_FALSE(menuEntries().contains(QStringLiteral("closeShift")));
    EXPECT_EQ(bar->findChild<QWidget *>(QStringLiteral("posShiftBadge")), nullptr);
}

TEST_F(PosTopBarTest, TheClockFollowsEachTickInCldrFormats)
{
    auto wide = barIn(1000, std::nullopt, false);
    EXPECT_EQ(bar->timeText(), QStringLiteral("09:05:07"));
    EXPECT_EQ(bar->dateText(), QStringLiteral("Sat, Mar 14, 2026"));
    // Moving the clock alone changes nothing on the bar; tick() is what reads it and updates the
    // label.
    now = now.addSecs(1);
    bar->tick();
    EXPECT_EQ(bar->findChild<QLabel *>(QStringLiteral("posClockTime"))->text(), QStringLiteral("09:05:08"));
    EXPECT_FALSE(PosTopBar::formatSkeleton(now, QStringLiteral("yMMMEd"), QStringLiteral("km")).isEmpty());
}

// The bundled languages read as the CLDR pattern generator writes them (its own digits and
// separators); other languages still go through the generator.
TEST_F(PosTopBarTest, TheClockReadsInEachBundledLanguageAsTheCldrGeneratorWritesIt)
{
    const QDateTime when(QDate(2026, 12, 16), QTime(13, 7, 5), StoreClock::zone());
    struct Case {
        const char *locale, *time, *date;
    };
    // Arabic differs in more than its words: it has its own digits and its own comma, so a date
    // put together from plain numbers would not match.
    for (const Case &c : {Case{"en", "13:07:05", "Wed, Dec 16, 2026"},
                          Case{"km", "13:07:05", "\u1796\u17BB\u1792 16 \u1792\u17D2\u1793\u17BC 2026"},
                          Case{"ar", "\u0661\u0663:\u0660\u0667:\u0660\u0665",
                               "\u0627\u0644\u0623\u0631\u0628\u0639\u0627\u0621\u060C \u0661\u0666 "
                               "\u062F\u064A\u0633\u0645\u0628\u0631 \u0662\u0660\u0662\u0666"}}) {
        // Adds the locale to any failure message, as the loop would otherwise not say which
        // language went wrong.
        SCOPED_TRACE(c.locale);
        const QString locale = QString::fromLatin1(c.locale);
        EXPECT_EQ(PosTopBar::formatSkeleton(when, QStringLiteral("Hms"), locale), QString::fromUtf8(c.time));
        EXPECT_EQ(PosTopBar::formatSkeleton(when, QStringLiteral("yMMMEd"), locale), QString::fromUtf8(c.date));
    }
    // French is not among the cases above and stands for the other languages. Its day comes before
    // the month, with both names abbreviated.
    EXPECT_EQ(PosTopBar::formatSkeleton(when, QStringLiteral("yMMMEd"), QStringLiteral("fr")),
              QStringLiteral("mer. 16 d\u00E9c. 2026"));
}

} // namespace
} // namespace zv
