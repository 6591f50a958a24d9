/*
 * Runs the whole selling screen with real cubits over a fake HTTP service, a local printer sink
 * and draft boxes in a temporary folder. The fixture holds the objects that tests drive or
 * inspect, and open() wires them into a scope and pushes the screen on a navigator, so
 * replacements and scripted answers must be set before open(). Most tests then change the cart or
 * the payment and check what follows in the cart, customer display, toasts, log, requests and
 * printed jobs. Tests that leave and reopen the screen check what the cart keeper and the box of
 * paid sales carry over. The KHQR fixture adds payment dialogs and that box on top.
 */
#include "feature/pos/presentation/pages/pos_screen.h"

#include "core/di/service_locator.h"
#include "core/routing/navigator.h"
#include "core/services/translator.h"
#include "core/storage/box_store.h"
#include "core/utils/async.h"
#include "core/utils/money.h"
#include "core/utils/ordered_json.h"
#include "core/utils/store_clock.h"
#include "core/session/auth_response.h"
#include "core/session/user.h"
#include "feature/pos/data/services/pos_draft_sale_service.h"
#include "feature/pos/domain/repositories/currency_repository.h"
#include "feature/pos/domain/repositories/pos_repository.h"
#include "feature/pos/domain/services/customer_display_window_service.h"
#include "feature/pos/presentation/cubit/currency_cubit.h"
#include "feature/pos/presentation/cubit/customer_cubit.h"
#include "feature/pos/presentation/cubit/draft_sale_cubit.h"
#include "feature/pos/presentation/cubit/payment_cubit.h"
#include "feature/pos/presentation/cubit/pos_cart_keeper.h"
#include "feature/pos/presentation/cubit/pos_shift_report_cubit.h"
#include "feature/pos/presentation/cubit/bakong_cubit.h"
#include "feature/pos/presentation/cubit/sale_history_cubit.h"
#include "feature/pos/presentation/held_sale_repository.h"
#include "feature/pos/presentation/pages/page_test_support.h"
#include "feature/pos/presentation/pos_page_fixture.h"
#include "feature/pos/presentation/widgets/bakong_payment_dialog.h"
#include "feature/pos/presentation/widgets/barcode_scan_field.h"
#include "feature/pos/presentation/widgets/pending_paid_sales.h"
#include "feature/pos/data/services/paid_sale_recorder.h"
#include "feature/pos/presentation/widgets/currency_amount_field.h"
#include "feature/pos/presentation/widgets/pos_product_card.h"
#include "feature/pos/presentation/widgets/product_grid.h"
#include "feature/pos/presentation/widgets/product_panel.h"
#include "feature/pos/presentation/widgets/pos_layout.h"
#include "feature/pos/presentation/widgets/pos_top_bar.h"
#include "feature/pos/presentation/widgets/variant_selector_dialog.h"
#include "feature/printing/data/services/printer/printer_manager.h"
#include "feature/printing/data/services/printer/thermal_printer_service.h"
#include "feature/printing/presentation/cubit/printer_cubit.h"
#include "feature/printing/printer_test_support.h"
#include "shared/widgets/sheet_host.h"
#include "support/plain_text_check.h"
#include "support/printer_sink.h"
#include "support/screenshot.h"
#include "support/toast_texts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QJsonArray>
#include <QTest>
#include <QStackedWidget>
#include <QToolButton>

#include <mutex>

namespace zv {
namespace {

using testing::FakeRequest;
using testing::FakeResponse;
using testing::pageOf;
using testing::productJson;
using testing::waitUntil;
using testing::variantJson;


// Log lines of the test, kept while one is installed.
class LogCapture {
public:
    // Qt returns the handler it replaces, which is kept so that messages can still be passed on.
    // Only one capture may exist at a time, because the state is static.
    LogCapture() { s_current = this; s_previous = qInstallMessageHandler(&LogCapture::handle); }
    // Puts the old handler back before clearing the pointer, so that new messages stop coming here
    // first.
    ~LogCapture()
    {
        qInstallMessageHandler(s_previous);
        s_current = nullptr;
    }
    // Returns a copy made under the lock, because Qt calls the handler on whichever thread logs
    // and the list may grow while a test reads it.
    QStringList lines() const
    {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }
    // Counts lines that contain the part, not occurrences: a line with the text twice counts once.
    int count(const QString &part) const
    {
        int n = 0;
        for (const QString &line : lines())
            n += line.contains(part) ? 1 : 0;
        return n;
    }

private:
    // Records the message and then hands it to the earlier handler, so capturing does not silence
    // the normal output.
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (s_current) {
            std::lock_guard lock(s_current->m_mutex);
            s_current->m_lines.append(message);
        }
        if (s_previous)
            s_previous(type, context, message);
    }
    mutable std::mutex m_mutex;
    QStringList m_lines;
    // Static because a Qt message handler is a plain function pointer, with no argument through
    // which to pass the object.
    static inline LogCapture *s_current = nullptr;
    static inline QtMessageHandler s_previous = nullptr;
};

// Settings held in memory and answered without a wait. Tests fill `stored` before opening the
// screen to choose the rate and whether riel is enabled.
class DefaultCurrency final : public CurrencyRepository {
public:
    CurrencySettingsEntity stored;
    QCoro::Task<CurrencySettingsEntity> getSettings() override { co_return stored; }
    QCoro::Task<> saveSettings(CurrencySettingsEntity settings) override
    {
        stored = settings;
        // Tells the other holders over this repository that a save has happened; the test that
        // saves a rate on a second cubit relies on it to reach the open screen.
        Q_EMIT settingsChanged();
        co_return;
    }
    QCoro::Task<> recordRateChange(QString, SupportedCurrency, bool, double, double) override { co_return; }
    QCoro::Task<QList<CurrencyAuditLogEntry>> getAuditLog() override { co_return {}; }
};

// A machine without a second screen. Opening always fails, so the selling screen has to fall back
// to its in-app customer page.
class FailingWindow final : public CustomerDisplayWindowService {
public:
    QCoro::Task<void> openDisplay() override
    {
        throw std::runtime_error("no second screen");
        // Never reached, but it makes the function a coroutine: the exception is then delivered
        // when the task is awaited, and not thrown by the call itself.
        co_return;
    }
};

// Drafts whose deletion fails a given number of times before it works.
class StubbornDrafts final : public PosDraftSaleService {
public:
    using PosDraftSaleService::PosDraftSaleService;
    // Counts down with each failed deletion; at 0 deletions go through to the real service.
    int failuresLeft = 0;
    int attempts = 0;
    QCoro::Task<> deleteDraft(QString draftId) override
    {
        // Counted before the failure, so refused and successful deletions both show in `attempts`.
        ++attempts;
        if (failuresLeft > 0) {
            --failuresLeft;
            throw std::runtime_error("database is locked");
        }
        co_await PosDraftSaleService::deleteDraft(draftId);
    }
};

// The answer to a recorded sale. `_id` is the same in every answer and only `sale_id` varies, and
// it is `sale_id` that the screen logs and remembers as the sale's id.
QJsonObject posScreenSale(const QString &id, double total)
{
    return QJsonObject{{QStringLiteral("_id"), QStringLiteral("65f0c0ffee00000000000001")},
                       {QStringLiteral("sale_id"), id},
                       {QStringLiteral("receipt_number"), QStringLiteral("R-0001")},
                       {QStringLiteral("total"), total},
                       {QStringLiteral("payment_method"), QStringLiteral("cash")}};
}

// The fixture for the selling screen. Objects that must survive a screen, such as the session, the
// cart keeper and the draft store, are members, while open() makes the remaining cubits anew for
// each screen.
class PosScreenTest : public testing::PosPanelFixture {
protected:
    // Prepares one coffee in the shop, a sale answer with id S1, a signed-in cashier with an open
    // shift, and an empty navigator. The screen itself is left to open(), so that a test can still
    // swap parts.
    void SetUp() override
    {
        // Goes first because the steps below already use the base's service and window.
        PosPanelFixture::SetUp();
        testing::useLoopbackPrinterAddress();
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
        // listening printer.
        ASSERT_TRUE(sink.start());
        service.onHandler(QStringLiteral("GET"), QStringLiteral("pos/products"), [](const FakeRequest &) {
            return pageOf({productJson(QStringLiteral("p-coffee"), QStringLiteral("Iced Coffee · កាហ្វេទឹកកក"), 27.0, 9)});
        });
        service.on(QStringLiteral("POST"), QStringLiteral("pos/sales"), FakeResponse::ok(posScreenSale(QStringLiteral("S1"), 27)));

        printerService = std::make_shared<ThermalPrinterService>(
            profiles, PrinterProfile::receipt, std::make_shared<PrinterManager>(testing::quickOptions(pauses)), &prefs);
        // The port is known only after the sink has started, which is why the configuration
        // follows it.
        printerService->updateConfig(testing::networkConfig(sink.port()));
        drafts = std::make_shared<DraftSaleCubit>(std::make_shared<PosDraftSaleService>(box));
        payment = std::make_shared<PaymentCubit>(repository);

        User user;
        user.id = QStringLiteral("u1");
        user.userName = QStringLiteral("sokha");
        // The spaces around this name and around the terminal id below are part of the data: the
        // screen must trim them, and a test expects the terminal as "t1".
        user.firstName = QStringLiteral(" Sokha ");
        user.lastName = QStringLiteral("Chan");
        AuthResponse session;
        session.accessToken = QStringLiteral("token");
        session.user = user;
        // Waits until the session is stored before the shift is attached to it.
        testing::await(auth->setAuth(session));
        PosShiftEntity shift;
        shift.id = QStringLiteral("sh1");
        shift.terminalId = QStringLiteral(" t1 ");
        shift.cashierId = QStringLiteral("u1");
        auth->setPosShift(shift);

        // The host belongs to the window but sits in no layout, so tests that resize the window
        // must resize the host as well.
        host = new QStackedWidget(window.get());
        host->resize(window->size());
        // The route builder returns null because these tests push finished pages and do not ask
        // for named routes.
        navigator = std::make_unique<Navigator>(host, [](const RouteSettings &) -> QWidget * { return nullptr; },
                                                QStringLiteral("/"));
    }
    // The navigator works on the host, a child of the base's window, so it goes before the base
    // takes its own objects down.
    void TearDown() override
    {
        navigator.reset();
        PosPanelFixture::TearDown();
    }

