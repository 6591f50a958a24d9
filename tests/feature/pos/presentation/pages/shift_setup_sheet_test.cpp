/*
 * Drives the shift setup sheet over a fake service and compares three results: what the waiting
 * caller receives, what the session in AuthService keeps, and which requests were sent. The
 * service's answers are registered before the sheet is shown, because it starts loading at once; a
 * test then finds the dialog and its parts by object name and polls with waitUntil until the
 * wanted view stands. The first fixture covers the terminal list, and the second builds on it with
 * one free terminal so that a test can start from the amount entry. Currency settings are shared
 * with the locator and must be changed before the sheet opens.
 */
#include "feature/pos/presentation/pages/shift_setup_sheet.h"
#include "feature/pos/presentation/widgets/currency_amount_field.h"
#include "page_test_support.h"
#include "pos_page_fixture.h"
#include "support/screenshot.h"

#include <QDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

namespace zv {
namespace {

using testing::FakeRequest;
using testing::FakeResponse;
using testing::waitUntil;

// The default cashier of show(), and the one the lookups and the open request must carry. Tests
// that need a foreign shift use another id against it.
const QString kCashier = QStringLiteral("65b000000000000000000001");

// A terminal without a code has no "code" key at all, rather than an empty string. That is how the
// second tile of the list test comes to have no code label.
QJsonObject terminal(const QString &id, const QString &name, const QString &code = {})
{
    QJsonObject o{{QStringLiteral("_id"), id}, {QStringLiteral("name"), name}, {QStringLiteral("status"), QStringLiteral("active")}};
    if (!code.isEmpty())
        o.insert(QStringLiteral("code"), code);
    return o;
}

// The service's snake_case form of a shift. The opening float is fixed at 20 here; opened()
// replaces it where a test cares about the amount.
QJsonObject shift(const QString &id, const QString &terminalId, const QString &cashierId,
                  const QString &status = QStringLiteral("OPEN"))
{
    return QJsonObject{{QStringLiteral("_id"), id},
                       {QStringLiteral("terminal_id"), terminalId},
                       {QStringLiteral("cashier_id"), cashierId},
                       {QStringLiteral("opening_float"), 20},
                       {QStringLiteral("status"), status},
                       {QStringLiteral("opened_at"), QStringLiteral("2026-12-15T01:00:00Z")}};
}

// A lookup answer wraps the shift under "shift", and JSON null there means that none is open. The
// answer to opening a shift is the bare object instead, see opened().
FakeResponse currentShift(const QJsonValue &value)
{
    return FakeResponse::ok(QJsonObject{{QStringLiteral("shift"), value}});
}

class ShiftSetupSheetTest : public testing::PosPageFixture {
protected:
    void SetUp() override
    {
        PosPageFixture::SetUp();
        caller.resize(1366, 768);
        // Dollars only unless a test turns riel on.
        currency->stored.khrEnabled = false;
        // The locator gets the same object that the test holds, so a change to currency->stored
        // before show() is what the sheet works with.
        sl().registerSingleton<CurrencyRepository>(currency);
    }

    struct Showing {
        // The outer optional is empty while the call is still running; the inner one is empty when
        // the call ended without a shift. Tests therefore check answer.has_value() first and
        // answer->has_value() second.
        std::optional<std::optional<PosShiftEntity>> answer;
        QCoro::Task<> task;
    };

    // Starts show() and hands back the running call; its answer arrives in `answer`, unless
    // the test has let go of it by then.
    std::shared_ptr<Showing> show(const QString &cashierId = kCashier)
    {
        auto showing = std::make_shared<Showing>();
        // The lambda captures nothing, since captures would die with the temporary lambda at the
        // end of this statement while the coroutine may still be suspended; parameters are copied
        // into its frame. The pointer is weak because Showing owns the task, and a strong one in
        // the frame would make the two keep each other alive.
        showing->task = [](std::weak_ptr<Showing> into, QWidget *over, QString cashier) -> QCoro::Task<> {
            auto result = co_await ShiftSetupSheet::show(over, cashier);
            if (const auto s = into.lock())
                s->answer = result;
        }(showing, &caller, cashierId);
        // A QCoro task runs at once up to its first real suspension. When this returns, the sheet
        // is therefore already up, or the answer is already there if no sheet was needed.
        return showing;
    }

