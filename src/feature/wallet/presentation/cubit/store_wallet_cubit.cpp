#include "feature/wallet/presentation/cubit/store_wallet_cubit.h"

#include "core/errors/app_exception.h"
#include "feature/wallet/domain/repositories/wallet_repository.h"

#include <QDebug>
#include <QPointer>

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

QCoro::Task<> StoreWalletCubit::load()
{
    const int generation = ++m_loadGeneration;
    StoreWalletState starting = state();
    starting.loading = true;
    starting.error.reset();
    emit(starting);
    const auto repository = m_repository;
    QPointer<StoreWalletCubit> self(this);
    // Both requests leave before either answer is awaited; each is awaited so that none is
    // left unobserved.
    auto walletTask = repository->getStoreWallet(1);
    auto withdrawalsTask = repository->getMyWithdrawals();
    std::optional<StoreWalletData> data;
    std::optional<StoreWithdrawalPage> requests;
    std::optional<QString> failure;
    try {
        data = co_await std::move(walletTask);
    } catch (const std::exception &e) {
        failure = walletFailureText(e);
    }
    try {
        requests = co_await std::move(withdrawalsTask);
    } catch (const std::exception &e) {
        if (!failure)
            failure = walletFailureText(e);
    }
    if (!self || generation != self->m_loadGeneration)
        co_return;
    StoreWalletState next = self->state();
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
    self->emit(next);
}

QCoro::Task<> StoreWalletCubit::loadMore()
{
    if (state().loadingMore || state().page >= state().totalPages)
        co_return;
    const int generation = m_loadGeneration;
    const int nextPage = state().page + 1;
    StoreWalletState starting = state();
    starting.loadingMore = true;
    emit(starting);
    const auto repository = m_repository;
    QPointer<StoreWalletCubit> self(this);
    try {
        const StoreWalletData data = co_await repository->getStoreWallet(nextPage);
        if (!self)
            co_return;
        StoreWalletState next = self->state();
        next.loadingMore = false;
        // A full load began meanwhile: its first page stands, this one would not follow it.
        if (generation == self->m_loadGeneration) {
            next.wallet = data.wallet;
            next.transactions.append(data.transactions);
            next.page = data.page;
            next.totalPages = data.totalPages;
        }
        self->emit(next);
    } catch (const std::exception &e) {
        qInfo().noquote() << QStringLiteral("[StoreWallet]") << "next page failed:" << QString::fromUtf8(e.what());
        if (!self)
            co_return;
        StoreWalletState next = self->state();
        next.loadingMore = false;
        next.error = walletFailureText(e);
        self->emit(next);
    }
}

QCoro::Task<std::optional<StoreWithdrawal>> StoreWalletCubit::requestWithdrawal(money::Cents amount,
                                                                                 std::optional<QString> note)
{
    if (state().submitting)
        co_return std::nullopt;
    StoreWalletState starting = state();
    starting.submitting = true;
    starting.error.reset();
    emit(starting);
    const auto repository = m_repository;
    QPointer<StoreWalletCubit> self(this);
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
    if (self) {
        StoreWalletState settled = self->state();
        settled.submitting = false;
        self->emit(settled);
        // A request that may have arrived shows in the list instead of being typed again.
        if (reload)
            co_await self->load();
    }
    if (failure)
        std::rethrow_exception(failure);
    co_return created;
}

QCoro::Task<bool> StoreWalletCubit::cancelWithdrawal(QString id)
{
    if (state().submitting)
        co_return false;
    StoreWalletState starting = state();
    starting.submitting = true;
    emit(starting);
    const auto repository = m_repository;
    QPointer<StoreWalletCubit> self(this);
    std::exception_ptr failure;
    bool reload = false;
    try {
        co_await repository->cancelWithdrawal(std::move(id));
        reload = true;
    } catch (const std::exception &e) {
        failure = std::current_exception();
        reload = walletSendMayHaveArrived(e);
    }
    if (self) {
        StoreWalletState settled = self->state();
        settled.submitting = false;
        self->emit(settled);
        if (reload)
            co_await self->load();
    }
    if (failure)
        std::rethrow_exception(failure);
    co_return true;
}

} // namespace zv
