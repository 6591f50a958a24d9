/*
 * Shows one warehouse: a header, an overview card, quick actions and the tree of its zones. Parts
 * holds the page's state and builders; every stateChanged of the bloc runs onState and then
 * render, which makes the whole body anew or puts a message in its place. Because the body is
 * rebuilt, render carries the folded zones and the scroll position over from the old one. User
 * actions go the other way, as events to the bloc or as pages pushed on the Navigator, and their
 * results return as new states.
 */
#include "feature/warehouse/presentation/pages/warehouse_detail_page.h"

#include "core/di/service_locator.h"
#include "core/routing/navigator.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/permission_guard.h"
#include "feature/warehouse/domain/repositories/warehouse_repository.h"
#include "feature/warehouse/presentation/bloc/detail/warehouse_detail_bloc.h"
#include "feature/warehouse/presentation/pages/warehouse_form_page.h"
#include "feature/warehouse/presentation/widgets/warehouse_badges.h"
#include "feature/warehouse/presentation/widgets/warehouse_zone_tree.h"
#include "feature/warehouse/presentation/widgets/zone_form_sheet.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/custom_app_bar.h"
#include "shared/widgets/dialog_answer.h"
#include "shared/widgets/loading_error.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/widget_rebuild.h"
#include "shared/widgets/font_size.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace zv {

namespace {

// The style is bound to the object name because a bare rule would pass to the child widgets, and a
// QFrame rule would match labels too, QLabel being a QFrame.
QFrame *detailCard(QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("warehouseDetailCard"));
    card->setStyleSheet(QStringLiteral("#warehouseDetailCard { background: white; border: 1px solid #E0E0E0; border-radius: 12px; }"));
    return card;
}

QFrame *detailDivider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: #EEEEEE;"));
    return line;
}

// Starts from the font the label already has, so the size follows the application font: 1.5 for
// the warehouse name, 1.1 for section headings, 1.0 for a dialog title.
QLabel *detailBold(const QString &text, qreal scale, QWidget *parent)
{
    auto *label = plainLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    font = scaledFont(font, scale);
    label->setFont(font);
    return label;
}

// An icon, the figure in bold in the tile's colour, and its label under it.
QWidget *detailStatTile(const QString &icon, const QString &label, const QString &value, const QColor &color,
                        const QString &objectName, QWidget *parent)
{
    auto *tile = new QFrame(parent);
    tile->setObjectName(objectName);
    // A faint wash of the tile's own colour. An alpha of 0.08 comes out as 20 of 255, which is the
    // form written into the style sheet.
    QColor tint = color;
    tint.setAlphaF(0.08);
    // The object name is also the style selector, so it has to be a plain identifier without
    // spaces or dots.
    tile->setStyleSheet(QStringLiteral("#%1 { background: rgba(%2,%3,%4,%5); border-radius: 10px; }")
                            .arg(objectName)
                            .arg(tint.red())
                            .arg(tint.green())
                            .arg(tint.blue())
                            .arg(tint.alpha()));
    auto *column = new QVBoxLayout(tile);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(4);
    auto *iconLabel = plainLabel(tile);
    iconLabel->setPixmap(SvgIcon::icon(icon, color, 24).pixmap(24, 24));
    column->addWidget(iconLabel);
    auto *figure = detailBold(value, 1.3, tile);
    // The name is derived, so the figure can be found from the tile: warehouseDetailSkus gives
    // warehouseDetailSkusValue.
    figure->setObjectName(objectName + QStringLiteral("Value"));
    figure->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    column->addWidget(figure);
    auto *caption = plainLabel(label, tile);
    caption->setStyleSheet(QStringLiteral("color: #757575; font-size: 12px;"));
    column->addWidget(caption);
    return tile;
}

// Puts the label and the value into one text label that takes the spare width. That label is named
// after the row, so warehouseDetailPhone contains warehouseDetailPhoneText.
QWidget *detailInfoRow(const QString &icon, const QString &label, const QString &value, const QString &objectName,
                       QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(objectName);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *iconLabel = plainLabel(row);
    iconLabel->setPixmap(SvgIcon::icon(icon, QColor(0x9E, 0x9E, 0x9E), 18).pixmap(18, 18));
    layout->addWidget(iconLabel);
    auto *text = plainLabel(label + QStringLiteral(": ") + value, row);
    text->setObjectName(objectName + QStringLiteral("Text"));
    layout->addWidget(text, 1);
    return row;
}