    // The sheet as it stands over a 1366x768 and a 480x800 window.
    static void shoot(QDialog *dialog, const QString &name)
    {
        // The sheet takes 55% of the window's height: 768 * 0.55 = 422.4, cut to 422, and 440 for
        // the 800 high window. The dialog keeps the last size, 480x440, after the pictures are
        // taken.
        dialog->resize(640, int(768 * 0.55));
        testing::saveScreenshot(dialog, name + QStringLiteral("_1366x768"));
        dialog->resize(480, int(800 * 0.55));
        testing::saveScreenshot(dialog, name + QStringLiteral("_480x800"));
    }

    // Null when no such window is visible, which is why the tests assert on the result before they
    // use it.
    QDialog *sheet() { return qobject_cast<QDialog *>(visibleTopLevel(QStringLiteral("shiftSetupSheet"))); }

    // Views are told apart by the object name of the current page in the stacked body. The dialog
    // must not be null and must already have that body, as nothing is checked here.
    static QString currentView(QDialog *dialog)
    {
        return dialog->findChild<QStackedWidget *>(QStringLiteral("shiftSetupBody"))->currentWidget()->objectName();
    }
    // A missing tile or badge comes back as a marker text instead of a null pointer, so a failed
    // comparison prints which of the two was absent and the test does not crash.
    static QString badgeOf(QDialog *dialog, int row)
    {
        auto *tile = dialog->findChild<QPushButton *>(QStringLiteral("shiftSetupTile") + QString::number(row));
        if (!tile)
            return QStringLiteral("<no tile>");
        auto *badge = tile->findChild<QLabel *>(QStringLiteral("shiftSetupBadge"));
        return badge ? badge->text() : QStringLiteral("<no badge>");
    }
    // Rows count from 0 in the order in which the service listed the terminals. Null when there is
    // no such row.
    static QPushButton *tile(QDialog *dialog, int row)
    {
        return dialog->findChild<QPushButton *>(QStringLiteral("shiftSetupTile") + QString::number(row));
    }
    // Waits, because the list can only stand after the terminal request has been answered through
    // the event loop. False when the wait runs out.
    bool listShown(QDialog *dialog)
    {
        return waitUntil([&] { return currentView(dialog) == QStringLiteral("shiftSetupList"); });
    }
    static CurrencyAmountField *amountField(QDialog *dialog)
    {
        return dialog->findChild<CurrencyAmountField *>(QStringLiteral("shiftSetupAmount"));
    }
    // The plain line edit inside the currency field, for typing keys and reading the formatted
    // text. Null when the amount field does not exist.
    static QLineEdit *amountInput(QDialog *dialog)
    {
        CurrencyAmountField *field = amountField(dialog);
        return field ? field->lineEdit() : nullptr;
    }

