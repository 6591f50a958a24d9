#pragma once

#include "feature/pos/presentation/cubit/customer_state.h"
#include "shared/bloc/cubit.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace zv {

class PosRepository;

// The customers found by name or phone for linking to the cart.
class CustomerCubit final : public Cubit<CustomerState> {
    Q_OBJECT
public:
    explicit CustomerCubit(std::shared_ptr<PosRepository> repository, QObject *parent = nullptr);

    QCoro::Task<void> lookupCustomer(QString name, QString phone);
    void linkCustomer(const PosCustomerEntity &customer);
    void clearResults();

private:
    std::shared_ptr<PosRepository> m_repository;
};

} // namespace zv
