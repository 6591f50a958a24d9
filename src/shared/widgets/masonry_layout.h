#pragma once

#include <QRect>
#include <QVector>

namespace zv {

// Where each item goes in a masonry of `columns`: in order, each into the column that is
// shortest at that moment (the leftmost on a tie), `spacing` around and between the items.
QVector<QRect> masonryLayout(const QVector<int> &heights, int columns, int width, int spacing, int *contentHeight);

} // namespace zv
