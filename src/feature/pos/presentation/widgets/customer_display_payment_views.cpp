/*
 * Paints the payment side of the customer display: a cash view with amount due, cash received and
 * change, and an overlay card with a QR symbol or a success message. A payment comes in through
 * the constructor or setPayment, is kept, and is read again when painting, where clock values
 * become scales and opacities. While a one-time animation runs, the view is painted afresh; at
 * rest it is copied from a cached layer, with only a waiting line pulsing over it. Whatever alters
 * the drawing must therefore invalidate that layer before asking for a repaint.
 */
#include "feature/pos/presentation/widgets/customer_display_views.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "feature/pos/data/services/customer_display_controller_impl.h"
#include "feature/pos/presentation/widgets/customer_display_format.h"
#include "feature/pos/presentation/widgets/customer_display_loops.h"
#include "feature/pos/presentation/widgets/customer_display_painting.h"
#include "shared/widgets/amount_label.h"
#include "shared/widgets/cubic_curve.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace zv {

// ---- Cash view ----------------------------------------------------------------------------

CustomerDisplayCashView::CustomerDisplayCashView(const CustomerDisplayPaymentData &payment,
                                                 const CurrencySettingsEntity &settings, QWidget *parent)
    : QWidget(parent), m_payment(payment), m_settings(settings), m_pop(cdp::makeClock(this, kChangePopMs, 1)),
      m_receivedSwap(cdp::makeClock(this, kReceivedSwapMs, 1)), m_pulse(cdp::makeClock(this, 2 * 900, -1, false))
{
    setObjectName(QStringLiteral("customerDisplayCashView"));
    // The pulse clock is not started here: the loop sets its time step by step and repaints the
    // patch that the last paint recorded, which is empty until the first one.
    m_loop = new CustomerDisplaySlowLoop(this, m_pulse, &m_pulsePatch);
    m_recordedChange = customerDisplayChange(payment);
    // A change already above 0 shows at once; otherwise the box waits at zero size.
    if (m_recordedChange > 0)
        m_pop->setCurrentTime(kChangePopMs);
    m_receivedShown = customerDisplayCurrencyAmount(payment.currency, payment.cashGiven.value_or(0));
    // The received amount begins at full size: its swap clock stands at the end, and only a later
    // change of the cash sets it going.
    m_receivedSwap->setCurrentTime(kReceivedSwapMs);
    describe();
}

void CustomerDisplayCashView::describe()
{
    QString text = t("pos.customer_display.amount_due_semantics",
                     {{"amount", customerDisplayCurrencyAmount(m_payment.currency, m_payment.amount)}});
    if (m_payment.cashGiven.value_or(0) > 0)
        text += u' ' + t("pos.customer_display.change_semantics",
                         {{"amount", customerDisplayCurrencyAmount(m_payment.currency, customerDisplayChange(m_payment))}});
    setAccessibleDescription(text);
}

void CustomerDisplayCashView::setPayment(const CustomerDisplayPaymentData &payment, const CurrencySettingsEntity &settings)
{
    const double change = customerDisplayChange(payment);
    // The box pops in only when change first appears: going from 0 to 2.50 starts the clock, going
    // from 2.50 to 4.00 just replaces the figure.
    if (change > 0 && m_recordedChange == 0)
        m_pop->start();
    m_recordedChange = change;
    const QString received = customerDisplayCurrencyAmount(payment.currency, payment.cashGiven.value_or(0));
    // Compared with the payment still held, so this has to come before m_payment and
    // m_receivedShown are replaced. Going from 0 to 10 dollars, "USD 0.00" shrinks while "USD
    // 10.00" grows.
    if (payment.cashGiven.value_or(0) != m_payment.cashGiven.value_or(0)) {
        m_receivedPrevious = m_receivedShown;
        // Starting a running clock does nothing, so it is stopped first; another amount that
        // arrives during the swap then begins at 0 again.
        m_receivedSwap->stop();
        m_receivedSwap->start();
    }
    m_receivedShown = received;
    m_payment = payment;
    m_settings = settings;
    describe();
    m_still.invalidate();
    updateGeometry();
    update();
}

