/*
 * Lays out orders as 100 x 150 mm invoice pages and delivers them as PDF bytes, on a printer or in
 * a file the user picks. All output passes through invoicePaint, which first measures every order,
 * so that footers can show the total page count, and then paints with the same layout code.
 * Printing and saving ask the user through replaceable functions kept in static slots, and paint
 * through worker::run. invoiceDocument and invoiceSystemDialog register the fonts before painting;
 * printOnto and paintDocument do not do so themselves.
 */
#include "feature/order/data/services/order_invoice_pdf_service.h"

#include "core/utils/kh_phone_formatter.h"
#include "core/utils/khmer_normalizer.h"
#include "core/utils/money.h"
#include "core/utils/worker.h"
#include "feature/printing/data/services/printer/receipt_pdf_layout.h"
#include "shared/widgets/dialog_result.h"
#include "shared/widgets/linear_barcode.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace zv {

namespace {

// Points per millimetre, about 2.83, so the 30 mm barcode is about 85 points wide.
constexpr double invoiceMmPt = 72 / 25.4;
// Layout lengths are in points on every device; invoicePaint scales the painter to match.
constexpr double invoiceContentWidth = OrderInvoicePdfService::pageWidthPt - 2 * OrderInvoicePdfService::marginPt;
constexpr double invoiceNumberColumn = 22;
constexpr double invoiceQtyBox = 20;
const QColor invoiceTextGrey(0x61, 0x61, 0x61);
const QColor invoiceBorderGrey(0x75, 0x75, 0x75);
const QColor invoiceFillGrey(0xEE, 0xEE, 0xEE);
const QString invoiceParcelNote = QStringLiteral("បញ្ជាក់ : !!! -- សូមជួយថតវីដេអូមុនពេលបើកកញ្ចប់អីវ៉ាន់ --!!!");
const QString invoiceBrand = QStringLiteral("ZV Shop");

QFont invoiceFont(double pt, bool bold, const QPaintDevice *device)
{
    QFont f;
    f.setFamilies({ReceiptPdfLayout::latinFamily(), ReceiptPdfLayout::khmerFamily()});
    // Qt already sizes a font by the device's resolution, and the painter is scaled by the same
    // ratio, so one of the two has to be cancelled. At 600 dpi a 9 pt text is requested as 1.08
    // pt, whose metrics come out as 9 layout units; the painter's scale of about 8.33 then brings
    // it to full size.
    f.setPointSizeF(pt * 72.0 / device->logicalDpiY());
    f.setWeight(bold ? QFont::Bold : QFont::Normal);
    // Without hinting the glyph widths grow evenly with the size, so line breaks do not shift
    // between resolutions.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

double invoiceLineHeight(double pt, bool bold, QPaintDevice *device)
{
    return QFontMetricsF(invoiceFont(pt, bold, device), device).height();
}

QImage invoiceLogo()
{
    QImage source(QStringLiteral(":/assets/images/black.png"));
    // header tests for this null image: it then paints no logo but keeps the 30-point cell, so the
    // columns stay where they are.
    if (source.isNull())
        return {};
    QImage tinted(source.size(), QImage::Format_ARGB32_Premultiplied);
    tinted.fill(Qt::transparent);
    QPainter p(&tinted);
    p.drawImage(0, 0, source);
    // SourceIn keeps the alpha of the picture and replaces its colour, so the logo prints solid
    // black and its transparent parts stay empty.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(tinted.rect(), Qt::black);
    p.end();
    return tinted;
}

// A section's Khmer images, drawn once per text, size, weight and width.
class InvoiceKhmerCache {
public:
    const QImage *get(const QString &text, double pt, bool bold, double width = 0)
    {
        // Null tells the caller that the text has no subscript signs and can be typeset directly.
        if (!hasCoeng(text))
            return nullptr;
        // All four values are in the key, so rowHeight and row must ask with the same width to
        // share one drawing.
        const QString key = QStringLiteral("%1|%2|%3|%4").arg(text).arg(pt).arg(int(bold)).arg(width);
        auto it = m_images.find(key);
        if (it == m_images.end())
            it = m_images.insert(key, ReceiptPdfLayout::rasterizeKhmerText(text, bold, pt, width));
        // The pointer reaches into the hash and may not survive the next insert, so use it before
        // asking for another text.
        return &*it;
    }

private:
    QHash<QString, QImage> m_images;
};

QSizeF invoiceImageSize(const QImage &image, double maxWidth)
{
    // Images are taken to hold three pixels to the point, so 300 x 60 pixels cover 100 x 20
    // points. With a maxWidth of 80 both sides shrink alike, to 80 x 16.
    QSizeF size(image.width() / 3.0, image.height() / 3.0);
    if (maxWidth > 0 && size.width() > maxWidth)
        size *= maxWidth / size.width();
    return size;
}

// Paints, or with no painter only measures, one order's pages.
class InvoiceSectionPainter {
public:
    InvoiceSectionPainter(const SaleOrderEntity &order, QPaintDevice *device, const QImage &logo)
        : m_order(order), m_device(device), m_logo(logo)
    {
        QString error;
        const QString number = order.orderNumber.trimmed();
        // Without an order number the barcode stays empty, and header moves the brand up into its
        // place.
        if (!number.isEmpty())
            m_barcode = encodeLinearBarcode(LinearSymbology::code128, number, &error);
        m_address = OrderInvoicePdfService::invoiceAddressLine(order.shippingAddress);
        // One label per order line, in the same order, so that row can use a single index for
        // both. An order without lines gets a table header and no rows.
        if (order.lines)
            for (const OrderLineItem &line : *order.lines)
                m_labels.append(OrderInvoicePdfService::itemDescriptionLabel(line));
        m_totalItems = OrderInvoicePdfService::totalItemQuantity(order);
    }

    // The pages this section takes.
    int measure()
    {
        // With a null painter the helpers return heights and draw nothing. Page numbers do not
        // affect any height, so zeroes will do here.
        return run(nullptr, nullptr, 0, 0);
    }

    // Paints the pages, the first numbered `firstPage` of `pageCount`; `next` starts a page.
    void paint(QPainter &painter, const std::function<void()> &next, int firstPage, int pageCount)
    {
        run(&painter, &next, firstPage, pageCount);
    }

private:
    double text(QPainter *p, const QString &t, double pt, bool bold, double x, double y, double w,
                int align = Qt::AlignLeft, const QColor &colour = Qt::black, bool wrap = false)
    {
        const QFont font = invoiceFont(pt, bold, m_device);
        const QFontMetricsF fm(font, m_device);
        const int flags = align | (wrap ? Qt::TextWordWrap : Qt::TextSingleLine);
        // Wrapped text is measured in a box 1e6 points high, so that only the width limits it; a
        // single line takes one font height whatever its length.
        const double h = wrap ? fm.boundingRect(QRectF(0, 0, w, 1e6), flags, t).height() : fm.height();
        if (p) {
            p->setFont(font);
            p->setPen(colour);
            p->drawText(QRectF(x, y, w, h), flags, t);
        }
        return h;
    }

    // A text as its Khmer image when it has subscript signs, else typeset.
    double khOrText(QPainter *p, const QString &t, double pt, bool bold, double x, double y, double w,
                    double imageWidth = 0, bool wrap = false)
    {
        // imageWidth is for the rasterizer, while w limits the drawn size: an image wider than w
        // is shrunk and not cut. The wrap flag matters only for typeset text.
        if (const QImage *image = m_kh.get(t, pt, bold, imageWidth)) {
            const QSizeF size = invoiceImageSize(*image, w);
            if (p)
                p->drawImage(QRectF(x, y, size.width(), size.height()), *image);
            return size.height();
        }
        return text(p, t, pt, bold, x, y, w, Qt::AlignLeft, Qt::black, wrap);
    }

    double divider(QPainter *p, double x, double y)
    {
        // The two points of space above and below the dots are part of the returned height, so
        // callers add no gap of their own.
        return 2 + text(p, QString(60, u'.'), 8, false, x, y + 2, invoiceContentWidth, Qt::AlignLeft, invoiceTextGrey) + 2;
    }

    double header(QPainter *p, double x, double y)
    {
        const double top = y;
        // Logo cell, 30 x 30 with the logo inside 20 x 20.
        if (p && !m_logo.isNull()) {
            QSizeF s = QSizeF(m_logo.size()).scaled(QSizeF(20, 20), Qt::KeepAspectRatio);
            p->drawImage(QRectF(x + (30 - s.width()) / 2, y + (30 - s.height()) / 2, s.width(), s.height()), m_logo);
        }
        const double barcodeW = 30 * invoiceMmPt;
        const double barcodeH = 12 * invoiceMmPt;
        const double middleX = x + 30 + 4;
        // The middle column takes what the logo cell, two gaps of 4 points and the barcode leave
        // over; a long order number wraps within it.
        const double middleW = invoiceContentWidth - 30 - 4 - 4 - barcodeW;
        double my = y;
        my += text(p, QStringLiteral("Order #: ") + m_order.orderNumber, 9, true, middleX, my, middleW, Qt::AlignLeft,
                   Qt::black, true);
        my += 1;
        // An order without a creation time shows the current one. The clock is read again when
        // painting, which cannot move the layout because the date is a single line.
        const QDateTime when = m_order.createdAt.value_or(QDateTime::currentDateTime());
        my += text(p, QStringLiteral("Date: ") + when.toString(QStringLiteral("dd/MM/yyyy HH:mm")), 9, false, middleX, my,
                   middleW);
        const double rightX = x + invoiceContentWidth - barcodeW;
        double ry = y;
        if (!m_barcode.isEmpty()) {
            if (p)
                paintLinearBarcode(*p, m_barcode, QRectF(rightX, ry, barcodeW, barcodeH));
            ry += barcodeH + 1;
        }
        if (p) {
            QFont brand = invoiceFont(10, true, m_device);
            brand.setLetterSpacing(QFont::AbsoluteSpacing, 0.5 * 72.0 / m_device->logicalDpiY());
            p->setFont(brand);
            p->setPen(Qt::black);
            p->drawText(QRectF(rightX, ry, barcodeW, invoiceLineHeight(10, true, m_device)), Qt::AlignHCenter, invoiceBrand);
        }
        ry += invoiceLineHeight(10, true, m_device);
        // The tallest of the three columns decides, so the divider below clears the logo cell, a
        // wrapped order number and the brand alike.
        return std::max({30.0, my - top, ry - top});
    }

    double fromBlock(QPainter *p, double x, double y)
    {
        const double top = y;
        const double label = QFontMetricsF(invoiceFont(9, true, m_device), m_device).horizontalAdvance(QStringLiteral("From: "));
        text(p, QStringLiteral("From: "), 9, true, x, y, label + 1);
        // Label and name share a line, so the taller of the two counts and not their sum. The name
        // is set larger, at 11 against 9 points.
        y += std::max(invoiceLineHeight(9, true, m_device),
                      khOrText(p, OrderInvoicePdfService::shopName(), 11, true, x + label, y, invoiceContentWidth - label));
        y += text(p, QStringLiteral("Phone: ") + KhPhoneFormatter::forDisplay(OrderInvoicePdfService::shopPhoneLine()), 9,
                  false, x, y, invoiceContentWidth);
        // The note is shown only as an image; if get gives none, its space is left out too. The
        // khOrText call below asks with the same size, weight and width, so the image is drawn
        // once.
        if (m_kh.get(invoiceParcelNote, 10, true)) {
            y += 1;
            y += khOrText(p, invoiceParcelNote, 10, true, x, y, invoiceContentWidth);
        }
        return y - top;
    }

    double toBlock(QPainter *p, double x, double y)
    {
        const double top = y;
        QString phone;
        // A shipping address decides the phone even when its own is empty; customerPhone serves
        // only orders that have no address.
        if (m_order.shippingAddress)
            phone = m_order.shippingAddress->phone;
        else
            phone = m_order.customerPhone.value_or(QString());
        phone = phone.isEmpty() ? QString() : KhPhoneFormatter::forDisplay(phone);
        const QString customer = m_order.customerName.value_or(QString());
        const double label = QFontMetricsF(invoiceFont(9, true, m_device), m_device).horizontalAdvance(QStringLiteral("To: "));
        text(p, QStringLiteral("To: "), 9, true, x, y, label + 1);
        y += std::max(invoiceLineHeight(9, true, m_device),
                      khOrText(p, customer.isEmpty() ? QStringLiteral("-") : customer, 9, true, x + label, y,
                               invoiceContentWidth - label));
        const QString recipient = m_order.shippingAddress ? m_order.shippingAddress->recipientName : QString();
        // The recipient gets a line only when it adds something: the same name as the customer is
        // not repeated, while under a customer shown as "-" it still appears.
        if (!recipient.isEmpty() && recipient != customer)
            y += khOrText(p, recipient, 9, false, x, y, invoiceContentWidth);
        // The address is the one text in this block that may wrap, so the page header's height
        // differs between orders and has to be measured.
        if (!m_address.isEmpty())
            y += khOrText(p, m_address, 9, false, x, y, invoiceContentWidth, invoiceContentWidth, true);
        if (!phone.isEmpty())
            y += text(p, QStringLiteral("Tel: ") + phone, 9, false, x, y, invoiceContentWidth);
        return y - top;
    }

    // Stacks the three blocks and adds a gap of 4 points. run repeats this on each page, so a long
    // address takes room from the rows on all pages of its order.
    double pageHeader(QPainter *p, double x, double y)
    {
        const double top = y;
        y += header(p, x, y);
        y += divider(p, x, y);
        y += fromBlock(p, x, y);
        y += divider(p, x, y);
        y += toBlock(p, x, y);
        return y - top + 4;
    }

    // The footer mixes 9 pt bold and 10 pt normal text; the taller one sets where the content
    // above must stop.
    double footerHeight() { return std::max(invoiceLineHeight(9, true, m_device), invoiceLineHeight(10, false, m_device)); }

    void footer(QPainter *p, double x, double y, int page, int count)
    {
        const double first = (invoiceContentWidth - 4) / 3;
        const double second = invoiceContentWidth - 4 - first;
        text(p, QStringLiteral("Total items"), 9, true, x, y, first);
        text(p, QString::number(m_totalItems), 9, true, x, y, first, Qt::AlignRight);
        text(p, m_order.orderNumber + QStringLiteral(" · Page %1/%2").arg(page).arg(count), 10, false, x + first + 4, y,
             second, Qt::AlignRight, invoiceTextGrey);
    }

    double tableHeaderHeight() { return invoiceLineHeight(9, true, m_device) + 4; }

    void tableHeader(QPainter *p, double x, double y)
    {
        const double h = tableHeaderHeight();
        if (p) {
            p->fillRect(QRectF(x, y, invoiceContentWidth, h), invoiceFillGrey);
            p->setPen(QPen(invoiceBorderGrey, 0.5));
            p->drawRect(QRectF(x, y, invoiceNumberColumn, h));
            p->drawRect(QRectF(x + invoiceNumberColumn, y, invoiceContentWidth - invoiceNumberColumn, h));
        }
        text(p, QStringLiteral("No."), 9, true, x + 2, y + 2, invoiceNumberColumn - 4, Qt::AlignHCenter);
        const double dx = x + invoiceNumberColumn + 2;
        const double dw = invoiceContentWidth - invoiceNumberColumn - 4;
        text(p, QStringLiteral("Description"), 9, true, dx, y + 2, dw - invoiceQtyBox);
        text(p, QStringLiteral("Qty"), 9, true, dx + dw - invoiceQtyBox, y + 2, invoiceQtyBox, Qt::AlignRight);
    }

    double rowHeight(int i)
    {
        // Has to match dw in row: 12 is the padding of 6 points on either side of the cell, and
        // the quantity box takes the rest.
        const double descWidth = invoiceContentWidth - invoiceNumberColumn - 12 - invoiceQtyBox;
        double h = invoiceLineHeight(8, true, m_device);
        // The 54 is the same deduction written as one number: 22 for the number column, 12 for
        // padding and 20 for the quantity box. A change to any of these must be made in both
        // forms, here and in row.
        if (const QImage *image = m_kh.get(m_labels[i], 8, false, invoiceContentWidth - 54))
            h = std::max(h, invoiceImageSize(*image, descWidth).height());
        return h + 4;
    }

    void row(QPainter *p, int i, double x, double y, double h)
    {
        if (p) {
            p->setPen(QPen(invoiceBorderGrey, 0.5));
            p->setBrush(Qt::NoBrush);
            p->drawRect(QRectF(x, y, invoiceNumberColumn, h));
            p->drawRect(QRectF(x + invoiceNumberColumn, y, invoiceContentWidth - invoiceNumberColumn, h));
        }
        // Centres one 8 pt line in the row, which a Khmer image may have made taller.
        const double mid = y + (h - invoiceLineHeight(8, false, m_device)) / 2;
        text(p, QString::number(i + 1), 8, false, x + 2, mid, invoiceNumberColumn - 4, Qt::AlignHCenter);
        const double dx = x + invoiceNumberColumn + 6;
        const double dw = invoiceContentWidth - invoiceNumberColumn - 12 - invoiceQtyBox;
        if (const QImage *image = m_kh.get(m_labels[i], 8, false, invoiceContentWidth - 54)) {
            const QSizeF size = invoiceImageSize(*image, dw);
            if (p)
                p->drawImage(QRectF(dx, y + (h - size.height()) / 2, size.width(), size.height()), *image);
        } else {
            // A typeset label that is too long is cut at the edge of its column instead of running
            // into the quantity. The comma keeps both calls under the one if, and the restore
            // below ends the clip with this cell.
            if (p)
                p->save(), p->setClipRect(QRectF(dx, y, dw, h));
            text(p, m_labels[i], 8, false, dx, mid, dw);
            if (p)
                p->restore();
        }
        // lines is set whenever a row exists, because run counts the rows by m_labels and those
        // come from the order's lines.
        const qint64 qty = (*m_order.lines)[i].quantity;
        text(p, QStringLiteral("×") + QString::number(qty), 8, true, dx + dw, mid, invoiceQtyBox, Qt::AlignRight);
    }

    double amountHeight() { return invoiceLineHeight(9, true, m_device) + 2; }

    void amount(QPainter *p, double x, double y)
    {
        text(p, QStringLiteral("Amount"), 9, false, x, y + 2, invoiceContentWidth);
        text(p, QStringLiteral("$") + money::decimalText(m_order.totalAmount), 9, true, x, y + 2, invoiceContentWidth,
             Qt::AlignRight);
    }

    // Goes through one order's pages, measuring or painting. Both passes must break pages at the
    // same places, so every height is computed without regard to p; a height that depended on the
    // painter would make the page totals in the footers wrong.
    int run(QPainter *p, const std::function<void()> *next, int firstPage, int pageCount)
    {
        const double m = OrderInvoicePdfService::marginPt;
        // The top edge of the footer. Content may end exactly here, but anything reaching past it
        // moves to a new page.
        const double bottom = OrderInvoicePdfService::pageHeightPt - m - footerHeight();
        int pages = 1;
        double y = m + pageHeader(p, m, m);
        auto newPage = [&] {
            // The finished page gets its footer before next() leaves it, as nothing can be added
            // afterwards. With firstPage 3, the second page of this order is numbered 3 + 2 - 1 =
            // 4, so pages may be raised only after this call.
            footer(p, m, bottom, firstPage + pages - 1, pageCount);
            if (p)
                (*next)();
            ++pages;
            y = m + pageHeader(p, m, m);
        };
        if (y + tableHeaderHeight() > bottom)
            newPage();
        tableHeader(p, m, y);
        y += tableHeaderHeight();
        for (int i = 0; i < m_labels.size(); ++i) {
            const double h = rowHeight(i);
            // A row is moved whole and not split. A continued page repeats the page header but not
            // the table header.
            if (y + h > bottom)
                newPage();
            row(p, i, m, y, h);
            y += h;
        }
        y += 2;
        // The amount can land alone on a last page; the measuring pass takes this branch too, so
        // that page is in the total.
        if (y + amountHeight() > bottom)
            newPage();
        amount(p, m, y);
        footer(p, m, bottom, firstPage + pages - 1, pageCount);
        return pages;
    }

    // The order and m_logo are references, so both must outlive this object; invoicePaint keeps
    // them for its whole run.
    const SaleOrderEntity &m_order;
    QPaintDevice *m_device;
    const QImage &m_logo;
    LinearBarcode m_barcode;
    QString m_address;
    QStringList m_labels;
    qint64 m_totalItems = 0;
    InvoiceKhmerCache m_kh;
};

void invoicePaint(const QList<SaleOrderEntity> &orders, QPagedPaintDevice *device)
{
    const QImage logo = invoiceLogo();
    QList<int> pageCounts;
    int total = 0;
    for (const SaleOrderEntity &order : orders) {
        // The first footer already shows the total, so all orders are counted before any painting.
        // Orders of 2 and 3 pages give a total of 5, and the second order starts at page 3.
        InvoiceSectionPainter measure(order, device, logo);
        pageCounts.append(measure.measure());
        total += pageCounts.last();
    }
    QPainter painter;
    if (!painter.begin(device))
        throw std::runtime_error("Cannot start the invoice document");
    // The scale needs an active painter, so it follows begin(). From here one unit is one point:
    // the factor is 1 at 72 dpi and about 8.33 at 600 dpi.
    painter.scale(device->logicalDpiX() / 72.0, device->logicalDpiY() / 72.0);
    const std::function<void()> next = [device] {
        if (!device->newPage())
            throw std::runtime_error("Cannot add an invoice page");
    };
    int page = 1;
    for (qsizetype i = 0; i < orders.size(); ++i) {
        // begin() has already opened the first page; calling next() for the first order too would
        // put a blank page in front.
        if (i > 0)
            next();
        // A new section is built for painting, so the Khmer images are drawn a second time, but
        // only one order's images are held at any moment.
        InvoiceSectionPainter section(orders[i], device, logo);
        section.paint(painter, next, page, total);
        page += pageCounts[i];
    }
    // Ended explicitly, because a failure noticed only in the painter's destructor could not be
    // reported.
    if (!painter.end())
        throw std::runtime_error("Cannot finish the invoice document");
}

QPageLayout invoicePageLayout()
{
    // ExactMatch keeps Qt from replacing the size with a standard paper close to it. The margins
    // are zero because the layout applies marginPt itself.
    return QPageLayout(QPageSize(QSizeF(100, 150), QPageSize::Millimeter, QStringLiteral("100 x 150 mm"),
                                 QPageSize::ExactMatch),
                       QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point);
}

QByteArray invoiceDocument(const QList<SaleOrderEntity> &orders, const QString &title)
{
    ReceiptPdfLayout::ensureFonts();
    QByteArray bytes;
    {
        // The inner block destroys the writer before the buffer it writes to, and both before
        // bytes is read.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        // At 72 dpi a device unit is a point, so the scale set in invoicePaint is 1 for PDFs.
        writer.setResolution(72);
        writer.setTitle(title);
        writer.setCreator(OrderInvoicePdfService::shopName());
        writer.setPageLayout(invoicePageLayout());
        invoicePaint(orders, &writer);
    }
    if (bytes.isEmpty())
        throw std::runtime_error("The invoice PDF is empty");
    return bytes;
}

// The print dialog's page setup (its Properties) on a queue that offers no 100 x 150 mm paper
// of its own falls back to its first paper (US Letter): as it shows, it is set to the invoice's
// custom page. Its page thumbnail scales the application's font by points, which the console's
// pixel-sized font does not have (a "Point size <= 0" warning on each paint): the thumbnail is
// drawn here from the page size the page setup shows.
class InvoicePageSetupFilter : public QObject {
public:
    // The dialog is the parent and deletes the filter along with itself; Qt drops a destroyed
    // object from the application's filters.
    explicit InvoicePageSetupFilter(QWidget *dialog) : QObject(dialog), m_dialog(dialog) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The filter sits on the whole application and sees the events of every widget, so the
        // cheap test of the type comes first, and widgets outside this dialog pass untouched.
        if (event->type() != QEvent::Show && event->type() != QEvent::Paint)
            return false;
        auto *widget = qobject_cast<QWidget *>(watched);
        QWidget *setup = widget ? pageSetupOf(widget) : nullptr;
        if (!setup)
            return false;
        if (event->type() == QEvent::Show && widget == setup)
            showInvoicePage(setup);
        if (event->type() == QEvent::Paint && widget->parentWidget() &&
            widget->parentWidget()->objectName() == u"preview") {
            // Returning true keeps the widget's own paint code from running; otherwise it would
            // paint over this thumbnail.
            paintThumbnail(widget, setup);
            return true;
        }
        return false;
    }

private:
    // The page setup holding the widget, inside this print dialog (its Properties is a window
    // of its own).
    QWidget *pageSetupOf(QWidget *widget) const
    {
        QWidget *setup = nullptr;
        // Remembers the nearest page setup on the way up, but gives it out only once the dialog is
        // found among the ancestors too. A page setup that belongs to another dialog therefore
        // gives null.
        for (QWidget *w = widget; w; w = w->parentWidget()) {
            if (!setup && w->inherits("QPageSetupWidget"))
                setup = w;
            if (w == m_dialog)
                return setup;
        }
        return nullptr;
    }

    static void showInvoicePage(QWidget *setup)
    {
        auto *sizes = setup->findChild<QComboBox *>(QStringLiteral("pageSizeCombo"));
        auto *units = setup->findChild<QComboBox *>(QStringLiteral("unitCombo"));
        auto *width = setup->findChild<QDoubleSpinBox *>(QStringLiteral("pageWidth"));
        auto *height = setup->findChild<QDoubleSpinBox *>(QStringLiteral("pageHeight"));
        // The controls are looked up by object name inside Qt's own widget. If one is not found,
        // nothing is touched, so the page setup is not left half changed.
        if (!sizes || !units || !width || !height)
            return;
        const QPageSize page = invoicePageLayout().pageSize();
        const QVariant current = sizes->currentData();
        if (current.canConvert<QPageSize>() && current.value<QPageSize>().isEquivalentTo(page))
            return;
        // An entry of the same size offered by the queue is preferred; the custom fields are
        // filled in only when there is none.
        const int offered = sizes->findData(QVariant::fromValue(page));
        if (offered >= 0) {
            sizes->setCurrentIndex(offered);
            return;
        }
        // The custom entry is recognised as the first one with no data attached, the others being
        // expected to carry their page size.
        int custom = -1;
        for (int i = 0; i < sizes->count() && custom < 0; ++i)
            if (!sizes->itemData(i).isValid())
                custom = i;
        const int mm = units->findData(QVariant::fromValue(QPageLayout::Millimeter));
        if (custom < 0 || mm < 0)
            return;
        // The unit combo follows a user's pick only (activated).
        units->setCurrentIndex(mm);
        QMetaObject::invokeMethod(units, "activated", Q_ARG(int, mm));
        sizes->setCurrentIndex(custom);
        // The numbers go in last, once the unit is millimetres; entered earlier, 100 and 150 would
        // be taken in the unit shown before.
        const QSizeF size = page.size(QPageSize::Millimeter);
        width->setValue(size.width());
        height->setValue(size.height());
    }

    static void paintThumbnail(QWidget *preview, QWidget *setup)
    {
        auto *width = setup->findChild<QDoubleSpinBox *>(QStringLiteral("pageWidth"));
        auto *height = setup->findChild<QDoubleSpinBox *>(QStringLiteral("pageHeight"));
        // Without two positive sides there is no page shape to scale, so nothing is drawn.
        if (!width || !height || width->value() <= 0 || height->value() <= 0)
            return;
        const QSizeF page(width->value(), height->value());
        const QSizeF room = QSizeF(preview->size()) * 0.9;
        // Fits the page into nine tenths of the widget and keeps its proportions: a widget of 200
        // x 200 leaves room for 180 x 180, where a 100 x 150 page shows as 120 x 180.
        const QSizeF shown = page.scaled(room, Qt::KeepAspectRatio);
        QRectF rect(QPointF(0, 0), shown);
        rect.moveCenter(QRectF(preview->rect()).center());
        QPainter p(preview);
        p.fillRect(rect.translated(3, 3), preview->palette().mid());
        p.fillRect(rect, preview->palette().light());
        p.setPen(preview->palette().color(QPalette::Dark));
        p.drawRect(rect);
    }

    // Reads as null once the dialog is destroyed, so pageSetupOf then matches no widget.
    QPointer<QWidget> m_dialog;
};

QCoro::Task<bool> invoiceSystemDialog(QString jobName, QList<SaleOrderEntity> orders, QWidget *parent)
{
    // Shared, because the lambda given to the worker holds its own share and so keeps the printer
    // alive until the painting is done.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    OrderInvoicePdfService::preparePrinter(*printer, jobName);
    QPointer<QPrintDialog> dialog = new QPrintDialog(printer.get(), parent);
    DeleteLaterGuard guard{QPointer<QDialog>(dialog.data())};
    // Installed before open(), as the filter acts on the Show event that opening causes.
    qApp->installEventFilter(new InvoicePageSetupFilter(dialog.data()));
    dialog->open();
    const int result = co_await dialogResult(dialog.data());
    if (result != QDialog::Accepted)
        co_return false;
    // Choosing a printer in the dialog gives the job that printer's default paper (US Letter
    // on many queues); the invoice is a 100 x 150 mm page whatever the queue's default.
    printer->setFullPage(true);
    printer->setPageLayout(invoicePageLayout());
    // The printer is painted off the interface thread, as the PDF is; the fonts are
    // registered here first.
    ReceiptPdfLayout::ensureFonts();
    // Awaited, so true is returned only after the pages have been painted.
    co_await worker::run(nullptr, [printer, orders] { OrderInvoicePdfService::printOnto(*printer, orders); });
    co_return true;
}

OrderInvoicePdfService::PrintDialog &invoiceDialogSlot()
{
    // Set up on first use and returned by reference, which is how setPrintDialog replaces it for
    // the whole program.
    static OrderInvoicePdfService::PrintDialog dialog = &invoiceSystemDialog;
    return dialog;
}

} // namespace

