/*
 * Tests the app icon's animation at three levels: the easing curves, the functions that turn a
 * phase and a progress into a frame and a ring, and the widget itself. The widget tests step a
 * manual clock past the entrance to reach idle, then tap, press or hide the icon and read its
 * phase and progress. Two of them grab the widget and check its pixels, one against the opacity
 * that appIconFrame gives for the same moment. Long presses run on real time instead, so those
 * tests wait for the phase to change.
 */
#include "shared/widgets/animated_app_icon.h"

#include "shared/widgets/cubic_curve.h"
#include "support/animation_clock.h"
#include "support/wait.h"

#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>

using namespace zv;
using zv::testing::ManualAnimationClock;
using zv::testing::waitUntil;
using Phase = zv::AppIconAnimationPhase;

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kEps = 1e-6;

TEST(CubicCurveTest, MatchesTheStandardEasingCurves)
{
    EXPECT_DOUBLE_EQ(CubicCurve::easeIn().transform(0), 0);
    EXPECT_DOUBLE_EQ(CubicCurve::easeIn().transform(1), 1);
    EXPECT_NEAR(CubicCurve::easeIn().transform(0.5), 0.3153, 1e-3);
    EXPECT_NEAR(CubicCurve::easeOutCubic().transform(0.5), 0.8758, 2e-3);
    EXPECT_NEAR(CubicCurve::easeOut().transform(0.5), 0.6847, 1e-3);
    // Input outside 0 to 1 is held at the ends: -2 counts as 0 and 3 as 1.
    EXPECT_DOUBLE_EQ(CubicCurve::easeIn().transform(-2), 0);
    EXPECT_DOUBLE_EQ(CubicCurve::easeIn().transform(3), 1);
}

TEST(AppIconFrameTest, EntranceStartsInvisibleWithOnlyTheTrackAndEndsAsAFullRing)
{
    const AppIconFrame start = appIconFrame(Phase::entrance, 0);
    EXPECT_NEAR(start.opacity, 0, kEps);
    EXPECT_NEAR(start.outerScale, 0.35, kEps);
    EXPECT_NEAR(start.innerScale, 0.75, kEps);
    const AppIconRing startRing = appIconRing(Phase::entrance, 0);
    EXPECT_LE(startRing.sweep, 0);
    EXPECT_LE(startRing.intensity, 0);

    const AppIconFrame end = appIconFrame(Phase::entrance, 1);
    EXPECT_NEAR(end.opacity, 1, kEps);
    EXPECT_NEAR(end.outerScale, 1, kEps);
    EXPECT_NEAR(end.innerScale, 1, kEps);
    const AppIconRing endRing = appIconRing(Phase::entrance, 1);
    EXPECT_NEAR(endRing.start, -kPi / 2, kEps);
    EXPECT_NEAR(endRing.sweep, 2 * kPi, kEps);
    EXPECT_NEAR(endRing.intensity, 1, kEps);
}

TEST(AppIconFrameTest, IdleArcCirclesWithAPulsingSweepAndHalo)
{
    // The expected starts are one full turn per cycle counted from the top, -pi/2: a quarter turn
    // on is 0, three quarters on is pi. The two sweeps lie pi/2 above and below 5pi/6.
    const AppIconRing quarter = appIconRing(Phase::idle, 0.25);
    EXPECT_NEAR(quarter.start, 0, kEps);
    EXPECT_NEAR(quarter.sweep, 4 * kPi / 3, kEps);
    EXPECT_NEAR(appIconFrame(Phase::idle, 0.25).haloOpacity, 0.12, kEps);
    EXPECT_NEAR(appIconFrame(Phase::idle, 0.25).innerScale, 1.028, kEps);

    const AppIconRing threeQuarters = appIconRing(Phase::idle, 0.75);
    EXPECT_NEAR(threeQuarters.start, kPi, kEps);
    EXPECT_NEAR(threeQuarters.sweep, kPi / 3, kEps);
    // The letters' bright band sweeps from left to right once a cycle.
    EXPECT_NEAR(appIconFrame(Phase::idle, 0).letterSweep, -0.7, kEps);
    EXPECT_NEAR(appIconFrame(Phase::idle, 1).letterSweep, 1.7, kEps);
    // The entrance holds the band at the value where idle begins, so it does not jump when idle
    // takes over.
    EXPECT_NEAR(appIconFrame(Phase::entrance, 0.5).letterSweep, -0.7, kEps);
}

