#include "feature/order/presentation/widgets/order_card.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "feature/order/presentation/widgets/order_detail_sections.h"
#include "feature/order/presentation/widgets/order_invoice_actions.h"
#include "feature/order/presentation/widgets/order_status_actions.h"

#include "shared/widgets/pill_label.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"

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
    QPalette p = widget->palette();
    p.setColor(QPalette::WindowText, colour);
    widget->setPalette(p);
}

QLabel *orderCardPill(const QString &text, const QColor &colour, qreal size, const QString &name)
{
    auto *pill = new PillLabel(text);
    pill->setObjectName(name);
    QFont f = pill->font();
    f.setPointSizeF(size * 0.75);
    f.setBold(true);
    pill->setFont(f);
    pill->setColours(colour, 0.10);
    pill->setRadius(10);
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

QLabel *orderCardMeta(const QString &text, int maxWidth, const QString &name)
{
    auto *label = plainLabel(QString());
    label->setObjectName(name);
    orderCardTextColour(label, QColor(0xFF616161));
    const QString shown = maxWidth > 0 ? label->fontMetrics().elidedText(text, Qt::ElideRight, maxWidth) : text;
    label->setText(shown);
    label->setToolTip(plainToolTip(shown == text ? QString() : text));
    if (maxWidth > 0)
        label->setMaximumWidth(maxWidth);
    return label;
}

} // namespace

