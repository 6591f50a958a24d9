/*
 * Builds ESC/POS byte streams for receipts, product labels and the test page. Small command
 * builders return the bytes of one printer function, and the page builders join them in print
 * order, because the printer acts on settings and text as they arrive. Receipts and test pages are
 * built on a thread pool through offThread, which hands bytes or the original exception back to
 * the awaiting caller, while labels are built on the calling thread. The entry points sanitize
 * text before it is measured or encoded. A receipt follows its template when one is given and the
 * legacy layout otherwise.
 */
#include "feature/printing/data/services/printer/drivers/esc_pos_driver.h"

#include "feature/printing/data/services/printer/label_layout.h"
#include "feature/printing/data/services/printer/printer_text_sanitizer.h"

#include "feature/printing/data/services/printer/drivers/khmer_raster_font.h"

#include <QCoro/QCoroFuture>
#include <QLocale>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <exception>

namespace zv {

namespace {

constexpr char ESC = 27;
constexpr char GS = 29;
constexpr char LF = 10;

// Takes ints so that values up to 255 can be listed even where char is signed. Only the low eight
// bits of a value survive, so callers mask, clamp or split larger numbers first.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    out.reserve(qsizetype(values.size()));
    for (int v : values)
        out += char(v);
    return out;
}

// Works on its own copy, so the caller's template keeps its original texts.
ReceiptTemplateEntity sanitized(ReceiptTemplateEntity t)
{
    for (ReceiptTemplateElement &e : t.elements) {
        // Template texts may be typed as several lines; symbol data stays one line.
        const bool symbol = e.type == ReceiptElementType::barcode || e.type == ReceiptElementType::qrCode;
        e.inputValue = symbol ? sanitizePrinterText(e.inputValue) : sanitizePrinterLines(e.inputValue);
        e.customText = sanitizePrinterLines(e.customText);
    }
    return t;
}

// What a byte build on a worker hands back: its bytes, or what it threw.
struct BuildOutcome {
    QByteArray bytes;
    std::exception_ptr error;
};

// Runs a byte build on `pool` and resumes the caller with its bytes; the build sees only
// the values it was given. Its failure reaches the caller as the original exception. The
// worker catches, not this coroutine: a co_await inside a try block corrupts the heap
// with GCC 12.
template<typename Build>
QCoro::Task<QByteArray> offThread(QThreadPool *pool, Build build)
{
    // Registers the raster font from the caller's thread before any worker paints.
    khmerRasterFontFamily();
    QFuture<BuildOutcome> future = QtConcurrent::run(pool, [build = std::move(build)]() -> BuildOutcome {
        try {
            return {build(), nullptr};
        } catch (...) {
            // Carried as a value, the exception keeps its type; QtConcurrent would turn one that
            // is not a QException into QUnhandledException.
            return {QByteArray(), std::current_exception()};
        }
    });
    BuildOutcome outcome = co_await future;
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    co_return outcome.bytes;
}

// Where the code point starting at `i` ends.
qsizetype nextCodePoint(const QString &text, qsizetype i)
{
    // A lone surrogate counts as one character, so the step is at least 1 and the loops built on
    // it come to an end. The index must lie inside the text.
    if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
        return i + 2;
    return i + 1;
}

} // namespace

// --- command builders -----------------------------------------------------------------

QByteArray EscPosDriver::cmdInit()
{
    // ESC @ returns the printer to its defaults, so it opens a job; settings sent before it would
    // be lost.
    return bytes({ESC, 64});
}

QByteArray EscPosDriver::cmdCodePage()
{
    // ESC t selects the character table with which the printer shows bytes above 127. It has to
    // follow cmdInit, whose reset would undo it.
    return bytes({ESC, 116, 16});
}

QByteArray EscPosDriver::cmdLineSpacing()
{
    return bytes({ESC, 51, 30});
}

QByteArray EscPosDriver::cmdAlign(EscPosAlign align)
{
    // The enum's numeric value goes out as the command's parameter, so its numbers are part of the
    // protocol and cannot be reordered freely.
    return bytes({ESC, 97, int(align)});
}

