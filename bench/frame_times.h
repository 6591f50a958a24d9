#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

// Every frame a scrolling benchmark draws, kept whole: its figure is the worst frame of every
// pass, with the 99th percentile beside it, never the best of several passes.
namespace zv::bench {

// Paints the widget as its window does, through the backing store, into real pixels. A widget
// that is hidden or has no size paints nothing, and a figure of nothing is no figure.
// The layouts and deletions the frame's scroll posted run first, as the event loop runs them
// before it paints: left for later, they would fall on whatever is timed next.
inline void paintFrame(QWidget *widget, const char *bench)
{
    if (!widget || !widget->isVisible() || widget->width() <= 0 || widget->height() <= 0) {
        std::fprintf(stderr, "%s: nothing to paint (hidden or empty viewport)\n", bench);
        std::exit(2);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    widget->repaint();
}

class FrameTimes {
public:
    void add(double ms, int at = 0)
    {
        m_ms.push_back(ms);
        m_at.push_back(at);
    }
    bool empty() const { return m_ms.empty(); }
    std::size_t count() const { return m_ms.size(); }
    double worst() const { return empty() ? 0 : *std::max_element(m_ms.begin(), m_ms.end()); }
    int worstAt() const
    {
        return empty() ? 0 : m_at[std::size_t(std::max_element(m_ms.begin(), m_ms.end()) - m_ms.begin())];
    }
    // The nearest-rank percentile: the frame that `share` of all frames do not exceed.
    double percentile(double share) const
    {
        if (empty())
            return 0;
        std::vector<double> sorted = m_ms;
        std::sort(sorted.begin(), sorted.end());
        const auto rank = std::size_t(std::ceil(share * double(sorted.size())));
        return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
    }
    double mean() const
    {
        double sum = 0;
        for (double ms : m_ms)
            sum += ms;
        return empty() ? 0 : sum / double(m_ms.size());
    }
    void print(const char *what) const
    {
        std::printf("%s: %zu frames, worst %.2f ms at %d px, 99th percentile %.2f ms, mean %.2f ms\n", what, count(),
                    worst(), worstAt(), percentile(0.99), mean());
    }

private:
    std::vector<double> m_ms;
    std::vector<int> m_at;
};

} // namespace zv::bench
