/*
 * Turns a SaleOrderEntity into the cards of an order's detail view, and supplies the status chips
 * and text helpers that go with them. Each builder starts from detailCard(), directly or through
 * detailSection(), and appends rows to that card's column; the coin card instead comes from a
 * builder registered beforehand with setOrderCoinCardBuilder(). Cards are returned without a
 * parent, so the caller takes them over, and the payment, address, photo and coin builders return
 * nullptr when there is nothing to show. A click on a shipping photo opens ShippingImageViewer
 * over the window, where paging and zooming both end in setZoom(), which makes the image anew.
 */
#include "feature/order/presentation/widgets/order_detail_sections.h"

#include "core/services/translator.h"
#include "core/utils/money.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/app_network_image.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/widget_rebuild.h"
#include "core/utils/display_format.h"

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace zv {

namespace {

// Counts follow the locale that money::amountLocale() derives from the application's default one,
// unlike orderMoneyText(), which is fixed to US formatting.
QString detailNumber(qint64 n)
{
    return money::amountLocale(QLocale()).toString(n);
}

// The object name doubles as the style sheet's ID selector, which keeps the border and radius off
// the child widgets. Renaming the card later would therefore lose its look. The layout must stay a
// QVBoxLayout, because the builders cast card->layout() to one without a check, and its spacing is
// 0 so that each gap is added by hand.
QFrame *detailCard(const QString &objectName)
{
    auto *card = new QFrame;
    card->setObjectName(objectName);
    card->setStyleSheet(QStringLiteral("#%1 { background: white; border-radius: 16px; border: 1px solid #EEEEEE; }").arg(objectName));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);
    return card;
}

// `size` is scaled by 0.75 into points, so 12 gives a 9 pt font and 16 gives 12 pt. `weight` must
// be a valid QFont::Weight value, as it is cast unchecked. The label has no parent until a layout
// takes it.
QLabel *detailText(const QString &text, qreal size, int weight, const QString &colour, const QString &name = {})
{
    auto *label = plainLabel(text);
    if (!name.isEmpty())
        label->setObjectName(name);
    QFont f = label->font();
    f.setPointSizeF(size * 0.75);
    f.setWeight(QFont::Weight(weight));
    label->setFont(f);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;").arg(colour));
    return label;
}

// A titled section: blue icon, bold title, then its rows.
QFrame *detailSection(const QString &objectName, const QString &titleKey, const QString &icon, QVBoxLayout **rows)
{
    // The column handed back through `rows` is the card's own layout with the header already in
    // it, so whatever the caller adds lands below the title.
    QFrame *card = detailCard(objectName);
    auto *header = new QHBoxLayout;
    auto *glyph = plainLabel(QString());
    glyph->setPixmap(SvgIcon::pixmap(icon, QColor(0xFF1565C0), 18));
    glyph->setStyleSheet(QStringLiteral("border: none;"));
    header->addWidget(glyph);
    header->addSpacing(8);
    header->addWidget(detailText(t(titleKey), 15, QFont::Bold, QStringLiteral("#1A1A1A")), 1);
    auto *column = static_cast<QVBoxLayout *>(card->layout());
    column->addLayout(header);
    column->addSpacing(12);
    *rows = column;
    return card;
}

// Adds one label and value pair. The values share one object name, so the labelKey property is
// what tells them apart, whatever language the label is shown in.
void detailRow(QVBoxLayout *rows, const QString &labelKey, const QString &value, bool emphasised = false,
               bool multiLine = false, const QString &colour = QStringLiteral("#1A1A1A"))
{
    auto *row = new QHBoxLayout;
    auto *label = detailText(t(labelKey), 12, QFont::Normal, QStringLiteral("#757575"));
    // One fixed label width in each row makes the values of a section start at the same x;
    // detailCopyableRow() has to use the same number.
    label->setFixedWidth(118);
    auto *text = detailText(value, 13, emphasised ? QFont::ExtraBold : QFont::DemiBold, colour);
    text->setObjectName(QStringLiteral("orderDetailValue"));
    text->setProperty("labelKey", labelKey);
    text->setWordWrap(multiLine);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Beside a wrapped value the label stays level with the first line instead of drifting to the
    // middle of the block.
    const Qt::Alignment align = multiLine ? Qt::AlignTop : Qt::AlignVCenter;
    row->addWidget(label, 0, align);
    row->addWidget(text, 1, align);
    rows->addLayout(row);
    rows->addSpacing(8);
}

// Like detailRow(), but with a fixed-pitch value and a button that puts it on the clipboard.
void detailCopyableRow(QVBoxLayout *rows, const QString &labelKey, const QString &value)
{
    auto *row = new QHBoxLayout;
    auto *label = detailText(t(labelKey), 12, QFont::Normal, QStringLiteral("#757575"));
    label->setFixedWidth(118);
    auto *text = detailText(value, 12, QFont::DemiBold, QStringLiteral("#1A1A1A"));
    text->setObjectName(QStringLiteral("orderDetailValue"));
    text->setProperty("labelKey", labelKey);
    // Starts from the label's own font, so the size and weight set by detailText() survive the
    // change of family.
    QFont mono = text->font();
    mono.setFamily(QStringLiteral("monospace"));
    text->setFont(mono);
    auto *copy = new QToolButton;
    copy->setObjectName(QStringLiteral("orderDetailCopy"));
    copy->setAutoRaise(true);
    copy->setIcon(SvgIcon::icon(QStringLiteral("save"), QColor(0xFF757575), 16));
    copy->setToolTip(t("order.detail.copied"));
    // The value is captured by copy, so the button keeps working after the order it came from is
    // gone. With `copy` as the context object, the connection ends with the button.
    QObject::connect(copy, &QToolButton::clicked, copy, [copy, value] {
        QGuiApplication::clipboard()->setText(value);
        AppMessage::success(copy, t("order.detail.copied"));
    });
    row->addWidget(label);
    row->addWidget(text, 1);
    row->addWidget(copy);
    rows->addLayout(row);
    rows->addSpacing(4);
}

// Fills `chip` as the order pages' pills look: bold text in the colour on its tint.
void fillDetailPill(PillLabel *chip, const QString &text, const QColor &colour, qreal size, qreal background,
                    std::optional<qreal> border, int radius, const QString &name)
{
    // Shared by the chip classes, which fill themselves, and by detailPill(), which makes a new
    // label. `size` is scaled by 0.75 into points as in detailText().
    chip->setText(text);
    chip->setObjectName(name);
    QFont f = chip->font();
    f.setPointSizeF(size * 0.75);
    f.setBold(true);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.1);
    chip->setFont(f);
    chip->setColours(colour, background, border);
    chip->setRadius(radius);
    chip->setPadding(9, 3);
    // Maximum stops a layout from stretching the pill beyond its size hint, so it hugs its text
    // even in a row with space to spare.
    chip->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

QLabel *detailPill(const QString &text, const QColor &colour, qreal size, qreal background, std::optional<qreal> border,
                   int radius, const QString &name)
{
    auto *chip = new PillLabel;
    fillDetailPill(chip, text, colour, size, background, border, radius, name);
    return chip;
}

// Builds the translation key from the status's wire name, so a new status needs an "order.status."
// entry spelled exactly as toWire() writes it.
QString detailStatusKey(SaleOrderStatus status)
{
    return QStringLiteral("order.status.") + toWire(status);
}

// Holds the one registered builder for the whole process. As a function-local static it is made on
// first use, so registering does not depend on the initialisation order of other globals; until
// then it is empty.
OrderCoinCardBuilder &detailCoinSlot()
{
    static OrderCoinCardBuilder builder;
    return builder;
}

} // namespace

