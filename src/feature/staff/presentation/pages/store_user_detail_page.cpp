/*
 * Builds and drives the detail page of one staff member: profile header, contact card, roles card
 * and permissions card, with dialogs that change them. The cubit holds the data, and its
 * stateChanged signal runs onState, which shows a message for a finished action and then has
 * render redraw the page from the cubit's current state. The dialog coroutines close the loop:
 * they wait for an answer, call the cubit with it, and the result comes back as a new state. The
 * free functions ahead of the page class are pure helpers for layout choice, role lists,
 * permission changes and text. Parts holds the widgets and shared state, and lives exactly as long
 * as the page owns it.
 */
#include "feature/staff/presentation/pages/store_user_detail_page.h"
#include "feature/staff/presentation/pages/store_user_detail_widgets.h"

#include "core/di/service_locator.h"
#include "core/routing/navigator.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/job.h"
#include "feature/permission/domain/repositories/roles_repository.h"
#include "shared/bloc/permission_cubit.h"
#include "feature/permission/presentation/widgets/assign_permissions_sheet.h"
#include "shared/widgets/permission_guard.h"
#include "feature/staff/domain/repositories/store_users_repository.h"
#include "feature/staff/presentation/cubit/store_user_detail_cubit.h"
#include "feature/staff/presentation/widgets/staff_avatar.h"
#include "feature/staff/presentation/widgets/staff_detail_dialogs.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/arc_spinner.h"
#include "shared/widgets/collapsing_header.h"
#include "shared/widgets/confirm_action.h"
#include "shared/widgets/custom_app_bar.h"
#include "shared/widgets/dialog_answer.h"
#include "shared/widgets/loading_error.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/widget_rebuild.h"

#include <QBoxLayout>
#include <QDialog>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace zv {

// The dimmed layer over the page while a change runs; it takes every press.
class StaffBusyLayer final : public QWidget {
public:
    // The stretches above and below keep the card in the vertical middle. The layer starts hidden
    // and belongs to no layout of the page, so render and resizeEvent set its geometry by hand.
    explicit StaffBusyLayer(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("staffDetailBusy"));
        auto *center = new QVBoxLayout(this);
        auto *card = new QFrame(this);
        card->setObjectName(QStringLiteral("staffDetailBusyCard"));
        card->setStyleSheet(QStringLiteral("#staffDetailBusyCard { background: white; border-radius: 14px; }"));
        auto *row = new QHBoxLayout(card);
        row->setContentsMargins(20, 16, 20, 16);
        auto *spinner = new ArcSpinner(22, 3, 270, 900, card);
        spinner->setColor(AppTheme::current().scheme().primary);
        spinner->setFixedSize(26, 26);
        row->addWidget(spinner);
        row->addWidget(plainLabel(t("store_users.detail.processing"), card));
        center->addStretch();
        center->addWidget(card, 0, Qt::AlignHCenter);
        center->addStretch();
        hide();
    }

protected:
    // Fills the whole layer with black at 45 percent opacity. Child widgets paint after their
    // parent, so the white card stays undimmed on top.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QColor scrim = Qt::black;
        scrim.setAlphaF(0.45);
        painter.fillRect(rect(), scrim);
    }
    // A plain QWidget ignores mouse events, which would pass them on to the page beneath.
    // Accepting them ends the event here, and double clicks end here too because Qt's default
    // handler forwards them to mousePressEvent.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override { event->accept(); }
};

// Width is tested first, so from 720 pixels on the height no longer matters. Below that the height
// picks the step: 500 by 240 gives 44, 500 by 239 gives 34, and 500 by 209 gives 28. The tests run
// from large to small, so their order must stay.
StaffDetailHeaderLook staffDetailHeaderLook(int width, int height)
{
    if (width >= 720)
        return {true, 44, true, false};
    if (height >= 240)
        return {false, 44, true, false};
    if (height >= 210)
        return {false, 34, false, false};
    return {false, 28, false, true};
}

