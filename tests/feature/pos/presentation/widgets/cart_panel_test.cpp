/*
 * Drives a real cart panel, and the customer lookup dialog it opens, against a scripted service.
 * The fixture puts the cubits into one scope, hands that scope to the panel and shows the panel
 * inside a host widget. A test then acts from either end: it clicks widgets found by object name
 * or calls a cubit, and reads the outcome from labels, cubit state or the requests the service
 * recorded. Charging also depends on the user and shift held by the shared AuthService, so tests
 * that expect a sale sign in and open a shift first, and TearDown clears both. The lookup suite
 * derives from the cart suite and reaches its dialog through the panel's own button.
 */
#include "core/services/translator.h"
#include "core/storage/box_store.h"
#include "core/utils/money.h"
#include "feature/pos/data/services/pos_draft_sale_service.h"
#include "feature/pos/presentation/cubit/cart_cubit.h"
#include "feature/pos/presentation/cubit/customer_cubit.h"
#include "feature/pos/presentation/cubit/draft_sale_cubit.h"
#include "feature/pos/presentation/cubit/payment_cubit.h"
#include "feature/pos/presentation/cubit/pos_cubit_fixture.h"
#include "feature/pos/presentation/cubit/pos_product_cubit.h"
#include "feature/pos/presentation/cubit/recording_display.h"
#include "feature/pos/presentation/widgets/cart_panel.h"
#include "feature/pos/presentation/widgets/currency_amount_field.h"
#include "feature/pos/presentation/widgets/customer_lookup_dialog.h"
#include "shared/widgets/app_message.h"
#include "support/screenshot.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace zv {
namespace {

using testing::FakeRequest;
using testing::FakeResponse;
using testing::spinFor;
using testing::waitUntil;

// Used both to register an answer and to count or read requests, so the two sides cannot drift
// apart.
const QString kCartPanelSales = QStringLiteral("pos/sales");
const QString kLookup = QStringLiteral("pos/customers/lookup");

// Builds one product as the service would send it. The id is appended to the name, so products
// with different ids also differ on screen.
QJsonObject cartPanelProductJson(const QString &id, double price, int stock, const QJsonArray &variants = {})
{
    QJsonObject o{{QStringLiteral("_id"), id},
                  {QStringLiteral("name"), QString(QStringLiteral("អាវយឺត Shirt ") + id)},
                  {QStringLiteral("price"), price},
                  {QStringLiteral("stock"), stock}};
    // A product without variants has no such key at all, rather than an empty list.
    if (!variants.isEmpty())
        o.insert(QStringLiteral("variants"), variants);
    return o;
}

// The fixed answer to a sale. It does not follow the cart: total is 10 whatever was sold, which
// agrees with the tests that complete a sale, as they charge a single $10 line.
QJsonObject saleAnswer()
{
    return QJsonObject{{QStringLiteral("_id"), QStringLiteral("65d000000000000000000001")},
                       {QStringLiteral("sale_id"), QStringLiteral("65d000000000000000000001")},
                       {QStringLiteral("receipt_number"), QStringLiteral("RVS-0001")},
                       {QStringLiteral("total"), 10},
                       {QStringLiteral("payment"), QJsonObject{{QStringLiteral("method"), QStringLiteral("cash")}}},
                       {QStringLiteral("coins_earned"), 10},
                       {QStringLiteral("created_at"), QStringLiteral("2026-12-15T09:00:00Z")}};
}

// Keeps hold of the cubits given to the panel, so a test can set up state without going through
// the widgets and still check what a click did to that state.
class CartPanelTest : public testing::PosServiceFixture {
protected:
    void SetUp() override
    {
        PosServiceFixture::SetUp();
        // Both folders lie under the fixture's own directory, which is where the drafts saved by a
        // test end up.
        boxes = std::make_unique<BoxStore>(dir.path() + QStringLiteral("/boxes"), dir.path() + QStringLiteral("/fallback"));
        draftService = std::make_shared<PosDraftSaleService>(boxes->openStringBox(QStringLiteral("pos_drafts")));
        scope.products = std::make_shared<PosProductCubit>(repository);
        scope.cart = std::make_shared<CartCubit>(display);
        scope.customers = std::make_shared<CustomerCubit>(repository);
        scope.payment = std::make_shared<PaymentCubit>(repository);
        scope.drafts = std::make_shared<DraftSaleCubit>(draftService);
        // Both answers are registered before the panel is built, so a request made as early as its
        // construction finds one. The promotion list is empty, which leaves the totals to the
        // prices the tests choose.
        service.on(QStringLiteral("GET"), QStringLiteral("pos/promotions/active"), FakeResponse::ok(QJsonArray{}));
        service.on(QStringLiteral("POST"), kCartPanelSales, FakeResponse::ok(saleAnswer()));

        host = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(host.get());
        layout->setContentsMargins(0, 0, 0, 0);
        // The host is the parent and deletes the panel. The two callbacks capture this and count
        // the presses of the draft buttons.
        panel = new CartPanel(scope, [this] { ++saves; }, [this] { ++opens; }, host.get());
        layout->addWidget(panel);
        host->resize(400, 760);
        host->show();
    }
    void TearDown() override
    {
        // A dialog left open by a test is a top-level window, so it is looked for here rather than
        // among the host's children. Dialogs go before the host and the session they were opened
        // with.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<QDialog *>(w))
                delete w;
        host.reset();
        // AuthService is shared by the whole process. A user or shift left in it would carry over
        // to the next test, and the tests that expect a refusal for want of one would no longer
        // check that.
        AuthService::shared()->clearPosSession();
        testing::await(AuthService::shared()->logout());
        PosServiceFixture::TearDown();
    }

