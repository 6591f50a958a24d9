#include "feature/store/data/services/store_image_preparation.h"

#include "core/utils/worker.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTransform>
#include <QSaveFile>
#include <QUuid>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <jpeglib.h>

namespace zv {

namespace {

struct StoreJpegError {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

void storeJpegFail(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<StoreJpegError *>(info->err)->jump, 1);
}

void storeJpegQuiet(j_common_ptr, int) {}

// Decodes a JPEG straight into `out` at the smallest of libjpeg's eighths that still covers
// `target`, so a phone photo is never decoded whole. False when libjpeg cannot (then Qt reads it).
// Only plain values live in this frame: a failure leaves it by longjmp.
bool storeJpegDecode(const QByteArray &data, const QSize &target, QImage &out)
{
    jpeg_decompress_struct info;
    StoreJpegError error;
    info.err = jpeg_std_error(&error.pub);
    error.pub.error_exit = storeJpegFail;
    error.pub.emit_message = storeJpegQuiet;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char *>(data.constData()), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&info, TRUE);
    if (info.jpeg_color_space != JCS_YCbCr && info.jpeg_color_space != JCS_GRAYSCALE && info.jpeg_color_space != JCS_RGB) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    int eighths = 8;
    if (target.isValid()) {
        for (int m = 1; m <= 8; ++m) {
            if (static_cast<long>(info.image_width) * m >= 8L * target.width()
                && static_cast<long>(info.image_height) * m >= 8L * target.height()) {
                eighths = m;
                break;
            }
        }
    }
    info.scale_num = static_cast<unsigned int>(eighths);
    info.scale_denom = 8;
    info.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&info);
    out = QImage(static_cast<int>(info.output_width), static_cast<int>(info.output_height), QImage::Format_RGB32);
    if (out.isNull()) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows[16];
        JDIMENSION count = 0;
        for (; count < 16 && info.output_scanline + count < info.output_height; ++count)
            rows[count] = out.scanLine(static_cast<int>(info.output_scanline + count));
        jpeg_read_scanlines(&info, rows, count);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

// Writes an RGB32 picture as a JPEG without converting it line by line first.
bool storeJpegEncode(const QImage &image, int quality, QByteArray &out)
{
    jpeg_compress_struct info;
    StoreJpegError error;
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    info.err = jpeg_std_error(&error.pub);
    error.pub.error_exit = storeJpegFail;
    error.pub.emit_message = storeJpegQuiet;
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(image.width());
    info.image_height = static_cast<JDIMENSION>(image.height());
    info.input_components = 4;
    info.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<uchar *>(image.constScanLine(static_cast<int>(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    out = QByteArray(reinterpret_cast<const char *>(buffer), static_cast<qsizetype>(size));
    std::free(buffer);
    return true;
}

// What QImageReader's auto-transform does with an orientation tag.
QImage storeOriented(QImage image, QImageIOHandler::Transformations turn)
{
    if (turn == QImageIOHandler::TransformationNone)
        return image;
    if (turn == QImageIOHandler::TransformationRotate270)
        return image.transformed(QTransform().rotate(270));
    image = image.mirrored(turn.testFlag(QImageIOHandler::TransformationMirror), turn.testFlag(QImageIOHandler::TransformationFlip));
    if (turn.testFlag(QImageIOHandler::TransformationRotate90))
        image = image.transformed(QTransform().rotate(90));
    return image;
}

} // namespace

PreparedStoreImage prepareStoreImage(const QString &sourcePath, int maxWidth, const QString &directory)
{
    QImageReader reader(sourcePath);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // A photo turned by its orientation tag is as wide as it is tall.
    const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
    const int width = turned ? size.height() : size.width();
    if (size.isValid() && width > maxWidth) {
        const QSize stored = turned ? size.transposed() : size;
        const QSize scaled = stored.scaled(maxWidth, stored.height() * maxWidth / stored.width() + 1, Qt::KeepAspectRatio);
        reader.setScaledSize(turned ? scaled.transposed() : scaled);
    }
    QImage image;
    QFile source(sourcePath);
    if (reader.format() == "jpeg" && source.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = source.readAll();
        const QSize target = reader.scaledSize().isValid() ? reader.scaledSize() : QSize();
        if (storeJpegDecode(bytes, target, image)) {
            if (target.isValid() && image.size() != target)
                image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            image = storeOriented(std::move(image), reader.transformation());
        } else {
            image = QImage();
        }
    }
    if (image.isNull())
        image = reader.read();
    if (image.isNull())
        throw std::runtime_error("the chosen image cannot be read");
    if (image.width() > maxWidth)
        image = image.scaledToWidth(maxWidth, Qt::SmoothTransformation);
    if (image.hasAlphaChannel())
        image = image.convertToFormat(QImage::Format_RGB32);
    const QString path = QDir(directory).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".jpg"));
    if (image.format() != QImage::Format_RGB32)
        image = image.convertToFormat(QImage::Format_RGB32);
    QByteArray encoded;
    if (!storeJpegEncode(image, kStoreImageQuality, encoded))
        throw std::runtime_error("the prepared image cannot be written");
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(encoded) != encoded.size() || !file.commit())
        throw std::runtime_error("the prepared image cannot be written");
    return PreparedStoreImage{path, image};
}

QCoro::Task<PreparedStoreImage> prepareStoreImageOffThread(QString sourcePath, int maxWidth, QString directory)
{
    co_return co_await worker::run(nullptr, [sourcePath, maxWidth, directory] {
        return prepareStoreImage(sourcePath, maxWidth, directory);
    });
}

} // namespace zv
