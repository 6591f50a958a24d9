// The customer app's daily streak as the administrators configure it: seven days of 10 to 70
// coins with a bonus on the grand day, its switch and its statistics. Every streak request
// must name its device and come from an administrator.
#include "stand_in_accounts.h"
#include "stand_in_routes.h"

#include "support/fake_service.h"

#include <QJsonArray>
#include <QJsonObject>

#include <functional>
#include <memory>

namespace zv::standin {

namespace {

using zv::testing::FakeRequest;
using zv::testing::FakeResponse;

// State shared by the streak handlers. It lives in memory only, so each installation starts again
// from the seed.
struct StreakStandInStore {
    // Kept in the JSON shape that goes over the wire, so GET, PUT and enable can all answer with
    // it as it stands.
    QJsonObject config;
    // Reported by the statistics alone; no handler here adds to it, so it stays the same whatever
    // the configuration becomes.
    qint64 coinsGiven = 418'960;
};

QJsonObject streakStandInSeed()
{
    // Both note tables are read at day - 1, so each needs one entry for every day of the loop
    // below.
    static const char *kNotesEn[] = {"Welcome back", "Two in a row", "Keep going", "Halfway there",
                                     "Five days strong", "One more to go", "Grand day bonus"};
    // Khmer text takes several bytes per character, hence fromUtf8 below; fromLatin1 would turn
    // each byte into a character of its own.
    static const char *kNotesKm[] = {"សូមស្វាគមន៍ការត្រឡប់មកវិញ", "ពីរថ្ងៃជាប់គ្នា", "បន្តទៀត", "ពាក់កណ្តាលផ្លូវ",
                                     "ប្រាំថ្ងៃខ្លាំង", "នៅសល់មួយថ្ងៃទៀត", "ប្រាក់រង្វាន់ថ្ងៃធំ"};
    QJsonArray days;
    for (int day = 1; day <= 7; ++day) {
        QJsonObject d{{QStringLiteral("day"), day},
                      {QStringLiteral("coins"), day * 10},
                      {QStringLiteral("note_en"), QString::fromLatin1(kNotesEn[day - 1])},
                      {QStringLiteral("note_km"), QString::fromUtf8(kNotesKm[day - 1])}};
        // The bonus is a field of its own beside the regular coins: day 7 carries coins 70 and
        // bonus_coins 30, while days 1 to 6 have no bonus_coins key at all.
        if (day == 7)
            d.insert(QStringLiteral("bonus_coins"), 30);
        days.append(d);
    }
    return QJsonObject{{QStringLiteral("is_enabled"), true},
                       {QStringLiteral("theme_color"), QStringLiteral("#FFB300")},
                       {QStringLiteral("title_en"), QStringLiteral("Daily check-in")},
                       {QStringLiteral("title_km"), QStringLiteral("ចុះឈ្មោះប្រចាំថ្ងៃ")},
                       {QStringLiteral("description_en"), QStringLiteral("Open the app seven days in a row for a grand prize.")},
                       {QStringLiteral("description_km"), QStringLiteral("បើកកម្មវិធីប្រាំពីរថ្ងៃជាប់គ្នា ដើម្បីទទួលរង្វាន់ធំ។")},
                       {QStringLiteral("days"), days}};
}

using StreakHandler = std::function<FakeResponse(const FakeRequest &)>;

// Wraps a handler so that it runs only after both checks pass. The handler is captured by value
// because the returned function outlives this call.
StreakHandler streakGuard(StreakHandler handler)
{
    return [handler](const FakeRequest &r) {
        // The device is checked first, so a request lacking both the header and administrator
        // rights gets 400, not 403.
        if (r.header("X-Device-Id").isEmpty())
            return FakeResponse::failure(400, QStringLiteral("X-Device-Id is required"));
        if (!isAdministrator(r))
            return FakeResponse::failure(403, QStringLiteral("Administrators only"));
        return handler(r);
    };
}

void installStreakRoutes(zv::testing::FakeService &service)
{
    // Every handler holds a copy of this pointer, which keeps the store alive after this function
    // returns and lets a GET see what a PUT or enable changed.
    auto s = std::make_shared<StreakStandInStore>();
    s->config = streakStandInSeed();
    const QString path = QStringLiteral("super-admin/streak/config");
    service.onHandler(QStringLiteral("GET"), path, streakGuard([s](const FakeRequest &) { return FakeResponse::ok(s->config); }));
    service.onHandler(QStringLiteral("PUT"), path, streakGuard([s](const FakeRequest &r) {
                          const QJsonObject body = r.jsonObject();
                          const QJsonArray days = body.value(QStringLiteral("days")).toArray();
                          // A missing or non-array "days" reads as an empty array and is refused
                          // here too, so every PUT must send the whole week even to change only a
                          // title.
                          if (days.size() != 7)
                              return FakeResponse::failure(400, QStringLiteral("A streak has seven days"));
                          // The default of -1 makes absent or non-numeric coins fail the same test
                          // as negative ones, while 0 passes. All checks come before the first
                          // insert, so a refused PUT leaves the configuration untouched.
                          for (const QJsonValue &day : days)
                              if (day.toObject().value(QStringLiteral("coins")).toInt(-1) < 0)
                                  return FakeResponse::failure(400, QStringLiteral("coins must be zero or more"));
                          // Only these keys are copied, and those absent from the body keep their
                          // stored values. An is_enabled sent here is ignored; the switch changes
                          // only through the enable route.
                          for (const char *key : {"theme_color", "title_en", "title_km", "description_en", "description_km", "days"})
                              if (body.contains(QLatin1String(key)))
                                  s->config.insert(QLatin1String(key), body.value(QLatin1String(key)));
                          return FakeResponse::ok(s->config);
                      }));
    service.onHandler(QStringLiteral("POST"), QStringLiteral("super-admin/streak/enable"), streakGuard([s](const FakeRequest &r) {
                          const QJsonValue wanted = r.jsonObject().value(QStringLiteral("is_enabled"));
                          // Without this check toBool() would read a missing value, 1 or "true" as
                          // false and switch the streak off.
                          if (!wanted.isBool())
                              return FakeResponse::failure(400, QStringLiteral("is_enabled must be true or false"));
                          s->config.insert(QStringLiteral("is_enabled"), wanted.toBool());
                          return FakeResponse::ok(s->config);
                      }));
    service.onHandler(QStringLiteral("GET"), QStringLiteral("super-admin/streak/stats"), streakGuard([s](const FakeRequest &) {
                          QJsonArray distribution;
                          // The counts add up to the 1284 active participants reported below, and
                          // the last one equals day7_completions, so change these figures
                          // together.
                          const int counts[] = {402, 288, 201, 146, 110, 80, 57};
                          for (int day = 1; day <= 7; ++day)
                              distribution.append(QJsonObject{{QStringLiteral("day"), day}, {QStringLiteral("count"), counts[day - 1]}});
                          return FakeResponse::ok(QJsonObject{{QStringLiteral("active_participants"), 1284},
                                                              {QStringLiteral("claimed_today"), 312},
                                                              {QStringLiteral("day7_completions"), 57},
                                                              {QStringLiteral("total_coins_distributed"), s->coinsGiven},
                                                              {QStringLiteral("total_claims"), 9'876},
                                                              {QStringLiteral("streak_distribution"), distribution}});
                      }));
}

} // namespace

// The install function is local to this source file, so this entry is how the rest of the service
// reaches the streak routes.
const RouteArea kStreakArea{"streak", installStreakRoutes};

} // namespace zv::standin
