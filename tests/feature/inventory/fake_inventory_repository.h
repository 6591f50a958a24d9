/*
 * An in-memory InventoryRepository whose answers a test sets and can hold back. A call goes
 * through answer(), which counts it, waits at the gate and may refuse it; then, except for stock
 * in and stock out, the test's function for that call runs. To order replies, a test sets
 * gate.closed, makes the calls, and resumes them one at a time in the order it wants. Clearing
 * closed lets new calls through but does not resume those already waiting, so they still need a
 * release.
 */
#pragma once

#include "core/errors/app_exception.h"
#include "feature/inventory/domain/repositories/inventory_repository.h"

#include <algorithm>
#include <coroutine>
#include <functional>
#include <vector>

namespace zv::testing {

// Holds the answers of every call back until the test releases them, one call at a time.
struct InventoryGate {
    bool closed = false;
    std::vector<std::coroutine_handle<>> waiting;

    void releaseOldest()
    {
        if (waiting.empty())
            return;
        auto handle = waiting.front();
        // Taken out before it is resumed, because the resumed code may reach the gate again and
        // add to waiting.
        waiting.erase(waiting.begin());
        handle.resume();
    }
    void releaseAll()
    {
        // Emptiness is tested anew each time, so calls that get held while others resume are
        // released too.
        while (!waiting.empty())
            releaseOldest();
    }
    void releaseNewest()
    {
        if (waiting.empty())
            return;
        auto handle = waiting.back();
        waiting.pop_back();
        handle.resume();
    }
    // Lets the call held `index`-th (from 0, in the order they were held) answer.
    void releaseHeld(std::size_t index)
    {
        // at() throws for a call that has not been held yet.
        const auto handle = held.at(index);
        const auto at = std::find(waiting.begin(), waiting.end(), handle);
        // Already answered: its coroutine has moved on and must not be resumed a second time.
        if (at == waiting.end())
            return;
        waiting.erase(at);
        handle.resume();
    }
    std::vector<std::coroutine_handle<>> held; // every call held, answered or not

    struct Awaiter {
        InventoryGate &gate;
        // With the gate open the call goes straight on without suspending.
        bool await_ready() const noexcept { return !gate.closed; }
        void await_suspend(std::coroutine_handle<> handle)
        {
            gate.waiting.push_back(handle);
            gate.held.push_back(handle);
        }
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

// Answers come from the functions (a thrown exception is a refusal), or are all refused once
// `refuse` is set; the gate holds every answer.
class FakeInventoryRepository final : public InventoryRepository {
public:
    std::function<QList<InventoryItem>(const InventoryListCall &)> onList = [](const InventoryListCall &) {
        return QList<InventoryItem>{};
    };
    std::function<void(const StockTransfer &)> onTransfer = [](const StockTransfer &) {};
    std::function<void(const StockAdjustment &)> onAdjustment = [](const StockAdjustment &) {};
    std::function<InventoryTransactionPage(const TransactionListQuery &)> onTransactions =
        [](const TransactionListQuery &) { return InventoryTransactionPage{}; };
    std::vector<InventoryListCall> listCalls;
    std::vector<StockTransfer> transfers;
    InventoryGate gate;
    bool refuse = false;
    int calls = 0;

    QCoro::Task<QList<InventoryItem>> listInventory(int page, int limit, std::optional<QString> warehouseId,
                                                    std::optional<QStringList> productIds) override
    {
        const InventoryListCall call{page, limit, warehouseId, productIds};
        // Recorded before the wait, so a test can see a held request.
        listCalls.push_back(call);
        co_await answer();
        // onList is looked up after the wait; a function set while the call is held still applies.
        co_return onList(call);
    }
    QCoro::Task<InventoryTransactionPage> listTransactions(TransactionListQuery query) override
    {
        co_await answer();
        co_return onTransactions(query);
    }
    QCoro::Task<InventoryItem> stockIn(StockInRequest) override
    {
        co_await answer();
        co_return {};
    }
    QCoro::Task<InventoryItem> stockOut(StockOutRequest) override
    {
        co_await answer();
        co_return {};
    }
    QCoro::Task<void> submitStockAdjustment(StockAdjustment adjustment) override
    {
        co_await answer();
        onAdjustment(adjustment);
    }
    QCoro::Task<void> createStockTransfer(StockTransfer transfer) override
    {
        transfers.push_back(transfer);
        co_await answer();
        onTransfer(transfer);
    }

private:
    QCoro::Task<> answer()
    {
        // Counted before the wait, so held and refused calls are included.
        ++calls;
        co_await gate.wait();
        // Read after the gate, so a test can turn a held call into a refusal.
        if (refuse)
            throw ServerException(ExceptionInfo{QStringLiteral("refused"), {}, {}, {}, {}});
    }
};

} // namespace zv::testing
