#pragma once

#include "core/utils/job.h"
#include "feature/inventory/domain/entities/inventory.h"
#include "feature/inventory/presentation/bloc/stock_in/stock_in_state.h"
#include "shared/bloc/cubit.h"


#include <memory>

namespace zv {

class InventoryRepository;

// One stock receipt at a time: a submit while one is in flight sends nothing. Nothing is
// thrown to the caller; a refusal becomes the failure state with its text.
class StockInCubit final : public Cubit<StockInState> {
    Q_OBJECT
public:
    explicit StockInCubit(std::shared_ptr<InventoryRepository> repository, QObject *parent = nullptr);
    ~StockInCubit() override;

    Job<> submit(StockInRequest request);
    void reset();
    bool isSubmitting() const { return std::holds_alternative<StockInSubmitting>(state()); }

private:
    std::shared_ptr<InventoryRepository> m_repository;
};

} // namespace zv
