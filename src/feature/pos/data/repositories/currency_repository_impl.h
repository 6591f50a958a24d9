/*
 * Declares the currency repository that stores settings in the preferences and rate changes in two
 * boxes. The preferences and the clock can be replaced through the constructor, while the settings
 * cache is static and outlives any single instance.
 */
#pragma once

#include "feature/pos/domain/repositories/currency_repository.h"

#include <QDateTime>

#include <functional>
#include <memory>

namespace zv {

class Preferences;
template <class T> class RecordBox;
struct HiveCurrencyAuditLogEntry;
struct HiveExchangeRate;

class CurrencyRepositoryImpl final : public CurrencyRepository {
public:
    using Clock = std::function<QDateTime()>;

    // `preferences` null means the shared preferences.
    CurrencyRepositoryImpl(std::shared_ptr<RecordBox<HiveCurrencyAuditLogEntry>> auditBox,
                           std::shared_ptr<RecordBox<HiveExchangeRate>> rateBox, Preferences *preferences = nullptr,
                           Clock clock = {});

    QCoro::Task<CurrencySettingsEntity> getSettings() override;
    QCoro::Task<> saveSettings(CurrencySettingsEntity settings) override;
    QCoro::Task<> recordRateChange(QString changedBy, SupportedCurrency currency, bool isManual, double newRate,
                                   double oldRate) override;
    QCoro::Task<QList<CurrencyAuditLogEntry>> getAuditLog() override;

    // Seconds a cached copy of the settings stays valid, the last second included.
    static constexpr int cacheSeconds = 300;
    // Limits what getAuditLog returns, not what is stored.
    static constexpr int auditLogLimit = 100;

    // The settings cache is one per process; tests start from an empty one.
    static void clearSettingsCache();

private:
    Preferences &preferences() const;
    QDateTime now() const;

    std::shared_ptr<RecordBox<HiveCurrencyAuditLogEntry>> m_auditBox;
    std::shared_ptr<RecordBox<HiveExchangeRate>> m_rateBox;
    // Not owned: a given object must outlive the repository. Null is resolved to the shared
    // preferences at each use.
    Preferences *m_preferences;
    // When empty, the current system time is used.
    Clock m_clock;
};

} // namespace zv
