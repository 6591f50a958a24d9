#pragma once

#include <QColor>
#include <QList>
#include <QRect>
#include <QString>

#include <iosfwd>

class QWidget;

namespace zv::testing {

// The WCAG 2 contrast ratio of two colours (1 to 21); a translucent `foreground` is first laid
// over `background`.
double contrastRatio(const QColor &foreground, const QColor &background);

// A text or icon that is hard to read: what it is, its colour, the colour painted under it.
struct ReadabilityFinding {
    QString what;
    QColor foreground;
    QColor background;
    double ratio = 0;
};

// Every visible, enabled text of `root` (labels, buttons, fields, combo boxes) whose colour,
// taken from the widget's palette as its style sheet left it, has less than `minimum` contrast
// with the colour painted under it in a picture of `root`; icon-only buttons are judged by
// the icon's painted pixels.
QList<ReadabilityFinding> lowContrastTexts(QWidget *root, double minimum = 4.5);
// The same for the texts inside `within` only, judged on the picture of all of `root` (so a
// part is seen over what its ancestors paint under it).
QList<ReadabilityFinding> lowContrastTexts(QWidget *root, const QWidget *within, double minimum = 4.5);

// The contrast of what is painted in `rect` (in `root`'s coordinates): the most common colour
// counts as the background, the pixel farthest from it as the ink.
ReadabilityFinding paintedContrast(QWidget *root, const QRect &rect, const QString &what);

// A text that is not shown whole: a label or button narrower or lower than its text needs,
// a label that was cut with an ellipsis although the whole text fits, or a widget that its
// ancestors cut off (across, or also downwards outside scrolling lists).
struct ClippingFinding {
    QString what;
    QString reason;
};
QList<ClippingFinding> clippedTexts(QWidget *root);

// Visible widgets among `widgets` whose rectangles (in `root`'s coordinates) overlap.
QList<QString> overlaps(QWidget *root, const QList<QWidget *> &widgets);

// A short name for a widget in a failure message: its class, object name and text.
QString describe(const QWidget *widget);

void PrintTo(const ReadabilityFinding &finding, std::ostream *os);
void PrintTo(const ClippingFinding &finding, std::ostream *os);

} // namespace zv::testing
