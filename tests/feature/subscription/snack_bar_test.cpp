/*
 * Checks that a snack bar asked for from a child widget belongs to the child's window, and that a
 * newer message takes the older one's place.
 */
#include "shared/widgets/snack_bar.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace zv {
namespace {

TEST(SnackBar, ANewMessageReplacesTheShownOneOverTheSameWindow)
{
    QWidget window;
    window.resize(800, 600);
    window.show();
    auto *child = new QWidget(&window);
    SnackBar *first = SnackBar::show(child, QStringLiteral("Reference copied"));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->durationMs(), 4000);
    EXPECT_EQ(first->parentWidget(), &window);
    SnackBar *second = SnackBar::show(&window, QStringLiteral("Plan deleted"), 1500);
    EXPECT_EQ(SnackBar::current(child), second);
    EXPECT_EQ(second->text(), u"Plan deleted");
    EXPECT_EQ(second->durationMs(), 1500);
    EXPECT_FALSE(first->isVisible());
    EXPECT_LE(second->width(), SnackBar::maxWidth);
    // QRect::bottom() is top + height - 1, so 583 here means 16 free pixels below the bar.
    EXPECT_EQ(second->geometry().bottom(), window.height() - 17);
    window.resize(400, 600);
    EXPECT_EQ(second->width(), 400 - 32);
}

} // namespace
} // namespace zv
