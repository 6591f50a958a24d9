/*
 * Checks the pages on which a one-time code is typed, from the text helpers and small widgets up
 * to whole flows through navigator, bloc and fake service. The widget tests need no fixture; the
 * page tests push a page whose countdown is advanced by hand, so minutes pass without waiting. A
 * typical page test scripts a reply, fills the field, clicks, waits for the bloc or the page stack
 * to change, and then looks at the requests, the toasts and the timer. One test watches paint
 * events to keep the blinking caret cheap.
 */
#include "../../auth_page_fixture.h"
#include "feature/auth/presentation/pages/code_page_layout.h"
#include "feature/auth/presentation/pages/mfa_verification_page.h"
#include "feature/auth/presentation/pages/otp_verification_page.h"
#include "feature/auth/presentation/pages/reset_otp_verification_page.h"
#include "core/theme/app_theme.h"
#include "feature/auth/presentation/widgets/auth_page_widgets.h"
#include "feature/auth/presentation/widgets/auth_responsive.h"
#include "shared/widgets/cached_shadow.h"
#include "shared/widgets/custom_text_field.h"

#include <QFrame>
#include <QPaintEvent>

namespace zv::testing {
namespace {

// Minutes are not carried over into hours: 754 seconds are 12 times 60 plus 34, shown as "12:34",
// while 6000 seconds give "100:00" with a third digit.
TEST(AuthTimerText, MinutesAndSecondsAreShownWithTwoDigits)
{
    const QList<QPair<int, const char *>> cases{{0, "00:00"},  {59, "00:59"},   {60, "01:00"},
                                                {754, "12:34"}, {3600, "60:00"}, {6000, "100:00"}};
    for (const auto &[seconds, text] : cases)
        EXPECT_EQ(authTimerText(seconds), QString::fromLatin1(text)) << seconds;
}

TEST(MaskedIdentifier, KeepsTheStartOfTheLocalPartOrTheEndsOfOtherIdentifiers)
{
    const QList<QPair<const char *, const char *>> cases{
        {"ab@example.com", "a***@example.com"},     {"a@example.com", "a***@example.com"},
        {"sophear@example.com", "so***@example.com"}, {"@example.com", "***@example.com"},
        {"ab@x.com@y", "a***@x.com"},               {"0123456789", "012***89"},
        {"123456", "123***56"},                      {"12345", "12345"}};
    for (const auto &[identifier, masked] : cases)
        EXPECT_EQ(maskedIdentifier(QString::fromLatin1(identifier)), QString::fromLatin1(masked)) << identifier;
}

TEST(AuthOtpBoxInput, PastedTextKeepsOnlyTheFirstSixDigitsAndTheCaretFollowsTheFocus)
{
    AuthOtpBoxInput input(AppTheme::current().scheme());
    input.resize(400, 60);
    input.show();
    // Dropping the letter and the space leaves 12345678, of which the first six are kept.
    // Filtering must come before cutting: the first six raw characters "12a3 4" hold just four
    // digits.
    input.field()->insert(QStringLiteral("12a3 45678"));
    EXPECT_EQ(input.code(), QStringLiteral("123456"));
    EXPECT_EQ(input.currentBox(), -1);
    EXPECT_EQ(input.validate(), std::nullopt);
    // A further digit on a full code is ignored and does not push out an earlier one.
    QTest::keyClick(input.field(), Qt::Key_7);
    EXPECT_EQ(input.code(), QStringLiteral("123456"));

    input.field()->setText(QStringLiteral("123"));
    QApplication::setActiveWindow(&input);
    input.field()->setFocus();
    ASSERT_TRUE(waitUntil([&] { return input.field()->hasFocus(); }));
    // Boxes are counted from zero and the current one follows the last digit typed, so three
    // digits make it box 3, the fourth.
    EXPECT_EQ(input.currentBox(), 3);
    auto *caret = input.findChild<AuthBlinkingCursor *>();
    EXPECT_TRUE(caret->isVisible());
    // validate() gives the message to show, or nullopt for a complete code.
    EXPECT_EQ(input.validate(), std::optional<QString>(QStringLiteral("Enter 6 digits")));
    input.field()->clearFocus();
    // Without focus no box is current, which is expressed as -1, and the caret is hidden along
    // with it.
    EXPECT_EQ(input.currentBox(), -1);
    EXPECT_FALSE(caret->isVisible());
    // The click lands on the surrounding widget, not on the line edit, and must pass the focus on,
    // or a user could not start typing by tapping a box.
    QTest::mouseClick(&input, Qt::LeftButton, {}, QPoint(20, 30));
    EXPECT_TRUE(input.field()->hasFocus());
}

// The second value decides whether the link is shown and the third blocks it while a request is
// running, so an impatient second tap sends nothing.
TEST(AuthResendRow, ShowsTheTimeUntilResendAndIgnoresTapsWhileLoading)
{
    int resent = 0;
    AuthResendRow row(AppTheme::current().scheme(), [&] { ++resent; });
    row.show();
    auto *link = row.findChild<QAbstractButton *>(QStringLiteral("resendButton"));
    auto *timer = row.findChild<QLabel *>(QStringLiteral("resendTimer"));
    row.setValues(0, false, false);
    EXPECT_FALSE(link->isVisible());
    EXPECT_EQ(timer->text(), QStringLiteral("00:00"));
    row.setValues(0, true, true);
    ASSERT_TRUE(link->isVisible());
    QTest::mouseClick(link, Qt::LeftButton);
    // The link remains visible while loading, so the tap does reach it and has to be ignored
    // there.
    EXPECT_EQ(resent, 0);
    row.setValues(0, true, false);
    QTest::mouseClick(link, Qt::LeftButton);
    EXPECT_EQ(resent, 1);
}

// Whether the button can be pressed depends on having an action, not on the loading flag. A page
// that wants no second press while loading therefore has to pass a null action.
TEST(AuthPrimaryButton, ReactsWhileLoadingWithAnActionAndIsDisabledWithout)
{
    int pressed = 0;
    AuthPrimaryButton button(AppTheme::current().scheme(), QStringLiteral("GO"));
    button.show();
    button.setState(true, [&] { ++pressed; });
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(pressed, 1);
    button.setState(true, nullptr);
    EXPECT_FALSE(button.isEnabled());
    button.setState(false, nullptr);
    EXPECT_FALSE(button.isEnabled());
}

// Adds manual control of the countdown and short lookups by object name to the page fixture.
class CodePagesTest : public AuthPageTest {
protected:
    // Pushes a code page whose countdown moves only when the test ticks it.
    template <class Page> Page *push(Page *page, const QString &route)
    {
        // Switched to manual before the page is pushed, so that no real second can slip in between
        // and shift the expected times.
        page->countdown().driveManually();
        detachRoute(navigator->pushPage(page, RouteSettings{route, {}}));
        // The host has to be shown, because isVisible() is false for every child of a hidden
        // window.
        host->show();
        return page;
    }
    // Ticks one second at a time, so that passing zero is handled by the countdown itself just as
    // in normal running.
    static void tick(CodeCountdown &countdown, int seconds)
    {
        for (int i = 0; i < seconds; ++i)
            countdown.tick();
    }
    // Looks the label up on every call instead of keeping a pointer, so after a second page is
    // pushed the same helper reads the new page's timer.
    QString timerText() const { return find<QLabel>("resendTimer")->text(); }
    QAbstractButton *resendLink() const { return find<QAbstractButton>("resendButton"); }
    QAbstractButton *verify() const { return find<QAbstractButton>("verifyCodeButton"); }
    QLineEdit *codeField() const { return find<QLineEdit>("otpCodeField"); }
};

// Walks both countdowns to the last second and over the end. From 60, one tick and then 58 more
// leave 1, where the link is still hidden; the next tick brings it up.
TEST_F(CodePagesTest, TheEmailPageCountsDownFromOneMinuteAndTheResetPageFromTwo)
{
    auto *otp = push(new OtpVerificationPage(context(), QStringLiteral("dara@example.com"), false), QStringLiteral("/otp"));
    EXPECT_EQ(timerText(), QStringLiteral("01:00"));
    EXPECT_FALSE(resendLink()->isVisible());
    EXPECT_EQ(find<QLabel>("codePageText")->text(), QStringLiteral("We sent a 6-digit code to\nda***@example.com"));
    tick(otp->countdown(), 1);
    EXPECT_EQ(timerText(), QStringLiteral("00:59"));
    tick(otp->countdown(), 58);
    EXPECT_EQ(timerText(), QStringLiteral("00:01"));
    EXPECT_FALSE(resendLink()->isVisible());
    tick(otp->countdown(), 1);
    EXPECT_TRUE(resendLink()->isVisible());
    EXPECT_TRUE(otp->countdown().canResend());
    // A late tick after the end changes nothing.
    tick(otp->countdown(), 1);
    EXPECT_EQ(otp->countdown().secondsLeft(), 0);
    EXPECT_TRUE(resendLink()->isVisible());

    auto *reset = push(new ResetOtpVerificationPage(context(), QStringLiteral("0123456789")), QStringLiteral("/reset-otp"));
    EXPECT_EQ(timerText(), QStringLiteral("02:00"));
    // 119 of the 120 seconds pass, which leaves one and tests the same edge for the longer
    // countdown.
    tick(reset->countdown(), 119);
    EXPECT_EQ(timerText(), QStringLiteral("00:01"));
    tick(reset->countdown(), 1);
    EXPECT_TRUE(resendLink()->isVisible());
}

// An incomplete code must be stopped on the page, and a complete one is sent on the button press,
// with the full identifier and not the masked one shown to the user.
TEST_F(CodePagesTest, FiveDigitsSendNothingAndSixAreSentWithTheIdentifier)
{
    service.on(QStringLiteral("POST"), QStringLiteral("auth/verify-otp"), FakeResponse::failure(400, QStringLiteral("Bad code")));
    push(new OtpVerificationPage(context(), QStringLiteral("dara@example.com"), false), QStringLiteral("/otp"));
    codeField()->setText(QStringLiteral("12345"));
    click(verify());
    // Gives a request that should not exist the time to be made, since a count taken at once could
    // miss it.
    spinFor(50);
    EXPECT_EQ(service.countOf(QStringLiteral("POST"), QStringLiteral("auth/verify-otp")), 0);
    codeField()->setText(QStringLiteral("123456"));
    // Typing the sixth digit does not submit by itself; the button is needed.
    EXPECT_EQ(service.countOf(QStringLiteral("POST"), QStringLiteral("auth/verify-otp")), 0);
    click(verify());
    ASSERT_TRUE(waitUntil([&] { return std::holds_alternative<AuthFailure>(bloc->state()); }));
    const auto sent = service.requestsTo(QStringLiteral("POST"), QStringLiteral("auth/verify-otp"));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().jsonObject().value(QStringLiteral("identifier")).toString(), QStringLiteral("dara@example.com"));
    EXPECT_EQ(sent.first().jsonObject().value(QStringLiteral("code")).toString(), QStringLiteral("123456"));
    // The failure leaves the code and the countdown in place, with one toast.
    EXPECT_EQ(codeField()->text(), QStringLiteral("123456"));
    EXPECT_EQ(timerText(), QStringLiteral("01:00"));
    // The expected text is taken from the bloc's state, so the test checks that the failure is
    // shown exactly once, whatever its wording.
    EXPECT_EQ(toasts().count(std::get<AuthFailure>(bloc->state()).message), 1);
}

TEST_F(CodePagesTest, AnMfaCodeIsSixDigitsAndNothingElse)
{
    service.on(QStringLiteral("POST"), QStringLiteral("auth/mfa/verify"), FakeResponse::failure(400, QStringLiteral("Bad code")));
    auto *page = new MfaVerificationPage(context(), QStringLiteral("temp-1"));
    // Pushed directly and not through push(), so no countdown is touched here.
    detachRoute(navigator->pushPage(page, RouteSettings{QStringLiteral("/mfa"), {}}));
    host->show();
    // The object name belongs to the composed text field; the line edit that takes the text is its
    // inner editor.
    auto *field = qobject_cast<QLineEdit *>(find<CustomTextField>("mfaCodeField")->editor());
    // Covers letters, too few digits, and "12 34a", which has six characters but only four digits,
    // so that neither length nor content alone is enough.
    for (const char *refused : {"abcdef", "12345", "12 34a"}) {
        field->setText(QString::fromLatin1(refused));
        click(find<QAbstractButton>("mfaVerifyButton"));
        spinFor(20);
        EXPECT_EQ(service.countOf(QStringLiteral("POST"), QStringLiteral("auth/mfa/verify")), 0) << refused;
    }
    // Khmer digits are the same code; the leading zero stays.
    field->setText(QStringLiteral("\u17E0\u17E1\u17E2\u17E3\u17E4\u17E5"));
    click(find<QAbstractButton>("mfaVerifyButton"));
    ASSERT_TRUE(waitUntil([&] { return service.countOf(QStringLiteral("POST"), QStringLiteral("auth/mfa/verify")) == 1; }));
    // The code travels as a string of ASCII digits. As a number, 012345 would lose its zero.
    EXPECT_EQ(service.requestsTo(QStringLiteral("POST"), QStringLiteral("auth/mfa/verify")).first().jsonObject().value(QStringLiteral("code")).toString(),
              QStringLiteral("012345"));
}

// Resending works by e-mail only, so an identifier that is a phone number is turned down on the
// page with a toast and without a request.
TEST_F(CodePagesTest, AResendForAPhoneNumberIsRefusedOnThePage)
{
    auto *otp = push(new OtpVerificationPage(context(), QStringLiteral("0123456789"), false), QStringLiteral("/otp"));
    // The link appears only at the end of the countdown, so the whole of it is run down first.
    tick(otp->countdown(), OtpVerificationPage::countdownSeconds);
    ASSERT_TRUE(resendLink()->isVisible());
    click(resendLink());
    EXPECT_TRUE(toasts().contains(QStringLiteral("Email is required to resend verification")));
    // The link is still offered because the refused attempt did not start a new countdown.
    EXPECT_TRUE(resendLink()->isVisible());
    spinFor(50);
    EXPECT_EQ(service.countOf(QStringLiteral("POST"), QStringLiteral("auth/resend-verification")), 0);
}

// This page restarts its countdown on success only, so that a failed resend does not make the user
// wait another minute. The blanks around the address must be gone in the request.
TEST_F(CodePagesTest, AConfirmedResendRestartsTheEmailCountdownWithAToast)
{
    service.on(QStringLiteral("POST"), QStringLiteral("auth/resend-verification"), FakeResponse::ok(QJsonObject{}));
    auto *otp = push(new OtpVerificationPage(context(), QStringLiteral(" dara@example.com "), false), QStringLiteral("/otp"));
    // Before the countdown ends the link is not there to tap.
    tick(otp->countdown(), OtpVerificationPage::countdownSeconds);
    click(resendLink());
    // The countdown waits for the service's confirmation.
    EXPECT_TRUE(otp->countdown().canResend());
    ASSERT_TRUE(waitUntil([&] { return toasts().contains(QStringLiteral("Verification email resent")); }));
    EXPECT_EQ(timerText(), QStringLiteral("01:00"));
    EXPECT_FALSE(resendLink()->isVisible());
    const auto sent = service.requestsTo(QStringLiteral("POST"), QStringLiteral("auth/resend-verification"));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().jsonObject().value(QStringLiteral("email")).toString(), QStringLiteral("dara@example.com"));
    // One more tick shows that the restarted countdown really runs and was not merely set back to
    // its full time.
    tick(otp->countdown(), 1);
    EXPECT_EQ(timerText(), QStringLiteral("00:59"));
}