const QString &OrderInvoicePdfService::shopName()
{
    static const QString name = QStringLiteral("ZV Mart Online");
    return name;
}

const QString &OrderInvoicePdfService::shopPhoneLine()
{
    static const QString phone = QStringLiteral("012345678 / 098765432");
    return phone;
}

QByteArray OrderInvoicePdfService::buildPdf(const SaleOrderEntity &order)
{
    return invoiceDocument({order}, QStringLiteral("Invoice ") + order.orderNumber);
}

QByteArray OrderInvoicePdfService::buildBatchPdf(const QList<SaleOrderEntity> &orders)
{
    return invoiceDocument(orders, QStringLiteral("Invoices (%1)").arg(orders.size()));
}

void OrderInvoicePdfService::preparePrinter(QPrinter &printer, const QString &jobName)
{
    // This is only the state the dialog starts from: once the user has accepted,
    // invoiceSystemDialog sets the page again and printOnto the resolution.
    printer.setDocName(jobName);
    printer.setFullPage(true);
    printer.setPageLayout(invoicePageLayout());
    printer.setResolution(72);
}

void OrderInvoicePdfService::printOnto(QPrinter &printer, const QList<SaleOrderEntity> &orders)
{
    // The dialog may have set the printer's own resolution; in points the fonts are sized,
    // shaped and spaced as in the saved PDF. Printers that keep their own resolution are
    // painted scaled.
    printer.setResolution(72);
    invoicePaint(orders, &printer);
}

