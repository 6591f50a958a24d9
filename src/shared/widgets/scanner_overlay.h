#pragma once

#include <QRectF>
#include <QWidget>

class QVariantAnimation;

namespace zv {

// The scan window over the camera picture: a scrim with the window cut out, a white
// frame and a cyan line sweeping down and up. It only draws; codes are read anywhere.
class ScannerOverlay final : public QWidget {
    Q_OBJECT
public:
    explicit ScannerOverlay(bool showFrame = true, QWidget *parent = nullptr);

    // Centred, 0.8 of the width wide and 0.5 of the width high.
    static QRectF scanWindow(const QSizeF &overlay);
    qreal scanLine() const { return m_line; }
    void setScanLine(qreal t);
    QVariantAnimation *animation() const { return m_animation; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_showFrame;
    qreal m_line = 0;
    QVariantAnimation *m_animation;
};

} // namespace zv
