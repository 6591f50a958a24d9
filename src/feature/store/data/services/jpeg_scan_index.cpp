#include "feature/store/data/services/jpeg_scan_index.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace zv {

namespace {

// Codes up to this long are found with one look-up; longer ones (rare) by their length.
constexpr int kScanLookupBits = 11;
// How far at least a part of the walk reads past the next part's start, to meet it.
constexpr quint64 kScanOverlapBits = 64 * 1024;

struct ScanHuffman {
    bool present = false;
    // Look-up by the next kScanLookupBits bits: (length << 8) | symbol, 0 for a longer code.
    std::vector<quint16> lookup;
    // For the longer codes, by length: the largest code (-1 for none), the first code and the
    // index of its symbol.
    std::array<qint32, 18> maxCode{};
    std::array<qint32, 17> firstCode{};
    std::array<qint32, 17> firstIndex{};
    std::vector<quint8> symbols;
    // The code of each symbol, and its length (0 for a symbol the table lacks).
    std::array<quint16, 256> code{};
    std::array<quint8, 256> length{};
    // For an AC table, its look-up as steps of the walk (scanAcSteps).
    std::vector<quint16> steps;
};

struct ScanComponent {
    int id = 0;
    int h = 1;
    int v = 1;
    int dcTable = 0;
    int acTable = 0;
};

quint16 scanRead16(const uchar *at)
{
    return static_cast<quint16>((at[0] << 8) | at[1]);
}

// A table's canonical codes, from the counts per length and the symbols in order; false for
// counts that no prefix code can have.
bool scanBuildHuffman(ScanHuffman &table, const uchar *counts, const uchar *symbols, int total)
{
    table = ScanHuffman{};
    table.present = true;
    table.symbols.assign(symbols, symbols + total);
    table.lookup.assign(size_t(1) << kScanLookupBits, 0);
    table.maxCode.fill(-1);
    qint32 code = 0;
    int index = 0;
    for (int len = 1; len <= 16; ++len) {
        const int count = counts[len - 1];
        table.firstCode[static_cast<size_t>(len)] = code;
        table.firstIndex[static_cast<size_t>(len)] = index;
        for (int i = 0; i < count; ++i, ++code, ++index) {
            const quint8 symbol = symbols[index];
            // Only the first code of a symbol listed twice is ever written; both decode.
            if (table.length[symbol] == 0) {
                table.code[symbol] = static_cast<quint16>(code);
                table.length[symbol] = static_cast<quint8>(len);
            }
            if (len <= kScanLookupBits) {
                const int shift = kScanLookupBits - len;
                const auto entry = static_cast<quint16>((len << 8) | symbol);
                std::fill_n(table.lookup.begin() + (qint64(code) << shift), qint64(1) << shift, entry);
            }
        }
        if (count > 0)
            table.maxCode[static_cast<size_t>(len)] = code - 1;
        if (code > (1 << len))
            return false;
        code <<= 1;
    }
    table.maxCode[17] = 0x7FFFFFFF;
    return true;
}

// The symbol of the code at the top of `bits` and its length; false for bits no code starts.
bool scanDecode(const ScanHuffman &table, quint64 bits, int &length, int &symbol)
{
    const quint16 entry = table.lookup[static_cast<size_t>(bits >> (64 - kScanLookupBits))];
    if (entry != 0) {
        length = entry >> 8;
        symbol = entry & 0xFF;
        return true;
    }
    for (int len = kScanLookupBits + 1; len <= 16; ++len) {
        const auto code = static_cast<qint32>(bits >> (64 - len));
        if (code <= table.maxCode[static_cast<size_t>(len)]) {
            const qint32 at = table.firstIndex[static_cast<size_t>(len)] + code - table.firstCode[static_cast<size_t>(len)];
            if (at < 0 || at >= static_cast<qint32>(table.symbols.size()))
                return false;
            length = len;
            symbol = table.symbols[static_cast<size_t>(at)];
            return true;
        }
    }
    return false;
}

// Bits written as a JPEG's entropy-coded data: a 0xFF byte is followed by a stuffed zero.
class ScanBitWriter {
public:
    explicit ScanBitWriter(std::vector<uchar> &out) : m_out(out) {}

