/*
 * Tells the rest of the program that a record was written. The free function packs its arguments
 * into one change and hands it to a single process-wide notifier, which logs a line and then emits
 * a signal for whoever shows that kind of record. Changes are not queued or remembered, so an
 * object that connects later does not hear of earlier ones.
 */
#include "core/services/change_notice.h"

#include <QDebug>

namespace zv {

// There is no default label, so a compiler that warns about incomplete switches can point out a
// kind added to the enum without a name here.
QString recordKindName(RecordKind kind)
{
    switch (kind) {
    case RecordKind::staffUser: return QStringLiteral("staff");
    case RecordKind::warehouse: return QStringLiteral("warehouse");
    case RecordKind::stock: return QStringLiteral("stock");
    case RecordKind::product: return QStringLiteral("product");
    case RecordKind::order: return QStringLiteral("order");
    case RecordKind::coupon: return QStringLiteral("coupon");
    case RecordKind::flashSale: return QStringLiteral("flash-sale");
    case RecordKind::role: return QStringLiteral("role");
    case RecordKind::category: return QStringLiteral("category");
    case RecordKind::brand: return QStringLiteral("brand");
    case RecordKind::unit: return QStringLiteral("unit");
    case RecordKind::banner: return QStringLiteral("banner");
    case RecordKind::store: return QStringLiteral("store");
    case RecordKind::subscription: return QStringLiteral("subscription");
    case RecordKind::plan: return QStringLiteral("plan");
    case RecordKind::withdrawal: return QStringLiteral("withdrawal");
    case RecordKind::cashOut: return QStringLiteral("cash-out");
    case RecordKind::wallet: return QStringLiteral("wallet");
    case RecordKind::coin: return QStringLiteral("coin");
    case RecordKind::location: return QStringLiteral("location");
    case RecordKind::review: return QStringLiteral("review");
    case RecordKind::announcement: return QStringLiteral("announcement");
    case RecordKind::spinWheel: return QStringLiteral("spin-wheel");
    case RecordKind::streak: return QStringLiteral("streak");
    case RecordKind::deliverySetting: return QStringLiteral("delivery-setting");
    case RecordKind::bakongAccount: return QStringLiteral("bakong-account");
    case RecordKind::sale: return QStringLiteral("sale");
    case RecordKind::notification: return QStringLiteral("notification");
    case RecordKind::storeSetting: return QStringLiteral("store-setting");
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return QStringLiteral("record");
}

ChangeNotice &ChangeNotice::shared()
{
    // Never deleted, so its destructor cannot run during static teardown. The object belongs to
    // the thread that makes the first call.
    static ChangeNotice *notice = new ChangeNotice; // lives as long as the program
    return *notice;
}

void ChangeNotice::announce(const RecordChange &change)
{
    // Indexed by the enum's integer value, so the order must match ChangeType: created is 0,
    // updated 1, removed 2. An order "42" updated in "status" logs "order 42 updated status"; an
    // empty id shows as "*".
    static const char *const types[] = {"created", "updated", "removed"};
    qInfo().noquote() << QStringLiteral("[ChangeNotice]") << recordKindName(change.kind)
                      << (change.id.isEmpty() ? QStringLiteral("*") : change.id) << types[int(change.type)]
                      << change.fields.join(QLatin1Char(','));
    Q_EMIT recordChanged(change);
}

void announceChange(RecordKind kind, QString id, ChangeType type, QStringList fields, std::any record)
{
    ChangeNotice::shared().announce(RecordChange{kind, std::move(id), type, std::move(fields), std::move(record)});
}

} // namespace zv
