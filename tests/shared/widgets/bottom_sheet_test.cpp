#include "shared/widgets/bottom_sheet.h"

#include "support/wait.h"

#include <QLabel>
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
        const QPoint start = h->mapToGlobal(h->rect().center());
        QTest::mousePress(h, Qt::LeftButton, {}, h->mapFromGlobal(start));
        // Two steps, as a hand moves; the sheet moves under the pointer between them.
        QTest::mouseMove(h, h->mapFromGlobal(start + QPoint(0, dy / 2)));
        QTest::mouseMove(h, h->mapFromGlobal(start + QPoint(0, dy)));
        if (release)
            QTest::mouseRelease(h, Qt::LeftButton, {}, h->mapFromGlobal(start + QPoint(0, dy)));
    }

    QWidget host;
    QPointer<BottomSheet> sheet;
};

TEST_F(BottomSheetTest, WithoutHeightsTheSheetFitsItsContentAndHasNoDragHandle)
{
    open(true, std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return sheet->isVisible(); }));
    EXPECT_LT(sheet->height(), 200);
    EXPECT_EQ(sheet->width(), 600);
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
    EXPECT_TRUE(waitUntil([&] { return sheet->height() == 420; })) << sheet->height();
    EXPECT_EQ(sheet->width(), 600);
    EXPECT_EQ(sheet->geometry().bottom() + 1, hostBottom());
}

TEST_F(BottomSheetTest, DraggingStopsAtTheMaximum)
{
    open(true, SheetHeights{0.5, 0.3, 0.8});
    ASSERT_TRUE(waitUntil([&] { return sheet->isVisible(); }));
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
    EXPECT_EQ(sheet->heights(), (SheetHeights{0.95, 0.4, 1.0}));
    sheet->setHeights(SheetHeights{0.1, 0.4, 0.8});
    EXPECT_EQ(sheet->heights(), (SheetHeights{0.4, 0.4, 0.8}));
    EXPECT_TRUE(waitUntil([&] { return sheet->height() == 400; })) << sheet->height();
}

} // namespace
} // namespace zv
