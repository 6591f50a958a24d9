#pragma once

#include <QWidget>

#include <memory>

namespace zv {

class Navigator;
class PrinterCubit;
class SaleHistoryCubit;

// The recorded sales by day, with reprint and refund.
class SaleHistoryScreen final : public QWidget {
    Q_OBJECT
public:
    explicit SaleHistoryScreen(std::shared_ptr<SaleHistoryCubit> history, std::shared_ptr<PrinterCubit> printer, Navigator *navigator, QWidget *parent = nullptr);
    ~SaleHistoryScreen() override;
};

} // namespace zv
