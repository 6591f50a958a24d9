/*
 * Opens the selling screen with canned products and a filled cart at two window sizes, then
 * measures the laid-out widgets for clipped text, weak contrast and overlapping parts. The fixture
 * answers the product request, signs a seller in with a shift and builds a new shell on each open;
 * a test then fills the cart, waits for the rows and inspects the result. Cart, payment and
 * language outlive a shell, so a test that loops over sizes has to put back or replace what would
 * disturb the next round.
 */
#include "core/routing/navigator.h"
#include "core/services/auth_service.h"
#include "core/services/translator.h"
#include "core/storage/preferences.h"
#include "core/utils/money.h"
#include "core/theme/app_theme.h"
#include "core/utils/async.h"
#include "core/utils/money.h"
#include "core/session/auth_response.h"
#include "core/session/user.h"
#include "feature/pos/domain/repositories/currency_repository.h"
#include "feature/pos/domain/services/customer_display_window_service.h"
#include "feature/pos/presentation/cubit/cart_cubit.h"
#include "feature/pos/presentation/cubit/currency_cubit.h"
#include "feature/pos/presentation/cubit/payment_cubit.h"
#include "feature/pos/presentation/cubit/pos_shift_report_cubit.h"
#include "feature/pos/presentation/cubit/sale_history_cubit.h"
#include "feature/pos/presentation/pages/pos_screen.h"
#include "feature/pos/presentation/pos_page_fixture.h"
#include "feature/pos/presentation/widgets/pos_product_card.h"
#include "feature/pos/presentation/widgets/pos_top_bar.h"
#include "feature/pos/presentation/widgets/product_grid.h"
#include "feature/printing/data/services/printer/printer_manager.h"
#include "feature/printing/data/services/printer/thermal_printer_service.h"
#include "feature/printing/presentation/cubit/printer_cubit.h"
#include "feature/printing/printer_test_support.h"
#include "support/readability.h"
#include "support/screenshot.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zv {
namespace {

using testing::FakeResponse;
using testing::pageOf;
using testing::productJson;
using testing::variantJson;
using testing::waitUntil;

// The seller shell's rail stands beside the pages on every window from 950 wide.
constexpr int kShellRail = 260;

// An in-memory store: reading completes at once with `stored`, and saves and rate changes are
// dropped. What SetUp puts into `stored` is therefore what each opened screen reads.
class SizesCurrency final : public CurrencyRepository {
public:
    CurrencySettingsEntity stored;
    QCoro::Task<CurrencySettingsEntity> getSettings() override { co_return stored; }
    QCoro::Task<> saveSettings(CurrencySettingsEntity) override { co_return; }
    QCoro::Task<> recordRateChange(QString, SupportedCurrency, bool, double, double) override { co_return; }
    QCoro::Task<QList<CurrencyAuditLogEntry>> getAuditLog() override { co_return {}; }
};

// Opening completes at once and creates nothing, so the screen under test stays the one window on
// show.
class SizesNoDisplay final : public CustomerDisplayWindowService {
public:
    QCoro::Task<void> openDisplay() override { co_return; }
};

// Takes dollars and stores cents, so a price of 3.25 becomes 325. Fields not named here keep their
// defaults.
PosProductEntity sizesProduct(const QString &id, const QString &name, double price, qint64 stock)
{
    PosProductEntity p;
    p.id = id;
    p.name = name;
    p.priceCents = money::centsFromDollars(price);
    p.stockQty = stock;
    return p;
}

// The selling screen as the seller shell shows it: beside the rail, in a window of a given size.
class PosScreenSizesTest : public testing::PosPanelFixture {
protected:
    // Whatever a screen reads while it opens has to be in place when this returns, because open()
    // starts the loading and waits for its results.
    void SetUp() override
    {
        PosPanelFixture::SetUp();
        AppTheme::apply(*qApp, AppTheme::light());
        Translator::instance().load();
        testing::useLoopbackPrinterAddress();
        // The products are picked for their extremes: stock of 0, 3 and 1500, a name that mixes
        // Khmer and Latin script, and a shirt with no price or stock of its own, whose numbers sit
        // in its variants.
        service.on(QStringLiteral("GET"), QStringLiteral("pos/products"),
                   pageOf(QJsonArray{
                       productJson(QStringLiteral("p1"), QStringLiteral("Iced Coffee"), 1.5, 120),
                       productJson(QStringLiteral("p2"), QStringLiteral("Fresh Coconut"), 1.25, 3),
                       productJson(QStringLiteral("p3"), QStringLiteral("T-Shirt"), 0, 0, {},
                                   QJsonArray{variantJson(QStringLiteral("v1"), QStringLiteral("M"), 1234.5, 8),
                                              variantJson(QStringLiteral("v2"), QStringLiteral("XL"), 12.75, 2)}),
                       productJson(QStringLiteral("p4"), QStringLiteral("នំបញ្ចុកសម្លខ្មែរ Khmer noodles"), 3.25, 42),
                       productJson(QStringLiteral("p5"), QStringLiteral("Spring Rolls"), 2.0, 0),
                       productJson(QStringLiteral("p6"), QStringLiteral("Sugarcane Juice"), 0.75, 1500),
                   }));
        // With a rate of 4100 the dearest variant, 1234.50 dollars, comes to 5,061,450 riel, a
        // long text for a label that shows both currencies.
        currency->stored.khrEnabled = true;
        currency->stored.showDualCurrency = true;
        currency->stored.usdToKhrRate = 4100;

        User user;
        user.id = QStringLiteral("u1");
        user.userName = QStringLiteral("sokha");
        user.firstName = QStringLiteral("Sokha");
        user.lastName = QStringLiteral("Chan");
        AuthResponse session;
        session.accessToken = QStringLiteral("token");
        session.user = user;
        // Awaited so that the session is in place before the shift is set. The shift's cashierId
        // is the id of this user, u1.
        testing::await(auth->setAuth(session));
        PosShiftEntity shift;
        shift.id = QStringLiteral("sh1");
        shift.terminalId = QStringLiteral("t1");
        shift.cashierId = QStringLiteral("u1");
        auth->setPosShift(shift);
    }
    void TearDown() override
    {
        // The widgets go while the base fixture's objects still exist. The translator is one
        // object for the whole process, so a test that ends in Khmer would hand that language to
        // the next one without the reset to English.
        shell.reset();
        navigator.reset();
        Translator::instance().setLanguage(QStringLiteral("en"));
        PosPanelFixture::TearDown();
    }

