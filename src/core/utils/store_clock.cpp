/*
 * Gives the present time and converts other times into the store's zone. Both the time source and
 * the zone can be replaced through one process-wide slot, which zone() and now() consult on each
 * call.
 */
#include "core/utils/store_clock.h"

#include <cstdlib>
#include <optional>

namespace zv {

namespace {

struct Replaced {
    StoreClock::Now now;
    QTimeZone zone;
};

std::optional<Replaced> &replaced()
{
    // A local static is built on first use, so it does not depend on the order in which other
    // files' statics are set up.
    static std::optional<Replaced> current;
    return current;
}

QTimeZone phnomPenh()
{
    const QByteArray id = QByteArrayLiteral("Asia/Phnom_Penh");
    const QTimeZone system(id);
    return system.isValid() ? system : QTimeZone(id, 7 * 3600, QStringLiteral("Indochina Time"), QStringLiteral("ICT"));
}

} // namespace

QTimeZone StoreClock::zone()
{
    // Looked up before the cached zone, so a replacement takes effect at once and never ends up in
    // the cache.
    if (const auto &r = replaced())
        return r->zone;
    static const QTimeZone store = phnomPenh();
    return store;
}

QDateTime StoreClock::now()
{
    const auto &r = replaced();
    // An Override with an empty function replaces the zone alone; the real time is still used.
    const QDateTime instant = r && r->now ? r->now() : QDateTime::currentDateTimeUtc();
    return inStoreZone(instant);
}

QDateTime StoreClock::inStoreZone(const QDateTime &when)
{
    return when.isValid() ? when.toTimeZone(zone()) : when;
}

QDateTime StoreClock::fromService(const QDateTime &parsed)
{
    if (!parsed.isValid())
        return parsed;
    // Without an offset the clock reading is kept: 09:00 stays 09:00 in the store, while 02:00Z
    // becomes 09:00 at UTC+7.
    if (parsed.timeSpec() == Qt::LocalTime)
        return QDateTime(parsed.date(), parsed.time(), zone());
    return inStoreZone(parsed);
}

QString StoreClock::tzOffset()
{
    const int offset = now().offsetFromUtc();
    // The sign is split off first: -12600 seconds gives 210 minutes and "-03:30".
    const int minutes = std::abs(offset) / 60;
    return QStringLiteral("%1%2:%3")
        .arg(offset < 0 ? QStringLiteral("-") : QStringLiteral("+"))
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

StoreClock::Override::Override(Now now, QTimeZone zone) : m_hadPrevious(replaced().has_value())
{
    // Keeping the previous replacement lets overrides nest; they must be destroyed in reverse
    // order of creation.
    if (m_hadPrevious) {
        m_previousNow = replaced()->now;
        m_previousZone = replaced()->zone;
    }
    replaced() = Replaced{std::move(now), std::move(zone)};
}

StoreClock::Override::~Override()
{
    if (m_hadPrevious)
        replaced() = Replaced{std::move(m_previousNow), std::move(m_previousZone)};
    else
        replaced().reset();
}

} // namespace zv