// Lays an icon above a wrapping caption inside the button, which a QPushButton's own icon and text
// cannot do.
QPushButton *detailQuickAction(const QString &icon, const QString &label, const QString &objectName, QWidget *parent)
{
    const QColor primary = AppTheme::current().scheme().primary;
    auto *button = new QPushButton(parent);
    button->setObjectName(objectName);
    // The button has no text of its own, so a screen reader would otherwise have nothing to
    // announce.
    button->setAccessibleName(label);
    // A QPushButton takes its size hint from its own text and icon, both empty here, and not from
    // the layout inside it. Without a minimum height the caption would be cut off.
    button->setMinimumHeight(72);
    button->setCursor(Qt::PointingHandCursor);
    QColor tint = primary;
    tint.setAlphaF(0.06);
    button->setStyleSheet(QStringLiteral("#%1 { background: rgba(%2,%3,%4,%5); border: 1px solid #E0E0E0; border-radius: 10px; }")
                              .arg(objectName)
                              .arg(tint.red())
                              .arg(tint.green())
                              .arg(tint.blue())
                              .arg(tint.alpha()));
    auto *column = new QVBoxLayout(button);
    column->setContentsMargins(6, 8, 6, 8);
    column->setSpacing(4);
    auto *iconLabel = plainLabel(button);
    iconLabel->setPixmap(SvgIcon::icon(icon, primary, 24).pixmap(24, 24));
    iconLabel->setAlignment(Qt::AlignCenter);
    auto *text = plainLabel(label, button);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("font-size: 12px;"));
    // The labels cover most of the button; being transparent to the mouse, they leave presses and
    // hovering to the button itself.
    for (QLabel *l : {iconLabel, text}) {
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(l);
    }
    return button;
}

} // namespace

// The page's state and builders, owned by the page through m_d. The page pointer is a plain back
// reference and must be set before any method runs.
struct WarehouseDetailPage::Parts {
    WarehouseDetailPage *page = nullptr;
    QString warehouseId;
    // The constructor fills in openForm when it is missing. The stock links may stay empty and are
    // tested before each use.
    WarehousePageLinks links;
    std::shared_ptr<WarehouseDetailBloc> bloc;
    std::optional<QString> lastZoneError;

    CustomAppBar *bar = nullptr;
    PermissionGuard *editGuard = nullptr;
    QStackedWidget *stack = nullptr;
    // The loading, error or empty view now on the stack, or null while the body is shown. It is
    // made anew by each render that needs one.
    QWidget *message = nullptr;
    QScrollArea *scroll = nullptr;
    // What the list looked like before it was made again: its folded zones and its place, kept
    // while a zone change shows the busy bar in place of the tree.
    QSet<QString> collapsedZones;
    int keptScroll = 0;
    // Whether the body built last had the busy bar instead of the tree. While it is set, the
    // current scroll position belongs to a shorter body and must not be stored.
    bool zonesBusyShown = false;
    // The place to go back to once the new body is tall enough to hold it; a scroll of the
    // user's own drops it.
    std::optional<int> pendingScroll;

    QObject *lifetimeOwner() const { return page; }
    void onState(const WarehouseDetailState &previous);
    void render();
    QWidget *buildBody(const WarehouseDetailState &s);
    QWidget *buildHeader(const Warehouse &w, QWidget *parent);
    QWidget *buildOverview(const Warehouse &w, QWidget *parent);
    QWidget *buildQuickActions(const Warehouse &w, QWidget *parent);
    QWidget *buildZones(const WarehouseDetailState &s, QWidget *parent);
    void openStock(int tab);
    void openTransfer();
    Job<> edit();
    Job<> openZoneSheet(std::optional<WarehouseLocation> parent, std::optional<WarehouseLocation> editing);
    Job<> confirmDelete(WarehouseLocation zone);
    Job<> pushBuilt(QWidget *built, QString route);
};