    void put(quint32 bits, int count)
    {
        if (count == 0)
            return;
        m_written += static_cast<quint64>(count);
        m_bits = (m_bits << count) | (bits & ((quint64(1) << count) - 1));
        m_count += count;
        while (m_count >= 8) {
            m_count -= 8;
            const auto byte = static_cast<uchar>(m_bits >> m_count);
            m_out.push_back(byte);
            if (byte == 0xFF)
                m_out.push_back(0);
        }
    }

    quint64 written() const { return m_written; }

private:
    std::vector<uchar> &m_out;
    quint64 m_bits = 0;
    int m_count = 0;
    quint64 m_written = 0;
};

} // namespace

struct JpegScanIndex::Data {
    QByteArray file;
    size_t dataAt = 0;  // where the scan's data starts
    size_t dataEnd = 0; // the marker that ends it, found when a walk starts
    QByteArray header;  // the file up to its scan's data, the frame's height at heightAt
    qsizetype heightAt = 0;
    int height = 0;
    std::array<ScanHuffman, 4> dcTables;
    std::array<ScanHuffman, 4> acTables;
    std::vector<ScanComponent> components; // in the scan's order
    int mcusPerRow = 0;
    int mcuRows = 0;
    int mcuRowHeight = 8;
};

namespace {

// One flat MCU row that leaves the DC predictors at `dc`, written with the file's own tables:
// each component's first blocks step its predictor from 0 to its value in the largest steps the
// DC table has codes for, every other block is flat. The first block also holds `padding`
// coefficients coded `pad` (the row's pixels are never shown), so that the row can end where a
// byte of the file goes on. False when the tables cannot.
bool scanWriteFlatRow(const JpegScanIndex::Data &d, const JpegRowEntry &entry, int pad, int padding, ScanBitWriter &out)
{
    std::array<int, 4> left = entry.dc;
    for (int mcu = 0; mcu < d.mcusPerRow; ++mcu) {
        for (size_t c = 0; c < d.components.size(); ++c) {
            const ScanHuffman &dc = d.dcTables[static_cast<size_t>(d.components[c].dcTable)];
            const ScanHuffman &ac = d.acTables[static_cast<size_t>(d.components[c].acTable)];
            if (ac.length[0] == 0)
                return false;
            for (int block = 0; block < d.components[c].h * d.components[c].v; ++block) {
                int size = 0;
                int step = 0;
                const int magnitude = std::abs(left[c]);
                for (int s = 11; s >= 1 && magnitude > 0; --s) {
                    if ((1 << (s - 1)) <= magnitude && dc.length[static_cast<size_t>(s)] != 0) {
                        size = s;
                        step = std::min(magnitude, (1 << s) - 1) * (left[c] < 0 ? -1 : 1);
                        break;
                    }
                }
                if (dc.length[static_cast<size_t>(size)] == 0)
                    return false;
                out.put(dc.code[static_cast<size_t>(size)], dc.length[static_cast<size_t>(size)]);
                if (size > 0)
                    out.put(static_cast<quint32>(step < 0 ? step + (1 << size) - 1 : step), size);
                left[c] -= step;
                if (mcu == 0 && c == 0 && block == 0)
                    for (int i = 0; i < padding; ++i) {
                        out.put(ac.code[static_cast<size_t>(pad)], ac.length[static_cast<size_t>(pad)]);
                        out.put(0, pad & 15);
                    }
                out.put(ac.code[0], ac.length[0]);
            }
        }
    }
    return std::all_of(left.begin(), left.end(), [](int value) { return value == 0; });
}

// The new file: the header, the flat row and the rest of the entry's byte, then the file as it
// lies from the next byte to its end.
class ScanEntryStream final : public JpegEntryStream {
public:
    ScanEntryStream(QByteArray header, std::vector<uchar> head, const QByteArray &file, size_t tailAt)
        : m_header(std::move(header)), m_head(std::move(head)), m_file(file), m_tailAt(tailAt)
    {
    }