// Merges two role lists into one with unique ids, keeping first-seen order. The available list
// wins over the known one, which only fills gaps: available A, B and known B, C give A, B from
// available and then C from known.
QList<StoreRoleWithPermissions> staffRoleChoices(const QList<StoreRoleWithPermissions> &available,
                                                 const QList<StoreRoleWithPermissions> &known)
{
    QList<StoreRoleWithPermissions> out;
    // Maps a role id to its index in out, so a repeat can be found and replaced without searching
    // the list. Indexes stay valid because out only grows at its end.
    QHash<QString, qsizetype> at;
    for (const StoreRoleWithPermissions &role : available) {
        if (const auto it = at.constFind(role.id); it != at.cend()) {
            // A repeated id inside the available list overwrites the earlier entry but keeps its
            // place: A1, B, A2 becomes A2, B.
            out[*it] = role;
            continue;
        }
        at.insert(role.id, out.size());
        out.append(role);
    }
    for (const StoreRoleWithPermissions &role : known) {
        if (at.contains(role.id))
            continue;
        at.insert(role.id, out.size());
        out.append(role);
    }
    return out;
}

// Builds the rows for the roles list in three steps: union by id, search filter, sort by name.
// Roles the user holds are added even when they are not among the choices, so an assigned role can
// still be listed.
QList<StaffListedRole> staffListedRoles(const QList<StoreRoleWithPermissions> &choices,
                                        const QList<StoreUserRole> &assigned, const QString &search)
{
    QList<StaffListedRole> all;
    QSet<QString> ids;
    for (const StoreRoleWithPermissions &role : choices) {
        all.append({role.id, role.name, role.code});
        ids.insert(role.id);
    }
    // The choices come first, so for an id present in both lists the name and code of the choice
    // are used. Recording each added id also drops repeats within the assigned list.
    for (const StoreUserRole &role : assigned)
        if (!ids.contains(role.id)) {
            all.append({role.id, role.name, role.code});
            ids.insert(role.id);
        }
    // The search ignores case and outer spaces and matches any part of the name or the code. An
    // empty or blank search keeps every role.
    const QString query = search.trimmed().toLower();
    QList<StaffListedRole> kept;
    for (const StaffListedRole &role : all)
        if (query.isEmpty() || role.name.toLower().contains(query) || role.code.toLower().contains(query))
            kept.append(role);
    // The comparison is case sensitive, so "Zed" sorts before "alpha". Being stable, the sort
    // leaves roles with equal names in their merged order, choices before the extra assigned ones.
    std::stable_sort(kept.begin(), kept.end(), [](const StaffListedRole &a, const StaffListedRole &b) { return a.name < b.name; });
    return kept;
}

// Turns the ticked set into the narrowest single request. With current a, b: the answer a, b, c
// grants c; the answer a revokes b; the answer a, c both adds and removes, so it assigns the full
// list a, c. Order and repeats do not count as a change.
StaffPermissionPlan staffPermissionPlan(const QStringList &current, const QStringList &answer)
{
    QStringList added;
    QStringList removed;
    for (const QString &id : answer)
        if (!current.contains(id) && !added.contains(id))
            added.append(id);
    for (const QString &id : current)
        if (!answer.contains(id) && !removed.contains(id))
            removed.append(id);
    // Must come before the two tests below, since each of them looks at one list only and would
    // otherwise return a grant or revoke with no ids.
    if (added.isEmpty() && removed.isEmpty())
        return {};
    if (removed.isEmpty())
        return {StaffPermissionPlan::Kind::grant, added};
    if (added.isEmpty())
        return {StaffPermissionPlan::Kind::revoke, removed};
    // Here ids carries the complete answer and not a difference, unlike grant and revoke. Callers
    // must read ids according to kind.
    return {StaffPermissionPlan::Kind::assign, answer};
}