    std::shared_ptr<testing::MemoryCurrencyRepository> currency = std::make_shared<testing::MemoryCurrencyRepository>();
    // The widget the sheet is opened from, the size of the selling screen's window.
    QWidget caller;
};

// The session's shift is reused only if it belongs to the asking cashier, has an id that is not
// blank, and is open. The loop breaks one of these conditions at a time and expects the sheet in
// all three cases.
TEST_F(ShiftSetupSheetTest, AKeptOpenShiftOfThisCashierAnswersAtOnceAndAnyOtherShowsTheSheet)
{
    PosShiftEntity kept{QStringLiteral("s1"), QStringLiteral("t1"), kCashier, 10, {}, PosShiftStatus::open,
                        QDateTime::currentDateTime(), {}, {}};
    AuthService::shared()->setPosShift(kept);
    auto showing = show();
    // Checked without waiting: the answer must be there before show() first suspends, and the
    // service must not have been asked anything.
    ASSERT_TRUE(showing->answer.has_value());
    EXPECT_EQ(**showing->answer, kept);
    EXPECT_EQ(service.requests().size(), 0);

    // An empty terminal list is enough from here on, as only the appearance of the sheet and its
    // dismissal matter.
    service.on(QStringLiteral("GET"), QStringLiteral("pos/terminals"), FakeResponse::ok(QJsonArray{}));
    // Each copy differs from the kept shift in a single field, so a sheet that fails to appear
    // points at one condition. The second id consists of two spaces and must count as missing.
    for (const PosShiftEntity &other :
         {[&] { auto s = kept; s.cashierId = QStringLiteral("someone-else"); return s; }(),
          [&] { auto s = kept; s.id = QStringLiteral("  "); return s; }(),
          [&] { auto s = kept; s.status = PosShiftStatus::closed; return s; }()}) {
        AuthService::shared()->setPosShift(other);
        auto again = show();
        QDialog *dialog = sheet();
        ASSERT_NE(dialog, nullptr);
        EXPECT_FALSE(again->answer.has_value());
        // Rejecting the dialog ends the call with an inner empty optional, so the caller hears "no
        // shift" instead of waiting forever.
        dialog->reject();
        ASSERT_TRUE(waitUntil([&] { return again->answer.has_value(); }));
        EXPECT_FALSE(again->answer->has_value());
    }
}

// The four terminals cover the four outcomes of a lookup: a shift of another cashier, a failed and
// late answer, a shift with a blank id, and no shift. Only the first may offer to resume.
TEST_F(ShiftSetupSheetTest, LooksUpEveryActiveTerminalInOrderAndAFailedLookupOffersANewShift)
{
    service.on(QStringLiteral("GET"), QStringLiteral("pos/terminals"),
               FakeResponse::ok(QJsonArray{terminal(QStringLiteral("t1"), QStringLiteral("Counter 1 · បញ្ជរ ១"), QStringLiteral("C01")),
                                           terminal(QStringLiteral("t2"), QStringLiteral("Counter 2")),
                                           terminal(QStringLiteral("t3"), QStringLiteral("Counter 3")),
                                           terminal(QStringLiteral("t4"), QStringLiteral("Back office"))}));
    service.onHandler(QStringLiteral("GET"), QStringLiteral("pos/shifts/current"), [](const FakeRequest &r) {
        const QString t = r.queryValue(QStringLiteral("terminal_id"));
        if (t == QStringLiteral("t1"))
            // Opened by another cashier: the service answered this cashier's lookup, so it counts.
            return currentShift(shift(QStringLiteral("s1"), QStringLiteral("t1"), QStringLiteral("other-cashier")));
        if (t == QStringLiteral("t2")) {
            // A failed lookup must neither fail the whole list nor hide its terminal; the tile
            // falls back to starting a new shift.
            FakeResponse slow = FakeResponse::failure(500, QStringLiteral("lookup broke"));
            slow.delayMs = 300; // answers last, yet keeps its place
            return slow;
        }
        // An id of a single space is as good as none: such a shift could not be resumed, so the
        // tile must say start.
        if (t == QStringLiteral("t3"))
            return currentShift(shift(QStringLiteral(" "), QStringLiteral("t3"), kCashier));
        return currentShift(QJsonValue::Null);
    });
    auto showing = show();
    QDialog *dialog = sheet();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(listShown(dialog));

    const auto lists = service.requestsTo(QStringLiteral("GET"), QStringLiteral("pos/terminals"));
    // One page of up to 100 active terminals is requested, without a search term. More than one
    // list request here would mean that the sheet loads twice on opening.
    ASSERT_EQ(lists.size(), 1);
    EXPECT_EQ(lists[0].queryValue(QStringLiteral("page")), QStringLiteral("1"));
    EXPECT_EQ(lists[0].queryValue(QStringLiteral("limit")), QStringLiteral("100"));
    EXPECT_EQ(lists[0].queryValue(QStringLiteral("status")), QStringLiteral("active"));
    EXPECT_FALSE(lists[0].query.hasQueryItem(QStringLiteral("q")));
    const auto lookups = service.requestsTo(QStringLiteral("GET"), QStringLiteral("pos/shifts/current"));
    // One lookup for each of the four terminals, all in the name of the cashier who opened the
    // sheet.
    ASSERT_EQ(lookups.size(), 4);
    for (const FakeRequest &lookup : lookups)
        EXPECT_EQ(lookup.queryValue(QStringLiteral("cashier_id")), kCashier);

    EXPECT_EQ(tile(dialog, 0)->findChild<QLabel *>(QStringLiteral("shiftSetupTileName"))->text(),
              QStringLiteral("Counter 1 · បញ្ជរ ១"));
    EXPECT_EQ(tile(dialog, 1)->findChild<QLabel *>(QStringLiteral("shiftSetupTileName"))->text(), QStringLiteral("Counter 2"));
    EXPECT_EQ(tile(dialog, 0)->findChild<QLabel *>(QStringLiteral("shiftSetupTileCode"))->text(), QStringLiteral("C01"));
    // The label is left out for a terminal without a code, not shown empty.
    EXPECT_EQ(tile(dialog, 1)->findChild<QLabel *>(QStringLiteral("shiftSetupTileCode")), nullptr);
    // The badges follow the list's order although the second lookup answered last, 300 ms after
    // the others could.
    EXPECT_EQ(badgeOf(dialog, 0), t("pos_shift_setup.badge_resume"));
    EXPECT_EQ(badgeOf(dialog, 1), t("pos_shift_setup.badge_start"));
    EXPECT_EQ(badgeOf(dialog, 2), t("pos_shift_setup.badge_start"));
    EXPECT_EQ(badgeOf(dialog, 3), t("pos_shift_setup.badge_start"));
    shoot(dialog, QStringLiteral("shift_setup_list"));

    // Resuming keeps the other cashier's shift exactly as the service reported it.
    service.clearRequests();
    QTest::mouseClick(tile(dialog, 0), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return currentView(dialog) == QStringLiteral("shiftSetupOpenView"); }));
    // Requests were cleared before the tap, so this 1 is a fresh lookup of the tapped terminal
    // alone. The sheet does not rely on the answer it got while loading the list.
    EXPECT_EQ(service.countOf(QStringLiteral("GET"), QStringLiteral("pos/shifts/current")), 1);
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("shiftSetupTitle"))->text(), t("pos_shift_setup.resume_title"));
    ASSERT_NE(dialog->findChild<QLabel *>(QStringLiteral("shiftSetupResumeHint")), nullptr);
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("shiftSetupAction")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return showing->answer.has_value(); }));
    ASSERT_TRUE(showing->answer->has_value());
    EXPECT_EQ((*showing->answer)->id, QStringLiteral("s1"));
    EXPECT_EQ((*showing->answer)->cashierId, QStringLiteral("other-cashier"));
    // Caller and session must hold the same shift, and resuming must not send an open request,
    // which would create a second shift.
    EXPECT_EQ(AuthService::shared()->posShift(), *showing->answer);
    EXPECT_EQ(service.countOf(QStringLiteral("POST"), QStringLiteral("pos/shifts/open")), 0);
}

