#include "feature/store/data/services/jpeg_reduction.h"

#include "feature/store/data/services/jpeg_scan_index.h"

#include <QColorSpace>
#include <QSysInfo>
#include <QThread>
#include <QTransform>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// After the standard headers: the codec's header needs FILE and size_t declared before it.
#include <jpeglib.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zv {
namespace {

// RGB32 lines as they lie in memory (each pixel one native 0xffRRGGBB word).
constexpr bool kLittleEndian = QSysInfo::ByteOrder == QSysInfo::LittleEndian;
constexpr J_COLOR_SPACE kRgb32Space = kLittleEndian ? JCS_EXT_BGRX : JCS_EXT_XRGB;
// Source rows decoded at a time, before the target rows they complete are handed to the encoder.
constexpr int kRowsPerHandOver = 16;
// The share of a band's work that a band below pays to skip the same rows (the entropy
// decoding cannot be skipped; the inverse transform, colour conversion and resampling are).
// Measured on a 4000 x 3000 photo read at half size: 34 ms of entropy decoding in 68 ms.
constexpr double kSkipShare = 0.5;
// The work of walking the whole scan for its rows (JpegScanIndex) against decoding it: the bands
// from the second share the walk, then start together where it found their rows (23 ms against
// 76 ms for the photo above).
constexpr double kWalkShare = 0.3;
// The encoder's time for a row against a band's time to decode and resample it (19 ms against
// 79 ms for the whole photo).
constexpr double kEncodeShare = 0.24;
// Bands past this gain little: each also walks a part of the scan, and the encoder alone
// takes a quarter of the bands' work.
constexpr int kMostBands = 7;
constexpr quint32 kWeightOne = 256;

// The codec reports a fatal error through error_exit, which must not return: it jumps back
// into the call of ours that started the failing step, which then answers false.
struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void jpegFail(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegErrors *>(info->err)->jump, 1);
}

void jpegIgnoreWarning(j_common_ptr, int) {}

void jpegNoOutput(j_common_ptr) {}

void jpegInstallErrors(JpegErrors &errors)
{
    jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jpegFail;
    errors.manager.emit_message = jpegIgnoreWarning;
    errors.manager.output_message = jpegNoOutput;
}

// Serves the codec a JpegEntryStream as it asks for more.
struct JpegStreamSource {
    jpeg_source_mgr manager;
    JpegEntryStream *stream;
    JOCTET buffer[64 * 1024];
};

void jpegStreamInit(j_decompress_ptr) {}

void jpegStreamTerm(j_decompress_ptr) {}

boolean jpegStreamFill(j_decompress_ptr info)
{
    auto *source = reinterpret_cast<JpegStreamSource *>(info->src);
    qsizetype got = 0;
    // Nothing may be thrown through the codec: a stream that cannot go on ends.
    try {
        got = source->stream->read(source->buffer, sizeof source->buffer);
    } catch (...) {
        got = 0;
    }
    // Past the end the codec is told of an end of the picture, as a file in memory does.
    if (got <= 0) {
        source->buffer[0] = 0xFF;
        source->buffer[1] = JPEG_EOI;
        got = 2;
    }
    source->manager.next_input_byte = source->buffer;
    source->manager.bytes_in_buffer = static_cast<size_t>(got);
    return TRUE;
}

void jpegStreamSkip(j_decompress_ptr info, long count)
{
    jpeg_source_mgr &manager = *info->src;
    while (count > static_cast<long>(manager.bytes_in_buffer)) {
        count -= static_cast<long>(manager.bytes_in_buffer);
        jpegStreamFill(info);
    }
    manager.next_input_byte += count;
    manager.bytes_in_buffer -= static_cast<size_t>(count);
}

