#pragma once

#include "feature/pos/presentation/pages/pos_scope.h"
#include "feature/pos/presentation/widgets/product_panel.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QStackedWidget;
class QToolButton;

namespace zv {

class CartPanel;
struct PosProductEntity;

// The selling screen's body. From 700 px of window width the product panel and the cart
// column stand side by side (the cart 0.38 of the window, kept within 320 to 420); below it
// they are two tabs with a bottom bar and a camera scan button.
class PosLayout final : public QWidget {
    Q_OBJECT
public:
    static constexpr int wideFrom = 700;

    PosLayout(PosScope scope, std::function<void()> onSaveDraft, std::function<void()> onOpenDrafts,
              std::function<void(const PosProductEntity &)> onProductTap, QWidget *parent = nullptr,
              ProductPanel::Services services = {});
    ~PosLayout() override;

    static int cartWidthFor(int windowWidth);
    // The cart tab's badge for a number of lines: empty for none, "99+" from 100.
    static QString badgeText(qsizetype lines);

    bool isWide() const { return m_wide; }
    int tabIndex() const { return m_tabIndex; }
    void setTabIndex(int index);
    ProductPanel *productPanel() const { return m_productPanel; }
    CartPanel *cartPanel() const { return m_cartPanel; }
    // How often the bottom bar was drawn anew (it follows the number of cart lines only).
    int navBarBuilds() const { return m_navBuilds; }

    // The camera scan of the narrow layout.
    void openMobileScanner();
    // Shows a camera scanner and hands back its code (none when left without one). By default
    // the scanner page is pushed on the screen's navigator.
    using ScannerLauncher = std::function<void(QWidget *context, std::function<void(std::optional<QString>)> done)>;
    void setScannerLauncher(ScannerLauncher launcher) { m_launchScanner = std::move(launcher); }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void arrangeFor(int windowWidth);
    void build(bool wide);
    void rebuildNavBar();
    void placeScanButton();

    PosScope m_scope;
    std::function<void()> m_onSaveDraft;
    std::function<void()> m_onOpenDrafts;
    std::function<void(const PosProductEntity &)> m_onProductTap;
    ProductPanel::Services m_services;
    ScannerLauncher m_launchScanner;
    bool m_wide = true;
    bool m_built = false;
    int m_tabIndex = 0;
    int m_navBuilds = 0;
    qsizetype m_navLines = -1;
    QWidget *m_body = nullptr;
    ProductPanel *m_productPanel = nullptr;
    CartPanel *m_cartPanel = nullptr;
    QStackedWidget *m_tabs = nullptr;
    QWidget *m_navBar = nullptr;
    QToolButton *m_productsTab = nullptr;
    QToolButton *m_cartTab = nullptr;
    QLabel *m_badge = nullptr;
    QToolButton *m_scanButton = nullptr;
};

} // namespace zv