void OrderInvoicePdfService::paintDocument(const QList<SaleOrderEntity> &orders, QPagedPaintDevice *device)
{
    invoicePaint(orders, device);
}

QString OrderInvoicePdfService::truncate(const QString &text, int codePoints)
{
    // Counts code points and not UTF-16 units, so a surrogate pair is not cut in half. The
    // ellipsis uses up one place: with a limit of 5, "abcdef" becomes "abcd…" and "abcde" stays
    // whole. The limit must be at least 1, since fromUcs4 takes a size of -1 as a request to
    // search for a terminator.
    const QList<uint> points = text.toUcs4();
    if (points.size() <= codePoints)
        return text;
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(points.constData()), codePoints - 1) + QStringLiteral("…");
}

QString OrderInvoicePdfService::itemDescriptionLabel(const OrderLineItem &line)
{
    QStringList parts;
    const QString hs = line.hsCode.value_or(QString()).trimmed();
    if (!hs.isEmpty())
        parts.append(hs);
    // The name is cut on its own first, so that a long one leaves room for the variant. A code of
    // 6 characters, a name of 40 and the variant "Red" give 6 + 3 + 30 + 3 + 3 = 45, within the 55
    // allowed for the whole label.
    parts.append(truncate(normalizeKhmer(line.productName.trimmed()), 30));
    const QString variant = line.variantLabel.value_or(QString()).trimmed();
    if (!variant.isEmpty())
        parts.append(normalizeKhmer(variant));
    return truncate(parts.join(QStringLiteral(" · ")), 55);
}

