/*
 * Builds the header and the contact, roles and permissions cards of the staff detail page, and
 * passes the user's presses on to the detail cubit. The card builders return a new frame for the
 * caller to place, while the header is redrawn inside its existing widget. The roles card comes in
 * two steps: buildRolesCard() makes the fixed controls and keeps pointers to them, then
 * fillRoles() sets their state and draws the chips, so it needs the card built first. The bulk
 * selection and the collapsed groups live in the page's parts, not in the widgets. The contact and
 * permissions cards show the data they were built from and need building again to show a change.
 */
#include "feature/staff/presentation/pages/store_user_detail_page.h"
#include "feature/staff/presentation/pages/store_user_detail_widgets.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/job.h"
#include "shared/bloc/permission_cubit.h"
#include "shared/widgets/permission_guard.h"
#include "feature/permission/presentation/widgets/status_badges.h"
#include "feature/staff/domain/repositories/store_users_repository.h"
#include "feature/staff/presentation/cubit/store_user_detail_cubit.h"
#include "feature/staff/presentation/widgets/staff_avatar.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/collapsing_header.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/loading_error.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/widget_rebuild.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace zv {

namespace {

QFont staffDetailMonospace(int pointSize)
{
    QFont mono(QStringLiteral("monospace"));
    // Where no family is called "monospace", the style hint lets Qt pick another fixed-width font.
    mono.setStyleHint(QFont::Monospace);
    mono.setPointSize(pointSize);
    return mono;
}

QColor staffDetailTertiary(const ColorScheme &scheme)
{
    // A scheme may leave its tertiary colour unset, which Qt reports as an invalid colour; the
    // secondary one stands in.
    return scheme.tertiary.isValid() ? scheme.tertiary : scheme.secondary;
}

// Sorts an action word into reading, creating, changing or deleting, ignoring case, and gives the
// group's colour. "Edit" becomes "edit" and gets the primary colour; a word outside the four
// groups, such as "export", gets the neutral onSurfaceVariant.
QColor staffActionDotColour(const QString &action, const ColorScheme &scheme)
{
    const QString a = action.toLower();
    if (a == u"read" || a == u"view" || a == u"list" || a == u"get")
        return staffDetailTertiary(scheme);
    if (a == u"create" || a == u"add" || a == u"post")
        return scheme.secondary;
    if (a == u"update" || a == u"edit" || a == u"write" || a == u"put" || a == u"patch")
        return scheme.primary;
    if (a == u"delete" || a == u"remove" || a == u"destroy")
        return scheme.error;
    return scheme.onSurfaceVariant;
}

// A row that acts like a button. It reacts on release of the left button, and only while the
// pointer is still inside, so pressing and dragging away cancels. An unset onTap is allowed.
class StaffDetailClickRow final : public QFrame {
public:
    explicit StaffDetailClickRow(QWidget *parent) : QFrame(parent) {}
    std::function<void()> onTap;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // onTap runs before the base handler, so it must not delete this row: the next statement
        // still uses it.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap)
            onTap();
        QFrame::mouseReleaseEvent(event);
    }
};

// The frame of the three cards: icon tile, title, optional trailing controls, a divider.
struct StaffDetailCard {
    QFrame *frame;
    QVBoxLayout *body;
    // Empty until a card adds its own controls; it sits at the right end of the title row.
    QHBoxLayout *trailing;
};

// The frame is returned without a parent, so the caller must place it in a layout or give it one.
// Both returned layouts belong to the frame and go with it.
StaffDetailCard staffDetailCard(const char *objectName, const QString &title, const QString &icon)
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    auto *frame = new QFrame;
    frame->setObjectName(QLatin1String(objectName));
    // The object name doubles as the style selector, which keeps the border and rounding on this
    // frame; without a selector the child widgets would inherit them.
    frame->setStyleSheet(QStringLiteral("#%1 { background: white; border: 1px solid %2; border-radius: 14px; }")
                             .arg(QLatin1String(objectName), scheme.outlineVariant.name()));
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(0);
    auto *head = new QHBoxLayout;
    head->setContentsMargins(14, 10, 10, 10);
    auto *tile = plainLabel(frame);
    tile->setFixedSize(30, 30);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(SvgIcon::pixmap(icon, scheme.onPrimaryContainer, 18));
    tile->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 8px; }").arg(scheme.primaryContainer.name()));
    auto *label = plainLabel(title, frame);
    label->setFont(AppTheme::current().font(TextRole::titleMedium));
    head->addWidget(tile);
    head->addWidget(label, 1);
    auto *trailing = new QHBoxLayout;
    head->addLayout(trailing);
    column->addLayout(head);
    auto *line = new QFrame(frame);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(scheme.outlineVariant.name()));
    column->addWidget(line);
    auto *body = new QVBoxLayout;
    body->setContentsMargins(14, 8, 14, 4);
    body->setSpacing(6);
    column->addLayout(body);
    return {frame, body, trailing};
}