// With no terminal there is nothing to look up, so the sheet goes straight to a page of its own,
// and its close button answers like a dismissal.
TEST_F(ShiftSetupSheetTest, WithoutActiveTerminalsItsCloseButtonAnswersNothing)
{
    service.on(QStringLiteral("GET"), QStringLiteral("pos/terminals"), FakeResponse::ok(QJsonArray{}));
    auto showing = show();
    QDialog *dialog = sheet();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(waitUntil([&] { return currentView(dialog) == QStringLiteral("shiftSetupNoTerminals"); }));
    EXPECT_EQ(service.countOf(QStringLiteral("GET"), QStringLiteral("pos/shifts/current")), 0);
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("shiftSetupNoTerminalsClose")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return showing->answer.has_value(); }));
    EXPECT_FALSE(showing->answer->has_value());
}

// The terminal list is the one request the sheet cannot do without, so its failure replaces the
// body, in contrast to a failed shift lookup, which only changes a badge.
TEST_F(ShiftSetupSheetTest, AFailedListShowsItsMessageAndRetryLoadsAgain)
{
    // The answers are used up in order: the first load fails, and the one started by the retry
    // button gets the terminal.
    service.onSequence(QStringLiteral("GET"), QStringLiteral("pos/terminals"),
                       {FakeResponse::failure(409, QStringLiteral("Service unavailable")),
                        FakeResponse::ok(QJsonArray{terminal(QStringLiteral("t1"), QStringLiteral("Counter 1"))})});
    service.on(QStringLiteral("GET"), QStringLiteral("pos/shifts/current"), currentShift(QJsonValue::Null));
    auto showing = show();
    QDialog *dialog = sheet();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(waitUntil([&] { return currentView(dialog) == QStringLiteral("shiftSetupFatal"); }));
    // The pointer is used again after the retry, so the test also relies on the banner being
    // hidden and shown rather than deleted and built anew.
    auto *banner = dialog->findChild<QWidget *>(QStringLiteral("shiftSetupBanner"));
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("shiftSetupBannerText"))->text(),
              QStringLiteral("Service unavailable"));
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("shiftSetupRetry")), Qt::LeftButton);
    ASSERT_TRUE(listShown(dialog));
    EXPECT_FALSE(banner->isVisible());
    EXPECT_EQ(badgeOf(dialog, 0), t("pos_shift_setup.badge_start"));
}