// Splits at runs of underscores and whitespace and joins with single spaces, so "store__manager"
// becomes "Store Manager". Only first letters change: "ADMIN_user" becomes "ADMIN User".
QString staffTitleize(const QString &text)
{
    static const QRegularExpression splitter(QStringLiteral("[_\\s]+"));
    // Skipping empty parts guarantees that every piece has a first character, which the loop below
    // indexes without a check. Empty text gives no pieces and so an empty result.
    QStringList pieces = text.split(splitter, Qt::SkipEmptyParts);
    for (QString &piece : pieces)
        piece[0] = piece[0].toUpper();
    return pieces.join(u' ');
}

// Converts to local time before taking the date, so a moment close to midnight UTC can show the
// neighbouring day. The order is day, month, year without leading zeros, as in 5/3/2024.
QString staffJoinedDate(const QDateTime &time)
{
    const QDate d = time.toLocalTime().date();
    return QStringLiteral("%1/%2/%3").arg(d.day()).arg(d.month()).arg(d.year());
}

// Builds every lasting widget once, then connects to the cubit and starts the load. Repositories
// may be passed in; a null one is looked up in the service locator.
StoreUserDetailPage::StoreUserDetailPage(QString userId, QList<StoreRoleWithPermissions> knownRoles,
                                         PermissionCubit *permissions, std::shared_ptr<StoreUsersRepository> users,
                                         std::shared_ptr<RolesRepository> roles,
                                         std::shared_ptr<PermissionCatalogRepository> catalog, QWidget *parent)
    : QWidget(parent), m_d(std::make_unique<Parts>())
{
    setObjectName(QStringLiteral("storeUserDetailPage"));
    m_d->page = this;
    m_d->userId = std::move(userId);
    m_d->knownRoles = std::move(knownRoles);
    m_d->permissions = permissions;
    m_d->catalog = std::move(catalog);
    if (!users)
        users = sl().get<StoreUsersRepository>();
    // Roles are optional: when none are passed and none are registered, the cubit is given a null
    // pointer. The users repository has no such check and is simply requested.
    if (!roles && sl().isRegistered<RolesRepository>())
        roles = sl().get<RolesRepository>();
    m_d->cubit = std::make_unique<StoreUserDetailCubit>(std::move(users), std::move(roles));
    const ColorScheme &scheme = AppTheme::current().scheme();

    m_d->stack = new QStackedWidget(this);
    m_d->loadingPage = new LoadingWidget(t("store_users.detail.loading"));
    m_d->loadingPage->setObjectName(QStringLiteral("staffDetailLoading"));
    m_d->errorPage = new QWidget;
    m_d->errorPage->setObjectName(QStringLiteral("staffDetailError"));
    auto *errorColumn = new QVBoxLayout(m_d->errorPage);
    errorColumn->setContentsMargins(0, 0, 0, 0);
    errorColumn->addWidget(new CustomAppBar(t("store_users.detail.title"), m_d->errorPage));
    m_d->errorText = plainLabel(m_d->errorPage);
    m_d->errorText->setObjectName(QStringLiteral("staffDetailErrorMessage"));
    m_d->errorText->setAlignment(Qt::AlignCenter);
    m_d->errorText->setWordWrap(true);
    errorColumn->addWidget(m_d->errorText, 1);

    m_d->scaffold = new QWidget;
    m_d->scaffold->setObjectName(QStringLiteral("staffDetailScaffold"));
    m_d->header = new CollapsingHeader(240, 56, m_d->scaffold);
    m_d->header->setObjectName(QStringLiteral("collapsingHeader"));
    // The end colour of the header gradient is the primary colour with 0.06 more lightness. The
    // clamp keeps it in the range fromHslF accepts: 0.40 becomes 0.46, while 0.97 stops at 1.0.
    const QColor lighter = QColor::fromHslF(scheme.primary.hslHueF(), scheme.primary.hslSaturationF(),
                                            std::clamp(scheme.primary.lightnessF() + 0.06, 0.0, 1.0));
    m_d->header->setStyleSheet(QStringLiteral("#collapsingHeader, #collapsingHeaderBar { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %1, stop:1 %2); color: %3; } QLabel { color: %3; background: transparent; }")
                                   .arg(scheme.primary.name(), lighter.name(), scheme.onPrimary.name()));
    m_d->header->setBackVisible(true);
    m_d->headerContent = new QWidget;
    m_d->headerContent->setObjectName(QStringLiteral("staffDetailHeader"));
    m_d->header->expandedLayout()->addWidget(m_d->headerContent, 1);
    // The page watches the header's resizes so that eventFilter can choose another look as its
    // size changes.
    m_d->header->installEventFilter(this);
    auto *menu = new QToolButton;
    menu->setObjectName(QStringLiteral("staffDetailMenu"));
    menu->setAutoRaise(true);
    menu->setIcon(SvgIcon::icon(QStringLiteral("more_vert"), Qt::white, 22));
    connect(menu, &QToolButton::clicked, this, [this, menu] { m_d->openMenu(menu); });
    m_d->menuGuard = new PermissionGuard(menu, PermissionGuardMode::hide, QStringLiteral("user"), QStringLiteral("manage"),
                                         permissions);
    m_d->menuGuard->setObjectName(QStringLiteral("staffDetailMenuGuard"));
    m_d->header->setActions({m_d->menuGuard});

    m_d->scroll = new QScrollArea;
    m_d->scroll->setObjectName(QStringLiteral("staffDetailScroll"));
    m_d->scroll->setWidgetResizable(true);
    m_d->scroll->setFrameShape(QFrame::NoFrame);
    m_d->scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_d->content = new QWidget;
    m_d->content->setObjectName(QStringLiteral("staffDetailContent"));
    auto *outer = new QVBoxLayout(m_d->content);
    outer->setContentsMargins(16, 16, 16, 24);
    m_d->columns = new QBoxLayout(QBoxLayout::TopToBottom);
    m_d->leftColumn = new QVBoxLayout;
    m_d->leftColumn->setSpacing(12);
    m_d->rightColumn = new QVBoxLayout;
    m_d->columns->addLayout(m_d->leftColumn, 1);
    m_d->columns->addLayout(m_d->rightColumn, 1);
    outer->addLayout(m_d->columns);
    outer->addStretch();
    // The roles card is built once and refilled by fillRoles on each full render, whereas the
    // contact and permissions cards are replaced. Render inserts the contact card at index 0,
    // which puts it above this one.
    auto *rolesCard = m_d->buildRolesCard();
    auto *rolesGuard = new PermissionGuard(rolesCard, PermissionGuardMode::hide, QStringLiteral("user"),
                                           QStringLiteral("assign"), permissions);
    rolesGuard->setObjectName(QStringLiteral("staffRolesGuard"));
    m_d->rolesGuard = rolesGuard;
    m_d->leftColumn->addWidget(m_d->rolesGuard);
    m_d->scroll->setWidget(m_d->content);
    // The viewport is watched and not the scroll area, because arrangeBody measures the viewport,
    // whose width also changes when a vertical scroll bar takes up room.
    m_d->scroll->viewport()->installEventFilter(this);
    m_d->header->follow(m_d->scroll);
    auto *scaffoldColumn = new QVBoxLayout(m_d->scaffold);
    scaffoldColumn->setContentsMargins(0, 0, 0, 0);
    scaffoldColumn->setSpacing(0);
    scaffoldColumn->addWidget(m_d->header);
    scaffoldColumn->addWidget(m_d->scroll, 1);

    // These pages were created without a parent; adding them hands their ownership to the stack.
    m_d->stack->addWidget(m_d->loadingPage);
    m_d->stack->addWidget(m_d->errorPage);
    m_d->stack->addWidget(m_d->scaffold);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_d->stack);
    // Must exist before the first render below, which sets its geometry and visibility.
    m_d->busyLayer = new StaffBusyLayer(this);

    // Connected before load starts, so no state change from loading is missed. The render in
    // between shows the loading page while there is no data yet.
    connect(m_d->cubit.get(), &StateHolder::stateChanged, this, [this] { m_d->onState(); });
    m_d->render();
    (void)m_d->cubit->load(m_d->userId);
}

