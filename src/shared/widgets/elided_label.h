#pragma once

#include <QLabel>
#include <QStringList>

class QEvent;
class QFont;
class QResizeEvent;

namespace zv {

// `text` wrapped at `width` (between words, inside a word too long for a line) on at most
// `maxLines` lines, the last cut with an ellipsis when the text needs more.
QStringList elidedLines(const QString &text, const QFont &font, qreal width, int maxLines);

// One line cut with an ellipsis to the width it gets; text() is the shown part, fullText() the
// whole, which the tooltip shows while the line is cut.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget *parent = nullptr);
    ElidedLabel(const QString &text, QWidget *parent);

    void setFullText(const QString &text);
    const QString &fullText() const { return m_full; }
    // A tooltip shown whether or not the line is cut (a longer original of a shortened text);
    // empty, the whole text shows while the line is cut.
    void setSteadyToolTip(const QString &text);
    // Above one, the text wraps on up to this many lines and the last is cut with the ellipsis.
    void setMaximumLines(int lines);
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void elide();
    QString m_full;
    QString m_steadyTip;
    int m_lines = 1;
};

} // namespace zv