void CustomerDisplayCashView::advanceLoops(int ms)
{
    m_loop->advance(ms);
}

qreal CustomerDisplayCashView::changeScale() const
{
    return cdp::easeOutBack(cdp::valueOf(m_pop));
}

int CustomerDisplayCashView::contentHeight() const
{
    // A riel line appears only beside dollar figures, whatever the case of the currency code, and
    // makes each box 24 taller.
    const bool riel = customerDisplayShowsRiel(m_settings) && m_payment.currency.toUpper() == u"USD";
    const int box = riel ? 108 : 84;
    // Adds up the rows that paintView lays out, so the two must be changed together, and
    // waitingTop with them. Without riel, the waiting state takes 24 + 64 + 16 + 84 + 12 + 32 + 24
    // = 256; with cash given it is 188 + 2 * 96 + 24 = 404. Room for the change box is kept even
    // while that box has zero size.
    int h = 24 + 64 + 16 + box;
    h += m_payment.cashGiven.value_or(0) > 0 ? 2 * (12 + box) : 12 + 32;
    return h + 24;
}

void CustomerDisplayCashView::changeEvent(QEvent *event)
{
    if (customerDisplayLookChanged(event)) {
        m_still.invalidate();
        m_waitSprite.invalidate();
        update();
    }
    QWidget::changeEvent(event);
}

void CustomerDisplayCashView::paintEvent(QPaintEvent *event)
{
    m_lastPaint = event->region();
    QPainter p(this);
    const bool waiting = !(m_payment.cashGiven.value_or(0) > 0);
    // At rest the view is one still layer with the waiting line pulsing over it.
    if (m_pop->state() == QAbstractAnimation::Running || m_receivedSwap->state() == QAbstractAnimation::Running) {
        // Each frame of a running clock differs, so nothing is cached. Dropping the layer here
        // makes the first paint at rest build it from the final state.
        m_still.invalidate();
        paintView(p);
    } else {
        m_still.draw(p, rect(), devicePixelRatioF(), event->region(), [this](QPainter &layer) { paintView(layer); });
    }
    // The waiting line goes over the layer and not into it, as its opacity changes with each step.
    // Once cash is in, the empty patch stops the loop from asking for repaints.
    if (waiting)
        paintWaiting(p, event->region());
    else
        m_pulsePatch = QRect();
}

// Where the waiting line stands: under the amount-due box.
qreal CustomerDisplayCashView::waitingTop() const
{
    const bool riel = customerDisplayShowsRiel(m_settings) && m_payment.currency.toUpper() == u"USD";
    return 24 + 64 + 16 + (riel ? 108 : 84) + 12;
}

// Fades the line between 0.35 and 1 and back over 1800 ms. At 450 ms the clock reads 0.25, the
// fold and the curve both give 0.5, and the line is copied at 0.35 + 0.65 * 0.5 = 0.675.
void CustomerDisplayCashView::paintWaiting(QPainter &p, const QRegion &region)
{
    const qreal left = 24, width = this->width() - 48, y = waitingTop();
    // Recorded before the region check, so the loop finds the right place after a resize too. The
    // 2 extra on each side take in antialiased edges.
    m_pulsePatch = QRectF(left, y, width, 32).toAlignedRect().adjusted(-2, -2, 2, 2);
    if (!region.intersects(m_pulsePatch))
        return;
    // The line is drawn once; each step of the pulse copies it at its opacity.
    p.setOpacity(cdp::lerp(0.35, 1.0, cdp::kEaseInOut.transform(cdp::folded(m_pulse))));
    m_waitSprite.draw(p, m_pulsePatch, devicePixelRatioF(), QRegion(m_pulsePatch), [&](QPainter &layer) {
        cdp::drawDot(layer, QPointF(left + 6, y + 16), 5, cdp::kAccent);
        cdp::drawText(layer, QRectF(left + 20, y, width - 20, 32), Qt::AlignLeft | Qt::AlignVCenter,
                 t("pos.customer_display.waiting_for_payment"), cdp::styleFont(TextRole::bodyMedium), cdp::muted());
    });
    p.setOpacity(1.0);
}

