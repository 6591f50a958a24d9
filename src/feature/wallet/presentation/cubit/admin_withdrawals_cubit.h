#pragma once

#include "core/utils/job.h"
#include "feature/wallet/data/models/wallet_models.h"
#include "shared/bloc/cubit.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace zv {

class ChangeFollower;
struct RecordChange;

class WalletRepository;

struct AdminWithdrawalsState {
    bool loading = false;
    bool submitting = false;
    std::optional<QString> error;
    QString status = QStringLiteral("pending"); // empty: every status
    QList<StoreWithdrawal> items;

    bool operator==(const AdminWithdrawalsState &) const = default;
};

// The administrators' queue of every store's requests, one status at a time. One action at a
// time: while one runs, approve, reject and paid are refused without sending.
class AdminWithdrawalsCubit final : public Cubit<AdminWithdrawalsState> {
    Q_OBJECT
public:
    explicit AdminWithdrawalsCubit(std::shared_ptr<WalletRepository> repository, QObject *parent = nullptr);

    // The given status, or the current filter; only the newest load sets the items.
    Job<> load(std::optional<QString> status = std::nullopt);
    // None when refused; failures are rethrown (after a reload when the action may have arrived).
    Job<std::optional<StoreWithdrawal>> approve(QString id);
    Job<bool> reject(QString id, std::optional<QString> note);
    Job<bool> markPaid(QString id, std::optional<QString> payoutReference);

    // Whether a change made elsewhere is still being taken (tests wait on it).
    bool followingChange() const;

private:
    Job<> takeChanges(QList<RecordChange> changes);
    template <class Run> Job<std::optional<StoreWithdrawal>> act(Run run);

    std::shared_ptr<WalletRepository> m_repository;
    Newest m_loads;
    ChangeFollower *m_changes = nullptr;
};

} // namespace zv
