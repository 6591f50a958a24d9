#pragma once

#include "feature/printing/data/services/printer/printer_language_driver.h"

#include <QByteArray>
#include <QString>

class QThreadPool;

namespace zv {

enum class EscPosAlign { left, center, right };

// ESC/POS byte streams for thermal receipt printers: receipts (from a template or in
// the fixed layout), a text label, the test page and the drawer pulse. Text goes out one
// byte per character; Khmer text and images go out as raster bitmaps. Holds no state
// besides the pool its builds run on, so one instance serves every printer and call.
class EscPosDriver final : public PrinterLanguageDriver {
public:
    // Receipts and test pages are built on `pool` (the global pool when null), since
    // painting Khmer rasters takes longer than a frame.
    explicit EscPosDriver(QThreadPool *pool = nullptr);

    QCoro::Task<QByteArray> buildReceiptBytes(ReceiptData receipt, PrinterConfig config,
                                              std::optional<ReceiptTemplateEntity> receiptTemplate) override;
    // The same receipt built on the calling thread.
    QByteArray receiptBytes(const ReceiptData &receipt, const PrinterConfig &config,
                            const std::optional<ReceiptTemplateEntity> &receiptTemplate) const;
    QCoro::Task<QByteArray> buildLabelBytes(ProductLabelConfig label, PrinterConfig config, int copies) override;
    // The label as the label layout places it, from a sanitized label.
    static QByteArray labelBytes(const ProductLabelConfig &label, const PrinterConfig &config, int copies);
    QCoro::Task<QByteArray> buildTestPageBytes(PrinterConfig config) override;

    // Command builders.
    static QByteArray cmdInit();
    // ESC t 16, WPC1252: its upper half matches the one-byte text encoding.
    static QByteArray cmdCodePage();
    static QByteArray cmdLineSpacing();
    static QByteArray cmdAlign(EscPosAlign align);
    static QByteArray cmdBold(bool on);
    static QByteArray cmdDoubleHeight(bool on);
    static QByteArray cmdDoubleSize(bool on);
    // One byte per code point; code points above U+00FF become "?".
    static QByteArray cmdText(const QString &text);
    static QByteArray cmdFeed(int lines);
    static QByteArray cmdPartialCut();
    // `count` times the rule character, then a line feed. Box-drawing lines print as "-"
    // (single) or "=" (double).
    static QByteArray cmdSeparator(int count, const QString &ruleChar = QStringLiteral("-"));
    static QByteArray cmdQrCode(const QString &data);
    // CODE128 in code set B.
    static QByteArray cmdBarcode(const QString &data);
    // GS v 0 of a one-bit image, `widthBytes` bytes a row, `height` rows.
    static QByteArray cmdRasterImage(const QByteArray &mono, int widthBytes, int height);
    static QByteArray cmdOpenCashDrawer();

    // `text` cut or padded with spaces to `width` characters (padded on the left unless
    // padRight).
    static QString col(const QString &text, int width, bool padRight = false);
    static QString fmtPrice(double amount);
    static QString fmtKhr(double amount);

    // Raster text and images.
    static bool hasKhmerChars(const QString &text);
    // One template element's text: nothing when blank, plain text without Khmer, a
    // Khmer raster otherwise.
    QByteArray renderTextSmart(const PrinterConfig &config, const QString &text, const ReceiptTemplateElement &element,
                               double defaultFontSize = 18) const;
    // The text painted across the paper width, supersampled and reduced to one bit.
    // Falls back to plain text when it cannot be painted.
    QByteArray renderKhmerAsImage(const PrinterConfig &config, const QString &text, double fontSize, bool bold = false,
                                  EscPosAlign align = EscPosAlign::left) const;
    // One row of a data text (a name, a number of the service): painted as the item names
    // are when it holds Khmer, else one byte per character.
    QByteArray renderDataRow(const PrinterConfig &config, const QString &text, double fontSize = 16,
                             bool bold = false, EscPosAlign align = EscPosAlign::left) const;
    // A label on the left and an amount on the right of one raster row.
    QByteArray renderRasterRow(const PrinterConfig &config, const QString &label, const QString &value,
                               double fontSize, bool bold) const;
    // An image file decoded at exactly widthDots by heightDots; empty when there is no
    // such file or it cannot be decoded.
    QByteArray renderImagePathAsRaster(const QString &path, int heightDots, int widthDots) const;
    // One-bit image of a `factor`:1 reduction (4 or 2) of an RGBA buffer, rows srcWidth
    // pixels apart (dot black below value 160).
    static QByteArray downsampleToMono(const uchar *rgba, int srcWidth, int srcHeight, int dstWidth, int dstHeight,
                                       int factor = 4);
    // One-bit image of an RGBA buffer at full size (black at alpha >= 16, luma <= 128).
    static QByteArray convertRgbaToMono(const uchar *rgba, int width, int height);

private:
    // Widths of the item columns of one receipt.
    struct ItemColumns {
        int name = 0;
        int qty = 4;
        int price = 9;
        int total = 9;
    };

    QByteArray buildReceiptBytesLegacy(const ReceiptData &receipt, const PrinterConfig &config) const;
    QByteArray buildReceiptBytesFromTemplate(const ReceiptData &receipt, const PrinterConfig &config,
                                             const ReceiptTemplateEntity &receiptTemplate) const;
    QByteArray buildElementFromTemplate(const ReceiptTemplateElement &element,
                                        const ReceiptTemplateEntity &receiptTemplate, const ReceiptData &receipt,
                                        const PrinterConfig &config) const;
    static ItemColumns itemColumns(const QList<ReceiptLineItem> &items, const PrinterConfig &config);
    QByteArray buildItemLine(const ReceiptLineItem &item, const ItemColumns &columns,
                             const PrinterConfig &config) const;
    static QByteArray buildItemHeader(const ItemColumns &columns);
    QByteArray buildTestBytes(const PrinterConfig &config) const;
    // While one lives on a thread, paintText keeps what it painted there: a name on ten lines
    // of one receipt is painted once. The outermost scope owns the rasters; nested ones share them.
    class PaintedRastersScope {
    public:
        PaintedRastersScope();
        ~PaintedRastersScope();
        PaintedRastersScope(const PaintedRastersScope &) = delete;
        PaintedRastersScope &operator=(const PaintedRastersScope &) = delete;

    private:
        bool m_owner = false;
    };
    // Paints `text` (or, with a right-hand text, one row of two texts) into a raster
    // command; empty on failure, with `error` set.
    static QByteArray paintText(const PrinterConfig &config, const QString &text, const QString &rightText,
                                double fontSize, bool bold, EscPosAlign align, QString *error);
    static QByteArray paintTextOnce(const PrinterConfig &config, const QString &text, const QString &rightText,
                                    double fontSize, bool bold, EscPosAlign align, QString *error);
    static EscPosAlign alignFor(TextAlignLabel align);
    // Layout lengths count code points.
    static int charCount(const QString &text);
    static QString leftChars(const QString &text, int count);

    QThreadPool *m_pool;
};

} // namespace zv
