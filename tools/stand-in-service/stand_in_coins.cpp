// The loyalty coins of the demo: the platform's coin policy, economy, cash-outs and risk events
// for the administrator, and the demo store's balance, coin promotions and rewards. Every coin
// request must name its device.
#include "stand_in_accounts.h"
#include "stand_in_catalogue.h"
#include "stand_in_routes.h"

#include "support/fake_service.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QUrl>

#include <algorithm>
#include <iterator>
#include <functional>
#include <memory>

namespace zv::standin {

namespace {

using zv::testing::FakeRequest;
using zv::testing::FakeResponse;

// Everything the coin routes read and change, in memory only. One instance is made per
// installCoinRoutes call and shared by the handlers of that call, so a reward posted through the
// seller routes shows up at once in the administrator's activity figures. The seeded totals agree
// with each other: 3,905,120 earned less 2,620,620 spent is the 1,284,500 in circulation, so
// change them together.
struct CoinStandInStore {
    // Holds exactly the three sections economy, fraud and seller. The PUT config handler merges
    // those three by name, so a section added to the seed must also be added there before it can
    // be edited.
    QJsonObject config;
    qint64 inCirculation = 1'284'500;
    qint64 reserved = 42'300;
    qint64 lifetimeEarned = 3'905'120;
    qint64 lifetimeSpent = 2'620'620;
    qint64 credited30d = 318'400;
    qint64 debited30d = 204'950;
    // The demo store's single wallet. A reward is paid out of it and is refused when it asks for
    // more than is left, so it does not go below zero.
    qint64 storeAvailable = 18'450;
    // Coins given through the reward route since the routes were installed. The seeded rewards are
    // not counted in, so the first reward of a run has the full limit before it.
    qint64 rewardedToday = 0;
    qint64 rewardedWeek = 0;
    // The lists are seeded newest first, and the routes that add to one prepend, because the GET
    // handlers send the list order as it is and do no sorting.
    QList<QJsonObject> cashouts;
    QList<QJsonObject> riskEvents;
    QList<QJsonObject> promotions;
    QList<QJsonObject> rewards;
    // Keyed by store id. A store without an entry runs on the defaults, and the policy route then
    // leaves the policy field out of its answer.
    QHash<QString, QJsonObject> sellerPolicies;
    // The customers the store may see, by id: the online orders' customers and a few typed ids.
    QHash<QString, QJsonObject> customers;
    // Wallets touched by issue and burn; a user not yet touched holds 2,500 coins.
    QHash<QString, qint64> userBalances;
    // One counter serves cash-outs, risk events and promotions alike, so two records never share a
    // number even when their kinds differ.
    int nextId = 1;
};

// The reward route enforces these two limits, and the total may reach them exactly: with 4,990
// coins given, 10 more pass and 11 are refused. The daily one is also sent as the default in the
// seller policy answer.
const qint64 kCoinDailyRewardLimit = 5000;
const qint64 kCoinWeeklyRewardLimit = 20000;

// The online orders' customers ("cust-1" ...), in the orders' order; the third one belongs to
// another store's loyalty programme and is refused.
const char *const kCoinOrderCustomers[] = {"សុខា ចាន់", "Dara Kim", "ស្រីពេជ្រ ម៉ៅ", "Vannak Chea", "ចន្ទ្រា លី",
                                           "Sophea Long", "រតនា ហេង", "Bopha Ouk", "សុភ័ក្ត្រ ឈឹម", "Pisey Nhem",
                                           "វិចិត្រ សុខ", "Mealea Tep", "Kanha Prak"};
// This customer is seeded in the store like the others, so a plain lookup would find it. Both
// routes that take a customer id must therefore compare against this id before they look it up, or
// the 403 case would turn into a normal answer.
const QString kCoinForbiddenCustomer = QStringLiteral("cust-3");

// The Z is quoted text in the format, not a computed zone, so the conversion to UTC has to come
// first; without it a local time would be labelled as UTC. All fields have a fixed width, which
// lets the strings sort in time order.
QString coinStandInUtc(const QDateTime &when)
{
    return when.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"));
}

// Makes a record id from the kind (1 cash-out, 2 risk event, 3 promotion) and the store's counter,
// padded to five digits. Each call moves the counter on, so ids depend on the seeding order: a row
// added to an early seed table shifts the ids of everything seeded after it.
QString coinStandInId(CoinStandInStore &store, int kind)
{
    return QStringLiteral("6c%1000000000000000%2").arg(kind).arg(store.nextId++, 5, 10, QLatin1Char('0'));
}

// Takes the id out of a request path by counting segments from the end. With back 0 it is the last
// segment, as in promotions/ID; with back 1 it is the one before, as in cashouts/ID/process. The
// split happens before percent-decoding, so an escaped slash inside an id does not cut it in two.
// A path that is too short gives an empty string, which then matches no record.
QString coinPathId(const FakeRequest &r, int back = 0)
{
    const QStringList parts = r.path.split(u'/');
    return QUrl::fromPercentEncoding(parts.value(parts.size() - 1 - back).toUtf8());
}

// Wraps a list in the items and total form that the list routes share. The total is the length of
// the list handed in, so a handler that filters must do so first; a filter matching 10 of 25 risk
// events reports 10.
FakeResponse coinItems(const QList<QJsonObject> &items)
{
    QJsonArray list;
    for (const QJsonObject &item : items)
        list.append(item);
    return FakeResponse::ok(QJsonObject{{QStringLiteral("items"), list}, {QStringLiteral("total"), list.size()}});
}

// The two demo stores.
bool coinKnownStore(const QString &id)
{
    return id == u"65a000000000000000000001" || id == u"65a000000000000000000002";
}

// Checks length only, after trimming, and not that the characters are hexadecimal. The caller must
// trim the id again before using it as a key, or the same user typed with a space would get a
// second wallet.
bool coinTyped24(const QString &id)
{
    return id.trimmed().size() == 24;
}

// Fills an empty store with a fixed data set whose times are all counted back from now, so lists
// look recent whenever the service starts. Values come from formulas and tables rather than random
// numbers, which keeps them the same from run to run. It must run once on a fresh store, as it
// appends and does not clear.
void seedCoinStandIn(CoinStandInStore &s, const QDateTime &now)
{
    // The redeem rate of 100 coins to the dollar and the fee of 0.07 are repeated as plain numbers
    // where cash-out amounts and balances are worked out. Changing them here alone alters what the
    // config route reports and not those sums.
    s.config = QJsonObject{
        {QStringLiteral("economy"), QJsonObject{{QStringLiteral("earn_rate_per_dollar"), 1},
                                                {QStringLiteral("redeem_rate"), 100},
                                                {QStringLiteral("first_purchase_bonus"), 50},
                                                {QStringLiteral("referral_bonus"), 100},
                                                {QStringLiteral("min_order_value_to_earn"), 5}}},
        {QStringLiteral("fraud"), QJsonObject{{QStringLiteral("daily_earn_cap"), 1000}}},
        {QStringLiteral("seller"), QJsonObject{{QStringLiteral("withdrawal_fee_pct"), 0.07},
                                               {QStringLiteral("sale_earn_rate_per_dollar"), 0.5}}}};
    // Rows run from the newest to the oldest, and the handler keeps that order. Bank rows carry no
    // account, and one bakong row has none either, so a client meets both reasons for a missing
    // bakong_account field.
    const struct {
        qint64 coins;
        const char *method;
        const char *account; // empty: none on record
        int hoursAgo;
    } cashouts[] = {{12000, "bakong", "dara_sok@aclb", 3},     {5400, "bakong", "srey.pov@wing", 9},
                    {30000, "bakong", "vanna_kim@abaa", 26},   {8000, "bank", "", 30},
                    {2500, "bakong", "sophea_long@aclb", 31},  {15000, "bank", "", 40},
                    {4200, "bakong", "chantha.lim@wing", 44},  {60000, "bakong", "mealea_tep@abaa", 50},
                    {1000, "bakong", "", 52},                  {7600, "bank", "", 60},
                    {22000, "bakong", "rithy_heng@aclb", 70},  {3300, "bakong", "pisey.nhem@wing", 75},
                    {9900, "bank", "", 90},                    {45000, "bakong", "bopha_ouk@abaa", 100}};
    for (const auto &c : cashouts) {
        // Whole-number arithmetic that drops any fraction of a coin. For 12,000 coins the fee is
        // 840, and the remaining 11,160 coins become a cash amount of 111.60.
        const qint64 fee = c.coins * 7 / 100;
        QJsonObject cashout{{QStringLiteral("_id"), coinStandInId(s, 1)},
                            {QStringLiteral("coins"), c.coins},
                            {QStringLiteral("fee_coins"), fee},
                            {QStringLiteral("cash_amount"), double(c.coins - fee) / 100.0},
                            {QStringLiteral("method"), QString::fromLatin1(c.method)},
                            {QStringLiteral("status"), QStringLiteral("pending")},
                            {QStringLiteral("created_at"), coinStandInUtc(now.addSecs(-3600LL * c.hoursAgo))}};
        // An empty account leaves the field out altogether instead of sending an empty string, so
        // clients must cope with its absence.
        if (*c.account)
            cashout.insert(QStringLiteral("bakong_account"), QString::fromLatin1(c.account));
        s.cashouts.append(cashout);
    }
    // Risk events of every band; a few were reversed already, some came without a device or an IP.
    const char *const actions[] = {"earn", "redeem", "transfer", "reward", "cashout"};
    // The modulus 6 in the signal loop below is the length of this table, and the modulus 5 used
    // for users and actions is the length of theirs. Shortening a table without its modulus would
    // read past its end.
    const char *const signalCodes[] = {"velocity", "device_shared", "ip_mismatch", "new_account", "round_amounts", "night_activity"};
    const char *const users[] = {"65b000000000000000000011", "65b000000000000000000012", "65b000000000000000000013",
                                 "65b000000000000000000014", "65b000000000000000000015"};
    // Each field takes its value from n through a different modulus, so that bands, statuses and
    // missing fields overlap in varied ways. User and action share the modulus 5, so a given user
    // always appears with the same action.
    for (int n = 0; n < 25; ++n) {
        // As 37 and 100 have no common factor, the 25 scores are all different. The first three
        // are 11, 48 and 85, which fall into normal, review and block in turn.
        const int score = (n * 37 + 11) % 100;
        // Block starts at 71 and review at 31, so 70 is still review and 30 would be normal. Over
        // the 25 events this gives 8 normal, 10 review and 7 block.
        const QString band = score >= 71 ? QStringLiteral("block") : score >= 31 ? QStringLiteral("review") : QStringLiteral("normal");
        // An event gets one to three signals, with codes that differ inside the event because they
        // are neighbours in the table. For n = 2 and score 85 the weights are 47, 33 and 26: five
        // plus the score divided by 2, 3 and 4, rounded down.
        QJsonArray signalList;
        for (int k = 0; k < 1 + n % 3; ++k)
            signalList.append(QJsonObject{{QStringLiteral("code"), QString::fromLatin1(signalCodes[(n + k) % 6])},
                                          {QStringLiteral("weight"), 5 + (score / (k + 2))}});
        // The sixth of every six events is confirmed fraud and is also the one marked reversed;
        // the two tests must stay alike to keep that link. Of the rest, n = 6, 13 and 20 are
        // cleared and the others stay open. Events lie 45 minutes apart, so the oldest is under 19
        // hours old at seeding, and the dashboard can count them all as the last 24 hours.
        QJsonObject event{{QStringLiteral("_id"), coinStandInId(s, 2)},
                          {QStringLiteral("user_id"), QString::fromLatin1(users[n % 5])},
                          {QStringLiteral("action"), QString::fromLatin1(actions[n % 5])},
                          {QStringLiteral("amount"), 100 * (1 + (n * 13) % 40)},
                          {QStringLiteral("score"), score},
                          {QStringLiteral("band"), band},
                          {QStringLiteral("status"), n % 6 == 5 ? QStringLiteral("confirmed_fraud") : n % 7 == 6 ? QStringLiteral("cleared") : QStringLiteral("open")},
                          {QStringLiteral("signals"), signalList},
                          {QStringLiteral("reversed"), n % 6 == 5},
                          {QStringLiteral("created_at"), coinStandInUtc(now.addSecs(-2700LL * (n + 1)))}};
        // The address is missing for n = 3, 7, 11 and so on, and the device id below for n = 4, 9,
        // 14 and so on. Event 19 has neither, which covers the case where both are absent.
        if (n % 4 != 3)
            event.insert(QStringLiteral("ip_address"), QStringLiteral("203.144.75.%1").arg(20 + n));
        if (n % 5 != 4)
            event.insert(QStringLiteral("device_id"), QStringLiteral("android-7f3a%1").arg(n, 2, 10, QLatin1Char('0')));
        s.riskEvents.append(event);
    }
    // The second demo store is flagged with its own limits; the first one runs on the defaults.
    s.sellerPolicies.insert(QStringLiteral("65a000000000000000000002"),
                            QJsonObject{{QStringLiteral("daily_reward_limit"), 1000},
                                        {QStringLiteral("weekly_reward_limit"), 4000},
                                        {QStringLiteral("max_active_promotions"), 3},
                                        {QStringLiteral("withdrawal_enabled"), false},
                                        {QStringLiteral("flagged"), true},
                                        {QStringLiteral("flag_reason"), QStringLiteral("Many rewards to one customer · រង្វាន់ច្រើនពេកដល់អតិថិជនម្នាក់")}});
    // The product numbers in the table below are positions in this array, up to 8. Reordering the
    // seeded products would quietly move the promotions to other products, and a position past the
    // end would leave the promotion without a product id.
    const QJsonArray &catalogue = seededPosProducts();
    // The rows cover the cases a client has to show: products and the whole store, titles in one
    // language or in none, inactive rows, no stock limit, no end date, and one active row whose
    // stock of 80 is used up. In three columns a marker value stands for an absent field, and the
    // loop below turns it into a missing key.
    const struct {
        int product; // -1: the whole store
        const char *type;
        const char *en;
        const char *km;
        int value;
        bool active;
        int stockLimit; // 0: none
        int stockUsed;
        int endsInDays; // 0: no end
    } promotions[] = {
        {0, "fixed_coin_price", "Iced Coffee for coins", "កាហ្វេទឹកកកដោយកាក់", 150, true, 200, 37, 27},
        {8, "bonus_coins", "Bonus coins on Num Pang", "កាក់បន្ថែមលើនំបុ័ង", 20, true, 0, 0, 14},
        {2, "bogo_coins", "Two Sugarcane Juices", "ទឹកអំពៅពីរកែវ", 100, false, 50, 3, 0},
        {-1, "bonus_coins", "", "កាក់បន្ថែមទាំងហាង", 10, true, 0, 0, 45},
        {1, "fixed_coin_price", "", "", 120, true, 80, 80, 5},
        {3, "fixed_coin_price", "Fresh Coconut", "", 90, true, 30, 12, 0},
        {-1, "bogo_coins", "Weekend double coins", "កាក់ទ្វេដងចុងសប្ដាហ៍", 2, true, 0, 0, 9},
        {5, "bonus_coins", "", "កាក់បន្ថែមលើនំ", 15, false, 0, 0, 0},
        {6, "fixed_coin_price", "Spring Rolls with coins", "ណែមចៀនដោយកាក់", 200, true, 100, 64, 60},
        {4, "bogo_coins", "Lemon Tea pair", "", 60, true, 40, 0, 21},
        {-1, "bonus_coins", "Khmer New Year bonus", "ប្រាក់រង្វាន់ចូលឆ្នាំខ្មែរ", 50, false, 500, 120, 120},
        {7, "fixed_coin_price", "T-Shirt for 900 coins", "អាវយឺតដោយ 900 កាក់", 900, true, 10, 9, 30},
    };
    for (const auto &p : promotions) {
        const QString type = QString::fromLatin1(p.type);
        // The number goes under a key that depends on the type: fixed_coin_price uses coin_price,
        // while bonus_coins and bogo_coins use their own name as the key. The first row therefore
        // carries coin_price 150 and the second bonus_coins 20. The POST handler reads the amount
        // by the same mapping, so the two must change together.
        QJsonObject promotion{{QStringLiteral("_id"), coinStandInId(s, 3)},
                              {QStringLiteral("type"), type},
                              {QStringLiteral("title"), QJsonObject{{QStringLiteral("en"), QString::fromUtf8(p.en)},
                                                                    {QStringLiteral("km"), QString::fromUtf8(p.km)}}},
                              {type == u"fixed_coin_price" ? QStringLiteral("coin_price") : type, p.value},
                              {QStringLiteral("starts_at"), coinStandInUtc(now.addDays(-3))},
                              {QStringLiteral("stock_used"), p.stockUsed},
                              {QStringLiteral("per_user_limit"), 2},
                              {QStringLiteral("is_active"), p.active}};
        // Zero is a valid position, so the test has to include it; only -1 means the whole store
        // and leaves the product id out.
        if (p.product >= 0)
            promotion.insert(QStringLiteral("product_id"), catalogue[p.product].toObject().value(QStringLiteral("_id")));
        // Left out when zero, because a limit of 0 sent as a number could be read as no stock at
        // all instead of no limit.
        if (p.stockLimit > 0)
            promotion.insert(QStringLiteral("stock_limit"), p.stockLimit);
        if (p.endsInDays > 0)
            promotion.insert(QStringLiteral("ends_at"), coinStandInUtc(now.addDays(p.endsInDays)));
        s.promotions.append(promotion);
    }
    const char *const reasons[] = {"ភ្ញៀវប្រចាំ · Loyal customer", "Birthday treat · ខួបកំណើត", "Review thanks",
                                   "អរគុណសម្រាប់ការវាយតម្លៃ", "Welcome back", "Sorry for the late delivery · សុំទោស",
                                   "Big order thanks", "ជូនពរឆ្នាំថ្មី"};
    // Sixty rewards are enough to need several pages, for example three pages of 20. They go back
    // in steps of 11 hours from two hours ago, so appending keeps them newest first.
    for (int i = 0; i < 60; ++i) {
        // Even rows belong to one customer, who so receives 30 of the 60 rewards. Odd rows are
        // spread over the order customers by i % 13 + 1, which must stay within the 13 names
        // above; i = 3 gives cust-4.
        const QString customer = i % 2 == 0 ? QStringLiteral("65c000000000000000000001") : QStringLiteral("cust-%1").arg(i % 13 + 1);
        // Amounts run from 10 to 150 in steps of ten. Row 0 gives 10 coins and row 1 gives 80.
        s.rewards.append(QJsonObject{{QStringLiteral("coins"), 10 * (1 + (i * 7) % 15)},
                                     {QStringLiteral("reason"), QString::fromUtf8(reasons[i % std::size(reasons)])},
                                     {QStringLiteral("customer_id"), customer},
                                     {QStringLiteral("created_at"), coinStandInUtc(now.addSecs(-3600LL * (2 + i * 11)))}});
    }

    // Customers: balance and recent movements, newest first.
    auto movement = [&now](const char *type, qint64 amount, const char *note, int daysAgo) {
        // The amount is signed: coins received are positive and coins spent are negative. An empty
        // note is kept as an empty string, so the field is present in every movement.
        return QJsonObject{{QStringLiteral("type"), QString::fromLatin1(type)},
                           {QStringLiteral("amount"), amount},
                           {QStringLiteral("note"), QString::fromUtf8(note)},
                           {QStringLiteral("created_at"), coinStandInUtc(now.addDays(-daysAgo))}};
    };
    auto customer = [](const QString &name, qint64 coins, const QJsonArray &recent) {
        return QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("coins"), coins}, {QStringLiteral("recent"), recent}};
    };
    // The index decides the case. The first customer has a long and varied history, the second has
    // no coins and no movements, and the rest get one earn and one redeem. Balances are set by
    // 1200 + i * 415 (2,030 for i = 2) and are not the sum of the movements shown.
    for (int i = 0; i < int(std::size(kCoinOrderCustomers)); ++i) {
        const QString id = QStringLiteral("cust-%1").arg(i + 1);
        QJsonArray recent;
        if (i == 0) {
            // Includes the odd shapes a client must render: a manual deduction without a note, a
            // bonus without a note and an earning of zero coins.
            recent = QJsonArray{movement("earn", 35, "Order ORD-2611001", 1),       movement("redeem", -150, "កាហ្វេទឹកកក · Iced Coffee", 2),
                                movement("manual_adjust", -200, "", 4),             movement("reward", 50, "Happy birthday!", 6),
                                movement("earn", 12, "Order ORD-2611014", 9),       movement("earn_bonus", 10, "", 12),
                                movement("redeem", -90, "ដូងស្រស់ · Fresh Coconut", 15), movement("earn", 0, "Order ORD-2611027", 20)};
        } else if (i != 1) {
            // The note still holds its placeholder here, because the helper takes a plain string.
            // The lines below fill in the order number, so i = 3 ends as ORD-2611004.
            recent = QJsonArray{movement("earn", 20 + i * 3, "Order ORD-2611%1", 2), movement("redeem", -(40 + i * 5), "", 8)};
            // Reading an element out of the array gives a copy, so the changed object has to be
            // put back with replace; without that step the placeholder would reach the client.
            QJsonObject first = recent[0].toObject();
            first.insert(QStringLiteral("note"), QStringLiteral("Order ORD-2611%1").arg(i + 1, 3, 10, QLatin1Char('0')));
            recent.replace(0, first);
        }
        s.customers.insert(id, customer(QString::fromUtf8(kCoinOrderCustomers[i]), i == 1 ? 0 : 1200 + i * 415, recent));
    }
    // The receiver of the even-numbered rewards above, under a 24-character id of the kind a
    // person types in, in contrast to the cust- ids.
    s.customers.insert(QStringLiteral("65c000000000000000000001"),
                       customer(QStringLiteral("សុខ ចាន់ដារ៉ា · Sok Chandara"), 2450,
                                QJsonArray{movement("earn", 35, "Order ZV-1042", 1), movement("redeem", -150, "កាហ្វេទឹកកក · Iced Coffee", 4)}));
    // Has coins but no movements, which differs from the second order customer, whose balance is
    // zero as well.
    s.customers.insert(QStringLiteral("65c000000000000000000002"), customer(QStringLiteral("Lina Chhay"), 600, QJsonArray{}));
}

