#include "feature/store/data/services/jpeg_scan_index.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

namespace zv {

namespace {

// Codes up to this long are found with one look-up; longer ones (rare) by their length.
constexpr int kScanLookupBits = 11;
// Bytes of zeros after the unstuffed data, so that a read never leaves it; a decoder also
// reads zeros past the data's end.
// A wrong guess may read a whole MCU of the longest codes past the end.
constexpr size_t kScanPadding = 4096;
// How far at least a part of the walk reads past the next part's start, to meet it.
constexpr quint64 kScanOverlapBits = 64 * 1024;
// Unstuffed bits copied into an entry stream at a time.
constexpr quint64 kScanChunkBits = quint64(32) * 1024 * 8;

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

// The next bits at `bit` in the top of a word: at least 57 of them are the data's.
quint64 scanPeek(const uchar *data, quint64 bit)
{
    quint64 word;
    std::memcpy(&word, data + (bit >> 3), sizeof word);
    return __builtin_bswap64(word) << (bit & 7);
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

    // Fills the last byte with ones, as an encoder does.
    void flush()
    {
        if (m_count > 0)
            put((1u << (8 - m_count)) - 1, 8 - m_count);
    }

private:
    std::vector<uchar> &m_out;
    quint64 m_bits = 0;
    int m_count = 0;
};

} // namespace

struct JpegScanIndex::Data {
    QByteArray file;
    size_t dataAt = 0;        // where the scan's data starts
    bool unstuffed = false;
    QByteArray header;        // the file up to its scan's data, the frame's height at heightAt
    qsizetype heightAt = 0;
    int height = 0;
    std::vector<uchar> bits;  // the scan's data without its stuffed zeros, then kScanPadding zeros
    quint64 dataBits = 0;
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
// DC table has codes for, every other block is flat. False when the tables cannot.
bool scanWriteFlatRow(const JpegScanIndex::Data &d, const JpegRowEntry &entry, ScanBitWriter &out)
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
                out.put(ac.code[0], ac.length[0]);
            }
        }
    }
    return std::all_of(left.begin(), left.end(), [](int value) { return value == 0; });
}

class ScanEntryStream final : public JpegEntryStream {
public:
    ScanEntryStream(const JpegScanIndex::Data &data, QByteArray header, quint64 from)
        : m_data(data), m_header(std::move(header)), m_writer(m_chunk), m_bit(from)
    {
    }

    ScanBitWriter &writer() { return m_writer; }

    qsizetype read(uchar *out, qsizetype capacity) override
    {
        qsizetype done = 0;
        while (done < capacity) {
            if (m_headerAt < m_header.size()) {
                const qsizetype n = std::min(capacity - done, m_header.size() - m_headerAt);
                std::memcpy(out + done, m_header.constData() + m_headerAt, static_cast<size_t>(n));
                m_headerAt += n;
                done += n;
                continue;
            }
            if (m_chunkAt == m_chunk.size()) {
                if (m_ended)
                    break;
                refill();
            }
            const auto n = static_cast<qsizetype>(std::min<size_t>(static_cast<size_t>(capacity - done), m_chunk.size() - m_chunkAt));
            std::memcpy(out + done, m_chunk.data() + m_chunkAt, static_cast<size_t>(n));
            m_chunkAt += static_cast<size_t>(n);
            done += n;
        }
        return done;
    }

private:
    // The next unstuffed bits written stuffed again, then the end of the file.
    void refill()
    {
        m_chunk.clear();
        m_chunkAt = 0;
        const quint64 end = std::min(m_data.dataBits, m_bit + kScanChunkBits);
        const uchar *bits = m_data.bits.data();
        for (; m_bit + 32 <= end; m_bit += 32)
            m_writer.put(static_cast<quint32>(scanPeek(bits, m_bit) >> 32), 32);
        if (m_bit < end) {
            const int rest = static_cast<int>(end - m_bit);
            m_writer.put(static_cast<quint32>(scanPeek(bits, m_bit) >> (64 - rest)), rest);
            m_bit = end;
        }
        if (m_bit >= m_data.dataBits) {
            m_writer.flush();
            m_chunk.push_back(0xFF);
            m_chunk.push_back(0xD9);
            m_ended = true;
        }
    }

    const JpegScanIndex::Data &m_data;
    QByteArray m_header;
    qsizetype m_headerAt = 0;
    std::vector<uchar> m_chunk;
    size_t m_chunkAt = 0;
    ScanBitWriter m_writer;
    quint64 m_bit;
    bool m_ended = false;
};

