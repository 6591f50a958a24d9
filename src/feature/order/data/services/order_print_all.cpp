/*
 * Gathers up to 200 orders still to be printed, and marks given orders as printed in batches. The
 * list is read page by page first; orders that came without lines are then fetched one at a time.
 * Both coroutines hold the repository by reference, so it must outlive them.
 */
#include "feature/order/data/services/order_print_all.h"

#include "core/errors/app_exception.h"
#include "feature/order/domain/repositories/order_repository.h"

namespace zv {

namespace {

constexpr int printAllPageSize = 50;
constexpr int printAllMost = 200;

} // namespace

QCoro::Task<QList<SaleOrderEntity>> collectUnprintedOrders(OrderRepository &repository)
{
    QList<SaleOrderEntity> listed;
    for (int page = 1; listed.size() < printAllMost; ++page) {
        OrderListQuery query;
        query.limit = printAllPageSize;
        query.page = page;
        query.unprinted = true;
        query.excludeStatuses = QStringList{QStringLiteral("draft"), QStringLiteral("cancelled")};
        query.sortOrder = QStringLiteral("asc");
        const QList<SaleOrderModel> models = co_await repository.getOrders(query);
        for (const SaleOrderModel &m : models)
            listed.append(m.toEntity());
        // A short page is the last; with exactly 100 matches, a third, empty page ends the loop.
        if (models.size() < printAllPageSize)
            break;
    }
    listed = listed.mid(0, printAllMost);
    QList<SaleOrderEntity> full;
    for (const SaleOrderEntity &order : listed) {
        if (order.lines && !order.lines->isEmpty()) {
            full.append(order);
            continue;
        }
        // Any other error ends the whole collection, and the orders gathered so far are dropped.
        try {
            full.append(co_await repository.getOrderDetail(order.id));
        } catch (const NotFoundException &) {
            // Deleted meanwhile: nothing to print.
        }
    }
    co_return full;
}

QCoro::Task<> markOrdersPrinted(OrderRepository &repository, QList<SaleOrderEntity> orders)
{
    // 450 orders go out as 200, 200 and 50; an empty list makes no call.
    for (qsizetype at = 0; at < orders.size(); at += printAllMost) {
        QStringList ids;
        for (qsizetype i = at; i < std::min<qsizetype>(orders.size(), at + printAllMost); ++i)
            ids.append(orders[i].id);
        co_await repository.markPrinted(ids);
    }
}

} // namespace zv
