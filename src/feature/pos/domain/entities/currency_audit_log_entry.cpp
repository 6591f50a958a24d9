/*
 * Writes audit entries and exchange rates as JSON objects with their keys in a fixed order. Notes
 * that are not set are left out instead of being written as null.
 */
#include "feature/pos/domain/entities/currency_audit_log_entry.h"

namespace zv {

namespace {
// The text has milliseconds but no zone offset, so it can only be read correctly in the time zone
// it was written in. An invalid time gives an empty string.
QString isoLocal(const QDateTime &t)
{
    return t.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}
} // namespace

printing_json::OrderedObject CurrencyAuditLogEntry::toJson() const
{
    printing_json::OrderedObject o;
    o.add(QStringLiteral("id"), id)
        .add(QStringLiteral("currency"), toWire(currency))
        .addDecimal(QStringLiteral("oldRate"), oldRate)
        .addDecimal(QStringLiteral("newRate"), newRate)
        .add(QStringLiteral("isManual"), isManual)
        .add(QStringLiteral("changedBy"), changedBy)
        .add(QStringLiteral("changedAt"), isoLocal(changedAt));
    if (notes)
        o.add(QStringLiteral("notes"), *notes);
    return o;
}

printing_json::OrderedObject ExchangeRateEntity::toJson() const
{
    printing_json::OrderedObject o;
    o.add(QStringLiteral("from"), toWire(from))
        .add(QStringLiteral("to"), toWire(to))
        .addDecimal(QStringLiteral("rate"), rate)
        .add(QStringLiteral("isManual"), isManual)
        .add(QStringLiteral("effectiveAt"), isoLocal(effectiveAt));
    return o;
}

} // namespace zv
