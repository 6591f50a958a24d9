#pragma once

#include <QWidget>

#include <memory>

namespace zv {

class Navigator;
class PrinterCubit;

// Stands where the printer settings page goes until it is built: it borrows the selling
// screen's receipt printer holder (and does not close it) and offers the way back.
class PrinterSettingsPlaceholderPage final : public QWidget {
    Q_OBJECT
public:
    PrinterSettingsPlaceholderPage(std::shared_ptr<PrinterCubit> printer, Navigator *navigator,
                                   QWidget *parent = nullptr);
    ~PrinterSettingsPlaceholderPage() override;

private:
    std::shared_ptr<PrinterCubit> m_printer;
};

} // namespace zv
