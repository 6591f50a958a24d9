#pragma once

#include "core/utils/ordered_json.h"
#include "feature/streak/data/models/streak_admin_models.h"

#include <QCoro/QCoroTask>

namespace zv {

// The administrators' daily streak endpoints. Stateless; every failure reaches the caller.
class StreakAdminRepository {
public:
    virtual ~StreakAdminRepository() = default;

    virtual QCoro::Task<StreakConfigAdmin> getConfig() = 0;
    virtual QCoro::Task<StreakConfigAdmin> updateConfig(json::OrderedObject body) = 0;
    virtual QCoro::Task<StreakConfigAdmin> setEnabled(bool enabled) = 0;
    virtual QCoro::Task<StreakStats> getStats() = 0;
};

} // namespace zv
