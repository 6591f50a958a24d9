/*
 * Takes pictures of the platform category page in its tree and list views, of its form and delete
 * question, and of several window sizes. Set-up starts a seeded service and signs in as an
 * administrator. One page then lives through the whole test, so each step builds on the state the
 * one before left. Dialogs are closed or rejected after their picture, without submitting the form
 * or confirming the deletion. Without ZV_SCREENSHOT_DIR the test is skipped.
 */
#include "core/network/api_client.h"
#include "core/services/auth_service.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_storage.h"
#include "feature/category/data/repositories/platform_category_repository_impl.h"
#include "feature/category/presentation/bloc/platform_category_cubit.h"
#include "feature/category/presentation/pages/platform_category_page.h"
#include "stand_in_routes.h"
#include "support/fake_service.h"
#include "support/screenshot.h"
#include "support/wait.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zv {
namespace {

// Pictures of the administrators' category page over the stand-in's platform tree, signed in
// as its administrator (only with ZV_SCREENSHOT_DIR set).
class PlatformCategoryScreenshots : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("ZV_SCREENSHOT_DIR"))
            GTEST_SKIP() << "screenshots are off";
        standin::installRoutes(service);
        ASSERT_TRUE(service.start());
        Preferences::setShared(std::make_shared<Preferences>(dir.path() + QStringLiteral("/p.ini")));
        SecureStorage::setShared(std::make_shared<InMemorySecureStorage>());
        AppSettings settings;
        settings.apiBaseUrl = service.baseUrl();
        settings.serviceToken = QStringLiteral("svc");
        // The client shares auth with the fixture, so the login saved into it below counts for the
        // later calls of this client.
        client = std::make_shared<ApiClient>(auth, settings);
        const auto signedIn = testing::await(client->post<QJsonValue>(
            QStringLiteral("auth/login"), QJsonObject{{QStringLiteral("identifier"), QStringLiteral("admin@zv.local")},
                                                      {QStringLiteral("password"), QStringLiteral("Demo1234!")}}));
        // Fatal in SetUp, so the test body does not run without a usable login answer.
        ASSERT_TRUE(signedIn.data && signedIn.data->isObject());
        testing::await(auth->saveAuthResponse(signedIn.data->toObject()));
    }
    void TearDown() override
    {
        // Runs after a skipped SetUp too; clearing the shared stores needs nothing from set-up, so
        // the variable is not checked here.
        Preferences::setShared(nullptr);
        SecureStorage::setShared(nullptr);
    }
    static void shoot(QWidget *widget, const QString &name)
    {
        testing::spinFor(600); // icons fade in
        EXPECT_FALSE(testing::saveScreenshot(widget, name).isEmpty());
    }
    static QDialog *openDialog(const QString &name)
    {
        QDialog *found = nullptr;
        // Searches all widgets of the application, so the dialog need not be a child of the page.
        // If none shows up in time, found stays null and the callers leave out that picture.
        testing::waitUntil([&] {
            for (QWidget *w : QApplication::allWidgets())
                if (w->objectName() == name && w->isVisible())
                    found = qobject_cast<QDialog *>(w);
            return found != nullptr;
        });
        return found;
    }
    static void click(QWidget *page, const QString &name)
    {
        // Several buttons may share a name, so the first visible one is pressed; if none is
        // visible, nothing happens.
        for (QAbstractButton *b : page->findChildren<QAbstractButton *>(name))
            if (b->isVisible()) {
                b->click();
                return;
            }
    }

    QTemporaryDir dir;
    testing::FakeService service;
    std::shared_ptr<AuthService> auth = std::make_shared<AuthService>();
    std::shared_ptr<ApiClient> client;
};

TEST_F(PlatformCategoryScreenshots, LayoutsFormAndDeleteDialog)
{
    PlatformCategoryPage page(std::make_shared<PlatformCategoryRepositoryImpl>(client));
    page.resize(1366, 768);
    page.show();
    ASSERT_TRUE(testing::waitUntil([&] { return page.cubit()->state().status == PlatformCategoryStatus::loaded; }));
    testing::await(page.cubit()->loadMore());
    // The first roots opened, so the tree shows its levels.
    for (int i = 0; i < 3; ++i) {
        // Looked up again in every round, because opening a card may change which cards are there.
        const auto cards = page.findChildren<QWidget *>(QStringLiteral("platformTreeCard"));
        for (QWidget *card : cards)
            if (card->isVisible() && card->cursor().shape() == Qt::PointingHandCursor) {
                QMouseEvent release(QEvent::MouseButtonRelease, QPointF(100, 10), card->mapToGlobal(QPointF(100, 10)),
                                    Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
                if (card->property("opened").toBool())
                    continue;
                // Marked by this test, so the next round passes over the card and opens another.
                // The mark comes before the event and the break right after it, so the card is not
                // touched once its handler has run.
                card->setProperty("opened", true);
                QApplication::sendEvent(card, &release);
                break;
            }
        testing::spinFor(300);
    }
    shoot(&page, QStringLiteral("platform_categories_tree_1366x768"));
    click(&page, QStringLiteral("platformViewList"));
    shoot(&page, QStringLiteral("platform_categories_list_1366x768"));

    click(&page, QStringLiteral("platformDesktopNew"));
    if (QDialog *form = openDialog(QStringLiteral("platformCategoryFormDialog"))) {
        shoot(form, QStringLiteral("platform_category_form_dialog"));
        form->close();
    }
    click(&page, QStringLiteral("platformCategoryDelete"));
    if (QDialog *confirm = openDialog(QStringLiteral("confirmAction"))) {
        shoot(confirm, QStringLiteral("platform_category_delete_dialog"));
        confirm->reject();
    }

    for (const QSize size : {QSize(800, 768), QSize(480, 800), QSize(250, 600)}) {
        page.resize(size);
        shoot(&page, QStringLiteral("platform_categories_%1x%2").arg(size.width()).arg(size.height()));
    }
    page.resize(800, 768);
    click(&page, QStringLiteral("platformFab"));
    if (QDialog *sheet = openDialog(QStringLiteral("platformCategoryFormSheet"))) {
        // Takes the window the page is in rather than the sheet alone.
        shoot(page.window(), QStringLiteral("platform_category_form_sheet"));
        sheet->close();
    }
}

} // namespace
} // namespace zv
