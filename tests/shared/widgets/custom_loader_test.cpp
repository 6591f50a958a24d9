/*
 * Checks that the loading overlay blocks input everywhere while it is shown, counts nested shows,
 * resets its message and icon, and stays above pages and toasts. The loader is one shared instance
 * installed on a window, so its state would carry over from test to test; the fixture therefore
 * dismisses it until it is idle before the window goes. Most checks click a real button and count
 * the clicks, which shows whether input got through. The last test builds a main window with
 * navigation and compares the stacking order of page, toast and loader after each step.
 */
#include "shared/widgets/custom_loader.h"

#include "core/window/main_window.h"
#include "shared/widgets/animated_app_icon.h"
#include "shared/widgets/app_message.h"
#include "support/wait.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace zv;
using zv::testing::waitUntil;

namespace {

class CustomLoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(900, 600);
        m_button = new QPushButton(QStringLiteral("Charge"), m_window.get());
        m_button->setObjectName(QStringLiteral("pageButton"));
        m_button->setGeometry(20, 20, 160, 44);
        QObject::connect(m_button, &QPushButton::clicked, m_button, [this] { ++m_clicks; });
        m_window->show();
        CustomLoader::install(m_window.get());
    }

    void TearDown() override
    {
        // One dismiss undoes one show, so a test that ended with several shows open needs the
        // loop. It runs before the window is destroyed, while the overlay still has the window it
        // was installed on.
        while (CustomLoader::instance().isLoading())
            CustomLoader::dismiss();
        m_window.reset();
    }

    QWidget *overlay() const { return CustomLoader::instance().overlay(); }
    QLabel *messageLabel() const { return overlay()->findChild<QLabel *>(QStringLiteral("customLoaderMessage")); }
    // Uses isHidden rather than isVisible, so the result depends on the label's own setting and
    // not on whether the overlay around it is on screen.
    bool messageShown() const { return !messageLabel()->isHidden() && !messageLabel()->text().isEmpty(); }

    std::unique_ptr<QWidget> m_window;
    // Owned by the window as its child, so the pointer is no longer valid once `m_window` is
    // reset.
    QPushButton *m_button = nullptr;
    int m_clicks = 0;
};

TEST_F(CustomLoaderTest, InputIsBlockedWhileShownAndReachesThePageAfterDismiss)
{
    CustomLoader::show(QStringLiteral("Printing orders"));
    ASSERT_TRUE(overlay()->isVisible());
    EXPECT_EQ(overlay()->geometry(), m_window->rect());

    // QTest hands the event straight to the named widget, whatever lies on top of it. An overlay
    // that merely covered the button would not stop this click; the loader has to intercept the
    // event.
    QTest::mouseClick(m_button, Qt::LeftButton);
    m_button->setFocus();
    // Space would click a focused push button, so this covers the keyboard the way the line above
    // covers the mouse.
    QTest::keyClick(m_button, Qt::Key_Space);
    EXPECT_EQ(m_clicks, 0);

    CustomLoader::dismiss();
    EXPECT_FALSE(overlay()->isVisible());
    QTest::mouseClick(m_button, Qt::LeftButton);
    EXPECT_EQ(m_clicks, 1);
}

TEST_F(CustomLoaderTest, DialogsOpenUnderTheLoaderCannotBeUsedEither)
{
    // The dialog has no parent and is a window of its own, outside the area the overlay covers, so
    // blocking has to reach beyond the installed window.
    QDialog dialog;
    auto *ok = new QPushButton(QStringLiteral("OK"), &dialog);
    int accepted = 0;
    QObject::connect(ok, &QPushButton::clicked, &dialog, [&accepted] { ++accepted; });
    dialog.show();

    CustomLoader::show();
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(accepted, 0);
    CustomLoader::dismiss();
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(accepted, 1);
}

