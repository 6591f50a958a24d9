#pragma once

#include "core/utils/job.h"
#include "feature/store/presentation/cubit/store_state.h"
#include "shared/bloc/cubit.h"

#include <memory>

namespace zv {

class StoreRepository;

// The store profile of the settings page: load, save, and the one report of a save's success.
class StoreCubit final : public Cubit<StoreState> {
    Q_OBJECT
public:
    explicit StoreCubit(std::shared_ptr<StoreRepository> repository, QObject *parent = nullptr);

    Job<void> loadStore(QString storeId);
    // A failure from a shown profile emits loaded (the profile as before), then error.
    Job<void> updateStore(QString storeId, UpdateStorePayload payload);
    // Only in updated: back to loaded with the same store.
    void acknowledgeUpdate();

private:
    std::shared_ptr<StoreRepository> m_repository;
};

} // namespace zv