    // Opens the screen in a window of `size` with the shell's rail beside it.
    PosScreen *open(QSize size)
    {
        // The screen ends up as a descendant of this shell, so the pointer that open() returns is
        // dead after shell.reset().
        shell = std::make_unique<QWidget>();
        shell->setObjectName(QStringLiteral("sizesShell"));
        auto *row = new QHBoxLayout(shell.get());
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        auto *rail = new QWidget(shell.get());
        rail->setFixedWidth(kShellRail);
        row->addWidget(rail);
        auto *host = new QStackedWidget(shell.get());
        // The stretch of 1 gives the pages all the width that the rail leaves: 1366 - 260 = 1106
        // in the wide window and 1024 - 260 = 764 in the narrow one.
        row->addWidget(host, 1);
        shell->resize(size);
        // The route factory can return null because the page is pushed as a finished widget
        // further down, not built from a route name.
        navigator = std::make_unique<Navigator>(host, [](const RouteSettings &) -> QWidget * { return nullptr; },
                                                QStringLiteral("/"));
        PosScope s = scope();
        s.printer = std::make_shared<PrinterCubit>(std::make_shared<ThermalPrinterService>(
            std::make_shared<testing::FakeProfileRepository>(), PrinterProfile::receipt,
            std::make_shared<PrinterManager>(testing::quickOptions(pauses)), &prefs));
        s.saleHistory = std::make_shared<SaleHistoryCubit>(repository);
        s.shiftReport = std::make_shared<PosShiftReportCubit>(repository);
        s.currency = std::make_shared<CurrencyCubit>(currency);
        s.navigator = navigator.get();
        PosScreen::Options options;
        options.panel = services();
        options.auth = auth;
        options.display = display;
        options.displayWindow = std::make_shared<SizesNoDisplay>();
        // A fixed time keeps whatever the screen derives from its clock the same in each run, and
        // so in each screenshot.
        options.clock = [] { return QDateTime(QDate(2026, 3, 14), QTime(9, 30)); };
        auto *screen = new PosScreen(s, nullptr, options);
        // The coroutine gets its values as parameters because those are copied into its frame.
        // Captures would live in the lambda object, which is gone once open() returns, while the
        // coroutine may still be suspended.
        auto push = [](Navigator *nav, QWidget *page) -> QCoro::Task<> {
            co_await nav->pushPage(page, RouteSettings{QStringLiteral("/pos"), {}});
        };
        // Detached, not awaited: open() carries on to show the shell and watches for the loaded
        // contents instead.
        detach(push(navigator.get(), screen), QStringLiteral("test"));
        shell->show();
        // Products, their cards and the currency settings arrive separately, so each has its own
        // wait. EXPECT is used because ASSERT needs a function that returns void; after a timeout
        // the screen is still returned and the test goes on with a recorded failure.
        EXPECT_TRUE(waitUntil([this] { return products->state().status == PosProductStatus::loaded; }));
        EXPECT_TRUE(waitUntil([&] { return screen->findChildren<PosProductCard *>().size() >= 6; }));
        EXPECT_TRUE(waitUntil([&] { return s.currency->state().status == CurrencyStatus::loaded; }));
        return screen;
    }