    // Builds a selling screen from the members as they are at this moment. Replacing `payment`,
    // `drafts`, `cart` or `barClock` afterwards does not touch the open screen, so a test swaps
    // them first. A second call, after leaveScreen(), stands for coming back in the same session.
    PosScreen *open()
    {
        PosScope s = scope();
        s.customers = std::make_shared<CustomerCubit>(repository);
        s.payment = payment;
        s.printer = std::make_shared<PrinterCubit>(printerService);
        s.saleHistory = std::make_shared<SaleHistoryCubit>(repository);
        s.shiftReport = std::make_shared<PosShiftReportCubit>(repository);
        s.drafts = drafts;
        s.currency = std::make_shared<CurrencyCubit>(currencyRepository);
        s.navigator = navigator.get();
        PosScreen::Options options;
        options.panel = services();
        options.auth = auth;
        options.display = display;
        options.displayWindow = std::make_shared<FailingWindow>();
        // Without a test's own clock the bar stands at a fixed time, so its text does not depend
        // on when the tests run.
        options.clock = barClock ? barClock : [] { return QDateTime(QDate(2026, 3, 14), QTime(9, 30)); };
        // Clears the success message from the customer display after 50 ms, so tests can wait for
        // it quickly.
        options.displayClearMs = 50;
        // The same keeper goes to every screen of a test, which is what lets a cart come back on
        // the next one.
        options.cartKeeper = &keeper;
        screen = new PosScreen(s, nullptr, options);
        // The lambda captures nothing and gets its pointers as parameters. Parameters are copied
        // into the coroutine's frame, while captures would stay in the temporary lambda and dangle
        // once the coroutine had suspended.
        detach([](Navigator *nav, QWidget *page) -> QCoro::Task<> {
            co_await nav->pushPage(page, RouteSettings{QStringLiteral("/pos"), {}});
        }(navigator.get(), screen),
               QStringLiteral("test"));
        window->show();
        return screen;
    }

    // A page under the selling screen, so that the screen can be left.
    void pushBasePage()
    {
        // Takes the navigator as a parameter for the same reason as in open(): the coroutine may
        // outlive the lambda object.
        auto push = [](Navigator *nav) -> QCoro::Task<> {
            co_await nav->pushPage(new QWidget, RouteSettings{QStringLiteral("/"), {}});
        };
        detach(push(navigator.get()), QStringLiteral("test"));
    }
    // As the rail or a layout switch does: the screen goes, and with it its holders.
    bool leaveScreen()
    {
        // Taken before the pop, because the pointer turns null only if it is already watching when
        // the screen is deleted. The deletion may need the event loop, hence the wait. Afterwards
        // `screen` dangles until the next open().
        QPointer<PosScreen> gone(screen);
        navigator->pop();
        return waitUntil([&] { return gone.isNull(); });
    }

    // Matches the product the service lists in id, price and stock, so it can be put in the cart
    // without going through the grid. Two of them make 54.00.
    PosProductEntity coffee() const
    {
        PosProductEntity p;
        p.id = QStringLiteral("p-coffee");
        p.name = QStringLiteral("Iced Coffee");
        p.priceCents = money::centsFromDollars(27.0);
        p.stockQty = 9;
        return p;
    }

    // Leaves out connections that carried no bytes, so for a paid cash sale index 0 is the drawer
    // command and index 1 the receipt.
    QList<QByteArray> printedJobs() const
    {
        QList<QByteArray> out;
        for (const QByteArray &job : sink.jobs())
            if (!job.isEmpty())
                out.append(job);
        return out;
    }

    // Pays one coffee: 30.00 covers 27.00. It returns when the charge has been answered, but the
    // printing that follows may still be running and has to be waited for.
    void pay()
    {
        payment->setCashReceived(30.0);
        testing::await(payment->charge(cart->state(), QStringLiteral("sh1"), QStringLiteral("t1")));
    }

    // Declared before the stores because their initialisers use its path. Members are destroyed in
    // reverse, so the folder is removed only after the boxes and preferences in it are gone.
    QTemporaryDir boxes;
    BoxStore store{boxes.path() + QStringLiteral("/b"), boxes.path() + QStringLiteral("/f")};
    std::shared_ptr<StringBox> box = store.openStringBox(QStringLiteral("pos_drafts"));
    Preferences prefs{boxes.filePath(QStringLiteral("printer.ini"))};
    std::shared_ptr<testing::FakeProfileRepository> profiles = std::make_shared<testing::FakeProfileRepository>();
    testing::RecordedPauses pauses;
    testing::PrinterSink sink;
    std::shared_ptr<ThermalPrinterService> printerService;
    std::shared_ptr<DraftSaleCubit> drafts;
    std::shared_ptr<PaymentCubit> payment;
    std::shared_ptr<DefaultCurrency> currencyRepository = std::make_shared<DefaultCurrency>();
    std::shared_ptr<AuthService> auth = std::make_shared<AuthService>();
    // Remembers the cart and the cash currency per cashier between screens; it belongs to the
    // fixture and so outlives each of them.
    PosCartKeeper keeper;
    // Read only when open() runs; left empty, the fixed time is used.
    std::function<QDateTime()> barClock;
    QStackedWidget *host = nullptr;
    std::unique_ptr<Navigator> navigator;
    // The screen opened last. It is not owned here: popping it from the navigator deletes it.
    PosScreen *screen = nullptr;
};

// The rule behind the cashier's name in isolation, without a screen.
TEST(PosScreenRules, TheCashierIsShownByFullNameElseByUserName)
{
    User both;
    both.userName = QStringLiteral("sokha");
    both.firstName = QStringLiteral(" Sokha ");
    both.lastName = QStringLiteral(" Chan ");
    // Keeps the last name and blanks the first. The result is the user name and not "Chan", so a
    // last name alone is not enough.
    User lastOnly = both;
    lastOnly.firstName = QStringLiteral("  ");
    EXPECT_EQ(PosScreen::cashierDisplayName(both), QStringLiteral("Sokha Chan"));
    EXPECT_EQ(PosScreen::cashierDisplayName(lastOnly), QStringLiteral("sokha"));
    EXPECT_EQ(PosScreen::cashierDisplayName(std::nullopt), QString());
}

// Waits for the drafts, the settings and the products one after another, since they load
// independently and in no promised order.
TEST_F(PosScreenTest, OpeningLoadsProductsSettingsAndTheCashiersDraftsOnce)
{
    open();
    ASSERT_TRUE(waitUntil([this] { return drafts->state().status == DraftSaleStatus::loaded; }));
    EXPECT_EQ(drafts->state().cashierId, QStringLiteral("u1"));
    // The shift holds " t1 ", so this also shows that the id is trimmed before drafts are looked
    // up by it.
    EXPECT_EQ(drafts->state().terminalId, QStringLiteral("t1"));
    ASSERT_TRUE(waitUntil([this] { return screen->scope().currency->state().status == CurrencyStatus::loaded; }));
    ASSERT_TRUE(waitUntil([this] { return products->state().status == PosProductStatus::loaded; }));
    // Lets a second product load, if there were one, reach the service before the count is taken.
    testing::spinFor(50);
    EXPECT_EQ(service.countOf(QStringLiteral("GET"), QStringLiteral("pos/products")), 1);
    ASSERT_TRUE(screen->currentShift().has_value());
    EXPECT_NE(screen->topBar()->findChild<QWidget *>(QStringLiteral("posShiftBadge")), nullptr);
    // Stored settings equal to the defaults are no change for the customer display.
    EXPECT_EQ(display->currency, CurrencySettingsEntity{});
}

// The display must react to changes in the cart and in the payment, whichever of the two moves.
TEST_F(PosScreenTest, ACashPaymentFollowsTheCartOnTheCustomerDisplay)
{
    open();
    cart->addItem(coffee(), 1);
    payment->setCashReceived(10.0);
    ASSERT_TRUE(display->current.has_value());
    EXPECT_EQ(display->current->status, CustomerDisplayPaymentStatus::showingCash);
    EXPECT_DOUBLE_EQ(display->current->amount, 27.0);
    // 10.00 does not cover 27.00, yet it is passed on as typed; the display shows progress and
    // does not judge the amount.
    EXPECT_EQ(display->current->cashGiven, 10.0);
    // Only the cart changes here and the cash is not typed again, so the new amount of 2 × 27 can
    // reach the display through the cart alone.
    cart->addItem(coffee(), 1);
    EXPECT_DOUBLE_EQ(display->current->amount, 54.0);
    // The cash message belongs to the cash method, so choosing another method withdraws it.
    payment->selectMethod(PosPaymentMethod::qr);
    EXPECT_FALSE(display->current.has_value());
}

TEST_F(PosScreenTest, AFailedChargeToastsItsMessageOrTheGenericOne)
{
    open();
    // The failure carries an empty message, which brings the choice between the service's words
    // and the general text into play.
    service.on(QStringLiteral("POST"), QStringLiteral("pos/sales"), FakeResponse::failure(422, QString()));
    cart->addItem(coffee(), 1);
    pay();
    ASSERT_EQ(payment->state().status, PosPaymentStatus::failure);
    const QString expected = payment->state().errorMessage.value_or(t("pos.payment.failed"));
    ASSERT_TRUE(waitUntil([&] { return testing::toastMessageTexts(screen).contains(expected); }));
    // A failed charge leaves the cart as it was, so the cashier can try again.
    EXPECT_EQ(cart->state().items.size(), 1);
}

// Follows one paid sale through all its effects: log, cart, payment, draft, customer display,
// product reload, drawer and receipt. It then repeats the sale id to show that none of this runs
// twice.
TEST_F(PosScreenTest, APaidCartIsClearedAndThenTheDrawerOpensAndTheReceiptPrints)
{
    LogCapture log;
    open();
    ASSERT_TRUE(waitUntil([this] { return drafts->state().status == DraftSaleStatus::loaded; }));
    ASSERT_TRUE(waitUntil([this] { return products->state().status == PosProductStatus::loaded; }));
    cart->addItem(coffee(), 1);
    // The cart is saved as a draft and loaded back, so that the payment has a stored draft to
    // delete.
    const QString draftId = testing::await(drafts->saveDraft(cart->state(), QStringLiteral("u1"), QStringLiteral("Sokha Chan"),
                                                            QStringLiteral("sh1"), QStringLiteral("t1")));
    ASSERT_FALSE(draftId.isEmpty());
    screen->loadDraft(drafts->state().drafts.first());
    ASSERT_EQ(screen->loadedDraftId(), draftId);
    // The grid has loaded already, so the reload after the sale is counted from here.
    const int loadsBefore = service.countOf(QStringLiteral("GET"), QStringLiteral("pos/products"));

    pay();
    EXPECT_EQ(log.count(QStringLiteral("[POS] Payment confirmed: saleId=S1, method=cash, total=27")), 1);
    // The cart, the payment and the loaded draft are checked with no wait: the screen resets them
    // while the charge is being answered, before any printing.
    EXPECT_TRUE(cart->state().items.isEmpty());
    EXPECT_EQ(payment->state().status, PosPaymentStatus::idle);
    EXPECT_FALSE(screen->loadedDraftId().has_value());
    EXPECT_EQ(display->successes, 1);
    ASSERT_TRUE(waitUntil([this] { return !display->current.has_value(); }));
    // Exactly one more load, which brings the stock up to date after the sale.
    ASSERT_TRUE(waitUntil([&] { return service.countOf(QStringLiteral("GET"), QStringLiteral("pos/products")) == loadsBefore + 1; }));
    ASSERT_TRUE(waitUntil([this] { return drafts->state().drafts.isEmpty(); }));

    ASSERT_TRUE(waitUntil([&] { return log.count(QStringLiteral("[POS] Post-payment automation finished in")) == 1; }));
    // Connections without bytes are the printer's readiness probes.
    ASSERT_TRUE(waitUntil([this] { return printedJobs().size() == 2 && printedJobs().at(1).size() > 100; }))
        << sink.connectionCount();
    // The first job must be these five bytes and nothing else, and the second holds the receipt
    // number, which fixes the order: the drawer before the paper.
    EXPECT_EQ(printedJobs().at(0), QByteArray::fromHex("1b7000" "19fa"));
    EXPECT_TRUE(printedJobs().at(1).contains("R-0001"));
    // The list is compared whole, so a warning about the drawer or the receipt would fail here as
    // well.
    EXPECT_EQ(testing::toastMessageTexts(screen), QStringList{t("pos.drafts.loaded")}); // no drawer or receipt warning

    // The same sale reported again runs nothing.
    cart->addItem(coffee(), 1);
    // The service answers S1 again. The screen has handled that id, so the new coffee stays in the
    // cart and nothing more is logged or printed.
    pay();
    testing::spinFor(200);
    EXPECT_EQ(log.count(QStringLiteral("Payment confirmed")), 1);
    EXPECT_EQ(printedJobs().size(), 2);
    EXPECT_EQ(cart->state().items.size(), 1);
}

// The guard against repeated sale ids must not apply when the service sends none it can compare.
TEST_F(PosScreenTest, SalesAnsweredWithoutAnIdAreEachHandledAsTheirOwn)
{
    LogCapture log;
    QJsonObject sale = posScreenSale(QString(), 27);
    // Both ids the screen could use are taken out and only a plain `id` is left. The two charges
    // get the same answer, so mistaking blank for a repeat would skip the second sale.
    sale.remove(QStringLiteral("_id"));
    sale.remove(QStringLiteral("sale_id"));
    sale.insert(QStringLiteral("id"), QStringLiteral("65f0c0ffee00000000000002"));
    service.on(QStringLiteral("POST"), QStringLiteral("pos/sales"), FakeResponse::ok(sale));
    open();
    for (int charged = 1; charged <= 2; ++charged) {
        cart->addItem(coffee(), 1);
        pay();
        // Goes 1, then 2: the second answer without an id counts as a sale of its own.
        EXPECT_EQ(log.count(QStringLiteral("Payment confirmed")), charged);
        EXPECT_TRUE(cart->state().items.isEmpty());
        // The first sale's printing must be over before the next begins, so that the count belongs
        // to the right round.
        ASSERT_TRUE(waitUntil(
            [&] { return log.count(QStringLiteral("[POS] Post-payment automation finished in")) == charged; }));
    }
}

// Holds the service's answer back and tries everything a cashier could do in the meantime. The
// cart must stay as sent, and a scanned product must not be lost.
TEST_F(PosScreenTest, TheSaleBeingChargedStaysAsSentAndWhatComesMeanwhileWaitsForTheNextSale)
{
    LogCapture log;
    service.on(QStringLiteral("GET"), QStringLiteral("pos/products/barcode/*"),
               FakeResponse::ok(productJson(QStringLiteral("p-tea"), QStringLiteral("Green Tea"), 2.5, 9)));
    auto gate = std::make_shared<testing::SaleGate>();
    // Put in place before open(), which copies the pointer into the screen's scope. The repository
    // holds the sale until the gate is released.
    payment = std::make_shared<PaymentCubit>(std::make_shared<testing::HeldSaleRepository>(repository, gate));
    open();
    ASSERT_TRUE(waitUntil([this] { return products->state().status == PosProductStatus::loaded; }));
    ASSERT_TRUE(waitUntil([this] { return drafts->state().status == DraftSaleStatus::loaded; }));
    cart->addItem(coffee(), 1);
    // A snapshot of what was sent, compared again after the refused edits.
    const CartState charged = cart->state();
    payment->setCashReceived(30.0);
    (void)payment->charge(cart->state(), QStringLiteral("sh1"), QStringLiteral("t1"));
    // The charge has stopped at the gate, so the steps below really do run while it is pending.
    ASSERT_EQ(payment->state().status, PosPaymentStatus::processing);

    // A second press sends nothing more.
    (void)payment->charge(cart->state(), QStringLiteral("sh1"), QStringLiteral("t1"));
    // A scan while the charge runs waits; edits, a clear and a draft are refused.
    BarcodeScanField *field = screen->body()->productPanel()->scanField();
    for (const QChar c : QStringLiteral("2001")) {
        QTest::keyClick(field, c.toLatin1());
        // The scan field runs on the manual clock; 20 ms between keys passes for the speed of a
        // scanner.
        manual.advance(20);
    }
    QTest::keyClick(field, Qt::Key_Return);
    const QString queued = t("pos.sale_in_flight.queued", {{"name", QStringLiteral("Green Tea")}});
    ASSERT_TRUE(waitUntil([&] { return testing::toastMessageTexts(screen).contains(queued); }));
    // Both the quantity change and the clear are dropped without an exception; the snapshot
    // comparison below shows that neither took effect.
    cart->updateItemQty(0, 4);
    cart->clearCart();
    screen->saveDraftManually();
    EXPECT_EQ(cart->state(), charged);
    EXPECT_TRUE(testing::toastMessageTexts(screen).contains(t("pos.sale_in_flight.frozen")));
    EXPECT_TRUE(drafts->state().drafts.isEmpty());

    // Lets the held sale go on to the real repository; only now does the service see a request.
    gate->release();
    ASSERT_TRUE(waitUntil([&] { return log.count(QStringLiteral("[POS] Post-payment automation finished in")) == 1; }));
    EXPECT_EQ(gate->waiting, 0);
    // charge() was called twice, yet a single sale was sent: the second call found the first still
    // processing.
    EXPECT_EQ(service.countOf(QStringLiteral("POST"), QStringLiteral("pos/sales")), 1);
    // The receipt is the coffee that was paid; the tea opens the next sale.
    ASSERT_TRUE(waitUntil([this] { return printedJobs().size() == 2; }));
    EXPECT_FALSE(printedJobs().at(1).contains("Green Tea"));
    ASSERT_EQ(cart->state().items.size(), 1);
    // The tea waited outside the paid cart and entered it after the clear. Had it been added
    // during the charge, it would be gone or on the wrong receipt.
    EXPECT_EQ(cart->state().items.first().productId, QStringLiteral("p-tea"));
    EXPECT_FALSE(cart->isFrozen());
}

TEST_F(PosScreenTest, APaidDraftWhoseDeletionFailsIsTriedOnceMoreAndThenTheCashierIsWarned)
{
    // With one failure the second attempt succeeds and nobody is warned. With two, both attempts
    // fail, there is no third, the cashier is warned and the draft stays stored.
    struct Case {
        int failures;
        int attempts;
        bool warned;
        bool stillStored;
    } cases[] = {{1, 2, false, false}, {2, 2, true, true}};
    pushBasePage();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.failures);
        // A draft service with a box of its own for each case, so that a draft left by one round
        // cannot be seen in the next. Inside the loop the name hides the fixture's HTTP service.
        auto service = std::make_shared<StubbornDrafts>(store.openStringBox(QStringLiteral("stubborn_%1").arg(c.failures)));
        // Each screen closes the holders it was given when it goes.
        drafts = std::make_shared<DraftSaleCubit>(service);
        cart = std::make_shared<CartCubit>(display);
        payment = std::make_shared<PaymentCubit>(repository);
        open();
        cart->addItem(coffee(), 1);
        testing::await(drafts->saveDraft(cart->state(), QStringLiteral("u1"), QStringLiteral("Sokha Chan"),
                                         QStringLiteral("sh1"), QStringLiteral("t1")));
        screen->loadDraft(drafts->state().drafts.first());
        // Set after saving and loading, just before the payment, so the failures fall on the
        // deletion that follows the sale.
        service->failuresLeft = c.failures;
        pay();
        ASSERT_TRUE(waitUntil([&] { return service->attempts == c.attempts; }));
        // Leaves time for a third attempt, which the count below would then reveal.
        testing::spinFor(50);
        EXPECT_EQ(service->attempts, c.attempts);
        EXPECT_EQ(testing::toastMessageTexts(screen).contains(t("pos.drafts.delete_failed")), c.warned);
        // Reads the store itself and not the cubit's list, because the list could have dropped a
        // draft that is still on disk.
        EXPECT_EQ(!service->loadDrafts(std::nullopt, std::nullopt).isEmpty(), c.stillStored);
        // The next round gives new cubits to a new screen, so this one must be gone first.
        ASSERT_TRUE(leaveScreen());
    }
}