void CustomerDisplayCashView::paintView(QPainter &p) const
{
    p.setRenderHint(QPainter::Antialiasing);
    const bool riel = customerDisplayShowsRiel(m_settings) && m_payment.currency.toUpper() == u"USD";
    const int boxH = riel ? 108 : 84;
    const qreal left = 24, width = this->width() - 48;
    qreal y = 24;
    cdp::drawCash(p, QRectF(left, y + 8, 40, 40), cdp::kAccent);
    cdp::drawText(p, QRectF(left + 56, y, width - 56, 34), Qt::AlignLeft | Qt::AlignVCenter,
             t("pos.customer_display.cash_payment_title"), cdp::styleFont(TextRole::titleLarge, 700), cdp::onSurface());
    cdp::drawText(p, QRectF(left + 56, y + 34, width - 56, 24), Qt::AlignLeft | Qt::AlignVCenter,
             t("pos.customer_display.cash_payment_subtitle"), cdp::styleFont(TextRole::bodySmall), cdp::muted());
    y += 64 + 16;

    // Rows inside a box: caption from 10 to 32, figure from 34 to 74, riel from 76 to 98, which
    // leaves 10 below in either box height. Pen and brush are set anew for each box because
    // drawing text changes the pen.
    auto box = [&](const QRectF &r, const QColor &fill, const QColor &border, const QString &caption,
                   const QColor &captionColor, const QString &figure, const QString &previous, qreal swapT,
                   const QColor &figureColor, const QFont &figureFont, const QString &rielLine) {
        p.setPen(QPen(border, 1));
        p.setBrush(fill);
        p.drawRoundedRect(r, 14, 14);
        cdp::drawText(p, QRectF(r.left() + 16, r.top() + 10, r.width() - 32, 22), Qt::AlignLeft | Qt::AlignVCenter, caption,
                 cdp::styleFont(TextRole::labelLarge), captionColor);
        cdp::drawSwap(p, QRectF(r.left() + 16, r.top() + 34, r.width() - 32, 40), Qt::AlignLeft | Qt::AlignVCenter, figure,
                 previous, swapT, figureFont, figureColor);
        // The green caption colour also marks the change box, whose riel line is then a darker
        // green; the other boxes use the muted colour.
        if (!rielLine.isEmpty())
            cdp::drawText(p, QRectF(r.left() + 16, r.top() + 76, r.width() - 32, 22), Qt::AlignLeft | Qt::AlignVCenter,
                     rielLine, cdp::styleFont(TextRole::bodyMedium), captionColor == cdp::kGreen600 ? cdp::kGreen700 : cdp::muted());
    };
    const QColor surface = cdp::theme().scheme().surfaceContainerLow;
    const QColor outline = cdp::theme().scheme().outlineVariant;
    // No previous text and a swap value of 1 draw the figure at full size: the amount due is not
    // animated.
    box(QRectF(left, y, width, boxH), surface, outline, t("pos.customer_display.amount_due"), cdp::muted(),
        customerDisplayCurrencyAmount(m_payment.currency, m_payment.amount), QString(), 1.0, cdp::onSurface(),
        cdp::styleFont(TextRole::headlineSmall, 700), riel ? m_settings.formatRielOfCents(money::centsFromDollars(m_payment.amount)) : QString());
    y += boxH + 12;

    const double given = m_payment.cashGiven.value_or(0);
    if (given > 0) {
        box(QRectF(left, y, width, boxH), surface, outline, t("pos.payment.cash_received"), cdp::muted(), m_receivedShown,
            m_receivedPrevious, cdp::valueOf(m_receivedSwap), cdp::onSurface(), cdp::styleFont(TextRole::titleLarge, 700),
            riel ? m_settings.formatRielOfCents(money::centsFromDollars(given)) : QString());
        y += boxH + 12;
        const double change = customerDisplayChange(m_payment);
        const QRectF changeBox(left, y, width, boxH);
        // The pop overshoots to about 1.1. At the card's greatest width of 520 the box is 472 wide
        // and grows by 23.6 on each side, just inside the margin of 24.
        const qreal s = std::max(0.0, changeScale());
        if (s > 0.001) {
            p.save();
            p.translate(changeBox.center());
            p.scale(s, s);
            p.translate(-changeBox.center());
            box(changeBox, cdp::kGreen50, cdp::kGreen200, t("pos.payment.change_due"), cdp::kGreen600,
                customerDisplayCurrencyAmount(m_payment.currency, change), QString(), 1.0, cdp::kGreen700,
                cdp::styleFont(TextRole::titleLarge, 700), riel ? m_settings.formatRielOfCents(money::centsFromDollars(change)) : QString());
            p.restore();
        }
    }
}