// Closes the cubit while Parts and the page's widgets still exist; m_d is destroyed only after
// this body.
StoreUserDetailPage::~StoreUserDetailPage()
{
    m_d->cubit->close();
}

// The page keeps ownership, so the pointer must not be deleted or used after the page is gone.
StoreUserDetailCubit *StoreUserDetailPage::cubit() const
{
    return m_d->cubit.get();
}

void StoreUserDetailPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_d->busyLayer->setGeometry(rect());
}

// Reacts to resizes of the header and the scroll viewport, and passes every event on to the base
// class so that normal handling continues.
bool StoreUserDetailPage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize) {
        if (watched == m_d->header) {
            const StaffDetailHeaderLook now = staffDetailHeaderLook(m_d->header->width(), m_d->header->height());
            // Redraws the header only when its look changes, not for each pixel of a resize. Below
            // 720 wide, going from 250 to 242 high keeps the same look, while going on to 239
            // switches it.
            if (!m_d->lookApplied || now != m_d->look) {
                m_d->look = now;
                // Without loaded data there is nobody to draw; the look is stored all the same,
                // and render draws the header once data arrives.
                if (const StoreUserDetailData *data = m_d->cubit->data())
                    m_d->renderHeader(data->detail.user);
            }
        } else if (watched == m_d->scroll->viewport()) {
            m_d->arrangeBody();
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Before data is loaded, the roles handed to the constructor are the only choices.
QList<StoreRoleWithPermissions> StoreUserDetailPage::Parts::choices() const
{
    const StoreUserDetailData *data = cubit->data();
    return staffRoleChoices(data ? data->availableRoles : QList<StoreRoleWithPermissions>{}, knownRoles);
}

// Success and error states show their message first and then fall through to render, which also
// takes down the busy layer. States of other kinds go straight to render.
void StoreUserDetailPage::Parts::onState()
{
    const StoreUserDetailVariant &state = cubit->current();
    if (const auto *success = std::get_if<StoreUserDetailActionSuccess>(&state)) {
        AppMessage::success(page, success->message);
        // A success message containing "deleted" takes the page off its navigator, with true as
        // the result for whoever opened it. The return skips render, so nothing touches the page
        // after its removal.
        if (success->message.contains(QLatin1String("deleted"))) {
            if (Navigator *nav = Navigator::holding(page))
                nav->removePage(page, QVariant(true));
            return;
        }
    } else if (const auto *failure = std::get_if<StoreUserDetailActionError>(&state)) {
        AppMessage::error(page, failure->message);
    }
    render();
}

// Brings all widgets in line with the current state. The error page takes precedence, then missing
// data shows the loading page, and only then is the scaffold filled.
void StoreUserDetailPage::Parts::render()
{
    const StoreUserDetailVariant &state = cubit->current();
    const StoreUserDetailData *data = cubit->data();
    // Set ahead of the early returns below, so the busy layer is shown or hidden correctly
    // whichever page of the stack ends up visible. Raising it puts it above the stack, its
    // sibling.
    busy = std::holds_alternative<StoreUserDetailActionLoading>(state);
    busyLayer->setGeometry(page->rect());
    busyLayer->setVisible(busy);
    if (busy)
        busyLayer->raise();
    if (const auto *error = std::get_if<StoreUserDetailError>(&state)) {
        errorText->setText(error->message);
        stack->setCurrentWidget(errorPage);
        return;
    }
    if (!data) {
        stack->setCurrentWidget(loadingPage);
        return;
    }
    stack->setCurrentWidget(scaffold);
    menuGuard->setVisible(!busy);
    // Swapping the cards changes the content height, which can move the scroll position. It is
    // read before the swap and put back as the last step, once the layout has been arranged; the
    // scroll bar limits it to its new range.
    const int offset = scroll->verticalScrollBar()->value();
    header->setTitle(data->detail.user.fullName());
    renderHeader(data->detail.user);
    // The old cards go at once, so that no paint shows both.
    retireWidget(contactCard);
    contactCard = buildContactCard(data->detail.user);
    leftColumn->insertWidget(0, contactCard);
    retireWidget(permissionsCard);
    permissionsCard = buildPermissionsCard(*data);
    // Its own height at the top of its column: stretched to the other column, the card would
    // float its title over a blank.
    rightColumn->addWidget(permissionsCard, 0, Qt::AlignTop);
    fillRoles();
    arrangeBody();
    header->refit();
    scroll->verticalScrollBar()->setValue(offset);
}

// Puts the two columns side by side or stacks them. Called from render and on each viewport
// resize, so it returns early when nothing changes.
void StoreUserDetailPage::Parts::arrangeBody()
{
    // The 32 is the left and right margin of 16 each set on the content layout. The switch
    // therefore happens at a viewport width of 932: 932 leaves 900 and is wide, 931 leaves 899 and
    // is stacked.
    const bool wide = scroll->viewport()->width() - 32 >= 900;
    if (wide == wideBody && columns->direction() == (wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom))
        return;
    wideBody = wide;
    columns->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    columns->setSpacing(wide ? 14 : 12);
    content->setProperty("wide", wide);
}

// Each opening builds a new menu, which deletes itself on closing. popup returns at once, so the
// choice arrives through the triggered signals; the page is their context object, which ends the
// connections along with it.
void StoreUserDetailPage::Parts::openMenu(QToolButton *anchor)
{
    auto *menu = new QMenu(page);
    menu->setObjectName(QStringLiteral("staffDetailActions"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const ColorScheme &scheme = AppTheme::current().scheme();
    QAction *edit = menu->addAction(SvgIcon::icon(QStringLiteral("edit"), scheme.onSurface, 18),
                                    t("store_users.detail.menu.edit_info"));
    edit->setObjectName(QStringLiteral("staffMenuEdit"));
    QAction *status = menu->addAction(SvgIcon::icon(QStringLiteral("sort"), scheme.onSurface, 18),
                                      t("store_users.detail.menu.change_status"));
    status->setObjectName(QStringLiteral("staffMenuStatus"));
    QAction *reset = menu->addAction(SvgIcon::icon(QStringLiteral("refresh"), scheme.onSurface, 18),
                                     t("store_users.detail.menu.reset_password"));
    reset->setObjectName(QStringLiteral("staffMenuReset"));
    menu->addSeparator();
    QAction *remove = menu->addAction(SvgIcon::icon(QStringLiteral("delete"), scheme.error, 18),
                                      t("store_users.detail.menu.delete_user"));
    remove->setObjectName(QStringLiteral("staffMenuDelete"));
    QObject::connect(edit, &QAction::triggered, page, [this] { (void)showEditDialog(); });
    QObject::connect(status, &QAction::triggered, page, [this] { (void)showStatusDialog(); });
    QObject::connect(reset, &QAction::triggered, page, [this] { (void)showResetDialog(); });
    QObject::connect(remove, &QAction::triggered, page, [this] { (void)showDeleteDialog(); });
    // The point is the button's lower left corner in screen coordinates, so the menu opens
    // directly below it.
    menu->popup(anchor->mapToGlobal(QPoint(0, anchor->height())));
}

// Opens the dialog with the current user and suspends until it is answered. Anything but Accepted
// yields nullopt and ends without a request. The data pointer is not read again after the wait, as
// a state change meanwhile could replace what it points to.
Job<> StoreUserDetailPage::Parts::showEditDialog()
{
    const StoreUserDetailData *data = cubit->data();
    if (!data)
        co_return;
    const std::optional<StaffEditAnswer> answer = co_await openForAnswer(
        new StaffEditDialog(page, data->detail.user), [](StaffEditDialog &d, int result) -> std::optional<StaffEditAnswer> {
            if (result != QDialog::Accepted)
                return std::nullopt;
            return d.answer();
        });
    if (!answer)
        co_return;
    co_await cubit->updateUser(userId, answer->firstName, answer->lastName, answer->phone);
}

Job<> StoreUserDetailPage::Parts::showStatusDialog()
{
    const StoreUserDetailData *data = cubit->data();
    if (!data)
        co_return;
    // The dialog starts from the user's current status in its wire form.
    const std::optional<StaffStatusAnswer> answer = co_await openForAnswer(
        new StaffStatusDialog(page, storeUserStatusWire(data->detail.user.status)),
        [](StaffStatusDialog &d, int result) -> std::optional<StaffStatusAnswer> {
            if (result != QDialog::Accepted)
                return std::nullopt;
            return d.answer();
        });
    if (!answer)
        co_return;
    co_await cubit->changeStatus(userId, answer->status, answer->reason);
}

Job<> StoreUserDetailPage::Parts::showResetDialog()
{
    // Unlike the other answers this one is not const, so that the password can be moved into the
    // request and not copied. No loaded user data is needed here, only userId.
    std::optional<StaffResetAnswer> answer =
        co_await openForAnswer(new StaffResetDialog(page), [](StaffResetDialog &d, int result) -> std::optional<StaffResetAnswer> {
            if (result != QDialog::Accepted)
                return std::nullopt;
            return d.answer();
        });
    if (!answer)
        co_return;
    co_await cubit->resetPassword(userId, std::move(answer->password), answer->mustChange);
}

Job<> StoreUserDetailPage::Parts::showDeleteDialog()
{
    const StoreUserDetailData *data = cubit->data();
    if (!data)
        co_return;
    const QString name = data->detail.user.fullName();
    ConfirmRequest ask;
    ask.title = t("store_users.detail.delete.title");
    ask.message = t("store_users.detail.delete.confirm", {{"name", name}});
    ask.affects = {name};
    ask.confirmText = t("common.delete");
    ask.destructive = true;
    // Parts is owned by the page, so if the page goes away while the question is open, userId and
    // cubit go with it. The guarded pointer is a local of the coroutine and can still be tested;
    // that test must come before any member is used.
    QPointer<QWidget> alive(page);
    const ConfirmAnswer answer = co_await confirmAction(page, ask);
    if (!alive || !answer.confirmed)
        co_return;
    co_await cubit->deleteUser(userId);
}

// Treats the sheet's answer as the full set of direct permissions wanted and sends only the
// change. A cancelled sheet gives no value and stops, whereas an empty list is a real answer that
// revokes everything the user had.
Job<> StoreUserDetailPage::Parts::showGrantSheet()
{
    const StoreUserDetailData *data = cubit->data();
    if (!data)
        co_return;
    // A copy of the unique ids, taken before the wait. The plan is worked out against what the
    // sheet was opened with, even if the cubit's data changes in the meantime.
    QStringList current;
    for (const StoreUserPermission &p : data->directPermissions)
        if (!current.contains(p.id))
            current.append(p.id);
    const std::optional<QStringList> chosen = co_await AssignPermissionsSheet::show(page, current, catalog);
    if (!chosen)
        co_return;
    const StaffPermissionPlan plan = staffPermissionPlan(current, *chosen);
    // Exactly one request is sent for a change, and none when the selection was left as it was.
    switch (plan.kind) {
    case StaffPermissionPlan::Kind::none:
        break;
    case StaffPermissionPlan::Kind::grant:
        co_await cubit->grantPermissions(userId, plan.ids);
        break;
    case StaffPermissionPlan::Kind::revoke:
        co_await cubit->revokePermissions(userId, plan.ids);
        break;
    case StaffPermissionPlan::Kind::assign:
        co_await cubit->assignPermissions(userId, plan.ids);
        break;
    }
}

} // namespace zv
