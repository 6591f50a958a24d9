/*
 * Shows who may work in a store as a list of cards, with sheets to assign an account or edit an
 * assignment and a dialog to remove one. The tab view and both sheets share the users holder: an
 * action started in a sheet or from a card changes its state, and the change signal redraws the
 * list and the sheets' buttons. The sheets also listen to the meta holder, whose roles decide
 * whether the role field appears. Actions are coroutines that report failure as a message and
 * leave the sheet open. One action runs at a time, tracked by the holder's actionLoading.
 */
#include "feature/store_management/presentation/pages/store_hub_widgets.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/async.h"
#include "core/utils/job.h"
#include "feature/store_management/presentation/cubit/store_roles_cubit.h"
#include "feature/store_management/presentation/cubit/store_users_cubit.h"
#include "feature/store_management/presentation/pages/store_admin_hub_page.h"
#include "feature/store_management/presentation/widgets/store_role_choices.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/app_search_text_field.h"
#include "shared/widgets/arc_spinner.h"
#include "shared/widgets/bottom_sheet.h"
#include "shared/widgets/dialog_answer.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/widget_rebuild.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace zv::store_admin::hub {

namespace {

const QString kAccessTag = QStringLiteral("[StoreHubAccess]");

QLabel *accessFieldLabel(const QString &text, QWidget *parent)
{
    auto *label = plainLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(AppTheme::current().scheme().onSurfaceVariant.name()));
    return label;
}

// The six access levels shown by their wire names, starting at `level` (none selected when
// it is not one of them).
QComboBox *accessLevelBox(const QString &objectName, const QString &level, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(objectName);
    // The wire name is stored as text and as item data; findData and accessChoice work on the
    // data.
    for (const QString &value : accessLevels())
        box->addItem(value, value);
    // The first addItem selected entry 0 by itself. For an unknown level findData gives -1, which
    // clears that selection instead of showing a level the user does not have.
    box->setCurrentIndex(box->findData(level));
    return box;
}

// The value chosen in a drop-down, or `fallback` while nothing is.
QString accessChoice(const QComboBox *box, const QString &fallback)
{
    // With an unknown stored level the index is -1 and the caller's fallback comes back, so an
    // untouched box cannot change the value.
    return box->currentIndex() < 0 ? fallback : box->currentData().toString();
}

// A submit button that shows a small spinner in place of its label while busy.
void accessSetBusy(QPushButton *button, const QString &label, bool busy)
{
    button->setText(busy ? QString() : label);
    // The spinner is found by object name among the button's children; a button without one just
    // has its text changed.
    if (QWidget *spinner = button->findChild<QWidget *>(QStringLiteral("hubSpinner"))) {
        spinner->setVisible(busy);
        // No layout places the spinner, so it is centred by hand from the sizes at this moment: an
        // 18 by 18 spinner in a 300 by 48 button goes to (141, 15).
        spinner->move((button->width() - spinner->width()) / 2, (button->height() - spinner->height()) / 2);
    }
}

// The role field of a sheet, shown only when the store has roles; "common.optional" first.
void accessShowRoleField(QLabel *label, QComboBox *box, StoreAdminMetaCubit *meta, const std::optional<QString> &chosen)
{
    // A missing meta holder counts as a store without roles, which hides both the label and the
    // box.
    const QList<AdminStoreRole> roles = meta ? meta->roles() : QList<AdminStoreRole>{};
    label->setVisible(!roles.isEmpty());
    box->setVisible(!roles.isEmpty());
    // The box is refilled whenever the meta holder changes, so the pick is kept by the sheet and
    // passed in here, not read back from the box.
    fillRoleChoices(box, roles, true, chosen);
}

// A sheet closes once its action is done; otherwise it stays and tells the failure.
void accessFinishOrToast(BottomSheet *sheet, bool done, StoreUsersCubit *users)
{
    if (done) {
        sheet->finish();
        return;
    }
    // The holder's own error text comes first; the general one is used when the state has none or
    // the holder is gone.
    AppMessage::error(sheet, users ? users->state().error.value_or(t("common.error_occurred")) : t("common.error_occurred"));
}

