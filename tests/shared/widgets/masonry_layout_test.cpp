#include "shared/widgets/masonry_layout.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

TEST(MasonryLayout, EachItemGoesIntoTheShortestColumn)
{
    int height = 0;
    const QVector<QRect> rects = masonryLayout({100, 50, 70, 30, 40}, 2, 230, 10, &height);
    ASSERT_EQ(rects.size(), 5);
    EXPECT_EQ(rects[0], QRect(10, 10, 100, 100));
    EXPECT_EQ(rects[1], QRect(120, 10, 100, 50));
    EXPECT_EQ(rects[2], QRect(120, 70, 100, 70));  // right column ends at 60, left at 110
    EXPECT_EQ(rects[3], QRect(10, 120, 100, 30));  // left 120 < right 150
    EXPECT_EQ(rects[4], QRect(120, 150, 100, 40)); // right 150 < left 160
    EXPECT_EQ(height, 200);
}

TEST(MasonryLayout, NoItemsOrNoColumnsStillGiveAUsableLayout)
{
    int height = -1;
    EXPECT_TRUE(masonryLayout({}, 3, 300, 10, &height).isEmpty());
    EXPECT_EQ(height, 10); // the spacing above where the first item would go
    // Fewer than one column counts as one; a width too small for the spacing keeps 1 pixel.
    const QVector<QRect> rects = masonryLayout({20, 30}, 0, 15, 10, &height);
    ASSERT_EQ(rects.size(), 2);
    EXPECT_EQ(rects[0], QRect(10, 10, 1, 20));
    EXPECT_EQ(rects[1], QRect(10, 40, 1, 30));
    EXPECT_EQ(height, 80);
    EXPECT_EQ(masonryLayout({5}, 2, 100, 0, nullptr).size(), 1);
}

TEST(MasonryLayout, GapsOfTheirOwnLeaveNoSpaceAround)
{
    int height = 0;
    // 3 columns of (328 - 2 * 14) / 3 = 100, 8 between the items of a column.
    const QVector<QRect> rects = masonryLayout({100, 50, 70, 30}, 3, 328, 14, 8, &height);
    ASSERT_EQ(rects.size(), 4);
    EXPECT_EQ(masonryColumnWidth(3, 328, 14), 100);
    EXPECT_EQ(rects[0], QRect(0, 0, 100, 100));
    EXPECT_EQ(rects[1], QRect(114, 0, 100, 50));
    EXPECT_EQ(rects[2], QRect(228, 0, 100, 70));
    EXPECT_EQ(rects[3], QRect(114, 58, 100, 30));
    EXPECT_EQ(height, 100);
    EXPECT_TRUE(masonryLayout({}, 2, 300, 14, 8, &height).isEmpty());
    EXPECT_EQ(height, 0);
}

} // namespace
} // namespace zv
