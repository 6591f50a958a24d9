#pragma once

#include <QColor>
#include <QList>
#include <QString>

class QImage;
class QPainter;
class QRectF;

namespace zv {

enum class QrErrorCorrection { low, medium, quartile, high };

// The modules of a QR symbol, `size` by `size`, row by row; empty when nothing was encoded.
class QrMatrix {
public:
    QrMatrix() = default;
    QrMatrix(int size, QList<bool> dark);

    int size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    bool isDark(int row, int column) const { return m_dark.at(row * m_size + column); }

    bool operator==(const QrMatrix &) const = default;

private:
    int m_size = 0;
    QList<bool> m_dark;
};

// Encodes `text` as UTF-8 in the smallest QR version that holds it. On failure the matrix is
// empty and `error`, when given, says why.
QrMatrix encodeQrCode(const QString &text, QrErrorCorrection level, QString *error = nullptr);

// Fills the dark modules into `target` in `colour`, each module exactly target / size wide
// and high (not rounded to whole pixels).
void paintQrCode(QPainter &painter, const QrMatrix &matrix, const QRectF &target, const QColor &colour = Qt::black);

// A `side` by `side` picture in `light` with the symbol inside a margin of `margin` pixels;
// an empty matrix gives the bare picture.
QImage qrCodeImage(const QrMatrix &matrix, int side, int margin = 0, const QColor &dark = Qt::black,
                   const QColor &light = Qt::white);

} // namespace zv
