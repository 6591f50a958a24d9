#pragma once

#include "feature/reports/data/services/xlsx_writer.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace QCoro {
template <typename T> class Task;
}

namespace zv {

struct FinancialComparison;
struct FinancialReport;
struct InventoryReportRecord;
struct ReportPdfCanvas;
struct InventoryTransactionRecord;
struct SalesFinancialSummary;
struct SalesReportFilter;
struct SalesReportRecord;
struct ShiftReportRecord;
struct TerminalReportRecord;

// The fonts of the report PDFs, as families registered with the font database.
struct ReportPdfFonts {
    QString base;
    QString bold;
};

// Builds and writes every report export. Each report adds its own operation over the shared
// frame here: the generic CSV, JSON and PDF tables, dates, and one spreadsheet sheet per day.
class DataExportService {
public:
    using Clock = std::function<QDateTime()>;

    // `assetRoot` holds the font assets ("fonts/..."); the bundled resources by default.
    explicit DataExportService(QString assetRoot = QStringLiteral(":/assets"), Clock clock = {});

    // The generic table output in "csv", "json" or "pdf"; other formats fail before writing.
    QCoro::Task<void> writeToFile(QString path, QString format, QStringList headers, QList<QStringList> rows,
                                  QString title);
    // Streams the sheets into an .xlsx file off the interface thread.
    QCoro::Task<void> writeWorkbook(QString path, QList<XlsxSheet> sheets);

    static QString buildCsv(const QStringList &headers, const QList<QStringList> &rows);
    static QString cell(const QString &text);
    static bool containsKhmer(const QString &text);
    static QByteArray buildJson(const QStringList &headers, const QList<QStringList> &rows);
    static QByteArray buildPdf(const QString &title, const QStringList &headers, const QList<QStringList> &rows,
                               const ReportPdfFonts &fonts, const QDateTime &now);
    // Paints the generic table on an A4 landscape canvas (the PDF writer in buildPdf).
    static void paintPdf(const ReportPdfCanvas &canvas, const QString &title, const QStringList &headers,
                         const QList<QStringList> &rows, const ReportPdfFonts &fonts, const QDateTime &now);

    // The process-wide font slots, filled at the first PDF from this service's asset root.
    ReportPdfFonts fonts() const;

    // The sales report: a financial summary over the records (overall and per channel), then
    // the transaction detail; "xlsx" adds a sheet per day. Other formats get the generic table.
    QCoro::Task<void> exportSales(SalesReportFilter filter, QString format, QString path,
                                  QList<SalesReportRecord> records);

    // The parts of the sales documents, for tests.
    static QString salesPeriodLabel(const SalesReportFilter &filter);
    static QStringList salesDetailHeaders();
    static QList<QStringList> salesTextRows(const QList<SalesReportRecord> &records);
    static QString buildSalesCsv(const QList<QStringList> &rows, const QString &period,
                                 const SalesFinancialSummary &summary, const QDateTime &now);
    static QList<XlsxSheet> salesWorkbook(std::shared_ptr<const QList<SalesReportRecord>> records,
                                          const QString &period, const QDateTime &now);
    static QByteArray buildSalesPdf(const QList<QStringList> &rows, const QString &period,
                                    const SalesFinancialSummary &summary, const ReportPdfFonts &fonts,
                                    const QDateTime &now);
    static void paintSalesPdf(const ReportPdfCanvas &canvas, const QList<QStringList> &rows, const QString &period,
                              const SalesFinancialSummary &summary, const ReportPdfFonts &fonts, const QDateTime &now);

    // The financial report: heading, income statement, the channels side by side and, when
    // one came with the report, the comparison with the previous period. Any format but
    // "csv", "pdf" and "xlsx" fails with "Unsupported format: <format>" before anything is built.
    QCoro::Task<void> exportFinancial(FinancialReport report, std::optional<FinancialComparison> comparison,
                                      QString format, QString path, QString periodLabel);