class JpegReader {
public:
    // Reads `stream` instead of `bytes` when given.
    explicit JpegReader(const QByteArray &bytes, JpegEntryStream *stream = nullptr)
        : m_bytes(bytes), m_stream(stream)
    {
        jpegInstallErrors(m_errors);
        m_info.err = &m_errors.manager;
        jpeg_create_decompress(&m_info);
    }
    ~JpegReader() { jpeg_destroy_decompress(&m_info); }
    JpegReader(const JpegReader &) = delete;
    JpegReader &operator=(const JpegReader &) = delete;

    // The header, and whether the codec can give the picture as RGB32 lines.
    bool readHeader(bool keepIcc)
    {
        if (setjmp(m_errors.jump))
            return false;
        if (m_stream) {
            m_source = std::make_unique<JpegStreamSource>();
            m_source->manager.init_source = jpegStreamInit;
            m_source->manager.fill_input_buffer = jpegStreamFill;
            m_source->manager.skip_input_data = jpegStreamSkip;
            m_source->manager.resync_to_restart = jpeg_resync_to_restart;
            m_source->manager.term_source = jpegStreamTerm;
            m_source->stream = m_stream;
            m_info.src = &m_source->manager;
        } else {
            // An empty source is a fatal error already here.
            jpeg_mem_src(&m_info, reinterpret_cast<const unsigned char *>(m_bytes.constData()),
                         static_cast<unsigned long>(m_bytes.size()));
        }
        if (keepIcc)
            jpeg_save_markers(&m_info, JPEG_APP0 + 2, 0xFFFF);
        if (jpeg_read_header(&m_info, TRUE) != JPEG_HEADER_OK)
            return false;
        const bool colour = m_info.jpeg_color_space == JCS_YCbCr || m_info.jpeg_color_space == JCS_RGB;
        return (colour && m_info.num_components == 3) || (m_info.jpeg_color_space == JCS_GRAYSCALE && m_info.num_components == 1);
    }

    // The size decoded at scaleNum / 8.
    QSize sizeAt(int scaleNum)
    {
        if (setjmp(m_errors.jump))
            return {};
        m_info.scale_num = static_cast<unsigned int>(scaleNum);
        m_info.scale_denom = 8;
        jpeg_calc_output_dimensions(&m_info);
        return QSize(static_cast<int>(m_info.output_width), static_cast<int>(m_info.output_height));
    }

    bool progressive() const { return m_info.progressive_mode; }

    QByteArray iccProfile()
    {
        JOCTET *data = nullptr;
        unsigned int length = 0;
        if (setjmp(m_errors.jump))
            return {};
        if (!jpeg_read_icc_profile(&m_info, &data, &length))
            return {};
        QByteArray profile(reinterpret_cast<const char *>(data), static_cast<qsizetype>(length));
        std::free(data);
        return profile;
    }

    bool start(int scaleNum)
    {
        if (setjmp(m_errors.jump))
            return false;
        m_info.scale_num = static_cast<unsigned int>(scaleNum);
        m_info.scale_denom = 8;
        m_info.out_color_space = kRgb32Space;
        m_info.dct_method = JDCT_ISLOW;
        return jpeg_start_decompress(&m_info);
    }

    // Skips to `row`; the rows skipped are entropy decoded only.
    bool skipTo(int row)
    {
        if (setjmp(m_errors.jump))
            return false;
        const auto wanted = static_cast<JDIMENSION>(row);
        return row == 0 || jpeg_skip_scanlines(&m_info, wanted) == wanted;
    }

    // Reads rows from the next one until `rows` are filled; false on a fatal error.
    bool read(JSAMPROW *rows, int count)
    {
        if (setjmp(m_errors.jump))
            return false;
        int done = 0;
        while (done < count) {
            const JDIMENSION got = jpeg_read_scanlines(&m_info, rows + done, static_cast<JDIMENSION>(count - done));
            if (got == 0)
                return false;
            done += static_cast<int>(got);
        }
        return true;
    }

private:
    const QByteArray &m_bytes;
    JpegEntryStream *m_stream;
    std::unique_ptr<JpegStreamSource> m_source;
    jpeg_decompress_struct m_info{};
    JpegErrors m_errors{};
};

