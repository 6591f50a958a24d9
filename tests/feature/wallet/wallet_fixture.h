/*
 * Support for the wallet tests: a scripted repository whose answers wait behind a gate, a fixture
 * that runs the real repository and client against a fake service, and a helper that builds
 * granted permissions. Each scripted call is logged, waits at the gate, then consults the failure
 * lists and builds its answer. Scripts are therefore read when the call is let go, not when it is
 * made, and may be changed while it is in flight.
 */
#pragma once

#include "core/errors/app_exception.h"
#include "core/network/api_client.h"
#include "core/services/auth_service.h"
#include "core/services/translator.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_storage.h"
#include "shared/bloc/permission_cubit.h"
#include "feature/wallet/data/repositories/wallet_repository_impl.h"
#include "support/fake_service.h"
#include "support/wait.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <coroutine>
#include <memory>
#include <vector>

namespace zv::testing {

// Holds answers back until the test lets them go, so a test sees what is in flight and can
// answer in any order.
struct WalletGate {
    // While this is true await_ready() succeeds and a call runs on without suspending.
    bool open = true;
    // Handles in order of arrival. The gate only resumes them and does not own them, so each
    // coroutine must still exist when release() runs.
    std::vector<std::coroutine_handle<>> waiting;

    struct Awaiter {
        WalletGate &gate;
        bool await_ready() const { return gate.open; }
        void await_suspend(std::coroutine_handle<> handle) { gate.waiting.push_back(handle); }
        void await_resume() const {}
    };
    // The awaiter refers back to this gate, so the gate must outlive every call waiting on it.
    Awaiter wait() { return Awaiter{*this}; }
    // Lets the waiting answers go, oldest first or newest first; later ones wait again
    // unless `keepOpen`.
    void release(bool keepOpen = true, bool newestFirst = false)
    {
        // Set before anything is resumed, because a resumed coroutine may call the repository
        // again at once, as a reload after a success does. This value decides whether that new
        // call passes or waits.
        open = keepOpen;
        // Taken out first because resuming can push new handles into `waiting`, which would break
        // a loop over it. Those new ones stay for the next release.
        auto handles = std::move(waiting);
        waiting.clear();
        if (newestFirst)
            std::reverse(handles.begin(), handles.end());
        // resume() runs a coroutine here, on the caller's stack, up to its next suspension or its
        // end before the next handle gets its turn. Waiting calls A, B, C go in that order, or C,
        // B, A when reversed.
        for (auto handle : handles)
            handle.resume();
    }
};

// The amount is in whole currency units, not cents; requestWithdrawal() below divides before
// passing it.
inline StoreWithdrawal walletRequestOf(const QString &id, const QString &status, double amount = 10)
{
    StoreWithdrawal w;
    w.id = id;
    w.storeId = QStringLiteral("s1");
    w.status = status;
    w.amount = amount;
    return w;
}

// Answers from scripts and logs every call as "name argument".
class ScriptedWalletRepository final : public WalletRepository {
public:
    WalletGate gate;
    // Written before the gate, so a call shows up here while its answer is still held back.
    QStringList calls;
    QStringList failing;  // call names the service refuses after the gate
    QStringList dropping; // call names whose connection drops after the gate
    int totalPages = 3;
    double available = 25;
    QList<StoreWithdrawal> mine;
    QHash<QString, QList<StoreWithdrawal>> queue; // by status ("" all)