// Makes one line of icon, caption and value. An invalid `valueColour`, the default, leaves the
// value in its normal colour and the icon in the muted one; a valid one tints both.
QWidget *staffInfoRow(const QString &icon, const QString &label, const QString &value, const char *objectName,
                      const QColor &valueColour = {})
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    auto *row = new QWidget;
    row->setObjectName(QLatin1String(objectName));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 2, 0, 2);
    auto *i = plainLabel(row);
    i->setPixmap(SvgIcon::pixmap(icon, valueColour.isValid() ? valueColour : scheme.onSurfaceVariant, 16));
    auto *l = plainLabel(label, row);
    // A fixed caption width makes the values of successive rows start at the same place.
    l->setFixedWidth(90);
    l->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.onSurfaceVariant.name()));
    auto *v = plainLabel(value, row);
    v->setObjectName(QStringLiteral("staffInfoValue"));
    v->setWordWrap(true);
    v->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (valueColour.isValid())
        v->setStyleSheet(QStringLiteral("color: %1;").arg(valueColour.name()));
    line->addWidget(i);
    line->addWidget(l);
    line->addWidget(v, 1);
    return row;
}

// The pill is filled with white at alpha 56 of 255, about 22 %, so the header colour shows through
// it.
PillBadge *staffDetailPill(const QString &text, QWidget *parent)
{
    // The header's own text colour: white on the amber header is not legible.
    return new PillBadge(text, {QColor(255, 255, 255, 56), AppTheme::current().scheme().onPrimary}, true, parent);
}

} // namespace

