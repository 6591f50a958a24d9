#pragma once

#include "feature/app_config/domain/repositories/app_config_repository.h"

#include <memory>

namespace zv {

class ApiClient;

class AppConfigRepositoryImpl final : public AppConfigRepository {
public:
    explicit AppConfigRepositoryImpl(std::shared_ptr<ApiClient> client);

    // Read with the service token: the record is public to the apps.
    QCoro::Task<QJsonObject> getConfig(QString appType) override;
    QCoro::Task<> upsertConfig(json::OrderedObject body) override;

private:
    std::shared_ptr<ApiClient> m_client;
};

} // namespace zv