    QCoro::Task<StoreWalletData> getStoreWallet(int page) override
    {
        calls.append(QStringLiteral("wallet %1").arg(page));
        co_await gate.wait();
        // The name carries no page number, so a scripted failure hits every page alike.
        fail(QStringLiteral("wallet"));
        StoreWalletData data;
        data.wallet.available = available;
        // The balance differs by page: with 25 available, page 1 gives 26 and page 2 gives 27.
        data.wallet.balance = available + page;
        data.page = page;
        data.totalPages = totalPages;
        StoreWalletTransaction entry;
        // One row per page, named after it ("t1", "t2"), so a test can tell which pages were
        // appended and in what order.
        entry.id = QStringLiteral("t%1").arg(page);
        entry.amount = page;
        data.transactions = {entry};
        co_return data;
    }
    QCoro::Task<StoreWithdrawalPage> getMyWithdrawals() override
    {
        calls.append(QStringLiteral("mine"));
        co_await gate.wait();
        fail(QStringLiteral("mine"));
        co_return StoreWithdrawalPage{mine, 1, 1};
    }
    QCoro::Task<StoreWithdrawal> requestWithdrawal(money::Cents amount, std::optional<QString> note) override
    {
        calls.append(QStringLiteral("request %1 %2").arg(amount).arg(note.value_or(QStringLiteral("-"))));
        co_await gate.wait();
        fail(QStringLiteral("request"));
        // The amount arrives in cents, and dividing as double keeps the fraction: 1250 becomes
        // 12.5.
        co_return walletRequestOf(QStringLiteral("new"), QStringLiteral("pending"), double(amount) / 100);
    }
    QCoro::Task<StoreWithdrawal> cancelWithdrawal(QString id) override
    {
        calls.append(QStringLiteral("cancel ") + id);
        co_await gate.wait();
        fail(QStringLiteral("cancel"));
        co_return walletRequestOf(id, QStringLiteral("cancelled"));
    }
    QCoro::Task<StoreWithdrawalPage> getAdminWithdrawals(std::optional<QString> status) override
    {
        calls.append(QStringLiteral("queue ") + status.value_or(QStringLiteral("*")));
        co_await gate.wait();
        fail(QStringLiteral("queue"));
        // An absent status looks up the empty key. QHash::value gives an empty list for a status
        // the test did not fill.
        co_return StoreWithdrawalPage{queue.value(status.value_or(QString())), 1, 1};
    }
    QCoro::Task<StoreWithdrawal> approveWithdrawal(QString id) override
    {
        calls.append(QStringLiteral("approve ") + id);
        co_await gate.wait();
        fail(QStringLiteral("approve"));
        StoreWithdrawal w = walletRequestOf(id, QStringLiteral("approved"));
        // Only an approval carries a QR text. It is built from the id, so a test can check that
        // this very answer reached the caller.
        w.qrString = QStringLiteral("QR-") + id;
        co_return w;
    }
    QCoro::Task<StoreWithdrawal> rejectWithdrawal(QString id, std::optional<QString> note) override
    {
        // Passing both strings to one arg() call fills the places in a single pass, so a "%2"
        // inside the id is not replaced by the note.
        calls.append(QStringLiteral("reject %1 %2").arg(id, note.value_or(QStringLiteral("-"))));
        co_await gate.wait();
        fail(QStringLiteral("reject"));
        co_return walletRequestOf(id, QStringLiteral("rejected"));
    }
    QCoro::Task<StoreWithdrawal> markWithdrawalPaid(QString id, std::optional<QString> reference) override
    {
        calls.append(QStringLiteral("paid %1 %2").arg(id, reference.value_or(QStringLiteral("-"))));
        co_await gate.wait();
        fail(QStringLiteral("paid"));
        co_return walletRequestOf(id, QStringLiteral("paid"));
    }

private:
    // Matches the bare call name, not the logged line with its arguments. A name in both lists is
    // refused, since `failing` is checked first. Thrown inside the coroutine, the exception
    // surfaces where the task is awaited.
    void fail(const QString &name) const
    {
        if (failing.contains(name))
            throw ServerException(ExceptionInfo{QStringLiteral("The service refused ") + name});
        if (dropping.contains(name))
            throw NetworkException(ExceptionInfo{QStringLiteral("The connection dropped")});
    }
};

// The real client and repository against the scriptable service.
class WalletServiceFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The service must be running before its base URL is read below. If it does not start,
        // GoogleTest skips the test body but still runs TearDown, where resetting empty pointers
        // does nothing.
        ASSERT_TRUE(service.start());
        Preferences::setShared(std::make_shared<Preferences>(dir.path() + QStringLiteral("/p.ini")));
        SecureStorage::setShared(std::make_shared<InMemorySecureStorage>());
        Translator::instance().load();
        AppSettings settings;
        settings.apiBaseUrl = service.baseUrl();
        settings.serviceToken = QStringLiteral("svc");
        auth = std::make_shared<AuthService>();
        client = std::make_shared<ApiClient>(auth, settings);
        repo = std::make_shared<WalletRepositoryImpl>(client);
    }
    void TearDown() override
    {
        // Released in reverse order of creation, users before what they use. The shared stores go
        // last, while the temporary directory still exists, so that the next test does not inherit
        // them.
        repo.reset();
        client.reset();
        auth.reset();
        Preferences::setShared(nullptr);
        SecureStorage::setShared(nullptr);
    }

    QTemporaryDir dir;
    FakeService service;
    std::shared_ptr<AuthService> auth;
    std::shared_ptr<ApiClient> client;
    std::shared_ptr<WalletRepositoryImpl> repo;
};

// A permission holder holding exactly the given (resource, action) pairs.
inline std::unique_ptr<PermissionCubit> walletGrants(const QList<std::pair<QString, QString>> &pairs)
{
    // Built without its two dependencies, as the state is emitted by hand below and nothing is
    // loaded.
    auto holder = std::make_unique<PermissionCubit>(nullptr, nullptr);
    QList<PermissionEntity> granted;
    for (const auto &[resource, action] : pairs)
        granted.append(PermissionEntity{resource + u'.' + action, resource + u'.' + action, QStringLiteral("finance"),
                                        resource, action, {}});
    // All grants sit in a single role. An empty list still gives a loaded state, with a role that
    // permits nothing.
    holder->emit(PermissionLoaded{RolePermissionCatalogEntity{
        {RoleWithPermissionsEntity{QStringLiteral("r1"), QStringLiteral("Owner"), QStringLiteral("owner"), {}, granted}}}});
    return holder;
}

} // namespace zv::testing