// The scan's data from `at` to the marker that ends it, without its stuffed zeros.
void scanUnstuff(const uchar *bytes, size_t size, size_t at, std::vector<uchar> &out)
{
    out.clear();
    out.reserve(size - at + kScanPadding);
    while (at < size) {
        const auto *mark = static_cast<const uchar *>(std::memchr(bytes + at, 0xFF, size - at));
        const size_t until = mark ? static_cast<size_t>(mark - bytes) : size;
        out.insert(out.end(), bytes + at, bytes + until);
        if (!mark)
            break;
        at = until + 1;
        // Fill bytes may run before a marker.
        while (at < size && bytes[at] == 0xFF)
            ++at;
        if (at >= size)
            break;
        if (bytes[at] != 0)
            break; // a marker: the scan ends (restart markers are refused before this)
        out.push_back(0xFF);
        ++at;
    }
}

// Reads the data's bits from the top of a word, at least 56 of them after each refill: the
// next byte is loaded again rather than tested for.
class ScanBitReader {
public:
    ScanBitReader(const uchar *data, quint64 bit) : m_data(data), m_at(data + (bit >> 3))
    {
        refill();
        consume(static_cast<int>(bit & 7));
    }

    void refill()
    {
        quint64 word;
        std::memcpy(&word, m_at, sizeof word);
        m_bits |= __builtin_bswap64(word) >> m_count;
        m_at += (63 - m_count) >> 3;
        m_count |= 56;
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
    quint64 position() const { return quint64(m_at - m_data) * 8 - static_cast<quint64>(m_count); }

private:
    const uchar *m_data;
    const uchar *m_at;
    quint64 m_bits = 0;
    int m_count = 0;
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
    std::vector<std::vector<quint16>> steps;
    for (const ScanComponent &c : d.components)
        steps.push_back(scanAcSteps(d.acTables[static_cast<size_t>(c.acTable)]));
    std::vector<Block> mcu;
    for (size_t c = 0; c < d.components.size(); ++c)
        for (int i = 0; i < d.components[c].h * d.components[c].v; ++i)
            mcu.push_back({&d.dcTables[static_cast<size_t>(d.components[c].dcTable)],
                           &d.acTables[static_cast<size_t>(d.components[c].acTable)], steps[c].data(), c});
    out = ScanPartRecord{};
    out.bits.reserve(expected);
    out.dc.reserve(expected);
    const uchar *data = d.bits.data();
    ScanBitReader reader(data, bit);
    quint64 at = bit;
    while (at <= d.dataBits) {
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
            // The guess was wrong: guess again one bit further on.
            at = out.bits.back() + 1;
            out.bits.pop_back();
            out.dc.pop_back();
            out.lastGuess = at;
            reader = ScanBitReader(data, at);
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

class ScanWalk final : public JpegScanIndex::Walk {
public:
    std::vector<quint64> starts;         // where each part starts, then the data's end
    std::vector<ScanPartRecord> records; // one per part
};

} // namespace

std::unique_ptr<JpegScanIndex::Walk> JpegScanIndex::startWalk(int parts)
{
    Data &d = *m_data;
    if (!d.unstuffed) {
        scanUnstuff(reinterpret_cast<const uchar *>(d.file.constData()), static_cast<size_t>(d.file.size()), d.dataAt, d.bits);
        d.dataBits = quint64(d.bits.size()) * 8;
        d.bits.insert(d.bits.end(), kScanPadding, 0);
        d.unstuffed = true;
    }
    auto walk = std::make_unique<ScanWalk>();
    parts = std::max(1, parts);
    for (int j = 0; j < parts; ++j)
        walk->starts.push_back(d.dataBits * static_cast<quint64>(j) / static_cast<quint64>(parts));
    walk->starts.push_back(d.dataBits);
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
    const quint64 until = j + 1 == parts ? d.dataBits : walk.starts[j + 1] + std::max(kScanOverlapBits, share / 16);
    // A part of plain sky holds many more MCUs than one of foliage: the room is only a guess.
    const size_t expected = static_cast<size_t>(d.mcusPerRow) * static_cast<size_t>(d.mcuRows) / parts;
    scanWalkFrom(d, from, {}, part == 0, until, expected + expected / 4 + 16, walk.records[j]);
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
        scanWalkFrom(d, mine.bits[last], trueDc(t, last), true, d.dataBits,
                     static_cast<size_t>(d.mcusPerRow) * static_cast<size_t>(d.mcuRows), tail);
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
        if (!found || found->bit > d.dataBits)
            return std::nullopt;
        entries.push_back(*found);
    }
    return entries;
}

std::unique_ptr<JpegEntryStream> JpegScanIndex::streamFrom(int row, const JpegRowEntry &entry) const
{
    const Data &d = *m_data;
    if (row < 1 || row >= d.mcuRows || entry.bit > d.dataBits)
        return nullptr;
    QByteArray header = d.header;
    const int height = d.height - (row - 1) * d.mcuRowHeight;
    header[d.heightAt] = static_cast<char>(height >> 8);
    header[d.heightAt + 1] = static_cast<char>(height & 0xFF);
    auto stream = std::make_unique<ScanEntryStream>(d, std::move(header), entry.bit);
    if (!scanWriteFlatRow(d, entry, stream->writer()))
        return nullptr;
    return stream;
}

} // namespace zv
