#pragma once

#include <QPainterPath>
#include <QWidget>

class QPainter;
class QTimer;
class QVariantAnimation;

namespace zv {

enum class AppIconAnimationPhase { entrance, idle, exit };

// What one frame of the icon shows, for a phase and its progress t.
struct AppIconFrame {
    qreal opacity = 1;
    qreal outerScale = 1;
    qreal innerScale = 1;
    qreal haloOpacity = 0.05;
    qreal letterSweep = -0.7; // the letter gradient's horizontal shift, in alignment units
};

// The progress ring's arc: angles in radians, clockwise from the positive x axis.
struct AppIconRing {
    qreal start = 0;
    qreal sweep = 0;
    qreal intensity = 0;
};

AppIconFrame appIconFrame(AppIconAnimationPhase phase, qreal t);
AppIconRing appIconRing(AppIconAnimationPhase phase, qreal t);
int appIconPhaseDuration(AppIconAnimationPhase phase);

// The console's animated logo: "ZV" on a white disc inside an amber halo and progress ring,
// animated through entrance, idle and exit. An interactive icon reacts to taps (idle: exit,
// otherwise entrance), double taps (entrance) and long presses (exit).
class AnimatedAppIcon final : public QWidget {
    Q_OBJECT
public:
    explicit AnimatedAppIcon(qreal size, AppIconAnimationPhase initialPhase = AppIconAnimationPhase::entrance,
                             bool interactive = false, QWidget *parent = nullptr);

    AppIconAnimationPhase phase() const { return m_phase; }
    // The controller's value in [0, 1]; 0 before the icon is first shown.
    qreal progress() const;
    bool isInteractive() const { return m_interactive; }
    QSize sizeHint() const override;

Q_SIGNALS:
    void phaseChanged(zv::AppIconAnimationPhase phase);

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void paintFrame(QPainter &p, const AppIconFrame &f, qreal t);
    void startPhase(AppIconAnimationPhase phase);
    void onControllerFinished();

    qreal m_size;
    AppIconAnimationPhase m_initialPhase;
    AppIconAnimationPhase m_phase = AppIconAnimationPhase::entrance;
    bool m_interactive;
    QVariantAnimation *m_controller = nullptr;
    QTimer *m_longPress;
    bool m_pressActive = false; // a press that may still become a tap
    QPainterPath m_letters;     // "ZV" shaped once, centred on the origin
};

} // namespace zv