// The depth goes 2, then 1, where the page is still blocked, then 0, where the overlay hides.
TEST_F(CustomLoaderTest, EachShowNeedsItsOwnDismiss)
{
    CustomLoader::show(QStringLiteral("Searching stock"));
    CustomLoader::show(QStringLiteral("Printing labels"));
    CustomLoader::dismiss();
    EXPECT_TRUE(CustomLoader::instance().isLoading());
    EXPECT_TRUE(overlay()->isVisible());
    QTest::mouseClick(m_button, Qt::LeftButton);
    EXPECT_EQ(m_clicks, 0);

    CustomLoader::dismiss();
    EXPECT_EQ(CustomLoader::instance().state(), LoaderState::idle);
    EXPECT_FALSE(overlay()->isVisible());

    // Extra dismissals are ignored and do not bank credit for a later show.
    CustomLoader::dismiss();
    CustomLoader::show();
    // The depth was 0 when the extra dismiss came. Had it dropped to -1, this show would only have
    // brought it back to 0 and left the overlay hidden.
    EXPECT_EQ(CustomLoader::instance().depth(), 1);
    EXPECT_TRUE(overlay()->isVisible());
}

TEST_F(CustomLoaderTest, TheMessageIsReplacedInPlaceAndResetByDismiss)
{
    CustomLoader::show();
    EXPECT_FALSE(messageShown()) << "no message shows the icon card alone";
    CustomLoader::show(QStringLiteral("Printing orders"));
    EXPECT_TRUE(messageShown());
    EXPECT_EQ(messageLabel()->text(), QStringLiteral("Printing orders"));
    CustomLoader::show();
    EXPECT_FALSE(messageShown()) << "a show without message replaces it with none";
    CustomLoader::show(QStringLiteral("Almost done"));
    // Four shows are open here, as each one above replaced the text without closing the one
    // before.
    while (CustomLoader::instance().isLoading())
        CustomLoader::dismiss();
    EXPECT_TRUE(CustomLoader::instance().message().isEmpty());

    CustomLoader::show();
    EXPECT_FALSE(messageShown()) << "no stale text after a dismiss";
}

TEST_F(CustomLoaderTest, EachShowingStartsAFreshInteractiveIconWithItsEntrance)
{
    CustomLoader::show();
    auto *icon = overlay()->findChild<AnimatedAppIcon *>();
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(icon->isInteractive());
    EXPECT_EQ(icon->width(), 72);
    EXPECT_EQ(icon->phase(), AppIconAnimationPhase::entrance);
    // Waits for the first entrance to end, so that the entrance phase seen after the second show
    // must belong to a new start.
    ASSERT_TRUE(waitUntil([&] { return icon->phase() == AppIconAnimationPhase::idle; }));

    CustomLoader::dismiss();
    CustomLoader::show();
    auto *fresh = overlay()->findChild<AnimatedAppIcon *>();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->phase(), AppIconAnimationPhase::entrance);
}

TEST_F(CustomLoaderTest, TheLoaderCoversTheWindowAndStaysAboveLaterToasts)
{
    CustomLoader::show();
    m_window->resize(1100, 700);
    // The overlay follows the resize through the event loop, hence a wait and not a direct
    // comparison.
    ASSERT_TRUE(waitUntil([&] { return overlay()->geometry() == m_window->rect(); }));

    AppMessage::info(m_window.get(), QStringLiteral("Order received"));
    // value(0) gives null for an empty list, which the assertion below turns into a plain failure
    // instead of an out-of-range access.
    QWidget *toast = AppMessageOverlay::of(m_window.get())->toasts().value(0);
    ASSERT_NE(toast, nullptr);
    QWidget *top = m_window->childAt(toast->geometry().center());
    // childAt returns the deepest widget at the point, which may be the overlay itself or
    // something inside it.
    EXPECT_TRUE(top == overlay() || overlay()->isAncestorOf(top));
}

TEST_F(CustomLoaderTest, FocusReturnsToWhereItWasAfterDismiss)
{
    m_window->activateWindow();
    m_button->setFocus();
    // A widget has focus only once its window is active, which can take a few turns of the event
    // loop.
    ASSERT_TRUE(waitUntil([&] { return m_button->hasFocus(); }));
    CustomLoader::show();
    EXPECT_FALSE(m_button->hasFocus());
    CustomLoader::dismiss();
    EXPECT_TRUE(m_button->hasFocus());
}

