/*
 * Packs items of given heights into columns of equal width and returns one rectangle per item, in
 * input order. Both placements keep a running bottom for each column and put the next item where
 * that bottom is smallest; they differ in where the gaps are counted.
 */
#include "shared/widgets/masonry_layout.h"

#include <algorithm>

namespace zv {

QVector<QRect> masonryLayout(const QVector<int> &heights, int columns, int width, int spacing, int *contentHeight)
{
    columns = std::max(1, columns);
    // Width 320, 3 columns and spacing 10 give (320 - 40) / 3 = 93; the remainder of 1 stays
    // unused at the right. The floor of 1 keeps a narrow width from giving empty rectangles.
    const int columnWidth = std::max(1, (width - spacing * (columns + 1)) / columns);
    QVector<int> bottoms(columns, spacing);
    QVector<QRect> rects;
    rects.reserve(heights.size());
    for (const int height : heights) {
        const auto shortest = int(std::min_element(bottoms.begin(), bottoms.end()) - bottoms.begin());
        const int x = spacing + shortest * (columnWidth + spacing);
        rects.append(QRect(x, bottoms[shortest], columnWidth, height));
        bottoms[shortest] += height + spacing;
    }
    // Each bottom already includes the spacing below its last item, so the height has a bottom
    // margin; without items it is just `spacing`.
    if (contentHeight)
        *contentHeight = *std::max_element(bottoms.begin(), bottoms.end());
    return rects;
}

int masonryColumnWidth(int columns, int width, int columnGap)
{
    columns = std::max(1, columns);
    return std::max(1, (width - columnGap * (columns - 1)) / columns);
}

QVector<QRect> masonryLayout(const QVector<int> &heights, int columns, int width, int columnGap, int rowGap,
                             int *contentHeight)
{
    columns = std::max(1, columns);
    const int columnWidth = masonryColumnWidth(columns, width, columnGap);
    // Each column's next free y; a column's first item starts at 0.
    QVector<int> bottoms(columns, 0);
    QVector<bool> used(columns, false);
    QVector<QRect> rects;
    rects.reserve(heights.size());
    for (const int height : heights) {
        const auto shortest = int(std::min_element(bottoms.begin(), bottoms.end()) - bottoms.begin());
        // The gap goes before an item, so contentHeight ends without a trailing rowGap. The flag,
        // not the y, decides: an item after one of height 0 still gets its gap.
        const int y = bottoms[shortest] + (used[shortest] ? rowGap : 0);
        rects.append(QRect(shortest * (columnWidth + columnGap), y, columnWidth, height));
        bottoms[shortest] = y + height;
        used[shortest] = true;
    }
    if (contentHeight)
        *contentHeight = *std::max_element(bottoms.begin(), bottoms.end());
    return rects;
}

} // namespace zv