    // The parts of the financial documents, for tests.
    static QString buildFinancialCsv(const FinancialReport &report, const std::optional<FinancialComparison> &comparison,
                                     const QString &period, const QDateTime &now);
    static QList<XlsxSheet> financialSheets(const FinancialReport &report,
                                            const std::optional<FinancialComparison> &comparison,
                                            const QString &period, const QDateTime &now);
    static QByteArray buildFinancialPdf(const FinancialReport &report,
                                        const std::optional<FinancialComparison> &comparison, const QString &period,
                                        const ReportPdfFonts &fonts, const QDateTime &now);
    // Paints the financial document on an A4 portrait canvas.
    static void paintFinancialPdf(const ReportPdfCanvas &canvas, const FinancialReport &report,
                                  const std::optional<FinancialComparison> &comparison, const QString &period,
                                  const ReportPdfFonts &fonts, const QDateTime &now);

    // The loaded stock lines: "xlsx" one "Inventory" sheet with typed numbers; any other format
    // the generic table titled "Inventory Report".
    QCoro::Task<void> exportInventory(QString format, QString path, QList<InventoryReportRecord> records);
    static QStringList inventoryHeaders();
    static QList<QStringList> inventoryTextRows(const QList<InventoryReportRecord> &records);
    static XlsxSheet inventorySheet(std::shared_ptr<const QList<InventoryReportRecord>> records);

    // The loaded movements: "xlsx" a "Summary" sheet and one sheet per day of the date as
    // sent; any other format the generic table titled "Inventory Transactions".
    QCoro::Task<void> exportTransactions(QString format, QString path, QList<InventoryTransactionRecord> records);
    static QStringList transactionHeaders();
    static QList<QStringList> transactionTextRows(const QList<InventoryTransactionRecord> &records);
    static QList<XlsxSheet> transactionSheets(std::shared_ptr<const QList<InventoryTransactionRecord>> records);

    // The loaded shifts: "xlsx" a "Summary" sheet and one sheet per day of the closing time as
    // sent (the opening time while open); any other format the generic table "Shift Report".
    QCoro::Task<void> exportShifts(QString format, QString path, QList<ShiftReportRecord> records);
    static QStringList shiftHeaders();
    static QList<QStringList> shiftTextRows(const QList<ShiftReportRecord> &records);
    static QList<XlsxSheet> shiftSheets(std::shared_ptr<const QList<ShiftReportRecord>> records);

    // The loaded terminals: "xlsx" one "Terminals" sheet with typed numbers; any other format
    // the generic table titled "Terminal Report".
    QCoro::Task<void> exportTerminals(QString format, QString path, QList<TerminalReportRecord> records);
    static QStringList terminalHeaders();
    static QList<QStringList> terminalTextRows(const QList<TerminalReportRecord> &records);
    static XlsxSheet terminalSheet(std::shared_ptr<const QList<TerminalReportRecord>> records);

    static QString shortDate(const QString &dateText);
    static QString dayKey(const QString &dateText);

    // A "Summary" sheet with one row per day, then one sheet per day (ascending, "Undated" last)
    // with a row per record. Groups hold indexes; rows are filled while the file is written.
    template <class Record>
    static QList<XlsxSheet> dayGroupedSheets(
        std::shared_ptr<const QList<Record>> records, const std::function<QString(const Record &)> &dayOf,
        const QStringList &summaryHeaders,
        const std::function<XlsxRow(const QString &day, const QList<const Record *> &dayRecords)> &summaryRow,
        const QStringList &detailHeaders, std::function<void(const Record &, XlsxRow &)> detailRow)
    {
        QMap<QString, QList<qsizetype>> groups;
        for (qsizetype i = 0; i < records->size(); ++i)
            groups[dayOf(records->at(i))].append(i);
        QList<XlsxRow> summary;
        for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
            QList<const Record *> dayRecords;
            for (qsizetype index : it.value())
                dayRecords.append(&records->at(index));
            summary.append(summaryRow(it.key(), dayRecords));
        }
        QList<XlsxSheet> sheets{XlsxSheet::fromRows(QStringLiteral("Summary"), summaryHeaders, std::move(summary))};
        auto detail = std::make_shared<const std::function<void(const Record &, XlsxRow &)>>(std::move(detailRow));
        for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
            auto indexes = std::make_shared<const QList<qsizetype>>(it.value());
            sheets.append(XlsxSheet{it.key(), detailHeaders, indexes->size(),
                                    [records, indexes, detail](qsizetype i, XlsxRow &row) {
                                        (*detail)(records->at(indexes->at(i)), row);
                                    }});
        }
        return sheets;
    }

private:
    QString m_assetRoot;
    Clock m_clock;
};

} // namespace zv