// The customer as the store sees it; coins are worth a cent each and 41 riel.
QJsonObject coinCustomerView(const QJsonObject &c)
{
    // The money values are worked out from the coins on each request and not stored, so they
    // cannot drift from the balance. For 2,450 coins the view shows 24.50 dollars and 100,450
    // riel.
    const qint64 coins = c.value(QStringLiteral("coins")).toInteger();
    return QJsonObject{{QStringLiteral("customer"), QJsonObject{{QStringLiteral("name"), c.value(QStringLiteral("name"))}}},
                       {QStringLiteral("balance"), QJsonObject{{QStringLiteral("coins"), coins},
                                                               {QStringLiteral("usd"), double(coins) / 100.0},
                                                               {QStringLiteral("khr"), coins * 41}}},
                       {QStringLiteral("recent"), c.value(QStringLiteral("recent"))}};
}

FakeResponse coinForbiddenCustomer()
{
    // The body is built by hand so that it can carry an error_code next to the message. Both
    // customer routes use it and so give the same refusal.
    return FakeResponse::body(403, QJsonObject{{QStringLiteral("success"), false},
                                               {QStringLiteral("message"), QStringLiteral("This customer belongs to another store")},
                                               {QStringLiteral("error_code"), QStringLiteral("FORBIDDEN")}});
}

