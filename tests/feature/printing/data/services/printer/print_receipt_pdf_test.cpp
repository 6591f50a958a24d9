/*
 * Builds receipt PDFs and reads them back with the poppler command line tools, so the checks cover
 * page size, embedded fonts, extractable text and images, not the service's internals. Two further
 * tests drive the print and save dialogs: a coroutine starts the service call, the test finds the
 * visible dialog, answers it and waits for the result. The presenters are set on the service class
 * itself, so those tests install one first and clear it at the end.
 */
#include "feature/printing/data/services/printer/pos_receipt_pdf_service.h"
#include "feature/printing/presentation/widgets/receipt_print_dialog.h"
#include "feature/printing/printer_test_support.h"
#include "support/wait.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zv {
namespace {

using testing::await;
using testing::waitUntil;

// The two names take different paths in the PDF: this one stays text, while the one with the
// subscript sign U+17D2 is drawn as an image.
const QString khmerPlain = QStringLiteral("\u1791\u17B9\u1780");                   // water, no subscript
const QString khmerStacked = QStringLiteral("\u1780\u17B6\u17A0\u17D2\u179C\u17C1"); // coffee, with one

// The PDF tools of poppler-utils read what a viewer would see.
class ReceiptPdf : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running, so a machine without the tools reports
        // a skip and not a failure.
        for (const char *tool : {"pdfinfo", "pdffonts", "pdftotext", "pdfimages"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                GTEST_SKIP() << tool << " is missing: install poppler-utils (scripts/install-deps.sh)";
        }
        ASSERT_TRUE(dir.isValid());
    }

    // Numbers the files, so a test that builds two receipts keeps both. The file is closed when
    // the function returns, which puts the bytes on disk before a tool opens the path. EXPECT is
    // used because ASSERT needs a function that returns void.
    QString write(const QByteArray &pdf)
    {
        const QString path = dir.filePath(QStringLiteral("receipt-%1.pdf").arg(++files));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pdf);
        return path;
    }

    // Returns the standard output of the tool. A timeout or a non-zero exit code is recorded as a
    // failure, with the tool's error text for the latter, and the caller goes on with whatever was
    // printed.
    static QString run(const QString &tool, QStringList args)
    {
        QProcess process;
        process.start(tool, args);
        EXPECT_TRUE(process.waitForFinished(60000)) << tool.toStdString();
        EXPECT_EQ(process.exitCode(), 0) << tool.toStdString() << ": " << process.readAllStandardError().toStdString();
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    QString build(const ReceiptData &receipt, PaperWidth width = PaperWidth::mm80)
    {
        PrinterConfig config;
        config.paperWidth = width;
        return write(await(PosReceiptPdfService::buildPdf(config, receipt, std::nullopt), 60000));
    }

    QTemporaryDir dir;
    int files = 0;
};

TEST_F(ReceiptPdf, IsOnePageAsWideAsTheRoll)
{
    // A point is 1/72 inch, so 80 mm is 80 / 25.4 x 72 = 226.77. The narrow roll's page is 161.57
    // points, which is 57 mm.
    for (const auto &[width, points] :
         {std::pair{PaperWidth::mm80, "226.77"}, std::pair{PaperWidth::mm58, "161.57"}}) {
        const QString info = run(QStringLiteral("pdfinfo"), {build(testing::sampleReceipt(), width)});
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << info.toStdString();
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+") + QString::fromLatin1(points)
                                                     + QStringLiteral(" x "))))
            << info.toStdString();
    }
}

TEST_F(ReceiptPdf, SetsTextInEmbeddedFontsAndStackedKhmerAsAnImage)
{
    ReceiptData receipt = testing::sampleReceipt();
    receipt.items.append({ReceiptLineItem{khmerPlain, 1, 0.0, 0.0, std::nullopt},
                          ReceiptLineItem{khmerStacked, 1, 0.0, 0.0, std::nullopt}});
    const QString path = build(receipt);

    // pdffonts prints a header and a line of dashes first; mid(2) leaves one row per font.
    const QStringList fonts = run(QStringLiteral("pdffonts"), {path}).split(u'\n', Qt::SkipEmptyParts).mid(2);
    ASSERT_FALSE(fonts.isEmpty());
    for (const QString &row : fonts) {
        // name, type (two words), encoding, then the "emb" column.
        const QStringList columns = row.split(u' ', Qt::SkipEmptyParts);
        // Checked before at(4), which must not be called past the end of a shorter row.
        ASSERT_GE(columns.size(), 5) << row.toStdString();
        EXPECT_EQ(columns.at(4), QStringLiteral("yes")) << row.toStdString();
    }
    const QString text = run(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    for (const QString &expected : {QStringLiteral("Receipt #"), QStringLiteral("TOTAL"), QStringLiteral("$27.00"),
                                    QStringLiteral("R-0001"), khmerPlain})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << " missing from\n" << text.toStdString();
    // U+17D2 occurs only in the stacked name, so finding it would mean that name was set as text.
    EXPECT_FALSE(text.contains(QChar(0x17D2)));
    const QStringList images = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path}).split(u'\n', Qt::SkipEmptyParts);
    // Two header lines come before the list, so three lines mean at least one image.
    EXPECT_GE(images.size(), 3) << "no image for the stacked Khmer name";
}