    qsizetype read(uchar *out, qsizetype capacity) override
    {
        qsizetype done = 0;
        auto take = [&](const uchar *from, size_t size, size_t &at) {
            const size_t n = std::min(static_cast<size_t>(capacity - done), size - std::min(size, at));
            std::memcpy(out + done, from + at, n);
            at += n;
            done += static_cast<qsizetype>(n);
        };
        take(reinterpret_cast<const uchar *>(m_header.constData()), static_cast<size_t>(m_header.size()), m_headerAt);
        take(m_head.data(), m_head.size(), m_headAt);
        take(reinterpret_cast<const uchar *>(m_file.constData()), static_cast<size_t>(m_file.size()), m_tailAt);
        return done;
    }

private:
    QByteArray m_header;
    size_t m_headerAt = 0;
    std::vector<uchar> m_head;
    size_t m_headAt = 0;
    QByteArray m_file;
    size_t m_tailAt;
};

// Where the scan's data ends: the first 0xFF that is not followed by a stuffed zero (restart
// markers are refused before this), or the end of a file cut short.
size_t scanDataEnd(const uchar *bytes, size_t size, size_t at)
{
    while (at < size) {
        const auto *mark = static_cast<const uchar *>(std::memchr(bytes + at, 0xFF, size - at));
        if (!mark)
            return size;
        const auto ff = static_cast<size_t>(mark - bytes);
        if (ff + 1 >= size || bytes[ff + 1] != 0)
            return ff;
        at = ff + 2;
    }
    return size;
}

// `bit`, or the first bit of the next byte when it falls on a stuffed zero, which holds none.
quint64 scanDataBit(const uchar *bytes, size_t dataAt, size_t dataEnd, quint64 bit)
{
    const size_t byte = bit >> 3;
    return byte > dataAt && byte < dataEnd && bytes[byte] == 0 && bytes[byte - 1] == 0xFF ? quint64(byte + 1) * 8 : bit;
}

// Reads the scan's bits where they lie in the file, from the top of a word, at least 56 of them
// after each refill. A stuffed zero after a 0xFF byte is passed over; past the scan's end come
// zeros, as a decoder reads them. Bits are counted in the file: byte x 8 + bit, from the top.
class ScanBitReader {
public:
    ScanBitReader(const uchar *file, size_t begin, size_t end, quint64 bit)
        : m_file(file), m_begin(file + begin), m_end(file + end), m_at(file + (bit >> 3))
    {
        refill();
        consume(static_cast<int>(bit & 7));
    }