class JpegWriter {
public:
    JpegWriter()
    {
        jpegInstallErrors(m_errors);
        m_info.err = &m_errors.manager;
        jpeg_create_compress(&m_info);
    }
    ~JpegWriter()
    {
        jpeg_destroy_compress(&m_info);
        std::free(m_buffer);
    }
    JpegWriter(const JpegWriter &) = delete;
    JpegWriter &operator=(const JpegWriter &) = delete;

    bool start(QSize size, int quality, const QByteArray &icc)
    {
        if (setjmp(m_errors.jump))
            return false;
        jpeg_mem_dest(&m_info, &m_buffer, &m_size);
        m_info.image_width = static_cast<JDIMENSION>(size.width());
        m_info.image_height = static_cast<JDIMENSION>(size.height());
        m_info.input_components = 4;
        m_info.in_color_space = kRgb32Space;
        jpeg_set_defaults(&m_info);
        jpeg_set_quality(&m_info, quality, TRUE);
        m_info.dct_method = JDCT_ISLOW;
        m_info.optimize_coding = FALSE;
        jpeg_start_compress(&m_info, TRUE);
        if (!icc.isEmpty())
            jpeg_write_icc_profile(&m_info, reinterpret_cast<const JOCTET *>(icc.constData()),
                                   static_cast<unsigned int>(icc.size()));
        return true;
    }

    bool write(const uchar *line)
    {
        if (setjmp(m_errors.jump))
            return false;
        JSAMPROW row = const_cast<JSAMPROW>(line);
        return jpeg_write_scanlines(&m_info, &row, 1) == 1;
    }

    bool finish(QByteArray *out)
    {
        if (setjmp(m_errors.jump))
            return false;
        jpeg_finish_compress(&m_info);
        *out = QByteArray(reinterpret_cast<const char *>(m_buffer), static_cast<qsizetype>(m_size));
        return true;
    }

private:
    jpeg_compress_struct m_info{};
    JpegErrors m_errors{};
    unsigned char *m_buffer = nullptr;
    unsigned long m_size = 0;
};

// For each target pixel, the source pixels it covers and their shares of it (summing to
// kWeightOne): the area average that a smooth reduction gives.
struct AreaTaps {
    std::vector<int> first;
    std::vector<int> count;
    std::vector<int> offset;
    std::vector<quint32> weights;
    // The first two shares of each target pixel, each four times: one vector per pixel.
    std::vector<quint16> pairs;
    int widest = 1;
};

AreaTaps jpegAreaTaps(int from, int to)
{
    AreaTaps taps;
    taps.first.reserve(static_cast<size_t>(to));
    taps.count.reserve(static_cast<size_t>(to));
    taps.offset.reserve(static_cast<size_t>(to));
    // Target pixel i spans [i * from, (i + 1) * from) and source pixel k [k * to, (k + 1) * to),
    // in units of 1 / to of a source pixel, so that every overlap is a whole number.
    for (qint64 i = 0; i < to; ++i) {
        const qint64 low = i * from;
        const qint64 high = low + from;
        const qint64 firstSource = low / to;
        const qint64 lastSource = (high - 1) / to;
        const int count = static_cast<int>(lastSource - firstSource + 1);
        taps.first.push_back(static_cast<int>(firstSource));
        taps.count.push_back(count);
        taps.offset.push_back(static_cast<int>(taps.weights.size()));
        taps.widest = std::max(taps.widest, count);
        quint32 sum = 0;
        for (qint64 k = firstSource; k < lastSource; ++k) {
            const qint64 overlap = std::min(high, (k + 1) * to) - std::max(low, k * to);
            const auto weight = static_cast<quint32>(overlap * kWeightOne / from);
            taps.weights.push_back(weight);
            sum += weight;
        }
        // The last share takes what the rounding down left, so that a flat colour stays exact.
        taps.weights.push_back(kWeightOne - sum);
        const quint32 *shares = taps.weights.data() + taps.offset.back();
        taps.pairs.insert(taps.pairs.end(), 4, static_cast<quint16>(shares[0]));
        taps.pairs.insert(taps.pairs.end(), 4, static_cast<quint16>(count > 1 ? shares[1] : 0));
    }
    return taps;
}

