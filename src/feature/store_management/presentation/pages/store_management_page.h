#pragma once

#include <QWidget>

#include <functional>
#include <memory>

namespace zv::store_admin {

class StoreManagementCubit;
class StoreManagementRepository;
struct AdminStore;

// The administrators' list of every store: a search that waits for typing to pause, status
// chips, pages of 20 loaded near the end of the list, and for each store its contact, KYC
// line, status badge and status menu.
class StoreManagementPage final : public QWidget {
    Q_OBJECT
public:
    static constexpr int searchDebounceMs = 350;
    static constexpr int loadMoreWithin = 100;
    static constexpr int chipAnimationMs = 150;

    // With no repository the registry's is used. `openHub` opens one store's hub; without
    // it the cards offer no way there.
    explicit StoreManagementPage(std::shared_ptr<StoreManagementRepository> repository = {},
                                 std::function<void(const AdminStore &)> openHub = {}, QWidget *parent = nullptr);
    ~StoreManagementPage() override;

    StoreManagementCubit *cubit() const;
    // The search timer's end, as its timeout does.
    void fireSearchTimer();
    bool searchPending() const;

private:
    struct Parts;
    std::unique_ptr<Parts> m_d;
};

} // namespace zv::store_admin
