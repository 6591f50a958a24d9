#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <exception>
#include <memory>
#include <optional>

namespace zv {

class PosRepository;
class StringBox;
struct CartState;

namespace json {
class OrderedObject;
}

// The text box that keeps every paid KHQR sale until the service has recorded it, each under
// the payment's md5: a paid sale is never lost to a refused charge or a closed console.
inline const QString pendingPaidSalesBox = QStringLiteral("pos_pending_paid_sales");

// Keeps the sale map (with its "qr_data"), the cart as draft JSON, shift and terminal.
void storePendingPaidSale(StringBox &box, const QString &md5, const json::OrderedObject &sale, const CartState &cart,
                          const QString &shiftId, const QString &terminalId);
void removePendingPaidSale(StringBox &box, const QString &md5);
// The kept sale map of an entry, in the key order it was first sent in; none when unreadable.
std::optional<json::OrderedObject> storedPendingPaidSale(const QString &entryText);
// Whether a refusal says the service holds the sale already (a conflict, or a code naming it).
bool paidSaleAlreadyRecorded(const std::exception &error);

struct PendingPaidSalesOutcome {
    int recorded = 0;
    int waiting = 0;
};

// Sends every stored sale again (the same map, so the service can tell a repeat by its md5 and
// transaction id) and removes the ones it accepted or answers as already recorded. Never throws. It serves no page: it goes on
// to the end whatever the screen that started it does.
QCoro::Task<PendingPaidSalesOutcome> recordPendingPaidSales(std::shared_ptr<StringBox> box,
                                                            std::shared_ptr<PosRepository> repository);

} // namespace zv
