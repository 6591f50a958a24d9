/*
 * Collects JSON entries in the order they are added and writes them as compact or indented UTF-8
 * text, an order QJsonObject would not keep because it sorts its keys. Each entry has a kind that
 * says which of its slots holds the content, and the writers switch on it. Both text forms run
 * through one recursive routine, so they differ in white space only. Conversion to QJsonObject
 * takes the same entries but gives up their order. A strict integer reader serves the opposite
 * direction.
 */
#include "feature/printing/domain/entities/printing_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>

#include <cmath>
#include <limits>

namespace zv::printing_json {

namespace {

QByteArray scalarText(const QJsonValue &value)
{
    // QJsonDocument holds only arrays and objects: write the value inside an array and
    // take the brackets off, which reuses Qt's escaping of texts.
    const QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // Compact form puts one bracket on each side and no white space, hence the size minus 2: [0.5]
    // becomes 0.5.
    return text.mid(1, text.size() - 2);
}

QByteArray decimalText(double value)
{
    // JSON has no notation for infinity or NaN.
    if (!std::isfinite(value))
        return QByteArrayLiteral("null");
    // A whole number keeps one decimal, so 2 is written 2.0 and still looks like a decimal.
    // Fractions and magnitudes from 1e15 up take the shortest digits that read back to the same
    // double, such as 12.5.
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        return QByteArray::number(value, 'f', 1);
    return QString::number(value, 'g', QLocale::FloatingPointShortest).toLatin1();
}

void appendScalar(QByteArray &out, const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        appendJsonString(out, value.toString());
        return;
    case QJsonValue::Bool:
        out += value.toBool() ? QByteArrayView("true") : QByteArrayView("false");
        return;
    case QJsonValue::Null:
        out += "null";
        return;
    case QJsonValue::Double:
        // QJsonValue reports Double for integers too; the variant's type shows which are held as
        // 64-bit integers. Those are written digit for digit, the others fall through to
        // scalarText.
        if (value.toVariant().typeId() == QMetaType::LongLong) {
            out += QByteArray::number(value.toInteger());
            return;
        }
        break;
    default:
        break;
    }
    out += scalarText(value);
}

} // namespace

OrderedObject &OrderedObject::add(const QString &key, const QJsonValue &value)
{
    // Keys are not compared with earlier ones, so callers add each key once. A repeated key would
    // appear twice in the text, while toJsonObject would keep the last value.
    m_entries.push_back({key, Kind::Value, value, 0.0, {}});
    return *this;
}

OrderedObject &OrderedObject::addDecimal(const QString &key, double value)
{
    // The double stays outside QJsonValue under its own kind, so that the writer knows to print 5
    // as 5.0.
    m_entries.push_back({key, Kind::Decimal, QJsonValue(), value, {}});
    return *this;
}

OrderedObject &OrderedObject::addObject(const QString &key, OrderedObject value)
{
    // A nested object is a list of exactly one, which is why the writers may call front() without
    // a check. Filling the vector by push_back moves the object, where an initializer list would
    // copy it.
    std::vector<OrderedObject> one;
    one.push_back(std::move(value));
    m_entries.push_back({key, Kind::Object, QJsonValue(), 0.0, std::move(one)});
    return *this;
}

OrderedObject &OrderedObject::addList(const QString &key, std::vector<OrderedObject> objects)
{
    m_entries.push_back({key, Kind::List, QJsonValue(), 0.0, std::move(objects)});
    return *this;
}

QStringList OrderedObject::keys() const
{
    QStringList out;
    out.reserve(qsizetype(m_entries.size()));
    for (const Entry &e : m_entries)
        out.append(e.key);
    return out;
}

QJsonObject OrderedObject::toJsonObject() const
{
    QJsonObject out;
    for (const Entry &e : m_entries) {
        switch (e.kind) {
        case Kind::Value:
            out.insert(e.key, e.value);
            break;
        case Kind::Decimal:
            // A non-finite number becomes null here as well, in step with the text form.
            out.insert(e.key, std::isfinite(e.decimal) ? QJsonValue(e.decimal) : QJsonValue());
            break;
        case Kind::Object:
            out.insert(e.key, e.objects.front().toJsonObject());
            break;
        case Kind::List: {
            QJsonArray list;
            for (const OrderedObject &o : e.objects)
                list.append(o.toJsonObject());
            out.insert(e.key, list);
            break;
        }
        }
    }
    return out;
}

QByteArray OrderedObject::toJsonText() const
{
    QByteArray out;
    out.reserve(1024);
    appendTo(out, 0, false);
    return out;
}

