/*
 * Holds what the hub's tabs share: the owner of their cubits and the widgets they are drawn with.
 * A cubit is made and starts loading on first request, and later requests get the same one. A tab
 * hands its loader to a HubTabFrame, then on each state change calls showStatus() and, if that
 * returns false, showList(). Both end in showOnly(), which swaps the status view and the list.
 * Replaced views are retired rather than deleted on the spot, because the press that caused the
 * redraw may still be running inside them.
 */
#include "feature/store_management/presentation/pages/store_hub_widgets.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "feature/store_management/presentation/cubit/store_roles_cubit.h"
#include "feature/store_management/presentation/cubit/store_staff_list_cubit.h"
#include "feature/store_management/presentation/cubit/store_users_cubit.h"
#include "shared/widgets/arc_spinner.h"
#include "shared/widgets/easy_refresh_controller.h"
#include "shared/widgets/easy_refresher.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/loading_error.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/widget_rebuild.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zv::store_admin::hub {

QStringList accessLevels()
{
    return {QStringLiteral("owner"), QStringLiteral("admin"), QStringLiteral("manager"),
            QStringLiteral("staff"), QStringLiteral("pos"),   QStringLiteral("read_only")};
}

// Spelled as hubStatusColour() compares them; "inactive" has no colour of its own there and gets
// the grey.
QStringList assignmentStatuses()
{
    return {QStringLiteral("active"), QStringLiteral("inactive"), QStringLiteral("suspended")};
}

// The store is kept by value and not changed afterwards, so each load below is for the same store
// id. The page is only borrowed.
StoreHubHolders::StoreHubHolders(QWidget *page, AdminStore store, std::shared_ptr<StoreManagementRepository> repository)
    : m_page(page), m_store(std::move(store)), m_repository(std::move(repository))
{
}

// Closes the cubits that were made before the first of them is destroyed, as the members go only
// after this body.
StoreHubHolders::~StoreHubHolders()
{
    closeAll();
}

// The holders keep the ownership; callers get a plain pointer that is valid as long as the holders
// are. A second call starts no new load.
StoreUsersCubit *StoreHubHolders::users()
{
    if (!m_users) {
        m_users = std::make_unique<StoreUsersCubit>(m_repository);
        (void)m_users->load(m_store.id);
    }
    return m_users.get();
}

StoreStaffListCubit *StoreHubHolders::staff()
{
    if (!m_staff) {
        m_staff = std::make_unique<StoreStaffListCubit>(m_repository);
        (void)m_staff->load(m_store.id);
    }
    return m_staff.get();
}

StoreRolesCubit *StoreHubHolders::roles()
{
    if (!m_roles) {
        m_roles = std::make_unique<StoreRolesCubit>(m_repository);
        (void)m_roles->load(m_store.id);
    }
    return m_roles.get();
}

StoreAdminMetaCubit *StoreHubHolders::meta()
{
    if (!m_meta) {
        // Stored before the load starts, because startMetaLoad() works on m_meta.
        m_meta = std::make_unique<StoreAdminMetaCubit>(m_repository);
        startMetaLoad();
    }
    return m_meta.get();
}

void StoreHubHolders::reloadMeta()
{
    // Either path starts exactly one load: meta() already starts one when it makes the cubit, so
    // nothing is added to it.
    if (m_meta)
        startMetaLoad();
    else
        meta();
}

// Needs m_meta to be set; both callers see to that.
void StoreHubHolders::startMetaLoad()
{
    (void)m_meta->load(m_store.id);
}

// Tests the pointers instead of calling users() and the like, which would make a missing cubit and
// start a load just to close it. The pointers are kept, so after an early call the destructor
// calls close() on the same cubits again.
void StoreHubHolders::closeAll()
{
    if (m_users)
        m_users->close();
    if (m_staff)
        m_staff->close();
    if (m_roles)
        m_roles->close();
    if (m_meta)
        m_meta->close();
}

