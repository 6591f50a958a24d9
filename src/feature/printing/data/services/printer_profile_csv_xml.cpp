/*
 * Writes printer profiles as CSV or XML text and reads them back with its own small scanners. The
 * CSV has a [PROFILES] and an [ELEMENTS] section joined by profileId, while the XML nests the
 * elements inside their profile. Both decoders first turn a row or tag into a Fields map of plain
 * texts, then leave the typed values to buildProfile and buildElement. A record that cannot be
 * built does not stop the others; a failure outside the records drops all profiles and leaves one
 * error.
 */
#include "feature/printing/data/services/printer_profile_text_fields.h"


#include <exception>

namespace zv::profile_files {

namespace {

QString printerProfileCsvXmlBoolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// No value and an empty text both become an empty cell, so the CSV cannot tell them apart; the XML
// can, because it leaves out an attribute without a value.
QString optText(const std::optional<QString> &value)
{
    return value.value_or(QString());
}

QString optReal(const std::optional<double> &value)
{
    return value ? realText(*value) : QString();
}

// Encoding fills only the first nine tenths of the progress: one of two profiles gives 0.45, two
// of two give 0.9. The total must not be zero, which holds because both encoders call this from
// inside their loop over the profiles.
void printerProfileCsvXmlReport(const PrinterProfileSerializer::Progress &progress, qsizetype done, qsizetype total)
{
    if (progress)
        progress(double(done) / double(total) * 0.9);
}

// ---- CSV ----

const QStringList profileColumns = {
    QStringLiteral("profileId"),     QStringLiteral("profileName"),        QStringLiteral("isDefault"),
    QStringLiteral("createdAt"),     QStringLiteral("updatedAt"),          QStringLiteral("configName"),
    QStringLiteral("paperWidth"),    QStringLiteral("connectionType"),     QStringLiteral("printerLanguage"),
    QStringLiteral("ipAddress"),     QStringLiteral("port"),               QStringLiteral("bluetoothDeviceId"),
    QStringLiteral("bluetoothDeviceName"), QStringLiteral("bluetoothServiceUuid"),
    QStringLiteral("bluetoothCharacteristicUuid"), QStringLiteral("usbDevicePath"),
    QStringLiteral("autoPrintOnPayment"), QStringLiteral("maxRetries"),    QStringLiteral("retryDelayMs"),
    QStringLiteral("showLogo"),      QStringLiteral("logoHeightMm"),
};

// The order must match printerProfileCsvXmlElementRow cell by cell, and a new column has to be
// added in both places. Reading goes by header name, so a file with its columns in another order
// still loads.
const QStringList elementColumns = {
    QStringLiteral("profileId"),  QStringLiteral("type"),         QStringLiteral("visible"),
    QStringLiteral("order"),      QStringLiteral("inputValue"),   QStringLiteral("customText"),
    QStringLiteral("imagePath"),  QStringLiteral("alignment"),    QStringLiteral("bold"),
    QStringLiteral("doubleHeight"), QStringLiteral("fontSize"),   QStringLiteral("fontFamily"),
    QStringLiteral("fontColor"),  QStringLiteral("letterSpacing"), QStringLiteral("lineSpacing"),
    QStringLiteral("lineStyle"),  QStringLiteral("qrDataSource"), QStringLiteral("qrSizeMm"),
    QStringLiteral("qrCustomData"), QStringLiteral("imageWidthMm"), QStringLiteral("imageHeightMm"),
};

void appendCsvRow(QString &out, const QStringList &cells)
{
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (i > 0)
            out += QLatin1Char(',');
        out += csvQuote(cells[i]);
    }
    out += QLatin1Char('\n');
}

// The cells must stay in the order of profileColumns. Profile, configuration and template are
// flattened into one row, so the profile's name and the configuration's name need separate
// columns.
QStringList profileRow(const PrinterProfileEntity &p)
{
    const PrinterConfig &c = p.config;
    return {p.id,
            p.name,
            printerProfileCsvXmlBoolText(p.isDefault),
            p.createdAt.toIsoString(),
            p.updatedAt.toIsoString(),
            c.name,
            enumName(c.paperWidth),
            enumName(c.connectionType),
            enumName(c.printerLanguage),
            c.ipAddress,
            QString::number(c.port),
            optText(c.bluetoothDeviceId),
            optText(c.bluetoothDeviceName),
            optText(c.bluetoothServiceUuid),
            optText(c.bluetoothCharacteristicUuid),
            optText(c.usbDevicePath),
            printerProfileCsvXmlBoolText(c.autoPrintOnPayment),
            QString::number(c.maxRetries),
            QString::number(c.retryDelayMs),
            printerProfileCsvXmlBoolText(p.receiptTemplate.showLogo),
            realText(p.receiptTemplate.logoHeightMm)};
}

// The profile's id leads each row because it is the only link from an element back to its profile.
QStringList printerProfileCsvXmlElementRow(const QString &profileId, const ReceiptTemplateElement &e)
{
    return {profileId,
            enumName(e.type),
            printerProfileCsvXmlBoolText(e.visible),
            QString::number(e.order),
            optText(e.inputValue),
            optText(e.customText),
            optText(e.imagePath),
            enumName(e.alignment),
            printerProfileCsvXmlBoolText(e.bold),
            printerProfileCsvXmlBoolText(e.doubleHeight),
            optReal(e.fontSize),
            optText(e.fontFamily),
            optText(e.fontColor),
            optReal(e.letterSpacing),
            optReal(e.lineSpacing),
            enumName(e.lineStyle),
            enumName(e.qrDataSource),
            realText(e.qrSizeMm),
            optText(e.qrCustomData),
            optReal(e.imageWidthMm),
            optReal(e.imageHeightMm)};
}

// Lines split at line feeds, except inside a quoted cell, so that a cell written with a
// line break reads back whole. Trailing white space (a carriage return too) is dropped.
QStringList csvLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    // A quote opens a quoted cell only at the start of a cell. In a line like a,5" the quote is
    // plain text, so the line feed after it still ends the line.
    bool atCellStart = true;
    bool quoted = false;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"') {
                // A doubled quote stands for one quote inside the cell, so the second is skipped
                // and the cell stays open.
                if (i + 1 < n && text[i + 1] == u'"')
                    ++i;
                else
                    quoted = false;
            }
            continue;
        }
        if (c == u'\n') {
            lines.append(text.mid(start, i - start));
            start = i + 1;
            atCellStart = true;
            continue;
        }
        if (atCellStart && c == u'"')
            quoted = true;
        atCellStart = c == u',';
    }
    // The rest after the last line feed is a line too, possibly an empty one. A quoted cell that
    // is never closed makes everything after its quote part of this last line.
    lines.append(text.mid(start));
    for (QString &line : lines) {
        qsizetype end = line.size();
        while (end > 0 && isBlank(line[end - 1]))
            --end;
        line.truncate(end);
    }
    return lines;
}

