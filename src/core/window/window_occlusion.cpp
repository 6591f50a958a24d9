/*
 * Keeps the last reported covered state of each window and emits coveredChanged when a report
 * differs from it; a window without a report counts as uncovered.
 */
#include "core/window/window_occlusion.h"

#include <QWindow>

namespace zv {

WindowOcclusion &WindowOcclusion::instance()
{
    static WindowOcclusion occlusion;
    return occlusion;
}

void WindowOcclusion::watch(QWindow *window)
{
    if (!window)
        return;
    for (const QPointer<QWindow> &known : std::as_const(m_watched))
        if (known == window)
            return;
    m_watched.removeAll(QPointer<QWindow>());
    m_watched.append(window);
    // The map is keyed by address, so a later window at the same address must not inherit this
    // entry.
    connect(window, &QObject::destroyed, this, [this, window] { m_covered.remove(window); });
    watchWindowCovering(*this, window);
}

bool WindowOcclusion::isCovered(const QWindow *window) const
{
    return m_covered.value(window, false);
}

void WindowOcclusion::setCovered(QWindow *window, bool covered)
{
    if (!window || m_covered.value(window, false) == covered)
        return;
    m_covered.insert(window, covered);
    Q_EMIT coveredChanged(window, covered);
}

} // namespace zv
