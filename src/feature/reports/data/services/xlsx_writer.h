#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>
#include <variant>

namespace zv {

// A spreadsheet cell: empty, a whole number, a floating number or a text.
using XlsxCell = std::variant<std::monostate, qint64, double, QString>;
using XlsxRow = QList<XlsxCell>;

// One sheet of a workbook. Rows are not held: the sheet gives their count and fills row i on
// demand (from a record the caller holds), so a year of records never exists twice in memory.
struct XlsxSheet {
    using RowFiller = std::function<void(qsizetype index, XlsxRow &row)>;

    QString name;
    QStringList headers;
    qsizetype rowCount = 0;
    RowFiller fillRow;

    // A sheet over rows already built (summaries and tests).
    static XlsxSheet fromRows(QString name, QStringList headers, QList<XlsxRow> rows);
};

// The minimal SpreadsheetML writer of the report exports: inline texts, plain numbers, a bold
// header row. Every worksheet is produced while the archive is being compressed.
class XlsxWriter {
public:
    // The whole .xlsx file in memory.
    static QByteArray build(const QList<XlsxSheet> &sheets);
    // Streams the workbook into `path`; the file there is replaced only once the archive is
    // complete. Throws std::runtime_error on failure. Blocking: run it off the interface thread.
    static void write(const QString &path, const QList<XlsxSheet> &sheets);

    // Exposed for tests.
    static QString colName(int index);
    static QStringList uniqueNames(const QStringList &names);
    static std::string numberText(double value);
    static std::string sheetXml(const XlsxSheet &sheet);
    static std::string workbookXml(const QStringList &finalNames);
    static std::string contentTypesXml(int sheetCount);
    static std::string workbookRelsXml(int sheetCount);
    static std::string packageRelsXml();
    static std::string stylesXml();
};

} // namespace zv