// Builds the widgets first, then connects to the bloc, draws once and only then asks for the data.
// A bloc passed in is used as it is; otherwise one is made with the repository from the service
// locator.
WarehouseDetailPage::WarehouseDetailPage(QString warehouseId, WarehousePageLinks links,
                                         std::shared_ptr<WarehouseDetailBloc> bloc, QWidget *parent)
    : QWidget(parent), m_d(std::make_unique<Parts>())
{
    setObjectName(QStringLiteral("warehouseDetailPage"));
    m_d->page = this;
    m_d->warehouseId = std::move(warehouseId);
    m_d->links = std::move(links);
    if (!m_d->links.openForm)
        m_d->links.openForm = &WarehouseFormPage::push;
    m_d->bloc = bloc ? std::move(bloc) : std::make_shared<WarehouseDetailBloc>(sl().get<WarehouseRepository>());

    m_d->bar = new CustomAppBar(t("warehouse.labels.warehouse_details"), this);
    m_d->bar->setObjectName(QStringLiteral("warehouseDetailAppBar"));
    auto *editButton = new QToolButton;
    editButton->setObjectName(QStringLiteral("warehouseDetailEdit"));
    editButton->setIcon(SvgIcon::icon(QStringLiteral("edit"), Qt::white, 22));
    editButton->setAutoRaise(true);
    editButton->setToolTip(t("common.edit"));
    connect(editButton, &QToolButton::clicked, this, [this] { (void)m_d->edit(); });
    m_d->editGuard = new PermissionGuard(editButton, PermissionGuardMode::hide, QStringLiteral("warehouse"),
                                         QStringLiteral("manage"), m_d->links.permissions);
    m_d->editGuard->setObjectName(QStringLiteral("warehouseDetailEditGuard"));
    m_d->bar->setActions({m_d->editGuard});

    m_d->stack = new QStackedWidget(this);
    m_d->scroll = new QScrollArea;
    m_d->scroll->setObjectName(QStringLiteral("warehouseDetailScroll"));
    m_d->scroll->setWidgetResizable(true);
    m_d->scroll->setFrameShape(QFrame::NoFrame);
    // An empty placeholder, replaced by the first real body.
    m_d->scroll->setWidget(new QWidget);
    m_d->stack->addWidget(m_d->scroll);
    QScrollBar *bar = m_d->scroll->verticalScrollBar();
    // A new body gets its height only once its layout has run.
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
        if (!m_d->pendingScroll)
            return;
        // The place is approached as far as the body allows. With 600 pending, a range that first
        // ends at 400 scrolls to 400 and keeps waiting; once it ends at 900 the bar goes to 600
        // and the wait is over. The short body with the busy bar never ends it, since the full
        // tree is still to come.
        bar->setValue(std::min(*m_d->pendingScroll, maximum));
        if (maximum >= *m_d->pendingScroll && !m_d->zonesBusyShown)
            m_d->pendingScroll.reset();
    });
    // Qt sends actionTriggered for the user's scrolling but not for setValue, so restoring the
    // place does not cancel itself.
    connect(bar, &QScrollBar::actionTriggered, this, [this] { m_d->pendingScroll.reset(); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_d->bar);
    layout->addWidget(m_d->stack, 1);

    // The signal carries no state, so the last one is remembered here for comparison. It sits
    // behind a shared pointer because a lambda's copied captures cannot be reassigned, and it is
    // updated only after onState has used it.
    auto previous = std::make_shared<WarehouseDetailState>(m_d->bloc->state());
    connect(m_d->bloc.get(), &StateHolder::stateChanged, this, [this, previous] {
        m_d->onState(*previous);
        *previous = m_d->bloc->state();
    });
    // The signal reports later changes only, so the first picture is drawn by hand. The fetch
    // follows the connection, so its loading state is not missed.
    m_d->render();
    m_d->bloc->add(FetchWarehouseDetails{m_d->warehouseId});
}

// Closes the bloc even if it was passed in and others still share it. This happens while m_d still
// exists, as members are destroyed after this body.
WarehouseDetailPage::~WarehouseDetailPage()
{
    m_d->bloc->close();
}

// The page keeps its share of the ownership; the pointer is only lent.
WarehouseDetailBloc *WarehouseDetailPage::bloc() const
{
    return m_d->bloc.get();
}

// Without a Navigator around the context nothing happens. That is checked before the page is
// created, so no page is left without an owner.
Job<> WarehouseDetailPage::push(QWidget *context, QString warehouseId, WarehousePageLinks links)
{
    QPointer<Navigator> nav = Navigator::holding(context);
    if (!nav)
        co_return;
    auto *detail = new WarehouseDetailPage(std::move(warehouseId), std::move(links));
    co_await nav->pushPage(detail, RouteSettings{QStringLiteral("/warehouse/detail"), {}});
}

