/*
 * Checks how a process decides from its start argument that it is the customer display, and what
 * it shows when the display's start fails or succeeds. The failure test swaps Qt's message handler
 * for one that collects lines in a shared list, then examines both the page and the log.
 */
#include "core/window/customer_display_role.h"
#include "support/screenshot.h"
#include "support/wait.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace zv {
namespace {

// A global list, because Qt's message handler is a plain function pointer and cannot carry state
// of its own.
QStringList g_log;
void capture(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_log.append(message);
}

TEST(CustomerDisplayRoleTest, OnlyAnObjectOfTheDisplayTypeIsTheDisplayWindow)
{
    struct Case {
        const char *argument;
        bool display;
    };
    // The argument must be a complete JSON object whose type is exactly this string, in this case.
    // An array around such an object, the bare string and an object without its closing brace are
    // all refused, while further members do no harm.
    const Case cases[] = {
        {"", false},
        {"x", false},
        {"[]", false},
        {"[{\"type\":\"customer_display\"}]", false},
        {"\"customer_display\"", false},
        {"{}", false},
        {"{\"type\":\"y\"}", false},
        {"{\"type\":\"Customer_Display\"}", false},
        {"{\"type\":null}", false},
        {"{\"type\":\"customer_display\"", false},
        {"{\"type\":\"customer_display\"}", true},
        {"{\"type\":\"customer_display\",\"width\":800}", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isCustomerDisplayWindow(QString::fromLatin1(c.argument)), c.display) << c.argument;
}

TEST(CustomerDisplayRoleTest, FailedStartIsLoggedAndShowsTheErrorPage)
{
    // Covers both ways to fail: a bootstrap left default-constructed and one that throws while it
    // runs.
    for (bool withBootstrap : {false, true}) {
        SCOPED_TRACE(withBootstrap);
        g_log.clear();
        auto previous = qInstallMessageHandler(capture);
        CustomerDisplayBootstrap failing;
        if (withBootstrap)
            failing = []() -> QCoro::Task<> {
                throw std::runtime_error("no cart channel");
                // Never reached, but it makes the lambda a coroutine, so the exception is raised
                // inside the task and not by the call that creates it.
                co_return;
            };
        std::unique_ptr<QWidget> page(testing::await(runCustomerDisplayRole(failing)));
        // Put back before the first ASSERT, since a failing ASSERT leaves the test at once and
        // would leave the collecting handler installed.
        qInstallMessageHandler(previous);

        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(page->isVisible());
        EXPECT_EQ(page->objectName(), QStringLiteral("customerDisplayErrorPage"));
        EXPECT_TRUE(page->windowTitle().isEmpty());
        EXPECT_EQ(page->palette().color(QPalette::Window), QColor(Qt::black));
        auto *text = page->findChild<QLabel *>(QStringLiteral("customerDisplayErrorText"));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text(), QStringLiteral("Customer display failed to start.\nPlease restart the application."));
        EXPECT_EQ(text->font().pixelSize(), 18);
        // 178 of 255 is about 70 percent opacity.
        EXPECT_EQ(text->palette().color(QPalette::WindowText).alpha(), 178);
        // Other messages may arrive while the page is being shown, so only lines with this prefix
        // are counted.
        const QStringList lines = g_log.filter(QStringLiteral("[CustomerDisplayWindow]"));
        ASSERT_EQ(lines.size(), 1) << g_log.join(u'|').toStdString();
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("[CustomerDisplayWindow] Fatal bootstrap error: ")));
        if (withBootstrap) {
            EXPECT_TRUE(lines[0].endsWith(QStringLiteral("no cart channel")));
            testing::saveScreenshot(page.get(), QStringLiteral("customer_display_error"));
        }
    }
}

TEST(CustomerDisplayRoleTest, StartedDisplayShowsNoErrorPage)
{
    CustomerDisplayBootstrap ok = []() -> QCoro::Task<> { co_return; };
    // A null page is how a successful start is reported.
    EXPECT_EQ(testing::await(runCustomerDisplayRole(ok)), nullptr);
}

} // namespace
} // namespace zv
