#pragma once

#include "core/utils/job.h"
#include "feature/coin/data/models/coin_models.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QVBoxLayout;

namespace zv {

class CoinRepository;
class PermissionCubit;

// One customer's coins as the store sees them, inside another page: the balance with its
// value, the latest movements and a reward button (with ("coin", "manage")). It loads by
// itself, hides for good without a customer or when the service refuses the store that
// customer, and reloads after a reward confirmed with the done button.
class CustomerCoinsCard final : public QWidget {
    Q_OBJECT
public:
    static constexpr int shownMovements = 5;
    // Opens the reward sheet; true when a reward was given and confirmed.
    using RewardFlow = std::function<Job<bool>(QWidget *context, QString customerId, std::optional<QString> name)>;

    CustomerCoinsCard(std::optional<QString> customerId, std::optional<QString> customerName,
                      std::shared_ptr<CoinRepository> repository, PermissionCubit *permissions, RewardFlow rewardFlow = {},
                      QWidget *parent = nullptr);

    bool isLoading() const { return m_loading; }
    bool isHidden() const { return m_hidden; }
    const std::optional<CustomerCoinView> &view() const { return m_view; }
    // How many loads have finished, for waits on a reload.
    int loads() const { return m_loads; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    Job<> load();
    Job<> openReward();
    void render();

    std::optional<QString> m_customerId;
    std::optional<QString> m_customerName;
    std::shared_ptr<CoinRepository> m_repository;
    PermissionCubit *m_permissions;
    RewardFlow m_rewardFlow;
    bool m_loading = true;
    bool m_hidden = false;
    int m_loads = 0;
    std::optional<CustomerCoinView> m_view;
    QWidget *m_frame = nullptr;
    QVBoxLayout *m_body = nullptr;
    QWidget *m_content = nullptr;
};

} // namespace zv