// The stored rate is read at once from the machine's own store: the customer display gets it
// as the selling screen opens, so its riel agree with the screen's.
TEST_F(PosScreenTest, TheStoredRateReachesTheCustomerDisplayAsTheScreenOpens)
{
    // Set before open() so that the first load already finds it; 4150 differs from the default,
    // otherwise the display would hold the value anyway.
    currencyRepository->stored.usdToKhrRate = 4150.0;
    currencyRepository->stored.khrEnabled = true;
    open();
    ASSERT_TRUE(waitUntil([this] { return screen->scope().currency->state().status == CurrencyStatus::loaded; }));
    // Gives the loaded settings a moment to pass from the currency cubit to the display.
    zv::testing::spinFor(20);
    EXPECT_DOUBLE_EQ(display->currency.usdToKhrRate, 4150.0);
}

// Two cubits share one repository here, as the currency page and the selling screen do, and only
// the repository's change signal connects them.
TEST_F(PosScreenTest, ARateSavedOnTheCurrencyPageReachesTheOpenSellingScreen)
{
    open();
    ASSERT_TRUE(waitUntil([this] { return screen->scope().currency->state().status == CurrencyStatus::loaded; }));
    CurrencyCubit page(currencyRepository);
    testing::await(page.loadSettings());
    CurrencySettingsEntity changed = page.state().settings;
    changed.usdToKhrRate = 4150.0;
    changed.khrEnabled = true;
    page.updateSettings(changed);
    testing::await(page.saveSettings());
    // The screen's cubit was never told directly, so the new rate can only have come through
    // settingsChanged and a fresh read.
    ASSERT_TRUE(waitUntil([this] { return screen->scope().currency->state().settings.usdToKhrRate == 4150.0; }));
    EXPECT_DOUBLE_EQ(display->currency.usdToKhrRate, 4150.0);
    // Taking over a saved rate is not an edit; otherwise the screen would hold a change that
    // nobody made.
    EXPECT_FALSE(screen->scope().currency->state().hasUnsavedChanges);

    // A holder with edits of its own keeps them.
    CurrencyCubit editing(currencyRepository);
    testing::await(editing.loadSettings());
    CurrencySettingsEntity typed = editing.state().settings;
    typed.usdToKhrRate = 4000.0;
    // Typed but not saved, so this holder has unsaved edits when the next save is announced.
    editing.updateSettings(typed);
    changed.usdToKhrRate = 4200.0;
    page.updateSettings(changed);
    testing::await(page.saveSettings());
    // Waiting for the screen to take 4200 shows that the announcement has gone round before the
    // editing holder is checked.
    ASSERT_TRUE(waitUntil([this] { return screen->scope().currency->state().settings.usdToKhrRate == 4200.0; }));
    // Still the typed 4000, not the 4200 saved meanwhile: reloading here would throw away the
    // user's input.
    EXPECT_DOUBLE_EQ(editing.state().settings.usdToKhrRate, 4000.0);
}

