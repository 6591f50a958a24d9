#pragma once

#include "core/utils/job.h"
#include "feature/wallet/data/models/wallet_models.h"

#include <QList>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace zv {

class AdminWithdrawalsCubit;
class EasyRefreshController;
class WalletRepository;

// The administrators' withdrawals queue on "/withdrawals": every store's requests of one
// status (pending first) or of all, with approve, reject, the payout QR and mark paid.
class AdminStoreWithdrawalsPage final : public QWidget {
    Q_OBJECT
public:
    explicit AdminStoreWithdrawalsPage(std::shared_ptr<WalletRepository> repository, QWidget *parent = nullptr);
    ~AdminStoreWithdrawalsPage() override;

    AdminWithdrawalsCubit &cubit() const { return *m_cubit; }

    static AdminStoreWithdrawalsPage *fromRegistry(QWidget *parent = nullptr);

private:
    void onState();
    void showItems();
    QWidget *buildCard(const StoreWithdrawal &withdrawal);
    Job<> approve(QString id);
    Job<> reject(QString id);
    Job<> markPaid(QString id);
    Job<> openQr(StoreWithdrawal withdrawal);
    Job<> refresh();

    std::shared_ptr<AdminWithdrawalsCubit> m_cubit;
    QList<std::pair<QString, QPushButton *>> m_filters;
    QStackedWidget *m_body = nullptr;
    QWidget *m_loading = nullptr;
    QWidget *m_error = nullptr;
    QWidget *m_empty = nullptr;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_cards = nullptr;
    std::shared_ptr<EasyRefreshController> m_refresh;
    QList<QPushButton *> m_actionButtons;
    QList<StoreWithdrawal> m_shownItems;
    bool m_itemsBuilt = false;
};

// Asks for a note with `title` and `hint`; none when cancelled or closed, else the text
// trimmed of surrounding spaces.
Job<std::optional<QString>> promptWithdrawalNote(QWidget *parent, QString title, QString hint);

} // namespace zv
