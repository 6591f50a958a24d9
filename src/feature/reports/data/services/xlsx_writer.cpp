/*
 * Writes workbooks as zip archives of XML parts through libzip. The small fixed parts are built as
 * complete strings, while worksheets are generated piece by piece when the compressor reads them,
 * so their XML need not be held in full. Writing to a path and building in memory differ only in
 * how the archive is opened; both then use the same routine to add the parts and close it. Sheet
 * position is the shared key: the same number appears in the part name, the relationship id and
 * the content type entry, so these builders have to change together.
 */
#include "feature/reports/data/services/xlsx_writer.h"

#include <QFile>
#include <QSet>

#include <zip.h>

#include <algorithm>
#include <charconv>
#include <ctime>
#include <cmath>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <utility>
#include <vector>

namespace zv {

namespace {

constexpr const char *xlsxDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";
constexpr const char *xlsxMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr const char *xlsxPackageRelsNs = "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr const char *xlsxOfficeRelsNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
// Deflate level 6: about four times faster than libzip's default 9 for nearly the same size.
constexpr zip_uint32_t xlsxDeflateLevel = 6;

// Judges a single UTF-16 unit and lets surrogates through, so callers have to deal with those
// first. Below 0x20 only tab, line feed and carriage return are legal in XML 1.0.
bool xlsxAllowedUnit(char16_t u)
{
    if (u < 0x20)
        return u == 0x09 || u == 0x0A || u == 0x0D;
    return u != 0xFFFE && u != 0xFFFF;
}

// Encodes one code point as one to four UTF-8 bytes, with six bits in each continuation byte.
// U+20AC takes the three-byte branch and gives E2 82 AC. The caller must not pass surrogates, as
// they would be encoded like ordinary characters.
void xlsxAppendCodePoint(std::string &out, char32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Text as UTF-8 with & < > escaped (and " when `quotes`), dropping what XML 1.0 forbids: a
// single control character in a cell makes spreadsheet programs drop the rest of the sheet.
void xlsxAppendText(std::string &out, const QString &text, bool quotes)
{
    const char16_t *s = reinterpret_cast<const char16_t *>(text.utf16());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = s[i];
        // A high surrogate counts only with a low one right after it: D83D DE00 becomes 0x10000 +
        // (0x3D << 10) + 0x200 = U+1F600, and the extra increment skips the second half. An
        // unpaired one is dropped, since UTF-8 has no valid form for it.
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
                xlsxAppendCodePoint(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(s[i + 1]) - 0xDC00));
                ++i;
            }
            continue;
        }
        if (u >= 0xDC00 && u <= 0xDFFF)
            continue;
        if (!xlsxAllowedUnit(u))
            continue;
        switch (u) {
        case u'&': out += "&amp;"; break;
        case u'<': out += "&lt;"; break;
        case u'>': out += "&gt;"; break;
        case u'"':
            if (quotes)
                out += "&quot;";
            else
                out.push_back('"');
            break;
        default: xlsxAppendCodePoint(out, u);
        }
    }
}

// Makes a sheet name acceptable to spreadsheet programs by replacing the characters they forbid
// with a dash, so "Q1/Q2" becomes "Q1-Q2". Characters that XML cannot carry are removed outright,
// which means the result can be empty; uniqueNames() covers that case.
QString xlsxCleanName(const QString &name)
{
    QString out;
    out.reserve(name.size());
    const qsizetype n = name.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = name.at(i);
        if (c.isHighSurrogate() && i + 1 < n && name.at(i + 1).isLowSurrogate()) {
            out.append(c);
            out.append(name.at(++i));
            continue;
        }
        if (c.isSurrogate() || !xlsxAllowedUnit(c.unicode()))
            continue;
        switch (c.unicode()) {
        case '[': case ']': case ':': case '*': case '?': case '/': case '\\': out.append(QLatin1Char('-')); break;
        default: out.append(c);
        }
    }
    return out;
}

