#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>

namespace zv {

// The sign-in pages' own line icons, drawn in one colour: "person", "lock", "eye", "eye_off",
// "store", "mail", "at", "shield", "lock_reset", "camera", "expand", "check", "back", "phone",
// "circle", "check_circle".
QPixmap authIcon(const QString &name, const QColor &color, int size, qreal devicePixelRatio = 2.0);

} // namespace zv
