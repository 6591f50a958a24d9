#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

#include <memory>

class QTimer;

namespace rlottie {
class Animation;
}

namespace zv {

// A vector animation from the resources, drawn with rlottie. A file that cannot be read or
// parsed leaves the view without an animation (isLoaded() false) so that the caller shows
// its fallback.
class LottieView final : public QWidget {
    Q_OBJECT
public:
    // `tint` valid: every drawn pixel takes that colour (the animation's alpha kept).
    LottieView(const QString &resource, QSize size, bool loop, QColor tint = {}, QWidget *parent = nullptr);
    ~LottieView() override;

    bool isLoaded() const { return bool(m_animation); }
    int frame() const { return m_frame; }
    int totalFrames() const { return m_total; }
    QImage renderFrame(int frame) const;

    // Whether `resource` holds an animation rlottie can play.
    static bool canLoad(const QString &resource);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void step();

    std::unique_ptr<rlottie::Animation> m_animation;
    QTimer *m_timer;
    QColor m_tint;
    bool m_loop;
    int m_frame = 0;
    int m_total = 0;
};

} // namespace zv
