#pragma once

#include "core/errors/app_exception.h"
#include "feature/order/domain/repositories/order_repository.h"

#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <QHash>
#include <QSet>
#include <QTimer>

#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>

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

    // Lets every held answer go.
    void release()
    {
        m_released = true;
        for (const std::shared_ptr<bool> &gate : std::as_const(m_gates))
            *gate = true;
    }
    // Lets only the held call at `index` (from 0, in the order the calls came) answer.
    void releaseCall(qsizetype index) { *m_gates.at(index) = true; }
    qsizetype heldCalls() const { return m_gates.size(); }
    // Held calls that have answered (or thrown) since.
    int answered() const { return m_answered; }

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
        if (failMark)
            throw ServerException(ExceptionInfo{QStringLiteral("mark refused")});
        co_return;
    }
    QCoro::Task<QString> uploadShippingImage(QString filePath) override
    {
        uploads.append(filePath);
        co_await held();
        co_return onUpload(filePath);
    }
    // Status calls as "confirm o1", "status o1 posted [k1]", "cancel o1 reason"; `failStatus`
    // makes them throw after being recorded.
    QCoro::Task<> confirmOrder(QString id) override
    {
        statusCalls.append(QStringLiteral("confirm ") + id);
        co_await held();
        failIfAsked();
    }
    QCoro::Task<> updateOrderStatus(QString id, SaleOrderStatus status, std::optional<QStringList> images) override
    {
        QString call = QStringLiteral("status %1 %2").arg(id, toWire(status));
        if (images)
            call += QStringLiteral(" [%1]").arg(images->join(u','));
        statusCalls.append(call);
        co_await held();
        failIfAsked();
        if (details.contains(id))
            details[id].status = status;
    }
    QCoro::Task<> cancelOrder(QString id, QString reason) override
    {
        statusCalls.append(QStringLiteral("cancel %1 %2").arg(id, reason));
        co_await held();
        failIfAsked();
    }
    QStringList statusCalls;
    std::optional<int> failStatus; // an HTTP code: 403 forbidden, anything else a server failure
    bool failMark = false;
    // `failProvinces` answers with that text as a server failure.
    std::optional<QString> failProvinces;
    int provinceCalls = 0;
    QCoro::Task<QList<ShippingProvinceCount>> getShippingProvinces() override
    {
        ++provinceCalls;
        co_await held();
        if (failProvinces)
            throw ServerException(ExceptionInfo{*failProvinces});
        // A copy: returning the member itself would move it out.
        const QList<ShippingProvinceCount> rows = provinces;
        co_return rows;
    }

private:
    void failIfAsked()
    {
        if (failStatus == 403)
            throw ServerException(ExceptionInfo{QStringLiteral("Not allowed to change this order")});
        if (failStatus)
            throw ServerException(ExceptionInfo{QStringLiteral("down")});
    }
    QCoro::Task<> held()
    {
        if (!holdAnswers)
            co_return;
        m_released = false;
        const auto gate = std::make_shared<bool>(false);
        m_gates.append(gate);
        while (!m_released && !*gate) {
            QTimer timer;
            timer.setSingleShot(true);
            timer.start(5);
            co_await timer;
        }
        ++m_answered;
    }
    bool m_released = false;
    QList<std::shared_ptr<bool>> m_gates;
    int m_answered = 0;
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