// The stretches above and below centre the content in whatever height the caller gives the box.
QWidget *hubEmptyView(const QString &icon, const QString &message, QWidget *parent)
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("hubEmptyView"));
    auto *column = new QVBoxLayout(box);
    column->addStretch(1);
    auto *glyph = plainLabel(box);
    glyph->setPixmap(SvgIcon::pixmap(icon, scheme.onSurfaceVariant, 64));
    glyph->setAlignment(Qt::AlignCenter);
    auto *text = plainLabel(message, box);
    text->setObjectName(QStringLiteral("hubEmptyText"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.onSurfaceVariant.name()));
    column->addWidget(glyph);
    column->addSpacing(12);
    column->addWidget(text);
    column->addStretch(1);
    return box;
}

QWidget *hubErrorView(const QString &message, std::function<void()> retry, QWidget *parent)
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("hubErrorView"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(24, 24, 24, 24);
    column->addStretch(1);
    auto *glyph = plainLabel(box);
    glyph->setPixmap(SvgIcon::pixmap(QStringLiteral("error_outline"), scheme.error, 56));
    glyph->setAlignment(Qt::AlignCenter);
    auto *text = plainLabel(message, box);
    text->setObjectName(QStringLiteral("hubErrorText"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    auto *button = new QPushButton(t("common.retry"), box);
    button->setObjectName(QStringLiteral("hubRetry"));
    button->setProperty("variant", QStringLiteral("tonal"));
    // The connection keeps its own copy of `retry` for repeated presses. It must not be empty,
    // since calling an empty std::function throws.
    QObject::connect(button, &QPushButton::clicked, box, [retry = std::move(retry)] { retry(); });
    column->addWidget(glyph);
    column->addWidget(text);
    column->addSpacing(8);
    column->addWidget(button, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return box;
}

// The text colour is the same for any background, so pass one that it can be read on. name()
// writes the colour as #rrggbb, so an alpha value in `background` is lost.
QLabel *hubChipLabel(const QString &text, const QColor &background, QWidget *parent)
{
    auto *chip = plainLabel(text, parent);
    chip->setObjectName(QStringLiteral("hubChipLabel"));
    chip->setProperty("background", background);
    chip->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 9px; padding: 1px 8px; font-size: 9pt; font-weight: 600; }")
                            .arg(background.name(), AppTheme::current().scheme().onSecondaryContainer.name()));
    return chip;
}

// Compares exactly and with case, so "Active" would get the grey of an unknown status.
QColor hubStatusColour(const QString &status)
{
    if (status == u"active")
        return QColor(0x38, 0x8E, 0x3C);
    if (status == u"suspended")
        return QColor(0xD3, 0x2F, 0x2F);
    return QColor(0x75, 0x75, 0x75);
}

QLabel *hubStatusLabel(const QString &status, QWidget *parent)
{
    auto *label = plainLabel(status, parent);
    label->setObjectName(QStringLiteral("hubStatusLabel"));
    const QColor colour = hubStatusColour(status);
    label->setProperty("colour", colour);
    label->setStyleSheet(QStringLiteral("QLabel { color: %1; font-size: 9pt; }").arg(colour.name()));
    return label;
}

QString hubInitial(const QString &name)
{
    return name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper();
}

QLabel *hubAvatar(const QString &name, int radius, const QColor &background, const QColor &foreground, QWidget *parent)
{
    auto *avatar = plainLabel(hubInitial(name), parent);
    avatar->setObjectName(QStringLiteral("hubAvatar"));
    // A square of twice the radius with corners rounded by the radius makes a circle: radius 20
    // gives 40 by 40 px with 20 px corners.
    avatar->setFixedSize(radius * 2, radius * 2);
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: %3px; font-weight: 700; font-size: 12pt; }")
                              .arg(background.name(), foreground.name())
                              .arg(radius));
    return avatar;
}