// Draws the header anew for its present size. The chosen look is kept in `look`, and lookApplied
// records that a header has been drawn with it.
void StoreUserDetailPage::Parts::renderHeader(const StoreUser &user)
{
    look = staffDetailHeaderLook(header->width(), header->height());
    lookApplied = true;
    const ColorScheme &scheme = AppTheme::current().scheme();
    const AppTheme &theme = AppTheme::current();
    // A widget holds one layout, so the old one must go before a new one can be installed below.
    // Deleting a layout leaves its widgets behind, which is why the children are retired
    // separately; on the first call there is no layout and the delete does nothing.
    delete headerContent->layout();
    for (QWidget *child : headerContent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        retireWidget(child);
    headerContent->setProperty("oneRow", look.oneRow);
    headerContent->setProperty("avatarRadius", look.avatarRadius);
    headerContent->setProperty("badges", look.badges);

    QWidget *avatar = staffAvatar(user, look.avatarRadius, QColor(255, 255, 255, 60), scheme.onPrimary, headerContent);
    // A name longer than the header ends in an ellipsis; the tooltip shows it whole.
    auto *name = new ElidedLabel(user.fullName(), headerContent);
    name->setObjectName(QStringLiteral("staffDetailName"));
    // The name shrinks with the look: the smallest look takes titleSmall, otherwise an avatar
    // radius below 44 takes titleMedium and 44 or more takes headlineSmall.
    name->setFont(theme.font(look.smallest ? TextRole::titleSmall
                                           : (look.avatarRadius < 44 ? TextRole::titleMedium : TextRole::headlineSmall)));
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    auto *handle = plainLabel(QString(u'@' + user.userName), headerContent);
    handle->setObjectName(QStringLiteral("staffDetailHandle"));
    // Stays null when the look has no room for badges; both arrangements below test it before
    // adding it.
    QWidget *badges = nullptr;
    if (look.badges) {
        badges = new QWidget(headerContent);
        badges->setObjectName(QStringLiteral("staffDetailBadges"));
        auto *flow = new FlowLayout(badges, 6, 6);
        flow->addWidget(new UserStatusBadge(user.status, badges));
        // An account without a role, or with a nameless one, gets no role pill rather than an
        // empty one.
        if (user.role && !user.role->name.isEmpty()) {
            auto *role = staffDetailPill(user.role->name, badges);
            role->setObjectName(QStringLiteral("staffDetailRolePill"));
            flow->addWidget(role);
        }
        // An unset flag counts as false, here and in the contact card.
        if (user.mustChangePassword.value_or(false)) {
            auto *lock = plainLabel(badges);
            lock->setObjectName(QStringLiteral("staffDetailLockPill"));
            lock->setFixedSize(30, 20);
            lock->setAlignment(Qt::AlignCenter);
            lock->setPixmap(SvgIcon::pixmap(QStringLiteral("warning"), scheme.onPrimary, 14));
            lock->setStyleSheet(QStringLiteral("QLabel { background: rgba(255,255,255,56); border-radius: 10px; }"));
            lock->setToolTip(t("store_users.detail.contact.must_change_password"));
            flow->addWidget(lock);
        }
    }
    if (look.oneRow) {
        auto *row = new QHBoxLayout(headerContent);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(16);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(4);
        name->setMinimumWidth(1);
        // With the Ignored policy and a minimum of 1, the layout may make the name narrower than
        // its text. A long name is then shortened instead of pushing the edit button out of the
        // header.
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        texts->addWidget(name);
        texts->addWidget(handle);
        if (badges)
            texts->addWidget(badges);
        row->addWidget(avatar, 0, Qt::AlignVCenter);
        row->addLayout(texts, 1);
        // The button is white, so its text colour is picked against white and not against the
        // header.
        const QColor editText = readableOn(scheme.primary, Qt::white);
        auto *edit = new QPushButton(SvgIcon::icon(QStringLiteral("edit"), editText, 18),
                                     t("store_users.detail.menu.edit_info"));
        edit->setObjectName(QStringLiteral("staffDetailEdit"));
        // `busy` is read at the moment of drawing; the button does not follow a later change by
        // itself.
        edit->setEnabled(!busy);
        edit->setStyleSheet(QStringLiteral("QPushButton { background: white; color: %1; border-radius: 10px; padding: 8px 14px; font-weight: 600; }")
                                .arg(editText.name()));
        // The page is the connection's context, so the slot is dropped when the page goes. The
        // dialog's job is started and not waited for.
        QObject::connect(edit, &QPushButton::clicked, page, [this] { (void)showEditDialog(); });
        // The button is made without a parent and handed to the guard, which then takes its place
        // in the row. It is tied to the "manage" right on "user", unlike the permission controls
        // further down, which ask for "assign".
        auto *guard = new PermissionGuard(edit, PermissionGuardMode::hide, QStringLiteral("user"), QStringLiteral("manage"),
                                          permissions, headerContent);
        guard->setObjectName(QStringLiteral("staffDetailEditGuard"));
        row->addWidget(guard, 0, Qt::AlignVCenter);
    } else {
        // The stacked look has no edit button.
        auto *column = new QVBoxLayout(headerContent);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(2);
        name->setAlignment(Qt::AlignCenter);
        handle->setAlignment(Qt::AlignCenter);
        // The stretch takes the spare height above the avatar, so the content rests at the bottom
        // of the header.
        column->addStretch();
        column->addWidget(avatar, 0, Qt::AlignHCenter);
        column->addWidget(name);
        column->addWidget(handle);
        if (badges)
            column->addWidget(badges, 0, Qt::AlignHCenter);
    }
}

// Email and phone get a row only when there is something to show: a missing value and an empty one
// are treated alike. User name and joining date have their rows in every case.
QWidget *StoreUserDetailPage::Parts::buildContactCard(const StoreUser &user)
{
    StaffDetailCard card = staffDetailCard("staffContactCard", t("store_users.detail.contact.title"), QStringLiteral("info"));
    if (const QString email = user.email.value_or(QString()); !email.isEmpty())
        card.body->addWidget(staffInfoRow(QStringLiteral("inbox"), t("store_users.fields.email"), email, "staffContactEmail"));
    if (const QString phone = user.phoneNumber.value_or(QString()); !phone.isEmpty())
        card.body->addWidget(staffInfoRow(QStringLiteral("nav"), t("store_users.fields.phone"), phone, "staffContactPhone"));
    card.body->addWidget(staffInfoRow(QStringLiteral("home_manage_accounts"), t("store_users.fields.username"),
                                      QString(u'@' + user.userName), "staffContactUserName"));
    card.body->addWidget(staffInfoRow(QStringLiteral("home_calendar_week"), t("store_users.detail.contact.joined"),
                                      staffJoinedDate(user.createdAt), "staffContactJoined"));
    if (user.mustChangePassword.value_or(false))
        card.body->addWidget(staffInfoRow(QStringLiteral("warning"), t("store_users.detail.contact.note"),
                                          t("store_users.detail.contact.must_change_password"), "staffContactNote",
                                          staffDetailTertiary(AppTheme::current().scheme())));
    return card.frame;
}

// Makes the controls that survive a redraw and stores them in members for fillRoles(). It does not
// call fillRoles() itself, so until that runs there are no chips and the bulk rows are not yet
// hidden.
QWidget *StoreUserDetailPage::Parts::buildRolesCard()
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    StaffDetailCard card = staffDetailCard("staffRolesCard", t("store_users.detail.role.title"), QStringLiteral("account_tree"));
    bulkToggle = new QToolButton(card.frame);
    bulkToggle->setObjectName(QStringLiteral("staffRolesBulk"));
    bulkToggle->setAutoRaise(true);
    bulkToggle->setIcon(SvgIcon::icon(QStringLiteral("check_circle"), scheme.primary, 20));
    bulkToggle->setToolTip(t("store_users.detail.change_role.bulk"));
    // Entering and leaving bulk mode both start from an empty selection, so earlier picks do not
    // return unseen.
    QObject::connect(bulkToggle, &QToolButton::clicked, page, [this] {
        bulkMode = !bulkMode;
        bulkSelection.clear();
        fillRoles();
    });
    card.trailing->addWidget(bulkToggle);
    roleSearch = new QLineEdit(card.frame);
    roleSearch->setObjectName(QStringLiteral("staffRolesSearch"));
    roleSearch->setPlaceholderText(t("store_users.detail.change_role.search"));
    // Typing redraws the chips but not this field, which therefore keeps its text, cursor and
    // focus.
    QObject::connect(roleSearch, &QLineEdit::textChanged, page, [this] { fillRoles(); });
    card.body->addWidget(roleSearch);
    bulkRows = new QWidget(card.frame);
    auto *rows = new QVBoxLayout(bulkRows);
    rows->setContentsMargins(0, 0, 0, 0);
    auto *first = new QHBoxLayout;
    bulkCount = plainLabel(bulkRows);
    bulkCount->setObjectName(QStringLiteral("staffRolesSelected"));
    bulkSelectAll = new QPushButton(t("common.select_all"), bulkRows);
    bulkSelectAll->setObjectName(QStringLiteral("staffRolesSelectAll"));
    bulkClear = new QPushButton(t("common.clear"), bulkRows);
    bulkClear->setObjectName(QStringLiteral("staffRolesClear"));
    first->addWidget(bulkCount, 1);
    first->addWidget(bulkSelectAll);
    first->addWidget(bulkClear);
    auto *second = new QHBoxLayout;
    bulkGrant = new QPushButton(t("common.grant"), bulkRows);
    bulkGrant->setObjectName(QStringLiteral("staffRolesGrant"));
    bulkRemove = new QPushButton(t("common.remove"), bulkRows);
    bulkRemove->setObjectName(QStringLiteral("staffRolesRemove"));
    bulkClearAll = new QPushButton(t("common.clear_all"), bulkRows);
    bulkClearAll->setObjectName(QStringLiteral("staffRolesClearAll"));
    second->addWidget(bulkGrant);
    second->addWidget(bulkRemove);
    second->addStretch();
    second->addWidget(bulkClearAll);
    rows->addLayout(first);
    rows->addLayout(second);
    // Selects what the search lets through, replacing the earlier picks. With five roles of which
    // two match the text, the selection becomes those two, even if another had been picked before.
    QObject::connect(bulkSelectAll, &QPushButton::clicked, page, [this] {
        bulkSelection.clear();
        const StoreUserDetailData *data = cubit->data();
        for (const StaffListedRole &role :
             staffListedRoles(choices(), data ? data->roles : QList<StoreUserRole>{}, roleSearch->text()))
            bulkSelection.insert(role.id);
        fillRoles();
    });
    // Empties the picks on the page and changes nothing on the account, unlike the clear-all
    // button below.
    QObject::connect(bulkClear, &QPushButton::clicked, page, [this] {
        bulkSelection.clear();
        fillRoles();
    });
    QObject::connect(bulkGrant, &QPushButton::clicked, page, [this] { (void)bulkChange(true); });
    QObject::connect(bulkRemove, &QPushButton::clicked, page, [this] { (void)bulkChange(false); });
    // Takes every role from the account, whatever is selected.
    QObject::connect(bulkClearAll, &QPushButton::clicked, page,
                     [this] { (void)cubit->revokeAllRoles(userId); });
    card.body->addWidget(bulkRows);
    chipBox = new QWidget(card.frame);
    chipBox->setObjectName(QStringLiteral("staffRoleChips"));
    // The constructor installs the layout on chipBox, so no pointer is kept; fillRoles() fetches
    // it with chipBox->layout().
    new FlowLayout(chipBox, 8, 8);
    card.body->addWidget(chipBox);
    return card.frame;
}

