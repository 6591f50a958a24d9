/*
 * Builds a picker for one product and keeps the whole choice in two fields, the selected variant
 * and its quantity. The constructor makes one card per variant; a click goes to select() and the
 * round buttons go to setQuantity(), and both end in refresh(), which redraws the cards, summary
 * and add button from those two fields. add() passes copies of them to the callback and then
 * closes the dialog. show() chooses between sheet and centred dialog by window width and places
 * the window, while the event filter resizes the sheet as its handle is dragged.
 */
#include "feature/pos/presentation/widgets/variant_selector_dialog.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/money.h"
#include "feature/pos/presentation/widgets/pos_product_card.h"
#include "shared/widgets/app_network_image.h"
#include "shared/widgets/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace zv {

namespace {

// Both colours are written with their alpha part, so a translucent colour stays translucent in the
// style sheet.
QLabel *pill(const QString &text, const QColor &bg, const QColor &fg, QWidget *parent)
{
    auto *label = plainLabel(text, parent);
    label->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 6px; padding: 1px 6px;"
                                        " font-size: 10px; font-weight: bold; }")
                             .arg(bg.name(QColor::HexArgb), fg.name(QColor::HexArgb)));
    return label;
}

// Stock of 1 to 5 counts as low and gets the tertiary colours; 6 and more gets the neutral ones.
// The constructor calls this just for variants in stock and shows the out-of-stock badge for the
// others.
QLabel *stockIndicator(qint64 stock, QWidget *parent)
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    const bool low = stock >= 1 && stock <= 5;
    QLabel *label = pill(t("pos.products.stock", {{"stockQty", QString::number(stock)}}),
                         low ? scheme.tertiaryContainer : scheme.surfaceContainerHigh,
                         low ? scheme.onTertiaryContainer : scheme.onSurfaceVariant, parent);
    label->setObjectName(QStringLiteral("variantStock"));
    return label;
}

// The 15 px radius is half of the fixed 30 px side, which is what makes the button round; change
// the two together. The disabled text colour needs the form with alpha because it is onSurface at
// 38 % opacity.
QToolButton *circleButton(const QString &objectName, const QString &text, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setText(text);
    button->setFixedSize(30, 30);
    const ColorScheme &scheme = AppTheme::current().scheme();
    button->setStyleSheet(QStringLiteral("QToolButton { border-radius: 15px; background: %1; color: white;"
                                         " font-weight: bold; font-size: 16px; }"
                                         " QToolButton:disabled { background: %2; color: %3; }")
                              .arg(scheme.primary.name(), scheme.surfaceContainerHighest.name(),
                                   withOpacity(scheme.onSurface, 0.38).name(QColor::HexArgb)));
    return button;
}

} // namespace

// Attribute values win over the variant's name: Size = M and Colour = Red give "M • Red". Without
// attributes the trimmed name is used, and a name that is empty or only spaces falls back to the
// translated word for a variant.
QString VariantSelectorDialog::variantLabel(const PosVariantEntity &variant)
{
    if (!variant.attributes.isEmpty()) {
        QStringList values;
        for (const auto &[name, value] : variant.attributes)
            values.append(value);
        return values.join(QStringLiteral(" \u2022 "));
    }
    const QString name = variant.name.trimmed();
    return name.isEmpty() ? t("pos.variant_selector.variant") : name;
}

// Names and values together, as in "Size: M  •  Colour: Red". The result is empty when there are
// no attributes, and the constructor then leaves the second text line off the card.
QString VariantSelectorDialog::optionAttributesLine(const PosVariantEntity &variant)
{
    QStringList entries;
    for (const auto &[name, value] : variant.attributes)
        entries.append(name + QStringLiteral(": ") + value);
    return entries.join(QStringLiteral("  \u2022  "));
}

// For a window 1000 px high the stops are 400 and 920. A drag to 950 gives 920, one to 352 still
// snaps back to 400, and one to 351 returns nothing, which the event filter takes as a request to
// close.
std::optional<int> VariantSelectorDialog::sheetHeightAfterDrag(int height, int windowHeight)
{
    const int low = int(windowHeight * 0.40);
    const int high = int(windowHeight * 0.92);
    // Dragged well below the lowest stop: the sheet goes away.
    if (height < low - 48)
        return std::nullopt;
    return std::clamp(height, low, high);
}

