/*
 * Walks through password recovery against a fake auth service, from asking for a reset code to
 * setting the new password. The pages check their input first and send nothing while it is
 * refused; a valid identifier leads on to the code page, and a successful reset leaves a single
 * new login page. Most tests open the login page first, so that the recovery pages lie on top of
 * it as routes, and then compare error texts, recorded requests and the stack. The password hints
 * are also checked on their own, without a page.
 */
#include "../../auth_page_fixture.h"
#include "feature/auth/presentation/pages/new_password_page.h"
#include "feature/auth/presentation/widgets/auth_page_widgets.h"

namespace zv::testing {
namespace {

class RecoveryPagesTest : public AuthPageTest {
protected:
    // Climbs from the inner line edit to the field that holds the error text. This relies on the
    // input sitting exactly two levels below the field; with one more wrapper the cast would give
    // null.
    AuthTextField *fieldOf(const char *inputName) const
    {
        return qobject_cast<AuthTextField *>(find<QLineEdit>(inputName)->parentWidget()->parentWidget());
    }
    int forgotRequests() const { return service.countOf(QStringLiteral("POST"), QStringLiteral("auth/forgot-password")); }
};

TEST_F(RecoveryPagesTest, TheIdentifierIsCheckedAsTypedBeforeAResetCodeIsAsked)
{
    open(QStringLiteral("/login"));
    detachRoute(navigator->push(QStringLiteral("/forgot-password")));
    auto *input = find<QLineEdit>("forgotIdentifierInput");
    auto *send = find<QAbstractButton>("sendResetCodeButton");
    // The text is judged as typed: an outer space alone is enough to refuse it, before or after,
    // where the login page would trim it. An empty field has its own message.
    const QList<QPair<const char *, const char *>> refused{
        {"", "Please enter your email or phone number"},
        {"12345", "Please enter a valid email or phone number"},
        {" 0123456789", "Please enter a valid email or phone number"},
        {"dara@example.com ", "Please enter a valid email or phone number"}};
    for (const auto &[text, message] : refused) {
        input->setText(QString::fromLatin1(text));
        click(send);
        EXPECT_EQ(fieldOf("forgotIdentifierInput")->errorText(), QString::fromLatin1(message)) << text;
    }
    // One wait after the loop covers all the refused inputs, since none of them may have sent a
    // request.
    spinFor(50);
    EXPECT_EQ(forgotRequests(), 0);

    service.on(QStringLiteral("POST"), QStringLiteral("auth/forgot-password"), FakeResponse::ok(QJsonObject{}));
    input->setText(QStringLiteral("+85512345678"));
    QTest::keyClick(input, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return topName() == u"resetOtpVerificationPage"; }));
    EXPECT_EQ(forgotRequests(), 1);
    EXPECT_EQ(service.requestsTo(QStringLiteral("POST"), QStringLiteral("auth/forgot-password"))
                  .first()
                  .jsonObject()
                  .value(QStringLiteral("identifier"))
                  .toString(),
              QStringLiteral("+85512345678"));
    // The code page receives the identifier as its route argument, in the same form as it was
    // sent.
    EXPECT_EQ(navigator->currentRoute().arguments.toString(), QStringLiteral("+85512345678"));
}

TEST(PasswordHintRules, OnlyAsciiUppercaseAndDigitsCount)
{
    // The three flags are length, uppercase and digit, in that order. This text has eight
    // characters and a capital but no digit; "Ab1" below has both but is too short.
    EXPECT_EQ(PasswordHintRules::of(QStringLiteral("abcdefgH")), (PasswordHintRules{true, true, false}));
    EXPECT_EQ(PasswordHintRules::of(QString::fromUtf8("äbcdefg1")), (PasswordHintRules{true, false, true}));
    EXPECT_EQ(PasswordHintRules::of(QStringLiteral("Ab1")), (PasswordHintRules{false, true, true}));
}

