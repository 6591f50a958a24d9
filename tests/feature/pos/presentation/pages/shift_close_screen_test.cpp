/*
 * Drives the shift closing screen through real key presses and mouse clicks against a fake HTTP
 * service, and checks what it shows, what it sends and what it forgets. The fixture puts the
 * screen on a real Navigator over an empty base page, so leaving the screen can be seen as a drop
 * in depth. A test first sets the currency settings, the kept shift and the canned responses, and
 * only then opens the screen. After that it polls with waitUntil, because responses and page
 * changes arrive through the event loop. The formatting helpers for the variance and the chart
 * scale are also checked directly, without a screen.
 */
#include "core/theme/color_scheme.h"
#include "core/theme/app_theme.h"
#include "core/routing/navigator.h"
#include "core/services/translator.h"
#include "feature/pos/presentation/cubit/pos_shift_report_cubit.h"
#include "feature/pos/presentation/pages/shift_cash_count.h"
#include "feature/pos/presentation/pages/shift_close_screen.h"
#include "feature/pos/presentation/pages/shift_report_format.h"
#include "feature/pos/presentation/widgets/currency_amount_field.h"
#include "page_test_support.h"
#include "pos_page_fixture.h"
#include "shared/widgets/custom_buttons.h"
#include "shared/widgets/custom_text_field.h"
#include "support/screenshot.h"

#include <QJsonArray>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTest>

namespace zv {
namespace {

using testing::FakeRequest;
using testing::FakeResponse;
using testing::waitUntil;

// Builds a summary response in which only the variance and the hourly rows change. The three
// payment amounts add up to the revenue: 240.20 + 65.50 + 131.05 = 436.75. Keep that true when
// editing the figures, as the tests compare the formatted amounts literally.
QJsonObject report(double variance, const QJsonArray &hourly)
{
    return QJsonObject{{QStringLiteral("total_sales_count"), 1234},
                       {QStringLiteral("total_revenue"), 436.75},
                       {QStringLiteral("cash_sales"), 240.2},
                       {QStringLiteral("card_sales"), 65.5},
                       {QStringLiteral("qr_sales"), 131.05},
                       {QStringLiteral("total_discounts_given"), 7.25},
                       {QStringLiteral("cash_variance"), variance},
                       {QStringLiteral("hourly_sales"), hourly}};
}

// The count is fixed at 3, so a row with zero revenue still stands for an hour that had sales.
QJsonObject hour(int h, double revenue)
{
    return QJsonObject{{QStringLiteral("hour"), h}, {QStringLiteral("count"), 3}, {QStringLiteral("revenue"), revenue}};
}

// Shared setup for the tests that open the screen. The cubit given to the screen is also held
// here, so a test can reload the summary itself and watch the same screen redraw.
class ShiftCloseScreenTest : public testing::PosPageFixture {
protected:
    void SetUp() override
    {
        PosPageFixture::SetUp();
        host.resize(1366, 768);
        // Every route name builds an empty widget. The base page therefore contributes no text or
        // buttons that a lookup could mistake for the screen's own.
        navigator = std::make_unique<Navigator>(&host, [](const RouteSettings &) { return new QWidget; },
                                                QStringLiteral("/"));
        // This base page makes the navigator's depth 1, the value expected again once the closing
        // screen has left.
        routes.push_back(navigator->push(QStringLiteral("/")));
        cubit = std::make_shared<PosShiftReportCubit>(repository);
        // Dollars only unless a test turns riel on.
        currency->stored.khrEnabled = false;
        // The registered object is the one the fixture keeps, so tests change currency->stored
        // through their own pointer, and do so before open().
        sl().registerSingleton<CurrencyRepository>(currency);
    }
    void TearDown() override
    {
        // The navigator goes first, while the host it was given is still alive, then the route
        // tasks, then the cubit. The base fixture is torn down last because the cubit was built on
        // its repository.
        navigator.reset();
        routes.clear();
        cubit.reset();
        PosPageFixture::TearDown();
    }

