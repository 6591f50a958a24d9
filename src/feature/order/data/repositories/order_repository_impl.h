/*
 * Declares the order repository that works over the network: its overrides are coroutines run
 * against one shared ApiClient, while queryOf is static and can be used without a client.
 */
#pragma once

#include "feature/order/domain/repositories/order_repository.h"

#include <memory>

namespace zv {

// A forward declaration is enough for a shared_ptr member, so including this header does not pull
// in the client's own.
class ApiClient;

class OrderRepositoryImpl final : public OrderRepository {
public:
    explicit OrderRepositoryImpl(std::shared_ptr<ApiClient> client);

    QCoro::Task<QList<SaleOrderModel>> getOrders(OrderListQuery query) override;
    QCoro::Task<SaleOrderEntity> getOrderDetail(QString orderId) override;
    QCoro::Task<> markPrinted(QStringList orderIds) override;
    QCoro::Task<QString> uploadShippingImage(QString filePath) override;
    QCoro::Task<> confirmOrder(QString orderId) override;
    QCoro::Task<> updateOrderStatus(QString orderId, SaleOrderStatus status,
                                    std::optional<QStringList> shippingImages = std::nullopt) override;
    QCoro::Task<> cancelOrder(QString orderId, QString reason) override;
    QCoro::Task<QList<ShippingProvinceCount>> getShippingProvinces() override;

    // The query of one page, in the order it is sent.
    static QList<std::pair<QString, QString>> queryOf(const OrderListQuery &query);

private:
    // Shared ownership keeps the client alive at least as long as this repository.
    std::shared_ptr<ApiClient> m_client;
};

} // namespace zv