// Leaves the screen with a filled cart and opens another one for the same session, using the
// shared keeper.
TEST_F(PosScreenTest, TheCartComesBackOnTheNextSellingScreenOfTheSameSession)
{
    pushBasePage();
    open();
    cart->addItem(coffee(), 3);
    testing::await(drafts->saveDraft(cart->state(), QStringLiteral("u1"), QStringLiteral("Sokha Chan"),
                                     QStringLiteral("sh1"), QStringLiteral("t1")));
    // Loading the draft gives the cart a draft id, so the test also shows that this link survives
    // and not just the lines.
    screen->loadDraft(drafts->state().drafts.first());
    const CartState left = cart->state();
    ASSERT_TRUE(leaveScreen());

    // The first screen closed its cart when it went. The new one starts empty, so whatever it
    // holds after open() came from the keeper.
    cart = std::make_shared<CartCubit>(display);
    open();
    EXPECT_EQ(cart->state().items, left.items);
    EXPECT_EQ(cart->state().totalCents, left.totalCents);
    EXPECT_EQ(screen->loadedDraftId(), drafts->state().drafts.first().id);
    ASSERT_FALSE(display->carts.isEmpty());
    // The customer display must be told about the restored cart too, or it would go on showing
    // what it had before.
    EXPECT_EQ(display->carts.last().items, left.items);

    // Another cashier does not find it; signing out forgets it.
    ASSERT_TRUE(leaveScreen());
    // The cart is kept under the cashier's id, so somebody else signing in gets nothing.
    EXPECT_FALSE(keeper.keptFor(QStringLiteral("u2")).has_value());
    testing::await(auth->logout());
    ASSERT_TRUE(waitUntil([this] { return !keeper.keptFor(QStringLiteral("u1")).has_value(); }));
}

// A cart whose payment is still unanswered may already be sold, so bringing it back would invite a
// second sale of the same goods.
TEST_F(PosScreenTest, ACartLeftWhileItsChargeRunsIsNotTakenUpAgain)
{
    pushBasePage();
    auto gate = std::make_shared<testing::SaleGate>();
    payment = std::make_shared<PaymentCubit>(std::make_shared<testing::HeldSaleRepository>(repository, gate));
    open();
    cart->addItem(coffee(), 1);
    payment->setCashReceived(30.0);
    (void)payment->charge(cart->state(), QStringLiteral("sh1"), QStringLiteral("t1"));
    // While the screen is open the cart is still kept, even during the charge; it is the leaving
    // that drops it.
    ASSERT_TRUE(keeper.keptFor(QStringLiteral("u1")).has_value());
    ASSERT_TRUE(leaveScreen());
    EXPECT_FALSE(keeper.keptFor(QStringLiteral("u1")).has_value());
    // Lets the held charge finish before the test ends, so that no coroutine is left waiting on
    // the gate.
    gate->release();
    ASSERT_TRUE(waitUntil([&] { return gate->waiting == 0; }));
}

// Covers both sides of the rule: keys typed with the focus on a card go to the scan field, and
// keys typed in a text field stay in it.
TEST_F(PosScreenTest, AScanIsHeardWhereverTheFocusIsUnlessAFieldIsBeingTyped)
{
    service.on(QStringLiteral("GET"), QStringLiteral("pos/products/barcode/*"),
               FakeResponse::ok(productJson(QStringLiteral("p-tea"), QStringLiteral("Green Tea"), 2.5, 9)));
    open();
    window->activateWindow();
    // Widgets get keyboard focus only in an active window, and the checks on focusWidget() depend
    // on that.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ProductPanel *panel = screen->body()->productPanel();
    ASSERT_TRUE(waitUntil([&] { return panel->visibleGrid() && panel->visibleGrid()->cardFor(QStringLiteral("p-coffee")); }));
    QWidget *card = panel->visibleGrid()->cardFor(QStringLiteral("p-coffee"));
    // Asks for the focus widget again at each key, because the first key may already move the
    // focus. The given target is used only if nothing has the focus.
    const auto typeInto = [this](QWidget *target, const QString &keys) {
        for (const QChar c : keys) {
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : target, c.toLatin1());
            manual.advance(20);
        }
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : target, Qt::Key_Return);
    };

    // The focus left on a card (as a tap leaves it): the scan still reaches the scan field.
    card->setFocusPolicy(Qt::StrongFocus);
    // Makes the card the receiver of the keys, which the next check confirms; otherwise the scan
    // might reach its field directly and prove nothing.
    card->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), card);
    typeInto(card, QStringLiteral("2001"));
    ASSERT_TRUE(waitUntil([this] { return cart->state().items.size() == 1; }));
    EXPECT_EQ(cart->state().items.first().productId, QStringLiteral("p-tea"));
    ASSERT_TRUE(waitUntil([&] { return !panel->scanField()->isBusy(); }));
    // The code searched for during the lookup does not stay behind to filter the grid.
    EXPECT_EQ(panel->searchField()->text(), QString());
    ASSERT_TRUE(waitUntil([this] { return !products->state().searchQuery().has_value(); }));

    // Typing in the search field stays there.
    panel->searchField()->setFocus();
    QTest::keyClicks(panel->searchField(), QStringLiteral("tea"));
    EXPECT_EQ(panel->searchField()->text(), QStringLiteral("tea"));
    // The letters did not leak into the scan buffer, so a later Return could not be taken for the
    // end of a scan.
    EXPECT_EQ(panel->scanField()->buffer(), QString());
}

// The product has a stock of 1, so the same code succeeds once and is refused the second time.
TEST_F(PosScreenTest, AScanRefusedForStockSaysSoInTheScanBoxAlone)
{
    service.on(QStringLiteral("GET"), QStringLiteral("pos/products/barcode/*"),
               FakeResponse::ok(productJson(QStringLiteral("p-coconut"), QStringLiteral("Fresh Coconut"), 1.5, 1)));
    open();
    ProductPanel *panel = screen->body()->productPanel();
    ASSERT_TRUE(waitUntil([&] { return panel->visibleGrid() && panel->visibleGrid()->cardFor(QStringLiteral("p-coffee")); }));
    BarcodeScanField *field = panel->scanField();
    // Types the code at scanner speed and waits until the lookup is over, so the callers can read
    // the result straight away.
    const auto scan = [&](const QString &code) {
        for (const QChar c : code) {
            QTest::keyClick(field, c.toLatin1());
            manual.advance(20);
        }
        QTest::keyClick(field, Qt::Key_Return);
        return waitUntil([&] { return !field->isBusy(); });
    };
    ASSERT_TRUE(scan(QStringLiteral("2001")));
    ASSERT_EQ(cart->state().items.size(), 1);
    EXPECT_TRUE(field->isSuccess());
    EXPECT_EQ(field->statusText(), t("pos.barcode.scanned"));
    // Puts a second on the manual clock between the two scans of the same code.
    manual.advance(1000);

    // The second coconut is one more than the stock: the box says so, and nothing else does.
    ASSERT_TRUE(scan(QStringLiteral("2001")));
    const QString refused = t("pos.barcode.insufficient_stock", {{"stock", QStringLiteral("1")}});
    // One is in the cart and one in stock, so a second would make 2 of 1; the quantity stays as it
    // was.
    EXPECT_EQ(cart->state().items.first().qty, 1);
    EXPECT_TRUE(field->isStatusShown());
    EXPECT_FALSE(field->isSuccess());
    EXPECT_EQ(field->statusText(), refused);
    // A toast might appear a moment later, so the test waits before saying that there was none.
    testing::spinFor(50);
    EXPECT_FALSE(testing::toastMessageTexts(screen).contains(refused));
}

// The second scan arrives while a question about the first is still open. It must be looked up,
// held back, and added once the picker has closed.
TEST_F(PosScreenTest, AScanWhileTheVariantPickerIsOpenWaitsForItAndJoinsTheCartAfter)
{
    const SheetHost sheets(window.get()); // the console's: dialogs open inside its window
    const QJsonObject shirt = productJson(QStringLiteral("p-shirt"), QStringLiteral("T-Shirt"), 8.0, 6, {},
                                          QJsonArray{variantJson(QStringLiteral("v-s"), QStringLiteral("S"), 8.0, 3),
                                                     variantJson(QStringLiteral("v-m"), QStringLiteral("M"), 8.0, 3)});
    // Code 3001 gives a shirt with two variants, which calls for the picker; any other code gives
    // the tea, which has none and could go straight to the cart.
    service.onHandler(QStringLiteral("GET"), QStringLiteral("pos/products/barcode/*"), [shirt](const FakeRequest &r) {
        if (r.path.endsWith(u"3001"))
            return FakeResponse::ok(shirt);
        return FakeResponse::ok(productJson(QStringLiteral("p-tea"), QStringLiteral("Green Tea"), 2.5, 9));
    });
    open();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ProductPanel *panel = screen->body()->productPanel();
    ASSERT_TRUE(waitUntil([&] { return panel->visibleGrid() && panel->visibleGrid()->cardFor(QStringLiteral("p-coffee")); }));
    BarcodeScanField *field = panel->scanField();
    // The scanner types into whatever has the keyboard.
    const auto scan = [&](const QString &code) {
        for (const QChar c : code) {
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window.get(), c.toLatin1());
            manual.advance(20);
        }
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window.get(), Qt::Key_Return);
        return waitUntil([&] { return !field->isBusy(); });
    };
    field->setFocus();
    ASSERT_TRUE(scan(QStringLiteral("3001")));
    // Searches below the window and not among top-level widgets, because with a sheet host the
    // dialog opens inside the window.
    const auto picker = [this] {
        for (VariantSelectorDialog *dialog : window->findChildren<VariantSelectorDialog *>())
            if (dialog->isVisible())
                return dialog;
        // The cast gives this return the same type as the one in the loop, which a lambda without
        // a declared return type requires.
        return static_cast<VariantSelectorDialog *>(nullptr);
    };
    ASSERT_TRUE(waitUntil([&] { return picker() != nullptr; }));
    EXPECT_EQ(field->statusText(), t("pos.variant_selector.select_variant"));
    manual.advance(1000);
    // Drops the shirt's lookup, so the count of 1 further down belongs to the tea.
    service.clearRequests();

    ASSERT_TRUE(scan(QStringLiteral("2001")));
    const QString queued = t("pos.sale_in_flight.queued_sheet", {{"name", QStringLiteral("Green Tea")}});
    ASSERT_TRUE(waitUntil([&] { return testing::toastMessageTexts(screen).contains(queued); }));
    EXPECT_EQ(service.countOf(QStringLiteral("GET"), QStringLiteral("pos/products/barcode/*")), 1);
    // The tea has been found but waits outside the cart for as long as the picker is open.
    EXPECT_TRUE(cart->state().items.isEmpty());
    ASSERT_NE(picker(), nullptr) << "the scanner's Return chose nothing in the picker";

    // Closes the picker without a choice. The shirt is then not sold, so the single line that
    // appears must be the tea.
    picker()->reject();
    ASSERT_TRUE(waitUntil([this] { return cart->state().items.size() == 1; }));
    EXPECT_EQ(cart->state().items.first().productId, QStringLiteral("p-tea"));
}

