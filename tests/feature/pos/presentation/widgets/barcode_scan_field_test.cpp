/*
 * Checks the barcode scan field at two levels: the repeat filter alone, with plain timestamps, and
 * then the whole widget with simulated key presses. In the widget tests keys go to the field, a
 * fake service answers its lookup, and the panel's callback receives any product that may be sold.
 * The fixture records both ends of that path, so a test can tell a code that was looked up from
 * one that was sold. Timing rules are tested by advancing a manual clock, while replies are
 * awaited through the event loop.
 */
#include "feature/pos/presentation/widgets/barcode_scan_field.h"

#include "feature/pos/presentation/widgets/product_panel.h"
#include "feature/pos/presentation/pos_page_fixture.h"
#include "support/printer_sink.h"
#include "support/screenshot.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace zv {
namespace {

using testing::FakeRequest;
using testing::FakeResponse;
using testing::productJson;
using testing::waitUntil;

TEST(BarcodeScanDebouncer, RefusesARepeatWithinTheWindowOfTheLatestAttempt)
{
    // In the third case the second scan of a is accepted only 200 ms after the first, because b
    // came in between: a repeat is judged against the latest code alone.
    struct Case {
        QList<std::pair<QString, qint64>> scans;
        QList<bool> accepted;
    };
    const QString a = QStringLiteral("8850000000017"), b = QStringLiteral("8850000000024");
    const QList<Case> cases{
        {{{a, 0}, {a, 500}, {a, 1000}}, {true, false, false}}, // each repeat restarts the window
        {{{a, 0}, {a, 800}}, {true, true}},                    // exactly 800 ms is accepted
        {{{a, 0}, {b, 100}, {a, 200}}, {true, true, true}},
    };
    for (const Case &c : cases) {
        // A new debouncer for each case keeps the last code of one case from affecting the next.
        BarcodeScanDebouncer debouncer(800);
        QList<bool> got;
        for (const auto &[code, at] : c.scans)
            got.append(debouncer.shouldProcess(code, at));
        EXPECT_EQ(got, c.accepted);
    }
}

class BarcodeScanFieldTest : public testing::PosPanelFixture {
protected:
    void SetUp() override
    {
        PosPanelFixture::SetUp();
        // The routes are registered before the panel is built, so requests it makes while loading
        // already have an answer.
        service.on(QStringLiteral("GET"), QStringLiteral("pos/products"), testing::pageOf({}));
        // The code picks the outcome: 0000 gives a 404, 5555 a product with no stock, anything
        // else one with 9 in stock. The code is recorded before the answer is chosen, so failed
        // lookups count too.
        service.onHandler(QStringLiteral("GET"), QStringLiteral("pos/products/barcode/*"), [this](const FakeRequest &r) {
            const QString code = r.path.section(u'/', -1);
            lookups.append(code);
            FakeResponse answer = code == QStringLiteral("0000") ? FakeResponse::failure(404, QStringLiteral("Product not found"))
                                                                 : FakeResponse::ok(productJson(QStringLiteral("p-") + code,
                                                                                                QStringLiteral("Tea"), 1.0,
                                                                                                code == QStringLiteral("5555") ? 0 : 9));
            // Only the code a test stores in slowCode is delayed, which keeps the field busy long
            // enough to scan another.
            answer.delayMs = code == slowCode ? 300 : 0;
            return answer;
        });
        panel = new ProductPanel(scope(), [this](const PosProductEntity &p) { found.append(p.id); }, window.get(),
                                 services());
        panel->resize(window->size());
        window->show();
        field = panel->scanField();
    }

    // A scanner's burst: characters `gapMs` apart, then Return.
    void scan(const QString &code, int gapMs = 20)
    {
        // The clock also advances after the last character, so Return arrives gapMs after it. A
        // gap of 0 leaves the clock still, which makes the intervals in the tests exact.
        for (const QChar c : code) {
            QTest::keyClick(field, c.toLatin1());
            manual.advance(gapMs);
        }
        QTest::keyClick(field, Qt::Key_Return);
    }
    // Succeeds at once if no lookup is running, so it can also follow a scan that was refused.
    bool settle() { return waitUntil([this] { return !field->isBusy(); }); }
    QStringList searchedQueries() const
    {
        QStringList out;
        for (const FakeRequest &r : service.requestsTo(QStringLiteral("GET"), QStringLiteral("pos/products")))
            out.append(r.queryValue(QStringLiteral("q")));
        return out;
    }

