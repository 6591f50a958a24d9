#pragma once

#include <QRect>
#include <QVector>

namespace zv {

// Where each item goes in a masonry of `columns`: in order, each into the column that is
// shortest at that moment (the leftmost on a tie), `spacing` around and between the items.
QVector<QRect> masonryLayout(const QVector<int> &heights, int columns, int width, int spacing, int *contentHeight);
// The same placement with no space around the items: `columnGap` between columns and
// `rowGap` between the items of a column. An item whose height depends on its width asks
// masonryColumnWidth first.
QVector<QRect> masonryLayout(const QVector<int> &heights, int columns, int width, int columnGap, int rowGap,
                             int *contentHeight);
int masonryColumnWidth(int columns, int width, int columnGap);

} // namespace zv