TEST_F(ReceiptPdf, LeavesOutRowsOfZeroAmounts)
{
    ReceiptData receipt = testing::sampleReceipt();
    const QString plain = run(QStringLiteral("pdftotext"), {build(receipt), QStringLiteral("-")});
    // The sample receipt has no discount, tax or loyalty points; the second half sets two of them
    // and expects their rows to appear.
    EXPECT_FALSE(plain.contains(QStringLiteral("Discount")));
    EXPECT_FALSE(plain.contains(QStringLiteral("Tax")));
    EXPECT_FALSE(plain.contains(QStringLiteral("Loyalty")));

    receipt.discount = 2.0;
    receipt.loyaltyPointsEarned = 5;
    const QString discounted = run(QStringLiteral("pdftotext"), {build(receipt), QStringLiteral("-")});
    EXPECT_TRUE(discounted.contains(QStringLiteral("Discount")));
    EXPECT_TRUE(discounted.contains(QStringLiteral("-$2.00")));
    EXPECT_TRUE(discounted.contains(QStringLiteral("Earned: 5")));
}

// Polls the top-level windows until a visible one of the given dialog type turns up, and returns
// null after 30 seconds without one. Callers must check for null before they use it.
template <class Dialog> Dialog *openDialog()
{
    Dialog *found = nullptr;
    waitUntil(
        [&] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (auto *d = qobject_cast<Dialog *>(w); d && d->isVisible())
                    found = d;
            }
            return found != nullptr;
        },
        30000);
    return found;
}

TEST_F(ReceiptPdf, ACancelledPrintDialogIsReportedAsCancelled)
{
    PosReceiptPdfService::setPrintPresenter(&ReceiptPrintDialog::present);
    std::optional<PrintResult> result;
    // The lambda is kept in a variable because its captures live in the lambda object and not in
    // the coroutine; a temporary would be gone when the coroutine resumes.
    auto printingBody = [&]() -> QCoro::Task<> {
        result = co_await PosReceiptPdfService::previewAndPrint(PrinterConfig(), testing::sampleReceipt(), std::nullopt);
    };
    auto printing = printingBody();
    QPrintDialog *dialog = openDialog<QPrintDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->printer()->docName(), QStringLiteral("Receipt-R-0001"));
    dialog->reject();
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }, 30000));
    // Cancelling still counts as one attempt, which is the last field.
    EXPECT_EQ(*result, (PrintResult{false, QStringLiteral("Print cancelled"), 1}));
    PosReceiptPdfService::setPrintPresenter({});
}

TEST_F(ReceiptPdf, SharingSavesThePdfUnderTheReceiptsName)
{
    PosReceiptPdfService::setSharePresenter(&ReceiptShareService::share);
    std::optional<PrintResult> result;
    auto sharingBody = [&]() -> QCoro::Task<> {
        result = co_await PosReceiptPdfService::shareReceipt(PrinterConfig(), testing::sampleReceipt(), std::nullopt);
    };
    auto sharing = sharingBody();
    QFileDialog *dialog = openDialog<QFileDialog>();
    ASSERT_NE(dialog, nullptr);
    // The dialog has to propose the receipt's name by itself, so this is read before the test
    // selects its own target.
    EXPECT_TRUE(dialog->selectedFiles().value(0).endsWith(QStringLiteral("/Receipt-R-0001.pdf")));
    const QString target = dir.filePath(QStringLiteral("Receipt-R-0001.pdf"));
    // Points the dialog at the temporary directory, so the saved file goes away with the fixture.
    dialog->setDirectory(dir.path());
    dialog->selectFile(target);
    // QFileDialog::accept is protected, so it is called by name through the meta-object.
    QMetaObject::invokeMethod(dialog, "accept");
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }, 30000));
    EXPECT_EQ(*result, (PrintResult{true, std::nullopt, 1}));
    QFile saved(target);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // A success result alone doesn't show that anything was written, so the file's first bytes are
    // checked too.
    EXPECT_TRUE(saved.readAll().startsWith("%PDF"));
    PosReceiptPdfService::setSharePresenter({});
}

} // namespace
} // namespace zv