// Creates every widget once; later changes go through refresh(), which finds the cards through
// m_cards and the properties set on them here. The sheet form adds the drag handle, the centred
// form a close button.
VariantSelectorDialog::VariantSelectorDialog(PosProductEntity product, OnSelected onSelected, bool sheet,
                                             QWidget *parent)
    : QDialog(parent), m_product(std::move(product)), m_onSelected(std::move(onSelected)), m_sheet(sheet)
{
    setObjectName(QStringLiteral("variantSelector"));
    setModal(true);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(m_product.name);
    const ColorScheme &scheme = AppTheme::current().scheme();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, m_sheet ? 8 : 16, 16, 16);
    column->setSpacing(10);
    if (m_sheet) {
        m_handle = new QWidget(this);
        m_handle->setObjectName(QStringLiteral("variantSelectorHandle"));
        m_handle->setFixedHeight(20);
        m_handle->setCursor(Qt::SizeVerCursor);
        auto *bar = new QWidget(m_handle);
        bar->setFixedSize(40, 4);
        bar->setStyleSheet(QStringLiteral("background: #BDBDBD; border-radius: 2px;"));
        auto *handleRow = new QHBoxLayout(m_handle);
        handleRow->setContentsMargins(0, 0, 0, 0);
        handleRow->addWidget(bar, 0, Qt::AlignCenter);
        // Routes the handle's mouse events to eventFilter(). Presses on the small bar arrive there
        // too, because a plain QWidget ignores mouse events and Qt passes them on to the parent.
        m_handle->installEventFilter(this);
        column->addWidget(m_handle);
    }

    // Header: picture, name, SKU and the number of variants.
    auto *header = new QHBoxLayout;
    QWidget *picture = nullptr;
    // A missing and an empty address are treated alike: both get the drawn box instead of a
    // picture.
    if (m_product.imageUrl && !m_product.imageUrl->isEmpty())
        picture = new AppNetworkImage(*m_product.imageUrl, 56, 56, ImageFit::cover, nullptr, nullptr, this);
    else {
        auto *box = plainLabel(QStringLiteral("\U0001F4E6"), this);
        box->setAlignment(Qt::AlignCenter);
        box->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 8px; font-size: 22px; }")
                               .arg(scheme.surfaceContainerHigh.name()));
        picture = box;
    }
    // Picture and box get the same size, so the titles start at the same place either way.
    picture->setFixedSize(56, 56);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto *name = plainLabel(m_product.name, this);
    name->setObjectName(QStringLiteral("variantSelectorName"));
    name->setWordWrap(true);
    // Room for two lines of text plus 4 px; a longer name is cut there instead of pushing the
    // variant list down.
    name->setMaximumHeight(name->fontMetrics().lineSpacing() * 2 + 4);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    titles->addWidget(name);
    if (m_product.sku) {
        auto *sku = plainLabel(t("pos.variant_selector.sku", {{"sku", *m_product.sku}}), this);
        sku->setObjectName(QStringLiteral("variantSelectorSku"));
        titles->addWidget(sku);
    }
    QLabel *count = pill(tPlural(QStringLiteral("pos.variant_selector.variants_count"), m_product.variants.size()),
                         scheme.primaryContainer, scheme.onPrimaryContainer, this);
    count->setObjectName(QStringLiteral("variantSelectorCount"));
    titles->addWidget(count, 0, Qt::AlignLeft);
    header->addWidget(picture, 0, Qt::AlignTop);
    header->addLayout(titles, 1);
    // The sheet is dismissed by dragging its handle, so only the centred dialog gets this button.
    // reject() closes without running the callback.
    if (!m_sheet) {
        auto *close = new QToolButton(this);
        close->setObjectName(QStringLiteral("variantSelectorClose"));
        close->setText(QStringLiteral("\u2715"));
        close->setAutoRaise(true);
        connect(close, &QToolButton::clicked, this, &QDialog::reject);
        header->addWidget(close, 0, Qt::AlignTop);
    }
    column->addLayout(header);

    auto *heading = plainLabel(t("pos.variant_selector.select_variant"), this);
    heading->setObjectName(QStringLiteral("variantSelectorHeading"));
    heading->setFont(bold);
    column->addWidget(heading);

    // The variants, in the order the service sent them.
    auto *list = new QWidget(this);
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);
    for (const PosVariantEntity &variant : std::as_const(m_product.variants)) {
        // Zero and negative stock both count as out of stock, the same test that select() makes.
        const bool outOfStock = variant.stockQty <= 0;
        auto *card = new QPushButton(list);
        card->setObjectName(QStringLiteral("variantCard_") + variant.id);
        // refresh() compares this id with the selected variant's to find the chosen card, and
        // reads outOfStock to dim the text, so the property names must match there.
        card->setProperty("variantId", variant.id);
        card->setProperty("outOfStock", outOfStock);
        card->setEnabled(!outOfStock);
        card->setMinimumHeight(56);
        auto *row = new QHBoxLayout(card);
        row->setContentsMargins(12, 6, 12, 6);
        auto *mark = plainLabel(card);
        mark->setObjectName(QStringLiteral("variantMark"));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto *label = plainLabel(variantLabel(variant), card);
        label->setObjectName(QStringLiteral("variantLabel"));
        QFont semi = label->font();
        semi.setWeight(QFont::DemiBold);
        semi.setStrikeOut(outOfStock);
        label->setFont(semi);
        texts->addWidget(label);
        const QString attributes = optionAttributesLine(variant);
        if (!attributes.isEmpty()) {
            auto *line = plainLabel(attributes, card);
            line->setObjectName(QStringLiteral("variantAttributes"));
            line->setStyleSheet(QStringLiteral("font-size: 11px;"));
            texts->addWidget(line);
        }
        auto *right = new QVBoxLayout;
        right->setSpacing(2);
        auto *price = plainLabel(variant.priceUnreadable ? t("pos.products.price_unreadable_badge")
                                                         : formatPosUsd(money::dollarsFromCents(variant.priceCents)),
                                 card);
        price->setObjectName(QStringLiteral("variantPrice"));
        price->setAlignment(Qt::AlignRight);
        price->setFont(bold);
        right->addWidget(price, 0, Qt::AlignRight);
        if (outOfStock) {
            QLabel *badge = pill(t("pos.products.out_of_stock_badge"), scheme.errorContainer, scheme.onErrorContainer, card);
            badge->setObjectName(QStringLiteral("variantOutOfStock"));
            right->addWidget(badge, 0, Qt::AlignRight);
        } else {
            right->addWidget(stockIndicator(variant.stockQty, card), 0, Qt::AlignRight);
        }
        row->addWidget(mark);
        row->addLayout(texts, 1);
        row->addLayout(right);
        // Lets a click on a label reach the card beneath it. This has to come after the last label
        // is made, since it marks only the labels that exist at this moment.
        for (QLabel *child : card->findChildren<QLabel *>())
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The lambda holds its own copy of the variant, so the click does not depend on the loop's
        // reference.
        connect(card, &QPushButton::clicked, this, [this, variant] { select(variant); });
        m_cards.append(card);
        rows->addWidget(card);
    }
    // Takes up the spare height when there are few variants, so that the cards stay together at
    // the top.
    rows->addStretch(1);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(list);
    // The stretch gives the list the remaining height; with many variants the list scrolls while
    // the summary and the add button stay in view.
    column->addWidget(scroll, 1);

    // The chosen variant and its quantity.
    m_summary = new QWidget(this);
    m_summary->setObjectName(QStringLiteral("variantSummary"));
    m_summary->setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the background and rounded corners on the summary itself; a rule
    // without it would also reach the labels and buttons inside.
    m_summary->setStyleSheet(QStringLiteral("#variantSummary { background: %1; border-radius: 10px; }")
                                 .arg(scheme.surfaceContainerLow.name()));
    auto *summaryRow = new QHBoxLayout(m_summary);
    auto *summaryTexts = new QVBoxLayout;
    m_summaryLabel = plainLabel(m_summary);
    m_summaryLabel->setObjectName(QStringLiteral("variantSummaryLabel"));
    m_summaryLabel->setFont(bold);
    m_summarySku = plainLabel(m_summary);
    m_summaryStock = plainLabel(m_summary);
    m_summaryStock->setObjectName(QStringLiteral("variantSummaryStock"));
    summaryTexts->addWidget(m_summaryLabel);
    summaryTexts->addWidget(m_summarySku);
    summaryTexts->addWidget(m_summaryStock);
    m_minus = circleButton(QStringLiteral("variantQtyMinus"), QStringLiteral("\u2212"), m_summary);
    m_qtyLabel = plainLabel(m_summary);
    m_qtyLabel->setObjectName(QStringLiteral("variantQty"));
    m_qtyLabel->setMinimumWidth(36);
    m_qtyLabel->setAlignment(Qt::AlignCenter);
    m_qtyLabel->setFont(bold);
    m_plus = circleButton(QStringLiteral("variantQtyPlus"), QStringLiteral("+"), m_summary);
    // Neither button checks the range itself; setQuantity() clamps whatever it is given.
    connect(m_minus, &QToolButton::clicked, this, [this] { setQuantity(m_qty - 1); });
    connect(m_plus, &QToolButton::clicked, this, [this] { setQuantity(m_qty + 1); });
    summaryRow->addLayout(summaryTexts, 1);
    summaryRow->addWidget(m_minus);
    summaryRow->addWidget(m_qtyLabel);
    summaryRow->addWidget(m_plus);
    column->addWidget(m_summary);

    m_add = new QPushButton(this);
    m_add->setObjectName(QStringLiteral("variantAddButton"));
    m_add->setMinimumHeight(44);
    connect(m_add, &QPushButton::clicked, this, &VariantSelectorDialog::add);
    column->addWidget(m_add);
    // Sets the starting state, with the summary hidden and the add button disabled. It must stay
    // last because it touches the cards, the summary widgets and the button made above.
    refresh();
}

