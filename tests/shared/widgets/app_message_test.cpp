/*
 * Tests toast messages shown over a window: how they stack, where they are placed, what dismisses
 * them and which widget they are anchored to. Each fixture test gets a fresh window, shows toasts
 * through AppMessage and reads them back from the window's AppMessageOverlay, oldest first. A
 * toast publishes its state in properties, and tests that depend on its position wait for the
 * phase standing, because until then it may still be moving. Dismissed toasts go through leaving
 * and are then deleted, which the tests observe through QPointer.
 */
#include "shared/widgets/app_message.h"

#include "core/window/main_window.h"
#include "support/wait.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace zv;
using zv::testing::spinFor;
using zv::testing::waitUntil;

namespace {

// One minute, so that a toast does not run out while a test is still looking at it.
constexpr int kLong = 60000;

class AppMessageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(1280, 800);
        m_window->show();
    }

    // Asks the overlay anew on each call, so the list reflects toasts that have since been
    // removed.
    QList<QWidget *> toasts() const { return AppMessageOverlay::of(m_window.get())->toasts(); }

    QWidget *showToast(const QString &message, int durationMs = kLong, const QString &title = {},
                       const QString &actionLabel = {}, std::function<void()> onAction = {})
    {
        AppMessage::show(m_window.get(), message, title, AppMessageType::info, actionLabel, durationMs,
                         std::move(onAction));
        // The newest toast is last. With an empty list the index is -1, and QList::value then
        // gives nullptr rather than reading out of range.
        return toasts().value(toasts().size() - 1);
    }

    static QString messageOf(QWidget *toast)
    {
        // A missing label gives an empty string, so the comparison fails instead of crashing.
        auto *label = toast->findChild<QLabel *>(QStringLiteral("appMessageText"));
        return label ? label->text() : QString();
    }

    static bool standing(QWidget *toast) { return toast->property("phase").toString() == u"standing"; }

    std::unique_ptr<QWidget> m_window;
};

TEST_F(AppMessageTest, AFourthToastRemovesTheOldestAtOnceAndTheNewestIsOnTop)
{
    // Held through QPointer because this toast is expected to be deleted during the test, possibly
    // before the next check.
    QPointer<QWidget> first = showToast(QStringLiteral("1"));
    showToast(QStringLiteral("2"));
    showToast(QStringLiteral("3"));
    QWidget *fourth = showToast(QStringLiteral("4"));

    ASSERT_EQ(toasts().size(), 3);
    EXPECT_EQ(messageOf(toasts()[0]), QStringLiteral("2"));
    EXPECT_EQ(messageOf(toasts()[2]), QStringLiteral("4"));
    EXPECT_TRUE(first.isNull() || !first->isVisible()) << "the oldest must go without a leave animation";

    ASSERT_TRUE(waitUntil([&] { return standing(fourth); }));
    const QPoint middle = fourth->geometry().center();
    // childAt may return a label inside the card rather than the card itself, so a descendant
    // counts as well.
    QWidget *top = m_window->childAt(middle);
    ASSERT_NE(top, nullptr);
    EXPECT_TRUE(top == fourth || fourth->isAncestorOf(top));
    EXPECT_TRUE(waitUntil([&] { return first.isNull(); }));
}

struct PlacementCase {
    int width;
    bool narrow;
};

class AppMessagePlacementTest : public AppMessageTest, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(AppMessagePlacementTest, NarrowWindowsShowToastsAtTheBottomAndWideOnesAtTheTopRight)
{
    const PlacementCase c = GetParam();
    m_window->resize(c.width, 700);
    QWidget *toast = showToast(QStringLiteral("Saved"), kLong, QStringLiteral("Product"));
    ASSERT_TRUE(waitUntil([&] { return standing(toast); }));

