#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <any>

namespace zv {

// The kinds of record the console writes and shows in more than one place.
enum class RecordKind {
    staffUser,
    warehouse,
    stock, // a product's stock at a warehouse (stock in, out, transfer, adjustment)
    product,
    order,
    coupon,
    flashSale,
    role,
    category,
    brand,
    unit,
    banner,
    store,
    subscription,
    plan,
    withdrawal,
    cashOut,
    wallet,
    coin,
    location,
    review,
    announcement,
    spinWheel,
    streak,
    deliverySetting,
    bakongAccount,
    sale,
    notification,
    storeSetting,
};

enum class ChangeType { created, updated, removed };

// One write the service accepted: what kind of record, which one (empty where a write touches
// several, a bulk import say), whether it was made, changed or removed, the fields it changed
// (empty: any) and, where the write answered with it, the record itself (its domain type), so
// that a holder can patch its copy without asking again.
struct RecordChange {
    RecordKind kind = RecordKind::product;
    QString id;
    ChangeType type = ChangeType::updated;
    QStringList fields;
    std::any record;

    bool touches(const QString &recordId) const { return id.isEmpty() || id == recordId; }
    template <class T> const T *recordAs() const { return std::any_cast<T>(&record); }
};

QString recordKindName(RecordKind kind);

// The one change notice of the console: a repository that writes a record announces it here once
// the service accepted it, and every list and detail that shows that kind follows (see
// `ChangeFollower` in the shared state holders). It lives on the interface thread.
class ChangeNotice final : public QObject {
    Q_OBJECT
public:
    static ChangeNotice &shared();

    void announce(const RecordChange &change);

Q_SIGNALS:
    void recordChanged(const zv::RecordChange &change);

private:
    ChangeNotice() = default;
};

// What a repository calls after a write: `announceChange(RecordKind::order, id, ChangeType::updated, {"status"})`.
void announceChange(RecordKind kind, QString id, ChangeType type = ChangeType::updated, QStringList fields = {},
                    std::any record = {});

} // namespace zv