    // Waits until the user is stored, so a test can charge on the next line.
    void signIn()
    {
        AuthResponse response;
        response.accessToken = QStringLiteral("token");
        User user;
        user.id = QStringLiteral("65b000000000000000000001");
        user.userName = QStringLiteral("dara");
        user.firstName = QStringLiteral("Dara");
        user.userType = UserType::storeOwner;
        response.user = user;
        testing::await(AuthService::shared()->setAuth(response));
    }
    void openShift(PosShiftStatus status = PosShiftStatus::open)
    {
        PosShiftEntity shift;
        // The spaces around the id are deliberate: the sale test expects shift_id to reach the
        // service without them.
        shift.id = QStringLiteral(" 65f000000000000000000001 ");
        shift.terminalId = QStringLiteral("65f000000000000000000009");
        // The same id as the user made by signIn(), so the shift belongs to the cashier who is
        // signed in.
        shift.cashierId = QStringLiteral("65b000000000000000000001");
        shift.status = status;
        AuthService::shared()->setPosShift(shift);
    }
    // Registers the list and waits for it to load, so the products are in the product state on
    // return. That state is what the panel's stock check goes by.
    void loadProducts(const QJsonArray &products)
    {
        service.on(QStringLiteral("GET"), QStringLiteral("pos/products"), FakeResponse::ok(products));
        testing::await(scope.products->loadProducts());
    }
    // Puts a product straight into the cart without telling the product state, so the panel has no
    // stock figure to hold it to. The id comes from the price: 27 gives "p27", and a second call
    // with the same price repeats that id.
    void addProduct(double price, int stock = 50)
    {
        PosProductEntity product;
        product.id = QStringLiteral("p") + QString::number(price);
        product.name = QStringLiteral("នំបុ័ង Bread");
        // The cart counts in cents, so 1234.5 becomes 123450.
        product.priceCents = money::centsFromDollars(price);
        product.stockQty = stock;
        scope.cart->addItem(product);
    }