// A sheet's filled button at its bottom, with a spinner to show while busy.
QPushButton *accessSubmitButton(const QString &name, const QString &label, BottomSheet *sheet, std::function<void()> onPress)
{
    auto *button = new QPushButton(label, sheet);
    button->setObjectName(name);
    button->setProperty("variant", QStringLiteral("filled"));
    button->setFixedHeight(48);
    // Hidden until accessSetBusy finds it and shows it.
    hubSmallSpinner(button)->hide();
    // The sheet is the connection's context, so the handler, which refers to the sheet, is dropped
    // along with it.
    QObject::connect(button, &QPushButton::clicked, sheet, [onPress = std::move(onPress)] { onPress(); });
    sheet->column()->addWidget(button);
    return button;
}

// The assign-user sheet: an account found by search, its level and its optional role.
class AccessAssignSheet final : public BottomSheet {
public:
    // Typed text starts m_timer, whose end runs runSearch; the accounts found become rows, and
    // choosing a row sets m_selected, which enables the submit button. Level and role picks are
    // kept in members next to it, and submit() sends them together.
    explicit AccessAssignSheet(StoreHubHolders &holders)
        : BottomSheet(holders.page(), true, 760), m_store(holders.store()), m_users(holders.users()), m_meta(holders.meta())
    {
        setObjectName(QStringLiteral("assignUserSheet"));
        setHeights(SheetHeights{0.75, 0.40, 0.95});
        const AppTheme &theme = AppTheme::current();
        auto *title = plainLabel(t("store_management.access.assign"), this);
        title->setFont(theme.font(TextRole::titleLarge));
        column()->addWidget(title);

        m_search = new AppSearchTextField(this);
        m_search->setObjectName(QStringLiteral("assignUserSearch"));
        m_search->setHintText(t("store_management.access.search_hint"));
        // The field's own delay is off so that m_timer is the single one. The page can then see
        // and end the wait through the holders, which a delay inside the field would not allow.
        m_search->setDebounce(0);
        m_search->setOuterMargins(QMargins());
        column()->addWidget(m_search);
        m_timer = new QTimer(this);
        m_timer->setObjectName(QStringLiteral("assignUserSearchTimer"));
        m_timer->setSingleShot(true);
        m_timer->setInterval(StoreAdminHubPage::accountSearchDebounceMs);
        connect(m_timer, &QTimer::timeout, this, [this] { (void)runSearch(); });
        // start() restarts a running timer, so a burst of typing leads to one search. With changes
        // at 0, 200 and 400 ms and an interval of 350 ms, the search runs at 750 ms.
        connect(m_search, &AppSearchTextField::changed, this, [this] { m_timer->start(); });
        // This is the timer StoreAdminHubPage::accountSearchPending looks at.
        holders.accountSearchTimer = m_timer;
        // The function below stays in the holders after the sheet has closed; the guarded pointer
        // then makes it do nothing.
        QPointer<AccessAssignSheet> self(this);
        holders.fireAccountSearch = [self] {
            if (self) {
                // Stopped first, or the same text would be searched a second time when the timer
                // ran out.
                self->m_timer->stop();
                (void)self->runSearch();
            }
        };

        auto *scroll = new QScrollArea(this);
        scroll->setObjectName(QStringLiteral("assignUserScroll"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        // The sheet's colour shows through.
        scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
        auto *content = new QWidget;
        auto *contentColumn = new QVBoxLayout(content);
        contentColumn->setContentsMargins(0, 0, 0, 0);
        contentColumn->setSpacing(10);
        m_searching = new ArcSpinner(24, 3, 270, 900, content);
        m_searching->setObjectName(QStringLiteral("assignUserSearching"));
        contentColumn->addWidget(m_searching, 0, Qt::AlignHCenter);
        m_accounts = new QWidget(content);
        m_accountsColumn = new QVBoxLayout(m_accounts);
        m_accountsColumn->setContentsMargins(0, 0, 0, 0);
        m_accountsColumn->setSpacing(2);
        contentColumn->addWidget(m_accounts);
        contentColumn->addWidget(accessFieldLabel(t("store_management.access.level"), content));
        m_level = accessLevelBox(QStringLiteral("assignUserLevel"), m_chosenLevel, content);
        // activated is emitted for a user's choice and not for changes made by code, so filling
        // the box leaves the stored level alone.
        connect(m_level, &QComboBox::activated, this, [this] { m_chosenLevel = accessChoice(m_level, m_chosenLevel); });
        contentColumn->addWidget(m_level);
        m_roleLabel = accessFieldLabel(t("store_management.staff.role"), content);
        contentColumn->addWidget(m_roleLabel);
        m_role = new QComboBox(content);
        m_role->setObjectName(QStringLiteral("assignUserRole"));
        // Refilling the box in renderRoles does not emit activated, so the stored role changes
        // just when the user picks one.
        connect(m_role, &QComboBox::activated, this, [this] { m_chosenRole = chosenRoleId(m_role); });
        contentColumn->addWidget(m_role);
        contentColumn->addStretch(1);
        scroll->setWidget(content);
        column()->addWidget(scroll, 1);

        m_submit = accessSubmitButton(QStringLiteral("assignUserSubmit"), t("store_management.access.assign"), this,
                                      [this] { (void)submit(); });

        // The button follows the users holder because the busy state belongs to the holder, not to
        // this sheet.
        connect(m_users, &StateHolder::stateChanged, this, [this] { renderSubmit(); });
        // Roles may arrive after the sheet has opened; the field then appears without reopening
        // it.
        connect(m_meta, &StateHolder::stateChanged, this, [this] { renderRoles(); });
        // The first drawing is done by hand, as the signals report later changes alone. The
        // account list starts empty, since the constructor runs no search.
        renderAccounts();
        renderRoles();
        renderSubmit();
    }

private:
    // Shows the spinner, asks the users holder for matching accounts and draws the rows from the
    // answer. The text is read when the search starts, not when the timer was started.
    Job<> runSearch()
    {
        if (!m_users)
            co_return;
        m_isSearching = true;
        renderAccounts();
        const QString text = m_search->text();
        try {
            // An empty field is sent as no text at all, not as an empty string.
            const PlatformUsersPage found =
                co_await m_searches.start(m_users->searchUsers(text.isEmpty() ? std::nullopt : std::optional<QString>(text)));
            m_found = found.users;
        } catch (...) {
            // A failed search keeps the accounts found before.
        }
        // Reached after an answer and after a caught failure alike, so a failed request does not
        // leave the spinner showing.
        m_isSearching = false;
        renderAccounts();
    }

    // Shows either the spinner or the rows, and rebuilds all rows from m_found and m_selected. The
    // rows keep no state of their own, so any change to those two members needs another call.
    void renderAccounts()
    {
        m_searching->setVisible(m_isSearching);
        m_accounts->setVisible(!m_isSearching);
        clearLayout(m_accountsColumn);
        const ColorScheme &scheme = AppTheme::current().scheme();
        for (const AdminPlatformUser &account : std::as_const(m_found)) {
            auto *row = new HubTapCard(QStringLiteral("assignUserAccount"), m_accounts);
            row->setProperty("accountId", account.id);
            row->setCursor(Qt::PointingHandCursor);
            auto *line = new QHBoxLayout(row);
            line->setContentsMargins(10, 6, 10, 6);
            auto *radio = new QRadioButton(row);
            radio->setObjectName(QStringLiteral("assignUserRadio"));
            // Each radio button has its own row as parent, so Qt's exclusivity among siblings
            // could not link them. Which one is checked comes from m_selected at each rebuild.
            radio->setAutoExclusive(false);
            radio->setChecked(m_selected && *m_selected == account.id);
            auto *texts = new QVBoxLayout;
            texts->setSpacing(0);
            auto *name = plainLabel(account.displayName, row);
            name->setObjectName(QStringLiteral("assignUserAccountName"));
            name->setFont(AppTheme::current().font(TextRole::titleSmall));
            // The first value present is shown: an account without an email but with a phone
            // number shows the number, and one with neither shows its id.
            auto *detail = plainLabel(account.email.value_or(account.phoneNumber.value_or(account.id)), row);
            detail->setObjectName(QStringLiteral("assignUserAccountDetail"));
            detail->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.onSurfaceVariant.name()));
            texts->addWidget(name);
            texts->addWidget(detail);
            line->addWidget(radio);
            line->addLayout(texts, 1);
            // Copied because `account` refers into m_found, which the next search replaces.
            const QString id = account.id;
            auto choose = [this, id] {
                // The choice counts at once; just the redrawing waits for the event loop.
                m_selected = id;
                // Later: the press came from a row of the list being rebuilt.
                QTimer::singleShot(0, this, [this] {
                    renderAccounts();
                    renderSubmit();
                });
            };
            // The radio button and the rest of the row share one handler, so a press on either
            // chooses the account.
            connect(radio, &QRadioButton::clicked, row, choose);
            row->onTap = choose;
            m_accountsColumn->addWidget(row);
        }
    }

