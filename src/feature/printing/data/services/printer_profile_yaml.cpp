/*
 * Writes printer profiles as a small subset of YAML and reads them back. Writing appends lines at
 * fixed indents to one string, with free text passed through yamlStr so that the reader takes it
 * as text again. Reading goes in stages: the bytes are checked as UTF-8, tokenise cuts the text
 * into indented lines, YamlParser builds a tree of nodes from the indents, and decodeYaml flattens
 * the scalars of each mapping into Fields for buildProfile and buildElement. A null node pointer
 * stands for "no value" throughout. A decoding failure costs one element, one profile or, when the
 * text can't be parsed, the whole file.
 */
#include "feature/printing/data/services/printer_profile_text_fields.h"

#include <QList>
#include <QMultiHash>

#include <cmath>
#include <exception>
#include <memory>
#include <utility>

namespace zv::profile_files {

namespace {

// A file written by encodeYaml reaches level 6: root, profile list, profile, template, element
// list, element. Nested blocks are parsed by recursion, so the limit also bounds the stack that a
// deeply indented file can use.
constexpr int maxDepth = 32;

// Thrown while the tree is being built, before the per-profile handlers in decodeYaml are entered,
// so it rejects the whole file.
class DepthError : public std::runtime_error {
public:
    // The text repeats the value of maxDepth; change both together.
    DepthError() : std::runtime_error("nesting deeper than 32 levels") {}
};

struct YamlNode;
using NodePtr = std::shared_ptr<YamlNode>;

// None, a scalar, a list or a mapping (keys in the order first added).
struct YamlNode {
    enum class Kind { scalar, list, mapping };
    Kind kind = Kind::scalar;
    // Meaningful for kind scalar only, as items is for list and entries for mapping.
    Scalar scalar;
    QList<NodePtr> items;
    QList<std::pair<QString, NodePtr>> entries;

    static NodePtr mapping()
    {
        auto n = std::make_shared<YamlNode>();
        n->kind = Kind::mapping;
        return n;
    }
    static NodePtr list()
    {
        auto n = std::make_shared<YamlNode>();
        n->kind = Kind::list;
        return n;
    }
    // An explicit null gives no node, so `config: null` and a bare `config:` look the same to the
    // parser and to decodeYaml.
    static NodePtr of(Scalar s)
    {
        if (s.kind == Scalar::Kind::none)
            return nullptr;
        auto n = std::make_shared<YamlNode>();
        n->scalar = std::move(s);
        return n;
    }

