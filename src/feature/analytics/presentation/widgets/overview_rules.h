#pragma once

#include "feature/analytics/domain/entities/store_analytics_entities.h"

#include <QColor>
#include <QLocale>
#include <QString>

#include <optional>
#include <utility>

namespace zv {

// The store overview's rules that do not need a widget: layout by width, the comparison
// strip's texts, the donut cards' texts and the order and customer tiles' routines.

// Two section columns on a page from 900 wide.
bool overviewUsesTwoColumns(int pageWidth);
// Four summary columns on a desktop-wide page (950 up), else two.
int overviewSummaryColumns(int pageWidth);
// (available − gaps) / columns, with 12 between cells.
double overviewSummaryCellWidth(double availableWidth, int columns);
// The cell's width to height ratio.
double overviewSummaryCellRatio(double cellWidth);

// A change of 0 or more (negative zero included) reads green with an up arrow.
bool overviewChangeIsUp(double pct);
// The absolute change with one decimal and "%".
QString overviewChangeText(double pct);
// "+" or "−", the prefix, the magnitude: two decimals when fractional, none when whole.
QString overviewDifferenceText(double difference, const QString &prefix);
// The short dates of the previous range, "01 May 2024 – 07 May 2024",, or none when either end does not parse.
std::optional<QString> overviewPreviousRangeLabel(const QString &from, const QString &to,
                                                  const QLocale &locale = QLocale());

// Breakdown: the donut's size of a slice (a hairline for 0 or less) and its title ("8%").
double breakdownSectionValue(double revenue);
std::optional<QString> breakdownSectionTitle(double revenue, double total);
// The name of a slice key: its translation when known, else the key with spaces for "_".
QString breakdownSliceName(const QString &key);

// Profit and loss.
QString pnlAmountText(double amount, bool isDeduction, bool colorBySign, const QLocale &locale = QLocale());
// The margin chips' percentages: gross margin, net margin, discount rate.
struct PnlMargins {
    double gross = 0;
    double net = 0;
    double discount = 0;
};
PnlMargins pnlMargins(const ProfitAndLossSummary &summary);
// One decimal and "%", the sign kept.
QString pnlMarginText(double pct);
bool pnlHasFigures(const ProfitAndLossSummary &summary);
// The short dates "01 May 2024 - 31 May 2024", or empty when either end is missing or no date.
QString pnlPeriodText(const ProfitAndLossPeriod &period, const QLocale &locale = QLocale());
// The share of a segment in whole percent ("0%" without a basis).
QString pnlShareText(double amount, double basisAmount);
std::optional<QString> pnlSectionTitle(double amount, double basisAmount);
QColor pnlSegmentColor(const QString &key);

// Recent orders.
QString recentOrderTitle(const RecentOrderItem &order);
std::optional<QString> recentOrderChannelLabel(const QString &channel);
QString recentOrderCustomerDisplayName(const RecentOrderItem &order);
QString recentOrderSubtitle(const RecentOrderItem &order, const QString &dateText);
QString recentOrderCustomerInitials(const RecentOrderItem &order);
QString overviewCapitalize(const QString &text);
// Foreground and background of an order status.
std::pair<QColor, QColor> overviewStatusColors(const QString &status);

// Top customers.
std::optional<QString> topCustomerTierLabel(const QString &customerType);
QString topCustomerDisplayName(const TopCustomer &customer);
QString topCustomerSubtitle(const TopCustomer &customer);
QString topCustomerInitials(const TopCustomer &customer);

// count / total when total is at least 1, else 0.
double overviewShare(qint64 count, qint64 total);
// The share in whole percent, halves away from zero, and "%".
QString overviewWholePercent(double share);
// Money with no decimals ("$1,234").
QString overviewWholeMoney(double amount, const QLocale &locale = QLocale());
// A count, grouped: "1,234".
QString overviewCount(qint64 count, const QLocale &locale = QLocale());

} // namespace zv
