/*
 * Follows a new seller from the registration form to the seller page, first through plain
 * functions and then through the pages themselves. The validators and the request builder are
 * checked on literal strings. The page tests script the service's replies, open the register
 * route, fill in fields found by object name and wait for the next page to come on top. The
 * requests the service recorded are then read back, so a test sees both what the user was shown
 * and what was sent.
 */
#include "../../auth_page_fixture.h"
#include "feature/auth/presentation/pages/otp_verification_page.h"
#include "feature/auth/presentation/pages/register_page.h"
#include "feature/auth/presentation/widgets/auth_page_widgets.h"
#include "shared/widgets/custom_text_field.h"

#include <QComboBox>
#include <QJsonDocument>

namespace zv::testing {
namespace {

// A validator answers std::nullopt for a good value and the message to show otherwise. Store names
// are judged after trimming, so three spaces count as nothing entered.
TEST(RegisterForm, ChecksEachFieldInOrder)
{
    EXPECT_EQ(validateStoreName(QStringLiteral("   ")), std::optional<QString>(QStringLiteral("Please enter store name")));
    EXPECT_EQ(validateStoreName(QStringLiteral("Shop")), std::nullopt);
    // An empty message in this table means the address is accepted. Spaces around an address are
    // tolerated, a space inside it is not, and "dara@example" fails for want of a dot after the at
    // sign.
    const QList<QPair<const char *, const char *>> emails{{"", "Please enter email"},
                                                          {"  ", "Please enter email"},
                                                          {"dara@example", "Please enter valid email"},
                                                          {"da ra@example.com", "Please enter valid email"},
                                                          {" dara@example.com ", ""}};
    // value_or turns std::nullopt into an empty string, so accepted and refused rows share one
    // comparison; the streamed address names the row that failed.
    for (const auto &[email, message] : emails)
        EXPECT_EQ(validateRegisterEmail(QString::fromLatin1(email)).value_or(QString()), QString::fromLatin1(message))
            << email;
    EXPECT_EQ(validateRegisterPassword(QString()), std::optional<QString>(QStringLiteral("Please enter a password")));
    // Five characters, one short of the minimum of six.
    EXPECT_EQ(validateRegisterPassword(QStringLiteral("abcde")),
              std::optional<QString>(QStringLiteral("Password must be at least 6 characters")));
    // Passwords are not trimmed: six spaces count as six characters and pass, whereas a store name
    // of spaces is refused.
    EXPECT_EQ(validateRegisterPassword(QStringLiteral("      ")), std::nullopt);
}

TEST(RegisterForm, TheRequestCarriesTheTrimmedFieldsAndTheLocalPartAsUserName)
{
    // Each argument carries extra spaces, to show which ones the builder trims: the password alone
    // keeps its leading space.
    const RegisterRequest withPhone = buildRegisterRequest(QStringLiteral(" Riverside Mart "), QStringLiteral(" dara@example.com "),
                                                           QStringLiteral(" 012345678 "), QStringLiteral(" pass word"));
    // The request is written out as JSON and parsed again, so the checks below read the keys that
    // are sent and not the C++ members.
    const QJsonObject json = QJsonDocument::fromJson(withPhone.toJson().toJson()).object();
    EXPECT_EQ(json.value(QStringLiteral("user_name")).toString(), QStringLiteral("dara"));
    EXPECT_EQ(json.value(QStringLiteral("password")).toString(), QStringLiteral(" pass word"));
    // The builder is given no personal name, so it fills in the fixed pair "New" and "User".
    EXPECT_EQ(json.value(QStringLiteral("first_name")).toString(), QStringLiteral("New"));
    EXPECT_EQ(json.value(QStringLiteral("last_name")).toString(), QStringLiteral("User"));
    EXPECT_EQ(json.value(QStringLiteral("email")).toString(), QStringLiteral("dara@example.com"));
    EXPECT_EQ(json.value(QStringLiteral("phone_number")).toString(), QStringLiteral("012345678"));
    EXPECT_EQ(json.value(QStringLiteral("store_name")).toString(), QStringLiteral("Riverside Mart"));

    const RegisterRequest blankPhone = buildRegisterRequest(QStringLiteral("Shop"), QStringLiteral("a@b.co"),
                                                            QStringLiteral("   "), QStringLiteral("secret"));
    const QJsonObject noPhone = QJsonDocument::fromJson(blankPhone.toJson().toJson()).object();
    // A phone of spaces leaves the key out altogether. contains() is needed to see that, because
    // toString() gives an empty string for a missing key as well as for an empty value.
    EXPECT_FALSE(noPhone.contains(QStringLiteral("phone_number")));
}

class RegistrationPagesTest : public AuthPageTest {};

TEST_F(RegistrationPagesTest, ARegistrationLeadsThroughTheCodeAndTheProfileToTheSellerPage)
{
    // The register reply is an empty object; the signed-in user first arrives with the verified
    // code.
    service.on(QStringLiteral("POST"), QStringLiteral("auth/register/store"), FakeResponse::ok(QJsonObject{}));
    service.on(QStringLiteral("POST"), QStringLiteral("auth/verify-otp"), FakeResponse::ok(signedInJson()));
    service.on(QStringLiteral("PATCH"), QStringLiteral("my/profile"), FakeResponse::ok(signedInJson()));
    open(QStringLiteral("/register"));
    find<QLineEdit>("registerStoreNameInput")->setText(QStringLiteral("Riverside Mart"));
    find<QLineEdit>("registerEmailInput")->setText(QStringLiteral("dara@example.com"));
    find<QLineEdit>("registerPasswordInput")->setText(QStringLiteral("secret"));
    click(find<QAbstractButton>("createAccountButton"));
    // Asserted, because the lookups that follow need the fields of the new page.
    ASSERT_TRUE(waitUntil([&] { return topName() == u"otpVerificationPage"; }));
    EXPECT_FALSE(qobject_cast<OtpVerificationPage *>(top())->isOpenedFromLogin());
    const QJsonObject sent =
        service.requestsTo(QStringLiteral("POST"), QStringLiteral("auth/register/store")).first().jsonObject();
    EXPECT_EQ(sent.value(QStringLiteral("user_name")).toString(), QStringLiteral("dara"));
    // The phone field was never filled in, so its key must be missing here too, as in the builder
    // test.
    EXPECT_FALSE(sent.contains(QStringLiteral("phone_number")));

    find<QLineEdit>("otpCodeField")->setText(QStringLiteral("123456"));
    click(find<QAbstractButton>("verifyCodeButton"));
    ASSERT_TRUE(waitUntil([&] { return topName() == u"profileSetupPage"; }));

    // A first name of spaces passes and goes out empty; the gender stays "male".
    find<CustomTextField>("firstNameField")->setText(QStringLiteral("   "));
    find<CustomTextField>("lastNameField")->setText(QStringLiteral(" Sok "));
    click(find<QAbstractButton>("completeSetupButton"));
    ASSERT_TRUE(waitUntil([&] { return topName() == u"sellerPage"; }));
    // A single route is left: the register, code and profile pages are gone from the stack, so
    // there is no way back into them.
    EXPECT_EQ(stackNames(), QStringList{QStringLiteral("/seller")});
    const QJsonObject profile = service.requestsTo(QStringLiteral("PATCH"), QStringLiteral("my/profile")).first().jsonObject();
    EXPECT_EQ(profile.value(QStringLiteral("first_name")).toString(), QString());
    EXPECT_EQ(profile.value(QStringLiteral("last_name")).toString(), QStringLiteral("Sok"));
    EXPECT_EQ(profile.value(QStringLiteral("gender")).toString(), QStringLiteral("male"));
}

TEST_F(RegistrationPagesTest, EnterMovesThroughEachFormAndSubmitsFromItsLastField)
{
    service.on(QStringLiteral("POST"), QStringLiteral("auth/register/store"), FakeResponse::ok(QJsonObject{}));
    service.on(QStringLiteral("POST"), QStringLiteral("auth/verify-otp"), FakeResponse::ok(signedInJson()));
    service.on(QStringLiteral("PATCH"), QStringLiteral("my/profile"), FakeResponse::ok(signedInJson()));
    open(QStringLiteral("/register"));
    // Names the fields in the order Enter should visit them. The loop stops before the password,
    // since Enter submits there instead of moving on; the empty phone must still let Enter
    // through.
    const char *order[] = {"registerStoreNameInput", "registerEmailInput", "registerPhoneInput", "registerPasswordInput"};
    const char *texts[] = {"Riverside Mart", "dara@example.com", "", "secret"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(order[i]);
        auto *edit = find<QLineEdit>(order[i]);
        edit->setText(QString::fromUtf8(texts[i]));
        QTest::keyClick(edit, Qt::Key_Return);
        // The window's own focusWidget() is asked because it answers even when the window is not
        // the active one, as can happen in a test run.
        EXPECT_EQ(top()->window()->focusWidget(), find<QLineEdit>(order[i + 1]));
    }
    // A request sent too early would arrive only after the event loop has run, so the count is
    // taken after a pause.
    spinFor(50);
    EXPECT_EQ(service.countOf(QStringLiteral("POST"), QStringLiteral("auth/register/store")), 0);
    auto *password = find<QLineEdit>("registerPasswordInput");
    password->setText(QString::fromUtf8(texts[3]));
    QTest::keyClick(password, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return topName() == u"otpVerificationPage"; }));