// Makes one map for each data row in the range from `from` up to but not including `to`, with the
// header's cells as keys. Blank rows and rows with fewer cells than the header are skipped without
// an error, and cells beyond the header are ignored.
QList<Fields> csvMaps(const QStringList &lines, qsizetype headerAt, qsizetype from, qsizetype to)
{
    QList<Fields> maps;
    // A section label on the last line has no header after it; headerAt then equals the number of
    // lines and the section is empty.
    if (headerAt < 0 || headerAt >= lines.size())
        return maps;
    const QStringList header = parseCsvRow(lines[headerAt]);
    // Of two equal header cells the later one wins.
    auto index = std::make_shared<Fields::Index>();
    for (qsizetype k = 0; k < header.size(); ++k)
        index->insert(header[k], k);
    for (qsizetype i = from; i < to && i < lines.size(); ++i) {
        const QStringView row = trimmed(lines[i]);
        if (row.isEmpty())
            continue;
        QStringList cells = parseCsvRow(row);
        if (cells.size() < header.size())
            continue;
        Fields map(index, header.size());
        for (qsizetype k = 0; k < header.size(); ++k)
            map.setSlot(k, Scalar::ofText(std::move(cells[k])));
        maps.append(std::move(map));
    }
    return maps;
}

// A column missing from the header reads as an empty text, the same as an empty cell.
QString cellText(const Fields &map, const QString &key)
{
    const Scalar *s = map.find(key);
    return s ? s->text : QString();
}

// ---- XML ----

QString xmlEscape(const QString &value)
{
    QString out = value;
    // The ampersand has to be replaced first. Done last, it would also change the references
    // written by the other steps, and a quote would end up as &amp;quot; instead of &quot;.
    out.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    out.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    out.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    out.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    return out;
}

// The value is written as it is, so this is only for numbers, booleans and enum names. Text that a
// user can enter has to go through textAttr, or a quote in it would end the attribute early.
void attr(QString &out, const char *name, const QString &value)
{
    out += QLatin1Char(' ') + QLatin1String(name) + QStringLiteral("=\"") + value + QLatin1Char('"');
}

