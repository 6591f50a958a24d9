#pragma once

#include "core/utils/ordered_json.h"
#include "feature/uom/domain/entities/unit.h"

#include <QCoro/QCoroTask>
#include <QList>

namespace zv {

// The store's units and the platform's global ones. Every failure reaches the caller; nothing
// is cached or retried.
class UomRepository {
public:
    virtual ~UomRepository() = default;
    virtual QCoro::Task<QList<Unit>> getUnits() = 0;
    virtual QCoro::Task<Unit> createUnit(json::OrderedObject body) = 0;
    virtual QCoro::Task<Unit> updateUnit(QString id, json::OrderedObject body) = 0;
    virtual QCoro::Task<void> deleteUnit(QString id) = 0;
};

} // namespace zv
