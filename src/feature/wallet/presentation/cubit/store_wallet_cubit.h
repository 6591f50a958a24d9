#pragma once

#include "core/utils/job.h"
#include "core/utils/money.h"
#include "feature/wallet/data/models/wallet_models.h"
#include "shared/bloc/cubit.h"
#include "shared/bloc/paged_loader.h"

#include <QList>
#include <QString>

#include <exception>
#include <memory>
#include <optional>

namespace zv {

class WalletRepository;

// The ledger is asked whole from its first page: it has no query of its own.
struct WalletLedgerQuery {
    bool operator==(const WalletLedgerQuery &) const = default;
};

struct StoreWalletState {
    // The ledger pages loaded so far.
    PagedList<StoreWalletTransaction, WalletLedgerQuery> ledger;
    std::optional<QString> error;
    std::optional<StoreWallet> wallet;
    bool submitting = false;
    QList<StoreWithdrawal> withdrawals;

    bool loading() const { return ledger.isFirstLoad() || ledger.isRefreshing(); }
    bool loadingMore() const { return ledger.isLoadingMore(); }
    const QList<StoreWalletTransaction> &transactions() const { return ledger.rows; }
    int page() const { return ledger.page; }
    bool hasMore() const { return ledger.hasMore; }

    bool operator==(const StoreWalletState &) const = default;
};

// The text a wallet page shows for a failure: a client failure's own message, else the
// error's description.
QString walletFailureText(const std::exception &error);
// Whether a failed send may still have reached the service (time-out, dropped connection).
bool walletSendMayHaveArrived(const std::exception &error);

// The store's wallet: balances, paged ledger and its own requests. A request or cancellation
// goes out once: while one runs, another is refused without sending.
class StoreWalletCubit final : public Cubit<StoreWalletState> {
    Q_OBJECT
public:
    explicit StoreWalletCubit(std::shared_ptr<WalletRepository> repository, QObject *parent = nullptr);

    // The first ledger page and the requests together; only the newest load's answer counts.
    Job<> load();
    // The next ledger page, when there is one; a page asked before a newer full load is dropped.
    Job<> loadMore();
    // None when refused because another action runs; failures are rethrown after the state is
    // settled (and after a reload when the request may have arrived).
    Job<std::optional<StoreWithdrawal>> requestWithdrawal(money::Cents amount, std::optional<QString> note);
    // False when refused because another action runs.
    Job<bool> cancelWithdrawal(QString id);

    // Ledger pages of the service's size.
    static constexpr int pageSize = 20;

private:
    struct LedgerAccess;
    struct PageAnswer;

    // One ledger page with the balances, and the requests where asked; bound to the holder.
    Job<PageAnswer> fetchPage(int number, bool withRequests);

    std::shared_ptr<WalletRepository> m_repository;
    PagedLoader<StoreWalletTransaction, WalletLedgerQuery> m_pages{pageSize, "[StoreWallet]"};
};

} // namespace zv