void textAttr(QString &out, const char *name, const QString &value)
{
    attr(out, name, xmlEscape(value));
}

void optTextAttr(QString &out, const char *name, const std::optional<QString> &value)
{
    // An empty text is still written as an empty attribute, while no value writes nothing, which
    // keeps the two apart in the file.
    if (value)
        textAttr(out, name, *value);
}

void optRealAttr(QString &out, const char *name, const std::optional<double> &value)
{
    if (value)
        attr(out, name, realText(*value));
}

// The text from `open` to the first "/>" outside a quoted value, or none.
std::optional<QStringView> selfClosingTag(QStringView block, qsizetype open)
{
    // Quotes are tracked so that a "/>" inside a value does not end the tag: <config name="a/>b"/>
    // is returned whole. The loop stops one short of the end because each step looks at two
    // characters.
    bool inQuotes = false;
    for (qsizetype i = open; i + 1 < block.size(); ++i) {
        if (block[i] == u'"')
            inQuotes = !inQuotes;
        else if (!inQuotes && block[i] == u'/' && block[i + 1] == u'>')
            return block.mid(open, i + 2 - open);
    }
    return std::nullopt;
}

// The text from the first `start` to the first ">" after it, or none.
std::optional<QStringView> openTag(QStringView block, QStringView start)
{
    const qsizetype open = block.indexOf(start);
    if (open < 0)
        return std::nullopt;
    // Quotes are not looked at here, so this relies on ">" inside a value being written as &gt;,
    // as xmlEscape does.
    const qsizetype close = block.indexOf(u'>', open);
    if (close < 0)
        return std::nullopt;
    return block.mid(open, close + 1 - open);
}

// Only ASCII letters, digits and the underscore count. With a hyphen in the name just the last
// part is taken, so data-id="7" is read as id.
bool isNameChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
}

