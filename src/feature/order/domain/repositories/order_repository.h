#pragma once

#include "feature/order/data/models/order_model.h"

#include <QCoro/QCoroTask>
#include <QStringList>

#include <optional>

namespace zv {

// What one page of orders asks for; the page size is always given by the caller.
struct OrderListQuery {
    int limit = 20;
    int page = 1;
    std::optional<QString> status;
    std::optional<QString> orderNumber;
    std::optional<QString> shippingProvince;
    std::optional<bool> unprinted;
    std::optional<QStringList> excludeStatuses;
    QString sortOrder = QStringLiteral("desc");
};

// The order feature's one gateway to the service. Nothing is caught here: failures of the
// client and orders that do not read reach the caller. Order ids become one path segment,
// so an empty id fails before anything is sent.
class OrderRepository {
public:
    virtual ~OrderRepository() = default;
    virtual QCoro::Task<QList<SaleOrderModel>> getOrders(OrderListQuery query) = 0;
    virtual QCoro::Task<SaleOrderEntity> getOrderDetail(QString orderId) = 0;
    virtual QCoro::Task<> markPrinted(QStringList orderIds) = 0;
    // The stored key of the uploaded image.
    virtual QCoro::Task<QString> uploadShippingImage(QString filePath) = 0;
    virtual QCoro::Task<> confirmOrder(QString orderId) = 0;
    virtual QCoro::Task<> updateOrderStatus(QString orderId, SaleOrderStatus status,
                                            std::optional<QStringList> shippingImages = std::nullopt) = 0;
    virtual QCoro::Task<> cancelOrder(QString orderId, QString reason) = 0;
    virtual QCoro::Task<QList<ShippingProvinceCount>> getShippingProvinces() = 0;
};

} // namespace zv
