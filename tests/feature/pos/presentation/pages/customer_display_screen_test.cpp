/*
 * Checks the customer-facing display: which views it shows, how they enter and fade, how amounts
 * are written, and how little is repainted at rest. A test changes the shared controller, and the
 * screen made on it follows; some views are also built alone and fed directly. Time moves by hand
 * on two paths: `animations` runs the entries and fades, while `advanceLoops` steps the endless
 * pulses and waves. Views being replaced go through deferred deletion, so a test must deliver
 * those events before it counts the widgets that remain.
 */
#include "feature/pos/presentation/pages/customer_display_screen.h"

#include "core/services/translator.h"
#include "core/utils/money.h"
#include "core/window/window_occlusion.h"
#include "feature/pos/data/services/customer_display_controller_impl.h"
#include "feature/pos/data/services/customer_display_fakes.h"
#include "feature/pos/presentation/cubit/cart_state.h"
#include "feature/pos/presentation/widgets/customer_display_format.h"
#include "feature/pos/presentation/widgets/customer_display_views.h"
#include "shared/widgets/barcode_decoder.h"
#include "support/animation_clock.h"
#include "support/screenshot.h"
#include "support/wait.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

namespace zv {
namespace {

using Status = CustomerDisplayPaymentStatus;

// The same text goes into the payment and is expected back from the decoder, character for
// character.
const QString kKhqr = QStringLiteral(
    "00020101021229180014sokha@bank0115301Market Stall5204599953031165802KH5913ZV Market6010PHNOM PENH"
    "99170013178000000000063043C2A");

// Builds a cart line as the cart would hold it, with its total worked out. Quantity, price and
// discount must be set before `grossCents` is called, since it reads them from the line. Two at
// 1.50 without discount give 300 cents.
PosCartItemEntity customerDisplayScreenLine(const QString &name, qint64 qty, double price, double discountPct = 0)
{
    PosCartItemEntity l;
    l.name = name;
    l.qty = qty;
    l.unitPriceCents = money::centsFromDollars(price);
    l.discountPct = discountPct;
    l.lineTotalCents = l.grossCents() - money::percentOf(l.grossCents(), discountPct);
    return l;
}

// Adds up the line totals in cents. Subtotal and total come out equal, as no discount or tax is
// put on the cart as a whole.
CartState customerDisplayScreenCartOf(QList<PosCartItemEntity> lines)
{
    CartState cart;
    cart.items = std::move(lines);
    for (const auto &l : cart.items) {
        cart.subtotalCents += l.lineTotalCents;
        cart.totalCents += l.lineTotalCents;
    }
    return cart;
}

// A cart with varied content: Khmer and Latin names, a discounted line, a variant and a named
// customer. It is used where the layout matters more than the exact sums.
CartState demoCart()
{
    CartState cart = customerDisplayScreenCartOf({customerDisplayScreenLine(QStringLiteral("កាហ្វេទឹកកក Iced Coffee"), 2, 1.5),
                             customerDisplayScreenLine(QStringLiteral("នំបុ័ង Num Pang"), 1, 2.25, 10), customerDisplayScreenLine(QStringLiteral("Jasmine Tea"), 3, 1.0)});
    cart.items[0].variantName = QStringLiteral("Large");
    cart.customer = PosCustomerEntity{QStringLiteral("c1"), QStringLiteral("សុខា Sokha"), {}, {}, {}, 120, 1.2};
    return cart;
}

// A KHQR payment waiting to be paid. The code and its `md5` are the same at each call, so two of
// these differ in their amount alone.
CustomerDisplayPaymentData khqrPayment(double amount = 6.53)
{
    CustomerDisplayPaymentData p;
    p.qrString = kKhqr;
    p.md5 = QStringLiteral("md5-1");
    p.amount = amount;
    p.currency = QStringLiteral("USD");
    p.status = Status::showingQr;
    return p;
}

// Holds the controller that the test and the screen share. A screen may be made before or after
// the controller is changed; it has to show the current state either way.
class CustomerDisplayScreenTest : public ::testing::Test {
protected:
    // The translations must be loaded before a view asks for its texts.
    void SetUp() override { Translator::instance().load(); }

    // Declared first, so it is in place before the other members are made and outlives them.
    testing::ManualAnimationClock animations;
    // The paid overlay clears itself after a while: only when the test says that while has passed.
    std::shared_ptr<testing::SteppedDisplayClock> displayClock = std::make_shared<testing::SteppedDisplayClock>();
    std::shared_ptr<CustomerDisplayControllerImpl> model =
        std::make_shared<CustomerDisplayControllerImpl>(nullptr, displayClock);