QByteArray EscPosDriver::cmdBold(bool on)
{
    return bytes({ESC, 69, on ? 1 : 0});
}

QByteArray EscPosDriver::cmdDoubleHeight(bool on)
{
    // ESC ! sets the whole print mode in one byte. Each call therefore replaces the size set
    // before it, and 0 returns to normal size.
    return bytes({ESC, 33, on ? 16 : 0});
}

QByteArray EscPosDriver::cmdDoubleSize(bool on)
{
    // 48 is 16 for double height plus 32 for double width, so a row holds half as many characters.
    return bytes({ESC, 33, on ? 48 : 0});
}

QByteArray EscPosDriver::cmdText(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    // A surrogate pair is a code point above U+FFFF: one "?" for both halves.
    for (qsizetype i = 0; i < text.size(); i = nextCodePoint(text, i)) {
        const char16_t u = text.at(i).unicode();
        // Code units up to 255 go out as the byte of the same value: U+00E9 becomes 0xE9, while a
        // Khmer letter becomes "?". Line feeds pass through and end the printed line.
        out += u < 256 ? char(u) : '?';
    }
    return out;
}

QByteArray EscPosDriver::cmdFeed(int lines)
{
    // The count is one byte and wraps, so 256 would feed nothing.
    return bytes({ESC, 100, lines & 0xFF});
}

QByteArray EscPosDriver::cmdPartialCut()
{
    // This form of GS V first feeds the paper to the cutting position, so the last printed lines
    // are not cut through.
    return bytes({GS, 86, 66, 0});
}

QByteArray EscPosDriver::cmdSeparator(int count, const QString &ruleChar)
{
    // A code point above U+FFFF starts with a surrogate, which is above 255 as well.
    const char16_t cp = ruleChar.isEmpty() ? u'-' : ruleChar.at(0).unicode();
    char b;
    // Box-drawing rules do not fit into one byte and are replaced by ASCII look-alikes: U+2500
    // prints as "-" and U+2550 as "=".
    if (cp >= 0x2500 && cp <= 0x254F)
        b = '-';
    else if (cp >= 0x2550 && cp <= 0x256C)
        b = '=';
    else if (cp > 255)
        b = '-';
    else
        b = char(cp);
    // A negative count gives an empty rule, and the line feed is still sent.
    QByteArray out(qMax(count, 0), b);
    out += LF;
    return out;
}

QByteArray EscPosDriver::cmdQrCode(const QString &data)
{
    const QByteArray d = cmdText(data);
    // The length field also counts the three bytes 49, 80, 48 ahead of the data. For 300 data
    // bytes k is 303, sent low byte first as 47 and 1.
    const qsizetype k = d.size() + 3;
    QByteArray out;
    // Model, module size and error correction are set first, then the data is stored, and the last
    // command prints what was stored. The print command has nothing to draw if the store command
    // has not come before it.
    out += bytes({GS, 40, 107, 4, 0, 49, 65, 50, 0});
    out += bytes({GS, 40, 107, 3, 0, 49, 67, 6});
    out += bytes({GS, 40, 107, 3, 0, 49, 69, 49});
    out += bytes({GS, 40, 107, int(k % 256), int((k / 256) % 256), 49, 80, 48});
    out += d;
    out += bytes({GS, 40, 107, 3, 0, 49, 81, 48});
    out += LF;
    return out;
}

QByteArray EscPosDriver::cmdBarcode(const QString &data)
{
    // The length travels in one byte: longer data is cut, or its tail would be read
    // as commands.
    const QByteArray t = cmdText(QStringLiteral("{B") + data).left(255);
    // The "{B" prefix selects Code 128 set B and counts towards the 255 bytes, which leaves 253
    // for the data. Height, module width and caption position apply to the barcode that follows,
    // so they are sent first.
    QByteArray out;
    out += bytes({GS, 104, 80});
    out += bytes({GS, 119, 2});
    out += bytes({GS, 72, 2});
    out += bytes({GS, 107, 73, int(t.size())});
    out += t;
    out += LF;
    return out;
}

