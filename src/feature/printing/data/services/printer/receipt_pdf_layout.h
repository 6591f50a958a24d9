#pragma once

#include "feature/printing/domain/entities/printer_config.h"
#include "feature/printing/domain/entities/receipt_data.h"
#include "feature/printing/domain/entities/receipt_template_entity.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

#include <optional>

class QPainter;
class QPaintDevice;

namespace zv {

// The receipt's blocks, top to bottom, in PDF points. The same layout is painted into the
// PDF and onto a system printer. Everything here works on values only, so it runs on a
// worker thread.
class ReceiptPdfLayout {
public:
    ReceiptPdfLayout(const PrinterConfig &config, const ReceiptData &receipt,
                     const std::optional<ReceiptTemplateEntity> &receiptTemplate);

    static double pageWidthPt(PaperWidth width);
    static constexpr double marginXPt = 4 * 72 / 25.4;
    static constexpr double marginYPt = 5 * 72 / 25.4;

    double pageWidthPt() const { return pageWidthPt(m_paperWidth); }
    // The page height for `device`'s text metrics: margins and content.
    double pageHeightPt(QPaintDevice *device) const;
    // Paints the page; `painter` is active on `device`.
    void paint(QPainter &painter, QPaintDevice *device) const;

    // The one-page PDF. Throws when it cannot be written.
    QByteArray renderPdf(const QString &title) const;

    // Registers the bundled fonts; call once from the interface thread before any worker
    // lays a receipt out. Throws when a font cannot be loaded.
    static void ensureFonts();
    // The bundled families (throw when they cannot be loaded).
    static QString latinFamily();
    static QString khmerFamily();
    // A Khmer text with subscript signs, shaped by Qt's text engine at three pixels a point,
    // in black on transparent; `widthPt` above 0 wraps it at that width. Throws when it
    // cannot be painted. Any thread, after ensureFonts().
    static QImage rasterizeKhmerText(const QString &text, bool bold, double pt, double widthPt = 0);

    enum class Kind { text, image, meta, amount, divider, qr, barcode, spacer, items };
    struct Block {
        Kind kind = Kind::text;
        QString text;
        QString value;
        double size = 9;
        bool bold = false;
        int align = 0;
        double thickness = 0.6;
        QImage image;
    };

private:
    double blockHeight(const Block &block, QPaintDevice *device, double width) const;
    double paintBlock(QPainter &painter, QPaintDevice *device, const Block &block, double x, double y,
                      double width) const;
    double itemsHeight(QPaintDevice *device, double width, QPainter *painter, double x, double y) const;

    PaperWidth m_paperWidth;
    QList<ReceiptLineItem> m_items;
    QList<QImage> m_itemImages;
    QList<Block> m_blocks;
};

} // namespace zv
