/*
 * Arranges the product panel and the cart either side by side or as two tabs, depending on the
 * window's width. Show and resize events lead to arrangeFor, which calls build when the width
 * crosses wideFrom and otherwise just adjusts sizes. Each build replaces the whole body with new
 * panels over the same PosScope, so what has to survive a switch belongs in the scope's cubits. In
 * the narrow form, cart changes refresh the bottom bar, and a scanned code is looked up through
 * the product cubit and then handled like a tapped product.
 */
#include "feature/pos/presentation/widgets/pos_layout.h"

#include "core/routing/navigator.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/job.h"
#include "feature/pos/presentation/cubit/cart_cubit.h"
#include "feature/pos/presentation/cubit/pos_product_cubit.h"
#include "feature/pos/presentation/widgets/cart_panel.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/barcode_scanner_page.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace zv {

namespace {

void pushScannerPage(Navigator *navigator, QWidget *context, std::function<void(std::optional<QString>)> done)
{
    // Without a navigator the callback still runs, at once and with no code, so the caller is not
    // left waiting for an answer.
    if (!navigator) {
        done(std::nullopt);
        return;
    }
    // Bound to `context`: a code scanned after it has gone is delivered to no one.
    auto run = [](QPointer<QWidget>, Navigator *nav, std::function<void(std::optional<QString>)> deliver) -> Job<> {
        const QVariant result = co_await nav->pushPage(new BarcodeScannerPage(),
                                                       RouteSettings{QStringLiteral("/barcode-scanner"), {}});
        // Leaving the page without a result gives an invalid QVariant, which becomes nullopt
        // instead of an empty code.
        deliver(result.isValid() ? std::optional<QString>(result.toString()) : std::nullopt);
    };
    (void)run(context, navigator, std::move(done));
}

QToolButton *navDestination(const QString &objectName, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    button->setAutoRaise(true);
    return button;
}

} // namespace

PosLayout::PosLayout(PosScope scope, std::function<void()> onSaveDraft, std::function<void()> onOpenDrafts,
                     std::function<void(const PosProductEntity &)> onProductTap, QWidget *parent,
                     ProductPanel::Services services)
    : QWidget(parent), m_scope(std::move(scope)), m_onSaveDraft(std::move(onSaveDraft)),
      m_onOpenDrafts(std::move(onOpenDrafts)), m_onProductTap(std::move(onProductTap)),
      m_services(std::move(services))
{
    setObjectName(QStringLiteral("posLayout"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The default launcher copies the navigator pointer and does not capture the layout.
    // setScannerLauncher can replace it later.
    m_launchScanner = [navigator = m_scope.navigator](QWidget *context,
                                                      std::function<void(std::optional<QString>)> done) {
        pushScannerPage(navigator, context, std::move(done));
    };
    // The connection belongs to the layout and not to the bar, so it outlives each rebuilt body.
    // While the layout is wide there is no bar and rebuildNavBar returns at once.
    connect(m_scope.cart.get(), &StateHolder::stateChanged, this, &PosLayout::rebuildNavBar);
    // This widget has no settled size yet, so the parent's window gives the first guess. showEvent
    // and resizeEvent measure again and rebuild if the guess was on the wrong side of 700.
    build((parent ? parent->window()->width() : width()) >= wideFrom);
}

PosLayout::~PosLayout() = default;

int PosLayout::cartWidthFor(int windowWidth)
{
    // A window of 700 gives 266, raised to 320; 1000 gives 380; 1200 gives 456, cut to 420.
    return std::clamp(int(windowWidth * 0.38), 320, 420);
}

QString PosLayout::badgeText(qsizetype lines)
{
    if (lines <= 0)
        return {};
    return lines >= 100 ? QStringLiteral("99+") : QString::number(lines);
}

void PosLayout::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrangeFor(window()->width());
}

void PosLayout::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    arrangeFor(window()->width());
}

void PosLayout::arrangeFor(int windowWidth)
{
    const bool wide = windowWidth >= wideFrom;
    // A resize that stays on the same side of the limit keeps the panels and whatever they show;
    // in the wide form it just gives the cart its new width.
    if (wide != m_wide || !m_built)
        build(wide);
    else if (m_wide && m_cartPanel)
        m_cartPanel->setFixedWidth(cartWidthFor(windowWidth));
    placeScanButton();
}

