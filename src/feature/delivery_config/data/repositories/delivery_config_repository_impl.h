#pragma once

#include "feature/delivery_config/domain/repositories/delivery_config_repository.h"

#include <QJsonValue>

#include <memory>

namespace zv {

class ApiClient;

// The address answers as a list: a bare array, or an object holding one under "data";
// only its objects count.
QList<KhArea> khAreasFromData(const QJsonValue &data);

class DeliveryConfigRepositoryImpl final : public DeliveryConfigRepository {
public:
    explicit DeliveryConfigRepositoryImpl(std::shared_ptr<ApiClient> client);

    QCoro::Task<QJsonObject> getConfig(QString country, QString platform) override;
    QCoro::Task<QJsonObject> upsertConfig(json::OrderedObject document) override;
    QCoro::Task<QList<KhArea>> getDistricts(QString provinceId) override;
    QCoro::Task<QList<KhArea>> getCommunes(QString districtId) override;

private:
    QCoro::Task<QList<KhArea>> fetchAreas(QString path, QString key, QString value);

    std::shared_ptr<ApiClient> m_client;
};

} // namespace zv
