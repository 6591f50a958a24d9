#pragma once

#include "core/utils/job.h"
#include "feature/pos/presentation/pages/pos_scope.h"
#include "feature/pos/presentation/widgets/barcode_scan_field.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QLineEdit;
class QStackedWidget;
class QHBoxLayout;
class QScrollArea;

namespace zv {

class ApiClient;
class ProductGrid;
class PosProductsTab;
struct CartState;
struct PosProductEntity;

// What the product panel takes from outside; tests put in their own.
struct ProductPanelServices {
    // A new product list for a category tab (the registry's factory by default).
    std::function<std::shared_ptr<PosProductCubit>()> makeList;
    // The client that names the categories (the registry's by default).
    std::shared_ptr<ApiClient> client;
    ScanClock clock = ScanClock::system();
};

// The selling screen's product side: the scan and search bar, category tabs named by the
// service and the products of the chosen tab as a grid. Each category tab gets a product
// list of its own, made and loaded the first time the tab is chosen.
class ProductPanel final : public QWidget {
    Q_OBJECT
public:
    using Services = ProductPanelServices;

    ProductPanel(PosScope scope, std::function<void(const PosProductEntity &)> onProductTap,
                 QWidget *parent = nullptr, Services services = {});
    ~ProductPanel() override;

    static QHash<QString, qint64> buildCartCounts(const CartState &cart);

    // A tab's index was tapped (or chosen): the first choice of a category makes its list.
    void ensureCategoryTabLoaded(int index);
    void selectTab(int index);

    int currentTab() const { return m_tabIndex; }
    bool hasTabs() const { return m_tabsBuilt; }
    bool tabBarShown() const;
    bool isSearching() const;
    QStringList categoryIds() const { return m_categories; }
    QHash<QString, QString> categoryNames() const { return m_names; }
    std::shared_ptr<PosProductCubit> categoryList(const QString &id) const { return m_lists.value(id); }
    // The grid shown now (search results, a tab's list or the All list), if any.
    ProductGrid *visibleGrid() const;
    BarcodeScanField *scanField() const { return m_scanField; }
    QLineEdit *searchField() const { return m_search; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onScreenState();
    void syncTabController(const QList<QString> &ids);
    void syncCategoryNames(const QList<QString> &ids);
    void rebuildTabBar();
    void rebuildPages();
    void rebuildContent();
    void returnFocusToScanner();
    void pushCartCounts();
    ProductGrid *searchGrid();

    PosScope m_scope;
    std::function<void(const PosProductEntity &)> m_onProductTap;
    Services m_services;

    // Search bar.
    BarcodeScanField *m_scanField;
    QLineEdit *m_search;
    std::function<void()> m_focusScanner;

    // Tabs.
    QWidget *m_tabBar;
    QScrollArea *m_tabScroll;
    QHBoxLayout *m_tabRow;
    bool m_tabsBuilt = false;
    int m_tabIndex = 0;
    QList<QString> m_categories;
    QList<QString> m_seenCategories; // the screen list's last categories, kept to tell a new list
    QHash<QString, QString> m_names;
    // The categories whose name was asked for; one that could not be fetched keeps its id.
    QSet<QString> m_namesAsked;
    Newest m_nameLoads;
    QHash<QString, std::shared_ptr<PosProductCubit>> m_lists;
    QSet<QString> m_opened;

    // Content.
    QStackedWidget *m_content;
    QWidget *m_loading;
    QWidget *m_error = nullptr;
    ProductGrid *m_searchGrid = nullptr; // made with the first search
    QStackedWidget *m_pages;
    PosProductsTab *m_allTab;
    QHash<QString, PosProductsTab *> m_tabs;
    QHash<QString, qint64> m_cartCounts;
};

} // namespace zv
