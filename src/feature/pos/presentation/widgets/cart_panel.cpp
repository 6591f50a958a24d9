/*
 * Lays out the selling column and keeps it in step with the cart, payment and currency states.
 * Data flows one way: a row, button or dialog calls into a cubit, the cubit signals stateChanged,
 * and the rebuild methods redraw from the new state, so no widget here edits what it shows.
 * CustomerRow and CartDraftBar listen on their own, while CartPanel rebuilds the lines and the
 * charge button. A charge runs as a coroutine that checks the session, then the cash, then the
 * shift, and only after that opens the QR dialog or asks the payment cubit to charge.
 */
#include "feature/pos/presentation/widgets/cart_panel.h"
#include "shared/widgets/submit_on_enter.h"

#include "core/services/auth_service.h"
#include "core/services/pos_shift_entity.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/job.h"
#include "feature/pos/presentation/cubit/cart_cubit.h"
#include "feature/pos/presentation/cubit/currency_cubit.h"
#include "feature/pos/presentation/cubit/customer_cubit.h"
#include "feature/pos/presentation/cubit/draft_sale_cubit.h"
#include "feature/pos/presentation/cubit/payment_cubit.h"
#include "feature/pos/presentation/cubit/pos_product_cubit.h"
#include "feature/pos/presentation/pages/shift_setup_sheet.h"
#include "feature/pos/presentation/widgets/bakong_payment_dialog.h"
#include "feature/pos/presentation/widgets/cart_item_row.h"
#include "feature/pos/presentation/widgets/customer_lookup_dialog.h"
#include "feature/pos/presentation/widgets/order_summary.h"
#include "feature/pos/presentation/widgets/payment_method_selector.h"
#include "core/utils/display_format.h"
#include "core/utils/money.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/widget_rebuild.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace zv {

namespace {

// The two ids that a sale is charged under, already trimmed. Holding one means the shift has
// passed isUsablePosShift.
struct OpenShift {
    QString shiftId;
    QString terminalId;
};

// Turns a session shift, or one just returned by the setup sheet, into the ids a sale needs. Both
// sources go through here, so they are held to the same test.
std::optional<OpenShift> usableShift(const std::optional<PosShiftEntity> &shift)
{
    // This test must come first: the return below reads through the optional, which is only
    // allowed once a shift is known to be there.
    if (!isUsablePosShift(shift))
        return std::nullopt;
    // Trimming means an id stored as " 12 " is sent as "12".
    return OpenShift{shift->id.trimmed(), shift->terminalId.trimmed()};
}

// The open shift kept by the session, when it can take a sale.
std::optional<OpenShift> resolveOpenShift()
{
    return usableShift(AuthService::shared()->posShift());
}

// A one pixel line. The fixed height and the removed border leave only the background colour to be
// seen, whatever the style draws for a frame.
QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: #E0E0E0; border: none;"));
    return line;
}

QString cartPanelPointsText(qint64 points)
{
    return tPlural(QStringLiteral("pos.customer.points"), points);
}

// A button drawn as text over the panel (the theme's text variant), not as an amber block.
void cartPanelTextButton(QPushButton *button)
{
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setProperty("variant", QStringLiteral("text"));
}

// The customer linked to the sale, or the way to find one.
class CustomerRow final : public QWidget {
public:
    // Builds both faces of the row, the add button and the linked customer, and leaves it to
    // refresh() to show one of them. The scope is copied, so the row holds its own references to
    // the cubits its handlers use.
    CustomerRow(const PosScope &scope, QWidget *parent) : QWidget(parent), m_scope(scope)
    {
        setObjectName(QStringLiteral("cartCustomerRow"));
        // A QWidget subclass does not paint a style sheet background by itself; this attribute
        // makes it do so.
        setAttribute(Qt::WA_StyledBackground);
        m_add = new QPushButton(t("pos.customer.add"), this);
        m_add->setIcon(SvgIcon::icon(QStringLiteral("add"), AppTheme::current().primaryText(), 18));
        m_add->setObjectName(QStringLiteral("cartCustomerAdd"));
        cartPanelTextButton(m_add);
        m_add->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 10px 12px; }"));

