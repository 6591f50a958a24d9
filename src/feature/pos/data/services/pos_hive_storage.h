#pragma once

#include "core/storage/box_store.h"
#include "core/storage/record_codec.h"
#include "feature/pos/domain/entities/currency_audit_log_entry.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace zv {

// The point-of-sale records kept in the local boxes, one type id each, in the record
// format of core/storage/record_codec.h.

// Box "pos_currency_audit_logs_v1", keyed by entry id.
struct HiveCurrencyAuditLogEntry {
    static constexpr int typeId = 72;
    QString id{};
    QString currency{};
    double oldRate = 0.0;
    double newRate = 0.0;
    bool isManual = false;
    QString changedBy{};
    qint64 changedAtMs = 0;
    std::optional<QString> notes{};

    bool operator==(const HiveCurrencyAuditLogEntry &) const = default;
    static HiveCurrencyAuditLogEntry fromEntity(const CurrencyAuditLogEntry &entry);
    // An unknown currency text reads as khr.
    CurrencyAuditLogEntry toEntity() const;
};

// Box "pos_exchange_rate_history_v1", keyed "USD:KHR:<effectiveAtMs>". Written only.
struct HiveExchangeRate {
    static constexpr int typeId = 73;
    QString fromCurrency{};
    QString toCurrency{};
    double rate = 0.0;
    bool isManual = true;
    qint64 effectiveAtMs = 0;

    bool operator==(const HiveExchangeRate &) const = default;
    static HiveExchangeRate fromEntity(const ExchangeRateEntity &rate);
};

class HiveCurrencyAuditLogEntryAdapter final : public RecordAdapter<HiveCurrencyAuditLogEntry> {
public:
    int typeId() const override { return HiveCurrencyAuditLogEntry::typeId; }
    QByteArray write(const HiveCurrencyAuditLogEntry &record) const override;
    HiveCurrencyAuditLogEntry read(const QByteArray &bytes) const override;
};

class HiveExchangeRateAdapter final : public RecordAdapter<HiveExchangeRate> {
public:
    int typeId() const override { return HiveExchangeRate::typeId; }
    QByteArray write(const HiveExchangeRate &record) const override;
    HiveExchangeRate read(const QByteArray &bytes) const override;
};

} // namespace zv