// A pixel's four channels as four 16-bit lanes of one word, so that one multiplication weighs
// them all: with shares summing to 256 no lane can overflow into the next.
constexpr quint64 kLaneMask = 0x00FF00FF00FF00FFull;
constexpr quint64 kLaneHalf = 0x0080008000800080ull;
constexpr quint32 kOpaque = 0xFF000000u;

quint64 jpegLanes(quint32 pixel)
{
    quint64 lanes = pixel;
    lanes = (lanes | (lanes << 16)) & 0x0000FFFF0000FFFFull;
    return (lanes | (lanes << 8)) & kLaneMask;
}

quint32 jpegPixel(quint64 lanes)
{
    lanes &= kLaneMask;
    lanes = (lanes | (lanes >> 8)) & 0x0000FFFF0000FFFFull;
    return static_cast<quint32>(lanes | (lanes >> 16));
}

#if defined(__SSE2__)
// The vertical blend of four pixels of one or two rows, as the lanes above (w0 + w1 = 256).
void blendFourPixels(const quint32 *upper, const quint32 *lower, __m128i upperWeight, __m128i lowerWeight,
                     quint64 *blend)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(upper));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(lower));
    const __m128i low = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), upperWeight),
                                      _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), lowerWeight));
    const __m128i high = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), upperWeight),
                                       _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), lowerWeight));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(blend), low);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(blend + 2), high);
}
#endif

// One target row from the source rows its vertical taps name (`rows`): the rows are blended
// into lanes holding 256 x the value, then each target pixel blends the pixels it covers.
// `blend` has room for one pixel more than the source row. The vector steps compute exactly
// what the word steps do.
void resampleRow(const quint32 *const *rows, const quint32 *rowWeights, int rowCount, int sourceWidth,
                 const AreaTaps &columnTaps, quint64 *blend, quint32 *target)
{
    // One and two rows are by far the most common (a reduction by less than half).
    if (rowCount <= 2) {
        const quint32 *upper = rows[0];
        const quint32 *lower = rows[rowCount - 1];
        const quint64 upperWeight = rowCount == 1 ? kWeightOne : rowWeights[0];
        const quint64 lowerWeight = rowCount == 1 ? 0 : rowWeights[1];
        int i = 0;
#if defined(__SSE2__)
        const __m128i upperLanes = _mm_set1_epi16(static_cast<short>(upperWeight));
        const __m128i lowerLanes = _mm_set1_epi16(static_cast<short>(lowerWeight));
        for (; i + 4 <= sourceWidth; i += 4)
            blendFourPixels(upper + i, lower + i, upperLanes, lowerLanes, blend + i);
#endif
        for (; i < sourceWidth; ++i)
            blend[i] = jpegLanes(upper[i]) * upperWeight + jpegLanes(lower[i]) * lowerWeight;
    } else {
        for (int i = 0; i < sourceWidth; ++i) {
            quint64 sum = 0;
            for (int k = 0; k < rowCount; ++k)
                sum += jpegLanes(rows[k][i]) * rowWeights[k];
            blend[i] = sum;
        }
    }
    const int width = static_cast<int>(columnTaps.first.size());
    int x = 0;
#if defined(__SSE2__)
    const __m128i half = _mm_set1_epi16(0x80);
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(kOpaque));
    // Two target pixels a step, each from its pixel and right neighbour (weighed 0 when not
    // covered): the same sums as one at a time, stored as one word.
    auto pairSum = [&](int at) {
        const __m128i pair = _mm_srli_epi16(
            _mm_add_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(blend + columnTaps.first[static_cast<size_t>(at)])),
                          half),
            8);
        const __m128i weighed = _mm_mullo_epi16(
            pair, _mm_loadu_si128(reinterpret_cast<const __m128i *>(columnTaps.pairs.data() + static_cast<size_t>(at) * 8)));
        return _mm_add_epi16(weighed, _mm_srli_si128(weighed, 8));
    };
    for (; x + 2 <= width && columnTaps.count[static_cast<size_t>(x)] <= 2
           && columnTaps.count[static_cast<size_t>(x) + 1] <= 2;
         x += 2) {
        const __m128i sums = _mm_srli_epi16(_mm_add_epi16(_mm_unpacklo_epi64(pairSum(x), pairSum(x + 1)), half), 8);
        _mm_storel_epi64(reinterpret_cast<__m128i *>(target + x), _mm_or_si128(_mm_packus_epi16(sums, sums), opaque));
    }