        m_linked = new QWidget(this);
        m_avatar = plainLabel(m_linked);
        m_avatar->setObjectName(QStringLiteral("cartCustomerAvatar"));
        m_avatar->setFixedSize(34, 34);
        m_avatar->setAlignment(Qt::AlignCenter);
        m_avatar->setStyleSheet(QStringLiteral("background: #1976D2; color: white; border-radius: 17px; font-weight: bold;"));
        m_name = plainLabel(m_linked);
        m_name->setObjectName(QStringLiteral("cartCustomerName"));
        m_name->setStyleSheet(QStringLiteral("font-weight: 600;"));
        m_points = plainLabel(m_linked);
        m_points->setObjectName(QStringLiteral("cartCustomerPoints"));
        m_points->setStyleSheet(QStringLiteral("font-size: 11px; color: palette(placeholder-text);"));
        auto *unlink = new QToolButton(m_linked);
        unlink->setObjectName(QStringLiteral("cartCustomerUnlink"));
        unlink->setText(QStringLiteral("\u2715"));
        unlink->setAutoRaise(true);
        unlink->setToolTip(t("pos.customer.unlink"));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addWidget(m_name);
        texts->addWidget(m_points);
        auto *row = new QHBoxLayout(m_linked);
        row->setContentsMargins(12, 6, 6, 6);
        row->addWidget(m_avatar);
        row->addLayout(texts, 1);
        row->addWidget(unlink);
        m_linked->setStyleSheet(QStringLiteral("background: rgba(25, 118, 210, 0.08);"));

        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_add);
        layout->addWidget(m_linked);

        // The dialog is handed the cart and its result is dropped. The row learns of a newly
        // linked customer through the cart's stateChanged signal, as it does for an unlink.
        connect(m_add, &QPushButton::clicked, this,
                [this] { (void)CustomerLookupDialog::show(this, m_scope.customers, m_scope.cart); });
        connect(unlink, &QToolButton::clicked, this, [this] { m_scope.cart->unlinkCustomer(); });
        connect(m_scope.cart.get(), &StateHolder::stateChanged, this, [this] { refresh(); });
        // The signal reports later changes only, so the state the cart already has is drawn here.
        refresh();
    }

private:
    // Shows exactly one of the two faces. It runs on every cart change, including those that have
    // nothing to do with the customer, so it must stay cheap and free of side effects.
    void refresh()
    {
        const std::optional<PosCustomerEntity> &customer = m_scope.cart->state().customer;
        m_add->setVisible(!customer);
        m_linked->setVisible(customer.has_value());
        // Without a customer the labels keep their old text, which is harmless because their
        // parent is hidden; going on would read an empty optional.
        if (!customer)
            return;
        // The avatar shows the first letter in upper case, so "sok" gives "S"; an empty name gives
        // "?" rather than a blank circle.
        m_avatar->setText(customer->name.isEmpty() ? QStringLiteral("?") : customer->name.left(1).toUpper());
        m_name->setText(customer->name);
        // A customer with no points, or a negative balance, gets the name alone.
        m_points->setVisible(customer->loyaltyPoints > 0);
        m_points->setText(cartPanelPointsText(customer->loyaltyPoints));
    }

    PosScope m_scope;
    QPushButton *m_add = nullptr;
    QWidget *m_linked = nullptr;
    QLabel *m_avatar = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_points = nullptr;
};

