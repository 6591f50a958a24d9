#pragma once

#include "feature/pos/domain/repositories/pos_repository.h"
#include "feature/pos/presentation/call_gate.h"

#include <QCoro/QCoroTask>

namespace zv::testing {

// A point-of-sale repository that answers every call with the values below, once its gate lets
// the call through: a test holds an answer, ends its holder, then lets the answer come.
class GatedPosRepository final : public PosRepository {
public:
    CallGate gate;
    PosProductPage products{true, {}};
    PosSalesPage sales{true, {}};
    int answered = 0;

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
    QCoro::Task<PosProductPage> getProducts(int, std::optional<QString>, std::optional<QString>) override
    {
        co_await pass();
        co_return products;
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
    QCoro::Task<PosSalesPage> getSales(QString, QString, int) override
    {
        co_await pass();
        co_return sales;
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
    QCoro::Task<> pass()
    {
        co_await gate.wait();
        ++answered;
    }
};

} // namespace zv::testing