    void fillCart()
    {
        // Three lines of rising difficulty: a short name, a long name with a variant and a
        // four-digit price, and a long Khmer name. Tests wait for exactly three rows, so a line
        // added here changes their counts too.
        cart->addItem(sizesProduct(QStringLiteral("p1"), QStringLiteral("Iced Coffee"), 1.0, 120), 1);
        PosProductEntity shirt = sizesProduct(QStringLiteral("p3"), QStringLiteral("Premium Cotton T-Shirt"), 1234.5, 8);
        PosVariantEntity large;
        large.id = QStringLiteral("v1");
        large.name = QStringLiteral("Extra Large / Navy Blue");
        // The same 1234.50 as the product's own price, but given directly in cents.
        large.priceCents = 123450;
        large.stockQty = 8;
        cart->addItem(shirt, 3, large);
        cart->addItem(sizesProduct(QStringLiteral("p4"),
                                   QStringLiteral("នំបញ្ចុកសម្លខ្មែរ ជាមួយបន្លែស្រស់ និងទឹកត្រីផ្អែម"), 3.25, 42),
                      2);
    }

    QString sized(const char *name, QSize size) const
    {
        // Gives for example "selling_en_1366x768", used as trace and as screenshot name. The
        // language is read at the time of the call, so setLanguage() has to come before it.
        return QStringLiteral("%1_%2_%3x%4")
            .arg(QLatin1String(name), Translator::instance().language())
            .arg(size.width())
            .arg(size.height());
    }

