/*
 * Builds the staff tab of a store's hub, where each member's card carries a combo box that changes
 * the member's role as soon as another one is picked. Two cubits feed it: the staff list gives the
 * members and the busy flag, the access meta gives the roles on offer, and a change in either
 * redraws the cards. A pick goes through the staff cubit, and a toast tells how it ended.
 */
#include "feature/store_management/presentation/pages/store_hub_widgets.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "feature/store_management/presentation/cubit/store_roles_cubit.h"
#include "feature/store_management/presentation/cubit/store_staff_list_cubit.h"
#include "feature/store_management/presentation/widgets/admin_create_staff_sheet.h"
#include "feature/store_management/presentation/widgets/store_role_choices.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zv::store_admin::hub {

namespace {

class StaffTabView final : public QWidget {
public:
    // Asking the holders for both cubits makes them and starts their loads if this is the first
    // use, so the two results can arrive in either order.
    StaffTabView(StoreHubHolders &holders, QWidget *parent)
        : QWidget(parent), m_holders(holders), m_staff(holders.staff()), m_meta(holders.meta())
    {
        setObjectName(QStringLiteral("storeHubStaffTab"));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        m_frame = new HubTabFrame(QStringLiteral("staffTab"), this);
        column->addWidget(m_frame);
        // The sheet works on the same staff and meta instances as this tab, so changes of their
        // state while it is open are drawn here too.
        m_frame->setFloatingButton(t("store_users.list.add_staff"), [this] {
            (void)AdminCreateStaffSheet::show(m_holders.page(), m_holders.store(), m_staff, m_meta);
        });
        // Covers the staff list alone: a pull or a retry does not load the roles again.
        setHubLoader(m_frame, m_staff, holders.store().id);
        connect(m_staff, &StateHolder::stateChanged, this, [this] { render(); });
        // Cards drawn before the roles arrive have a disabled combo box; this redraw fills and
        // enables it.
        connect(m_meta, &StateHolder::stateChanged, this, [this] { render(); });
        render();
    }

private:
    void render()
    {
        const StoreStaffListState &state = m_staff->state();
        m_frame->floatingButton()->setEnabled(!state.actionLoading);
        // Decided by the staff list only. If the meta has no roles, the members are still listed
        // and just can't be given another role.
        if (m_frame->showStatus(state.status, state.users.isEmpty(), state.error, true))
            return;
        const QList<AdminStoreRole> roles = m_meta->roles();
        QList<QWidget *> cards;
        for (const StoreStaffUser &user : state.users)
            cards.append(card(user, roles, state.actionLoading));
        m_frame->showList(cards, QStringLiteral("home_manage_accounts"), t("store_management.staff.empty"));
    }

    QWidget *card(const StoreStaffUser &user, const QList<AdminStoreRole> &roles, bool busy)
    {
        const ColorScheme &scheme = AppTheme::current().scheme();
        // Used for its outline: onTap stays empty, so a click on the card itself does nothing.
        auto *card = new HubTapCard(QStringLiteral("staffCard"), nullptr);
        card->setProperty("staffId", user.id);
        auto *column = new QVBoxLayout(card);
        column->setContentsMargins(12, 10, 12, 10);
        column->setSpacing(8);
        auto *row = new QHBoxLayout;
        row->setSpacing(12);
        row->addWidget(hubAvatar(user.name, 20, scheme.tertiaryContainer, scheme.onTertiaryContainer, card));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *name = plainLabel(user.name, card);
        name->setObjectName(QStringLiteral("staffName"));
        name->setFont(AppTheme::current().font(TextRole::titleSmall));
        texts->addWidget(name);
        if (user.email) {
            auto *email = plainLabel(*user.email, card);
            email->setObjectName(QStringLiteral("staffEmail"));
            email->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.onSurfaceVariant.name()));
            texts->addWidget(email);
        }
        row->addLayout(texts, 1);
        row->addWidget(hubStatusLabel(user.status, card), 0, Qt::AlignTop);
        column->addLayout(row);
        auto *roleRow = new QHBoxLayout;
        auto *caption = plainLabel(t("store_management.staff.role"), card);
        caption->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.onSurfaceVariant.name()));
        auto *role = new QComboBox(card);
        role->setObjectName(QStringLiteral("staffRole"));
        role->setMinimumWidth(180);
        role->setMaximumWidth(420);
        fillRoleChoices(role, roles, false, user.roleId);
        role->setEnabled(!busy && !roles.isEmpty());
        const QString staffId = user.id;
        const std::optional<QString> current = user.roleId;
        // activated() comes from the user's choice and not from filling the box in code, so a
        // redraw can't start a change. It also fires when the same entry is picked again, hence
        // the comparison: with "a" as the current role, picking "a" ends here and picking "b"
        // calls changeRole(). For a member without a role, any chosen role passes.
        connect(role, &QComboBox::activated, this, [this, role, staffId, current] {
            const std::optional<QString> chosen = chosenRoleId(role);
            if (!chosen || chosen == current)
                return;
            (void)changeRole(staffId, *chosen);
        });
        roleRow->addWidget(caption);
        roleRow->addWidget(role, 1);
        roleRow->addStretch(0);
        column->addLayout(roleRow);
        return card;
    }

    // The ids are taken by value because a redraw during the request destroys the combo box and
    // the handler that passed them. The box is not set back here after a failure; the next redraw
    // fills it from the member's role in the state.
    Job<> changeRole(QString staffId, QString roleId)
    {
        const bool done = co_await m_staff->changeRole(m_holders.store().id, staffId, roleId);
        if (done)
            AppMessage::success(this, t("store_management.staff.role_updated"));
        else
            AppMessage::error(this, t("store_management.staff.role_update_failed"));
    }

    StoreHubHolders &m_holders;
    // Both cubits belong to the holders, which must outlive this view.
    StoreStaffListCubit *m_staff;
    StoreAdminMetaCubit *m_meta;
    HubTabFrame *m_frame = nullptr;
};

} // namespace

QWidget *createStaffTab(StoreHubHolders &holders, QWidget *parent)
{
    return new StaffTabView(holders, parent);
}

} // namespace zv::store_admin::hub