// Checks that the badge is only a preview: the tap decides by a new lookup, and the new answer
// also replaces the one shown in the list.
TEST_F(ShiftSetupSheetTest, ATapAsksAgainAndATileWithoutAnIdDoesNothing)
{
    service.on(QStringLiteral("GET"), QStringLiteral("pos/terminals"),
               FakeResponse::ok(QJsonArray{terminal(QStringLiteral("t1"), QStringLiteral("Counter 1")),
                                           QJsonObject{{QStringLiteral("name"), QStringLiteral("No id")}}}));
    // Counts lookups. It stands at 1 after loading although two terminals are listed, since the
    // one without an id is not looked up.
    int asked = 0;
    service.onHandler(QStringLiteral("GET"), QStringLiteral("pos/shifts/current"), [&](const FakeRequest &) {
        // The first answer says "no shift", the fresh one after the tap says "open".
        return ++asked == 1 ? currentShift(QJsonValue::Null)
                            : currentShift(shift(QStringLiteral("s9"), QStringLiteral("t1"), kCashier));
    });
    auto showing = show();
    QDialog *dialog = sheet();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(listShown(dialog));
    EXPECT_EQ(badgeOf(dialog, 0), t("pos_shift_setup.badge_start"));

    QTest::mouseClick(tile(dialog, 1), Qt::LeftButton);
    // Nothing is expected to happen, so there is no condition to wait for; the pause gives a wrong
    // request or page change time to show itself.
    testing::spinFor(100);
    EXPECT_EQ(currentView(dialog), QStringLiteral("shiftSetupList"));
    EXPECT_EQ(asked, 1);

    QTest::mouseClick(tile(dialog, 0), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return currentView(dialog) == QStringLiteral("shiftSetupOpenView"); }));
    // The second lookup found shift s9, so the view opens as a resume although the tapped badge
    // still said start.
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("shiftSetupTitle"))->text(), t("pos_shift_setup.resume_title"));
    // Back shows the list with the fresh answer.
    QTest::mouseClick(dialog->findChild<QToolButton *>(QStringLiteral("shiftSetupBack")), Qt::LeftButton);
    ASSERT_TRUE(listShown(dialog));
    EXPECT_EQ(badgeOf(dialog, 0), t("pos_shift_setup.badge_resume"));
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("shiftSetupTitle"))->text(), t("pos_shift_setup.title"));
}

// Starts from one terminal, t1, for which no shift is open, so a tap on it leads to the amount
// entry. Derived tests add the answer to the open request themselves.
class ShiftSetupOpenTest : public ShiftSetupSheetTest {
protected:
    void SetUp() override
    {
        ShiftSetupSheetTest::SetUp();
        service.on(QStringLiteral("GET"), QStringLiteral("pos/terminals"),
                   FakeResponse::ok(QJsonArray{terminal(QStringLiteral("t1"), QStringLiteral("Counter 1"))}));
        // Answers the lookup made for the list and the one made by the tap alike, so both agree
        // that there is nothing to resume.
        service.on(QStringLiteral("GET"), QStringLiteral("pos/shifts/current"), currentShift(QJsonValue::Null));
    }

    // Shows the sheet and opens the open view of the only terminal.
    QDialog *openView(Showing &)
    {
        // The Showing argument is not read; it stands for a show() that has already been called,
        // without which no sheet would be found. Each failed step returns null for the test to
        // assert on.
        QDialog *dialog = sheet();
        if (!dialog || !listShown(dialog))
            return nullptr;
        QTest::mouseClick(tile(dialog, 0), Qt::LeftButton);
        if (!waitUntil([&] { return currentView(dialog) == QStringLiteral("shiftSetupOpenView"); }))
            return nullptr;
        return dialog;
    }
    // The service's answer to opening a shift, always with id s-new so that it can be told from an
    // existing one. A delay keeps the request under way long enough to act during it.
    static FakeResponse opened(double openingFloat, int delayMs = 0)
    {
        QJsonObject s = shift(QStringLiteral("s-new"), QStringLiteral("t1"), kCashier);
        // Inserting under an existing key replaces its value, so the 20 set by shift() does not
        // remain.
        s.insert(QStringLiteral("opening_float"), openingFloat);
        FakeResponse response = FakeResponse::ok(s);
        response.delayMs = delayMs;
        return response;
    }
    // Reads the shift from the preferences. A missing or unreadable entry gives an empty object
    // rather than an error, so the function can be polled until the write has happened.
    static QJsonObject storedShift()
    {
        return QJsonDocument::fromJson(Preferences::shared().string(QStringLiteral("pos_shift_v1")).toUtf8()).object();
    }
};