// The name also serves as the style sheet's selector, which keeps the border off the child
// widgets. It must therefore be usable as an id there, without spaces.
HubTapCard::HubTapCard(const QString &objectName, QWidget *parent) : QFrame(parent)
{
    setObjectName(objectName);
    const ColorScheme &scheme = AppTheme::current().scheme();
    setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 12px; }")
                      .arg(objectName, scheme.surface.name(), scheme.outlineVariant.name()));
}

void HubTapCard::mouseReleaseEvent(QMouseEvent *event)
{
    // A press that is dragged off the card and released outside its rectangle does not count as a
    // tap. Without an onTap the event goes to the base class.
    if (event->button() == Qt::LeftButton && isEnabled() && rect().contains(event->position().toPoint()) && onTap) {
        // The action may rebuild the list this card is in.
        const std::function<void()> tap = onTap;
        tap();
        // Leaves without touching the card again, since the tap may have taken it out of the list.
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

QLabel *hubElidedLabel(const QString &text, QWidget *parent)
{
    auto *label = new ElidedLabel(text, parent);
    label->setMinimumWidth(40);
    return label;
}

QWidget *hubSmallSpinner(QWidget *parent)
{
    auto *spinner = new ArcSpinner(16, 2, 270, 900, parent);
    spinner->setObjectName(QStringLiteral("hubSpinner"));
    spinner->setFixedSize(18, 18);
    return spinner;
}

// Uses the name as a prefix for its parts, so "rolesTab" gives "rolesTabScroll",
// "rolesTabRefresher" and "rolesTabFab".
HubTabFrame::HubTabFrame(const QString &objectName, QWidget *parent)
    : QWidget(parent), m_controller(std::make_shared<EasyRefreshController>())
{
    setObjectName(objectName);
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(objectName + QStringLiteral("Scroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_refresher = new EasyRefresher(m_controller, m_scroll, this);
    m_refresher->setObjectName(objectName + QStringLiteral("Refresher"));
    m_refresher->setHasMore(false);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_refresher);
    // Kept out of the layout so that it can float over the list; placeFab() sets its position.
    m_fab = new QPushButton(this);
    m_fab->setObjectName(objectName + QStringLiteral("Fab"));
    m_fab->setProperty("variant", QStringLiteral("filled"));
    m_fab->setMinimumHeight(48);
    m_fab->setCursor(Qt::PointingHandCursor);
}

// A pull() still waiting holds its own share of the controller, so the object is disposed here but
// not freed until that pull ends.
HubTabFrame::~HubTabFrame()
{
    m_controller->dispose();
}

// Call it once per frame: a second call would replace the text but add another connection, and one
// press would then run both actions.
void HubTabFrame::setFloatingButton(const QString &text, std::function<void()> onPress)
{
    m_fab->setText(text);
    m_fab->setIcon(SvgIcon::icon(QStringLiteral("add"), AppTheme::current().scheme().onPrimary, 20));
    connect(m_fab, &QPushButton::clicked, this, [onPress = std::move(onPress)] { onPress(); });
}

// Both functions must be set, as pull() calls them without a check.
void HubTabFrame::setLoader(std::function<Job<>()> load, std::function<bool()> failed)
{
    m_load = std::move(load);
    m_failed = std::move(failed);
    m_refresher->setOnRefresh([this] { (void)pull(); });
}

// Runs one pull to refresh: waits for the load, then tells the controller how it went.
Job<> HubTabFrame::pull()
{
    // The controller and the check are copied into the coroutine because the frame may be
    // destroyed during the load; no member is used after the wait.
    const std::shared_ptr<EasyRefreshController> controller = m_controller;
    const std::function<bool()> failed = m_failed;
    co_await m_load();
    // For a loader from setHubLoader() a cubit that is gone counts as a failed load.
    if (failed())
        controller->refreshFailed();
    else
        controller->refreshCompleted(true);
    controller->loadNoData();
}

// Shows `view` in place of the list, or the list when it is null. The floating button goes with
// the list and is hidden behind a status view.
void HubTabFrame::showOnly(QWidget *view)
{
    // Later: the view may hold the retry button whose press led here.
    retireWidget(m_other);
    m_other = nullptr;
    // Hidden rather than removed, so the scroll area stays in place for the next list.
    m_refresher->setVisible(view == nullptr);
    if (view) {
        m_other = view;
        layout()->addWidget(view);
        view->show();
    }
    m_fab->setVisible(view == nullptr);
    // A widget added later is stacked above its siblings, so the button has to be raised again
    // after a swap.
    placeFab();
}

// Items already listed win over any status, so a reload or its failure doesn't take them off the
// screen. With no items, `loading` and `initial` give the loading view and `error` the error view.
bool HubTabFrame::showStatus(StoreManagementStatus status, bool empty, const std::optional<QString> &error, bool spinner)
{
    if (!empty)
        return false;
    if (status == StoreManagementStatus::loading || status == StoreManagementStatus::initial) {
        QWidget *view = nullptr;
        if (spinner) {
            view = new QWidget(this);
            auto *centre = new QVBoxLayout(view);
            centre->addWidget(new ArcSpinner(32, 3, 270, 900, view), 0, Qt::AlignCenter);
        } else {
            view = new LoadingWidget(std::nullopt, this);
        }
        showOnly(view);
        return true;
    }
    if (status == StoreManagementStatus::error) {
        // The retry looks up m_load when it is pressed, not when the view is built. It runs the
        // load directly and not through pull(), so the refresh controller hears nothing of it.
        QPointer<HubTabFrame> self(this);
        showOnly(hubErrorView(error.value_or(t("common.error_occurred")), [self] {
            if (self && self->m_load)
                (void)self->m_load();
        }, this));
        return true;
    }
    // Loaded and still empty: the caller goes on to showList(), which shows the empty view.
    return false;
}

// Takes over the cards, which become children of the new list and are deleted with it.
void HubTabFrame::showList(const QList<QWidget *> &cards, const QString &emptyIcon, const QString &emptyMessage)
{
    auto *list = new QWidget;
    list->setObjectName(objectName() + QStringLiteral("List"));
    auto *column = new QVBoxLayout(list);
    // Room below the last card for the floating button.
    column->setContentsMargins(16, 12, 16, 88);
    column->setSpacing(8);
    if (cards.isEmpty()) {
        QWidget *empty = hubEmptyView(emptyIcon, emptyMessage, list);
        // A window 1000 px high gives 450 px; one of 300 px would give 135 and gets the minimum of
        // 160.
        empty->setFixedHeight(std::max(160, int(window()->height() * 0.45)));
        column->addWidget(empty);
    }
    for (QWidget *card : cards) {
        card->setParent(list);
        column->addWidget(card);
    }
    // The scroll area stretches its content to its own height; this takes up the rest so that a
    // few cards stay at the top at their own size.
    column->addStretch(1);
    // Later: the old list may hold the widget whose press led here.
    replaceScrollContent(m_scroll, list);
    // Comes after the swap, so that a list hidden behind a status view reappears with the new
    // cards and not the old ones.
    showOnly(nullptr);
}

// No layout moves the button, so it has to be placed again whenever the size changes.
void HubTabFrame::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeFab();
}

// Sizes the button to its text and icon first, as the position depends on its width. In a frame of
// 400 by 700 px, a button of 140 by 48 goes to x = 400 - 140 - 24 = 236 and y = 700 - 48 - 24 =
// 628. The list's bottom margin of 88 px covers those 48 + 24 and leaves 16; a taller button would
// need a larger margin.
void HubTabFrame::placeFab()
{
    m_fab->adjustSize();
    m_fab->move(width() - m_fab->width() - 24, height() - m_fab->height() - 24);
    m_fab->raise();
}

} // namespace zv::store_admin::hub
