#pragma once

#include <QString>
#include <QWidget>

#include <functional>

namespace zv {

// What the home content asks of the seller page around it.
struct SellerHomeActions {
    // The point-of-sale entry: the shift check, then the selling screen.
    std::function<void(QWidget *context)> openPointOfSale;
    // A feature page of the shell (a route name of SellerRoutes), opened as a full page.
    std::function<void(const QString &routeName)> openRoute;
    // The logout confirmation, then the sign-out.
    std::function<void(QWidget *context)> logout;
};

// The tablet and mobile home below the app bar: the operations overview card and the feature
// grids. The seller page makes it once when first needed and keeps it while it lives (the
// selected period and the card's holders stay with it across tablet and mobile).
class SellerHomeContent final : public QWidget {
    Q_OBJECT
public:
    explicit SellerHomeContent(SellerHomeActions actions, QWidget *parent = nullptr);
    ~SellerHomeContent() override;

    // Main grid and secondary (and administrator) grid columns, from the page's layout.
    void setColumnCounts(int mainColumns, int secondaryColumns);

private:
    SellerHomeActions m_actions;
    int m_mainColumns = 2;
    int m_secondaryColumns = 4;
};

} // namespace zv
