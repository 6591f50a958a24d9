/*
 * Paints the receipt sketch as a sheet of white paper with a soft shadow. setContent computes the
 * layout and fixes the widget's height from it; paintEvent then only walks the stored items, after
 * moving the origin inside the padding so their rectangles can be used unchanged. Image files are
 * read the first time they are painted and then kept by path.
 */
#include "feature/printing/presentation/widgets/receipt_preview_view.h"

#include "shared/widgets/svg_icon.h"

#include <QPainter>

#include <cmath>

namespace zv {

namespace rp = receipt_preview;
using Shape = ReceiptPreviewItem::Shape;

namespace {

const QColor boxGrey(0xEE, 0xEE, 0xEE);
const QColor stripGrey(0xF5, 0xF5, 0xF5);
const QColor mutedInk(0, 0, 0, 138);
const QColor strongInk(0, 0, 0, 222);

// Three finder squares and a few modules: enough to read as a QR code at any size.
void drawQrGlyph(QPainter &p, const QRectF &box, const QColor &ink)
{
    // The glyph is a grid of 7 by 7 modules, with each finder square taking 3 by 3 of them.
    const double m = box.width() / 7.0;
    auto finder = [&](double x, double y) {
        // A pen of 0.6 modules, centred on a square inset by 0.3, fills the finder out to exactly
        // 3 modules. The 1 px minimum keeps the outline visible in small codes.
        p.setPen(QPen(ink, std::max(1.0, m * 0.6)));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(x + m * 0.3, y + m * 0.3, m * 2.4, m * 2.4));
        p.fillRect(QRectF(x + m * 0.95, y + m * 0.95, m * 1.1, m * 1.1), ink);
    };
    finder(box.left(), box.top());
    finder(box.right() - 3 * m, box.top());
    finder(box.left(), box.bottom() - 3 * m);
    p.fillRect(QRectF(box.left() + 4 * m, box.top() + 4 * m, m, m), ink);
    p.fillRect(QRectF(box.left() + 5.5 * m, box.top() + 5 * m, m, m), ink);
    p.fillRect(QRectF(box.left() + 4.5 * m, box.top() + 5.8 * m, m * 0.8, m * 0.8), ink);
}

void drawImageInBox(QPainter &p, const QRectF &box, const QImage &image)
{
    // A file that could not be decoded leaves just the grey box.
    if (image.isNull())
        return;
    // Keeps the picture's ratio and also enlarges small ones: 80 x 40 in a 96 x 36 box becomes 72
    // x 36, with 12 px free on the left and right.
    const QSizeF fitted = QSizeF(image.size()).scaled(box.size(), Qt::KeepAspectRatio);
    const QRectF target(box.center().x() - fitted.width() / 2, box.center().y() - fitted.height() / 2, fitted.width(),
                        fitted.height());
    p.drawImage(target, image);
}

} // namespace

ReceiptPreviewView::ReceiptPreviewView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("receiptPreviewPaper"));
    setFixedWidth(int(rp::paperWidth) + 2 * shadowMargin);
}

void ReceiptPreviewView::setContent(const ReceiptElementList &elements, bool showLogo, double logoHeightMm)
{
    // The layout must be stored first, since sizeHint reads its height. update is still needed
    // afterwards, because new content of the same height causes no resize.
    m_layout = layoutReceiptPreview(elements, showLogo, logoHeightMm, m_riel);
    setFixedHeight(sizeHint().height());
    update();
}

QSize ReceiptPreviewView::sizeHint() const
{
    // Rounded up so a fraction of a pixel is not cut off: 100.3 + 16 gives 117.
    const int paperHeight = int(std::ceil(m_layout.contentHeight + 2 * rp::paperPadding));
    return {int(rp::paperWidth) + 2 * shadowMargin, paperHeight + 2 * shadowMargin};
}

// A failed load is stored too, as a null image, so it is not tried again on every paint. The
// reference points into the cache; use it before the next call, which may insert.
const QImage &ReceiptPreviewView::imageAt(const QString &path)
{
    auto found = m_images.find(path);
    if (found == m_images.end())
        found = m_images.insert(path, QImage(path));
    return *found;
}

