/*
 * Turns the wallet service's JSON into the wallet records. The helpers at the top decide what a
 * missing key becomes: empty text, zero, an empty optional, an empty object or an empty list. A
 * nested object or list of the wrong kind throws instead. The two page records are built from the
 * row records, with walletList handing each row to that record's own fromJson.
 */
#include "feature/wallet/data/models/wallet_models.h"

#include "core/network/list_answer.h"
#include "core/utils/json_read.h"

#include <QJsonArray>
#include <QJsonValue>

#include <cmath>

namespace zv {

namespace {

// Drops the difference between a missing text and an empty one; walletOptText keeps it for the
// fields where it matters.
QString walletText(const QJsonObject &json, const char *key)
{
    return json::valueText(json.value(QLatin1String(key))).value_or(QString());
}

std::optional<QString> walletOptText(const QJsonObject &json, const char *key)
{
    return json::valueText(json.value(QLatin1String(key)));
}

double walletDecimal(const QJsonObject &json, const char *key)
{
    // The fallback covers only the case where strictDouble returns nothing; an exception it throws
    // goes on to the caller.
    return json::strictDouble(json, key).value_or(0.0);
}

std::optional<QDateTime> walletDate(const QJsonObject &json, const char *key)
{
    const std::optional<QString> text = walletOptText(json, key);
    // Without a text there is no date, and the parser is not called.
    return text ? json::parseIsoAsWritten(*text) : std::nullopt;
}

// Absent or null is empty; anything else but an object fails the read.
QJsonObject walletObject(const QJsonObject &json, const char *key)
{
    const QJsonValue v = json.value(QLatin1String(key));
    // QJsonObject::value answers an absent key with Undefined, which is not the same as a stored
    // null, so both are tested.
    if (v.isUndefined() || v.isNull())
        return {};
    if (!v.isObject())
        throw json::JsonReadError(QStringLiteral("field \"%1\" must be an object").arg(QLatin1String(key)).toStdString());
    return v.toObject();
}

// Absent or null is empty; a row that cannot be read is skipped and logged; any other kind fails.
template <class Record> QList<Record> walletList(const QJsonObject &json, const char *key)
{
    const QJsonValue v = json.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return {};
    if (!v.isArray())
        throw json::JsonReadError(QStringLiteral("field \"%1\" must be a list").arg(QLatin1String(key)).toStdString());
    return readListRows(v.toArray(), [](const QJsonObject &row) { return Record::fromJson(row); }, key);
}

} // namespace

StoreWallet StoreWallet::fromJson(const QJsonObject &json)
{
    StoreWallet w;
    w.storeId = walletText(json, "store_id");
    w.currency = walletText(json, "currency");
    w.balance = walletDecimal(json, "balance");
    w.reserved = walletDecimal(json, "reserved");
    w.available = walletDecimal(json, "available");
    w.status = walletText(json, "status");
    return w;
}

StoreWalletTransaction StoreWalletTransaction::fromJson(const QJsonObject &json)
{
    StoreWalletTransaction t;
    t.id = walletText(json, "_id");
    t.transactionId = walletText(json, "transaction_id");
    t.type = walletText(json, "type");
    t.amount = walletDecimal(json, "amount");
    t.balanceAfter = walletDecimal(json, "balance_after");
    t.status = walletText(json, "status");
    t.referenceType = walletOptText(json, "reference_type");
    t.note = walletText(json, "note");
    t.createdAt = walletDate(json, "created_at");
    t.expiresAt = walletDate(json, "expires_at");
    return t;
}

StoreWalletData StoreWalletData::fromJson(const QJsonObject &json)
{
    StoreWalletData d;
    // The balances are read outside walletList, so an unreadable one throws out of the whole read
    // instead of being skipped like a row.
    d.wallet = StoreWallet::fromJson(walletObject(json, "wallet"));
    d.transactions = walletList<StoreWalletTransaction>(json, "transactions");
    // Without a "meta" object the paging is read from an empty one, and the fallbacks below apply.
    const ListPaging paging = readListPaging(walletObject(json, "meta"));
    const int page = paging.page.value_or(0);
    // A missing page and page 0 both become 1, while page 3 stays 3. StoreWithdrawalPage does no
    // such mapping and keeps 0.
    d.page = page == 0 ? 1 : page;
    d.totalPages = paging.totalPages.value_or(0);
    return d;
}

StoreWithdrawal StoreWithdrawal::fromJson(const QJsonObject &json)
{
    StoreWithdrawal w;
    w.id = walletText(json, "_id");
    // The key comes in two shapes. The object {"_id": "a1", "name": "Shop"} gives storeId "a1" and
    // storeName "Shop"; the plain text "a1" gives the same storeId and leaves storeName unset.
    const QJsonValue store = json.value(QLatin1String("store_id"));
    if (store.isObject()) {
        w.storeId = walletText(store.toObject(), "_id");
        w.storeName = walletOptText(store.toObject(), "name");
    } else {
        w.storeId = walletText(json, "store_id");
    }
    w.amount = walletDecimal(json, "amount");
    w.currency = walletText(json, "currency");
    w.status = walletText(json, "status");
    w.note = walletOptText(json, "note");
    w.bakongAccountNumber = walletOptText(json, "bakong_account_number");
    w.qrString = walletOptText(json, "qr_string");
    w.qrMd5 = walletOptText(json, "qr_md5");
    w.qrExpiresAt = walletDate(json, "qr_expires_at");
    w.payoutReference = walletOptText(json, "payout_reference");
    w.createdAt = walletDate(json, "created_at");
    w.processedAt = walletDate(json, "processed_at");
    return w;
}

StoreWithdrawalPage StoreWithdrawalPage::fromJson(const QJsonObject &json)
{
    StoreWithdrawalPage p;
    p.items = walletList<StoreWithdrawal>(json, "items");
    // Here the paging keys sit beside "items" in the same object, not under "meta".
    const ListPaging paging = readListPaging(json);
    p.page = paging.page.value_or(0);
    p.totalPages = paging.totalPages.value_or(0);
    return p;
}

} // namespace zv
