/*
 * Exercises BottomSheet on a real host window: its size and place, dragging by the handle, and
 * what happens when it closes. The fixture's open() builds a sheet with one label, sets the
 * heights before showing it, and keeps it in a guarded pointer because a closing sheet deletes
 * itself. drag() then plays a mouse gesture on the handle, and the tests compare the resulting
 * pixels with fractions of the host's height. The last two tests await a sheet from a coroutine:
 * one reads an answer as the sheet finishes, the other destroys the sheet while it is awaited.
 */
#include "shared/widgets/bottom_sheet.h"

#include "shared/widgets/dialog_answer.h"

#include "support/wait.h"

#include <QLabel>
#include <QPushButton>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace zv {
namespace {

using testing::waitUntil;

class BottomSheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A height of 1000 lets a fraction be read straight off as pixels: 0.5 of the window is
        // 500.
        host.resize(900, 1000);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    }
    BottomSheet *open(bool dismissable, std::optional<SheetHeights> heights)
    {
        sheet = new BottomSheet(&host, dismissable, 600);
        auto *label = new QLabel(QStringLiteral("Choose a category"));
        label->setFixedHeight(40);
        sheet->column()->addWidget(label);
        // The three numbers are the initial, minimum and maximum share of the host's height. They
        // are set before open() so that the sheet first appears at its initial share.
        if (heights)
            sheet->setHeights(*heights);
        sheet->open();
        return sheet;
    }
    QWidget *handle() const { return sheet->findChild<QWidget *>(QStringLiteral("sheetDragHandle")); }
    int hostBottom() const { return host.mapToGlobal(QPoint(0, host.height())).y(); }

    // Presses the handle, drags it `dy` down (up when negative) and lets go there.
    void drag(int dy, bool release = true)
    {
        QWidget *h = handle();
        // The start is kept in global coordinates because the handle travels with the sheet. Each
        // later point is mapped back to the handle where it then stands; a fixed local point would
        // drift along with it.
        const QPoint start = h->mapToGlobal(h->rect().center());
        QTest::mousePress(h, Qt::LeftButton, {}, h->mapFromGlobal(start));
        // Two steps, as a hand moves; the sheet moves under the pointer between them.
        QTest::mouseMove(h, h->mapFromGlobal(start + QPoint(0, dy / 2)));
        QTest::mouseMove(h, h->mapFromGlobal(start + QPoint(0, dy)));
        if (release)
            QTest::mouseRelease(h, Qt::LeftButton, {}, h->mapFromGlobal(start + QPoint(0, dy)));
    }

    QWidget host;
    // Becomes null by itself when the sheet is deleted, which is how the tests see that a closed
    // sheet is really gone.
    QPointer<BottomSheet> sheet;
};

TEST_F(BottomSheetTest, WithoutHeightsTheSheetFitsItsContentAndHasNoDragHandle)
{
    open(true, std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return sheet->isVisible(); }));
    EXPECT_LT(sheet->height(), 200);
    EXPECT_EQ(sheet->width(), 600);
    // QRect::bottom() is top + height - 1, so one is added to reach the host's lower edge.
    EXPECT_EQ(sheet->geometry().bottom() + 1, hostBottom());
    EXPECT_FALSE(handle()->isVisible());
    EXPECT_FALSE(sheet->heights().has_value());
}

TEST_F(BottomSheetTest, TheSheetOpensAtItsInitialShareOfTheWindowAndKeepsItWhenTheWindowResizes)
{
    open(true, SheetHeights{0.5, 0.3, 0.9});
    ASSERT_TRUE(waitUntil([&] { return sheet->isVisible(); }));
    EXPECT_EQ(sheet->height(), 500);
    EXPECT_EQ(sheet->geometry().bottom() + 1, hostBottom());
    ASSERT_TRUE(handle()->isVisible());
    EXPECT_EQ(handle()->width(), sheet->width());

    drag(-200);
    EXPECT_EQ(sheet->height(), 700);
    EXPECT_DOUBLE_EQ(sheet->heightFraction(), 0.7);
    host.resize(700, 600);
    // The fraction of 0.7 set by the drag is what survives the resize, not the 700 pixels: 0.7 *
    // 600 = 420.
    EXPECT_TRUE(waitUntil([&] { return sheet->height() == 420; })) << sheet->height();
    EXPECT_EQ(sheet->width(), 600);
    EXPECT_EQ(sheet->geometry().bottom() + 1, hostBottom());
}

TEST_F(BottomSheetTest, DraggingStopsAtTheMaximum)
{
    open(true, SheetHeights{0.5, 0.3, 0.8});
    ASSERT_TRUE(waitUntil([&] { return sheet->isVisible(); }));
    // Pulling 900 up from 500 asks for 1400, but the limit is 0.8 * 1000 = 800. The button stays
    // down so that the limit is seen during the drag as well as after the release.
    drag(-900, false);
    EXPECT_EQ(sheet->height(), 800);
    EXPECT_EQ(sheet->geometry().bottom() + 1, hostBottom());
    QTest::mouseRelease(handle(), Qt::LeftButton, {}, handle()->rect().center());
    EXPECT_EQ(sheet->height(), 800);
    EXPECT_DOUBLE_EQ(sheet->heightFraction(), 0.8);
}

