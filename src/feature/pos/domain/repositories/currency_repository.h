#pragma once

#include "feature/pos/domain/entities/currency_audit_log_entry.h"
#include "feature/pos/domain/entities/currency_settings_entity.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

namespace zv {

// The currency settings, kept in the preferences, and the log of every riel rate change.
class CurrencyRepository : public QObject {
    Q_OBJECT
public:
    ~CurrencyRepository() override = default;

    // Never fails: unreadable or absent settings give the defaults.
    virtual QCoro::Task<CurrencySettingsEntity> getSettings() = 0;
    // Refuses a USD→KHR rate that is not finite and above 0 (InvalidRateError).
    virtual QCoro::Task<> saveSettings(CurrencySettingsEntity settings) = 0;
    // One audit entry and one rate-history record; refuses an unusable new rate.
    virtual QCoro::Task<> recordRateChange(QString changedBy, SupportedCurrency currency, bool isManual,
                                           double newRate, double oldRate) = 0;
    // The newest 100 entries, newest first.
    virtual QCoro::Task<QList<CurrencyAuditLogEntry>> getAuditLog() = 0;

Q_SIGNALS:
    // New settings were saved; every holder showing them (an open selling screen's) reloads.
    void settingsChanged();
};

} // namespace zv
