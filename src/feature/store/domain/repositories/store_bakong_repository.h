#pragma once

#include "feature/store/data/models/store_bakong_models.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

namespace zv {

// The store's Bakong merchant accounts; only the first 50 are ever read.
class StoreBakongRepository {
public:
    virtual ~StoreBakongRepository() = default;
    virtual QCoro::Task<QList<StoreBakongAccountModel>> listAccounts() = 0;
    virtual QCoro::Task<StoreBakongAccountModel> createAccount(StoreBakongAccountCreateBody body) = 0;
    virtual QCoro::Task<StoreBakongAccountModel> updateAccount(QString id, StoreBakongAccountUpdateBody body) = 0;
    // The deleted record's id: the answer's, else the one asked for.
    virtual QCoro::Task<QString> deleteAccount(QString id) = 0;
    // Succeeds when the service raises no failure; the answer is not read.
    virtual QCoro::Task<void> verifyAccount(BakongVerifyAccountBody body) = 0;
};

} // namespace zv