    void refill()
    {
        if (m_at + 8 <= m_end) {
            quint64 word;
            std::memcpy(&word, m_at, sizeof word);
            // Without a 0xFF among the next eight bytes, the byte after the last one that fits
            // is loaded again later rather than tested for now.
            if (((~word - 0x0101010101010101ull) & word & 0x8080808080808080ull) == 0) {
                m_bits |= __builtin_bswap64(word) >> m_count;
                m_at += (63 - m_count) >> 3;
                m_count |= 56;
                return;
            }
        }
        // Whole bytes while they fit below the bits held: never all 64 bits, which the next
        // refill could not shift by.
        while (m_count < 56) {
            quint64 byte = 0;
            if (m_at < m_end) {
                byte = *m_at;
                m_at += byte == 0xFF ? 2 : 1;
            } else {
                ++m_beyond;
            }
            m_bits |= byte << (56 - m_count);
            m_count += 8;
        }
    }
    quint64 bits() const { return m_bits; }
    // Enough bits for any one code and its extra bits.
    void refillForCode()
    {
        if (m_count < 32)
            refill();
    }
    void consume(int count)
    {
        m_bits <<= count;
        m_count -= count;
    }
    // The next bit's place in the file; past the end, as far past it as the zeros read.
    quint64 position() const
    {
        int count = m_count;
        const int beyond = m_beyond * 8;
        if (beyond > 0 && count <= beyond)
            return quint64(m_end - m_file) * 8 + static_cast<quint64>(beyond - count);
        count -= beyond;
        const uchar *at = m_at;
        for (; count > 0; count -= 8) {
            --at;
            if (at > m_begin && at[0] == 0 && at[-1] == 0xFF)
                --at;
        }
        return quint64(at - m_file) * 8 + static_cast<quint64>(-count);
    }

private:
    const uchar *m_file;
    const uchar *m_begin;
    const uchar *m_end;
    const uchar *m_at;
    quint64 m_bits = 0;
    int m_count = 0;
    int m_beyond = 0; // zero bytes read past the end
};

// Where a part of the walk found MCUs to start: the bits, and the DC sums of the components
// from the part's own start.
struct ScanPartRecord {
    std::vector<quint64> bits;
    std::vector<std::array<int, 4>> dc;
    quint64 lastGuess = 0; // where the part last gave up a code and guessed again
    bool failed = false;   // a part that knew where it was met a code no table has
};

// One AC step by the next bits: (how far the coefficient index moves << 6) | the bits taken,
// 0 for a code longer than the look-up. An end of block moves the index past the end.
std::vector<quint16> scanAcSteps(const ScanHuffman &table)
{
    std::vector<quint16> steps(table.lookup.size(), 0);
    for (size_t i = 0; i < steps.size(); ++i) {
        const quint16 entry = table.lookup[i];
        if (entry == 0)
            continue;
        const int symbol = entry & 0xFF;
        const int run = symbol >> 4;
        const int size = symbol & 15;
        const int advance = size != 0 ? run + 1 : run == 15 ? 16 : 64;
        steps[i] = static_cast<quint16>((advance << 6) | ((entry >> 8) + size));
    }
    return steps;
}

// Walks MCUs from `bit` (taken to start one) until an MCU starts past `until` or the data ends,
// with room made for `expected` of them. A walk that `knows` where it is fails at a code no
// table has; a guessing one starts a new guess at the next bit.
void scanWalkFrom(const JpegScanIndex::Data &d, quint64 bit, std::array<int, 4> dc, bool knows, quint64 until,
                  size_t expected, ScanPartRecord &out)
{
    struct Block {
        const ScanHuffman *dc;
        const ScanHuffman *ac;
        const quint16 *steps;
        size_t component;
    };
    std::vector<Block> mcu;
    for (size_t c = 0; c < d.components.size(); ++c)
        for (int i = 0; i < d.components[c].h * d.components[c].v; ++i)
            mcu.push_back({&d.dcTables[static_cast<size_t>(d.components[c].dcTable)],
                           &d.acTables[static_cast<size_t>(d.components[c].acTable)],
                           d.acTables[static_cast<size_t>(d.components[c].acTable)].steps.data(), c});
    out = ScanPartRecord{};
    out.bits.reserve(expected);
    out.dc.reserve(expected);
    const auto *file = reinterpret_cast<const uchar *>(d.file.constData());
    ScanBitReader reader(file, d.dataAt, d.dataEnd, bit);
    const quint64 endBit = quint64(d.dataEnd) * 8;
    quint64 at = bit;
    while (at <= endBit) {
        out.bits.push_back(at);
        out.dc.push_back(dc);
        if (at > until)
            return;
        bool broken = false;
        for (const Block &block : mcu) {
            reader.refill();
            const quint64 word = reader.bits();
            int length = 0;
            int size = 0;
            if (!scanDecode(*block.dc, word, length, size) || size > 11) {
                broken = true;
                break;
            }
            if (size > 0) {
                const auto raw = static_cast<int>((word << length) >> (64 - size));
                dc[block.component] += raw < (1 << (size - 1)) ? raw - (1 << size) + 1 : raw;
            }
            reader.consume(length + size);
            for (int k = 1; k < 64;) {
                reader.refillForCode();
                quint16 step = block.steps[static_cast<size_t>(reader.bits() >> (64 - kScanLookupBits))];
                if (step == 0) {
                    int symbol = 0;
                    if (!scanDecode(*block.ac, reader.bits(), length, symbol)) {
                        broken = true;
                        break;
                    }
                    const int run = symbol >> 4;
                    const int extra = symbol & 15;
                    step = static_cast<quint16>((((extra != 0 ? run + 1 : run == 15 ? 16 : 64)) << 6) | (length + extra));
                }
                reader.consume(step & 63);
                k += step >> 6;
            }
            if (broken)
                break;
        }
        if (broken) {
            if (knows) {
                out.failed = true;
                return;
            }
            // The guess was wrong: guess again one bit further on (a stuffed zero holds none).
            at = scanDataBit(file, d.dataAt, d.dataEnd, out.bits.back() + 1);
            out.bits.pop_back();
            out.dc.pop_back();
            out.lastGuess = at;
            reader = ScanBitReader(file, d.dataAt, d.dataEnd, at);
            continue;
        }
        at = reader.position();
    }
}

} // namespace

JpegScanIndex::JpegScanIndex(std::unique_ptr<Data> data) : m_data(std::move(data)) {}

JpegScanIndex::~JpegScanIndex() = default;

int JpegScanIndex::mcuRows() const
{
    return m_data->mcuRows;
}

int JpegScanIndex::mcuRowHeight() const
{
    return m_data->mcuRowHeight;
}