// An emptied field means a float of zero, not an error. The test follows the new shift all the way
// from the request to the caller, the session and the stored preferences.
TEST_F(ShiftSetupOpenTest, AnEmptyAmountOpensWithZeroAndTheSessionStoresTheShift)
{
    service.on(QStringLiteral("POST"), QStringLiteral("pos/shifts/open"), opened(0));
    auto showing = show();
    QDialog *dialog = openView(*showing);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("shiftSetupTitle"))->text(), t("pos_shift_setup.open_title"));
    QLineEdit *amount = amountInput(dialog);
    ASSERT_NE(amount, nullptr);
    // Two digits typed and deleted again leave a field that has been edited but is empty, which is
    // a different case from one never touched.
    QTest::keyClicks(amount, QStringLiteral("12"));
    QTest::keyClick(amount, Qt::Key_Backspace);
    QTest::keyClick(amount, Qt::Key_Backspace);
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("shiftSetupAction")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return showing->answer.has_value(); }));
    ASSERT_TRUE(showing->answer->has_value());

    const auto posts = service.requestsTo(QStringLiteral("POST"), QStringLiteral("pos/shifts/open"));
    ASSERT_EQ(posts.size(), 1);
    const QJsonObject body = posts[0].jsonObject();
    // QJsonObject returns its keys sorted, so this compares the exact set: an additional key in
    // the request fails the test too.
    EXPECT_EQ(body.keys(), (QStringList{QStringLiteral("cashier_id"), QStringLiteral("opening_float"), QStringLiteral("terminal_id")}));
    EXPECT_EQ(body.value(QStringLiteral("terminal_id")).toString(), QStringLiteral("t1"));
    EXPECT_EQ(body.value(QStringLiteral("cashier_id")).toString(), kCashier);
    EXPECT_EQ(body.value(QStringLiteral("opening_float")).toDouble(), 0.0);
    EXPECT_EQ((*showing->answer)->id, QStringLiteral("s-new"));
    EXPECT_EQ(AuthService::shared()->posShift(), *showing->answer);
    // Waited for separately, because the session's write to the preferences need not be finished
    // when the caller gets its answer.
    ASSERT_TRUE(waitUntil([] { return storedShift().value(QStringLiteral("id")).toString() == QStringLiteral("s-new"); }));
    // The stored form uses camelCase names, unlike the service's. Keys must be present even where
    // this shift has no value, as for closingCash, closedAt and notes.
    for (const char *key : {"id", "terminalId", "cashierId", "openingFloat", "closingCash", "status", "openedAt",
                            "closedAt", "notes"})
        EXPECT_TRUE(storedShift().contains(QLatin1String(key))) << key;
}

// The cashier counts in riel, but the service is given dollars: 400,000 at 4,000 riel to the
// dollar must arrive as 100.
TEST_F(ShiftSetupOpenTest, AFloatCountedInRielIsSentInDollarsAtTheStoredRate)
{
    // Set before show(), since the field chooses its input currency when the sheet builds it.
    currency->stored.khrEnabled = true;
    currency->stored.usdToKhrRate = 4000;
    service.on(QStringLiteral("POST"), QStringLiteral("pos/shifts/open"), opened(100));
    auto showing = show();
    QDialog *dialog = openView(*showing);
    ASSERT_NE(dialog, nullptr);
    CurrencyAmountField *field = amountField(dialog);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->inputCurrency(), SupportedCurrency::khr);
    // A decimal point in riel is refused under the entry and opens nothing, not a float of 0.
    QTest::keyClicks(field->lineEdit(), QStringLiteral("74.37"));
    EXPECT_EQ(field->refusal(), t("shared_widgets.money.riel_whole"));
    // Enter must not get past a refused entry. The short pause lets a wrongly sent request reach
    // the service before the count is taken.
    QTest::keyClick(field->lineEdit(), Qt::Key_Return);
    testing::spinFor(50);
    EXPECT_EQ(service.countOf(QStringLiteral("POST"), QStringLiteral("pos/shifts/open")), 0);
    EXPECT_FALSE(showing->answer.has_value());
    field->lineEdit()->clear();
    QTest::keyClicks(field->lineEdit(), QStringLiteral("400000"));
    // Typing puts in the thousands separator by itself; the separator must not disturb the
    // conversion or the amount sent.
    EXPECT_EQ(field->lineEdit()->text(), QStringLiteral("400,000"));
    EXPECT_EQ(field->conversionText(), QStringLiteral("≈ $100.00"));
    QTest::keyClick(field->lineEdit(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return showing->answer.has_value(); }));
    const auto posts = service.requestsTo(QStringLiteral("POST"), QStringLiteral("pos/shifts/open"));
    ASSERT_EQ(posts.size(), 1);
    EXPECT_EQ(posts[0].jsonObject().value(QStringLiteral("opening_float")).toDouble(), 100.0);
}

