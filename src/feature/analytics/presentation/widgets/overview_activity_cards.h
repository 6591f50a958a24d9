#pragma once

#include "feature/analytics/domain/entities/store_analytics_entities.h"

#include <QWidget>

#include <functional>

namespace zv {

class OverviewDonut;
class OverviewWidthSwitch;

// The order counts by status: a stacked bar and five badges.
class OrderStatusCard final : public QWidget {
    Q_OBJECT
public:
    explicit OrderStatusCard(const OrderStatusStats &stats, QWidget *parent = nullptr);
};

// The ten newest orders, in a card of their own.
class RecentOrdersList final : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxTiles = 10;
    explicit RecentOrdersList(const RecentOrders &orders, QWidget *parent = nullptr);
};

// Orders waiting for the seller, with a way to the order list.
class PendingActionsCard final : public QWidget {
    Q_OBJECT
public:
    PendingActionsCard(int count, std::function<void()> viewAll, QWidget *parent = nullptr);
};

class CustomerStatsCard final : public QWidget {
    Q_OBJECT
public:
    explicit CustomerStatsCard(const CustomerStats &stats, QWidget *parent = nullptr);
};

class TopCustomersList final : public QWidget {
    Q_OBJECT
public:
    explicit TopCustomersList(const TopCustomers &customers, QWidget *parent = nullptr);
};

// A donut of high, low and out-of-stock products beside (from 420 wide) or above three bars.
class StockLevelCard final : public QWidget {
    Q_OBJECT
public:
    static constexpr int besideFrom = 420;
    explicit StockLevelCard(const StockLevel &level, QWidget *parent = nullptr);
    OverviewDonut *donut() const { return m_donut; }

private:
    OverviewDonut *m_donut;
};

} // namespace zv