    std::unique_ptr<CustomerDisplayScreen> makeScreen(QSize size = {1366, 768})
    {
        auto screen = std::make_unique<CustomerDisplayScreen>(model);
        screen->resize(size);
        screen->show();
        return screen;
    }
    // Runs the animations forward, then deletes the views that have finished fading. Those
    // deletions are posted events, so without the second step `findChild` would still find the old
    // views. The default is longer than the entries tested below, the last of which end by 1024
    // ms.
    void settle(int ms = 1200) { animations.advanceBy(ms); QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    // Brings the controller to a payment state from scratch. Paid is reached through a shown code,
    // the way a real payment gets there, and an empty `status` means no payment.
    void showPayment(std::optional<Status> status)
    {
        model->clearPayment();
        if (!status)
            return;
        if (*status == Status::showingCash) {
            model->showCashPayment(12.5, 20.0);
        } else {
            model->showQrPayment(khqrPayment());
            if (*status == Status::paid)
                model->markPaymentSuccess();
        }
    }
};

TEST_F(CustomerDisplayScreenTest, TheCartAndThePaymentPickTheViews)
{
    struct Case {
        bool lines;
        std::optional<Status> status;
        const char *main, *left, *overlay;
    };
    // With no lines the idle view fills the screen and a cash payment shows nothing, as the cash
    // panel lives in the left pane beside the cart. A code or a paid notice covers the screen with
    // or without lines.
    const Case cases[] = {
        {false, std::nullopt, "idle", "", "no-overlay"},     {false, Status::showingQr, "idle", "", "showingQr"},
        {false, Status::showingCash, "idle", "", "no-overlay"}, {false, Status::paid, "idle", "", "paid"},
        {true, std::nullopt, "panes", "idle", "no-overlay"}, {true, Status::showingQr, "panes", "idle", "showingQr"},
        {true, Status::showingCash, "panes", "cash-inline", "no-overlay"}, {true, Status::paid, "panes", "idle", "paid"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.main << " " << c.left << " " << c.overlay);
        // The controller is shared by all the cases, so the last one's cart must be cleared away.
        model->clear();
        if (c.lines)
            model->updateFromCart(demoCart());
        showPayment(c.status);
        auto screen = makeScreen();
        settle(400);
        EXPECT_EQ(screen->mainIdentity(), QLatin1String(c.main));
        EXPECT_EQ(screen->leftIdentity(), QLatin1String(c.left));
        EXPECT_EQ(screen->overlayIdentity(), QLatin1String(c.overlay));
        // The identities are just names; these checks make sure that the widgets they stand for
        // are really there, and that no others are.
        EXPECT_EQ(screen->findChild<CustomerDisplayCartView *>() != nullptr, c.lines);
        EXPECT_EQ(screen->findChild<CustomerDisplayCashPanel *>() != nullptr, QLatin1String(c.left) == u"cash-inline");
        EXPECT_EQ(screen->findChild<CustomerDisplayPaymentOverlay *>() != nullptr, QLatin1String(c.overlay) != u"no-overlay");
    }
}

TEST_F(CustomerDisplayScreenTest, TheFirstLineCrossFadesToThePanesAndACashChangeSwapsTheLeftPaneAtOnce)
{
    auto screen = makeScreen();
    settle();
    // The first line replaces the full-screen idle view by panes that hold an idle view of their
    // own, so for a while there are two.
    model->updateFromCart(customerDisplayScreenCartOf({customerDisplayScreenLine(QStringLiteral("Tea"), 1, 1)}));
    EXPECT_EQ(screen->findChildren<CustomerDisplayIdleView *>().size(), 2) << "the outgoing idle view fades out";
    // 20 ms past the fade the old view has been deleted, yet the new one is still in the middle of
    // its entry.
    settle(CustomerDisplayScreen::kMainFadeMs + 20);
    EXPECT_EQ(screen->findChildren<CustomerDisplayIdleView *>().size(), 1);
    auto *leftIdle = screen->findChild<CustomerDisplayIdleView *>();
    EXPECT_LT(leftIdle->text1Enter(), 1.0) << "the new idle view plays its entry";

    // The clock is not advanced here: the left pane has to change without a fade, and just the
    // deferred deletion is delivered.
    model->showCashPayment(12.5, std::nullopt);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(screen->leftIdentity(), QStringLiteral("cash-inline"));
    EXPECT_EQ(screen->findChildren<CustomerDisplayIdleView *>().size(), 0);
    model->clearPayment();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(screen->leftIdentity(), QStringLiteral("idle"));
    // Zero entry shows that this is a newly made view starting over, not the earlier one brought
    // back.
    EXPECT_NEAR(screen->findChild<CustomerDisplayIdleView *>()->iconEnter(), 0.0, 1e-9);
}

TEST_F(CustomerDisplayScreenTest, ANewQrInPlaceKeepsTheOverlayAndPaidFadesIntoTheSuccessView)
{
    model->updateFromCart(demoCart());
    model->showQrPayment(khqrPayment());
    auto screen = makeScreen();
    settle();
    auto *overlay = screen->findChild<CustomerDisplayPaymentOverlay *>();
    ASSERT_NE(overlay, nullptr);
    // The same widget must take the new amount. A second overlay would fade the code out and in
    // while a customer may be scanning it.
    model->showQrPayment(khqrPayment(9.0));
    EXPECT_EQ(screen->findChild<CustomerDisplayPaymentOverlay *>(), overlay);
    EXPECT_DOUBLE_EQ(overlay->payment().amount, 9.0);
    // A change of status does make a new overlay, so the waiting card and the success card exist
    // side by side during the fade.
    model->markPaymentSuccess();
    EXPECT_EQ(screen->findChildren<CustomerDisplayPaymentOverlay *>().size(), 2);
    settle(CustomerDisplayScreen::kOverlayFadeMs + 20);
    const auto overlays = screen->findChildren<CustomerDisplayPaymentOverlay *>();
    ASSERT_EQ(overlays.size(), 1);
    EXPECT_EQ(overlays[0]->payment().status, Status::paid);
}

// In Arabic every amount of the display is one left-to-right run, its sign and currency where
// they are written ("-$3.00", never "$3.00-" or "3.00 USD" turned round).
TEST(CustomerDisplayFormats, ArabicKeepsEachAmountALeftToRightRun)
{
    CurrencySettingsEntity settings;
    settings.usdToKhrRate = 4100;
    settings.khrRoundingStep = 100;
    CustomerDisplayPaymentData usd;
    usd.currency = QStringLiteral("USD");
    usd.amount = 12.5;
    // The first mark, U+200F, makes the text as a whole right-to-left. The U+200E on either side
    // ties the sign, the symbol and the currency code to the digits, so none of them moves to the
    // other end.
    const auto run = [](const QString &text) -> QString {
        return QString(QChar(0x200F)) + QChar(0x200E) + text + QChar(0x200E);
    };
    for (const char *language : {"en", "km", "ar"}) {
        Translator::instance().setLanguage(QString::fromLatin1(language));
        const bool rtl = QByteArray(language) == "ar";
        const auto shown = [&](const QString &text) -> QString { return rtl ? run(text) : text; };
        // The argument's type decides the unit: `money::Cents(-300)` is minus three dollars, while
        // the plain number below is already in dollars.
        EXPECT_EQ(customerDisplayDollars(money::Cents(-300)), shown(QStringLiteral("-$3.00"))) << language;
        EXPECT_EQ(customerDisplayDollars(1234.5), shown(QStringLiteral("$1,234.50"))) << language;
        EXPECT_EQ(customerDisplayAmountLine(usd), shown(QStringLiteral("12.50 USD"))) << language;
        EXPECT_EQ(customerDisplayCurrencyAmount(QStringLiteral("KHR"), 15800), shown(QStringLiteral("KHR 15800.00"))) << language;
        // 12.5 × 4100 is 51,250, which rounds to 51,300 at a step of 100.
        EXPECT_EQ(customerDisplayRiel(settings, 12.5), shown(QStringLiteral("\u17DB51,300"))) << language;
    }
    // The translator is shared by the whole test program, so English is put back for the tests
    // that follow.
    Translator::instance().setLanguage(QStringLiteral("en"));
}

TEST(CustomerDisplayFormats, AmountsAreWrittenAsTheCustomerReadsThem)
{
    CurrencySettingsEntity settings;
    settings.usdToKhrRate = 4100;
    settings.khrRoundingStep = 100;
    EXPECT_EQ(customerDisplayRiel(settings, 12.5), QStringLiteral("៛51,300"));
    // Dollars and their whole cents show the same riel, rounded once (4,052.565 is 4,053).
    settings.usdToKhrRate = 4093.5;
    // A step of 0 turns off rounding to a step; the amount is still rounded to whole riel.
    settings.khrRoundingStep = 0;
    EXPECT_EQ(customerDisplayRiel(settings, 0.99), QStringLiteral("៛4,053"));
    EXPECT_EQ(customerDisplayRiel(settings, money::Cents(99)), QStringLiteral("៛4,053"));
    EXPECT_EQ(customerDisplayDollars(1234.5), QStringLiteral("$1,234.50"));
    struct Case {
        const char *currency;
        double amount;
        const char *line;
    };
    // Riel is recognised in either case and with spaces around it, and is written with its sign
    // first and no decimals: 15785.6 becomes 15786. Dollars put the code after the amount, other
    // currencies before it. An empty code leaves just the space that would follow it.
    for (const Case &c : {Case{"KHR", 15800, "៛ 15800"}, Case{" khr ", 15800, "៛ 15800"}, Case{"KHR", 15785.6, "៛ 15786"},
                          Case{"usd", 12.5, "12.50 USD"}, Case{"THB", 3, "THB 3.00"}, Case{"", 3, " 3.00"}}) {
        CustomerDisplayPaymentData p;
        p.currency = QString::fromUtf8(c.currency);
        p.amount = c.amount;
        EXPECT_EQ(customerDisplayAmountLine(p), QString::fromUtf8(c.line)) << c.currency;
    }
    // Unlike the amount line above, this form keeps the code and two decimals for riel too.
    EXPECT_EQ(customerDisplayCurrencyAmount(QStringLiteral("KHR"), 15800), QStringLiteral("KHR 15800.00"));
    // The side follows the room it is given but stays within limits: 400 gives 300, and 200 gives
    // 220, which is more than the room itself.
    EXPECT_EQ(customerDisplayQrSide(400), 300);
    EXPECT_EQ(customerDisplayQrSide(300), 272);
    EXPECT_EQ(customerDisplayQrSide(200), 220);
    EXPECT_EQ(customerDisplayPlural(1), QString());
    EXPECT_EQ(customerDisplayPlural(2), QStringLiteral("s"));

    // Riel figures need a usable rate.
    settings.usdToKhrRate = 0;
    EXPECT_FALSE(customerDisplayShowsRiel(settings));
    // NaN compares false with everything, so a plain "not above zero" check written the wrong way
    // round would let it through.
    settings.usdToKhrRate = std::nan("");
    EXPECT_FALSE(customerDisplayShowsRiel(settings));
}

TEST(CustomerDisplayFormats, TheDotsWaveAPhaseApart)
{
    for (qreal v : {0.0, 0.3, 0.81}) {
        for (int i = 0; i < 3; ++i) {
            // Each dot runs 0.22 of a cycle ahead of the one before and wraps at 1. For v = 0.81
            // and the third dot, 0.81 + 0.44 = 1.25 wraps to 0.25, where sin(π/4) ≈ 0.707 gives an
            // opacity of about 0.77 and a scale of about 0.91.
            const qreal t = std::fmod(v + 0.22 * i, 1.0);
            const WavingDot dot = customerDisplayWavingDot(v, i);
            EXPECT_NEAR(dot.opacity, 0.2 + 0.8 * std::sin(M_PI * t), 1e-9);
            EXPECT_NEAR(dot.scale, 0.7 + 0.3 * std::sin(M_PI * t), 1e-9);
        }
    }
    // At the start of a cycle the sine is 0, so the dot is at its faintest and smallest, but never
    // gone.
    EXPECT_NEAR(customerDisplayWavingDot(0, 0).opacity, 0.2, 1e-9);
    EXPECT_NEAR(customerDisplayWavingDot(0, 0).scale, 0.7, 1e-9);
}

TEST_F(CustomerDisplayScreenTest, TheCartViewShowsTotalsBadgeAndRielOnlyWhenRielIsOn)
{
    model->updateFromCart(customerDisplayScreenCartOf({customerDisplayScreenLine(QStringLiteral("Tea"), 5, 2.5)}));
    auto screen = makeScreen();
    settle();
    auto *cart = screen->findChild<CustomerDisplayCartView *>();
    ASSERT_NE(cart, nullptr);
    EXPECT_EQ(cart->dollarTotalText(), QStringLiteral("$12.50"));
    EXPECT_EQ(cart->rielTotalText(), QStringLiteral("៛51,300"));
    // The badge counts lines, not pieces: five teas on one line are one item.
    EXPECT_EQ(cart->badgeText(), t("pos.customer_display.item_count", {{"count", 1}, {"plural", QString()}}));
    model->updateFromCart(customerDisplayScreenCartOf({customerDisplayScreenLine(QStringLiteral("Tea"), 5, 2.5), customerDisplayScreenLine(QStringLiteral("Bun"), 1, 1)}));
    EXPECT_EQ(cart->badgeText(), t("pos.customer_display.item_count", {{"count", 2}, {"plural", QStringLiteral("s")}}));
    CurrencySettingsEntity off;
    off.khrEnabled = false;
    model->updateCurrencySettings(off);
    // The same cart view has to drop the riel total in place when the settings change.
    EXPECT_TRUE(cart->rielTotalText().isEmpty());
}

TEST_F(CustomerDisplayScreenTest, NewLineViewsEnterFiftyMsApart)
{
    model->updateFromCart(customerDisplayScreenCartOf({customerDisplayScreenLine(QStringLiteral("A"), 1, 1), customerDisplayScreenLine(QStringLiteral("B"), 1, 1), customerDisplayScreenLine(QStringLiteral("C"), 1, 1)}));
    auto screen = makeScreen();
    auto *rows = screen->findChild<CustomerDisplayCartRows *>();
    ASSERT_NE(rows, nullptr);
    // At 96 ms the first row is under way, while the third has 4 ms left to wait.
    animations.advanceBy(96);
    EXPECT_GT(*rows->entryProgress(0), 0.0);
    EXPECT_EQ(*rows->entryProgress(2), 0.0) << "the third row waits 100 ms";
    // 496 ms in all, by which time the third row too has finished.
    animations.advanceBy(400);
    for (int i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(*rows->entryProgress(i), 1.0);
    // A line changed in place keeps its view.
    model->updateFromCart(customerDisplayScreenCartOf({customerDisplayScreenLine(QStringLiteral("A"), 4, 1), customerDisplayScreenLine(QStringLiteral("B"), 1, 1), customerDisplayScreenLine(QStringLiteral("C"), 1, 1)}));
    // The clock has not moved since the change, so a row built anew would stand at 0 here.
    EXPECT_DOUBLE_EQ(*rows->entryProgress(0), 1.0);
}

TEST_F(CustomerDisplayScreenTest, TheDrawnQrDecodesToTheQrText)
{
    model->showQrPayment(khqrPayment());
    auto screen = makeScreen();
    // The card scales and fades in, so the code is read once it stands still at full size.
    settle();
    auto *overlay = screen->findChild<CustomerDisplayPaymentOverlay *>();
    ASSERT_NE(overlay, nullptr);
    const QImage shot = overlay->grab().toImage();
    const QRect qr = overlay->qrRect();
    // The 48 px are the card's inner margins, 24 on each side.
    EXPECT_EQ(qr.width(), customerDisplayQrSide(overlay->cardRect().width() - 48));
    // The crop takes 12 px more on each side, as a QR reader needs a quiet border around the code.
    const BarcodeDetection found = BarcodeDecoder::decode(shot.copy(qr.adjusted(-12, -12, 12, 12)));
    ASSERT_FALSE(found.isEmpty());
    EXPECT_EQ(found.first(), kKhqr);

    // Text too long for any QR version leaves the square blank.
    const QImage blank = customerDisplayQrImage(QString(8000, u'9') + QStringLiteral("x"), 300);
    EXPECT_EQ(blank.pixelColor(150, 150), QColor(Qt::white));
}

TEST_F(CustomerDisplayScreenTest, TheChangeBoxPopsOnlyWhenTheChangeFirstRisesAboveZero)
{
    CurrencySettingsEntity settings;
    CustomerDisplayPaymentData cash;
    cash.amount = 12.5;
    cash.status = Status::showingCash;
    // 5.00 given against 12.50 due leaves no change, so the box starts at scale 0.
    cash.cashGiven = 5.0;
    CustomerDisplayCashView view(cash, settings);
    EXPECT_NEAR(view.changeScale(), 0.0, 1e-9);
    cash.cashGiven = 20.0;
    view.setPayment(cash, settings);
    // A frame past the middle of the pop; with 20.00 given the change is 7.50.
    animations.advanceBy(CustomerDisplayCashView::kChangePopMs / 2 + 16);
    EXPECT_GT(view.changeScale(), 0.5);
    animations.advanceBy(CustomerDisplayCashView::kChangePopMs);
    EXPECT_NEAR(view.changeScale(), 1.0, 1e-9);
    cash.cashGiven = 25.0; // a rise above 0 is no pop
    view.setPayment(cash, settings);
    animations.advanceBy(16);
    EXPECT_NEAR(view.changeScale(), 1.0, 1e-9);
    cash.cashGiven = 10.0; // change back to 0: the box stays at full size
    view.setPayment(cash, settings);
    animations.advanceBy(16);
    EXPECT_NEAR(view.changeScale(), 1.0, 1e-9);
    cash.cashGiven = 30.0; // from 0 to above 0 again: it pops again
    view.setPayment(cash, settings);
    animations.advanceBy(16);
    // One frame into the new pop the box must be clearly below full size, which shows that it
    // started again.
    EXPECT_LT(view.changeScale(), 0.9);

    // A view built when there is already change to give shows the box at full size at once, as
    // there was no rise to mark.
    CustomerDisplayCashView already(cash, settings);
    EXPECT_NEAR(already.changeScale(), 1.0, 1e-9);
}

TEST_F(CustomerDisplayScreenTest, TheOverlayAndSuccessEntriesFollowTheirClocks)
{
    CustomerDisplayPaymentData paid = khqrPayment();
    paid.status = Status::paid;
    CustomerDisplayPaymentOverlay overlay(paid);
    overlay.resize(1366, 768);
    // Starts the animations at time zero without moving them, so the first values can be read.
    animations.advanceBy(0);
    EXPECT_NEAR(overlay.backdropOpacity(), 0.0, 1e-9);
    EXPECT_NEAR(overlay.cardScale(), 0.88, 1e-9);
    // Probes sit a frame past each mark, as an animation's first frame may start its run.
    animations.advanceBy(64); // past 10 %: the card has begun
    EXPECT_GT(overlay.cardOpacity(), 0.0);
    EXPECT_LT(overlay.backdropOpacity(), 0.78);
    // The steps add up to 64, 226, 466 and 770 ms, each shortly past the mark it tests. At 226 ms
    // the text block still waits, as 45 % of 750 ms is about 338 ms.
    animations.advanceBy(162); // past half the entry: the backdrop is in
    EXPECT_NEAR(overlay.backdropOpacity(), 0.78, 1e-9);
    EXPECT_LT(overlay.successBlockEnter(), 1e-9) << "the text block waits for 45 % of 750 ms";
    animations.advanceBy(240); // past 420 and 450 ms
    EXPECT_NEAR(overlay.cardOpacity(), 1.0, 1e-9);
    EXPECT_NEAR(overlay.cardScale(), 1.0, 1e-9);
    EXPECT_NEAR(overlay.checkScale(), 1.0, 1e-9) << "the check has bounced in during the first 450 ms";
    animations.advanceBy(304); // past 750 ms
    EXPECT_NEAR(overlay.successBlockEnter(), 1.0, 1e-9);
}

TEST_F(CustomerDisplayScreenTest, TheIdleEntryBringsInIconTitleSubtitleAndDotsInTurn)
{
    CustomerDisplayIdleView idle;
    animations.advanceBy(0);
    struct Probe {
        int atMs;
        bool icon, title, subtitle, dots; // begun
    };
    int now = 0;
    // The times come in pairs around the start of each part: the title begins between 288 and 320
    // ms, the subtitle between 496 and 528, the dots between 688 and 720.
    for (const Probe &p : {Probe{288, true, false, false, false}, Probe{320, true, true, false, false},
                           Probe{496, true, true, false, false}, Probe{528, true, true, true, false},
                           Probe{688, true, true, true, false}, Probe{720, true, true, true, true}}) {
        // The probes hold times since the start, but the clock moves by differences.
        animations.advanceBy(p.atMs - now);
        now = p.atMs;
        SCOPED_TRACE(p.atMs);
        EXPECT_EQ(idle.iconEnter() > 0, p.icon);
        EXPECT_EQ(idle.text1Enter() > 0, p.title);
        EXPECT_EQ(idle.text2Enter() > 0, p.subtitle);
        EXPECT_EQ(idle.dotsEnter() > 0, p.dots);
    }
    animations.advanceBy(576 - now);
    EXPECT_NEAR(idle.iconEnter(), 1.0, 1e-9) << "the icon is in within 550 ms";
    animations.advanceBy(1024 - 576);
    EXPECT_NEAR(idle.text1Enter(), 1.0, 1e-9);
    EXPECT_NEAR(idle.text2Enter(), 1.0, 1e-9);
    EXPECT_NEAR(idle.dotsEnter(), 1.0, 1e-9);
    EXPECT_GE(idle.pulseScale(), 0.94);
    EXPECT_LE(idle.pulseScale(), 1.06);
}

// The welcome loops' own frames, `ms` of them, each painted before the next.
void customerDisplayLoopFrames(CustomerDisplayIdleView &idle, int ms)
{
    for (int done = 0; done < ms; done += CustomerDisplayIdleView::kLoopFrameMs) {
        idle.advanceLoops(CustomerDisplayIdleView::kLoopFrameMs);
        QCoreApplication::processEvents();
    }
}

// The rectangles of a `QRegion` do not overlap, so their areas add up to the exact number of
// pixels.
qint64 customerDisplayRegionArea(const QRegion &region)
{
    qint64 area = 0;
    for (const QRect &r : region)
        area += qint64(r.width()) * r.height();
    return area;
}

TEST_F(CustomerDisplayScreenTest, TheWelcomeViewDrawsItsStillLayerOnceAndThenRepaintsOnlyWhatMoves)
{
    CustomerDisplayIdleView idle;
    idle.resize(1024, 600);
    idle.show();
    animations.advanceBy(1200); // past the entry
    customerDisplayLoopFrames(idle, 2400); // a whole pulse and more of every loop
    EXPECT_EQ(idle.stillLayerPaints(), 1) << "background, title and subtitle are drawn once, then copied";
    const qint64 frame = customerDisplayRegionArea(idle.lastPaintRegion());
    EXPECT_GT(frame, 0) << "the loops still move";
    // The limit is a fifth of the view, 122,880 of its 614,400 pixels.
    EXPECT_LT(frame, qint64(1024) * 600 / 5) << "a frame repaints the icon, the dots and the blobs that moved, not the view";

    idle.resize(800, 480);
    customerDisplayLoopFrames(idle, 66);
    EXPECT_EQ(idle.stillLayerPaints(), 2) << "a new size draws the still layer again";
    // Ten times as many frames at the same size must not draw the layer again.
    customerDisplayLoopFrames(idle, 660);
    EXPECT_EQ(idle.stillLayerPaints(), 2);
}

TEST_F(CustomerDisplayScreenTest, ALanguageSwitchRedrawsTheWholeWelcomeViewInTheNewLanguage)
{
    CustomerDisplayIdleView idle;
    idle.resize(1024, 600);
    idle.show();
    animations.advanceBy(1200);
    customerDisplayLoopFrames(idle, 300);
    ASSERT_EQ(idle.stillLayerPaints(), 1);

    Translator::instance().setLanguage(QStringLiteral("km"));
    // The event is sent to the view by hand; it is what tells the view that its stored layer is
    // out of date.
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(&idle, &change);
    QCoreApplication::processEvents();
    // English comes back after the Khmer frame has been painted and before the checks, so a failed
    // check cannot leave the language changed.
    Translator::instance().setLanguage(QStringLiteral("en"));
    EXPECT_EQ(idle.stillLayerPaints(), 2) << "the title and subtitle are drawn again in Khmer";
    EXPECT_EQ(idle.lastPaintRegion(), QRegion(idle.rect())) << "not only where the loops moved";
}

TEST_F(CustomerDisplayScreenTest, TheWelcomeLoopsRestWhileTheWindowIsHiddenOrCoveredAndGoOnWhenSeen)
{
    auto screen = makeScreen({1024, 600});
    settle();
    auto *idle = screen->findChild<CustomerDisplayIdleView *>();
    ASSERT_NE(idle, nullptr);
    EXPECT_TRUE(idle->looping());

    struct Case {
        const char *what;
        std::function<void()> away, back;
    };
    // The native window exists once the screen has been shown, and covering is reported for that
    // window.
    QWindow *handle = screen->windowHandle();
    ASSERT_NE(handle, nullptr);
    const Case cases[] = {
        {"hidden", [&] { screen->hide(); }, [&] { screen->show(); }},
        {"covered", [&] { WindowOcclusion::instance().setCovered(handle, true); },
         [&] { WindowOcclusion::instance().setCovered(handle, false); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.away();
        // One frame for the change to reach the loops before they are checked.
        animations.advanceBy(16);
        EXPECT_FALSE(idle->looping());
        const qreal dots = idle->dotsValue();
        const qreal drift = idle->floatY();
        // The loops are stepped on purpose: while they rest, even their own frames must not move
        // them, so the values can be compared exactly.
        customerDisplayLoopFrames(*idle, 700);
        EXPECT_EQ(idle->dotsValue(), dots) << "the dots stand still";
        EXPECT_EQ(idle->floatY(), drift) << "the blobs stand still";

        c.back();
        animations.advanceBy(16);
        EXPECT_TRUE(idle->looping());
        customerDisplayLoopFrames(*idle, 300);
        EXPECT_NE(idle->dotsValue(), dots) << "the dots wave on from where they stopped";
    }
}

TEST_F(CustomerDisplayScreenTest, TheLoopsUnderAPaymentCardRestOnceItHasComeInAndGoOnWhenItLeaves)
{
    model->updateFromCart(demoCart());
    auto screen = makeScreen({1024, 600});
    settle();
    // The search is limited to the panes, so the view found is the one beside the cart, which the
    // payment card will cover.
    auto *panes = screen->findChild<QWidget *>(QStringLiteral("customerDisplayPanes"));
    ASSERT_NE(panes, nullptr);
    auto *idle = panes->findChild<CustomerDisplayIdleView *>();
    ASSERT_NE(idle, nullptr);
    EXPECT_TRUE(idle->looping()) << "beside the cart";

    model->showQrPayment(khqrPayment());
    // The loops rest when the card is fully in, so its entry has to run out first.
    settle();
    EXPECT_FALSE(idle->looping()) << "under the KHQR card";
    const qreal dots = idle->dotsValue();
    customerDisplayLoopFrames(*idle, 700);
    EXPECT_EQ(idle->dotsValue(), dots);

    model->clearPayment();
    settle();
    // Loops also rest in a hidden view, so visibility is settled before the loops are checked.
    ASSERT_TRUE(idle->isVisible());
    EXPECT_TRUE(idle->looping()) << "the card has gone";
}

// Steps the waiting pulse of a view `ms` of its own frames, each painted before the next.
template <class View> void customerDisplayPulseFrames(View &view, int ms)
{
    // Works for any view that has `advanceLoops`; the frame length is the idle view's for all of
    // them.
    for (int done = 0; done < ms; done += CustomerDisplayIdleView::kLoopFrameMs) {
        view.advanceLoops(CustomerDisplayIdleView::kLoopFrameMs);
        QCoreApplication::processEvents();
    }
}

TEST_F(CustomerDisplayScreenTest, AWaitingPaymentRestsTooRepaintingOnlyItsPulse)
{
    CustomerDisplayPaymentData cash;
    cash.amount = 8.03;
    cash.currency = QStringLiteral("USD");
    cash.status = Status::showingCash;
    CustomerDisplayCashView view(cash, CurrencySettingsEntity{});
    view.resize(520, 600);
    view.show();
    CustomerDisplayPaymentOverlay overlay(khqrPayment());
    overlay.resize(1366, 768);
    overlay.show();
    settle();
    QCoreApplication::processEvents();

    // The animation clock alone moves nothing at rest: no frame sixty times a second.
    const QRegion cashBefore = view.lastPaintRegion(), overlayBefore = overlay.lastPaintRegion();
    // Taken after the entries have ended, so the opacity can change from here on by the pulse
    // alone.
    const qreal waiting = overlay.waitingOpacity();
    animations.advanceBy(900);
    QCoreApplication::processEvents();
    EXPECT_EQ(overlay.waitingOpacity(), waiting);

    // The pulse moves when its own frames are stepped, which keeps it apart from the animation
    // clock tested above.
    customerDisplayPulseFrames(view, 900);
    customerDisplayPulseFrames(overlay, 900);
    EXPECT_NE(overlay.waitingOpacity(), waiting) << "the pulse still moves in its own steps";
    const qint64 cashFrame = customerDisplayRegionArea(view.lastPaintRegion());
    const qint64 overlayFrame = customerDisplayRegionArea(overlay.lastPaintRegion());
    EXPECT_GT(cashFrame, 0);
    EXPECT_GT(overlayFrame, 0);
    // A tenth of the cash view is 31,200 pixels; the overlay's limit below, a twentieth of its
    // area, is 52,454.
    EXPECT_LT(cashFrame, qint64(520) * 600 / 10) << "the waiting line, not the view";
    EXPECT_LT(overlayFrame, qint64(1366) * 768 / 20) << "the waiting line, not the code and the backdrop";
    (void)cashBefore;
    (void)overlayBefore;

    // The cash view's boxes are drawn once and copied under the pulse, and again when the
    // customer's cash arrives.
    const int cashPaints = view.stillLayerPaints();
    customerDisplayPulseFrames(view, 900);
    EXPECT_EQ(view.stillLayerPaints(), cashPaints);
    // The cash given is part of the stored layer, so a copy made before it arrived may not be used
    // again.
    cash.cashGiven = 10.0;
    view.setPayment(cash, CurrencySettingsEntity{});
    settle();
    EXPECT_GT(view.stillLayerPaints(), cashPaints);
}

TEST_F(CustomerDisplayScreenTest, WhileACodeWaitsTheCartAndTheCardAreCopiedAndDrawnAgainOnlyWhenTheyChange)
{
    model->updateFromCart(demoCart());
    model->showQrPayment(khqrPayment());
    auto screen = makeScreen();
    settle();
    auto *cart = screen->findChild<CustomerDisplayCartView *>();
    auto *overlay = screen->findChild<CustomerDisplayPaymentOverlay *>();
    auto *idle = screen->findChild<CustomerDisplayIdleView *>();
    ASSERT_TRUE(cart && overlay && idle);
    // The entries are over, so any increase from here on means that something was drawn again
    // without need or because it changed.
    const int cartPaints = cart->stillLayerPaints(), cardPaints = overlay->cardPaints();
    ASSERT_GT(cartPaints, 0);
    ASSERT_GT(cardPaints, 0);
    // The idle view and the overlay are stepped together before each paint, as both lie in the
    // same window and share its frames.
    for (int done = 0; done < 2000; done += CustomerDisplayIdleView::kLoopFrameMs) {
        idle->advanceLoops(CustomerDisplayIdleView::kLoopFrameMs);
        overlay->advanceLoops(CustomerDisplayIdleView::kLoopFrameMs);
        QCoreApplication::processEvents();
    }
    EXPECT_GT(customerDisplayRegionArea(overlay->lastPaintRegion()), 0) << "the pulse and the loops still move";
    EXPECT_EQ(cart->stillLayerPaints(), cartPaints) << "the cart under them is copied";
    EXPECT_EQ(overlay->cardPaints(), cardPaints) << "so is the card";

    // What changes is drawn again: a copy never shows the old total or the old amount, and a
    // cart change leaves the card alone (the screen hands the same payment on at each).
    const QRect card = overlay->cardRect();
    // A strip 56 px high that starts 120 px below the card's top and leaves 24 px free on each
    // side; it must cover the amount, or the comparison below proves nothing.
    const QRect amountLine(card.left() + 24, card.top() + 24 + 36 + 16 + 44, card.width() - 48, 56);
    const QRect totals(0, cart->height() - 120, cart->width(), 120);
    // Grabbing renders the widgets too, yet the card's count must be the same afterwards, so the
    // grab has to be served from the stored copy.
    const QImage cartBefore = cart->grab(totals).toImage(), amountBefore = overlay->grab(amountLine).toImage();
    // One line of four at 2.50 makes a total of 10.00 in place of the demo cart's.
    model->updateFromCart(customerDisplayScreenCartOf({customerDisplayScreenLine(QStringLiteral("Jasmine Tea"), 4, 2.5)}));
    settle();
    EXPECT_GT(cart->stillLayerPaints(), cartPaints);
    EXPECT_NE(cart->grab(totals).toImage(), cartBefore) << "the new total is shown";
    EXPECT_EQ(overlay->cardPaints(), cardPaints) << "a cart change leaves the card as it was";
    model->showQrPayment(khqrPayment(10.0));
    settle();
    EXPECT_GT(overlay->cardPaints(), cardPaints);
    EXPECT_NE(overlay->grab(amountLine).toImage(), amountBefore) << "the new amount is shown";

    const int paintsNow = cart->stillLayerPaints();
    QEvent change(QEvent::LanguageChange);
    // Qt passes a language change on from a widget to its children, so the screen's event reaches
    // the cart. The language itself stays the same: the event alone has to discard the copy.
    QCoreApplication::sendEvent(screen.get(), &change);
    settle(16);
    EXPECT_GT(cart->stillLayerPaints(), paintsNow) << "another language is drawn anew";
}

TEST_F(CustomerDisplayScreenTest, ScreenshotsOfEveryStateAtBothSizes)
{
    for (QSize size : {QSize(1366, 768), QSize(800, 480)}) {
        const QString suffix = u'_' + QString::number(size.width()) + u'x' + QString::number(size.height());
        // The previous size ended with a cart and a cash payment, which would otherwise still be
        // there for the idle picture.
        model->clear();
        auto screen = makeScreen(size);
        settle();
        testing::saveScreenshot(screen.get(), QStringLiteral("customer_display_idle") + suffix);
        model->updateFromCart(demoCart());
        settle();
        testing::saveScreenshot(screen.get(), QStringLiteral("customer_display_cart") + suffix);
        model->showQrPayment(khqrPayment());
        settle();
        testing::saveScreenshot(screen.get(), QStringLiteral("customer_display_khqr") + suffix);
        model->markPaymentSuccess();
        // Past the 750 ms of the success entry. The paid overlay does not clear itself meanwhile,
        // as its clock is `displayClock`, which is not stepped here.
        settle(900);
        testing::saveScreenshot(screen.get(), QStringLiteral("customer_display_paid") + suffix);
        model->showCashPayment(6.53, 10.0);
        settle();
        const QString saved = testing::saveScreenshot(screen.get(), QStringLiteral("customer_display_cash") + suffix);
        // The cart from above is still loaded, so the cash payment replaces the paid overlay and
        // goes into the left pane.
        EXPECT_EQ(screen->leftIdentity(), QStringLiteral("cash-inline"));
        (void)saved;
    }
}

} // namespace
} // namespace zv
