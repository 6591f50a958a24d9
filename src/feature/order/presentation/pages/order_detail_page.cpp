/*
 * Shows one order with a floating action bar and a menu, rebuilding the body from the cubit's
 * state whenever that state changes. The constructor builds the fixed frame, connects the state
 * signal and then starts the load. After that render replaces the body's parts, placeFloating
 * gives them their geometry and announce shows the toasts. Buttons and menu entries depend on
 * permissions and the order's status. A press goes to the cubit directly or after a dialog, and
 * its result comes back as a new state.
 */
#include "feature/order/presentation/pages/order_detail_page.h"

#include "core/di/service_locator.h"
#include "core/theme/app_theme.h"
#include "core/services/translator.h"
#include "feature/order/domain/repositories/order_repository.h"
#include "feature/order/presentation/bloc/order_detail/order_detail_cubit.h"
#include "feature/order/presentation/widgets/cancel_order_dialog.h"
#include "feature/order/presentation/widgets/order_detail_sections.h"
#include "feature/order/presentation/widgets/order_invoice_actions.h"
#include "feature/order/presentation/widgets/order_status_actions.h"
#include "feature/order/presentation/widgets/shipping_image_upload_sheet.h"
#include "shared/bloc/permission_cubit.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/arc_spinner.h"
#include "shared/widgets/custom_app_bar.h"
#include "shared/widgets/dialog_result.h"
#include "shared/widgets/image_picker.h"
#include "shared/widgets/loading_error.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/widget_rebuild.h"

#include <QAction>
#include <QBoxLayout>
#include <QDialog>
#include <QEvent>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace zv {

namespace {

// Without a permission holder nothing is held, so the actions that ask here stay hidden.
bool orderDetailHolds(const PermissionCubit *permissions, const char *action)
{
    return permissions && permissions->hasPermission(QStringLiteral("order"), QString::fromLatin1(action));
}

// Asks whether to mark the order printed and resumes the caller with true only after an explicit
// confirm.
Job<bool> orderDetailConfirmMarkPrinted(QWidget *context, QString orderNumber)
{
    // The dialog is a child of the context and dies with it; the guarded pointer then turns null
    // instead of dangling while the answer is awaited.
    QPointer<QDialog> dialog = new QDialog(context);
    DeleteLaterGuard guard{dialog};
    dialog->setObjectName(QStringLiteral("orderMarkPrintedConfirm"));
    dialog->setModal(true);
    dialog->setWindowTitle(t("order.print.mark_printed_confirm_title"));
    auto *title = plainLabel(t("order.print.mark_printed_confirm_title"), dialog);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto *body = plainLabel(t("order.print.mark_printed_confirm_message", {{"0", orderNumber}}), dialog);
    body->setWordWrap(true);
    auto *cancel = new QPushButton(t("common.cancel"), dialog);
    cancel->setObjectName(QStringLiteral("orderMarkPrintedCancel"));
    cancel->setFlat(true);
    auto *confirm = new QPushButton(t("order.action.mark_printed"), dialog);
    confirm->setObjectName(QStringLiteral("orderMarkPrintedButton"));
    confirm->setProperty("variant", QStringLiteral("filled"));
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(confirm, &QPushButton::clicked, dialog, &QDialog::accept);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    column->addWidget(title);
    column->addWidget(body);
    column->addLayout(buttons);
    // open() returns at once, so the event loop keeps running and the answer arrives through the
    // awaited result.
    dialog->open();
    const int result = co_await dialogResult(dialog.data());
    // Escape ends a QDialog as rejected, so it counts as a no, like the cancel button.
    co_return result == QDialog::Accepted;
}

} // namespace

// What the page keeps between rebuilds. The cubit, app bar, menu button and body are made once,
// while view, bar, barLayout and overlay are replaced by each render; the last three are null when
// the state does not call for them. The two flags record the layout last applied, so that a resize
// can tell whether anything must change.
struct OrderDetailPage::Parts {
    QString orderId;
    // Not owned by the page; it turns null if the holder goes first, and the permission checks
    // then answer no.
    QPointer<PermissionCubit> permissions;
    std::shared_ptr<OrderRepository> repository;
    std::shared_ptr<ImagePicker> picker;
    OrderDetailCubit *cubit = nullptr;
    CustomAppBar *appBar = nullptr;
    QToolButton *menuButton = nullptr;
    QWidget *body = nullptr;
    QWidget *view = nullptr;   // the body's current content
    QFrame *bar = nullptr;     // floats over the body's bottom edge
    QBoxLayout *barLayout = nullptr;
    QWidget *overlay = nullptr;
    bool wide = false;
    bool barRow = true;
};

