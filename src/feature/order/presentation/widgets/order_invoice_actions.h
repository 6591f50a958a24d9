#pragma once

#include "core/utils/job.h"
#include "feature/order/domain/entities/order_entities.h"

#include <functional>
#include <memory>

class QWidget;

namespace zv {

class OrderRepository;

// Printing and saving one order's invoice, from the detail page and the order card.
class OrderInvoiceActions {
public:
    // Asks first, fetches the full order when it came without lines, prints, then marks it
    // printed and runs `onPrinted` (also when the context went meanwhile). Without a
    // repository, the registry's one.
    static Job<> printInvoice(QWidget *context, SaleOrderEntity order, std::function<void()> onPrinted = {},
                              std::shared_ptr<OrderRepository> repository = {});
    // Writes the invoice PDF to a file the user picks.
    static Job<> savePdf(QWidget *context, SaleOrderEntity order, std::shared_ptr<OrderRepository> repository = {});

    // The print confirmation: true only when the user chose to print.
    static Job<bool> confirmPrint(QWidget *context, SaleOrderEntity order);

private:
    static Job<> run(QWidget *context, SaleOrderEntity order, bool save, std::function<void()> onPrinted,
                     std::shared_ptr<OrderRepository> repository);
};

} // namespace zv
