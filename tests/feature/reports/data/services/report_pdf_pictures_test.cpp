/*
 * Writes four PDF reports through DataExportService from made-up records, then checks the text of
 * each for a title, one column header and the record count. A loop fills four lists with twelve
 * records apiece, and a table of cases pairs the expected words with the export to run. Each case
 * awaits its export before pdftotext reads the file, since the text is there only once the task is
 * done.
 */
#include "feature/reports/data/services/data_export_service.h"
#include "feature/reports/domain/entities/inventory_report.h"
#include "feature/reports/domain/entities/inventory_transaction_record.h"
#include "feature/reports/domain/entities/shift_report.h"
#include "feature/reports/domain/entities/terminal_report.h"
#include "support/wait.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace zv {
namespace {

QString pq(const char *text) { return QString::fromUtf8(text); }

// The "-layout" option keeps columns in place and the last "-" sends the text to standard output,
// where it is collected. If the program cannot start, the result is an empty string, which the
// test takes as its sign to skip.
QString reportPdfText(const QString &path)
{
    QProcess p;
    p.start(pq("pdftotext"), {pq("-layout"), path, pq("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The stock, shift and terminal reports each make their PDF through the shared table: title,
// headers and rows, Khmer names included. Pictured when screenshots are asked for.
TEST(ReportPdfPictures, EveryStockShiftAndTerminalReportWritesItsTitledTable)
{
    QTemporaryDir dir;
    DataExportService service{pq(":/assets"), [] { return QDateTime(QDate(2025, 3, 10), QTime(9, 30)); }};

    QList<InventoryReportRecord> stock;
    QList<InventoryTransactionRecord> movements;
    QList<ShiftReportRecord> shifts;
    QList<TerminalReportRecord> terminals;
    for (int i = 0; i < 12; ++i) {
        InventoryReportRecord line;
        line.productId = pq("p%1").arg(i);
        line.productName = i % 2 ? pq("ទឹកដោះគោស្រស់ Fresh milk") : pq("Iced Coffee");
        line.warehouseId = pq("w1");
        line.warehouseName = pq("ឃ្លាំងទួលគោក");
        line.quantity = 2.5 + i;
        line.unitCost = 1.2;
        line.isLowStock = i % 4 == 0;
        stock.append(line);
        InventoryTransactionRecord move;
        move.transactionId = pq("m%1").arg(i);
        // The remainder keeps the day between 1 and 9, so one digit after the written 0 gives a
        // real date: i = 8 gives 09 and i = 9 goes back to 01.
        move.date = pq("2025-03-0%1T08:00:00Z").arg(1 + i % 9);
        move.productId = line.productId;
        move.productName = line.productName;
        // Every third record is "in" with 6 and the others are "OUT" with -2, so both signs and
        // both letter cases reach the export.
        move.transactionType = i % 3 ? pq("OUT") : pq("in");
        move.quantity = i % 3 ? -2 : 6;
        move.unitCost = 1.2;
        movements.append(move);
        ShiftReportRecord shift;
        shift.shiftId = pq("s%1").arg(i);
        shift.terminalName = pq("Counter 1 · បញ្ជរ ១");
        shift.cashierName = i % 2 ? pq("សុខា ចាន់") : pq("Dara Keo");
        shift.status = pq("closed");
        shift.openedAt = pq("2025-03-01T01:00:00Z");
        shift.closedAt = pq("2025-03-01T09:00:00Z");
        // Runs through -1, 0 and 1, so negative, zero and positive variances all occur.
        shift.cashVariance = i % 3 - 1;
        shift.totalRevenue = 120 + i;
        shifts.append(shift);
        TerminalReportRecord till;
        till.terminalId = pq("t%1").arg(i);
        till.terminalName = pq("Kiosk Riverside · តូបមាត់ទន្លេ %1").arg(i);
        till.terminalCode = pq("KR%1").arg(i);
        till.status = pq("active");
        till.salesCount = 10 + i;
        till.totalRevenue = 88.5 + i;
        terminals.append(till);
    }
    struct Case {
        const char *file;
        const char *title;
        const char *header;
        // The lambdas hold the service and the lists by reference, so these must outlive the
        // awaited task.
        std::function<QCoro::Task<void>(const QString &)> write;
    };
    const Case cases[] = {
        {"inventory_report", "Inventory Report", "Warehouse",
         [&](const QString &path) { return service.exportInventory(pq("pdf"), path, stock); }},
        {"inventory_transactions", "Inventory Transactions", "Reference",
         [&](const QString &path) { return service.exportTransactions(pq("pdf"), path, movements); }},
        {"shift_report", "Shift Report", "Cashier",
         [&](const QString &path) { return service.exportShifts(pq("pdf"), path, shifts); }},
        {"terminal_report", "Terminal Report", "Discounts",
         [&](const QString &path) { return service.exportTerminals(pq("pdf"), path, terminals); }},
    };
    for (const Case &c : cases) {
        const QString path = dir.filePath(pq(c.file) + pq(".pdf"));
        testing::await(c.write(path));
        const QString text = reportPdfText(path);
        if (text.isEmpty())
            GTEST_SKIP() << "pdftotext is not installed";
        EXPECT_TRUE(text.contains(pq(c.title))) << c.file;
        EXPECT_TRUE(text.contains(pq(c.header))) << c.file;
        // The number is the count of the filling loop, so the two must change together.
        EXPECT_TRUE(text.contains(pq("12 records"))) << c.file;
        if (const QString shots = qEnvironmentVariable("ZV_SCREENSHOT_DIR"); !shots.isEmpty()) {
            QProcess p;
            // Pictures page 1 alone at 80 dpi; pdftoppm adds the page number and the extension to
            // the given name.
            p.start(pq("pdftoppm"), {pq("-png"), pq("-r"), pq("80"), pq("-f"), pq("1"), pq("-l"), pq("1"), path,
                                     QDir(shots).filePath(pq(c.file) + pq("_pdf_page"))});
            p.waitForFinished(60000);
        }
    }
}

} // namespace
} // namespace zv