// Reports a zone error once, when it differs from the one before; later states that still carry
// the text stay quiet. The same failure twice in a row is reported twice, since the bloc clears
// the text when a new change starts.
void WarehouseDetailPage::Parts::onState(const WarehouseDetailState &previous)
{
    const WarehouseDetailState &s = bloc->state();
    if (s.zoneErrorMessage && s.zoneErrorMessage != previous.zoneErrorMessage)
        AppMessage::error(page, *s.zoneErrorMessage);
    render();
}

// Draws the current state from scratch. Loading, failure and a missing warehouse each show a
// message and return early, leaving the old body untouched in the scroll area, so its folds and
// its place can still be read when the next body is built.
void WarehouseDetailPage::Parts::render()
{
    const WarehouseDetailState &s = bloc->state();
    bar->setTitle(s.warehouse ? s.warehouse->name : t("warehouse.labels.warehouse_details"));
    // Hiding an action would shift the bar's title; it rests instead until there is a warehouse.
    editGuard->child()->setEnabled(s.warehouse.has_value());
    if (message) {
        // removeWidget only takes the view off the stack and does not delete it. Deletion waits
        // for the event loop because this may be the error view whose retry callback is still
        // running.
        stack->removeWidget(message);
        message->deleteLater();
        message = nullptr;
    }
    // Status is tested before the warehouse, so a full reload or its failure covers a warehouse
    // that was already shown. An error with no text, or an empty one, falls back to a general
    // message.
    if (s.status == WarehouseDetailStatus::loading) {
        message = new LoadingWidget(t("warehouse.detail.loading"));
    } else if (s.status == WarehouseDetailStatus::failure) {
        // The callback captures this object, which dies with the page, so the guarded page pointer
        // has to be tested before any member is touched.
        QPointer<WarehouseDetailPage> self(page);
        message = new ErrorView(s.errorMessage && !s.errorMessage->isEmpty() ? *s.errorMessage : t("warehouse.detail.load_failed"),
                                [this, self] {
                                    if (self)
                                        bloc->add(FetchWarehouseDetails{warehouseId});
                                });
    } else if (!s.warehouse) {
        message = new EmptyView(t("warehouse.detail.not_found"));
    }
    if (message) {
        message->setObjectName(QStringLiteral("warehouseDetailMessage"));
        stack->addWidget(message);
        stack->setCurrentWidget(message);
        return;
    }
    // Must happen before the body is replaced. While the busy bar is shown there is no tree, and
    // the folds saved last remain.
    if (auto *tree = scroll->findChild<WarehouseZoneTree *>())
        collapsedZones = tree->collapsedZones();
    // Reads the flag of the previous body, so it must stay above the assignment. Say the user is
    // at 600 when a zone is deleted: the busy body stores 600, is itself perhaps too short to
    // reach it, and the body after it still aims for 600. A restore not yet finished counts as the
    // place, since the bar may be short of it.
    if (!zonesBusyShown)
        keptScroll = pendingScroll.value_or(scroll->verticalScrollBar()->value());
    zonesBusyShown = s.isZoneMutating;
    // Set before the content is exchanged, because the exchange can change the range and run the
    // handler that reads it.
    pendingScroll = keptScroll;
    replaceScrollContent(scroll, buildBody(s));
    stack->setCurrentWidget(scroll);
    // If the new body is exactly as tall as the old one, the range does not change and its signal
    // is not sent, so the place is set directly too. The bar clamps a value beyond its range.
    scroll->verticalScrollBar()->setValue(keptScroll);
}

// Requires a warehouse in the state; render returns before this call when there is none. The
// header spans the full width, while the other sections sit in an inner column with 16 pixels on
// either side.
QWidget *WarehouseDetailPage::Parts::buildBody(const WarehouseDetailState &s)
{
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("warehouseDetailBody"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 24);
    column->setSpacing(16);
    column->addWidget(buildHeader(*s.warehouse, body));
    auto *inner = new QVBoxLayout;
    inner->setContentsMargins(16, 0, 16, 0);
    inner->setSpacing(16);
    inner->addWidget(buildOverview(*s.warehouse, body));
    inner->addWidget(buildQuickActions(*s.warehouse, body));
    inner->addWidget(buildZones(s, body));
    column->addLayout(inner);
    // Takes up the spare height, so a short body stays at the top instead of being spread over the
    // page.
    column->addStretch();
    return body;
}