void ReceiptPreviewView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF paper(shadowMargin, shadowMargin, rp::paperWidth, height() - 2.0 * shadowMargin);
    // Three faint layers, the largest first and shifted 2 px down, overlap so that the shadow
    // darkens towards the paper. The paper is drawn over them and has to come after.
    for (int i = 3; i >= 1; --i) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 10));
        p.drawRoundedRect(paper.adjusted(-i, -i + 2, i, i + 2), 2 + i, 2 + i);
    }
    p.setBrush(Qt::white);
    p.setPen(QPen(QColor(0xE0, 0xE0, 0xE0), 1));
    // The half-pixel inset puts the 1 px border on whole pixels, inside the paper's edge.
    p.drawRect(paper.adjusted(0.5, 0.5, -0.5, -0.5));

    p.translate(paper.left() + rp::paperPadding, paper.top() + rp::paperPadding);
    for (const ReceiptPreviewItem &item : m_layout.items) {
        const QRectF &r = item.rect;
        switch (item.shape) {
        case Shape::text:
            p.setFont(item.font);
            p.setPen(item.color);
            // Word wrap must stay in step with lineCount, which sized this rectangle for wrapped
            // text.
            p.drawText(r, int(item.alignment | Qt::AlignVCenter | Qt::TextWordWrap), item.text);
            break;
        case Shape::solidLine:
            p.fillRect(r, mutedInk);
            break;
        case Shape::boldLine:
            p.fillRect(r, strongInk);
            break;
        case Shape::dashedLine:
        case Shape::dottedLine: {
            const bool dotted = item.shape == Shape::dottedLine;
            QPen pen(mutedInk, 1);
            // Caps add half the pen width at both ends: a 0.5 px dot becomes a round mark 1.5 px
            // long, and a 5 px dash covers 6.
            pen.setCapStyle(dotted ? Qt::RoundCap : Qt::SquareCap);
            p.setPen(pen);
            const double y = r.center().y();
            for (const auto &[from, to] : rp::dashSegments(r.width(), dotted))
                p.drawLine(QPointF(r.left() + from, y), QPointF(r.left() + to, y));
            break;
        }
        case Shape::gap:
            break;
        case Shape::logo:
            p.fillRect(r, boxGrey);
            if (!item.imagePath.isEmpty()) {
                drawImageInBox(p, r, imageAt(item.imagePath));
            } else {
                QFont font = p.font();
                font.setPixelSize(9);
                p.setFont(font);
                p.setPen(mutedInk);
                p.drawText(r, Qt::AlignCenter, item.text);
            }
            break;
        case Shape::customImage:
            p.fillRect(r, boxGrey);
            if (!item.imagePath.isEmpty()) {
                drawImageInBox(p, r, imageAt(item.imagePath));
            } else {
                // Half of the shorter side, but at least 8 px: a 96 x 36 box gets an 18 px icon.
                const int side = std::max(8, int(std::min(r.width(), r.height()) * 0.5));
                const QPixmap icon = SvgIcon::pixmap(QStringLiteral("picture"), QColor(0x9E, 0x9E, 0x9E), side,
                                                     devicePixelRatioF());
                p.drawPixmap(QPointF(r.center().x() - side / 2.0, r.center().y() - side / 2.0), icon);
            }
            break;
        case Shape::barcode: {
            p.fillRect(r, stripGrey);
            QFont font = p.font();
            font.setPixelSize(8);
            p.setFont(font);
            p.setPen(strongInk);
            p.drawText(r, Qt::AlignCenter, item.text);
            break;
        }
        case Shape::qrCode: {
            p.fillRect(r, boxGrey);
            // The glyph takes 60% of the box, so a 40 px code has a 24 px glyph with 8 px of grey
            // around it.
            const double glyph = r.width() * 0.6;
            drawQrGlyph(p, QRectF(r.center().x() - glyph / 2, r.center().y() - glyph / 2, glyph, glyph), mutedInk);
            break;
        }
        }
    }
}

} // namespace zv
