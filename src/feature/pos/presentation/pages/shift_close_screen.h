#pragma once

#include <QWidget>

#include <memory>

namespace zv {

class Navigator;
class PosShiftReportCubit;

// Closes the open shift with its Z report.
class ShiftCloseScreen final : public QWidget {
    Q_OBJECT
public:
    explicit ShiftCloseScreen(std::shared_ptr<PosShiftReportCubit> report, Navigator *navigator, QWidget *parent = nullptr);
    ~ShiftCloseScreen() override;

private:
    struct Parts;
    void renderReport();

    std::unique_ptr<Parts> m_d;
};

} // namespace zv
