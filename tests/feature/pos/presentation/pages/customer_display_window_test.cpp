#include "feature/pos/presentation/pages/customer_display_window.h"

#include "core/services/translator.h"
#include "feature/pos/data/services/customer_display_controller_impl.h"
#include "support/wait.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace zv {
namespace {

TEST(CustomerDisplayWindow, OpeningItLeavesTheKeyboardWithTheSellingWindow)
{
    QWidget selling;
    selling.setObjectName(QStringLiteral("sellingWindow"));
    selling.resize(800, 600);
    selling.show();
    selling.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&selling));

    const std::unique_ptr<QWidget> display = makeCustomerDisplayWindow(std::make_shared<CustomerDisplayControllerImpl>());
    EXPECT_TRUE(display->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(display->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_EQ(display->focusPolicy(), Qt::NoFocus);
    // What a window manager reads: no activation on mapping, no input focus. (The offscreen
    // platform of the tests activates every window it shows, so that part is not seen here.)
    display->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(display.get()));
    EXPECT_TRUE(display->windowHandle()->flags().testFlag(Qt::WindowDoesNotAcceptFocus));
}

TEST(CustomerDisplayWindow, TakesTheConsolesLanguageAndRefusesOneItDoesNotHave)
{
    Translator::instance().load();
    CustomerDisplayControllerImpl model;
    handleCustomerDisplayMethodCall(QStringLiteral("km"), model, QStringLiteral("setLanguage"));
    EXPECT_EQ(Translator::instance().language(), QStringLiteral("km"));
    EXPECT_THROW(handleCustomerDisplayMethodCall(QStringLiteral("xx"), model, QStringLiteral("setLanguage")), std::exception);
    EXPECT_EQ(Translator::instance().language(), QStringLiteral("km"));
    handleCustomerDisplayMethodCall(QStringLiteral("en"), model, QStringLiteral("setLanguage"));
    EXPECT_EQ(Translator::instance().language(), QStringLiteral("en"));
}

} // namespace
} // namespace zv
