#pragma once

#include "feature/reports/domain/entities/terminal_report.h"
#include "feature/reports/presentation/pages/reports_page.h"

#include <QWidget>

#include <memory>

namespace zv {

class TerminalReportCubit;

// Whether the status chip is tinted green: only the exact text "active".
bool terminalStatusIsActive(const std::optional<QString> &status);

// The terminals tab: the range bar, the summary strip, one card per terminal and the bottom bar
// over its holder. One request of up to 50 terminals; nothing pages.
class TerminalReportTab final : public QWidget {
    Q_OBJECT
public:
    TerminalReportTab(TerminalReportCubit *cubit, ReportTabContext context, QWidget *parent = nullptr);
    ~TerminalReportTab() override;

private:
    struct Parts;
    std::unique_ptr<Parts> m_d;
};

void registerTerminalReportTab(ReportTabRegistry &registry);

} // namespace zv