QByteArray EscPosDriver::cmdRasterImage(const QByteArray &mono, int widthBytes, int height)
{
    // Width is given in bytes and height in dots, both low byte first; 300 rows go out as 44 and
    // 1. The image must hold exactly widthBytes * height bytes, or the printer takes following
    // commands for pixels or pixels for commands.
    QByteArray out = bytes({GS, 118, 48, 0, widthBytes & 0xFF, (widthBytes >> 8) & 0xFF, height & 0xFF,
                            (height >> 8) & 0xFF});
    out += mono;
    return out;
}

QByteArray EscPosDriver::cmdOpenCashDrawer()
{
    // ESC p sends a pulse to the drawer connector, with on and off times in units of 2 ms: 50 ms
    // on and 500 ms off.
    return bytes({ESC, 112, 0, 25, 250});
}

// --- text -----------------------------------------------------------------------------

int EscPosDriver::charCount(const QString &text)
{
    // Steps through the text just as cmdText does, so the count equals the number of bytes sent
    // and columns line up. It counts code points, so a combining mark counts by itself.
    int n = 0;
    for (qsizetype i = 0; i < text.size(); i = nextCodePoint(text, i))
        ++n;
    return n;
}

QString EscPosDriver::leftChars(const QString &text, int count)
{
    // Moves by whole code points, so a surrogate pair is not split. A count beyond the end returns
    // the full text, and zero or less returns an empty one.
    qsizetype i = 0;
    for (int taken = 0; taken < count && i < text.size(); ++taken)
        i = nextCodePoint(text, i);
    return text.left(i);
}

QString EscPosDriver::col(const QString &text, int width, bool padRight)
{
    // For a positive width the result has exactly that many characters: "Qty" in width 5 becomes
    // two spaces and "Qty" when padded on the left. Longer text is cut, so callers must widen the
    // column first for amounts that have to stay whole.
    if (width <= 0)
        return {};
    const int length = charCount(text);
    if (length >= width)
        return leftChars(text, width);
    const QString pad(width - length, QLatin1Char(' '));
    return padRight ? text + pad : pad + text;
}

QString EscPosDriver::fmtPrice(double amount)
{
    return QStringLiteral("$") + QString::number(amount, 'f', 2);
}

QString EscPosDriver::fmtKhr(double amount)
{
    // Groups thousands by the default locale even if that locale is set to omit the separators,
    // and rounds to a whole amount, halves away from zero. The leading currency sign lies above
    // U+00FF, so cmdText would print it as "?".
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return QStringLiteral("\u17DB") + locale.toString(std::round(amount), 'f', 0);
}

// --- build operations -----------------------------------------------------------------

EscPosDriver::EscPosDriver(QThreadPool *pool) : m_pool(pool ? pool : QThreadPool::globalInstance())
{
}

// Moves its arguments into the closure, so the worker does not depend on objects the caller may
// change or destroy while the job runs.
QCoro::Task<QByteArray> EscPosDriver::buildReceiptBytes(ReceiptData receipt, PrinterConfig config,
                                                        std::optional<ReceiptTemplateEntity> receiptTemplate)
{
    // The worker builds with a driver of its own, so nothing of this one is touched there.
    // Named locals and a co_await of its own: GCC 12 miscompiles larger co_await expressions.
    auto build = [pool = m_pool, receipt = std::move(receipt), config = std::move(config),
                  receiptTemplate = std::move(receiptTemplate)] {
        return EscPosDriver(pool).receiptBytes(receipt, config, receiptTemplate);
    };
    QCoro::Task<QByteArray> job = offThread(m_pool, std::move(build));
    QByteArray out = co_await std::move(job);
    co_return out;
}

QByteArray EscPosDriver::receiptBytes(const ReceiptData &receipt, const PrinterConfig &config,
                                      const std::optional<ReceiptTemplateEntity> &receiptTemplate) const
{
    const PaintedRastersScope painted;
    // Sanitized copies are made before the choice of layout, so both layouts measure and print the
    // same cleaned text.
    const ReceiptData data = sanitizedForPrinter(receipt);
    const PrinterConfig printer = sanitizedForPrinter(config);
    if (receiptTemplate)
        return buildReceiptBytesFromTemplate(data, printer, sanitized(*receiptTemplate));
    return buildReceiptBytesLegacy(data, printer);
}

