/*
 * Drives the login page through its real widgets against a fake auth service. A test scripts the
 * answer for a route, types or clicks, polls until the request or the page change shows, and then
 * checks the recorded requests, the widgets and the route stack. The answer has to be scripted
 * before the action that sends the request. A sign-in answer leads to the seller page, to a
 * verification page, to a store sheet or to an error under the identifier. The last tests cover
 * the picker, the layout chosen by window width and a language change on an open page.
 */
#include "../../auth_page_fixture.h"
#include "feature/auth/presentation/pages/login_page.h"
#include "feature/auth/presentation/pages/otp_verification_page.h"
#include "feature/auth/presentation/widgets/auth_page_widgets.h"
#include "feature/auth/presentation/widgets/auth_responsive.h"
#include "support/language_switch.h"

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QPushButton>

namespace zv::testing {
namespace {

class LoginPageTest : public AuthPageTest {
protected:
    // The base fixture goes first, as open() and find() belong to it. A fatal assertion here makes
    // GoogleTest skip the test body, so the tests use these pointers without checking them again.
    void SetUp() override
    {
        AuthPageTest::SetUp();
        page = qobject_cast<LoginPage *>(open(QStringLiteral("/login")));
        ASSERT_NE(page, nullptr);
        identifier = find<QLineEdit>("loginIdentifierInput");
        password = find<QLineEdit>("loginPasswordInput");
        loginButton = find<AuthPrimaryButton>("loginButton");
        ASSERT_TRUE(identifier && password && loginButton);
    }
    // Call this before typing, so that the lookup finds its answer. The two arguments are
    // independent: found with an empty list is a known identifier without stores, while not found
    // blocks the sign-in.
    void answerStores(bool found, const QJsonArray &stores)
    {
        service.on(QStringLiteral("GET"), QStringLiteral("auth/user-stores"),
                   FakeResponse::ok(QJsonObject{{QStringLiteral("found"), found}, {QStringLiteral("stores"), stores}}));
    }
    // Types an identifier and waits for its lookup to be answered.
    void typeIdentifier(const QString &text)
    {
        // The count is taken first because requests pile up over a test, so a second call waits
        // for the second lookup and not for the one already recorded. A failed assertion in this
        // helper returns from the helper only; the calling test goes on.
        const int before = service.countOf(QStringLiteral("GET"), QStringLiteral("auth/user-stores"));
        type(identifier, text);
        ASSERT_TRUE(waitUntil(
            [&] { return service.countOf(QStringLiteral("GET"), QStringLiteral("auth/user-stores")) == before + 1; }));
        // The request is counted before its answer has been handled. The hidden spinner is the
        // sign that the page has taken the answer in.
        ASSERT_TRUE(waitUntil([&] { return !find<QWidget>("storeLookupSpinner")->isVisible(); }));
    }
    QList<FakeRequest> logins() const { return service.requestsTo(QStringLiteral("POST"), QStringLiteral("auth/login")); }
    // The sheet is a window of its own, so it is looked for among the application's top-level
    // widgets and not below the page. Hidden ones are skipped, which makes the result null once
    // the sheet has closed, even if the object still exists.
    QDialog *sheet() const
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == u"storeSelectionSheet" && w->isVisible())
                return qobject_cast<QDialog *>(w);
        return nullptr;
    }

    // These point into the page opened by SetUp. A test that pushes another login page has to look
    // up that page's widgets itself.
    LoginPage *page = nullptr;
    QLineEdit *identifier = nullptr;
    QLineEdit *password = nullptr;
    AuthPrimaryButton *loginButton = nullptr;
};