    // Signs in a shift with id s1, which is the id in the summary path the tests register. Call it
    // before open(). The terminal id is a parameter so that padded and blank ids can be tried.
    void keepShift(const QString &terminalId = QStringLiteral("t1"))
    {
        AuthService::shared()->setPosShift(PosShiftEntity{QStringLiteral("s1"), terminalId, QStringLiteral("c1"), 20, {},
                                                          PosShiftStatus::open, QDateTime::currentDateTime(), {}, {}});
    }
    // Pushes a new screen and waits until its button is visible and has a width, since a simulated
    // click is aimed at the centre of the widget and needs real geometry. The returned raw pointer
    // may dangle once the page leaves, so tests that close the shift watch it through a QPointer.
    ShiftCloseScreen *open()
    {
        auto *screen = new ShiftCloseScreen(cubit, navigator.get());
        routes.push_back(navigator->pushPage(screen, RouteSettings{QStringLiteral("/pos/close-shift"), {}}));
        host.show();
        auto *button = screen->findChild<QWidget *>(QStringLiteral("shiftCloseButton"));
        waitUntil([&] { return button->isVisible() && button->width() > 0; });
        return screen;
    }
    // A value label is named after its card plus "Value". A missing label gives a null string
    // instead of a crash, so this can be polled before the summary has been drawn.
    static QString valueText(QWidget *screen, const QString &card)
    {
        auto *label = screen->findChild<QLabel *>(card + QStringLiteral("Value"));
        return label ? label->text() : QString();
    }
    static QString valueStyle(QWidget *screen, const QString &card)
    {
        auto *label = screen->findChild<QLabel *>(card + QStringLiteral("Value"));
        return label ? label->styleSheet() : QString();
    }
    static CurrencyAmountField *cashField(QWidget *screen)
    {
        return screen->findChild<CurrencyAmountField *>(QStringLiteral("shiftCloseCash"));
    }
    // Passes a missing field on as null, which lets a test assert on the line edit alone.
    static QLineEdit *cashInput(QWidget *screen)
    {
        CurrencyAmountField *field = cashField(screen);
        return field ? field->lineEdit() : nullptr;
    }
    static PrimaryElevatedButton *closeButton(QWidget *screen)
    {
        return screen->findChild<PrimaryElevatedButton *>(QStringLiteral("shiftCloseButton"));
    }

