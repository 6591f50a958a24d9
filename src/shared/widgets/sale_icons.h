#pragma once

#include <QPixmap>

class QColor;

namespace zv {

enum class PosPaymentMethod;

// Small line icons of the sale pages, drawn rather than shipped as files.
enum class SaleIcon { cash, card, qr, split, print, refund, receipt };

QPixmap saleIcon(SaleIcon icon, const QColor &color, int size, qreal devicePixelRatio = 1.0);
SaleIcon paymentIcon(PosPaymentMethod method);

} // namespace zv