#endif
    for (; x < width; ++x) {
        const auto at = static_cast<size_t>(x);
        const quint64 *pixels = blend + columnTaps.first[at];
        const quint32 *weights = columnTaps.weights.data() + columnTaps.offset[at];
        const int count = columnTaps.count[at];
#if defined(__SSE2__)
        if (count <= 2) {
            const __m128i sum = _mm_srli_epi16(_mm_add_epi16(pairSum(x), half), 8);
            target[x] = static_cast<quint32>(_mm_cvtsi128_si32(_mm_packus_epi16(sum, sum))) | kOpaque;
            continue;
        }
#endif
        quint64 sum = kLaneHalf;
        for (int k = 0; k < count; ++k)
            sum += (((pixels[k] + kLaneHalf) >> 8) & kLaneMask) * weights[k];
        target[x] = jpegPixel(sum >> 8) | kOpaque;
    }
}

// Which target rows the bands have written. Band b owns the rows [starts[b], starts[b + 1]).
class BandProgress {
public:
    explicit BandProgress(std::vector<int> starts)
        : m_starts(std::move(starts)), m_done(m_starts.size() - 1, 0)
    {
    }

    void advance(int band, int rows)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_done[static_cast<size_t>(band)] += rows;
        }
        m_changed.notify_all();
    }

    // A band failed, or the encoder gave up: every band stops.
    void stop()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopped.store(true);
        }
        m_changed.notify_all();
    }

    bool stopped() const { return m_stopped.load(); }

    // Waits until target row `row` is written; false once the work has stopped.
    bool waitFor(int row)
    {
        const auto band = static_cast<size_t>(std::upper_bound(m_starts.begin(), m_starts.end(), row) - m_starts.begin() - 1);
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_stopped.load() || row < m_starts[band] + m_done[band]; });
        return !m_stopped.load();
    }

private:
    const std::vector<int> m_starts;
    std::vector<int> m_done;
    std::atomic<bool> m_stopped{false};
    std::mutex m_mutex;
    std::condition_variable m_changed;
};

// Where the bands below the first enter the scan. Each of those bands first walks a part of it
// (JpegScanIndex), the last to finish joins the parts, and each then waits for its entry; a band
// without one (the walk failed or never ran) skips the rows above itself.
class BandEntries {
public:
    struct Entry {
        int row = 0; // the MCU row the band's stream starts at
        JpegRowEntry at;
    };

    // `rows`: each band's entry row, 0 for none.
    BandEntries(JpegScanIndex *index, std::vector<int> rows)
        : m_index(index), m_rows(std::move(rows)), m_entries(m_rows.size())
    {
        if (!m_index || m_rows.size() < 2)
            m_ended = true;
    }

    // Before the bands that walk start: reads the scan's data once, while the first band decodes.
    void prepare()
    {
        if (m_ended)
            return;
        try {
            m_walk = m_index->startWalk(static_cast<int>(m_rows.size()) - 1);
        } catch (...) {
            end();
        }
    }

    const JpegScanIndex *index() const { return m_index; }

