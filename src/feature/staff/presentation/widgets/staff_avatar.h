#pragma once

#include <QWidget>

namespace zv {

struct StoreUser;

// The account's picture in a circle of `radius`, or its initials in bold (0.64 of the radius)
// on `background` when it has none.
QWidget *staffAvatar(const StoreUser &user, int radius, const QColor &background, const QColor &foreground,
                     QWidget *parent = nullptr);

} // namespace zv
