#pragma once

#include "feature/uom/domain/repositories/uom_repository.h"

#include <memory>

namespace zv {

class ApiClient;

class UomRepositoryImpl final : public UomRepository {
public:
    explicit UomRepositoryImpl(std::shared_ptr<ApiClient> client);

    QCoro::Task<QList<Unit>> getUnits() override;
    QCoro::Task<Unit> createUnit(json::OrderedObject body) override;
    // Ids become one path segment; an empty one fails before anything is sent.
    QCoro::Task<Unit> updateUnit(QString id, json::OrderedObject body) override;
    QCoro::Task<void> deleteUnit(QString id) override;

private:
    std::shared_ptr<ApiClient> m_client;
};

} // namespace zv
