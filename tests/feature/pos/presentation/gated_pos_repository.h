#pragma once

#include "feature/pos/domain/repositories/pos_repository.h"
#include "feature/pos/presentation/call_gate.h"

#include <QCoro/QCoroTask>

#include <coroutine>
#include <cstddef>
#include <vector>

namespace zv::testing {

// A point-of-sale repository that answers every call with the values below, once its gate lets
// the call through: a test holds an answer, ends its holder, then lets the answer come.
class GatedPosRepository final : public PosRepository {
public:
    CallGate gate;
    // One row of two pages each, so that a further page is there to ask.
    PosProductPage products{2, {PosProductModel{}}};
    PosSalesPage sales{2, {PosSaleEntity{}}};
    int answered = 0;

    // The product and sale list calls, in the order asked. While `holdLists` is set each one
    // waits for releaseList, and answers a full page whose row ids name the call's query and
    // page, "query#page#row".
    struct ListCall {
        QString query;
        int page = 1;
        std::coroutine_handle<> held{};
    };
    std::vector<ListCall> listCalls;
    bool holdLists = false;
    void releaseList(std::size_t index)
    {
        const std::coroutine_handle<> held = std::exchange(listCalls.at(index).held, nullptr);
        if (held)
            held.resume();
    }

    QCoro::Task<PosTerminalPage> listTerminals(int, int, std::optional<PosTerminalStatus>, std::optional<QString>) override
    {
        co_await pass();
        co_return PosTerminalPage{};
    }
    QCoro::Task<PosTerminalEntity> createTerminal(QString, std::optional<QString>, PosTerminalStatus,
                                                  std::optional<QString>) override
    {
        co_await pass();
        co_return PosTerminalEntity{};
    }
    QCoro::Task<std::optional<PosShiftEntity>> getActiveShift(QString, QString) override
    {
        co_await pass();
        co_return std::nullopt;
    }
    QCoro::Task<PosShiftEntity> openShift(QString, QString, double) override
    {
        co_await pass();
        co_return PosShiftEntity{};
    }
    QCoro::Task<> closeShift(QString, double, std::optional<QString>) override { co_await pass(); }
    QCoro::Task<PosProductPage> getProducts(int page, std::optional<QString> category, std::optional<QString> q) override
    {
        if (!holdLists) {
            co_await pass();
            co_return products;
        }
        const QString tag = co_await heldList(category.value_or(QStringLiteral("all")) + u'/' + q.value_or(QString()), page);
        co_return PosProductPage{0, taggedRows<PosProductModel>(tag)};
    }
    QCoro::Task<PosProductEntity> getProductByBarcode(QString barcode) override
    {
        co_await pass();
        PosProductEntity found;
        found.id = barcode;
        found.stockQty = 3;
        co_return found;
    }
    QCoro::Task<QList<PosPromotionEntity>> getActivePromotions() override
    {
        co_await pass();
        co_return QList<PosPromotionEntity>{};
    }
    QCoro::Task<QList<PosCustomerEntity>> lookupCustomer(QString, QString) override
    {
        co_await pass();
        co_return QList<PosCustomerEntity>{PosCustomerEntity{}};
    }
    QCoro::Task<PosSaleEntity> createSale(json::OrderedObject) override
    {
        co_await pass();
        PosSaleEntity recorded;
        recorded.saleId = QStringLiteral("s1");
        co_return recorded;
    }
    QCoro::Task<PosSalesPage> getSales(QString date, QString, int page) override
    {
        if (!holdLists) {
            co_await pass();
            co_return sales;
        }
        const QString tag = co_await heldList(date, page);
        co_return PosSalesPage{0, taggedRows<PosSaleEntity>(tag)};
    }
    QCoro::Task<QJsonObject> getSaleDetail(QString) override
    {
        co_await pass();
        co_return QJsonObject{{QStringLiteral("sale"), QJsonObject{{QStringLiteral("_id"), QStringLiteral("s1")}}}};
    }
    QCoro::Task<QJsonValue> getReceipt(QString, PosReceiptQueryDto) override
    {
        co_await pass();
        co_return QJsonValue(QJsonObject{});
    }
    QCoro::Task<> refundSale(QString, QJsonArray, QString, QString) override { co_await pass(); }
    QCoro::Task<PosZReportEntity> getShiftSummary(QString) override
    {
        co_await pass();
        co_return PosZReportEntity{};
    }

private:
    // A full page of rows whose ids start with `tag`.
    template <class Row> static QList<Row> taggedRows(const QString &tag)
    {
        QList<Row> rows;
        for (int i = 0; i < 20; ++i) {
            Row row;
            row.id = tag + QString::number(i);
            rows.append(row);
        }
        return rows;
    }
    struct ListAwaiter {
        GatedPosRepository &repository;
        std::size_t index;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> call) { repository.listCalls[index].held = call; }
        void await_resume() const noexcept {}
    };
    // Waits for the test to let this list call answer; gives the tag of its rows.
    QCoro::Task<QString> heldList(QString query, int page)
    {
        listCalls.push_back(ListCall{query, page, {}});
        const std::size_t index = listCalls.size() - 1;
        co_await ListAwaiter{*this, index};
        co_return query + u'#' + QString::number(page) + u'#';
    }
    QCoro::Task<> pass()
    {
        co_await gate.wait();
        ++answered;
    }
};

} // namespace zv::testing