// Converts a zero-based index to column letters, least significant first, then writes them in
// reverse. There is no zero digit in this scheme, hence the - 1 on each carry: 27 gives B, then 27
// / 26 - 1 = 0 gives A, which reads AB. Seven letters cover the whole positive int range, so the
// array is large enough.
void xlsxAppendColName(std::string &out, int index)
{
    char letters[8];
    int count = 0;
    int k = index;
    for (;;) {
        letters[count++] = static_cast<char>('A' + k % 26);
        if (k / 26 < 1)
            break;
        k = k / 26 - 1;
    }
    while (count > 0)
        out.push_back(letters[--count]);
}

void xlsxAppendInt(std::string &out, long long value)
{
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, r.ptr);
}

// Writes the shortest text that reads back as the same double, independent of the locale. Values
// from 1e-6 up to just below 1e21 use plain decimals, which also bounds the length so that the
// buffer suffices; others use an exponent. Whole values gain a ".0", so 5 reads 5.0.
void xlsxAppendDouble(std::string &out, double value)
{
    char buf[64];
    const double magnitude = std::fabs(value);
    if (magnitude >= 1e21 || (magnitude != 0.0 && magnitude < 1e-6)) {
        const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
        // The exponent without leading zeros: 1e-07 reads 1e-7.
        char *e = std::find(buf, r.ptr, 'e');
        // Copies the mantissa, the e and the sign, which to_chars always writes. The loop below
        // then skips leading zeros but leaves at least one digit.
        out.append(buf, e + 2);
        char *digits = e + 2;
        while (digits + 1 < r.ptr && *digits == '0')
            ++digits;
        out.append(digits, r.ptr);
        return;
    }
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    out.append(buf, r.ptr);
    if (std::find(buf, r.ptr, '.') == r.ptr)
        out += ".0";
}

// Also closes the c element, which the caller must have opened with t="inlineStr". Keeping the
// text inside the sheet means no shared string table is needed, and xml:space preserves leading
// and trailing blanks.
void xlsxAppendInlineText(std::string &out, const QString &text)
{
    out += "<is><t xml:space=\"preserve\">";
    xlsxAppendText(out, text, false);
    out += "</t></is></c>";
}

// Produces one worksheet part a piece at a time, as the compressor asks for it.
class XlsxSheetStream {
public:
    explicit XlsxSheetStream(const XlsxSheet &sheet) : m_sheet(sheet) {}

    void reset()
    {
        m_buffer.clear();
        m_offset = 0;
        m_nextRow = -1;
        m_finished = false;
    }

    // Copies up to `len` bytes into `out`; 0 at the end of the part.
    size_t read(char *out, size_t len)
    {
        // Generates until the request can be met or the sheet is done, so a short count occurs
        // only at the end. m_offset never exceeds the buffer size, which keeps this unsigned
        // subtraction from wrapping.
        while (m_buffer.size() - m_offset < len && !m_finished)
            produce();
        const size_t count = std::min(len, m_buffer.size() - m_offset);
        std::memcpy(out, m_buffer.data() + m_offset, count);
        m_offset += count;
        if (m_offset == m_buffer.size()) {
            m_buffer.clear();
            m_offset = 0;
        }
        return count;
    }

    // Builds the whole part in one string, starting over whatever was read before. Call reset()
    // before using the stream again, because the buffer has been moved out.
    std::string readAll()
    {
        reset();
        while (!m_finished)
            produce();
        return std::move(m_buffer);
    }

private:
    void produce()
    {
        // Drops the part already handed out once it is more than half of the buffer: with 600 of
        // 1000 bytes consumed, the remaining 400 move to the front. Waiting for that point keeps
        // the buffer from growing with the sheet without shifting bytes on each call.
        if (m_offset > 0 && m_offset * 2 > m_buffer.size()) {
            m_buffer.erase(0, m_offset);
            m_offset = 0;
        }
        // A negative m_nextRow means that nothing has been written yet, so the first call emits
        // the opening tags and the title row. Style 1 on the titles is the bold entry in
        // stylesXml().
        if (m_nextRow < 0) {
            m_buffer += xlsxDeclaration;
            m_buffer += "<worksheet xmlns=\"";
            m_buffer += xlsxMainNs;
            m_buffer += "\"><sheetData><row r=\"1\">";
            for (int k = 0; k < m_sheet.headers.size(); ++k) {
                m_buffer += "<c r=\"";
                xlsxAppendColName(m_buffer, k);
                m_buffer += "1\" s=\"1\" t=\"inlineStr\">";
                xlsxAppendInlineText(m_buffer, m_sheet.headers.at(k));
            }
            m_buffer += "</row>";
            m_nextRow = 0;
            return;
        }
        // A batch of rows per call keeps the per-call cost small against the row cost.
        const qsizetype end = std::min<qsizetype>(m_sheet.rowCount, m_nextRow + 64);
        for (; m_nextRow < end; ++m_nextRow)
            appendRow(m_nextRow);
        // Also reached for a sheet with no rows, because the second call finds 0 >= 0 and closes
        // the tags. With 100 rows the calls yield the titles, rows 0 to 63, then rows 64 to 99
        // with the closing tags.
        if (m_nextRow >= m_sheet.rowCount) {
            m_buffer += "</sheetData></worksheet>";
            m_finished = true;
        }
    }

