#include "shared/widgets/see_through.h"

#include "core/window/window_compositing.h"

#include <QEvent>
#include <QPainter>
#include <QPixmap>
#include <QWidget>


namespace zv {

namespace {

int g_seeThroughOverride = -1;

// Paints the copy of the host under the layer's own painting.
class Backdrop final : public QObject {
public:
    explicit Backdrop(QWidget *layer) : QObject(layer), m_layer(layer) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Inside its window (on the sheet host's layer) the layer is see-through already.
        if (watched != m_layer || !m_layer->isWindow())
            return false;
        if (event->type() == QEvent::Show) {
            m_copy = QPixmap();
            // A layer shown inside its window sees the live page under it: no copy, which
            // would stand still (a clock behind it stopped) for as long as the layer is up.
            if (!m_layer->isWindow())
                return false;
            if (QWidget *parent = m_layer->parentWidget()) {
                QWidget *host = parent->window();
                m_copy = host->grab();
                m_hostOrigin = host->mapToGlobal(QPoint(0, 0));
            }
        } else if (event->type() == QEvent::Paint && !m_copy.isNull()) {
            QPainter painter(m_layer);
            painter.drawPixmap(m_hostOrigin - m_layer->mapToGlobal(QPoint(0, 0)), m_copy);
        }
        return false;
    }

private:
    QWidget *m_layer;
    QPixmap m_copy;
    QPoint m_hostOrigin;
};

} // namespace

bool windowsAreSeeThrough()
{
    if (g_seeThroughOverride >= 0)
        return g_seeThroughOverride == 1;
    static const bool seeThrough = windowSystemComposites();
    return seeThrough;
}

void setWindowsAreSeeThroughForTesting(int seeThrough)
{
    g_seeThroughOverride = seeThrough;
}

void makeSeeThrough(QWidget *layer)
{
    if (windowsAreSeeThrough()) {
        layer->setAttribute(Qt::WA_TranslucentBackground);
        return;
    }
    layer->setAttribute(Qt::WA_TranslucentBackground, false);
    layer->installEventFilter(new Backdrop(layer));
}

} // namespace zv
