#pragma once

#include "core/enums/product_status.h"

#include <functional>

class QWidget;

namespace zv::product_detail {

// The sheet of statuses over `page`, the current one highlighted; another row is passed to
// `onChosen` and closes the sheet.
void openDetailStatusSheet(QWidget *page, ProductStatus current, std::function<void(ProductStatus)> onChosen);
// Asks before deleting; `onConfirm` runs once the user confirms.
void openDetailDeleteDialog(QWidget *page, std::function<void()> onConfirm);

} // namespace zv::product_detail