    // Declared before the navigator that points to it, so it is destroyed after it.
    QStackedWidget host;
    std::unique_ptr<Navigator> navigator;
    std::shared_ptr<PosShiftReportCubit> cubit;
    // Holds the tasks returned by each push, so that they live until TearDown rather than ending
    // with the statement that made them.
    std::vector<QCoro::Task<QVariant>> routes;
    std::shared_ptr<testing::MemoryCurrencyRepository> currency = std::make_shared<testing::MemoryCurrencyRepository>();
};

// A shortage keeps its minus sign and is never shown in the colour of a balanced drawer.
TEST_F(ShiftCloseScreenTest, TheVarianceKeepsItsSignAndAShortageIsAWarningFlaggedFromADollar)
{
    using Tone = CashVarianceTone;
    // The rows sit on the edges of each tone. -0.004 is less than half a cent, so it rounds to
    // zero and must not keep a minus sign, while -0.01 is the smallest shortage. A surplus of 0.99
    // still counts as balanced, and a full dollar raises the alarm in either direction.
    const struct {
        double variance;
        const char *text;
        Tone tone;
    } cases[] = {{0.0, "+$0.00", Tone::balanced},  {-0.004, "+$0.00", Tone::balanced},
                 {-0.5, "-$0.50", Tone::shortage}, {-0.01, "-$0.01", Tone::shortage},
                 {0.99, "+$0.99", Tone::balanced}, {1.0, "+$1.00", Tone::alarm},
                 {-1.0, "-$1.00", Tone::alarm},    {-12.3, "-$12.30", Tone::alarm}};
    for (const auto &c : cases) {
        EXPECT_EQ(cashVarianceText(c.variance), QString::fromLatin1(c.text)) << c.variance;
        EXPECT_EQ(cashVarianceTone(c.variance), c.tone) << c.variance;
    }
    // The Z report's money reads in Khmer as the cart writes it, not "1.234,50$".
    Translator::instance().setLanguage(QStringLiteral("km"));
    // Only the text is taken in Khmer. The translator is shared by the whole process, so English
    // is restored before anything is compared.
    const QString khmer = cashVarianceText(-1234.5);
    Translator::instance().setLanguage(QStringLiteral("en"));
    EXPECT_EQ(khmer, QStringLiteral("-$1,234.50"));
    // With no rows, or only zero ones, the axis still ends at 10, so the chart never has a zero
    // height scale. For 20 and 50 it ends at 60: above the tallest bar, but below their sum of 70.
    EXPECT_DOUBLE_EQ(hourlyChartTop({}), 10.0);
    EXPECT_DOUBLE_EQ(hourlyChartTop({PosHourlySaleEntity{9, 0, 0.0}, PosHourlySaleEntity{10, 0, 0.0}}), 10.0);
    EXPECT_DOUBLE_EQ(hourlyChartTop({PosHourlySaleEntity{9, 2, 20.0}, PosHourlySaleEntity{12, 4, 50.0}}), 60.0);
}

TEST_F(ShiftCloseScreenTest, LoadsTheZReportOnceAndDrawsTheChartOnlyWithHourlySales)
{
    keepShift();
    // The responses are used in order: the first by the screen as it opens, the next two by the
    // explicit reloads below. Their variances of -1.0, 0 and -0.5 cover the alarm, balanced and
    // shortage colours in turn.
    service.onSequence(QStringLiteral("GET"), QStringLiteral("pos/shifts/s1/summary"),
                       {FakeResponse::ok(report(-1.0, QJsonArray{hour(8, 0), hour(9, 0)})),
                        FakeResponse::ok(report(0, QJsonArray{})), FakeResponse::ok(report(-0.5, QJsonArray{}))});
    ShiftCloseScreen *screen = open();
    ASSERT_TRUE(waitUntil([&] { return screen->findChild<QWidget *>(QStringLiteral("shiftCloseSummary")) != nullptr; }));
    EXPECT_EQ(service.countOf(QStringLiteral("GET"), QStringLiteral("pos/shifts/s1/summary")), 1);
    EXPECT_EQ(valueText(screen, QStringLiteral("shiftCloseTotalSales")), QStringLiteral("1,234"));
    EXPECT_EQ(valueText(screen, QStringLiteral("shiftCloseRevenue")), QStringLiteral("$436.75"));
    EXPECT_EQ(valueText(screen, QStringLiteral("shiftCloseDiscounts")), QStringLiteral("$7.25"));
    EXPECT_EQ(valueText(screen, QStringLiteral("shiftCloseVariance")), QStringLiteral("-$1.00"));
    // One dollar short is already in the alarm range, so the red is expected here and not the
    // shortage orange.
    EXPECT_TRUE(valueStyle(screen, QStringLiteral("shiftCloseVariance")).contains(QStringLiteral("#c62828")));
    auto *qr = screen->findChild<QLabel *>(QStringLiteral("shiftClosePaymentQrAmount"));
    ASSERT_NE(qr, nullptr);
    EXPECT_EQ(qr->text(), QStringLiteral("$131.05"));
    QWidget *chart = screen->findChild<QWidget *>(QStringLiteral("shiftCloseChart"));
    ASSERT_NE(chart, nullptr);
    // Both hourly rows have zero revenue. The chart is drawn because rows exist, and its scale
    // falls back to 10.
    EXPECT_DOUBLE_EQ(chart->property("chartTop").toDouble(), 10.0);
    testing::saveScreenshot(&host, QStringLiteral("shift_close_1366x768"));
    // The host keeps this narrow size for the rest of the test.
    host.resize(480, 800);
    testing::saveScreenshot(&host, QStringLiteral("shift_close_480x800"));

    // The same screen with a report without hourly sales: no chart.
    testing::await(cubit->loadShiftSummary(QStringLiteral("s1")));
    // The new variance text is the sign that the second report has been drawn; checking the chart
    // before that could still find the old one.
    ASSERT_TRUE(waitUntil([&] { return valueText(screen, QStringLiteral("shiftCloseVariance")) == QStringLiteral("+$0.00"); }));
    EXPECT_TRUE(screen->findChild<QLabel *>(QStringLiteral("shiftCloseVarianceValue"))->styleSheet().contains(QStringLiteral("#2e7d32")));
    // findChild also returns hidden widgets, so this requires the chart to be gone and not merely
    // hidden.
    EXPECT_EQ(screen->findChild<QWidget *>(QStringLiteral("shiftCloseChart")), nullptr);

    // Fifty cents short: signed, in the warning colour rather than the green of a balanced drawer.
    testing::await(cubit->loadShiftSummary(QStringLiteral("s1")));
    ASSERT_TRUE(waitUntil([&] { return valueText(screen, QStringLiteral("shiftCloseVariance")) == QStringLiteral("-$0.50"); }));
    // The warning orange, darkened as far as the card needs for it to read.
    const QString warning = readableOn(QColor(0xE6, 0x51, 0x00), AppTheme::current().card().background).name();
    EXPECT_TRUE(valueStyle(screen, QStringLiteral("shiftCloseVariance")).contains(warning));
}

TEST_F(ShiftCloseScreenTest, ClosingSendsOneRequestThenForgetsTheShiftAndLeaves)
{
    // The padded id must reach the request as plain "t1", which is checked on the query value
    // below.
    keepShift(QStringLiteral("  t1 "));
    // The summary fails on purpose: a shift must still be closable when its report cannot be
    // loaded.
    service.on(QStringLiteral("GET"), QStringLiteral("pos/shifts/s1/summary"), FakeResponse::failure(500, QStringLiteral("no report")));
    FakeResponse closed = FakeResponse::ok(QJsonObject{});
    // The delay keeps the first request in flight while the second click lands. With an instant
    // answer, a double submission could go unnoticed.
    closed.delayMs = 300;
    service.on(QStringLiteral("POST"), QStringLiteral("pos/shifts/close"), closed);
    ShiftCloseScreen *screen = open();
    ASSERT_TRUE(waitUntil([&] { return cubit->state().status == PosShiftReportStatus::error; }));
    EXPECT_EQ(screen->findChild<QWidget *>(QStringLiteral("shiftCloseSummary")), nullptr);
    QTest::keyClicks(cashInput(screen), QStringLiteral("120.5"));
    auto *notes = screen->findChild<CustomTextField *>(QStringLiteral("shiftCloseNotes"));
    // Notes of spaces only count as none. The body is compared as a whole object below, so a
    // "notes" key, even an empty one, would fail the test.
    notes->setText(QStringLiteral("   "));
    auto *button = screen->findChild<PrimaryElevatedButton *>(QStringLiteral("shiftCloseButton"));
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::mouseClick(button, Qt::LeftButton);
    QPointer<ShiftCloseScreen> alive(screen);
    // The page may already be deleted when this is polled, so the QPointer is tested before it is
    // handed to the navigator.
    ASSERT_TRUE(waitUntil([&] { return !alive || !navigator->contains(alive); }));
    EXPECT_EQ(navigator->depth(), 1);
    const auto posts = service.requestsTo(QStringLiteral("POST"), QStringLiteral("pos/shifts/close"));
    ASSERT_EQ(posts.size(), 1);
    EXPECT_EQ(posts[0].queryValue(QStringLiteral("terminal_id")), QStringLiteral("t1"));
    EXPECT_EQ(posts[0].jsonObject(), (QJsonObject{{QStringLiteral("closing_cash"), 120.5}}));
    EXPECT_FALSE(AuthService::shared()->posShift().has_value());
    // The shift must also leave the saved preferences, otherwise it could come back from there.
    // This is polled rather than read once.
    ASSERT_TRUE(waitUntil([] { return !Preferences::shared().contains(QStringLiteral("pos_shift_v1")); }));
    EXPECT_TRUE(showsText(t("pos.shift_close.success")));
}

TEST_F(ShiftCloseScreenTest, AFailedCloseKeepsTheShiftAndTheFormAndSendsTrimmedNotes)
{
    keepShift();
    service.on(QStringLiteral("GET"), QStringLiteral("pos/shifts/s1/summary"), FakeResponse::ok(report(0, QJsonArray{})));
    // Only the first answer should be used. If the screen retried by itself, the second would
    // succeed, and both the request count and the kept shift would give it away.
    service.onSequence(QStringLiteral("POST"), QStringLiteral("pos/shifts/close"),
                       {FakeResponse::failure(409, QStringLiteral("Shift already closing")), FakeResponse::ok(QJsonObject{})});
    ShiftCloseScreen *screen = open();
    auto *notes = screen->findChild<CustomTextField *>(QStringLiteral("shiftCloseNotes"));
    notes->setText(QStringLiteral("  Drawer short by 500 ៛  "));
    QTest::keyClicks(cashInput(screen), QStringLiteral("0"));
    auto *button = closeButton(screen);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return showsText(QStringLiteral("Shift already closing")); }));
    // The button has to stop loading, or the cashier could not try again.
    ASSERT_TRUE(waitUntil([&] { return !button->isLoading(); }));
    EXPECT_TRUE(navigator->contains(screen));
    EXPECT_TRUE(AuthService::shared()->posShift().has_value());
    // Trimming applies to the request only. The text in the form stays exactly as typed, outer
    // spaces included.
    EXPECT_EQ(notes->text(), QStringLiteral("  Drawer short by 500 ៛  "));
    const auto posts = service.requestsTo(QStringLiteral("POST"), QStringLiteral("pos/shifts/close"));
    ASSERT_EQ(posts.size(), 1);
    EXPECT_EQ(posts[0].jsonObject(), (QJsonObject{{QStringLiteral("closing_cash"), 0},
                                                  {QStringLiteral("notes"), QStringLiteral("Drawer short by 500 ៛")}}));
}

