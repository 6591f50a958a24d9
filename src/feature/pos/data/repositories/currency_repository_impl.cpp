/*
 * Keeps the currency settings as JSON text in the preferences and the history of rate changes in
 * two record boxes. Reads of the settings go through one cache for the whole process, which lasts
 * cacheSeconds and is renewed by saveSettings. Both writing methods check the rate before they
 * touch any storage, so an unusable rate leaves everything as it was. recordRateChange writes only
 * the history; the settings themselves change through saveSettings alone.
 */
#include "feature/pos/data/repositories/currency_repository_impl.h"

#include "core/storage/preferences.h"
#include "feature/pos/data/services/pos_hive_storage.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <optional>

namespace zv {

namespace {

const Pref<QString> kSettingsPref{"currency_settings_v1", QString()};

struct SettingsCache {
    std::optional<CurrencySettingsEntity> settings;
    QDateTime cachedAt;
};

// Built on first use and shared by the repository instances, whichever preferences they were
// given.
SettingsCache &cache()
{
    static SettingsCache instance;
    return instance;
}

// Throws the entity's own InvalidRateError for an unusable rate.
void requireValidRate(double rate)
{
    // Borrows the entity's own check and error: the conversion of 0.0 is called only for the
    // exception it raises, and its result is dropped.
    CurrencySettingsEntity probe;
    probe.usdToKhrRate = rate;
    if (!probe.hasValidUsdToKhrRate())
        (void)probe.convertToUsd(0.0);
}

} // namespace

CurrencyRepositoryImpl::CurrencyRepositoryImpl(std::shared_ptr<RecordBox<HiveCurrencyAuditLogEntry>> auditBox,
                                               std::shared_ptr<RecordBox<HiveExchangeRate>> rateBox,
                                               Preferences *preferences, Clock clock)
    : m_auditBox(std::move(auditBox)), m_rateBox(std::move(rateBox)), m_preferences(preferences),
      m_clock(std::move(clock))
{
}

void CurrencyRepositoryImpl::clearSettingsCache()
{
    cache() = SettingsCache{};
}

Preferences &CurrencyRepositoryImpl::preferences() const
{
    return m_preferences ? *m_preferences : Preferences::shared();
}

QDateTime CurrencyRepositoryImpl::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

QCoro::Task<CurrencySettingsEntity> CurrencyRepositoryImpl::getSettings()
{
    // Taken once, so that the age check and the new cache stamp use the same moment.
    const QDateTime t = now();
    SettingsCache &c = cache();
    // A copy: co_return of a non-const lvalue moves from it (QCoro's promise), which would
    // empty the cached settings for the next reader.
    if (c.settings && c.cachedAt.secsTo(t) <= cacheSeconds)
        co_return CurrencySettingsEntity(*c.settings);
    CurrencySettingsEntity settings;
    // Settings that are missing, are no JSON object or fail to load give the defaults instead of
    // an error. The defaults are cached like loaded settings.
    try {
        if (kSettingsPref.isSet(preferences())) {
            QJsonParseError error{};
            const QJsonDocument doc = QJsonDocument::fromJson(kSettingsPref.get(preferences()).toUtf8(), &error);
            if (error.error == QJsonParseError::NoError && doc.isObject())
                settings = CurrencySettingsEntity::fromJson(doc.object());
        }
    } catch (const std::exception &) {
        settings = CurrencySettingsEntity{};
    }
    // Must come before the co_return, which would move the local settings away. With a stamp of
    // 12:00:00 the cache still answers at 12:05:00, and at 12:05:01 the preferences are read
    // again.
    c = SettingsCache{settings, t};
    co_return settings;
}

QCoro::Task<> CurrencyRepositoryImpl::saveSettings(CurrencySettingsEntity settings)
{
    requireValidRate(settings.usdToKhrRate);
    kSettingsPref.set(QString::fromUtf8(settings.toJson().toJsonText()), preferences());
    // Renewed before the signal, so a listener that calls getSettings at once gets the new values.
    cache() = SettingsCache{settings, now()};
    Q_EMIT settingsChanged();
    co_return;
}

QCoro::Task<> CurrencyRepositoryImpl::recordRateChange(QString changedBy, SupportedCurrency currency, bool isManual,
                                                       double newRate, double oldRate)
{
    requireValidRate(newRate);
    const QDateTime t = now();
    // The millisecond time with three zeros added: 1700000000000 becomes "1700000000000000".
    const QString id = QString::number(t.toMSecsSinceEpoch() * 1000);
    const CurrencyAuditLogEntry entry{id, currency, oldRate, newRate, isManual, changedBy, t, std::nullopt};
    m_auditBox->put(id, HiveCurrencyAuditLogEntry::fromEntity(entry));
    const ExchangeRateEntity rate{SupportedCurrency::usd, currency, newRate, isManual, t};
    // The key has the form from:to:milliseconds, with usd as the source currency.
    const QString key = currencyCode(rate.from) + QLatin1Char(':') + currencyCode(rate.to) + QLatin1Char(':')
                        + QString::number(t.toMSecsSinceEpoch());
    m_rateBox->put(key, HiveExchangeRate::fromEntity(rate));
    co_return;
}

QCoro::Task<QList<CurrencyAuditLogEntry>> CurrencyRepositoryImpl::getAuditLog()
{
    QList<CurrencyAuditLogEntry> entries;
    for (const HiveCurrencyAuditLogEntry &record : m_auditBox->values())
        entries.append(record.toEntity());
    // Newest first; entries with equal times keep the order the box gave them.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const CurrencyAuditLogEntry &a, const CurrencyAuditLogEntry &b) { return a.changedAt > b.changedAt; });
    // Cut after sorting, so of 130 entries the oldest 30 are left out of the result. The box keeps
    // them.
    if (entries.size() > auditLogLimit)
        entries.resize(auditLogLimit);
    co_return entries;
}

} // namespace zv
