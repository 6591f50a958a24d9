/*
 * Drives a store's wallet: the paged ledger, the balances, the store's own withdrawal requests and
 * the two actions on them. The pager m_pages decides when a page is read, fetchPage gets it, and
 * LedgerAccess carries the result into the state. Creating and cancelling share one submitting
 * flag and reload everything afterwards, also when a failed send may still have reached the
 * service.
 */
#include "feature/wallet/presentation/cubit/store_wallet_cubit.h"

#include "core/errors/app_exception.h"
#include "feature/wallet/domain/repositories/wallet_repository.h"

#include <QDebug>

#include <utility>

namespace zv {

// App exceptions carry their own message; any other exception gives its what() text, read as
// UTF-8.
QString walletFailureText(const std::exception &error)
{
    if (const auto *app = dynamic_cast<const AppException *>(&error))
        return app->message();
    return QString::fromUtf8(error.what());
}

// After a timeout or a network failure the service may already have acted, so callers reload. Any
// other failure type counts as not carried out.
bool walletSendMayHaveArrived(const std::exception &error)
{
    return dynamic_cast<const NetworkException *>(&error) || dynamic_cast<const TimeoutException *>(&error);
}

StoreWalletCubit::StoreWalletCubit(std::shared_ptr<WalletRepository> repository, QObject *parent)
    : Cubit(StoreWalletState{}, parent), m_repository(std::move(repository))
{
}

// A ledger page with the balances beside it; page 1 of a full load brings the store's requests.
struct StoreWalletCubit::PageAnswer : PagedAnswer<StoreWalletTransaction> {
    StoreWallet wallet;
    // None means the requests were not asked for, and the ones on show stay. An empty list means
    // the store has none, and it replaces them.
    std::optional<QList<StoreWithdrawal>> withdrawals;
};

Job<StoreWalletCubit::PageAnswer> StoreWalletCubit::fetchPage(int number, bool withRequests)
{
    const auto repository = m_repository;
    // Both requests leave before either answer is awaited; each is awaited so that none is
    // left unobserved.
    auto walletTask = repository->getStoreWallet(number);
    std::optional<QCoro::Task<StoreWithdrawalPage>> withdrawalsTask;
    if (withRequests)
        withdrawalsTask = repository->getMyWithdrawals();
    std::optional<StoreWalletData> data;
    std::exception_ptr failure;
    try {
        data = co_await std::move(walletTask);
    } catch (...) {
        // The failure is held back until the second task has been awaited too.
        failure = std::current_exception();
    }
    PageAnswer answer;
    if (withdrawalsTask) {
        try {
            answer.withdrawals = (co_await std::move(*withdrawalsTask)).items;
        } catch (...) {
            // When both requests fail, the wallet's failure is the one reported.
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
    // The wallet data is certainly set here, because a failure to get it was rethrown above.
    answer.rows = data->transactions;
    answer.totalPages = data->totalPages;
    answer.wallet = data->wallet;
    co_return answer;
}

// The pager's view of this cubit: read gives it the current ledger, answered keeps the page that
// landed, and write merges both into the state. Each call makes its own with no answer in it, so
// an earlier page's balances cannot be written again.
struct StoreWalletCubit::LedgerAccess {
    StoreWalletCubit *cubit;
    // The balances and requests of the answer that lands.
    mutable std::optional<PageAnswer> answer;
    const PagedList<StoreWalletTransaction, WalletLedgerQuery> &read() const { return cubit->state().ledger; }
    // The pager's calls are const, which is why the kept answer is mutable.
    void answered(const PageAnswer &landed) const { answer = landed; }
    QString failureText(const std::exception &error) const { return walletFailureText(error); }
    void write(PagedList<StoreWalletTransaction, WalletLedgerQuery> ledger) const
    {
        StoreWalletState next = cubit->state();
        if (ledger.isFirstLoad() || ledger.isRefreshing()) {
            next.error.reset();
        } else if (ledger.isFailed()) {
            next.error = ledger.error;
        } else if (ledger.phase == PagedPhase::loaded && answer) {
            // Balances and rows go out in one emit, so a listener does not see new rows beside old
            // balances. This holds for later pages too, as each page brings its balances.
            next.wallet = answer->wallet;
            if (answer->withdrawals)
                next.withdrawals = *answer->withdrawals;
        }
        // The ledger is moved last because the branches above still read it.
        next.ledger = std::move(ledger);
        cubit->emit(std::move(next));
    }
};

Job<> StoreWalletCubit::load()
{
    // A full load asks the requests with the first page; a next page asked before it is dropped.
    const auto pages = [this](WalletLedgerQuery, int number, int) { return fetchPage(number, true); };
    const PagedList<StoreWalletTransaction, WalletLedgerQuery> &now = state().ledger;
    // Until a first page has landed, another load starts again as a first load; after that it is a
    // refresh.
    if (now.phase == PagedPhase::idle || now.isFirstLoad())
        co_await m_pages.first(this, WalletLedgerQuery{}, LedgerAccess{this, std::nullopt}, pages);
    else
        co_await m_pages.refresh(this, LedgerAccess{this, std::nullopt}, pages);
}

Job<> StoreWalletCubit::loadMore()
{
    // A later page asks only for the wallet, so the withdrawal requests on show are left alone.
    const auto pages = [this](WalletLedgerQuery, int number, int) { return fetchPage(number, false); };
    co_await m_pages.more(this, LedgerAccess{this, std::nullopt}, pages);
}

Job<std::optional<StoreWithdrawal>> StoreWalletCubit::requestWithdrawal(money::Cents amount,
                                                                                 std::optional<QString> note)
{
    // None tells the caller that nothing was sent, because another request or a cancellation is
    // still running.
    if (state().submitting)
        co_return std::nullopt;
    StoreWalletState starting = state();
    starting.submitting = true;
    starting.error.reset();
    emit(starting);
    const auto repository = m_repository;
    std::exception_ptr failure;
    bool reload = false;
    std::optional<StoreWithdrawal> created;
    try {
        created = co_await repository->requestWithdrawal(amount, std::move(note));
        reload = true;
    } catch (const std::exception &e) {
        // Awaiting is not allowed inside a catch handler, so the reload has to wait until the
        // handler has ended.
        failure = std::current_exception();
        reload = walletSendMayHaveArrived(e);
    }
    // Starts from the current state, since ledger pages may have landed while the request was
    // away.
    StoreWalletState settled = state();
    settled.submitting = false;
    emit(settled);
    // A request that may have arrived shows in the list instead of being typed again.
    if (reload)
        co_await load();
    // The failure goes to the caller even after a successful reload, so the caller must handle
    // both the exception and a refreshed list.
    if (failure)
        std::rethrow_exception(failure);
    co_return created;
}

Job<bool> StoreWalletCubit::cancelWithdrawal(QString id)
{
    if (state().submitting)
        co_return false;
    StoreWalletState starting = state();
    starting.submitting = true;
    emit(starting);
    const auto repository = m_repository;
    std::exception_ptr failure;
    bool reload = false;
    try {
        // The returned record is dropped; the reload below brings the request with its new status.
        co_await repository->cancelWithdrawal(std::move(id));
        reload = true;
    } catch (const std::exception &e) {
        failure = std::current_exception();
        reload = walletSendMayHaveArrived(e);
    }
    StoreWalletState settled = state();
    settled.submitting = false;
    emit(settled);
    // After a cancellation that was clearly refused there is nothing new to read, so the reload is
    // left out.
    if (reload)
        co_await load();
    if (failure)
        std::rethrow_exception(failure);
    co_return true;
}

} // namespace zv