TEST_F(BottomSheetTest, ReleasedBelowTheMinimumADismissableSheetCloses)
{
    open(true, SheetHeights{0.5, 0.3, 0.9});
    ASSERT_TRUE(waitUntil([&] { return sheet->isVisible(); }));
    bool rejected = false;
    QObject::connect(sheet, &QDialog::rejected, [&] { rejected = true; });
    // Just above the minimum it stays.
    drag(190);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->height(), 310);
    // Starts from the 310 left by the first drag, so 20 more gives 290, below the minimum. The
    // rejection is expected within the release itself, while the deletion is waited for.
    drag(20);
    EXPECT_TRUE(rejected);
    EXPECT_TRUE(waitUntil([&] { return sheet.isNull(); }));
}

TEST_F(BottomSheetTest, ReleasedBelowTheMinimumASheetThatMustStaySpringsBack)
{
    open(false, SheetHeights{0.5, 0.3, 0.9});
    ASSERT_TRUE(waitUntil([&] { return sheet->isVisible(); }));
    drag(350, false);
    EXPECT_EQ(sheet->height(), 150); // it follows the pointer down
    QTest::mouseRelease(handle(), Qt::LeftButton, {}, handle()->rect().center());
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->height(), 300);
    EXPECT_DOUBLE_EQ(sheet->heightFraction(), 0.3);
}

TEST_F(BottomSheetTest, HeightsOutOfOrderAreBroughtIntoOrder)
{
    open(true, SheetHeights{0.95, 0.4, 1.5});
    // Only the maximum changes here: 1.5 is cut to the whole window, and 0.95 already lies between
    // 0.4 and 1.0.
    EXPECT_EQ(sheet->heights(), (SheetHeights{0.95, 0.4, 1.0}));
    sheet->setHeights(SheetHeights{0.1, 0.4, 0.8});
    EXPECT_EQ(sheet->heights(), (SheetHeights{0.4, 0.4, 0.8}));
    // The open sheet moves to the new initial share, 0.4 * 1000 = 400. Merely limiting its former
    // 0.95 to the new maximum would have given 800.
    EXPECT_TRUE(waitUntil([&] { return sheet->height() == 400; })) << sheet->height();
}

// A sheet deletes itself on close; what it answered is read as it finishes, so the waiting code
// gets the answer although the sheet is gone by the time it resumes.
TEST_F(BottomSheetTest, AnAwaitedSheetHandsBackItsAnswerAfterItIsDeletedOnClose)
{
    struct Case {
        const char *name;
        bool confirm;
        QString answer;
        int result;
    };
    for (const Case &c : {Case{"confirmed", true, QStringLiteral("Drinks"), int(QDialog::Accepted)},
                          Case{"dismissed", false, QString(), int(QDialog::Rejected)}}) {
        SCOPED_TRACE(c.name);
        open(true, std::nullopt);
        // A copy for this round, since the next open() points the member at another sheet. The
        // lambdas capture this one.
        QPointer<BottomSheet> opened = sheet;
        auto *confirm = new QPushButton(QStringLiteral("Confirm"));
        confirm->setObjectName(QStringLiteral("sheetConfirm"));
        opened->column()->addWidget(confirm);
        QObject::connect(confirm, &QPushButton::clicked, opened, [opened] {
            // The answer must be stored before finish(), because the reader passed to
            // openForAnswer looks at it as the sheet finishes.
            opened->setProperty("answer", QStringLiteral("Drinks"));
            opened->finish();
        });
        std::optional<std::pair<QString, int>> got;
        // The coroutine reaches its captures through this closure object, so the closure needs a
        // name that lives until the wait is over; a temporary would leave them dangling.
        auto wait = [&]() -> QCoro::Task<> {
            got = co_await openForAnswer(opened.data(), [](BottomSheet &s, int result) {
                return std::pair{s.property("answer").toString(), result};
            });
        };
        auto waiting = wait();
        ASSERT_TRUE(waitUntil([&] { return opened->isVisible(); }));
        if (c.confirm)
            QTest::mouseClick(confirm, Qt::LeftButton);
        else
            QTest::keyClick(opened, Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return got.has_value(); }));
        EXPECT_EQ(got->first, c.answer);
        EXPECT_EQ(got->second, c.result);
        EXPECT_TRUE(waitUntil([&] { return opened.isNull(); }));
    }
}

TEST_F(BottomSheetTest, AnAwaitedSheetDestroyedWithoutFinishingEndsTheWait)
{
    auto *sheetHost = new QWidget;
    sheetHost->show();
    auto *gone = new BottomSheet(sheetHost, true, 600);
    std::optional<int> got;
    auto wait = [&]() -> QCoro::Task<> { got = co_await openDialog(gone); };
    auto waiting = wait();
    // The host owns the sheet as its parent, so deleting it destroys the sheet without any close
    // or finish. The wait must still end, and it reports Rejected.
    delete sheetHost;
    ASSERT_TRUE(waitUntil([&] { return got.has_value(); }));
    EXPECT_EQ(*got, int(QDialog::Rejected));
}

} // namespace
} // namespace zv
