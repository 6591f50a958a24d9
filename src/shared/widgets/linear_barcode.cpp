/*
 * Turns text into bar rectangles with zint and paints them into any target rectangle. Encoding
 * copies the bars out of zint's symbol into a value of its own, so the result outlives the
 * library's memory. Painting is a separate step that scales those bars, which lets one encoded
 * symbol be drawn at several sizes. A failed encoding yields an empty symbol, and painting that
 * draws nothing.
 */
#include "shared/widgets/linear_barcode.h"

#include <QByteArray>
#include <QPainter>

#include <zint.h>

#include <memory>

namespace zv {

namespace {

int zintLinearSymbology(LinearSymbology symbology)
{
    switch (symbology) {
    case LinearSymbology::code128:
        return BARCODE_CODE128;
    case LinearSymbology::code39:
        return BARCODE_CODE39;
    case LinearSymbology::ean13:
        return BARCODE_EANX;
    case LinearSymbology::upcA:
        return BARCODE_UPCA;
    }
    return BARCODE_CODE128;
}

} // namespace

LinearBarcode encodeLinearBarcode(LinearSymbology symbology, const QString &text, QString *error)
{
    // ZBarcode_Delete runs on each way out, and it also frees the vector and its rectangles, so
    // nothing may point into them after the return.
    const std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)> symbol(ZBarcode_Create(), &ZBarcode_Delete);
    if (!symbol) {
        if (error)
            *error = QStringLiteral("cannot create a symbol");
        return {};
    }
    symbol->symbology = zintLinearSymbology(symbology);
    symbol->input_mode = UNICODE_MODE;
    symbol->show_hrt = 0;
    // EAN and UPC come with quiet zones of their own; the callers place the bars themselves.
    symbol->output_options |= BARCODE_NO_QUIET_ZONES;
    // Kept in a variable because zint reads the bytes through a plain pointer during the call.
    const QByteArray utf8 = text.toUtf8();
    const int status = ZBarcode_Encode_and_Buffer_Vector(
        symbol.get(), reinterpret_cast<const unsigned char *>(utf8.constData()), int(utf8.size()), 0);
    const zint_vector *vector = symbol->vector;
    // Codes below ZINT_ERROR are warnings, and their symbol is still used.
    if (status >= ZINT_ERROR || !vector || symbol->width <= 0) {
        if (error)
            *error = QString::fromLatin1(symbol->errtxt);
        return {};
    }
    LinearBarcode out;
    out.modules = symbol->width;
    out.width = vector->width;
    out.height = vector->height;
    for (const zint_vector_rect *r = vector->rectangles; r; r = r->next) {
        // Only the foreground (or black) is a bar; zint's other colours are not.
        if (r->colour > 0 && r->colour != 7)
            continue;
        out.bars.append(QRectF(r->x, r->y, r->width, r->height));
    }
    if (out.isEmpty()) {
        if (error)
            *error = QStringLiteral("the symbol has no bars");
        return {};
    }
    return out;
}

QList<QRectF> linearBarcodeBars(const LinearBarcode &symbol, const QRectF &target)
{
    QList<QRectF> out;
    if (symbol.isEmpty())
        return out;
    // Each axis has its own scale, so proportions follow the target. A symbol 200 by 100 in a
    // target 100 by 50 halves both: a bar at x 20, 4 wide, lands at 10, 2 wide. The empty check
    // above rules out dividing by zero.
    const double sx = target.width() / symbol.width;
    const double sy = target.height() / symbol.height;
    out.reserve(symbol.bars.size());
    for (const QRectF &r : symbol.bars)
        out.append(QRectF(target.x() + r.x() * sx, target.y() + r.y() * sy, r.width() * sx, r.height() * sy));
    return out;
}

void paintLinearBarcode(QPainter &painter, const LinearBarcode &symbol, const QRectF &target, const QColor &colour)
{
    for (const QRectF &bar : linearBarcodeBars(symbol, target))
        painter.fillRect(bar, colour);
}

} // namespace zv
