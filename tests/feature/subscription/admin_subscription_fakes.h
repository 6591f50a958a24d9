/*
 * Gives tests an in-memory subscription repository and a search timer that runs only on command. A
 * repository call is recorded first, then waits in pass(), and only after that looks at the
 * failure switches and the data, so a test can inspect a held call and change its outcome before
 * releasing it. Confirming or rejecting an invoice shrinks the shared invoice list, which later
 * listings then show, while plan writes, broadcasts and store actions are only recorded. The waits
 * poll on timers, so an event loop has to run, and the repository must outlive any call still
 * held.
 */
#pragma once

#include "feature/subscription/domain/repositories/admin_subscription_repository.h"
#include "feature/subscription/presentation/pages/admin_subscription_dashboard_page.h"

#include <QCoro/QCoroTimer>

#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>

namespace zv::testing {

struct AdminListCall {
    qint64 page;
    std::optional<QString> status;
    std::optional<QString> tier;
    QString search;
};

// The administrators' repository over rows the test sets. A call can be held until released;
// with `holdAll` every call waits, and `passed` counts the calls that went through.
class FakeAdminSubscriptionRepository : public AdminSubscriptionRepository {
public:
    FakeAdminSubscriptionRepository()
    {
        // The moduli make the filters overlap in known amounts: 15 stores are pro, 12 are
        // past_due, and 4 are both (0, 12, 24 and 36). Stores 0, 9, 18, 27 and 36 have no owner
        // name. With 20 rows to a page, the 45 stores fill two pages and leave 5 rows on a third.
        for (int i = 0; i < 45; ++i) {
            AdminSubscriptionRow row;
            row.storeId = QStringLiteral("s%1").arg(i);
            row.name = QStringLiteral("Store %1").arg(i);
            row.code = QStringLiteral("ST%1").arg(i);
            row.ownerName = i % 9 == 0 ? QString() : QStringLiteral("Owner %1").arg(i);
            row.tier = i % 3 == 0 ? QStringLiteral("pro") : QStringLiteral("basic");
            row.status = i % 4 == 0 ? QStringLiteral("past_due") : QStringLiteral("active");
            rows.append(row);
        }
        // Invoice 0 is the yearly one at 29000 cents; the other two are monthly at 2900.
        // References run from ZV-INV-1041 to ZV-INV-1043.
        for (int i = 0; i < 3; ++i) {
            AdminPendingInvoice invoice;
            invoice.id = QStringLiteral("inv%1").arg(i);
            invoice.storeName = QStringLiteral("Store %1").arg(i);
            invoice.tier = QStringLiteral("pro");
            invoice.interval = i == 0 ? QStringLiteral("year") : QStringLiteral("month");
            invoice.amountCents = i == 0 ? 29000 : 2900;
            invoice.reference = QStringLiteral("ZV-INV-%1").arg(1041 + i);
            invoices.append(invoice);
        }
        // These are fixed numbers, not computed from the rows, so a test that changes rows must
        // set the matching stats itself.
        stats.pastDue = 3;
        stats.expiring30d = 5;
        stats.basicCount = 30;
        stats.proCount = 15;
        stats.suspended = 2;
        stats.mrrCents = 123450;
    }

    QList<AdminSubscriptionRow> rows;
    QList<AdminPendingInvoice> invoices;
    SubscriptionStats stats;
    QList<AdminListCall> listCalls;
    int statsCalls = 0;
    int invoiceCalls = 0;
    QStringList confirmed;
    QList<std::pair<QString, QString>> rejected;
    QList<QStringList> broadcasts;
    // An empty optional makes broadcast() answer 0.
    std::optional<qint64> sent = 12;
    bool failLoads = false;
    bool failReloads = false; // stats and invoices after a billing action
    // Fails both confirming and rejecting, whereas holdBilling delays only confirming.
    bool failBilling = false;
    bool failBroadcast = false;
    // Holds pages after the first while page 1 still answers, which lets a test act while a
    // further page is loading.
    bool holdMorePages = false;
    bool holdBilling = false;
    bool holdAll = false;
    int passed = 0;