QString OrderInvoicePdfService::invoiceAddressLine(const std::optional<OrderAddress> &address)
{
    if (!address)
        return {};
    const QString line = address->displayLine().trimmed();
    if (line.isEmpty())
        return {};
    // The line is shortened to start at the first part beginning with this word: "No 5, Street 3,
    // ភូមិ A, City" becomes "ភូមិ A, City". Blank parts are dropped, so doubled commas do not
    // survive the join.
    const QString village = QStringLiteral("ភូមិ");
    QStringList parts;
    for (const QString &part : line.split(u','))
        if (!part.trimmed().isEmpty())
            parts.append(part.trimmed());
    for (qsizetype i = 0; i < parts.size(); ++i)
        if (parts[i].startsWith(village))
            return parts.mid(i).join(QStringLiteral(", "));
    // No part begins with the word, so a place inside a part will do; without one the whole line
    // is kept, so that the invoice still shows an address.
    const qsizetype at = line.indexOf(village);
    return at >= 0 ? line.mid(at).trimmed() : line;
}

qint64 OrderInvoicePdfService::totalItemQuantity(const SaleOrderEntity &order)
{
    qint64 sum = 0;
    if (order.lines)
        for (const OrderLineItem &line : *order.lines)
            sum += line.quantity;
    return sum;
}

