/*
 * Encodes text into a square matrix of QR modules with zint and paints such a matrix as filled
 * rectangles. encodeQrCode reads the modules back from zint's vector output; paintQrCode merges
 * them into larger rectangles and scales these to a target; qrCodeImage does the same on an image
 * with a margin. An empty matrix stands for failure and paints no modules.
 */
#include "shared/widgets/qr_code_painter.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPair>
#include <QRectF>

#include <zint.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace zv {

namespace {

int zintQrLevel(QrErrorCorrection level)
{
    switch (level) {
    case QrErrorCorrection::low:
        return 1;
    case QrErrorCorrection::medium:
        return 2;
    case QrErrorCorrection::quartile:
        return 3;
    case QrErrorCorrection::high:
        return 4;
    }
    return 2;
}

} // namespace

// A list that does not fit size times size becomes an empty matrix, so row * size + column stays
// inside the list. The product is taken in qsizetype to avoid an int overflow.
QrMatrix::QrMatrix(int size, QList<bool> dark) : m_size(size), m_dark(std::move(dark))
{
    if (m_size <= 0 || m_dark.size() != qsizetype(m_size) * m_size) {
        m_size = 0;
        m_dark.clear();
    }
}

QrMatrix encodeQrCode(const QString &text, QrErrorCorrection level, QString *error)
{
    // The deleter frees the symbol on every return, together with the vector it owns.
    const std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)> symbol(ZBarcode_Create(), &ZBarcode_Delete);
    if (!symbol) {
        if (error)
            *error = QStringLiteral("cannot create a symbol");
        return {};
    }
    symbol->symbology = BARCODE_QRCODE;
    symbol->input_mode = UNICODE_MODE;
    symbol->option_1 = zintQrLevel(level);
    symbol->show_hrt = 0;
    const QByteArray utf8 = text.toUtf8();
    // The vector output gives the modules through the public interface, whatever zint's
    // internal layout; its units are a fixed number per module.
    const int status = ZBarcode_Encode_and_Buffer_Vector(
        symbol.get(), reinterpret_cast<const unsigned char *>(utf8.constData()), int(utf8.size()), 0);
    const zint_vector *vector = symbol->vector;
    const int size = symbol->width;
    // Warnings lie below ZINT_ERROR and are accepted. The rows must equal the width, because the
    // matrix is square.
    if (status >= ZINT_ERROR || !vector || size <= 0 || symbol->rows != size) {
        // Copied into a QString while the symbol still exists, as errtxt is part of it.
        if (error)
            *error = QString::fromLatin1(symbol->errtxt);
        return {};
    }
    // Vector units per module: a width of 42 for 21 modules gives 2, so a rectangle at x 4 with
    // width 6 covers columns 2 to 4.
    const double unit = vector->width / size;
    QList<bool> dark(qsizetype(size) * size, false);
    for (const zint_vector_rect *r = vector->rectangles; r; r = r->next) {
        // Only the foreground (or black) counts; zint's other colours are not modules.
        if (r->colour > 0 && r->colour != 7)
            continue;
        // Rounding absorbs the inexact float coordinates, and the clamping of all four edges keeps
        // the writes below inside the matrix.
        const int left = std::max(0, int(std::lround(r->x / unit)));
        const int top = std::max(0, int(std::lround(r->y / unit)));
        const int right = std::min(size, int(std::lround((r->x + r->width) / unit)));
        const int bottom = std::min(size, int(std::lround((r->y + r->height) / unit)));
        for (int row = top; row < bottom; ++row)
            for (int column = left; column < right; ++column)
                dark[qsizetype(row) * size + column] = true;
    }
    return QrMatrix(size, std::move(dark));
}

void paintQrCode(QPainter &painter, const QrMatrix &matrix, const QRectF &target, const QColor &colour)
{
    if (matrix.isEmpty())
        return;
    // Each row's runs of dark modules, a run joined with the same run in the rows below: the
    // rectangles, in the order, of zint's own vector output, so a PDF keeps its bytes.
    struct Run {
        int column, row, length, rows;
    };
    QList<Run> runs;
    // Holds indexes and not pointers, since appending to `runs` may move its elements.
    QHash<QPair<int, int>, qsizetype> open; // (column, length) -> the run that ends on this row
    for (int row = 0; row < matrix.size(); ++row) {
        for (int column = 0; column < matrix.size();) {
            if (!matrix.isDark(row, column)) {
                ++column;
                continue;
            }
            const int start = column;
            while (column < matrix.size() && matrix.isDark(row, column))
                ++column;
            const QPair<int, int> key(start, column - start);
            const auto above = open.constFind(key);
            // A run is extended only if it reaches down to this row. The same column and length
            // may have occurred further up with a gap between, and then a new run replaces the old
            // entry. A dark block of 3 by 3 modules ends up as one run with length 3 and rows 3.
            if (above != open.constEnd() && runs[*above].row + runs[*above].rows == row) {
                ++runs[*above].rows;
            } else {
                open.insert(key, runs.size());
                runs.append(Run{start, row, column - start, 1});
            }
        }
    }
    // Separate scales stretch the code when the target is not square.
    const double sx = target.width() / matrix.size();
    const double sy = target.height() / matrix.size();
    for (const Run &r : std::as_const(runs))
        painter.fillRect(QRectF(target.x() + r.column * sx, target.y() + r.row * sy, r.length * sx, r.rows * sy), colour);
}

QImage qrCodeImage(const QrMatrix &matrix, int side, int margin, const QColor &dark, const QColor &light)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(light);
    if (matrix.isEmpty())
        return image;
    QPainter painter(&image);
    // The margin is taken from both sides: side 200 with margin 10 leaves 180 pixels for the code.
    // It has to stay below half the side.
    paintQrCode(painter, matrix, QRectF(margin, margin, side - 2 * margin, side - 2 * margin), dark);
    return image;
}

} // namespace zv