// Save the cart as a draft, or open the stored drafts (with their count).
class CartDraftBar final : public QWidget {
public:
    // Both callbacks may be empty and the drafts cubit may be null. The buttons are still shown
    // then, but a click does nothing and the badge stays hidden.
    CartDraftBar(std::shared_ptr<DraftSaleCubit> drafts, std::function<void()> onSave, std::function<void()> onOpen,
                 QWidget *parent)
        : QWidget(parent), m_drafts(std::move(drafts))
    {
        setObjectName(QStringLiteral("cartDraftBar"));
        const QColor accent = AppTheme::current().primaryText();
        auto *save = new QPushButton(t("pos.drafts.save"), this);
        save->setIcon(SvgIcon::icon(QStringLiteral("add"), accent, 18));
        save->setObjectName(QStringLiteral("cartSaveDraft"));
        auto *open = new QPushButton(t("pos.drafts.title_short"), this);
        open->setIcon(SvgIcon::icon(QStringLiteral("inbox"), accent, 18));
        open->setObjectName(QStringLiteral("cartOpenDrafts"));
        for (QPushButton *button : {save, open}) {
            cartPanelTextButton(button);
            button->setStyleSheet(QStringLiteral("QPushButton { padding: 6px 10px; }"));
        }
        // The badge is a child of the open button and is in no layout, so placeBadge() has to
        // position it by hand whenever its text or the bar's size changes.
        m_badge = plainLabel(open);
        m_badge->setObjectName(QStringLiteral("cartDraftBadge"));
        m_badge->setAlignment(Qt::AlignCenter);
        m_badge->setStyleSheet(QStringLiteral("background: #D32F2F; color: white; border-radius: 8px; font-size: 9px; "
                                              "font-weight: bold; padding: 0 3px;"));
        // The badge covers a corner of the button; with this, a click there reaches the button
        // beneath it.
        m_badge->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_open = open;
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(4, 2, 4, 2);
        row->addWidget(save);
        row->addStretch();
        row->addWidget(open);
        // The callback is moved into the lambda, which then owns it. The test is needed because
        // calling an empty std::function throws.
        connect(save, &QPushButton::clicked, this, [action = std::move(onSave)] {
            if (action)
                action();
        });
        connect(open, &QPushButton::clicked, this, [action = std::move(onOpen)] {
            if (action)
                action();
        });
        if (m_drafts)
            connect(m_drafts.get(), &StateHolder::stateChanged, this, [this] { refresh(); });
        refresh();
    }

protected:
    // The badge sits against the right edge of the open button, so it is placed again when the bar
    // is resized.
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        placeBadge();
    }

private:
    // Reads the number of stored drafts into the badge. The text is set before placeBadge() is
    // called, because the badge is measured from it.
    void refresh()
    {
        const qsizetype count = m_drafts ? m_drafts->state().count() : 0;
        m_badge->setVisible(count > 0);
        // Keeps the badge narrow: 9 drafts show "9", 10 or more show "9+".
        m_badge->setText(count > 9 ? QStringLiteral("9+") : QString::number(count));
        placeBadge();
    }
    // Puts the badge in the button's top right corner, one pixel in from both edges. With a button
    // 120 wide and a badge 20 wide, it starts at 120 - 20 - 1 = 99.
    void placeBadge()
    {
        m_badge->adjustSize();
        // The width never goes below the height of 16, so a single digit gets a round badge and
        // longer text a pill.
        const int side = std::max(16, m_badge->width());
        m_badge->setGeometry(m_open->width() - side - 1, 1, side, 16);
    }

    // May be null, which counts as no drafts.
    std::shared_ptr<DraftSaleCubit> m_drafts;
    QPushButton *m_open = nullptr;
    QLabel *m_badge = nullptr;
};

} // namespace