std::unique_ptr<JpegScanIndex> JpegScanIndex::read(const QByteArray &bytes)
{
    const auto *b = reinterpret_cast<const uchar *>(bytes.constData());
    const auto size = static_cast<size_t>(bytes.size());
    if (size < 4 || b[0] != 0xFF || b[1] != 0xD8)
        return nullptr;
    auto d = std::make_unique<Data>();
    struct FrameComponent {
        int id, h, v;
    };
    std::vector<FrameComponent> frame;
    int width = 0;
    size_t at = 2;
    for (;;) {
        if (at >= size || b[at] != 0xFF)
            return nullptr;
        while (at < size && b[at] == 0xFF)
            ++at;
        if (at + 2 >= size)
            return nullptr;
        const uchar marker = b[at++];
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01)
            return nullptr;
        if (marker == 0xD9)
            return nullptr;
        const size_t length = scanRead16(b + at);
        if (length < 2 || at + length > size)
            return nullptr;
        const uchar *seg = b + at + 2;
        const size_t segLength = length - 2;
        switch (marker) {
        case 0xC0:
        case 0xC1: {
            if (segLength < 6 || seg[0] != 8 || !frame.empty())
                return nullptr;
            d->heightAt = static_cast<qsizetype>(at + 3);
            d->height = scanRead16(seg + 1);
            width = scanRead16(seg + 3);
            const int count = seg[5];
            if (count < 1 || count > 4 || segLength < size_t(6 + 3 * count) || d->height == 0 || width == 0)
                return nullptr;
            for (int i = 0; i < count; ++i) {
                const int h = seg[6 + 3 * i + 1] >> 4;
                const int v = seg[6 + 3 * i + 1] & 15;
                if (h < 1 || h > 4 || v < 1 || v > 4)
                    return nullptr;
                frame.push_back({seg[6 + 3 * i], h, v});
            }
            break;
        }
        case 0xC4: {
            size_t p = 0;
            while (p + 17 <= segLength) {
                const int tableClass = seg[p] >> 4;
                const int id = seg[p] & 15;
                if (tableClass > 1 || id > 3)
                    return nullptr;
                int total = 0;
                for (int i = 0; i < 16; ++i)
                    total += seg[p + 1 + i];
                if (total > 256 || p + 17 + size_t(total) > segLength)
                    return nullptr;
                ScanHuffman &table = tableClass == 0 ? d->dcTables[static_cast<size_t>(id)] : d->acTables[static_cast<size_t>(id)];
                if (!scanBuildHuffman(table, seg + p + 1, seg + p + 17, total))
                    return nullptr;
                if (tableClass == 1)
                    table.steps = scanAcSteps(table);
                p += 17 + size_t(total);
            }
            break;
        }
        case 0xDD:
            // Restart markers: each interval would have to be found by its marker instead.
            if (segLength < 2 || scanRead16(seg) != 0)
                return nullptr;
            break;
        case 0xDA: {
            if (frame.empty() || segLength < 1)
                return nullptr;
            const int count = seg[0];
            // One scan of every component, or a one-component picture.
            if (count != static_cast<int>(frame.size()) || segLength < size_t(1 + 2 * count + 3))
                return nullptr;
            for (int i = 0; i < count; ++i) {
                const int id = seg[1 + 2 * i];
                const auto it = std::find_if(frame.begin(), frame.end(), [&](const FrameComponent &f) { return f.id == id; });
                if (it == frame.end())
                    return nullptr;
                ScanComponent c;
                c.id = id;
                c.h = count == 1 ? 1 : it->h;
                c.v = count == 1 ? 1 : it->v;
                if (count == 1 && (it->h != 1 || it->v != 1))
                    return nullptr;
                c.dcTable = seg[2 + 2 * i] >> 4;
                c.acTable = seg[2 + 2 * i] & 15;
                if (c.dcTable > 3 || c.acTable > 3 || !d->dcTables[static_cast<size_t>(c.dcTable)].present
                    || !d->acTables[static_cast<size_t>(c.acTable)].present)
                    return nullptr;
                d->components.push_back(c);
            }
            const uchar *tail = seg + 1 + 2 * count;
            if (tail[0] != 0 || tail[1] != 63 || tail[2] != 0)
                return nullptr;
            int hMax = 1;
            int vMax = 1;
            int blocks = 0;
            for (const ScanComponent &c : d->components) {
                hMax = std::max(hMax, c.h);
                vMax = std::max(vMax, c.v);
                blocks += c.h * c.v;
            }
            if (blocks > 10)
                return nullptr;
            d->mcusPerRow = (width + 8 * hMax - 1) / (8 * hMax);
            d->mcuRows = (d->height + 8 * vMax - 1) / (8 * vMax);
            d->mcuRowHeight = 8 * vMax;
            d->file = bytes;
            d->dataAt = at + length;
            d->header = bytes.left(static_cast<qsizetype>(d->dataAt));
            return std::unique_ptr<JpegScanIndex>(new JpegScanIndex(std::move(d)));
        }
        default:
            // Any other frame kind: progressive, lossless, arithmetic-coded.
            if ((marker >= 0xC2 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8) || marker == 0xDC)
                return nullptr;
            break;
        }
        at += length;
    }
}

