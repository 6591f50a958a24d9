#pragma once

#include <QWidget>

#include <memory>

namespace zv {

class CustomerDisplayController;

// What the customer sees: shown in the second window, or in-app when that cannot open.
class CustomerDisplayScreen final : public QWidget {
    Q_OBJECT
public:
    explicit CustomerDisplayScreen(std::shared_ptr<CustomerDisplayController> controller, QWidget *parent = nullptr);
    ~CustomerDisplayScreen() override;
};

} // namespace zv
