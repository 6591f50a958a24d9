#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QString>

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <ostream>

// Readable failure messages for the Qt types the printing tests compare.
inline void PrintTo(const QByteArray &value, std::ostream *os)
{
    *os << "[" << value.size() << " bytes] " << value.toHex(' ').toStdString();
}
inline void PrintTo(const QString &value, std::ostream *os)
{
    *os << '"' << value.toStdString() << '"';
}

// Helpers of the ESC/POS tests: byte literals, raster blocks and golden byte files.
namespace zv::testing {

inline QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out += char(v);
    return out;
}

inline QByteArray latin1(const char *text)
{
    return QByteArray(text);
}

// One GS v 0 raster found in a command stream.
struct RasterBlock {
    qsizetype offset = 0;
    int widthBytes = 0;
    int height = 0;
    qsizetype payloadSize = 0;
};

// Walks the stream for GS v 0 headers; the payload of each is taken as its header says.
inline QList<RasterBlock> rasterBlocks(const QByteArray &stream)
{
    static const QByteArray header = QByteArray("\x1d\x76\x30\x00", 4);
    QList<RasterBlock> out;
    qsizetype at = stream.indexOf(header);
    while (at >= 0 && at + 8 <= stream.size()) {
        const auto u = [&stream](qsizetype i) { return int(uchar(stream.at(i))); };
        RasterBlock block;
        block.offset = at;
        block.widthBytes = u(at + 4) | (u(at + 5) << 8);
        block.height = u(at + 6) | (u(at + 7) << 8);
        block.payloadSize = qMin<qsizetype>(qsizetype(block.widthBytes) * block.height, stream.size() - at - 8);
        out.append(block);
        at = stream.indexOf(header, at + 8 + block.payloadSize);
    }
    return out;
}

// The stream with every raster payload left out (headers kept), so that a golden file
// pins the commands and raster sizes but not the font's exact pixels.
inline QByteArray withoutRasterPayloads(const QByteArray &stream)
{
    QByteArray out;
    qsizetype from = 0;
    for (const RasterBlock &block : rasterBlocks(stream)) {
        out += stream.mid(from, block.offset + 8 - from);
        from = block.offset + 8 + block.payloadSize;
    }
    out += stream.mid(from);
    return out;
}

inline QString goldenPath(const QString &name)
{
    return QStringLiteral(ZV_SOURCE_DIR "/tests/feature/printing/golden/") + name;
}

// Compares with tests/feature/printing/golden/<name>; ZV_UPDATE_GOLDEN=1 rewrites the file.
inline void expectGolden(const QByteArray &actual, const QString &name)
{
    const QString path = goldenPath(name);
    if (qEnvironmentVariable("ZV_UPDATE_GOLDEN") == QLatin1String("1")) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QSaveFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(actual);
        ASSERT_TRUE(file.commit()) << path.toStdString();
        return;
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "missing golden file " << path.toStdString()
                                                << " (run with ZV_UPDATE_GOLDEN=1 to write it)";
    const QByteArray expected = file.readAll();
    if (expected == actual)
        return;
    qsizetype i = 0;
    while (i < expected.size() && i < actual.size() && expected.at(i) == actual.at(i))
        ++i;
    ADD_FAILURE() << name.toStdString() << " differs at byte " << i << " (expected " << expected.size()
                  << " bytes, got " << actual.size() << "); expected …"
                  << expected.mid(qMax<qsizetype>(0, i - 16), 48).toHex(' ').toStdString() << " got …"
                  << actual.mid(qMax<qsizetype>(0, i - 16), 48).toHex(' ').toStdString();
}

// fmtKhr follows the default locale; receipts in tests use English digits and grouping.
inline void useEnglishNumbers()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

} // namespace zv::testing
