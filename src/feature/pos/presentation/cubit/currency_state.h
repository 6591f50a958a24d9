/*
 * Describes one snapshot of the currency settings and the work on them. Each with method copies
 * the snapshot, changes one field and returns the copy, so calls can be chained into a single emit
 * and the state they start from stays unchanged.
 */
#pragma once

#include "feature/pos/domain/entities/currency_audit_log_entry.h"
#include "feature/pos/domain/entities/currency_settings_entity.h"

#include <QList>
#include <QString>

#include <optional>

namespace zv {

enum class CurrencyStatus { idle, loading, loaded, saving, error };

struct CurrencyState {
    CurrencyStatus status = CurrencyStatus::idle;
    CurrencySettingsEntity settings{};
    QList<CurrencyAuditLogEntry> auditLog{};
    std::optional<QString> errorMessage{};
    // Set by an edit and cleared when a load or save succeeds; a failed save leaves it set.
    bool hasUnsavedChanges = false;

    bool operator==(const CurrencyState &) const = default;

    CurrencyState withStatus(CurrencyStatus next) const
    {
        CurrencyState out = *this;
        out.status = next;
        return out;
    }
    CurrencyState withSettings(CurrencySettingsEntity next) const
    {
        CurrencyState out = *this;
        out.settings = std::move(next);
        return out;
    }
    CurrencyState withAuditLog(QList<CurrencyAuditLogEntry> next) const
    {
        CurrencyState out = *this;
        out.auditLog = std::move(next);
        return out;
    }
    CurrencyState withError(std::optional<QString> next) const
    {
        CurrencyState out = *this;
        // Passing std::nullopt clears the message, as a new load or save does at its start.
        out.errorMessage = std::move(next);
        return out;
    }
    CurrencyState withUnsavedChanges(bool next) const
    {
        CurrencyState out = *this;
        out.hasUnsavedChanges = next;
        return out;
    }
};

} // namespace zv
