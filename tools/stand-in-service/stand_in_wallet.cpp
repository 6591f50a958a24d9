// The demo store's wallet: balances, a ledger of every kind of entry and withdrawal requests in
// every status, and the administrators' queue over these and other stores' requests. Amounts
// are kept in cents and written as dollars.
#include "stand_in_accounts.h"
#include "stand_in_routes.h"

#include "support/fake_service.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>

namespace zv::standin {

namespace {

using zv::testing::FakeRequest;
using zv::testing::FakeResponse;

// The one store whose wallet is kept here. Comparing a request's storeId with this value decides
// whether the seller's routes show it and whether paying or rejecting it moves money.
const QString kWalletStoreId = QStringLiteral("65a000000000000000000001");
const QString kWalletStoreName = QStringLiteral("ZV Mart Riverside");
const QString kWalletBakongAccount = QStringLiteral("zvmart_riverside@aclb");

// One withdrawal request. It starts as pending and goes to approved, rejected or cancelled; only
// approved leads on to paid. Rejected, cancelled and paid are final, since no handler accepts them
// as a starting point.
struct WalletStandInRequest {
    QString id;
    QString storeId;
    QString storeName;
    qint64 cents = 0;
    QString status;
    QString note;
    // The administrator's note on a rejection, kept beside the seller's own note.
    QString adminNote;
    QString account;
    // Filled in on approval.
    QString qr;
    // The payout reference, filled in when the request is paid.
    QString reference;
    QDateTime createdAt;
    // Stays invalid while the request is pending, and walletStandInJson then leaves processed_at
    // out.
    QDateTime processedAt;
};

// The state all wallet handlers share, in cents. What can be withdrawn is not stored but worked
// out as balance less reserved: 125,040 - 18,000 = 107,040, or $1,070.40 at the start.
struct WalletStandInStore {
    qint64 balance = 125'040;
    qint64 reserved = 18'000;
    QList<QJsonObject> ledger; // newest first
    QList<WalletStandInRequest> requests; // newest first
    int nextId = 1;
};

// The closing Z is literal text in the pattern, so the time has to be converted to UTC first or
// the label would be untrue for a local time.
QString walletStandInUtc(const QDateTime &when)
{
    return when.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"));
}

// Used only when a value is written out. Sums and comparisons stay in whole cents, so no rounding
// error builds up.
double walletStandInDollars(qint64 cents)
{
    return double(cents) / 100.0;
}

// Ledger entries pass kind 1 and withdrawal requests kind 2. Both draw on the one counter, so each
// call changes the store and no number is used twice.
QString walletStandInId(WalletStandInStore &s, int kind)
{
    return QStringLiteral("6d%1000000000000000%2").arg(kind).arg(s.nextId++, 5, 10, QLatin1Char('0'));
}

// CRC-16/CCITT-FALSE, the checksum that closes an EMV payment code.
QString walletStandInCrc(const QByteArray &text)
{
    quint16 crc = 0xFFFF;
    for (char c : text) {
        // Each byte enters at the high end, and the loop then shifts it out from the top bit down.
        // The casts to 16 bits drop what is shifted past the top. The text "123456789" gives 29B1.
        crc ^= quint16(quint8(c)) << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? quint16((crc << 1) ^ 0x1021) : quint16(crc << 1);
    }
    // Padded to four digits because the payment code announces a checksum of exactly that length;
    // 0x1A is written as 001A.
    return QStringLiteral("%1").arg(crc, 4, 16, QLatin1Char('0')).toUpper();
}

// Writes a tag, the length in two digits and the value: tag 58 with KH becomes 5802KH. Two digits
// hold lengths up to 99, so a longer value would break the field.
QString walletStandInField(const char *tag, const QString &value)
{
    return QLatin1String(tag) + QStringLiteral("%1").arg(value.size(), 2, 10, QLatin1Char('0')) + value;
}

// An individual payment code for the account and amount, as a Bakong app reads one.
QString walletStandInQr(const QString &account, qint64 cents, const QString &storeName)
{
    // Field 29 wraps a field of its own. The demo account has 21 characters, so the inner field is
    // 0021 plus the account, 25 characters, and the outer one starts with 2925. An amount of
    // 25,000 cents is written as 250.00, giving 5406250.00. The closing 6304 is the tag and length
    // of the checksum, whose value is still to come.
    QString payload = walletStandInField("00", QStringLiteral("01")) + walletStandInField("01", QStringLiteral("12"))
                      + walletStandInField("29", walletStandInField("00", account)) + walletStandInField("52", QStringLiteral("5999"))
                      + walletStandInField("53", QStringLiteral("840"))
                      + walletStandInField("54", QString::number(walletStandInDollars(cents), 'f', 2))
                      + walletStandInField("58", QStringLiteral("KH")) + walletStandInField("59", storeName.left(25))
                      + walletStandInField("60", QStringLiteral("Phnom Penh")) + QStringLiteral("6304");
    // The checksum also covers its own tag and length, which is why 6304 is already in the payload
    // when it is computed.
    return payload + walletStandInCrc(payload.toLatin1());
}

// With expandStore, store_id is an object with id and name, as the administrators' queue needs to
// tell stores apart; without it, store_id is the bare id. Fields that have no value yet are left
// out instead of being sent empty.
QJsonObject walletStandInJson(const WalletStandInRequest &r, bool expandStore)
{
    QJsonObject o{{QStringLiteral("_id"), r.id},
                  {QStringLiteral("amount"), walletStandInDollars(r.cents)},
                  {QStringLiteral("currency"), QStringLiteral("USD")},
                  {QStringLiteral("status"), r.status},
                  {QStringLiteral("bakong_account_number"), r.account},
                  {QStringLiteral("created_at"), walletStandInUtc(r.createdAt)}};
    if (expandStore)
        o.insert(QStringLiteral("store_id"),
                 QJsonObject{{QStringLiteral("_id"), r.storeId}, {QStringLiteral("name"), r.storeName}});
    else
        o.insert(QStringLiteral("store_id"), r.storeId);
    if (!r.note.isEmpty())
        o.insert(QStringLiteral("note"), r.note);
    if (!r.adminNote.isEmpty())
        o.insert(QStringLiteral("admin_note"), r.adminNote);
    if (!r.qr.isEmpty()) {
        o.insert(QStringLiteral("qr_string"), r.qr);
        // The hex form of Qt's qHash over the code text. The same code gives the same value within
        // a run.
        o.insert(QStringLiteral("qr_md5"), QString::fromLatin1(QByteArray::number(qHash(r.qr), 16)));
        // For an approved request processedAt is the time of approval, so the code runs out 900
        // seconds, 15 minutes, later.
        o.insert(QStringLiteral("qr_expires_at"), walletStandInUtc(r.processedAt.addSecs(900)));
    }
    if (!r.reference.isEmpty())
        o.insert(QStringLiteral("payout_reference"), r.reference);
    if (r.processedAt.isValid())
        o.insert(QStringLiteral("processed_at"), walletStandInUtc(r.processedAt));
    return o;
}

// Builds a ledger entry but does not store it, and does not touch the balance: the caller passes
// the balance after the entry and adds the result to the ledger. Money leaving the wallet has a
// negative amount. Each call uses up one id.
QJsonObject walletStandInEntry(WalletStandInStore &s, const QString &type, qint64 cents, qint64 balanceAfter,
                               const QString &status, const QString &note, const QDateTime &when, const QString &reference)
{
    QJsonObject o{{QStringLiteral("_id"), walletStandInId(s, 1)},
                  {QStringLiteral("transaction_id"), QStringLiteral("TX-%1").arg(when.toSecsSinceEpoch())},
                  {QStringLiteral("type"), type},
                  {QStringLiteral("amount"), walletStandInDollars(cents)},
                  {QStringLiteral("balance_after"), walletStandInDollars(balanceAfter)},
                  {QStringLiteral("status"), status},
                  {QStringLiteral("created_at"), walletStandInUtc(when)}};
    if (!note.isEmpty())
        o.insert(QStringLiteral("note"), note);
    if (!reference.isEmpty())
        o.insert(QStringLiteral("reference_type"), reference);
    // An entry on hold also says when the hold ends, seven days after its own time.
    if (status == QLatin1String("pending"))
        o.insert(QStringLiteral("expires_at"), walletStandInUtc(when.addDays(7)));
    return o;
}

// Replaces the ledger and the requests. The balance has to be set before the call, because the
// ledger is fitted to it. The ledger is built first, so its entries take ids 1 to 45 and the
// requests go on from 46.
void seedWalletStandIn(WalletStandInStore &s, const QDateTime &now)
{
    struct Seed {
        const char *type;
        qint64 cents;
        const char *status;
        const char *note;
        const char *reference;
    };
    // Oldest first; the balance walks up to the seeded total.
    static const Seed kEntries[] = {
        {"credit", 4'250, "completed", "Order #ZV-10231 · ការបញ្ជាទិញ", "order"},
        {"commission", -425, "completed", "Marketplace commission 10%", "order"},
        {"credit", 12'900, "completed", "Order #ZV-10238", "order"},
        {"commission", -1'290, "completed", "កម្រៃជើងសារ 10%", "order"},
        {"credit", 3'575, "completed", "", "order"},
        {"refund", -1'200, "completed", "Refund for a damaged parcel · សងប្រាក់វិញ", "order"},
        {"credit", 8'800, "completed", "Order #ZV-10247 — Iced Coffee x 40", "order"},
        {"payout", -20'000, "completed", "Withdrawal to Bakong · ដកប្រាក់ទៅ Bakong", "withdrawal"},
        {"credit", 6'420, "completed", "Order #ZV-10252", "order"},
        {"debit", -350, "completed", "Delivery label reprint", "adjustment"},
        {"credit", 15'060, "completed", "ការលក់ប្រចាំសប្តាហ៍ · Weekly sales", "order"},
        {"commission", -1'506, "completed", "Marketplace commission 10%", "order"},
        {"adjustment", 500, "completed", "Promotion subsidy · ឧបត្ថម្ភប្រូម៉ូសិន", "promotion"},
        {"credit", 2'240, "completed", "", "order"},
        {"credit", 9'990, "completed", "Order #ZV-10266 — Num Pang x 30", "order"},
    };
    QList<QJsonObject> oldestFirst;
    qint64 balance = 0;
    // The table has 15 rows, so 45 entries are three full rounds of it.
    const int total = 45;
    // Fill the ledger to its count with the seeds in turn, the last few still on hold.
    QList<Seed> walk;
    // The walk holds copies, so adjusting its first entry below leaves the static table as it is.
    for (int i = 0; i < total; ++i)
        walk.append(kEntries[i % std::size(kEntries)]);
    // One round adds up to 38,964 cents and three to 116,892. The seeded balance is 125,040, so
    // the first entry takes the missing 8,148 and grows from 4,250 to 12,398. The last
    // balance_after then equals the balance the wallet reports.
    qint64 sum = 0;
    for (const Seed &seed : walk)
        sum += seed.cents;
    // The first entry brings the walk to the seeded balance.
    walk[0].cents += s.balance - sum;
    for (int i = 0; i < total; ++i) {
        const Seed &seed = walk.at(i);
        balance += seed.cents;
        // Only money coming in is held. Of the last four entries the first is a commission and
        // stays completed, so three are pending: 500, 2,240 and 9,990 cents. They still count in
        // the running balance.
        const bool onHold = i >= total - 4 && seed.cents > 0;
        // Entries lie nine hours apart. The last is nine hours old and the first 405 hours, a
        // little under 17 days.
        const QDateTime when = now.addSecs(-qint64(total - i) * 9 * 3600);
        oldestFirst.append(walletStandInEntry(s, QString::fromLatin1(seed.type), seed.cents, balance,
                                              onHold ? QStringLiteral("pending") : QStringLiteral("completed"),
                                              QString::fromUtf8(seed.note), when, QString::fromLatin1(seed.reference)));
    }
    // The balance had to be summed from the oldest entry on, but pages are cut from the front of
    // the list and new payouts are put there, so the newest must come first.
    std::reverse(oldestFirst.begin(), oldestFirst.end());
    s.ledger = oldestFirst;

    // Builds one request whose fields fit its status. The calls stand in a braced list, which C++
    // evaluates from left to right, so ids follow the order in which the requests are written.
    auto request = [&](const QString &storeId, const QString &storeName, qint64 cents, const char *status,
                       const char *note, int hoursAgo) {
        WalletStandInRequest r;
        r.id = walletStandInId(s, 2);
        r.storeId = storeId;
        r.storeName = storeName;
        r.cents = cents;
        r.status = QString::fromLatin1(status);
        r.note = QString::fromUtf8(note);
        // Other stores get an account made from the last word of their name: Battambang Rice Mill
        // becomes mill@wing.
        r.account = storeId == kWalletStoreId ? kWalletBakongAccount
                                              : storeName.section(u' ', -1).toLower() + QStringLiteral("@wing");
        r.createdAt = now.addSecs(-qint64(hoursAgo) * 3600);
        // Whatever is no longer pending counts as handled three hours after it was made. The
        // youngest such request is 26 hours old, so this time lies in the past.
        if (r.status != QLatin1String("pending"))
            r.processedAt = r.createdAt.addSecs(3 * 3600);
        // The code is built from the account, so the account has to be set before this step.
        if (r.status == QLatin1String("approved"))
            r.qr = walletStandInQr(r.account, cents, storeName);
        if (r.status == QLatin1String("paid"))
            r.reference = QStringLiteral("BKG-%1").arg(r.createdAt.toString(QStringLiteral("yyMMdd")) + QStringLiteral("-0419"));
        return r;
    };
    // The demo store's own requests, newest first: one of each status.
    s.requests = {
        request(kWalletStoreId, kWalletStoreName, 10'000, "pending", "Rent for December · ថ្លៃជួលខែធ្នូ", 5),
        request(kWalletStoreId, kWalletStoreName, 25'000, "approved", "Supplier payment", 30),
        request(kWalletStoreId, kWalletStoreName, 20'000, "paid", "", 80),
        request(kWalletStoreId, kWalletStoreName, 50'000, "rejected", "ចំនួនលើសពីសមតុល្យ", 140),
        request(kWalletStoreId, kWalletStoreName, 7'500, "cancelled", "", 200),
        // Other stores' requests, seen only in the administrators' queue.
        request(QStringLiteral("65a0000000000000000000a1"), QStringLiteral("ហាងកាហ្វេសុខា Sokha Coffee"), 8'450, "pending",
                "ប្រាក់ចំណេញប្រចាំសប្តាហ៍", 3),
        request(QStringLiteral("65a0000000000000000000a2"), QStringLiteral("Battambang Rice Mill"), 132'000, "pending",
                "Monthly payout", 12),
        request(QStringLiteral("65a0000000000000000000a3"), QStringLiteral("ហាងសម្លៀកបំពាក់ចាន់ Chan Fashion"), 4'990, "approved",
                "", 26),
        request(QStringLiteral("65a0000000000000000000a4"), QStringLiteral("Kampot Pepper House"), 61'000, "paid",
                "Harvest season", 96),
        request(QStringLiteral("65a0000000000000000000a5"), QStringLiteral("Siem Reap Crafts"), 2'000, "rejected",
                "Bakong account not verified", 120),
    };
    // The list above is grouped by store, and its ages run 5, 30, 80 and so on, then start again
    // at 3. Both listings take items from the front until their limit is reached, so without the
    // sort a short queue would miss newer requests of other stores.
    std::sort(s.requests.begin(), s.requests.end(),
              [](const WalletStandInRequest &a, const WalletStandInRequest &b) { return a.createdAt > b.createdAt; });
}

// The id is the last segment but one, in front of the action. Counting from the end serves both
// my/wallet/withdrawals/<id>/cancel and admin/store-withdrawals/<id>/approve, where it stands at
// different depths. A path with too few segments gives an empty id instead of an out-of-range
// access.
QString walletStandInPathId(const FakeRequest &r)
{
    const QStringList parts = r.path.split(u'/');
    return QUrl::fromPercentEncoding(parts.value(parts.size() - 2).toUtf8());
}

// With ownOnly, another store's request is treated as not found, so a seller gets the same 404 as
// for an unknown id. The pointer leads into the list, so changes through it are kept, but it must
// not be used after a request is added.
WalletStandInRequest *walletStandInFind(WalletStandInStore &s, const QString &id, bool ownOnly)
{
    for (WalletStandInRequest &r : s.requests)
        if (r.id == id && (!ownOnly || r.storeId == kWalletStoreId))
            return &r;
    return nullptr;
}

// A missing, non-numeric, zero or negative value gives the fallback, so callers can divide by a
// limit or subtract 1 from a page. The upper bound is left to them.
int walletStandInQueryInt(const FakeRequest &r, const char *key, int fallback)
{
    bool ok = false;
    const int value = r.queryValue(QLatin1String(key)).toInt(&ok);
    return ok && value > 0 ? value : fallback;
}

using WalletHandler = std::function<FakeResponse(const FakeRequest &)>;

// The store's own routes need a signed-in store user; the queue's need an administrator.
WalletHandler walletGuard(bool admin, WalletHandler handler)
{
    // The returned handler owns copies of both arguments, so it can outlive this call.
    return [admin, handler](const FakeRequest &r) {
        const QString type = userTypeOf(r);
        if (type.isEmpty())
            return FakeResponse::failure(401, QStringLiteral("Sign in first"));
        // One comparison covers both mismatches: a store user on an administrators' route, and an
        // administrator on a store route.
        if (admin != (type == QLatin1String("admin")))
            return FakeResponse::failure(403, admin ? QStringLiteral("Administrators only") : QStringLiteral("No store for this user"));
        return handler(r);
    };
}

void installWalletRoutes(zv::testing::FakeService &service)
{
    auto s = std::make_shared<WalletStandInStore>();
    // Seeded times count back from the moment the routes are installed, so the demo data looks
    // recent at each start.
    seedWalletStandIn(*s, QDateTime::currentDateTimeUtc());
    const QString get = QStringLiteral("GET"), post = QStringLiteral("POST");

    service.onHandler(get, QStringLiteral("my/wallet/store"), walletGuard(false, [s](const FakeRequest &r) {
                          const int page = walletStandInQueryInt(r, "page", 1);
                          // A larger limit is cut to 100 and not refused, and meta reports the
                          // limit that was used.
                          const int limit = std::min(walletStandInQueryInt(r, "limit", 20), 100);
                          const int total = int(s->ledger.size());
                          QJsonArray entries;
                          // Pages count from 1. With 45 entries and a limit of 20, page 3 covers
                          // indexes 40 to 44, and page 4 starts past the end and gives an empty
                          // list.
                          for (int i = (page - 1) * limit; i < std::min(total, page * limit); ++i)
                              entries.append(s->ledger.at(i));
                          const QJsonObject wallet{{QStringLiteral("store_id"), kWalletStoreId},
                                                   {QStringLiteral("currency"), QStringLiteral("USD")},
                                                   {QStringLiteral("balance"), walletStandInDollars(s->balance)},
                                                   {QStringLiteral("reserved"), walletStandInDollars(s->reserved)},
                                                   {QStringLiteral("available"), walletStandInDollars(s->balance - s->reserved)},
                                                   {QStringLiteral("status"), QStringLiteral("active")}};
                          // total_pages rounds up in whole numbers: (45 + 19) / 20 = 3. An empty
                          // ledger would give 0.
                          return FakeResponse::ok(QJsonObject{
                              {QStringLiteral("wallet"), wallet},
                              {QStringLiteral("transactions"), entries},
                              {QStringLiteral("meta"), QJsonObject{{QStringLiteral("page"), page},
                                                                   {QStringLiteral("limit"), limit},
                                                                   {QStringLiteral("total"), total},
                                                                   {QStringLiteral("total_pages"), (total + limit - 1) / limit}}}});
                      }));
    service.onHandler(get, QStringLiteral("my/wallet/withdrawals"), walletGuard(false, [s](const FakeRequest &r) {
                          const int limit = std::min(walletStandInQueryInt(r, "limit", 20), 100);
                          QJsonArray items;
                          // as_const keeps the loop from detaching Qt's shared list. The limit
                          // counts only this store's requests, because the others are skipped
                          // before they are added.
                          for (const WalletStandInRequest &w : std::as_const(s->requests))
                              if (w.storeId == kWalletStoreId && items.size() < limit)
                                  items.append(walletStandInJson(w, false));
                          return FakeResponse::ok(QJsonObject{{QStringLiteral("items"), items},
                                                              {QStringLiteral("page"), 1},
                                                              {QStringLiteral("total_pages"), 1}});
                      }));
    service.onHandler(post, QStringLiteral("my/wallet/withdrawals"), walletGuard(false, [s](const FakeRequest &r) {
                          const QJsonValue amount = r.jsonObject().value(QStringLiteral("amount"));
                          // A missing amount and one sent as text are both refused here, since
                          // neither is a JSON number.
                          if (!amount.isDouble())
                              return FakeResponse::failure(400, QStringLiteral("amount must be a number"));
                          // Rounds instead of cutting off: 19.99 * 100 comes out just under 1999
                          // in floating point, and truncation would lose a cent.
                          const qint64 cents = qRound64(amount.toDouble() * 100.0);
                          // This also turns away zero and negative amounts, which would otherwise
                          // lower the reserved sum.
                          if (cents < 100)
                              return FakeResponse::failure(400, QStringLiteral("The minimum withdrawal is $1.00"));
                          // Money already reserved cannot be asked for again. The full available
                          // sum is allowed: at the start 107,040 cents pass and 107,041 do not.
                          if (cents > s->balance - s->reserved)
                              return FakeResponse::failure(400, QStringLiteral("Amount exceeds the available balance"));
                          WalletStandInRequest w;
                          w.id = walletStandInId(*s, 2);
                          w.storeId = kWalletStoreId;
                          w.storeName = kWalletStoreName;
                          w.cents = cents;
                          w.status = QStringLiteral("pending");
                          w.note = r.jsonObject().value(QStringLiteral("note")).toString();
                          w.account = kWalletBakongAccount;
                          w.createdAt = QDateTime::currentDateTimeUtc();
                          // A request only sets the money aside. The balance itself falls when the
                          // request is paid; cancelling or rejecting releases the hold.
                          s->reserved += cents;
                          // Added at the front to keep the list newest first without sorting
                          // again.
                          s->requests.prepend(w);
                          return FakeResponse::ok(walletStandInJson(w, false));
                      }));
    service.onHandler(post, QStringLiteral("my/wallet/withdrawals/*/cancel"), walletGuard(false, [s](const FakeRequest &r) {
                          WalletStandInRequest *w = walletStandInFind(*s, walletStandInPathId(r), true);
                          if (!w)
                              return FakeResponse::failure(404, QStringLiteral("Withdrawal not found"));
                          // Once approved, a request can no longer be withdrawn by the seller. A
                          // second cancel also stops here, so the hold is released only once.
                          if (w->status != QLatin1String("pending"))
                              return FakeResponse::failure(400, QStringLiteral("Only a pending request can be cancelled"));
                          w->status = QStringLiteral("cancelled");
                          w->processedAt = QDateTime::currentDateTimeUtc();
                          s->reserved -= w->cents;
                          return FakeResponse::ok(walletStandInJson(*w, false));
                      }));

    service.onHandler(get, QStringLiteral("admin/store-withdrawals"), walletGuard(true, [s](const FakeRequest &r) {
                          const QString status = r.queryValue(QStringLiteral("status"));
                          const int limit = std::min(walletStandInQueryInt(r, "limit", 50), 100);
                          QJsonArray items;
                          // An empty status lists requests in any status. Other text has to match
                          // exactly, so an unknown status gives an empty list and no error.
                          for (const WalletStandInRequest &w : std::as_const(s->requests))
                              if ((status.isEmpty() || w.status == status) && items.size() < limit)
                                  items.append(walletStandInJson(w, true));
                          return FakeResponse::ok(QJsonObject{{QStringLiteral("items"), items},
                                                              {QStringLiteral("page"), 1},
                                                              {QStringLiteral("total_pages"), 1}});
                      }));
    // Makes the handler for one of the three administrator actions. The action is kept as a bare
    // pointer, which holds because the callers pass string literals that live as long as the
    // program.
    auto transition = [s](const char *action) {
        return walletGuard(true, [s, action](const FakeRequest &r) {
            WalletStandInRequest *w = walletStandInFind(*s, walletStandInPathId(r), false);
            if (!w)
                return FakeResponse::failure(404, QStringLiteral("Withdrawal not found"));
            const QString verb = QLatin1String(action);
            // Paying needs an approved request, approving and rejecting a pending one. Each action
            // moves the status on, so sending it twice gets a 400 and the money is not taken a
            // second time.
            const bool paying = verb == QLatin1String("paid");
            if (w->status != (paying ? QLatin1String("approved") : QLatin1String("pending")))
                return FakeResponse::failure(400, QStringLiteral("This request cannot be %1 now").arg(verb));
            const QJsonObject body = r.jsonObject();
            // Set at each step, so the time of payment replaces the time of approval.
            w->processedAt = QDateTime::currentDateTimeUtc();
            // Only the demo store has a wallet here. Another store's request changes status but
            // leaves balance, reserved sum and ledger alone.
            const bool own = w->storeId == kWalletStoreId;
            if (verb == QLatin1String("approve")) {
                w->status = QStringLiteral("approved");
                w->qr = walletStandInQr(w->account, w->cents, w->storeName);
            } else if (verb == QLatin1String("reject")) {
                w->status = QStringLiteral("rejected");
                // The reason goes into a field of its own, so the seller's note stays readable
                // beside it.
                if (body.contains(QStringLiteral("note")))
                    w->adminNote = body.value(QStringLiteral("note")).toString();
                if (own)
                    s->reserved -= w->cents;
            } else {
                w->status = QStringLiteral("paid");
                w->reference = body.value(QStringLiteral("payout_reference")).toString();
                // Paying turns the hold into a real withdrawal, and the available sum stays the
                // same. From the start values a $100.00 request takes the balance from 125,040 to
                // 115,040 and the reserved sum from 18,000 to 8,000, which leaves 107,040
                // available as before.
                if (own) {
                    s->reserved -= w->cents;
                    s->balance -= w->cents;
                    // Written after the balance has been lowered, so that balance_after shows the
                    // new balance. The amount is negated because the ledger records outgoing money
                    // as negative.
                    s->ledger.prepend(walletStandInEntry(*s, QStringLiteral("payout"), -w->cents, s->balance,
                                                         QStringLiteral("completed"),
                                                         QStringLiteral("Withdrawal to Bakong · ដកប្រាក់ទៅ Bakong"),
                                                         w->processedAt, QStringLiteral("withdrawal")));
                }
            }
            return FakeResponse::ok(walletStandInJson(*w, true));
        });
    };
    // The last path segment and the action passed here need not read alike in the code, but the
    // action text selects the branch in the handler and also appears in its 400 message.
    service.onHandler(post, QStringLiteral("admin/store-withdrawals/*/approve"), transition("approve"));
    service.onHandler(post, QStringLiteral("admin/store-withdrawals/*/reject"), transition("reject"));
    service.onHandler(post, QStringLiteral("admin/store-withdrawals/*/paid"), transition("paid"));
}

} // namespace

const RouteArea kWalletArea{"wallet", installWalletRoutes};

} // namespace zv::standin
