/*
 * Opens the authentication pages in a host window and saves pictures of them at several sizes and
 * in two languages. Network answers come from the fake service of the page fixture, scripted
 * before the action that needs them. Before each picture the code waits for what would otherwise
 * vary, such as an entrance animation, a layout pass or a looked-up store list. The navigator and
 * the locale are carried from one picture to the next within a test, so each step leaves them
 * ready for the following one.
 */
#include "../../auth_page_fixture.h"
#include "feature/auth/presentation/pages/new_password_page.h"
#include "feature/auth/presentation/pages/otp_verification_page.h"
#include "core/theme/app_theme.h"
#include "support/screenshot.h"

#include <QDialog>
#include <QLayout>
#include <QPainter>

namespace zv::testing {
namespace {

// Adds a fixed theme, a fixed window size and two branches for the store lookup to the page
// fixture, so that the login pictures start from the same conditions.
class AuthScreenshotsTest : public AuthPageTest {
protected:
    void SetUp() override
    {
        // Applied ahead of the base set-up, so that whatever is built there and later already uses
        // the light colours.
        AppTheme::apply(*qApp, AppTheme::light());
        AuthPageTest::SetUp();
        host->resize(1280, 800);
        // With these two stores the lookup for an identifier has something to offer, which makes
        // the store dropdown appear on the login page.
        service.on(QStringLiteral("GET"), QStringLiteral("auth/user-stores"),
                   FakeResponse::ok(QJsonObject{{QStringLiteral("found"), true},
                                                {QStringLiteral("stores"),
                                                 QJsonArray{storeJson(QStringLiteral("a1"), QStringLiteral("ZV Mart Riverside")),
                                                            storeJson(QStringLiteral("b2"), QStringLiteral("ZV Mart Toul Kork"))}}}));
    }
    // Waits until the logo reports its entrance as done, so a picture does not catch it halfway.
    // The page must contain an "appLogo" widget, because the lookup result is used without a null
    // check.
    void settle(QWidget *page)
    {
        ASSERT_TRUE(waitUntil([&] { return page->findChild<QWidget *>(QStringLiteral("appLogo"))->property("entranceDone").toBool(); }));
    }
    QWidget *showLogin()
    {
        QWidget *page = open(QStringLiteral("/login"));
        auto *identifier = find<QLineEdit>("loginIdentifierInput");
        type(identifier, QStringLiteral("demo@zv.local"));
        // The dropdown shows up only after the lookup has answered. A non-fatal check is used
        // because fatal ones cannot stand in a function that returns a value.
        EXPECT_TRUE(waitUntil([&] { return find<QWidget>("storeDropdown")->isVisible(); }));
        find<QLineEdit>("loginPasswordInput")->setText(QStringLiteral("Demo1234!"));
        // Takes the focus away so that no text caret is drawn in the identifier field.
        identifier->clearFocus();
        settle(page);
        return page;
    }
};

// Goes through four pictures in one run, replacing the page in the navigator in between. The store
// sheet needs a picture put together by hand, since grabbing the host does not include another
// window.
TEST_F(AuthScreenshotsTest, TheLoginPageInEnglishAndKhmerTheStoreSheetAndTheCodePageAreSaved)
{
    showLogin();
    saveScreenshot(host.get(), QStringLiteral("login_en"));

    navigator->pop();
    // The predicate matches no route, so none of the remaining ones stops the unwinding before the
    // login page is replaced.
    navigator->popUntil([](const RouteSettings &) { return false; });
    // Changed before the new login page is created, so that its texts are built in Khmer from the
    // start.
    LocaleService::instance().updateLocale(QLocale(QStringLiteral("km")), *preferences);
    detachRoute(navigator->pushReplacement(QStringLiteral("/login")));
    QWidget *khmer = top();
    find<QLineEdit>("loginIdentifierInput")->setText(QStringLiteral("demo@zv.local"));
    ASSERT_TRUE(waitUntil([&] { return find<QWidget>("storeDropdown")->isVisible(); }));
    settle(khmer);
    saveScreenshot(host.get(), QStringLiteral("login_km"));
    // The locale service is a single shared instance; without this step the following pages would
    // still be in Khmer.
    LocaleService::instance().updateLocale(QLocale(QStringLiteral("en")), *preferences);

    // The sheet is its own window: it is drawn over the dimmed page for the picture.
    detachRoute(navigator->pushReplacement(QStringLiteral("/login")));
    settle(top());
    // The login is answered with a request to choose a store instead of a session, which opens the
    // sheet. One of its stores is suspended, so the picture shows both kinds of card.
    service.on(QStringLiteral("POST"), QStringLiteral("auth/login"),
               FakeResponse::ok(QJsonObject{{QStringLiteral("store_select_required"), true},
                                            {QStringLiteral("temp_token"), QStringLiteral("tmp")},
                                            {QStringLiteral("stores"),
                                             QJsonArray{storeJson(QStringLiteral("a1"), QStringLiteral("ZV Mart Riverside")),
                                                        storeJson(QStringLiteral("b2"), QStringLiteral("ZV Mart Toul Kork"),
                                                                  QStringLiteral("suspended"))}}}));
    find<QLineEdit>("loginIdentifierInput")->setText(QStringLiteral("demo@zv.local"));
    find<QLineEdit>("loginPasswordInput")->setText(QStringLiteral("Demo1234!"));
    click(find<QAbstractButton>("loginButton"));
    QDialog *sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        // The sheet is searched among the top-level windows because it is not part of the host's
        // widget tree. The visibility test skips a sheet that exists but is not shown yet.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == u"storeSelectionSheet" && w->isVisible())
                sheet = qobject_cast<QDialog *>(w);
        return sheet != nullptr;
    }));
    auto *card = sheet->findChild<QAbstractButton *>(QStringLiteral("storeCard_a1"));
    click(card);
    // The click changes the look of the card; the picture waits until the card reports that this
    // change has come to rest.
    ASSERT_TRUE(waitUntil([&] { return card->property("settled").toBool(); }));
    QPixmap composite = host->grab();
    {
        // The painter's own block ends the painting before the pixmap is handed on. Black at alpha
        // 90 of 255 leaves about 65 percent of the page's brightness, and the sheet is placed by
        // turning its screen position into host coordinates.
        QPainter painter(&composite);
        painter.fillRect(composite.rect(), QColor(0, 0, 0, 90));
        painter.drawPixmap(host->mapFromGlobal(sheet->geometry().topLeft()), sheet->grab());
    }
    QLabel picture;
    picture.setPixmap(composite);
    // A pixmap counts device pixels and a widget logical ones: at a ratio of 2, a grab of 2560 by
    // 1600 needs a label of 1280 by 800.
    picture.resize(composite.size() / composite.devicePixelRatio());
    saveScreenshot(&picture, QStringLiteral("store_sheet"));
    sheet->done(QDialog::Rejected);
    delete sheet;

    auto *otp = new OtpVerificationPage(context(), QStringLiteral("demo@zv.local"), true);
    detachRoute(navigator->pushPage(otp, RouteSettings{QStringLiteral("/otp"), {}}));
    // A field gets real keyboard focus only in the active window, and the focus decides which code
    // box is drawn as current.
    QApplication::setActiveWindow(host.get());
    auto *code = find<QLineEdit>("otpCodeField");
    code->setFocus();
    // Three of six digits show filled boxes, the current box and empty boxes in one picture.
    code->setText(QStringLiteral("482"));
    saveScreenshot(host.get(), QStringLiteral("otp"));
    // The countdown must still be at its full 60 seconds, which also keeps the time in the picture
    // the same from run to run.
    EXPECT_EQ(otp->countdown().secondsLeft(), 60);
}

