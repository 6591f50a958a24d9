#pragma once

#include "feature/printing/domain/entities/receipt_template_entity.h"

#include <QColor>
#include <QIcon>

namespace zv {

// The icon of an element kind in `color`: its icon file when the console ships one, else a
// small badge with the kind's initial.
QIcon receiptElementIcon(ReceiptElementType type, const QColor &color, int size);

} // namespace zv
