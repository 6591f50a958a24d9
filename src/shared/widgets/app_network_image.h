#pragma once

#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <optional>

class QVariantAnimation;

namespace zv {

// How a picture fills its box.
enum class ImageFit { cover, contain, fill };

// A picture from a URL, decoded at its shown size times the device pixel ratio. A shimmer
// (or the given placeholder) stands while it loads; a fresh picture fades in, one from the
// cache shows at once; an empty URL or a failure shows the given error view or NoImage.
class AppNetworkImage final : public QWidget {
    Q_OBJECT
public:
    enum class Phase { empty, loading, loaded, failed };
    static constexpr int fadeMs = 220;

    // `placeholder` and `errorWidget` become children of the image.
    AppNetworkImage(const QString &url, std::optional<qreal> width = std::nullopt,
                    std::optional<qreal> height = std::nullopt, ImageFit fit = ImageFit::cover,
                    QWidget *placeholder = nullptr, QWidget *errorWidget = nullptr, QWidget *parent = nullptr);

    Phase phase() const { return m_phase; }
    const QString &url() const { return m_url; }
    QSize requestedDecodeSize() const { return m_decode; }
    QImage image() const { return m_image; }
    qreal opacity() const;
    bool isFading() const;
    // Whether the picture arrived fresh and faded in (a cached one shows at once).
    bool fadedIn() const { return m_fadedIn; }
    int fadeDuration() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void start();
    void showChild(QWidget *child);
    void showError();

    QString m_url;
    std::optional<qreal> m_width, m_height;
    ImageFit m_fit;
    QPointer<QWidget> m_placeholder;
    QPointer<QWidget> m_errorWidget;
    QWidget *m_current = nullptr;
    Phase m_phase = Phase::empty;
    QSize m_decode;
    QImage m_image;
    QPixmap m_scaled; // m_image at the shown size
    QVariantAnimation *m_fade;
    bool m_fadedIn = false;
};

// The moving light band shown while a picture loads.
class ShimmerBox final : public QWidget {
    Q_OBJECT
public:
    explicit ShimmerBox(std::optional<qreal> width = std::nullopt, std::optional<qreal> height = std::nullopt,
                        QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    std::optional<qreal> m_width, m_height;
    QVariantAnimation *m_sweep;
};

} // namespace zv