// Visits the pages on top of one login page and pops each after its picture, so the login page is
// there again for the two narrower sizes.
TEST_F(AuthScreenshotsTest, TheRecoveryRegistrationAndNarrowPagesAreSaved)
{
    // Each route is paired with the argument its page expects; an empty QVariant stands for none.
    const QList<QPair<QString, QVariant>> routes{{QStringLiteral("/forgot-password"), {}},
                                                 {QStringLiteral("/register"), {}},
                                                 {QStringLiteral("/mfa"), QStringLiteral("tmp")},
                                                 {QStringLiteral("/profile-setup"), QVariant::fromValue(User{})},
                                                 {QStringLiteral("/reset-otp"), QStringLiteral("0123456789")}};
    open(QStringLiteral("/login"));
    for (const auto &[route, argument] : routes) {
        detachRoute(navigator->push(route, argument));
        QWidget *page = top();
        // A page can be visible before its layout has given it any room, so both conditions are
        // awaited.
        ASSERT_TRUE(waitUntil([&] { return page->isVisible() && !page->layout()->geometry().isEmpty(); }));
        // Carries out layout requests still waiting in the queue, for all widgets, so that the
        // picture shows final positions.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // The slash becomes an underscore to give a usable file name: "/mfa" is saved as
        // "page_mfa".
        saveScreenshot(host.get(), QString(QStringLiteral("page") + QString(route).replace(u'/', u'_')));
        navigator->pop();
    }
    // Created directly, as this page takes two values, the identifier and the code.
    detachRoute(navigator->pushPage(new NewPasswordPage(context(), QStringLiteral("demo@zv.local"), QStringLiteral("123456")),
                                    RouteSettings{QStringLiteral("/new-password"), {}}));
    find<QLineEdit>("newPasswordInput")->setText(QStringLiteral("Abcdefgh"));
    saveScreenshot(host.get(), QStringLiteral("page_new-password"));
    navigator->pop();
    host->resize(700, 800);
    settle(top());
    saveScreenshot(host.get(), QStringLiteral("login_mobile_700"));
    host->resize(1100, 800);
    saveScreenshot(host.get(), QStringLiteral("login_tablet_1100"));
    EXPECT_EQ(topName(), QStringLiteral("loginPage"));
}

// Takes the login form twice per window size, before and after the store dropdown adds to its
// height, so the pictures show whether the form fits in both states.
TEST_F(AuthScreenshotsTest, TheLoginFormBeforeAndAfterItsBranchesAtDeskSizes)
{
    for (const QSize size : {QSize(1366, 768), QSize(1024, 700)}) {
        const QString suffix = QStringLiteral("_%1x%2").arg(size.width()).arg(size.height());
        host->resize(size);
        // A new page per size starts without an identifier and therefore without the dropdown; the
        // pop at the end of the round removes it again.
        QWidget *page = open(QStringLiteral("/login"));
        settle(page);
        saveScreenshot(host.get(), QStringLiteral("login_empty") + suffix);
        type(find<QLineEdit>("loginIdentifierInput"), QStringLiteral("demo@zv.local"));
        ASSERT_TRUE(waitUntil([&] { return find<QWidget>("storeDropdown")->isVisible(); }));
        saveScreenshot(host.get(), QStringLiteral("login_branches") + suffix);
        navigator->pop();
    }
}

} // namespace
} // namespace zv::testing