    void renderRoles() { accessShowRoleField(m_roleLabel, m_role, m_meta, m_chosenRole); }

    void renderSubmit()
    {
        const bool busy = m_users && m_users->state().actionLoading;
        // Needs a chosen account as well as an idle holder: right after opening, the button is
        // disabled although nothing is running.
        m_submit->setEnabled(!busy && m_selected.has_value());
        accessSetBusy(m_submit, t("store_management.access.assign"), busy);
    }

    // Sends the chosen account, level and role, then closes the sheet or shows the failure. The
    // role counts only if its field is shown; isVisibleTo(this) asks that relative to the sheet,
    // so the answer does not depend on the sheet itself being on screen.
    Job<> submit()
    {
        // Checked again here because an action may have begun since the button was last drawn.
        if (!m_users || !m_selected || m_users->state().actionLoading)
            co_return;
        // Without the role field nothing of an earlier role choice is sent.
        const std::optional<QString> role = m_role->isVisibleTo(this) ? m_chosenRole : std::nullopt;
        const bool done = co_await m_users->assignUser(m_store.id, *m_selected, m_chosenLevel, role);
        accessFinishOrToast(this, done, m_users);
    }

    AdminStore m_store;
    // Guarded pointers, because the holders are not owned by the sheet: they turn null if a holder
    // is deleted first, which the render methods and submit() test for.
    QPointer<StoreUsersCubit> m_users;
    QPointer<StoreAdminMetaCubit> m_meta;
    AppSearchTextField *m_search = nullptr;
    QTimer *m_timer = nullptr;
    QWidget *m_searching = nullptr;
    QWidget *m_accounts = nullptr;
    QVBoxLayout *m_accountsColumn = nullptr;
    QComboBox *m_level = nullptr;
    QLabel *m_roleLabel = nullptr;
    QComboBox *m_role = nullptr;
    QPushButton *m_submit = nullptr;
    QList<AdminPlatformUser> m_found;
    bool m_isSearching = false;
    // The newest search wins: a later keystroke's search drops an earlier answer.
    Newest m_searches;
    // Empty until a row is chosen. New searches do not clear it, so its account need not be among
    // m_found.
    std::optional<QString> m_selected;
    QString m_chosenLevel = QStringLiteral("staff");
    // Kept outside the box so that it survives each refill.
    std::optional<QString> m_chosenRole;
};