TEST_F(ShiftCloseScreenTest, AnEmptyCountAsksForTheCashAndATypedZeroCloses)
{
    keepShift();
    service.on(QStringLiteral("GET"), QStringLiteral("pos/shifts/s1/summary"), FakeResponse::ok(report(0, QJsonArray{})));
    service.on(QStringLiteral("POST"), QStringLiteral("pos/shifts/close"), FakeResponse::ok(QJsonObject{}));
    ShiftCloseScreen *screen = open();
    ASSERT_NE(cashInput(screen), nullptr);
    auto *message = screen->findChild<QLabel *>(QStringLiteral("shiftCloseCashError"));
    ASSERT_NE(message, nullptr);
    // The message label exists from the start and is only hidden, which is why visibility is
    // checked rather than presence.
    EXPECT_FALSE(message->isVisible());

    // Typed and cleared again is still no count.
    QTest::keyClicks(cashInput(screen), QStringLiteral("5"));
    QTest::keyClick(cashInput(screen), Qt::Key_Backspace);
    QTest::mouseClick(closeButton(screen), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return message->isVisible(); }));
    EXPECT_EQ(message->text(), t("pos.shift_close.count_required"));
    // focusWidget() on the screen reports the focused child even if the test window is not the
    // active one.
    EXPECT_EQ(screen->focusWidget(), cashInput(screen));
    // Gives a wrongly sent request time to reach the fake service; a zero count read at once would
    // prove little.
    testing::spinFor(50);
    EXPECT_EQ(service.countOf(QStringLiteral("POST"), QStringLiteral("pos/shifts/close")), 0);
    EXPECT_TRUE(navigator->contains(screen));
    EXPECT_TRUE(AuthService::shared()->posShift().has_value());
    testing::saveScreenshot(&host, QStringLiteral("shift_close_count_required"));

    QTest::keyClicks(cashInput(screen), QStringLiteral("0"));
    // Checked without waiting: typing a digit must clear the message by itself, before any new
    // click.
    EXPECT_FALSE(message->isVisible());
    QPointer<ShiftCloseScreen> alive(screen);
    QTest::mouseClick(closeButton(screen), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !alive || !navigator->contains(alive); }));
    const auto posts = service.requestsTo(QStringLiteral("POST"), QStringLiteral("pos/shifts/close"));
    ASSERT_EQ(posts.size(), 1);
    EXPECT_EQ(posts[0].jsonObject(), (QJsonObject{{QStringLiteral("closing_cash"), 0}}));
}

