#pragma once

#include "feature/order/domain/entities/order_entities.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

#include <optional>

namespace zv {

// Wire twins of the order records: read-only mappings from the service's JSON. Reading is
// tolerant (numbers as numbers or texts, references as ids or embedded objects); a value read
// as text that holds another kind, or a line or shipment that is not an object, throws
// json::JsonReadError.
struct OrderLineItemModel {
    OrderLineItem fields;
    static OrderLineItemModel fromJson(const QJsonObject &json);
    OrderLineItem toEntity() const { return fields; }
};

struct ShipmentModel {
    ShipmentEntity fields;
    QString status;
    static ShipmentModel fromJson(const QJsonObject &json);
    ShipmentEntity toEntity() const;
};

struct SaleOrderModel {
    // Every field but the statuses and the lists; those are held as received.
    SaleOrderEntity fields;
    QString saleOrderStatus;
    QString paymentStatus;
    std::optional<QString> fulfillmentStatus;
    std::optional<QList<OrderLineItemModel>> lines;
    std::optional<QList<ShipmentModel>> shipments;

    static SaleOrderModel fromJson(const QJsonObject &json);
    // The objects of the array, in order; other elements are skipped.
    static QList<SaleOrderModel> fromJsonList(const QJsonArray &array);
    SaleOrderEntity toEntity() const;
};

} // namespace zv
