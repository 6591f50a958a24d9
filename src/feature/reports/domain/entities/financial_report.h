#pragma once

#include "core/utils/clearable_arg.h"
#include "feature/reports/domain/entities/report_page.h"

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>
#include <utility>

namespace zv {

// One income statement as the service computes it; the console recomputes none of it.
// Readers take numbers only: a text where a number belongs fails the read.
struct FinancialTotals {
    double grossSales = 0;
    double discounts = 0;
    double salesTax = 0;
    double refunds = 0;
    double netSales = 0;
    double netRevenue = 0;
    double cogs = 0;
    double grossProfit = 0;
    double operatingExpenses = 0;
    double netProfit = 0;
    qint64 missingCostLines = 0; // lines without cost data: gross profit may be overstated

    static FinancialTotals fromJson(const QJsonObject &json);
    bool operator==(const FinancialTotals &) const = default;
};

struct FinancialPieSegment {
    QString key;
    QString label;
    double amount = 0;

    static FinancialPieSegment fromJson(const QJsonObject &json);
    bool operator==(const FinancialPieSegment &) const = default;
};

// Checked when present and kept for nothing: the console shows none of it.
struct FinancialExpenses {
    static FinancialExpenses fromJson(const QJsonObject &json);
    bool operator==(const FinancialExpenses &) const = default;
};

struct FinancialReport {
    QString queryType = QStringLiteral("all");
    FinancialTotals summary; // the chosen channel scope
    FinancialTotals total;
    FinancialTotals online;
    FinancialTotals pos;
    std::optional<FinancialExpenses> expenses;
    double basisAmount = 0; // what each pie segment's share is taken of
    QList<FinancialPieSegment> segments;

    static FinancialReport fromJson(const QJsonObject &json);
    // Gross sales, net revenue, cost of goods, operating expenses or net profit not zero.
    bool hasData() const;
    bool operator==(const FinancialReport &) const = default;
};

struct FinancialComparisonSide {
    FinancialTotals summary;

    static FinancialComparisonSide fromJson(const QJsonObject &json);
    bool operator==(const FinancialComparisonSide &) const = default;
};

struct FinancialComparison {
    FinancialComparisonSide current;
    FinancialComparisonSide previous;
    QMap<QString, double> deltas; // the service's percentage change per metric key

    static FinancialComparison fromJson(const QJsonObject &json);
    // 0 for a key the service did not send.
    double delta(const QString &key) const { return deltas.value(key, 0.0); }
    bool operator==(const FinancialComparison &) const = default;
};

struct FinancialReportFilter {
    SalesChannelFilter channel = SalesChannelFilter::all;
    std::optional<QString> dateFrom; // "yyyy-MM-dd"
    std::optional<QString> dateTo;   // "yyyy-MM-dd", included

    // Channel all, the first to the last day of `today`'s month.
    static FinancialReportFilter currentMonth(QDate today);
    static QString formatDate(QDate date);
    // date_from, date_to, tz (only with a day), query_type (not for all): in this order.
    QList<std::pair<QString, QString>> toQueryParams(const QString &tzOffset) const;
    // "All dates" unless both days are set, else "<from> to <to>".
    QString periodLabel() const;

    bool operator==(const FinancialReportFilter &) const = default;
};

enum class FinancialStatus { idle, loading, loaded, error, exporting, exported };

struct FinancialReportState {
    FinancialStatus status = FinancialStatus::idle;
    FinancialReportFilter filter;
    std::optional<FinancialReport> report;
    std::optional<FinancialComparison> comparison; // none when its fetch failed
    std::optional<QString> errorMessage;
    std::optional<QString> exportedFilePath; // set only while exported

    // An argument left out keeps its field; std::nullopt clears it. A filter left out keeps it.
    FinancialReportState copyWith(FinancialStatus nextStatus, std::optional<FinancialReportFilter> nextFilter = {},
                                  ClearableArg<FinancialReport> nextReport = {},
                                  ClearableArg<FinancialComparison> nextComparison = {},
                                  ClearableArg<QString> nextError = {}, ClearableArg<QString> nextPath = {}) const;

    bool operator==(const FinancialReportState &) const = default;
};

} // namespace zv
