/*
 * Drives the sign-in pages into chosen states and saves a picture of each: login in two languages,
 * the store sheet and the code page. It runs on the shared page fixture, with the store lookup
 * answering two stores so that the dropdown appears. Each picture is taken only after the relevant
 * widget reports through a property or its visibility that it is ready. The steps form one
 * sequence on one navigator, so each depends on the pages and locale left by the step before.
 */
#include "auth_page_fixture.h"
#include "feature/auth/presentation/pages/otp_verification_page.h"
#include "core/theme/app_theme.h"
#include "support/screenshot.h"

#include <QDialog>
#include <QPainter>

namespace zv::testing {
namespace {

class AuthScreenshotsTest : public AuthPageTest {
protected:
    void SetUp() override
    {
        // The theme is applied before the base SetUp creates the host.
        AppTheme::apply(*qApp, AppTheme::light());
        AuthPageTest::SetUp();
        host->resize(1280, 800);
        service.on(QStringLiteral("GET"), QStringLiteral("auth/user-stores"),
                   FakeResponse::ok(QJsonObject{{QStringLiteral("found"), true},
                                                {QStringLiteral("stores"),
                                                 QJsonArray{storeJson(QStringLiteral("a1"), QStringLiteral("ZV Mart Riverside")),
                                                            storeJson(QStringLiteral("b2"), QStringLiteral("ZV Mart Toul Kork"))}}}));
    }
    // Waits for the logo's entrance to end, so no picture catches it halfway. The page must
    // contain an "appLogo" child. A timeout leaves only this helper, not the calling test.
    void settle(QWidget *page)
    {
        ASSERT_TRUE(waitUntil([&] { return page->findChild<QWidget *>(QStringLiteral("appLogo"))->property("entranceDone").toBool(); }));
    }
    // The typed identifier leads to the store lookup, whose answer shows the dropdown; the wait
    // covers that round trip.
    QWidget *showLogin()
    {
        QWidget *page = open(QStringLiteral("/login"));
        auto *identifier = find<QLineEdit>("loginIdentifierInput");
        type(identifier, QStringLiteral("demo@zv.local"));
        EXPECT_TRUE(waitUntil([&] { return find<QWidget>("storeDropdown")->isVisible(); }));
        find<QLineEdit>("loginPasswordInput")->setText(QStringLiteral("Demo1234!"));
        // Keeps the text cursor and focus look out of the picture.
        identifier->clearFocus();
        settle(page);
        return page;
    }
};

TEST_F(AuthScreenshotsTest, TheLoginPageInEnglishAndKhmerTheStoreSheetAndTheCodePageAreSaved)
{
    showLogin();
    saveScreenshot(host.get(), QStringLiteral("login_en"));

    navigator->pop();
    // The predicate refuses every route, so no route name stops the popping.
    navigator->popUntil([](const RouteSettings &) { return false; });
    // Changed before the next login page is pushed, so that page is built in Khmer from the start.
    LocaleService::instance().updateLocale(QLocale(QStringLiteral("km")), *preferences);
    detachRoute(navigator->pushReplacement(QStringLiteral("/login")));
    QWidget *khmer = top();
    find<QLineEdit>("loginIdentifierInput")->setText(QStringLiteral("demo@zv.local"));
    ASSERT_TRUE(waitUntil([&] { return find<QWidget>("storeDropdown")->isVisible(); }));
    settle(khmer);
    saveScreenshot(host.get(), QStringLiteral("login_km"));
    LocaleService::instance().updateLocale(QLocale(QStringLiteral("en")), *preferences);

    // The sheet is its own window: it is drawn over the dimmed page for the picture.
    detachRoute(navigator->pushReplacement(QStringLiteral("/login")));
    settle(top());
    // Makes login ask for a store choice, with one active and one suspended store so the sheet
    // shows both kinds.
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
    // The sheet appears only after the login answer arrives, so the top-level windows are polled
    // until a visible one has its name.
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == u"storeSelectionSheet" && w->isVisible())
                sheet = qobject_cast<QDialog *>(w);
        return sheet != nullptr;
    }));
    auto *card = sheet->findChild<QAbstractButton *>(QStringLiteral("storeCard_a1"));
    click(card);
    // Choosing the card changes its look over time; the grab must wait until it has settled.
    ASSERT_TRUE(waitUntil([&] { return card->property("settled").toBool(); }));
    QPixmap composite = host->grab();
    {
        // The inner scope ends the painter before the pixmap is used again. Black at alpha 90 of
        // 255 dims the page by about 35 percent.
        QPainter painter(&composite);
        painter.fillRect(composite.rect(), QColor(0, 0, 0, 90));
        // Turns the sheet's screen position into host coordinates: a host at (100, 50) and a sheet
        // at (400, 200) put the drawing at (300, 150).
        painter.drawPixmap(host->mapFromGlobal(sheet->geometry().topLeft()), sheet->grab());
    }
    QLabel picture;
    picture.setPixmap(composite);
    // The pixmap's size is in device pixels: at a ratio of 2, 2560x1600 becomes a 1280x800 label.
    picture.resize(composite.size() / composite.devicePixelRatio());
    saveScreenshot(&picture, QStringLiteral("store_sheet"));
    sheet->done(QDialog::Rejected);
    delete sheet;

    // Built by hand rather than through its route, so the test keeps the typed pointer needed for
    // countdown().
    auto *otp = new OtpVerificationPage(context(), QStringLiteral("demo@zv.local"), true);
    detachRoute(navigator->pushPage(otp, RouteSettings{QStringLiteral("/otp"), {}}));
    // A field receives keyboard focus only in the active window.
    QApplication::setActiveWindow(host.get());
    auto *code = find<QLineEdit>("otpCodeField");
    code->setFocus();
    code->setText(QStringLiteral("482"));
    saveScreenshot(host.get(), QStringLiteral("otp"));
    // Holds only while the countdown has not ticked, so no long wait may be put between building
    // the page and this line.
    EXPECT_EQ(otp->countdown().secondsLeft(), 60);
}

} // namespace
} // namespace zv::testing