TEST_F(LoginPageTest, TheStoreLookupGoesOutOnce600MsAfterTheLastChangeWithTheTrimmedIdentifierAndServiceToken)
{
    QElapsedTimer sinceLastChange;
    type(identifier, QStringLiteral("  dara@exa"));
    // Started before the last keys, so a slow machine can only make the measured wait longer.
    sinceLastChange.start();
    // type() adds to the text already there, so the field ends up as the full address with two
    // spaces on each side, and the query must carry it without them.
    type(identifier, QStringLiteral("mple.com  "));
    ASSERT_TRUE(waitUntil([&] { return service.countOf(QStringLiteral("GET"), QStringLiteral("auth/user-stores")) == 1; }));
    // The bound lies 20 ms below the delay, so a timer that fires slightly early does not fail the
    // test.
    EXPECT_GE(sinceLastChange.elapsed(), LoginPage::lookupDelayMs - 20);
    // Waits longer than one more 600 ms delay, so a second lookup left over from the first keys
    // would be counted below.
    spinFor(700);
    const auto sent = service.requestsTo(QStringLiteral("GET"), QStringLiteral("auth/user-stores"));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().queryValue(QStringLiteral("identifier")), QStringLiteral("dara@example.com"));
    EXPECT_EQ(sent.first().header("authorization"), QByteArray("Bearer svc-token"));
}

TEST_F(LoginPageTest, ABlankIdentifierSendsNoLookupAndShowsNoStoreArea)
{
    type(identifier, QStringLiteral("   "));
    // Goes 200 ms past the delay, so a lookup that was sent after all would be recorded by the
    // time the count is read.
    spinFor(LoginPage::lookupDelayMs + 200);
    EXPECT_EQ(service.countOf(QStringLiteral("GET"), QStringLiteral("auth/user-stores")), 0);
    EXPECT_FALSE(find<QWidget>("storeArea")->isVisible());
}

TEST_F(LoginPageTest, TheStoreAreaAndTheSignInFollowTheNumberOfStoresFound)
{
    struct Case {
        int stores;
        bool badge, dropdown;
        QString sentStore; // empty: no store id
    };
    // No store shows neither widget and sends no id. One store shows the badge and sends s0. Three
    // show the dropdown with the first one preselected, so s0 is sent without any pick.
    const QList<Case> cases{{0, false, false, {}}, {1, true, false, QStringLiteral("s0")},
                            {3, false, true, QStringLiteral("s0")}};
    // The sign-in is refused on purpose: the login page stays open and the loop can go on with the
    // next case.
    service.on(QStringLiteral("POST"), QStringLiteral("auth/login"), FakeResponse::failure(401, QStringLiteral("Wrong password")));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stores);
        QJsonArray stores;
        for (int i = 0; i < c.stores; ++i)
            stores.append(storeJson(QStringLiteral("s%1").arg(i), QStringLiteral("Branch %1").arg(i)));
        answerStores(true, stores);
        // Without this the next pass would add the address to the one still in the field and look
        // up both as a single identifier.
        identifier->clear();
        typeIdentifier(QStringLiteral("dara@example.com"));
        EXPECT_EQ(find<QWidget>("singleStoreBadge")->isVisible(), c.badge);
        EXPECT_EQ(find<QWidget>("storeDropdown")->isVisible(), c.dropdown);
        if (c.badge) {
            EXPECT_EQ(find<QLabel>("singleStoreName")->text(), QStringLiteral("Branch 0"));
        }
        if (c.dropdown) {
            EXPECT_EQ(find<QComboBox>("storeDropdown")->count(), 3);
            EXPECT_EQ(find<QComboBox>("storeDropdown")->currentData().toString(), QStringLiteral("s0"));
        }
        EXPECT_TRUE(loginButton->isEnabled());
        password->setText(QStringLiteral("secret"));
        // Earlier passes have left their own sign-ins in the record, so the wait is for one more
        // than before and the last entry is the one to read.
        const auto before = logins().size();
        click(loginButton);
        ASSERT_TRUE(waitUntil([&] { return logins().size() == before + 1; }));
        const QJsonObject body = logins().last().jsonObject();
        // Without a store the key must be missing altogether; an empty store_id would fail here.
        if (c.sentStore.isEmpty()) {
            EXPECT_FALSE(body.contains(QStringLiteral("store_id")));
        } else {
            EXPECT_EQ(body.value(QStringLiteral("store_id")).toString(), c.sentStore);
        }
        // The sign-in is counted before its answer is handled, so the pass lets it settle before
        // the next one edits the form.
        ASSERT_TRUE(waitIdle());
    }
}

