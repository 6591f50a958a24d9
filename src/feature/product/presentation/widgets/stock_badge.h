#pragma once

#include <QLabel>
#include <QtGlobal>

namespace zv {

// One line with a list row's stock: available, all reserved or out of stock, and the reserve.
class StockBadge final : public QLabel {
    Q_OBJECT
public:
    explicit StockBadge(QWidget *parent = nullptr);
    void setStock(qint64 stock, qint64 reserved);
};

} // namespace zv
