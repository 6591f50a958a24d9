#pragma once

#include "feature/reports/domain/entities/financial_report.h"
#include "feature/reports/presentation/pages/reports_page.h"
#include "shared/widgets/date_range_picker.h"

#include <QColor>
#include <QDate>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

namespace zv {

class FinancialReportCubit;

// The chip of one delta: "↑ 12.3%" green for zero and up, "↓ 4.0%" red below zero.
struct FinancialDeltaLook {
    QString text;
    QColor colour;
    bool operator==(const FinancialDeltaLook &) const = default;
};
FinancialDeltaLook financialDeltaLook(double percent);

// One section of the revenue ring: its size, colour and the share title ("8%"), if any.
struct FinancialRingSection {
    double size = 0;
    QColor colour;
    std::optional<QString> title;
    bool operator==(const FinancialRingSection &) const = default;
};
QList<FinancialRingSection> financialRingSections(const FinancialReport &report);

// The panel's choices, kept by the tab view and made anew with it.
struct FinancialPanelChoice {
    QString periodKey;
    std::optional<DateRange> customRange;
    SalesChannelFilter channel = SalesChannelFilter::all;

    static FinancialPanelChoice initial(QDate today);
    DateRange effectiveRange(QDate today) const;
    FinancialReportFilter toFilter(QDate today) const;
    bool operator==(const FinancialPanelChoice &) const = default;
};

// The financial tab: channel and period, then the income statement, the comparison, the
// revenue breakdown and the channel split of what its holder loaded, and the export bar.
class FinancialReportTab final : public QWidget {
    Q_OBJECT
public:
    FinancialReportTab(FinancialReportCubit *cubit, ReportTabContext context, QWidget *parent = nullptr);
    ~FinancialReportTab() override;

    const FinancialPanelChoice &choice() const;

private:
    struct Parts;
    std::unique_ptr<Parts> m_d;
};

// Registers the financial tab with the reports page.
void registerFinancialReportTab(ReportTabRegistry &registry);

} // namespace zv