namespace {

// The most MCUs that `bits` can hold (each block takes two bits at least), so that a file that
// claims a huge picture does not make room for it.
size_t scanMostMcus(const JpegScanIndex::Data &d, quint64 bits)
{
    int blocks = 0;
    for (const ScanComponent &c : d.components)
        blocks += c.h * c.v;
    return static_cast<size_t>(bits / static_cast<quint64>(2 * blocks)) + 2;
}

class ScanWalk final : public JpegScanIndex::Walk {
public:
    std::vector<quint64> starts;         // where each part starts, then the data's end
    std::vector<ScanPartRecord> records; // one per part
};

} // namespace

std::unique_ptr<JpegScanIndex::Walk> JpegScanIndex::startWalk(int parts)
{
    Data &d = *m_data;
    const auto *file = reinterpret_cast<const uchar *>(d.file.constData());
    if (d.dataEnd == 0)
        d.dataEnd = scanDataEnd(file, static_cast<size_t>(d.file.size()), d.dataAt);
    auto walk = std::make_unique<ScanWalk>();
    parts = std::max(1, parts);
    const quint64 bytes = d.dataEnd - d.dataAt;
    for (int j = 0; j < parts; ++j)
        walk->starts.push_back(scanDataBit(file, d.dataAt, d.dataEnd, (d.dataAt + bytes * static_cast<quint64>(j) / static_cast<quint64>(parts)) * 8));
    walk->starts.push_back(quint64(d.dataEnd) * 8);
    walk->records.resize(static_cast<size_t>(parts));
    return walk;
}

void JpegScanIndex::walkPart(Walk &whole, int part) const
{
    const Data &d = *m_data;
    auto &walk = static_cast<ScanWalk &>(whole);
    const auto j = static_cast<size_t>(part);
    const size_t parts = walk.records.size();
    const quint64 from = walk.starts[j];
    // A part reads on past the next one's start until the two have surely met.
    const quint64 share = walk.starts[j + 1] - from;
    const quint64 until = j + 1 == parts ? walk.starts[j + 1] : walk.starts[j + 1] + std::max(kScanOverlapBits, share / 16);
    // A part of plain sky holds many more MCUs than one of foliage: the room is only a guess.
    const size_t expected = static_cast<size_t>(d.mcusPerRow) * static_cast<size_t>(d.mcuRows) / parts;
    scanWalkFrom(d, from, {}, part == 0, until, std::min(expected + expected / 4 + 16, scanMostMcus(d, until - from)),
                 walk.records[j]);
}