// Built anew for each request, so coins issued or burned show in the next answer. The liability
// counts a hundred coins to the dollar: 1,284,500 coins make 12,845 dollars. The number of wallets
// is fixed and does not follow the balances.
QJsonObject coinEconomyOf(const CoinStandInStore &s)
{
    return QJsonObject{{QStringLiteral("in_circulation"), s.inCirculation},
                       {QStringLiteral("circulation_usd_liability"), double(s.inCirculation) / 100.0},
                       {QStringLiteral("reserved"), s.reserved},
                       {QStringLiteral("wallets"), 8421},
                       {QStringLiteral("lifetime_earned"), s.lifetimeEarned},
                       {QStringLiteral("lifetime_spent"), s.lifetimeSpent},
                       {QStringLiteral("flow_30d"), QJsonObject{{QStringLiteral("credited"), QJsonObject{{QStringLiteral("coins"), s.credited30d}}},
                                                                {QStringLiteral("debited"), QJsonObject{{QStringLiteral("coins"), s.debited30d}}}}}};
}

using CoinHandler = std::function<FakeResponse(const FakeRequest &)>;

// Coin requests name their device; administrators' routes also need the administrator.
CoinHandler coinGuard(bool admin, CoinHandler handler)
{
    // The device is checked before the role, so a request that lacks the header gets 400 even when
    // the caller is not an administrator either. The handler runs only after both checks pass and
    // need not repeat them. It is captured by value because the returned function outlives this
    // call.
    return [admin, handler](const FakeRequest &r) {
        if (r.header("X-Device-Id").isEmpty())
            return FakeResponse::failure(400, QStringLiteral("X-Device-Id is required"));
        if (admin && !isAdministrator(r))
            return FakeResponse::failure(403, QStringLiteral("Administrators only"));
        return handler(r);
    };
}