    const QRect g = toast->geometry();
    if (c.narrow) {
        // A 16 px margin on both sides: a 360 px window gives a 328 px card.
        EXPECT_EQ(g.width(), c.width - 32);
        EXPECT_EQ(g.left(), 16);
        // Top plus height is the true lower edge; QRect::bottom() would be one pixel less.
        EXPECT_EQ(700 - (g.top() + g.height()), 16);
    } else {
        EXPECT_EQ(g.width(), 360);
        EXPECT_EQ(g.top(), 16);
        // In a 600 px window the card spans 224 to 584.
        EXPECT_EQ(c.width - (g.left() + g.width()), 16);
    }
    EXPECT_GT(g.height(), 0);
}

// 599 and 600 sit on either side of the break. The generated names, such as 360px, stay within the
// letters and digits that GoogleTest accepts.
INSTANTIATE_TEST_SUITE_P(Widths, AppMessagePlacementTest,
                         ::testing::Values(PlacementCase{360, true}, PlacementCase{599, true},
                                           PlacementCase{600, false}, PlacementCase{1280, false}),
                         [](const auto &param) { return std::to_string(param.param.width) + "px"; });

TEST_F(AppMessageTest, ACardNeverGetsWiderThanTheWindowAllows)
{
    // 20 minus two 16 px margins is -12, which is held at 0.
    EXPECT_EQ(AppMessageOverlay::cardWidth(20), 0);
    // The card still rests at the bottom: 300 - 16 - 50 = 234.
    EXPECT_EQ(AppMessageOverlay::restGeometry(QSize(20, 300), 50), QRect(16, 234, 0, 50));
}

TEST_F(AppMessageTest, AStandingToastFollowsTheWindowAcrossTheNarrowBreak)
{
    QWidget *toast = showToast(QStringLiteral("Synced"));
    ASSERT_TRUE(waitUntil([&] { return standing(toast); }));
    // Going from 1280 to 500 switches to the narrow layout: 500 - 32 = 468 wide, resting 16 px
    // above the bottom.
    m_window->resize(500, 800);
    ASSERT_TRUE(waitUntil([&] { return toast->width() == 468; }));
    EXPECT_EQ(toast->geometry().bottom() + 1, 800 - 16);
}

TEST_F(AppMessageTest, AnActionLabelWithoutCallbackShowsNoButton)
{
    QWidget *toast = showToast(QStringLiteral("Order received"), kLong, {}, QStringLiteral("View"));
    // Without a callback the button would do nothing, so the label alone must not create one.
    EXPECT_EQ(toast->findChild<QPushButton *>(QStringLiteral("appMessageAction")), nullptr);
}

TEST_F(AppMessageTest, TheActionRunsOnceAndThenTheToastLeaves)
{
    int runs = 0;
    QWidget *toast = showToast(QStringLiteral("Order received"), kLong, QStringLiteral("New order"),
                               QStringLiteral("View"), [&runs] { ++runs; });
    QPointer<QWidget> guard = toast;
    auto *action = toast->findChild<QPushButton *>(QStringLiteral("appMessageAction"));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), QStringLiteral("View"));

    QTest::mouseClick(action, Qt::LeftButton);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(toast->property("phase").toString(), QStringLiteral("leaving"));
    // The toast is leaving but its button still exists, so it can be clicked again. That second
    // click must not run the callback.
    QTest::mouseClick(action, Qt::LeftButton);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(waitUntil([&] { return guard.isNull(); }));
    EXPECT_TRUE(toasts().isEmpty());
}

TEST_F(AppMessageTest, AThrowingActionStillDismissesTheToast)
{
    QWidget *toast = showToast(QStringLiteral("Printed"), kLong, {}, QStringLiteral("Retry"),
                               [] { throw std::runtime_error("printer gone"); });
    auto *action = toast->findChild<QPushButton *>(QStringLiteral("appMessageAction"));
    ASSERT_NE(action, nullptr);
    QTest::mouseClick(action, Qt::LeftButton);
    EXPECT_EQ(toast->property("phase").toString(), QStringLiteral("leaving"));
}

