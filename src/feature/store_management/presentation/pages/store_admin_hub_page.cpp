/*
 * Builds a page with an app bar, three tabs and a stack, and fills each stack slot with its real
 * view the first time that tab is shown. A tab change runs Parts::show, which creates the view
 * over the shared StoreHubHolders or reuses the one made earlier. The accessors read from those
 * same holders, so callers see the state the tabs work on. Teardown has a fixed order, because the
 * views refer to the holders.
 */
#include "feature/store_management/presentation/pages/store_admin_hub_page.h"

#include "core/di/service_locator.h"
#include "core/services/translator.h"
#include "feature/store_management/domain/repositories/store_management_repository.h"
#include "feature/store_management/presentation/cubit/store_roles_cubit.h"
#include "feature/store_management/presentation/cubit/store_staff_list_cubit.h"
#include "feature/store_management/presentation/cubit/store_users_cubit.h"
#include "feature/store_management/presentation/pages/store_hub_widgets.h"
#include "shared/widgets/custom_app_bar.h"

#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

namespace zv::store_admin {

struct StoreAdminHubPage::Parts {
    std::unique_ptr<hub::StoreHubHolders> holders;
    QTabBar *tabs = nullptr;
    QStackedWidget *stack = nullptr;
    QList<QWidget *> views; // the tab views, made when first shown

    void show(int index);
};

StoreAdminHubPage::StoreAdminHubPage(const AdminStore &store, std::shared_ptr<StoreManagementRepository> repository,
                                     QWidget *parent)
    : QWidget(parent), m_d(std::make_unique<Parts>())
{
    setObjectName(QStringLiteral("storeAdminHubPage"));
    m_d->holders = std::make_unique<hub::StoreHubHolders>(this, store,
                                                          repository ? std::move(repository) : sl().get<StoreManagementRepository>());
    auto *bar = new CustomAppBar(store.name, this);
    bar->setObjectName(QStringLiteral("storeHubBar"));
    m_d->tabs = new QTabBar(bar);
    m_d->tabs->setObjectName(QStringLiteral("storeHubTabs"));
    m_d->tabs->addTab(t("store_management.tabs.access"));
    m_d->tabs->addTab(t("store_management.tabs.staff"));
    m_d->tabs->addTab(t("store_management.tabs.roles"));
    m_d->tabs->setExpanding(true);
    m_d->tabs->setDrawBase(false);
    bar->setBottom(m_d->tabs);
    m_d->stack = new QStackedWidget(this);
    m_d->stack->setObjectName(QStringLiteral("storeHubStack"));
    // Empty widgets hold the three positions, so that a stack index equals its tab index before
    // any view exists.
    for (int i = 0; i < 3; ++i) {
        m_d->views.append(nullptr);
        m_d->stack->addWidget(new QWidget(m_d->stack));
    }
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(bar);
    column->addWidget(m_d->stack, 1);
    connect(m_d->tabs, &QTabBar::currentChanged, this, [this](int index) { m_d->show(index); });
    // The first addTab already made tab 0 current, before the connection above existed, so no
    // signal will build the first view.
    m_d->show(0);
}

// Left to QWidget's own destructor, the stack would be deleted after m_d and its holders were
// gone, so it is deleted here by hand.
StoreAdminHubPage::~StoreAdminHubPage()
{
    m_d->holders->closeAll();
    // The tabs hold the holders by reference: they go first.
    delete m_d->stack;
    m_d->stack = nullptr;
}

void StoreAdminHubPage::Parts::show(int index)
{
    if (index < 0 || index >= views.size())
        return;
    if (!views[index]) {
        QWidget *placeholder = stack->widget(index);
        QWidget *view = index == 0   ? hub::createAccessTab(*holders, stack)
                        : index == 1 ? hub::createStaffTab(*holders, stack)
                                     : hub::createRolesTab(*holders, stack);
        // Inserting before removing keeps the positions right: for index 1 the view takes 1 and
        // the placeholder moves to 2, then the removal brings the roles slot back from 3 to 2.
        stack->insertWidget(index, view);
        stack->removeWidget(placeholder);
        // removeWidget takes the placeholder out of the stack without deleting it.
        placeholder->deleteLater();
        views[index] = view;
    }
    stack->setCurrentIndex(index);
}

QTabBar *StoreAdminHubPage::tabBar() const
{
    return m_d->tabs;
}

StoreUsersCubit *StoreAdminHubPage::usersCubit() const
{
    return m_d->holders->madeUsers();
}

StoreStaffListCubit *StoreAdminHubPage::staffCubit() const
{
    return m_d->holders->madeStaff();
}

StoreRolesCubit *StoreAdminHubPage::rolesCubit() const
{
    return m_d->holders->madeRoles();
}

StoreAdminMetaCubit *StoreAdminHubPage::metaCubit() const
{
    return m_d->holders->madeMeta();
}

// The function is empty until an assign sheet has been built and has installed it; before that
// this does nothing.
void StoreAdminHubPage::fireAccountSearchTimer()
{
    if (m_d->holders->fireAccountSearch)
        m_d->holders->fireAccountSearch();
}

bool StoreAdminHubPage::accountSearchPending() const
{
    return m_d->holders->accountSearchTimer && m_d->holders->accountSearchTimer->isActive();
}

} // namespace zv::store_admin