// Changes one assignment's level, status and role.
class AccessEditSheet final : public BottomSheet {
public:
    // Starts the fields from the given assignment and keeps a copy of it, which supplies the
    // values that save() sends for fields the user leaves alone.
    AccessEditSheet(StoreHubHolders &holders, const AdminStoreUser &user)
        : BottomSheet(holders.page(), true, 760), m_store(holders.store()), m_user(user), m_users(holders.users()),
          m_meta(holders.meta()), m_chosenRole(user.roleId)
    {
        setObjectName(QStringLiteral("editAssignmentSheet"));
        const AppTheme &theme = AppTheme::current();
        auto *title = plainLabel(t("store_management.access.edit"), this);
        title->setFont(theme.font(TextRole::titleLarge));
        auto *name = plainLabel(user.name, this);
        name->setObjectName(QStringLiteral("editAssignmentName"));
        name->setFont(theme.font(TextRole::titleSmall));
        column()->addWidget(title);
        column()->addWidget(name);
        column()->addWidget(accessFieldLabel(t("store_management.access.level"), this));
        m_level = accessLevelBox(QStringLiteral("editAssignmentLevel"), user.accessLevel, this);
        column()->addWidget(m_level);
        column()->addWidget(accessFieldLabel(t("roles.fields.status"), this));
        m_status = new QComboBox(this);
        m_status->setObjectName(QStringLiteral("editAssignmentStatus"));
        for (const QString &value : assignmentStatuses())
            m_status->addItem(value, value);
        // A status that is not offered gives -1 and an empty box; save() then sends the stored
        // status back.
        m_status->setCurrentIndex(m_status->findData(user.status));
        column()->addWidget(m_status);
        m_roleLabel = accessFieldLabel(t("store_management.staff.role"), this);
        column()->addWidget(m_roleLabel);
        m_role = new QComboBox(this);
        m_role->setObjectName(QStringLiteral("editAssignmentRole"));
        // The flag marks a choice made by the user, so that save() can tell it from the role the
        // assignment came with.
        connect(m_role, &QComboBox::activated, this, [this] {
            m_chosenRole = chosenRoleId(m_role);
            m_rolePicked = true;
        });
        column()->addWidget(m_role);
        column()->addSpacing(8);
        m_save = accessSubmitButton(QStringLiteral("editAssignmentSave"), t("common.save"), this, [this] { (void)save(); });
        m_save->setDefault(true);

        connect(m_users, &StateHolder::stateChanged, this, [this] { renderSave(); });
        connect(m_meta, &StateHolder::stateChanged, this, [this] { renderRoles(); });
        renderRoles();
        renderSave();
    }

private:
    void renderRoles() { accessShowRoleField(m_roleLabel, m_role, m_meta, m_chosenRole); }

