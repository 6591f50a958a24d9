#pragma once

#include "feature/inventory/domain/repositories/inventory_repository.h"

#include <coroutine>
#include <functional>
#include <vector>

namespace zv::testing {

// Holds the answers of list calls back until the test releases them, one call at a time.
struct InventoryGate {
    bool closed = false;
    std::vector<std::coroutine_handle<>> waiting;

    void releaseOldest()
    {
        if (waiting.empty())
            return;
        auto handle = waiting.front();
        waiting.erase(waiting.begin());
        handle.resume();
    }
    void releaseNewest()
    {
        if (waiting.empty())
            return;
        auto handle = waiting.back();
        waiting.pop_back();
        handle.resume();
    }
    struct Awaiter {
        InventoryGate &gate;
        bool await_ready() const noexcept { return !gate.closed; }
        void await_suspend(std::coroutine_handle<> handle) { gate.waiting.push_back(handle); }
        void await_resume() const noexcept {}
    };
    Awaiter wait() { return Awaiter{*this}; }
};

struct InventoryListCall {
    int page = 0;
    int limit = 0;
    std::optional<QString> warehouseId;
    std::optional<QStringList> productIds;
};

// Answers come from the functions (a thrown exception is a refusal); the gate holds list answers.
class FakeInventoryRepository final : public InventoryRepository {
public:
    std::function<QList<InventoryItem>(const InventoryListCall &)> onList = [](const InventoryListCall &) {
        return QList<InventoryItem>{};
    };
    std::function<void(const StockTransfer &)> onTransfer = [](const StockTransfer &) {};
    std::function<void(const StockAdjustment &)> onAdjustment = [](const StockAdjustment &) {};
    std::vector<InventoryListCall> listCalls;
    std::vector<StockTransfer> transfers;
    InventoryGate gate;

    QCoro::Task<QList<InventoryItem>> listInventory(int page, int limit, std::optional<QString> warehouseId,
                                                    std::optional<QStringList> productIds) override
    {
        const InventoryListCall call{page, limit, warehouseId, productIds};
        listCalls.push_back(call);
        co_await gate.wait();
        co_return onList(call);
    }
    QCoro::Task<InventoryTransactionPage> listTransactions(TransactionListQuery) override { co_return {}; }
    QCoro::Task<InventoryItem> stockIn(StockInRequest) override { co_return {}; }
    QCoro::Task<InventoryItem> stockOut(StockOutRequest) override { co_return {}; }
    QCoro::Task<void> submitStockAdjustment(StockAdjustment adjustment) override
    {
        onAdjustment(adjustment);
        co_return;
    }
    QCoro::Task<void> createStockTransfer(StockTransfer transfer) override
    {
        transfers.push_back(transfer);
        onTransfer(transfer);
        co_return;
    }
};

} // namespace zv::testing
