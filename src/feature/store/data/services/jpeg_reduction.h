#pragma once

#include <QByteArray>
#include <QImage>
#include <QImageIOHandler>
#include <QSize>

#include <optional>

namespace zv {

struct ReducedJpeg {
    QByteArray jpeg; // the encoded picture, turned upright
    QImage image;    // the same picture, Format_RGB32
};

// Decodes the JPEG in `bytes` at the smallest reduction the codec offers that still covers
// `size` (in the file's stored orientation), resamples it by area to `size`, applies `turn` and
// encodes it at `quality`. Bands of rows are decoded and resampled on helper threads (each band
// entering the file where a shared walk of its data found the band's rows, or else skipping the
// rows above it) while the calling thread encodes the rows already done. Nothing
// when the codec cannot read the file as colour (CMYK, damaged): the caller then reads it
// another way. `bands` is how many decoders share the file; 0 chooses by the machine's cores.
std::optional<ReducedJpeg> reduceJpeg(const QByteArray &bytes, QSize size, QImageIOHandler::Transformations turn,
                                      int quality, int bands = 0);

} // namespace zv
