#pragma once

#include "feature/delivery_config/domain/entities/kh_area.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace zv::json {
class OrderedObject;
}

namespace zv {

// The delivery configuration document of one platform and country, and the address lists the
// area rules pick from.
class DeliveryConfigRepository {
public:
    virtual ~DeliveryConfigRepository() = default;

    // The stored document; empty when the service holds none.
    virtual QCoro::Task<QJsonObject> getConfig(QString country, QString platform) = 0;
    // Stores the document and yields what the service kept (the sent one when it says nothing).
    virtual QCoro::Task<QJsonObject> upsertConfig(json::OrderedObject document) = 0;
    virtual QCoro::Task<QList<KhArea>> getDistricts(QString provinceId) = 0;
    virtual QCoro::Task<QList<KhArea>> getCommunes(QString districtId) = 0;
};

} // namespace zv