TEST_F(LoginPageTest, TheFormKeepsItsLayoutWhileTheBranchesLoadAndWhateverTheyAre)
{
    // Gives position and size in the page's own coordinates, so moving the window does not matter
    // but any shift or resize within the page shows.
    const auto place = [this](const char *name) {
        QWidget *w = find<QWidget>(name);
        return QRect(w->mapTo(page, QPoint(0, 0)), w->size());
    };
    // The page as first laid out, once its fonts are polished.
    QApplication::processEvents();
    QApplication::processEvents();
    const QRect passwordAt = place("loginPasswordField");
    const QRect buttonAt = place("loginButton");
    // Going from 3 to 1 to 0 takes the store area from the dropdown to the badge to neither, and 2
    // fills it again from the empty state. Every pass is held against the places measured before
    // the first lookup.
    for (int count : {3, 1, 0, 2}) {
        SCOPED_TRACE(count);
        QJsonArray stores;
        for (int i = 0; i < count; ++i)
            stores.append(storeJson(QStringLiteral("s%1").arg(i), QStringLiteral("Branch %1").arg(i)));
        FakeResponse answer =
            FakeResponse::ok(QJsonObject{{QStringLiteral("found"), true}, {QStringLiteral("stores"), stores}});
        // Holds the answer back long enough for the spinner to be seen and the form measured while
        // it shows. An immediate answer could hide it again between two polls.
        answer.delayMs = 200;
        service.on(QStringLiteral("GET"), QStringLiteral("auth/user-stores"), answer);
        identifier->clear();
        type(identifier, QStringLiteral("dara@example.com"));
        ASSERT_TRUE(waitUntil([&] { return find<QWidget>("storeLookupSpinner")->isVisible(); }));
        // Qt posts layout updates as events, so they must run before the geometry is read;
        // otherwise the old places would be compared with themselves.
        QApplication::processEvents();
        EXPECT_EQ(place("loginPasswordField"), passwordAt) << "while the branches load";
        ASSERT_TRUE(waitUntil([&] { return !find<QWidget>("storeLookupSpinner")->isVisible(); }));
        QApplication::processEvents();
        EXPECT_EQ(place("loginPasswordField"), passwordAt);
        EXPECT_EQ(place("loginButton"), buttonAt);
    }
}

TEST_F(LoginPageTest, PickingAnotherBranchSendsThatStore)
{
    answerStores(true, QJsonArray{storeJson(QStringLiteral("a1"), QStringLiteral("Riverside")),
                                  storeJson(QStringLiteral("b2"), QStringLiteral("Central"), QStringLiteral("suspended"))});
    typeIdentifier(QStringLiteral("dara@example.com"));
    auto *dropdown = find<QComboBox>("storeDropdown");
    dropdown->setCurrentIndex(1);
    // QComboBox emits activated only for a user's choice and not for setCurrentIndex(), so the
    // signal is sent by hand to stand for the pick. The picked store is the one marked suspended,
    // which does not keep it from being selected.
    Q_EMIT dropdown->activated(1);
    EXPECT_EQ(page->selectedStoreId(), std::optional<QString>(QStringLiteral("b2")));
}