    ProductPanel *panel = nullptr;
    BarcodeScanField *field = nullptr;
    QStringList lookups;
    // Ids passed to the sale callback. Each is "p-" plus the scanned code, so a sale can be
    // matched to its lookup.
    QStringList found;
    QString slowCode;
};

TEST_F(BarcodeScanFieldTest, AScannerBurstIsLookedUpOnceAndLeavesTheGridAndItsSearchAlone)
{
    // Lets the panel's loading requests finish before they are cleared; otherwise they would be
    // counted as caused by the scan.
    zv::testing::spinFor(50);
    service.clearRequests();
    QStringList searched;
    // Listening to the signal also catches text that enters the search box and is removed again,
    // which a final look at its content would miss.
    QObject::connect(panel->searchField(), &QLineEdit::textChanged, panel, [&searched](const QString &text) { searched.append(text); });
    scan(QStringLiteral("8851234500017"));
    ASSERT_TRUE(settle());
    EXPECT_EQ(lookups, QStringList{QStringLiteral("8851234500017")});
    EXPECT_EQ(found, QStringList{QStringLiteral("p-8851234500017")});
    // Gives a late reload time to appear before the test asserts that there was none.
    zv::testing::spinFor(50);
    EXPECT_TRUE(searched.isEmpty());
    EXPECT_EQ(service.requests().size(), 1) << "the lookup, and no grid, promotions or category reload";
}

TEST_F(BarcodeScanFieldTest, APauseOf300MsDropsWhatCameBeforeIt)
{
    QTest::keyClick(field, '1');
    manual.advance(20);
    QTest::keyClick(field, '2');
    // The gap before 3 is exactly 300 ms, so 1 and 2 are dropped; 4 follows 20 ms later and joins
    // 3, leaving "34".
    manual.advance(300);
    QTest::keyClick(field, '3');
    manual.advance(20);
    QTest::keyClick(field, '4');
    // The keypad's Enter does not end a code; Return does.
    QTest::keyClick(field, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(field->buffer(), QStringLiteral("34"));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(settle());
    EXPECT_EQ(lookups, QStringList{QStringLiteral("34")});
}

TEST_F(BarcodeScanFieldTest, ARepeatWithin800MsOfTheLastAttemptIsNotLookedUp)
{
    scan(QStringLiteral("1001"), 0);
    ASSERT_TRUE(settle());
    manual.advance(500);
    scan(QStringLiteral("1001"), 0);
    EXPECT_EQ(field->statusText(), t("pos.barcode.duplicate_ignored"));
    // The third scan comes 1000 ms after the one looked up but only 500 ms after the refused one,
    // so it is refused as well.
    manual.advance(500);
    scan(QStringLiteral("1001"), 0);
    ASSERT_TRUE(settle());
    EXPECT_EQ(lookups.size(), 1);

    // Exactly 800 ms after the last refused attempt, the code is accepted again.
    manual.advance(800);
    scan(QStringLiteral("1001"), 0);
    ASSERT_TRUE(settle());
    EXPECT_EQ(lookups.size(), 2);
}

TEST_F(BarcodeScanFieldTest, ACodeCompletedDuringALookupIsLookedUpNext)
{
    slowCode = QStringLiteral("1001");
    scan(slowCode, 0);
    ASSERT_TRUE(field->isBusy());
    scan(QStringLiteral("1002"), 0);
    EXPECT_EQ(field->queuedCount(), 1);
    // Both conditions are needed: an idle moment between the two lookups must not end the wait
    // early.
    ASSERT_TRUE(waitUntil([this] { return lookups.size() == 2 && !field->isBusy(); }));
    EXPECT_EQ(lookups, (QStringList{QStringLiteral("1001"), QStringLiteral("1002")}));
    EXPECT_EQ(found, (QStringList{QStringLiteral("p-1001"), QStringLiteral("p-1002")}));
}

TEST_F(BarcodeScanFieldTest, AFoundProductIsSoldOnceAndItsCardLeavesAfter1800Ms)
{
    scan(QStringLiteral("1001"), 0);
    ASSERT_TRUE(settle());
    EXPECT_EQ(found.size(), 1);
    EXPECT_TRUE(field->isStatusShown());
    EXPECT_TRUE(field->isSuccess());
    EXPECT_EQ(field->statusText(), t("pos.barcode.scanned"));
    testing::saveScreenshot(window.get(), QStringLiteral("scan_found_card"));
    manual.advance(1799);
    EXPECT_TRUE(field->isStatusShown());
    manual.advance(1);
    EXPECT_FALSE(field->isStatusShown());
    EXPECT_EQ(found.size(), 1);
}

TEST_F(BarcodeScanFieldTest, UnknownAndSoldOutCodesStayRedUntilTheNextScan)
{
    scan(QStringLiteral("0000"), 0);
    ASSERT_TRUE(settle());
    EXPECT_FALSE(field->isSuccess());
    EXPECT_EQ(field->statusText(), t("pos.barcode.not_found", {{"barcode", QStringLiteral("0000")}}));
    // Far beyond the 1800 ms of a success card, showing that this failure does not expire with
    // time.
    manual.advance(10000);
    EXPECT_TRUE(field->isStatusShown());
    testing::saveScreenshot(window.get(), QStringLiteral("scan_not_found_card"));

    scan(QStringLiteral("5555"), 0);
    ASSERT_TRUE(settle());
    EXPECT_EQ(field->statusText(), t("pos.barcode.out_of_stock", {{"stock", QStringLiteral("0")}}));
    // The sold-out product was found by the service, yet it must not reach the sale callback.
    EXPECT_TRUE(found.isEmpty());
}

TEST_F(BarcodeScanFieldTest, AnUnreachableServiceShowsTheNetworkErrorForAWhile)
{
    AppSettings settings;
    // A real client pointed at a refusing port produces a connection failure, not an HTTP error
    // reply as for 0000.
    settings.apiBaseUrl = QStringLiteral("http://127.0.0.1:%1/api/v1/").arg(testing::PrinterSink::refusingPort());
    auto offline = std::make_shared<PosProductCubit>(std::make_shared<PosRepositoryImpl>(
        std::make_shared<ApiClient>(std::make_shared<AuthService>(), settings)));
    BarcodeScanField lonely(offline, [](const PosProductEntity &) {}, [](const QString &) {}, nullptr, manual.clock());
    QTest::keyClicks(&lonely, QStringLiteral("1001"));
    QTest::keyClick(&lonely, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !lonely.isBusy(); }));
    EXPECT_EQ(lonely.statusText(), t("pos.barcode.network_error"));
    // Unlike an unknown code, a network error clears by itself after 1800 ms.
    manual.advance(1800);
    EXPECT_FALSE(lonely.isStatusShown());
}

