/*
 * Builds the roles tab of a store's hub: a refreshable list of role cards, a floating button that
 * opens a dialog for a new role, and taps that push a role's detail page. The tab and the dialog
 * listen to the same roles cubit, so its actionLoading flag blocks the create button in both while
 * a change runs. Each state change rebuilds the cards from the cubit's state. After a role is
 * created, or once the push of a detail page completes, the hub's access meta is loaded again as
 * well, because the staff tab takes its role choices from there.
 */
#include "feature/store_management/presentation/pages/store_hub_widgets.h"

#include "core/routing/navigator.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/async.h"
#include "core/utils/job.h"
#include "feature/permission/presentation/widgets/status_badges.h"
#include "feature/store_management/presentation/cubit/store_roles_cubit.h"
#include "feature/store_management/presentation/pages/store_admin_role_detail_page.h"
#include "feature/store_management/presentation/widgets/admin_role_status_badge.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/dialog_answer.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace zv::store_admin::hub {

namespace {

const QString kRolesTag = QStringLiteral("[StoreHubRoles]");

// Asks for a new role's name; stays open on a failure with the failure's text as a toast.
class RolesCreateDialog final : public QDialog {
public:
    RolesCreateDialog(StoreHubHolders &holders, QWidget *parent)
        : QDialog(parent), m_holders(holders), m_storeId(holders.store().id), m_roles(holders.roles())
    {
        setObjectName(QStringLiteral("createRoleDialog"));
        setWindowTitle(t("store_management.roles.create"));
        setMinimumWidth(380);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(24, 20, 24, 16);
        column->setSpacing(12);
        auto *title = plainLabel(t("store_management.roles.create"), this);
        title->setFont(AppTheme::current().font(TextRole::titleLarge));
        column->addWidget(title);
        auto *label = plainLabel(t("roles.fields.name"), this);
        m_name = new QLineEdit(this);
        m_name->setObjectName(QStringLiteral("createRoleName"));
        m_name->setPlaceholderText(t("roles.fields.name"));
        m_name->setMinimumHeight(36);
        column->addWidget(label);
        column->addWidget(m_name);
        auto *buttons = new QHBoxLayout;
        buttons->addStretch(1);
        auto *cancel = new QPushButton(t("common.cancel"), this);
        cancel->setObjectName(QStringLiteral("createRoleCancel"));
        // Dialog buttons are auto-default unless told otherwise. Without this, Cancel would become
        // the default button on getting the focus, and Enter would then close the dialog instead
        // of creating the role.
        cancel->setAutoDefault(false);
        m_create = new QPushButton(t("common.create"), this);
        m_create->setObjectName(QStringLiteral("createRoleSubmit"));
        m_create->setProperty("variant", QStringLiteral("filled"));
        m_create->setDefault(true);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        connect(m_create, &QPushButton::clicked, this, [this] { (void)create(); });
        buttons->addWidget(cancel);
        buttons->addWidget(m_create);
        column->addLayout(buttons);
        connect(m_roles, &StateHolder::stateChanged, this, [this] { renderButton(); });
        // An action may already be running when the dialog opens, and the signal only reports
        // later changes, so the first state is read here.
        renderButton();
        m_name->setFocus();
    }

private:
    // With the cubit gone the button stays enabled, but create() then returns before it does
    // anything.
    void renderButton() { m_create->setEnabled(!m_roles || !m_roles->state().actionLoading); }

