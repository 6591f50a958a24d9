#pragma once

#include "feature/reports/domain/entities/financial_report.h"

#include <QColor>
#include <QString>

class QWidget;

namespace zv {

// The financial tab's sections, each a card of its own, built for one answer.

inline const QColor financialIndigo(0x5C, 0x6B, 0xC0);
inline const QColor financialTeal(0x26, 0xA6, 0x9A);

// The income statement, line by line.
QWidget *financialStatementCard(const FinancialTotals &s, QWidget *parent);
// One channel's figures under its icon and label, in its colour.
QWidget *financialChannelCard(const char *name, const QString &icon, const QString &label, const QColor &colour,
                              const FinancialTotals &totals, QWidget *parent);
// The changes against the period before, as chips.
QWidget *financialComparisonStrip(const FinancialComparison &comparison, QWidget *parent);
// The breakdown ring beside its legend.
QWidget *financialPieCard(const FinancialReport &report, QWidget *parent);
// The warning about sold lines without a cost.
QWidget *financialBanner(qint64 count, QWidget *parent);

} // namespace zv