QCoro::Task<QByteArray> EscPosDriver::buildLabelBytes(ProductLabelConfig label, PrinterConfig config, int copies)
{
    // The sanitizing happens here and not in labelBytes, so a direct caller of labelBytes has to
    // do it first. Nothing is awaited, so the bytes are built on the calling thread.
    co_return labelBytes(sanitizedForPrinter(std::move(label)), config, copies);
}

QByteArray EscPosDriver::labelBytes(const ProductLabelConfig &label, const PrinterConfig &config, int copies)
{
    const LabelElementLayout layout = layOutLabel(label, config.labelDpi);
    // A receipt printer prints line after line: each element is reached by feeding paper
    // to its top and placed by the left margin. Text is painted, as the printer's fonts
    // cannot be sized to a box.
    QByteArray one = cmdInit();
    // Tracks how far the paper has moved from the top of the label, in dots. Whatever prints must
    // add its height here, or later elements land too low.
    int y = 0;
    // One ESC J feeds at most 255, so a gap of 600 goes out as 255, 255 and 90. The paper cannot
    // go back: if the top has already been passed, nothing is fed and the element prints where the
    // paper stands.
    const auto feedTo = [&](int top) {
        while (y < top) {
            const int n = std::min(255, top - y);
            one += bytes({ESC, 74, n});
            y += n;
        }
    };
    // GS L takes the margin low byte first, so x 300 is sent as 44 and 1.
    const auto leftMargin = [&](int x) { one += bytes({GS, 76, x & 0xFF, (x >> 8) & 0xFF}); };
    // Runs in two passes because the print order must follow the paper: texts other than captions
    // come before the code, and captions after it.
    const auto printTexts = [&](bool captions) {
        for (const LabelTextElement &text : layout.texts) {
            if ((text.kind == LabelTextElement::Kind::caption) != captions)
                continue;
            feedTo(text.box.y());
            leftMargin(text.box.x());
            const LabelBitmap bitmap = labelTextBitmap(text);
            one += cmdRasterImage(bitmap.bits, bitmap.widthBytes, bitmap.rows);
            y += bitmap.rows;
        }
    };
    printTexts(false);
    if (layout.code) {
        const LabelCodeElement &code = *layout.code;
        feedTo(code.box.y());
        leftMargin(code.box.x());
        const QByteArray data = cmdText(code.data).left(255);
        if (code.type == BarcodeLabelType::qrCode) {
            const qsizetype k = data.size() + 3;
            one += bytes({GS, 40, 107, 4, 0, 49, 65, 50, 0});
            // The same command sequence as in cmdQrCode, but with the module size worked out by
            // the layout, held to the 1 to 16 the command accepts.
            one += bytes({GS, 40, 107, 3, 0, 49, 67, std::clamp(code.moduleDots, 1, 16)});
            one += bytes({GS, 40, 107, 3, 0, 49, 69, 51});
            one += bytes({GS, 40, 107, int(k % 256), int((k / 256) % 256), 49, 80, 48});
            one += data;
            one += bytes({GS, 40, 107, 3, 0, 49, 81, 48});
        } else {
            // The number after GS k names the symbology in the form where a length byte precedes
            // the data; 73 is Code 128.
            int kind = 73;
            QByteArray payload = data;
            switch (code.type) {
            case BarcodeLabelType::code128:
                payload = QByteArray("{B") + data;
                // The prefix takes two of the 255 bytes that the length byte can describe, so the
                // payload is cut again after it is added.
                payload = payload.left(255);
                break;
            case BarcodeLabelType::code39:
                kind = 69;
                break;
            case BarcodeLabelType::ean13:
                kind = 67;
                break;
            case BarcodeLabelType::upcA:
                kind = 65;
                break;
            // QR is handled in the branch above; the case is listed so that the switch covers the
            // enum.
            case BarcodeLabelType::qrCode:
                break;
            }
            // The caption is a text of the layout, so the printer's own stays off.
            one += bytes({GS, 72, 0});
            one += bytes({GS, 104, std::clamp(code.box.height(), 1, 255)});
            one += bytes({GS, 119, std::clamp(code.moduleDots, 1, 6)});
            one += bytes({GS, 107, kind, int(payload.size())});
            one += payload;
        }
        y += code.box.height();
        printTexts(true);
    }
    // Feeds the blank rest so that the piece has the full label height before the cut. The margin
    // goes back to 0 so that it does not shift what is printed next.
    feedTo(layout.labelDots.height());
    leftMargin(0);
    one += cmdPartialCut();
    QByteArray out;
    // Every copy carries its own reset and cut. A count of zero or less gives an empty stream.
    for (int copy = 0; copy < copies; ++copy)
        out += one;
    return out;
}