    // Every call asked so far.
    int asked() const
    {
        // Calls are counted here on entry but in `passed` only after the hold, so asked() minus
        // `passed` is the number of calls still waiting in pass(). A new repository method has to
        // add its record to this sum and await pass() once to keep that true.
        return int(listCalls.size()) + statsCalls + invoiceCalls + int(confirmed.size() + rejected.size() + broadcasts.size())
            + int(actions.size()) + planLists + int(planWrites.size());
    }
    QCoro::Task<> pass()
    {
        // The flag is read again every 5 ms, so clearing it releases all waiting calls, each at
        // its next wake-up.
        while (holdAll)
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        ++passed;
    }

    QCoro::Task<SubscriptionStats> getStats() override
    {
        ++statsCalls;
        co_await pass();
        // With failReloads the first load succeeds and later ones fail. The counter is read after
        // the wait, so a first call still held when a second one arrives fails too.
        if (failLoads || (failReloads && statsCalls > 1))
            throw std::runtime_error("stats down");
        const SubscriptionStats copy = stats; // co_return of a member would move it out
        co_return copy;
    }
    QCoro::Task<AdminSubscriptionPage> listSubscriptions(qint64 page, std::optional<QString> status, std::optional<QString> tier,
                                                          QString search) override
    {
        listCalls.append({page, status, tier, search});
        co_await pass();
        if (failLoads)
            throw std::runtime_error("list down");
        // This hold comes after pass(), so a page waiting here already counts in `passed`.
        while (page > 1 && holdMorePages)
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        QList<AdminSubscriptionRow> matching;
        // Rows are filtered after the waits, so changes made during a hold are seen. An unset
        // filter matches everything, and the search is a case-sensitive look at the name alone:
        // "Store 1" finds 11 stores, namely 1 and 10 to 19.
        for (const AdminSubscriptionRow &r : rows)
            if ((!status || r.status == *status) && (!tier || r.tier == *tier) && (search.isEmpty() || r.name.contains(search)))
                matching.append(r);
        AdminSubscriptionPage out;
        out.page = page;
        // The total counts all matches before the page is cut. Unfiltered, page 3 starts at index
        // 40 and returns 5 rows with a total of 45; page 4 returns no rows but the same total.
        out.total = matching.size();
        out.rows = matching.mid((page - 1) * 20, 20);
        co_return out;
    }
    QCoro::Task<QList<AdminPendingInvoice>> listPendingInvoices() override
    {
        ++invoiceCalls;
        co_await pass();
        if (failLoads || (failReloads && invoiceCalls > 1))
            throw std::runtime_error("invoices down");
        // Copied after the wait, so an invoice confirmed or rejected in the meantime is already
        // gone from the answer.
        const QList<AdminPendingInvoice> copy = invoices;
        co_return copy;
    }
    QCoro::Task<void> confirmInvoice(QString id) override
    {
        confirmed.append(id);
        co_await pass();
        while (holdBilling)
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        // Checked after the hold, so a test can decide on failure while the call waits. A failed
        // confirmation stays in `confirmed` but leaves the invoice listed.
        if (failBilling)
            throw std::runtime_error("confirm down");
        invoices.removeIf([&](const AdminPendingInvoice &i) { return i.id == id; });
    }
    QCoro::Task<void> rejectInvoice(QString id, QString reason) override
    {
        rejected.append({id, reason});
        co_await pass();
        if (failBilling)
            throw std::runtime_error("reject down");
        // An unknown id removes nothing and still succeeds.
        invoices.removeIf([&](const AdminPendingInvoice &i) { return i.id == id; });
    }
    QCoro::Task<qint64> broadcast(QString tier, QString title, QString message) override
    {
        broadcasts.append({tier, title, message});
        co_await pass();
        if (failBroadcast)
            throw std::runtime_error("broadcast down");
        co_return sent.value_or(0);
    }

