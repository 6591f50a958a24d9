#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <functional>

namespace zv {

// The store's clock: every time the console shows, prints or sends is read in the store's zone
// (Asia/Phnom_Penh), whatever zone the machine itself is set to.
class StoreClock {
public:
    using Now = std::function<QDateTime()>;

    // Asia/Phnom_Penh; a fixed UTC+7 of that name where the system's zone data lacks it.
    static QTimeZone zone();
    // The present instant, in the store's zone.
    static QDateTime now();
    // The same instant in the store's zone; an invalid time stays invalid.
    static QDateTime inStoreZone(const QDateTime &when);
    // A time read from the service: one with a zone or offset moved into the store's zone, one
    // without taken as the store's wall clock (never the machine's).
    static QDateTime fromService(const QDateTime &parsed);
    // The store zone's present offset from UTC, "+07:00".
    static QString tzOffset();

    // Replaces the time and the zone for as long as it lives (tests drive both through it).
    class Override {
    public:
        Override(Now now, QTimeZone zone);
        ~Override();
        Override(const Override &) = delete;
        Override &operator=(const Override &) = delete;

    private:
        Now m_previousNow;
        QTimeZone m_previousZone;
        bool m_hadPrevious;
    };
};

} // namespace zv
