#pragma once

#include <memory>

namespace zv {

class CartCubit;
class CurrencyCubit;
class CustomerCubit;
class DraftSaleCubit;
class Navigator;
class PaymentCubit;
class PosProductCubit;
class PosShiftReportCubit;
class PrinterCubit;
class SaleHistoryCubit;

// The state holders the selling screen owns for as long as it is shown, handed to every
// panel and dialog inside it and lent to the pages it pushes.
struct PosScope {
    std::shared_ptr<PosProductCubit> products;
    std::shared_ptr<CartCubit> cart;
    std::shared_ptr<CustomerCubit> customers;
    std::shared_ptr<PaymentCubit> payment;
    std::shared_ptr<PrinterCubit> printer;
    std::shared_ptr<SaleHistoryCubit> saleHistory;
    std::shared_ptr<PosShiftReportCubit> shiftReport;
    std::shared_ptr<DraftSaleCubit> drafts;
    std::shared_ptr<CurrencyCubit> currency;
    // The main window's page stack the screen lives on.
    Navigator *navigator = nullptr;
};

} // namespace zv
