/*
 * Checks how printer profiles are written to and read from JSON, CSV, XML, YAML and the binary ZVP
 * format, and how imported values are cleaned afterwards. Two sample profiles feed most tests:
 * they are encoded, compared with recorded files or decoded again, and damaged on purpose to see
 * which errors and warnings come back beside the profiles that could still be read. The awkward
 * characters in the samples are part of the tests, and changing a sample also changes what the
 * recorded files must contain.
 */
#include "feature/printing/data/services/imported_profile_sanitizer.h"
#include "feature/printing/data/services/printer_profile_serializer.h"
#include "feature/printing/data/services/printer_profile_text_fields.h"
#include "feature/printing/esc_pos_test_support.h"
#include "support/wait.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zv {
namespace {

using F = ProfileExportFormat;
using profile_files::decodeYaml;

// Dereferences the parse result without a check, so the text must be a valid ISO time.
ProfileTime at(const char16_t *iso)
{
    return *ProfileTime::parseIso(iso);
}

// One profile that uses every field the files carry, with the texts that need quoting.
PrinterProfileEntity sample()
{
    PrinterProfileEntity p;
    p.id = QStringLiteral("1767601815123456-7");
    p.name = QStringLiteral("Front \"A\", ហាងលក់");
    PrinterConfig &c = p.config;
    c.name = QStringLiteral("Counter: 1");
    c.paperWidth = PaperWidth::mm58;
    c.connectionType = PrinterConnectionType::usb;
    c.ipAddress = QStringLiteral("127.0.0.1");
    c.port = 9101;
    c.bluetoothDeviceName = QStringLiteral("BT #1");
    c.usbDevicePath = QStringLiteral("/dev/usb/lp0");
    c.autoPrintOnPayment = false;
    c.maxRetries = 2;
    c.retryDelayMs = 1500;
    p.receiptTemplate.showLogo = true;
    p.receiptTemplate.logoHeightMm = 22.5;
    ReceiptTemplateElement full;
    full.type = ReceiptElementType::customImage;
    full.visible = true;
    full.inputValue = QStringLiteral("in");
    // Holds a colon, hash, quotes, backslash and line break in one value, each of which has a
    // meaning in at least one of the text formats.
    full.customText = QStringLiteral("Total: # \"big\" \\ sale\nsecond line");
    // The \t and \n in this path would turn into a tab and a line break if a writer left its
    // backslashes unescaped.
    full.imagePath = QStringLiteral("C:\\temp\\new\\logo.png");
    full.alignment = TextAlignLabel::center;
    full.bold = true;
    full.doubleHeight = true;
    full.order = 3;
    full.fontSize = 12.5;
    full.fontFamily = QStringLiteral("Noto Sans Khmer");
    full.fontColor = QStringLiteral("#112233");
    full.letterSpacing = 0.5;
    full.lineSpacing = 1.25;
    full.lineStyle = LineStyle::dashed;
    full.qrDataSource = QrDataSource::custom;
    full.qrSizeMm = 30.0;
    full.qrCustomData = QStringLiteral("https://shop.example/r?id=1&x=<2>");
    full.imageWidthMm = 40.0;
    full.imageHeightMm = 15.0;
    // Sets just type and order, so the other fields show how unset values are written and read
    // back.
    ReceiptTemplateElement divider;
    divider.type = ReceiptElementType::divider;
    divider.order = 4;
    p.receiptTemplate.elements = {full, divider};
    p.isDefault = true;
    // Six decimals here and three below check that neither precision is lost on the way through a
    // file.
    p.createdAt = at(u"2026-01-05T08:30:15.123456Z");
    p.updatedAt = at(u"2026-01-06T09:00:00.000Z");
    return p;
}

// A label profile with the five settings the text files leave out.
PrinterProfileEntity labelSample()
{
    PrinterProfileEntity p = sample();
    p.id = QStringLiteral("label-1");
    p.name = QStringLiteral("ស្លាក");
    p.config.profile = PrinterProfile::label;
    p.config.printerLanguage = PrinterLanguage::tsc;
    p.config.labelDpi = 203;
    p.config.fallbackCharset = QStringLiteral("CP437");
    p.config.invertLabelBitmap = true;
    p.config.receiptOutputMode = ReceiptOutputMode::pdf;
    p.receiptTemplate.elements.clear();
    p.isDefault = false;
    return p;
}

// Gives the profile a text file is expected to return: the five settings that CSV, XML and YAML
// omit go back to fixed defaults. For the label sample, 203 dpi comes back as 300 and its profile
// kind as receipt, while the printer language survives because it is not reset here.
PrinterProfileEntity asTextFormatsReadIt(PrinterProfileEntity p)
{
    p.config.profile = PrinterProfile::receipt;
    p.config.labelDpi = 300;
    p.config.fallbackCharset = QStringLiteral("UTF-8");
    p.config.invertLabelBitmap = false;
    p.config.receiptOutputMode = ReceiptOutputMode::thermalCommand;
    return p;
}

// Waits for the decoding task, so the tests can use its result like that of a plain call.
ProfileDecodeResult decode(const QByteArray &bytes)
{
    return testing::await(PrinterProfileSerializer::decode(bytes));
}

ProfileEncodeResult encode(const QList<PrinterProfileEntity> &profiles, F format)
{
    return PrinterProfileSerializer::encodeNow(profiles, format);
}

TEST(PrinterProfileFiles, OneSampleIsWrittenByteForByte)
{
    const struct {
        F format;
        const char *file;
    } cases[] = {
        {F::json, "printer_profile_sample.json"}, {F::csv, "printer_profile_sample.csv"},
        {F::xml, "printer_profile_sample.xml"},   {F::yaml, "printer_profile_sample.yaml"},
        {F::binary, "printer_profile_sample.zvp"},
    };
    for (const auto &c : cases)
        testing::expectGolden(encode({sample()}, c.format).bytes, QString::fromLatin1(c.file));
}

TEST(PrinterProfileFiles, JsonAndZvpKeepEveryFieldAndTextFilesTheirSubset)
{
    // Two profiles also check that order is kept and that the records are separated properly.
    const QList<PrinterProfileEntity> profiles{sample(), labelSample()};
    for (F format : {F::json, F::binary, F::csv, F::xml, F::yaml}) {
        const ProfileDecodeResult back = decode(encode(profiles, format).bytes);
        const std::string label = enumName(format).toStdString();
        EXPECT_EQ(back.format, format) << label;
        EXPECT_TRUE(back.errors.isEmpty()) << label << back.errors.join(u'|').toStdString();
        EXPECT_TRUE(back.warnings.isEmpty()) << label;
        const bool full = format == F::json || format == F::binary;
        const QList<PrinterProfileEntity> expected =
            full ? profiles : QList<PrinterProfileEntity>{asTextFormatsReadIt(profiles[0]), asTextFormatsReadIt(profiles[1])};
        // Ends the test before the indexed reads below if a profile was lost.
        ASSERT_EQ(back.profiles.size(), 2) << label;
        EXPECT_EQ(back.profiles[0], expected[0]) << label;
        EXPECT_EQ(back.profiles[1], expected[1]) << label;
    }
}

TEST(PrinterProfileFiles, JsonFileIsIndentedAndEmptyListsStayOnOneLine)
{
    EXPECT_EQ(encode({}, F::json).bytes, QByteArray("[]"));
    PrinterProfileEntity bare = labelSample();
    const QByteArray text = encode({bare}, F::json).bytes;
    // Pins the two-space indentation and the order of the first keys, which the object comparison
    // below cannot see.
    EXPECT_TRUE(text.startsWith("[\n  {\n    \"id\": \"label-1\",\n    \"name\": \"ស្លាក\",\n    \"config\": {\n      \"name\""))
        << text.toStdString();
    EXPECT_TRUE(text.contains("\"elements\": [],\n"));
    EXPECT_TRUE(text.endsWith("\"\n  }\n]"));
    // Parsing both texts first leaves spacing and key order out of the comparison, so it covers
    // the content alone.
    EXPECT_EQ(QJsonDocument::fromJson(text).array().at(0).toObject(), QJsonDocument::fromJson(bare.toJson().toJsonText()).object());
}

TEST(PrinterProfileFiles, EscapingMatchesTheCompactJsonOfQt)
{
    QString every;
    // Covers all of ASCII, including the control characters, the quote and the backslash; the
    // Khmer text and U+2028 add characters beyond it.
    for (char16_t c = 0; c < 0x80; ++c)
        every += QChar(c);
    every += QStringLiteral("ហាង\u2028");
    printing_json::OrderedObject o;
    // A single key is enough and keeps the byte comparison fair, since QJsonObject sorts its keys
    // and the ordered object does not.
    o.add(QStringLiteral("k\"ey"), every);
    const QByteArray ours = o.toJsonText();
    EXPECT_EQ(ours, QJsonDocument(o.toJsonObject()).toJson(QJsonDocument::Compact));
}

TEST(PrinterProfileFiles, ChecksumAndTheEmptyZvpFile)
{
    // 0xCBF43926 is the well-known check value of CRC-32 for these nine digits.
    EXPECT_EQ(PrinterProfileSerializer::crc32("123456789"), 0xCBF43926u);
    EXPECT_EQ(PrinterProfileSerializer::crc32(""), 0u);
    // The table form the files use agrees with the bit-by-bit reference on every byte value.
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    for (qsizetype n : {0, 1, 9, 255, 256}) {
        const QByteArrayView part = QByteArrayView(all).first(n);
        EXPECT_EQ(PrinterProfileSerializer::crc32Table(part), PrinterProfileSerializer::crc32(part)) << n;
    }
    const ProfileEncodeResult empty = encode({}, F::binary);
    // The smallest file has 12 bytes: four marker bytes, 00 01, a two-byte count of zero, and the
    // big-endian checksum of those first eight. fromHex skips the space in the text.
    EXPECT_EQ(empty.bytes, QByteArray::fromHex("5a565001000100 00d1eda79a"));
    EXPECT_EQ(empty.crc32, 0xd1eda79au);
    const ProfileDecodeResult back = decode(empty.bytes);
    EXPECT_EQ(back.format, F::binary);
    EXPECT_TRUE(back.profiles.isEmpty());
    EXPECT_TRUE(back.errors.isEmpty());
    EXPECT_TRUE(back.warnings.isEmpty());
    // Text formats carry no checksum, and the result reports 0 for them.
    EXPECT_EQ(encode({sample()}, F::csv).crc32, 0u);
}

TEST(PrinterProfileFiles, DetectionLooksOnlyAtTheHead)
{
    // Leading white space and a byte order mark do not hide a marker, but letter case counts:
    // "profiles:" is YAML and "Profiles:" is not. Whatever matches nothing falls back to JSON,
    // including empty input, a ZVP marker cut short or one with another fourth byte. The last case
    // ends inside a three-byte UTF-8 character, right after 511 spaces.
    const struct {
        QByteArray bytes;
        F format;
    } cases[] = {
        {"\n [PROFILES]\n", F::csv},
        {"\xEF\xBB\xBF[PROFILES]", F::csv},
        {"profileId,profileName", F::csv},
        {"  <?xml version", F::xml},
        {"<printerProfiles version=\"2\">", F::xml},
        {"version: 1", F::yaml},
        {"\tprofiles:", F::yaml},
        {"Profiles:", F::json},
        {"ZVP", F::json},
        {QByteArray("ZVP\x01", 4), F::binary},
        {QByteArray("ZVP\x02....", 8), F::json},
        {"", F::json},
        {"{\"id\":1}", F::json},
        {QByteArray(511, ' ') + "\xE1\x9E", F::json},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PrinterProfileSerializer::detectFormat(c.bytes), c.format) << c.bytes.toStdString();
}

// Builds a ZVP file by hand, with a count that need not match the records: one record and a count
// of 2 make a file that promises more than it holds. Each record follows its four-byte big-endian
// length. The checksum is computed over the finished body, so a faulty count or record shows its
// own error without a mismatch warning. The count has two bytes, so it can be at most 65535.
QByteArray zvpWith(const QList<QByteArray> &records, int count)
{
    QByteArray out("ZVP\x01\x00\x01", 6);
    out.append(char(count >> 8));
    out.append(char(count & 0xFF));
    for (const QByteArray &r : records) {
        char len[4];
        qToBigEndian(quint32(r.size()), len);
        out.append(len, 4);
        out.append(r);
    }
    char crc[4];
    qToBigEndian(PrinterProfileSerializer::crc32(out), crc);
    out.append(crc, 4);
    return out;
}

TEST(PrinterProfileFiles, EveryProblemIsListedBesideWhatCouldBeRead)
{
    const QByteArray one = sample().toJson().toJsonText();
    QByteArray zvp = encode({sample(), labelSample()}, F::binary).bytes;
    QByteArray recordFlipped = zvp;
    // The first record starts at byte 12, after eight header bytes and a four-byte length, so byte
    // 20 lies inside its JSON. The choice between x and y makes sure the byte really changes, and
    // the text still parses: both profiles load and the checksum warning is all that appears.
    recordFlipped[20] = recordFlipped[20] == 'x' ? 'y' : 'x';
    QByteArray crcFlipped = zvp;
    // Flips one bit of the stored checksum and leaves the body alone.
    crcFlipped[crcFlipped.size() - 1] = char(crcFlipped.at(crcFlipped.size() - 1) ^ 0x01);
    const quint32 stored = qFromBigEndian<quint32>(crcFlipped.constData() + crcFlipped.size() - 4);
    // Taken from the undamaged file, whose body is the same, so the expected warning can name both
    // checksums in full.
    const quint32 computed = PrinterProfileSerializer::crc32(QByteArrayView(zvp).first(zvp.size() - 4));
    // 8 + 4 + N wraps a 32-bit sum; the reader must still see it beyond the checksum.
    const QByteArray hugeLength = zvpWith({}, 1).left(8) + QByteArray::fromHex("fffffff0") + QByteArray(8, 'x');
    // Its checksum is right although the count is one too high, so the first profile is returned
    // and the second is reported as an early end of file.
    QByteArray sixToEnd = zvpWith({one}, 2);
    const QByteArray csvBody = encode({sample()}, F::csv).bytes;

    // Each row gives an input, the detected format, the number of profiles still read and the
    // exact number of messages. A bad entry costs itself and not its neighbours: in the list with
    // a 5 between two profiles, both profiles load and entry 1 is reported. A bad YAML element
    // costs the element and not its profile. In "yaml element text" the plain entry is element 0
    // of profile 1 and the message says [1]. Where the ZVP length is too large, the trailing x
    // bytes are read as the checksum, hence the extra warning.
    const struct {
        const char *name;
        QByteArray bytes;
        F format;
        int profiles;
        QStringList errors; // an entry ending in "…" matches as a prefix
        QStringList warnings;
    } cases[] = {
        {"not json", "hello", F::json, 0, {QStringLiteral("JSON parse error: …")}, {}},
        {"empty", "", F::json, 0, {QStringLiteral("JSON parse error: …")}, {}},
        {"bad utf-8", "[\"\xff\"]", F::json, 0, {QStringLiteral("JSON parse error: …")}, {}},
        {"one object", one, F::json, 1, {}, {}},
        {"number in a list", "[" + one + ",5," + one + "]", F::json, 2, {QStringLiteral("Profile [1]: …")}, {}},
        {"bare number", "5", F::json, 0, {QStringLiteral("Profile [0]: …")}, {}},
        {"no createdAt", "[{\"id\":\"1\",\"name\":\"a\",\"config\":{},\"template\":{},\"updatedAt\":\"2026-01-01\"}]", F::json, 0,
         {QStringLiteral("Profile [0]: …")}, {}},
        {"zvp too short", QByteArray("ZVP\x01\x00\x01\x00\x00\x00\x00\x00", 11), F::binary, 0,
         {QStringLiteral("File too short to be a valid .zvp file")}, {}},
        {"record changed", recordFlipped, F::binary, 2, {},
         {QStringLiteral("CRC-32 mismatch: stored=0x…")}},
        {"checksum changed", crcFlipped, F::binary, 2, {},
         {QStringLiteral("CRC-32 mismatch: stored=0x%1 computed=0x%2. File may be corrupted.")
              .arg(stored, 8, 16, QLatin1Char('0'))
              .arg(computed, 8, 16, QLatin1Char('0'))}},
        {"count beyond records", sixToEnd, F::binary, 1, {QStringLiteral("Profile [1]: unexpected end of file")}, {}},
        {"length beyond the checksum", hugeLength, F::binary, 0,
         {QStringLiteral("Profile [0]: declared length 4294967280 exceeds file bounds")}, {QStringLiteral("CRC-32 mismatch: …")}},
        {"record not json", zvpWith({"{oops", one}, 2), F::binary, 1, {QStringLiteral("Profile [0]: …")}, {}},
        {"csv without marker", "profileId,profileName\n1,a\n", F::csv, 0, {QStringLiteral("Missing [PROFILES] section")}, {}},
        {"csv indented marker", "\n [PROFILES]\nprofileId\n1\n", F::csv, 0, {QStringLiteral("Missing [PROFILES] section")}, {}},
        {"csv bad utf-8", "[PROFILES]\n\xc3(", F::csv, 0, {QStringLiteral("CSV parse error: …")}, {}},
        {"csv windows lines", QByteArray(csvBody).replace("\n", "\r\n"), F::csv, 1, {}, {}},
        {"xml bad utf-8", "<?xml \xff", F::xml, 0, {QStringLiteral("XML parse error: …")}, {}},
        {"xml without blocks", "<printerProfiles version=\"9\"></printerProfiles>", F::xml, 0, {}, {}},
        {"yaml without profiles", "version: 1\nprofiles:\n", F::yaml, 0, {QStringLiteral("Expected \"profiles\" list in YAML")}, {}},
        {"yaml items at the key's indentation", "version: 1\nprofiles:\n- id: a\n", F::yaml, 0,
         {QStringLiteral("Expected \"profiles\" list in YAML")}, {}},
        {"yaml bad utf-8", "version: 1\n\xff", F::yaml, 0, {QStringLiteral("YAML parse error: …")}, {}},
        {"yaml item not a mapping", "profiles:\n  - plain\n  - id: b\n", F::yaml, 1, {QStringLiteral("YAML profile [0]: …")}, {}},
        {"yaml config a list", "profiles:\n  - id: a\n    config:\n      - x\n", F::yaml, 0, {QStringLiteral("YAML profile [0]: …")}, {}},
        {"yaml infinite port", "profiles:\n  - id: a\n    config:\n      port: Infinity\n", F::yaml, 0,
         {QStringLiteral("YAML profile [0]: …")}, {}},
        {"yaml element text", "profiles:\n  - id: a\n  - id: b\n    template:\n      elements:\n        - plain\n        - type: footer\n",
         F::yaml, 2, {QStringLiteral("YAML element [1]: …")}, {}},
        {"yaml NaN order", "profiles:\n  - id: a\n    template:\n      elements:\n        - type: footer\n          order: NaN\n",
         F::yaml, 1, {QStringLiteral("YAML element [0]: …")}, {}},
    };
    for (const auto &c : cases) {
        const ProfileDecodeResult r = decode(c.bytes);
        EXPECT_EQ(r.format, c.format) << c.name;
        EXPECT_EQ(r.profiles.size(), c.profiles) << c.name;
        // Both lists must have the same length and order. An expected "Profile [1]: …" loses its
        // last character and accepts any message that begins with the rest, which leaves the
        // parser's own wording open; other entries must be equal.
        const auto matches = [](const QStringList &actual, const QStringList &expected) {
            if (actual.size() != expected.size())
                return false;
            for (qsizetype i = 0; i < actual.size(); ++i) {
                const QString &e = expected[i];
                if (e.endsWith(u'…') ? !actual[i].startsWith(e.chopped(1)) : actual[i] != e)
                    return false;
            }
            return true;
        };
        EXPECT_TRUE(matches(r.errors, c.errors)) << c.name << ": " << r.errors.join(u'|').toStdString();
        EXPECT_TRUE(matches(r.warnings, c.warnings)) << c.name << ": " << r.warnings.join(u'|').toStdString();
        // Errors alone decide this flag: it is set even when some profiles were read, and a
        // checksum warning does not set it.
        EXPECT_EQ(r.hasErrors(), !c.errors.isEmpty()) << c.name;
    }
}

TEST(PrinterProfileFiles, OversizedAndDeeplyNestedInputGiveTheirErrors)
{
    // 9 * 1024 * 1024 is the 9437184 named in the error. The format is still reported, as JSON,
    // because spaces match no marker.
    const QByteArray big(9 * 1024 * 1024, ' ');
    const ProfileDecodeResult tooLarge = decode(big);
    EXPECT_EQ(tooLarge.errors, QStringList{QStringLiteral("File too large: 9437184 bytes")});
    EXPECT_EQ(tooLarge.format, F::json);

    // Writes one key per level, each indented one space more than its parent: two levels give
    // "k0:" and then " k1: x".
    const auto nested = [](int levels) {
        QByteArray text = "version: 1\n";
        for (int i = 0; i < levels; ++i)
            text += QByteArray(i, ' ') + "k" + QByteArray::number(i) + (i + 1 == levels ? ": x\n" : ":\n");
        return text;
    };
    // The root is the first level, so 32 keys nest 32 levels and 33 nest 33.
    EXPECT_EQ(decode(nested(32)).errors, QStringList{QStringLiteral("Expected \"profiles\" list in YAML")});
    // 32 levels parse and fail later for want of a profile list; one more is stopped by the limit
    // itself, and 2000 levels get the same answer as 33.
    EXPECT_EQ(decode(nested(33)).errors, QStringList{QStringLiteral("YAML parse error: nesting deeper than 32 levels")});
    EXPECT_EQ(decode(nested(2000)).errors, QStringList{QStringLiteral("YAML parse error: nesting deeper than 32 levels")});
    EXPECT_EQ(decodeYaml("- a\n").errors, QStringList{QStringLiteral("Expected a YAML mapping at root")});
    EXPECT_EQ(decodeYaml("# only a comment\n").errors, QStringList{QStringLiteral("Expected a YAML mapping at root")});
}

TEST(PrinterProfileFiles, MissingValuesTakeEachFormatsDefault)
{
    // The port does not fit a 32-bit integer and the logo height is not a finite number, so both
    // take their defaults. The element row of p2 has no profile and must not end up with p1. If
    // decoding failed, value(0) would give an empty profile and the id check would report it.
    const PrinterProfileEntity csv =
        decode("[PROFILES]\nprofileId,profileName,port,logoHeightMm\np1,,99999999999,NaN\n\n[ELEMENTS]\nprofileId,type,qrSizeMm,fontSize,order\n"
               "p1,footer,Infinity,NaN,0x1F\np2,footer,,,\n")
            .profiles.value(0);
    EXPECT_EQ(csv.id, QStringLiteral("p1"));
    EXPECT_EQ(csv.name, QString()) << "an empty cell is the empty text";
    EXPECT_FALSE(csv.config.autoPrintOnPayment) << "CSV without the column: off";
    EXPECT_EQ(csv.config.port, 9100);
    EXPECT_EQ(csv.receiptTemplate.logoHeightMm, 20.0);
    ASSERT_EQ(csv.receiptTemplate.elements.size(), 1);
    EXPECT_EQ(csv.receiptTemplate.elements[0].qrSizeMm, 25.0);
    // An optional size has no default to fall back on, so NaN leaves it unset, while the required
    // QR size becomes 25.
    EXPECT_FALSE(csv.receiptTemplate.elements[0].fontSize);
    // Hexadecimal is accepted for whole numbers: 0x1F is 31.
    EXPECT_EQ(csv.receiptTemplate.elements[0].order, 31);
    EXPECT_FALSE(csv.receiptTemplate.elements[0].visible);

    // The closing root tag is missing and the profile is still read. The slashes in the address
    // must not be taken for the end of the element tag.
    const PrinterProfileEntity xml =
        decode("<printerProfiles><profile id=\"x\"><template logoHeightMm=\"Infinity\"><element type=\"qrCode\" "
               "customText=\"\" qrCustomData=\"https://a.example/b/c\" inputValue=\"&amp;lt;\"/></template></profile>")
            .profiles.value(0);
    // The name attribute is absent here, which gives a placeholder; the empty cell in the CSV
    // above was present and stays empty.
    EXPECT_EQ(xml.name, QStringLiteral("Imported"));
    EXPECT_TRUE(xml.config.autoPrintOnPayment) << "XML without the attribute: on";
    EXPECT_EQ(xml.config, PrinterConfig{}) << "no config tag: the default configuration";
    EXPECT_EQ(xml.receiptTemplate.logoHeightMm, 20.0);
    ASSERT_EQ(xml.receiptTemplate.elements.size(), 1);
    EXPECT_EQ(xml.receiptTemplate.elements[0].customText, QString()) << "an empty attribute is the empty text";
    EXPECT_EQ(xml.receiptTemplate.elements[0].qrCustomData, QStringLiteral("https://a.example/b/c"));
    // Entities are decoded once: &amp;lt; becomes &lt; and must not go on to become a bare
    // less-than sign.
    EXPECT_EQ(xml.receiptTemplate.elements[0].inputValue, QStringLiteral("&lt;"));

    // Unusable numbers take their defaults instead of rejecting the profile: "lots" gives 3
    // retries and the oversized delay gives 2000. The line that starts with a tab must not stop
    // the second profile from being read.
    const ProfileDecodeResult yaml = decode(
        "version: 1\nprofiles:\n  - id: 42\n    name: 1.50 # note\n    config:\n      port: 9100.7\n      maxRetries: lots\n"
        "      retryDelayMs: 99999999999\n\t  x: tab\n  - id: b\n    config:\n      port: words\n      autoPrintOnPayment: no\n");
    ASSERT_EQ(yaml.profiles.size(), 2) << yaml.errors.join(u'|').toStdString();
    // An unquoted number is still text where a text is expected.
    EXPECT_EQ(yaml.profiles[0].id, QStringLiteral("42"));
    EXPECT_EQ(yaml.profiles[0].name, QStringLiteral("1.50 # note")) << "a comment after a value is part of it";
    EXPECT_EQ(yaml.profiles[0].config.port, 9100);
    EXPECT_EQ(yaml.profiles[0].config.maxRetries, 3);
    EXPECT_EQ(yaml.profiles[0].config.retryDelayMs, 2000);
    EXPECT_TRUE(yaml.profiles[0].config.autoPrintOnPayment);
    EXPECT_EQ(yaml.profiles[1].config.port, 9100);
    EXPECT_TRUE(yaml.profiles[1].config.autoPrintOnPayment) << "only false turns it off";
    EXPECT_EQ(yaml.profiles[1].name, QStringLiteral("Imported"));
}

TEST(PrinterProfileFiles, TextQuotingOfEachFormat)
{
    using profile_files::csvQuote;
    using profile_files::parseCsvRow;
    using profile_files::yamlStr;
    // A cell with a comma or quotes is wrapped in quotes and its inner quotes are doubled.
    EXPECT_EQ(csvQuote(QStringLiteral("a,\"b\"")), QStringLiteral("\"a,\"\"b\"\"\""));
    EXPECT_EQ(csvQuote(QStringLiteral(" a\r")), QStringLiteral(" a\r"));
    EXPECT_EQ(parseCsvRow(u"\"a,\"\"b\"\"\",c"), (QStringList{QStringLiteral("a,\"b\""), QStringLiteral("c")}));
    // A quote in the middle of a cell is an ordinary character, and a trailing comma adds an empty
    // last cell.
    EXPECT_EQ(parseCsvRow(u"a\"b,"), (QStringList{QStringLiteral("a\"b"), QString()}));
    // A quote left open takes in the rest of the row, commas included.
    EXPECT_EQ(parseCsvRow(u"\"open,x"), (QStringList{QStringLiteral("open,x")}));
    // Text straight after a closing quote starts a new cell, so this row yields three cells from
    // one comma.
    EXPECT_EQ(parseCsvRow(u"\"a\"b,c"), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    // An empty row still counts as one empty cell.
    EXPECT_EQ(parseCsvRow(u""), QStringList{QString()});

    const struct {
        const char16_t *text;
        const char16_t *written;
    } yaml[] = {
        {u"plain", u"plain"},   {u"42", u"\"42\""},       {u"-1.5", u"\"-1.5\""}, {u"1e3", u"\"1e3\""},
        {u"NaN", u"\"NaN\""},   {u"0x1F", u"\"0x1F\""},   {u"true", u"\"true\""}, {u"~", u"\"~\""},
        {u"", u"\"\""},         {u" lead", u"\" lead\""}, {u"a:b", u"\"a:b\""},   {u"it's", u"\"it's\""},
        {u"C:\\temp\\new", u"\"C:\\\\temp\\\\new\""},      {u"a\nb", u"\"a\\nb\""}, {u"192.168.1.5", u"192.168.1.5"},
    };
    for (const auto &c : yaml) {
        EXPECT_EQ(yamlStr(QString::fromUtf16(c.text)), QString::fromUtf16(c.written)) << QString::fromUtf16(c.text).toStdString();
        // Every written form reads back as the text.
        PrinterProfileEntity p = sample();
        p.name = QString::fromUtf16(c.text);
        p.receiptTemplate.elements.clear();
        // For the empty text this also shows that a quoted empty name is kept and not replaced by
        // the placeholder used for a missing one.
        EXPECT_EQ(decode(encode({p}, F::yaml).bytes).profiles.value(0).name, p.name) << QString::fromUtf16(c.text).toStdString();
    }
}

TEST(PrinterProfileFiles, ProgressIsReportedPerProfileThenOnce)
{
    for (F format : {F::json, F::csv, F::xml, F::yaml, F::binary}) {
        QList<double> seen;
        PrinterProfileSerializer::encodeNow({sample(), sample()}, format, [&](double v) { seen.append(v); });
        // Progress rises evenly over the profiles up to this share, and finishing reports 1.0. Two
        // profiles give 0.45, 0.9 and 1.0 in the text formats and 0.425, 0.85 and 1.0 in ZVP. The
        // doubles are compared exactly, so the steps have to come out the same to the last bit.
        const double step = format == F::binary ? 0.85 : 0.9;
        EXPECT_EQ(seen, (QList<double>{0.5 * step, step, 1.0})) << enumName(format).toStdString();
    }
    QList<double> none;
    PrinterProfileSerializer::encodeNow({}, F::yaml, [&](double v) { none.append(v); });
    // Without profiles there are no steps, but the final 1.0 still arrives, so a caller waiting
    // for it is not left hanging.
    EXPECT_EQ(none, QList<double>{1.0});
    QList<double> decoded;
    testing::await(PrinterProfileSerializer::decode(encode({sample()}, F::csv).bytes, [&](double v) { decoded.append(v); }));
    EXPECT_EQ(decoded, QList<double>{1.0});
}

TEST(ImportedProfiles, SanitizingKeepsOnlySafeValues)
{
    QTemporaryDir dir;
    const QString images = dir.path() + QStringLiteral("/receipt_images");
    QDir().mkpath(images);
    const QString inside = images + QStringLiteral("/logo.png");
    const QString outside = dir.path() + QStringLiteral("/secret.png");
    // Both files exist, so the outer one is refused for its place and not for being absent. They
    // are empty, and the inner one is still kept, so the content plays no part.
    for (const QString &path : {inside, outside}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The link lies in the image folder but points outside it, so looking at the path text alone
    // would not be enough.
    QFile::link(outside, images + QStringLiteral("/link.png"));

    // A path is kept if it leads to an existing file inside the image folder. The "/../" path
    // begins with the folder's name yet resolves outside it, and the folder itself is refused
    // because it is not a file. Network paths and relative names are dropped as well.
    const struct {
        QString imagePath;
        bool kept;
    } paths[] = {
        {inside, true},
        {images + QStringLiteral("/../secret.png"), false},
        {images + QStringLiteral("/link.png"), false},
        {outside, false},
        {images + QStringLiteral("/missing.png"), false},
        {QStringLiteral("\\\\host\\share\\logo.png"), false},
        {QStringLiteral("//host/share/logo.png"), false},
        {QStringLiteral("logo.png"), false},
        {images, false},
    };
    for (const auto &c : paths) {
        PrinterProfileEntity p = sample();
        p.receiptTemplate.elements[0].imagePath = c.imagePath;
        const PrinterProfileEntity s = sanitizeImportedProfile(p, images);
        EXPECT_EQ(s.receiptTemplate.elements[0].imagePath.has_value(), c.kept) << c.imagePath.toStdString();
    }

    // Three kinds of repair are covered. Retries and delay are clamped to 0 to 10 and 500 to
    // 10000, so 60000 becomes 10000. A port outside 1 to 65535 returns to 9100, and a logo or QR
    // size outside 1 to 200 returns to 20 or 25. The optional font size (1 to 72) and image width
    // (1 to 200) are unset instead. The last two rows sit on the limits and must pass unchanged.
    const struct {
        int port, retries, delay;
        double logo, qr, font, width;
        int portOut, retriesOut, delayOut;
        double logoOut, qrOut;
        std::optional<double> fontOut, widthOut;
    } values[] = {
        {9101, 2, 1500, 22.5, 30, 12.5, 40, 9101, 2, 1500, 22.5, 30, 12.5, 40},
        {0, -1, 0, 0.5, 0, 0.5, 0, 9100, 0, 500, 20, 25, std::nullopt, std::nullopt},
        {65536, 11, 60000, 201, 250, 73, 201, 9100, 10, 10000, 20, 25, std::nullopt, std::nullopt},
        {65535, 10, 10000, 200, 200, 72, 200, 65535, 10, 10000, 200, 200, 72, 200},
        {1, 0, 500, 1, 1, 1, 1, 1, 0, 500, 1, 1, 1, 1},
    };
    for (const auto &v : values) {
        PrinterProfileEntity p = sample();
        p.config.port = v.port;
        p.config.maxRetries = v.retries;
        p.config.retryDelayMs = v.delay;
        p.receiptTemplate.logoHeightMm = v.logo;
        p.receiptTemplate.elements[0].qrSizeMm = v.qr;
        p.receiptTemplate.elements[0].fontSize = v.font;
        p.receiptTemplate.elements[0].imageWidthMm = v.width;
        const PrinterProfileEntity s = sanitizeImportedProfile(p, images);
        EXPECT_EQ(s.config.port, v.portOut) << v.port;
        EXPECT_EQ(s.config.maxRetries, v.retriesOut) << v.retries;
        EXPECT_EQ(s.config.retryDelayMs, v.delayOut) << v.delay;
        EXPECT_EQ(s.receiptTemplate.logoHeightMm, v.logoOut) << v.logo;
        EXPECT_EQ(s.receiptTemplate.elements[0].qrSizeMm, v.qrOut) << v.qr;
        EXPECT_EQ(s.receiptTemplate.elements[0].fontSize, v.fontOut) << v.font;
        EXPECT_EQ(s.receiptTemplate.elements[0].imageWidthMm, v.widthOut) << v.width;
        // Name and custom text must come through untouched, even with their quotes, backslash and
        // line break.
        EXPECT_EQ(s.name, p.name);
        EXPECT_EQ(s.receiptTemplate.elements[0].customText, p.receiptTemplate.elements[0].customText);
    }
}

} // namespace
} // namespace zv