// Writes cents as US dollars: -123456 gives "-$1,234.56" and 5 gives "$0.05". The sign is taken
// off first, because division and remainder of a negative number would both carry a minus into the
// text. The remainder is padded to two digits, without which 5 cents would read "$0.5".
QString orderMoneyText(money::Cents cents)
{
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const qint64 whole = cents < 0 ? -cents : cents;
    return QStringLiteral("%1$%2.%3")
        .arg(cents < 0 ? QStringLiteral("-") : QString(), us.toString(whole / 100))
        .arg(whole % 100, 2, 10, QLatin1Char('0'));
}

// Chooses the id the coin card is built for: the order's creator first, then its customer. A value
// of blanks counts as missing, so a creator of "  " with customer "c7" gives "c7"; with neither,
// the result is nullopt.
std::optional<QString> coinCustomerId(const SaleOrderEntity &order)
{
    const QString creator = order.createdBy.value_or(QString()).trimmed();
    if (!creator.isEmpty())
        return creator;
    const QString customer = order.customerId.value_or(QString()).trimmed();
    if (!customer.isEmpty())
        return customer;
    return std::nullopt;
}

// Makes a code readable: "walk_in" becomes "Walk In". Letters after the first of each word keep
// their case, so "POS_app" becomes "POS App".
QString formatOrderSource(const QString &text)
{
    QStringList pieces = QString(text).replace(u'_', u' ').split(u' ');
    // A doubled or trailing underscore leaves an empty piece, which has no first character to
    // raise; it is kept, so the join restores its space.
    for (QString &piece : pieces)
        if (!piece.isEmpty())
            piece[0] = piece[0].toUpper();
    return pieces.join(u' ');
}

