#pragma once

#include <QColor>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

namespace zv {

// A soft drop shadow behind a rounded widget, drawn from a pixmap made once per size of that
// widget. A graphics effect would render and blur the widget again on every repaint of any
// child (a blinking caret, an animated icon), keeping a core busy while the window is idle.
class CachedShadow final : public QWidget {
    Q_OBJECT
public:
    // Stands under `target`, in the same parent, and follows its geometry and visibility.
    // The look matches an elevation of `elevation` (blur 4 + 5 e, offset 1 + e down).
    CachedShadow(QWidget *target, qreal elevation, const QColor &color, qreal cornerRadius);

    void setElevation(qreal elevation);
    qreal elevation() const { return m_elevation; }
    // How often the shadow was made: once per size of the target.
    int renderCount() const { return m_renders; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int blur() const;
    int margin() const;
    void follow();
    void render();

    QPointer<QWidget> m_target;
    qreal m_elevation;
    QColor m_color;
    qreal m_radius;
    QPixmap m_pixmap;
    QSize m_pixmapFor;
    qreal m_pixmapDpr = 0;
    int m_renders = 0;
};

} // namespace zv