// The level is the depth at which the caller embeds the text. The opening brace gets no indent; at
// level 1 the keys get 4 spaces and the closing brace 2.
QByteArray OrderedObject::toIndentedJsonText(int level) const
{
    QByteArray out;
    appendTo(out, level, true);
    return out;
}

void OrderedObject::appendTo(QByteArray &out, int level, bool indented) const
{
    if (m_entries.empty()) {
        out += "{}";
        return;
    }
    // Does nothing in compact form, so the code below can ask for line breaks without testing the
    // mode.
    const auto newLine = [&](int depth) {
        if (!indented)
            return;
        out += '\n';
        out.append(qsizetype(depth) * 2, ' ');
    };
    out += '{';
    bool first = true;
    for (const Entry &e : m_entries) {
        if (!first)
            out += ',';
        first = false;
        newLine(level + 1);
        appendJsonString(out, e.key);
        out += indented ? QByteArrayView(": ") : QByteArrayView(":");
        switch (e.kind) {
        case Kind::Value:
            appendScalar(out, e.value);
            break;
        case Kind::Decimal:
            out += decimalText(e.decimal);
            break;
        case Kind::Object:
            e.objects.front().appendTo(out, level + 1, indented);
            break;
        case Kind::List: {
            // Handled apart so that an empty list stays on one line when indented.
            if (e.objects.empty()) {
                out += "[]";
                break;
            }
            out += '[';
            for (std::size_t i = 0; i < e.objects.size(); ++i) {
                if (i > 0)
                    out += ',';
                // Items sit one step deeper than their key: in an object at level 0 the key has 2
                // spaces, the items 4 and the closing bracket 2.
                newLine(level + 2);
                e.objects[i].appendTo(out, level + 2, indented);
            }
            newLine(level + 1);
            out += ']';
            break;
        }
        }
    }
    newLine(level);
    out += '}';
}

void appendJsonString(QByteArray &out, QStringView text)
{
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    qsizetype plainFrom = 0;
    // Copies the pending run of characters that need no escape. For a"b the quote first flushes a,
    // then plainFrom moves past it to 2, and the flush after the loop writes b.
    const auto flush = [&](qsizetype to) {
        if (to <= plainFrom)
            return;
        const QStringView plain = text.mid(plainFrom, to - plainFrom);
        bool ascii = true;
        for (QChar c : plain) {
            if (c.unicode() >= 0x80) {
                ascii = false;
                break;
            }
        }
        // In a pure ASCII run each UTF-16 unit is one byte, so it is copied straight into the
        // buffer without a temporary UTF-8 array.
        if (ascii) {
            const qsizetype at = out.size();
            out.resize(at + plain.size());
            char *dst = out.data() + at;
            for (QChar c : plain)
                *dst++ = char(c.unicode());
        } else {
            out += plain.toUtf8();
        }
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // Runs break only at control characters, quotes and backslashes, so a surrogate pair stays
        // within one run and reaches toUtf8 whole.
        if (c >= 0x20 && c != u'"' && c != u'\\')
            continue;
        flush(i);
        plainFrom = i + 1;
        out += '\\';
        switch (c) {
        case u'"': out += '"'; break;
        case u'\\': out += '\\'; break;
        case u'\b': out += 'b'; break;
        case u'\f': out += 'f'; break;
        case u'\n': out += 'n'; break;
        case u'\r': out += 'r'; break;
        case u'\t': out += 't'; break;
        default:
            out += "u00";
            out += hex[(c >> 4) & 0xF];
            out += hex[c & 0xF];
        }
    }
    flush(text.size());
    out += '"';
}

// An undefined value gives an empty optional, which lets callers add their default with value_or;
// a value of the wrong kind throws instead of falling back. Thus 300 is accepted, while 300.5 and
// the text "300" are refused.
std::optional<int> strictInt(const QJsonObject &o, const char *key)
{
    const QJsonValue v = json::pick(o, key);
    if (v.isUndefined())
        return std::nullopt;
    // Qt stores a number without fraction as an integer; anything else is not one.
    if (!v.isDouble() || v.toVariant().typeId() != QMetaType::LongLong)
        throw json::JsonReadError(
            QStringLiteral("field \"%1\" must be a whole number").arg(QLatin1String(key)).toStdString());
    // The range is checked in 64 bits before narrowing, so 2147483648 throws instead of turning
    // into a negative int.
    const qint64 n = v.toInteger();
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        throw json::JsonReadError(
            QStringLiteral("field \"%1\" is out of range").arg(QLatin1String(key)).toStdString());
    return int(n);
}

} // namespace zv::printing_json
