#pragma once

#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>

namespace zv {

class AdminSubscriptionDashboardCubit;
class AdminSubscriptionRepository;
class AdminSubscriptionRowsView;
class Navigator;

// Waits before the search goes out; a test drives it by hand.
class SubscriptionSearchDebounce {
public:
    virtual ~SubscriptionSearchDebounce() = default;
    // Cancels what waits and waits `ms` before calling `fire`.
    virtual void restart(int ms, std::function<void()> fire) = 0;
    virtual void cancel() = 0;
};

struct AdminSubscriptionDashboardServices {
    std::shared_ptr<AdminSubscriptionRepository> repository;
    // Builds the page of a route ("/subscription-detail", "/subscription-plans"); null when none.
    std::function<QWidget *(const QString &route, const QVariant &arguments)> buildRoute;
    // The navigator the pushed pages go on; the one holding the dashboard when null.
    Navigator *navigator = nullptr;
    // A single-shot timer when null.
    std::shared_ptr<SubscriptionSearchDebounce> debounce;
};

// The administrators' subscription figures, pending payments and every store's subscription.
class AdminSubscriptionDashboardPage final : public QWidget {
    Q_OBJECT
public:
    static constexpr int searchDebounceMs = 350;
    static constexpr int loadMoreReach = 400;

    explicit AdminSubscriptionDashboardPage(AdminSubscriptionDashboardServices services, QWidget *parent = nullptr);
    ~AdminSubscriptionDashboardPage() override;

    AdminSubscriptionDashboardCubit *cubit() const;
    AdminSubscriptionRowsView *rowsView() const;

private:
    struct Private;
    std::unique_ptr<Private> m_d;
};

} // namespace zv
