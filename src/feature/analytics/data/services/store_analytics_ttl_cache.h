#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>

#include <any>
#include <functional>
#include <optional>

namespace zv {

// Analytics answers kept in memory for a fixed time each. An entry is served up to and
// including its expiry instant; a read after it removes it. No size bound: the keys are few
// (one per operation, period and channel).
class StoreAnalyticsTtlCache {
public:
    using Clock = std::function<QDateTime()>;

    explicit StoreAnalyticsTtlCache(Clock clock = {});

    void set(const QString &key, std::any value, qint64 ttlMs);
    // The value when an entry exists, has not expired and holds a T; an expired entry is
    // removed, one of another type left in place.
    template <class T> std::optional<T> get(const QString &key)
    {
        const std::any *value = find(key);
        if (!value)
            return std::nullopt;
        if (const T *typed = std::any_cast<T>(value))
            return *typed;
        return std::nullopt;
    }
    void clear();
    int size() const { return int(m_entries.size()); }

private:
    struct Entry {
        std::any value;
        QDateTime expiresAt;
    };
    const std::any *find(const QString &key);

    Clock m_clock;
    QHash<QString, Entry> m_entries;
};

} // namespace zv
