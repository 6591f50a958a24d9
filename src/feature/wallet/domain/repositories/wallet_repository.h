#pragma once

#include "core/utils/money.h"
#include "feature/wallet/data/models/wallet_models.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace zv {

// The store's wallet and withdrawal requests, and the administrators' view of every store's
// requests. Stateless; every failure reaches the caller, and nothing is sent twice.
class WalletRepository {
public:
    virtual ~WalletRepository() = default;

    virtual QCoro::Task<StoreWalletData> getStoreWallet(int page) = 0;
    virtual QCoro::Task<StoreWithdrawalPage> getMyWithdrawals() = 0;
    virtual QCoro::Task<StoreWithdrawal> requestWithdrawal(money::Cents amount, std::optional<QString> note) = 0;
    virtual QCoro::Task<StoreWithdrawal> cancelWithdrawal(QString id) = 0;

    // Without a status: requests of every status.
    virtual QCoro::Task<StoreWithdrawalPage> getAdminWithdrawals(std::optional<QString> status) = 0;
    virtual QCoro::Task<StoreWithdrawal> approveWithdrawal(QString id) = 0;
    virtual QCoro::Task<StoreWithdrawal> rejectWithdrawal(QString id, std::optional<QString> note) = 0;
    virtual QCoro::Task<StoreWithdrawal> markWithdrawalPaid(QString id, std::optional<QString> payoutReference) = 0;
};

} // namespace zv