VariantSelectorDialog::~VariantSelectorDialog() = default;

// A window 599 px wide gets the sheet and one 600 px wide the centred dialog. The form is fixed
// here: resizing the window later does not switch it.
VariantSelectorDialog *VariantSelectorDialog::show(QWidget *context, PosProductEntity product, OnSelected onSelected)
{
    QWidget *window = context ? context->window() : nullptr;
    const int windowWidth = window ? window->width() : dialogWidth + 80;
    const bool sheet = windowWidth < sheetBelow;
    auto *dialog = new VariantSelectorDialog(std::move(product), std::move(onSelected), sheet, window);
    if (window) {
        const QRect area = window->geometry();
        if (sheet) {
            // Done before the dialog is shown, because changing window flags hides a visible
            // widget. Without a frame, the geometry set below is exactly the area the sheet
            // covers.
            dialog->setWindowFlag(Qt::FramelessWindowHint);
            const int height = int(area.height() * 0.6);
            // QRect::bottom() is top + height - 1, hence the + 1. With a window at top 100 and
            // 1000 px high, bottom() is 1099 and the sheet is 600 px high, so it starts at 500 and
            // ends level with the window.
            dialog->setGeometry(area.left(), area.bottom() - height + 1, area.width(), height);
        } else {
            // The dialog leaves 80 px of the window's height free and stays between 240 and 640
            // px: a window 700 px high gives 620, one 800 px high gives 640.
            const int height = std::min(640, area.height() - 80);
            dialog->resize(std::min(dialogWidth, area.width() - 80), std::max(240, height));
            // Has to follow resize(), since centring uses the dialog's final size.
            dialog->move(area.center() - QPoint(dialog->width() / 2, dialog->height() / 2));
        }
    }
    // open() returns at once without waiting for a choice, so the result reaches the caller
    // through the callback.
    dialog->open();
    return dialog;
}