// Name and status share the first row, while code, type and the optional default badge share the
// second. Active is green and every other status is grey.
QWidget *WarehouseDetailPage::Parts::buildHeader(const Warehouse &w, QWidget *parent)
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    auto *band = new QFrame(parent);
    band->setObjectName(QStringLiteral("warehouseDetailHeader"));
    band->setStyleSheet(QStringLiteral("#warehouseDetailHeader { background: %1; }").arg(scheme.primaryContainer.name()));
    auto *column = new QVBoxLayout(band);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    auto *top = new QHBoxLayout;
    auto *name = detailBold(w.name, 1.5, band);
    name->setObjectName(QStringLiteral("warehouseDetailName"));
    // Lets a long name grow downwards, with the status chip held at the top of the row.
    name->setWordWrap(true);
    top->addWidget(name, 1);
    auto *status = warehouseChip(warehouseStatusLabel(w.status).toUpper(),
                                 w.status == Status::active ? QColor(0x2E, 0x7D, 0x32) : QColor(0x75, 0x75, 0x75), band);
    status->setObjectName(QStringLiteral("warehouseDetailStatus"));
    top->addWidget(status, 0, Qt::AlignTop);
    column->addLayout(top);
    auto *chips = new QHBoxLayout;
    chips->setSpacing(8);
    auto *code = plainLabel(w.code, band);
    code->setObjectName(QStringLiteral("warehouseDetailCode"));
    code->setMaximumWidth(200);
    QFont bold = code->font();
    bold.setBold(true);
    code->setFont(bold);
    code->setStyleSheet(QStringLiteral("QLabel { background: #EEEEEE; border-radius: 4px; padding: 2px 8px; }"));
    chips->addWidget(code);
    auto *type = warehouseChip(warehouseTypeLabel(w.type), warehouseTypeColor(w.type), band);
    type->setObjectName(QStringLiteral("warehouseDetailType"));
    chips->addWidget(type);
    if (w.isDefault) {
        auto *badge = warehouseChip(t("warehouse.badges.default"), QColor(0xFF, 0x8F, 0x00), band);
        badge->setObjectName(QStringLiteral("warehouseDetailDefault"));
        chips->addWidget(badge);
    }
    // Keeps the chips at their natural width on the left rather than stretched over the band.
    chips->addStretch();
    column->addLayout(chips);
    return band;
}

// The two figures are always shown; the contact and special handling blocks, each with its
// divider, appear only when there is something to put in them.
QWidget *WarehouseDetailPage::Parts::buildOverview(const Warehouse &w, QWidget *parent)
{
    auto *card = detailCard(parent);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(10);
    column->addWidget(detailBold(t("warehouse.labels.overview"), 1.1, card));
    column->addWidget(detailDivider(card));
    auto *tiles = new QHBoxLayout;
    tiles->setSpacing(12);
    // The equal stretch of 1 gives both tiles the same share of the width, whatever their figures.
    tiles->addWidget(detailStatTile(QStringLiteral("home_inventory"), t("warehouse.labels.total_skus"),
                                    QString::number(w.totalSkuCount), AppTheme::current().scheme().primary,
                                    QStringLiteral("warehouseDetailSkus"), card),
                     1);
    tiles->addWidget(detailStatTile(QStringLiteral("home_monetization"), t("warehouse.labels.inventory_value"),
                                    warehouseMoneyText(w.totalInventoryValue), QColor(0x2E, 0x7D, 0x32),
                                    QStringLiteral("warehouseDetailValue"), card),
                     1);
    column->addLayout(tiles);
    // Either detail opens the block. With only a phone, the contact row shows a dash above the
    // phone row; with only a contact, there is no phone row.
    if (w.contactName || w.phone) {
        column->addWidget(detailDivider(card));
        column->addWidget(detailInfoRow(QStringLiteral("home_manage_accounts"), t("warehouse.labels.contact"),
                                        w.contactName.value_or(QStringLiteral("—")), QStringLiteral("warehouseDetailContact"),
                                        card));
        if (w.phone)
            column->addWidget(detailInfoRow(QStringLiteral("home_info"), t("warehouse.labels.phone"), *w.phone,
                                            QStringLiteral("warehouseDetailPhone"), card));
    }
    if (!w.specialHandling.isEmpty()) {
        column->addWidget(detailDivider(card));
        auto *label = plainLabel(t("warehouse.labels.special_handling"), card);
        label->setStyleSheet(QStringLiteral("color: #757575; font-size: 12px;"));
        column->addWidget(label);
        auto *chips = new QHBoxLayout;
        chips->setSpacing(6);
        for (SpecialHandlingType handling : w.specialHandling) {
            auto *chip = warehouseChip(warehouseEnumText("warehouse.special_handling_type.", identifierOf(handling)),
                                       QColor(0x5E, 0x35, 0xB1), card);
            // All of these chips share one object name, so a lookup by that name has to expect
            // several.
            chip->setObjectName(QStringLiteral("warehouseDetailHandling"));
            chips->addWidget(chip);
        }
        chips->addStretch();
        column->addLayout(chips);
    }
    return card;
}