TEST_F(AppMessageTest, ToastsLeaveByThemselvesAfterTheirDuration)
{
    QPointer<QWidget> toast = showToast(QStringLiteral("Copied"), 150);
    EXPECT_TRUE(toast->isVisible());
    // The limit covers the 150 ms duration and the leaving phase with plenty of room for a slow
    // machine.
    EXPECT_TRUE(waitUntil([&] { return toast.isNull(); }, 3000));
    EXPECT_TRUE(toasts().isEmpty());
}

TEST_F(AppMessageTest, TappingTheCardOrItsCloseMarkDismissesIt)
{
    QPointer<QWidget> tapped = showToast(QStringLiteral("Tap me"));
    QPointer<QWidget> closed = showToast(QStringLiteral("Close me"));
    ASSERT_TRUE(waitUntil([&] { return standing(closed) && standing(tapped); }));

    // Eight pixels in from the left edge, so the click aims at the card rather than at a button on
    // it.
    QTest::mouseClick(tapped, Qt::LeftButton, {}, QPoint(8, tapped->height() / 2));
    QTest::mouseClick(closed->findChild<QToolButton *>(QStringLiteral("appMessageClose")), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return tapped.isNull() && closed.isNull(); }));
}

TEST_F(AppMessageTest, TheRestOfTheWindowStaysUsableUnderToasts)
{
    auto *button = new QPushButton(QStringLiteral("Under"), m_window.get());
    button->setGeometry(40, 300, 200, 40);
    button->show();
    QWidget *toast = showToast(QStringLiteral("Saved"));
    ASSERT_TRUE(waitUntil([&] { return standing(toast); }));
    // At 1280 px the card starts at x = 904, far from this point. Finding the button here shows
    // that nothing of the overlay covers the area outside a card.
    EXPECT_EQ(m_window->childAt(QPoint(100, 320)), button);
    EXPECT_FALSE(toast->geometry().contains(QPoint(100, 320)));
}

struct ShortcutCase {
    const char *name;
    // Default arguments are not part of a function pointer's type, so each shortcut has to take
    // exactly these two parameters to fit.
    void (*call)(QWidget *, const QString &);
    const char *type;
};

class AppMessageShortcutTest : public AppMessageTest, public ::testing::WithParamInterface<ShortcutCase> {};

TEST_P(AppMessageShortcutTest, ShortcutsShowTheirKindForThreeSecondsWithoutTitle)
{
    const ShortcutCase c = GetParam();
    c.call(m_window.get(), QStringLiteral("Done"));
    ASSERT_EQ(toasts().size(), 1);
    QWidget *toast = toasts().first();
    EXPECT_EQ(toast->property("messageType").toString(), QString::fromLatin1(c.type));
    EXPECT_EQ(toast->property("durationMs").toInt(), 3000);
    EXPECT_EQ(toast->findChild<QLabel *>(QStringLiteral("appMessageTitle")), nullptr);
    EXPECT_EQ(messageOf(toast), QStringLiteral("Done"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, AppMessageShortcutTest,
                         ::testing::Values(ShortcutCase{"success", &AppMessage::success, "success"},
                                           ShortcutCase{"error", &AppMessage::error, "error"},
                                           ShortcutCase{"warning", &AppMessage::warning, "warning"},
                                           ShortcutCase{"info", &AppMessage::info, "info"}),
                         [](const auto &param) { return std::string(param.param.name); });

TEST(AppMessageAnchorTest, ToastsOfAMainWindowPageLieOverItsContentArea)
{
    MainWindow window([](const RouteSettings &) { return new QWidget; }, QStringLiteral("/"));
    auto *page = new QWidget;
    // The stack takes ownership of the page, so the window deletes it.
    window.stack()->addWidget(page);
    EXPECT_EQ(AppMessage::anchorFor(page), window.overlayAnchor());

    QWidget loose;
    auto *child = new QWidget(&loose);
    // Outside a MainWindow the anchor falls back to the top-level widget.
    EXPECT_EQ(AppMessage::anchorFor(child), &loose);
}

} // namespace
