#pragma once

#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>

class QPainter;

namespace zv {

enum class LinearSymbology { code128, code39, ean13, upcA };

// A linear symbol as zint's vector output draws it: its bars in the output's own units,
// inside `width` x `height`, with no quiet zone and no human-readable text.
struct LinearBarcode {
    // The symbol's width in modules.
    int modules = 0;
    double width = 0.0;
    double height = 0.0;
    QList<QRectF> bars;

    bool isEmpty() const { return bars.isEmpty() || width <= 0 || height <= 0; }
};

// Encodes `text` as UTF-8. On failure the symbol is empty and `error`, when given, says why.
LinearBarcode encodeLinearBarcode(LinearSymbology symbology, const QString &text, QString *error = nullptr);

// The bars stretched across `target`.
QList<QRectF> linearBarcodeBars(const LinearBarcode &symbol, const QRectF &target);

void paintLinearBarcode(QPainter &painter, const LinearBarcode &symbol, const QRectF &target,
                        const QColor &colour = Qt::black);

} // namespace zv
