#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace zv {

// The shift report's status choice; its wire value is the member's name.
enum class ShiftStatusFilter { open, closed, all };

QString shiftStatusName(ShiftStatusFilter status);

struct ShiftReportFilter {
    static constexpr int pageSize = 20;

    ShiftStatusFilter status = ShiftStatusFilter::closed;
    std::optional<QString> dateFrom; // "yyyy-MM-dd"
    std::optional<QString> dateTo;   // "yyyy-MM-dd", included
    int page = 1;
    int limit = pageSize;

    ShiftReportFilter withPage(int next) const { return {status, dateFrom, dateTo, next, pageSize}; }
    // page, limit, status (also "all"), date_from, date_to, then tz only with a day.
    QList<std::pair<QString, QString>> toQueryParams(const QString &tzOffset) const;
    bool operator==(const ShiftReportFilter &) const = default;
};

// One cashier shift as the service reports it; no figure is computed here. Strict: a value of
// the wrong kind fails the whole page.
struct ShiftReportRecord {
    QString shiftId;
    QString terminalId;
    std::optional<QString> terminalName;
    QString cashierId;
    std::optional<QString> cashierName;
    QString status;
    QString openedAt;               // as sent
    std::optional<QString> closedAt; // none while the shift is open
    double openingFloat = 0;
    double closingCash = 0;
    double expectedCash = 0;
    double cashVariance = 0;
    qint64 salesCount = 0;
    double totalRevenue = 0;
    double cashSales = 0;
    double cardSales = 0;
    double qrSales = 0;
    double totalDiscounts = 0;
    double totalTax = 0;

    static ShiftReportRecord fromJson(const QJsonObject &json);
    QString terminalText() const { return terminalName.value_or(terminalId); }
    QString cashierText() const { return cashierName.value_or(cashierId); }
    // The closing time, or the opening time of a shift still open.
    const QString &lastTime() const { return closedAt ? *closedAt : openedAt; }
    bool operator==(const ShiftReportRecord &) const = default;
};

} // namespace zv