    void appendRow(qsizetype j)
    {
        // The row object is reused between calls, so it must be emptied in case fillRow is unset
        // or leaves it alone.
        m_row.clear();
        if (m_sheet.fillRow)
            m_sheet.fillRow(j, m_row);
        // Sheet rows count from 1 and the titles occupy the first, so record 0 lands in row 2.
        const long long rowNumber = static_cast<long long>(j) + 2;
        m_buffer += "<row r=\"";
        xlsxAppendInt(m_buffer, rowNumber);
        m_buffer += "\">";
        for (int k = 0; k < m_row.size(); ++k) {
            const XlsxCell &cell = m_row.at(k);
            // Leaving out a cell does not shift its neighbours, because each written cell carries
            // its own reference such as C5. Infinity and NaN are skipped below for the same blank
            // result, as a numeric cell cannot hold them.
            if (std::holds_alternative<std::monostate>(cell))
                continue;
            if (const double *d = std::get_if<double>(&cell); d && !std::isfinite(*d))
                continue;
            m_buffer += "<c r=\"";
            xlsxAppendColName(m_buffer, k);
            xlsxAppendInt(m_buffer, rowNumber);
            if (const qint64 *i = std::get_if<qint64>(&cell)) {
                m_buffer += "\"><v>";
                xlsxAppendInt(m_buffer, *i);
                m_buffer += "</v></c>";
            } else if (const double *d = std::get_if<double>(&cell)) {
                m_buffer += "\"><v>";
                xlsxAppendDouble(m_buffer, *d);
                m_buffer += "</v></c>";
            } else {
                m_buffer += "\" t=\"inlineStr\">";
                xlsxAppendInlineText(m_buffer, std::get<QString>(cell));
            }
        }
        m_buffer += "</row>";
    }

    // Held by reference, so the sheet has to outlive the stream.
    const XlsxSheet &m_sheet;
    std::string m_buffer;
    size_t m_offset = 0;
    qsizetype m_nextRow = -1;
    bool m_finished = false;
    XlsxRow m_row;
};

// Everything one worksheet source needs while libzip reads it: the generator, the error libzip
// will ask for, and the C++ exception that a C callback cannot pass on.
struct XlsxSourceState {
    XlsxSheetStream stream;
    zip_error_t error;
    std::exception_ptr failure;

    explicit XlsxSourceState(const XlsxSheet &sheet) : stream(sheet) { zip_error_init(&error); }
    ~XlsxSourceState() { zip_error_fini(&error); }
};

