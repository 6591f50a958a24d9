#pragma once

#include "core/utils/job_fwd.h"
#include "feature/analytics/domain/entities/store_analytics_entities.h"

#include <QDateTime>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QTimer;

namespace zv {

class AppErrorBoundary;
class ChangeFollower;
struct RecordChange;
class Navigator;
class StoreAnalyticsRepository;
class StoreBreakdownCubit;
class StoreCustomersCubit;
class StoreOrdersCubit;
class StoreProfitLossCubit;
class StoreRevenueCubit;
class StoreStockLevelCubit;
class StoreSummaryCubit;

// The period codes of the overview, in display order.
const QStringList &overviewPeriodCodes();

// The store's dashboard and the seller console's home ("/"): for one period and channel the
// summary, pending orders, stock, revenue, breakdown, profit and loss, orders and customers,
// each section over its own state holder. A failure while building the view shows an error
// page whose retry builds the whole view again, with new holders.
class StoreOverviewPage final : public QWidget {
    Q_OBJECT
public:
    using RepositoryProvider = std::function<std::shared_ptr<StoreAnalyticsRepository>()>;

    // Without a provider the registry's repository is used. `navigator` receives "/orders".
    explicit StoreOverviewPage(Navigator *navigator, RepositoryProvider provider = {}, QWidget *parent = nullptr);
    ~StoreOverviewPage() override;

    // Covered for this long (by the selling screen, say), the page lets its view and holders go,
    // and builds them again when shown. Covered by a caller outside the page (a PageCoverEvent),
    // it lets them go at once.
    static constexpr int releaseWhenCoveredMs = 5000;
    // Shown again, the page reads again only when its data is older than this (on the store's
    // clock), and then only what the repository no longer keeps; while covered it reads nothing.
    static constexpr int refreshIntervalMs = 30'000;

    AppErrorBoundary *boundary() const { return m_boundary; }
    // Builds the view again with new holders (the error page's retry).
    void rebuild();
    // The timer that lets the view go once the page is covered (tests fire it).
    QTimer *releaseTimer() const { return m_releaseTimer; }

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    bool dataIsStale() const;
    // Orders or stock changed elsewhere: the sections that show them read again, at once when
    // the page is shown, otherwise when it is shown next.
    Job<> takeChanges(QList<RecordChange> changes);
    void applyChanges();
    void keepSelection();

    AppErrorBoundary *m_boundary;
    QTimer *m_releaseTimer;
    ChangeFollower *m_changes;
    // The period and channel chosen, kept while the view is let go.
    QString m_period = QStringLiteral("today");
    SalesQueryType m_queryType = SalesQueryType::all;
    bool m_ordersChanged = false;
    bool m_stockChanged = false;
    // When the page last read its data; kept while the view is let go.
    QDateTime m_readAt;
};

// The view inside the page: the header, the selectors and the sections.
class StoreOverviewView final : public QWidget {
    Q_OBJECT
public:
    // `onRead` is called whenever the view starts reading its sections; it starts on `period`
    // and `queryType`, its orders or stock section past the repository's cache when they changed
    // while no view was there.
    StoreOverviewView(std::shared_ptr<StoreAnalyticsRepository> repository, Navigator *navigator,
                      std::function<void()> onRead = {}, QWidget *parent = nullptr,
                      QString period = QStringLiteral("today"), SalesQueryType queryType = SalesQueryType::all,
                      bool ordersChanged = false, bool stockChanged = false);
    ~StoreOverviewView() override;

    const QString &period() const { return m_period; }
    SalesQueryType queryType() const { return m_queryType; }
    void changePeriod(const QString &code);
    void changeQueryType(SalesQueryType type);
    // Pull to refresh: every section, forced.
    void pullToRefresh();
    bool usesTwoColumns() const { return m_twoColumns; }
    // Covered, the view stops its timed refresh; shown again it starts it anew, after reading
    // every section through the repository's cache when `refresh`.
    void pause();
    void resume(bool refresh);
    // Changes made elsewhere: the orders section (counts, recent and waiting orders) or the stock
    // section reads again, forced and without leaving its cards.
    void takeChanges(bool orders, bool stock);

    StoreSummaryCubit *summary() const { return m_summary.get(); }
    StoreRevenueCubit *revenue() const { return m_revenue.get(); }
    StoreBreakdownCubit *breakdown() const { return m_breakdown.get(); }
    StoreProfitLossCubit *profitLoss() const { return m_profitLoss.get(); }
    StoreOrdersCubit *orders() const { return m_orders.get(); }
    StoreCustomersCubit *customers() const { return m_customers.get(); }
    StoreStockLevelCubit *stockLevel() const { return m_stockLevel.get(); }

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    void loadAll(const QString &period, SalesQueryType type, bool forceRefresh);
    void buildSections();
    void arrange();
    void renderAll();
    // Texts and number formats follow the console's language.
    void retranslate();
    void renderSummary();
    void renderPending();
    void renderStock();
    void renderRevenue();
    void renderBreakdown();
    void renderProfitLoss();
    void renderOrders();
    void renderCustomers();
    void syncSelectors();

    Navigator *m_navigator;
    std::function<void()> m_onRead;
    std::unique_ptr<StoreSummaryCubit> m_summary;
    std::unique_ptr<StoreRevenueCubit> m_revenue;
    std::unique_ptr<StoreBreakdownCubit> m_breakdown;
    std::unique_ptr<StoreProfitLossCubit> m_profitLoss;
    std::unique_ptr<StoreOrdersCubit> m_orders;
    std::unique_ptr<StoreCustomersCubit> m_customers;
    std::unique_ptr<StoreStockLevelCubit> m_stockLevel;
    QString m_period = QStringLiteral("today");
    SalesQueryType m_queryType = SalesQueryType::all;
    bool m_twoColumns = false;

    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

} // namespace zv