// The cart and payment cubits must be set, as they are used without a test. Currency, drafts and
// products may be null: the panel then falls back to default currency settings, an empty draft
// count and quantity changes without a stock check.
CartPanel::CartPanel(PosScope scope, std::function<void()> onSaveDraft, std::function<void()> onOpenDrafts,
                     QWidget *parent)
    : QWidget(parent), m_scope(std::move(scope)), m_onSaveDraft(std::move(onSaveDraft)),
      m_onOpenDrafts(std::move(onOpenDrafts))
{
    setObjectName(QStringLiteral("cartPanel"));
    const CurrencySettingsEntity settings = m_scope.currency ? m_scope.currency->state().settings : CurrencySettingsEntity{};

    auto *customerRow = new CustomerRow(m_scope, this);
    auto *draftBar = new CartDraftBar(m_scope.drafts, m_onSaveDraft, m_onOpenDrafts, this);

    m_lines = new QStackedWidget(this);
    m_lines->setObjectName(QStringLiteral("cartLines"));
    auto *empty = new QWidget(m_lines);
    empty->setObjectName(QStringLiteral("cartEmpty"));
    auto *emptyIcon = plainLabel(empty);
    emptyIcon->setPixmap(SvgIcon::pixmap(QStringLiteral("inbox"), QColor(0xBD, 0xBD, 0xBD), 48, devicePixelRatioF()));
    emptyIcon->setAlignment(Qt::AlignCenter);
    auto *emptyText = plainLabel(t("pos.cart.empty"), empty);
    emptyText->setObjectName(QStringLiteral("cartEmptyText"));
    emptyText->setAlignment(Qt::AlignCenter);
    emptyText->setStyleSheet(QStringLiteral("color: #9E9E9E;"));
    auto *emptyLayout = new QVBoxLayout(empty);
    emptyLayout->addStretch();
    emptyLayout->addWidget(emptyIcon);
    emptyLayout->addWidget(emptyText);
    emptyLayout->addStretch();
    auto *scroll = new QScrollArea(m_lines);
    scroll->setObjectName(QStringLiteral("cartLineList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *rows = new QWidget(scroll);
    m_rowsLayout = new QVBoxLayout(rows);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(0);
    // The stretch stays last and takes up the spare height, which keeps a few rows at the top
    // instead of spreading them out.
    m_rowsLayout->addStretch();
    scroll->setWidget(rows);
    // The order of these two calls matters: rebuildLines() picks the empty page as index 0 and the
    // list as index 1.
    m_lines->addWidget(empty);
    m_lines->addWidget(scroll);

    m_summary = new OrderSummary(m_scope.cart, m_scope.payment, settings, this);
    auto *selector = new PaymentMethodSelector(m_scope.payment, m_scope.cart, m_scope.currency, this);

    m_charge = new QPushButton(this);
    m_charge->setObjectName(QStringLiteral("cartChargeButton"));
    m_charge->setFixedHeight(52);
    m_charge->setCursor(Qt::PointingHandCursor);
    m_charge->setStyleSheet(QStringLiteral(
        "QPushButton { background: #1976D2; color: white; border: none; border-radius: 10px; font-size: 15px; "
        "font-weight: bold; } QPushButton:disabled { background: #BDBDBD; color: #F5F5F5; }"));
    auto *chargeHolder = new QWidget(this);
    auto *chargeLayout = new QVBoxLayout(chargeHolder);
    chargeLayout->setContentsMargins(12, 6, 12, 12);
    chargeLayout->addWidget(m_charge);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(customerRow);
    layout->addWidget(divider(this));
    layout->addWidget(draftBar);
    layout->addWidget(divider(this));
    // Only the lines have a stretch factor, so they take the remaining height and scroll, while
    // the totals and the charge button stay in view.
    layout->addWidget(m_lines, 1);
    layout->addWidget(divider(this));
    layout->addWidget(m_summary);
    layout->addWidget(divider(this));
    layout->addWidget(selector);
    layout->addWidget(chargeHolder);

    connect(m_charge, &QPushButton::clicked, this, &CartPanel::charge);
    // Enter in the cash received field charges, as the button would (once per press).
    submitOnEnter(selector, m_charge);
    connect(m_scope.cart.get(), &StateHolder::stateChanged, this, [this] {
        rebuildLines();
        rebuildCharge();
    });
    // A payment change affects the charge button's text and whether it is enabled, but not the
    // rows, so those are left alone.
    connect(m_scope.payment.get(), &StateHolder::stateChanged, this, &CartPanel::rebuildCharge);
    if (m_scope.currency)
        connect(m_scope.currency.get(), &StateHolder::stateChanged, this, [this] {
            // The summary and the rows are given the new settings. The charge button is not
            // rebuilt, since its amount is in dollars whatever the settings are.
            m_summary->setCurrencySettings(m_scope.currency->state().settings);
            rebuildLines();
        });
    // Draws the state the cubits already hold; the connections above only cover later changes.
    rebuildLines();
    rebuildCharge();
}

CartPanel::~CartPanel() = default;

// Brings the row widgets in line with the cart: surplus rows go from the end, kept rows are given
// the line now at their position, and missing rows are added. If the middle one of three lines is
// removed, the third widget goes and the second shows what was the third line. Afterwards
// m_rows[i] shows items[i] for each i.
void CartPanel::rebuildLines()
{
    const QList<PosCartItemEntity> &items = m_scope.cart->state().items;
    const CurrencySettingsEntity settings = m_scope.currency ? m_scope.currency->state().settings : CurrencySettingsEntity{};
    m_lines->setCurrentIndex(items.isEmpty() ? 0 : 1);
    // Rows are kept by position, so a discount being typed survives other lines changing.
    while (m_rows.size() > items.size()) {
        // Out of the tree at once, deleted later: its own button may be what removed it.
        CartItemRow *row = m_rows.takeLast();
        // This comes before the row is taken out: losing focus on the way could otherwise report a
        // discount for an index that is gone or belongs to another line.
        row->retire();
        retireWidget(row);
    }
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i < m_rows.size()) {
            m_rows[i]->setLine(items[i], i, settings);
            continue;
        }
        // The callbacks take the index from the row at the time of the action, because setLine()
        // can change it; capturing i here would go stale. Discount and removal go straight to the
        // cart, while quantity passes through the stock check.
        auto *row = new CartItemRow(
            items[i], i, settings, [this](qsizetype index, qint64 qty) { changeQty(index, qty); },
            [this](qsizetype index, double percent) { m_scope.cart->setItemDiscount(index, percent); },
            [this](qsizetype index) { m_scope.cart->removeItem(index); }, m_rowsLayout->parentWidget());
        // Inserting at i puts the row after the earlier rows and before the stretch, where
        // appending would put it below the stretch.
        m_rowsLayout->insertWidget(int(i), row);
        m_rows.append(row);
    }
}

