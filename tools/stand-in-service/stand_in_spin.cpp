// The administrators' spin-wheel games: three seeded wheels with coin, coupon, discount,
// free-shipping and other rewards, their statistics and the reorder of a wheel's items. Every
// request must name its device and come from an administrator.
#include "stand_in_accounts.h"
#include "stand_in_routes.h"

#include "support/fake_service.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

namespace zv::standin {

namespace {

using zv::testing::FakeRequest;
using zv::testing::FakeResponse;

// Games and items lie in two flat lists; an item belongs to a wheel through its game_id alone.
// Wheels are listed in the order of the games list, while items are sorted by their "order" value
// when read.
struct SpinStandInStore {
    QList<QJsonObject> games;
    QList<QJsonObject> items;
    // Starts after the three seeded wheels, which use numbers 1 to 3.
    int nextGame = 4;
    // Starts well clear of the 15 seeded items, so a created item cannot take the id of a seeded
    // one.
    int nextItem = 100;
};

// Zero-pads the number so that prefix and digits make 24 characters together: with "66b" the width
// is 21, and 4 gives 66b, twenty zeros and a 4. The digits are decimal, which spinStandInSpins
// relies on when it reads the last two back.
QString spinStandInId(const char *prefix, int n)
{
    return QString::fromLatin1(prefix) + QStringLiteral("%1").arg(n, 24 - int(qstrlen(prefix)), 10, QLatin1Char('0'));
}

// Builds one item record for the seed. The optional arguments are positional, so giving a coupon
// means spelling out enabled and jackpot as well.
QJsonObject spinStandInItem(const QString &gameId, int n, int order, const char *en, const char *km, const char *type, double value,
                            int weight, const char *colour, bool enabled = true, bool jackpot = false, QJsonObject coupon = {})
{
    QJsonObject item{{QStringLiteral("_id"), spinStandInId("66c", n)},
                     {QStringLiteral("game_id"), gameId},
                     {QStringLiteral("label_en"), QString::fromUtf8(en)},
                     {QStringLiteral("label_km"), QString::fromUtf8(km)},
                     {QStringLiteral("type"), QString::fromLatin1(type)},
                     {QStringLiteral("value"), value},
                     {QStringLiteral("weight"), weight},
                     {QStringLiteral("color"), QString::fromLatin1(colour)},
                     {QStringLiteral("is_jackpot"), jackpot},
                     {QStringLiteral("is_enabled"), enabled},
                     {QStringLiteral("order"), order},
                     {QStringLiteral("image"), QJsonValue::Null}};
    // Only rewards that carry a coupon get the key; the others lack it instead of holding an empty
    // object.
    if (!coupon.isEmpty())
        item.insert(QStringLiteral("coupon_config"), coupon);
    return item;
}

// Fills an empty store; it assigns both lists, so whatever they held before would be lost.
void spinStandInSeed(SpinStandInStore &s)
{
    const QString lucky = spinStandInId("66b", 1);
    const QString khmer = spinStandInId("66b", 2);
    const QString weekend = spinStandInId("66b", 3);
    // Sets what differs between the wheels and fixes the rest: all three are enabled, give one
    // free spin a day, allow ten at most and have no end.
    const auto game = [](const QString &id, const char *name, const char *en, const char *km, bool active, int priority, int cost,
                         const char *colour) {
        return QJsonObject{{QStringLiteral("_id"), id},
                           {QStringLiteral("name"), QString::fromUtf8(name)},
                           {QStringLiteral("description_en"), QString::fromUtf8(en)},
                           {QStringLiteral("description_km"), QString::fromUtf8(km)},
                           {QStringLiteral("is_enabled"), true},
                           {QStringLiteral("is_active"), active},
                           {QStringLiteral("priority"), priority},
                           {QStringLiteral("cost_per_spin"), cost},
                           {QStringLiteral("free_spins_per_day"), 1},
                           {QStringLiteral("max_spins_per_day"), 10},
                           {QStringLiteral("theme_color"), QString::fromLatin1(colour)},
                           {QStringLiteral("starts_at"), QStringLiteral("2026-12-01T00:00:00.000Z")},
                           {QStringLiteral("ends_at"), QJsonValue::Null}};
    };
    s.games = {game(lucky, "Lucky Wheel", "Spin once a day for coins and coupons.", "បង្វិលម្តងក្នុងមួយថ្ងៃ ដើម្បីឈ្នះកាក់ និងគូប៉ុង។",
                    true, 10, 20, "#FFB300"),
               game(khmer, "ឆ្នោតសំណាង", "The New Year wheel with bigger prizes.", "កង់ឆ្នាំថ្មីជាមួយរង្វាន់ធំៗ។", true, 5, 50,
                    "#EC407A"),
               game(weekend, "Weekend Wheel", "Weekend rewards for loyal shoppers.", "រង្វាន់ចុងសប្តាហ៍សម្រាប់អតិថិជនស្មោះត្រង់។", true,
                    1, 10, "#42A5F5")};
    // The three coupon settings carry different keys on purpose: the percent one has a cap and a
    // code prefix, the fixed one a minimum order, and the shipping one a value of 0.
    const QJsonObject tenPercent{{QStringLiteral("discount_type"), QStringLiteral("percent")},
                                 {QStringLiteral("discount_value"), 10.0},
                                 {QStringLiteral("max_discount"), 5.0},
                                 {QStringLiteral("expiry_days"), 7},
                                 {QStringLiteral("code_prefix"), QStringLiteral("SPIN")}};
    const QJsonObject twoDollars{{QStringLiteral("discount_type"), QStringLiteral("fixed")},
                                 {QStringLiteral("discount_value"), 2.0},
                                 {QStringLiteral("min_order_amount"), 10.0},
                                 {QStringLiteral("expiry_days"), 14}};
    const QJsonObject shipping{{QStringLiteral("discount_type"), QStringLiteral("free_shipping")},
                               {QStringLiteral("discount_value"), 0.0},
                               {QStringLiteral("expiry_days"), 7}};
    // Initialiser lists are evaluated from left to right, so the n++ calls number the items in
    // reading order: 1 to 6, 7 to 12 and 13 to 15.
    int n = 1;
    // Weights are relative and need not add up to 100: the first wheel's happen to, the second's
    // come to 96. The last two weekend items are disabled, so a wheel with items outside the draw
    // is there to be shown.
    s.items = {
        spinStandInItem(lucky, n++, 0, "10 coins", "១០ កាក់", "coins", 10, 40, "#FFD54F"),
        spinStandInItem(lucky, n++, 1, "10% off", "បញ្ចុះ ១០%", "coupon", 10, 20, "#FF7043", true, false, tenPercent),
        spinStandInItem(lucky, n++, 2, "Free delivery", "ដឹកជញ្ជូនឥតគិតថ្លៃ", "free_shipping", 0, 15, "#42A5F5", true, false, shipping),
        spinStandInItem(lucky, n++, 3, "50 coins", "៥០ កាក់", "coins", 50, 10, "#66BB6A"),
        spinStandInItem(lucky, n++, 4, "Try again", "សាកម្តងទៀត", "nothing", 0, 14, "#ECEFF1"),
        spinStandInItem(lucky, n++, 5, "500 coins", "៥០០ កាក់", "coins", 500, 1, "#BA68C8", true, true),
        spinStandInItem(khmer, n++, 0, "20 coins", "២០ កាក់", "coins", 20, 35, "#FFD54F"),
        spinStandInItem(khmer, n++, 1, "$2 off", "បញ្ចុះ $២", "discount", 2, 20, "#FF7043", true, false, twoDollars),
        spinStandInItem(khmer, n++, 2, "Mystery gift", "អំណោយអាថ៌កំបាំង", "mystery", 0, 10, "#7E57C2"),
        spinStandInItem(khmer, n++, 3, "Krama scarf", "ក្រមា", "product", 1, 5, "#26C6DA"),
        spinStandInItem(khmer, n++, 4, "Try again", "សាកម្តងទៀត", "nothing", 0, 25, "#ECEFF1"),
        spinStandInItem(khmer, n++, 5, "1000 coins", "១០០០ កាក់", "coins", 1000, 1, "#EC407A", true, true),
        spinStandInItem(weekend, n++, 0, "5 coins", "៥ កាក់", "coins", 5, 60, "#FFD54F"),
        spinStandInItem(weekend, n++, 1, "Free delivery", "ដឹកជញ្ជូនឥតគិតថ្លៃ", "free_shipping", 0, 20, "#42A5F5", false, false, shipping),
        spinStandInItem(weekend, n++, 2, "Try again", "សាកម្តងទៀត", "nothing", 0, 20, "#ECEFF1", false),
    };
}

// Returns copies in display order, so changing the result does not touch the store. An unknown
// game id gives an empty list.
QList<QJsonObject> spinStandInItemsOf(const SpinStandInStore &s, const QString &gameId)
{
    QList<QJsonObject> out;
    for (const QJsonObject &item : s.items)
        if (item.value(QStringLiteral("game_id")).toString() == gameId)
            out.append(item);
    // Stable, so items with the same order keep their stored sequence. An item created without an
    // order reads as 0: added to the first wheel, it lands after "10 coins" and before "10% off".
    std::stable_sort(out.begin(), out.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value(QStringLiteral("order")).toInt() < b.value(QStringLiteral("order")).toInt();
    });
    return out;
}

// The last two digits are multiplied by 137 and wrapped at 900, which keeps the figure between 300
// and 1199. Wheel 1 gets 437, wheel 2 gets 574 and wheel 3 gets 711. The list and the statistics
// both call this, so their spin counts agree.
qint64 spinStandInSpins(const QString &gameId)
{
    // Stable demo figures per wheel, from its id.
    return 300 + (gameId.right(2).toInt() * 137) % 900;
}

// Adds the sorted items to a copy of the game. The stored record never holds an items key, so
// there is no second list to keep in step.
QJsonObject spinStandInDetail(const SpinStandInStore &s, const QJsonObject &game)
{
    QJsonObject detail = game;
    QJsonArray items;
    for (const QJsonObject &item : spinStandInItemsOf(s, game.value(QStringLiteral("_id")).toString()))
        items.append(item);
    detail.insert(QStringLiteral("items"), items);
    return detail;
}

// Builds the short form for the list: selected keys of the game plus figures derived from its
// items. The win rate is the share of the enabled weight that falls on items other than "nothing";
// on the seeded first wheel that is 86 of 100, or 0.86.
QJsonObject spinStandInSummary(const SpinStandInStore &s, const QJsonObject &game)
{
    const QString id = game.value(QStringLiteral("_id")).toString();
    const QList<QJsonObject> items = spinStandInItemsOf(s, id);
    int enabled = 0;
    int winning = 0;
    int total = 0;
    for (const QJsonObject &item : items) {
        // A missing flag counts as enabled, since an item may be created without one. Disabled
        // items still count in item_count but have no part in the weights.
        if (!item.value(QStringLiteral("is_enabled")).toBool(true))
            continue;
        ++enabled;
        // Clamped so that a negative weight could not reduce the total or push the rate out of
        // range.
        const int weight = std::max(0, item.value(QStringLiteral("weight")).toInt());
        total += weight;
        if (item.value(QStringLiteral("type")).toString() != QLatin1String("nothing"))
            winning += weight;
    }
    QJsonObject summary;
    for (const char *key : {"_id", "name", "is_enabled", "is_active", "cost_per_spin", "theme_color", "priority", "starts_at", "ends_at"})
        summary.insert(QLatin1String(key), game.value(QLatin1String(key)));
    summary.insert(QStringLiteral("item_count"), int(items.size()));
    summary.insert(QStringLiteral("enabled_item_count"), enabled);
    summary.insert(QStringLiteral("total_spins"), spinStandInSpins(id));
    // A wheel with no enabled weight reports 0 instead of dividing by zero. The seeded weekend
    // wheel has just one enabled item, a winning one of weight 60, and so reports 1.0.
    summary.insert(QStringLiteral("win_rate"), total > 0 ? double(winning) / double(total) : 0.0);
    return summary;
}

// Serves both lists, as games and items share the _id key. The pointer leads to the stored record,
// so callers edit in place, and it must not be used once the list has been appended to or erased
// from.
QJsonObject *spinStandInFind(QList<QJsonObject> &records, const QString &id)
{
    for (QJsonObject &record : records)
        if (record.value(QStringLiteral("_id")).toString() == id)
            return &record;
    return nullptr;
}

// Picks a path segment counted from the end: 0 is the last one, and 1 is the one before it, as
// needed for games/ID/activate. The segment is decoded after the split, so an encoded slash inside
// an id does not cut it in two.
QString spinStandInPathId(const FakeRequest &r, int fromEnd = 0)
{
    const QStringList parts = r.path.split(u'/');
    return QUrl::fromPercentEncoding(parts.value(parts.size() - 1 - fromEnd).toUtf8());
}

// The address a stored picture key is served from.
QString spinStandInImageUrl(const FakeRequest &r, const QString &key)
{
    // The host comes from the request, so the address leads back to whichever host and port the
    // client used. Slashes are left unencoded to keep the key's folders: "spin/a b.png" becomes
    // /media/spin/a%20b.png.
    return QStringLiteral("http://") + QString::fromUtf8(r.header("Host")) + QStringLiteral("/media/") +
           QString::fromUtf8(QUrl::toPercentEncoding(key, "/"));
}

// Copies the item keys of a create or update body, with the picture's address beside its key.
void spinStandInApplyItem(QJsonObject &item, const QJsonObject &body, const FakeRequest &r)
{
    // Only these keys are taken over, so a body cannot change _id or game_id. A key that is not
    // sent keeps its stored value, which lets an update carry just a part of the item.
    for (const char *key : {"label_en", "label_km", "type", "value", "coupon_config", "coupon_code", "weight", "color", "image",
                            "is_jackpot", "is_enabled", "order"})
        if (body.contains(QLatin1String(key)))
            item.insert(QLatin1String(key), body.value(QLatin1String(key)));
    // Read from the item after the copy, so it is the new type if one was sent and the stored one
    // otherwise. Turning a coupon item into coins therefore also drops its coupon keys, even if
    // the body sent them.
    const QString type = item.value(QStringLiteral("type")).toString();
    if (type != QLatin1String("coupon") && type != QLatin1String("discount") && type != QLatin1String("free_shipping")) {
        item.remove(QStringLiteral("coupon_config"));
        item.remove(QStringLiteral("coupon_code"));
    }
    // The address is derived again each time, so it cannot outlast its picture: a null image reads
    // as empty text, fails the prefix test and removes image_url.
    const QString image = item.value(QStringLiteral("image")).toString();
    if (image.startsWith(QLatin1String("spin/")))
        item.insert(QStringLiteral("image_url"), spinStandInImageUrl(r, image));
    else
        item.remove(QStringLiteral("image_url"));
}

// Returns the reason for refusing a body, or nothing when it is acceptable. Creating and updating
// share it, so an update has to send label_en too, even when the label stays the same.
std::optional<QString> spinStandInItemProblem(const QJsonObject &body)
{
    if (body.value(QStringLiteral("label_en")).toString().trimmed().isEmpty())
        return QStringLiteral("label_en is required");
    // The weight is optional, so it is checked only when present; zero is allowed and leaves the
    // item with no share of the draw.
    if (body.contains(QStringLiteral("weight")) && body.value(QStringLiteral("weight")).toInt() < 0)
        return QStringLiteral("weight must be zero or more");
    return std::nullopt;
}

using SpinHandler = std::function<FakeResponse(const FakeRequest &)>;

// Wraps a handler so that it runs only when both checks pass. The device is checked first, so a
// request that lacks both the header and the role gets 400, not 403. The handler is captured by
// value, as the wrapper lives on after this call.
SpinHandler spinGuard(SpinHandler handler)
{
    return [handler](const FakeRequest &r) {
        if (r.header("X-Device-Id").isEmpty())
            return FakeResponse::failure(400, QStringLiteral("X-Device-Id is required"));
        if (!isAdministrator(r))
            return FakeResponse::failure(403, QStringLiteral("Administrators only"));
        return handler(r);
    };
}

FakeResponse spinStandInMissing()
{
    return FakeResponse::failure(404, QStringLiteral("Spin game not found"));
}

// Creates and seeds one store, then registers the routes on it. The handlers hold the shared
// pointer, so the store lives as long as they do and a change made through one route is visible to
// the others. Each route goes through spinGuard; a new one needs it as well.
void installSpinRoutes(zv::testing::FakeService &service)
{
    auto s = std::make_shared<SpinStandInStore>();
    spinStandInSeed(*s);
    const QString games = QStringLiteral("super-admin/spin/games");
    // The wheels come in stored order; priority is reported but does not sort them.
    service.onHandler(QStringLiteral("GET"), games, spinGuard([s](const FakeRequest &) {
                          QJsonArray list;
                          for (const QJsonObject &game : s->games)
                              list.append(spinStandInSummary(*s, game));
                          return FakeResponse::ok(list);
                      }));
    service.onHandler(QStringLiteral("POST"), games, spinGuard([s](const FakeRequest &r) {
                          const QString name = r.jsonObject().value(QStringLiteral("name")).toString().trimmed();
                          if (name.isEmpty())
                              return FakeResponse::failure(400, QStringLiteral("name is required"));
                          // Only the name is taken from the body and the rest starts from fixed
                          // defaults. The wheel is enabled but not active, so it has to be
                          // switched on through the activate route. The first one created is
                          // number 4 and shows 300 + 548 = 848 spins.
                          const QJsonObject game{{QStringLiteral("_id"), spinStandInId("66b", s->nextGame++)},
                                                 {QStringLiteral("name"), name},
                                                 {QStringLiteral("description_en"), QString()},
                                                 {QStringLiteral("description_km"), QString()},
                                                 {QStringLiteral("is_enabled"), true},
                                                 {QStringLiteral("is_active"), false},
                                                 {QStringLiteral("priority"), 0},
                                                 {QStringLiteral("cost_per_spin"), 10},
                                                 {QStringLiteral("free_spins_per_day"), 1},
                                                 {QStringLiteral("max_spins_per_day"), 10},
                                                 {QStringLiteral("theme_color"), QStringLiteral("#FFB300")},
                                                 {QStringLiteral("starts_at"), QJsonValue::Null},
                                                 {QStringLiteral("ends_at"), QJsonValue::Null}};
                          s->games.append(game);
                          // A new wheel has no items yet, so the detail carries an empty list
                          // under the same key as for other wheels.
                          return FakeResponse::ok(spinStandInDetail(*s, game));
                      }));
    // One pattern serves reading, updating and deleting a wheel; the method tells them apart, and
    // the id is the last path segment.
    const QString game = QStringLiteral("super-admin/spin/games/*");
    service.onHandler(QStringLiteral("GET"), game, spinGuard([s](const FakeRequest &r) {
                          const QJsonObject *found = spinStandInFind(s->games, spinStandInPathId(r));
                          return found ? FakeResponse::ok(spinStandInDetail(*s, *found)) : spinStandInMissing();
                      }));
    service.onHandler(QStringLiteral("PUT"), game, spinGuard([s](const FakeRequest &r) {
                          QJsonObject *found = spinStandInFind(s->games, spinStandInPathId(r));
                          if (!found)
                              return spinStandInMissing();
                          const QJsonObject body = r.jsonObject();
                          // The name is required on an update too, while the other keys may be
                          // left out. The check comes before the loop, so a refused body changes
                          // nothing.
                          if (body.value(QStringLiteral("name")).toString().trimmed().isEmpty())
                              return FakeResponse::failure(400, QStringLiteral("name is required"));
                          // is_active is left out of this list on purpose of the split in routes:
                          // an update that sends it has no effect on it, and only the activate
                          // route changes it.
                          for (const char *key : {"name", "description_en", "description_km", "is_enabled", "priority", "cost_per_spin",
                                                  "free_spins_per_day", "max_spins_per_day", "theme_color", "starts_at", "ends_at"})
                              if (body.contains(QLatin1String(key)))
                                  found->insert(QLatin1String(key), body.value(QLatin1String(key)));
                          return FakeResponse::ok(spinStandInDetail(*s, *found));
                      }));
    service.onHandler(QStringLiteral("DELETE"), game, spinGuard([s](const FakeRequest &r) {
                          // The id is copied out of the path because the lambdas below compare
                          // against it while erase moves the records about.
                          const QString id = spinStandInPathId(r);
                          if (!spinStandInFind(s->games, id))
                              return spinStandInMissing();
                          s->games.erase(std::remove_if(s->games.begin(), s->games.end(),
                                                        [&](const QJsonObject &g) { return g.value(QStringLiteral("_id")).toString() == id; }),
                                         s->games.end());
                          // The wheel's items go with it. Left behind, they would belong to no
                          // wheel yet could still be found by id through the item routes.
                          s->items.erase(std::remove_if(s->items.begin(), s->items.end(),
                                                        [&](const QJsonObject &i) { return i.value(QStringLiteral("game_id")).toString() == id; }),
                                         s->items.end());
                          return FakeResponse::ok(QJsonObject{{QStringLiteral("deleted"), true}});
                      }));
    service.onHandler(QStringLiteral("POST"), QStringLiteral("super-admin/spin/games/*/activate"), spinGuard([s](const FakeRequest &r) {
                          // The path ends in "activate", so the id is one segment before the last.
                          QJsonObject *found = spinStandInFind(s->games, spinStandInPathId(r, 1));
                          if (!found)
                              return spinStandInMissing();
                          // A real boolean is demanded: toBool would read a missing key, a number
                          // or the text "true" as false and quietly switch the wheel off.
                          const QJsonValue wanted = r.jsonObject().value(QStringLiteral("is_active"));
                          if (!wanted.isBool())
                              return FakeResponse::failure(400, QStringLiteral("is_active must be true or false"));
                          found->insert(QStringLiteral("is_active"), wanted.toBool());
                          return FakeResponse::ok(spinStandInDetail(*s, *found));
                      }));
    service.onHandler(QStringLiteral("POST"), QStringLiteral("super-admin/spin/items"), spinGuard([s](const FakeRequest &r) {
                          const QJsonObject body = r.jsonObject();
                          const QString gameId = body.value(QStringLiteral("game_id")).toString();
                          // The wheel is looked up before the body is checked, so an unknown or
                          // missing game_id gives 404 even when the label is missing as well.
                          if (!spinStandInFind(s->games, gameId))
                              return spinStandInMissing();
                          if (const std::optional<QString> problem = spinStandInItemProblem(body))
                              return FakeResponse::failure(400, *problem);
                          // Identity and owner are set here because spinStandInApplyItem copies
                          // neither. The number is taken after the checks, so a refused body uses
                          // up no id.
                          QJsonObject item{{QStringLiteral("_id"), spinStandInId("66c", s->nextItem++)},
                                           {QStringLiteral("game_id"), gameId}};
                          spinStandInApplyItem(item, body, r);
                          s->items.append(item);
                          return FakeResponse::ok(item);
                      }));
    service.onHandler(QStringLiteral("PUT"), QStringLiteral("super-admin/spin/items/*"), spinGuard([s](const FakeRequest &r) {
                          const QJsonObject body = r.jsonObject();
                          // The reorder request matches the same wildcard as an item id, so it has
                          // to be told apart here, before the segment is looked up as an item.
                          if (spinStandInPathId(r) == QLatin1String("reorder")) {
                              const QString gameId = body.value(QStringLiteral("game_id")).toString();
                              const QJsonObject *found = spinStandInFind(s->games, gameId);
                              if (!found)
                                  return spinStandInMissing();
                              const QJsonArray ids = body.value(QStringLiteral("item_ids")).toArray();
                              // The position in the list becomes the order: sending [C, A] gives C
                              // order 0 and A order 1. An id that is unknown or belongs to another
                              // wheel is skipped but still uses up its position, which leaves a
                              // harmless gap. Items not named keep their old order and may then
                              // tie with a named one.
                              for (qsizetype order = 0; order < ids.size(); ++order)
                                  if (QJsonObject *item = spinStandInFind(s->items, ids.at(order).toString()))
                                      if (item->value(QStringLiteral("game_id")).toString() == gameId)
                                          item->insert(QStringLiteral("order"), int(order));
                              // The detail is built after the loop, so its items already come back
                              // in the new sequence.
                              return FakeResponse::ok(spinStandInDetail(*s, *found));
                          }
                          QJsonObject *item = spinStandInFind(s->items, spinStandInPathId(r));
                          if (!item)
                              return FakeResponse::failure(404, QStringLiteral("Spin item not found"));
                          // Checked before anything is copied, so a refused update leaves the
                          // stored item as it was.
                          if (const std::optional<QString> problem = spinStandInItemProblem(body))
                              return FakeResponse::failure(400, *problem);
                          spinStandInApplyItem(*item, body, r);
                          return FakeResponse::ok(*item);
                      }));
    service.onHandler(QStringLiteral("DELETE"), QStringLiteral("super-admin/spin/items/*"), spinGuard([s](const FakeRequest &r) {
                          const QString id = spinStandInPathId(r);
                          if (!spinStandInFind(s->items, id))
                              return FakeResponse::failure(404, QStringLiteral("Spin item not found"));
                          // The orders of the remaining items are not closed up; the sort only
                          // compares them, so gaps do not matter.
                          s->items.erase(std::remove_if(s->items.begin(), s->items.end(),
                                                        [&](const QJsonObject &i) { return i.value(QStringLiteral("_id")).toString() == id; }),
                                         s->items.end());
                          return FakeResponse::ok(QJsonObject{{QStringLiteral("deleted"), true}});
                      }));
    // Nothing is recorded per spin: the figures are worked out from the wheel ids, costs and
    // weights, so they stay the same until a wheel or an item changes.
    service.onHandler(QStringLiteral("GET"), QStringLiteral("super-admin/spin/stats"), spinGuard([s](const FakeRequest &r) {
                          const QString gameId = r.queryValue(QStringLiteral("game_id"));
                          QList<QJsonObject> chosen;
                          // An empty game_id selects all wheels.
                          for (const QJsonObject &g : s->games)
                              if (gameId.isEmpty() || g.value(QStringLiteral("_id")).toString() == gameId)
                                  chosen.append(g);
                          // Only a wheel that was asked for by id can be missing; with no id and
                          // no wheels left the answer is a set of zero spins.
                          if (!gameId.isEmpty() && chosen.isEmpty())
                              return spinStandInMissing();
                          qint64 spins = 0;
                          qint64 spent = 0;
                          QMap<QString, qint64> byType;
                          for (const QJsonObject &g : chosen) {
                              const QString id = g.value(QStringLiteral("_id")).toString();
                              const qint64 gameSpins = spinStandInSpins(id);
                              spins += gameSpins;
                              // Counts two thirds of the spins as paid. The multiplications come
                              // first so that the integer division loses little: for wheel 1, 437
                              // * 20 * 2 / 3 = 5826.
                              spent += gameSpins * g.value(QStringLiteral("cost_per_spin")).toInt() * 2 / 3;
                              // The weights must be summed in full before the shares can be worked
                              // out, hence two passes over the same items. Both passes must skip
                              // the same disabled items, or the shares would not fit the total.
                              qint64 total = 0;
                              const QList<QJsonObject> items = spinStandInItemsOf(*s, id);
                              for (const QJsonObject &item : items)
                                  if (item.value(QStringLiteral("is_enabled")).toBool(true))
                                      total += std::max(0, item.value(QStringLiteral("weight")).toInt());
                              // Each item gets its share of the wheel's spins by weight, added up
                              // by type across the chosen wheels. Wheel 1's coin items have
                              // weights 40, 10 and 1 and give 174 + 43 + 4 = 221. Each share is
                              // rounded down, so the counts may add up to slightly less than
                              // total_spins. The total > 0 test guards the division.
                              for (const QJsonObject &item : items)
                                  if (total > 0 && item.value(QStringLiteral("is_enabled")).toBool(true))
                                      byType[item.value(QStringLiteral("type")).toString()] +=
                                          gameSpins * std::max(0, item.value(QStringLiteral("weight")).toInt()) / total;
                          }
                          // Three quarters of the coins spent, plus a fixed 4200 when all wheels
                          // are asked for. Wheel 1 alone gives 5826 * 3 / 4 = 4369 and thus a net
                          // of 1457.
                          const qint64 awarded = spent * 3 / 4 + (gameId.isEmpty() ? 4200 : 0);
                          QJsonArray distribution;
                          // The map is ordered by key, so the types come out alphabetically. Coins
                          // are reckoned at a flat 12 per coin reward, whatever the items' own
                          // values: 221 rewards make 2652.
                          for (auto it = byType.cbegin(); it != byType.cend(); ++it)
                              distribution.append(QJsonObject{{QStringLiteral("type"), it.key()},
                                                              {QStringLiteral("count"), it.value()},
                                                              {QStringLiteral("coins"), it.key() == QLatin1String("coins") ? it.value() * 12 : 0}});
                          // paid_spins is the remainder and not a second division, so that free
                          // and paid always add up to the total: 437 splits into 145 and 292.
                          return FakeResponse::ok(QJsonObject{{QStringLiteral("total_spins"), spins},
                                                              {QStringLiteral("coins_spent"), spent},
                                                              {QStringLiteral("coins_awarded"), awarded},
                                                              {QStringLiteral("net_coins"), spent - awarded},
                                                              {QStringLiteral("spins_today"), spins / 30},
                                                              {QStringLiteral("free_spins"), spins / 3},
                                                              {QStringLiteral("paid_spins"), spins - spins / 3},
                                                              {QStringLiteral("spins_7d"), spins / 4},
                                                              {QStringLiteral("reward_distribution"), distribution}});
                      }));
}

} // namespace

// The installer is local to this file, so this object is what passes it on, under the area name
// "spin".
const RouteArea kSpinArea{"spin", installSpinRoutes};

} // namespace zv::standin
