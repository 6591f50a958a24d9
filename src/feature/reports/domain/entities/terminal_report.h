#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace zv {

// One request of up to 50 terminals; there is never a second page.
struct TerminalReportFilter {
    static constexpr int pageSize = 50;

    std::optional<QString> dateFrom; // "yyyy-MM-dd"
    std::optional<QString> dateTo;   // "yyyy-MM-dd", included
    int page = 1;
    int limit = pageSize;

    // The same days, always page 1 of 50.
    TerminalReportFilter withPage(int) const { return {dateFrom, dateTo, 1, pageSize}; }
    // page, limit, date_from, date_to, then tz only with a day.
    QList<std::pair<QString, QString>> toQueryParams(const QString &tzOffset) const;
    bool operator==(const TerminalReportFilter &) const = default;
};

// One terminal with the service's totals over the range. Strict like the other report records.
struct TerminalReportRecord {
    QString terminalId;
    std::optional<QString> terminalName;
    std::optional<QString> terminalCode;
    std::optional<QString> status;
    qint64 salesCount = 0;
    double totalRevenue = 0;
    double averageSale = 0;
    double cashSales = 0;
    double cardSales = 0;
    double qrSales = 0;
    double totalDiscounts = 0;
    double totalTax = 0;
    qint64 shiftsCount = 0;

    static TerminalReportRecord fromJson(const QJsonObject &json);
    QString terminalText() const { return terminalName.value_or(terminalId); }
    bool operator==(const TerminalReportRecord &) const = default;
};

} // namespace zv