TEST_F(LoginPageTest, AnUnknownIdentifierDisablesSignInUntilItChanges)
{
    answerStores(false, QJsonArray{});
    typeIdentifier(QStringLiteral("nobody@example.com"));
    EXPECT_FALSE(loginButton->isEnabled());
    // With the password filled in, an empty field cannot be the reason why no sign-in goes out.
    password->setText(QStringLiteral("secret"));
    click(loginButton);
    spinFor(50);
    EXPECT_TRUE(logins().isEmpty());
    // The button is checked right after the key, with no wait for a new lookup: the change itself
    // lifts the block.
    type(identifier, QStringLiteral("x"));
    EXPECT_TRUE(loginButton->isEnabled());
}

TEST_F(LoginPageTest, AFailedLookupIsSilentAndLeavesSignInWithoutStore)
{
    // Unlike an answer of not found, a lookup that fails must not block the user. The sign-in
    // stays enabled and simply has no store to send.
    service.on(QStringLiteral("GET"), QStringLiteral("auth/user-stores"), FakeResponse::failure(500, QStringLiteral("down")));
    typeIdentifier(QStringLiteral("dara@example.com"));
    EXPECT_FALSE(find<QWidget>("storeArea")->isVisible());
    EXPECT_TRUE(loginButton->isEnabled());
    EXPECT_EQ(page->selectedStoreId(), std::nullopt);
}

TEST_F(LoginPageTest, EmptyFieldsShowTheirMessagesAndSendNothing)
{
    click(loginButton);
    EXPECT_EQ(find<AuthTextField>("loginIdentifierField")->errorText(), t("auth.login.identifier_required"));
    EXPECT_EQ(find<AuthTextField>("loginPasswordField")->errorText(), QStringLiteral("Please enter your password"));
    // Gives a request that was sent by mistake time to be recorded; an immediate check could pass
    // too early.
    spinFor(50);
    EXPECT_TRUE(logins().isEmpty());
}

TEST_F(LoginPageTest, TheSignInCarriesTheTrimmedIdentifierAndTheRawPasswordAndEnterInThePasswordSendsIt)
{
    service.on(QStringLiteral("POST"), QStringLiteral("auth/login"), FakeResponse::failure(401, QStringLiteral("Wrong password")));
    identifier->setText(QStringLiteral("  dara@example.com "));
    password->setText(QStringLiteral(" pa ss "));
    // Enter in the identifier only moves on to the password.
    QTest::keyClick(identifier, Qt::Key_Enter, Qt::KeypadModifier);
    // The window's focusWidget() is asked instead of hasFocus(), because hasFocus() is also false
    // when the test window is not the active one.
    EXPECT_EQ(page->window()->focusWidget(), password);
    spinFor(50);
    EXPECT_TRUE(logins().isEmpty());
    QTest::keyClick(password, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return logins().size() == 1; }));
    const QJsonObject body = logins().first().jsonObject();
    EXPECT_EQ(body.value(QStringLiteral("identifier")).toString(), QStringLiteral("dara@example.com"));
    // Spaces may be part of a password, so the leading, inner and trailing ones all have to
    // arrive, while the identifier loses its outer ones.
    EXPECT_EQ(body.value(QStringLiteral("password")).toString(), QStringLiteral(" pa ss "));
}

TEST_F(LoginPageTest, AFailureShowsUnderTheIdentifierUntilTheIdentifierChanges)
{
    service.on(QStringLiteral("POST"), QStringLiteral("auth/login"), FakeResponse::failure(401, QStringLiteral("Wrong password")));
    identifier->setText(QStringLiteral("dara@example.com"));
    password->setText(QStringLiteral("bad"));
    click(loginButton);
    auto *field = find<AuthTextField>("loginIdentifierField");
    ASSERT_TRUE(waitUntil([&] { return std::holds_alternative<AuthFailure>(bloc->state()); }));
    // A refused sign-in reads as one, not as a lack of rights.
    const QString message = std::get<AuthFailure>(bloc->state()).message;
    // The scripted text "Wrong password" does not reach the user; a 401 is turned into this fixed
    // message, and the field shows exactly what the state carries.
    EXPECT_EQ(message, QStringLiteral("Your sign-in was not accepted. Check your details and sign in again."));
    EXPECT_EQ(field->errorText(), message);
    EXPECT_TRUE(top() == page);
    type(identifier, QStringLiteral("m"));
    click(loginButton);
    // Read straight after the click, with no wait for an answer, as the scripted 401 could put the
    // message back.
    EXPECT_EQ(field->errorText(), QString());
}