    // Null both for an absent key and for a key without a value; callers here treat the two alike.
    // The search is linear, which suits mappings of a few dozen keys.
    NodePtr value(const QString &key) const
    {
        for (const auto &[k, v] : entries) {
            if (k == key)
                return v;
        }
        return nullptr;
    }
    // A repeated key keeps its first position and takes the later value, so the keys in entries
    // stay unique. FieldsCache relies on that when it numbers slots by position.
    void set(const QString &key, NodePtr v)
    {
        for (auto &[k, old] : entries) {
            if (k == key) {
                old = std::move(v);
                return;
            }
        }
        entries.append({key, std::move(v)});
    }
    // The scalar members, for the field readers; nested blocks are not fields.
    Fields fields() const
    {
        Fields out;
        for (const auto &[k, v] : entries) {
            // A key without a value still goes in, with an empty Scalar, whereas keys that hold a
            // list or a mapping are left out entirely.
            if (!v)
                out.insert(k, Scalar{});
            else if (v->kind == Kind::scalar)
                out.insert(k, v->scalar);
        }
        return out;
    }
};

// A line's content points into the parser's own copy of the text.
struct YamlLine {
    int indent = 0;
    QStringView content;
};

// The tests run from the most specific form to the least, and text is the fallback. The words are
// case-sensitive, so `True` is text. Quoted values are settled before the number tests, so `"007"`
// stays text while a bare `007` goes on to parseInteger.
Scalar parseScalar(QStringView raw)
{
    const QStringView text = trimmed(raw);
    Scalar s;
    if (text.isEmpty() || text == u"null" || text == u"~")
        return s;
    if (text == u"true" || text == u"false") {
        s.kind = Scalar::Kind::boolean;
        s.boolean = text == u"true";
        return s;
    }
    // The size test keeps a lone quote character from counting as both the opening and the closing
    // one. A quoted empty value gives an empty text, which is distinct from no value.
    if (text.size() >= 2 && text.front() == u'"' && text.back() == u'"') {
        const QStringView inner = text.mid(1, text.size() - 2);
        QString out;
        out.reserve(inner.size());
        for (qsizetype i = 0; i < inner.size(); ++i) {
            // Four escapes are resolved: backslash, double quote, n and t. A backslash before
            // another character, or at the very end, is kept as it stands.
            if (inner[i] == u'\\' && i + 1 < inner.size()) {
                const QChar next = inner[i + 1];
                if (next == u'\\' || next == u'"') {
                    out += next;
                    ++i;
                    continue;
                }
                if (next == u'n' || next == u't') {
                    out += next == u'n' ? QLatin1Char('\n') : QLatin1Char('\t');
                    ++i;
                    continue;
                }
            }
            out += inner[i];
        }
        return Scalar::ofText(out);
    }
    if (text.size() >= 2 && text.front() == u'\'' && text.back() == u'\'') {
        QString inner = text.mid(1, text.size() - 2).toString();
        // Inside single quotes a doubled quote stands for one, so `'it''s'` becomes `it's`;
        // backslashes have no special meaning here.
        inner.replace(QStringLiteral("''"), QStringLiteral("'"));
        return Scalar::ofText(inner);
    }
    // Integers must be tried before reals, since `9100` would pass as a real too. An integer
    // outside the int range falls through to the real test.
    if (const std::optional<qint64> n = parseInteger(text)) {
        s.kind = Scalar::Kind::integer;
        s.integer = *n;
        return s;
    }
    if (const std::optional<double> d = parseReal(text)) {
        s.kind = Scalar::Kind::real;
        s.real = *d;
        return s;
    }
    return Scalar::ofText(text.toString());
}

// Splits on newlines and drops blank lines and lines whose first visible character is `#`. A `#`
// after a value is not treated as a comment and stays part of that value. The views returned point
// into `text`, which must outlive them.
QList<YamlLine> tokenise(const QString &text)
{
    QList<YamlLine> lines;
    qsizetype start = 0;
    // The comparison includes the end position, so text that is empty or ends in a newline yields
    // one last empty line, which is then dropped.
    while (start <= text.size()) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = text.size();
        QStringView line = QStringView(text).mid(start, end - start);
        if (line.endsWith(u'\r'))
            line.chop(1);
        qsizetype indent = 0;
        // Each blank character counts as one column, a tab included, so tabs and spaces are not
        // interchangeable for lining up keys.
        while (indent < line.size() && isBlank(line[indent]))
            ++indent;
        const QStringView content = line.mid(indent);
        if (!content.isEmpty() && !content.startsWith(u'#'))
            lines.append({int(indent), content});
        start = end + 1;
    }
    return lines;
}

// Recursive descent over the lines, with m_pos as the one cursor shared by all the parse methods.
// The nodes hold their own strings rather than views, so the tree can outlive the parser.
class YamlParser {
public:
    explicit YamlParser(QString text) : m_text(std::move(text)), m_lines(tokenise(m_text)) {}

    NodePtr parse()
    {
        if (m_lines.isEmpty())
            return nullptr;
        // A sequence at the root is parsed as such, and decodeYaml then rejects it because it
        // needs a mapping. A root mapping starts at column 0; indented lines before its first key
        // are skipped.
        if (m_lines.first().content.startsWith(u"- "))
            return parseSequence(m_lines.first().indent, 1);
        return parseMapping(0, 1);
    }

private:
    bool more() const { return m_pos < m_lines.size(); }
    // Valid only while more() is true; test that first, and again after each step of m_pos.
    const YamlLine &line() const { return m_lines[m_pos]; }

    static void enter(int depth)
    {
        if (depth > maxDepth)
            throw DepthError();
    }

