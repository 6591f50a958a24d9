#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace zv {

// Where one MCU row's entropy-coded data starts: the bit in the file (byte x 8 + bit, from the
// top), and the DC predictors of the scan's components there.
struct JpegRowEntry {
    quint64 bit = 0;
    std::array<int, 4> dc{};
};

// A JPEG stream, made a chunk at a time as the decoder reads it.
class JpegEntryStream {
public:
    virtual ~JpegEntryStream() = default;
    // The next bytes, at most `capacity`; 0 once the stream has ended.
    virtual qsizetype read(uchar *out, qsizetype capacity) = 0;
};

// The one scan of a sequential, Huffman-coded JPEG without restart markers, read for where its
// MCU rows start. Without restart markers a decoder can only reach a row by decoding every row
// above it; this walk reads the same bits several times faster than a decoder skips them, and
// `streamFrom` gives a decoder a file that starts at the row instead.
class JpegScanIndex {
public:
    // Nothing for a file it cannot enter mid-way (progressive, arithmetic-coded, 12-bit, with
    // restart markers or several scans, or damaged before its data): the decoder then skips.
    static std::unique_ptr<JpegScanIndex> read(const QByteArray &bytes);
    ~JpegScanIndex();
    JpegScanIndex(const JpegScanIndex &) = delete;
    JpegScanIndex &operator=(const JpegScanIndex &) = delete;

    int mcuRows() const;
    // Rows of the stored picture in one MCU row.
    int mcuRowHeight() const;

    // The walk, in parts that threads read at once: part j starts at the j-th share of the bits,
    // where it cannot know which block it is in, and guesses until it falls into step with the
    // part before it (the codes of a prefix code realign by themselves after a few; the part
    // before reads on until the two meet). Parts are walked in any order, one thread each, then
    // `finishWalk` joins them: the entries of `rows` (ascending MCU rows), or nothing when the
    // data ends or holds a code no table has before the last of them.
    class Walk {
    public:
        virtual ~Walk() = default;
    };
    // Starting the first walk reads the data once, before any part runs.
    std::unique_ptr<Walk> startWalk(int parts);
    void walkPart(Walk &walk, int part) const;
    std::optional<std::vector<JpegRowEntry>> finishWalk(Walk &walk, const std::vector<int> &rows) const;

    // A file whose picture is one flat MCU row, then this picture's rows from MCU row `row` (at
    // `entry`) to the bottom: the rows decode to what the whole file gives for them, but for the
    // first row's own top where the codec's smoothing of colour reaches into the flat row above.
    // Nothing when the file's tables cannot write that flat row.
    std::unique_ptr<JpegEntryStream> streamFrom(int row, const JpegRowEntry &entry) const;

    struct Data;

private:
    explicit JpegScanIndex(std::unique_ptr<Data> data);
    std::unique_ptr<Data> m_data;
};

} // namespace zv