QCoro::Task<QByteArray> EscPosDriver::buildTestPageBytes(PrinterConfig config)
{
    // Runs on the pool like a receipt, since the page contains a painted Khmer text. The
    // configuration is sanitized inside the worker, on the closure's copy.
    auto build = [pool = m_pool, config = std::move(config)] {
        return EscPosDriver(pool).buildTestBytes(sanitizedForPrinter(config));
    };
    QCoro::Task<QByteArray> job = offThread(m_pool, std::move(build));
    QByteArray out = co_await std::move(job);
    co_return out;
}

// --- legacy receipt -------------------------------------------------------------------

EscPosDriver::ItemColumns EscPosDriver::itemColumns(const QList<ReceiptLineItem> &items,
                                                    const PrinterConfig &config)
{
    // Numbers are never cut: a column widens to its longest value plus a separating
    // space, and the name column gives up the room.
    ItemColumns c;
    // A price of "$1234.50" has 8 characters and asks for a column of 9. The widest value in the
    // list decides, so the rows of one receipt share the same columns.
    for (const ReceiptLineItem &item : items) {
        c.qty = std::max(c.qty, charCount(QString::number(item.qty)) + 1);
        c.price = std::max(c.price, charCount(fmtPrice(item.unitPrice)) + 1);
        c.total = std::max(c.total, charCount(fmtPrice(item.lineTotal)) + 1);
    }
    // The four columns together stay 4 characters short of the paper width. With 48 characters and
    // number columns of 4, 9 and 10, the name gets 48 - 4 - 23 = 21. When the numbers leave no
    // room it becomes 0 and buildItemLine gives the name its own row.
    c.name = std::max(0, paperCharsPerLine(config.paperWidth) - 4 - c.qty - c.price - c.total);
    return c;
}

QByteArray EscPosDriver::buildItemHeader(const ItemColumns &columns)
{
    // Must be given the same columns as the item lines, or the headings no longer stand above
    // their values.
    return cmdText(col(QStringLiteral("Item"), columns.name, true) + col(QStringLiteral("Qty"), columns.qty) +
                   col(QStringLiteral("Price"), columns.price) + col(QStringLiteral("Total"), columns.total) +
                   QLatin1Char('\n'));
}

QByteArray EscPosDriver::buildItemLine(const ReceiptLineItem &item, const ItemColumns &columns,
                                       const PrinterConfig &config) const
{
    const int nameWidth = columns.name;
    QByteArray out;
    QString nameColumn;
    // cmdText would turn Khmer letters into "?", so the name is painted as an image above the row
    // and its column is filled with spaces to keep the amounts in place.
    if (hasKhmerChars(item.name)) {
        out += renderKhmerAsImage(config, item.name, 16);
        nameColumn = QString(nameWidth, QLatin1Char(' '));
    } else if (charCount(item.name) <= nameWidth) {
        nameColumn = col(item.name, nameWidth, true);
    } else if (nameWidth >= 2) {
        // The period replaces the last character that fits: in width 10, "Chocolate bar" becomes
        // "Chocolate.".
        nameColumn = leftChars(item.name, nameWidth - 1) + QLatin1Char('.');
    } else {
        // Amounts fill the row: the name gets a row of its own above them.
        out += cmdText(item.name + QLatin1Char('\n'));
        nameColumn = QString(nameWidth, QLatin1Char(' '));
    }
    out += cmdText(nameColumn + col(QString::number(item.qty), columns.qty) +
                   col(fmtPrice(item.unitPrice), columns.price) + col(fmtPrice(item.lineTotal), columns.total) +
                   QLatin1Char('\n'));
    if (item.itemDiscountPct && *item.itemDiscountPct > 0) {
        // Rounds halves up to a whole percent, so 12.5 prints as 13.
        const auto pct = qint64(std::floor(*item.itemDiscountPct + 0.5));
        out += cmdText(QStringLiteral("  Discount: ") + QString::number(pct) + QStringLiteral("%\n"));
    }
    return out;
}