// Unlike the e-mail page, this one starts its two minutes on the tap and keeps them whatever the
// service answers.
TEST_F(CodePagesTest, TheResetPageRestartsItsCountdownAtOnceEvenWhenTheResendFails)
{
    service.on(QStringLiteral("POST"), QStringLiteral("auth/forgot-password"), FakeResponse::failure(500, QStringLiteral("down")));
    auto *page = push(new ResetOtpVerificationPage(context(), QStringLiteral("dara@example.com")), QStringLiteral("/reset-otp"));
    tick(page->countdown(), ResetOtpVerificationPage::countdownSeconds);
    click(resendLink());
    // Read right after the click, before any event loop runs, so the restart cannot come from the
    // reply.
    EXPECT_EQ(timerText(), QStringLiteral("02:00"));
    ASSERT_TRUE(waitUntil([&] { return std::holds_alternative<AuthFailure>(bloc->state()); }));
    EXPECT_EQ(timerText(), QStringLiteral("02:00"));
    // The failure is reported once, with no second toast claiming that a code was sent.
    EXPECT_EQ(toasts().size(), 1);
}

TEST_F(CodePagesTest, AConfirmedResetResendShowsOneToastAndKeepsTheResetPageOnTop)
{
    service.on(QStringLiteral("POST"), QStringLiteral("auth/forgot-password"), FakeResponse::ok(QJsonObject{}));
    // The forgot-password page is kept below the reset page, as in real use. Both live under the
    // same bloc, so the checks at the end would show if the lower page also answered the new state
    // with a toast or another page.
    open(QStringLiteral("/login"));
    detachRoute(navigator->push(QStringLiteral("/forgot-password")));
    auto *page = push(new ResetOtpVerificationPage(context(), QStringLiteral("dara@example.com")), QStringLiteral("/reset-otp"));
    tick(page->countdown(), ResetOtpVerificationPage::countdownSeconds);
    click(resendLink());
    ASSERT_TRUE(waitUntil([&] { return std::holds_alternative<AuthForgotPasswordOtpSent>(bloc->state()); }));
    // Leaves time for late reactions to the state, which a check made at once would miss.
    spinFor(50);
    EXPECT_EQ(top(), page);
    EXPECT_EQ(toasts(), QStringList{QStringLiteral("Verification code resent")});
}

