#include "feature/store/data/services/jpeg_scan_index.h"

#include "support/jpeg_files.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace zv {
namespace {

// Detail in every row and column, so that a row entered at the wrong bit or with the wrong DC
// predictors decodes to other pixels.
QImage scanIndexPicture(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = qRgb((x * 7 + y * 3) & 255, ((y * 5) ^ x) & 255, ((x ^ y) * 3 + (x * y) / 97) & 255);
    }
    return picture;
}

std::optional<std::vector<JpegRowEntry>> scanIndexEntries(JpegScanIndex &index, int parts,
                                                          const std::vector<int> &rows)
{
    const std::unique_ptr<JpegScanIndex::Walk> walk = index.startWalk(parts);
    // Parts are walked in any order.
    for (int part = parts - 1; part >= 0; --part)
        index.walkPart(*walk, part);
    return index.finishWalk(*walk, rows);
}

QByteArray scanIndexStreamBytes(JpegEntryStream &stream)
{
    QByteArray bytes;
    uchar chunk[1000];
    for (qsizetype got; (got = stream.read(chunk, sizeof chunk)) > 0;)
        bytes.append(reinterpret_cast<const char *>(chunk), got);
    return bytes;
}

struct ScanIndexCase {
    const char *name;
    QSize size;
    JpegFileOptions options;
    bool flatTop = false;
};

TEST(JpegScanIndex, ARowEnteredFromTheWalkDecodesAsTheWholeFileDoes)
{
    const ScanIndexCase cases[] = {
        {"4:2:0, the standard tables", {640, 480}, {}},
        // Made-to-measure tables lack most DC sizes: the flat row steps to the predictors.
        {"4:2:0, tables made for the picture", {640, 480}, {.optimizedTables = true}},
        {"4:4:4", {320, 240}, {.lumaH = 1, .lumaV = 1}},
        {"4:2:2", {320, 240}, {.lumaV = 1}},
        {"one component", {320, 240}, {.grey = true}},
        {"a size no MCU divides", {333, 251}, {}},
        {"coarse quality", {640, 480}, {.quality = 40}},
        // Flat above and busy below: the parts split the bits evenly, not the rows.
        {"detail only below", {640, 480}, {}, true},
    };
    for (const ScanIndexCase &c : cases) {
        SCOPED_TRACE(c.name);
        QImage picture = scanIndexPicture(c.size.width(), c.size.height());
        if (c.flatTop) {
            QPainter painter(&picture);
            painter.fillRect(0, 0, picture.width(), picture.height() * 3 / 4, QColor(0x1E, 0x88, 0xE5));
        }
        const QByteArray file = jpegFileOf(picture, c.options);
        const QImage whole = QImage::fromData(file);
        ASSERT_FALSE(whole.isNull());
        const std::unique_ptr<JpegScanIndex> index = JpegScanIndex::read(file);
        ASSERT_TRUE(index);
        const int rowHeight = index->mcuRowHeight();
        EXPECT_EQ(index->mcuRows(), (c.size.height() + rowHeight - 1) / rowHeight);
        std::vector<int> rows;
        for (int row = 1; row < index->mcuRows(); ++row)
            rows.push_back(row);
        const std::optional<std::vector<JpegRowEntry>> alone = scanIndexEntries(*index, 1, rows);
        ASSERT_TRUE(alone.has_value());
        // However the walk is split, it finds the same entries.
        for (int parts : {2, 3, 5, 8}) {
            SCOPED_TRACE(parts);
            const std::optional<std::vector<JpegRowEntry>> split = scanIndexEntries(*index, parts, rows);
            ASSERT_TRUE(split.has_value());
            ASSERT_EQ(split->size(), alone->size());
            for (size_t i = 0; i < rows.size(); ++i) {
                EXPECT_EQ((*split)[i].bit, (*alone)[i].bit) << "row " << rows[i];
                EXPECT_EQ((*split)[i].dc, (*alone)[i].dc) << "row " << rows[i];
            }
        }
        // The flat row's own pixels, and the top of the entered row where colour is smoothed
        // into it, differ; every row from the next MCU row down is the file's own.
        for (const int row : {1, 2, index->mcuRows() / 2, index->mcuRows() - 2}) {
            SCOPED_TRACE(row);
            const std::unique_ptr<JpegEntryStream> stream = index->streamFrom(row, (*alone)[static_cast<size_t>(row - 1)]);
            ASSERT_TRUE(stream);
            const QImage entered = QImage::fromData(scanIndexStreamBytes(*stream));
            ASSERT_EQ(entered.height(), c.size.height() - (row - 1) * rowHeight);
            ASSERT_EQ(entered.width(), c.size.width());
            const int skipped = (row - 1) * rowHeight;
            bool same = true;
            for (int y = 2 * rowHeight; y < entered.height() && same; ++y)
                same = std::memcmp(entered.constScanLine(y), whole.constScanLine(y + skipped),
                                   static_cast<size_t>(whole.bytesPerLine()))
                       == 0;
            EXPECT_TRUE(same);
        }
    }
}

TEST(JpegScanIndex, AFileItCannotEnterMidWayIsLeftToTheCodec)
{
    const QImage picture = scanIndexPicture(320, 240);
    const QByteArray file = jpegFileOf(picture);
    const QByteArray cases[] = {jpegFileOf(picture, {.restartRows = 2}), jpegFileOf(picture, {.progressive = true}), file.left(100),
                                QByteArray("\xFF\xD8\xFF\xE0 not a picture"), QByteArray()};
    for (const QByteArray &bytes : cases)
        EXPECT_FALSE(JpegScanIndex::read(bytes));
}

TEST(JpegScanIndex, DamagedDataGivesTheSameAnswerHoweverTheWalkIsSplit)
{
    const QByteArray file = jpegFileOf(scanIndexPicture(640, 480));
    const std::unique_ptr<JpegScanIndex> clean = JpegScanIndex::read(file);
    ASSERT_TRUE(clean);
    std::vector<int> rows;
    for (int row = 1; row < clean->mcuRows(); ++row)
        rows.push_back(row);
    // Bytes changed in the data, and the data cut short.
    const qsizetype middle = file.size() / 2;
    QByteArray changed = file;
    for (qsizetype i = middle; i < middle + 40; ++i)
        changed[i] = static_cast<char>(changed[i] ^ 0x5A);
    QByteArray cut = file.left(middle);
    cut.append("\xFF\xD9", 2);
    for (const QByteArray &damaged : {changed, cut}) {
        const std::unique_ptr<JpegScanIndex> index = JpegScanIndex::read(damaged);
        ASSERT_TRUE(index);
        const std::optional<std::vector<JpegRowEntry>> alone = scanIndexEntries(*index, 1, rows);
        for (int parts : {2, 4, 7}) {
            const std::optional<std::vector<JpegRowEntry>> split = scanIndexEntries(*index, parts, rows);
            ASSERT_EQ(split.has_value(), alone.has_value()) << parts;
            for (size_t i = 0; alone && i < rows.size(); ++i)
                EXPECT_EQ((*split)[i].bit, (*alone)[i].bit);
        }
    }
    // A file cut before its last rows has no entry for them.
    EXPECT_FALSE(scanIndexEntries(*JpegScanIndex::read(cut), 3, {clean->mcuRows() - 1}).has_value());
}

} // namespace
} // namespace zv
