/*
 * Shows one order as a rounded, clickable card whose widgets are built once and can be filled
 * again. The constructor lays out the rows with sizes taken from the options, then showOrder()
 * writes the order into them; the same method runs again after a language change. The order and
 * its allowed status targets are kept as members, and the menu, print, save and tap handlers read
 * them when they run, so they act on the order shown at that moment. Status changes go to
 * OrderStatusActions and invoices to OrderInvoiceActions.
 */
#include "feature/order/presentation/widgets/order_card.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "feature/order/presentation/widgets/order_detail_sections.h"
#include "feature/order/presentation/widgets/order_invoice_actions.h"
#include "feature/order/presentation/widgets/order_status_actions.h"

#include "shared/widgets/pill_label.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"
#include "core/utils/display_format.h"
#include "shared/widgets/retranslate.h"

#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QPen>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace zv {

namespace {

// A card's parts are painted or coloured through their palettes: a style sheet of their own
// would make each of a busy day's cards parse and polish a dozen.
void orderCardTextColour(QWidget *widget, const QColor &colour)
{
    // Starts from a copy of the widget's palette, so its other colour roles stay as they were.
    QPalette p = widget->palette();
    p.setColor(QPalette::WindowText, colour);
    widget->setPalette(p);
}

PillLabel *orderCardPill(const QString &text, const QColor &colour, qreal size, const QString &name)
{
    // Made without a parent; the card's layout adopts it once its row is added to the outer
    // layout.
    auto *pill = new PillLabel(text);
    pill->setObjectName(name);
    QFont f = pill->font();
    // Callers' sizes are scaled by 0.75 into points: a size of 10 becomes 7.5 pt.
    f.setPointSizeF(size * 0.75);
    f.setBold(true);
    pill->setFont(f);
    pill->setColours(colour, 0.10);
    pill->setRadius(10);
    // Maximum keeps the pill from growing past its size hint, so spare width goes to the row's
    // stretch.
    pill->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return pill;
}

// The order's dot before its number.
class OrderCardDot final : public QWidget {
public:
    explicit OrderCardDot(const QColor &colour) : m_colour(colour) { setFixedSize(8, 8); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_colour);
        painter.drawEllipse(rect());
    }

private:
    QColor m_colour;
};

QLabel *orderCardMeta(const QString &name)
{
    // Left empty here; showOrder() supplies the text through showOrderCardMeta().
    auto *label = plainLabel(QString());
    label->setObjectName(name);
    orderCardTextColour(label, QColor(0xFF616161));
    return label;
}

// `text` cut to `maxWidth` (none for 0), the whole of it in the tooltip when cut.
void showOrderCardMeta(QLabel *label, const QString &text, int maxWidth)
{
    const QString shown = maxWidth > 0 ? label->fontMetrics().elidedText(text, Qt::ElideRight, maxWidth) : text;
    label->setText(shown);
    // Text that fits passes an empty string, so the tooltip of a longer text shown earlier does
    // not stay behind.
    label->setToolTip(plainToolTip(shown == text ? QString() : text));
    if (maxWidth > 0)
        label->setMaximumWidth(maxWidth);
}

} // namespace

