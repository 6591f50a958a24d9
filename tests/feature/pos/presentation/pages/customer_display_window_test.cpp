/*
 * Drives the customer-facing window the way the selling window does: a method name and an optional
 * text argument go to handleCustomerDisplayMethodCall, which acts on the controller the window was
 * built around. Carts pass through the real JSON encoder, and results are read back from the
 * window's child widgets. The two layout tests move animations by hand and flush deferred
 * deletions after each call, so the widgets they inspect have settled. Translator and the Qt
 * message handler are process-wide, so changes to them outlast a test unless undone.
 */
#include "feature/pos/presentation/pages/customer_display_window.h"

#include "core/services/translator.h"
#include "core/utils/money.h"
#include "feature/pos/data/services/customer_display_controller_impl.h"
#include "feature/pos/data/services/customer_display_fakes.h"
#include "feature/pos/data/services/customer_display_window_service_impl.h"
#include "feature/pos/presentation/cubit/cart_state.h"
#include "feature/pos/presentation/widgets/customer_display_views.h"
#include "shared/widgets/app_network_image.h"
#include "support/animation_clock.h"
#include "support/wait.h"

#include <QCoreApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QEvent>
#include <QStringList>

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace zv {
namespace {

TEST(CustomerDisplayWindow, OpeningItLeavesTheKeyboardWithTheSellingWindow)
{
    QWidget selling;
    selling.setObjectName(QStringLiteral("sellingWindow"));
    selling.resize(800, 600);
    selling.show();
    selling.activateWindow();
    // Another window has to be active first, so that the display opens while the keyboard already
    // belongs elsewhere.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&selling));

    const std::unique_ptr<QWidget> display = makeCustomerDisplayWindow(std::make_shared<CustomerDisplayControllerImpl>());
    EXPECT_TRUE(display->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(display->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_EQ(display->focusPolicy(), Qt::NoFocus);
    // What a window manager reads: no activation on mapping, no input focus. (The offscreen
    // platform of the tests activates every window it shows, so that part is not seen here.)
    display->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(display.get()));
    EXPECT_TRUE(display->windowHandle()->flags().testFlag(Qt::WindowDoesNotAcceptFocus));
}

// The result is read from the Translator singleton, which the call changes. The test ends on
// English because its last choice carries over into later tests in the same process.
TEST(CustomerDisplayWindow, TakesTheConsolesLanguageAndRefusesOneItDoesNotHave)
{
    Translator::instance().load();
    CustomerDisplayControllerImpl model;
    handleCustomerDisplayMethodCall(QStringLiteral("km"), model, QStringLiteral("setLanguage"));
    EXPECT_EQ(Translator::instance().language(), QStringLiteral("km"));
    EXPECT_THROW(handleCustomerDisplayMethodCall(QStringLiteral("xx"), model, QStringLiteral("setLanguage")), std::exception);
    EXPECT_EQ(Translator::instance().language(), QStringLiteral("km"));
    handleCustomerDisplayMethodCall(QStringLiteral("en"), model, QStringLiteral("setLanguage"));
    EXPECT_EQ(Translator::instance().language(), QStringLiteral("en"));
}

// What the selling window sends for a cart: the real encoder, product ids and all.
QString cartCall(const QList<std::pair<QString, QString>> &namesAndPictures)
{
    CartState cart;
    int n = 0;
    for (const auto &[name, picture] : namesAndPictures) {
        PosCartItemEntity line;
        // Ids follow position, not product: the first line is p1, the second p2. A product pushed
        // down by a new top line therefore changes id between carts, and a different product can
        // arrive under an id already used.
        line.productId = QStringLiteral("p") + QString::number(++n);
        line.name = name;
        line.qty = 1;
        line.unitPriceCents = 150;
        line.lineTotalCents = 150;
        // An empty picture leaves imageUrl at its default, so the encoder gets a line without a
        // picture instead of one with an empty address.
        if (!picture.isEmpty())
            line.imageUrl = picture;
        cart.subtotalCents += 150;
        cart.totalCents += 150;
        cart.items.append(line);
    }
    return QString::fromUtf8(CustomerDisplayWindowServiceImpl::cartToJson(cart));
}

QStringList &capturedMessages()
{
    // A Qt message handler is a plain function pointer and cannot carry state, so the captured
    // text sits in a function-local static that both the handler and the test can reach.
    static QStringList messages;
    return messages;
}

void captureMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    capturedMessages().append(message);
}

// The pictures the display shows, top row first ("-" for a line with the placeholder).
QStringList shownPictures(QWidget &display, int lines)
{
    // Rows start with the placeholder mark and are overwritten only by an image that is not
    // hidden, so a missing or hidden image leaves "-".
    QStringList shown(lines, QStringLiteral("-"));
    for (AppNetworkImage *image : display.findChildren<AppNetworkImage *>(QStringLiteral("customerDisplayLineImage"))) {
        if (image->isHidden())
            continue;
        // The order of findChildren is not the order on screen, so the row comes from the vertical
        // position. Integer division drops the offset inside a row: a y from kRowHeight up to just
        // below twice that gives row 1.
        const int row = image->y() / CustomerDisplayCartRows::kRowHeight;
        if (row >= 0 && row < lines)
            shown[row] = image->url();
    }
    return shown;
}

TEST(CustomerDisplayWindow, EachLineShowsItsOwnPictureCartAfterCartAndNothingIsLogged)
{
    Translator::instance().load();
    testing::ManualAnimationClock animations;
    auto displayClock = std::make_shared<testing::SteppedDisplayClock>();
    auto model = std::make_shared<CustomerDisplayControllerImpl>(nullptr, displayClock);
    const std::unique_ptr<QWidget> display = makeCustomerDisplayWindow(model);
    display->resize(1366, 768);
    display->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(display.get()));
    // The order matters: apply the call, move its animations on by 1200, then deliver deferred
    // deletes. Widgets released with deleteLater would otherwise still be children of the window,
    // and shownPictures could count them.
    auto call = [&](const QString &method, std::optional<QString> argument = std::nullopt) {
        handleCustomerDisplayMethodCall(std::move(argument), *model, method);
        animations.advanceBy(1200);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    const QString coffee = QStringLiteral("http://127.0.0.1:9/iced-coffee.png");
    const QString numPang = QStringLiteral("http://127.0.0.1:9/num-pang.png");
    const QString tea = QStringLiteral("http://127.0.0.1:9/lemon-tea.png");
    const QString cane = QStringLiteral("http://127.0.0.1:9/sugarcane.png");

    capturedMessages().clear();
    // No fatal assertion stands between this and the restore below, so the previous handler comes
    // back even when a later comparison fails.
    const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
    // The till puts a new line at the top of the cart.
    call(QStringLiteral("updateCart"), cartCall({{QStringLiteral("Iced Coffee"), coffee}}));
    call(QStringLiteral("updateCart"), cartCall({{QStringLiteral("Num Pang"), numPang}, {QStringLiteral("Iced Coffee"), coffee}}));
    QStringList first = shownPictures(*display, 2);
    call(QStringLiteral("showCash"), QString::fromUtf8(CustomerDisplayWindowServiceImpl::cashToJson(3.0, 5.0)));
    call(QStringLiteral("paymentSuccess"));
    call(QStringLiteral("clearCart"));
    // Numbering starts again with each cart, so this product arrives as p1, the id the first drink
    // had. Its own picture must show, not the earlier one.
    call(QStringLiteral("updateCart"), cartCall({{QStringLiteral("Lemon Tea"), tea}}));
    call(QStringLiteral("updateCart"), cartCall({{QStringLiteral("Sugarcane"), cane}, {QStringLiteral("Lemon Tea"), tea}}));
    QStringList second = shownPictures(*display, 2);
    // A line with no picture shows the placeholder, not the picture of the line that was there.
    call(QStringLiteral("updateCart"), cartCall({{QStringLiteral("T-Shirt"), QString()}, {QStringLiteral("Sugarcane"), cane},
                                                 {QStringLiteral("Lemon Tea"), tea}}));
    QStringList third = shownPictures(*display, 3);
    qInstallMessageHandler(previous);

    EXPECT_EQ(first, (QStringList{numPang, coffee}));
    EXPECT_EQ(second, (QStringList{cane, tea}));
    EXPECT_EQ(third, (QStringList{QStringLiteral("-"), cane, tea}));
    // Failed downloads say so; nothing else of the display's is written.
    capturedMessages().removeIf([](const QString &m) { return m.contains(u"[AppNetworkImage] load failed"); });
    EXPECT_TRUE(capturedMessages().isEmpty()) << capturedMessages().join(u'\n').toStdString();
}

// A display 760 wide: the cash card fits its half without a sideways scroll, and a name wraps
// over its two lines between words, cut with an ellipsis only when two are not enough.
TEST(CustomerDisplayWindow, ANarrowDisplayWrapsNamesAndKeepsTheCashCardWhole)
{
    Translator::instance().load();
    testing::ManualAnimationClock animations;
    auto model = std::make_shared<CustomerDisplayControllerImpl>(nullptr, std::make_shared<testing::SteppedDisplayClock>());
    const std::unique_ptr<QWidget> display = makeCustomerDisplayWindow(model);
    display->resize(760, 600);
    display->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(display.get()));
    auto call = [&](const QString &method, std::optional<QString> argument = std::nullopt) {
        handleCustomerDisplayMethodCall(std::move(argument), *model, method);
        animations.advanceBy(1200);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    const QString longName = QStringLiteral("Organic Jasmine Rice Premium Family Pack");
    call(QStringLiteral("updateCart"), cartCall({{QStringLiteral("Cotton T-Shirt"), QString()}, {longName, QString()}}));
    call(QStringLiteral("showCash"), QString::fromUtf8(CustomerDisplayWindowServiceImpl::cashToJson(3.0, 5.0)));

    auto *rows = display->findChild<CustomerDisplayCartRows *>();
    ASSERT_TRUE(rows);
    const QStringList shirt = rows->nameLines(0);
    // Joining with a space rebuilds the name only if the break fell between words: "Cotton" and
    // "T-Shirt" pass, a split inside a word would not.
    EXPECT_EQ(shirt.join(u' '), QStringLiteral("Cotton T-Shirt")) << "whole, on its two lines";
    EXPECT_LE(shirt.size(), 2);
    const QStringList rice = rows->nameLines(1);
    // The first line must be an unaltered start of the name, and the ellipsis character U+2026
    // must close the second, where the rest was cut.
    ASSERT_EQ(rice.size(), 2);
    EXPECT_TRUE(longName.startsWith(rice.first())) << rice.join(u'|').toStdString();
    EXPECT_TRUE(rice.last().endsWith(QChar(0x2026))) << rice.join(u'|').toStdString();

    QWidget *card = display->findChild<QWidget *>(QStringLiteral("customerDisplayCashCard"));
    ASSERT_TRUE(card && card->isVisible());
    auto *scroll = display->findChild<QWidget *>(QStringLiteral("customerDisplayCashInline"))->findChild<QScrollArea *>();
    ASSERT_TRUE(scroll);
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible()) << "no sideways scroll";
    // The point is the card's right edge translated into viewport coordinates. A card 300 wide
    // placed at x 20 maps to 320, so the viewport must be at least 320 wide.
    EXPECT_LE(card->mapTo(scroll->viewport(), QPoint(card->width(), 0)).x(), scroll->viewport()->width()) << "the card's right edge shows";
}

} // namespace
} // namespace zv