// Grants or revokes the selected roles, sending just those the change would affect. The data
// pointer leads into the cubit's state, which the change replaces, so it is not used after the
// wait.
Job<> StoreUserDetailPage::Parts::bulkChange(bool grant)
{
    const StoreUserDetailData *data = cubit->data();
    if (!data)
        co_return;
    QSet<QString> assigned;
    for (const StoreUserRole &role : data->roles)
        assigned.insert(role.id);
    QStringList ids;
    // When granting, this keeps the ids not yet assigned; when revoking, the assigned ones. With a
    // and b assigned and b and c selected, a grant sends c and a removal sends b.
    for (const QString &id : std::as_const(bulkSelection))
        if (assigned.contains(id) != grant)
            ids.append(id);
    // A QSet has no fixed order; sorting makes the request the same for the same selection.
    ids.sort();
    // A selection that would change nothing is answered with a notice, and no request is made.
    if (ids.isEmpty()) {
        AppMessage::info(page, t(grant ? "store_users.detail.change_role.nothing_to_grant"
                                       : "store_users.detail.change_role.nothing_to_revoke"));
        co_return;
    }
    if (grant)
        co_await cubit->grantRoles(userId, ids);
    else
        co_await cubit->revokeRoles(userId, ids);
    // Only the ids that were sent leave the selection. In the example above, b stays selected
    // after the grant, as does a role picked while the request was running.
    for (const QString &id : ids)
        bulkSelection.remove(id);
    fillRoles();
}

