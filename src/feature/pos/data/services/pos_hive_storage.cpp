#include "feature/pos/data/services/pos_hive_storage.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>

#include <cstring>
#include <map>
#include <variant>

namespace zv {

namespace {

enum Tag : quint8 { TagNull = 0, TagBool = 1, TagInt = 2, TagDouble = 3, TagText = 4 };

using Value = std::variant<std::monostate, bool, qint64, double, QString>;

class Writer {
public:
    explicit Writer(int fieldCount) { m_out.append(char(fieldCount)); }
    Writer &text(int field, const QString &value)
    {
        const QByteArray utf8 = value.toUtf8();
        header(field, TagText);
        appendLe(quint32(utf8.size()));
        m_out.append(utf8);
        return *this;
    }
    Writer &optText(int field, const std::optional<QString> &value)
    {
        if (value)
            return text(field, *value);
        header(field, TagNull);
        return *this;
    }
    Writer &boolean(int field, bool value)
    {
        header(field, TagBool);
        m_out.append(char(value ? 1 : 0));
        return *this;
    }
    Writer &integer(int field, qint64 value)
    {
        header(field, TagInt);
        appendLe(quint64(value));
        return *this;
    }
    Writer &decimal(int field, double value)
    {
        quint64 bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        header(field, TagDouble);
        appendLe(bits);
        return *this;
    }
    QByteArray bytes() const { return m_out; }

private:
    void header(int field, Tag tag)
    {
        m_out.append(char(field));
        m_out.append(char(tag));
    }
    template <class T> void appendLe(T value)
    {
        char buffer[sizeof(T)];
        qToLittleEndian(value, buffer);
        m_out.append(buffer, sizeof(T));
    }
    QByteArray m_out;
};

// The fields of one record by number, as read from its bytes.
class Fields {
public:
    Fields(const QByteArray &bytes, const char *record) : m_record(record)
    {
        qsizetype pos = 0;
        const int count = quint8(take(bytes, pos, 1).at(0));
        for (int i = 0; i < count; ++i) {
            const int field = quint8(take(bytes, pos, 1).at(0));
            const quint8 tag = quint8(take(bytes, pos, 1).at(0));
            switch (tag) {
            case TagNull:
                m_values[field] = std::monostate{};
                break;
            case TagBool:
                m_values[field] = take(bytes, pos, 1).at(0) != 0;
                break;
            case TagInt:
                m_values[field] = qint64(qFromLittleEndian<quint64>(take(bytes, pos, 8).constData()));
                break;
            case TagDouble: {
                const quint64 bits = qFromLittleEndian<quint64>(take(bytes, pos, 8).constData());
                double d = 0;
                std::memcpy(&d, &bits, sizeof d);
                m_values[field] = d;
                break;
            }
            case TagText: {
                const quint32 length = qFromLittleEndian<quint32>(take(bytes, pos, 4).constData());
                m_values[field] = QString::fromUtf8(take(bytes, pos, qsizetype(length)));
                break;
            }
            default:
                throw RecordFormatError(std::string(m_record) + ": unknown value tag " + std::to_string(tag));
            }
        }
    }

    QString text(int field) const { return required<QString>(field, "text"); }
    bool boolean(int field) const { return required<bool>(field, "boolean"); }
    qint64 integer(int field) const { return required<qint64>(field, "integer"); }
    double decimal(int field) const
    {
        // A whole number written as an integer is still a decimal.
        const auto it = m_values.find(field);
        if (it != m_values.end())
            if (const qint64 *n = std::get_if<qint64>(&it->second))
                return double(*n);
        return required<double>(field, "decimal");
    }
    std::optional<QString> optText(int field) const
    {
        const auto it = m_values.find(field);
        if (it == m_values.end() || std::holds_alternative<std::monostate>(it->second))
            return std::nullopt;
        return required<QString>(field, "text");
    }

private:
    static QByteArray take(const QByteArray &bytes, qsizetype &pos, qsizetype n)
    {
        if (n < 0 || bytes.size() - pos < n)
            throw RecordFormatError("Not enough bytes available.");
        const QByteArray out = bytes.mid(pos, n);
        pos += n;
        return out;
    }
    template <class T> T required(int field, const char *kind) const
    {
        const auto it = m_values.find(field);
        if (it == m_values.end())
            throw RecordFormatError(std::string(m_record) + ": field " + std::to_string(field) + " is missing");
        const T *value = std::get_if<T>(&it->second);
        if (!value)
            throw RecordFormatError(std::string(m_record) + ": field " + std::to_string(field) + " must be " + kind);
        return *value;
    }

