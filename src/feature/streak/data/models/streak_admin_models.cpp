/*
 * Turns the daily streak's JSON into plain records and builds the update body from them. The small
 * readers at the top decide what absent or oddly typed values become, and the fromJson methods
 * rest on them, so all the records follow the same rules. A configuration reads and writes its
 * days through StreakDayAdmin, and puts them in order once they are read. A JsonReadError from any
 * key or nested day stops the whole read, so no half-filled record is returned.
 */
#include "feature/streak/data/models/streak_admin_models.h"

#include "core/utils/json_read.h"

#include <QJsonArray>
#include <QJsonValue>

#include <algorithm>
#include <vector>

namespace zv {

namespace {

// No value from strictInt() becomes 0, so an absent count and a count of 0 look the same
// afterwards.
qint64 streakI(const QJsonObject &json, const char *key)
{
    return json::strictInt(json, key).value_or(0);
}

// An absent or null flag counts as true, in line with the default of isEnabled. Any other value
// that is not a boolean gives false and does not throw: the text "true" and the number 1 both read
// as false.
bool streakB(const QJsonObject &json, const char *key)
{
    const QJsonValue v = json.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return true;
    return v.isBool() && v.toBool();
}

QString streakS(const QJsonObject &json, const char *key)
{
    return json::valueText(json.value(QLatin1String(key))).value_or(QString());
}

// A list or nothing; its objects only. Anything else fails the read.
QList<QJsonObject> streakObjects(const QJsonObject &json, const char *key)
{
    const QJsonValue v = json.value(QLatin1String(key));
    QList<QJsonObject> out;
    if (v.isUndefined() || v.isNull())
        return out;
    if (!v.isArray())
        throw json::JsonReadError(QStringLiteral("field \"%1\" must be a list").arg(QLatin1String(key)).toStdString());
    for (const QJsonValue &element : v.toArray())
        if (element.isObject())
            out.append(element.toObject());
    return out;
}

} // namespace

StreakDayAdmin StreakDayAdmin::fromJson(const QJsonObject &json)
{
    StreakDayAdmin d;
    d.day = streakI(json, "day");
    d.coins = streakI(json, "coins");
    d.bonusCoins = streakI(json, "bonus_coins");
    d.noteEn = streakS(json, "note_en");
    d.noteKm = streakS(json, "note_km");
    return d;
}

json::OrderedObject StreakDayAdmin::toJson() const
{
    json::OrderedObject o;
    o.insert(QStringLiteral("day"), QJsonValue(day));
    o.insert(QStringLiteral("coins"), QJsonValue(coins));
    // A bonus of 0 or less is left out of the object. fromJson() reads the missing key as 0 again.
    if (bonusCoins > 0)
        o.insert(QStringLiteral("bonus_coins"), QJsonValue(bonusCoins));
    if (!noteEn.isEmpty())
        o.insert(QStringLiteral("note_en"), noteEn);
    if (!noteKm.isEmpty())
        o.insert(QStringLiteral("note_km"), noteKm);
    return o;
}

StreakConfigAdmin StreakConfigAdmin::fromJson(const QJsonObject &json)
{
    StreakConfigAdmin c;
    c.isEnabled = streakB(json, "is_enabled");
    const QString colour = streakS(json, "theme_color");
    // An absent and an empty colour both become the default amber, so themeColor is not empty
    // after a read.
    c.themeColor = colour.isEmpty() ? QStringLiteral("#FFB300") : colour;
    c.titleEn = streakS(json, "title_en");
    c.titleKm = streakS(json, "title_km");
    c.descriptionEn = streakS(json, "description_en");
    c.descriptionKm = streakS(json, "description_km");
    for (const QJsonObject &day : streakObjects(json, "days"))
        c.days.append(StreakDayAdmin::fromJson(day));
    // The page addresses days by their position in this list, so the order matters: days 3, 1, 2
    // become 1, 2, 3. The sort is stable, so two entries with the same day number keep the order
    // they arrived in.
    std::stable_sort(c.days.begin(), c.days.end(),
                     [](const StreakDayAdmin &a, const StreakDayAdmin &b) { return a.day < b.day; });
    return c;
}

json::OrderedObject StreakConfigAdmin::toUpdateJson() const
{
    json::OrderedObject o;
    o.insert(QStringLiteral("theme_color"), themeColor);
    o.insert(QStringLiteral("title_en"), titleEn);
    o.insert(QStringLiteral("title_km"), titleKm);
    o.insert(QStringLiteral("description_en"), descriptionEn);
    o.insert(QStringLiteral("description_km"), descriptionKm);
    std::vector<json::OrderedObject> list;
    for (const StreakDayAdmin &day : days)
        list.push_back(day.toJson());
    o.insert(QStringLiteral("days"), list);
    return o;
}

StreakStats StreakStats::fromJson(const QJsonObject &json)
{
    StreakStats s;
    s.activeParticipants = streakI(json, "active_participants");
    s.claimedToday = streakI(json, "claimed_today");
    s.day7Completions = streakI(json, "day7_completions");
    s.totalCoinsDistributed = streakI(json, "total_coins_distributed");
    // Read by the same rules and not kept: the console shows no distribution.
    streakI(json, "total_claims");
    for (const QJsonObject &bucket : streakObjects(json, "streak_distribution")) {
        streakI(bucket, "day");
        streakI(bucket, "count");
    }
    return s;
}

} // namespace zv