// Handles dragging of the sheet's handle; other events go on to QDialog. The press records the
// pointer's position and the sheet's height, and each later move is measured from that start, not
// from the previous move, so rounding and clamping do not add up.
bool VariantSelectorDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_handle && parentWidget()) {
        const int windowHeight = parentWidget()->window()->height();
        if (event->type() == QEvent::MouseButtonPress) {
            // Global coordinates are needed because the handle moves with the sheet's top edge,
            // which would shift local ones during the drag.
            m_dragStartY = static_cast<QMouseEvent *>(event)->globalPosition().toPoint().y();
            m_dragStartHeight = height();
            return true;
        }
        // Moves arrive only while a button is held, because mouse tracking is off by default, so
        // no separate dragging flag is kept.
        if (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonRelease) {
            const int dy = static_cast<QMouseEvent *>(event)->globalPosition().toPoint().y() - m_dragStartY;
            // Dragging up makes dy negative and the sheet taller: from a start height of 600, a
            // move from y 700 to 650 gives dy = -50 and a height of 650.
            const std::optional<int> next = sheetHeightAfterDrag(m_dragStartHeight - dy, windowHeight);
            // Below the closing limit the sheet keeps its last size and closes only on release, so
            // the cashier can still drag back up.
            if (!next) {
                if (event->type() == QEvent::MouseButtonRelease)
                    reject();
                return true;
            }
            const QRect frame = geometry();
            // Moves the top edge and keeps the bottom one in place, with the same + 1 as in
            // show().
            setGeometry(frame.left(), frame.bottom() - *next + 1, frame.width(), *next);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Ignores a variant without stock even though its card is disabled, so the rule does not rest on
// the button state alone.
void VariantSelectorDialog::select(const PosVariantEntity &variant)
{
    if (variant.stockQty <= 0)
        return;
    // A second tap on the chosen card clears the choice.
    if (m_selected && m_selected->id == variant.id)
        m_selected.reset();
    else
        m_selected = variant;
    // Each change of choice starts again at one, since the old quantity could exceed the new
    // variant's stock.
    m_qty = 1;
    refresh();
}

// Does nothing without a chosen variant. With a stock of 3, a request for 4 gives 3 and a request
// for 0 gives 1. The inner max keeps the upper bound at 1 or more, as std::clamp needs a range
// that is not reversed.
void VariantSelectorDialog::setQuantity(qint64 qty)
{
    if (!m_selected)
        return;
    m_qty = std::clamp<qint64>(qty, 1, std::max<qint64>(1, m_selected->stockQty));
    refresh();
}

void VariantSelectorDialog::add()
{
    if (!m_selected)
        return;
    // The callback gets copies, so its arguments hold even if the selection changes while it runs.
    const PosVariantEntity variant = *m_selected;
    const qint64 qty = m_qty;
    // Calling an empty std::function throws, so a selector opened without a callback just closes.
    if (m_onSelected)
        m_onSelected(variant, qty);
    accept();
}

// Derives the whole display from m_selected and m_qty, so any code that changes either must call
// it afterwards.
void VariantSelectorDialog::refresh()
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    for (QPushButton *card : std::as_const(m_cards)) {
        const bool selected = m_selected && m_selected->id == card->property("variantId").toString();
        const bool outOfStock = card->property("outOfStock").toBool();
        card->setProperty("selected", selected);
        if (auto *mark = card->findChild<QLabel *>(QStringLiteral("variantMark")))
            mark->setText(selected ? QStringLiteral("\u25C9") : QStringLiteral("\u25CB"));
        // The border width fills %1 first, then the three colours fill %2 to %4 in one call. The
        // QLabel rule colours the card's texts, while the stock pills keep their colours because a
        // widget's own style sheet wins over its parent's.
        card->setStyleSheet(QStringLiteral("QPushButton { text-align: left; border-radius: 10px; border: %1px solid %2;"
                                           " background: %3; } QLabel { color: %4; }")
                                .arg(selected ? 2 : 1)
                                .arg(selected ? scheme.primary.name() : withOpacity(scheme.outline, 0.5).name(QColor::HexArgb),
                                     selected ? withOpacity(scheme.primary, 0.08).name(QColor::HexArgb)
                                              : scheme.surface.name(),
                                     outOfStock ? withOpacity(scheme.onSurface, 0.4).name(QColor::HexArgb)
                                                : scheme.onSurface.name()));
    }
    m_summary->setVisible(bool(m_selected));
    if (m_selected) {
        m_summaryLabel->setText(variantLabel(*m_selected));
        m_summarySku->setVisible(bool(m_selected->sku));
        if (m_selected->sku)
            m_summarySku->setText(t("pos.variant_selector.sku", {{"sku", *m_selected->sku}}));
        m_summaryStock->setText(t("pos.products.stock", {{"stockQty", QString::number(m_selected->stockQty)}}));
        m_qtyLabel->setText(QString::number(m_qty));
        // The buttons stop at the limits that setQuantity() enforces; with a stock of 1 both are
        // disabled.
        m_minus->setEnabled(m_qty > 1);
        m_plus->setEnabled(m_qty < m_selected->stockQty);
        m_add->setEnabled(true);
        // The total is multiplied in whole cents and converted once: 3 pieces at 1999 cents are
        // 5997 cents.
        m_add->setText(t("pos.variant_selector.add_with_total",
                           {{"qty", QString::number(m_qty)}, {"total", formatPosUsd(money::dollarsFromCents(m_selected->priceCents * m_qty))}}));
    } else {
        // Without a choice the disabled button serves as the hint to pick a variant.
        m_add->setEnabled(false);
        m_add->setText(t("pos.variant_selector.select_variant"));
    }
}

} // namespace zv
