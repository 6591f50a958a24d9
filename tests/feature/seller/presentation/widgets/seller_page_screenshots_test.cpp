/*
 * Takes pictures of the seller shell as a store owner, as an administrator and at mobile size,
 * plus one of the language sheet. One test walks through these states in turn, and each follows
 * the same order: sign in, grant permissions, show a page of the wanted size, then capture.
 */
#include "../../seller_page_fixture.h"

#include "feature/seller/presentation/widgets/language_sheet.h"
#include "support/screenshot.h"

namespace zv {
namespace {

using testing::waitUntil;

// Pictures of the shell for a look at it (only with ZV_SCREENSHOT_DIR set).
class SellerPageScreenshots : public testing::SellerShellFixture {
protected:
    void SetUp() override
    {
        // The base setup runs first even when skipping; a skip raised in SetUp keeps the test body
        // from running.
        SellerShellFixture::SetUp();
        if (qEnvironmentVariableIsEmpty("ZV_SCREENSHOT_DIR"))
            GTEST_SKIP() << "screenshots are off";
    }
    // Runs the event loop for a moment so pending layout and painting can finish, then captures
    // the whole app stack. An empty result from saving counts as a failure.
    void shoot(const QString &name)
    {
        testing::spinFor(100);
        EXPECT_FALSE(testing::saveScreenshot(appStack.get(), name).isEmpty());
    }
    // The flat list alternates resource and action, so an entry missing its partner would shift
    // every pair after it.
    static QList<QPair<QString, QString>> everyStorePair()
    {
        return pairsOf({"analytics", "view", "notification", "view", "sale", "create", "product", "view",
                        "inventory", "view", "order", "view", "promotion", "view", "coin", "view", "wallet", "view",
                        "review", "view", "category", "view", "brand", "view", "unit", "view", "role", "view",
                        "terminal", "view", "report", "view", "warehouse", "view", "user", "view", "store", "update"});
    }
};

TEST_F(SellerPageScreenshots, StoreOwnerAdministratorAndMobile)
{
    registerShellRoutes();
    signIn();
    grant(everyStorePair());
    SellerPage *page = showPage({1366, 768});
    page->setUnreadCount(7);
    page->navigation()->select(3);
    shoot(QStringLiteral("seller_page_store_owner_1366x768"));

    // The old page leaves the navigator before the next sign-in, and the pointer is then
    // reassigned to the new page.
    appNavigator->removePage(page);
    signIn(QStringLiteral("admin"));
    grant(pairsOf({"analytics", "view", "notification", "view"}));
    page = showPage({1366, 768});
    shoot(QStringLiteral("seller_page_administrator_1366x768"));

    appNavigator->removePage(page);
    signIn();
    grant(everyStorePair());
    page = showPage({390, 800});
    page->setUnreadCount(120);
    // The layout must have switched to mobile before the capture, or the picture could show
    // another one.
    ASSERT_TRUE(waitUntil([&] { return page->layoutChoice().layout == SellerLayout::mobile; }));
    shoot(QStringLiteral("seller_page_mobile_390x800"));

    LanguageSheet::showFor(page);
    testing::spinFor(100);
    // The sheet is looked for among the top-level widgets and captured by itself, apart from the
    // app stack.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == u"languageSheet" && w->isVisible()) {
            EXPECT_FALSE(testing::saveScreenshot(w, QStringLiteral("language_sheet_390x800")).isEmpty());
        }
    }
}

} // namespace
} // namespace zv