// Collects what a widget is asked to repaint.
class PaintSpy final : public QObject {
public:
    // Qt removes the filter when the spy is destroyed, so a spy can be a local variable that ends
    // before the widget does.
    explicit PaintSpy(QWidget *widget) { widget->installEventFilter(this); }
    QList<QRegion> regions;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The region is in the coordinates of the watched widget, so comparing regions of
        // different widgets needs a mapping first.
        if (event->type() == QEvent::Paint)
            regions.append(static_cast<QPaintEvent *>(event)->region());
        // Returning false passes the event on, so the widget still paints as usual.
        return false;
    }
};

// The caret blinks as long as the field has focus, so anything painted along with it is painted
// again and again. The test forces caret frames and checks what the card and its title are asked
// to draw meanwhile.
TEST_F(CodePagesTest, ABlinkingCaretRepaintsOnlyItsOwnBoxNotTheWholeCardAndItsShadow)
{
    push(new OtpVerificationPage(context(), QStringLiteral("dara@example.com"), false), QStringLiteral("/otp"));
    auto *panel = find<AuthResponsivePanel>("authResponsivePanel");
    // The rest relies on the wide layout, in which the content sits in a card with a shadow.
    ASSERT_TRUE(panel->isCard());
    QFrame *card = panel->contentFrame();
    QApplication::setActiveWindow(host.get());
    codeField()->setFocus();
    auto *caret = find<AuthBlinkingCursor>("authBlinkingCursor");
    ASSERT_TRUE(waitUntil([&] { return caret->isVisible(); }));
    PaintSpy caretPaints(caret);
    // Waits for the caret's first paint, which may come with a paint of the whole page, before the
    // card is watched at all.
    ASSERT_TRUE(waitUntil([&] { return !caretPaints.regions.isEmpty(); })) << "the first frame";

    PaintSpy cardPaints(card);
    PaintSpy titlePaints(find<QLabel>("codePageTitle"));
    const int caretFrames = int(caretPaints.regions.size());
    // Waits after every update, because Qt merges several pending updates into one paint. With one
    // frame already seen, the first round waits for a second, the next for a third.
    for (int frame = 0; frame < 5; ++frame) {
        caret->update();
        ASSERT_TRUE(waitUntil([&] { return caretPaints.regions.size() > caretFrames + frame; }));
    }
    // The caret's rectangle is moved into card coordinates to match the regions recorded there.
    // The card may repaint beneath the caret but not outside that box.
    const QRect caretBox(caret->mapTo(card, QPoint(0, 0)), caret->size());
    for (const QRegion &region : cardPaints.regions)
        EXPECT_TRUE(QRegion(caretBox).contains(region.boundingRect())) << "the card repainted " << region.boundingRect().width()
                                                                      << "x" << region.boundingRect().height();
    EXPECT_EQ(titlePaints.regions.size(), 0) << "the caret repainted the rest of the card";
    // A graphics effect would have Qt render the whole card again for every change inside it, so
    // the shadow has to be a separate widget.
    EXPECT_EQ(card->graphicsEffect(), nullptr);

    // The shadow is made once for the card's size, however often the window repaints or resizes
    // without changing it.
    CachedShadow *shadow = panel->cardShadow();
    ASSERT_TRUE(shadow->isVisible());
    host->resize(900, 800);
    host->repaint();
    host->resize(1280, 800);
    host->repaint();
    // The card keeps its width of 520 through the resizing, which is why one rendering of the
    // shadow has to be enough.
    EXPECT_EQ(card->width(), 520);
    EXPECT_EQ(shadow->renderCount(), 1);
}

