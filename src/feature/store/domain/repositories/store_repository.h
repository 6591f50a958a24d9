#pragma once

#include "feature/store/data/models/store_model.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace zv {

// The signed-in seller's own store profile. Ids travel as one path segment; an empty id fails
// before anything is sent.
class StoreRepository {
public:
    virtual ~StoreRepository() = default;
    virtual QCoro::Task<StoreModel> getStore(QString storeId) = 0;
    // Never fails: a 404, an answer without a status or any failure is no record.
    virtual QCoro::Task<std::optional<KycStatusModel>> getKycStatus(QString storeId) = 0;
    virtual QCoro::Task<StoreModel> updateStore(QString storeId, UpdateStorePayload payload) = 0;
};

} // namespace zv