CustomerDisplayCashPanel::CustomerDisplayCashPanel(const CustomerDisplayPaymentData &payment,
                                                   const CurrencySettingsEntity &settings, QWidget *parent)
    : QWidget(parent), m_view(new CustomerDisplayCashView(payment, settings))
{
    // The view is made without a parent and is adopted through the card's layout below, as the
    // card is through the column's and the content by the scroll area.
    setObjectName(QStringLiteral("customerDisplayCashInline"));
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->addStretch();
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("customerDisplayCashCard"));
    card->setStyleSheet(QStringLiteral("#customerDisplayCashCard{background:white;border-radius:20px;}"));
    card->setMaximumWidth(520);
    auto *inner = new QVBoxLayout(card);
    inner->setContentsMargins(0, 0, 0, 0);
    // The view paints its rows itself and has no child layout to give it a height, so this minimum
    // is what makes a low display scroll instead of cutting rows off.
    m_view->setMinimumHeight(m_view->contentHeight());
    inner->addWidget(m_view);
    column->addWidget(card, 0, Qt::AlignHCenter);
    column->addStretch();
    scroll->setWidget(content);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(scroll);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, blend(cdp::theme().scheme().surface, cdp::kAccent, 0.05));
    setPalette(pal);
    // Narrow enough for the left half of a small display (760 wide): the view draws to any width.
    card->setMinimumWidth(280);
}

void CustomerDisplayCashPanel::setPayment(const CustomerDisplayPaymentData &payment, const CurrencySettingsEntity &settings)
{
    m_view->setPayment(payment, settings);
    // Cash coming in replaces the waiting line by two boxes, 256 becoming 404 without riel, so the
    // height is measured again after the view has the new payment.
    m_view->setMinimumHeight(m_view->contentHeight());
}

// ---- Payment overlay ----------------------------------------------------------------------

CustomerDisplayPaymentOverlay::CustomerDisplayPaymentOverlay(const CustomerDisplayPaymentData &payment, QWidget *parent)
    : QWidget(parent), m_payment(payment), m_entry(cdp::startedClock(this, kEntryMs)),
      m_success(cdp::startedClock(this, kSuccessMs)), m_pulse(cdp::makeClock(this, 2 * 900, -1, false)),
      m_logo(QStringLiteral(":/assets/images/bakong_logo.png"))
{
    setObjectName(QStringLiteral("customerDisplayOverlay"));
    // The loop gets the address of the patch and not a copy, so each paint can move the area that
    // the next step repaints.
    m_loop = new CustomerDisplaySlowLoop(this, m_pulse, &m_pulsePatch);
    describe();
}

void CustomerDisplayPaymentOverlay::describe()
{
    if (m_payment.status == CustomerDisplayPaymentStatus::paid) {
        setAccessibleName(t("pos.customer_display.payment_success_title"));
        setAccessibleDescription(customerDisplayCurrencyAmount(m_payment.currency, m_payment.amount));
        return;
    }
    const QString amountLine = customerDisplayAmountLine(m_payment);
    setAccessibleName(QStringLiteral("Bakong QR code for ") + amountLine);
    setAccessibleDescription(t("pos.customer_display.amount_semantics", {{"amount", amountLine}}));
}