// Matches known codes whatever their case. Others go through formatOrderSource() in their original
// spelling, so "credit_card" reads "Credit Card". A missing or empty code gives an empty label,
// which buildOrderPaymentCard() takes as no method to show.
QString orderPaymentMethodLabel(const std::optional<QString> &code)
{
    if (!code || code->isEmpty())
        return {};
    const QString lower = code->toLower();
    if (lower == u"bakong_khqr")
        return QStringLiteral("Bakong KHQR");
    if (lower == u"cod")
        return t("order.detail.cod");
    if (lower == u"aba")
        return QStringLiteral("ABA Pay");
    if (lower == u"wing")
        return QStringLiteral("Wing");
    return formatOrderSource(*code);
}

// Counts lines as items and adds up their quantities as units: two lines of 2 and 3 give 2 items
// and 5 units.
OrderItemsSummary orderItemsSummary(const QList<OrderLineItem> &lines)
{
    OrderItemsSummary summary{lines.size(), 0};
    for (const OrderLineItem &line : lines)
        summary.units += line.quantity;
    return summary;
}

QColor orderStatusColour(SaleOrderStatus status)
{
    using S = SaleOrderStatus;
    // Without a default case, compilers can warn when a new status is not handled here. The return
    // after the switch covers a value outside the enumerators and uses the draft colour.
    switch (status) {
    case S::draft: return QColor(0xFF78909C);
    case S::approved: return QColor(0xFF1E88E5);
    case S::posted: return QColor(0xFFF57C00);
    case S::partiallyShipped: return QColor(0xFFE65100);
    case S::completed: return QColor(0xFF2E7D32);
    case S::cancelled: return QColor(0xFFC62828);
    }
    return QColor(0xFF78909C);
}

// The base starts with no text because fillDetailPill() sets text, name, font and colours
// together. The "status" property carries the wire name, which stays the same in each language.
OrderStatusChip::OrderStatusChip(SaleOrderStatus status, qreal fontSize, QWidget *parent) : PillLabel({}, parent)
{
    fillDetailPill(this, t(detailStatusKey(status)), orderStatusColour(status), fontSize, 0.10, 0.25, 24,
                   QStringLiteral("orderStatusChip"));
    setProperty("status", toWire(status));
}

// Changes just what depends on the status; the font size, radius and padding from construction
// stay. The 0.10 and 0.25 must match the constructor's, or a chip that changed status would look
// different from a new one.
void OrderStatusChip::setStatus(SaleOrderStatus status)
{
    setText(t(detailStatusKey(status)));
    setColours(orderStatusColour(status), 0.10, 0.25);
    setProperty("status", toWire(status));
}

namespace {

// What a payment chip shows: its colour and the translation key of its text. The key points to a
// string literal, so copies of this struct remain valid.
struct PaymentKind {
    QRgb colour;
    const char *key;
};

// The enumerator's number is the index into the table, so the rows must keep the order of
// PaymentStatus, and a new status needs its row here before it can be shown.
PaymentKind paymentKindOf(PaymentStatus status)
{
    static const PaymentKind kinds[] = {{0xFFFF8F00, "order.payment_status.pending"},
                                        {0xFF2E7D32, "order.payment_status.paid"},
                                        {0xFFC62828, "order.payment_status.failed"},
                                        {0xFF6A1B9A, "order.payment_status.refunded"}};
    return kinds[int(status)];
}

} // namespace

// Takes its colour and text from the same lookup as setStatus(), so a new chip and a changed one
// agree.
PaymentStatusChip::PaymentStatusChip(PaymentStatus status, qreal fontSize, QWidget *parent)
    : PillLabel({}, parent)
{
    const PaymentKind kind = paymentKindOf(status);
    fillDetailPill(this, t(kind.key), QColor(kind.colour), fontSize, 0.10, std::nullopt, 20,
                   QStringLiteral("paymentStatusChip"));
}

void PaymentStatusChip::setStatus(PaymentStatus status)
{
    const PaymentKind kind = paymentKindOf(status);
    setText(t(kind.key));
    setColours(QColor(kind.colour), 0.10);
}