TEST_F(CustomLoaderTest, InputIsNotBlockedOnceTheWindowUnderTheLoaderIsGone)
{
    CustomLoader::show(QStringLiteral("Printing"));
    // The window goes while one show is still open. A block tied only to the depth would now
    // swallow input for the whole application.
    m_window.reset();

    QPushButton other(QStringLiteral("Elsewhere"));
    int clicks = 0;
    QObject::connect(&other, &QPushButton::clicked, &other, [&clicks] { ++clicks; });
    other.show();
    QTest::mouseClick(&other, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}

// The direct child of `anchor` that holds `widget`.
QWidget *layerOf(QWidget *widget, QWidget *anchor)
{
    // Climbs until the parent is `anchor`. For a widget that is not below `anchor` the climb runs
    // off the top and the result is null.
    while (widget && widget->parentWidget() != anchor)
        widget = widget->parentWidget();
    return widget;
}

TEST(OverlaysAbovePages, AToastAndTheLoaderStayOnTopWhenPagesArePushedAndPopped)
{
    MainWindow window(
        [](const RouteSettings &route) -> QWidget * {
            auto *page = new QPushButton(route.name);
            page->setObjectName(QStringLiteral("page") + route.name);
            return page;
        },
        QStringLiteral("/"));
    window.resize(1000, 700);
    window.navigator().push(QStringLiteral("/reset"));
    window.show();
    QWidget *anchor = window.overlayAnchor();
    CustomLoader::install(anchor);
    AppMessage::success(window.navigator().currentPage(), QStringLiteral("Password reset successfully. Please sign in."));
    QWidget *toast = AppMessageOverlay::of(anchor)->toasts().value(0);
    ASSERT_NE(toast, nullptr);
    CustomLoader::show(QStringLiteral("Signing in"));
    QWidget *barrier = CustomLoader::instance().overlay();
    // The order checks below compare positions among the anchor's children, so the barrier has to
    // be a direct child.
    ASSERT_EQ(barrier->parentWidget(), anchor);

    // What the user meets at a point of the anchor.
    auto topAt = [&](QPoint inAnchor) { return window.childAt(anchor->mapTo(&window, inAnchor)); };
    auto expectOnTop = [&](const char *step) {
        SCOPED_TRACE(step);
        QWidget *page = window.navigator().currentPage();
        ASSERT_NE(page, nullptr);
        // Qt keeps sibling widgets in stacking order, lowest first, so a larger index lies further
        // up. A widget missing from the list would have index -1 and fail the comparison.
        const QObjectList order = anchor->children();
        EXPECT_LT(order.indexOf(layerOf(page, anchor)), order.indexOf(toast));
        EXPECT_LT(order.indexOf(toast), order.indexOf(barrier));
        EXPECT_TRUE(toast->isVisible());
        EXPECT_TRUE(barrier->isVisible());
        QWidget *hit = topAt(anchor->rect().bottomLeft() + QPoint(20, -20));
        EXPECT_TRUE(hit == barrier || barrier->isAncestorOf(hit)) << (hit ? qPrintable(hit->objectName()) : "none");
    };

    // A push, a replacement and a pop are checked in turn with the same toast and the same
    // barrier. Neither is shown again in between, so their place on top must survive each change
    // of page.
    window.navigator().push(QStringLiteral("/login"));
    expectOnTop("after a push");
    window.navigator().pushReplacement(QStringLiteral("/home"));
    expectOnTop("after a replacement");
    window.navigator().pop();
    expectOnTop("after a pop");

    // Once the loader goes, the toast is what lies at its place, over the page.
    CustomLoader::dismiss();
    QWidget *hit = topAt(toast->geometry().center());
    EXPECT_TRUE(hit == toast || toast->isAncestorOf(hit)) << (hit ? qPrintable(hit->objectName()) : "none");
}

} // namespace
