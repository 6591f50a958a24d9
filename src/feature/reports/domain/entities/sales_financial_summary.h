#pragma once

#include "core/utils/money.h"
#include "feature/reports/domain/entities/sales_report_record.h"

#include <QList>
#include <QString>

namespace zv {

// A record counts as earned income: a point-of-sale sale once completed, an online order once
// posted, partly shipped or completed and not refunded. Statuses compare in lower case.
bool isSalesEarned(const SalesReportRecord &record);
bool isSalesRefunded(const SalesReportRecord &record);

// The income statement of one channel. Amounts are whole cents, each rounded once from the
// unrounded sums.
struct SalesChannelFinancials {
    int transactions = 0;
    int earnedOrders = 0;
    int refundedOrders = 0;
    money::Cents grossSales = 0;
    money::Cents discounts = 0;
    money::Cents salesTax = 0;
    money::Cents refunds = 0;
    money::Cents netSales = 0;
    money::Cents netRevenue = 0;
    money::Cents recognizedIncome = 0;
    money::Cents platformFees = 0;
    money::Cents sellerNetPayout = 0;

    // "online" or "pos": the records of that channel (compared in lower case).
    static SalesChannelFinancials ofChannel(const QList<SalesReportRecord> &records, const QString &channel);
    static SalesChannelFinancials ofChannel(const QList<const SalesReportRecord *> &records, const QString &channel);
    // Recognised income per earned order, unrounded dollars; 0 without earned orders.
    double averageOrderValue() const;

    bool operator==(const SalesChannelFinancials &) const = default;
};

// The statement of a whole report: `transactions` counts every record, a channel neither
// online nor point of sale included; every other figure is online plus point of sale.
struct SalesFinancialSummary : SalesChannelFinancials {
    SalesChannelFinancials online;
    SalesChannelFinancials pos;

    static SalesFinancialSummary fromRecords(const QList<SalesReportRecord> &records);
    static SalesFinancialSummary fromRecords(const QList<const SalesReportRecord *> &records);

    bool operator==(const SalesFinancialSummary &) const = default;
};

// An export amount: two decimals, no grouping, no sign but the minus ("1234.50", "-1.50").
QString reportAmountText(double amount);
QString reportAmountText(money::Cents cents);

} // namespace zv