// Order number and status on the first line, payment and, when known, fulfilment below. Changes to
// the order later do not reach this card; it has to be built again.
QWidget *buildOrderHeaderCard(const SaleOrderEntity &order)
{
    QFrame *card = detailCard(QStringLiteral("orderHeaderCard"));
    auto *column = static_cast<QVBoxLayout *>(card->layout());
    auto *top = new QHBoxLayout;
    top->addWidget(detailText(t("order.detail.order_number") + order.orderNumber, 18, QFont::ExtraBold,
                              QStringLiteral("#1A1A1A"), QStringLiteral("orderHeaderNumber")),
                   1);
    top->addWidget(new OrderStatusChip(order.status));
    column->addLayout(top);
    column->addSpacing(8);
    auto *chips = new QHBoxLayout;
    chips->addWidget(new PaymentStatusChip(order.paymentStatus));
    if (order.fulfillmentStatus) {
        // Indexed by the enumerator's number, so the keys must stand in the order of
        // FulfillmentStatus.
        static const char *keys[] = {"order.fulfillment.unfulfilled", "order.fulfillment.partial", "order.fulfillment.fulfilled"};
        chips->addSpacing(8);
        chips->addWidget(detailPill(t(keys[int(*order.fulfillmentStatus)]), QColor(0xFF1565C0), 11, 0.10, std::nullopt, 20,
                                    QStringLiteral("orderFulfillmentBadge")));
    }
    chips->addStretch();
    column->addLayout(chips);
    return card;
}