    // Reads keys at exactly `indent` and stops at the first shallower line, which belongs to an
    // enclosing block.
    NodePtr parseMapping(int indent, int depth)
    {
        enter(depth);
        NodePtr map = YamlNode::mapping();
        while (more() && line().indent >= indent) {
            // A deeper line seen here was not claimed as the block of a key, for instance one
            // below a key that already has a value. It is skipped, which also keeps the loop
            // moving.
            if (line().indent > indent)
                ++m_pos;
            else
                parseKVInto(*map, indent, depth);
        }
        return map;
    }

    // Consumes one line and, if its key has no value, the deeper block below it. The cursor moves
    // before anything else is parsed, so loops that pass the current line's own indent advance on
    // each call.
    void parseKVInto(YamlNode &map, int indent, int depth)
    {
        if (!more() || line().indent != indent)
            return;
        const QStringView content = line().content;
        ++m_pos;
        parseInlineKV(content, map);
        // A line such as `---` holds no key and adds nothing, so the map may still be empty and
        // last() would have no entry to return.
        if (map.entries.isEmpty())
            return;
        auto &last = map.entries.last();
        // A block belongs to the key only if it is indented deeper than the key. With `config:` at
        // column 4, a next line at column 6 opens its block, while one at column 4 is the next
        // key.
        if (last.second || !more() || line().indent <= indent)
            return;
        const int nested = line().indent;
        NodePtr block = line().content.startsWith(u"- ") ? parseSequence(nested, depth + 1)
                                                          : parseMapping(nested, depth + 1);
        // The entry list may not have changed shape, but look the key up again to be safe.
        map.set(last.first, std::move(block));
    }

    void parseInlineKV(QStringView content, YamlNode &map)
    {
        // The first colon followed by a space separates key and value, so `title: a: b` gives the
        // key `title` and the value `a: b`. A colon without a space after it does not split the
        // line, unless it ends the line. Lines with neither form are ignored.
        const qsizetype sep = content.indexOf(u": ");
        if (sep >= 0) {
            const QStringView rest = content.mid(sep + 2);
            qsizetype from = 0;
            while (from < rest.size() && isBlank(rest[from]))
                ++from;
            map.set(key(content.left(sep)), YamlNode::of(parseScalar(rest.mid(from))));
        } else if (content.endsWith(u':')) {
            map.set(key(content.chopped(1)), nullptr);
        }
    }

    // The same key text in every mapping shares one string.
    QString key(QStringView text)
    {
        // The pool is keyed by the hash of the view, so a known key is found without building a
        // QString first. Different texts can share a hash, hence the text comparison across all
        // entries with that hash.
        const size_t hash = qHash(text);
        for (auto it = m_keys.constFind(hash); it != m_keys.cend() && it.key() == hash; ++it) {
            if (*it == text)
                return *it;
        }
        return *m_keys.insert(hash, text.toString());
    }

    // Collects items whose dash stands at exactly `indent`. An item may be a mapping that starts
    // on the dash line, a single scalar, or a mapping that starts on the next, deeper line; an
    // item without any value is stored as null.
    NodePtr parseSequence(int indent, int depth)
    {
        enter(depth);
        NodePtr list = YamlNode::list();
        while (more() && line().indent == indent && line().content.startsWith(u"- ")) {
            const QStringView after = line().content.mid(2);
            qsizetype from = 0;
            while (from < after.size() && isBlank(after[from]))
                ++from;
            const QStringView text = after.mid(from);
            ++m_pos;
            NodePtr item;
            if (!text.isEmpty() && (text.contains(u": ") || text.endsWith(u':'))) {
                // A mapping that starts on the dash line is built without a call to parseMapping,
                // so its level has to be counted here.
                enter(depth + 1);
                item = YamlNode::mapping();
                parseInlineKV(text, *item);
                // The other keys of the item are the lines deeper than the dash: for `  - id: a`
                // the dash is at column 2 and the keys follow at column 4.
                while (more() && line().indent > indent)
                    parseKVInto(*item, line().indent, depth + 1);
            } else if (!text.isEmpty()) {
                item = YamlNode::of(parseScalar(text));
            } else if (more() && line().indent > indent) {
                item = parseMapping(line().indent, depth + 1);
            }
            list->items.append(std::move(item));
        }
        return list;
    }

