#pragma once

#include "core/theme/app_theme.h"

#include <QColor>
#include <QString>

#include <optional>

class QLabel;
class QWidget;

namespace zv {

// How a plain label looks: a role of the theme's type scale (the inherited font otherwise), and
// optionally its colour (the palette's text colour otherwise), another weight and word wrapping.
struct PlainLook {
    std::optional<TextRole> role;
    std::optional<QColor> colour;
    int weight = 0; // the font's own weight when 0
    bool wrap = false;
};

// A label for any text that may come from outside (the service, a file, a user): it is always
// shown as typed, so tags in a name never change size or colour on the screen.
QLabel *plainLabel(const QString &text, QWidget *parent = nullptr);
QLabel *plainLabel(QWidget *parent);
QLabel *plainLabel(const QString &text, const PlainLook &look, QWidget *parent = nullptr);
QLabel *plainLabel(const QString &text, TextRole role, QWidget *parent);
// Gives a label of another class (an elided line, say) the look, plain text included.
void applyPlainLook(QLabel *label, const PlainLook &look);
// A tooltip interprets tags, so outside text goes through this: shown as typed, unchanged when it
// holds nothing a tooltip would read as markup.
QString plainToolTip(const QString &text);

} // namespace zv