OrderDetailPage::OrderDetailPage(QString orderId, PermissionCubit *permissions, std::shared_ptr<OrderRepository> repository,
                                 std::shared_ptr<ImagePicker> picker, QWidget *parent)
    : QWidget(parent), m_d(std::make_unique<Parts>())
{
    setObjectName(QStringLiteral("orderDetailPage"));
    // A QWidget subclass paints a style sheet background only with this attribute set.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#orderDetailPage { background: #F5F6F8; }"));
    m_d->orderId = std::move(orderId);
    m_d->permissions = permissions;
    // Callers may pass their own repository and picker; a null one is replaced by the registered
    // repository here and by a file dialog picker below.
    m_d->repository = repository ? std::move(repository) : sl().get<OrderRepository>();
    m_d->picker = picker ? std::move(picker) : std::make_shared<FileDialogImagePicker>();
    m_d->cubit = new OrderDetailCubit(m_d->repository, this);
    m_d->appBar = new CustomAppBar(t("order.detail.title"), this);
    m_d->body = new QWidget(this);
    m_d->body->setObjectName(QStringLiteral("orderDetailBody"));
    // The view, bar and overlay are in no layout, so the page must watch the body's size to place
    // them.
    m_d->body->installEventFilter(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_d->menuButton = buildMenu();
    m_d->appBar->setActions({m_d->menuButton});
    column->addWidget(m_d->appBar);
    column->addWidget(m_d->body, 1);
    // Connected before the load starts, so that the states it emits are drawn. Drawing comes
    // before the toast, which therefore appears over the current content.
    connect(m_d->cubit, &StateHolder::stateChanged, this, [this] {
        render();
        announce();
    });
    // Draws the initial phase, so a view exists before the load reports anything.
    render();
    (void)m_d->cubit->loadOrder(m_d->orderId);
}

OrderDetailPage::~OrderDetailPage()
{
    // The cubit is a child object, and QObject deletes children after this class's members are
    // gone. It is closed here, while Parts still exists.
    m_d->cubit->close();
}

OrderDetailCubit *OrderDetailPage::holder() const
{
    return m_d->cubit;
}

bool OrderDetailPage::barIsRow() const
{
    return m_d->barRow;
}

bool OrderDetailPage::isWide() const
{
    return m_d->wide;
}

void OrderDetailPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool wide = event->size().width() >= wideFrom;
    // Crossing the width limit swaps one column for two, which needs a rebuild, but only a loaded
    // order has columns. In other phases the flag may lag behind until the next render sets it.
    if (wide != m_d->wide && m_d->cubit->state().phase == OrderDetailPhase::loaded)
        render();
    else
        placeFloating();
}

bool OrderDetailPage::eventFilter(QObject *watched, QEvent *event)
{
    // The body shares the column with the app bar and can change size without the page doing so.
    // The event is only observed; the base call lets it go on to the body.
    if (watched == m_d->body && event->type() == QEvent::Resize)
        placeFloating();
    return QWidget::eventFilter(watched, event);
}

