#include "core/window/main_window.h"

#include <QLabel>
#include <QScreen>

#include <gtest/gtest.h>

namespace zv {
namespace {

TEST(MainWindowSize, TheFramedWindowFitsTheAvailableArea)
{
    const struct {
        const char *name;
        QRect available;
        QMargins frame;
        QSize expected;
    } cases[] = {
        {"laptop with a task bar", QRect(0, 0, 1366, 728), QMargins(8, 31, 8, 8), QSize(1280, 689)},
        {"full HD", QRect(0, 0, 1920, 1040), QMargins(8, 31, 8, 8), QSize(1280, 800)},
        {"small, on a second screen", QRect(1920, 0, 1024, 600), QMargins(), QSize(1024, 600)},
        {"frame larger than the screen", QRect(0, 0, 10, 10), QMargins(8, 31, 8, 8), QSize(0, 0)},
        {"no screen known", QRect(), QMargins(), MainWindow::preferredSize},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MainWindow::fittedSize(MainWindow::preferredSize, c.available, c.frame), c.expected);
    }
}

TEST(MainWindowSize, TheWindowIsNeverSmallerThanThePagesAreMadeForUnlessTheScreenIs)
{
    const struct {
        const char *name;
        QRect available;
        QMargins frame;
        QSize expected;
    } cases[] = {
        {"laptop with a task bar", QRect(0, 0, 1366, 728), QMargins(8, 31, 8, 8), QSize(1024, 689)},
        {"full HD", QRect(0, 0, 1920, 1040), QMargins(8, 31, 8, 8), QSize(1024, 700)},
        {"netbook", QRect(0, 0, 1024, 600), QMargins(), QSize(1024, 600)},
        {"no screen known", QRect(), QMargins(), QSize(1024, 700)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MainWindow::minimumSizeFor(c.available, c.frame), c.expected);
    }
    MainWindow window([](const RouteSettings &) { return new QLabel; }, QStringLiteral("/"));
    window.show();
    const QRect inner = window.geometry();
    const QRect outer = window.frameGeometry();
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                         outer.bottom() - inner.bottom());
    EXPECT_EQ(window.minimumSize(), MainWindow::minimumSizeFor(window.screen()->availableGeometry(), frame));
    window.resize(800, 500);
    EXPECT_GE(window.width(), window.minimumWidth());
    EXPECT_GE(window.height(), window.minimumHeight());
}

TEST(MainWindowSize, AShownWindowLiesInsideItsScreensAvailableArea)
{
    MainWindow window([](const RouteSettings &) { return new QLabel; }, QStringLiteral("/"));
    window.show();
    const QRect available = window.screen()->availableGeometry();
    ASSERT_FALSE(available.size().expandedTo(MainWindow::preferredSize) == available.size())
        << "the test screen must be smaller than the window wants to be";
    EXPECT_TRUE(available.contains(window.frameGeometry())) << "frame " << window.frameGeometry().width() << "x"
                                                            << window.frameGeometry().height();
}

} // namespace
} // namespace zv