TEST_F(LoginPageTest, ASignedInAnswerReplacesTheLoginByTheSellerPage)
{
    service.on(QStringLiteral("POST"), QStringLiteral("auth/login"), FakeResponse::ok(signedInJson()));
    identifier->setText(QStringLiteral("dara@example.com"));
    password->setText(QStringLiteral("Secret1!"));
    click(loginButton);
    ASSERT_TRUE(waitUntil([&] { return topName() == u"sellerPage"; }));
    // The whole stack is compared, because a seller page pushed on top would have the right name
    // and still leave the login page to go back to.
    EXPECT_EQ(stackNames(), QStringList{QStringLiteral("/seller")});
}

// The same route is scripted twice, and the flag in the answer decides which page opens.
TEST_F(LoginPageTest, VerificationAndSecondFactorAnswersOpenTheirPages)
{
    service.on(QStringLiteral("POST"), QStringLiteral("auth/login"),
               FakeResponse::ok(QJsonObject{{QStringLiteral("verify_required"), true},
                                            {QStringLiteral("identifier"), QStringLiteral("dara@example.com")}}));
    identifier->setText(QStringLiteral("dara@example.com"));
    password->setText(QStringLiteral("Secret1!"));
    click(loginButton);
    ASSERT_TRUE(waitUntil([&] { return topName() == u"otpVerificationPage"; }));
    EXPECT_TRUE(qobject_cast<OtpVerificationPage *>(top())->isOpenedFromLogin());

    // Back on the same login page both fields are still filled, so the next click can sign in
    // without typing again.
    navigator->pop();
    service.on(QStringLiteral("POST"), QStringLiteral("auth/login"),
               FakeResponse::ok(QJsonObject{{QStringLiteral("mfa_required"), true},
                                            {QStringLiteral("temp_token"), QStringLiteral("tmp-1")}}));
    click(loginButton);
    ASSERT_TRUE(waitUntil([&] { return topName() == u"mfaVerificationPage"; }));
    // The temporary token from the answer travels to the second factor page as its route argument.
    EXPECT_EQ(navigator->currentRoute().arguments.toString(), QStringLiteral("tmp-1"));

    // A passed second factor leaves only the seller page.
    service.on(QStringLiteral("POST"), QStringLiteral("auth/mfa/verify"), FakeResponse::ok(signedInJson()));
    auto *code = find<QLineEdit>("customTextFieldInput");
    code->setText(QStringLiteral("123456"));
    QTest::keyClick(code, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return topName() == u"sellerPage"; }));
    EXPECT_EQ(stackNames(), QStringList{QStringLiteral("/seller")});
}

