#pragma once

#include "feature/warehouse/presentation/bloc/form/warehouse_form_event.h"
#include "feature/warehouse/presentation/bloc/form/warehouse_form_state.h"
#include "shared/bloc/bloc.h"

#include <memory>

namespace zv {

class WarehouseRepository;

// Saves one warehouse: each save goes through loading to success (with the saved record) or
// failure (with its text).
class WarehouseFormBloc final : public Bloc<WarehouseFormEvent, WarehouseFormState> {
    Q_OBJECT
public:
    explicit WarehouseFormBloc(std::shared_ptr<WarehouseRepository> repository, QObject *parent = nullptr);
    ~WarehouseFormBloc() override;

protected:
    Job<> onEvent(WarehouseFormEvent event) override;

private:
    std::shared_ptr<WarehouseRepository> m_repository;
};

} // namespace zv