// Inventory and transactions open the same stock dashboard on different tabs, 0 and 1. Transfer
// sits in a guard that hides it without the inventory transfer permission.
QWidget *WarehouseDetailPage::Parts::buildQuickActions(const Warehouse &w, QWidget *parent)
{
    Q_UNUSED(w);
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto *stock = detailQuickAction(QStringLiteral("home_inventory"), t("warehouse.quick_actions.inventory"),
                                    QStringLiteral("warehouseQuickInventory"), row);
    // With the row as context, the connection ends with this body and does not pile up over
    // rebuilds.
    QObject::connect(stock, &QPushButton::clicked, row, [this] { openStock(0); });
    layout->addWidget(stock, 1);
    auto *history = detailQuickAction(QStringLiteral("home_assessment"), t("warehouse.quick_actions.transactions"),
                                      QStringLiteral("warehouseQuickTransactions"), row);
    QObject::connect(history, &QPushButton::clicked, row, [this] { openStock(1); });
    layout->addWidget(history, 1);
    auto *transfer = detailQuickAction(QStringLiteral("home_local_shipping"), t("warehouse.quick_actions.transfer"),
                                       QStringLiteral("warehouseQuickTransfer"), row);
    QObject::connect(transfer, &QPushButton::clicked, row, [this] { openTransfer(); });
    auto *guard = new PermissionGuard(transfer, PermissionGuardMode::hide, QStringLiteral("inventory"), QStringLiteral("transfer"),
                                      links.permissions, row);
    guard->setObjectName(QStringLiteral("warehouseQuickTransferGuard"));
    layout->addWidget(guard, 1);
    return row;
}