    // On the thread of `band` (from 1): its part of the walk.
    void walk(int band) noexcept
    {
        if (!m_walk) {
            end();
            return;
        }
        try {
            m_index->walkPart(*m_walk, band - 1);
        } catch (...) {
            m_partFailed.store(true);
        }
        std::unique_lock lock(m_mutex);
        if (++m_walked + 1 < m_rows.size())
            return;
        lock.unlock();
        std::vector<int> asked;
        std::vector<size_t> bands;
        for (size_t b = 1; b < m_rows.size(); ++b) {
            if (m_rows[b] > 0) {
                asked.push_back(m_rows[b]);
                bands.push_back(b);
            }
        }
        std::optional<std::vector<JpegRowEntry>> found;
        if (!m_partFailed.load()) {
            try {
                found = m_index->finishWalk(*m_walk, asked);
            } catch (...) {
                found.reset();
            }
        }
        lock.lock();
        if (found)
            for (size_t i = 0; i < bands.size(); ++i)
                m_entries[bands[i]] = Entry{asked[i], (*found)[i]};
        m_ended = true;
        lock.unlock();
        m_changed.notify_all();
    }

    // Ends every wait: the bands not yet started will not walk.
    void end()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_ended = true;
        }
        m_changed.notify_all();
    }

    std::optional<Entry> waitFor(size_t band)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_ended; });
        return m_entries[band];
    }

private:
    JpegScanIndex *m_index;
    const std::vector<int> m_rows;
    std::unique_ptr<JpegScanIndex::Walk> m_walk;
    std::vector<std::optional<Entry>> m_entries;
    std::atomic<bool> m_partFailed{false};
    size_t m_walked = 0;
    bool m_ended = false;
    std::mutex m_mutex;
    std::condition_variable m_changed;
};

struct Reduction {
    const QByteArray &bytes;
    BandEntries *entries;
    int scaleNum;
    int sourceWidth;
    const AreaTaps &rowTaps;
    const AreaTaps &columnTaps;
    quint32 *target;
    qsizetype targetStride; // in pixels
};

// Decodes the source rows that target rows [from, to) cover into a ring of rows, and writes each
// target row as soon as its source rows are in.
void reduceBandRows(const Reduction &r, int band, int from, int to, BandProgress &progress)
{
    const int firstSource = r.rowTaps.first[static_cast<size_t>(from)];
    const int endSource = r.rowTaps.first[static_cast<size_t>(to - 1)] + r.rowTaps.count[static_cast<size_t>(to - 1)];
    // The rows still needed plus a hand-over's worth of new ones.
    const int ringRows = kRowsPerHandOver + r.rowTaps.widest;
    std::vector<quint32> ring(static_cast<size_t>(ringRows) * static_cast<size_t>(r.sourceWidth));
    std::vector<quint64> blend(static_cast<size_t>(r.sourceWidth) + 1);
    auto ringRow = [&](int row) { return ring.data() + static_cast<size_t>(row % ringRows) * static_cast<size_t>(r.sourceWidth); };

    // A band below the first starts where the walk found its row, when it did.
    std::unique_ptr<JpegEntryStream> stream;
    int skip = firstSource;
    if (band > 0 && r.entries) {
        r.entries->walk(band);
        if (const std::optional<BandEntries::Entry> entry = r.entries->waitFor(static_cast<size_t>(band))) {
            stream = r.entries->index()->streamFrom(entry->row, entry->at);
            if (stream)
                skip = firstSource - (entry->row - 1) * r.entries->index()->mcuRowHeight() * r.scaleNum / 8;
        }
    }
    JpegReader reader(r.bytes, stream.get());
    if (!reader.readHeader(false) || !reader.start(r.scaleNum) || !reader.skipTo(skip)) {
        progress.stop();
        return;
    }
    JSAMPROW rows[kRowsPerHandOver];
    const quint32 *sourceRows[kRowsPerHandOver + 1];
    std::vector<const quint32 *> wideRows;
    int decoded = firstSource;
    for (int y = from; y < to && !progress.stopped();) {
        const int count = std::min(kRowsPerHandOver, endSource - decoded);
        if (count <= 0) {
            progress.stop();
            return;
        }
        for (int i = 0; i < count; ++i)
            rows[i] = reinterpret_cast<JSAMPROW>(ringRow(decoded + i));
        if (!reader.read(rows, count)) {
            progress.stop();
            return;
        }
        decoded += count;
        const int before = y;
        for (; y < to; ++y) {
            const auto at = static_cast<size_t>(y);
            const int first = r.rowTaps.first[at];
            const int rowCount = r.rowTaps.count[at];
            if (first + rowCount > decoded)
                break;
            const quint32 **blended = sourceRows;
            if (rowCount > kRowsPerHandOver + 1) {
                wideRows.resize(static_cast<size_t>(rowCount));
                blended = wideRows.data();
            }
            for (int k = 0; k < rowCount; ++k)
                blended[k] = ringRow(first + k);
            resampleRow(blended, r.rowTaps.weights.data() + r.rowTaps.offset[at], rowCount, r.sourceWidth, r.columnTaps,
                        blend.data(), r.target + y * r.targetStride);
        }
        if (y > before)
            progress.advance(band, y - before);
    }
}