TEST_F(PosScreenTest, AtRestTheScreenAsksTheServiceNothing)
{
    open();
    ProductPanel *panel = screen->body()->productPanel();
    ASSERT_TRUE(waitUntil([&] { return panel->visibleGrid() && panel->visibleGrid()->cardFor(QStringLiteral("p-coffee")); }));
    zv::testing::spinFor(100);
    // Everything asked for while opening is forgotten; from here on any request at all is a
    // failure.
    service.clearRequests();
    // Two seconds of the real loop (a poll on a timer would show) and a minute of the screen's clock.
    for (int i = 0; i < 20; ++i) {
        manual.advance(3000);
        zv::testing::spinFor(100);
    }
    EXPECT_EQ(service.countOf(QStringLiteral("GET"), QStringLiteral("pos/shifts/current")), 0);
    // The streamed text is evaluated only when the check fails, so first() is never called on an
    // empty list.
    EXPECT_TRUE(service.requests().isEmpty()) << service.requests().first().path.toStdString();
}

// Counts requests for ten unknown codes and then for one that the loaded grid can answer by
// itself.
TEST_F(PosScreenTest, EachScanIsOneLookupAndACodeAlreadyOnScreenAsksNothing)
{
    QJsonObject coffee = productJson(QStringLiteral("p-coffee"), QStringLiteral("Iced Coffee"), 27.0, 90, QStringLiteral("c1"));
    // The barcode is part of the product row, which is what lets the screen recognise code 1001
    // without asking.
    coffee.insert(QStringLiteral("barcode"), QStringLiteral("1001"));
    const QJsonArray rows{coffee, productJson(QStringLiteral("p-rice"), QStringLiteral("អង្ករ Rice"), 1.5, 90, QStringLiteral("c2")),
                          productJson(QStringLiteral("p-soap"), QStringLiteral("Soap"), 1.0, 90, QStringLiteral("c3"))};
    service.onHandler(QStringLiteral("GET"), QStringLiteral("pos/products"),
                      [rows](const FakeRequest &) { return pageOf(rows); });
    service.onHandler(QStringLiteral("GET"), QStringLiteral("categories/*"), [](const FakeRequest &r) {
        return FakeResponse::ok(QJsonObject{{QStringLiteral("name"), r.path.section(u'/', -1).toUpper()}});
    });
    // Builds the product from the scanned code, p-3000 for 3000, so ten codes give ten separate
    // cart lines.
    service.onHandler(QStringLiteral("GET"), QStringLiteral("pos/products/barcode/*"), [](const FakeRequest &r) {
        const QString code = r.path.section(u'/', -1);
        return FakeResponse::ok(productJson(QStringLiteral("p-") + code, QStringLiteral("Tea ") + code, 2.5, 99));
    });
    open();
    ProductPanel *panel = screen->body()->productPanel();
    ASSERT_TRUE(waitUntil([&] { return panel->visibleGrid() && panel->visibleGrid()->cardFor(QStringLiteral("p-coffee")); }));
    // The three category names are fetched one by one after the products. Waiting for them keeps
    // late answers out of the count that starts below.
    ASSERT_TRUE(waitUntil([&] { return panel->categoryNames().size() == 3; }));
    zv::testing::spinFor(50);
    service.clearRequests();
    BarcodeScanField *field = panel->scanField();
    const auto scan = [&](const QString &code) {
        for (const QChar c : code) {
            QTest::keyClick(field, c.toLatin1());
            manual.advance(20);
        }
        QTest::keyClick(field, Qt::Key_Return);
        return waitUntil([&] { return !field->isBusy(); });
    };
    // Scans codes 3000 to 3009, each a second after the last on the manual clock.
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(scan(QString::number(3000 + i)));
        manual.advance(1000);
    }
    ASSERT_TRUE(waitUntil([this] { return cart->state().items.size() == 10; }));
    zv::testing::spinFor(50);
    // Kept only for the failure messages: a wrong count then lists which requests were made.
    QStringList asked;
    for (const FakeRequest &r : service.requests())
        asked.append(r.method + u' ' + r.path);
    EXPECT_EQ(service.countOf(QStringLiteral("GET"), QStringLiteral("pos/products/barcode/*")), 10) << asked.join(u'\n').toStdString();
    // The total equals the number of barcode lookups, so a scan causes no search, product reload
    // or other request beside it.
    EXPECT_EQ(service.requests().size(), 10) << asked.join(u'\n').toStdString();

    // The coffee is in the grid: its code sells it with no request at all.
    ASSERT_TRUE(scan(QStringLiteral("1001")));
    // Ten teas and the coffee, which has become the eleventh line.
    ASSERT_TRUE(waitUntil([this] { return cart->state().items.size() == 11; }));
    EXPECT_TRUE(std::any_of(cart->state().items.begin(), cart->state().items.end(),
                            [](const PosCartItemEntity &item) { return item.productId == QStringLiteral("p-coffee"); }));
    zv::testing::spinFor(50);
    // Still the ten requests from before: the coffee added none.
    EXPECT_EQ(service.requests().size(), 10);
}

TEST_F(PosScreenTest, ANewInterfaceLanguageReachesTheOpenScreenAndKeepsTheCart)
{
    open();
    cart->addItem(coffee(), 2);
    // Gathers the texts of labels and buttons together, since the hint and the charge text may sit
    // in either kind of widget.
    const auto texts = [this] {
        QStringList out;
        for (const QLabel *label : screen->findChildren<QLabel *>())
            out.append(label->text());
        for (const QAbstractButton *button : screen->findChildren<QAbstractButton *>())
            out.append(button->text());
        return out;
    };
    Translator::instance().setLanguage(QStringLiteral("km"));
    const QString hint = t("pos.barcode.scan_hint");
    // Two coffees at 27.00 make the amount $54.00, so the text shows that translated words and the
    // live cart come together.
    const QString charge = QStringLiteral("\U0001F4B3  ") + t("pos.charge.charge", {{"amount", QStringLiteral("$54.00")}});
    // Guards the check itself: if the Khmer text were missing and the English one returned, the
    // search below would succeed without any translation.
    ASSERT_NE(hint, QStringLiteral("Scan a barcode"));
    // Switching the translator does not reach this window by itself in the test, so the change
    // event is sent to it by hand.
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(window.get(), &change);
    const bool retranslated = waitUntil([&] { return texts().contains(hint) && texts().contains(charge); });
    // The translator is shared by the whole process. English is restored before the assertion,
    // because a failing ASSERT returns at once and would leave Khmer to the tests that follow.
    Translator::instance().setLanguage(QStringLiteral("en"));
    ASSERT_TRUE(retranslated) << texts().join(u'|').toStdString();
    EXPECT_EQ(cart->state().items.size(), 1);
    EXPECT_EQ(cart->state().items.first().qty, 2);
}

// Follows the cashier's choice of input currency through a sale, a change of method and a new
// screen, up to the sign-out that ends it.
TEST_F(PosScreenTest, TheCashFieldShowsTheCurrencyTypedOnceAndKeepsTheCashiersChoiceForTheNextSale)
{
    // With riel enabled the cash field starts in riel, so dollars can only come from the cashier's
    // own switch.
    currencyRepository->stored.khrEnabled = true;
    currencyRepository->stored.usdToKhrRate = 4000.0;
    pushBasePage();
    open();
    ASSERT_TRUE(waitUntil([this] { return screen->scope().currency->state().status == CurrencyStatus::loaded; }));
    // Looks the field up anew at each use, because it may be absent for a while after a sale or a
    // change of method; a stored pointer could dangle.
    const auto field = [this] { return screen->findChild<CurrencyAmountField *>(QStringLiteral("paymentCashField")); };
    ASSERT_TRUE(waitUntil([&] { return field() && field()->inputCurrency() == SupportedCurrency::khr; }));
    // One prefix, the currency being typed.
    const auto prefixes = [&] {
        // Collects only labels that would show inside the field, so a hidden prefix of the other
        // currency does not count.
        QStringList out;
        for (const QLabel *label : field()->findChild<QWidget *>(QStringLiteral("moneyFieldBox"))->findChildren<QLabel *>())
            if (label->isVisibleTo(field()) && !label->text().isEmpty())
                out.append(label->text());
        return out;
    };
    EXPECT_EQ(prefixes(), QStringList{QStringLiteral("\u17DB")});
    // This is the choice that must last for the rest of the session.
    field()->toggleInputCurrency();
    EXPECT_EQ(prefixes(), QStringList{QStringLiteral("$")});

    cart->addItem(coffee(), 1);
    QTest::keyClicks(field()->lineEdit(), QStringLiteral("30"));
    // "30" read as dollars is 3000 cents. Read as riel at 4000 to the dollar it would be less than
    // one cent, so the value confirms which currency is in force.
    ASSERT_EQ(payment->state().cashReceivedCents, 3000);
    testing::await(payment->charge(cart->state(), QStringLiteral("sh1"), QStringLiteral("t1")));
    ASSERT_TRUE(cart->state().items.isEmpty());
    ASSERT_TRUE(waitUntil([&] { return field() != nullptr; }));
    EXPECT_EQ(field()->inputCurrency(), SupportedCurrency::usd);
    // A KHQR sale in between does not undo the choice either.
    payment->selectMethod(PosPaymentMethod::qr);
    payment->selectMethod(PosPaymentMethod::cash);
    ASSERT_TRUE(waitUntil([&] { return field() != nullptr; }));
    EXPECT_EQ(field()->inputCurrency(), SupportedCurrency::usd);

    // Nor does reopening the selling screen, with state holders of its own, in this session.
    ASSERT_TRUE(leaveScreen());
    // The screen that has gone took its payment cubit with it, so the next one needs a new one;
    // only the keeper can still know the choice.
    payment = std::make_shared<PaymentCubit>(repository);
    open();
    ASSERT_TRUE(waitUntil([this] { return screen->scope().currency->state().status == CurrencyStatus::loaded; }));
    ASSERT_TRUE(waitUntil([&] { return field() != nullptr; }));
    EXPECT_EQ(field()->inputCurrency(), SupportedCurrency::usd);
    // A sign-out ends the session and its choice.
    ASSERT_TRUE(leaveScreen());
    testing::await(auth->logout());
    // The choice is kept per cashier and is forgotten at sign-out, like the cart.
    EXPECT_TRUE(waitUntil([&] { return !keeper.cashInputCurrencyFor(QStringLiteral("u1")).has_value(); }));
}

// Drawer and receipt are two separate jobs, so the failure of the first must neither hide nor
// prevent the report on the second.
TEST_F(PosScreenTest, AFailingPrinterToastsTheDrawerAndTheReceiptEachOnItsOwn)
{
    LogCapture log;
    // Points the printer at a port that refuses connections, before the screen opens and anything
    // is sent.
    printerService->updateConfig(testing::networkConfig(testing::PrinterSink::refusingPort()));
    open();
    // Created before the payment so that it sees each toast as it appears; reading the screen at
    // the end could miss one that had already gone.
    testing::ToastRecorder recorder(screen);
    cart->addItem(coffee(), 1);
    pay();
    // Waits for this sale's two toasts: a line in the log may come from an earlier test's sale
    // that a busy machine finished late.
    ASSERT_TRUE(waitUntil([&] {
        return recorder.texts().size() >= 2 && log.count(QStringLiteral("[POS] Post-payment automation finished in")) >= 1;
    }));
    const QStringList toasts = recorder.texts();
    EXPECT_EQ(std::count_if(toasts.begin(), toasts.end(),
                            [](const QString &text) { return text.startsWith(QStringLiteral("Receipt not printed: ")); }),
              1)
        << toasts.join(u'|').toStdString();
    // Two in all with just one for the receipt, which leaves the other for the drawer.
    EXPECT_EQ(toasts.size(), 2) << toasts.join(u'|').toStdString();
    // Both failures were handled where they happened and did not reach the general handler for the
    // steps after a payment.
    EXPECT_EQ(log.count(QStringLiteral("Automation failed")), 0);
    // The sale itself is done and stays done; a printer fault does not bring the cart back.
    EXPECT_TRUE(cart->state().items.isEmpty());
}

