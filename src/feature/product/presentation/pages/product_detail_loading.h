#pragma once

#include <QtGlobal>

#include <functional>

class QWidget;

namespace zv::product_detail {

// Blocks where the header and the first sections will be, sweeping in step with `clock`;
// its back button leaves `owner`.
QWidget *detailLoadingView(std::function<qint64()> clock, QWidget *owner);

} // namespace zv::product_detail
