/*
 * Keeps type-erased values with an absolute expiry instant and drops an expired one only when it
 * is next looked up.
 */
#include "feature/analytics/data/services/store_analytics_ttl_cache.h"

namespace zv {

StoreAnalyticsTtlCache::StoreAnalyticsTtlCache(Clock clock)
    : m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTimeUtc(); }))
{
}

void StoreAnalyticsTtlCache::set(const QString &key, std::any value, qint64 ttlMs)
{
    // An existing key is overwritten, which also restarts its lifetime.
    m_entries.insert(key, Entry{std::move(value), m_clock().addMSecs(ttlMs)});
}

const std::any *StoreAnalyticsTtlCache::find(const QString &key)
{
    const auto it = m_entries.find(key);
    if (it == m_entries.end())
        return nullptr;
    // Strictly later: stored at 0 with 30'000 ms, an entry is served at 30'000 and removed at
    // 30'001.
    if (m_clock() > it->expiresAt) {
        m_entries.erase(it);
        return nullptr;
    }
    // Points into the hash, so it holds only until the entries next change.
    return &it->value;
}

void StoreAnalyticsTtlCache::clear()
{
    m_entries.clear();
}

} // namespace zv