TEST_F(BarcodeScanFieldTest, AScanOutcomeMovesNothingBelowTheScanField)
{
    window->resize(1024 - 260 - 389, 700);
    panel->resize(window->size());
    ASSERT_TRUE(waitUntil([&] { return panel->searchField()->isVisible(); }));
    // Window coordinates reveal a shift even when it is a parent widget that moved.
    const auto place = [this](QWidget *w) { return QRect(w->mapTo(window.get(), QPoint(0, 0)), w->size()); };
    const QRect search = place(panel->searchField());
    const QRect scanBox = place(field);
    for (const QString &code : {QStringLiteral("1001"), QStringLiteral("0000")}) {
        SCOPED_TRACE(code.toStdString());
        scan(code, 0);
        ASSERT_TRUE(settle());
        ASSERT_TRUE(field->isStatusShown());
        // Runs pending layout work first, so the positions compared are the final ones.
        QApplication::processEvents();
        EXPECT_EQ(place(panel->searchField()), search);
        EXPECT_EQ(place(field), scanBox);
        auto *message = field->findChild<QLabel *>(QStringLiteral("barcodeScanResultText"));
        ASSERT_TRUE(message && message->isVisible());
        // heightForWidth is the height the wrapped text needs at its present width; a shorter
        // label would cut it off.
        EXPECT_GE(message->height(), message->heightForWidth(message->width())) << "the whole message shows";
        EXPECT_TRUE(QRect(QPoint(0, 0), field->size()).contains(QRect(message->mapTo(field, QPoint(0, 0)), message->size())));
        manual.advance(BarcodeScanField::resultMs);
        EXPECT_EQ(place(panel->searchField()), search);
    }
    testing::saveScreenshot(window.get(), QStringLiteral("scan_outcome_in_place"));
}

TEST_F(BarcodeScanFieldTest, SpacesAroundACodeAreDropped)
{
    // The spaces are sent as real key presses, so the field itself has to remove them before the
    // lookup.
    QTest::keyClicks(field, QStringLiteral(" 1001 "));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(settle());
    EXPECT_EQ(lookups, QStringList{QStringLiteral("1001")});
}

} // namespace
} // namespace zv