zip_int64_t xlsxSourceCallback(void *userdata, void *data, zip_uint64_t len, zip_source_cmd_t cmd)
{
    auto *state = static_cast<XlsxSourceState *>(userdata);
    switch (cmd) {
    case ZIP_SOURCE_OPEN:
        // Starting over on open means that a source opened again delivers the same bytes from the
        // beginning.
        state->stream.reset();
        return 0;
    case ZIP_SOURCE_READ:
        try {
            return static_cast<zip_int64_t>(state->stream.read(static_cast<char *>(data), static_cast<size_t>(len)));
        } catch (...) {
            // Nothing may unwind through the C library: keep the failure for the caller.
            state->failure = std::current_exception();
            zip_error_set(&state->error, ZIP_ER_READ, 0);
            return -1;
        }
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_STAT: {
        auto *st = static_cast<zip_stat_t *>(data);
        // Only the modification time is marked valid. The size is left unset because it is not
        // known until the rows have been generated.
        zip_stat_init(st);
        st->mtime = time(nullptr);
        st->valid |= ZIP_STAT_MTIME;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&state->error, data, len);
    case ZIP_SOURCE_FREE:
        // Nothing to release: the state belongs to the vector in xlsxFillAndClose(), not to
        // libzip.
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        // No seek command is listed, so libzip must treat the source as a forward-only stream. The
        // -1 ends the argument list.
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
        zip_error_set(&state->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

[[noreturn]] void xlsxFail(const char *what, zip_t *archive)
{
    std::string message = std::string("Could not write the workbook: ") + what;
    if (archive) {
        message += ": ";
        message += zip_strerror(archive);
    }
    throw std::runtime_error(message);
}

// Adds every part to an open archive and closes it; the sheets' states live until then.
void xlsxFillAndClose(zip_t *archive, const QList<XlsxSheet> &input)
{
    QStringList asked;
    for (const XlsxSheet &sheet : input)
        asked.append(sheet.name);
    // Cleaned and made unique once for the whole workbook, since a clash can only be seen with all
    // names at hand.
    const QStringList names = XlsxWriter::uniqueNames(asked);
    const int n = static_cast<int>(input.size());

    // zip_source_buffer() is given 0 for its free flag, so libzip reads these strings in place
    // without owning them. They must stay unchanged until zip_close(), and all are added before
    // any data pointer is taken. The order has to match fixedNames.
    std::vector<std::string> fixedParts;
    fixedParts.push_back(XlsxWriter::contentTypesXml(n));
    fixedParts.push_back(XlsxWriter::packageRelsXml());
    fixedParts.push_back(XlsxWriter::workbookXml(names));
    fixedParts.push_back(XlsxWriter::workbookRelsXml(n));
    fixedParts.push_back(XlsxWriter::stylesXml());
    const char *fixedNames[] = {"[Content_Types].xml", "_rels/.rels", "xl/workbook.xml", "xl/_rels/workbook.xml.rels",
                                "xl/styles.xml"};

    // Adds one part and gives its source to the archive. When zip_file_add() fails, the source
    // still belongs to this code and has to be freed here. The error text is copied before
    // zip_discard(), which releases the memory it lives in.
    auto addEntry = [&](const std::string &name, zip_source_t *source) {
        if (!source) {
            zip_discard(archive);
            xlsxFail("no source", nullptr);
        }
        const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            zip_source_free(source);
            const std::string message = zip_strerror(archive);
            zip_discard(archive);
            throw std::runtime_error("Could not write the workbook: " + message);
        }
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, xlsxDeflateLevel);
    };

    for (size_t i = 0; i < fixedParts.size(); ++i)
        addEntry(fixedNames[i], zip_source_buffer(archive, fixedParts[i].data(), fixedParts[i].size(), 0));

    // libzip keeps a raw pointer to each state, so the states are allocated separately and keep
    // their address as the vector fills.
    std::vector<std::unique_ptr<XlsxSourceState>> states;
    states.reserve(input.size());
    for (int i = 0; i < n; ++i) {
        states.push_back(std::make_unique<XlsxSourceState>(input.at(i)));
        addEntry("xl/worksheets/sheet" + std::to_string(i + 1) + ".xml",
                 zip_source_function(archive, xlsxSourceCallback, states.back().get()));
    }

    // Compression happens here, and with it the calls to xlsxSourceCallback(). On success the
    // archive is freed; on failure it stays open and must be discarded. An exception stored by a
    // callback is rethrown in preference to libzip's general read error, as it names the real
    // cause.
    if (zip_close(archive) != 0) {
        for (const auto &state : states)
            if (state->failure) {
                zip_discard(archive);
                std::rethrow_exception(state->failure);
            }
        const std::string message = zip_strerror(archive);
        zip_discard(archive);
        throw std::runtime_error("Could not write the workbook: " + message);
    }
}

} // namespace