TEST(AppIconFrameTest, ExitFadesOutAndShrinksAndOutOfRangeProgressIsLimited)
{
    const AppIconFrame end = appIconFrame(Phase::exit, 1);
    EXPECT_NEAR(end.opacity, 0, kEps);
    EXPECT_NEAR(end.outerScale, 0.72, kEps);
    EXPECT_LE(appIconRing(Phase::exit, 1).intensity, 0);
    EXPECT_NEAR(appIconRing(Phase::exit, 0).sweep, 2 * kPi, kEps);

    // Progress 7 must count as 1, and -1 in exit as 0, where the icon is still opaque.
    const AppIconFrame beyond = appIconFrame(Phase::entrance, 7);
    EXPECT_NEAR(beyond.opacity, 1, kEps);
    EXPECT_NEAR(appIconFrame(Phase::exit, -1).opacity, 1, kEps);
    // Twenty additions of 0.05 may end slightly above 1; the extra 0.0001 keeps that last step in
    // the loop. The upper bound leaves the scale room to overshoot 1 on its way.
    for (double t = 0; t <= 1.0001; t += 0.05) {
        EXPECT_LE(appIconFrame(Phase::entrance, t).outerScale, 1.32);
        EXPECT_GE(appIconFrame(Phase::entrance, t).outerScale, 0.0);
    }
}

// The icon's controller moves only with the test's clock.
class AnimatedAppIconTest : public ::testing::Test {
protected:
    // Clicks at a point that lies inside both the 72 px and the 84 px icon.
    static void tap(AnimatedAppIcon &icon) { QTest::mouseClick(&icon, Qt::LeftButton, {}, QPoint(20, 20)); }
    // A fixture member, so it exists before a test body creates its icon and outlives that icon.
    ManualAnimationClock clock;
};

TEST_F(AnimatedAppIconTest, AShownIconRunsItsEntranceAndThenIdlesForever)
{
    AnimatedAppIcon icon(84);
    EXPECT_EQ(icon.size(), QSize(84, 84));
    EXPECT_EQ(icon.progress(), 0);
    icon.show();
    EXPECT_EQ(icon.phase(), Phase::entrance);
    // The steps bracket an entrance of about 850 ms: 425 is half way, 825 is still inside it and
    // 875 is past its end.
    clock.advanceBy(425);
    EXPECT_NEAR(icon.progress(), 0.5, 0.03);
    clock.advanceBy(400);
    EXPECT_EQ(icon.phase(), Phase::entrance);
    clock.advanceBy(50);
    EXPECT_EQ(icon.phase(), Phase::idle);
    // Whole cycles cancel out, so the progress shows just the 550 ms and the little that idle had
    // already run.
    clock.advanceBy(5 * appIconPhaseDuration(Phase::idle) + 550);
    EXPECT_EQ(icon.phase(), Phase::idle);
    EXPECT_NEAR(icon.progress(), 0.25, 0.05) << "the idle cycle restarts at 0";
}

