/*
 * Stands in for the Bakong repository so that a test decides when and how each request answers. A
 * call counts itself first, then may suspend on a HeldAnswer until the test releases it, and only
 * then picks its result or throws. Account checks get a held answer each; the list and creation
 * share the optional hold, while updates and deletes answer at once.
 */
#pragma once

#include "feature/store/domain/repositories/store_bakong_repository.h"
#include "feature/store/domain/repositories/store_repository.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QTimer>

#include <memory>
#include <stdexcept>

namespace zv::testing {

// A request that waits until the test lets it answer.
struct HeldAnswer {
    std::shared_ptr<QTimer> gate = std::make_shared<QTimer>();
    bool fail = false;
    QString failure = QStringLiteral("Bakong does not know this account");
    HeldAnswer() { gate->setSingleShot(true); }
    // The outcome is set before the timer starts. The zero timeout resumes the waiter from the
    // event loop, not inside this call, so the test must let events run.
    void release(bool failing = false)
    {
        fail = failing;
        gate->start(0);
    }
};

// Taken by value so that the coroutine keeps the answer and its timer alive while suspended.
inline QCoro::Task<void> waitForRelease(std::shared_ptr<HeldAnswer> held)
{
    co_await qCoro(held->gate.get(), &QTimer::timeout);
}

// Bakong accounts whose checks answer only when released, one held answer per check.
class HeldBakongRepository final : public StoreBakongRepository {
public:
    QList<StoreBakongAccountModel> accounts;
    QStringList checked; // account ids, in the order the checks were sent
    QList<std::shared_ptr<HeldAnswer>> held;
    bool failList = false;
    bool failCreate = false;
    int lists = 0, creates = 0, updates = 0, deletes = 0;
    // While set, the list and the changes wait for it: the test decides when they answer.
    std::shared_ptr<HeldAnswer> hold;

    int calls() const { return lists + creates + updates + deletes + int(checked.size()); }

    QCoro::Task<QList<StoreBakongAccountModel>> listAccounts() override
    {
        ++lists;
        if (std::shared_ptr<HeldAnswer> gate = hold)
            co_await waitForRelease(gate);
        if (failList)
            throw std::runtime_error("list down");
        // Copied after the wait, so accounts changed while the list was held are in the answer.
        const QList<StoreBakongAccountModel> listed = accounts;
        co_return listed;
    }
    QCoro::Task<StoreBakongAccountModel> createAccount(StoreBakongAccountCreateBody body) override
    {
        ++creates;
        if (std::shared_ptr<HeldAnswer> gate = hold)
            co_await waitForRelease(gate);
        // Failure comes from failCreate alone; release(true) on hold does not make a creation
        // fail.
        if (failCreate)
            throw std::runtime_error("create refused");
        StoreBakongAccountModel account;
        account.id = QStringLiteral("new");
        account.accountId = body.accountId;
        account.email = body.email;
        // Returned but not added to accounts, so a later list shows it only if the test puts it
        // there.
        co_return account;
    }
    QCoro::Task<StoreBakongAccountModel> updateAccount(QString id, StoreBakongAccountUpdateBody) override
    {
        ++updates;
        StoreBakongAccountModel account;
        account.id = id;
        co_return account;
    }
    QCoro::Task<QString> deleteAccount(QString id) override
    {
        ++deletes;
        co_return id;
    }
    QCoro::Task<void> verifyAccount(BakongVerifyAccountBody body) override
    {
        checked.append(body.accountId);
        auto answer = std::make_shared<HeldAnswer>();
        // Appended together with the account id, so held[i] answers checked[i] and checks can be
        // released in any order.
        held.append(answer);
        co_await waitForRelease(answer);
        if (answer->fail)
            throw std::runtime_error(answer->failure.toStdString());
    }
};

inline StoreBakongAccountModel heldAccount(const QString &id, const QString &accountId)
{
    StoreBakongAccountModel account;
    account.id = id;
    account.storeId = QStringLiteral("s1");
    account.accountId = accountId;
    account.email = id + QStringLiteral("@bank.example");
    account.status = QStringLiteral("active");
    return account;
}

} // namespace zv::testing