// Derives the button from the cart and payment states together, so it is called when either
// changes. Processing is tested first and its text wins over that of the selected method.
void CartPanel::rebuildCharge()
{
    const CartState &cart = m_scope.cart->state();
    const PaymentState &payment = m_scope.payment->state();
    const bool processing = payment.status == PosPaymentStatus::processing;
    // Disabled while a payment is processing, so a second press cannot start another charge; an
    // empty cart has nothing to charge.
    m_charge->setEnabled(!cart.items.isEmpty() && !processing);
    if (processing)
        m_charge->setText(QStringLiteral("\u231B  ") + t("pos.charge.processing"));
    else if (payment.selectedMethod == PosPaymentMethod::qr)
        m_charge->setText(QStringLiteral("\u25A3  ") + t("pos.charge.pay_with_bakong", {{"amount", fmt::usd(cart.totalCents)}}));
    else
        m_charge->setText(QStringLiteral("\U0001F4B3  ") + t("pos.charge.charge", {{"amount", fmt::usd(cart.totalCents)}}));
}

// Applies a quantity asked for by a row, refusing a raise above the known stock. On a refusal the
// cart is not touched, so the row goes on showing the old quantity.
void CartPanel::changeQty(qsizetype index, qint64 qty)
{
    const QList<PosCartItemEntity> &items = m_scope.cart->state().items;
    // The index comes from a widget, so it is checked against the cart as it is now.
    if (index < 0 || index >= items.size())
        return;
    const PosCartItemEntity line = items[index];
    // Only a raise needs stock. Lowering is passed on at once, so a line already above its stock
    // can still be reduced.
    if (qty <= line.qty || !m_scope.products) {
        m_scope.cart->updateItemQty(index, qty);
        return;
    }
    const PosProductState &products = m_scope.products->state();
    std::optional<PosProductEntity> product;
    // The last scanned product is tried before the product list, so a scanned item can be checked
    // even when the list does not contain it.
    if (products.scannedProduct && products.scannedProduct->id == line.productId)
        product = products.scannedProduct;
    else
        for (const PosProductEntity &candidate : products.products())
            if (candidate.id == line.productId) {
                product = candidate;
                break;
            }
    // A product found in neither place has no known stock, so the change is let through unchecked.
    if (!product) {
        m_scope.cart->updateItemQty(index, qty);
        return;
    }
    // Stays 0 when the line's variant is found neither among the product's variants nor as the
    // scanned one, and the raise is then refused.
    qint64 stock = 0;
    if (!line.variantId) {
        stock = product->stockQty;
    } else {
        const auto variant = std::find_if(product->variants.cbegin(), product->variants.cend(),
                                          [&](const PosVariantEntity &v) { return v.id == *line.variantId; });
        if (variant != product->variants.cend())
            stock = variant->stockQty;
        else if (product->scannedVariant && product->scannedVariant->id == *line.variantId)
            stock = product->scannedVariant->stockQty;
    }
    // The new total is compared, not the step: going from 2 to 3 with a stock of 2 is refused,
    // with a stock of 3 it is allowed.
    if (stock < qty) {
        AppMessage::warning(this, t("pos.barcode.insufficient_stock", {{"stock", stock}}));
        return;
    }
    m_scope.cart->updateItemQty(index, qty);
}