    // Runs on the submit button or Enter. A name of nothing but spaces is trimmed to empty and
    // ends here without a message, leaving the dialog open.
    Job<> create()
    {
        const QString name = m_name->text().trimmed();
        if (name.isEmpty() || !m_roles || m_roles->state().actionLoading)
            co_return;
        // Becomes null if the cubit is destroyed during the request, which is why the failure text
        // below checks it before reading the state.
        QPointer<StoreRolesCubit> roles(m_roles);
        const QString storeId = m_storeId;
        const bool done = co_await roles->createRole(storeId, name);
        if (done) {
            // The dialog is the tab's child, so the hub's holders are still there.
            m_holders.reloadMeta();
            // The meta load was started without waiting for it, so the dialog closes at once and
            // the new choices arrive later.
            accept();
            co_return;
        }
        // createRole() answers with a bool alone, so the reason for a failure is read from the
        // cubit's state.
        AppMessage::error(this, roles ? roles->state().error.value_or(t("common.error_occurred")) : t("common.error_occurred"));
    }

private:
    // Borrowed, so the holders must outlive the dialog.
    StoreHubHolders &m_holders;
    QString m_storeId;
    QPointer<StoreRolesCubit> m_roles;
    QLineEdit *m_name = nullptr;
    QPushButton *m_create = nullptr;
};

// The pill that marks a provisioned admin role on its card. The style sheet selects by object name
// so that the background and the rounding stay on the frame and are not passed on to the icon and
// text inside it.
QWidget *rolesCeilingBadge(QWidget *parent)
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    auto *badge = new QFrame(parent);
    badge->setObjectName(QStringLiteral("roleCeilingBadge"));
    badge->setToolTip(t("store_management.roles.ceiling_tooltip"));
    badge->setStyleSheet(QStringLiteral("#roleCeilingBadge { background: %1; border-radius: 9px; }").arg(scheme.tertiaryContainer.name()));
    auto *row = new QHBoxLayout(badge);
    row->setContentsMargins(6, 1, 8, 1);
    row->setSpacing(4);
    auto *icon = plainLabel(badge);
    icon->setPixmap(SvgIcon::pixmap(QStringLiteral("verified"), scheme.onTertiaryContainer, 14));
    auto *text = plainLabel(t("store_management.roles.ceiling_badge"), badge);
    text->setStyleSheet(QStringLiteral("color: %1; font-size: 9pt; font-weight: 600;").arg(scheme.onTertiaryContainer.name()));
    row->addWidget(icon);
    row->addWidget(text);
    return badge;
}

// Borrows the roles cubit and keeps no role data of its own, so a redraw needs nothing but the
// cubit's current state.
class RolesTabView final : public QWidget {
public:
    RolesTabView(StoreHubHolders &holders, QWidget *parent)
        : QWidget(parent), m_holders(holders), m_roles(holders.roles())
    {
        setObjectName(QStringLiteral("storeHubRolesTab"));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        m_frame = new HubTabFrame(QStringLiteral("rolesTab"), this);
        column->addWidget(m_frame);
        m_frame->setFloatingButton(t("store_management.roles.create"), [this] {
            auto *dialog = new RolesCreateDialog(m_holders, this);
            // The dialog is passed as an argument and not captured: a coroutine copies its
            // parameters into its frame, while captures live in the lambda object, which is a
            // temporary here and gone after this statement.
            detach([](QDialog *opened) -> QCoro::Task<> { co_await openDialog(opened); }(dialog), kRolesTag);
        });
        setHubLoader(m_frame, m_roles, holders.store().id);
        connect(m_roles, &StateHolder::stateChanged, this, [this] { render(); });
        // holders.roles() may have made the cubit and started its load before the signal was
        // connected, so the state reached by now is drawn directly.
        render();
    }

private:
    // Draws the whole tab from the cubit's state. The floating button is set before the early
    // return so that it also follows actionLoading when a status view is shown.
    void render()
    {
        const StoreRolesState &state = m_roles->state();
        m_frame->floatingButton()->setEnabled(!state.actionLoading);
        // Takes over only while there are no roles: if a reload fails with three roles listed,
        // this returns false and the three cards stay on screen.
        if (m_frame->showStatus(state.status, state.roles.isEmpty(), state.error, true))
            return;
        QList<QWidget *> cards;
        for (const AdminStoreRole &role : state.roles)
            cards.append(card(role, state.actionLoading));
        m_frame->showList(cards, QStringLiteral("home_admin_panel"), t("store_management.roles.empty"));
    }