void OrderDetailPage::placeFloating()
{
    // The view fills the body, the bar sits centred on its bottom edge and the overlay covers
    // both. A missing part is skipped.
    const QRect area = m_d->body->rect();
    if (m_d->view)
        m_d->view->setGeometry(area);
    if (m_d->bar) {
        const int width = m_d->wide ? std::min(area.width(), maxContentWidth) : area.width();
        const bool row = width >= barRowFrom;
        // The direction is changed before the height is measured, because stacked buttons need
        // more height than a row.
        if (row != m_d->barRow) {
            m_d->barRow = row;
            m_d->barLayout->setDirection(row ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        }
        m_d->bar->setFixedWidth(width);
        m_d->bar->adjustSize();
        const int height = m_d->bar->sizeHint().height();
        // In a body of 1000 by 700, a bar 800 wide and 60 high lands at x = (1000 - 800) / 2 = 100
        // and y = 700 - 60 = 640.
        m_d->bar->setGeometry((area.width() - width) / 2, area.height() - height, width, height);
        m_d->bar->raise();
    }
    if (m_d->overlay) {
        m_d->overlay->setGeometry(area);
        // Raised after the bar, so that it lies above the buttons as well.
        m_d->overlay->raise();
    }
}

void OrderDetailPage::render()
{
    const OrderDetailState &s = m_d->cubit->state();
    // Set before anything is built, since buildContent and placeFloating read it.
    m_d->wide = width() >= wideFrom;
    // A press on the bar may be what changed the state: the old parts go once it has returned.
    for (QWidget *old : {m_d->view, static_cast<QWidget *>(m_d->bar), m_d->overlay})
        retireWidget(old);
    // Cleared before the new parts are made: a state without a bar or overlay must leave null
    // here, or placeFloating would go on using retired widgets.
    m_d->view = nullptr;
    m_d->bar = nullptr;
    m_d->barLayout = nullptr;
    m_d->overlay = nullptr;
    // Each phase assigns a view, so it is shown below without a null test; only loaded can add a
    // bar and an overlay.
    switch (s.phase) {
    case OrderDetailPhase::initial: m_d->view = new QWidget(m_d->body); break;
    case OrderDetailPhase::loading: m_d->view = new LoadingWidget(std::nullopt, m_d->body); break;
    case OrderDetailPhase::error:
        m_d->view = new ErrorView(s.message, [this] { (void)m_d->cubit->retry(); }, m_d->body);
        break;
    case OrderDetailPhase::loaded:
        m_d->view = buildContent(s.order);
        // buildContent returns a widget without a parent; from here on the body owns it.
        m_d->view->setParent(m_d->body);
        buildBar(s.order, s.isProcessing);
        if (s.isProcessing) {
            // While an action runs, this sheet covers the whole body and takes the clicks meant
            // for what lies under it.
            m_d->overlay = new QWidget(m_d->body);
            m_d->overlay->setObjectName(QStringLiteral("orderDetailProcessing"));
            m_d->overlay->setAttribute(Qt::WA_StyledBackground);
            m_d->overlay->setStyleSheet(QStringLiteral("#orderDetailProcessing { background: rgba(0,0,0,0.2); }"));
            auto *spin = new ArcSpinner(40, 4, 280, 1000, m_d->overlay);
            spin->setFixedSize(56, 56);
            spin->setColor(AppTheme::current().scheme().primary);
            auto *centre = new QVBoxLayout(m_d->overlay);
            centre->addWidget(spin, 0, Qt::AlignCenter);
        }
        break;
    }
    // The menu acts on the order on screen, so it is hidden while there is none.
    m_d->menuButton->setVisible(s.phase == OrderDetailPhase::loaded);
    // Children added to a parent that is already visible stay hidden until they are shown
    // explicitly.
    m_d->view->show();
    if (m_d->bar)
        m_d->bar->show();
    if (m_d->overlay)
        m_d->overlay->show();
    // Comes last, because it measures and stacks the parts just built.
    placeFloating();
}

void OrderDetailPage::announce()
{
    // Once per new state: a rebuild for another width says nothing again.
    const OrderDetailState &s = m_d->cubit->state();
    // In the error phase the view shows the message itself, so no toast is needed.
    if (s.phase != OrderDetailPhase::loaded)
        return;
    // An action sets the error or the success key, not both, so one action gives at most one
    // toast.
    if (s.actionError)
        AppMessage::error(this, *s.actionError);
    if (s.successMessageKey)
        AppMessage::success(this, t(*s.successMessageKey));
}

// Builds the scrolling cards for the current width. The result has no parent yet, so the caller
// has to take it over.
QWidget *OrderDetailPage::buildContent(const SaleOrderEntity &order)
{
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("orderDetailScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, #orderDetailContent { background: transparent; }"));
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("orderDetailContent"));
    const int w = width();
    // A page 1000 wide gets 32, one of 700 gets 24 and one of 400 gets 16.
    const int padding = w >= 950 ? 32 : w >= 600 ? 24 : 16;
    auto *outer = new QHBoxLayout(content);
    // The larger bottom margin lets the last card scroll clear of the bar, which floats over this
    // view.
    outer->setContentsMargins(padding, 16, padding, 90);
    auto *inner = new QWidget;
    inner->setObjectName(QStringLiteral("orderDetailColumns"));
    inner->setMaximumWidth(m_d->wide ? maxContentWidth : QWIDGETSIZE_MAX);
    // When wide, the stretches 1 : 100 : 1 give the content nearly everything until it reaches its
    // maximum width, and the rest centres it. When narrow, the outer stretches are 0 and the
    // content takes the full width.
    outer->addStretch(m_d->wide ? 1 : 0);
    outer->addWidget(inner, m_d->wide ? 100 : 1);
    outer->addStretch(m_d->wide ? 1 : 0);
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // A card builder may return null, and that card is then left out without a gap.
    auto add = [](QVBoxLayout *to, QWidget *card) {
        if (card)
            to->addWidget(card);
    };
    add(column, buildOrderHeaderCard(order));
    // An order without lines is handed on as an empty list, so the section builder needs no
    // separate case.
    const QList<OrderLineItem> lines = order.lines.value_or(QList<OrderLineItem>());
    if (m_d->wide) {
        auto *columns = new QHBoxLayout;
        columns->setSpacing(16);
        auto *left = new QVBoxLayout;
        auto *right = new QVBoxLayout;
        left->setSpacing(12);
        right->setSpacing(12);
        add(left, buildOrderCustomerCard(order));
        add(left, buildOrderAddressCard(order));
        add(left, buildOrderShippingImagesCard(order));
        add(left, buildOrderCoinCard(order));
        // Takes up the spare height, so the cards of the shorter column stay at the top instead of
        // spreading out.
        left->addStretch();
        add(right, buildOrderPaymentCard(order));
        add(right, buildOrderLineItemsSection(lines));
        add(right, buildOrderTotalsCard(order));
        right->addStretch();
        // The columns share the width 7 to 5: of 1216 pixels, 16 go to the gap, leaving about 700
        // for the left and 500 for the right.
        columns->addLayout(left, 7);
        columns->addLayout(right, 5);
        column->addLayout(columns);
    } else {
        // The single column has its own order, with the coin and payment cards ahead of the
        // address.
        add(column, buildOrderCustomerCard(order));
        add(column, buildOrderCoinCard(order));
        add(column, buildOrderPaymentCard(order));
        add(column, buildOrderAddressCard(order));
        add(column, buildOrderShippingImagesCard(order));
        add(column, buildOrderLineItemsSection(lines));
        add(column, buildOrderTotalsCard(order));
    }
    column->addStretch();
    scroll->setWidget(content);
    return scroll;
}