// A band's thread: nothing may escape it, and the encoder must never wait for rows that will
// not come.
void reduceBand(const Reduction &r, int band, int from, int to, BandProgress &progress) noexcept
{
    try {
        reduceBandRows(r, band, from, to, progress);
    } catch (...) {
        progress.stop();
    }
}

// Where each band ends, as a share of the rows. The encoder writes the rows in order and can only
// start on a band's rows once the bands above are done, so the bands are cut to end staggered:
// band b ends when the encoder still has exactly the rows below it to write. With the work of
// decoding all rows as 1, band b (from x[b-1] to x[b]) starts at skip x[b-1] when it skips the
// rows above itself, or after `wait` when it enters where the walk found its row (the first band
// at once), is done (x[b] - x[b-1]) later, and the picture is written by then plus kEncodeShare
// (1 - x[b]). The latest of those is made as early as can be by bisecting on it.
std::vector<double> jpegBandEnds(int bands, double skipShare, double wait)
{
    std::vector<double> ends;
    double low = 0;
    double high = 1 + kEncodeShare;
    for (int step = 0; step < 40; ++step) {
        const double finish = (low + high) / 2;
        ends.clear();
        double previous = 0;
        for (int b = 0; b + 1 < bands; ++b) {
            const double start = skipShare * previous + (b > 0 ? wait : 0);
            previous = std::clamp((finish - kEncodeShare - start + previous) / (1 - kEncodeShare), previous, 1.0);
            ends.push_back(previous);
        }
        if (skipShare * previous + (bands > 1 ? wait : 0) + 1 - previous <= finish)
            high = finish;
        else
            low = finish;
    }
    ends.push_back(1);
    return ends;
}

std::vector<int> jpegBandStarts(int height, int bands, double skipShare, double wait)
{
    const std::vector<double> ends = jpegBandEnds(bands, skipShare, wait);
    std::vector<int> starts{0};
    for (int b = 0; b + 1 < bands; ++b)
        starts.push_back(std::clamp(static_cast<int>(height * ends[static_cast<size_t>(b)]), starts.back() + 1, height - 1));
    starts.push_back(height);
    return starts;
}

int jpegBandCount(bool progressive, int height, int asked)
{
    // A progressive file is decoded whole before its first row: further decoders only repeat that.
    if (progressive)
        return 1;
    // One core is left to the encoder on the calling thread.
    const int bands = asked > 0 ? asked : std::clamp(QThread::idealThreadCount() - 1, 1, kMostBands);
    return std::clamp(bands, 1, std::max(1, height / kRowsPerHandOver));
}

QImage jpegTurned(const QImage &image, QImageIOHandler::Transformations turn)
{
    QImage out = image.mirrored(turn.testFlag(QImageIOHandler::TransformationMirror),
                                turn.testFlag(QImageIOHandler::TransformationFlip));
    if (turn.testFlag(QImageIOHandler::TransformationRotate90))
        out = out.transformed(QTransform().rotate(90));
    return out;
}

} // namespace

