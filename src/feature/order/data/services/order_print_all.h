#pragma once

#include "feature/order/domain/entities/order_entities.h"

#include <QCoro/QCoroTask>
#include <QList>

namespace zv {

class OrderRepository;

// The oldest unprinted orders (at most 200, drafts and cancelled ones left out), pages of 50
// asked one after the other; an order listed without lines is fetched in full, and one that
// is gone on the service is skipped. Other failures reach the caller.
QCoro::Task<QList<SaleOrderEntity>> collectUnprintedOrders(OrderRepository &repository);

// Marks the orders printed in chunks of at most 200 ids, one request after the other.
QCoro::Task<> markOrdersPrinted(OrderRepository &repository, QList<SaleOrderEntity> orders);

} // namespace zv
