#pragma once

#include <QColor>
#include <QList>
#include <QString>

class QWidget;

namespace zv::testing {

// The colour a dark desktop's palette gives every role and every widget class it themes
// (item views, menus, labels, fields ...): one no theme role uses.
inline const QColor kDesktopColour = QColor(0x01, 0x02, 0x03);

// Stands in for a dark desktop while it lives: the desktop colour on the application's palette
// and on the classes a desktop theme gives palettes of their own. Apply the theme after
// making it; the old palettes come back when it ends.
class DarkDesktopPalette {
public:
    DarkDesktopPalette();
    ~DarkDesktopPalette();
    DarkDesktopPalette(const DarkDesktopPalette &) = delete;
    DarkDesktopPalette &operator=(const DarkDesktopPalette &) = delete;
};

// Every widget of `root` (itself included) and palette role through which the desktop's colour
// still shows, as "widget: role".
QList<QString> desktopColoursShowing(QWidget *root);

} // namespace zv::testing