// Builds the bar from the actions that both the permissions and the order's status allow. It
// leaves the bar null when there are none.
void OrderDetailPage::buildBar(const SaleOrderEntity &order, bool processing)
{
    using S = SaleOrderStatus;
    const PermissionCubit *permissions = m_d->permissions.data();
    const bool process = orderDetailHolds(permissions, "process");
    const bool manage = orderDetailHolds(permissions, "manage");
    const bool cancel = orderDetailHolds(permissions, "cancel");
    const S status = order.status;
    // One row of the table below: shown joins permission and status, and press is what a click
    // runs.
    struct Button {
        const char *name;
        const char *labelKey;
        const char *icon;
        bool shown;
        std::function<void()> press;
    };
    QPointer<OrderDetailPage> self(this);
    const QString id = m_d->orderId;
    // The plain pointer is enough for the presses below: the cubit is a child of the page, and the
    // click connections have the page as their context.
    OrderDetailCubit *cubit = m_d->cubit;
    // The order here is the order on screen. For a posted order, someone holding only "manage"
    // gets the shipped and completed buttons, and the cancel button needs "cancel" as well.
    const QList<Button> buttons{
        {"orderActionConfirm", "order.action.confirm", "check_circle", process && status == S::draft,
         [cubit, id] { (void)cubit->confirmOrder(id); }},
        {"orderActionMarkPosted", "order.action.mark_posted", "home_inventory", (process || manage) && status == S::approved,
         [cubit, id] { (void)cubit->updateStatus(id, S::posted); }},
        {"orderActionMarkShipped", "order.action.mark_partially_shipped", "home_local_shipping",
         (process || manage) && status == S::posted, [self] { (void)self->markShipped(); }},
        {"orderActionMarkCompleted", "order.action.mark_completed", "check",
         manage && (status == S::approved || status == S::posted || status == S::partiallyShipped),
         [self] { (void)self->markCompleted(); }},
        {"orderActionCancel", "order.action.cancel", "cancel", cancel && status != S::completed && status != S::cancelled,
         [self] { (void)self->showCancelDialog(); }},
    };
    // This happens, for example, with a partially shipped order when only "process" is held.
    // Returning before the frame is made avoids an empty strip.
    if (std::none_of(buttons.begin(), buttons.end(), [](const Button &b) { return b.shown; }))
        return;
    m_d->bar = new QFrame(m_d->body);
    m_d->bar->setObjectName(QStringLiteral("orderActionBar"));
    m_d->bar->setStyleSheet(QStringLiteral("#orderActionBar { background: white; border-top: 1px solid #E6E6E6; }"));
    auto *shadow = new QGraphicsDropShadowEffect(m_d->bar);
    shadow->setBlurRadius(12);
    shadow->setOffset(0, -2);
    shadow->setColor(QColor(0, 0, 0, 30));
    m_d->bar->setGraphicsEffect(shadow);
    // The flag must match the direction the layout starts with, because placeFloating turns the
    // layout only when its own result differs from the flag.
    m_d->barRow = true;
    m_d->barLayout = new QBoxLayout(QBoxLayout::LeftToRight, m_d->bar);
    m_d->barLayout->setContentsMargins(16, 10, 16, 10);
    m_d->barLayout->setSpacing(8);
    for (const Button &b : buttons) {
        if (!b.shown)
            continue;
        // The names are C strings, so they are wrapped to compare their text and not their
        // addresses.
        const bool isCancel = QLatin1String(b.name) == QLatin1String("orderActionCancel");
        const bool isComplete = QLatin1String(b.name) == QLatin1String("orderActionMarkCompleted");
        // The icon is drawn in the same colour as the label set in the style sheet below.
        const QColor ink = isCancel ? QColor(0xFFC62828) : Qt::white;
        auto *button = new QPushButton(SvgIcon::icon(QString::fromLatin1(b.icon), ink, 18), t(b.labelKey), m_d->bar);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setMinimumHeight(40);
        // During an action the buttons stay in place but disabled, so the bar keeps its shape.
        button->setEnabled(!processing);
        if (isCancel)
            button->setStyleSheet(QStringLiteral("QPushButton { color: #C62828; border: 1px solid #C62828; border-radius: 10px; "
                                                 "background: white; padding: 6px 12px; } QPushButton:disabled { color: #E0A0A0; "
                                                 "border-color: #E0A0A0; }"));
        else
            button->setStyleSheet(QStringLiteral("QPushButton { color: white; border: none; border-radius: 10px; background: %1; "
                                                 "padding: 6px 12px; } QPushButton:disabled { background: #BDBDBD; }")
                                      .arg(isComplete ? QStringLiteral("#2E7D32") : QStringLiteral("#1565C0")));
        // The lambda needs its own copy: b refers into the local list, which is gone once this
        // method returns.
        const auto press = b.press;
        connect(button, &QPushButton::clicked, this, [press] { press(); });
        // Equal stretch gives the visible buttons equal shares of the row.
        m_d->barLayout->addWidget(button, 1);
    }
}

