#include "feature/wallet/presentation/cubit/store_wallet_cubit.h"

#include "core/errors/app_exception.h"
#include "feature/wallet/domain/repositories/wallet_repository.h"

#include <QDebug>

#include <utility>

namespace zv {

QString walletFailureText(const std::exception &error)
{
    if (const auto *app = dynamic_cast<const AppException *>(&error))
        return app->message();
    return QString::fromUtf8(error.what());
}

bool walletSendMayHaveArrived(const std::exception &error)
{
    return dynamic_cast<const NetworkException *>(&error) || dynamic_cast<const TimeoutException *>(&error);
}

StoreWalletCubit::StoreWalletCubit(std::shared_ptr<WalletRepository> repository, QObject *parent)
    : Cubit(StoreWalletState{}, parent), m_repository(std::move(repository))
{
}

Job<> StoreWalletCubit::load()
{
    StoreWalletState starting = state();
    starting.loading = true;
    // A next page asked before this load is dropped with it.
    starting.loadingMore = false;
    starting.error.reset();
    emit(starting);
    const auto repository = m_repository;
    // Both requests leave before either answer is awaited; each is awaited so that none is
    // left unobserved.
    auto walletTask = repository->getStoreWallet(1);
    auto withdrawalsTask = repository->getMyWithdrawals();
    std::optional<StoreWalletData> data;
    std::optional<StoreWithdrawalPage> requests;
    std::optional<QString> failure;
    try {
        data = co_await m_loads.start(std::move(walletTask));
    } catch (const std::exception &e) {
        failure = walletFailureText(e);
    }
    try {
        requests = co_await m_loads.join(std::move(withdrawalsTask));
    } catch (const std::exception &e) {
        if (!failure)
            failure = walletFailureText(e);
    }
    StoreWalletState next = state();
    next.loading = false;
    if (failure || !data || !requests) {
        qInfo().noquote() << QStringLiteral("[StoreWallet]") << "load failed:" << failure.value_or(QString());
        next.error = failure;
    } else {
        next.wallet = data->wallet;
        next.transactions = data->transactions;
        next.page = data->page;
        next.totalPages = data->totalPages;
        next.withdrawals = requests->items;
    }
    emit(next);
}

Job<> StoreWalletCubit::loadMore()
{
    if (state().loadingMore || state().page >= state().totalPages)
        co_return;
    const int nextPage = state().page + 1;
    StoreWalletState starting = state();
    starting.loadingMore = true;
    emit(starting);
    const auto repository = m_repository;
    try {
        // A full load begun meanwhile drops this page: its first page stands.
        const StoreWalletData data = co_await m_loads.join(repository->getStoreWallet(nextPage));
        StoreWalletState next = state();
        next.loadingMore = false;
        next.wallet = data.wallet;
        next.transactions.append(data.transactions);
        next.page = data.page;
        next.totalPages = data.totalPages;
        emit(next);
    } catch (const std::exception &e) {
        qInfo().noquote() << QStringLiteral("[StoreWallet]") << "next page failed:" << QString::fromUtf8(e.what());
        StoreWalletState next = state();
        next.loadingMore = false;
        next.error = walletFailureText(e);
        emit(next);
    }
}

Job<std::optional<StoreWithdrawal>> StoreWalletCubit::requestWithdrawal(money::Cents amount,
                                                                                 std::optional<QString> note)
{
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
        failure = std::current_exception();
        reload = walletSendMayHaveArrived(e);
    }
    StoreWalletState settled = state();
    settled.submitting = false;
    emit(settled);
    // A request that may have arrived shows in the list instead of being typed again.
    if (reload)
        co_await load();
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
        co_await repository->cancelWithdrawal(std::move(id));
        reload = true;
    } catch (const std::exception &e) {
        failure = std::current_exception();
        reload = walletSendMayHaveArrived(e);
    }
    StoreWalletState settled = state();
    settled.submitting = false;
    emit(settled);
    if (reload)
        co_await load();
    if (failure)
        std::rethrow_exception(failure);
    co_return true;
}

} // namespace zv