    // Must stay declared before m_lines: members are initialised in this order, and m_lines is
    // built from views into m_text.
    QString m_text;
    QMultiHash<size_t, QString> m_keys;
    QList<YamlLine> m_lines;
    qsizetype m_pos = 0;
};

bool isMapping(const NodePtr &n)
{
    return n && n->kind == YamlNode::Kind::mapping;
}

// Mappings of one kind (every element, say) mostly carry the same keys in the same order, so
// their fields share one index instead of hashing the keys again for each.
class FieldsCache {
public:
    // Goes over the entries up to three times with the same filter: to compare the keys with the
    // last node's, to rebuild the index if they differ, and to fill the slots. The filters must
    // agree, because a slot number is the position among the entries that pass.
    Fields of(const YamlNode &node)
    {
        qsizetype count = 0;
        bool same = true;
        for (const auto &[k, v] : node.entries) {
            if (v && v->kind != YamlNode::Kind::scalar)
                continue;
            same = same && count < m_keys.size() && m_keys[count] == k;
            ++count;
        }
        // The count test catches a node that ends early. With `type, visible, order` remembered, a
        // node holding `type, visible` matches at each position but has 2 keys, not 3, so it needs
        // its own index.
        if (!same || count != m_keys.size()) {
            m_keys.clear();
            // A new index is made instead of clearing the old one, because Fields returned earlier
            // may still share the old one.
            auto index = std::make_shared<Fields::Index>();
            for (const auto &[k, v] : node.entries) {
                if (v && v->kind != YamlNode::Kind::scalar)
                    continue;
                index->insert(k, m_keys.size());
                m_keys.append(k);
            }
            m_index = std::move(index);
        }
        Fields out(m_index, m_keys.size());
        qsizetype slot = 0;
        for (const auto &[k, v] : node.entries) {
            if (v && v->kind != YamlNode::Kind::scalar)
                continue;
            out.setSlot(slot++, v ? v->scalar : Scalar{});
        }
        return out;
    }

private:
    std::shared_ptr<Fields::Index> m_index;
    QList<QString> m_keys;
};

// ---- writer ----

QString yamlBoolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Writes `value` as given; the caller must already have quoted or formatted it.
void line(QString &out, int indent, QStringView key, const QString &value)
{
    // `indent` must not exceed these 16 spaces; the deepest level written is 10.
    static const QString spaces(16, QLatin1Char(' '));
    out += QStringView(spaces).left(indent);
    out += key;
    out += u": ";
    out += value;
    out += QLatin1Char('\n');
}

// An unset optional writes no line at all, so the reader finds the key missing; a set but empty
// text is written as a pair of quotes.
void optTextLine(QString &out, int indent, QStringView key, const std::optional<QString> &value)
{
    if (value)
        line(out, indent, key, yamlStr(*value));
}

void optRealLine(QString &out, int indent, QStringView key, const std::optional<double> &value)
{
    if (value)
        line(out, indent, key, realText(*value));
}

} // namespace

// Leaves text bare where it can and quotes it where the reader would alter it or take it for
// another type. Blanks at the ends would be trimmed, a newline would split the line, and an empty
// text would read as no value.
QString yamlStr(const QString &text)
{
    bool plain = !text.isEmpty() && !isBlank(text.front()) && !isBlank(text.back());
    if (plain) {
        for (const QChar c : text) {
            if (c == u':' || c == u'"' || c == u'\'' || c == u'#' || c == u'\n') {
                plain = false;
                break;
            }
        }
    }
    if (plain && (text == u"true" || text == u"false" || text == u"null" || text == u"~"))
        plain = false;
    if (plain) {
        // Asks the reader's own function, so the two sides can't disagree on what looks like a
        // number: a profile named `58` is written as `"58"` and stays text.
        const Scalar::Kind kind = parseScalar(text).kind;
        plain = kind != Scalar::Kind::integer && kind != Scalar::Kind::real;
    }
    if (plain)
        return text;
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    // Only these three characters are escaped; the rest go in raw, as parseScalar copies them
    // unchanged. A bare text needs no escaping of backslashes, since the reader resolves escapes
    // only inside double quotes.
    for (const QChar c : text) {
        if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (c == u'"')
            out += QStringLiteral("\\\"");
        else if (c == u'\n')
            out += QStringLiteral("\\n");
        else
            out += c;
    }
    out += QLatin1Char('"');
    return out;
}