void CustomerDisplayPaymentOverlay::setPayment(const CustomerDisplayPaymentData &payment)
{
    // The screen passes the payment again at every change of the cart.
    if (payment == m_payment)
        return;
    // Only real differences get past the check, so the card layer is not redrawn for every cart
    // change. The QR image is not dropped here: paintQr compares its text itself.
    m_payment = payment;
    describe();
    m_card.invalidate();
    update();
}

void CustomerDisplayPaymentOverlay::setLayerOpacity(qreal opacity)
{
    // Below 1 the paint bypasses the card layer, and backdrop, card and waiting line fade
    // together.
    m_layerOpacity = opacity;
    update();
}

qreal CustomerDisplayPaymentOverlay::backdropOpacity() const
{
    // The backdrop is complete halfway through the entry, at 0.78 of black, which is an alpha of
    // 198 once cut to a whole number.
    return 0.78 * cdp::kEaseOut.transform(cdp::span(cdp::valueOf(m_entry), 0.0, 0.5));
}
qreal CustomerDisplayPaymentOverlay::cardOpacity() const
{
    return cdp::kEaseOut.transform(cdp::span(cdp::valueOf(m_entry), 0.1, 0.7));
}
qreal CustomerDisplayPaymentOverlay::cardScale() const
{
    // Grows from 0.88, overshoots to about 0.88 + 0.12 * 1.1 = 1.012, then settles at 1.
    return cdp::lerp(0.88, 1.0, cdp::easeOutBack(cdp::span(cdp::valueOf(m_entry), 0.1, 1.0)));
}
qreal CustomerDisplayPaymentOverlay::checkScale() const
{
    return cdp::elasticOut(cdp::span(cdp::valueOf(m_success), 0.0, 0.6));
}
qreal CustomerDisplayPaymentOverlay::successBlockEnter() const
{
    // Begins at 0.45, before the check mark's part ends at 0.6, so the two movements overlap.
    return cdp::kEaseOut.transform(cdp::span(cdp::valueOf(m_success), 0.45, 1.0));
}
void CustomerDisplayPaymentOverlay::advanceLoops(int ms)
{
    m_loop->advance(ms);
}

qreal CustomerDisplayPaymentOverlay::waitingOpacity() const
{
    return cdp::lerp(0.35, 1.0, cdp::kEaseInOut.transform(cdp::folded(m_pulse)));
}

int CustomerDisplayPaymentOverlay::cardHeight(int cardWidth) const
{
    if (m_payment.status == CustomerDisplayPaymentStatus::paid)
        return 340;
    const int side = customerDisplayQrSide(cardWidth - 48);
    // The rows of paintQr with the space around them. A card 480 wide holds a symbol of 300 and is
    // 76 + 501 + 68 = 645 high; a symbol at its least size of 220 gives 565.
    return 24 + 36 + 16 + (44 + 56 + 1 + 16 + side + 24 + 16 + 28 + 16) + 16 + 28 + 24;
}

QRect CustomerDisplayPaymentOverlay::cardRect() const
{
    // On 1280 by 720 a waiting card is 480 by 645 at (400, 37). On a display lower than the card
    // the top comes out negative, and scaling about the centre brings it back into view.
    const int w = std::min(480, width() - 32);
    const int h = cardHeight(w);
    return QRect((width() - w) / 2, (height() - h) / 2, w, h);
}

qreal CustomerDisplayPaymentOverlay::fitScale() const
{
    // A short screen shows the whole card, smaller.
    const int h = cardRect().height();
    // On a height of 600 the card of 645 gets 584 / 645 = 0.905, which leaves 8 above and below.
    // The floor of 0.3 keeps the scale above zero in a very low window.
    return h > height() - 16 && h > 0 ? std::max(0.3, qreal(height() - 16) / h) : 1.0;
}

QRect CustomerDisplayPaymentOverlay::qrRect() const
{
    const QRect card = cardRect();
    const int side = customerDisplayQrSide(card.width() - 48);
    // The same offsets as in paintQr, 205 below the card's top; a change in one has to be made in
    // the other and in paintWaiting.
    const int top = card.top() + 24 + 36 + 16 + 44 + 56 + 1 + 16 + 12;
    const QRectF natural(card.center().x() - side / 2, top, side, side);
    // Maps the square as the painter does once the entry is over: its distance from the card's
    // centre times the fit scale. At 0.905 a side of 300 becomes about 272.
    const qreal f = fitScale();
    const QPointF c = QRectF(card).center();
    return QRectF(c + (natural.topLeft() - c) * f, natural.size() * f).toRect();
}

