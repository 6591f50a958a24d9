/*
 * Checks the arithmetic that keeps the framed main window inside the available screen area, first
 * as pure functions over tables and then on real windows. Sizes and places are those of the window
 * without its frame, so the frame's margins are taken off the area before anything is fitted. The
 * tests with shown windows measure the frame as the platform draws it and expect the same
 * functions to explain the result.
 */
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
    // The frame's thickness on each side is the distance between the two rectangles. QRect's right
    // and bottom are one less than the true edge, but this cancels out in a difference.
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                         outer.bottom() - inner.bottom());
    EXPECT_EQ(window.minimumSize(), MainWindow::minimumSizeFor(window.screen()->availableGeometry(), frame));
    // Asks for less than the minimum on purpose; Qt has to hold the window at its minimum size.
    window.resize(800, 500);
    EXPECT_GE(window.width(), window.minimumWidth());
    EXPECT_GE(window.height(), window.minimumHeight());
}

TEST(MainWindowSize, AShownWindowLiesInsideItsScreensAvailableArea)
{
    MainWindow window([](const RouteSettings &) { return new QLabel; }, QStringLiteral("/"));
    window.show();
    const QRect available = window.screen()->availableGeometry();
    // expandedTo takes the larger width and height, so equality would mean that the preferred size
    // fits already and the check below would prove nothing.
    ASSERT_FALSE(available.size().expandedTo(MainWindow::preferredSize) == available.size())
        << "the test screen must be smaller than the window wants to be";
    EXPECT_TRUE(available.contains(window.frameGeometry())) << "frame " << window.frameGeometry().width() << "x"
                                                            << window.frameGeometry().height();
}

TEST(MainWindowSize, ASavedPlaceIsKeptWhereItFitsAndBroughtBackInsideTheScreenWhereNot)
{
    const QMargins frame(8, 31, 8, 8);
    const QRect laptop(0, 0, 1366, 728);
    const QRect fullHd(0, 0, 1920, 1040);
    const struct {
        const char *name;
        QRect saved, available;
        QRect expected;
    } cases[] = {
        {"fits as it was", QRect(100, 60, 1100, 750), fullHd, QRect(100, 60, 1100, 750)},
        {"taller than the screen", QRect(8, 31, 1280, 768), laptop, QRect(8, 31, 1280, 689)},
        {"below the screen's bottom", QRect(100, 500, 1100, 750), fullHd, QRect(100, 282, 1100, 750)},
        {"left of the screen", QRect(-400, 60, 1100, 750), fullHd, QRect(8, 60, 1100, 750)},
        {"on a screen that is gone", QRect(2200, 100, 1400, 900), laptop, QRect(8, 31, 1350, 689)},
        {"smaller than the pages are made for", QRect(50, 50, 640, 400), fullHd, QRect(50, 50, 1024, 700)},
        {"second screen to the right", QRect(1900, 40, 1200, 700), QRect(1366, 0, 1920, 1040),
         QRect(1900, 40, 1200, 700)},
        {"nothing saved", QRect(), laptop, QRect()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QRect placed = MainWindow::restoredGeometry(c.saved, c.available, frame);
        EXPECT_EQ(placed, c.expected);
        // With nothing saved the result is an invalid rectangle, which no area contains.
        if (c.saved.isValid())
            EXPECT_TRUE(c.available.contains(placed.marginsAdded(frame)));
    }
}

TEST(MainWindowSize, AWindowOpensWhereItWasClosed)
{
    MainWindow first([](const RouteSettings &) { return new QLabel; }, QStringLiteral("/"));
    first.show();
    const QRect available = first.screen()->availableGeometry();
    // The small offset tells the saved place apart from a default one. On an area 1024 wide or
    // less the window fills the width, so the offset pushes it past the right edge and the second
    // window has to be moved back.
    first.setGeometry(QRect(available.topLeft() + QPoint(5, 7), MainWindow::minimumSizeFor(available, {})));
    const QRect kept = first.geometryToSave();

    MainWindow second([](const RouteSettings &) { return new QLabel; }, QStringLiteral("/"));
    // Set before show, so that the place is known when the window first appears.
    second.setSavedGeometry(kept);
    second.show();
    const QRect inner = second.geometry();
    const QRect outer = second.frameGeometry();
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                         outer.bottom() - inner.bottom());
    // Compared with the fitted place and not with the saved one, since the two differ when the
    // saved rectangle plus its frame does not fit.
    EXPECT_EQ(second.geometry(), MainWindow::restoredGeometry(kept, available, frame));
    EXPECT_TRUE(available.contains(second.frameGeometry()));
}

} // namespace
} // namespace zv