// The indents form the structure that the parser relies on: profile dashes at 2, profile keys at
// 4, config and template keys at 6, element dashes at 8 and element keys at 10. A key must keep
// the column of its siblings, or it ends up in another block or is skipped.
ProfileEncodeResult encodeYaml(const QList<PrinterProfileEntity> &profiles, const PrinterProfileSerializer::Progress &progress)
{
    QString out = QStringLiteral("version: 1\nprofiles:\n");
    for (qsizetype k = 0; k < profiles.size(); ++k) {
        const PrinterProfileEntity &p = profiles[k];
        const PrinterConfig &c = p.config;
        out += QStringLiteral("  - id: ") + yamlStr(p.id) + QLatin1Char('\n');
        line(out, 4, QStringLiteral("name"), yamlStr(p.name));
        line(out, 4, QStringLiteral("isDefault"), yamlBoolText(p.isDefault));
        line(out, 4, QStringLiteral("createdAt"), yamlStr(p.createdAt.toIsoString()));
        line(out, 4, QStringLiteral("updatedAt"), yamlStr(p.updatedAt.toIsoString()));
        out += QStringLiteral("    config:\n");
        line(out, 6, QStringLiteral("name"), yamlStr(c.name));
        // Enum names are written without yamlStr, so they must be texts that need no quoting.
        line(out, 6, QStringLiteral("paperWidth"), enumName(c.paperWidth));
        line(out, 6, QStringLiteral("connectionType"), enumName(c.connectionType));
        line(out, 6, QStringLiteral("printerLanguage"), enumName(c.printerLanguage));
        line(out, 6, QStringLiteral("ipAddress"), yamlStr(c.ipAddress));
        line(out, 6, QStringLiteral("port"), QString::number(c.port));
        optTextLine(out, 6, QStringLiteral("bluetoothDeviceId"), c.bluetoothDeviceId);
        optTextLine(out, 6, QStringLiteral("bluetoothDeviceName"), c.bluetoothDeviceName);
        optTextLine(out, 6, QStringLiteral("bluetoothServiceUuid"), c.bluetoothServiceUuid);
        optTextLine(out, 6, QStringLiteral("bluetoothCharacteristicUuid"), c.bluetoothCharacteristicUuid);
        optTextLine(out, 6, QStringLiteral("usbDevicePath"), c.usbDevicePath);
        line(out, 6, QStringLiteral("autoPrintOnPayment"), yamlBoolText(c.autoPrintOnPayment));
        line(out, 6, QStringLiteral("maxRetries"), QString::number(c.maxRetries));
        line(out, 6, QStringLiteral("retryDelayMs"), QString::number(c.retryDelayMs));
        out += QStringLiteral("    template:\n");
        line(out, 6, QStringLiteral("showLogo"), yamlBoolText(p.receiptTemplate.showLogo));
        line(out, 6, QStringLiteral("logoHeightMm"), realText(p.receiptTemplate.logoHeightMm));
        // With no elements this key stands alone and reads back as null, which decodeYaml takes as
        // an empty list.
        out += QStringLiteral("      elements:\n");
        for (const ReceiptTemplateElement &e : p.receiptTemplate.elements) {
            out += QStringLiteral("        - type: ") + enumName(e.type) + QLatin1Char('\n');
            line(out, 10, QStringLiteral("visible"), yamlBoolText(e.visible));
            line(out, 10, QStringLiteral("order"), QString::number(e.order));
            line(out, 10, QStringLiteral("alignment"), enumName(e.alignment));
            line(out, 10, QStringLiteral("bold"), yamlBoolText(e.bold));
            line(out, 10, QStringLiteral("doubleHeight"), yamlBoolText(e.doubleHeight));
            optTextLine(out, 10, QStringLiteral("inputValue"), e.inputValue);
            optTextLine(out, 10, QStringLiteral("customText"), e.customText);
            optTextLine(out, 10, QStringLiteral("imagePath"), e.imagePath);
            optRealLine(out, 10, QStringLiteral("fontSize"), e.fontSize);
            optTextLine(out, 10, QStringLiteral("fontFamily"), e.fontFamily);
            optTextLine(out, 10, QStringLiteral("fontColor"), e.fontColor);
            optRealLine(out, 10, QStringLiteral("letterSpacing"), e.letterSpacing);
            optRealLine(out, 10, QStringLiteral("lineSpacing"), e.lineSpacing);
            line(out, 10, QStringLiteral("lineStyle"), enumName(e.lineStyle));
            line(out, 10, QStringLiteral("qrDataSource"), enumName(e.qrDataSource));
            line(out, 10, QStringLiteral("qrSizeMm"), realText(e.qrSizeMm));
            optTextLine(out, 10, QStringLiteral("qrCustomData"), e.qrCustomData);
            optRealLine(out, 10, QStringLiteral("imageWidthMm"), e.imageWidthMm);
            optRealLine(out, 10, QStringLiteral("imageHeightMm"), e.imageHeightMm);
        }
        // Progress ends at 0.9, not 1.0: four profiles report 0.225, 0.45, 0.675 and 0.9. An empty
        // list reports nothing and never reaches the division.
        if (progress)
            progress(double(k + 1) / double(profiles.size()) * 0.9);
    }
    return ProfileEncodeResult{out.toUtf8(), 0};
}