    const char *m_record;
    std::map<int, Value> m_values;
};

QJsonObject jsonObject(const QString &text, const char *what)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw RecordFormatError(std::string("printer profile: ") + what + " is not a JSON object");
    return doc.object();
}

qint64 toMs(const QDateTime &t)
{
    return t.toMSecsSinceEpoch();
}

QDateTime fromMs(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms).toLocalTime();
}

} // namespace

HivePrinterProfile HivePrinterProfile::fromEntity(const PrinterProfileEntity &p)
{
    return HivePrinterProfile{p.id,
                              p.name,
                              QString::fromUtf8(p.config.toJson().toJsonText()),
                              QString::fromUtf8(p.receiptTemplate.toJson().toJsonText()),
                              p.isDefault,
                              p.createdAt.msSinceEpoch(),
                              p.updatedAt.msSinceEpoch()};
}

PrinterProfileEntity HivePrinterProfile::toEntity() const
{
    return PrinterProfileEntity{id,
                                name,
                                PrinterConfig::fromJson(jsonObject(configJson, "the configuration")),
                                ReceiptTemplateEntity::fromJson(jsonObject(templateJson, "the template")),
                                isDefault,
                                ProfileTime::fromMs(createdAtMs),
                                ProfileTime::fromMs(updatedAtMs)};
}

HivePrinterProfile HivePrinterProfile::copyWith(bool newIsDefault, qint64 newUpdatedAtMs) const
{
    HivePrinterProfile out = *this;
    out.isDefault = newIsDefault;
    out.updatedAtMs = newUpdatedAtMs;
    return out;
}

HiveCurrencyAuditLogEntry HiveCurrencyAuditLogEntry::fromEntity(const CurrencyAuditLogEntry &e)
{
    return HiveCurrencyAuditLogEntry{e.id,        toWire(e.currency), e.oldRate,        e.newRate,
                                     e.isManual,  e.changedBy,        toMs(e.changedAt), e.notes};
}

CurrencyAuditLogEntry HiveCurrencyAuditLogEntry::toEntity() const
{
    return CurrencyAuditLogEntry{id,
                                 fromWire<SupportedCurrency>(currency).value_or(SupportedCurrency::khr),
                                 oldRate,
                                 newRate,
                                 isManual,
                                 changedBy,
                                 fromMs(changedAtMs),
                                 notes};
}

HiveExchangeRate HiveExchangeRate::fromEntity(const ExchangeRateEntity &r)
{
    return HiveExchangeRate{currencyCode(r.from), currencyCode(r.to), r.rate, r.isManual, toMs(r.effectiveAt)};
}

QByteArray HivePrinterProfileAdapter::write(const HivePrinterProfile &r) const
{
    return Writer(7)
        .text(0, r.id)
        .text(1, r.name)
        .text(2, r.configJson)
        .text(3, r.templateJson)
        .boolean(4, r.isDefault)
        .integer(5, r.createdAtMs)
        .integer(6, r.updatedAtMs)
        .bytes();
}

HivePrinterProfile HivePrinterProfileAdapter::read(const QByteArray &bytes) const
{
    const Fields f(bytes, "printer profile");
    return HivePrinterProfile{f.text(0), f.text(1), f.text(2), f.text(3), f.boolean(4), f.integer(5), f.integer(6)};
}

QByteArray HiveCurrencyAuditLogEntryAdapter::write(const HiveCurrencyAuditLogEntry &r) const
{
    return Writer(8)
        .text(0, r.id)
        .text(1, r.currency)
        .decimal(2, r.oldRate)
        .decimal(3, r.newRate)
        .boolean(4, r.isManual)
        .text(5, r.changedBy)
        .integer(6, r.changedAtMs)
        .optText(7, r.notes)
        .bytes();
}

HiveCurrencyAuditLogEntry HiveCurrencyAuditLogEntryAdapter::read(const QByteArray &bytes) const
{
    const Fields f(bytes, "currency audit entry");
    return HiveCurrencyAuditLogEntry{f.text(0),    f.text(1), f.decimal(2), f.decimal(3),
                                     f.boolean(4), f.text(5), f.integer(6), f.optText(7)};
}

QByteArray HiveExchangeRateAdapter::write(const HiveExchangeRate &r) const
{
    return Writer(5)
        .text(0, r.fromCurrency)
        .text(1, r.toCurrency)
        .decimal(2, r.rate)
        .boolean(3, r.isManual)
        .integer(4, r.effectiveAtMs)
        .bytes();
}

HiveExchangeRate HiveExchangeRateAdapter::read(const QByteArray &bytes) const
{
    const Fields f(bytes, "exchange rate");
    return HiveExchangeRate{f.text(0), f.text(1), f.decimal(2), f.boolean(3), f.integer(4)};
}

} // namespace zv