// Starts the sale. The steps are a coroutine because the shift sheet has to be waited for without
// blocking the event loop.
void CartPanel::charge()
{
    // The panel is a parameter and not a capture: parameters are copied into the coroutine frame,
    // whereas captures live in the lambda object, which is gone once charge() returns while the
    // sheet may still be open.
    auto run = [](QPointer<CartPanel> panel) -> Job<> {
        const std::shared_ptr<AuthService> &auth = AuthService::shared();
        const std::optional<AuthResponse> &session = auth->authResponse();
        // The user's id is needed to open a shift, so a missing session or user ends the charge
        // here with the same message as a missing shift.
        if (!session || !session->user) {
            AppMessage::error(panel.data(), t("pos.charge.open_shift_required"));
            co_return;
        }
        const QString userId = session->user->id;
        const PaymentState &payment = panel->m_scope.payment->state();
        const CartState cart = panel->m_scope.cart->state();
        // Cash below the total is refused before a shift is asked for, and nothing is sent.
        if (payment.selectedMethod == PosPaymentMethod::cash && !cashCoversTotal(payment.cashReceivedCents, cart.totalCents)) {
            AppMessage::error(panel.data(), cashShortText(payment.cashReceivedCents, cart.totalCents));
            co_return;
        }
        std::optional<OpenShift> shift = resolveOpenShift();
        if (!shift) {
            std::optional<PosShiftEntity> opened = co_await ShiftSetupSheet::show(panel.data(), userId);
            if (const std::optional<OpenShift> usable = usableShift(opened)) {
                // Kept in the session, so the next charge finds it through resolveOpenShift() and
                // does not show the sheet again.
                AuthService::shared()->setPosShift(*opened);
                shift = usable;
            } else {
                // The sheet gave back nothing usable, but the session may have received a shift
                // while it was open, so it is asked once more before giving up.
                shift = resolveOpenShift();
            }
        }
        if (!shift) {
            AppMessage::error(panel.data(), t("pos.charge.open_shift_required"));
            co_return;
        }
        // The method and the cart are read from their cubits again, because either may have
        // changed during the wait for the sheet.
        if (panel->m_scope.payment->state().selectedMethod == PosPaymentMethod::qr) {
            (void)BakongPaymentDialog::show(panel.data(), panel->m_scope, shift->shiftId, shift->terminalId);
            co_return;
        }
        (void)panel->m_scope.payment->charge(panel->m_scope.cart->state(), shift->shiftId, shift->terminalId);
    };
    (void)run(this);
}

} // namespace zv