TEST_F(PosScreenTest, SavingADraftNeedsLinesAndAFailedSaveKeepsTheCart)
{
    open();
    // The cart is still empty here, so the request is refused with a hint and nothing is stored.
    screen->saveDraftManually();
    EXPECT_TRUE(testing::toastMessageTexts(screen).contains(t("pos.drafts.empty_to_save")));

    cart->addItem(coffee(), 2);
    screen->saveDraftManually();
    // The cart is emptied only after the draft has been stored, so this also marks the end of the
    // save.
    ASSERT_TRUE(waitUntil([this] { return cart->state().items.isEmpty(); }));
    EXPECT_TRUE(testing::toastMessageTexts(screen).contains(t("pos.drafts.saved")));
    ASSERT_EQ(drafts->state().count(), 1);
    EXPECT_EQ(drafts->state().drafts.first().shiftId, QStringLiteral("sh1"));

    // A draft holder that stores nothing gives no id: the cart stays, no toast.
    cart->addItem(coffee(), 1);
    // A closed holder cannot save. The screen must notice the missing id and not clear a cart that
    // was stored nowhere.
    drafts->close();
    const qsizetype toastsBefore = testing::toastMessageTexts(screen).size();
    screen->saveDraftManually();
    // There is no event to wait for when nothing should happen, so the loop runs for a while
    // instead.
    testing::spinFor(100);
    EXPECT_EQ(cart->state().items.size(), 1);
    EXPECT_EQ(testing::toastMessageTexts(screen).size(), toastsBefore);
}

// The display window in this fixture always fails to open, which leads to the fallback.
TEST_F(PosScreenTest, AMissingSecondWindowOpensTheInAppCustomerScreen)
{
    open();
    cart->addItem(coffee(), 1);
    screen->openCustomerDisplay();
    // Depth 2 is the selling screen with the customer page on top; the wait is needed because the
    // failure comes back asynchronously.
    ASSERT_TRUE(waitUntil([this] { return navigator->depth() == 2; }));
    // The cart is sent again for the page just opened, since adding the coffee had already sent it
    // before that page existed.
    EXPECT_GE(display->carts.size(), 2);
    EXPECT_EQ(display->carts.last().items.size(), 1);
}

TEST_F(PosScreenTest, NamesWithTagsShowAsTypedOnTheSellingScreen)
{
    // Both names contain tags, which a label set to guess its format would render instead of
    // showing.
    const QString product = testing::markupName(QStringLiteral("Coffee"));
    const QString customerName = testing::markupName(QStringLiteral("Dara"));
    service.onHandler(QStringLiteral("GET"), QStringLiteral("pos/products"),
                      [product](const FakeRequest &) { return pageOf({productJson(QStringLiteral("p-coffee"), product, 27.0, 9)}); });
    open();
    ASSERT_TRUE(waitUntil([this] { return products->state().status == PosProductStatus::loaded; }));
    PosProductEntity line = coffee();
    line.name = product;
    // The line gets its name from the test and not from the grid, so the cart row is checked as
    // well as the product card.
    cart->addItem(line, 1);
    PosCustomerEntity customer;
    customer.id = QStringLiteral("c1");
    customer.name = customerName;
    cart->linkCustomer(customer);
    QApplication::processEvents();
    const struct {
        QString text;
        int atLeast;
    } cases[] = {{product, 1}, {customerName, 1}};
    // Each name must appear in at least one plain label, and no label may read it as markup. The
    // first part matters too, because a name shown nowhere would pass the second.
    for (const auto &c : cases) {
        const testing::OutsideTextShowing showing = testing::outsideTextShowing(window.get(), c.text);
        EXPECT_GE(showing.plainLabels, c.atLeast) << c.text.toStdString();
        EXPECT_TRUE(showing.readAsMarkup.isEmpty()) << c.text.toStdString() << ": " << showing.readAsMarkup.join(u' ').toStdString();
    }
}

// Saves a picture of the wide and of the narrow layout; the assertions only make sure that the
// right layout is up first.
TEST_F(PosScreenTest, Screenshots)
{
    open();
    window->resize(1366, 768);
    // The host does not follow the window by itself, so it is given the new size by hand.
    host->resize(window->size());
    ASSERT_TRUE(waitUntil([this] { return screen->body()->productPanel()->visibleGrid() != nullptr; }));
    testing::saveScreenshot(window.get(), QStringLiteral("pos_screen_1366x768"));
    window->resize(480, 860);
    host->resize(window->size());
    // The switch to the narrow layout may come after the resize, and a picture taken earlier would
    // show the wide one.
    ASSERT_TRUE(waitUntil([this] { return !screen->body()->isWide(); }));
    testing::saveScreenshot(window.get(), QStringLiteral("pos_screen_480x860"));
}


// The till with a KHQR dialog: the registry's box of paid sales and a KHQR holder per dialog,
// over a service whose codes answer `checkStatus`.
class PosScreenKhqrTest : public PosScreenTest {
protected:
    // Registers what the dialog looks up for itself, and lets the service hand out numbered codes
    // and sales so that tests can tell them apart.
    void SetUp() override
    {
        PosScreenTest::SetUp();
        // Lives in the same store as the drafts but under its own name. Tests look into it to see
        // whether a paid sale is still waiting to be recorded.
        pending = store.openStringBox(pendingPaidSalesBox);
        sl().registerSingleton<StringBox>(pending, pendingPaidSalesBox);
        sl().registerSingleton<PosRepository>(repository);
        // Every dialog gets a cubit of its own. The factory reads `pollMs` when it runs, so a test
        // may change the interval between two dialogs but not for one that is open.
        sl().registerFactory<BakongCubit>([this] { return std::make_shared<BakongCubit>(client, display, pollMs); });
        service.onHandler(QStringLiteral("POST"), QStringLiteral("bakong/generate"), [this](const FakeRequest &) {
            // Each generated code gets the next number, so the first has md5-1 and the second
            // md5-2.
            ++codes;
            return FakeResponse::ok(QJsonObject{{QStringLiteral("id"), QStringLiteral("qr-%1").arg(codes)},
                                                {QStringLiteral("qr_string"), QStringLiteral("00020101021229370016zvmart@devb")},
                                                {QStringLiteral("md5"), QStringLiteral("md5-%1").arg(codes)},
                                                {QStringLiteral("amount"), 27.0},
                                                {QStringLiteral("currency"), QStringLiteral("USD")}});
        });
        // Repeats the md5 from the end of the request path, so the answer always belongs to the
        // code that was asked about.
        service.onHandler(QStringLiteral("GET"), QStringLiteral("bakong/check/*"), [this](const FakeRequest &request) {
            return FakeResponse::ok(QJsonObject{{QStringLiteral("status"), checkStatus},
                                                {QStringLiteral("md5"), request.path.section(u'/', -1)},
                                                {QStringLiteral("bakong_transaction_id"), QStringLiteral("tx-%1").arg(codes)}});
        });
        // The service answers a KHQR sale with a receipt of its own, as it does for cash.
        service.onHandler(QStringLiteral("POST"), QStringLiteral("pos/sales"), [this](const FakeRequest &) {
            // Sales are numbered S1, S2 and so on; a repeated id would be taken for a sale already
            // handled.
            return FakeResponse::ok(posScreenSale(QStringLiteral("S%1").arg(++recorded), 27));
        });
    }
    // Dialogs go first, while the registry and the base objects they use are still there. The
    // registrations follow, and the base comes last.
    void TearDown() override
    {
        // topLevelWidgets() returns a list of its own, so deleting a dialog does not disturb the
        // loop's container.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<QDialog *>(w))
                delete w;
        sl().unregister<BakongCubit>();
        sl().unregister<PosRepository>();
        sl().unregister<StringBox>(pendingPaidSalesBox);
        // SetUp does not register a recorder, so it may be missing, and it is removed only if a
        // test or the code under test has added one.
        if (sl().isRegistered<PaidSaleRecorder>())
            sl().unregister<PaidSaleRecorder>();
        PosScreenTest::TearDown();
    }

    // How many sales were sent, counted at the service, so a repeated sending shows even if the
    // screen hides it.
    int sales() const { return service.countOf(QStringLiteral("POST"), QStringLiteral("pos/sales")); }
    // Shows the dialog without awaiting its result, which would come only after it had closed. It
    // finds dialogs that are windows of their own; inside a sheet host they are not, and null is
    // returned after the timeout.
    BakongPaymentDialog *openDialog()
    {
        (void)BakongPaymentDialog::show(screen, screen->scope(), QStringLiteral("sh1"), QStringLiteral("t1"));
        BakongPaymentDialog *found = nullptr;
        waitUntil([&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<BakongPaymentDialog *>(w); d && d->isVisible())
                    found = d;
            return found != nullptr;
        });
        return found;
    }
    static bool dialogShown()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<BakongPaymentDialog *>(w) && w->isVisible())
                return true;
        return false;
    }
    // Non-null once the dialog has its code and is waiting for the customer; closing it before
    // that would test another path.
    QWidget *polling(BakongPaymentDialog *dialog) const
    {
        return dialog->findChild<QWidget *>(QStringLiteral("bakongPolling"));
    }

    std::shared_ptr<StringBox> pending;
    // Milliseconds between looks at the payment. At the default of 20 a paid code is noticed
    // almost at once.
    int pollMs = 20;
    int codes = 0;
    int recorded = 0;
    // Answered to every check of a code; with "PENDING" the payment never arrives.
    QString checkStatus = QStringLiteral("PAID");
};

// Two ways for a paid sale to end, found by polling and found on closing, and in both the box must
// be empty afterwards so that nothing is sent again.
TEST_F(PosScreenKhqrTest, ARecordedKhqrSaleClosesTheDialogLeavesTheBoxAndIsNeverSentAgain)
{
    pushBasePage();
    open();
    ASSERT_TRUE(waitUntil([this] { return products->state().status == PosProductStatus::loaded; }));
    cart->addItem(coffee(), 1);
    payment->selectMethod(PosPaymentMethod::qr);
    ASSERT_NE(openDialog(), nullptr);
    // The selling screen takes the success first and resets the payment; the dialog still
    // knows its sale was recorded.
    ASSERT_TRUE(waitUntil([this] { return sales() == 1 && !dialogShown(); }));
    EXPECT_TRUE(pending->isEmpty());
    EXPECT_TRUE(cart->state().items.isEmpty());
    // The selling screen itself has handled the sale, not just the dialog.
    EXPECT_EQ(screen->lastHandledSaleId(), QStringLiteral("S1"));

    // Closed while the customer's payment is on its way: the last look records it, says so,
    // and keeps nothing.
    pollMs = 60 * 60 * 1000;
    // The interval has been raised to an hour, so this second dialog will not find the payment by
    // polling and stays open until it is closed.
    cart->addItem(coffee(), 1);
    BakongPaymentDialog *dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(waitUntil([&] { return polling(dialog) != nullptr; }));
    // Closing triggers one last check, which the service answers with PAID, so the sale is
    // recorded although the dialog is going.
    dialog->findChild<QToolButton *>(QStringLiteral("bakongClose"))->click();
    ASSERT_TRUE(waitUntil([&] { return testing::toastMessageTexts(screen).contains(BakongPaymentDialog::paidOnCloseRecordedText); }))
        << testing::toastMessageTexts(screen).join(u'|').toStdString();
    EXPECT_EQ(sales(), 2);
    EXPECT_TRUE(pending->isEmpty());

    // The next selling screen has nothing to send again.
    ASSERT_TRUE(leaveScreen());
    open();
    ASSERT_TRUE(waitUntil([this] { return drafts->state().status == DraftSaleStatus::loaded; }));
    testing::spinFor(200);
    EXPECT_EQ(sales(), 2);
}