QByteArray EscPosDriver::buildReceiptBytesLegacy(const ReceiptData &r, const PrinterConfig &config) const
{
    const int w = paperCharsPerLine(config.paperWidth);
    const auto line = [](const QString &text) { return cmdText(text + QLatin1Char('\n')); };
    const auto twoColumns = [w, &line](const QString &label, const QString &amount) {
        // The amount gets at least 12 characters and grows with its value plus a space, while the
        // label gives up the room. On a 32-character row "Subtotal:" is padded to 20 and the
        // amount is set right in the other 12.
        const int amountWidth = std::max(12, charCount(amount) + 1);
        return line(col(label, w - amountWidth, true) + col(amount, amountWidth));
    };
    // cmdSeparator turns these two into "-" and "=", so they go out as plain ASCII.
    const QString thin = QStringLiteral("\u2500");
    const QString heavy = QStringLiteral("\u2550");

    QByteArray out;
    out += cmdInit();
    out += cmdCodePage();
    out += cmdLineSpacing();

    // Header: the printer's name as the heading. ESC ! clears the emphasis, so bold
    // always comes after the size.
    out += cmdAlign(EscPosAlign::center);
    out += cmdDoubleSize(true);
    out += cmdBold(true);
    out += renderDataRow(config, config.name, 26, true, EscPosAlign::center);
    out += cmdDoubleSize(false);
    out += cmdBold(false);
    out += cmdSeparator(w, heavy);
    out += cmdAlign(EscPosAlign::left);

    // Meta.
    out += renderDataRow(config, QStringLiteral("Receipt#: ") + r.receiptNumber);
    out += line(QStringLiteral("Date    : ") + r.createdAt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
    out += renderDataRow(config, QStringLiteral("Txn ID  : ") + r.id);
    if (r.cashierName)
        out += renderDataRow(config, QStringLiteral("Cashier : ") + *r.cashierName);

    // Items.
    const ItemColumns columns = itemColumns(r.items, config);
    out += cmdSeparator(w, thin);
    out += buildItemHeader(columns);
    out += cmdSeparator(w, thin);
    for (const ReceiptLineItem &item : r.items)
        out += buildItemLine(item, columns, config);
    out += cmdSeparator(w, thin);

    // Totals.
    out += twoColumns(QStringLiteral("Subtotal:"), fmtPrice(r.subtotal));
    if (r.discount > 0)
        out += twoColumns(QStringLiteral("Discount:"), QStringLiteral("-") + fmtPrice(r.discount));
    if (r.couponCode)
        out += renderDataRow(config, QStringLiteral("  Coupon: ") + *r.couponCode);
    if (r.tax > 0)
        out += twoColumns(QStringLiteral("Tax:"), fmtPrice(r.tax));
    // Double height leaves the character width alone, so the total still fills the same w columns
    // as the rows above. Bold follows the size command, which would clear it.
    out += cmdDoubleHeight(true);
    out += cmdBold(true);
    out += twoColumns(QStringLiteral("TOTAL:"), fmtPrice(r.total));
    out += cmdDoubleHeight(false);
    out += cmdBold(false);
    out += cmdSeparator(w, heavy);

    // Payment.
    out += twoColumns(QStringLiteral("Payment:"), paymentMethodLabel(r.paymentMethod));
    if (r.cashReceived)
        out += twoColumns(QStringLiteral("Received:"), fmtPrice(*r.cashReceived));
    if (r.changeGiven)
        out += twoColumns(QStringLiteral("Change:"), fmtPrice(*r.changeGiven));

    // Customer.
    if (r.customerName || r.loyaltyPointsUsed || r.loyaltyPointsEarned) {
        out += cmdSeparator(w, thin);
        if (r.customerName)
            out += renderDataRow(config, QStringLiteral("Customer: ") + *r.customerName);
        // An absent value counts as 0, so the dereference below is reached only with a value
        // present.
        if (r.loyaltyPointsUsed.value_or(0) > 0)
            out += cmdText(QStringLiteral("Points Used  : ") + QString::number(*r.loyaltyPointsUsed) +
                           QStringLiteral(" pts\n"));
        if (r.loyaltyPointsEarned.value_or(0) > 0)
            out += cmdText(QStringLiteral("Points Earned: +") + QString::number(*r.loyaltyPointsEarned) +
                           QStringLiteral(" pts\n"));
    }

    // Footer.
    out += cmdSeparator(w, thin);
    out += cmdAlign(EscPosAlign::center);
    out += line(QStringLiteral("Thank you for your purchase!"));
    // Alignment stays in force until it is changed, so it is put back after the centred closing
    // line.
    out += cmdAlign(EscPosAlign::left);

    out += cmdFeed(4);
    out += cmdPartialCut();
    return out;
}

// --- test page ------------------------------------------------------------------------

QByteArray EscPosDriver::buildTestBytes(const PrinterConfig &config) const
{
    const int w = paperCharsPerLine(config.paperWidth);
    const QString thin = QStringLiteral("\u2500");
    QByteArray out;
    out += cmdInit();
    out += cmdCodePage();
    out += cmdAlign(EscPosAlign::center);
    out += cmdBold(true);
    out += cmdText(QStringLiteral("=== PRINTER TEST PAGE ===\n"));
    out += cmdBold(false);
    out += renderDataRow(config, QStringLiteral("Printer: ") + config.name, 16, false, EscPosAlign::center);
    out += cmdText(QStringLiteral("Paper: ") + enumName(config.paperWidth) + QStringLiteral(" (") +
                   QString::number(w) + QStringLiteral(" chars)\n"));

    QString connection;
    // The line shows what the printer is reached by. A USB printer without a path reads
    // "auto-detect"; a Bluetooth printer shows its name, else its id, else "unknown".
    switch (config.connectionType) {
    case PrinterConnectionType::network:
        connection = QStringLiteral("IP: ") + config.ipAddress + QLatin1Char(':') + QString::number(config.port);
        break;
    case PrinterConnectionType::usb:
        connection = QStringLiteral("USB: ") + config.usbDevicePath.value_or(QStringLiteral("auto-detect"));
        break;
    case PrinterConnectionType::bluetooth:
        connection = QStringLiteral("BT: ") +
                     config.bluetoothDeviceName.value_or(config.bluetoothDeviceId.value_or(QStringLiteral("unknown")));
        break;
    }
    out += cmdText(connection + QLatin1Char('\n'));

    out += cmdSeparator(w, thin);
    out += cmdAlign(EscPosAlign::left);
    out += cmdText(QStringLiteral("ASCII Test:\n"));
    out += cmdText(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ\n"));
    out += cmdText(QStringLiteral("abcdefghijklmnopqrstuvwxyz\n"));
    out += cmdText(QStringLiteral("0123456789 !@#$%^&*()\n"));

    out += cmdSeparator(w, thin);
    out += cmdAlign(EscPosAlign::center);
    out += cmdText(QStringLiteral("Khmer Test:\n"));
    // Painted as an image, since the text commands can send only characters up to U+00FF. It shows
    // whether the printer handles raster data, where the ASCII lines above test its built-in font.
    out += renderKhmerAsImage(config,
                              QStringLiteral("\u179F\u17BC\u1798\u179F\u17D2\u179C\u17B6\u1782\u1798\u1793\u17CD"
                                             "\u1798\u1780\u1780\u17B6\u1793\u17CB\nZV Inventory \u17A0\u17B6\u1784"),
                              22);

    out += cmdSeparator(w, thin);
    out += cmdAlign(EscPosAlign::center);
    out += cmdText(QStringLiteral("TEST COMPLETE\n"));
    out += cmdFeed(3);
    out += cmdPartialCut();
    return out;
}

} // namespace zv
