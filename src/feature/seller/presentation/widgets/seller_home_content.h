#pragma once

#include "shared/bloc/root_permissions.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QVBoxLayout;
class QVariantAnimation;

namespace zv {

class AuthService;
class FeatureGrid;
class OverviewCard;
class PermissionCubit;
class PermissionGuard;
class StoreAnalyticsRepository;
class StoreRevenueCubit;
class StoreSummaryCubit;

// What the home content asks of the seller page around it.
struct SellerHomeActions {
    // The point-of-sale entry: the shift check, then the selling screen.
    std::function<void(QWidget *context)> openPointOfSale;
    // A feature page of the shell (a route name of SellerRoutes), opened as a full page.
    std::function<void(const QString &routeName)> openRoute;
    // The logout confirmation, then the sign-out.
    std::function<void(QWidget *context)> logout;
};

// What the home content reads: the analytics repository behind its two holders, the
// signed-in user's permission set and whether that user is an administrator.
struct SellerHomeSources {
    std::shared_ptr<StoreAnalyticsRepository> analytics; // none: the card shows no figures
    PermissionCubit *permissions = nullptr;              // none: the grids fail closed
    std::function<bool()> isAdministrator;
    // Whether the account has a store of its own; store pages refuse one without (none: it has).
    std::function<bool()> hasStore;
};

// The registry's analytics and root permission holder (rootPermissionHolder), and the user
// type and store of `auth`'s session (AuthService::shared() when empty).
SellerHomeSources registryHomeSources(std::shared_ptr<AuthService> auth = {});

// The tablet and mobile home below the app bar: the operations overview card and the feature
// grids. The seller page makes it once when first needed and keeps it while it lives (the
// selected period and the card's holders stay with it across tablet and mobile).
class SellerHomeContent final : public QWidget {
    Q_OBJECT
public:
    // Reads its sources from the service registry and the session.
    explicit SellerHomeContent(SellerHomeActions actions, QWidget *parent = nullptr);
    SellerHomeContent(SellerHomeActions actions, SellerHomeSources sources, QWidget *parent = nullptr);
    ~SellerHomeContent() override;

    // Main grid and secondary (and administrator) grid columns, from the page's layout.
    void setColumnCounts(int mainColumns, int secondaryColumns);
    // The permission holder the grids and the card follow.
    void setPermissionHolder(PermissionCubit *holder);

    int selectedPeriod() const { return m_selectedPeriod; }
    StoreSummaryCubit *summaryHolder() const { return m_summary.get(); }
    StoreRevenueCubit *revenueHolder() const { return m_revenue.get(); }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildGuard();
    void startHolders();
    void choosePeriod(int index);
    void refreshCard();
    void rebuildGrids();

    SellerHomeActions m_actions;
    SellerHomeSources m_sources;
    QPointer<PermissionCubit> m_permissions;
    QMetaObject::Connection m_permissionConnection;
    int m_mainColumns = 2;
    int m_secondaryColumns = 4;
    int m_selectedPeriod = 0;
    std::unique_ptr<StoreSummaryCubit> m_summary;
    std::unique_ptr<StoreRevenueCubit> m_revenue;
    bool m_started = false;
    bool m_wasLoaded = false;
    int m_lastMainCount = -1;
    int m_lastSecondaryCount = -1;

    QWidget *m_overviewSlot = nullptr;
    PermissionGuard *m_guard = nullptr;
    OverviewCard *m_card = nullptr;
    QVariantAnimation *m_entrance = nullptr;
    QWidget *m_mainSection = nullptr;
    QWidget *m_secondarySection = nullptr;
    QWidget *m_adminSection = nullptr;
    FeatureGrid *m_adminGrid = nullptr;
};

} // namespace zv
