/*
 * Builds profiles and receipt elements out of Fields, a key-to-scalar lookup, for the text
 * formats, and holds the number, blank and UTF-8 helpers that go with it. buildProfile and
 * buildElement ask small typed readers for each value, and a reader gives a default when the key
 * is missing or the value unusable. The exception is integer, which throws FieldError for a real
 * that is not finite, so both builders can throw. Flavour selects the CSV rules: other key names,
 * empty text read as absent, and a different default for automatic printing.
 */
#include "feature/printing/data/services/printer_profile_text_fields.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringDecoder>

#include <charconv>
#include <cmath>
#include <limits>

namespace zv::profile_files {

namespace {

using PrinterProfileTextFieldsKind = Scalar::Kind;

bool inIntRange(qint64 v)
{
    return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
}

const Scalar *find(const Fields &fields, const QString &key)
{
    return fields.find(key);
}

// ASCII digits alone, unlike QChar::isDigit, which also accepts digits of other scripts that
// std::from_chars cannot read.
bool isDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// Optional sign, then "NaN", "Infinity", or digits with an optional fraction and exponent.
bool isRealSyntax(QStringView t)
{
    qsizetype i = 0;
    const qsizetype n = t.size();
    if (i < n && (t[i] == u'+' || t[i] == u'-'))
        ++i;
    const QStringView rest = t.mid(i);
    if (rest == u"NaN" || rest == u"Infinity")
        return true;
    // Counts digits on both sides of the point, so "5." and ".5" pass while "." and "e5" fail.
    qsizetype digits = 0;
    while (i < n && isDigit(t[i]))
        ++i, ++digits;
    if (i < n && t[i] == u'.') {
        ++i;
        while (i < n && isDigit(t[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return false;
    if (i < n && (t[i] == u'e' || t[i] == u'E')) {
        ++i;
        if (i < n && (t[i] == u'+' || t[i] == u'-'))
            ++i;
        qsizetype exponent = 0;
        while (i < n && isDigit(t[i]))
            ++i, ++exponent;
        if (exponent == 0)
            return false;
    }
    // Anything left over, as in "12mm", makes the whole text invalid.
    return i == n;
}

// Gives any scalar as text, whatever kind it was read as: the integer 123 gives "123" and the real
// 2 gives "2.0". Names, ids and enum values can therefore be read without checking the kind first.
std::optional<QString> textOf(const Fields &fields, const QString &key)
{
    const Scalar *s = find(fields, key);
    if (!s)
        return std::nullopt;
    switch (s->kind) {
    case PrinterProfileTextFieldsKind::boolean:
        return s->boolean ? QStringLiteral("true") : QStringLiteral("false");
    case PrinterProfileTextFieldsKind::integer:
        return QString::number(s->integer);
    case PrinterProfileTextFieldsKind::real:
        return realText(s->real);
    case PrinterProfileTextFieldsKind::text:
        return s->text;
    case PrinterProfileTextFieldsKind::none:
        break;
    }
    return std::nullopt;
}

// The fallback stands in for a missing key. A value that is present but empty stays empty, in CSV
// as well.
QString printerProfileTextFieldsRequiredText(const Fields &fields, const QString &key, const QString &fallback)
{
    return textOf(fields, key).value_or(fallback);
}

// In CSV an empty value counts as absent; in the other flavours it is kept as an empty string,
// distinct from a missing key.
std::optional<QString> optionalText(const Fields &fields, const QString &key, Flavour flavour)
{
    std::optional<QString> t = textOf(fields, key);
    if (t && flavour == Flavour::csv && t->isEmpty())
        return std::nullopt;
    return t;
}

// The text must be exactly "true". "TRUE", "1" and the integer 1 all read as false, as does a
// missing key.
bool boolean(const Fields &fields, const QString &key)
{
    const Scalar *s = find(fields, key);
    if (!s)
        return false;
    if (s->kind == PrinterProfileTextFieldsKind::boolean)
        return s->boolean;
    return s->kind == PrinterProfileTextFieldsKind::text && s->text == u"true";
}

// True unless it says false; CSV reads it like any other boolean.
bool autoPrint(const Fields &fields, Flavour flavour)
{
    const QString key = QStringLiteral("autoPrintOnPayment");
    if (flavour == Flavour::csv)
        return boolean(fields, key);
    const Scalar *s = find(fields, key);
    if (!s)
        return true;
    if (s->kind == PrinterProfileTextFieldsKind::boolean)
        return s->boolean;
    return !(s->kind == PrinterProfileTextFieldsKind::text && s->text == u"false");
}

// Values outside the range of int give the fallback and are not clamped. Reals are cut toward
// zero, 9100.9 to 9100 and -2.7 to -2, but the text "9100.9" is no integer for parseInteger and
// gives the fallback.
int integer(const Fields &fields, const QString &key, int fallback)
{
    const Scalar *s = find(fields, key);
    if (!s)
        return fallback;
    switch (s->kind) {
    case PrinterProfileTextFieldsKind::integer:
        return inIntRange(s->integer) ? int(s->integer) : fallback;
    case PrinterProfileTextFieldsKind::real: {
        // The one reader here that throws on a bad value; realOpt treats the same value as absent.
        if (!std::isfinite(s->real))
            throw FieldError(QStringLiteral("%1 is not a finite number").arg(key).toStdString());
        const double cut = std::trunc(s->real);
        // The range is tested on the double, because converting one that does not fit into int is
        // undefined behaviour.
        return cut >= std::numeric_limits<int>::min() && cut <= std::numeric_limits<int>::max() ? int(cut) : fallback;
    }
    default: {
        // Text and booleans arrive here. A boolean becomes "true" or "false", which fails to parse
        // and so gives the fallback. The temporary string lives until the end of this statement,
        // long enough for the view that parseInteger takes.
        const std::optional<qint64> n = parseInteger(textOf(fields, key).value_or(QString()));
        return n && inIntRange(*n) ? int(*n) : fallback;
    }
    }
}

// `_toDoubleOpt` for YAML, `_parseDoubleOpt` for CSV and XML; a value that is not finite
// cannot be stored, so it reads as none.
std::optional<double> realOpt(const Fields &fields, const QString &key)
{
    const Scalar *s = find(fields, key);
    if (!s)
        return std::nullopt;
    std::optional<double> v;
    if (s->kind == PrinterProfileTextFieldsKind::real)
        v = s->real;
    else if (s->kind == PrinterProfileTextFieldsKind::integer)
        v = double(s->integer);
    else
        v = parseReal(textOf(fields, key).value_or(QString()));
    // Also catches text such as "Infinity" or "1e999", which parseReal turns into an infinite
    // value.
    if (v && !std::isfinite(*v))
        return std::nullopt;
    return v;
}

// An unknown name gives the fallback just as a missing key does, so the caller cannot tell the two
// apart.
template <typename E> E enumOf(const Fields &fields, const QString &key, E fallback)
{
    const std::optional<QString> t = textOf(fields, key);
    if (!t)
        return fallback;
    return enumFromName<E>(*t).value_or(fallback);
}

// A missing or unreadable timestamp becomes the current time, so the profile always gets a usable
// one.
ProfileTime timeOf(const Fields &fields, const QString &key)
{
    const std::optional<QString> t = textOf(fields, key);
    if (t) {
        if (std::optional<ProfileTime> parsed = ProfileTime::parseIso(*t))
            return *parsed;
    }
    return ProfileTime::now();
}

} // namespace

// QChar::isSpace does not count U+FEFF, the byte order mark, so it is added here.
bool isBlank(QChar c)
{
    return c.isSpace() || c.unicode() == 0xFEFF;
}

// Returns a view into the given text, which must outlive it. For text that is all blank the first
// loop reaches the end, the second does not run, and the view is empty.
QStringView trimmed(QStringView text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && isBlank(text[from]))
        ++from;
    while (to > from && isBlank(text[to - 1]))
        --to;
    return text.mid(from, to - from);
}

// Accepts blanks around the number, one sign, and decimal or 0x digits: "0x238C" gives 9100. Empty
// text, a lone sign or any other character gives none. The magnitude is collected unsigned and the
// sign applied last, so that the lowest qint64 can be read.
std::optional<qint64> parseInteger(QStringView raw)
{
    QStringView text = trimmed(raw);
    bool negative = false;
    if (!text.isEmpty() && (text[0] == u'+' || text[0] == u'-')) {
        negative = text[0] == u'-';
        text = text.mid(1);
    }
    int base = 10;
    // Needs at least one character after the prefix. A bare "0x" stays decimal and fails at the x.
    if (text.size() > 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X')) {
        base = 16;
        text = text.mid(2);
    }
    if (text.isEmpty())
        return std::nullopt;
    quint64 value = 0;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        int digit = -1;
        if (u >= u'0' && u <= u'9')
            digit = u - u'0';
        else if (base == 16 && u >= u'a' && u <= u'f')
            digit = u - u'a' + 10;
        else if (base == 16 && u >= u'A' && u <= u'F')
            digit = u - u'A' + 10;
        if (digit < 0)
            return std::nullopt;
        // Keeps the magnitude at or below 2^63, tested before multiplying so that nothing wraps.
        // With 922337203685477580 collected, a final 8 gives exactly 2^63 and passes; a final 9
        // lowers the limit to 922337203685477579 and is refused.
        if (value > (quint64(std::numeric_limits<qint64>::max()) + 1 - quint64(digit)) / quint64(base))
            return std::nullopt;
        value = value * quint64(base) + quint64(digit);
    }
    // The loop lets 2^63 through for the sake of negative numbers; as a positive value it does not
    // fit.
    if (!negative && value > quint64(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    // The negation is done in unsigned arithmetic, since 2^63 has no positive qint64 to negate. It
    // maps to the lowest qint64.
    return negative ? qint64(0 - value) : qint64(value);
}

// Reads what isRealSyntax allows, independent of the locale. The sign is taken off first because
// std::from_chars refuses a leading plus, and it is put back at the end.
std::optional<double> parseReal(QStringView raw)
{
    const QStringView text = trimmed(raw);
    if (text.isEmpty() || !isRealSyntax(text))
        return std::nullopt;
    const bool negative = text[0] == u'-';
    QStringView body = (text[0] == u'-' || text[0] == u'+') ? text.mid(1) : text;
    if (body == u"NaN")
        return std::numeric_limits<double>::quiet_NaN();
    if (body == u"Infinity")
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    // The syntax check has already limited the text to ASCII, so the conversion loses no
    // character.
    const QByteArray latin = body.toLatin1();
    double value = 0.0;
    const auto [end, error] = std::from_chars(latin.constData(), latin.constData() + latin.size(), value);
    if (error == std::errc::result_out_of_range) {
        // Beyond the range of a double: huge exponents overflow, tiny ones reach zero.
        const qsizetype e = latin.indexOf('e') >= 0 ? latin.indexOf('e') : latin.indexOf('E');
        // std::from_chars leaves value untouched when the number is out of range, so it is set
        // here: "1e999" becomes infinity and "1e-999" becomes 0.
        value = (e >= 0 && latin.mid(e + 1).startsWith('-')) ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (error != std::errc() || end != latin.constData() + latin.size()) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

// Writes a form that parseReal accepts again, including the spellings "NaN" and "Infinity". Whole
// numbers keep a ".0", so 25 is written "25.0" and still looks like a real.
QString realText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    if (value == std::trunc(value) && std::fabs(value) < 1e16)
        return QString::number(value, 'f', 0) + QStringLiteral(".0");
    // The shortest digits that read back as the same double, so 0.1 stays "0.1". Whole numbers
    // from 1e16 up also come here and may get an exponent.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// Each field falls back by itself, so an element with no known keys still comes out, as hidden,
// left-aligned custom text of order 0. Optional values stay unset when missing, apart from
// qrSizeMm, which becomes 25. A non-finite real in order makes this throw FieldError.
ReceiptTemplateElement buildElement(const Fields &f, Flavour flavour)
{
    ReceiptTemplateElement e;
    e.type = enumOf(f, QStringLiteral("type"), ReceiptElementType::customText);
    e.visible = boolean(f, QStringLiteral("visible"));
    e.inputValue = optionalText(f, QStringLiteral("inputValue"), flavour);
    e.customText = optionalText(f, QStringLiteral("customText"), flavour);
    e.imagePath = optionalText(f, QStringLiteral("imagePath"), flavour);
    e.alignment = enumOf(f, QStringLiteral("alignment"), TextAlignLabel::left);
    e.bold = boolean(f, QStringLiteral("bold"));
    e.doubleHeight = boolean(f, QStringLiteral("doubleHeight"));
    e.order = integer(f, QStringLiteral("order"), 0);
    e.fontSize = realOpt(f, QStringLiteral("fontSize"));
    e.fontFamily = optionalText(f, QStringLiteral("fontFamily"), flavour);
    e.fontColor = optionalText(f, QStringLiteral("fontColor"), flavour);
    e.letterSpacing = realOpt(f, QStringLiteral("letterSpacing"));
    e.lineSpacing = realOpt(f, QStringLiteral("lineSpacing"));
    e.lineStyle = enumOf(f, QStringLiteral("lineStyle"), LineStyle::solid);
    e.qrDataSource = enumOf(f, QStringLiteral("qrDataSource"), QrDataSource::transactionId);
    e.qrSizeMm = realOpt(f, QStringLiteral("qrSizeMm")).value_or(25.0);
    e.qrCustomData = optionalText(f, QStringLiteral("qrCustomData"), flavour);
    e.imageWidthMm = realOpt(f, QStringLiteral("imageWidthMm"));
    e.imageHeightMm = realOpt(f, QStringLiteral("imageHeightMm"));
    return e;
}

// Takes the profile's own values from row, the connection settings from config and the template
// settings from templ. CSV uses the keys profileId, profileName and configName where the other
// flavours have plain id and name. FieldError from port, maxRetries or retryDelayMs passes to the
// caller, and then no profile is returned.
PrinterProfileEntity buildProfile(const Fields &row, const Fields &config, const Fields &templ,
                                  QList<ReceiptTemplateElement> elements, Flavour flavour)
{
    const bool csv = flavour == Flavour::csv;
    PrinterProfileEntity p;
    // Without an id, CSV leaves it empty, while the other flavours use the current time in
    // milliseconds.
    p.id = printerProfileTextFieldsRequiredText(row, csv ? QStringLiteral("profileId") : QStringLiteral("id"),
                        csv ? QString() : QString::number(ProfileTime::now().msSinceEpoch()));
    p.name = printerProfileTextFieldsRequiredText(row, csv ? QStringLiteral("profileName") : QStringLiteral("name"), QStringLiteral("Imported"));
    p.isDefault = boolean(row, QStringLiteral("isDefault"));
    p.createdAt = timeOf(row, QStringLiteral("createdAt"));
    p.updatedAt = timeOf(row, QStringLiteral("updatedAt"));

    PrinterConfig &c = p.config;
    c.name = printerProfileTextFieldsRequiredText(config, csv ? QStringLiteral("configName") : QStringLiteral("name"),
                          QStringLiteral("Default Printer"));
    // Set outright, as are labelDpi, fallbackCharset, invertLabelBitmap and receiptOutputMode
    // below: these five are not read from the fields, so a file cannot change them.
    c.profile = PrinterProfile::receipt;
    c.paperWidth = enumOf(config, QStringLiteral("paperWidth"), PaperWidth::mm80);
    c.connectionType = enumOf(config, QStringLiteral("connectionType"), PrinterConnectionType::network);
    c.printerLanguage = enumOf(config, QStringLiteral("printerLanguage"), PrinterLanguage::escPos);
    c.labelDpi = 300;
    c.ipAddress = printerProfileTextFieldsRequiredText(config, QStringLiteral("ipAddress"), PrinterConfig::defaultIpAddress());
    c.port = integer(config, QStringLiteral("port"), 9100);
    c.bluetoothDeviceId = optionalText(config, QStringLiteral("bluetoothDeviceId"), flavour);
    c.bluetoothDeviceName = optionalText(config, QStringLiteral("bluetoothDeviceName"), flavour);
    c.bluetoothServiceUuid = optionalText(config, QStringLiteral("bluetoothServiceUuid"), flavour);
    c.bluetoothCharacteristicUuid = optionalText(config, QStringLiteral("bluetoothCharacteristicUuid"), flavour);
    c.usbDevicePath = optionalText(config, QStringLiteral("usbDevicePath"), flavour);
    c.fallbackCharset = QStringLiteral("UTF-8");
    c.autoPrintOnPayment = autoPrint(config, flavour);
    c.invertLabelBitmap = false;
    c.maxRetries = integer(config, QStringLiteral("maxRetries"), 3);
    c.retryDelayMs = integer(config, QStringLiteral("retryDelayMs"), 2000);
    c.receiptOutputMode = ReceiptOutputMode::thermalCommand;

    p.receiptTemplate.showLogo = boolean(templ, QStringLiteral("showLogo"));
    p.receiptTemplate.logoHeightMm = realOpt(templ, QStringLiteral("logoHeightMm")).value_or(20.0);
    // The list is taken over as given; nothing here sorts it by the elements' order value.
    p.receiptTemplate.elements = std::move(elements);
    return p;
}

// The index maps a key to its position in m_values and may be shared with other Fields. It is
// copied before a write if anyone else holds it, so that a new key does not show up in the others.
// Inserting an existing key replaces the value in its old position.
void Fields::insert(const QString &key, Scalar value)
{
    if (!m_index)
        m_index = std::make_shared<Index>();
    else if (m_index.use_count() > 1)
        m_index = std::make_shared<Index>(*m_index);
    const auto it = m_index->constFind(key);
    if (it != m_index->cend()) {
        m_values[*it] = std::move(value);
        return;
    }
    // The size is read before the append, so it is the position the new value will get: the third
    // key maps to 2.
    m_index->insert(key, m_values.size());
    m_values.append(std::move(value));
}

// Returns null for an unknown key, for a key whose position lies past this object's values, and
// for a scalar of kind none. The readers above therefore need one null test for all three. The
// pointer leads into m_values, so do not keep it across an insert.
const Scalar *Fields::find(const QString &key) const
{
    if (!m_index)
        return nullptr;
    const auto it = m_index->constFind(key);
    // The bounds test must come before the kind test, since a shared index can know more keys than
    // this object has values.
    if (it == m_index->cend() || *it >= m_values.size() || m_values[*it].kind == PrinterProfileTextFieldsKind::none)
        return nullptr;
    return &m_values[*it];
}

// Decodes each sequence to its code point: C3 A9 gives 3 << 6 | 0x29, which is 0xE9. It then
// checks that code point as well as the byte pattern. Empty input is valid.
bool isValidUtf8(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra = 0;
        quint32 code = 0;
        quint32 minimum = 0;
        if ((c & 0xE0) == 0xC0) {
            extra = 1, code = c & 0x1F, minimum = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, code = c & 0x0F, minimum = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, code = c & 0x07, minimum = 0x10000;
        } else {
            return false;
        }
        // A sequence cut off by the end of the data is refused here, before the loop below would
        // read past it.
        if (i + extra >= n)
            return false;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char next = p[i + k];
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3F);
        }
        // Refuses three things that fit the byte pattern: overlong forms such as C0 80 (0, below
        // the minimum 0x80), surrogates such as ED A0 80 (0xD800), and values past the last code
        // point such as F4 90 80 80 (0x110000).
        if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

// Drops one leading byte order mark. It throws on malformed input, where fromUtf8 alone would put
// U+FFFD into the text without any sign of failure.
QString strictUtf8(QByteArrayView bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    if (!isValidUtf8(bytes))
        throw std::runtime_error("the text is not valid UTF-8");
    return QString::fromUtf8(bytes);
}

} // namespace zv::profile_files