OrderCard::OrderCard(SaleOrderEntity order, OrderCardOptions options, QWidget *parent)
    : QFrame(parent), m_options(std::move(options))
{
    setObjectName(QStringLiteral("orderRow"));
    setCursor(Qt::PointingHandCursor);
    const bool compact = m_options.compact;
    // Compact wins when both flags are set, so the later size choices never mix the two layouts.
    const bool desktop = m_options.desktop && !compact;
    auto *outer = new QVBoxLayout(this);
    if (compact)
        outer->setContentsMargins(12, 10, 12, 10);
    else if (desktop)
        outer->setContentsMargins(20, 16, 20, 16);
    else
        outer->setContentsMargins(16, 14, 16, 14);
    outer->setSpacing(0);

    // First row: dot, number, status (a menu where the holder may change it), quick print, quick save.
    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    auto *dot = new OrderCardDot(AppTheme::current().primaryText());
    m_number = plainLabel(QString());
    m_number->setObjectName(QStringLiteral("orderRowNumber"));
    QFont bold = m_number->font();
    bold.setBold(true);
    if (compact)
        bold.setPointSizeF(13 * 0.75);
    m_number->setFont(bold);
    m_number->setMinimumWidth(40);
    // The Ignored policy with stretch 1 gives the number whatever width the row has left. A long
    // number therefore cannot widen the card, and the minimum above keeps 40 pixels for it.
    m_number->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    top->addWidget(dot);
    top->addWidget(m_number, 1);
    const qreal chipSize = compact ? 10.5 : desktop ? 12.5 : 11.5;
    // The status has two chips, this plain one and another inside the menu button. showOrder()
    // keeps both up to date and shows just one of them.
    m_chip = new OrderStatusChip(order.status, chipSize);
    top->addWidget(m_chip);
    m_menuButton = new QToolButton;
    m_menuButton->setObjectName(QStringLiteral("orderStatusMenu"));
    m_menuButton->setToolTip(t("order.action.change_status"));
    m_menuButton->setAutoRaise(true);
    // The button's face is a layout of its own with a chip and an arrow. Both let mouse events
    // through, so a press on either reaches the button.
    auto *face = new QHBoxLayout(m_menuButton);
    face->setContentsMargins(0, 0, 0, 0);
    face->setSpacing(2);
    m_menuChip = new OrderStatusChip(order.status, chipSize);
    m_menuChip->setAttribute(Qt::WA_TransparentForMouseEvents);
    face->addWidget(m_menuChip);
    auto *arrow = plainLabel(QStringLiteral("▾"));
    arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    orderCardTextColour(arrow, QColor(0xFF616161));
    QFont arrowFont = arrow->font();
    arrowFont.setPixelSize(14);
    arrow->setFont(arrowFont);
    face->addWidget(arrow);
    // The menu is made on the first press: most cards of a long list are never asked.
    QPointer<OrderCard> self(this);
    connect(m_menuButton, &QToolButton::pressed, this, [self] {
        if (!self)
            return;
        QToolButton *button = self->m_menuButton;
        // The menu is found by its object name among the button's children. showOrder() deletes
        // it, so a missing menu means one has to be built from the current targets.
        auto *menu = button->findChild<QMenu *>(QStringLiteral("orderStatusMenuList"));
        if (!menu)
            menu = self->buildStatusMenu(button);
        // popup() returns at once, and the menu opens with its corner at the button's lower left.
        menu->popup(button->mapToGlobal(QPoint(0, button->height())));
        // The button would stay down under the menu's grab.
        button->setDown(false);
    });
    top->addWidget(m_menuButton);
    const int iconSize = compact ? 18 : 20;
    const int buttonSize = compact ? 28 : 36;
    m_print = new QToolButton;
    m_print->setObjectName(QStringLiteral("orderQuickPrint"));
    m_print->setToolTip(t("order.action.print_invoice"));
    m_print->setAutoRaise(true);
    m_print->setIconSize(QSize(iconSize, iconSize));
    m_print->setMinimumSize(buttonSize, buttonSize);
    auto *save = new QToolButton;
    save->setObjectName(QStringLiteral("orderQuickSave"));
    save->setToolTip(t("order.action.save_pdf"));
    save->setAutoRaise(true);
    save->setIcon(SvgIcon::icon(QStringLiteral("save"), QColor(0xFF9E9E9E), iconSize));
    save->setIconSize(QSize(iconSize, iconSize));
    save->setMinimumSize(buttonSize, buttonSize);
    // Reads the order at the time of the click, so a card that was filled again prints the order
    // it now shows.
    connect(m_print, &QToolButton::clicked, this, [self] {
        if (self)
            (void)OrderInvoiceActions::printInvoice(self, self->m_order, self->m_options.onChanged, self->m_options.repository);
    });
    // Saving takes no onChanged callback, unlike printing above.
    connect(save, &QToolButton::clicked, this, [self] {
        if (self)
            (void)OrderInvoiceActions::savePdf(self, self->m_order, self->m_options.repository);
    });
    top->addWidget(m_print);
    top->addWidget(save);
    outer->addLayout(top);

    outer->addSpacing(compact ? 6 : 10);
    auto *divider = new QWidget;
    divider->setFixedHeight(1);
    // Without auto-fill the widget would not paint its Window colour and the line would be
    // invisible.
    divider->setAutoFillBackground(true);
    QPalette dividerColour = divider->palette();
    dividerColour.setColor(QPalette::Window, QColor(0xFFEEEEEE));
    divider->setPalette(dividerColour);
    outer->addWidget(divider);
    outer->addSpacing(compact ? 6 : 10);

    // Meta: customer, phone, date, printed badge.
    auto *meta = new QHBoxLayout;
    meta->setSpacing(compact ? 10 : 16);
    m_customer = orderCardMeta(QStringLiteral("orderRowCustomer"));
    m_phone = orderCardMeta(QStringLiteral("orderRowPhone"));
    m_date = orderCardMeta(QStringLiteral("orderRowDate"));
    meta->addWidget(m_customer);
    meta->addWidget(m_phone);
    meta->addWidget(m_date);
    m_printed = orderCardPill(QString(), QColor(0xFF2E7D32), compact ? 10 : 11, QStringLiteral("orderPrintedBadge"));
    meta->addWidget(m_printed);
    meta->addStretch();
    outer->addLayout(meta);
    if (compact)
        outer->addStretch();

    outer->addSpacing(compact ? 8 : 12);
    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(6);
    const qreal chipFont = desktop ? 11.5 : compact ? 10 : 10.5;
    m_payment = new PaymentStatusChip(order.paymentStatus, chipFont);
    bottom->addWidget(m_payment);
    // The colour is left invalid here; showOrder() sets the real one before it makes the pill
    // visible.
    m_fulfilment = orderCardPill(QString(), QColor(), chipFont, QStringLiteral("orderFulfillmentChip"));
    bottom->addWidget(m_fulfilment);
    bottom->addStretch();
    m_total = plainLabel(QString());
    m_total->setObjectName(QStringLiteral("orderRowTotal"));
    QFont totalFont = m_total->font();
    totalFont.setBold(true);
    if (compact)
        totalFont.setPointSizeF(13 * 0.75);
    m_total->setFont(totalFont);
    orderCardTextColour(m_total, AppTheme::current().primaryText());
    bottom->addWidget(m_total);
    outer->addLayout(bottom);
    // The order is moved only now, because the chips above still read its status and payment
    // status.
    showOrder(std::move(order));
    // Its chips, dates and meta lines are written again in a new interface language.
    onLanguageChange(this, [this] { showOrder(m_order); });
}