    std::shared_ptr<SizesCurrency> currency = std::make_shared<SizesCurrency>();
    std::shared_ptr<AuthService> auth = std::make_shared<AuthService>();
    // Has to stay above `prefs`, which takes its path from this directory while it is being built;
    // members are constructed in the order they are declared.
    QTemporaryDir scratch;
    Preferences prefs{scratch.filePath(QStringLiteral("printer.ini"))};
    testing::RecordedPauses pauses;
    // Left to themselves, members are destroyed in reverse order, which would take the navigator
    // before the shell. TearDown and the loops therefore reset both by hand, shell first.
    std::unique_ptr<QWidget> shell;
    std::unique_ptr<Navigator> navigator;
};

const QList<QSize> kSellingSizes = {QSize(1366, 768), QSize(1024, 700)};

// Four rounds, two languages by two sizes, each with a new shell. The language is set before the
// screen is built, so its texts are made in that language from the start.
TEST_F(PosScreenSizesTest, EveryTextOfTheSellingScreenShowsWholeFrom1024x700UpAndItsBarReads)
{
    for (const QString &language : {QStringLiteral("en"), QStringLiteral("km")}) {
        Translator::instance().setLanguage(language);
        for (const QSize size : kSellingSizes) {
            SCOPED_TRACE(sized("selling", size).toStdString());
            PosScreen *screen = open(size);
            fillCart();
            ASSERT_TRUE(waitUntil([&] { return screen->findChildren<QWidget *>(QStringLiteral("cartItemRow")).size() == 3; }));
            // Answers still on their way (promotions, settings) may lay the column out once more.
            waitUntil([&] { return testing::clippedTexts(shell.get()).isEmpty(); }, 5000);
            // The result of the wait above is ignored on purpose: when it times out, this matcher
            // lists the clipped texts, which says more than a failed wait. The leading :: is
            // needed because zv::testing hides GoogleTest's namespace in here.
            EXPECT_THAT(testing::clippedTexts(shell.get()), ::testing::IsEmpty());
            EXPECT_THAT(testing::lowContrastTexts(screen->topBar()), ::testing::IsEmpty());
            testing::saveScreenshot(shell.get(), sized("selling", size));
            shell.reset();
            navigator.reset();
            // The cart belongs to the fixture and survives the shell. Without this, the next
            // fillCart() would add to the lines already there.
            cart->clearCart();
        }
    }
}

TEST_F(PosScreenSizesTest, TheCartItsRowsAndItsTotalReadAtBothDeskSizes)
{
    for (const QSize size : kSellingSizes) {
        SCOPED_TRACE(sized("cart", size).toStdString());
        // Cash typed freezes the cart, so each size starts with a cart and a payment of its own.
        cart = std::make_shared<CartCubit>(display);
        // Both replacements come before open(), where the scope for the new screen is gathered.
        payment = std::make_shared<PaymentCubit>(repository);
        PosScreen *screen = open(size);
        fillCart();
        ASSERT_TRUE(waitUntil([&] { return screen->findChildren<QWidget *>(QStringLiteral("cartItemRow")).size() == 3; }));
        auto *cartPanel = screen->findChild<QWidget *>(QStringLiteral("cartPanel"));
        ASSERT_NE(cartPanel, nullptr);
        // A widget that is missing has no text to clip or to fade, so the checks below would pass
        // without it. Its presence is proved first.
        for (const char *name : {"cartCustomerAdd", "cartSaveDraft", "cartOpenDrafts", "cartItemMinus", "cartItemPlus",
                                 "summaryTotal"})
            ASSERT_TRUE(cartPanel->findChild<QWidget *>(QLatin1String(name))) << name;
        waitUntil([&] { return testing::clippedTexts(cartPanel).isEmpty(); }, 5000);
        EXPECT_THAT(testing::clippedTexts(cartPanel), ::testing::IsEmpty());
        EXPECT_THAT(testing::lowContrastTexts(shell.get(), cartPanel), ::testing::IsEmpty());
        testing::saveScreenshot(shell.get(), sized("cart", size));
        // Cash short of the total, then cash that covers it.
        for (const double cash : {1.0, 5000.0}) {
            SCOPED_TRACE(cash);
            // fillCart() adds up to 1.00 + 3 x 1234.50 + 2 x 3.25 = 3711.00 before any tax or
            // discount. One dollar is far below that, and 5000 leaves 1289.00 in change.
            payment->setCashReceived(cash);
            ASSERT_TRUE(waitUntil([&] { return screen->findChild<QWidget *>(QStringLiteral("summaryChangeBox"))->isVisible(); }));
            EXPECT_THAT(testing::lowContrastTexts(shell.get(), screen->findChild<QWidget *>(QStringLiteral("orderSummary"))),
                        ::testing::IsEmpty());
        }
        shell.reset();
        navigator.reset();
    }
}

TEST_F(PosScreenSizesTest, ProductCardsKeepPricesClearOfBadgesAndShowTheirWholeButtons)
{
    // Twelve pieces of p6 in the cart give its card a quantity to show, so the cart badge can be
    // measured against the button label. The cart is kept for all four rounds.
    cart->addItem(sizesProduct(QStringLiteral("p6"), QStringLiteral("Sugarcane Juice"), 0.75, 1500), 12);
    for (const QString &language : {QStringLiteral("en"), QStringLiteral("km")}) {
        Translator::instance().setLanguage(language);
        for (const QSize size : kSellingSizes) {
            SCOPED_TRACE(sized("cards", size).toStdString());
            PosScreen *screen = open(size);
            const QList<PosProductCard *> cards = screen->findChildren<PosProductCard *>();
            int shown = 0;
            for (PosProductCard *card : cards) {
                // Cards that are explicitly hidden are left out. Qt still counts a card that is
                // merely scrolled out of sight as visible, so those are measured too.
                if (!card->isVisibleTo(shell.get()))
                    continue;
                ++shown;
                SCOPED_TRACE(card->product().name.toStdString());
                const PosProductCardLayout l = card->currentLayout();
                EXPECT_GE(card->width(), ProductGrid::minCardWidth);
                EXPECT_GE(card->height(), l.height);
                // Qt reports no intersection with a null rectangle, so a card that leaves out its
                // pill or badge passes these two checks.
                EXPECT_FALSE(l.price.intersects(l.stock)) << "the price lies under the stock pill";
                EXPECT_FALSE(l.price.intersects(l.badge));
                // The layout hands out a pixel size and not a font, so the font is rebuilt here
                // from the card's own with that size in bold. If the card draws its price in
                // another weight, this has to change with it.
                QFont price = card->font();
                price.setPixelSize(l.pricePixelSize);
                price.setBold(true);
                EXPECT_LE(QFontMetrics(price).horizontalAdvance(card->priceText()), l.price.width());
                // Qt's contains() is false for a null rectangle, so a card without a stock pill
                // has its price tested against the card's edge instead.
                EXPECT_TRUE(card->rect().contains(l.stock.isEmpty() ? l.price : l.stock));
                if (!l.button.isEmpty()) {
                    QFont label = card->font();
                    label.setPixelSize(l.buttonPixelSize);
                    label.setBold(true);
                    EXPECT_LE(QFontMetrics(label).horizontalAdvance(l.buttonLabel), l.buttonLabelRect.width())
                        << l.buttonLabel.toStdString();
                    EXPECT_TRUE(l.button.contains(l.buttonLabelRect));
                    // A tiny font would satisfy the width check above, so the size has a floor of
                    // its own.
                    EXPECT_GE(l.buttonPixelSize, 11);
                    EXPECT_FALSE(l.cartBadge.intersects(l.buttonLabelRect));
                }
            }
            // With no visible card the loop body would check nothing and the test would still
            // pass; this count rules that out.
            EXPECT_GE(shown, 2);
            shell.reset();
            navigator.reset();
        }
    }
}

TEST_F(PosScreenSizesTest, CartNamesShowWholeOrCutOnlyAtTheEndOfTheirSecondLine)
{
    // Khmer in the narrow window is the one case tried here, with a cart that holds both a long
    // Latin and a long Khmer name.
    Translator::instance().setLanguage(QStringLiteral("km"));
    open(QSize(1024, 700));
    fillCart();
    ASSERT_TRUE(waitUntil([&] { return shell->findChildren<QWidget *>(QStringLiteral("cartItemRow")).size() == 3; }));
    waitUntil([&] { return testing::clippedTexts(shell.get()).isEmpty(); }, 5000);
    for (QLabel *name : shell->findChildren<QLabel *>(QStringLiteral("cartItemName"))) {
        // A filled tooltip is taken as the whole name. A name broken over two lines needs one:
        // without it `full` would keep the newline that `joined` lacks, and the comparison at the
        // end would fail.
        const QString full = name->toolTip().isEmpty() ? name->text() : name->toolTip();
        SCOPED_TRACE(full.toStdString());
        const QStringList lines = name->text().split(u'\n');
        ASSERT_LE(lines.size(), 2);
        const QFontMetrics metrics(name->font());
        for (const QString &line : lines)
            EXPECT_LE(metrics.horizontalAdvance(line), name->contentsRect().width()) << line.toStdString();
        EXPECT_GE(name->height(), lines.size() * metrics.lineSpacing()) << "a line is cut off below";
        // Spaces are dropped on both sides because a line break may take the place of one:
        // "Premium Cotton" and "T-Shirt" on two lines must still equal the name written on one.
        QString joined = lines.join(QString());
        joined.remove(u' ');
        QString whole = full;
        whole.remove(u' ');
        // U+2026 is the ellipsis. With it taken off, the rest must be the start of the full name,
        // so "PremiumCott…" is accepted. An ellipsis anywhere but at the end lands in the equality
        // check and fails.
        if (joined.endsWith(QChar(0x2026)))
            EXPECT_TRUE(whole.startsWith(joined.chopped(1))) << "cut only at its end";
        else
            EXPECT_EQ(joined, whole);
    }
    // The long Khmer name runs on to a second line instead of leaving the row.
    EXPECT_THAT(testing::clippedTexts(shell.get()), ::testing::IsEmpty());
}

} // namespace
} // namespace zv