// Lays the lines out as a table made of separate horizontal layouts, one for the head and one per
// line, closed by a summary of items and units.
QWidget *buildOrderLineItemsSection(const QList<OrderLineItem> &lines)
{
    QFrame *card = detailCard(QStringLiteral("orderItemsCard"));
    auto *column = static_cast<QVBoxLayout *>(card->layout());
    auto *title = new QHBoxLayout;
    title->addWidget(detailText(t("order.detail.items"), 15, QFont::Bold, QStringLiteral("#1A1A1A")));
    title->addStretch();
    if (!lines.isEmpty()) {
        auto *badge = detailPill(detailNumber(lines.size()), QColor(0xFF1565C0), 12, 0.10, std::nullopt, 12,
                                 QStringLiteral("orderItemsCount"));
        title->addWidget(badge);
    }
    column->addLayout(title);
    // With no lines the card ends here, with the title and a message but no count, table head or
    // summary.
    if (lines.isEmpty()) {
        column->addWidget(detailText(t("order.list.empty"), 12, QFont::Normal, QStringLiteral("#757575"),
                                     QStringLiteral("orderItemsEmpty")));
        return card;
    }
    const QString muted = QStringLiteral("#757575");
    // The head and the lines are separate layouts, so they line up only because both get their
    // widths here. The item column takes whatever the other three leave.
    auto addColumns = [](QHBoxLayout *row, QWidget *item, QWidget *price, QWidget *qty, QWidget *total) {
        row->addWidget(item, 1);
        price->setFixedWidth(78);
        // A shipped badge may need more than the column's 52.
        qty->setMinimumWidth(52);
        total->setFixedWidth(88);
        row->addWidget(price);
        row->addWidget(qty);
        row->addWidget(total);
    };
    auto header = [&](const char *key, Qt::Alignment align) {
        QLabel *l = detailText(t(key), 11, QFont::Bold, muted);
        QFont f = l->font();
        f.setLetterSpacing(QFont::AbsoluteSpacing, 0.3);
        l->setFont(f);
        l->setAlignment(align);
        return l;
    };
    column->addSpacing(14);
    auto *head = new QHBoxLayout;
    addColumns(head, header("order.detail.col_item", Qt::AlignLeft), header("order.detail.col_price", Qt::AlignRight),
               header("order.detail.col_qty", Qt::AlignCenter), header("order.detail.col_total", Qt::AlignRight));
    column->addLayout(head);
    column->addSpacing(8);
    auto divider = [] {
        auto *line = new QFrame;
        line->setFrameShape(QFrame::HLine);
        line->setStyleSheet(QStringLiteral("color: #EEEEEE; border: none; background: #EEEEEE;"));
        line->setFixedHeight(1);
        return line;
    };
    column->addWidget(divider());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const OrderLineItem &line = lines[i];
        auto *row = new QHBoxLayout;
        row->setContentsMargins(0, 12, 0, 12);
        auto *item = new QWidget;
        item->setObjectName(QStringLiteral("orderLineItem"));
        auto *texts = new QVBoxLayout(item);
        texts->setContentsMargins(0, 0, 0, 0);
        texts->setSpacing(2);
        QLabel *name = detailText(line.productName, 13, QFont::DemiBold, QStringLiteral("#1A1A1A"));
        name->setWordWrap(true);
        texts->addWidget(name);
        // Trimmed just for the test, so that a label of blanks adds no empty line under the name.
        if (!line.variantLabel.value_or(QString()).trimmed().isEmpty())
            texts->addWidget(detailText(*line.variantLabel, 11, QFont::Normal, muted));
        // The SKU wins, and the HS code stands in when the SKU is missing or empty. The
        // dereference is reached only with a non-empty SKU, so the optional holds a value there.
        const QString code = line.sku.value_or(QString()).isEmpty() ? line.hsCode.value_or(QString()) : *line.sku;
        if (!code.isEmpty())
            texts->addWidget(detailText(code, 11, QFont::Normal, muted, QStringLiteral("orderLineCode")));
        QLabel *price = detailText(orderMoneyText(line.unitPrice), 11, QFont::Normal, muted);
        price->setAlignment(Qt::AlignRight | Qt::AlignTop);
        auto *qty = new QWidget;
        auto *qtyColumn = new QVBoxLayout(qty);
        qtyColumn->setContentsMargins(0, 0, 0, 0);
        qtyColumn->setSpacing(3);
        QLabel *count = detailText(QStringLiteral("×") + detailNumber(line.quantity), 13, QFont::DemiBold, QStringLiteral("#1A1A1A"));
        count->setAlignment(Qt::AlignHCenter);
        qtyColumn->addWidget(count);
        // Marks a line that is partly shipped: 2 of 5 gets the badge, while 0 of 5 and 5 of 5 get
        // none.
        if (line.quantityShipped >= 1 && line.quantityShipped < line.quantity) {
            QLabel *shipped = detailPill(t("order.detail.shipped_ratio", {{"shipped", detailNumber(line.quantityShipped)},
                                                                          {"qty", detailNumber(line.quantity)}}),
                                         QColor(0xFF8A6D00), 10, 0.0, std::nullopt, 8, QStringLiteral("orderShippedBadge"));
            // The text and its tint have different hues here, while detailPill() takes a single
            // colour for both, so the badge has its own style sheet.
            shipped->setStyleSheet(QStringLiteral("QLabel { color: #8A6D00; background: rgba(255,179,0,0.16); border: none; "
                                                  "border-radius: 8px; padding: 2px 6px; }"));
            qtyColumn->addWidget(shipped, 0, Qt::AlignHCenter);
        }
        // Takes up the spare height below the count, which keeps it at the top beside the price
        // when a long name makes the row taller.
        qtyColumn->addStretch();
        QLabel *total = detailText(orderMoneyText(line.totalPrice), 13, QFont::Bold, QStringLiteral("#1A1A1A"));
        total->setAlignment(Qt::AlignRight | Qt::AlignTop);
        addColumns(row, item, price, qty, total);
        column->addLayout(row);
        // Goes between lines only; the last line is followed by the divider above the summary.
        if (i + 1 < lines.size())
            column->addWidget(divider());
    }
    column->addSpacing(10);
    column->addWidget(divider());
    column->addSpacing(10);
    const OrderItemsSummary summary = orderItemsSummary(lines);
    // Each count takes its language's plural form ("1 item · 3 units").
    const QString items = tPlural(QStringLiteral("order.detail.items_count"), summary.items,
                                  {{"n", detailNumber(summary.items)}});
    const QString units = tPlural(QStringLiteral("order.detail.units_count"), summary.units,
                                  {{"n", detailNumber(summary.units)}});
    column->addWidget(detailText(t("order.detail.items_summary", {{"items", items}, {"units", units}}),
                                 12, QFont::DemiBold, muted, QStringLiteral("orderItemsSummary")));
    return card;
}

