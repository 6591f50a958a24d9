#pragma once

#include "feature/pos/domain/entities/currency_settings_entity.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace zv {

// One change of an exchange rate, as the audit log keeps it.
struct CurrencyAuditLogEntry {
    QString id{};
    SupportedCurrency currency = SupportedCurrency::khr;
    double oldRate = 0.0;
    double newRate = 0.0;
    bool isManual = true;
    QString changedBy{};
    QDateTime changedAt{};
    std::optional<QString> notes{};

    bool operator==(const CurrencyAuditLogEntry &) const = default;
    // {"id", "currency", "oldRate", "newRate", "isManual", "changedBy", "changedAt", "notes" when set}.
    printing_json::OrderedObject toJson() const;
};

// A rate between two currencies from a moment on.
struct ExchangeRateEntity {
    SupportedCurrency from = SupportedCurrency::usd;
    SupportedCurrency to = SupportedCurrency::khr;
    double rate = 0.0;
    bool isManual = true;
    QDateTime effectiveAt{};

    bool operator==(const ExchangeRateEntity &) const = default;
    // {"from", "to", "rate", "isManual", "effectiveAt"}.
    printing_json::OrderedObject toJson() const;
};

} // namespace zv
