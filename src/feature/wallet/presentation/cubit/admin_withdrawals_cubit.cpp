/*
 * Holds the administrators' list of withdrawal requests and runs the actions on it. The status
 * filter lives in the state, so a load, the reload after an action and the quiet reread after a
 * change elsewhere all ask for the same status. These reads share m_loads, which settles
 * overlapping ones. The actions share act, which raises the submitting flag, sends, lowers the
 * flag, reloads if needed and only then reports a failure.
 */
#include "feature/wallet/presentation/cubit/admin_withdrawals_cubit.h"

#include "feature/wallet/domain/repositories/wallet_repository.h"
#include "feature/wallet/presentation/cubit/store_wallet_cubit.h"
#include "shared/bloc/change_follower.h"

#include <QDebug>

#include <exception>
#include <utility>

namespace zv {

AdminWithdrawalsCubit::AdminWithdrawalsCubit(std::shared_ptr<WalletRepository> repository, QObject *parent)
    : Cubit(AdminWithdrawalsState{}, parent), m_repository(std::move(repository))
{
    m_changes = new ChangeFollower(this, {RecordKind::withdrawal},
                                   [this](QList<RecordChange> changes) { return takeChanges(std::move(changes)); });
}

Job<> AdminWithdrawalsCubit::load(std::optional<QString> status)
{
    // None keeps the current filter, while an empty text switches to every status.
    const QString filter = status.value_or(state().status);
    AdminWithdrawalsState starting = state();
    starting.loading = true;
    starting.error.reset();
    starting.status = filter;
    emit(starting);
    // The local copy keeps the repository alive while the request is suspended.
    const auto repository = m_repository;
    try {
        const StoreWithdrawalPage page = co_await m_loads.start(
            repository->getAdminWithdrawals(filter.isEmpty() ? std::nullopt : std::optional<QString>(filter)));
        // The state is read afresh after the wait. Writing back the earlier copy would undo
        // whatever was emitted meanwhile, such as the submitting flag of an action.
        AdminWithdrawalsState next = state();
        next.loading = false;
        next.items = page.items;
        emit(next);
    } catch (const std::exception &e) {
        qInfo().noquote() << QStringLiteral("[AdminWithdrawals]") << "load failed:" << QString::fromUtf8(e.what());
        // The items stay as they were, so a failed load adds an error without emptying the list.
        AdminWithdrawalsState next = state();
        next.loading = false;
        next.error = walletFailureText(e);
        emit(next);
    }
}

// Does not check the submitting flag itself; each caller must do that first.
template <class Run> Job<std::optional<StoreWithdrawal>> AdminWithdrawalsCubit::act(Run run)
{
    AdminWithdrawalsState starting = state();
    starting.submitting = true;
    emit(starting);
    std::exception_ptr failure;
    bool reload = false;
    std::optional<StoreWithdrawal> answer;
    try {
        // This holder reads its own actions back; the notice tells the other pages.
        const auto own = m_changes->ownWrite();
        // The guard above ends with the try block, so it no longer holds when the reload starts.
        answer = co_await run(m_repository);
        reload = true;
    } catch (const std::exception &e) {
        // A coroutine cannot await inside a catch handler, so the failure is kept and rethrown
        // after the reload.
        failure = std::current_exception();
        reload = walletSendMayHaveArrived(e);
    }
    // The flag falls before the reload, so a new action can start while the list is still being
    // read.
    AdminWithdrawalsState settled = state();
    settled.submitting = false;
    emit(settled);
    if (reload)
        co_await load();
    if (failure)
        std::rethrow_exception(failure);
    co_return answer;
}

Job<std::optional<StoreWithdrawal>> AdminWithdrawalsCubit::approve(QString id)
{
    if (state().submitting)
        co_return std::nullopt;
    auto run = [id](std::shared_ptr<WalletRepository> repository) { return repository->approveWithdrawal(id); };
    co_return co_await act(run);
}

Job<bool> AdminWithdrawalsCubit::reject(QString id, std::optional<QString> note)
{
    if (state().submitting)
        co_return false;
    auto run = [id, note](std::shared_ptr<WalletRepository> repository) { return repository->rejectWithdrawal(id, note); };
    // The returned request is not used. True means the action was answered, false that it was
    // refused unsent; a failure leaves as an exception.
    co_await act(run);
    co_return true;
}

Job<bool> AdminWithdrawalsCubit::markPaid(QString id, std::optional<QString> payoutReference)
{
    if (state().submitting)
        co_return false;
    auto run = [id, payoutReference](std::shared_ptr<WalletRepository> repository) {
        return repository->markWithdrawalPaid(id, payoutReference);
    };
    co_await act(run);
    co_return true;
}

bool AdminWithdrawalsCubit::followingChange() const
{
    return m_changes->isBusy();
}

// A withdrawal changed elsewhere: the list is read again under the same status filter, without
// the loading view; a failure leaves it as it was.
Job<> AdminWithdrawalsCubit::takeChanges(QList<RecordChange> changes)
{
    (void)changes;
    // While a visible load is running, the change is left to it and no second request is sent.
    if (state().loading)
        co_return;
    const QString filter = state().status;
    const auto repository = m_repository;
    try {
        const StoreWithdrawalPage page = co_await m_loads.start(
            repository->getAdminWithdrawals(filter.isEmpty() ? std::nullopt : std::optional<QString>(filter)));
        // Only the items change; the loading flag and an earlier error stay as they are.
        AdminWithdrawalsState next = state();
        next.items = page.items;
        emit(next);
    } catch (const std::exception &e) {
        qInfo().noquote() << QStringLiteral("[AdminWithdrawals]") << "quiet reread failed:" << QString::fromUtf8(e.what());
    }
}

} // namespace zv
