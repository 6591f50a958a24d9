/*
 * Turns currency audit entries and exchange rates into flat records and those into bytes for the
 * local boxes. On the way in, fromEntity makes texts of the currencies and milliseconds of the
 * times, and the adapter's write numbers the fields. For audit entries, read and toEntity undo
 * both steps; an exchange rate is read back only as far as its record.
 */
#include "feature/pos/data/services/pos_hive_storage.h"

#include <QDateTime>

namespace zv {

namespace {

qint64 hiveRecordMs(const QDateTime &t)
{
    return t.toMSecsSinceEpoch();
}

// The milliseconds count from the UTC epoch, so the moment survives storage but its original time
// zone does not.
QDateTime hiveRecordTime(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms).toLocalTime();
}

} // namespace

HiveCurrencyAuditLogEntry HiveCurrencyAuditLogEntry::fromEntity(const CurrencyAuditLogEntry &e)
{
    return HiveCurrencyAuditLogEntry{e.id, toWire(e.currency), e.oldRate, e.newRate, e.isManual,
                                     e.changedBy, hiveRecordMs(e.changedAt), e.notes};
}

CurrencyAuditLogEntry HiveCurrencyAuditLogEntry::toEntity() const
{
    return CurrencyAuditLogEntry{id,
                                 fromWire<SupportedCurrency>(currency).value_or(SupportedCurrency::khr),
                                 oldRate,
                                 newRate,
                                 isManual,
                                 changedBy,
                                 hiveRecordTime(changedAtMs),
                                 notes};
}

HiveExchangeRate HiveExchangeRate::fromEntity(const ExchangeRateEntity &r)
{
    return HiveExchangeRate{currencyCode(r.from), currencyCode(r.to), r.rate, r.isManual, hiveRecordMs(r.effectiveAt)};
}

QByteArray HiveCurrencyAuditLogEntryAdapter::write(const HiveCurrencyAuditLogEntry &r) const
{
    // Eight fields, numbered 0 to 7. read must ask for the same number and type, and renumbering
    // would misread records already stored.
    return RecordWriter(8)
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
    const RecordFields f(bytes, "currency audit entry");
    // The values fill the struct by position, so they must follow the order in which its members
    // are declared.
    return HiveCurrencyAuditLogEntry{f.text(0),    f.text(1), f.decimal(2), f.decimal(3),
                                     f.boolean(4), f.text(5), f.integer(6), f.optText(7)};
}

QByteArray HiveExchangeRateAdapter::write(const HiveExchangeRate &r) const
{
    return RecordWriter(5)
        .text(0, r.fromCurrency)
        .text(1, r.toCurrency)
        .decimal(2, r.rate)
        .boolean(3, r.isManual)
        .integer(4, r.effectiveAtMs)
        .bytes();
}

HiveExchangeRate HiveExchangeRateAdapter::read(const QByteArray &bytes) const
{
    const RecordFields f(bytes, "exchange rate");
    return HiveExchangeRate{f.text(0), f.text(1), f.decimal(2), f.boolean(3), f.integer(4)};
}

} // namespace zv