XlsxSheet XlsxSheet::fromRows(QString name, QStringList headers, QList<XlsxRow> rows)
{
    XlsxSheet sheet;
    sheet.name = std::move(name);
    sheet.headers = std::move(headers);
    // Has to be read before the rows are moved into shared storage on the next line.
    sheet.rowCount = rows.size();
    auto held = std::make_shared<const QList<XlsxRow>>(std::move(rows));
    sheet.fillRow = [held](qsizetype index, XlsxRow &row) { row = held->at(index); };
    return sheet;
}

QString XlsxWriter::colName(int index)
{
    std::string out;
    xlsxAppendColName(out, index);
    return QString::fromLatin1(out.data(), static_cast<qsizetype>(out.size()));
}

// Applies the spreadsheet limits: 31 characters at most, not empty, and unique regardless of case.
// The result has the same length and order as the input. "Sales" and "sales" come out as "Sales"
// and "sales (2)".
QStringList XlsxWriter::uniqueNames(const QStringList &names)
{
    constexpr qsizetype maxLength = 31;
    QSet<QString> used;
    QStringList result;
    for (const QString &asked : names) {
        QString name = xlsxCleanName(asked);
        if (name.size() > maxLength)
            name.truncate(maxLength);
        if (name.isEmpty())
            name = QStringLiteral("Sheet");
        QString candidate = name;
        for (int m = 2; used.contains(candidate.toLower()); ++m) {
            const QString suffix = QStringLiteral(" (%1)").arg(m);
            // The base is shortened to make room for the suffix: " (2)" takes 4 characters, so a
            // 31-character name keeps its first 27. Working from name and not from the last
            // candidate keeps suffixes from piling up.
            candidate = name.size() + suffix.size() <= maxLength ? name + suffix
                                                                 : name.left(maxLength - suffix.size()) + suffix;
        }
        used.insert(candidate.toLower());
        result.append(candidate);
    }
    return result;
}

std::string XlsxWriter::numberText(double value)
{
    std::string out;
    xlsxAppendDouble(out, value);
    return out;
}

std::string XlsxWriter::sheetXml(const XlsxSheet &sheet)
{
    XlsxSheetStream stream(sheet);
    return stream.readAll();
}

std::string XlsxWriter::contentTypesXml(int sheetCount)
{
    std::string out = xlsxDeclaration;
    out += "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
           "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
           "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
           "<Override PartName=\"/xl/workbook.xml\" "
           "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
           "<Override PartName=\"/xl/styles.xml\" "
           "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>";
    // Worksheets need their own entries because the xml default above only says application/xml.
    // The numbers start at 1, like the part names in xlsxFillAndClose().
    for (int i = 1; i <= sheetCount; ++i) {
        out += "<Override PartName=\"/xl/worksheets/sheet";
        xlsxAppendInt(out, i);
        out += ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
    }
    out += "</Types>";
    return out;
}

std::string XlsxWriter::packageRelsXml()
{
    std::string out = xlsxDeclaration;
    out += "<Relationships xmlns=\"";
    out += xlsxPackageRelsNs;
    out += "\"><Relationship Id=\"rId1\" Type=\"";
    out += xlsxOfficeRelsNs;
    out += "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
    return out;
}

std::string XlsxWriter::workbookXml(const QStringList &finalNames)
{
    std::string out = xlsxDeclaration;
    out += "<workbook xmlns=\"";
    out += xlsxMainNs;
    out += "\" xmlns:r=\"";
    out += xlsxOfficeRelsNs;
    out += "\"><sheets>";
    for (int i = 0; i < finalNames.size(); ++i) {
        out += "<sheet name=\"";
        xlsxAppendText(out, finalNames.at(i), true);
        out += "\" sheetId=\"";
        // Both numbers follow the list position, and the rId must match the one workbookRelsXml()
        // gives to the same sheet.
        xlsxAppendInt(out, i + 1);
        out += "\" r:id=\"rId";
        xlsxAppendInt(out, i + 1);
        out += "\"/>";
    }
    out += "</sheets></workbook>";
    return out;
}

