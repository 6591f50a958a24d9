#pragma once

#include <QWidget>

namespace zv {

// Where the add button leads until the creation wizard exists; leaving it creates nothing.
class ProductCreatePlaceholderPage final : public QWidget {
    Q_OBJECT
public:
    explicit ProductCreatePlaceholderPage(QWidget *parent = nullptr);
};

} // namespace zv