std::optional<ReducedJpeg> reduceJpeg(const QByteArray &bytes, QSize size, QImageIOHandler::Transformations turn,
                                      int quality, int bands)
{
    if (size.isEmpty())
        return std::nullopt;
    int scaleNum = 8;
    QSize decodedSize;
    QByteArray icc;
    bool progressive = false;
    {
        JpegReader probe(bytes);
        if (!probe.readHeader(true))
            return std::nullopt;
        for (scaleNum = 1; scaleNum <= 8; ++scaleNum) {
            decodedSize = probe.sizeAt(scaleNum);
            if (decodedSize.width() >= size.width() && decodedSize.height() >= size.height())
                break;
        }
        if (scaleNum > 8)
            return std::nullopt;
        icc = probe.iccProfile();
        progressive = probe.progressive();
    }

    QImage image(size, QImage::Format_RGB32);
    if (image.isNull())
        return std::nullopt;
    const AreaTaps rowTaps = jpegAreaTaps(decodedSize.height(), size.height());
    const AreaTaps columnTaps = jpegAreaTaps(decodedSize.width(), size.width());
    const int bandCount = jpegBandCount(progressive, size.height(), bands);
    // Several bands enter the scan where its walk finds their rows, when the file allows it.
    const std::unique_ptr<JpegScanIndex> index = bandCount > 1 ? JpegScanIndex::read(bytes) : nullptr;
    const std::vector<int> starts = index ? jpegBandStarts(size.height(), bandCount, 0, kWalkShare / (bandCount - 1))
                                          : jpegBandStarts(size.height(), bandCount, kSkipShare, 0);
    // Each band from the second enters one MCU row above its first source row, so that the row
    // it starts at is decoded whole beneath a row of the picture's own.
    std::vector<int> entryRows(starts.size() - 1, 0);
    if (index) {
        const int mcuRowHeight = index->mcuRowHeight() * scaleNum / 8;
        for (size_t b = 1; b < entryRows.size(); ++b)
            entryRows[b] = std::max(0, rowTaps.first[static_cast<size_t>(starts[b])] / mcuRowHeight - 1);
    }
    BandEntries entries(index.get(), std::move(entryRows));
    const Reduction reduction{bytes, index ? &entries : nullptr, scaleNum, decodedSize.width(), rowTaps, columnTaps,
                              reinterpret_cast<quint32 *>(image.bits()), image.bytesPerLine() / 4};
    BandProgress progress(starts);
    std::vector<std::jthread> reducers;
    try {
        for (size_t b = 0; b + 1 < starts.size(); ++b) {
            reducers.emplace_back(reduceBand, std::cref(reduction), static_cast<int>(b), starts[b], starts[b + 1],
                                  std::ref(progress));
            if (b == 0)
                entries.prepare();
        }
    } catch (...) {
        // No thread to be had: the caller reads the file another way.
        entries.end();
        progress.stop();
        return std::nullopt;
    }

    // An upright picture is encoded row by row while the rows below are still being reduced; a
    // turned one once it is whole.
    const bool asReduced = turn == QImageIOHandler::TransformationNone;
    JpegWriter writer;
    bool ok = !asReduced || writer.start(size, quality, icc);
    for (int y = 0; ok && y < size.height(); ++y)
        ok = progress.waitFor(y) && (!asReduced || writer.write(image.constScanLine(y)));
    progress.stop();
    reducers.clear();
    if (!ok)
        return std::nullopt;
    if (!asReduced) {
        image = jpegTurned(image, turn);
        ok = writer.start(image.size(), quality, icc);
        for (int y = 0; ok && y < image.height(); ++y)
            ok = writer.write(image.constScanLine(y));
    }
    ReducedJpeg out;
    if (!ok || !writer.finish(&out.jpeg))
        return std::nullopt;
    if (!icc.isEmpty())
        image.setColorSpace(QColorSpace::fromIccProfile(icc));
    out.image = std::move(image);
    return out;
}

} // namespace zv