// Shows the amounts as the order carries them and adds nothing up, so the total is
// order.totalAmount even where the rows above do not sum to it.
QWidget *buildOrderTotalsCard(const SaleOrderEntity &order)
{
    QFrame *card = detailCard(QStringLiteral("orderTotalsCard"));
    auto *column = static_cast<QVBoxLayout *>(card->layout());
    auto row = [column](const QString &key, const QString &amount, bool emphasised, const QString &colour) {
        auto *line = new QHBoxLayout;
        line->setContentsMargins(0, 4, 0, 4);
        line->addWidget(detailText(t(key), 13, emphasised ? QFont::Bold : QFont::Normal, QStringLiteral("#1A1A1A")), 1);
        QLabel *value = detailText(amount, emphasised ? 16 : 13, emphasised ? QFont::ExtraBold : QFont::DemiBold, colour,
                                   QStringLiteral("orderTotalsAmount"));
        // The amounts share one object name; the key tells which row a value belongs to.
        value->setProperty("labelKey", key);
        line->addWidget(value);
        column->addLayout(line);
    };
    const QString normal = QStringLiteral("#1A1A1A");
    // A subtotal is shown whenever it is present, even at zero, whereas tax, delivery and discount
    // need an amount above zero.
    if (order.subTotalAmount)
        row(QStringLiteral("order.detail.subtotal"), orderMoneyText(*order.subTotalAmount), false, normal);
    if (order.taxAmount.value_or(0) > 0)
        row(QStringLiteral("order.tax"), orderMoneyText(*order.taxAmount), false, normal);
    if (order.deliveryFee.value_or(0) > 0)
        row(QStringLiteral("order.shipping"), orderMoneyText(*order.deliveryFee), false, normal);
    // The discount is held as a positive number and gets its minus here: 250 cents read "-$2.50".
    if (order.discountAmount.value_or(0) > 0)
        row(QStringLiteral("order.discount"), QStringLiteral("-") + orderMoneyText(*order.discountAmount), false,
            QStringLiteral("#388E3C"));
    auto *divider = new QFrame;
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: #EEEEEE; border: none;"));
    column->addWidget(divider);
    row(QStringLiteral("order.total"), orderMoneyText(order.totalAmount), true, QStringLiteral("#1565C0"));
    return card;
}

// The customer row is there for each order, with a placeholder for a missing or blank name. The
// other rows appear only when the order has something for them.
QWidget *buildOrderCustomerCard(const SaleOrderEntity &order)
{
    QVBoxLayout *rows = nullptr;
    QFrame *card = detailSection(QStringLiteral("orderCustomerCard"), QStringLiteral("order.detail.customer_info"),
                                 QStringLiteral("home_manage_accounts"), &rows);
    const QString name = order.customerName.value_or(QString()).trimmed();
    detailRow(rows, QStringLiteral("order.detail.customer"), name.isEmpty() ? t("order.list.unknown_customer") : name);
    if (!order.customerPhone.value_or(QString()).trimmed().isEmpty())
        detailRow(rows, QStringLiteral("order.detail.phone"), *order.customerPhone);
    // Converted to local time for display, so the day shown can differ from the one in the stored
    // value.
    if (order.createdAt)
        detailRow(rows, QStringLiteral("order.detail.date"),
                  fmt::shortDateTime(order.createdAt->toLocalTime()));
    if (!order.orderSource.value_or(QString()).trimmed().isEmpty())
        detailRow(rows, QStringLiteral("order.detail.source"), formatOrderSource(*order.orderSource));
    if (order.isCod)
        detailRow(rows, QStringLiteral("order.detail.payment_type"), t("order.detail.cod"), false, false,
                  QStringLiteral("#E65100"));
    return card;
}

// Returns nullptr when the order has neither a method label nor a payment proof, so the caller
// must test the result before adding it. With a proof but no method, the card still shows the
// status and the proof's details.
QWidget *buildOrderPaymentCard(const SaleOrderEntity &order)
{
    // The order's own method takes precedence; the proof's is used when the order has none set.
    std::optional<QString> method = order.paymentMethodType;
    if (!method && order.paymentProof)
        method = order.paymentProof->paymentMethod;
    const QString label = orderPaymentMethodLabel(method);
    if (label.isEmpty() && !order.paymentProof)
        return nullptr;
    QVBoxLayout *rows = nullptr;
    QFrame *card = detailSection(QStringLiteral("orderPaymentCard"), QStringLiteral("order.detail.payment_info"),
                                 QStringLiteral("home_wallet"), &rows);
    // Indexed by PaymentStatus like paymentKindOf(), so both tables must keep the enum's order.
    // The wording and some colours differ from the chip's.
    static const struct {
        const char *key;
        const char *colour;
    } statuses[] = {{"order.detail.payment_pending", "#E65100"},
                    {"order.detail.payment_paid", "#2E7D32"},
                    {"order.detail.payment_failed", "#C62828"},
                    {"order.detail.payment_refunded", "#607D8B"}};
    const auto &status = statuses[int(order.paymentStatus)];
    detailRow(rows, QStringLiteral("order.detail.payment_status"), t(status.key), false, false, QString::fromLatin1(status.colour));
    if (!label.isEmpty())
        detailRow(rows, QStringLiteral("order.detail.payment_method"), label);
    // The reference is to the order's own optional, so nothing is copied and the block is skipped
    // without a proof.
    if (const auto &proof = order.paymentProof) {
        if (proof->paidAmount > 0)
            detailRow(rows, QStringLiteral("order.detail.paid_amount"), orderMoneyText(proof->paidAmount) + u' ' + proof->currency, true);
        if (proof->paidAt)
            detailRow(rows, QStringLiteral("order.detail.paid_at"),
                      fmt::shortDateTime(proof->paidAt->toLocalTime()));
        // An id is what a user passes on elsewhere, hence the row with the copy button.
        if (!proof->transactionId.value_or(QString()).isEmpty())
            detailCopyableRow(rows, QStringLiteral("order.detail.transaction_id"), *proof->transactionId);
    }
    return card;
}