    void renderSave()
    {
        const bool busy = m_users && m_users->state().actionLoading;
        m_save->setEnabled(!busy);
        accessSetBusy(m_save, t("common.save"), busy);
    }

    // Sends level, role and status together, including those that were not changed, then closes
    // the sheet or shows the failure.
    Job<> save()
    {
        if (!m_users || m_users->state().actionLoading)
            co_return;
        // A value outside the offered ones goes back unchanged unless another was picked.
        const QString level = accessChoice(m_level, m_user.accessLevel);
        const QString status = accessChoice(m_status, m_user.status);
        // Unlike the assign sheet, this does not look at whether the role field is shown: if the
        // store's roles are not loaded, the assignment's existing role is sent back and not
        // dropped.
        const std::optional<QString> role = m_rolePicked ? m_chosenRole : m_user.roleId;
        const bool done = co_await m_users->updateAssignment(m_store.id, m_user.id, level, role, status);
        accessFinishOrToast(this, done, m_users);
    }

    AdminStore m_store;
    // A copy, so a reload of the list while the sheet is open does not change the values it falls
    // back on.
    AdminStoreUser m_user;
    QPointer<StoreUsersCubit> m_users;
    QPointer<StoreAdminMetaCubit> m_meta;
    QComboBox *m_level = nullptr;
    QComboBox *m_status = nullptr;
    QLabel *m_roleLabel = nullptr;
    QComboBox *m_role = nullptr;
    QPushButton *m_save = nullptr;
    std::optional<QString> m_chosenRole;
    bool m_rolePicked = false;
};