// While the open request is under way the sheet accepts no second one. After a refusal it becomes
// usable again with the amount intact, and nothing has reached the caller or the session.
TEST_F(ShiftSetupOpenTest, AFailedOpenKeepsTheAmountAndEnterWhileBusySendsNothing)
{
    FakeResponse refused = FakeResponse::failure(409, QStringLiteral("A shift is already open on this terminal"));
    // The 400 ms leave time to observe the busy state and to press Enter in it.
    refused.delayMs = 400;
    service.onSequence(QStringLiteral("POST"), QStringLiteral("pos/shifts/open"), {refused, opened(25.5)});
    auto showing = show();
    QDialog *dialog = openView(*showing);
    ASSERT_NE(dialog, nullptr);
    QLineEdit *amount = amountInput(dialog);
    // The sixth key would be a third decimal in dollars, and the field drops it: 25.505 stays at
    // 25.50.
    QTest::keyClicks(amount, QStringLiteral("25.505"));
    EXPECT_EQ(amount->text(), QStringLiteral("25.50"));
    QTest::keyClick(amount, Qt::Key_Return);
    auto *action = dialog->findChild<QPushButton *>(QStringLiteral("shiftSetupAction"));
    ASSERT_TRUE(waitUntil([&] { return action->text() == t("pos_shift_setup.opening"); }));
    EXPECT_FALSE(action->isEnabled());
    EXPECT_FALSE(dialog->findChild<QToolButton *>(QStringLiteral("shiftSetupClose"))->isEnabled());
    // If this Enter were accepted, the request count below would be 2 and the second answer of the
    // sequence would open the shift.
    QTest::keyClick(amount, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] {
        return dialog->findChild<QLabel *>(QStringLiteral("shiftSetupBannerText"))->text()
            == QStringLiteral("A shift is already open on this terminal");
    }));
    EXPECT_EQ(service.countOf(QStringLiteral("POST"), QStringLiteral("pos/shifts/open")), 1);
    EXPECT_EQ(amount->text(), QStringLiteral("25.50"));
    EXPECT_TRUE(action->isEnabled());
    shoot(dialog, QStringLiteral("shift_setup_open"));
    EXPECT_FALSE(showing->answer.has_value());
    EXPECT_FALSE(AuthService::shared()->posShift().has_value());

    // Enter works again after the refusal and sends the amount that was kept, without any
    // retyping.
    QTest::keyClick(amount, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return showing->answer.has_value(); }));
    const auto posts = service.requestsTo(QStringLiteral("POST"), QStringLiteral("pos/shifts/open"));
    ASSERT_EQ(posts.size(), 2);
    EXPECT_DOUBLE_EQ(posts[1].jsonObject().value(QStringLiteral("opening_float")).toDouble(), 25.5);
}

// The caller is released as soon as the sheet goes, but the request cannot be called back. The
// shift the service then opens must still end up in the session, or the till would not know about
// it.
TEST_F(ShiftSetupOpenTest, DismissedDuringTheOpenTheCallerGetsNothingButTheSessionKeepsTheShift)
{
    service.on(QStringLiteral("POST"), QStringLiteral("pos/shifts/open"), opened(5, 400));
    auto showing = show();
    QDialog *dialog = openView(*showing);
    ASSERT_NE(dialog, nullptr);
    QTest::keyClicks(amountInput(dialog), QStringLiteral("5"));
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("shiftSetupAction")), Qt::LeftButton);
    // The sheet may go only after the request has reached the service; dismissed earlier, the test
    // would not cover a shift opened behind a closed sheet.
    ASSERT_TRUE(waitUntil([&] { return service.countOf(QStringLiteral("POST"), QStringLiteral("pos/shifts/open")) == 1; }));
    // Called directly because the sheet's own close button is disabled while the shift is being
    // opened.
    dialog->reject();
    ASSERT_TRUE(waitUntil([&] { return showing->answer.has_value(); }));
    EXPECT_FALSE(showing->answer->has_value());
    // The session gets the shift only when the delayed answer arrives, which is after the caller
    // has been told that there is none.
    ASSERT_TRUE(waitUntil([] { return AuthService::shared()->posShift().has_value(); }));
    EXPECT_EQ(AuthService::shared()->posShift()->id, QStringLiteral("s-new"));
    ASSERT_TRUE(waitUntil([] { return storedShift().value(QStringLiteral("id")).toString() == QStringLiteral("s-new"); }));
}


