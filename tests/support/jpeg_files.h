#pragma once

#include <QByteArray>
#include <QImage>

namespace zv {

// How a test's JPEG is written, for the layouts a camera or an editor may produce.
struct JpegFileOptions {
    int quality = 92;
    // Luma sampling against the chroma's 1 x 1: 2 x 2 is 4:2:0, 2 x 1 4:2:2, 1 x 1 4:4:4.
    int lumaH = 2;
    int lumaV = 2;
    bool grey = false;
    bool optimizedTables = false; // Huffman tables made for the picture, lacking unused codes
    int restartRows = 0;          // a restart marker every so many MCU rows
    bool progressive = false;
};

// `picture` encoded by the system's codec as `options` say.
QByteArray jpegFileOf(const QImage &picture, const JpegFileOptions &options = {});

} // namespace zv
