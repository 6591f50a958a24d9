#pragma once

#include <QLabel>

class QEvent;
class QResizeEvent;

namespace zv {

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
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void elide();
    QString m_full;
    QString m_steadyTip;
};

} // namespace zv