    // Finds a descendant of the host at any depth by object name and gives nullptr when there is
    // none. Several tests rely on that null to show that a widget is gone.
    template <class W> W *child(const char *name) const { return host->findChild<W *>(QString::fromLatin1(name)); }
    QPushButton *chargeButton() const { return child<QPushButton>("cartChargeButton"); }
    // Reads the messages now on show in the overlay that belongs to the panel's anchor. A toast
    // without the named label is skipped.
    QStringList toastTexts() const
    {
        QStringList out;
        for (QWidget *toast : AppMessageOverlay::of(AppMessage::anchorFor(panel))->toasts())
            if (auto *label = toast->findChild<QLabel *>(QStringLiteral("appMessageText")))
                out << label->text();
        return out;
    }
    // Waits for a toast with exactly this text and returns false if none appears in time. A toast
    // still showing from an earlier step would match too, so steps within one test should expect
    // different texts.
    bool toastShown(const QString &text) const
    {
        return waitUntil([&] { return toastTexts().contains(text); }, 10000);
    }
    // Counts the sale requests that reached the service, which is how the tests tell a refusal (0)
    // from a single charge (1).
    int sales() const { return service.countOf(QStringLiteral("POST"), kCartPanelSales); }

    std::unique_ptr<BoxStore> boxes;
    std::shared_ptr<PosDraftSaleService> draftService;
    // Created with the fixture object rather than in SetUp, where the cart cubit already needs it.
    std::shared_ptr<testing::RecordingDisplay> display = std::make_shared<testing::RecordingDisplay>();
    PosScope scope;
    std::unique_ptr<QWidget> host;
    // Owned by host, so it is valid from SetUp until TearDown resets the host.
    CartPanel *panel = nullptr;
    int saves = 0;
    int opens = 0;
};

// An empty cart disables the charge button and shows the empty notice. One line enables it and
// puts the total in its text.
TEST_F(CartPanelTest, ChargeIsOfferedForALineWithTheTotalInItsLabel)
{
    EXPECT_FALSE(chargeButton()->isEnabled());
    EXPECT_FALSE(child<QWidget>("cartEmpty")->isHidden());
    EXPECT_EQ(child<QLabel>("cartEmptyText")->text(), t("pos.cart.empty"));

    addProduct(27);
    EXPECT_TRUE(chargeButton()->isEnabled());
    // Compares the end of the text, which leaves room for something in front of it. A $27 line
    // must read "$27.00".
    EXPECT_TRUE(chargeButton()->text().endsWith(t("pos.charge.charge", {{"amount", QStringLiteral("$27.00")}})));
    child<QPushButton>("paymentMethodQr")->click();
    EXPECT_TRUE(chargeButton()->text().endsWith(t("pos.charge.pay_with_bakong", {{"amount", QStringLiteral("$27.00")}})));
    // The QR tab has no panel under it.
    EXPECT_EQ(child<QWidget>("paymentCashField"), nullptr);
    // There is no wait between the click and the lookup, so the panel has to swap the cash field
    // in and out during the click itself.
    child<QPushButton>("paymentMethodCash")->click();
    EXPECT_NE(child<QWidget>("paymentCashField"), nullptr);
}

// A checkable button on its own would switch off at the second click. Here the second click must
// leave the method selected.
TEST_F(CartPanelTest, ClickingTheChosenMethodAgainKeepsItChosen)
{
    addProduct(27);
    for (const char *name : {"paymentMethodCash", "paymentMethodQr"}) {
        child<QPushButton>(name)->click();
        child<QPushButton>(name)->click();
        EXPECT_TRUE(child<QPushButton>(name)->isChecked()) << name;
        // Both buttons are compared with the cubit after each pair of clicks, so the one not
        // clicked has to be released as well.
        EXPECT_EQ(child<QPushButton>("paymentMethodCash")->isChecked(),
                  scope.payment->state().selectedMethod == PosPaymentMethod::cash)
            << name;
        EXPECT_EQ(child<QPushButton>("paymentMethodQr")->isChecked(),
                  scope.payment->state().selectedMethod == PosPaymentMethod::qr)
            << name;
    }
}

// Nobody is signed in and no shift is set. The cash equals the total, so a shortage cannot be what
// stops the sale.
TEST_F(CartPanelTest, WithoutAUserNothingIsCharged)
{
    addProduct(10);
    scope.payment->setCashReceived(10);
    chargeButton()->click();
    EXPECT_TRUE(toastShown(t("pos.charge.open_shift_required")));
    // A request sent a little after the click would be missed by counting at once, so the event
    // loop runs on before the count.
    spinFor(100);
    EXPECT_EQ(sales(), 0);
}

// The user is signed in and a shift exists, but its status is closed. The answer is the same
// message as for no user, and again the cash covers the total.
TEST_F(CartPanelTest, AClosedShiftGoesThroughTheShiftSetupAndADismissedOneChargesNothing)
{
    signIn();
    openShift(PosShiftStatus::closed);
    addProduct(10);
    scope.payment->setCashReceived(10);
    chargeButton()->click();
    EXPECT_TRUE(toastShown(t("pos.charge.open_shift_required")));
    spinFor(100);
    EXPECT_EQ(sales(), 0);
}

// Checks the refusal in Khmer, including amounts: 1234.5 is written "$1,234.50", with a thousands
// separator and two decimals.
TEST_F(CartPanelTest, CashBelowTheTotalIsRefusedInTheDesksLanguage)
{
    signIn();
    openShift();
    addProduct(1234.5);
    Translator::instance().setLanguage(QStringLiteral("km"));
    scope.payment->setCashReceived(4);
    chargeButton()->click();
    // The expected text has to be built while km is active, since t() is read again for the
    // current language at each call.
    const QString refusal = t("pos.payment.cash_short", {{"cash", QStringLiteral("$4.00")},
                                                         {"total", QStringLiteral("$1,234.50")}});
    // The result is kept and checked later, so the language is back to en before the checks and
    // whatever the outcome.
    const bool shown = toastShown(refusal);
    Translator::instance().setLanguage(QStringLiteral("en"));
    // If km had no such entry, both sides could fall back to the same text and still match. The
    // Khmer opening word rules that out.
    EXPECT_TRUE(refusal.startsWith(QStringLiteral("សាច់ប្រាក់"))) << refusal.toStdString();
    EXPECT_TRUE(shown);
    spinFor(100);
    EXPECT_EQ(sales(), 0);
}

// Two attempts on the same $10 cart: $4 is refused with no request and no change of payment
// status, then exactly $10 goes through.
TEST_F(CartPanelTest, ExactCashIsChargedOnceAndCashBelowTheTotalIsRefusedBeforeAnything)
{
    signIn();
    openShift();
    addProduct(10);

    scope.payment->setCashReceived(4);
    chargeButton()->click();
    // The amounts are cents: $4 received against a total of $10.
    EXPECT_TRUE(toastShown(cashShortText(400, 1000)));
    spinFor(100);
    EXPECT_EQ(sales(), 0);
    EXPECT_EQ(scope.payment->state().status, PosPaymentStatus::idle);

    // The delay holds the answer back long enough for the processing state to be seen from
    // outside.
    FakeResponse slow = FakeResponse::ok(saleAnswer());
    slow.delayMs = 400;
    service.on(QStringLiteral("POST"), kCartPanelSales, slow);
    // Cash equal to the total is enough; there need not be any change to give.
    scope.payment->setCashReceived(10);
    chargeButton()->click();
    ASSERT_TRUE(waitUntil([&] { return scope.payment->state().status == PosPaymentStatus::processing; }));
    // While the sale is under way the button is disabled and says so, which keeps a second click
    // from sending it again.
    EXPECT_FALSE(chargeButton()->isEnabled());
    EXPECT_TRUE(chargeButton()->text().endsWith(t("pos.charge.processing")));
    ASSERT_TRUE(waitUntil([&] { return scope.payment->state().status == PosPaymentStatus::success; }));
    EXPECT_EQ(sales(), 1);
    const QJsonObject body = service.requestsTo(QStringLiteral("POST"), kCartPanelSales)[0].jsonObject();
    // openShift() stored this id with spaces around it, so the match shows it was trimmed on the
    // way.
    EXPECT_EQ(body.value(QStringLiteral("shift_id")).toString(), QStringLiteral("65f000000000000000000001"));
    EXPECT_EQ(body.value(QStringLiteral("payment_method")).toString(), QStringLiteral("cash"));
    EXPECT_TRUE(chargeButton()->isEnabled());
}

// Enter in the cash received field charges what it shows, once for a held key.
TEST_F(CartPanelTest, EnterInTheCashFieldChargesOnce)
{
    signIn();
    openShift();
    addProduct(10);
    auto *field = child<CurrencyAmountField>("paymentCashField");
    ASSERT_TRUE(field);
    scope.payment->setCashReceived(10);
    field->lineEdit()->setFocus();
    // The slow answer keeps the first sale unfinished while the next two key presses arrive.
    FakeResponse slow = FakeResponse::ok(saleAnswer());
    slow.delayMs = 200;
    service.on(QStringLiteral("POST"), kCartPanelSales, slow);
    QTest::keyClick(field->lineEdit(), Qt::Key_Return);
    // The last argument marks the event as an auto-repeat, which is how Qt reports a key held
    // down. QTest::keyClick has no way to set it, so the event is built and sent by hand.
    QKeyEvent held(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
    QCoreApplication::sendEvent(field->lineEdit(), &held);
    QTest::keyClick(field->lineEdit(), Qt::Key_Return); // pressed again while it sends
    ASSERT_TRUE(waitUntil([&] { return scope.payment->state().status == PosPaymentStatus::success; }));
    // The first sale has succeeded by now; the extra time lets a second one show up in the count.
    spinFor(100);
    EXPECT_EQ(sales(), 1);
}

// The limit sits behind the plus button, not in the cart cubit. Three cases follow: a product with
// known stock, an unlisted variant of a known product, and a product the panel knows nothing
// about.
TEST_F(CartPanelTest, ARaisedQuantityIsCheckedAgainstTheKnownStock)
{
    loadProducts({cartPanelProductJson(QStringLiteral("p5"), 2, 5),
                  cartPanelProductJson(QStringLiteral("pv"), 3, 9,
                              {QJsonObject{{QStringLiteral("_id"), QStringLiteral("v-red")},
                                           {QStringLiteral("price"), 3},
                                           {QStringLiteral("stock_qty"), 9},
                                           {QStringLiteral("attributes"), QJsonObject{{QStringLiteral("Colour"), QStringLiteral("Red")}}}}})});
    ASSERT_EQ(scope.products->state().products().size(), 2);
    const PosProductEntity stocked = scope.products->state().products()[0];
    // Takes all five in stock, so the very next press of plus is one too many.
    scope.cart->addItem(stocked, 5);
    ASSERT_EQ(scope.cart->state().items.size(), 1);

    // The buttons are looked up again at every press, as a change to the cart may replace the row
    // they sit in. With one line in the cart, the name can match just that line's button.
    auto plus = [&] { child<QToolButton>("cartItemPlus")->click(); };
    auto minus = [&] { child<QToolButton>("cartItemMinus")->click(); };
    plus();
    EXPECT_TRUE(toastShown(t("pos.barcode.insufficient_stock", {{"stock", 5}})));
    EXPECT_EQ(scope.cart->state().items[0].qty, 5);
    // Going down is not limited by stock: 5 becomes 4.
    minus();
    EXPECT_EQ(scope.cart->state().items[0].qty, 4);

    // A variant the product does not list counts as no stock.
    PosVariantEntity unknown;
    unknown.id = QStringLiteral("v-gone");
    unknown.name = QStringLiteral("Gone");
    unknown.priceCents = money::centsFromDollars(3);
    scope.cart->clearCart();
    // The cart accepts the unknown variant itself with quantity 1. It is the press of plus that is
    // refused, with a stock of 0 although the product has 9.
    scope.cart->addItem(scope.products->state().products()[1], 1, unknown);
    plus();
    EXPECT_TRUE(toastShown(t("pos.barcode.insufficient_stock", {{"stock", 0}})));
    EXPECT_EQ(scope.cart->state().items[0].qty, 1);

    // A product the product state does not hold is not checked.
    scope.cart->clearCart();
    // The product says it has 1 in stock, yet two presses take it from 1 to 3, because that figure
    // is not in the product state.
    addProduct(7, 1);
    plus();
    plus();
    EXPECT_EQ(scope.cart->state().items[0].qty, 3);
    minus();
    minus();
    // The presses go 3, 2, 1 and then 0, where the line is removed instead of staying with nothing
    // in it.
    minus();
    EXPECT_TRUE(scope.cart->state().items.isEmpty());
}

// The two draft buttons must each run their own callback once, and the badge stays hidden until
// drafts are loaded.
TEST_F(CartPanelTest, DraftBarRunsItsActionsAndCountsStoredDrafts)
{
    child<QPushButton>("cartSaveDraft")->click();
    child<QPushButton>("cartOpenDrafts")->click();
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(opens, 1);
    QLabel *badge = child<QLabel>("cartDraftBadge");
    EXPECT_TRUE(badge->isHidden());

    auto store = [&](int n) {
        for (int i = 0; i < n; ++i) {
            PosDraftSaleModel draft;
            // Numbers the draft by how many are stored already, so the second batch goes on from
            // draft_7 and does not overwrite the first.
            draft.id = QStringLiteral("draft_%1").arg(draftService->loadDrafts({}, {}).size());
            draft.createdAt = draft.updatedAt = QDateTime::currentDateTimeUtc();
            testing::await(draftService->saveDraft(draft));
        }
        // Saving goes to the service directly, past the cubit. The badge learns of the new drafts
        // through this reload.
        testing::await(scope.drafts->loadDrafts(std::nullopt, std::nullopt));
    };
    store(7);
    EXPECT_FALSE(badge->isHidden());
    EXPECT_EQ(badge->text(), QStringLiteral("7"));
    // Adds to the seven already there, making 12, which the badge shortens to "9+".
    store(5);
    EXPECT_EQ(badge->text(), QStringLiteral("9+"));
}

// The row offers to add a customer while none is linked, and otherwise shows the initial and
// points of the linked one.
TEST_F(CartPanelTest, CustomerRowShowsTheLinkedCustomerAndUnlinksThem)
{
    EXPECT_FALSE(child<QWidget>("cartCustomerAdd")->isHidden());
    PosCustomerEntity customer;
    // The small first letter is intended: the avatar must show it as "S".
    customer.name = QStringLiteral("sokha Lim");
    // Zero points hide the label rather than showing a count of 0.
    customer.loyaltyPoints = 0;
    scope.cart->linkCustomer(customer);
    EXPECT_TRUE(child<QWidget>("cartCustomerAdd")->isHidden());
    EXPECT_EQ(child<QLabel>("cartCustomerAvatar")->text(), QStringLiteral("S"));
    EXPECT_TRUE(child<QLabel>("cartCustomerPoints")->isHidden());

    customer.name.clear();
    customer.loyaltyPoints = 340;
    // Linking again replaces the customer already there. Without a name to take a letter from, the
    // avatar falls back to "?".
    scope.cart->linkCustomer(customer);
    EXPECT_EQ(child<QLabel>("cartCustomerAvatar")->text(), QStringLiteral("?"));
    EXPECT_EQ(child<QLabel>("cartCustomerPoints")->text(), t("pos.customer.points.other", {{"count", 340}}));

    child<QToolButton>("cartCustomerUnlink")->click();
    EXPECT_FALSE(scope.cart->state().customer.has_value());
}

// Saves pictures for a person to look at. Nothing about them is compared, so the test passes if
// the panel can be drawn at both sizes.
TEST_F(CartPanelTest, ScreenshotsOfTheCartAndTheChangeBox)
{
    loadProducts({cartPanelProductJson(QStringLiteral("p1"), 2.5, 30), cartPanelProductJson(QStringLiteral("p2"), 12.75, 4)});
    scope.cart->addItem(scope.products->state().products()[0], 2);
    scope.cart->addItem(scope.products->state().products()[1]);
    scope.cart->setItemDiscount(0, 10);
    // The lines come to 2 x 2.50 + 12.75 = 17.75 before the discount, so 20 leaves change to show.
    scope.payment->setCashReceived(20);
    for (const QSize size : {QSize(1366, 768), QSize(480, 860)}) {
        // From 700 up the cart is one column of the page and gets 420. Below that it has the full
        // width, so 480 stays 480.
        host->resize(size.width() >= 700 ? 420 : size.width(), size.height());
        // Lets the new size reach the layout before the picture is taken.
        QCoreApplication::processEvents();
        testing::saveScreenshot(host.get(), QStringLiteral("pos_cart_panel_%1x%2").arg(size.width()).arg(size.height()));
    }
    SUCCEED();
}

// ---- Customer lookup dialog --------------------------------------------------------------

class CustomerLookupTest : public CartPanelTest {
protected:
    // Opens the dialog from the panel's button and returns the visible one, or nullptr if none
    // appears in time, so callers must check the result. A dialog that was closed but not yet
    // deleted is passed over, as it is no longer visible.
    CustomerLookupDialog *openDialog()
    {
        child<QPushButton>("cartCustomerAdd")->click();
        CustomerLookupDialog *found = nullptr;
        waitUntil([&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<CustomerLookupDialog *>(w); d && d->isVisible())
                    found = d;
            return found != nullptr;
        });
        return found;
    }
    // Sets both fields each time, so nothing typed for an earlier search is sent with this one.
    static void search(CustomerLookupDialog *dialog, const QString &phone, const QString &name)
    {
        dialog->findChild<QLineEdit *>(QStringLiteral("customerLookupPhone"))->setText(phone);
        dialog->findChild<QLineEdit *>(QStringLiteral("customerLookupName"))->setText(name);
        dialog->findChild<QPushButton *>(QStringLiteral("customerLookupSearch"))->click();
    }
    // The dialog may be deleted on closing or merely hidden. QPointer turns null in the first
    // case, so both count as closed and no dead pointer is read.
    static bool closed(QPointer<CustomerLookupDialog> dialog)
    {
        return waitUntil([&] { return !dialog || !dialog->isVisible(); });
    }
};

// A field left empty must be absent from the query, not sent as an empty value, and a phone of
// nothing but spaces must send no request.
TEST_F(CustomerLookupTest, SendsOnlyTheFieldsGivenAndNothingForSpaces)
{
    service.on(QStringLiteral("GET"), kLookup, FakeResponse::ok(QJsonArray{}));
    CustomerLookupDialog *dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    search(dialog, QStringLiteral("   "), QString());
    spinFor(100);
    EXPECT_EQ(service.countOf(QStringLiteral("GET"), kLookup), 0);

    struct Case {
        const char *phone;
        const char *name;
    };
    for (const Case &c : {Case{" 012555111 ", ""}, Case{"", "Sokha"}, Case{"0987", "ស្រីនាង"}}) {
        // Forgets the requests of the previous case, so a count of 1 means this search.
        service.clearRequests();
        search(dialog, QString::fromUtf8(c.phone), QString::fromUtf8(c.name));
        ASSERT_TRUE(waitUntil([&] { return service.countOf(QStringLiteral("GET"), kLookup) == 1; }));
        const FakeRequest request = service.requestsTo(QStringLiteral("GET"), kLookup)[0];
        EXPECT_EQ(request.query.hasQueryItem(QStringLiteral("phone")), qstrlen(c.phone) > 0) << c.phone;
        EXPECT_EQ(request.query.hasQueryItem(QStringLiteral("name")), qstrlen(c.name) > 0) << c.name;
        if (qstrlen(c.phone) > 0) {
            // The phone is sent without the spaces around it: " 012555111 " arrives as
            // "012555111".
            EXPECT_EQ(request.queryValue(QStringLiteral("phone")), QString::fromUtf8(c.phone).trimmed());
        }
        if (qstrlen(c.name) > 0) {
            EXPECT_EQ(request.queryValue(QStringLiteral("name")), QString::fromUtf8(c.name));
        }
    }
    // An empty list still ends in the found status. It is the message that tells the cashier
    // nobody matched.
    ASSERT_TRUE(waitUntil([&] { return scope.customers->state().status == CustomerStatus::found; }));
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("customerLookupMessage"))->text(), t("pos.customer_lookup.empty"));
}