void PosLayout::build(bool wide)
{
    m_built = true;
    m_wide = wide;
    // The old body is hidden and detached now, which also takes it out of the layout, but deleted
    // later, so code of its widgets that is still running up the call stack does not lose its
    // object.
    if (m_body) {
        m_body->hide();
        m_body->setParent(nullptr);
        m_body->deleteLater();
    }
    m_body = new QWidget(this);
    m_productPanel = new ProductPanel(m_scope, m_onProductTap, m_body, m_services);
    m_cartPanel = new CartPanel(m_scope, m_onSaveDraft, m_onOpenDrafts, m_body);
    // Null marks the wide form: setTabIndex, rebuildNavBar and placeScanButton return early on it.
    // The narrow branch below fills these pointers again.
    m_tabs = nullptr;
    m_navBar = nullptr;
    m_scanButton = nullptr;
    // A line count is never negative, so -1 makes the next rebuildNavBar draw the new bar even for
    // an unchanged cart.
    m_navLines = -1;
    if (wide) {
        auto *row = new QHBoxLayout(m_body);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        auto *divider = new QFrame(m_body);
        divider->setFrameShape(QFrame::VLine);
        divider->setFixedWidth(1);
        m_cartPanel->setFixedWidth(cartWidthFor(window()->width()));
        row->addWidget(m_productPanel, 1);
        row->addWidget(divider);
        row->addWidget(m_cartPanel);
    } else {
        // A new QStackedWidget starts on its first page, so the index has to go back to 0 to match
        // it.
        m_tabIndex = 0;
        auto *column = new QVBoxLayout(m_body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        m_tabs = new QStackedWidget(m_body);
        m_tabs->setObjectName(QStringLiteral("posMobileTabs"));
        // The order of adding sets the page numbers used in setTabIndex and rebuildNavBar: 0 for
        // products, 1 for the cart.
        m_tabs->addWidget(m_productPanel);
        m_tabs->addWidget(m_cartPanel);
        auto *divider = new QFrame(m_body);
        divider->setFrameShape(QFrame::HLine);
        divider->setFixedHeight(1);
        m_navBar = new QWidget(m_body);
        m_navBar->setObjectName(QStringLiteral("posMobileNavBar"));
        m_navBar->setFixedHeight(64);
        auto *nav = new QHBoxLayout(m_navBar);
        nav->setContentsMargins(0, 0, 0, 0);
        m_productsTab = navDestination(QStringLiteral("posNavProducts"), m_navBar);
        m_cartTab = navDestination(QStringLiteral("posNavCart"), m_navBar);
        connect(m_productsTab, &QToolButton::clicked, this, [this] { setTabIndex(0); });
        connect(m_cartTab, &QToolButton::clicked, this, [this] { setTabIndex(1); });
        nav->addWidget(m_productsTab);
        nav->addWidget(m_cartTab);
        // The badge is a child of the cart button outside any layout, so its position is set by
        // hand.
        m_badge = plainLabel(m_cartTab);
        m_badge->setObjectName(QStringLiteral("posCartBadge"));
        m_badge->setAlignment(Qt::AlignCenter);
        m_badge->setStyleSheet(QStringLiteral("QLabel { background: #D32F2F; color: white; border-radius: 9px;"
                                              " font-size: 10px; font-weight: bold; padding: 0 5px; }"));
        column->addWidget(m_tabs, 1);
        column->addWidget(divider);
        column->addWidget(m_navBar);
        // The scan button is not added to the column: it floats over the tabs, and placeScanButton
        // moves it whenever the size changes.
        m_scanButton = new QToolButton(m_body);
        m_scanButton->setObjectName(QStringLiteral("posMobileScan"));
        m_scanButton->setIcon(SvgIcon::icon(QStringLiteral("scan"), Qt::white, 22));
        m_scanButton->setIconSize(QSize(22, 22));
        m_scanButton->setToolTip(t("pos.barcode.scan_hint"));
        m_scanButton->setFixedSize(44, 44);
        m_scanButton->setStyleSheet(QStringLiteral("QToolButton { border-radius: 22px; background: %1; color: white;"
                                                   " font-size: 20px; }")
                                        .arg(AppTheme::current().scheme().primary.name()));
        connect(m_scanButton, &QToolButton::clicked, this, &PosLayout::openMobileScanner);
        // The buttons are not laid out yet, so the badge position set here is provisional;
        // placeScanButton corrects it on later size changes.
        rebuildNavBar();
    }
    static_cast<QVBoxLayout *>(layout())->addWidget(m_body);
    m_body->show();
    placeScanButton();
}

void PosLayout::setTabIndex(int index)
{
    // In the wide form there are no tabs and the call does nothing, leaving m_tabIndex as it was.
    if (!m_tabs || index < 0 || index > 1)
        return;
    m_tabIndex = index;
    m_tabs->setCurrentIndex(index);
    // The number of lines has not changed, but the highlighted tab has, so the early return in
    // rebuildNavBar has to be bypassed.
    m_navLines = -1;
    rebuildNavBar();
}

void PosLayout::rebuildNavBar()
{
    if (!m_navBar)
        return;
    const qsizetype lines = m_scope.cart->state().items.size();
    // The bar follows the number of lines only; more units on a line change nothing here.
    if (lines == m_navLines)
        return;
    m_navLines = lines;
    ++m_navBuilds;
    m_productsTab->setText(QStringLiteral("Products"));
    m_cartTab->setText(QStringLiteral("Cart"));
    const QColor productsColor = m_tabIndex == 0 ? AppTheme::current().scheme().primary
                                                 : AppTheme::current().scheme().onSurfaceVariant;
    const QColor cartColor = m_tabIndex == 1 ? AppTheme::current().scheme().primary
                                             : AppTheme::current().scheme().onSurfaceVariant;
    m_productsTab->setIcon(SvgIcon::icon(QStringLiteral("inbox"), productsColor, 24));
    m_cartTab->setIcon(SvgIcon::icon(QStringLiteral("add"), cartColor, 24));
    m_productsTab->setProperty("selected", m_tabIndex == 0);
    m_cartTab->setProperty("selected", m_tabIndex == 1);
    const QString selected = QStringLiteral("QToolButton { font-weight: bold; color: %1; }")
                                 .arg(AppTheme::current().scheme().primary.name());
    const QString plain = QStringLiteral("QToolButton { color: %1; }")
                              .arg(AppTheme::current().scheme().onSurfaceVariant.name());
    m_productsTab->setStyleSheet(m_tabIndex == 0 ? selected : plain);
    m_cartTab->setStyleSheet(m_tabIndex == 1 ? selected : plain);
    const QString badge = badgeText(lines);
    m_badge->setText(badge);
    m_badge->setVisible(!badge.isEmpty());
    // The label is first fitted to its text and then held to at least 18 by 18, which with the 9
    // px radius makes a single digit a circle and "99+" a wider pill.
    m_badge->adjustSize();
    m_badge->setMinimumWidth(18);
    m_badge->setFixedHeight(18);
    m_badge->move(m_cartTab->width() / 2 + 6, 4);
}

// In a body of 400 by 700 the 44 px button lands at x = 400 - 16 - 44 = 340 and y = 700 - 76 - 44
// = 580. The 64 in the sum has to match the bar's fixed height in build.
void PosLayout::placeScanButton()
{
    if (!m_scanButton || !m_body)
        return;
    // Above the bottom bar, 16 from the right edge.
    m_scanButton->move(m_body->width() - 16 - m_scanButton->width(),
                       m_body->height() - (64 + 12) - m_scanButton->height());
    // The button overlaps its sibling widgets, so it must be on top to be seen and clicked.
    m_scanButton->raise();
    if (m_badge && m_cartTab)
        m_badge->move(m_cartTab->width() / 2 + 6, 4);
}

void PosLayout::openMobileScanner()
{
    if (!m_launchScanner)
        return;
    // The scanner may answer after this layout is gone; the guarded pointer is then null and the
    // code is dropped.
    QPointer<PosLayout> self(this);
    m_launchScanner(this, [self](std::optional<QString> code) {
        if (!self || !code || code->isEmpty())
            return;
        // Haptics and the click sound have no desktop counterpart.
        auto products = self->m_scope.products;
        // The coroutine takes what it needs as parameters, which are copied into its frame.
        // Captures would be lost with the lambda object at the first suspension. The shared
        // pointer keeps the cubit alive during the lookup.
        auto run = [](QPointer<PosLayout> layout, std::shared_ptr<PosProductCubit> list, QString scanned) -> Job<> {
            std::optional<PosProductEntity> found;
            try {
                auto result = co_await list->scanBarcode(scanned);
                found = std::move(result);
            } catch (...) {
                // The product list keeps the failure in its state; no toast here.
                co_return;
            }
            if (!found) {
                // An empty result has two meanings, and the cubit's state tells them apart: a
                // known product without stock, or a code that matched nothing.
                const PosProductState &state = list->state();
                if (state.status == PosProductStatus::outOfStock && state.scannedProduct)
                    AppMessage::error(layout, t("pos.barcode.out_of_stock",
                                                {{"stock", QString::number(state.scannedProduct->stockQty)}}));
                else
                    AppMessage::error(layout, t("pos.barcode.not_found", {{"barcode", scanned}}));
                co_return;
            }
            // The product list is brought forward first, then the product goes to the same
            // callback that ProductPanel was given for taps.
            if (layout->m_tabIndex != 0)
                layout->setTabIndex(0);
            if (layout->m_onProductTap)
                layout->m_onProductTap(*found);
        };
        (void)run(self, products, *code);
    });
}

} // namespace zv
