#pragma once

#include "feature/wallet/domain/repositories/wallet_repository.h"

#include <memory>

namespace zv {

class ApiClient;

// Over the REST client. Ids become one encoded path segment (an empty one fails before
// sending); an answer without data fails the call.
class WalletRepositoryImpl final : public WalletRepository {
public:
    explicit WalletRepositoryImpl(std::shared_ptr<ApiClient> client);

    QCoro::Task<StoreWalletData> getStoreWallet(int page) override;
    QCoro::Task<StoreWithdrawalPage> getMyWithdrawals() override;
    QCoro::Task<StoreWithdrawal> requestWithdrawal(money::Cents amount, std::optional<QString> note) override;
    QCoro::Task<StoreWithdrawal> cancelWithdrawal(QString id) override;
    QCoro::Task<StoreWithdrawalPage> getAdminWithdrawals(std::optional<QString> status) override;
    QCoro::Task<StoreWithdrawal> approveWithdrawal(QString id) override;
    QCoro::Task<StoreWithdrawal> rejectWithdrawal(QString id, std::optional<QString> note) override;
    QCoro::Task<StoreWithdrawal> markWithdrawalPaid(QString id, std::optional<QString> payoutReference) override;

private:
    std::shared_ptr<ApiClient> m_client;
};

} // namespace zv
