/*
 * Encodes a QImage into JPEG bytes in memory with libjpeg, row by row, using the sampling, table,
 * restart and progression settings of the options. The codec's calls depend on their order: input
 * description, defaults, overrides, start, rows, finish.
 */
#include "support/jpeg_files.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

// After the standard headers: the codec's header needs FILE and size_t declared before it.
#include <jpeglib.h>

namespace zv {

QByteArray jpegFileOf(const QImage &picture, const JpegFileOptions &options)
{
    const QImage source = picture.convertToFormat(options.grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(source.width());
    info.image_height = static_cast<JDIMENSION>(source.height());
    info.input_components = options.grey ? 1 : 3;
    info.in_color_space = options.grey ? JCS_GRAYSCALE : JCS_RGB;
    // Needs the input colour space set above and fills in all other parameters, so the overrides
    // must come after it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, options.quality, TRUE);
    if (!options.grey) {
        info.comp_info[0].h_samp_factor = options.lumaH;
        info.comp_info[0].v_samp_factor = options.lumaV;
    }
    info.optimize_coding = options.optimizedTables ? TRUE : FALSE;
    info.restart_in_rows = options.restartRows;
    if (options.progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    // jpeg_write_scanlines advances next_scanline, which ends the loop.
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(source.constScanLine(static_cast<int>(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // The codec allocated `buffer`, since it started null; it is copied before being freed, and
    // its size is final only after jpeg_finish_compress.
    QByteArray out(reinterpret_cast<const char *>(buffer), static_cast<qsizetype>(size));
    std::free(buffer);
    return out;
}

} // namespace zv