// Brings the whole roles card in line with the cubit's data, the search text, the bulk mode and
// the selection. It changes none of these, so it can be called after a change to any of them;
// without data it shows the account as having no roles.
void StoreUserDetailPage::Parts::fillRoles()
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    const StoreUserDetailData *data = cubit->data();
    const QList<StoreUserRole> assignedRoles = data ? data->roles : QList<StoreUserRole>{};
    // The ids under way count only in the state for running role changes; in the other states no
    // chip is marked as updating.
    const QSet<QString> updating = std::holds_alternative<StoreUserDetailRolesUpdating>(cubit->current()) && data
        ? data->updatingRoleIds
        : QSet<QString>{};
    QSet<QString> assigned;
    for (const StoreUserRole &role : assignedRoles)
        assigned.insert(role.id);
    const QList<StaffListedRole> listed = staffListedRoles(choices(), assignedRoles, roleSearch->text());

    bulkToggle->setEnabled(!busy);
    bulkToggle->setToolTip(bulkMode ? t("common.close") : t("store_users.detail.change_role.bulk"));
    bulkToggle->setChecked(bulkMode);
    bulkRows->setVisible(bulkMode);
    // Counts the whole selection. A new search text does not clear it, so the number can include
    // picks whose chips are filtered out at the moment.
    bulkCount->setText(t("store_users.detail.change_role.selected") + QStringLiteral(": ")
                       + QString::number(bulkSelection.size()));
    bulkSelectAll->setEnabled(!listed.isEmpty());
    bulkClear->setEnabled(!bulkSelection.isEmpty());
    bulkGrant->setEnabled(!bulkSelection.isEmpty());
    bulkRemove->setEnabled(!bulkSelection.isEmpty());
    // Depends on the roles the account has, not on the selection, as the button ignores the
    // selection.
    bulkClearAll->setEnabled(!assignedRoles.isEmpty());

    QLayout *flow = chipBox->layout();
    // A chip's own press may have brought this state: the chips are retired, not deleted under it.
    clearLayout(flow);
    if (listed.isEmpty()) {
        auto *none = plainLabel(t("common.no_data_available"), chipBox);
        none->setObjectName(QStringLiteral("staffRolesNone"));
        flow->addWidget(none);
    }
    for (const StaffListedRole &role : listed) {
        const bool isAssigned = assigned.contains(role.id);
        const bool isUpdating = updating.contains(role.id);
        // "Selected" has two meanings: picked in bulk mode, assigned outside it. It decides the
        // chip's colours and its checked state.
        const bool selected = bulkMode ? bulkSelection.contains(role.id) : isAssigned;
        // The leading mark tells about the account in both modes, and a running change takes
        // precedence over it. An assigned role X reads "● X ✓" normally, "● X" in bulk mode and "◌
        // X ✓" while it is being changed.
        const QString mark = isUpdating ? QStringLiteral("◌ ") : (isAssigned ? QStringLiteral("● ") : QStringLiteral("○ "));
        const QString check = !bulkMode && selected ? QStringLiteral(" ✓") : QString();
        auto *chip = new QPushButton(mark + role.name + check, chipBox);
        chip->setObjectName(QStringLiteral("staffRoleChip"));
        chip->setProperty("roleId", role.id);
        chip->setProperty("assigned", isAssigned);
        chip->setProperty("updating", isUpdating);
        // Qt flips a checkable button before it sends clicked. The colours come from `selected`
        // and not from the checked state, so the chip looks the same until it is redrawn.
        chip->setCheckable(true);
        chip->setChecked(selected);
        chip->setEnabled(!busy && !isUpdating);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setStyleSheet(selected ? QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 14px; padding: 5px 12px; }")
                                           .arg(scheme.primaryContainer.name(), scheme.onPrimaryContainer.name())
                                     : QStringLiteral("QPushButton { background: transparent; border: 1px solid %1; border-radius: 14px; padding: 5px 12px; }")
                                           .arg(scheme.outlineVariant.name()));
        // The loop's role is gone by the time of a click, so the id is copied. isAssigned is
        // copied too: a chip acts on the roles as they were when it was drawn, so the chips must
        // be redrawn after a role change.
        const QString id = role.id;
        QObject::connect(chip, &QPushButton::clicked, page, [this, id, isAssigned] {
            if (bulkMode) {
                // remove() returns false when the id was not in the set, which makes this a
                // toggle.
                if (!bulkSelection.remove(id))
                    bulkSelection.insert(id);
                // This retires the chip whose click is being handled, so nothing after it may
                // touch the chip.
                fillRoles();
                return;
            }
            if (isAssigned)
                (void)cubit->revokeRoles(userId, {id});
            else
                (void)cubit->grantRoles(userId, {id});
        });
        flow->addWidget(chip);
    }
    // Other chips may need another number of lines; this makes the surrounding layout ask for the
    // height again.
    chipBox->updateGeometry();
}