TEST_F(ShiftCloseScreenTest, CashCountedInRielIsSentInWholeCentsAtTheStoredRate)
{
    // With riel enabled, the field starts in riel, so the digits typed below are riel without any
    // toggle.
    currency->stored.khrEnabled = true;
    currency->stored.usdToKhrRate = 4100;
    keepShift();
    service.on(QStringLiteral("GET"), QStringLiteral("pos/shifts/s1/summary"), FakeResponse::ok(report(0, QJsonArray{})));
    service.on(QStringLiteral("POST"), QStringLiteral("pos/shifts/close"), FakeResponse::ok(QJsonObject{}));
    ShiftCloseScreen *screen = open();
    CurrencyAmountField *field = cashField(screen);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->inputCurrency(), SupportedCurrency::khr);
    // Measured in screen coordinates before typing, for comparison once the conversion line is
    // showing.
    const int closeAt = closeButton(screen)->mapTo(screen, QPoint()).y();
    // 10,000 riel at 4,100 is $2.439...: the drawer holds 244 cents.
    QTest::keyClicks(field->lineEdit(), QStringLiteral("10000"));
    EXPECT_EQ(field->lineEdit()->text(), QStringLiteral("10,000"));
    // The conversion line appears in its kept place: the button does not move under the pointer.
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_TRUE(screen->findChild<QWidget *>(QStringLiteral("currencyAmountConversion"))->isVisible());
    EXPECT_EQ(closeButton(screen)->mapTo(screen, QPoint()).y(), closeAt);
    QTest::mouseClick(closeButton(screen), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return service.countOf(QStringLiteral("POST"), QStringLiteral("pos/shifts/close")) == 1; }));
    const auto posts = service.requestsTo(QStringLiteral("POST"), QStringLiteral("pos/shifts/close"));
    // 10000 / 4100 = 2.43902..., or 243.9 cents, which rounds to 244 and is sent as 2.44.
    EXPECT_EQ(posts[0].jsonObject().value(QStringLiteral("closing_cash")).toDouble(), 2.44);
    // The raw body is checked too, so the amount must be written as a bare JSON number and not as
    // a quoted string.
    EXPECT_TRUE(posts[0].body.contains("\"closing_cash\":2.44")) << posts[0].body.toStdString();
}