// A login that first needed a verified address ends signed in, with the seller page as the sole
// entry, so going back cannot lead to the login or the used code.
TEST_F(CodePagesTest, AVerifiedCodeFromTheLoginEndsOnTheSellerPageAlone)
{
    service.on(QStringLiteral("POST"), QStringLiteral("auth/verify-otp"), FakeResponse::ok(signedInJson()));
    open(QStringLiteral("/login"));
    push(new OtpVerificationPage(context(), QStringLiteral("dara@example.com"), true), QStringLiteral("/otp"));
    codeField()->setText(QStringLiteral("123456"));
    click(verify());
    ASSERT_TRUE(waitUntil([&] { return topName() == u"sellerPage"; }));
    EXPECT_EQ(stackNames(), QStringList{QStringLiteral("/seller")});
}

// The reset page is replaced and not covered: going back from the new password leads to the
// request page, where a fresh code can be asked for, and not to a code that was already used.
TEST_F(CodePagesTest, AVerifiedResetCodeReplacesTheResetPageByTheNewPasswordPage)
{
    service.on(QStringLiteral("POST"), QStringLiteral("auth/verify-reset-otp"), FakeResponse::ok(QJsonObject{}));
    open(QStringLiteral("/login"));
    detachRoute(navigator->push(QStringLiteral("/forgot-password")));
    push(new ResetOtpVerificationPage(context(), QStringLiteral("dara@example.com")), QStringLiteral("/reset-otp"));
    codeField()->setText(QStringLiteral("654321"));
    click(verify());
    ASSERT_TRUE(waitUntil([&] { return topName() == u"newPasswordPage"; }));
    EXPECT_EQ(stackNames(),
              (QStringList{QStringLiteral("/login"), QStringLiteral("/forgot-password"), QStringLiteral("/new-password")}));
    navigator->pop();
    EXPECT_EQ(topName(), QStringLiteral("forgotPasswordPage"));
}

} // namespace
} // namespace zv::testing
