#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <gtest/gtest.h>

// Reads an ESC/POS stream the way a receipt printer does, so tests can assert what comes
// out on paper (which rows are bold, which characters appear) rather than which bytes
// were sent.
namespace zv::testing {

struct PrintedLine {
    QString text;
    // Every visible character of the row printed emphasised.
    bool bold = false;
    // ESC ! bits in force for the row's last character (16 double height, 32 double width).
    int size = 0;
    int codePage = 0;
    bool raster = false;
};

struct Printout {
    QList<PrintedLine> lines;
    // Texts of the rows, raster rows left out.
    QStringList texts() const
    {
        QStringList out;
        for (const PrintedLine &line : lines) {
            if (!line.raster)
                out << line.text;
        }
        return out;
    }
    // The first text row that starts with `prefix`; a failure when there is none.
    PrintedLine row(const QString &prefix) const
    {
        for (const PrintedLine &line : lines) {
            if (!line.raster && line.text.startsWith(prefix))
                return line;
        }
        ADD_FAILURE() << "no printed row starts with \"" << prefix.toStdString() << "\"";
        return {};
    }
};

// The upper halves of the two character tables the tests meet: PC437, the power-on
// default of most printers, and WPC1252.
inline QChar upperHalf(int codePage, uchar b)
{
    static const QString pc437 = QStringLiteral(
        "\u00C7\u00FC\u00E9\u00E2\u00E4\u00E0\u00E5\u00E7\u00EA\u00EB\u00E8\u00EF\u00EE\u00EC\u00C4\u00C5"
        "\u00C9\u00E6\u00C6\u00F4\u00F6\u00F2\u00FB\u00F9\u00FF\u00D6\u00DC\u00A2\u00A3\u00A5\u20A7\u0192"
        "\u00E1\u00ED\u00F3\u00FA\u00F1\u00D1\u00AA\u00BA\u00BF\u2310\u00AC\u00BD\u00BC\u00A1\u00AB\u00BB"
        "\u2591\u2592\u2593\u2502\u2524\u2561\u2562\u2556\u2555\u2563\u2551\u2557\u255D\u255C\u255B\u2510"
        "\u2514\u2534\u252C\u251C\u2500\u253C\u255E\u255F\u255A\u2554\u2569\u2566\u2560\u2550\u256C\u2567"
        "\u2568\u2564\u2565\u2559\u2558\u2552\u2553\u256B\u256A\u2518\u250C\u2588\u2584\u258C\u2590\u2580"
        "\u03B1\u00DF\u0393\u03C0\u03A3\u03C3\u00B5\u03C4\u03A6\u0398\u03A9\u03B4\u221E\u03C6\u03B5\u2229"
        "\u2261\u00B1\u2265\u2264\u2320\u2321\u00F7\u2248\u00B0\u2219\u00B7\u221A\u207F\u00B2\u25A0\u00A0");
    static const QString cp1252Low = QStringLiteral(
        "\u20AC\uFFFD\u201A\u0192\u201E\u2026\u2020\u2021\u02C6\u2030\u0160\u2039\u0152\uFFFD\u017D\uFFFD"
        "\uFFFD\u2018\u2019\u201C\u201D\u2022\u2013\u2014\u02DC\u2122\u0161\u203A\u0153\uFFFD\u017E\u0178");
    if (codePage == 0)
        return pc437.at(b - 0x80);
    if (codePage == 16)
        return b < 0xA0 ? cp1252Low.at(b - 0x80) : QChar(char16_t(b));
    return QChar(0xFFFD);
}

inline Printout readPrintout(const QByteArray &stream)
{
    Printout out;
    bool bold = false;
    int size = 0;
    int codePage = 0;
    PrintedLine line;
    bool lineBold = true;
    bool lineHasText = false;
    const auto endLine = [&] {
        line.bold = lineHasText && lineBold;
        out.lines.append(line);
        line = PrintedLine();
        lineBold = true;
        lineHasText = false;
    };
    const auto at = [&stream](qsizetype i) { return i < stream.size() ? int(uchar(stream.at(i))) : -1; };

    for (qsizetype i = 0; i < stream.size();) {
        const int b = at(i);
        if (b == 27) {
            const int cmd = at(i + 1);
            const int n = at(i + 2);
            switch (cmd) {
            case 64: // ESC @
                bold = false;
                size = 0;
                codePage = 0;
                i += 2;
                continue;
            case 69: // ESC E n
                bold = (n & 1) != 0;
                break;
            case 33: // ESC ! n: the emphasis bit travels with the size bits
                bold = (n & 8) != 0;
                size = n & 0x30;
                break;
            case 116: // ESC t n
                codePage = n;
                break;
            case 100: // ESC d n
                endLine();
                for (int k = 1; k < n; ++k)
                    endLine();
                break;
            case 97: // ESC a n
            case 51: // ESC 3 n
                break;
            case 112: // ESC p m t1 t2
                i += 5;
                continue;
            default:
                ADD_FAILURE() << "unknown command ESC " << cmd << " at byte " << i;
                return out;
            }
            i += 3;
            continue;
        }
        if (b == 29) {
            const int cmd = at(i + 1);
            if (cmd == 118) { // GS v 0 m xL xH yL yH d...
                const int widthBytes = at(i + 4) | (at(i + 5) << 8);
                const int height = at(i + 6) | (at(i + 7) << 8);
                PrintedLine raster;
                raster.raster = true;
                raster.codePage = codePage;
                out.lines.append(raster);
                i += 8 + qsizetype(widthBytes) * height;
            } else if (cmd == 40) { // GS ( k pL pH ...
                i += 5 + at(i + 3) + at(i + 4) * 256;
            } else if (cmd == 107) { // GS k 73 n d...
                i += 4 + at(i + 3);
            } else if (cmd == 86) { // GS V 66 n
                i += 4;
            } else if (cmd == 104 || cmd == 119 || cmd == 72) {
                i += 3;
            } else {
                ADD_FAILURE() << "unknown command GS " << cmd << " at byte " << i;
                return out;
            }
            continue;
        }
        if (b == 10) {
            endLine();
        } else if (b < 32 || b == 127) {
            ADD_FAILURE() << "stray control byte " << b << " at byte " << i;
        } else {
            line.text += b < 0x80 ? QChar(char16_t(b)) : upperHalf(codePage, uchar(b));
            line.size = size;
            line.codePage = codePage;
            if (b != 32) {
                lineHasText = true;
                lineBold = lineBold && bold;
            }
        }
        ++i;
    }
    if (!line.text.isEmpty())
        endLine();
    return out;
}

} // namespace zv::testing
