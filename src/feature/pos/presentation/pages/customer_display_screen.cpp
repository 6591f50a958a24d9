/*
 * Shows the cart or an idle page as a main layer, with a payment card as an overlay above it. Each
 * change of the model runs a rebuild, which works out an identity string for every layer and
 * compares it with the one placed: the same identity updates the view in place, a new one replaces
 * it. Main layer and overlay each crossfade on their own clock, the outgoing widget being kept in
 * an "old" pointer until its fade ends.
 */
#include "feature/pos/presentation/pages/customer_display_screen.h"

#include "feature/pos/data/services/customer_display_controller_impl.h"
#include "feature/pos/presentation/widgets/customer_display_loops.h"
#include "feature/pos/presentation/widgets/customer_display_views.h"
#include "shared/widgets/cubic_curve.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QVariantAnimation>

namespace zv {

namespace {

// Used for the outgoing main layer, whose opacity is one minus this curve: it stays nearly solid
// early on, while the incoming layer rises quickly.
constexpr CubicCurve kEaseInCubic{0.55, 0.055, 0.675, 0.19};

// The names serve as overlay identities. The showingCash name is not reached from rebuildOverlay,
// which maps that status to "no-overlay" first.
QString statusName(CustomerDisplayPaymentStatus status)
{
    switch (status) {
    case CustomerDisplayPaymentStatus::showingQr:
        return QStringLiteral("showingQr");
    case CustomerDisplayPaymentStatus::showingCash:
        return QStringLiteral("showingCash");
    case CustomerDisplayPaymentStatus::paid:
        return QStringLiteral("paid");
    }
    return {};
}

// At full opacity the effect is removed rather than set to 1, so a settled layer paints directly.
// Setting a null effect also deletes the old one, so a later fade creates a new effect.
void setLayerOpacity(QWidget *widget, qreal opacity)
{
    if (!widget)
        return;
    if (opacity >= 1.0) {
        widget->setGraphicsEffect(nullptr);
        return;
    }
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(widget->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(widget);
        widget->setGraphicsEffect(effect);
    }
    effect->setOpacity(opacity);
}

// Runs evenly from 0 to 1; any easing is applied by the handlers that read the value.
QVariantAnimation *fadeClock(QObject *owner, int ms)
{
    auto *clock = new QVariantAnimation(owner);
    clock->setStartValue(0.0);
    clock->setEndValue(1.0);
    clock->setDuration(ms);
    return clock;
}

} // namespace

// The controller must not be null, as the rebuild at the end reads the payment from it.
CustomerDisplayScreen::CustomerDisplayScreen(std::shared_ptr<CustomerDisplayController> controller, QWidget *parent)
    : QWidget(parent), m_controller(std::move(controller)), m_mainFade(fadeClock(this, kMainFadeMs)),
      m_overlayFade(fadeClock(this, kOverlayFadeMs))
{
    setObjectName(QStringLiteral("customerDisplayScreen"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    // With any other controller type m_model stays null: no change signal is connected and the
    // main layer stays on the idle page.
    m_model = dynamic_cast<CustomerDisplayControllerImpl *>(m_controller.get());
    if (m_model)
        connect(m_model, &CustomerDisplayControllerImpl::changed, this, &CustomerDisplayScreen::rebuild);

    connect(m_mainFade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        const qreal t = value.toReal();
        setLayerOpacity(m_main, CubicCurve::easeOutCubic().transform(t));
        setLayerOpacity(m_oldMain, 1.0 - kEaseInCubic.transform(t));
    });
    // Stopping a fade midway does not emit finished, so this cleanup runs only for a fade that
    // reached its end; rebuildMain removes the leftover of an interrupted one.
    connect(m_mainFade, &QVariantAnimation::finished, this, [this] {
        if (m_oldMain)
            m_oldMain->deleteLater();
        setLayerOpacity(m_main, 1.0);
    });
    connect(m_overlayFade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        const qreal t = value.toReal();
        if (m_overlay)
            m_overlay->setLayerOpacity(t);
        if (m_oldOverlay)
            m_oldOverlay->setLayerOpacity(1.0 - t);
    });
    // The main layer counts as covered only once the card is fully in. After a fade to no overlay
    // m_overlay is null, so it stays uncovered.
    connect(m_overlayFade, &QVariantAnimation::finished, this, [this] {
        if (m_oldOverlay)
            m_oldOverlay->deleteLater();
        if (m_overlay)
            coverMain(true);
    });
    rebuild();
}

CustomerDisplayScreen::~CustomerDisplayScreen() = default;

// The flag is kept here as well as on the widget, so that rebuildMain can hand it to a main layer
// made while a card is up.
void CustomerDisplayScreen::coverMain(bool covered)
{
    // The loops under a payment card that has come in rest: the card and its backdrop hide
    // them, and each of their frames would repaint the card over them.
    m_mainCovered = covered;
    if (m_main)
        m_main->setProperty(CustomerDisplayLoopPause::coveredProperty, covered);
    CustomerDisplayLoopPause::reconsiderAll();
}

void CustomerDisplayScreen::rebuild()
{
    // The main layer goes first, so that a card present from the start finds a layer to cover.
    rebuildMain();
    rebuildOverlay();
}

QWidget *CustomerDisplayScreen::makePanes()
{
    auto *panes = new QWidget(this);
    panes->setObjectName(QStringLiteral("customerDisplayPanes"));
    auto *row = new QHBoxLayout(panes);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The holder stays empty here; placeLeft swaps views inside it without touching the cart
    // beside it.
    m_leftHolder = new QWidget(panes);
    auto *leftLayout = new QHBoxLayout(m_leftHolder);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    m_cart = new CustomerDisplayCartView(panes);
    row->addWidget(m_leftHolder, 1);
    row->addWidget(m_cart, 1);
    return panes;
}

void CustomerDisplayScreen::placeLeft()
{
    const auto payment = m_controller->payment();
    const bool cash = payment && payment->status == CustomerDisplayPaymentStatus::showingCash;
    const QString leftId = cash ? QStringLiteral("cash-inline") : QStringLiteral("idle");
    if (leftId == m_leftId && m_left) {
        // The cast holds because m_leftId and m_left change together: "cash-inline" is only set
        // along with a cash panel.
        if (cash)
            static_cast<CustomerDisplayCashPanel *>(m_left.data())->setPayment(*payment, m_controller->settings());
        return;
    }
    // A change within the panes shows at once, with a fresh view.
    if (m_left)
        m_left->deleteLater();
    m_leftId = leftId;
    if (cash)
        m_left = new CustomerDisplayCashPanel(*payment, m_controller->settings(), m_leftHolder);
    else
        m_left = new CustomerDisplayIdleView(m_leftHolder);
    m_leftHolder->layout()->addWidget(m_left);
    m_left->show();
}

void CustomerDisplayScreen::rebuildMain()
{
    const bool empty = !m_model || m_model->items().isEmpty();
    const QString mainId = empty ? QStringLiteral("idle") : QStringLiteral("panes");
    if (mainId != m_mainId) {
        // The identity is empty only before the first placement, which therefore appears without a
        // fade.
        const bool fade = !m_mainId.isEmpty();
        if (m_oldMain)
            delete m_oldMain.data();
        m_oldMain = m_main;
        // The outgoing panes live on during the fade but get no more updates. Without clearing
        // these, placeLeft could match the old identity and leave the new panes' left side empty.
        m_left.clear();
        m_leftId.clear();
        m_cart.clear();
        m_mainId = mainId;
        if (empty) {
            m_main = new CustomerDisplayIdleView(this);
        } else {
            m_main = makePanes();
        }
        m_main->setProperty(CustomerDisplayLoopPause::coveredProperty, m_mainCovered);
        m_main->setGeometry(rect());
        m_main->show();
        if (m_oldMain)
            m_oldMain->stackUnder(m_main);
        if (fade) {
            setLayerOpacity(m_main, 0.0);
            // Calling start on a running animation does nothing, so it is stopped first to begin
            // again from 0.
            m_mainFade->stop();
            m_mainFade->start();
        }
    }
    if (!empty) {
        placeLeft();
        CustomerDisplayCartView::Totals totals;
        totals.lines = int(m_model->items().size());
        totals.subtotal = m_model->subtotalCents();
        totals.discount = m_model->discountCents();
        totals.tax = m_model->taxCents();
        totals.total = m_model->totalCents();
        totals.customer = m_model->customer();
        totals.settings = m_model->settings();
        m_cart->setCart(m_model->items(), totals);
    } else {
        m_leftId.clear();
    }
    // A newly made main layer is stacked above its older siblings, so the cards are brought back
    // to the top.
    if (m_overlay)
        m_overlay->raise();
    if (m_oldOverlay)
        m_oldOverlay->raise();
}

void CustomerDisplayScreen::rebuildOverlay()
{
    const auto payment = m_controller->payment();
    // Cash is shown in the left pane by placeLeft, so it needs no card.
    const bool none = !payment || payment->status == CustomerDisplayPaymentStatus::showingCash;
    const QString overlayId = none ? QStringLiteral("no-overlay") : statusName(payment->status);
    if (overlayId == m_overlayId) {
        if (m_overlay && payment)
            m_overlay->setPayment(*payment);
        return;
    }
    const bool first = m_overlayId.isEmpty();
    m_overlayId = overlayId;
    // Uncovered before the card fades out, since the main layer shows through from the first
    // frame. Going from showingQr to paid skips this and keeps it covered.
    if (none)
        coverMain(false);
    if (m_oldOverlay)
        delete m_oldOverlay.data();
    m_oldOverlay = m_overlay;
    m_overlay.clear();
    if (!none) {
        m_overlay = new CustomerDisplayPaymentOverlay(*payment, this);
        m_overlay->setGeometry(rect());
        m_overlay->show();
        m_overlay->raise();
    }
    // On the first build no fade runs and finished will not fire, so the card is made solid and
    // the main layer covered right here.
    if (first && !m_oldOverlay) {
        if (m_overlay) {
            m_overlay->setLayerOpacity(1.0);
            coverMain(true);
        }
        return;
    }
    if (m_overlay)
        m_overlay->setLayerOpacity(0.0);
    m_overlayFade->stop();
    m_overlayFade->start();
}

void CustomerDisplayScreen::resizeEvent(QResizeEvent *)
{
    // The layers sit in no layout, so each one, outgoing ones included, is resized by hand.
    for (QWidget *layer : {m_main.data(), m_oldMain.data(), static_cast<QWidget *>(m_overlay.data()),
                           static_cast<QWidget *>(m_oldOverlay.data())})
        if (layer)
            layer->setGeometry(rect());
}

} // namespace zv