// Doesn't let standard exceptions escape; they become entries in `errors`. Three nested handlers
// decide how much is lost, so where a step stands in them matters as much as what it does.
ProfileDecodeResult decodeYaml(const QByteArray &bytes)
{
    ProfileDecodeResult out;
    out.format = ProfileExportFormat::yaml;
    try {
        // Malformed UTF-8 and too deep nesting both throw here and end in the outermost handler.
        const NodePtr root = YamlParser(strictUtf8(bytes)).parse();
        if (!isMapping(root)) {
            out.errors.append(QStringLiteral("Expected a YAML mapping at root"));
            return out;
        }
        const NodePtr list = root->value(QStringLiteral("profiles"));
        if (!list || list->kind != YamlNode::Kind::list) {
            out.errors.append(QStringLiteral("Expected \"profiles\" list in YAML"));
            return out;
        }
        // Lives across all profiles, so elements with the same keys share one index even between
        // profiles.
        FieldsCache elementFields;
        for (qsizetype i = 0; i < list->items.size(); ++i) {
            const NodePtr &item = list->items[i];
            try {
                if (!isMapping(item))
                    throw FieldError("the item is not a mapping");
                const NodePtr config = item->value(QStringLiteral("config"));
                const NodePtr templ = item->value(QStringLiteral("template"));
                // An absent or null block is accepted and leads to empty Fields, hence defaults; a
                // scalar or list in its place rejects the profile.
                if ((config && !isMapping(config)) || (templ && !isMapping(templ)))
                    throw FieldError("config and template must be mappings");
                QList<ReceiptTemplateElement> elements;
                const NodePtr elementList = templ ? templ->value(QStringLiteral("elements")) : nullptr;
                // Anything other than a list under `elements` is passed over without an error, and
                // the profile gets no elements.
                if (elementList && elementList->kind == YamlNode::Kind::list) {
                    for (const NodePtr &element : std::as_const(elementList->items)) {
                        try {
                            if (!isMapping(element))
                                throw FieldError("the element is not a mapping");
                            elements.append(buildElement(elementFields.of(*element), Flavour::yaml));
                        } catch (const std::exception &e) {
                            // Drops the one element and keeps its profile. The number is the
                            // zero-based position of the profile, not of the element.
                            out.errors.append(QStringLiteral("YAML element [%1]: ").arg(i) + QString::fromUtf8(e.what()));
                        }
                    }
                }
                out.profiles.append(buildProfile(item->fields(), config ? config->fields() : Fields{},
                                                 templ ? templ->fields() : Fields{}, std::move(elements), Flavour::yaml));
            } catch (const std::exception &e) {
                out.errors.append(QStringLiteral("YAML profile [%1]: ").arg(i) + QString::fromUtf8(e.what()));
            }
        }
    } catch (const std::exception &e) {
        // Results gathered so far are discarded, so a parse error is reported alone, never beside
        // a partial list of profiles.
        out.profiles.clear();
        out.errors = {QStringLiteral("YAML parse error: ") + QString::fromUtf8(e.what())};
    }
    return out;
}

} // namespace zv::profile_files