void installCoinRoutes(zv::testing::FakeService &service)
{
    // Each handler captures this pointer by value, so the store lives as long as any of them does.
    // A reference to a local store would dangle as soon as this function returned. Calling the
    // function for another service starts from a fresh store.
    auto s = std::make_shared<CoinStandInStore>();
    seedCoinStandIn(*s, QDateTime::currentDateTimeUtc());
    const QString get = QStringLiteral("GET"), post = QStringLiteral("POST"), put = QStringLiteral("PUT"),
                  del = QStringLiteral("DELETE");

    service.onHandler(get, QStringLiteral("admin/coins/config"), coinGuard(true, [s](const FakeRequest &) {
                          return FakeResponse::ok(s->config);
                      }));
    service.onHandler(put, QStringLiteral("admin/coins/config"), coinGuard(true, [s](const FakeRequest &r) {
                          const QJsonObject body = r.jsonObject();
                          // A merge one level deep. Sending economy with redeem_rate 120 changes
                          // that key and leaves the other economy keys alone, but a nested object
                          // inside a section would be replaced whole. A section missing from the
                          // body reads as an empty object and changes nothing, and unknown
                          // sections are ignored.
                          for (const char *section : {"economy", "fraud", "seller"}) {
                              QJsonObject merged = s->config.value(QLatin1String(section)).toObject();
                              const QJsonObject given = body.value(QLatin1String(section)).toObject();
                              for (auto it = given.begin(); it != given.end(); ++it)
                                  merged.insert(it.key(), it.value());
                              s->config.insert(QLatin1String(section), merged);
                          }
                          return FakeResponse::ok(s->config);
                      }));
    service.onHandler(get, QStringLiteral("admin/coins/economy"),
                      coinGuard(true, [s](const FakeRequest &) { return FakeResponse::ok(coinEconomyOf(*s)); }));
    for (const char *kind : {"issue", "burn"}) {
        // Worked out once per route and captured by value, so one handler body serves both
        // directions and differs only in the sign and in the balance check.
        const bool issuing = QLatin1String(kind) == u"issue";
        service.onHandler(post, QStringLiteral("admin/coins/") + QLatin1String(kind),
                          coinGuard(true, [s, issuing](const FakeRequest &r) {
                              const QJsonObject body = r.jsonObject();
                              // Gives 0 when the value is missing, is not a number or has a
                              // fraction, so the test for a positive number below refuses those
                              // cases too.
                              const qint64 coins = body.value(QStringLiteral("coins")).toInteger();
                              if (!coinTyped24(body.value(QStringLiteral("user_id")).toString()) || coins <= 0)
                                  return FakeResponse::failure(422, QStringLiteral("A user id of 24 characters and a positive number of coins"));
                              const QString user = body.value(QStringLiteral("user_id")).toString().trimmed();
                              // A user seen for the first time starts from 2,500 coins, and the
                              // wallet is stored only once a request succeeds. These wallets are
                              // separate from the customers of the seller routes.
                              const qint64 before = s->userBalances.value(user, 2500);
                              // Burning the exact balance is allowed and leaves zero. With this
                              // check before any change, a wallet cannot go negative and a refused
                              // burn leaves the totals as they were.
                              if (!issuing && coins > before)
                                  return FakeResponse::failure(422, QStringLiteral("The burn is larger than the user's balance"));
                              const qint64 after = before + (issuing ? coins : -coins);
                              s->userBalances.insert(user, after);
                              // The circulation moves by the same amount as the wallet, while the
                              // 30-day counters only grow, one for each direction. Burning 500
                              // coins from a new user gives a balance of 2,000, a circulation of
                              // 1,284,000 and 205,450 debited.
                              s->inCirculation += issuing ? coins : -coins;
                              (issuing ? s->credited30d : s->debited30d) += coins;
                              return FakeResponse::ok(QJsonObject{{QStringLiteral("new_balance"), after}});
                          }));
    }
    service.onHandler(get, QStringLiteral("admin/coins/cashouts"), coinGuard(true, [s](const FakeRequest &r) {
                          // Without a status the whole list is returned; otherwise the text must
                          // match exactly. A status nobody has gives an empty list, not an error.
                          const QString status = r.queryValue(QStringLiteral("status"));
                          QList<QJsonObject> out;
                          for (const QJsonObject &c : s->cashouts)
                              if (status.isEmpty() || c.value(QStringLiteral("status")).toString() == status)
                                  out.append(c);
                          return coinItems(out);
                      }));
    service.onHandler(post, QStringLiteral("admin/coins/cashouts/*/process"), coinGuard(true, [s](const FakeRequest &r) {
                          const QString id = coinPathId(r, 1);
                          const QString action = r.jsonObject().value(QStringLiteral("action")).toString();
                          // Turns the action word into the stored status, which is a different
                          // word for approve and reject. An empty result marks an unknown action,
                          // and as it is tested before the search, a bad action on an unknown id
                          // answers 422 and not 404.
                          const QString status = action == u"approve" ? QStringLiteral("approved")
                              : action == u"reject"                   ? QStringLiteral("rejected")
                              : action == u"paid"                     ? QStringLiteral("paid")
                                                                      : QString();
                          if (status.isEmpty())
                              return FakeResponse::failure(422, QStringLiteral("action must be approve, reject or paid"));
                          // Iterates by reference, so the change is made in the stored list and
                          // the next GET sees it; a copy would be lost.
                          for (QJsonObject &c : s->cashouts)
                              if (c.value(QStringLiteral("_id")).toString() == id) {
                                  // Only a pending cash-out can be processed, so the first
                                  // accepted action is final here and a repeated request gets 422
                                  // without changing the record.
                                  if (c.value(QStringLiteral("status")).toString() != u"pending")
                                      return FakeResponse::failure(422, QStringLiteral("This cash-out was processed already"));
                                  c.insert(QStringLiteral("status"), status);
                                  // The administrator's reason stands beside the seller's note.
                                  const QString reason = r.jsonObject().value(QStringLiteral("reason")).toString().trimmed();
                                  if (!reason.isEmpty())
                                      c.insert(QStringLiteral("admin_reason"), reason);
                                  return FakeResponse::ok(c);
                              }
                          return FakeResponse::failure(404, QStringLiteral("Cash-out not found"));
                      }));
    service.onHandler(get, QStringLiteral("admin/coins/fraud/dashboard"), coinGuard(true, [s](const FakeRequest &) {
                          // Counted from the events on each request, so a resolved event shows at
                          // once. The open queue takes events that are both open and in the review
                          // band; blocked ones are left out. On the seeded data the bands are 8,
                          // 10 and 7, and the queue holds 6.
                          qint64 normal = 0, review = 0, block = 0, open = 0;
                          for (const QJsonObject &e : s->riskEvents) {
                              const QString band = e.value(QStringLiteral("band")).toString();
                              (band == u"block" ? block : band == u"review" ? review : normal) += 1;
                              if (e.value(QStringLiteral("status")).toString() == u"open" && band == u"review")
                                  ++open;
                          }
                          return FakeResponse::ok(QJsonObject{
                              {QStringLiteral("by_band"), QJsonObject{{QStringLiteral("normal"), normal},
                                                                      {QStringLiteral("review"), review},
                                                                      {QStringLiteral("block"), block}}},
                              {QStringLiteral("open_review_queue"), open},
                              {QStringLiteral("blocks_24h"), block},
                              {QStringLiteral("top_risky_users"),
                               QJsonArray{QJsonObject{{QStringLiteral("user_id"), QStringLiteral("65b000000000000000000011")},
                                                      {QStringLiteral("events"), 2},
                                                      {QStringLiteral("max_score"), 72}},
                                          QJsonObject{{QStringLiteral("user_id"), QStringLiteral("65b000000000000000000012")},
                                                      {QStringLiteral("events"), 1},
                                                      {QStringLiteral("max_score"), 91}}}}});
                      }));
    service.onHandler(get, QStringLiteral("admin/coins/fraud/events"), coinGuard(true, [s](const FakeRequest &r) {
                          // Works like the status filter of the cash-outs: no band returns every
                          // event, and the order of the list is kept.
                          const QString band = r.queryValue(QStringLiteral("band"));
                          QList<QJsonObject> out;
                          for (const QJsonObject &e : s->riskEvents)
                              if (band.isEmpty() || e.value(QStringLiteral("band")).toString() == band)
                                  out.append(e);
                          return coinItems(out);
                      }));
    service.onHandler(post, QStringLiteral("admin/coins/fraud/events/*/resolve"), coinGuard(true, [s](const FakeRequest &r) {
                          const QString id = coinPathId(r, 1);
                          const QJsonObject body = r.jsonObject();
                          for (QJsonObject &e : s->riskEvents)
                              if (e.value(QStringLiteral("_id")).toString() == id) {
                                  e.insert(QStringLiteral("status"), body.value(QStringLiteral("decision")).toString());
                                  // A reversal only goes one way. When reverse is false or
                                  // missing, the flag is left untouched, so resolving an event
                                  // again does not undo an earlier reversal.
                                  if (body.value(QStringLiteral("reverse")).toBool())
                                      e.insert(QStringLiteral("reversed"), true);
                                  return FakeResponse::ok(e);
                              }
                          return FakeResponse::failure(404, QStringLiteral("Risk event not found"));
                      }));
    service.onHandler(get, QStringLiteral("admin/coins/sellers/*/activity"), coinGuard(true, [s](const FakeRequest &r) {
                          const QString store = coinPathId(r, 1);
                          if (!coinKnownStore(store))
                              return FakeResponse::failure(404, QStringLiteral("Store not found"));
                          // A store without a policy of its own yields an empty object here, and
                          // so reads as not flagged.
                          const bool flagged = s->sellerPolicies.value(store).value(QStringLiteral("flagged")).toBool();
                          // Today's figure is a base of 200 plus what the reward route has given
                          // in this run, so after a reward of 50 coins it reads 250. The other
                          // figures are fixed, apart from the flag.
                          return FakeResponse::ok(QJsonObject{
                              {QStringLiteral("rewards_today"), QJsonObject{{QStringLiteral("coins"), 200 + s->rewardedToday},
                                                                            {QStringLiteral("count"), 4}}},
                              {QStringLiteral("rewards_week"), QJsonObject{{QStringLiteral("coins"), 1350}, {QStringLiteral("count"), 23}}},
                              {QStringLiteral("cashouts_by_status"),
                               QJsonObject{{QStringLiteral("pending"), QJsonObject{{QStringLiteral("count"), 1}}},
                                           {QStringLiteral("paid"), QJsonObject{{QStringLiteral("count"), 6}}}}},
                              {QStringLiteral("active_promotions"), 2},
                              {QStringLiteral("flagged"), flagged}});
                      }));
    service.onHandler(get, QStringLiteral("admin/coins/sellers/*/policy"), coinGuard(true, [s](const FakeRequest &r) {
                          const QString id = coinPathId(r, 1);
                          if (!coinKnownStore(id))
                              return FakeResponse::failure(404, QStringLiteral("Store not found"));
                          QJsonObject out{{QStringLiteral("defaults"), QJsonObject{{QStringLiteral("daily_reward_limit"), kCoinDailyRewardLimit},
                                                                                   {QStringLiteral("weekly_reward_limit"), 2500},
                                                                                   {QStringLiteral("max_active_promotions"), 5},
                                                                                   {QStringLiteral("withdrawal_enabled"), true}}}};
                          // The policy key is present only for a store with limits of its own,
                          // which is how a client tells a store on the defaults from one set up
                          // separately. At the start only the second demo store has it.
                          if (s->sellerPolicies.contains(id))
                              out.insert(QStringLiteral("policy"), s->sellerPolicies.value(id));
                          return FakeResponse::ok(out);
                      }));
    service.onHandler(put, QStringLiteral("admin/coins/sellers/*/policy"), coinGuard(true, [s](const FakeRequest &r) {
                          const QString id = coinPathId(r, 1);
                          if (!coinKnownStore(id))
                              return FakeResponse::failure(404, QStringLiteral("Store not found"));
                          // Replaces the whole policy, unlike the config route, which merges. A
                          // key left out of the body is gone afterwards, so the client has to send
                          // the complete policy, the flag and its reason included.
                          s->sellerPolicies.insert(id, r.jsonObject());
                          return FakeResponse::ok(r.jsonObject());
                      }));

    service.onHandler(get, QStringLiteral("seller/coins/balance"), coinGuard(false, [s](const FakeRequest &) {
                          // Available coins and their dollar value follow the rewards given; the
                          // other figures are fixed. At the start they agree, as 64,210 earned
                          // less 45,760 spent is the 18,450 available, worth 184.50 dollars.
                          return FakeResponse::ok(QJsonObject{{QStringLiteral("reserved"), 1200},
                                                              {QStringLiteral("available"), s->storeAvailable},
                                                              {QStringLiteral("status"), QStringLiteral("active")},
                                                              {QStringLiteral("redeem_rate"), 100},
                                                              {QStringLiteral("coin_value_usd"), double(s->storeAvailable) / 100.0},
                                                              {QStringLiteral("lifetime_earned"), 64'210},
                                                              {QStringLiteral("lifetime_spent"), 45'760}});
                      }));
    service.onHandler(get, QStringLiteral("seller/coins/promotions"),
                      coinGuard(false, [s](const FakeRequest &) { return coinItems(s->promotions); }));
    service.onHandler(post, QStringLiteral("seller/coins/promotions"), coinGuard(false, [s](const FakeRequest &r) {
                          QJsonObject promotion = r.jsonObject();
                          const QString type = promotion.value(QStringLiteral("type")).toString();
                          // Names the key that must hold the amount for this type. Any type other
                          // than the two named ones, a missing one included, is checked against
                          // coin_price.
                          const char *amountKey = type == u"bonus_coins" ? "bonus_coins" : type == u"bogo_coins" ? "bogo_coins" : "coin_price";
                          // Catches a missing key, zero, a negative number and a fraction alike,
                          // since a value that is not a whole number reads as 0.
                          if (promotion.value(QLatin1String(amountKey)).toInteger() < 1)
                              return FakeResponse::failure(422, QStringLiteral("A coin promotion needs a whole number of coins"));
                          // Set after the body is taken over, so an id or a used stock sent by the
                          // client is overwritten by the service's own values.
                          promotion.insert(QStringLiteral("_id"), coinStandInId(*s, 3));
                          promotion.insert(QStringLiteral("stock_used"), 0);
                          // A default only: a promotion sent with is_active false stays inactive.
                          if (!promotion.contains(QStringLiteral("is_active")))
                              promotion.insert(QStringLiteral("is_active"), true);
                          // Goes to the front to keep the newest first, so the next GET shows it
                          // at the top.
                          s->promotions.prepend(promotion);
                          return FakeResponse::body(201, QJsonObject{{QStringLiteral("success"), true}, {QStringLiteral("data"), promotion}});
                      }));
    service.onHandler(put, QStringLiteral("seller/coins/promotions/*"), coinGuard(false, [s](const FakeRequest &r) {
                          const QString id = coinPathId(r);
                          for (QJsonObject &p : s->promotions)
                              if (p.value(QStringLiteral("_id")).toString() == id) {
                                  const QJsonObject body = r.jsonObject();
                                  // Merges the body into the stored promotion, so a request with
                                  // only is_active switches it on or off and keeps the rest. The
                                  // id is skipped because later requests find the promotion by it.
                                  for (auto it = body.begin(); it != body.end(); ++it)
                                      if (it.key() != u"_id")
                                          p.insert(it.key(), it.value());
                                  return FakeResponse::ok(p);
                              }
                          return FakeResponse::failure(404, QStringLiteral("Coin promotion not found"));
                      }));
    service.onHandler(del, QStringLiteral("seller/coins/promotions/*"), coinGuard(false, [s](const FakeRequest &r) {
                          const QString id = coinPathId(r);
                          const auto it = std::find_if(s->promotions.begin(), s->promotions.end(), [&](const QJsonObject &p) {
                              return p.value(QStringLiteral("_id")).toString() == id;
                          });
                          // This test must come before the erase, since erasing the end position
                          // is undefined. A second delete of the same id ends here with 404.
                          if (it == s->promotions.end())
                              return FakeResponse::failure(404, QStringLiteral("Coin promotion not found"));
                          s->promotions.erase(it);
                          return FakeResponse::ok(QJsonValue::Null);
                      }));
    service.onHandler(get, QStringLiteral("seller/coins/rewards"), coinGuard(false, [s](const FakeRequest &r) {
                          // One page of the newest rewards.
                          const int page = std::max(1, r.queryValue(QStringLiteral("page")).toInt());
                          // A missing limit also reads as 0 and becomes 1, so a client that wants
                          // a full page has to send the number.
                          const int limit = std::clamp(r.queryValue(QStringLiteral("limit")).toInt(), 1, 100);
                          // Page 2 with a limit of 20 starts at reward 20. The page is widened
                          // before the multiplication, so on 64-bit builds a huge page number does
                          // not overflow; it lies past the end and gives an empty list.
                          return coinItems(s->rewards.mid(qsizetype(page - 1) * limit, limit));
                      }));
    service.onHandler(post, QStringLiteral("seller/coins/rewards"), coinGuard(false, [s](const FakeRequest &r) {
                          const QJsonObject body = r.jsonObject();
                          // Kept as a JSON value so that its type can be tested: the text "50" is
                          // refused although it looks like a number, and so is 2.5.
                          const QJsonValue coinsValue = body.value(QStringLiteral("coins"));
                          const qint64 coins = coinsValue.toInteger();
                          const QString id = body.value(QStringLiteral("customer_id")).toString().trimmed();
                          if (!coinsValue.isDouble() || coinsValue.toDouble() != double(coins) || coins <= 0
                              || body.value(QStringLiteral("reason")).toString().trimmed().isEmpty())
                              return FakeResponse::failure(422, QStringLiteral("A whole positive number of coins and a reason"));
                          // Comes before the lookup because this customer does exist in the store.
                          // The checks that follow all stand ahead of the first change, so a
                          // refused reward leaves wallet, counters and customer as they were.
                          if (id == kCoinForbiddenCustomer)
                              return coinForbiddenCustomer();
                          if (!s->customers.contains(id))
                              return FakeResponse::failure(404, QStringLiteral("Customer not found"));
                          if (s->rewardedToday + coins > kCoinDailyRewardLimit)
                              return FakeResponse::failure(422, QStringLiteral("Daily reward limit reached"));
                          if (s->rewardedWeek + coins > kCoinWeeklyRewardLimit)
                              return FakeResponse::failure(422, QStringLiteral("Weekly reward limit reached"));
                          if (coins > s->storeAvailable)
                              return FakeResponse::failure(422, QStringLiteral("Not enough coins in the store wallet"));
                          // The first step that changes state. From here on the request cannot
                          // fail, so the counters, the wallet, the reward list and the customer
                          // move together.
                          s->rewardedToday += coins;
                          s->rewardedWeek += coins;
                          s->storeAvailable -= coins;
                          const QString reason = body.value(QStringLiteral("reason")).toString().trimmed();
                          // Taken once and used for both the reward and the customer's movement,
                          // so the two records carry the same time.
                          const QString now = coinStandInUtc(QDateTime::currentDateTimeUtc());
                          s->rewards.prepend(QJsonObject{{QStringLiteral("coins"), coins},
                                                         {QStringLiteral("reason"), reason},
                                                         {QStringLiteral("customer_id"), id},
                                                         {QStringLiteral("created_at"), now}});
                          // A reference into the hash, so the inserts below change the stored
                          // customer. The index operator would create an empty entry for an
                          // unknown id, which the contains check above rules out.
                          QJsonObject &customer = s->customers[id];
                          const qint64 balance = customer.value(QStringLiteral("coins")).toInteger() + coins;
                          customer.insert(QStringLiteral("coins"), balance);
                          // This is a copy of the array, so prepending alone does not reach the
                          // customer; the insert further down writes it back.
                          QJsonArray recent = customer.value(QStringLiteral("recent")).toArray();
                          recent.prepend(QJsonObject{{QStringLiteral("type"), QStringLiteral("store_reward")},
                                                     {QStringLiteral("amount"), coins},
                                                     {QStringLiteral("note"), reason},
                                                     {QStringLiteral("created_at"), now}});
                          customer.insert(QStringLiteral("recent"), recent);
                          // Carries two balances: customer_new_balance is the customer's and
                          // new_balance is the store's. A first reward of 50 coins to a customer
                          // with 2,450 returns 2,500 and 18,400, with 4,950 left for the day and
                          // 19,950 for the week.
                          return FakeResponse::ok(QJsonObject{{QStringLiteral("customer_new_balance"), balance},
                                                              {QStringLiteral("remaining_today"), kCoinDailyRewardLimit - s->rewardedToday},
                                                              {QStringLiteral("remaining_week"), kCoinWeeklyRewardLimit - s->rewardedWeek},
                                                              {QStringLiteral("new_balance"), s->storeAvailable}});
                      }));
    service.onHandler(get, QStringLiteral("seller/coins/customers/*"), coinGuard(false, [s](const FakeRequest &r) {
                          const QString id = coinPathId(r);
                          // Tested before the lookup for the same reason as in the reward route,
                          // so reading and rewarding this customer are refused alike.
                          if (id == kCoinForbiddenCustomer)
                              return coinForbiddenCustomer();
                          if (!s->customers.contains(id))
                              return FakeResponse::failure(404, QStringLiteral("Customer not found"));
                          return FakeResponse::ok(coinCustomerView(s->customers.value(id)));
                      }));
}

// The only place where installCoinRoutes is handed on. The function is local to this file, so
// without this object nothing outside could reach it. Only its address is passed here; the store
// is created and seeded when the function is called.
const RouteArea kCoinArea{"coins", installCoinRoutes};

} // namespace

} // namespace zv::standin