TEST_F(LoginPageTest, TheStoreSheetStaysOpenUntilAStoreIsChosenAndSignedIn)
{
    service.on(QStringLiteral("POST"), QStringLiteral("auth/login"),
               FakeResponse::ok(QJsonObject{{QStringLiteral("store_select_required"), true},
                                            {QStringLiteral("temp_token"), QStringLiteral("tmp-2")},
                                            {QStringLiteral("stores"),
                                             QJsonArray{storeJson(QStringLiteral("a1"), QStringLiteral("Riverside")),
                                                        storeJson(QStringLiteral("b2"), QStringLiteral("Central"))}}}));
    identifier->setText(QStringLiteral("dara@example.com"));
    password->setText(QStringLiteral("Secret1!"));
    click(loginButton);
    ASSERT_TRUE(waitUntil([&] { return sheet() != nullptr; }));
    QDialog *dialog = sheet();
    auto *next = dialog->findChild<QAbstractButton *>(QStringLiteral("storeContinueButton"));
    // No store is preselected, so there is nothing to continue with yet.
    EXPECT_FALSE(next->isEnabled());
    // Escape and a direct reject() are the usual ways to dismiss a QDialog, and neither may close
    // this one.
    QTest::keyClick(dialog, Qt::Key_Escape);
    dialog->reject();
    EXPECT_TRUE(dialog->isVisible());

    service.on(QStringLiteral("POST"), QStringLiteral("auth/select-store"), FakeResponse::failure(400, QStringLiteral("Store closed")));
    // Two cards are clicked in turn to show that the later choice replaces the earlier one: the
    // request below must carry b2, not a1.
    click(dialog->findChild<QAbstractButton *>(QStringLiteral("storeCard_a1")));
    click(dialog->findChild<QAbstractButton *>(QStringLiteral("storeCard_b2")));
    ASSERT_TRUE(next->isEnabled());
    click(next);
    ASSERT_TRUE(waitUntil([&] { return std::holds_alternative<AuthFailure>(bloc->state()); }));
    const QString message = std::get<AuthFailure>(bloc->state()).message;
    // A refused store is reported twice, as a toast and under the page's identifier, while the
    // sheet stays open for another try.
    EXPECT_TRUE(toasts().contains(message)) << toasts().join(u'|').toStdString();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(find<AuthTextField>("loginIdentifierField", page)->errorText(), message);
    auto selects = service.requestsTo(QStringLiteral("POST"), QStringLiteral("auth/select-store"));
    ASSERT_EQ(selects.size(), 1);
    EXPECT_EQ(selects.first().jsonObject().value(QStringLiteral("store_id")).toString(), QStringLiteral("b2"));
    EXPECT_EQ(selects.first().jsonObject().value(QStringLiteral("temp_token")).toString(), QStringLiteral("tmp-2"));

    service.on(QStringLiteral("POST"), QStringLiteral("auth/select-store"), FakeResponse::ok(signedInJson()));
    // A disabled button ignores clicks, so the retry waits until the button can be used again. The
    // choice of b2 is still in place.
    ASSERT_TRUE(waitUntil([&] { return next->isEnabled(); }));
    click(next);
    ASSERT_TRUE(waitUntil([&] { return topName() == u"sellerPage"; }));
    EXPECT_EQ(stackNames(), QStringList{QStringLiteral("/seller")});
    EXPECT_EQ(sheet(), nullptr);
}

TEST_F(LoginPageTest, TheLanguageSelectorShowsEnglishForArabicAndThePickerSwitchesToKhmer)
{
    // The locale is set before the page is built, so the page starts out in Arabic.
    LocaleService::instance().updateLocale(QLocale(QStringLiteral("ar")), *preferences);
    auto *fresh = new LoginPage(context());
    // The page from SetUp was built under the earlier locale, so a second one is pushed and passed
    // as the root of each lookup below.
    detachRoute(navigator->pushPage(fresh, RouteSettings{QStringLiteral("/login"), {}}));
    auto *selector = find<QPushButton>("languageSelector", fresh);
    EXPECT_EQ(find<QLabel>("languageSelectorText", fresh)->text(), QStringLiteral("English"));
    click(selector);
    QWidget *picker = nullptr;
    // The picker is a separate window that may appear later, so the poll both waits for it and
    // keeps the pointer.
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == u"languagePicker" && w->isVisible())
                picker = w;
        return picker != nullptr;
    }));
    // Arabic is listed while it is current, and marked; each language is named in its own.
    ASSERT_NE(picker->findChild<QAbstractButton *>(QStringLiteral("languageOption_ar")), nullptr);
    EXPECT_NE(picker->findChild<QAbstractButton *>(QStringLiteral("languageOption_ar"))->findChild<QLabel *>(QStringLiteral("languageCheck")),
              nullptr);
    QStringList names;
    for (auto *label : picker->findChildren<QLabel *>())
        names << label->text();
    EXPECT_TRUE(names.contains(QStringLiteral("English")));
    EXPECT_TRUE(names.contains(QStringLiteral("ខ្មែរ")));
    click(picker->findChild<QAbstractButton *>(QStringLiteral("languageOption_km")));
    EXPECT_EQ(LocaleService::instance().languageCode(), QStringLiteral("km"));
    EXPECT_EQ(Translator::instance().language(), QStringLiteral("km"));
    // This is still the page built under Arabic: its texts must change in place, without being
    // opened again.
    EXPECT_EQ(find<QLabel>("languageSelectorText", fresh)->text(), QStringLiteral("ខ្មែរ"));
    EXPECT_EQ(find<QLabel>("loginHello", fresh)->text(), t("auth.login.hello"));
}