// Below the heading comes one of three things: the busy bar while a zone change is running, a note
// when there are no zones, or the tree. The guarded add button stays in the heading in each case.
QWidget *WarehouseDetailPage::Parts::buildZones(const WarehouseDetailState &s, QWidget *parent)
{
    auto *section = new QWidget(parent);
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto *head = new QHBoxLayout;
    head->addWidget(detailBold(t("warehouse.labels.zones_locations"), 1.1, section), 1);
    auto *add = new QPushButton(SvgIcon::icon(QStringLiteral("add"), AppTheme::current().scheme().primary, 18),
                                t("warehouse.zones.add_zone"));
    add->setObjectName(QStringLiteral("warehouseAddZone"));
    add->setFlat(true);
    // Neither a parent nor a zone to edit, which means a new zone at the top level.
    QObject::connect(add, &QPushButton::clicked, section, [this] { (void)openZoneSheet(std::nullopt, std::nullopt); });
    auto *guard = new PermissionGuard(add, PermissionGuardMode::hide, QStringLiteral("warehouse"), QStringLiteral("manage"),
                                      links.permissions, section);
    guard->setObjectName(QStringLiteral("warehouseAddZoneGuard"));
    head->addWidget(guard);
    column->addLayout(head);
    if (s.isZoneMutating) {
        auto *busy = busyBar(QStringLiteral("warehouseZonesBusy"), section);
        column->addWidget(busy, 0, Qt::AlignHCenter);
    } else if (s.zones.isEmpty()) {
        auto *empty = plainLabel(t("warehouse.zones.empty"), section);
        empty->setObjectName(QStringLiteral("warehouseZonesEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setStyleSheet(QStringLiteral("color: #9E9E9E; padding: 16px;"));
        column->addWidget(empty);
    } else {
        // The tree passes each zone by reference, but openZoneSheet and confirmDelete take copies,
        // because the tree may be rebuilt while their dialog is open.
        ZoneTreeActions actions;
        QPointer<WarehouseDetailPage> self(page);
        actions.addChild = [this, self](const WarehouseLocation &zone) {
            if (self)
                (void)openZoneSheet(zone, std::nullopt);
        };
        actions.edit = [this, self](const WarehouseLocation &zone) {
            if (self)
                (void)openZoneSheet(std::nullopt, zone);
        };
        actions.remove = [this, self](const WarehouseLocation &zone) {
            if (self)
                (void)confirmDelete(zone);
        };
        auto *tree = new WarehouseZoneTree(s.zones, std::move(actions), links.permissions, section);
        // A new tree knows nothing of the old one's folds, so the set saved by render is applied
        // to it.
        tree->setCollapsedZones(collapsedZones);
        column->addWidget(tree);
    }
    return section;
}

// Takes charge of a page that a link has built and shows it on the Navigator around this page. A
// link may return null, in which case nothing happens.
Job<> WarehouseDetailPage::Parts::pushBuilt(QWidget *built, QString route)
{
    QPointer<Navigator> nav = Navigator::holding(page);
    if (!built)
        co_return;
    if (!nav) {
        // There is nowhere to show the page, so it is deleted here instead of being leaked.
        delete built;
        co_return;
    }
    co_await nav->pushPage(built, RouteSettings{route, {}});
}

// The tab number is handed to the link unchanged. Without a link the button does nothing.
void WarehouseDetailPage::Parts::openStock(int tab)
{
    if (!links.stockDashboard)
        return;
    (void)pushBuilt(links.stockDashboard(warehouseId, tab), QStringLiteral("/stock"));
}

// Passes this warehouse's id to the transfer link, and likewise does nothing when there is none.
void WarehouseDetailPage::Parts::openTransfer()
{
    if (!links.stockTransfer)
        return;
    (void)pushBuilt(links.stockTransfer(warehouseId), QStringLiteral("/stock-transfer"));
}

Job<> WarehouseDetailPage::Parts::edit()
{
    // A copy, so the form keeps the record it was opened with even if the bloc's state changes
    // meanwhile.
    const std::optional<Warehouse> shown = bloc->state().warehouse;
    if (!shown)
        co_return;
    // A saved edit comes back through the change notice, without the loading view.
    (void)co_await links.openForm(page, shown);
}

// The two optionals choose the purpose: a parent alone adds a zone under it, a zone to edit alone
// changes that one, and neither adds one at the top level. The sheet also receives the bloc and
// the warehouse id.
Job<> WarehouseDetailPage::Parts::openZoneSheet(std::optional<WarehouseLocation> parent,
                                                std::optional<WarehouseLocation> editing)
{
    auto *sheet = new ZoneFormSheet(page, bloc.get(), warehouseId, std::move(parent), std::move(editing));
    co_await openDialog(sheet);
}

// Asks before deleting and names the zone in the question. The zone is taken by value because the
// coroutine is suspended while the dialog is open, and the row it came from may be gone by then.
Job<> WarehouseDetailPage::Parts::confirmDelete(WarehouseLocation zone)
{
    auto *dialog = new QDialog(page);
    dialog->setObjectName(QStringLiteral("zoneDeleteDialog"));
    dialog->setWindowTitle(t("warehouse.zone.confirm_delete.title"));
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 20, 24, 16);
    column->addWidget(detailBold(t("warehouse.zone.confirm_delete.title"), 1.0, dialog));
    auto *text = plainLabel(t("warehouse.zone.confirm_delete.message", {{"name", zone.name}}), dialog);
    text->setObjectName(QStringLiteral("zoneDeleteMessage"));
    text->setWordWrap(true);
    column->addWidget(text);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new QPushButton(t("common.cancel"), dialog);
    cancel->setObjectName(QStringLiteral("zoneDeleteCancel"));
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    auto *remove = new QPushButton(t("common.delete"), dialog);
    remove->setObjectName(QStringLiteral("zoneDeleteConfirm"));
    remove->setStyleSheet(QStringLiteral("QPushButton { background: #D32F2F; color: white; border-radius: 8px; padding: 6px 14px; }"));
    QObject::connect(remove, &QPushButton::clicked, dialog, &QDialog::accept);
    buttons->addWidget(cancel);
    buttons->addWidget(remove);
    column->addLayout(buttons);
    // Only the delete button accepts the dialog; any other answer leaves the zone alone. The event
    // carries just the id, and the outcome arrives later as a new state.
    const int answer = co_await openDialog(dialog);
    if (answer == QDialog::Accepted)
        bloc->add(DeleteZone{zone.id});
}

} // namespace zv