void OrderCard::showOrder(SaleOrderEntity order)
{
    // The parameter is a value, so the language-change handler can pass m_order itself without the
    // assignment reading from its own target.
    m_order = std::move(order);
    const bool compact = m_options.compact;
    const bool desktop = m_options.desktop && !compact;
    setProperty("orderId", m_order.id);
    m_number->setText(m_order.orderNumber);
    // The targets depend on both the permissions and the status, so they are worked out again for
    // each order. An empty list shows the plain chip; otherwise the menu button takes its place.
    m_targets = OrderStatusActions::allowedTargets(m_options.permissions, m_order.status);
    m_chip->setStatus(m_order.status);
    m_menuChip->setStatus(m_order.status);
    m_chip->setVisible(m_targets.isEmpty());
    m_menuButton->setVisible(!m_targets.isEmpty());
    // Measured after setStatus(), since the chip's hint follows its text. The extra 18 pixels make
    // room for the 2 pixel gap and the arrow beside the chip.
    m_menuButton->setMinimumSize(m_menuChip->sizeHint().width() + 18, m_menuChip->sizeHint().height());
    // A menu made for the order shown before offers that order's targets.
    delete m_menuButton->findChild<QMenu *>(QStringLiteral("orderStatusMenuList"));
    const int iconSize = compact ? 18 : 20;
    m_print->setProperty("printed", m_order.printedAt.has_value());
    // Green marks an order that has a print time, grey one that has none.
    m_print->setIcon(SvgIcon::icon(QStringLiteral("order_print"), m_order.printedAt ? QColor(0xFF2E7D32) : QColor(0xFF9E9E9E), iconSize));

    // A missing name and one made only of blanks both end up empty, and so get the "unknown
    // customer" text.
    const QString customer = m_order.customerName.value_or(QString()).trimmed();
    // The first matching layout decides: compact gives 160, then desktop 320, then tablet 260, and
    // anything else 200.
    const int customerCap = compact ? 160 : desktop ? 320 : m_options.tablet ? 260 : 200;
    showOrderCardMeta(m_customer, customer.isEmpty() ? t("order.list.unknown_customer") : customer, customerCap);
    const QString phone = m_order.customerPhone.value_or(QString()).trimmed();
    showOrderCardMeta(m_phone, phone, compact ? 120 : 0);
    m_phone->setVisible(!phone.isEmpty());
    if (m_order.createdAt)
        showOrderCardMeta(m_date, fmt::shortDate(m_order.createdAt->toLocalTime()),
                          compact ? 110 : 0);
    // Without a date the label still holds its earlier text, so hiding it is what keeps another
    // order's date off this card.
    m_date->setVisible(m_order.createdAt.has_value());
    if (m_order.printedAt) {
        const QDateTime at = m_order.printedAt->toLocalTime();
        // The compact card has room for the day only; the others add the time.
        const QString when = compact ? fmt::shortDate(at) : fmt::shortDateTime(at);
        m_printed->setText(t("order.print.printed_on", {{"0", when}}));
    }
    // As with the date, hiding the badge covers the case where it still carries an earlier order's
    // text.
    m_printed->setVisible(m_order.printedAt.has_value());

    m_payment->setStatus(m_order.paymentStatus);
    if (m_order.fulfillmentStatus) {
        static const struct {
            QRgb colour;
            const char *key;
        } kinds[] = {{0xFF757575, "order.fulfillment.unfulfilled"},
                     {0xFFE65100, "order.fulfillment.partial"},
                     {0xFF2E7D32, "order.fulfillment.fulfilled"}};
        // The status value is the row index, so the rows must stay in the order of the enum's
        // values, and a new value needs a row of its own. A value of 1 picks the orange "partial"
        // row.
        const auto &kind = kinds[int(*m_order.fulfillmentStatus)];
        m_fulfilment->setText(t(kind.key));
        m_fulfilment->setColours(QColor(kind.colour), 0.10);
    }
    m_fulfilment->setVisible(m_order.fulfillmentStatus.has_value());
    m_total->setText(orderMoneyText(m_order.totalAmount));
    // A press begun on the order shown before is not a tap on this one.
    m_pressed = false;
    update();
}

void OrderCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0xFFE0E0E0), 1));
    painter.setBrush(Qt::white);
    // A 1 pixel pen is centred on its path, so the half-pixel inset keeps the whole stroke inside
    // the widget. On a card 100 wide the path runs from 0.5 to 99.5 and the stroke covers 0 to
    // 100.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
}

// Fills a new menu from m_targets. The owner becomes its parent, which lets the press handler and
// showOrder() find it by name and destroys it along with the button.
QMenu *OrderCard::buildStatusMenu(QWidget *owner)
{
    auto *menu = new QMenu(owner);
    menu->setObjectName(QStringLiteral("orderStatusMenuList"));
    QPointer<OrderCard> self(this);
    for (SaleOrderStatus target : m_targets) {
        const OrderStatusPresentation look = OrderStatusActions::presentationFor(target);
        QAction *item = menu->addAction(SvgIcon::icon(look.icon, look.colour, 18), t(look.labelKey));
        item->setProperty("target", toWire(target));
        // Started after the menu has closed: a refresh may rebuild the card.
        connect(item, &QAction::triggered, this, [self, target] {
            // A zero timer runs once control is back in the event loop. With the card as its
            // context, the call is dropped if the card is destroyed first.
            QTimer::singleShot(0, self.data(), [self, target] {
                if (self)
                    (void)self->chooseTarget(target);
            });
        });
    }
    return menu;
}

// Passes on the order held when the timer fires, together with the repository, picker and change
// callback from the options. The menu discards the returned job.
Job<bool> OrderCard::chooseTarget(SaleOrderStatus target)
{
    return OrderStatusActions::changeStatus(this, m_order, target, m_options.repository, m_options.picker, m_options.onChanged);
}

void OrderCard::mousePressEvent(QMouseEvent *event)
{
    // Only arms the tap; mouseReleaseEvent() decides whether it counts. The tool buttons take
    // their own presses, so using them does not open the order.
    if (event->button() == Qt::LeftButton)
        m_pressed = true;
    QFrame::mousePressEvent(event);
}

// Qt sends the second press of a double click here instead of to mousePressEvent(). m_pressed
// therefore stays false, and the release that follows does not open the order a second time.
void OrderCard::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Not a press of its own: the first click may have landed on another card.
    event->accept();
}

void OrderCard::mouseReleaseEvent(QMouseEvent *event)
{
    // The exchange runs only for the left button, so releasing another button leaves a held left
    // press armed. It also clears the flag before any callback runs.
    const bool tapped = event->button() == Qt::LeftButton && std::exchange(m_pressed, false);
    // Dragging off the card before letting go cancels the tap.
    if (tapped && rect().contains(event->position().toPoint())) {
        // Both callbacks are optional, and onTap runs before onOpen.
        if (m_options.onTap)
            m_options.onTap();
        if (m_options.onOpen)
            m_options.onOpen(m_order);
    }
    QFrame::mouseReleaseEvent(event);
}

} // namespace zv