// Builds the question without opening it; the caller opens it and reads Accepted or another result
// as the answer.
QDialog *accessRemoveDialog(const AdminStoreUser &user, const AdminStore &store, QWidget *parent)
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    auto *dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("accessRemoveDialog"));
    dialog->setWindowTitle(t("store_management.access.remove_title"));
    dialog->setMinimumWidth(360);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    auto *title = plainLabel(t("store_management.access.remove_title"), dialog);
    title->setFont(AppTheme::current().font(TextRole::titleLarge));
    auto *body = plainLabel(t("store_management.access.remove_body", {{"name", user.name}, {"store", store.name}}), dialog);
    body->setObjectName(QStringLiteral("accessRemoveBody"));
    // The text contains user and store names, so markup in a name must appear as typed and not be
    // rendered.
    body->setTextFormat(Qt::PlainText);
    body->setWordWrap(true);
    column->addWidget(title);
    column->addWidget(body);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(t("common.cancel"), dialog);
    cancel->setObjectName(QStringLiteral("accessRemoveCancel"));
    auto *confirm = new QPushButton(t("common.remove"), dialog);
    confirm->setObjectName(QStringLiteral("accessRemoveConfirm"));
    // As the dialog's default button, Remove is what the Enter key presses.
    confirm->setDefault(true);
    confirm->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 8px; padding: 8px 16px; }")
                               .arg(scheme.error.name(), scheme.onError.name()));
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(confirm, &QPushButton::clicked, dialog, &QDialog::accept);
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    column->addLayout(buttons);
    return dialog;
}

// The list of assignments. It keeps no copy of the data: each change of the users holder runs
// render(), which builds all cards again from the current state, so nothing may hold on to a card
// across a state change.
class AccessTabView final : public QWidget {
public:
    AccessTabView(StoreHubHolders &holders, QWidget *parent) : QWidget(parent), m_holders(holders), m_users(holders.users())
    {
        setObjectName(QStringLiteral("storeHubAccessTab"));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        m_frame = new HubTabFrame(QStringLiteral("accessTab"), this);
        column->addWidget(m_frame);
        // Each press makes a new sheet, so no search or choice is carried over from an earlier
        // one.
        m_frame->setFloatingButton(t("store_management.access.assign"), [this] { openSheet(new AccessAssignSheet(m_holders)); });
        setHubLoader(m_frame, m_users, holders.store().id);
        connect(m_users, &StateHolder::stateChanged, this, [this] { render(); });
        // Draws the state as it is now, which the signal alone would not do until the next change.
        render();
    }

private:
    void render()
    {
        const StoreUserState &state = m_users->state();
        // A true result means the frame shows the status in place of the list, so no cards are
        // built.
        if (m_frame->showStatus(state.status, state.users.isEmpty(), state.error, false))
            return;
        QList<QWidget *> cards;
        // actionLoading covers the whole list, so while one action runs every card is drawn as
        // busy, not just the one concerned.
        for (const AdminStoreUser &user : state.users)
            cards.append(card(user, state.actionLoading));
        m_frame->showList(cards, QStringLiteral("people"), t("store_management.access.empty"));
    }