QToolButton *OrderDetailPage::buildMenu()
{
    auto *button = new QToolButton;
    button->setObjectName(QStringLiteral("orderDetailMenu"));
    button->setToolTip(t("order.action.more"));
    button->setAutoRaise(true);
    // The button has no action of its own, so a press opens the menu at once.
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setText(QStringLiteral("⋮"));
    button->setStyleSheet(QStringLiteral("QToolButton { color: white; font-size: 20px; padding: 0 10px; } "
                                         "QToolButton::menu-indicator { image: none; }"));
    auto *menu = new QMenu(button);
    menu->setObjectName(QStringLiteral("orderDetailMenuList"));
    // Filled from the order on screen each time it opens, so a state change never pulls it away.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { fillMenu(menu); });
    button->setMenu(menu);
    return button;
}

void OrderDetailPage::fillMenu(QMenu *menu)
{
    // Removes the entries of the last opening, which would otherwise pile up; the menu owns its
    // actions and deletes them here.
    menu->clear();
    const OrderDetailState &s = m_d->cubit->state();
    if (s.phase != OrderDetailPhase::loaded)
        return;
    // A copy, since an entry may be triggered after the state has moved on; it then acts on the
    // order the menu was opened for.
    const SaleOrderEntity order = s.order;
    const QColor ink(0xFF1A1A1A);
    QAction *print = menu->addAction(SvgIcon::icon(QStringLiteral("order_print"), ink, 20), t("order.action.print_invoice"));
    print->setObjectName(QStringLiteral("orderMenuPrint"));
    QAction *save = menu->addAction(SvgIcon::icon(QStringLiteral("save"), ink, 20), t("order.action.save_pdf"));
    save->setObjectName(QStringLiteral("orderMenuSavePdf"));
    QPointer<OrderDetailPage> self(this);
    connect(print, &QAction::triggered, this, [self, order] {
        if (!self)
            return;
        const QString id = self->m_d->orderId;
        // The reload callback is handed on and may run after the page is gone, so it holds a
        // guarded pointer and its own copy of the id.
        QPointer<OrderDetailCubit> cubit = self->m_d->cubit;
        auto reload = [cubit, id] {
            if (cubit)
                (void)cubit->loadOrder(id);
        };
        (void)OrderInvoiceActions::printInvoice(self, order, reload, self->m_d->repository);
    });
    // Unlike printing, saving is given no reload callback.
    connect(save, &QAction::triggered, this, [self, order] {
        if (self)
            (void)OrderInvoiceActions::savePdf(self, order, self->m_d->repository);
    });
    if (orderDetailHolds(m_d->permissions.data(), "process")) {
        QAction *mark = menu->addAction(SvgIcon::icon(QStringLiteral("check"), ink, 20), t("order.action.mark_printed"));
        mark->setObjectName(QStringLiteral("orderMenuMarkPrinted"));
        // With the permission the entry stays visible but disabled once the order has a print time
        // or while an action runs.
        mark->setEnabled(!order.printedAt.has_value() && !s.isProcessing);
        connect(mark, &QAction::triggered, this, [self, order] {
            if (self)
                (void)self->markPrinted(order);
        });
    }
}