TEST_F(AnimatedAppIconTest, TapsDoubleTapsAndLongPressesDriveAnInteractiveIcon)
{
    AnimatedAppIcon icon(72, Phase::entrance, true);
    icon.show();
    tap(icon);
    EXPECT_EQ(icon.phase(), Phase::entrance) << "a tap outside idle starts the entrance again";
    // Counted from the tap, which has just restarted the entrance, 900 ms is enough to reach idle.
    clock.advanceBy(900);
    ASSERT_EQ(icon.phase(), Phase::idle);

    tap(icon);
    EXPECT_EQ(icon.phase(), Phase::exit);
    // Exit ends fully transparent and stays there.
    clock.advanceBy(appIconPhaseDuration(Phase::exit) + 20);
    EXPECT_GE(icon.progress(), 1.0);
    // Long enough to expose an exit that would loop or move on by itself.
    clock.advanceBy(3000);
    EXPECT_EQ(icon.phase(), Phase::exit);
    EXPECT_NEAR(appIconFrame(icon.phase(), icon.progress()).opacity, 0, 1e-9);

    tap(icon);
    EXPECT_EQ(icon.phase(), Phase::entrance);

    QTest::mouseDClick(&icon, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(icon.phase(), Phase::entrance);

    // The long press is a real half second: wait for it, however long the machine takes.
    QTest::mousePress(&icon, Qt::LeftButton, {}, QPoint(20, 20));
    ASSERT_TRUE(waitUntil([&] { return icon.phase() == Phase::exit; }));
    QTest::mouseRelease(&icon, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(icon.phase(), Phase::exit) << "the release ending a long press is not a tap";
}

TEST_F(AnimatedAppIconTest, ANonInteractiveIconIgnoresTapsDoubleTapsAndLongPresses)
{
    AnimatedAppIcon icon(84, Phase::entrance, false);
    icon.show();
    clock.advanceBy(900);
    ASSERT_EQ(icon.phase(), Phase::idle);
    tap(icon);
    QTest::mouseDClick(&icon, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(icon.phase(), Phase::idle);
    // An interactive icon pressed just after it shows when a long press would have ended.
    QTest::mousePress(&icon, Qt::LeftButton, {}, QPoint(20, 20));
    // Pressed after the other icon, so once this one has reached exit, the other has been held at
    // least as long. That shows the half second has passed without relying on a fixed sleep.
    AnimatedAppIcon witness(84, Phase::idle, true);
    witness.show();
    QTest::mousePress(&witness, Qt::LeftButton, {}, QPoint(20, 20));
    ASSERT_TRUE(waitUntil([&] { return witness.phase() == Phase::exit; }));
    QTest::mouseRelease(&icon, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(icon.phase(), Phase::idle);
}

TEST_F(AnimatedAppIconTest, AnEntranceEndingWhileHiddenStartsNothing)
{
    AnimatedAppIcon icon(72);
    icon.show();
    clock.advanceBy(400);
    icon.hide();
    // 400 ms plus a whole entrance is well past its end, so an icon still on show would be in idle
    // by now.
    clock.advanceBy(appIconPhaseDuration(Phase::entrance));
    EXPECT_EQ(icon.phase(), Phase::entrance);
}

TEST_F(AnimatedAppIconTest, AFadingIconFadesAsOnePicture)
{
    AnimatedAppIcon icon(84);
    icon.show();
    clock.advanceBy(280);
    ASSERT_EQ(icon.phase(), Phase::entrance);
    const AppIconFrame frame = appIconFrame(icon.phase(), icon.progress());
    // The pixel check needs a half-faded icon: near 0 or 1, fading the shapes separately or
    // together looks alike.
    ASSERT_GT(frame.opacity, 0.2);
    ASSERT_LT(frame.opacity, 0.8);
    const QImage image = icon.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // The white disc covers the halo and glows beneath it, so the whole picture at the frame's
    // opacity is nowhere more opaque than that; shapes faded one by one would pile up.
    int densest = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            densest = std::max(densest, qAlpha(image.pixel(x, y)));
    // At opacity 0.5 one faded picture peaks near 128, while two opaque shapes faded separately
    // would reach about 191 where they overlap.
    EXPECT_NEAR(densest, frame.opacity * 255, 2);
}

TEST_F(AnimatedAppIconTest, TheIconPaintsItsDiscAndRingOnceVisible)
{
    AnimatedAppIcon icon(84);
    icon.show();
    clock.advanceBy(900);
    ASSERT_EQ(icon.phase(), Phase::idle);
    const QImage image = icon.grab().toImage();
    // The white inner disc sits in the middle, the amber track at the rim.
    const QColor rim = image.pixelColor(image.width() / 2, qRound(image.height() * (0.5 - 0.455)));
    EXPECT_GT(rim.alpha(), 0);
    EXPECT_GT(rim.red(), rim.blue());
    // Row 24 of 84, well inside the rim. The lower limit for blue leaves room for a slightly warm
    // white.
    const QColor disc = image.pixelColor(qRound(image.width() * 0.5), qRound(image.height() * 0.28));
    EXPECT_GT(disc.red(), 240);
    EXPECT_GT(disc.blue(), 230);
}

} // namespace