// Undoes xmlEscape in a single pass, so text that came from a reference is not decoded again:
// &amp;lt; becomes &lt; and not "<". Other references, such as &apos; or numeric ones, stay as
// they are written.
QString unescapeXml(QStringView raw)
{
    if (!raw.contains(u'&'))
        return raw.toString();
    QString value;
    value.reserve(raw.size());
    static const std::pair<QStringView, QChar> references[] = {
        {u"&amp;", QLatin1Char('&')}, {u"&quot;", QLatin1Char('"')}, {u"&lt;", QLatin1Char('<')}, {u"&gt;", QLatin1Char('>')}};
    for (qsizetype i = 0; i < raw.size(); ++i) {
        bool replaced = false;
        if (raw[i] == u'&') {
            for (const auto &[reference, character] : references) {
                if (raw.mid(i).startsWith(reference)) {
                    value += character;
                    // One less than the length, because the loop's own step adds the last
                    // character.
                    i += reference.size() - 1;
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced)
            value += raw[i];
    }
    return value;
}

// Every name="value" in the tag, as the pattern [A-Za-z0-9_]+="[^"]*" finds them.
template <typename Sink> void scanAttrs(QStringView tag, Sink sink)
{
    qsizetype i = 0;
    const qsizetype n = tag.size();
    while (i < n) {
        if (!isNameChar(tag[i])) {
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < n && isNameChar(tag[j]))
            ++j;
        // The equals sign and the opening quote must follow the name directly; an attribute
        // written with blanks around the equals sign is not found.
        if (j + 1 < n && tag[j] == u'=' && tag[j + 1] == u'"') {
            const qsizetype close = tag.indexOf(u'"', j + 2);
            if (close >= 0) {
                sink(tag.mid(i, j - i), unescapeXml(tag.mid(j + 2, close - j - 2)));
                // Going on behind the closing quote keeps text inside a value, such as a="b=c",
                // from being searched for attributes of its own.
                i = close + 1;
                continue;
            }
        }
        // A word without a value, such as the tag's own name, is skipped whole. The step is at
        // least one character, so the loop always ends.
        i = j;
    }
}

// A tag that was not found gives an empty map, so a profile without a <config> or <template> still
// reaches buildProfile.
Fields attrFields(const std::optional<QStringView> &tag)
{
    Fields fields;
    if (tag)
        scanAttrs(*tag, [&](QStringView name, QString value) { fields.insert(name.toString(), Scalar::ofText(std::move(value))); });
    return fields;
}

} // namespace

// Quotes a cell only when it holds a comma, a quote or a line feed, and doubles the quotes inside:
// 5" roll is written as "5"" roll". Both csvLines and parseCsvRow rely on this form.
QString csvQuote(const QString &cell)
{
    if (!cell.contains(QLatin1Char(',')) && !cell.contains(QLatin1Char('"')) && !cell.contains(QLatin1Char('\n')))
        return cell;
    QString inner = cell;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

// Splits one line from csvLines into its cells. The line a,"b,""c""", gives three: a, then b,"c"
// with the outer quotes removed, then an empty one for the trailing comma. An empty line gives one
// empty cell, so the result is never empty.
QStringList parseCsvRow(QStringView line)
{
    QStringList cells;
    qsizetype i = 0;
    const qsizetype n = line.size();
    while (true) {
        QString cell;
        if (i < n && line[i] == u'"') {
            ++i;
            while (i < n) {
                if (line[i] == u'"') {
                    if (i + 1 < n && line[i + 1] == u'"') {
                        cell += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                cell += line[i++];
            }
            cells.append(cell);
            if (i < n && line[i] == u',') {
                ++i;
                if (i == n) {
                    cells.append(QString());
                    break;
                }
                continue;
            }
            // The line can also end inside a quoted cell that was never closed; what was read so
            // far is kept as the last cell.
            if (i >= n)
                break;
            continue; // text after the closing quote begins the next cell
        }
        const qsizetype comma = line.indexOf(u',', i);
        if (comma < 0) {
            cells.append(line.mid(i).toString());
            break;
        }
        cells.append(line.mid(i, comma - i).toString());
        i = comma + 1;
    }
    return cells;
}

// Writes all profile rows first and then the elements of each profile. Without profiles both
// sections still get their header row, and no progress is reported.
ProfileEncodeResult encodeCsv(const QList<PrinterProfileEntity> &profiles, const PrinterProfileSerializer::Progress &progress)
{
    QString out = QStringLiteral("[PROFILES]\n");
    appendCsvRow(out, profileColumns);
    for (const PrinterProfileEntity &p : profiles)
        appendCsvRow(out, profileRow(p));
    // The blank line only separates the sections for a reader; csvMaps skips it as an empty row.
    out += QStringLiteral("\n[ELEMENTS]\n");
    appendCsvRow(out, elementColumns);
    for (qsizetype k = 0; k < profiles.size(); ++k) {
        for (const ReceiptTemplateElement &e : profiles[k].receiptTemplate.elements)
            appendCsvRow(out, printerProfileCsvXmlElementRow(profiles[k].id, e));
        printerProfileCsvXmlReport(progress, k + 1, profiles.size());
    }
    return ProfileEncodeResult{out.toUtf8(), 0};
}

ProfileDecodeResult decodeCsv(const QByteArray &bytes)
{
    ProfileDecodeResult out;
    out.format = ProfileExportFormat::csv;
    try {
        const QStringList lines = csvLines(strictUtf8(bytes));
        // The label must fill its line exactly. Files with carriage returns still match because
        // csvLines has already removed trailing white space.
        const qsizetype profilesAt = lines.indexOf(QStringLiteral("[PROFILES]"));
        const qsizetype elementsAt = lines.indexOf(QStringLiteral("[ELEMENTS]"));
        if (profilesAt < 0) {
            out.errors.append(QStringLiteral("Missing [PROFILES] section"));
            return out;
        }
        // Without an [ELEMENTS] section the profile rows run to the end of the file, and each
        // profile is built with an empty element list.
        const qsizetype profileEnd = elementsAt > 0 ? elementsAt : lines.size();
        // The header stands on the line after the label and the rows begin one further down: with
        // the label at index 0 they start at index 2.
        const QList<Fields> profileMaps = csvMaps(lines, profilesAt + 1, profilesAt + 2, profileEnd);
        QList<Fields> elementMaps;
        if (elementsAt >= 0)
            elementMaps = csvMaps(lines, elementsAt + 1, elementsAt + 2, lines.size());

        QHash<QString, QList<ReceiptTemplateElement>> elementsById;
        for (const Fields &map : std::as_const(elementMaps)) {
            if (!map.hasKey(QStringLiteral("profileId")))
                continue;
            ReceiptTemplateElement element;
            try {
                element = buildElement(map, Flavour::csv);
            } catch (const std::exception &) {
                // An element that cannot be built becomes a blank line in the same place and adds
                // no error, so the elements around it keep their positions. The XML decoder
                // instead leaves such an element out and reports it.
                element = ReceiptTemplateElement{};
                element.type = ReceiptElementType::blankLine;
            }
            // Elements collect under their profile's id in file order, so rows of different
            // profiles may be mixed. Rows whose id matches no profile are never looked up again.
            elementsById[cellText(map, QStringLiteral("profileId"))].append(element);
        }
        for (qsizetype k = 0; k < profileMaps.size(); ++k) {
            const Fields &map = profileMaps[k];
            try {
                // One row holds the profile, configuration and template columns together, so the
                // same map serves all three. The lookup copies the list, so two profile rows with
                // the same id both get its elements.
                out.profiles.append(buildProfile(map, map, map, elementsById.value(cellText(map, QStringLiteral("profileId"))),
                                                 Flavour::csv));
            } catch (const std::exception &e) {
                // The number counts from 0 and only over the rows csvMaps kept, so it can be lower
                // than the row's place in the file when blank or short rows come before it.
                out.errors.append(QStringLiteral("Profile row [%1]: ").arg(k) + QString::fromUtf8(e.what()));
            }
        }
    } catch (const std::exception &e) {
        // Profiles already built are dropped as well, so a failure outside the rows never returns
        // part of a file as if it were complete.
        out.profiles.clear();
        out.errors = {QStringLiteral("CSV parse error: ") + QString::fromUtf8(e.what())};
    }
    return out;
}

// When a name occurs twice in the tag, the later value replaces the earlier one.
QHash<QString, QString> xmlAttrs(QStringView tag)
{
    QHash<QString, QString> attrs;
    scanAttrs(tag, [&](QStringView name, QString value) { attrs.insert(name.toString(), std::move(value)); });
    return attrs;
}

// Builds the document as text, one profile after the other. What is written has to suit the
// scanners in decodeXml: double quotes around values, no blanks around the equals sign, and texts
// escaped.
ProfileEncodeResult encodeXml(const QList<PrinterProfileEntity> &profiles, const PrinterProfileSerializer::Progress &progress)
{
    QString out = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<printerProfiles version=\"1\">\n");
    for (qsizetype k = 0; k < profiles.size(); ++k) {
        const PrinterProfileEntity &p = profiles[k];
        const PrinterConfig &c = p.config;
        out += QStringLiteral("  <profile\n");
        out += QStringLiteral("    id=\"") + xmlEscape(p.id) + QStringLiteral("\"\n");
        out += QStringLiteral("    name=\"") + xmlEscape(p.name) + QStringLiteral("\"\n");
        out += QStringLiteral("    isDefault=\"") + printerProfileCsvXmlBoolText(p.isDefault) + QStringLiteral("\"\n");
        out += QStringLiteral("    createdAt=\"") + p.createdAt.toIsoString() + QStringLiteral("\"\n");
        out += QStringLiteral("    updatedAt=\"") + p.updatedAt.toIsoString() + QStringLiteral("\">\n");

        out += QStringLiteral("    <config");
        textAttr(out, "name", c.name);
        attr(out, "paperWidth", enumName(c.paperWidth));
        attr(out, "connectionType", enumName(c.connectionType));
        attr(out, "printerLanguage", enumName(c.printerLanguage));
        textAttr(out, "ipAddress", c.ipAddress);
        attr(out, "port", QString::number(c.port));
        optTextAttr(out, "bluetoothDeviceId", c.bluetoothDeviceId);
        optTextAttr(out, "bluetoothDeviceName", c.bluetoothDeviceName);
        optTextAttr(out, "bluetoothServiceUuid", c.bluetoothServiceUuid);
        optTextAttr(out, "bluetoothCharacteristicUuid", c.bluetoothCharacteristicUuid);
        optTextAttr(out, "usbDevicePath", c.usbDevicePath);
        attr(out, "autoPrintOnPayment", printerProfileCsvXmlBoolText(c.autoPrintOnPayment));
        attr(out, "maxRetries", QString::number(c.maxRetries));
        attr(out, "retryDelayMs", QString::number(c.retryDelayMs));
        out += QStringLiteral("/>\n");

        // This tag stays open because the elements are its children, so it is read with openTag.
        // <config> and <element> close themselves and are read with selfClosingTag; changing
        // either form here means changing the decoder as well.
        out += QStringLiteral("    <template");
        attr(out, "showLogo", printerProfileCsvXmlBoolText(p.receiptTemplate.showLogo));
        attr(out, "logoHeightMm", realText(p.receiptTemplate.logoHeightMm));
        out += QStringLiteral(">\n");
        for (const ReceiptTemplateElement &e : p.receiptTemplate.elements) {
            out += QStringLiteral("      <element");
            attr(out, "type", enumName(e.type));
            attr(out, "visible", printerProfileCsvXmlBoolText(e.visible));
            attr(out, "order", QString::number(e.order));
            attr(out, "alignment", enumName(e.alignment));
            attr(out, "bold", printerProfileCsvXmlBoolText(e.bold));
            attr(out, "doubleHeight", printerProfileCsvXmlBoolText(e.doubleHeight));
            optTextAttr(out, "inputValue", e.inputValue);
            optTextAttr(out, "customText", e.customText);
            optTextAttr(out, "imagePath", e.imagePath);
            optRealAttr(out, "fontSize", e.fontSize);
            optTextAttr(out, "fontFamily", e.fontFamily);
            optTextAttr(out, "fontColor", e.fontColor);
            optRealAttr(out, "letterSpacing", e.letterSpacing);
            optRealAttr(out, "lineSpacing", e.lineSpacing);
            attr(out, "lineStyle", enumName(e.lineStyle));
            attr(out, "qrDataSource", enumName(e.qrDataSource));
            attr(out, "qrSizeMm", realText(e.qrSizeMm));
            optTextAttr(out, "qrCustomData", e.qrCustomData);
            optRealAttr(out, "imageWidthMm", e.imageWidthMm);
            optRealAttr(out, "imageHeightMm", e.imageHeightMm);
            out += QStringLiteral("/>\n");
        }
        out += QStringLiteral("    </template>\n  </profile>\n");
        printerProfileCsvXmlReport(progress, k + 1, profiles.size());
    }
    out += QStringLiteral("</printerProfiles>\n");
    return ProfileEncodeResult{out.toUtf8(), 0};
}

ProfileDecodeResult decodeXml(const QByteArray &bytes)
{
    ProfileDecodeResult out;
    out.format = ProfileExportFormat::xml;
    try {
        const QString text = strictUtf8(bytes);
        qsizetype from = 0;
        while (true) {
            // The root tag <printerProfiles does not match this search, because it differs from
            // <profile in its fourth character. Input without a profile gives an empty list and no
            // error, unlike CSV without its [PROFILES] label.
            const qsizetype open = text.indexOf(QStringLiteral("<profile"), from);
            if (open < 0)
                break;
            // A closing tag typed into a name cannot end the block early in a file from encodeXml,
            // since "<" inside a value is written as &lt;.
            const qsizetype close = text.indexOf(QStringLiteral("</profile>"), open);
            if (close < 0)
                break;
            const QStringView block = QStringView(text).mid(open, close - open);
            // Ten is the length of "</profile>". The position moves on before anything is built,
            // so a profile that throws is passed over and the next one is still read.
            from = close + 10;
            try {
                const Fields profile = attrFields(openTag(block, u"<profile"));
                const qsizetype configAt = block.indexOf(u"<config");
                const Fields config = attrFields(configAt < 0 ? std::nullopt : selfClosingTag(block, configAt));
                const Fields templ = attrFields(openTag(block, u"<template"));
                QList<ReceiptTemplateElement> elements;
                qsizetype at = 0;
                while ((at = block.indexOf(u"<element", at)) >= 0) {
                    const std::optional<QStringView> tag = selfClosingTag(block, at);
                    // Without an end to this tag there is no place to go on from, so the elements
                    // found so far are the profile's elements.
                    if (!tag)
                        break;
                    // Moving past the whole tag makes the next search start behind it and
                    // guarantees that the loop advances.
                    at += tag->size();
                    try {
                        elements.append(buildElement(attrFields(tag), Flavour::xml));
                    } catch (const std::exception &e) {
                        // The element is left out and reported, while the profile is still built
                        // with its remaining elements.
                        out.errors.append(QStringLiteral("XML element parse: ") + QString::fromUtf8(e.what()));
                    }
                }
                out.profiles.append(buildProfile(profile, config, templ, std::move(elements), Flavour::xml));
            } catch (const std::exception &e) {
                out.errors.append(QStringLiteral("XML profile parse: ") + QString::fromUtf8(e.what()));
            }
        }
    } catch (const std::exception &e) {
        out.profiles.clear();
        out.errors = {QStringLiteral("XML parse error: ") + QString::fromUtf8(e.what())};
    }
    return out;
}

} // namespace zv::profile_files
