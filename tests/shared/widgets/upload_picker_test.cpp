/*
 * Opens the video and image source pickers over a bare window and drives them with clicks and
 * keys, then checks the result of the coroutine behind each. The window's width decides between a
 * dialog and a bottom sheet, so tests run on both sides of the limit. The fixture looks the panel
 * and its tiles up by object name on each call, which lets a test notice when the panel has gone.
 */
#include "shared/widgets/custom_upload_widget.h"

#include "support/wait.h"

#include <QCoro/QCoroTimer>

#include <QDialog>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace zv;
using zv::testing::waitUntil;

namespace {

class UploadPickerTest : public ::testing::Test {
protected:
    // May be called repeatedly in one test: the assignment destroys the previous window along with
    // its children, so pointers into the old panel must not be kept.
    void open(int width)
    {
        window = std::make_unique<QWidget>();
        window->resize(width, 760);
        window->show();
    }
    // Null when no panel is open. tiles and tapScrim use the result unchecked, so they need an
    // open panel.
    QDialog *panel() const { return window->findChild<QDialog *>(QStringLiteral("sourcePickerPanel")); }
    QList<QWidget *> tiles() const { return panel()->findChildren<QWidget *>(QStringLiteral("sourcePickerTile")); }
    void tap(QWidget *tile) { QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center()); }
    void tapScrim() { QTest::mouseClick(panel(), Qt::LeftButton, {}, QPoint(5, 5)); }

    std::unique_ptr<QWidget> window;
};

TEST_F(UploadPickerTest, From950WideThePanelIsADialogBelowItIsASheetWithAHandle)
{
    for (const auto &[width, isDialog] : {std::pair{950, true}, std::pair{949, false}}) {
        SCOPED_TRACE(width);
        open(width);
        // QCoro tasks start running at the call and return at their first suspension, so the panel
        // can be examined before the task is awaited.
        auto task = showVideoSourceSheet(window.get());
        ASSERT_NE(panel(), nullptr);
        EXPECT_EQ(panel()->property("isDialog").toBool(), isDialog);
        EXPECT_EQ(panel()->findChild<QWidget *>(QStringLiteral("sourcePickerHandle")) != nullptr, !isDialog);
        // QRect::bottom is top + height - 1, so a card flush with the lower edge of a 760 high
        // window ends at 759.
        const QRect card = panel()->findChild<QWidget *>(QStringLiteral("sourcePickerCard"))->geometry();
        if (isDialog)
            EXPECT_LE(card.width(), 420);
        else
            EXPECT_EQ(card.bottom(), window->height() - 1);
        tapScrim();
        // Dismissing the panel still completes the task, with no source chosen.
        EXPECT_EQ(zv::testing::await(std::move(task)), std::nullopt);
    }
    EXPECT_EQ(screenClassForWidth(600), ScreenClass::tablet);
    EXPECT_EQ(screenClassForWidth(299), ScreenClass::watch);
    EXPECT_EQ(screenClassForWidth(300), ScreenClass::mobile);
}

TEST_F(UploadPickerTest, TheVideoPanelNamesItsLimitsAndYieldsTheLibrary)
{
    open(1366);
    auto task = showVideoSourceSheet(window.get(), 100);
    EXPECT_EQ(panel()->findChild<QLabel *>(QStringLiteral("sourcePickerSubtitle"))->text(),
              QStringLiteral("MP4, MOV, AVI • Max 100MB • Max 5 minutes"));
    ASSERT_EQ(tiles().size(), 1);
    EXPECT_EQ(tiles().first()->findChild<QLabel *>(QStringLiteral("sourcePickerTileLabel"))->text(), QStringLiteral("Gallery"));
    tap(tiles().first());
    EXPECT_EQ(zv::testing::await(std::move(task)), MediaSource::gallery);
}

TEST_F(UploadPickerTest, DismissingTheImagePanelCallsNothing)
{
    for (const int width : {1366, 480}) {
        SCOPED_TRACE(width);
        open(width);
        int picks = 0;
        auto task = showImageSourceModal(window.get(), [&picks](MediaSource) -> QCoro::Task<> {
            ++picks;
            co_return;
        });
        QTest::keyClick(panel(), Qt::Key_Escape);
        zv::testing::await(std::move(task));
        EXPECT_EQ(picks, 0);
        EXPECT_TRUE(waitUntil([this] { return panel() == nullptr; }));
    }
}

TEST_F(UploadPickerTest, TheDialogWaitsForThePickTheSheetClosesFirst)
{
    for (const auto &[width, closesFirst] : {std::pair{1366, false}, std::pair{480, true}}) {
        SCOPED_TRACE(width);
        open(width);
        std::optional<MediaSource> picked;
        bool release = false;
        bool pickEnded = false;
        bool panelShownDuringPick = false;
        auto task = showImageSourceModal(window.get(), [&](MediaSource source) -> QCoro::Task<> {
            picked = source;
            panelShownDuringPick = panel() && panel()->isVisible();
            // The pick waits for the test, as a file dialog waits for the user.
            while (!release)
                co_await QCoro::sleepFor(std::chrono::milliseconds(5));
            pickEnded = true;
        });
        bool finished = false;
        // The coroutine reaches its captures through the lambda object, so the lambda is a named
        // local that outlives the run; a temporary would be gone after the first suspension.
        auto watch = [&]() -> QCoro::Task<> {
            co_await std::move(task);
            finished = true;
        };
        auto watcher = watch();
        tap(tiles().first());
        ASSERT_TRUE(waitUntil([&] { return picked.has_value(); }));
        EXPECT_EQ(*picked, MediaSource::gallery);
        // The sheet is already hidden when the pick starts, while the dialog stays visible behind
        // it.
        EXPECT_EQ(panelShownDuringPick, !closesFirst);
        // The pick is still held here, as release is false: the sheet's task has to finish anyway,
        // the dialog's must not.
        if (closesFirst)
            EXPECT_TRUE(waitUntil([&] { return finished; })) << "the sheet's operation ends without the pick";
        else
            EXPECT_FALSE(finished);
        release = true;
        EXPECT_TRUE(waitUntil([&] { return finished; }));
        EXPECT_TRUE(waitUntil([&] { return panel() == nullptr; }));
        // The pick reads this iteration's flags: it must be over before they go.
        EXPECT_TRUE(waitUntil([&] { return pickEnded; }));
    }
}

} // namespace
