#pragma once

#include "core/errors/app_exception.h"
#include "feature/order/domain/repositories/order_repository.h"

#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <QHash>
#include <QSet>
#include <QTimer>

#include <functional>
#include <stdexcept>

namespace zv::testing {

// An order repository in memory: it records every call and answers from scripts. With
// `holdAnswers`, answers wait for release() so a test can act while a request is running.
class FakeOrderRepository final : public OrderRepository {
public:
    std::function<QList<SaleOrderModel>(const OrderListQuery &)> onGetOrders = [](const OrderListQuery &) {
        return QList<SaleOrderModel>();
    };
    QHash<QString, SaleOrderEntity> details;
    QSet<QString> goneIds;
    bool failDetail = false;
    std::function<QString(const QString &)> onUpload = [](const QString &) { return QStringLiteral("key-1"); };
    QList<ShippingProvinceCount> provinces;

    QList<OrderListQuery> orderQueries;
    QStringList detailIds;
    QList<QStringList> markedChunks;
    QStringList uploads;
    bool holdAnswers = false;

    void release() { m_released = true; }

    QCoro::Task<QList<SaleOrderModel>> getOrders(OrderListQuery query) override
    {
        orderQueries.append(query);
        co_await held();
        co_return onGetOrders(query);
    }
    QCoro::Task<SaleOrderEntity> getOrderDetail(QString orderId) override
    {
        detailIds.append(orderId);
        co_await held();
        if (goneIds.contains(orderId))
            throw NotFoundException(ExceptionInfo{QStringLiteral("gone")});
        if (failDetail)
            throw ServerException(ExceptionInfo{QStringLiteral("down")});
        co_return details.value(orderId);
    }
    QCoro::Task<> markPrinted(QStringList orderIds) override
    {
        markedChunks.append(orderIds);
        co_return;
    }
    QCoro::Task<QString> uploadShippingImage(QString filePath) override
    {
        uploads.append(filePath);
        co_await held();
        co_return onUpload(filePath);
    }
    QCoro::Task<> confirmOrder(QString) override { co_return; }
    QCoro::Task<> updateOrderStatus(QString, SaleOrderStatus, std::optional<QStringList>) override { co_return; }
    QCoro::Task<> cancelOrder(QString, QString) override { co_return; }
    QCoro::Task<QList<ShippingProvinceCount>> getShippingProvinces() override { co_return provinces; }

private:
    QCoro::Task<> held()
    {
        if (!holdAnswers)
            co_return;
        m_released = false;
        while (!m_released) {
            QTimer timer;
            timer.setSingleShot(true);
            timer.start(5);
            co_await timer;
        }
    }
    bool m_released = false;
};

inline SaleOrderModel fakeOrderModel(const QString &id, bool withLines = false)
{
    SaleOrderModel m;
    m.fields.id = id;
    m.fields.orderNumber = QStringLiteral("ORD-") + id;
    m.saleOrderStatus = QStringLiteral("POSTED");
    if (withLines) {
        OrderLineItemModel line;
        line.fields.productName = QStringLiteral("Item");
        line.fields.quantity = 1;
        m.lines = QList<OrderLineItemModel>{line};
    }
    return m;
}

// `count` orders from `first`, ids "o<n>".
inline QList<SaleOrderModel> fakeOrderModels(int first, int count, bool withLines = false)
{
    QList<SaleOrderModel> out;
    for (int i = first; i < first + count; ++i)
        out.append(fakeOrderModel(QStringLiteral("o%1").arg(i), withLines));
    return out;
}

} // namespace zv::testing