TEST_F(RecoveryPagesTest, TheNewPasswordIsCheckedAndTheHintsFollowIt)
{
    open(QStringLiteral("/login"));
    // The page is built directly with an identifier and a code, which spares the test the steps
    // before it.
    detachRoute(navigator->pushPage(new NewPasswordPage(context(), QStringLiteral("dara@example.com"), QStringLiteral("654321")),
                                    RouteSettings{QStringLiteral("/new-password"), {}}));
    auto *password = find<QLineEdit>("newPasswordInput");
    auto *confirm = find<QLineEdit>("confirmPasswordInput");
    auto *reset = find<QAbstractButton>("resetPasswordButton");
    auto met = [&](const char *row) { return find<QWidget>(row)->property("met").toBool(); };
    struct Case {
        const char *password;
        const char *confirm;
        bool length, upper, number;
        const char *passwordError;
        const char *confirmError;
    };
    // The hints cover only three of the rules: "Abcdefg1" meets all of them and is still refused
    // for lacking a special character. "abcdefgh!" lacks both a capital and a digit, but only the
    // message about the capital is shown. A mismatch is reported under the confirmation alone.
    const QList<Case> cases{
        {"Abcdefg1", "Abcdefg1", true, true, true, "Password must contain at least one special character", ""},
        {"abcdefgh!", "abcdefgh!", true, false, false, "Password must contain at least one uppercase letter", ""},
        {"Abcdefg1!", "Abcdefg1?", true, true, true, "", "Passwords do not match"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.password);
        // type() adds to the existing text, so the password of the previous case has to go first.
        password->clear();
        type(password, QString::fromUtf8(c.password));
        confirm->setText(QString::fromUtf8(c.confirm));
        EXPECT_EQ(met("hintLength"), c.length);
        EXPECT_EQ(met("hintUppercase"), c.upper);
        EXPECT_EQ(met("hintNumber"), c.number);
        click(reset);
        EXPECT_EQ(fieldOf("newPasswordInput")->errorText(), QString::fromUtf8(c.passwordError));
        EXPECT_EQ(fieldOf("confirmPasswordInput")->errorText(), QString::fromUtf8(c.confirmError));
    }
    spinFor(50);
    EXPECT_EQ(service.countOf(QStringLiteral("PATCH"), QStringLiteral("auth/reset-password")), 0);
}

TEST_F(RecoveryPagesTest, EnterInTheNewPasswordMovesOnAndEnterInTheConfirmationResets)
{
    service.on(QStringLiteral("PATCH"), QStringLiteral("auth/reset-password"), FakeResponse::ok(QJsonObject{}));
    open(QStringLiteral("/login"));
    detachRoute(navigator->pushPage(new NewPasswordPage(context(), QStringLiteral("dara@example.com"), QStringLiteral("654321")),
                                    RouteSettings{QStringLiteral("/new-password"), {}}));
    auto *password = find<QLineEdit>("newPasswordInput");
    auto *confirm = find<QLineEdit>("confirmPasswordInput");
    password->setText(QStringLiteral("Abcdef1!"));
    QTest::keyClick(password, Qt::Key_Return);
    // The confirmation is still empty at this point, so Enter in the first field must only move
    // the focus and not submit.
    EXPECT_EQ(top()->window()->focusWidget(), confirm);
    spinFor(50);
    EXPECT_EQ(service.countOf(QStringLiteral("PATCH"), QStringLiteral("auth/reset-password")), 0);
    confirm->setText(QStringLiteral("Abcdef1!"));
    QTest::keyClick(confirm, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return service.countOf(QStringLiteral("PATCH"), QStringLiteral("auth/reset-password")) == 1; }));
}

TEST_F(RecoveryPagesTest, ASuccessfulResetLeavesAFreshLoginPageAloneWithAToast)
{
    service.on(QStringLiteral("PATCH"), QStringLiteral("auth/reset-password"), FakeResponse::ok(QJsonObject{}));
    auto *login = open(QStringLiteral("/login"));
    // Leaves a text in the old login page, so that the empty field found at the end shows that the
    // page was made anew.
    find<QLineEdit>("loginIdentifierInput", login)->setText(QStringLiteral("dara@example.com"));
    detachRoute(navigator->push(QStringLiteral("/forgot-password")));
    detachRoute(navigator->pushPage(new NewPasswordPage(context(), QStringLiteral("dara@example.com"), QStringLiteral("654321")),
                                    RouteSettings{QStringLiteral("/new-password"), {}}));
    // The space inside the password is deliberate: it must reach the service unchanged.
    find<QLineEdit>("newPasswordInput")->setText(QStringLiteral("Abcdef1! x"));
    find<QLineEdit>("confirmPasswordInput")->setText(QStringLiteral("Abcdef1! x"));
    click(find<QAbstractButton>("resetPasswordButton"));
    // The depth is checked along with the name, because a login page on top could still have the
    // recovery pages beneath it.
    ASSERT_TRUE(waitUntil([&] { return navigator->depth() == 1 && topName() == u"loginPage"; }));
    // The old pointer is only compared and not followed, as its page may have been deleted by now.
    EXPECT_NE(top(), login);
    EXPECT_TRUE(find<QLineEdit>("loginIdentifierInput")->text().isEmpty());
    EXPECT_TRUE(toasts().contains(QStringLiteral("Password reset successfully. Please sign in.")));
    const QJsonObject body =
        service.requestsTo(QStringLiteral("PATCH"), QStringLiteral("auth/reset-password")).first().jsonObject();
    EXPECT_EQ(body.value(QStringLiteral("new_password")).toString(), QStringLiteral("Abcdef1! x"));
    // The code handed to the page's constructor goes out together with the new password.
    EXPECT_EQ(body.value(QStringLiteral("code")).toString(), QStringLiteral("654321"));
}

} // namespace
} // namespace zv::testing