// Returns nullptr for a missing or empty address, which the caller must allow for. The address
// line alone may wrap, since it can be longer than the card is wide.
QWidget *buildOrderAddressCard(const SaleOrderEntity &order)
{
    if (!order.shippingAddress || order.shippingAddress->isEmpty())
        return nullptr;
    const OrderAddress &address = *order.shippingAddress;
    QVBoxLayout *rows = nullptr;
    QFrame *card = detailSection(QStringLiteral("orderAddressCard"), QStringLiteral("order.detail.shipping_address"),
                                 QStringLiteral("order_place"), &rows);
    detailRow(rows, QStringLiteral("order.detail.recipient"), address.recipientName);
    detailRow(rows, QStringLiteral("order.detail.phone"), address.phone);
    detailRow(rows, QStringLiteral("order.detail.address"), address.displayLine(), false, true);
    return card;
}

// Returns nullptr without photos; otherwise makes a grid of 92 by 92 buttons that each open the
// viewer at their own photo.
QWidget *buildOrderShippingImagesCard(const SaleOrderEntity &order)
{
    if (order.shippingImages.isEmpty())
        return nullptr;
    QVBoxLayout *rows = nullptr;
    QFrame *card = detailSection(QStringLiteral("orderShippingImagesCard"), QStringLiteral("order.detail.shipping_photos"),
                                 QStringLiteral("home_local_shipping"), &rows);
    auto *grid = new QGridLayout;
    grid->setSpacing(10);
    const QStringList images = order.shippingImages;
    for (qsizetype i = 0; i < images.size(); ++i) {
        auto *thumb = new QPushButton;
        thumb->setObjectName(QStringLiteral("orderShippingThumb"));
        thumb->setFixedSize(92, 92);
        thumb->setFlat(true);
        thumb->setCursor(Qt::PointingHandCursor);
        thumb->setStyleSheet(QStringLiteral("QPushButton { border: none; border-radius: 12px; padding: 0; }"));
        auto *image = new AppNetworkImage(images[i], 92, 92, ImageFit::cover, nullptr, nullptr, thumb);
        // The image covers the whole button, so it has to let the mouse through for the click to
        // arrive.
        image->setAttribute(Qt::WA_TransparentForMouseEvents);
        const int index = int(i);
        // The list and index are captured by value, so the viewer gets the full set of photos even
        // after the order is gone.
        QObject::connect(thumb, &QPushButton::clicked, thumb, [thumb, images, index] {
            auto *viewer = new ShippingImageViewer(images, index, thumb->window());
            // Nothing keeps a pointer to the viewer, so closing it must also delete it; the window
            // as its parent covers the case where the window goes first.
            viewer->setAttribute(Qt::WA_DeleteOnClose);
            // The viewer is a child of the window and not a window itself, so it takes the
            // window's rect, which starts at 0,0, and is raised to lie above its siblings.
            viewer->setGeometry(thumb->window()->rect());
            viewer->show();
            viewer->raise();
            viewer->setFocus();
        });
        // Six to a row: photo 7, counted from 0, goes to row 1, column 1.
        grid->addWidget(thumb, int(i / 6), int(i % 6));
    }
    // Column 6 holds no photo; its stretch takes the spare width and keeps the thumbnails together
    // at the left.
    grid->setColumnStretch(6, 1);
    rows->addLayout(grid);
    return card;
}

// Replaces the builder registered before. An empty function turns the coin card off again, for
// cards built from then on.
void setOrderCoinCardBuilder(OrderCoinCardBuilder builder)
{
    detailCoinSlot() = std::move(builder);
}

// Returns nullptr while no builder is registered. The builder has to cope with an order that has
// no id, since it then receives nullopt, and with an empty name.
QWidget *buildOrderCoinCard(const SaleOrderEntity &order)
{
    const OrderCoinCardBuilder &builder = detailCoinSlot();
    return builder ? builder(coinCustomerId(order), order.customerName.value_or(QString())) : nullptr;
}