QCoro::Task<bool> OrderInvoicePdfService::previewAndPrint(SaleOrderEntity order, QWidget *parent)
{
    // Copied out of the slot before waiting, so replacing the slot while a dialog is open does not
    // disturb this call.
    const PrintDialog dialog = invoiceDialogSlot();
    co_return co_await dialog(QStringLiteral("Invoice-") + order.orderNumber, {order}, parent);
}

QCoro::Task<bool> OrderInvoicePdfService::previewAndPrintBatch(QList<SaleOrderEntity> orders, QWidget *parent)
{
    // An empty batch is answered like a cancelled dialog, with false and without asking the user.
    if (orders.isEmpty())
        co_return false;
    const PrintDialog dialog = invoiceDialogSlot();
    co_return co_await dialog(QStringLiteral("Invoices-%1").arg(orders.size()), orders, parent);
}

void OrderInvoicePdfService::setPrintDialog(PrintDialog dialog)
{
    // An empty function restores the system dialog, so the slot always holds something that can be
    // called.
    invoiceDialogSlot() = dialog ? std::move(dialog) : PrintDialog(&invoiceSystemDialog);
}

namespace {

QCoro::Task<std::optional<QString>> invoiceSaveSystemDialog(QString suggestedName, QWidget *parent)
{
    QPointer<QFileDialog> dialog = new QFileDialog(parent, QString(), suggestedName, QStringLiteral("PDF (*.pdf)"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    // No suffix is added by the dialog; saveToPickedLocation does that through withPdfExtension,
    // whichever picker is in use.
    dialog->setDefaultSuffix(QString());
    dialog->setMimeTypeFilters({QStringLiteral("application/pdf")});
    DeleteLaterGuard guard{QPointer<QDialog>(dialog.data())};
    dialog->open();
    const int result = co_await dialogResult(dialog.data());
    // The dialog may be destroyed during the wait, for instance with its parent, so the pointer is
    // tested before the dialog is asked for its files.
    if (!dialog || result != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        co_return std::nullopt;
    co_return dialog->selectedFiles().constFirst();
}

// The folder the last invoice was saved in, for this run of the console.
QString &invoiceLastFolder()
{
    static QString folder;
    return folder;
}

OrderInvoicePdfService::SaveLocationPicker &invoiceSaveSlot()
{
    // Works as invoiceDialogSlot does, for the function that asks where to save.
    static OrderInvoicePdfService::SaveLocationPicker picker = &invoiceSaveSystemDialog;
    return picker;
}

} // namespace

QString OrderInvoicePdfService::saveFolder()
{
    // Never the program's own folder: the last one used, else the user's documents.
    if (!invoiceLastFolder().isEmpty() && QDir(invoiceLastFolder()).exists())
        return invoiceLastFolder();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Some systems report no documents folder; the home folder then takes its place.
    return documents.isEmpty() ? QDir::homePath() : documents;
}

void OrderInvoicePdfService::forgetSaveFolder()
{
    // After this saveFolder answers as in a fresh run, with the documents folder.
    invoiceLastFolder().clear();
}

QString OrderInvoicePdfService::withPdfExtension(const QString &path)
{
    // The test ignores case: "A.PDF" stays as it is, while "A.txt" becomes "A.txt.pdf".
    return path.toLower().endsWith(QStringLiteral(".pdf")) ? path : path + QStringLiteral(".pdf");
}

void OrderInvoicePdfService::setSaveLocationPicker(SaveLocationPicker picker)
{
    invoiceSaveSlot() = picker ? std::move(picker) : SaveLocationPicker(&invoiceSaveSystemDialog);
}

QCoro::Task<std::optional<QString>> OrderInvoicePdfService::saveToPickedLocation(SaleOrderEntity order, QWidget *parent)
{
    // Built before the user is asked, so an order that cannot be drawn fails without a dialog; a
    // cancelled pick simply discards the bytes.
    const QByteArray bytes = co_await worker::run(nullptr, [order] { return buildPdf(order); });
    const SaveLocationPicker picker = invoiceSaveSlot();
    const QString name = QStringLiteral("Invoice-") + order.orderNumber + QStringLiteral(".pdf");
    const std::optional<QString> chosen = co_await picker(QDir(saveFolder()).filePath(name), parent);
    if (!chosen || chosen->isEmpty())
        co_return std::nullopt;
    const QString path = withPdfExtension(*chosen);
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // or short write leaves an existing invoice as it was. The chain stops at the first step that
    // fails.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error(QStringLiteral("The file %1 could not be written").arg(path).toStdString());
    // Remembered only after the commit, so a folder that could not be written to is not suggested
    // next time.
    invoiceLastFolder() = QFileInfo(path).absolutePath();
    co_return path;
}

} // namespace zv