Job<> OrderDetailPage::markPrinted(SaleOrderEntity order)
{
    // The order is the copy taken when the menu opened, so this answers from what was on screen
    // then.
    if (order.printedAt) {
        AppMessage::info(this, t("order.print.already_printed"));
        co_return;
    }
    const bool confirmed = co_await orderDetailConfirmMarkPrinted(this, order.orderNumber);
    // The page may have been hidden while the question was open, in which case nothing is sent.
    if (!confirmed || !isVisible())
        co_return;
    // The holder runs one action at a time; one asked for meanwhile is told, not dropped.
    if (m_d->cubit->state().isProcessing) {
        AppMessage::info(this, t("order.action.busy"));
        co_return;
    }
    co_await m_d->cubit->markPrinted(m_d->orderId);
}

Job<> OrderDetailPage::markShipped()
{
    const std::optional<QStringList> images = co_await ShippingImageUploadSheet::showSheet(this, m_d->repository, m_d->picker);
    // Only a missing value stops here; an empty list of images still counts as an answer and sends
    // the update.
    if (images)
        co_await m_d->cubit->updateStatus(m_d->orderId, SaleOrderStatus::partiallyShipped, *images);
}

Job<> OrderDetailPage::markCompleted()
{
    const bool confirmed = co_await OrderStatusActions::confirmComplete(this);
    // The cubit checks its state again, so nothing is sent if another action started while the
    // question was open.
    if (confirmed)
        co_await m_d->cubit->updateStatus(m_d->orderId, SaleOrderStatus::completed);
}

Job<> OrderDetailPage::showCancelDialog()
{
    const std::optional<QString> reason = co_await CancelOrderDialog::ask(this);
    // The test is for a missing reason, not an empty one: any text the dialog returns is passed on
    // as it is.
    if (reason)
        co_await m_d->cubit->cancelOrder(m_d->orderId, *reason);
}

} // namespace zv
