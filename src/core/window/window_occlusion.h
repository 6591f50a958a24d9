#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>

class QWindow;

namespace zv {

// Whether the window system reports a top-level window as wholly covered by other windows.
// X11 says so through visibility notices, which a window receives only once it asks for them
// (watch()); elsewhere a covered window shows as not exposed (QWindow::isExposed).
class WindowOcclusion final : public QObject {
    Q_OBJECT
public:
    static WindowOcclusion &instance();

    // Asks the window system to report when `window` is covered or uncovered.
    void watch(QWindow *window);
    bool isCovered(const QWindow *window) const;
    // What the window system reported; the platform's event filter calls it.
    void setCovered(QWindow *window, bool covered);

Q_SIGNALS:
    void coveredChanged(QWindow *window, bool covered);

private:
    WindowOcclusion() = default;
    QHash<const QWindow *, bool> m_covered;
    QList<QPointer<QWindow>> m_watched;
};

// The platform part: asks for visibility notices of `window` and feeds them to `occlusion`.
void watchWindowCovering(WindowOcclusion &occlusion, QWindow *window);

} // namespace zv
