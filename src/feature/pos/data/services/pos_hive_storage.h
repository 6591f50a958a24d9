#pragma once

#include "core/storage/box_store.h"
#include "feature/pos/domain/entities/currency_audit_log_entry.h"
#include "feature/printing/domain/entities/printer_profile_entity.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <stdexcept>

namespace zv {

// The point-of-sale records kept in the local boxes, one type id each.
//
// A record's bytes: one byte with its number of fields, then per field one byte with the
// field number and the value. A value is a tag byte and its payload:
//   0 null        (no payload)
//   1 boolean     1 byte, 0 or 1
//   2 integer     8 bytes, two's complement, little-endian
//   3 decimal     8 bytes, IEEE 754 double, little-endian
//   4 text        4 bytes of byte length (unsigned, little-endian), then UTF-8
// Readers skip field numbers they do not know; field numbers never change meaning.

// Thrown when stored bytes are not a record of the adapter's type.
class RecordFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Box "pos_printer_profiles_v1", keyed by profile id.
struct HivePrinterProfile {
    static constexpr int typeId = 71;
    QString id{};
    QString name{};
    QString configJson{};
    QString templateJson{};
    bool isDefault = false;
    qint64 createdAtMs = 0;
    qint64 updatedAtMs = 0;

    bool operator==(const HivePrinterProfile &) const = default;
    static HivePrinterProfile fromEntity(const PrinterProfileEntity &profile);
    // Throws RecordFormatError when a JSON text is not an object, json::JsonReadError when
    // it is not a configuration or layout.
    PrinterProfileEntity toEntity() const;
    HivePrinterProfile copyWith(bool newIsDefault, qint64 newUpdatedAtMs) const;
};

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

class HivePrinterProfileAdapter final : public RecordAdapter<HivePrinterProfile> {
public:
    int typeId() const override { return HivePrinterProfile::typeId; }
    QByteArray write(const HivePrinterProfile &record) const override;
    HivePrinterProfile read(const QByteArray &bytes) const override;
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