void CustomerDisplayPaymentOverlay::resizeEvent(QResizeEvent *)
{
    update();
}

void CustomerDisplayPaymentOverlay::changeEvent(QEvent *event)
{
    if (customerDisplayLookChanged(event)) {
        m_card.invalidate();
        m_waitSprite.invalidate();
        // The width is measured only when the text differs from this copy; clearing it forces a
        // new measure when just the font has changed.
        m_waitText.clear();
        update();
    }
    QWidget::changeEvent(event);
}

void CustomerDisplayPaymentOverlay::paintEvent(QPaintEvent *event)
{
    m_lastPaint = event->region();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(m_layerOpacity);
    p.fillRect(rect(), QColor(0, 0, 0, int(255 * backdropOpacity())));
    const QRect card = cardRect();
    const qreal s = cardScale() * fitScale();
    QTransform place;
    place.translate(QRectF(card).center().x(), QRectF(card).center().y());
    place.scale(s, s);
    place.translate(-QRectF(card).center().x(), -QRectF(card).center().y());
    const bool waiting = m_payment.status != CustomerDisplayPaymentStatus::paid;
    // Once the card has come in and stands still, it is one still layer; the waiting line
    // pulses over it.
    const bool resting = m_layerOpacity >= 1.0 && m_entry->state() != QAbstractAnimation::Running
                         && m_success->state() != QAbstractAnimation::Running;
    // Serves both paths: straight onto the widget with the waiting line, or into the layer without
    // it, where the line would be frozen at one opacity. Opacity and transform are combined with
    // what the painter already carries.
    auto paintCard = [&](QPainter &painter, bool withWaiting) {
        painter.save();
        painter.setOpacity(painter.opacity() * cardOpacity());
        painter.setTransform(place, true);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(card, 24, 24);
        if (!waiting)
            paintSuccess(painter, card);
        else
            paintQr(painter, card);
        if (waiting && withWaiting)
            paintWaiting(painter, card);
        painter.restore();
    };
    if (!resting) {
        m_card.invalidate();
        paintCard(p, true);
        return;
    }
    const QRect bounds = place.mapRect(QRectF(card)).toAlignedRect().adjusted(-1, -1, 1, 1);
    m_card.draw(p, bounds, devicePixelRatioF(), event->region(), [&](QPainter &layer) { paintCard(layer, false); });
    // While no patch is recorded the card's bounds stand in, so the first paint at rest draws the
    // line and records where it is. Afterwards a repaint elsewhere leaves the line out.
    if (waiting && event->region().intersects(m_pulsePatch.isEmpty() ? bounds : m_pulsePatch)) {
        p.save();
        p.setTransform(place, true);
        paintWaiting(p, card);
        p.restore();
    }
}