TEST_F(ShiftCloseScreenTest, TheCountIsLabelledInTheCurrencyTypedAndADecimalRielCountIsRefused)
{
    currency->stored.khrEnabled = true;
    currency->stored.usdToKhrRate = 4100;
    keepShift();
    service.on(QStringLiteral("GET"), QStringLiteral("pos/shifts/s1/summary"), FakeResponse::ok(report(0, QJsonArray{})));
    service.on(QStringLiteral("POST"), QStringLiteral("pos/shifts/close"), FakeResponse::ok(QJsonObject{}));
    ShiftCloseScreen *screen = open();
    CurrencyAmountField *field = cashField(screen);
    ASSERT_NE(field, nullptr);
    auto *caption = field->findChild<QLabel *>(QStringLiteral("currencyAmountLabel"));
    EXPECT_EQ(caption->text(), t("pos.shift_close.closing_cash_label", {{"symbol", QStringLiteral("\u17DB")}}));

    QTest::keyClicks(field->lineEdit(), QStringLiteral("74.37"));
    // The refused text stays as typed. It is not rounded to 74 or stripped of its point, which
    // would turn it into 7437 riel.
    EXPECT_EQ(field->lineEdit()->text(), QStringLiteral("74.37"));
    EXPECT_EQ(field->refusal(), t("shared_widgets.money.riel_whole"));
    QTest::mouseClick(closeButton(screen), Qt::LeftButton);
    testing::spinFor(50);
    EXPECT_EQ(service.countOf(QStringLiteral("POST"), QStringLiteral("pos/shifts/close")), 0);
    // A refused count is not an empty one, so the request to enter the cash stays hidden and the
    // field gives its own reason.
    EXPECT_FALSE(screen->findChild<QLabel *>(QStringLiteral("shiftCloseCashError"))->isVisible());
    testing::saveScreenshot(&host, QStringLiteral("shift_close_riel_decimal"));

    // In dollars the same text is a count, and the label says so.
    field->toggleInputCurrency();
    EXPECT_EQ(caption->text(), t("pos.shift_close.closing_cash_label", {{"symbol", QStringLiteral("$")}}));
    // The text is cleared and typed again so that it goes through the field's key handling in
    // dollars. 74.37 dollars are 7437 cents.
    field->lineEdit()->clear();
    QTest::keyClicks(field->lineEdit(), QStringLiteral("74.37"));
    EXPECT_EQ(field->refusal(), QString());
    EXPECT_EQ(shiftCashCents(*field, currency->stored), 7437);
}

TEST_F(ShiftCloseScreenTest, WithoutAShiftNothingIsAskedOrSent)
{
    // The order matters: the first round needs no shift at all, and the shift kept in the second
    // would still be there for any round after it.
    for (const bool blankTerminal : {false, true}) {
        if (blankTerminal)
            keepShift(QStringLiteral(" "));
        // Starts each round's counts from zero, so the GET expected in the second round cannot
        // come from the first.
        service.clearRequests();
        ShiftCloseScreen *screen = open();
        QTest::mouseClick(closeButton(screen), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([] { return showsText(t("pos.shift_close.failed")); }));
        // The summary of a shift whose terminal is blank is still read; on a busy machine it may
        // arrive after the refusal is shown.
        if (blankTerminal)
            EXPECT_TRUE(waitUntil([this] {
                return service.countOf(QStringLiteral("GET"), QStringLiteral("pos/shifts/s1/summary")) > 0;
            }));
        testing::spinFor(50);
        EXPECT_EQ(service.countOf(QStringLiteral("POST"), QStringLiteral("pos/shifts/close")), 0);
        // A blank terminal blocks the close but not the report, so one GET is expected there and
        // none without a shift.
        EXPECT_EQ(service.countOf(QStringLiteral("GET"), QStringLiteral("pos/shifts/s1/summary")), blankTerminal ? 1 : 0);
        // Takes the screen off the navigator, so the next round opens its own over the base page
        // alone.
        navigator->removePage(screen);
    }
}

} // namespace
} // namespace zv