// A refusal that says the payment is already recorded is as good as a success: the sale exists, so
// the entry must not stay and be tried forever.
TEST_F(PosScreenKhqrTest, AStoredSaleTheServiceHoldsAlreadyLeavesTheBox)
{
    BakongState paid;
    paid.md5 = QStringLiteral("md5-old");
    paid.transactionId = QStringLiteral("tx-old");
    cart->addItem(coffee(), 1);
    // Writes the entry before any screen exists, as if left from an earlier run. Its shift is sh0,
    // not the open sh1, so it belongs to a shift that is over.
    storePendingPaidSale(*pending, QStringLiteral("md5-old"),
                         PaymentCubit::buildSaleMap(cart->state(), PaymentState{}, QStringLiteral("sh0"), QStringLiteral("t1"),
                                                    buildBakongSaleQrData(paid)),
                         cart->state(), QStringLiteral("sh0"), QStringLiteral("t1"));
    // The cart only served to build the entry; the screen should open with nothing in it.
    cart->clearCart();
    service.on(QStringLiteral("POST"), QStringLiteral("pos/sales"),
               FakeResponse::failure(409, QStringLiteral("This KHQR payment is already recorded")));
    open();
    ASSERT_TRUE(waitUntil([this] { return pending->isEmpty(); }));
    // One attempt is enough; the answer 409 settles it.
    EXPECT_EQ(sales(), 1);
    EXPECT_FALSE(testing::toastMessageTexts(screen).contains(pendingPaidSalesWarning(1)));
}

// The till's one owner of paid sales: a recording held by the service outlives the screen that
// started it, is never sent again by the next one, and is announced there when it lands.
TEST_F(PosScreenKhqrTest, APaidSaleRecordedAfterItsScreenWentIsSentOnceAndAnnouncedOnTheNextScreen)
{
    LogCapture log;
    // One recorder is shared by the registry and by each payment cubit of this test, so it knows
    // about a recording in progress even when the screen that started it has gone.
    auto recorder = std::make_shared<PaidSaleRecorder>(pending, repository, display);
    sl().registerSingleton<PaidSaleRecorder>(recorder);
    payment = std::make_shared<PaymentCubit>(repository, recorder);
    pushBasePage();
    pollMs = 60 * 60 * 1000;
    open();
    ASSERT_TRUE(waitUntil([this] { return products->state().status == PosProductStatus::loaded; }));
    cart->addItem(coffee(), 1);
    payment->selectMethod(PosPaymentMethod::qr);
    BakongPaymentDialog *dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(waitUntil([&] { return polling(dialog) != nullptr; }));
    // Keeps the answer to the sale back, which leaves the recording unfinished for as long as the
    // test needs.
    service.holdAnswersTo(QStringLiteral("POST"), QStringLiteral("pos/sales"));
    // Closed after the customer paid: the last look finds the payment and the recording starts.
    dialog->findChild<QToolButton *>(QStringLiteral("bakongClose"))->click();
    ASSERT_TRUE(waitUntil([this] { return service.heldCount() == 1; }));
    // The sale is in the box before its answer is known, so it would not be lost if the till
    // stopped now.
    EXPECT_EQ(pending->keys().size(), 1);

    // The screen goes and comes back while the service still holds the answer.
    ASSERT_TRUE(leaveScreen());
    // A new cubit for the new screen, but the same recorder; a separate one would find the entry
    // in the box and send it again.
    payment = std::make_shared<PaymentCubit>(repository, recorder);
    open();
    ASSERT_TRUE(waitUntil([this] { return drafts->state().status == DraftSaleStatus::loaded; }));
    testing::spinFor(200);
    // The returning screen saw the entry and left it alone, because its recording is still under
    // way.
    EXPECT_EQ(sales(), 1);
    EXPECT_TRUE(recorder->isRecording(recorder->keptMd5s().value(0)));

    // Taken before the release, so the increase below can only come from the late sale.
    const int successesBefore = display->successes;
    // The answer now reaches a screen that never started this sale.
    service.releaseHeld(0);
    const QString toast = PosScreen::lateSaleRecordedText(QStringLiteral("R-0001"));
    ASSERT_TRUE(waitUntil([&] { return testing::toastMessageTexts(screen).contains(toast); }))
        << testing::toastMessageTexts(screen).join(u'|').toStdString();
    // The screen that announces the sale also opens the drawer and prints the receipt for it.
    ASSERT_TRUE(waitUntil([this] { return printedJobs().size() == 2 && printedJobs().at(1).size() > 100; }))
        << sink.connectionCount();
    EXPECT_EQ(printedJobs().at(0), QByteArray::fromHex("1b7000" "19fa"));
    EXPECT_TRUE(printedJobs().at(1).contains("R-0001"));
    EXPECT_GT(display->successes, successesBefore);
    EXPECT_TRUE(pending->isEmpty());
    // Once announced the sale is no longer offered, which is what keeps later screens quiet.
    EXPECT_TRUE(recorder->unclaimed().isEmpty());

    // Announced once: neither a third screen nor a later charge's end takes it up again.
    ASSERT_TRUE(leaveScreen());
    payment = std::make_shared<PaymentCubit>(repository, recorder);
    open();
    ASSERT_TRUE(waitUntil([this] { return drafts->state().status == DraftSaleStatus::loaded; }));
    testing::spinFor(200);
    // One sale, two print jobs and one log line in total, although a third screen has opened
    // since.
    EXPECT_EQ(sales(), 1);
    EXPECT_EQ(printedJobs().size(), 2);
    EXPECT_EQ(log.count(QStringLiteral("[POS] Late KHQR sale recorded")), 1);
}

TEST_F(PosScreenKhqrTest, AScanOverTheKhqrDialogWaitsForItAndJoinsTheCartAfter)
{
    service.on(QStringLiteral("GET"), QStringLiteral("pos/products/barcode/*"),
               FakeResponse::ok(productJson(QStringLiteral("p-tea"), QStringLiteral("Green Tea"), 2.5, 9)));
    // The payment never completes here, and the interval of an hour keeps polling out of the way.
    checkStatus = QStringLiteral("PENDING");
    pollMs = 60 * 60 * 1000;
    open();
    ASSERT_TRUE(waitUntil([this] { return products->state().status == PosProductStatus::loaded; }));
    cart->addItem(coffee(), 1);
    payment->selectMethod(PosPaymentMethod::qr);
    BakongPaymentDialog *dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(waitUntil([&] { return polling(dialog) != nullptr; }));
    // The code was made for exactly this cart, so any later change would make the amount paid and
    // the goods differ.
    const CartState paidFor = cart->state();

    for (const QChar c : QStringLiteral("2001")) {
        // The keys go to the dialog, which has no use for them; the scan must still find its way
        // to the scan field behind it.
        QTest::keyClick(dialog, c.toLatin1());
        manual.advance(20);
    }
    QTest::keyClick(dialog, Qt::Key_Return);
    const QString queued = t("pos.sale_in_flight.queued", {{"name", QStringLiteral("Green Tea")}});
    ASSERT_TRUE(waitUntil([&] { return testing::toastMessageTexts(screen).contains(queued); }));
    // The code's cart stays as the code was made for; the dialog is still open.
    EXPECT_EQ(cart->state(), paidFor);
    EXPECT_TRUE(dialog->isVisible());

    // Closing asks for the payment once more, gets PENDING and records nothing, after which the
    // waiting tea may join.
    dialog->findChild<QToolButton *>(QStringLiteral("bakongClose"))->click();
    ASSERT_TRUE(waitUntil([this] { return cart->state().items.size() == 2; }));
    EXPECT_EQ(cart->state().items.at(0).productId, QStringLiteral("p-tea")); // the newest line first
    // The coffee is still in the cart and unpaid: closing without a payment neither sells nor
    // clears it.
    EXPECT_EQ(sales(), 0);
}

// The KHQR dialog opens inside the main window, and the selling screen behind it stays live:
// its clock ticks (text and picture) for as long as the payment is awaited.
TEST_F(PosScreenKhqrTest, TheClockBehindTheWaitingKhqrDialogKeepsTicking)
{
    // With a host on the window the dialog opens as a layer inside it. That is why this test
    // searches among the window's children and does not use openDialog().
    const SheetHost sheets(window.get());
    int seconds = 0;
    // The clock reads `seconds` by reference, so the test moves the time by changing the variable.
    // It has to be set before open().
    barClock = [&seconds] { return QDateTime(QDate(2026, 3, 14), QTime(9, 30)).addSecs(seconds); };
    checkStatus = QStringLiteral("PENDING");
    open();
    ASSERT_TRUE(waitUntil([this] { return products->state().status == PosProductStatus::loaded; }));
    cart->addItem(coffee(), 1);
    payment->selectMethod(PosPaymentMethod::qr);
    (void)BakongPaymentDialog::show(screen, screen->scope(), QStringLiteral("sh1"), QStringLiteral("t1"));
    BakongPaymentDialog *dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        dialog = window->findChild<BakongPaymentDialog *>();
        return dialog && dialog->isVisible() && polling(dialog) != nullptr;
    }));
    EXPECT_FALSE(dialog->isWindow()) << "no window of its own";
    EXPECT_NE(SheetHost::layerOf(dialog), nullptr);
    EXPECT_EQ(dialog->window(), window.get());

    auto *time = screen->topBar()->findChild<QLabel *>(QStringLiteral("posClockTime"));
    ASSERT_NE(time, nullptr);
    // Grabs the part of the window where the clock stands, with whatever is painted over it. The
    // label's own picture would not show whether the window behind the barrier is repainted.
    const auto clockPicture = [&] {
        return window->grab(QRect(time->mapTo(window.get(), QPoint(0, 0)), time->size())).toImage();
    };
    for (int step = 0; step < 3; ++step) {
        const QString before = time->text();
        const QImage shown = clockPicture();
        // Seven seconds change the text in every round, from 09:30:00 to 09:30:07 and on. The
        // screen's own tick has to pick it up, as the test does not call tick() here.
        seconds += 7;
        ASSERT_TRUE(waitUntil([&] { return time->text() != before; })) << "the clock stands at " << before.toStdString();
        EXPECT_EQ(time->text(), screen->topBar()->timeText());
        // The text alone could change without being painted, so the picture must differ too.
        EXPECT_NE(clockPicture(), shown) << "the clock behind the barrier is painted live";
        EXPECT_TRUE(dialog->isVisible()) << "still waiting";
    }
    // The barrier holds: a click beside the card leaves the payment waiting.
    QTest::mouseClick(SheetHost::layerOf(dialog), Qt::LeftButton, {}, QPoint(4, 4));
    testing::spinFor(50);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(sales(), 0);
    // The dialog may be deleted when it closes, so it is watched through a pointer that turns null
    // and not through the raw one.
    const QPointer<BakongPaymentDialog> waiting(dialog);
    dialog->findChild<QToolButton *>(QStringLiteral("bakongClose"))->click();
    EXPECT_TRUE(waitUntil([&] { return !waiting || !waiting->isVisible(); }));
}