// An unusually large float needs a deliberate yes. Enter on the question means no, so pressing the
// key twice by habit cannot send a mistyped amount.
TEST_F(ShiftSetupOpenTest, AFloatBeyondAnyTillsAsksFirstAndEnterTakesTheCashierBackToTheAmount)
{
    service.on(QStringLiteral("POST"), QStringLiteral("pos/shifts/open"), opened(50000));
    auto showing = show();
    QDialog *dialog = openView(*showing);
    ASSERT_NE(dialog, nullptr);
    QLineEdit *amount = amountInput(dialog);
    QTest::keyClicks(amount, QStringLiteral("50000"));
    QTest::keyClick(amount, Qt::Key_Return);
    // Looked up anew on each call and null when hidden, since a dismissed question may still exist
    // as a child of the sheet.
    const auto confirmation = [dialog]() -> QDialog * {
        auto *found = dialog->findChild<QDialog *>(QStringLiteral("shiftSetupLargeFloat"));
        return found && found->isVisible() ? found : nullptr;
    };
    // On failure the message tells whether the question exists but is hidden, or was skipped and
    // the request sent.
    ASSERT_TRUE(waitUntil([&] { return confirmation() != nullptr; }, 5000))
        << "asked: " << (dialog->findChild<QDialog *>(QStringLiteral("shiftSetupLargeFloat")) != nullptr)
        << ", sent: " << service.countOf(QStringLiteral("POST"), QStringLiteral("pos/shifts/open"));
    EXPECT_EQ(confirmation()->findChild<QLabel *>(QStringLiteral("shiftSetupLargeFloatTitle"))->text(),
              t("pos_shift_setup.large_float_title", {{"amount", QStringLiteral("$50,000.00")}}));
    // The Enter that follows the submitting one does not confirm.
    QTest::keyClick(confirmation(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return confirmation() == nullptr; }));
    testing::spinFor(100);
    EXPECT_EQ(service.countOf(QStringLiteral("POST"), QStringLiteral("pos/shifts/open")), 0);
    EXPECT_FALSE(showing->answer.has_value());

    // Submitted again and confirmed, it opens.
    QTest::keyClick(amount, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return confirmation() != nullptr; }));
    QTest::mouseClick(confirmation()->findChild<QPushButton *>(QStringLiteral("shiftSetupLargeFloatConfirm")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return showing->answer.has_value(); }));
    const auto posts = service.requestsTo(QStringLiteral("POST"), QStringLiteral("pos/shifts/open"));
    // One request over both submissions: the first was turned back at the question and only the
    // confirmed one went out.
    ASSERT_EQ(posts.size(), 1);
    EXPECT_DOUBLE_EQ(posts[0].jsonObject().value(QStringLiteral("opening_float")).toDouble(), 50000.0);
}

// The limit itself is still accepted: 10000 opens directly, while the 50000 of the test above
// asks. A comparison that included the limit would fail here.
TEST_F(ShiftSetupOpenTest, AFloatAtTheBoundOpensWithoutAsking)
{
    service.on(QStringLiteral("POST"), QStringLiteral("pos/shifts/open"), opened(10000));
    auto showing = show();
    QDialog *dialog = openView(*showing);
    ASSERT_NE(dialog, nullptr);
    QTest::keyClicks(amountInput(dialog), QStringLiteral("10000"));
    QTest::keyClick(amountInput(dialog), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return showing->answer.has_value(); }));
    EXPECT_EQ(visibleTopLevel(QStringLiteral("shiftSetupLargeFloat"), 0), nullptr);
    EXPECT_EQ(service.countOf(QStringLiteral("POST"), QStringLiteral("pos/shifts/open")), 1);
}

} // namespace
} // namespace zv
