/*
 * Checks the invoice PDFs from the outside, by running poppler's command line tools on the bytes
 * and matching what they print, and then follows the print path up to a CUPS queue. Small builders
 * make the orders, OrderInvoicePdfService renders them, and invoicePdfTool turns the result into
 * text that the tests search. The print dialog set through setPrintDialog outlives a single call,
 * so the test that replaces it puts the default back. Tests whose poppler tools or cupsd are not
 * installed skip themselves.
 */
#include "feature/order/data/services/order_invoice_pdf_service.h"
#include "support/printer_sink.h"
#include "support/private_cupsd.h"
#include "support/wait.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QTimer>
#include <QFile>
#include <QPrintDialog>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zv {
namespace {

// Runs one of poppler's tools on the PDF and hands back what it printed.
QString invoicePdfTool(const QString &tool, const QByteArray &pdf, QStringList args = {})
{
    // The directory and the PDF in it are removed on return, by which time the tool has been
    // waited for.
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/invoice.pdf");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(pdf);
    // Closing flushes the bytes to disk; the tool opens the file by its path and would otherwise
    // read a short one.
    file.close();
    QProcess process;
    args.append(path);
    // pdftotext wants its options first, then the input, then the output, where "-" stands for
    // standard output. The call becomes "pdftotext -layout [args] path -"; the other tools print
    // without being asked.
    if (tool == u"pdftotext") {
        args.prepend(QStringLiteral("-layout"));
        args.append(QStringLiteral("-"));
    }
    process.start(tool, args);
    // Blocks for up to a minute. A tool that does not start leaves the output empty, so the
    // caller's expectation on the text fails rather than this helper.
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The images of `pdfimages -list` placed at 216 ppi (three pixels a point), masks left out.
int invoiceImagesAt216(const QString &list)
{
    int n = 0;
    for (const QString &line : list.split(u'\n')) {
        // simplified() folds the column padding so that the split gives one cell per column. Cell
        // 2 is the image type, which reads "smask" or "mask" for masks, and cell 12 is the
        // horizontal ppi. The size check passes over the ruler line and blank lines.
        const QStringList cells = line.simplified().split(u' ');
        if (cells.size() > 13 && cells[2] == u"image" && cells[12] == u"216")
            ++n;
    }
    return n;
}

bool invoicePdfToolsPresent()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

// Prices, SKU and product id stay at their defaults, so tests built on this must not expect line
// amounts other than those.
OrderLineItem invoiceLine(const QString &name, qint64 quantity, std::optional<QString> hs = std::nullopt,
                          std::optional<QString> variant = std::nullopt)
{
    OrderLineItem line;
    line.productName = name;
    line.quantity = quantity;
    line.hsCode = std::move(hs);
    line.variantLabel = std::move(variant);
    return line;
}

// The totals are fixed on purpose for the checks below: 1250 prints as $12.50, and quantities 2
// and 3 make the "Total items 5". An empty number gives an order without a number in its footer.
// No shipping address is set, so the customer's name and phone are what the invoice can show.
SaleOrderEntity invoiceOrder(const QString &number)
{
    SaleOrderEntity order;
    order.id = number;
    order.orderNumber = number;
    order.customerName = QStringLiteral("Dara Kim");
    order.customerPhone = QStringLiteral("012345678");
    order.totalAmount = 1250;
    order.createdAt = QDateTime(QDate(2026, 12, 1), QTime(9, 30));
    order.lines = QList<OrderLineItem>{invoiceLine(QStringLiteral("Iced Coffee"), 2), invoiceLine(QStringLiteral("T-Shirt"), 3)};
    return order;
}

TEST(OrderInvoiceLabelTest, TruncatesJoinsAndCutsTheAddress)
{
    const QString forty(40, u'a');
    // The ellipsis counts towards the limit: 40 letters cut to 30 give 29 letters and the sign.
    EXPECT_EQ(OrderInvoicePdfService::truncate(forty, 30), QString(29, u'a') + QStringLiteral("…"));
    const QString fiftyFive(55, u'b');
    // A text exactly as long as the limit is left whole.
    EXPECT_EQ(OrderInvoicePdfService::truncate(fiftyFive, 55), fiftyFive);
    // Code, trimmed name and variant are joined in that order; parts that are not set leave no
    // separator, as the next check shows with a name alone cut to 30.
    EXPECT_EQ(OrderInvoicePdfService::itemDescriptionLabel(
                  invoiceLine(QStringLiteral(" Shirt "), 1, QStringLiteral("HS1"), QStringLiteral("Red / XL"))),
              QStringLiteral("HS1 · Shirt · Red / XL"));
    EXPECT_EQ(OrderInvoicePdfService::itemDescriptionLabel(invoiceLine(forty, 1)).size(), 30);

    OrderAddress address;
    address.addressLine1 = QStringLiteral("x");
    // The Khmer line takes precedence over addressLine1, and what stands before ភូមិ is dropped,
    // here "12, St 5, ".
    address.addressLineKh = QStringLiteral("12, St 5, ភូមិ ក, ឃុំ ខ");
    EXPECT_EQ(OrderInvoicePdfService::invoiceAddressLine(address), QStringLiteral("ភូមិ ក, ឃុំ ខ"));
    // The cut goes by the word and not by commas, so a house number written straight before it is
    // dropped as well.
    address.addressLineKh = QStringLiteral("ផ្ទះ 3 ភូមិ ក");
    EXPECT_EQ(OrderInvoicePdfService::invoiceAddressLine(address), QStringLiteral("ភូមិ ក"));
    address.addressLineKh.reset();
    // Without a Khmer line the Latin one is used whole, street and house number included.
    address.addressLine1 = QStringLiteral("House 3, St 5");
    EXPECT_EQ(OrderInvoicePdfService::invoiceAddressLine(address), QStringLiteral("House 3, St 5"));
    EXPECT_EQ(OrderInvoicePdfService::invoiceAddressLine(std::nullopt), QString());
}

TEST(OrderInvoicePdfTest, OneOrderPageHoldsItsTexts)
{
    if (!invoicePdfToolsPresent())
        GTEST_SKIP() << "poppler-utils is not installed";
    SaleOrderEntity order = invoiceOrder(QStringLiteral("ORD-1"));
    OrderAddress address;
    address.recipientName = QStringLiteral("Dara Kim");
    address.addressLine1 = QStringLiteral("House 3, St 5");
    order.shippingAddress = address; // its phone is empty
    const QByteArray pdf = OrderInvoicePdfService::buildPdf(order);
    const QString info = invoicePdfTool(QStringLiteral("pdfinfo"), pdf);
    // 283 x 425 points is the 100 x 150 mm label in whole points.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+283 x 425 pts")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Invoice ORD-1"))) << info.toStdString();
    const QString text = invoicePdfTool(QStringLiteral("pdftotext"), pdf);
    for (const char *expected : {"Order #: ORD-1", "×2", "×3", "Total items", "$12.50", "ORD-1 · Page 1/1", "To:"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    // The layout mode pads columns with blanks, so the label and its figure are matched with a
    // flexible gap.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Total items\\s+5")))) << text.toStdString();
    // Customer and recipient have the same name here, and it must be printed once, not once for
    // each.
    EXPECT_EQ(text.count(QStringLiteral("Dara Kim")), 1) << text.toStdString();
    // An address with an empty phone prints no phone line at all: the customer's own 012345678 is
    // not used in its place. The batch test below has no address and does print that number.
    EXPECT_FALSE(text.contains(QStringLiteral("Tel: "))) << text.toStdString();
    const QString fonts = invoicePdfTool(QStringLiteral("pdffonts"), pdf);
    // pdffonts starts with a heading and a ruler line, which mid(2) skips. Each remaining font row
    // must have a "yes" among its flag columns.
    for (const QString &line : fonts.split(u'\n').mid(2))
        if (!line.trimmed().isEmpty())
            EXPECT_TRUE(line.contains(QStringLiteral(" yes "))) << line.toStdString();
}

TEST(OrderInvoicePdfTest, BatchCountsPagesAcrossOrders)
{
    if (!invoicePdfToolsPresent())
        GTEST_SKIP() << "poppler-utils is not installed";
    // This order has neither number nor name, to show what the footer and the recipient line fall
    // back to.
    SaleOrderEntity nameless = invoiceOrder(QString());
    nameless.customerName.reset();
    // Page numbers run through the whole batch, so three one-page orders give 1/3, 2/3 and 3/3
    // instead of 1/1 each.
    const QByteArray pdf = OrderInvoicePdfService::buildBatchPdf(
        {invoiceOrder(QStringLiteral("ORD-1")), invoiceOrder(QStringLiteral("ORD-2")), nameless});
    EXPECT_TRUE(invoicePdfTool(QStringLiteral("pdfinfo"), pdf).contains(QStringLiteral("Invoices (3)")));
    const QString text = invoicePdfTool(QStringLiteral("pdftotext"), pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("ORD-1 · Page 1/3"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("ORD-2 · Page 2/3"))) << text.toStdString();
    // With no number the footer begins at the dot; the pattern demands a blank or the start of the
    // text before it, so a stray number would fail the match.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("(^|\\s)· Page 3/3")))) << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("To:\\s+-")))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Tel: 012 345 678"))) << text.toStdString();
}

TEST(OrderInvoicePdfTest, KhmerWithSubscriptsIsPlacedAsAnImage)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdfimages")).isEmpty())
        GTEST_SKIP() << "poppler-utils is not installed";
    SaleOrderEntity order = invoiceOrder(QStringLiteral("ORD-K"));
    // Both builds use the same order except for this name, so a difference in the image count can
    // be put down to the name.
    order.customerName = QStringLiteral("សុភ័ក្ត្រ ឈឹម");
    const QString withCoeng = invoicePdfTool(QStringLiteral("pdfimages"), OrderInvoicePdfService::buildPdf(order), {QStringLiteral("-list")});
    order.customerName = QStringLiteral("សុខា ចាន់");
    const QString without = invoicePdfTool(QStringLiteral("pdfimages"), OrderInvoicePdfService::buildPdf(order), {QStringLiteral("-list")});
    // The parcel note is always an image; the name adds one more only when it has subscripts.
    EXPECT_GE(invoiceImagesAt216(without), 1) << without.toStdString();
    // Comparing the two counts keeps the check independent of how many other images the page
    // carries.
    EXPECT_EQ(invoiceImagesAt216(withCoeng) - invoiceImagesAt216(without), 1)
        << withCoeng.toStdString() << without.toStdString();
}

TEST(OrderInvoicePdfTest, LongTablesFlowOntoFurtherPages)
{
    if (!invoicePdfToolsPresent())
        GTEST_SKIP() << "poppler-utils is not installed";
    SaleOrderEntity order = invoiceOrder(QStringLiteral("ORD-L"));
    QList<OrderLineItem> lines;
    // Forty lines are more than one label can hold, so the table has to break, and "Item 39"
    // proves that the last line was not lost.
    for (int i = 0; i < 40; ++i)
        lines.append(invoiceLine(QStringLiteral("Item %1").arg(i), 1));
    order.lines = lines;
    const QByteArray pdf = OrderInvoicePdfService::buildBatchPdf({order, invoiceOrder(QStringLiteral("ORD-S"))});
    const QString text = invoicePdfTool(QStringLiteral("pdftotext"), pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("ORD-L · Page 1/"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Item 39")));
    // The short order comes last, so its page number must equal the total. A total above 2 means
    // the long order took at least two pages: if it took two, the footer reads "ORD-S · Page 3/3".
    const QRegularExpressionMatch last = QRegularExpression(QStringLiteral("ORD-S · Page (\\d+)/(\\d+)")).match(text);
    ASSERT_TRUE(last.hasMatch());
    EXPECT_EQ(last.captured(1), last.captured(2));
    EXPECT_GT(last.captured(2).toInt(), 2);
}

TEST(OrderInvoicePrintTest, EmptyBatchOpensNoDialogAndJobsAreNamed)
{
    QStringList jobs;
    // Stands in for the dialog: it records the job name and reports success. It holds a reference
    // to the local list, so it must be removed again before this test returns.
    OrderInvoicePdfService::setPrintDialog([&jobs](QString job, QList<SaleOrderEntity>, QWidget *) -> QCoro::Task<bool> {
        jobs.append(job);
        co_return true;
    });
    // An empty batch answers false without asking the dialog, which the untouched job list
    // confirms.
    EXPECT_FALSE(testing::await(OrderInvoicePdfService::previewAndPrintBatch({}, nullptr)));
    EXPECT_TRUE(jobs.isEmpty());
    EXPECT_TRUE(testing::await(OrderInvoicePdfService::previewAndPrintBatch({invoiceOrder(QStringLiteral("A")), invoiceOrder(QStringLiteral("B"))}, nullptr)));
    EXPECT_TRUE(testing::await(OrderInvoicePdfService::previewAndPrint(invoiceOrder(QStringLiteral("ORD-1")), nullptr)));
    // A batch is named by its count, a single order by its number.
    EXPECT_EQ(jobs, (QStringList{QStringLiteral("Invoices-2"), QStringLiteral("Invoice-ORD-1")}));
    // An empty function brings back the system dialog for later tests.
    OrderInvoicePdfService::setPrintDialog({});
}

// What pdftotext -bbox reads: every word with its box, to a tenth of a point.
QStringList invoiceWordBoxes(const QByteArray &pdf)
{
    const QString html = invoicePdfTool(QStringLiteral("pdftotext"), pdf, {QStringLiteral("-bbox")});
    QStringList words;
    // The groups are the four edges of the box and then the word. The object is static so that the
    // pattern is compiled once.
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QStringList box;
        for (int i = 1; i <= 4; ++i)
            box.append(QString::number(m.captured(i).toDouble(), 'f', 1));
        // Gives entries such as "To:@10.0,20.3,24.1,30.2". Rounding to a tenth absorbs tiny
        // differences between two renderings, and keeping document order lets whole lists be
        // compared.
        words.append(m.captured(5) + QLatin1Char('@') + box.join(QLatin1Char(',')));
    }
    return words;
}

// The print dialog is handed the invoice's own page, and the pages that reach the printer are
// the saved PDF's: same page size, same words in the same places, Khmer shaped as there, even
// when the printer comes back from the dialog at its own resolution.
TEST(OrderInvoicePrintTest, ThePrinterGetsTheInvoicePageAndDrawsWhatThePdfDraws)
{
    if (!invoicePdfToolsPresent())
        GTEST_SKIP() << "poppler-utils is not installed";
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    // Writing to a PDF file makes QPrinter work without a real printer and leaves pages that can
    // be read back.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("printed.pdf")));
    OrderInvoicePdfService::preparePrinter(printer, QStringLiteral("Invoices-2"));
    const QPageLayout handed = printer.pageLayout();
    EXPECT_EQ(handed.pageSize().size(QPageSize::Millimeter), QSizeF(100, 150));
    EXPECT_EQ(handed.orientation(), QPageLayout::Portrait);
    // The printable area starts at 0,0 and covers the full page, so no margin shifts or shrinks
    // the invoice.
    EXPECT_EQ(printer.pageRect(QPrinter::Point), QRectF(0, 0, 283, 425));
    EXPECT_EQ(printer.docName(), QStringLiteral("Invoices-2"));

    SaleOrderEntity khmer = invoiceOrder(QStringLiteral("ORD-20261216-0042"));
    khmer.customerName = QStringLiteral("សុខា ចាន់");
    OrderAddress address;
    address.recipientName = QStringLiteral("ចាន់ សុខា");
    address.addressLineKh = QStringLiteral("ផ្ទះ 12, ភូមិ ទួលគោក, សង្កាត់ ទឹកល្អក់");
    address.phone = QStringLiteral("098765432");
    khmer.shippingAddress = address;
    const QList<SaleOrderEntity> orders{khmer, invoiceOrder(QStringLiteral("ORD-7"))};

    printer.setResolution(1200); // as a printer driver may leave it
    // The resolution was changed after preparePrinter, so the drawing has to scale by what the
    // printer reports now and not by what it was prepared with.
    OrderInvoicePdfService::printOnto(printer, orders);
    QFile printed(printer.outputFileName());
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    const QByteArray printedPdf = printed.readAll();
    const QByteArray savedPdf = OrderInvoicePdfService::buildBatchPdf(orders);

    const QString info = invoicePdfTool(QStringLiteral("pdfinfo"), printedPdf);
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+283 x 425 pts")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\b")))) << info.toStdString();
    const QStringList printedWords = invoiceWordBoxes(printedPdf);
    // Two failed readings would both be empty and compare as equal, so the list must hold words
    // first.
    ASSERT_FALSE(printedWords.isEmpty());
    EXPECT_EQ(printedWords, invoiceWordBoxes(savedPdf));
    EXPECT_EQ(invoicePdfTool(QStringLiteral("pdftotext"), printedPdf), invoicePdfTool(QStringLiteral("pdftotext"), savedPdf));
}