// The window's width, not the container's, decides the layout.
TEST(AuthResponsive, WidthClassesGiveTheirCardsAndInsets)
{
    // Both sides of each edge are checked: 1100 is still tablet and 1101 desktop, 700 is still
    // mobile and 701 tablet.
    EXPECT_EQ(authScreenClass(1101), AuthScreenClass::desktop);
    EXPECT_EQ(authScreenClass(1100), AuthScreenClass::tablet);
    EXPECT_EQ(authScreenClass(701), AuthScreenClass::tablet);
    EXPECT_EQ(authScreenClass(700), AuthScreenClass::mobile);
    EXPECT_EQ(authScreenClass(249), AuthScreenClass::watch);
    struct Case {
        int width;
        bool card;
        QMargins bodyInsets;
    };
    for (const Case &c : {Case{1100, true, QMargins(24, 0, 24, 0)}, Case{1101, true, QMargins(24, 32, 24, 32)},
                          Case{700, false, QMargins(16, 16, 16, 16)}}) {
        SCOPED_TRACE(c.width);
        QWidget window;
        // The layout's margins make both widgets narrower than the window. At 1101 a body that
        // went by its own width would count as tablet and have no top inset instead of 32.
        auto *layout = new QVBoxLayout(&window);
        auto *body = new AuthResponsiveBody(new QLabel(QStringLiteral("form")));
        auto *panel = new AuthResponsivePanel(new QLabel(QStringLiteral("form")));
        layout->addWidget(body);
        layout->addWidget(panel);
        window.resize(c.width, 600);
        window.show();
        EXPECT_EQ(body->isCard(), c.card);
        EXPECT_EQ(body->outerInsets(), c.bodyInsets);
        EXPECT_EQ(panel->isCard(), c.card);
        // The panel's insets stay the same in all three cases, even at 700 where it is no card.
        EXPECT_EQ(panel->outerInsets(), QMargins(24, 0, 24, 0));
        EXPECT_EQ(body->contentFrame()->property("card").toBool(), c.card);
        EXPECT_LE(body->contentFrame()->maximumWidth(), 520);
        // Each case is resized across the 700 edge, 700 up to 1200 and the others down to 600, so
        // the card must flip on a live resize too.
        window.resize(c.width == 700 ? 1200 : 600, 600);
        EXPECT_NE(body->isCard(), c.card);
    }
}

TEST_F(LoginPageTest, ANewInterfaceLanguageReachesTheOpenPage)
{
    // Each pair names a widget and the translation key its text should follow. The returned list
    // has to be empty, and whatever it holds is printed on failure.
    const QStringList left = textsLeftUntranslated(host.get(), page,
                                                   {{"loginHello", "auth.login.hello"},
                                                    {"loginIdentifierInput", "auth.login.identifier_hint"},
                                                    {"loginPasswordInput", "auth.login.password_hint"},
                                                    {"storeDropdownLabel", "auth.login.branch_label"}});
    EXPECT_TRUE(left.isEmpty()) << left.join(u'|').toStdString();
}

} // namespace
} // namespace zv::testing
