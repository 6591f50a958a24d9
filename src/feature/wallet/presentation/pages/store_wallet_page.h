#pragma once

#include "core/utils/job.h"
#include "feature/wallet/data/models/wallet_models.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTabBar;
class QVBoxLayout;

namespace zv {

class ArcSpinner;
class EasyRefreshController;
class NumberFieldCheck;
class PermissionCubit;
class StoreWalletCubit;
class WalletLedgerView;
class WalletRepository;

// The store's wallet on "/wallet": the balance tab (balances and the paged ledger) and the
// withdraw tab (the request form for holders of ("wallet", "manage") and the store's own
// requests). It loads at once; the tabs stay from the first successful load on.
class StoreWalletPage final : public QWidget {
    Q_OBJECT
public:
    StoreWalletPage(std::shared_ptr<WalletRepository> repository, PermissionCubit *permissions, QWidget *parent = nullptr);
    ~StoreWalletPage() override;

    StoreWalletCubit &cubit() const { return *m_cubit; }
    WalletLedgerView *ledger() const { return m_ledger; }
    QScrollArea *balanceScroll() const { return m_balanceScroll; }

    // The page over the registry's repository, registering the implementation first when the
    // registry holds none.
    static StoreWalletPage *fromRegistry(PermissionCubit *permissions, QWidget *parent = nullptr);

private:
    QWidget *buildBalanceTab();
    QWidget *buildWithdrawTab(PermissionCubit *permissions);
    void onState();
    void showRequests();
    QWidget *buildRequestCard(const StoreWithdrawal &withdrawal);
    Job<> submit();
    Job<> cancel(QString id);
    Job<> refresh(std::shared_ptr<EasyRefreshController> controller);
    Job<> openQr(StoreWithdrawal withdrawal);

    std::shared_ptr<StoreWalletCubit> m_cubit;
    QPointer<PermissionCubit> m_permissions;
    QTabBar *m_tabBar = nullptr;
    QStackedWidget *m_body = nullptr;
    QWidget *m_loading = nullptr;
    QWidget *m_error = nullptr;
    QWidget *m_blank = nullptr;
    QStackedWidget *m_tabs = nullptr;

    std::shared_ptr<EasyRefreshController> m_balanceRefresh;
    QScrollArea *m_balanceScroll = nullptr;
    QLabel *m_available = nullptr;
    QLabel *m_onHold = nullptr;
    QLabel *m_total = nullptr;
    QLabel *m_holdHint = nullptr;
    WalletLedgerView *m_ledger = nullptr;
    QLabel *m_ledgerEmpty = nullptr;
    ArcSpinner *m_moreSpinner = nullptr;

    std::shared_ptr<EasyRefreshController> m_withdrawRefresh;
    QLabel *m_withdrawAvailable = nullptr;
    QLineEdit *m_amount = nullptr;
    NumberFieldCheck *m_amountCheck = nullptr;
    QLineEdit *m_note = nullptr;
    QPushButton *m_submit = nullptr;
    ArcSpinner *m_submitSpinner = nullptr;
    QVBoxLayout *m_requests = nullptr;
    QLabel *m_noRequests = nullptr;
    QList<QPushButton *> m_cancelButtons;
    QList<StoreWithdrawal> m_shownRequests;
    bool m_requestsBuilt = false;
    // A withdrawal's confirmation is open.
    bool m_asking = false;
};

} // namespace zv