    auto *code = find<QLineEdit>("otpCodeField");
    code->setText(QStringLiteral("123456"));
    // The keypad's Enter is a different key code from Key_Return, so the code field covers the
    // second one.
    QTest::keyClick(code, Qt::Key_Enter, Qt::KeypadModifier);
    ASSERT_TRUE(waitUntil([&] { return topName() == u"profileSetupPage"; }));

    // The object name belongs to the wrapping CustomTextField, while key presses and focus go to
    // the editor inside it.
    auto *first = qobject_cast<QLineEdit *>(find<CustomTextField>("firstNameField")->editor());
    auto *last = qobject_cast<QLineEdit *>(find<CustomTextField>("lastNameField")->editor());
    ASSERT_TRUE(first && last);
    first->setText(QStringLiteral("Dara"));
    QTest::keyClick(first, Qt::Key_Return);
    EXPECT_EQ(top()->window()->focusWidget(), last);
    last->setText(QStringLiteral("Sok"));
    QTest::keyClick(last, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return topName() == u"sellerPage"; }));
    // Exactly one update: Enter in the first name only moved the focus, and Enter in the last name
    // submitted once.
    EXPECT_EQ(service.countOf(QStringLiteral("PATCH"), QStringLiteral("my/profile")), 1);
}

TEST_F(RegistrationPagesTest, EmptyProfileNamesAreRequiredAndAFailedRegistrationKeepsTheForm)
{
    service.on(QStringLiteral("POST"), QStringLiteral("auth/register/store"),
               FakeResponse::failure(409, QStringLiteral("Email already used")));
    open(QStringLiteral("/register"));
    find<QLineEdit>("registerStoreNameInput")->setText(QStringLiteral("Riverside Mart"));
    find<QLineEdit>("registerEmailInput")->setText(QStringLiteral("dara@example.com"));
    // Too short by one character, so the form itself stops it and the service sees no request. The
    // sixth character added below lets it through to the scripted 409.
    find<QLineEdit>("registerPasswordInput")->setText(QStringLiteral("abcde"));
    click(find<QAbstractButton>("createAccountButton"));
    spinFor(50);
    EXPECT_EQ(service.countOf(QStringLiteral("POST"), QStringLiteral("auth/register/store")), 0);
    find<QLineEdit>("registerPasswordInput")->setText(QStringLiteral("abcdef"));
    click(find<QAbstractButton>("createAccountButton"));
    ASSERT_TRUE(waitUntil([&] { return std::holds_alternative<AuthFailure>(bloc->state()); }));
    // The toast is compared with the message held in the state, and must have been shown once.
    EXPECT_EQ(toasts().count(std::get<AuthFailure>(bloc->state()).message), 1);
    EXPECT_EQ(topName(), QStringLiteral("registerPage"));
    EXPECT_EQ(find<QLineEdit>("registerStoreNameInput")->text(), QStringLiteral("Riverside Mart"));

    // Opened directly with a blank User, so both names start out empty. Empty is refused here,
    // although the three spaces typed in the first page test were accepted.
    detachRoute(navigator->push(QStringLiteral("/profile-setup"), QVariant::fromValue(User{})));
    ASSERT_EQ(topName(), QStringLiteral("profileSetupPage"));
    click(find<QAbstractButton>("completeSetupButton"));
    EXPECT_EQ(find<CustomTextField>("firstNameField")->errorText(), QStringLiteral("Required"));
    EXPECT_EQ(find<CustomTextField>("lastNameField")->errorText(), QStringLiteral("Required"));
}

} // namespace
} // namespace zv::testing