std::optional<std::vector<JpegRowEntry>> JpegScanIndex::finishWalk(Walk &parts, const std::vector<int> &rows) const
{
    const Data &d = *m_data;
    auto &walk = static_cast<ScanWalk &>(parts);
    // A stretch of a record that follows the true decoding: from its index `from`, which is MCU
    // `global` of the scan with the true DC predictors `dc`.
    struct Trusted {
        const ScanPartRecord *record;
        size_t from;
        qint64 global;
        std::array<int, 4> dc;
    };
    auto trueDc = [](const Trusted &t, size_t i) {
        std::array<int, 4> out = t.dc;
        for (size_t c = 0; c < out.size(); ++c)
            out[c] += t.record->dc[i][c] - t.record->dc[t.from][c];
        return out;
    };
    if (walk.records.empty() || walk.records[0].failed || walk.records[0].bits.empty())
        return std::nullopt;
    std::vector<Trusted> trusted{{&walk.records[0], 0, 0, {}}};
    ScanPartRecord tail;
    for (size_t j = 0; j + 1 < walk.records.size(); ++j) {
        const Trusted &t = trusted.back();
        const ScanPartRecord &mine = *t.record;
        const ScanPartRecord &next = walk.records[j + 1];
        size_t i = t.from;
        size_t q = 0;
        while (i < mine.bits.size() && q < next.bits.size() && mine.bits[i] != next.bits[q]) {
            if (mine.bits[i] < next.bits[q])
                ++i;
            else
                ++q;
        }
        if (i < mine.bits.size() && q < next.bits.size()) {
            // From the meeting on, the next part decoded what the file holds: a code it had to
            // give up on after that is a code the file has wrong.
            if (next.lastGuess > next.bits[q])
                return std::nullopt;
            trusted.push_back({&next, q, t.global + static_cast<qint64>(i - t.from), trueDc(t, i)});
            continue;
        }
        // The two never met: the rest is read on from the last MCU known for sure, in one go.
        const size_t last = mine.bits.size() - 1;
        scanWalkFrom(d, mine.bits[last], trueDc(t, last), true, quint64(d.dataEnd) * 8,
                     scanMostMcus(d, quint64(d.dataEnd) * 8 - mine.bits[last]), tail);
        if (tail.failed)
            return std::nullopt;
        trusted.push_back({&tail, 0, t.global + static_cast<qint64>(last - t.from), trueDc(t, last)});
        break;
    }
    std::vector<JpegRowEntry> entries;
    for (const int row : rows) {
        const qint64 global = qint64(row) * d.mcusPerRow;
        std::optional<JpegRowEntry> found;
        for (const Trusted &t : trusted) {
            if (t.global > global)
                break;
            const auto i = static_cast<size_t>(global - t.global) + t.from;
            if (i < t.record->bits.size())
                found = JpegRowEntry{t.record->bits[i], trueDc(t, i)};
        }
        if (!found || found->bit >= quint64(d.dataEnd) * 8)
            return std::nullopt;
        entries.push_back(*found);
    }
    return entries;
}

std::unique_ptr<JpegEntryStream> JpegScanIndex::streamFrom(int row, const JpegRowEntry &entry) const
{
    const Data &d = *m_data;
    if (row < 1 || row >= d.mcuRows || entry.bit >= quint64(d.dataEnd) * 8 || entry.bit < quint64(d.dataAt) * 8)
        return nullptr;
    // The flat row must end `offset` bits into a byte, where the entry's bits take over: a code
    // of odd length written n times more moves its end by any number of bits.
    const int offset = static_cast<int>(entry.bit & 7);
    const ScanHuffman &ac = d.acTables[static_cast<size_t>(d.components[0].acTable)];
    int pad = 0;
    for (int symbol = 1; symbol < 256 && pad == 0; ++symbol)
        if ((symbol & 15) != 0 && (symbol >> 4) == 0 && ac.length[static_cast<size_t>(symbol)] != 0
            && ((ac.length[static_cast<size_t>(symbol)] + (symbol & 15)) & 1) != 0)
            pad = symbol;
    std::vector<uchar> head;
    ScanBitWriter plain(head);
    if (!scanWriteFlatRow(d, entry, 0, 0, plain))
        return nullptr;
    int padding = 0;
    if (const int missing = (offset - static_cast<int>(plain.written() & 7) + 8) & 7; missing != 0) {
        if (pad == 0)
            return nullptr;
        // An odd length is its own inverse modulo 8.
        const int length = ac.length[static_cast<size_t>(pad)] + (pad & 15);
        padding = (missing * length) & 7;
    }
    head.clear();
    ScanBitWriter out(head);
    if (!scanWriteFlatRow(d, entry, pad, padding, out) || (out.written() & 7) != static_cast<quint64>(offset))
        return nullptr;
    // The rest of the entry's byte completes the row's last byte, and the file goes on after it
    // (after its stuffed zero, for a 0xFF).
    const auto *file = reinterpret_cast<const uchar *>(d.file.constData());
    const size_t byte = entry.bit >> 3;
    out.put(file[byte], 8 - offset);
    QByteArray header = d.header;
    const int height = d.height - (row - 1) * d.mcuRowHeight;
    header[d.heightAt] = static_cast<char>(height >> 8);
    header[d.heightAt + 1] = static_cast<char>(height & 0xFF);
    return std::make_unique<ScanEntryStream>(std::move(header), std::move(head), d.file, byte + (file[byte] == 0xFF ? 2 : 1));
}

} // namespace zv
