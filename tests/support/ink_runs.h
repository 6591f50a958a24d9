#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QRect>

#include <cstdlib>

namespace zv::testing {

// The glyphs of one drawn line as seen on the screen: each run of columns holding ink (a pixel
// that differs clearly from `background`), left to right, with the rows its ink reaches.
inline QList<QRect> inkRuns(const QImage &picture, const QColor &background)
{
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    const auto inked = [&](int x, int y) {
        const QColor c = QColor::fromRgba(image.pixel(x, y));
        return std::abs(c.red() - background.red()) + std::abs(c.green() - background.green())
                   + std::abs(c.blue() - background.blue())
               > 120;
    };
    QList<QRect> runs;
    QRect run;
    for (int x = 0; x < image.width(); ++x) {
        int top = -1, bottom = -1;
        for (int y = 0; y < image.height(); ++y)
            if (inked(x, y)) {
                if (top < 0)
                    top = y;
                bottom = y;
            }
        if (top >= 0) {
            const QRect column(x, top, 1, bottom - top + 1);
            run = run.isNull() ? column : run.united(column);
        } else if (!run.isNull()) {
            runs.append(run);
            run = QRect();
        }
    }
    if (!run.isNull())
        runs.append(run);
    return runs;
}

} // namespace zv::testing