    // Builds one card without a parent; showList() gives it one. `role` refers into the cubit's
    // state and is good for this call only, so the handlers below keep a copy of the id.
    QWidget *card(const AdminStoreRole &role, bool busy)
    {
        const ColorScheme &scheme = AppTheme::current().scheme();
        auto *card = new HubTapCard(QStringLiteral("roleCard"), nullptr);
        card->setProperty("roleId", role.id);
        card->setCursor(busy ? Qt::ArrowCursor : Qt::PointingHandCursor);
        auto *row = new QHBoxLayout(card);
        row->setContentsMargins(12, 10, 8, 10);
        row->setSpacing(12);
        QLabel *avatar = hubAvatar(role.name, 22, scheme.primaryContainer, scheme.onPrimaryContainer, card);
        // Replaces the initial that hubAvatar() took from the name with the role's own. The radius
        // of 22 gives a 44 px circle.
        avatar->setText(role.initial());
        row->addWidget(avatar);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(4);
        auto *first = new QHBoxLayout;
        first->setSpacing(6);
        QLabel *name = hubElidedLabel(role.name, card);
        name->setObjectName(QStringLiteral("roleCardName"));
        name->setFont(AppTheme::current().font(TextRole::titleSmall));
        // The name takes the spare width and is the part that gets cut, so the badges after it
        // keep their full size.
        first->addWidget(name, 1);
        if (role.isProvisionedAdmin)
            first->addWidget(rolesCeilingBadge(card));
        first->addWidget(adminRoleStatusBadge(role, card));
        texts->addLayout(first);
        auto *second = new QHBoxLayout;
        second->setSpacing(8);
        if (!role.code.isEmpty()) {
            auto *code = plainLabel(card);
            code->setObjectName(QStringLiteral("roleCardCode"));
            code->setTextFormat(Qt::PlainText);
            QFont mono(QStringLiteral("monospace"));
            mono.setStyleHint(QFont::Monospace);
            mono.setPointSize(9);
            // Set before the text is cut below, since fontMetrics() measures with the label's
            // current font.
            code->setFont(mono);
            // Codes are short words; a long one is cut at a fixed width so the count keeps its place.
            code->setText(code->fontMetrics().elidedText(role.code, Qt::ElideRight, 160));
            // The texts differ only when the code was cut, so a code that fits gets no tooltip.
            if (code->text() != role.code)
                code->setToolTip(plainToolTip(role.code));
            code->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.onSurfaceVariant.name()));
            second->addWidget(code);
        }
        QLabel *count = hubChipLabel(t("store_management.roles.permission_count", {{"count", QString::number(role.permissionCount)}}),
                                     scheme.secondaryContainer, card);
        count->setObjectName(QStringLiteral("roleCardPermissionCount"));
        second->addWidget(count);
        second->addStretch(1);
        texts->addLayout(second);
        row->addLayout(texts, 1);
        auto *shield = new QToolButton(card);
        shield->setObjectName(QStringLiteral("roleCardPermissions"));
        shield->setAutoRaise(true);
        shield->setFixedSize(36, 36);
        shield->setIcon(SvgIcon::icon(QStringLiteral("home_admin_panel"), scheme.primary, 22));
        shield->setToolTip(t("store_management.roles.edit_permissions"));
        shield->setEnabled(!busy);
        row->addWidget(shield);
        auto *chevron = plainLabel(card);
        chevron->setPixmap(SvgIcon::pixmap(QStringLiteral("home_chevron_right"), scheme.onSurfaceVariant, 20));
        row->addWidget(chevron);
        // A busy card gets no handlers at all. The state change that ends the action rebuilds the
        // cards, and the new ones are connected again.
        if (!busy) {
            const QString id = role.id;
            card->onTap = [this, id] { (void)openDetail(id, false); };
            // Same page as a tap on the card, but opened with its permissions. The button handles
            // its own click, so the card's onTap does not run as well.
            connect(shield, &QToolButton::clicked, this, [this, id] { (void)openDetail(id, true); });
        }
        return card;
    }

    // The id is taken by value because the card and the handler that called this may be replaced
    // by a redraw while the coroutine is suspended.
    Job<> openDetail(QString roleId, bool openPermissions)
    {
        Navigator *navigator = Navigator::holding(m_holders.page());
        // Reads the live flag, not the one the card was built with, and also gives up when no
        // navigator holds the hub's page.
        if (!navigator || m_roles->state().actionLoading)
            co_return;
        QPointer<StoreRolesCubit> roles(m_roles);
        const QString storeId = m_holders.store().id;
        QWidget *page = storeRoleDetailPage(m_holders.store(), roleId, openPermissions, m_holders.repository());
        co_await navigator->pushPage(page, RouteSettings{QStringLiteral("/store-role-detail"), {}});
        // The hub may have been closed in the meantime. Its holders own the cubit, so a null here
        // means that m_holders is gone too and must not be touched.
        if (!roles)
            co_return;
        // The detail page was given the repository and not this cubit, so the list can't follow
        // what was changed there. No result is read from the push, so the load runs even if
        // nothing changed.
        co_await roles->load(storeId);
        m_holders.reloadMeta();
    }

    StoreHubHolders &m_holders;
    // Owned by the holders; a plain pointer, so this view must not outlive them.
    StoreRolesCubit *m_roles;
    HubTabFrame *m_frame = nullptr;
};

} // namespace

// Building the tab is also what makes the roles cubit and starts its first load, unless something
// asked the holders for it earlier.
QWidget *createRolesTab(StoreHubHolders &holders, QWidget *parent)
{
    return new RolesTabView(holders, parent);
}

} // namespace zv::store_admin::hub