OrderCard::OrderCard(SaleOrderEntity order, OrderCardOptions options, QWidget *parent)
    : QFrame(parent), m_order(std::move(order)), m_options(std::move(options))
{
    setObjectName(QStringLiteral("orderRow"));
    setProperty("orderId", m_order.id);
    setCursor(Qt::PointingHandCursor);
    const bool compact = m_options.compact;
    const bool desktop = m_options.desktop && !compact;
    auto *outer = new QVBoxLayout(this);
    if (compact)
        outer->setContentsMargins(12, 10, 12, 10);
    else if (desktop)
        outer->setContentsMargins(20, 16, 20, 16);
    else
        outer->setContentsMargins(16, 14, 16, 14);
    outer->setSpacing(0);

    // First row: dot, number, status menu, quick print, quick save.
    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    auto *dot = new OrderCardDot(AppTheme::current().primaryText());
    auto *number = plainLabel(m_order.orderNumber);
    number->setObjectName(QStringLiteral("orderRowNumber"));
    QFont bold = number->font();
    bold.setBold(true);
    if (compact)
        bold.setPointSizeF(13 * 0.75);
    number->setFont(bold);
    number->setMinimumWidth(40);
    number->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    top->addWidget(dot);
    top->addWidget(number, 1);
    const qreal chipSize = compact ? 10.5 : desktop ? 12.5 : 11.5;
    m_targets = OrderStatusActions::allowedTargets(m_options.permissions, m_order.status);
    auto *chip = new OrderStatusChip(m_order.status, chipSize);
    if (m_targets.isEmpty()) {
        top->addWidget(chip);
    } else {
        auto *menuButton = new QToolButton;
        menuButton->setObjectName(QStringLiteral("orderStatusMenu"));
        menuButton->setToolTip(t("order.action.change_status"));
        menuButton->setAutoRaise(true);
        auto *face = new QHBoxLayout(menuButton);
        face->setContentsMargins(0, 0, 0, 0);
        face->setSpacing(2);
        chip->setAttribute(Qt::WA_TransparentForMouseEvents);
        face->addWidget(chip);
        auto *arrow = plainLabel(QStringLiteral("▾"));
        arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
        orderCardTextColour(arrow, QColor(0xFF616161));
        QFont arrowFont = arrow->font();
        arrowFont.setPixelSize(14);
        arrow->setFont(arrowFont);
        face->addWidget(arrow);
        menuButton->setMinimumSize(chip->sizeHint().width() + 18, chip->sizeHint().height());
        // The menu is made on the first press: most cards of a long list are never asked.
        QPointer<OrderCard> self(this);
        connect(menuButton, &QToolButton::pressed, this, [self, menuButton] {
            if (!self)
                return;
            auto *menu = menuButton->findChild<QMenu *>(QStringLiteral("orderStatusMenuList"));
            if (!menu)
                menu = self->buildStatusMenu(menuButton);
            menu->popup(menuButton->mapToGlobal(QPoint(0, menuButton->height())));
            // The button would stay down under the menu's grab.
            menuButton->setDown(false);
        });
        top->addWidget(menuButton);
    }
    const int iconSize = compact ? 18 : 20;
    const int buttonSize = compact ? 28 : 36;
    auto *print = new QToolButton;
    print->setObjectName(QStringLiteral("orderQuickPrint"));
    print->setToolTip(t("order.action.print_invoice"));
    print->setAutoRaise(true);
    print->setProperty("printed", m_order.printedAt.has_value());
    print->setIcon(SvgIcon::icon(QStringLiteral("order_print"), m_order.printedAt ? QColor(0xFF2E7D32) : QColor(0xFF9E9E9E), iconSize));
    print->setIconSize(QSize(iconSize, iconSize));
    print->setMinimumSize(buttonSize, buttonSize);
    auto *save = new QToolButton;
    save->setObjectName(QStringLiteral("orderQuickSave"));
    save->setToolTip(t("order.action.save_pdf"));
    save->setAutoRaise(true);
    save->setIcon(SvgIcon::icon(QStringLiteral("save"), QColor(0xFF9E9E9E), iconSize));
    save->setIconSize(QSize(iconSize, iconSize));
    save->setMinimumSize(buttonSize, buttonSize);
    QPointer<OrderCard> self(this);
    connect(print, &QToolButton::clicked, this, [self] {
        if (self)
            (void)OrderInvoiceActions::printInvoice(self, self->m_order, self->m_options.onChanged, self->m_options.repository);
    });
    connect(save, &QToolButton::clicked, this, [self] {
        if (self)
            (void)OrderInvoiceActions::savePdf(self, self->m_order, self->m_options.repository);
    });
    top->addWidget(print);
    top->addWidget(save);
    outer->addLayout(top);

    outer->addSpacing(compact ? 6 : 10);
    auto *divider = new QWidget;
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    QPalette dividerColour = divider->palette();
    dividerColour.setColor(QPalette::Window, QColor(0xFFEEEEEE));
    divider->setPalette(dividerColour);
    outer->addWidget(divider);
    outer->addSpacing(compact ? 6 : 10);

    // Meta: customer, phone, date, printed badge.
    auto *meta = new QHBoxLayout;
    meta->setSpacing(compact ? 10 : 16);
    const QString customer = m_order.customerName.value_or(QString()).trimmed();
    const int customerCap = compact ? 160 : desktop ? 320 : m_options.tablet ? 260 : 200;
    meta->addWidget(orderCardMeta(customer.isEmpty() ? t("order.list.unknown_customer") : customer, customerCap,
                                  QStringLiteral("orderRowCustomer")));
    const QString phone = m_order.customerPhone.value_or(QString()).trimmed();
    if (!phone.isEmpty())
        meta->addWidget(orderCardMeta(phone, compact ? 120 : 0, QStringLiteral("orderRowPhone")));
    if (m_order.createdAt)
        meta->addWidget(orderCardMeta(QLocale(QLocale::English).toString(m_order.createdAt->toLocalTime(), QStringLiteral("MMM dd, yyyy")),
                                      compact ? 110 : 0, QStringLiteral("orderRowDate")));
    if (m_order.printedAt) {
        const QDateTime at = m_order.printedAt->toLocalTime();
        const QString when = compact ? QLocale(QLocale::English).toString(at, QStringLiteral("MMM dd"))
                                     : QLocale(QLocale::English).toString(at, QStringLiteral("MMM dd, yyyy · HH:mm"));
        QLabel *badge = orderCardPill(t("order.print.printed_on", {{"0", when}}), QColor(0xFF2E7D32), compact ? 10 : 11,
                                      QStringLiteral("orderPrintedBadge"));
        meta->addWidget(badge);
    }
    meta->addStretch();
    outer->addLayout(meta);
    if (compact)
        outer->addStretch();

    outer->addSpacing(compact ? 8 : 12);
    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(6);
    const qreal chipFont = desktop ? 11.5 : compact ? 10 : 10.5;
    bottom->addWidget(new PaymentStatusChip(m_order.paymentStatus, chipFont));
    if (m_order.fulfillmentStatus) {
        static const struct {
            QRgb colour;
            const char *key;
        } kinds[] = {{0xFF757575, "order.fulfillment.unfulfilled"},
                     {0xFFE65100, "order.fulfillment.partial"},
                     {0xFF2E7D32, "order.fulfillment.fulfilled"}};
        const auto &kind = kinds[int(*m_order.fulfillmentStatus)];
        bottom->addWidget(orderCardPill(t(kind.key), QColor(kind.colour), chipFont, QStringLiteral("orderFulfillmentChip")));
    }
    bottom->addStretch();
    auto *total = plainLabel(orderMoneyText(m_order.totalAmount));
    total->setObjectName(QStringLiteral("orderRowTotal"));
    QFont totalFont = total->font();
    totalFont.setBold(true);
    if (compact)
        totalFont.setPointSizeF(13 * 0.75);
    total->setFont(totalFont);
    orderCardTextColour(total, AppTheme::current().primaryText());
    bottom->addWidget(total);
    outer->addLayout(bottom);
}

void OrderCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0xFFE0E0E0), 1));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
}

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
            QTimer::singleShot(0, self.data(), [self, target] {
                if (self)
                    (void)self->chooseTarget(target);
            });
        });
    }
    return menu;
}

Job<bool> OrderCard::chooseTarget(SaleOrderStatus target)
{
    return OrderStatusActions::changeStatus(this, m_order, target, m_options.repository, m_options.picker, m_options.onChanged);
}

void OrderCard::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_pressed = true;
    QFrame::mousePressEvent(event);
}

void OrderCard::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Not a press of its own: the first click may have landed on another card.
    event->accept();
}

void OrderCard::mouseReleaseEvent(QMouseEvent *event)
{
    const bool tapped = event->button() == Qt::LeftButton && std::exchange(m_pressed, false);
    if (tapped && rect().contains(event->position().toPoint()) && m_options.onTap)
        m_options.onTap();
    QFrame::mouseReleaseEvent(event);
}

} // namespace zv