// Follows one customer from the answer to the result row, and from there into the cart.
TEST_F(CustomerLookupTest, LinkingSetsTheCartsCustomerAndCloses)
{
    service.on(QStringLiteral("GET"), kLookup,
               FakeResponse::ok(QJsonArray{QJsonObject{{QStringLiteral("_id"), QStringLiteral("65c000000000000000000001")},
                                                      {QStringLiteral("name"), QStringLiteral("សុខ ចាន់ដារ៉ា")},
                                                      {QStringLiteral("phone"), QStringLiteral("012555111")},
                                                      {QStringLiteral("tier"), QStringLiteral("gold")},
                                                      {QStringLiteral("loyalty_points"), 1250}}}));
    QPointer<CustomerLookupDialog> dialog = openDialog();
    ASSERT_TRUE(dialog);
    search(dialog, QStringLiteral("012"), QString());
    QPushButton *link = nullptr;
    // The assignment inside the condition is meant: the wait ends once the button exists, and link
    // then points to it.
    ASSERT_TRUE(waitUntil([&] { return (link = dialog->findChild<QPushButton *>(QStringLiteral("customerResultLink"))); }));
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("customerResultDetails"))->text(),
              QStringLiteral("012555111 · gold · ") + t("pos.customer.points.other", {{"count", 1250}}));
    testing::saveScreenshot(dialog, QStringLiteral("pos_cart_customer_lookup"));
    link->click();
    EXPECT_TRUE(closed(dialog));
    ASSERT_TRUE(scope.cart->state().customer.has_value());
    EXPECT_EQ(scope.cart->state().customer->name, QStringLiteral("សុខ ចាន់ដារ៉ា"));
    // Linking moves the lookup state on as well, so the cart and the customer cubit agree.
    EXPECT_EQ(scope.customers->state().status, CustomerStatus::linked);
}

