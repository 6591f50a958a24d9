#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace zv {

// The console's icons: SVG files under ":/assets/icons/<name>.svg" drawn in one colour
// (their "currentColor" parts take the given colour).
class SvgIcon {
public:
    // A pixmap of `size` logical pixels at the given device pixel ratio; null when the icon
    // does not exist.
    static QPixmap pixmap(const QString &name, const QColor &color, int size, qreal devicePixelRatio = 1.0);
    static QIcon icon(const QString &name, const QColor &color, int size);
    static bool exists(const QString &name);
};

} // namespace zv
