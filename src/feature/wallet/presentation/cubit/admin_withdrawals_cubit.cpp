#include "feature/wallet/presentation/cubit/admin_withdrawals_cubit.h"

#include "feature/wallet/domain/repositories/wallet_repository.h"
#include "feature/wallet/presentation/cubit/store_wallet_cubit.h"

#include <QDebug>
#include <QPointer>

#include <exception>
#include <utility>

namespace zv {

AdminWithdrawalsCubit::AdminWithdrawalsCubit(std::shared_ptr<WalletRepository> repository, QObject *parent)
    : Cubit(AdminWithdrawalsState{}, parent), m_repository(std::move(repository))
{
}

QCoro::Task<> AdminWithdrawalsCubit::load(std::optional<QString> status)
{
    const QString filter = status.value_or(state().status);
    const int generation = ++m_loadGeneration;
    AdminWithdrawalsState starting = state();
    starting.loading = true;
    starting.error.reset();
    starting.status = filter;
    emit(starting);
    const auto repository = m_repository;
    QPointer<AdminWithdrawalsCubit> self(this);
    try {
        const StoreWithdrawalPage page =
            co_await repository->getAdminWithdrawals(filter.isEmpty() ? std::nullopt : std::optional<QString>(filter));
        if (!self || generation != self->m_loadGeneration)
            co_return;
        AdminWithdrawalsState next = self->state();
        next.loading = false;
        next.items = page.items;
        self->emit(next);
    } catch (const std::exception &e) {
        qInfo().noquote() << QStringLiteral("[AdminWithdrawals]") << "load failed:" << QString::fromUtf8(e.what());
        if (!self || generation != self->m_loadGeneration)
            co_return;
        AdminWithdrawalsState next = self->state();
        next.loading = false;
        next.error = walletFailureText(e);
        self->emit(next);
    }
}

template <class Run> QCoro::Task<std::optional<StoreWithdrawal>> AdminWithdrawalsCubit::act(Run run)
{
    AdminWithdrawalsState starting = state();
    starting.submitting = true;
    emit(starting);
    QPointer<AdminWithdrawalsCubit> self(this);
    std::exception_ptr failure;
    bool reload = false;
    std::optional<StoreWithdrawal> answer;
    try {
        answer = co_await run(m_repository);
        reload = true;
    } catch (const std::exception &e) {
        failure = std::current_exception();
        reload = walletSendMayHaveArrived(e);
    }
    if (self) {
        AdminWithdrawalsState settled = self->state();
        settled.submitting = false;
        self->emit(settled);
        if (reload)
            co_await self->load();
    }
    if (failure)
        std::rethrow_exception(failure);
    co_return answer;
}

QCoro::Task<std::optional<StoreWithdrawal>> AdminWithdrawalsCubit::approve(QString id)
{
    if (state().submitting)
        co_return std::nullopt;
    auto run = [id](std::shared_ptr<WalletRepository> repository) { return repository->approveWithdrawal(id); };
    co_return co_await act(run);
}

QCoro::Task<bool> AdminWithdrawalsCubit::reject(QString id, std::optional<QString> note)
{
    if (state().submitting)
        co_return false;
    auto run = [id, note](std::shared_ptr<WalletRepository> repository) { return repository->rejectWithdrawal(id, note); };
    co_await act(run);
    co_return true;
}

QCoro::Task<bool> AdminWithdrawalsCubit::markPaid(QString id, std::optional<QString> payoutReference)
{
    if (state().submitting)
        co_return false;
    auto run = [id, payoutReference](std::shared_ptr<WalletRepository> repository) {
        return repository->markWithdrawalPaid(id, payoutReference);
    };
    co_await act(run);
    co_return true;
}

} // namespace zv