ShippingImageViewer::ShippingImageViewer(QStringList images, int start, QWidget *parent)
    : QWidget(parent), m_images(std::move(images))
{
    setObjectName(QStringLiteral("shippingImageViewer"));
    // A QWidget subclass does not paint a style sheet background by itself; this attribute makes
    // it do so, and without it the window below would show through.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#shippingImageViewer { background: black; } QToolButton { color: white; }"));
    // Lets a click or Tab focus the viewer, which the arrow and Escape keys depend on.
    setFocusPolicy(Qt::StrongFocus);
    auto *bar = new QHBoxLayout;
    auto *back = new QToolButton(this);
    back->setObjectName(QStringLiteral("shippingImageViewerBack"));
    back->setAutoRaise(true);
    back->setIcon(SvgIcon::icon(QStringLiteral("arrow_back"), Qt::white, 22));
    connect(back, &QToolButton::clicked, this, &QWidget::close);
    m_counter = plainLabel(this);
    m_counter->setStyleSheet(QStringLiteral("color: white;"));
    auto *previous = new QToolButton(this);
    previous->setAutoRaise(true);
    previous->setIcon(SvgIcon::icon(QStringLiteral("chevron_left"), Qt::white, 22));
    connect(previous, &QToolButton::clicked, this, [this] { showIndex(m_index - 1); });
    auto *next = new QToolButton(this);
    next->setAutoRaise(true);
    next->setIcon(SvgIcon::icon(QStringLiteral("home_chevron_right"), Qt::white, 22));
    connect(next, &QToolButton::clicked, this, [this] { showIndex(m_index + 1); });
    bar->addWidget(back);
    bar->addStretch();
    bar->addWidget(previous);
    bar->addWidget(m_counter);
    bar->addWidget(next);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setStyleSheet(QStringLiteral("background: black;"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addLayout(bar);
    column->addWidget(m_scroll, 1);
    m_scroll->viewport()->installEventFilter(this);
    // Comes last because it writes to m_counter and fills m_scroll, both of which must exist by
    // now.
    showIndex(start);
}

// Shows the photo at `index` at zoom 1. An index past either end is clamped, so the previous
// button on the first photo and the next one on the last stay where they are, without wrapping
// round. An empty list changes nothing.
void ShippingImageViewer::showIndex(int index)
{
    if (m_images.isEmpty())
        return;
    m_index = std::clamp(index, 0, int(m_images.size()) - 1);
    m_zoom = 1;
    m_counter->setText(QStringLiteral("%1 / %2").arg(m_index + 1).arg(m_images.size()));
    setZoom(1);
}

// Makes the current photo again at the zoomed size, with m_index already valid. At zoom 1 it is
// fitted to the viewport; with a viewport 800 by 600, zoom 1.25 asks for 1000 by 750, and the
// scroll area pans over the excess.
void ShippingImageViewer::setZoom(qreal zoom)
{
    m_zoom = std::clamp(zoom, 1.0, 4.0);
    const QSize fitted = m_scroll->viewport()->size().isEmpty() ? QSize(600, 600) : m_scroll->viewport()->size();
    m_fittedTo = m_scroll->viewport()->size();
    const QSize shown(int(fitted.width() * m_zoom), int(fitted.height() * m_zoom));
    auto *image = new AppNetworkImage(m_images[m_index], shown.width(), shown.height(), ImageFit::contain);
    image->setObjectName(QStringLiteral("shippingImageViewerImage"));
    image->setFixedSize(shown);
    // The photo shown may still be handling the wheel or key that led here.
    replaceScrollContent(m_scroll, image);
}

void ShippingImageViewer::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Left)
        showIndex(m_index - 1);
    else if (event->key() == Qt::Key_Right)
        showIndex(m_index + 1);
    else if (event->key() == Qt::Key_Escape)
        close();
    else
        QWidget::keyPressEvent(event);
}

bool ShippingImageViewer::eventFilter(QObject *watched, QEvent *event)
{
    // The viewer is made before it is laid over the window: fit the photo again once the
    // viewport has its real size (at zoom 1 no scroll bars change that size).
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize && !m_images.isEmpty() && m_zoom == 1
        && m_scroll->viewport()->size() != m_fittedTo)
        QMetaObject::invokeMethod(this, [this] { if (m_zoom == 1) setZoom(1); }, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

// One step in and one step out cancel, as 1.25 times 0.8 is 1. The range is kept by setZoom():
// from 3.5 a step in would give 4.375 and stops at 4.
void ShippingImageViewer::wheelEvent(QWheelEvent *event)
{
    setZoom(m_zoom * (event->angleDelta().y() > 0 ? 1.25 : 0.8));
    event->accept();
}

} // namespace zv
