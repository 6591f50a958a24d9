#pragma once

#include "feature/pos/presentation/cubit/customer_state.h"
#include "core/utils/job.h"
#include "shared/bloc/cubit.h"

#include <memory>

namespace zv {

class PosRepository;

// The customers found by name or phone for linking to the cart.
class CustomerCubit final : public Cubit<CustomerState> {
    Q_OBJECT
public:
    explicit CustomerCubit(std::shared_ptr<PosRepository> repository, QObject *parent = nullptr);

    Job<> lookupCustomer(QString name, QString phone);
    void linkCustomer(const PosCustomerEntity &customer);
    void clearResults();

private:
    std::shared_ptr<PosRepository> m_repository;
};

} // namespace zv
