/*
 * Parses finished label jobs in TSPL, ZPL, EPL and ESC/POS into one common list of rectangles in
 * dots with their content. labelJobBoxes picks the parser for the language. The first three
 * parsers match text commands against patterns, while the ESC/POS one walks the bytes and tracks
 * margin, paper position and code settings as it goes. All of them size codes through linearBox
 * and qrBox. Commands that fit no known form are passed over without an error, so a driver that
 * changes its command form shows up as a missing box.
 */
#pragma once

#include "feature/printing/data/services/printer/barcode_fit.h"
#include "feature/printing/domain/entities/printer_config.h"

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QRegularExpression>
#include <QString>

#include <optional>

// Reads a label job back into what the printer would put where: one box a text, bitmap or
// code, in dots, as each language places it. Written from the languages' command forms,
// not from the drivers, so a driver that prints somewhere else than its layout shows up.
namespace zv::testing {

// One printed item: box holds the left and top position and the size in dots. Content is the text
// or the encoded data, and stays empty for a bitmap.
struct JobBox {
    enum class Kind { text, bitmap, code };
    Kind kind = Kind::text;
    QRect box;
    QString content;
};

inline BarcodeLabelType jobCodeType(const QString &name)
{
    // One table serves three languages, as their names do not collide: 128 and EAN13 are TSPL, 1
    // and E30 are EPL, BC and BE are ZPL.
    static const QList<std::pair<QString, BarcodeLabelType>> names = {
        {QStringLiteral("128"), BarcodeLabelType::code128}, {QStringLiteral("39"), BarcodeLabelType::code39},
        {QStringLiteral("EAN13"), BarcodeLabelType::ean13}, {QStringLiteral("UPCA"), BarcodeLabelType::upcA},
        {QStringLiteral("1"), BarcodeLabelType::code128},   {QStringLiteral("3"), BarcodeLabelType::code39},
        {QStringLiteral("E30"), BarcodeLabelType::ean13},   {QStringLiteral("UA0"), BarcodeLabelType::upcA},
        {QStringLiteral("BC"), BarcodeLabelType::code128},  {QStringLiteral("B3"), BarcodeLabelType::code39},
        {QStringLiteral("BE"), BarcodeLabelType::ean13},    {QStringLiteral("BU"), BarcodeLabelType::upcA},
    };
    for (const auto &[n, type] : names) {
        if (n == name)
            return type;
    }
    // An unknown name is not reported; it comes back as qrCode.
    return BarcodeLabelType::qrCode;
}

inline QRect linearBox(BarcodeLabelType type, int x, int y, int narrow, int wide, int height, const QString &data)
{
    // Only Code 39 takes its width from the wide bars here. The division is whole-numbered: narrow
    // 2 and wide 6 give ratio 3, and wide 5 gives 2. The max keeps a narrow of 0 from dividing by
    // zero.
    const int ratio = type == BarcodeLabelType::code39 ? wide / std::max(1, narrow) : 1;
    return QRect(x, y, linearSymbolWidthDots(type, data, narrow, ratio), height);
}

inline QRect qrBox(int x, int y, int module, const QString &data)
{
    // The symbol is square: 21 modules at 4 dots each make a side of 84 dots.
    const int side = qrSymbolModules(data) * module;
    return QRect(x, y, side, side);
}

// The text between the last pair of double quotes of a command.
inline QString quotedTail(const QString &command)
{
    const qsizetype end = command.lastIndexOf(QLatin1Char('"'));
    const qsizetype start = command.lastIndexOf(QLatin1Char('"'), end - 1);
    // With a lone quote at index 0, the second search starts from -1, which Qt counts from the
    // end, and finds the same quote again; end > start turns that into an empty result.
    return start >= 0 && end > start ? command.mid(start + 1, end - start - 1) : QString();
}

inline QList<JobBox> tsplJobBoxes(const QByteArray &job)
{
    static const QRegularExpression block(QStringLiteral("^BLOCK (\\d+),(\\d+),(\\d+),(\\d+),"));
    static const QRegularExpression bitmap(QStringLiteral("^BITMAP (\\d+),(\\d+),(\\d+),(\\d+),0,"));
    static const QRegularExpression barcode(
        QStringLiteral("^BARCODE (\\d+),(\\d+),\"(\\w+)\",(\\d+),\\d,\\d+,(\\d+),(\\d+),\"(.*)\"$"));
    static const QRegularExpression qr(QStringLiteral("^QRCODE (\\d+),(\\d+),\\w,(\\d+),A,0,\"(.*)\"$"));
    QList<JobBox> out;
    qsizetype at = 0;
    while (at < job.size()) {
        // Bitmaps are tried before the job is cut into lines, because their raw pixel bytes may
        // contain a newline.
        if (job.mid(at, 7) == "BITMAP ") {
            const qsizetype headerEnd = job.indexOf(",0,", at);
            const QRegularExpressionMatch m = bitmap.match(QString::fromLatin1(job.mid(at, headerEnd + 3 - at)));
            if (m.hasMatch()) {
                const int bytes = m.captured(3).toInt();
                const int rows = m.captured(4).toInt();
                // The width is given in bytes of eight dots: 12 bytes by 40 rows is a box of 96 by
                // 40.
                out.append({JobBox::Kind::bitmap, QRect(m.captured(1).toInt(), m.captured(2).toInt(), 8 * bytes, rows), {}});
                // Jumps over the pixels by their declared size, 12 * 40 = 480 bytes, so none of
                // them is read as a command.
                at = headerEnd + 3 + qsizetype(bytes) * rows;
                // The line break after the pixels is optional and is skipped only when present.
                at += job.mid(at, 2) == "\r\n" ? 2 : 0;
                continue;
            }
        }
        qsizetype end = job.indexOf('\n', at);
        if (end < 0)
            end = job.size();
        // Lines are cut at the newline, so trimming also removes the carriage return before it;
        // the patterns ending in $ depend on that.
        const QString line = QString::fromUtf8(job.mid(at, end - at)).trimmed();
        at = end + 1;
        if (const QRegularExpressionMatch m = block.match(line); m.hasMatch()) {
            // The pattern stops after the four box numbers; the text is taken from the end of the
            // command, whatever parameters stand between.
            out.append({JobBox::Kind::text,
                        QRect(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt()),
                        quotedTail(line)});
        } else if (const QRegularExpressionMatch b = barcode.match(line); b.hasMatch()) {
            // The captures are not in argument order: 4 is the height, 5 the narrow and 6 the wide
            // bar.
            out.append({JobBox::Kind::code,
                        linearBox(jobCodeType(b.captured(3)), b.captured(1).toInt(), b.captured(2).toInt(),
                                  b.captured(5).toInt(), b.captured(6).toInt(), b.captured(4).toInt(), b.captured(7)),
                        b.captured(7)});
        } else if (const QRegularExpressionMatch q = qr.match(line); q.hasMatch()) {
            out.append({JobBox::Kind::code,
                        qrBox(q.captured(1).toInt(), q.captured(2).toInt(), q.captured(3).toInt(), q.captured(4)),
                        q.captured(4)});
        }
    }
    return out;
}

inline QList<JobBox> zplJobBoxes(const QByteArray &job)
{
    static const QRegularExpression field(QStringLiteral("\\^FO(\\d+),(\\d+)(.*)\\^FS"));
    // The box width comes from the ^FB field block, not from the letters, so left, centred and
    // right alignment give the same box.
    static const QRegularExpression text(QStringLiteral("^\\^A0N,(\\d+),\\d+\\^FB(\\d+),1,0,[LCR]\\^FD(.*)$"));
    static const QRegularExpression graphic(QStringLiteral("^\\^GFA,(\\d+),\\d+,(\\d+),"));
    // The optional N, covers the extra flag that ^B3 carries before its height.
    static const QRegularExpression linear(QStringLiteral("^\\^(B[CE3U])N,(?:N,)?(\\d+),.*\\^FD(.*)$"));
    static const QRegularExpression qr(QStringLiteral("^\\^BQN,2,(\\d+),\\w\\^FDQA,(.*)$"));
    static const QRegularExpression by(QStringLiteral("^\\^BY(\\d+),(\\d+),(\\d+)$"));
    QList<JobBox> out;
    // Set by a ^BY on a line of its own and then in force for each later linear code until the
    // next ^BY.
    int module = 1;
    int ratio = 3;
    // ^GFA carries its pixels as ASCII, so this job can be split into lines without skipping
    // binary data. A field must start and end on one line to be found.
    for (const QString &raw : QString::fromUtf8(job).split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (const QRegularExpressionMatch b = by.match(line); b.hasMatch()) {
            module = b.captured(1).toInt();
            ratio = b.captured(2).toInt();
            continue;
        }
        const QRegularExpressionMatch f = field.match(line);
        if (!f.hasMatch())
            continue;
        const int x = f.captured(1).toInt();
        const int y = f.captured(2).toInt();
        const QString rest = f.captured(3);
        if (const QRegularExpressionMatch t = text.match(rest); t.hasMatch()) {
            out.append({JobBox::Kind::text, QRect(x, y, t.captured(2).toInt(), t.captured(1).toInt()), t.captured(3)});
        } else if (const QRegularExpressionMatch g = graphic.match(rest); g.hasMatch()) {
            const int bytes = g.captured(2).toInt();
            // The command gives total bytes and bytes per row, so the height is their quotient:
            // 480 / 12 = 40 rows.
            out.append({JobBox::Kind::bitmap, QRect(x, y, 8 * bytes, g.captured(1).toInt() / bytes), {}});
        } else if (const QRegularExpressionMatch l = linear.match(rest); l.hasMatch()) {
            const BarcodeLabelType type = jobCodeType(l.captured(1));
            // ^BY states a ratio, whereas linearBox expects a wide bar in dots: module 2 and ratio
            // 3 become 6, which it divides back to 3.
            out.append({JobBox::Kind::code, linearBox(type, x, y, module, module * ratio, l.captured(2).toInt(), l.captured(3)),
                        l.captured(3)});
        } else if (const QRegularExpressionMatch q = qr.match(rest); q.hasMatch()) {
            out.append({JobBox::Kind::code, qrBox(x, y, q.captured(1).toInt(), q.captured(2)), q.captured(2)});
        }
    }
    return out;
}

// EPL2's resident fonts: cell width and height at 203 and at 300 dpi.
inline QSize eplFontCell(int font, int dpi)
{
    static const QSize at203[] = {{8, 12}, {10, 16}, {12, 20}, {14, 24}, {32, 48}};
    static const QSize at300[] = {{12, 20}, {16, 28}, {20, 36}, {24, 44}, {48, 80}};
    // Fonts are numbered from 1 and the tables from 0; numbers outside 1 to 5 are clamped to the
    // nearest font.
    const int i = std::clamp(font, 1, 5) - 1;
    return dpi >= 300 ? at300[i] : at203[i];
}

// Needs the resolution because an EPL text command names its font by number, and the cell size of
// that font depends on the dpi.
inline QList<JobBox> eplJobBoxes(const QByteArray &job, int dpi)
{
    static const QRegularExpression text(QStringLiteral("^A(\\d+),(\\d+),0,(\\d),(\\d+),(\\d+),N,\"(.*)\"$"));
    static const QRegularExpression graphic(QStringLiteral("^GW(\\d+),(\\d+),(\\d+),(\\d+),"));
    static const QRegularExpression linear(QStringLiteral("^B(\\d+),(\\d+),0,(\\w+),(\\d+),(\\d+),(\\d+),[NB],\"(.*)\"$"));
    static const QRegularExpression qr(QStringLiteral("^b(\\d+),(\\d+),Q,m2,s(\\d+),e\\w,\"(.*)\"$"));
    QList<JobBox> out;
    qsizetype at = 0;
    while (at < job.size()) {
        if (job.mid(at, 2) == "GW") {
            // Finds the fourth comma, which ends the header: in GW10,20,12,40, the pixels start
            // right after the 40 and its comma.
            const qsizetype comma = job.indexOf(',', job.indexOf(',', job.indexOf(',', job.indexOf(',', at) + 1) + 1) + 1);
            const QRegularExpressionMatch g = graphic.match(QString::fromLatin1(job.mid(at, comma + 1 - at)));
            if (g.hasMatch()) {
                const int bytes = g.captured(3).toInt();
                const int rows = g.captured(4).toInt();
                out.append({JobBox::Kind::bitmap, QRect(g.captured(1).toInt(), g.captured(2).toInt(), 8 * bytes, rows), {}});
                // Skips the comma, the pixels and the one newline byte that follows them.
                at = comma + 1 + qsizetype(bytes) * rows + 1;
                continue;
            }
        }
        qsizetype end = job.indexOf('\n', at);
        if (end < 0)
            end = job.size();
        // Latin-1 turns each byte into one character, so the length of a text equals its number of
        // printed cells.
        const QString line = QString::fromLatin1(job.mid(at, end - at)).trimmed();
        at = end + 1;
        if (const QRegularExpressionMatch t = text.match(line); t.hasMatch()) {
            const QSize cell = eplFontCell(t.captured(3).toInt(), dpi);
            const int h = t.captured(4).toInt();
            const int v = t.captured(5).toInt();
            // Fixed-width cells, scaled both ways: five characters of font 2 at 203 dpi, doubled
            // in width, take 10 * 2 * 5 = 100 dots.
            out.append({JobBox::Kind::text,
                        QRect(t.captured(1).toInt(), t.captured(2).toInt(), cell.width() * h * int(t.captured(6).size()),
                              cell.height() * v),
                        t.captured(6)});
        } else if (const QRegularExpressionMatch b = linear.match(line); b.hasMatch()) {
            out.append({JobBox::Kind::code,
                        linearBox(jobCodeType(b.captured(3)), b.captured(1).toInt(), b.captured(2).toInt(),
                                  b.captured(4).toInt(), b.captured(5).toInt(), b.captured(6).toInt(), b.captured(7)),
                        b.captured(7)});
        } else if (const QRegularExpressionMatch q = qr.match(line); q.hasMatch()) {
            out.append({JobBox::Kind::code,
                        qrBox(q.captured(1).toInt(), q.captured(2).toInt(), q.captured(3).toInt(), q.captured(4)),
                        q.captured(4)});
        }
    }
    return out;
}

// An ESC/POS label: the paper position follows the feeds, the rasters and the codes;
// the left margin places each. Reads the first copy (up to the first cut).
inline QList<JobBox> escPosJobBoxes(const QByteArray &job)
{
    QList<JobBox> out;
    int x = 0;
    int y = 0;
    int barHeight = 162;
    int module = 3;
    int qrModule = 3;
    QString qrData;
    // Reads past the end give 0, so a command cut short at the end of the job cannot index outside
    // it.
    const auto u = [&job](qsizetype i) { return i < job.size() ? int(uchar(job.at(i))) : 0; };
    qsizetype i = 0;
    while (i < job.size()) {
        const int c = u(i);
        if (c == 27 && u(i + 1) == 64) {
            x = 0;
            y = 0;
            i += 2;
        } else if (c == 27 && u(i + 1) == 74) {
            // ESC J feeds the paper by n dots, which moves everything printed later down.
            y += u(i + 2);
            i += 3;
        } else if (c == 29 && u(i + 1) == 76) {
            // The margin comes low byte first: 44 and 1 mean 44 + 256 = 300 dots.
            x = u(i + 2) + 256 * u(i + 3);
            i += 4;
        } else if (c == 29 && u(i + 1) == 118 && u(i + 2) == 48) {
            const int bytes = u(i + 4) + 256 * u(i + 5);
            const int rows = u(i + 6) + 256 * u(i + 7);
            out.append({JobBox::Kind::bitmap, QRect(x, y, 8 * bytes, rows), {}});
            // Printing a raster also advances the paper, so the next item starts below it.
            y += rows;
            i += 8 + qsizetype(bytes) * rows;
        } else if (c == 29 && u(i + 1) == 104) {
            barHeight = u(i + 2);
            i += 3;
        } else if (c == 29 && u(i + 1) == 119) {
            module = u(i + 2);
            i += 3;
        } else if (c == 29 && u(i + 1) == 72) {
            // Makes no box, but its parameter has to be stepped over or it could be taken for the
            // start of a command.
            i += 3;
        } else if (c == 29 && u(i + 1) == 107) {
            const int kind = u(i + 2);
            const int n = u(i + 3);
            QString data = QString::fromLatin1(job.mid(i + 4, n));
            BarcodeLabelType type = BarcodeLabelType::code128;
            // Code 128 data opens with a two-byte code set selector such as {B, which is not part
            // of the encoded content.
            if (kind == 73)
                data = data.mid(2);
            else if (kind == 69)
                type = BarcodeLabelType::code39;
            else if (kind == 67)
                type = BarcodeLabelType::ean13;
            else if (kind == 65)
                type = BarcodeLabelType::upcA;
            // The wide bar is taken as three modules, so Code 39 gets ratio 3; the other types
            // ignore it.
            out.append({JobBox::Kind::code, linearBox(type, x, y, module, 3 * module, barHeight, data), data});
            y += barHeight;
            i += 4 + n;
        } else if (c == 29 && u(i + 1) == 40 && u(i + 2) == 107) {
            const int length = u(i + 3) + 256 * u(i + 4);
            const int fn = u(i + 6);
            // A QR code takes several commands: 67 sets the module size, 80 stores the data and 81
            // prints. Only printing yields a box, so the first two must come before it.
            if (fn == 67)
                qrModule = u(i + 7);
            else if (fn == 80)
                qrData = QString::fromLatin1(job.mid(i + 8, length - 3));
            else if (fn == 81) {
                const QRect box = qrBox(x, y, qrModule, qrData);
                out.append({JobBox::Kind::code, box, qrData});
                y += box.height();
            }
            // The length counts the bytes after the five-byte prefix. It includes three bytes
            // ahead of stored data, so ten characters are sent with length 13.
            i += 5 + length;
        } else if (c == 29 && u(i + 1) == 86) {
            break;
        } else {
            // Any other byte is stepped over singly and leaves the position alone; a line feed
            // does not move y.
            ++i;
        }
    }
    return out;
}

inline QList<JobBox> labelJobBoxes(PrinterLanguage language, const QByteArray &job, int dpi)
{
    switch (language) {
    case PrinterLanguage::tsc:
        return tsplJobBoxes(job);
    case PrinterLanguage::zpl:
        return zplJobBoxes(job);
    case PrinterLanguage::epl:
        return eplJobBoxes(job, dpi);
    case PrinterLanguage::escPos:
        // Leaves the switch for the return below, which also catches a value outside the enum.
        break;
    }
    return escPosJobBoxes(job);
}

} // namespace zv::testing
