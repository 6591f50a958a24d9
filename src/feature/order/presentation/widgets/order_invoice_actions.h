#pragma once

#include "feature/order/domain/entities/order_entities.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

class QWidget;

namespace zv {

class OrderRepository;

// Printing and saving one order's invoice, from the detail page and the order card.
class OrderInvoiceActions {
public:
    // Asks first, fetches the full order when it came without lines, prints, then marks it
    // printed and runs `onPrinted`. Without a repository, the registry's one.
    static QCoro::Task<> printInvoice(QWidget *context, SaleOrderEntity order, std::function<void()> onPrinted = {},
                                      std::shared_ptr<OrderRepository> repository = {});
    // Writes the invoice PDF to a file the user picks.
    static QCoro::Task<> savePdf(QWidget *context, SaleOrderEntity order, std::shared_ptr<OrderRepository> repository = {});

    // The print confirmation: true only when the user chose to print.
    static QCoro::Task<bool> confirmPrint(QWidget *context, const SaleOrderEntity &order);

private:
    static QCoro::Task<> run(QWidget *context, SaleOrderEntity order, bool save, std::function<void()> onPrinted,
                             std::shared_ptr<OrderRepository> repository);
};

} // namespace zv
