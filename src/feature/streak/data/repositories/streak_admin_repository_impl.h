#pragma once

#include "core/network/device_id_options.h"
#include "feature/streak/domain/repositories/streak_admin_repository.h"

#include <memory>

namespace zv {

class ApiClient;

// Every request carries "X-Device-Id"; without an id a call fails before anything is sent.
class StreakAdminRepositoryImpl final : public StreakAdminRepository {
public:
    explicit StreakAdminRepositoryImpl(std::shared_ptr<ApiClient> client, DeviceIdSource deviceId = processDeviceId());

    QCoro::Task<StreakConfigAdmin> getConfig() override;
    QCoro::Task<StreakConfigAdmin> updateConfig(json::OrderedObject body) override;
    QCoro::Task<StreakConfigAdmin> setEnabled(bool enabled) override;
    QCoro::Task<StreakStats> getStats() override;

private:
    std::shared_ptr<ApiClient> m_client;
    DeviceIdSource m_deviceId;
};

} // namespace zv