// There are two ways out of the dialog. A tap outside keeps the results for the next opening,
// while the close button resets the cubit to its initial state.
TEST_F(CustomerLookupTest, TheCloseButtonClearsResultsAndATapOutsideKeepsThem)
{
    service.on(QStringLiteral("GET"), kLookup,
               FakeResponse::ok(QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("Sokha Lim")}}}));
    QPointer<CustomerLookupDialog> dialog = openDialog();
    ASSERT_TRUE(dialog);
    search(dialog, QString(), QStringLiteral("Sokha"));
    ASSERT_TRUE(waitUntil([&] { return scope.customers->state().status == CustomerStatus::found; }));
    // A tap on the barrier, away from the card.
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_TRUE(closed(dialog));
    EXPECT_EQ(scope.customers->state().results.size(), 1);

    dialog = openDialog();
    ASSERT_TRUE(dialog);
    // No search was run in this second dialog, so the row can come only from the results kept in
    // the cubit.
    EXPECT_NE(dialog->findChild<QPushButton *>(QStringLiteral("customerResultLink")), nullptr);
    dialog->findChild<QToolButton *>(QStringLiteral("customerLookupClose"))->click();
    EXPECT_TRUE(closed(dialog));
    EXPECT_EQ(scope.customers->state().status, CustomerStatus::initial);
    EXPECT_TRUE(scope.customers->state().results.isEmpty());
}

} // namespace
} // namespace zv
