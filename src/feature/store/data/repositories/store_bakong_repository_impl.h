/*
 * Declares the ApiClient-backed implementation of the Bakong account repository, whose calls are
 * coroutines that do their work when awaited.
 */
#pragma once

#include "feature/store/domain/repositories/store_bakong_repository.h"

#include <memory>

namespace zv {

class ApiClient;

class StoreBakongRepositoryImpl final : public StoreBakongRepository {
public:
    explicit StoreBakongRepositoryImpl(std::shared_ptr<ApiClient> client);

    QCoro::Task<QList<StoreBakongAccountModel>> listAccounts() override;
    QCoro::Task<StoreBakongAccountModel> createAccount(StoreBakongAccountCreateBody body) override;
    QCoro::Task<StoreBakongAccountModel> updateAccount(QString id, StoreBakongAccountUpdateBody body) override;
    // Gives the id named in the answer, or the one passed in when the answer names none.
    QCoro::Task<QString> deleteAccount(QString id) override;
    QCoro::Task<void> verifyAccount(BakongVerifyAccountBody body) override;

private:
    std::shared_ptr<ApiClient> m_client;
};

} // namespace zv