// Through the system print dialog to a queue of the test's own cupsd, as the single order's
// card and the batch both print: picking the queue gives the job the queue's default paper,
// and the invoice still arrives on its 100 x 150 mm page; the dialog's Properties show that
// page, and nothing warns of a font's point size on the way.
TEST(OrderInvoicePrintTest, TheInvoiceReachesAPrintServerQueueOnItsOwnPage)
{
    if (testing::PrivateCupsd::daemonPath().isEmpty())
        GTEST_SKIP() << "cupsd is not installed";
    testing::PrivateCupsd cupsd;
    ASSERT_TRUE(cupsd.start()) << cupsd.error().toStdString();
    // The CUPS client library reads this variable, which is how the dialog comes to see the
    // private server. It has to be set before the dialog opens and is unset at the end.
    qputenv("CUPS_SERVER", cupsd.socketPath().toLocal8Bit());
    testing::PrinterSink sink;
    ASSERT_TRUE(sink.start());
    // The sink must be listening first, since its port becomes part of the queue's address. What
    // the queue sends there is what a printer would receive.
    ASSERT_TRUE(cupsd.addRawQueue(QStringLiteral("zv-invoices"), QStringLiteral("socket://127.0.0.1:%1").arg(sink.port())))
        << cupsd.error().toStdString();
    OrderInvoicePdfService::setPrintDialog({});

    // The console's application font is pixel-sized.
    const QFont appFont = QApplication::font();
    // A font with a pixel size reports a point size of -1. Code that hands that on to another font
    // triggers the "Point size <= 0" warning gathered below.
    QFont pixelFont = appFont;
    pixelFont.setPixelSize(14);
    QApplication::setFont(pixelFont);
    // The message handler is a plain function pointer, so its lambda cannot capture and needs a
    // static list; clearing it allows for repeated runs.
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) {
        if (m.contains(QStringLiteral("Point size <= 0")))
            warnings.append(m);
    });

    QWidget host;
    host.resize(800, 600);
    host.show();
    for (const bool batch : {false, true}) {
        SCOPED_TRACE(batch ? "batch" : "one order");
        const qsizetype before = sink.jobs().size();
        // The task stays in this variable while the dialog is worked by hand, and is awaited after
        // the dialog has been accepted. The host as parent is what lets findChild reach the
        // dialog.
        auto job = batch ? OrderInvoicePdfService::previewAndPrintBatch(
                               {invoiceOrder(QStringLiteral("A")), invoiceOrder(QStringLiteral("B"))}, &host)
                         : OrderInvoicePdfService::previewAndPrint(invoiceOrder(QStringLiteral("ORD-1")), &host);
        QPrintDialog *dialog = nullptr;
        ASSERT_TRUE(testing::waitUntil([&] {
            dialog = host.findChild<QPrintDialog *>();
            return dialog && dialog->isVisible();
        }));
        // The dialog, and its Properties, show the invoice's page, not the queue's default paper.
        EXPECT_EQ(dialog->printer()->pageLayout().pageSize().size(QPageSize::Millimeter).toSize(), QSize(100, 150));
        QString shownPage;
        QSizeF shownSize;
        // Queued before the click, because the click does not come back until Properties is
        // closed. The timer fires while it is open, reads its fields and accepts it.
        QTimer::singleShot(0, dialog, [&] {
            QWidget *properties = nullptr;
            // The properties dialog belongs to Qt's private classes, so it is found by class name
            // and its fields by their object names.
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->inherits("QPrintPropertiesDialog"))
                    properties = w;
            // Leaves the shown values empty, which the two expectations after the click then
            // report.
            if (!properties)
                return;
            auto *combo = properties->findChild<QComboBox *>(QStringLiteral("pageSizeCombo"));
            auto *width = properties->findChild<QDoubleSpinBox *>(QStringLiteral("pageWidth"));
            auto *height = properties->findChild<QDoubleSpinBox *>(QStringLiteral("pageHeight"));
            if (combo && width && height) {
                shownPage = combo->currentText();
                shownSize = QSizeF(width->value(), height->value());
            }
            properties->grab(); // its page thumbnail is painted too
            static_cast<QDialog *>(properties)->accept();
        });
        QPushButton *propertiesButton = dialog->findChild<QPushButton *>(QStringLiteral("properties"));
        ASSERT_TRUE(propertiesButton);
        propertiesButton->click();
        EXPECT_EQ(shownPage, QStringLiteral("Custom"));
        EXPECT_EQ(shownSize, QSizeF(100, 150));
        dialog->accept();
        EXPECT_TRUE(testing::await(std::move(job), 60000));
        // Waits for a new job and for its connection to close, since a PDF read earlier could be
        // cut short.
        ASSERT_TRUE(testing::waitUntil(
            [&] { return sink.jobs().size() > before && sink.isClosed(int(sink.jobs().size()) - 1); }, 60000))
            << cupsd.error().toStdString();
        const QByteArray pdf = sink.jobs().constLast();
        // 100 x 150 mm is 283.46 x 425.20 pt; US Letter would be 612 x 792.
        static const QRegularExpression box(QStringLiteral("/MediaBox \\[0 0 ([\\d.]+) ([\\d.]+)\\]"));
        const QRegularExpressionMatch m = box.match(QString::fromLatin1(pdf));
        ASSERT_TRUE(m.hasMatch()) << pdf.left(200).toStdString();
        // Half a point of tolerance admits a page given in whole points: 283 is 0.46 away from
        // 283.46.
        EXPECT_NEAR(m.captured(1).toDouble(), 283.46, 0.5);
        EXPECT_NEAR(m.captured(2).toDouble(), 425.20, 0.5);
    }
    // The handler and the font apply to the whole process, so both go back before the result is
    // judged.
    qInstallMessageHandler(previous);
    QApplication::setFont(appFont);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
    qunsetenv("CUPS_SERVER");
}

} // namespace
} // namespace zv
