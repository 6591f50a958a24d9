#pragma once

#include "core/utils/job.h"
#include "feature/inventory/domain/entities/inventory.h"
#include "feature/inventory/presentation/bloc/stock_out/stock_out_state.h"
#include "shared/bloc/cubit.h"


#include <memory>

namespace zv {

class InventoryRepository;

// One stock issue at a time: a submit while one is in flight sends nothing. Nothing is thrown
// to the caller; a refusal becomes the failure state with its text.
class StockOutCubit final : public Cubit<StockOutState> {
    Q_OBJECT
public:
    explicit StockOutCubit(std::shared_ptr<InventoryRepository> repository, QObject *parent = nullptr);
    ~StockOutCubit() override;

    Job<> submit(StockOutRequest request);
    void reset();
    bool isSubmitting() const { return std::holds_alternative<StockOutSubmitting>(state()); }

private:
    std::shared_ptr<InventoryRepository> m_repository;
};

} // namespace zv