// Builds the card from the data given and keeps no reference to it: the click handlers copy the
// ids and names they need. The buttons' enabled state is likewise that of the moment of building.
QWidget *StoreUserDetailPage::Parts::buildPermissionsCard(const StoreUserDetailData &data)
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    StaffDetailCard card = staffDetailCard("staffPermissionsCard", t("store_users.detail.permissions.title"),
                                           QStringLiteral("home_admin_panel"));
    auto *headRow = new QHBoxLayout;
    auto *texts = new QVBoxLayout;
    auto *direct = plainLabel(QStringLiteral("Direct permissions"), card.frame);
    QFont semi = direct->font();
    semi.setWeight(QFont::DemiBold);
    direct->setFont(semi);
    auto *hint = plainLabel(data.directPermissions.isEmpty() ? QStringLiteral("Direct overrides are not assigned yet.")
                                                              : QStringLiteral("Tap grant to add overrides or use remove on each permission."),
                            card.frame);
    hint->setObjectName(QStringLiteral("staffPermissionsHint"));
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(scheme.onSurfaceVariant.name()));
    texts->addWidget(direct);
    texts->addWidget(hint);
    headRow->addLayout(texts, 1);
    if (!data.directPermissions.isEmpty()) {
        auto *count = new PillBadge(QString::number(data.directPermissions.size()),
                                    {scheme.secondaryContainer, scheme.onSecondaryContainer}, true, card.frame);
        count->setObjectName(QStringLiteral("staffDirectCount"));
        headRow->addWidget(count);
    }
    // Made without a parent, since the guard below takes it over.
    auto *grant = new QPushButton(SvgIcon::icon(QStringLiteral("add"), scheme.primary, 18), QStringLiteral("Grant"));
    grant->setObjectName(QStringLiteral("staffPermissionsGrant"));
    grant->setEnabled(!busy);
    QObject::connect(grant, &QPushButton::clicked, page, [this] { (void)showGrantSheet(); });
    auto *grantGuard = new PermissionGuard(grant, PermissionGuardMode::hide, QStringLiteral("user"), QStringLiteral("assign"),
                                           permissions, card.frame);
    grantGuard->setObjectName(QStringLiteral("staffPermissionsGrantGuard"));
    headRow->addWidget(grantGuard);
    card.body->addLayout(headRow);

    // Summed over the groups drawn below, so the pill matches the permission lines on the card:
    // groups of three and two give "Direct: 5". The effective number comes from the account's own
    // permission list instead.
    qsizetype directCount = 0;
    for (const StoreUserPermissionResourceGroup &group : data.permissionGroups)
        directCount += group.permissions.size();
    auto *summary = new QFrame(card.frame);
    summary->setObjectName(QStringLiteral("staffPermissionsSummary"));
    summary->setStyleSheet(QStringLiteral("#staffPermissionsSummary { background: %1; border-radius: 10px; }")
                               .arg(scheme.surfaceContainerLow.name()));
    auto *pills = new QHBoxLayout(summary);
    pills->setContentsMargins(10, 8, 10, 8);
    auto *effective = new PillBadge(QStringLiteral("Effective: ") + QString::number(data.detail.permissions.size()),
                                    {scheme.primaryContainer, scheme.onPrimaryContainer}, false, summary);
    effective->setObjectName(QStringLiteral("staffEffectiveCount"));
    auto *directPill = new PillBadge(QStringLiteral("Direct: ") + QString::number(directCount),
                                     {scheme.tertiaryContainer, scheme.onTertiaryContainer}, false, summary);
    directPill->setObjectName(QStringLiteral("staffDirectSummary"));
    pills->addWidget(effective);
    pills->addWidget(directPill);
    pills->addStretch();
    card.body->addWidget(summary);

    // Without groups the loop below adds nothing, so this line fills the space.
    if (data.permissionGroups.isEmpty()) {
        auto *none = plainLabel(QStringLiteral("No direct permissions assigned"), card.frame);
        none->setObjectName(QStringLiteral("staffNoDirect"));
        none->setAlignment(Qt::AlignCenter);
        none->setContentsMargins(0, 12, 0, 12);
        card.body->addWidget(none);
    }
    for (const StoreUserPermissionResourceGroup &group : data.permissionGroups) {
        auto *tile = new QWidget(card.frame);
        tile->setObjectName(QStringLiteral("staffPermissionGroup"));
        tile->setProperty("resource", group.resource);
        auto *column = new QVBoxLayout(tile);
        column->setContentsMargins(0, 4, 0, 4);
        column->setSpacing(2);
        auto *head = new StaffDetailClickRow(tile);
        head->setObjectName(QStringLiteral("staffPermissionGroupHead"));
        head->setCursor(Qt::PointingHandCursor);
        auto *row = new QHBoxLayout(head);
        row->setContentsMargins(0, 4, 0, 4);
        auto *titles = new QVBoxLayout;
        auto *title = plainLabel(staffTitleize(group.resource), head);
        title->setObjectName(QStringLiteral("staffPermissionGroupTitle"));
        title->setFont(semi);
        titles->addWidget(title);
        // A group that names no module gets no second line, which would otherwise leave an empty
        // gap under the title.
        if (!group.modules.isEmpty()) {
            QStringList modules;
            for (const QString &m : group.modules)
                modules.append(staffTitleize(m));
            auto *sub = plainLabel(modules.join(QStringLiteral(" • ")), head);
            sub->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(scheme.onSurfaceVariant.name()));
            titles->addWidget(sub);
        }
        row->addLayout(titles, 1);
        row->addWidget(new PillBadge(QString::number(group.permissions.size()),
                                     {scheme.surfaceContainerHighest, scheme.onSurfaceVariant}, true, head));
        auto *arrow = plainLabel(head);
        row->addWidget(arrow);
        column->addWidget(head);
        auto *lines = new QWidget(tile);
        lines->setObjectName(QStringLiteral("staffPermissionLines"));
        auto *linesColumn = new QVBoxLayout(lines);
        linesColumn->setContentsMargins(4, 0, 0, 0);
        for (const StoreUserPermission &p : group.permissions) {
            auto *line = new QHBoxLayout;
            auto *dot = plainLabel(lines);
            dot->setObjectName(QStringLiteral("staffActionDot"));
            dot->setFixedSize(8, 8);
            // A radius of 4, half the side of 8, turns the square into a round dot.
            dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;").arg(staffActionDotColour(p.action, scheme).name()));
            auto *codeColumn = new QVBoxLayout;
            codeColumn->setSpacing(0);
            auto *code = plainLabel(p.permission, lines);
            code->setObjectName(QStringLiteral("staffPermissionCode"));
            code->setFont(staffDetailMonospace(9));
            auto *meta = plainLabel(p.module + QStringLiteral(" • ") + p.action, lines);
            meta->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(scheme.onSurfaceVariant.name()));
            codeColumn->addWidget(code);
            codeColumn->addWidget(meta);
            auto *revoke = new QToolButton;
            revoke->setObjectName(QStringLiteral("staffPermissionRevoke"));
            revoke->setProperty("permissionId", p.id);
            revoke->setAutoRaise(true);
            revoke->setIcon(SvgIcon::icon(QStringLiteral("close"), scheme.error, 18));
            revoke->setToolTip(QStringLiteral("Revoke"));
            revoke->setEnabled(!busy);
            // `p` refers into the data passed in, which may be gone when the button is pressed;
            // the copied id stays with the handler.
            const QString id = p.id;
            QObject::connect(revoke, &QToolButton::clicked, page,
                             [this, id] { (void)cubit->revokePermissions(userId, {id}); });
            auto *revokeGuard = new PermissionGuard(revoke, PermissionGuardMode::hide, QStringLiteral("user"),
                                                    QStringLiteral("assign"), permissions, lines);
            revokeGuard->setObjectName(QStringLiteral("staffPermissionRevokeGuard"));
            line->addWidget(dot, 0, Qt::AlignVCenter);
            line->addLayout(codeColumn, 1);
            line->addWidget(revokeGuard);
            linesColumn->addLayout(line);
        }
        column->addWidget(lines);
        const QString resource = group.resource;
        // Shows or hides a group's lines and sets its arrow, both for the first drawing and for
        // each click. It outlives this method inside onTap, so it holds its own copy of the
        // colours; the two widgets it points to sit in the same tile as the row that calls it.
        auto apply = [lines, arrow, scheme](bool isCollapsed) {
            lines->setVisible(!isCollapsed);
            QPixmap down = SvgIcon::pixmap(QStringLiteral("arrow_down"), scheme.onSurfaceVariant, 18);
            // One picture serves both states: the down arrow for an open group, the same arrow
            // given a quarter turn for a collapsed one.
            if (isCollapsed)
                down = down.transformed(QTransform().rotate(90));
            arrow->setPixmap(down);
            arrow->setProperty("collapsed", isCollapsed);
        };
        // The collapsed state is kept by resource name outside the card, so a group the user
        // closed stays closed when the card is built again. A resource not seen before is open.
        apply(collapsed.value(resource, false));
        head->onTap = [this, resource, apply] {
            // The stored state is read at the click, not captured. For a new resource the first
            // click finds nothing, takes that as open, stores true and hides the lines; the second
            // stores false and shows them.
            const bool next = !collapsed.value(resource, false);
            collapsed.insert(resource, next);
            apply(next);
        };
        card.body->addWidget(tile);
    }
    return card.frame;
}

} // namespace zv
