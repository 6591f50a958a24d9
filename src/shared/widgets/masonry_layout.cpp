#include "shared/widgets/masonry_layout.h"

#include <algorithm>

namespace zv {

QVector<QRect> masonryLayout(const QVector<int> &heights, int columns, int width, int spacing, int *contentHeight)
{
    columns = std::max(1, columns);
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
    if (contentHeight)
        *contentHeight = *std::max_element(bottoms.begin(), bottoms.end());
    return rects;
}

} // namespace zv
