#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace zv::store_admin {
class StoreManagementRepository;
}

namespace zv {

class EProductCubit;
class EProductRepository;
class Navigator;

// The administrators' marketplace moderation: products put forward by the stores as a grid of
// cards, searched by text or code, filtered by listing status, each with the actions its status
// allows. For anyone else the page shows why and asks the service nothing.
class EProductPage final : public QWidget {
    Q_OBJECT
public:
    static constexpr int searchDebounceMs = 350;
    using Scan = std::function<QCoro::Task<std::optional<QString>>(Navigator *)>;

    EProductPage(std::shared_ptr<EProductRepository> repository, bool isAdministrator, Navigator *navigator,
                 Scan scan = {}, std::shared_ptr<store_admin::StoreManagementRepository> stores = nullptr, QWidget *parent = nullptr);
    ~EProductPage() override;

    EProductCubit *cubit() const;
    // Columns and the spacing around the grid for a window width: 4 and 24, 2 and 20, 1 and 16.
    static std::pair<int, int> gridFor(int windowWidth);
    // The search timer's end, as its timeout does; a test calls it instead of waiting.
    void fireSearchTimer();
    bool searchPending() const;
    // Opens the store picker; its choice becomes the store filter.
    void openStorePicker();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Parts;
    std::unique_ptr<Parts> m_d;
};

} // namespace zv
