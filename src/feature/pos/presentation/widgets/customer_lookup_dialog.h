#pragma once

#include "core/utils/job.h"
#include "feature/pos/presentation/widgets/barrier_dialog.h"


#include <memory>

class QLineEdit;
class QStackedWidget;
class QLabel;
class QVBoxLayout;

namespace zv {

class CartCubit;
class CustomerCubit;

// Finds a registered customer by phone or name and links them to the sale. The search state
// lives in the selling screen's CustomerCubit, so results outlast the dialog.
class CustomerLookupDialog final : public BarrierDialog {
    Q_OBJECT
public:
    CustomerLookupDialog(std::shared_ptr<CustomerCubit> customers, std::shared_ptr<CartCubit> cart,
                         QWidget *context = nullptr);
    ~CustomerLookupDialog() override;

    // Opens the dialog over `context`'s window; completes when it closes, or when `context` goes.
    static Job<> show(QWidget *context, std::shared_ptr<CustomerCubit> customers, std::shared_ptr<CartCubit> cart);

private:
    void search();
    void rebuildResults();

    std::shared_ptr<CustomerCubit> m_customers;
    std::shared_ptr<CartCubit> m_cart;
    QLineEdit *m_phone = nullptr;
    QLineEdit *m_name = nullptr;
    QStackedWidget *m_results = nullptr;
    QLabel *m_message = nullptr;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_listLayout = nullptr;
};

} // namespace zv
