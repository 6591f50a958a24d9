/*
 * Wraps another repository so that a test can hold a sale half recorded. `createSale` suspends on
 * the gate's timer until `release` is called, then hands the sale to the inner repository; the
 * remaining calls return the inner repository's own task. Test and repository share the gate: the
 * test reads `waiting` to learn that a sale has arrived, then opens the gate. A running event loop
 * is needed for the waiting sale to go on.
 */
#pragma once

#include "feature/pos/domain/repositories/pos_repository.h"

#include <QCoro/QCoroSignal>
#include <QTimer>

#include <memory>

namespace zv::testing {

// The sale recording held open until the test lets it go (a timer's timeout is the signal).
class SaleGate {
public:
    SaleGate() { timer.setSingleShot(true); }
    bool open = false;
    // Counts the sales suspended at the gate at this moment: up before the wait, down after it.
    int waiting = 0;
    QTimer timer;
    // Stays open for good: sales that come later see `open` and do not wait. The zero timer fires
    // from the event loop, so waiting sales resume after this call has returned, not inside it.
    void release()
    {
        open = true;
        timer.start(0);
    }
};

// The real repository, with createSale waiting at the gate; everything else passes through.
class HeldSaleRepository final : public PosRepository {
public:
    HeldSaleRepository(std::shared_ptr<PosRepository> inner, std::shared_ptr<SaleGate> gate)
        : m_inner(std::move(inner)), m_gate(std::move(gate))
    {
    }

    QCoro::Task<PosSaleEntity> createSale(json::OrderedObject sale) override
    {
        // The coroutine's own share keeps the gate and its timer alive for as long as the call is
        // suspended.
        const std::shared_ptr<SaleGate> gate = m_gate;
        // The timer fires once per release, so a call that began to wait after that would get no
        // signal; the flag lets it straight through.
        if (!gate->open) {
            ++gate->waiting;
            co_await qCoro(&gate->timer, &QTimer::timeout);
            --gate->waiting;
        }
        // `sale` was taken by value and lives in the coroutine frame, so it is still whole after
        // the wait.
        co_return co_await m_inner->createSale(std::move(sale));
    }

    QCoro::Task<PosTerminalPage> listTerminals(int page, int limit, std::optional<PosTerminalStatus> status,
                                               std::optional<QString> q) override
    {
        return m_inner->listTerminals(page, limit, status, q);
    }
    QCoro::Task<PosTerminalEntity> createTerminal(QString name, std::optional<QString> code, PosTerminalStatus status,
                                                  std::optional<QString> warehouseId) override
    {
        return m_inner->createTerminal(name, code, status, warehouseId);
    }
    QCoro::Task<std::optional<PosShiftEntity>> getActiveShift(QString cashierId, QString terminalId) override
    {
        return m_inner->getActiveShift(cashierId, terminalId);
    }
    QCoro::Task<PosShiftEntity> openShift(QString cashierId, QString terminalId, double openingFloat) override
    {
        return m_inner->openShift(cashierId, terminalId, openingFloat);
    }
    QCoro::Task<> closeShift(QString terminalId, double closingCash, std::optional<QString> notes) override
    {
        return m_inner->closeShift(terminalId, closingCash, notes);
    }
    QCoro::Task<PosProductPage> getProducts(int page, std::optional<QString> categoryId, std::optional<QString> q) override
    {
        return m_inner->getProducts(page, categoryId, q);
    }
    QCoro::Task<PosProductEntity> getProductByBarcode(QString barcode) override
    {
        return m_inner->getProductByBarcode(barcode);
    }
    QCoro::Task<QList<PosPromotionEntity>> getActivePromotions() override { return m_inner->getActivePromotions(); }
    QCoro::Task<QList<PosCustomerEntity>> lookupCustomer(QString name, QString phone) override
    {
        return m_inner->lookupCustomer(name, phone);
    }
    QCoro::Task<PosSalesPage> getSales(QString date, QString tz, int page) override
    {
        return m_inner->getSales(date, tz, page);
    }
    QCoro::Task<QJsonObject> getSaleDetail(QString saleId) override { return m_inner->getSaleDetail(saleId); }
    QCoro::Task<QJsonValue> getReceipt(QString saleId, PosReceiptQueryDto query) override
    {
        return m_inner->getReceipt(saleId, query);
    }
    QCoro::Task<> refundSale(QString saleId, QJsonArray items, QString method, QString reason) override
    {
        return m_inner->refundSale(saleId, items, method, reason);
    }
    QCoro::Task<PosZReportEntity> getShiftSummary(QString shiftId) override { return m_inner->getShiftSummary(shiftId); }

private:
    std::shared_ptr<PosRepository> m_inner;
    std::shared_ptr<SaleGate> m_gate;
};

} // namespace zv::testing