std::string XlsxWriter::workbookRelsXml(int sheetCount)
{
    std::string out = xlsxDeclaration;
    out += "<Relationships xmlns=\"";
    out += xlsxPackageRelsNs;
    out += "\">";
    for (int i = 1; i <= sheetCount; ++i) {
        out += "<Relationship Id=\"rId";
        xlsxAppendInt(out, i);
        out += "\" Type=\"";
        out += xlsxOfficeRelsNs;
        out += "/worksheet\" Target=\"worksheets/sheet";
        xlsxAppendInt(out, i);
        out += ".xml\"/>";
    }
    // Styles take the first id after the sheets, so with two sheets they get rId3 and the sheet
    // ids stay equal to their numbers.
    out += "<Relationship Id=\"rId";
    xlsxAppendInt(out, sheetCount + 1);
    out += "\" Type=\"";
    out += xlsxOfficeRelsNs;
    out += "/styles\" Target=\"styles.xml\"/></Relationships>";
    return out;
}

// Defines two cell formats addressed by index: 0, which applies to cells without an s attribute,
// and 1, which uses the bold font for the title row. Reordering cellXfs would change what s="1"
// means in the sheets.
std::string XlsxWriter::stylesXml()
{
    std::string out = xlsxDeclaration;
    out += "<styleSheet xmlns=\"";
    out += xlsxMainNs;
    out += "\"><fonts count=\"2\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font>"
           "<font><b/><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
           "<fills count=\"1\"><fill><patternFill patternType=\"none\"/></fill></fills>"
           "<borders count=\"1\"><border/></borders>"
           "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
           "<cellXfs count=\"2\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
           "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\"/></cellXfs>"
           "</styleSheet>";
    return out;
}

QByteArray XlsxWriter::build(const QList<XlsxSheet> &sheets)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!buffer)
        xlsxFail("no memory buffer", nullptr);
    // The archive takes over one reference and drops it on close or discard. This extra one keeps
    // the buffer readable afterwards and is released at the end of the function.
    zip_source_keep(buffer);
    zip_t *archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (!archive) {
        zip_source_free(buffer);
        zip_error_fini(&error);
        xlsxFail("cannot open the archive", nullptr);
    }
    try {
        xlsxFillAndClose(archive, sheets);
    } catch (...) {
        // The archive is already gone at this point, so only the reference kept above remains to
        // be dropped.
        zip_source_free(buffer);
        zip_error_fini(&error);
        throw;
    }
    QByteArray bytes;
    if (zip_source_open(buffer) == 0) {
        // The finished archive's size is found by seeking to its end and back. A read may return
        // fewer bytes than asked for, hence the loop and the final resize to what arrived.
        zip_source_seek(buffer, 0, SEEK_END);
        const zip_int64_t size = zip_source_tell(buffer);
        zip_source_seek(buffer, 0, SEEK_SET);
        bytes.resize(static_cast<qsizetype>(size));
        zip_int64_t got = 0;
        while (got < size) {
            const zip_int64_t r = zip_source_read(buffer, bytes.data() + got, static_cast<zip_uint64_t>(size - got));
            if (r <= 0)
                break;
            got += r;
        }
        zip_source_close(buffer);
        bytes.resize(static_cast<qsizetype>(got));
    }
    zip_source_free(buffer);
    zip_error_fini(&error);
    return bytes;
}

void XlsxWriter::write(const QString &path, const QList<XlsxSheet> &sheets)
{
    int errorCode = 0;
    // libzip writes a temporary file beside the target and renames it over the target on close.
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &errorCode);
    if (!archive) {
        zip_error_t error;
        // zip_open() reports only a number when it fails, and there is no archive to ask, so the
        // text is obtained through a temporary error object and copied before that is released.
        zip_error_init_with_code(&error, errorCode);
        const std::string message = zip_error_strerror(&error);
        zip_error_fini(&error);
        throw std::runtime_error("Could not write the workbook: " + message);
    }
    // Takes over the archive and ends its life, so it must not be used or closed after this call.
    xlsxFillAndClose(archive, sheets);
}

} // namespace zv