// Two things that should follow without reopening the screen: the cash field after a sale and the
// shift badge after a change of shift.
TEST_F(PosScreenTest, AfterASaleTheFocusedCashFieldIsEmptyAndTheBarFollowsTheShift)
{
    currencyRepository->stored.khrEnabled = false; // cash typed in dollars
    open();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ASSERT_TRUE(waitUntil([this] { return screen->scope().currency->state().status == CurrencyStatus::loaded; }));
    const auto field = [this] { return screen->findChild<CurrencyAmountField *>(QStringLiteral("paymentCashField")); };
    // The field is looked up again at each use, since it may be rebuilt when the sale ends.
    ASSERT_TRUE(waitUntil([&] { return field() != nullptr; }));
    cart->addItem(coffee(), 1);
    // As after the open-shift prompt: the cash field has the focus back when the sale is made.
    field()->lineEdit()->setFocus();
    QTest::keyClicks(field()->lineEdit(), QStringLiteral("30"));
    ASSERT_TRUE(field()->lineEdit()->hasFocus());
    ASSERT_EQ(payment->state().cashReceivedCents, 3000);
    testing::await(payment->charge(cart->state(), QStringLiteral("sh1"), QStringLiteral("t1")));
    ASSERT_TRUE(cart->state().items.isEmpty()) << payment->state().errorMessage.value_or(QString()).toStdString();
    ASSERT_TRUE(waitUntil([&] { return field() && field()->isVisible(); }));
    // Both the typed text and the stored amount must be reset. If "30" stayed in the field while
    // the amount was 0, the next customer's cash would be shown wrongly.
    EXPECT_EQ(field()->lineEdit()->text(), QString());
    EXPECT_EQ(payment->state().cashReceivedCents, 0);

    // A shift closed elsewhere and one opened from the prompt reach the bar without reopening.
    const auto badge = [this] { return screen->topBar()->findChild<QWidget *>(QStringLiteral("posShiftBadge")); };
    ASSERT_TRUE(waitUntil([&] { return badge() != nullptr; }));
    // Empties the session's shift without telling the screen; the screen has to learn it from the
    // session.
    auth->clearPosSession();
    EXPECT_FALSE(screen->currentShift().has_value());
    ASSERT_TRUE(waitUntil([&] { return badge() == nullptr; }));
    PosShiftEntity opened;
    opened.id = QStringLiteral("sh2");
    opened.terminalId = QStringLiteral("t1");
    opened.cashierId = QStringLiteral("u1");
    auth->setPosShift(opened);
    ASSERT_TRUE(screen->currentShift().has_value());
    // The screen must take up the new shift's id and not just show a badge, because the next sale
    // will be charged to it.
    EXPECT_EQ(screen->currentShift()->id, QStringLiteral("sh2"));
    EXPECT_TRUE(waitUntil([&] { return badge() != nullptr; }));
}

// At the smallest desk the category tabs overflow sideways; a sale, whose end hands the focus
// of the cash field on to the next widget, leaves "All" where it was, at the start of the row.
TEST_F(PosScreenTest, AfterASaleAtTheSmallestDeskTheAllTabStaysInView)
{
    // Six categories with long names make the row of tabs wider than the panel; without overflow
    // there would be nothing to scroll away.
    QJsonArray rows;
    for (int i = 1; i <= 6; ++i)
        rows.append(productJson(QStringLiteral("p%1").arg(i), QStringLiteral("Product %1").arg(i), 1.5, 90,
                                QStringLiteral("category-with-a-long-name-%1").arg(i)));
    service.onHandler(QStringLiteral("GET"), QStringLiteral("pos/products"), [rows](const FakeRequest &) { return pageOf(rows); });
    service.onHandler(QStringLiteral("GET"), QStringLiteral("categories/*"), [](const FakeRequest &r) {
        return FakeResponse::ok(QJsonObject{{QStringLiteral("name"), r.path.section(u'/', -1).toUpper()}});
    });
    currencyRepository->stored.khrEnabled = false;
    auto gate = std::make_shared<testing::SaleGate>();
    // The held sale keeps the payment in its processing state, so that the focus has time to move
    // before the charge ends.
    payment = std::make_shared<PaymentCubit>(std::make_shared<testing::HeldSaleRepository>(repository, gate));
    open();
    // Set after open() and passed on to the host by hand, so that the tabs are laid out at this
    // narrow width.
    window->resize(764, 700); // the console's 1024 less its rail
    host->resize(window->size());
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ProductPanel *panel = screen->body()->productPanel();
    ASSERT_TRUE(waitUntil([&] { return panel->categoryNames().size() == 6; }));
    auto *tabs = panel->findChild<QWidget *>(QStringLiteral("posCategoryTabBar"))->findChild<QScrollArea *>();
    QWidget *all = panel->findChild<QPushButton *>(QStringLiteral("posCategoryTab_0"));
    // Without a scroll range the final check for position 0 would hold trivially, so the overflow
    // is confirmed first.
    ASSERT_TRUE(waitUntil([&] { return all && all->isVisible() && tabs->horizontalScrollBar()->maximum() > 0; }))
        << "the row overflows at this width";
    const auto field = [this] { return screen->findChild<CurrencyAmountField *>(QStringLiteral("paymentCashField")); };
    ASSERT_TRUE(waitUntil([&] { return field() != nullptr; }));
    cart->addItem(coffee(), 1);
    field()->lineEdit()->setFocus();
    QTest::keyClicks(field()->lineEdit(), QStringLiteral("30"));
    ASSERT_TRUE(field()->lineEdit()->hasFocus());
    (void)payment->charge(cart->state(), QStringLiteral("sh1"), QStringLiteral("t1"));
    ASSERT_TRUE(waitUntil([&] { return payment->state().status == PosPaymentStatus::processing; }));
    // Lets the loop deal with the change to processing, including any move of the focus out of the
    // cash field, before the sale is let through.
    zv::testing::spinFor(50);
    gate->release();
    ASSERT_TRUE(waitUntil([&] { return cart->state().items.isEmpty(); }));
    zv::testing::spinFor(50);
    // At 0 the row has not been scrolled to follow a tab that received the focus.
    EXPECT_EQ(tabs->horizontalScrollBar()->value(), 0);
    EXPECT_EQ(tabs->verticalScrollBar()->value(), 0);
    EXPECT_EQ(tabs->verticalScrollBar()->maximum(), 0) << "the row stands whole above its scroll bar";
    // Looked up once more, because the tabs may have been rebuilt after the sale and the earlier
    // pointer could be stale.
    all = panel->findChild<QPushButton *>(QStringLiteral("posCategoryTab_0"));
    ASSERT_TRUE(all);
    // The tab's rectangle in the viewport's coordinates, so that contains() can tell whether it is
    // wholly visible and not merely unscrolled.
    const QRect shown(all->mapTo(tabs->viewport(), QPoint(0, 0)), all->size());
    EXPECT_TRUE(tabs->viewport()->rect().contains(shown)) << "\"All\" whole in view";
}

// The bar and the receipt get the same instant, 03:58 UTC, and both must show it as 10:58 in the
// store's zone.
TEST_F(PosScreenTest, TheReceiptAndTheBarTellTheStoresTimeWhateverTheMachinesZone)
{
    // With the machine in UTC, a conversion to local time would leave 03:58 unchanged and be
    // noticed.
    testing::MachineZone machine("UTC");
    barClock = [] { return QDateTime(QDate(2026, 3, 5), QTime(3, 58), Qt::UTC); };
    QJsonObject sale = posScreenSale(QStringLiteral("S1"), 27);
    // The receipt's time comes from the service's answer and the bar's from the clock above, so
    // two separate conversions are checked.
    sale.insert(QStringLiteral("created_at"), QStringLiteral("2026-03-05T03:58:00.000Z"));
    service.on(QStringLiteral("POST"), QStringLiteral("pos/sales"), FakeResponse::ok(sale));
    open();
    EXPECT_EQ(screen->topBar()->timeText(), QStringLiteral("10:58:00"));
    cart->addItem(coffee(), 1);
    pay();
    ASSERT_TRUE(waitUntil([this] { return printedJobs().size() == 2 && printedJobs().at(1).size() > 100; }));
    EXPECT_TRUE(printedJobs().at(1).contains("05/03/2026 10:58")) << printedJobs().at(1).toStdString();

    // The zone is the store clock's: another one moves the bar with it.
    const StoreClock::Override elsewhere({}, QTimeZone(5 * 3600 + 1800));
    // The override is 19800 seconds, or +05:30, and 03:58 plus that is 09:28. The bar is ticked by
    // hand so that it reads the zone again without waiting.
    screen->topBar()->tick();
    EXPECT_EQ(screen->topBar()->timeText(), QStringLiteral("09:28:00"));
}

// A connection lost partway through the receipt must count as a failure even though the first
// bytes went out.
TEST_F(PosScreenTest, AReceiptThePrinterCutsShortIsReportedAndNotLoggedAsPrinted)
{
    LogCapture log;
    PrinterManager::Options options = testing::quickOptions(pauses);
    options.closeDelayMs = 300; // time for the printer's reset to come back
    // Replaces the fixture's printer service before open() passes it to the screen, and needs its
    // own configuration because that was set on the old one.
    printerService = std::make_shared<ThermalPrinterService>(profiles, PrinterProfile::receipt,
                                                             std::make_shared<PrinterManager>(options), &prefs);
    printerService->updateConfig(testing::networkConfig(sink.port()));
    // The limit of 64 bytes lets the five bytes of the drawer command through and cuts the much
    // longer receipt, so one job succeeds and the other fails.
    sink.setMode(testing::PrinterSink::Mode::DropAfterBytes, 64);
    open();
    testing::ToastRecorder recorder(screen);
    cart->addItem(coffee(), 1);
    pay();
    // The finishing line is logged after failures too, so it is a sound point at which to read the
    // toasts and the log.
    ASSERT_TRUE(waitUntil([&] { return log.count(QStringLiteral("[POS] Post-payment automation finished in")) >= 1; }));
    const QStringList toasts = recorder.texts();
    EXPECT_EQ(std::count_if(toasts.begin(), toasts.end(),
                            [](const QString &text) { return text.startsWith(QStringLiteral("Receipt not printed: Network write failed")); }),
              1)
        << toasts.join(u'|').toStdString();
    // The error was noticed before success was logged; the drawer, whose job did get through, is
    // still logged as opened.
    EXPECT_EQ(log.count(QStringLiteral("[POS] Receipt printed")), 0);
    EXPECT_EQ(log.count(QStringLiteral("[POS] Cash drawer opened")), 1);
    // Cut means cut: the receipt was not sent a second time.
    EXPECT_EQ(printedJobs().size(), 2);
}

} // namespace
} // namespace zv