    // Builds the answer for getDetail() and for the store actions. It runs after the wait, so a
    // test can replace it while a call is held.
    std::function<AdminSubscriptionDetail(const QString &)> detail = [](const QString &) { return AdminSubscriptionDetail{}; };
    // One list for detail reads and actions alike, so their relative order can be checked. Each
    // entry is the action's name, the store id, then its arguments.
    QList<QStringList> actions;
    // Meant to throw the error a test wants; if it returns normally, the action succeeds.
    // getDetail() does not consult it.
    std::function<void()> failAction;
    QCoro::Task<AdminSubscriptionDetail> getDetail(QString storeId) override
    {
        actions.append({QStringLiteral("detail"), storeId});
        co_await pass();
        co_return detail(storeId);
    }
    // The list is taken by value because the coroutine still needs it after suspending, when the
    // caller's temporary is gone. Index 1 is the store id.
    QCoro::Task<AdminSubscriptionDetail> act(QStringList call)
    {
        actions.append(call);
        co_await pass();
        if (failAction)
            failAction();
        co_return detail(call.value(1));
    }
    QCoro::Task<AdminSubscriptionDetail> cancelAutoRenew(QString storeId) override
    {
        return act({QStringLiteral("cancel-renew"), storeId});
    }
    QCoro::Task<AdminSubscriptionDetail> suspend(QString storeId, QString reason) override
    {
        return act({QStringLiteral("suspend"), storeId, reason});
    }
    QCoro::Task<AdminSubscriptionDetail> resume(QString storeId) override { return act({QStringLiteral("resume"), storeId}); }
    QCoro::Task<AdminSubscriptionDetail> extend(QString storeId, qint64 days, std::optional<QString> note) override
    {
        return act({QStringLiteral("extend"), storeId, QString::number(days), note.value_or(QStringLiteral("<none>"))});
    }
    QCoro::Task<AdminSubscriptionDetail> setTier(QString storeId, QString tier, QString interval, std::optional<QString> note) override
    {
        return act({QStringLiteral("tier"), storeId, tier, interval, note.value_or(QStringLiteral("<none>"))});
    }

    QList<AdminPlanConfig> plans;
    QList<std::pair<QString, QByteArray>> planWrites; // "create", "update <id>", "delete <id>" with the body
    bool failPlanWrite = false;
    bool failPlanList = false;
    bool holdPlanWrite = false;
    int planLists = 0;
    QCoro::Task<QList<AdminPlanConfig>> listPlans() override
    {
        ++planLists;
        co_await pass();
        if (failPlanList)
            throw std::runtime_error("plans down");
        const QList<AdminPlanConfig> copy = plans;
        co_return copy;
    }
    // Shared path of the three plan writes. It never touches `plans`, so a test that expects a
    // changed list after a write has to change `plans` itself.
    QCoro::Task<void> planWrite(QString what, QByteArray body)
    {
        planWrites.append({what, body});
        co_await pass();
        while (holdPlanWrite)
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        if (failPlanWrite)
            throw std::runtime_error("plan write down");
    }
    QCoro::Task<void> createPlan(json::OrderedObject body) override { return planWrite(QStringLiteral("create"), body.toJson()); }
    QCoro::Task<void> updatePlan(QString id, json::OrderedObject body) override
    {
        return planWrite(QStringLiteral("update ") + id, body.toJson());
    }
    QCoro::Task<void> deletePlan(QString id) override { return planWrite(QStringLiteral("delete ") + id, {}); }
};

// The search waits for the test to fire it.
class ManualSearchDebounce final : public SubscriptionSearchDebounce {
public:
    // Only the latest callback is kept, as with a real debounce: restarting three times and firing
    // once runs the third callback. The delay is recorded but never waited for.
    void restart(int ms, std::function<void()> fire) override
    {
        lastMs = ms;
        ++restarts;
        pending = std::move(fire);
    }
    void cancel() override { pending = {}; }
    void fire()
    {
        // The callback is taken out and the slot emptied before it runs, so a callback that calls
        // restart() keeps its new entry. Firing with nothing pending, or after cancel(), does
        // nothing.
        auto f = std::move(pending);
        pending = {};
        if (f)
            f();
    }
    std::function<void()> pending;
    int restarts = 0;
    int lastMs = 0;
};

} // namespace zv::testing