    QWidget *card(const AdminStoreUser &user, bool busy)
    {
        const ColorScheme &scheme = AppTheme::current().scheme();
        // Made without a parent; render() collects the cards and hands them to the frame's
        // showList.
        auto *card = new HubTapCard(QStringLiteral("accessUserCard"), nullptr);
        card->setProperty("assignmentId", user.id);
        card->setCursor(busy ? Qt::ArrowCursor : Qt::PointingHandCursor);
        auto *row = new QHBoxLayout(card);
        row->setContentsMargins(12, 10, 8, 10);
        row->setSpacing(12);
        row->addWidget(hubAvatar(user.name, 20, scheme.primaryContainer, scheme.onPrimaryContainer, card));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *name = plainLabel(user.name, card);
        name->setObjectName(QStringLiteral("accessUserName"));
        name->setFont(AppTheme::current().font(TextRole::titleSmall));
        texts->addWidget(name);
        if (user.email) {
            auto *email = plainLabel(*user.email, card);
            email->setObjectName(QStringLiteral("accessUserEmail"));
            email->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.onSurfaceVariant.name()));
            texts->addWidget(email);
        }
        auto *labels = new QHBoxLayout;
        labels->setSpacing(8);
        labels->addWidget(hubChipLabel(user.accessLevel, scheme.secondaryContainer, card));
        labels->addWidget(hubStatusLabel(user.status, card));
        labels->addStretch(1);
        texts->addLayout(labels);
        row->addLayout(texts, 1);
        auto *remove = new QToolButton(card);
        remove->setObjectName(QStringLiteral("accessUserRemove"));
        remove->setAutoRaise(true);
        remove->setFixedSize(36, 36);
        remove->setEnabled(!busy);
        if (busy) {
            QWidget *spinner = hubSmallSpinner(remove);
            // The button has no layout, so the spinner is placed by hand: (36 - 18) / 2 = 9
            // centres one that is 18 pixels wide.
            spinner->move(9, 9);
        } else {
            remove->setIcon(SvgIcon::icon(QStringLiteral("cancel"), scheme.error, 22));
        }
        row->addWidget(remove);
        // A busy card gets no handlers at all. When the action ends, the state change builds new
        // cards that have them.
        if (!busy) {
            // The user is captured by value, since the loop in render() passes a reference into a
            // state that may be replaced before the tap.
            card->onTap = [this, user] { openSheet(new AccessEditSheet(m_holders, user)); };
            connect(remove, &QToolButton::clicked, this, [this, user] { (void)confirmRemove(user); });
        }
        return card;
    }

    void openSheet(BottomSheet *sheet)
    {
        // A sheet belongs to the window; it goes when the hub goes.
        connect(m_holders.page(), &QObject::destroyed, sheet, &QWidget::close);
        // The sheet is passed as a parameter and so copied into the coroutine's frame; a capture
        // would be lost with the temporary lambda while the sheet is still open.
        detach([](BottomSheet *opened) -> QCoro::Task<> { co_await openDialog(opened); }(sheet), kAccessTag);
    }

    // Asks first, then removes. The user is taken by value because the coroutine waits for the
    // dialog, and a rebuild in the meantime can destroy the card whose handler held the original.
    Job<> confirmRemove(AdminStoreUser user)
    {
        // The users holder may be deleted while the dialog is open; the guarded pointer shows that
        // after the wait.
        QPointer<StoreUsersCubit> users(m_users);
        const int answer = co_await openDialog(accessRemoveDialog(user, m_holders.store(), this));
        // Cancelling or closing the dialog gives a result other than Accepted and ends here with
        // nothing changed.
        if (!users || answer != QDialog::Accepted)
            co_return;
        // The id is the assignment's, the same one updateAssignment takes, not the id of a
        // platform account.
        const bool done = co_await users->removeUser(user.id);
        if (!done)
            AppMessage::error(this, t("store_management.access.remove_failed"));
    }

    // A plain reference, so the holders must outlive this view; the page's destructor sees to that
    // by deleting the stack of tabs first.
    StoreHubHolders &m_holders;
    StoreUsersCubit *m_users;
    HubTabFrame *m_frame = nullptr;
};

} // namespace

// The one way in from outside: the hub page calls it when the first tab is shown for the first
// time, and the parent given here owns the view.
QWidget *createAccessTab(StoreHubHolders &holders, QWidget *parent)
{
    return new AccessTabView(holders, parent);
}

} // namespace zv::store_admin::hub