void CustomerDisplayPaymentOverlay::paintQr(QPainter &p, const QRect &card) const
{
    const QString amountLine = customerDisplayAmountLine(m_payment);
    qreal y = card.top() + 24;
    const QFont heading = cdp::styleFont(TextRole::titleLarge, 800);
    const QString scan = t("pos.customer_display.scan_to_pay");
    const qreal headW = QFontMetricsF(heading).horizontalAdvance(scan) + 34;
    cdp::drawQrIcon(p, QRectF(card.center().x() - headW / 2, y + 6, 24, 24), cdp::onSurface());
    cdp::drawText(p, QRectF(card.center().x() - headW / 2 + 34, y, headW, 36), Qt::AlignLeft | Qt::AlignVCenter, scan, heading,
             cdp::onSurface());
    y += 36 + 16;

    const int side = customerDisplayQrSide(card.width() - 48);
    const QRectF khqr(card.left() + 24, y, card.width() - 48, 44 + 56 + 1 + 16 + side + 24 + 16 + 28);
    p.setPen(QPen(cdp::theme().scheme().outlineVariant, 1));
    p.setBrush(cdp::theme().scheme().surface);
    p.drawRoundedRect(khqr, 16, 16);
    // A rounded shape 60 high cut off at 44 gives a band with round upper corners and a straight
    // lower edge.
    QPainterPath band;
    band.addRoundedRect(QRectF(khqr.left(), khqr.top(), khqr.width(), 60), 16, 16);
    QPainterPath clipBand;
    clipBand.addRect(QRectF(khqr.left(), khqr.top(), khqr.width(), 44));
    QLinearGradient red(khqr.left(), 0, khqr.right(), 0);
    red.setColorAt(0, cdp::kCustomerDisplayViewsRed);
    red.setColorAt(1, cdp::kRedDeep);
    p.fillPath(band.intersected(clipBand), red);
    cdp::drawText(p, QRectF(khqr.left(), khqr.top(), khqr.width(), 44), Qt::AlignCenter, QStringLiteral("KHQR"),
             cdp::styleFont(TextRole::titleLarge, 800), Qt::white);
    cdp::drawText(p, QRectF(khqr.left() + 20, khqr.top() + 44, khqr.width() - 40, 56), Qt::AlignLeft | Qt::AlignVCenter,
             amountLine, cdp::styleFont(TextRole::headlineMedium, 900), cdp::onSurface());
    // Dashed separator: 6 drawn, 4 blank.
    p.setPen(QPen(cdp::theme().scheme().outline, 1));
    // The half centres the 1 wide line on a pixel row when the card is not scaled. The last dash
    // is cut at the edge: with a width of 432 it runs from 430 to 432.
    const qreal dashY = khqr.top() + 100.5;
    for (qreal x = 0; x < khqr.width(); x += 10)
        p.drawLine(QPointF(khqr.left() + x, dashY), QPointF(khqr.left() + std::min(x + 6, khqr.width()), dashY));

    // In card space: the painter already carries the fit scale.
    const QRect qr(card.center().x() - side / 2, card.top() + 24 + 36 + 16 + 44 + 56 + 1 + 16 + 12, side, side);
    p.setPen(QPen(cdp::theme().scheme().outlineVariant, 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(qr).adjusted(-6, -6, 6, 6), 12, 12);
    const QString text = m_payment.qrString.value_or(QString());
    // Encoding is repeated only for a new text or size; the image outlives the card layer, which
    // is also redrawn for other reasons.
    if (m_qrText != text || m_qrSide != side || m_qr.isNull()) {
        m_qr = customerDisplayQrImage(text, side);
        m_qrText = text;
        m_qrSide = side;
    }
    p.drawImage(qr.topLeft(), m_qr);
    // The disc hides the middle of the symbol, about 2% of the area inside the margin at a side of
    // 300, so reading it leans on the symbol's error correction.
    cdp::drawDot(p, QPointF(qr.center()) + QPointF(0.5, 0.5), 22, cdp::kRedDeep);
    cdp::drawQrIcon(p, QRectF(qr.center().x() - 10, qr.center().y() - 10, 20, 20), Qt::white);

    y = khqr.bottom() + 16;
    const QString footer = t("pos.customer_display.bakong_khqr");
    const QFont footFont = cdp::styleFont(TextRole::bodySmall);
    const qreal logoW = m_logo.isNull() ? 0 : 28;
    const qreal fw = logoW + (logoW > 0 ? 8 : 0) + QFontMetricsF(footFont).horizontalAdvance(footer);
    qreal x = card.center().x() - fw / 2;
    if (!m_logo.isNull()) {
        p.drawImage(QRectF(x, y, 28, 28), m_logo);
        x += 36;
    }
    cdp::drawText(p, QRectF(x, y, fw, 28), Qt::AlignLeft | Qt::AlignVCenter, footer, footFont, cdp::muted());
}

// The pulsing waiting line under the QR symbol, and where it lies in the overlay's own pixels.
// The line is drawn once; each step of the pulse copies it at its opacity.
void CustomerDisplayPaymentOverlay::paintWaiting(QPainter &p, const QRect &card) const
{
    const int side = customerDisplayQrSide(card.width() - 48);
    const qreal centre = QRectF(card).center().x();
    // 24 under the QR symbol's last row.
    const qreal waitY = card.top() + 24 + 36 + 16 + 44 + 56 + 1 + 16 + 12 + side - 1 + 24;
    const QString waiting = t("pos.customer_display.waiting_for_payment");
    const QFont waitFont = cdp::styleFont(TextRole::bodyMedium);
    if (waiting != m_waitText) {
        m_waitText = waiting;
        m_waitWidth = QFontMetricsF(waitFont).horizontalAdvance(waiting) + 18;
        m_waitSprite.invalidate();
    }
    const qreal ww = m_waitWidth;
    const QRect area = QRectF(centre - ww / 2 - 4, waitY - 4, ww + 30, 36).toAlignedRect();
    p.save();
    p.setOpacity(p.opacity() * waitingOpacity());
    m_waitSprite.draw(p, area, devicePixelRatioF(), QRegion(area), [&](QPainter &layer) {
        cdp::drawDot(layer, QPointF(centre - ww / 2 + 5, waitY + 14), 5, cdp::kAccent);
        cdp::drawText(layer, QRectF(centre - ww / 2 + 18, waitY, ww, 28), Qt::AlignLeft | Qt::AlignVCenter, waiting,
                 waitFont, cdp::muted());
    });
    // The painter carries the card's placing, so this maps the area to the coordinates in which
    // the loop asks for its repaint; on a shrunk card the patch shrinks too.
    m_pulsePatch = p.transform().mapRect(QRectF(area)).toAlignedRect();
    p.restore();
}

void CustomerDisplayPaymentOverlay::paintSuccess(QPainter &p, const QRect &card) const
{
    const QPointF centre(card.center().x(), card.top() + 100);
    const qreal s = std::max(0.0, checkScale());
    p.save();
    p.translate(centre);
    p.scale(s, s);
    QRadialGradient glow(QPointF(0, 0), 70);
    // The first stop lies at 42 of 70, under the disc of 48, so only the fading ring outside the
    // disc shows.
    glow.setColorAt(0.6, withOpacity(cdp::kGreen500, 0.35));
    glow.setColorAt(1.0, withOpacity(cdp::kGreen500, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(QPointF(0, 0), 70, 70);
    cdp::drawDot(p, QPointF(0, 0), 48, cdp::kGreen500);
    cdp::drawCheck(p, QPointF(0, 0), 56, Qt::white);
    p.restore();

    const qreal enter = successBlockEnter();
    const qreal blockH = 150;
    p.save();
    p.setOpacity(p.opacity() * enter);
    // The block rises into place: 30 too low at the start, 15 at half, 0 at the end.
    p.translate(0, (1 - enter) * blockH * 0.2);
    qreal y = card.top() + 172;
    cdp::drawText(p, QRectF(card.left(), y, card.width(), 40), Qt::AlignCenter,
             t("pos.customer_display.payment_success_title"), cdp::styleFont(TextRole::headlineSmall, 700), cdp::kGreen700);
    y += 44;
    cdp::drawText(p, QRectF(card.left(), y, card.width(), 28), Qt::AlignCenter,
             customerDisplayCurrencyAmount(m_payment.currency, m_payment.amount), cdp::styleFont(TextRole::titleMedium), cdp::muted());
    y += 40;
    const QString pill = t("pos.customer_display.payment_success_subtitle");
    const QFont pillFont = cdp::styleFont(TextRole::labelLarge, 600);
    const qreal pw = QFontMetricsF(pillFont).horizontalAdvance(pill) + 32;
    const QRectF pillRect(card.center().x() - pw / 2, y, pw, 34);
    p.setPen(QPen(cdp::kGreen200, 1));
    p.setBrush(cdp::kGreen50);
    p.drawRoundedRect(pillRect, 17, 17);
    cdp::drawText(p, pillRect, Qt::AlignCenter, pill, pillFont, cdp::kGreen700);
    p.restore();
}

} // namespace zv
