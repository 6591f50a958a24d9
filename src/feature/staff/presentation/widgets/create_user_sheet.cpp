/*
 * Builds the form that creates a staff account and shows it in a centred dialog or a bottom sheet,
 * depending on the window's width. The entry point fills in missing repositories, puts the form
 * inside the chosen frame and waits until that frame closes. The form starts with the caller's
 * roles, swaps in the merged list once it is gathered, checks the fields on submit and hands the
 * input to its cubit. The cubit's state changes come back to the form, which updates the submit
 * button, reports an error, or on success runs the callback, closes the frame and shows a message.
 * The role list is shared between loading, filling and submitting, so the picker has to be
 * refilled after a change to it.
 */
#include "feature/staff/presentation/widgets/create_user_sheet.h"

#include "core/di/service_locator.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/job.h"
#include "feature/permission/domain/repositories/roles_repository.h"
#include "feature/staff/domain/repositories/store_users_repository.h"
#include "feature/staff/domain/staff_role_gathering.h"
#include "feature/staff/presentation/cubit/create_store_user_cubit.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/bottom_sheet.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/see_through.h"
#include "shared/widgets/dialog_answer.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/font_size.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace zv {

namespace {

// A role choice: the name in semi-bold, then " — " and the description in smaller, muted type.
class CreateStaffRoleDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Works on a copy because the option is const and its text has to be emptied before the
        // style draws it.
        QStyleOptionViewItem plain = option;
        initStyleOption(&plain, index);
        plain.text.clear();
        // The item's background and focus only: the base paint would fill the text in again and
        // draw the name a second time beside the one drawn below.
        const QWidget *view = plain.widget;
        // The option may carry no widget; the application's style then stands in, and the null
        // view is passed on to drawControl.
        QStyle *style = view ? view->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &plain, painter, view);
        const QString name = index.data(Qt::DisplayRole).toString();
        const QString description = index.data(Qt::UserRole + 1).toString().trimmed();
        QRect r = option.rect.adjusted(10, 0, -10, 0);
        QFont bold = option.font;
        bold.setWeight(QFont::DemiBold);
        // The font and pen are changed below, and the painter is shared with whatever is drawn
        // next, so its state is put back at the end.
        painter->save();
        painter->setFont(bold);
        painter->setPen(option.palette.color(QPalette::Text));
        const QFontMetrics fm(bold);
        const QString shownName = fm.elidedText(name, Qt::ElideRight, r.width());
        painter->drawText(r, Qt::AlignVCenter | Qt::AlignLeft, shownName);
        // Measures the shortened name, not the full one, so the description starts where the drawn
        // text ends. With 200 of room and a name 80 wide the description gets the remaining 120;
        // when the name fills the row it is left out.
        const int used = fm.horizontalAdvance(shownName);
        if (!description.isEmpty() && used < r.width()) {
            QFont small = option.font;
            small = fontLargerBy(small, -1, 7.0);
            painter->setFont(small);
            painter->setPen(AppTheme::current().scheme().onSurfaceVariant);
            const QRect rest = r.adjusted(used, 0, 0, 0);
            painter->drawText(rest, Qt::AlignVCenter | Qt::AlignLeft,
                              QFontMetrics(small).elidedText(QStringLiteral(" — ") + description, Qt::ElideRight, rest.width()));
        }
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The base measures the name alone, so a long description does not widen the item; it is
        // elided in paint instead. The height has a floor of 34: a hint of 22 becomes 34, one of
        // 40 stays.
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        s.setHeight(std::max(s.height(), 34));
        return s;
    }
};

// The form itself, inside whichever frame the window's width chose.
class CreateStaffForm final : public QWidget {
public:
    // Builds the widgets, connects them to the cubit and shows the caller's roles. The frame is
    // both the Qt parent and the dialog that is closed on success; `wide` decides whether paired
    // fields share a row.
    CreateStaffForm(QDialog *frame, bool wide, QList<StoreRoleWithPermissions> roles, std::function<void()> onCreated,
                    std::shared_ptr<StoreUsersRepository> repository, std::shared_ptr<RolesRepository> rolesRepository)
        : QWidget(frame), m_frame(frame), m_roles(std::move(roles)), m_given(m_roles), m_onCreated(std::move(onCreated)),
          m_rolesRepository(std::move(rolesRepository)), m_cubit(std::make_unique<CreateStoreUserCubit>(std::move(repository)))
    {
        setObjectName(QStringLiteral("createStaffForm"));
        const AppTheme &theme = AppTheme::current();
        const ColorScheme &scheme = theme.scheme();
        auto *outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->setSpacing(0);

        auto *head = new QHBoxLayout;
        head->setContentsMargins(20, 16, 12, 8);
        auto *icon = plainLabel(this);
        icon->setFixedSize(44, 44);
        icon->setAlignment(Qt::AlignCenter);
        icon->setPixmap(SvgIcon::pixmap(QStringLiteral("home_manage_accounts"), scheme.onPrimaryContainer, 24));
        icon->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 12px; }").arg(scheme.primaryContainer.name()));
        auto *titles = new QVBoxLayout;
        auto *title = plainLabel(t("store_users.create.title"), this);
        title->setFont(theme.font(TextRole::titleLarge));
        auto *subtitle = plainLabel(t("store_users.create.subtitle"), this);
        subtitle->setWordWrap(true);
        subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.onSurfaceVariant.name()));
        titles->addWidget(title);
        titles->addWidget(subtitle);
        auto *close = new QToolButton(this);
        close->setObjectName(QStringLiteral("createStaffClose"));
        close->setAutoRaise(true);
        close->setIcon(SvgIcon::icon(QStringLiteral("close"), scheme.onSurfaceVariant, 20));
        // Closing goes through the frame's reject, so nothing is created and the creation callback
        // does not run.
        connect(close, &QToolButton::clicked, frame, &QDialog::reject);
        head->addWidget(icon, 0, Qt::AlignTop);
        head->addLayout(titles, 1);
        head->addWidget(close, 0, Qt::AlignTop);
        outer->addLayout(head);

        auto *scroll = new QScrollArea(this);
        scroll->setObjectName(QStringLiteral("createStaffScroll"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Made without a parent: the scroll area takes ownership at setWidget further down. The
        // fields are first children of the form and move under this widget when their layouts join
        // the column.
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(20, 4, 20, 20);
        column->setSpacing(8);

        m_firstName = field("createStaffFirstName", "store_users.fields.first_name", "store_users.create.first_name_hint");
        m_lastName = field("createStaffLastName", "store_users.fields.last_name", "store_users.create.last_name_hint");
        m_email = field("createStaffEmail", "store_users.fields.email", "store_users.create.email_hint");
        m_phone = field("createStaffPhone", "store_users.fields.phone_optional", "store_users.create.phone_hint");
        // Input method hints guide on-screen keyboards and do not filter typed text, so the phone
        // and email rules are still checked on submit.
        m_phone.input->setInputMethodHints(Qt::ImhDialableCharactersOnly);
        m_email.input->setInputMethodHints(Qt::ImhEmailCharactersOnly);
        m_userName = field("createStaffUserName", "store_users.fields.username", "store_users.create.username_hint");
        m_password = field("createStaffPassword", "store_users.fields.password", "store_users.create.password_hint", "8");
        m_password.input->setEchoMode(QLineEdit::Password);
        m_password.input->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData);
        // Sits in the password field's own row, which is why a field keeps its row layout
        // reachable.
        auto *reveal = new QToolButton(m_password.box);
        reveal->setObjectName(QStringLiteral("createStaffReveal"));
        reveal->setAutoRaise(true);
        // "abc" shows the characters, the dots hide them again.
        reveal->setText(QStringLiteral("abc"));
        // The echo mode itself is the state, with no separate flag, so the button's text is set
        // from it on the same click and the two stay in step.
        connect(reveal, &QToolButton::clicked, this, [this, reveal] {
            const bool hidden = m_password.input->echoMode() == QLineEdit::Password;
            m_password.input->setEchoMode(hidden ? QLineEdit::Normal : QLineEdit::Password);
            reveal->setText(hidden ? QStringLiteral("•••") : QStringLiteral("abc"));
        });
        m_password.row->addWidget(reveal);

        column->addWidget(sectionLabel("store_users.create.section_personal"));
        auto *names = new QGridLayout;
        names->setHorizontalSpacing(12);
        names->addWidget(m_firstName.box, 0, 0);
        names->addWidget(m_lastName.box, 0, 1);
        column->addLayout(names);
        auto *contact = new QGridLayout;
        contact->setHorizontalSpacing(12);
        contact->addWidget(m_email.box, 0, 0);
        // Row and column swap with the width: wide puts the phone at row 0, column 1, beside the
        // email; narrow puts it at row 1, column 0, below. The password follows the same rule
        // under the user name, while the two names share a row in both shapes.
        contact->addWidget(m_phone.box, wide ? 0 : 1, wide ? 1 : 0);
        column->addLayout(contact);
        column->addWidget(sectionLabel("store_users.create.section_account"));
        auto *account = new QGridLayout;
        account->setHorizontalSpacing(12);
        account->addWidget(m_userName.box, 0, 0);
        account->addWidget(m_password.box, wide ? 0 : 1, wide ? 1 : 0);
        column->addLayout(account);

        column->addWidget(sectionLabel("store_users.create.section_access"));
        m_roleBox = new QWidget(content);
        auto *roleColumn = new QVBoxLayout(m_roleBox);
        roleColumn->setContentsMargins(0, 0, 0, 0);
        roleColumn->setSpacing(4);
        roleColumn->addWidget(plainLabel(t("store_users.fields.role"), m_roleBox));
        m_role = new QComboBox(m_roleBox);
        m_role->setObjectName(QStringLiteral("createStaffRole"));
        m_role->setPlaceholderText(t("store_users.create.select_role"));
        // The combo box is the delegate's parent and so frees it with itself.
        m_role->setItemDelegate(new CreateStaffRoleDelegate(m_role));
        m_roleError = errorLabel(m_roleBox, "createStaffRoleError");
        roleColumn->addWidget(m_role);
        roleColumn->addWidget(m_roleError);
        m_noRoles = plainLabel(t("store_users.create.no_roles"), content);
        m_noRoles->setObjectName(QStringLiteral("createStaffNoRoles"));
        m_noRoles->setWordWrap(true);
        m_noRoles->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 10px; padding: 10px; }")
                                     .arg(scheme.secondaryContainer.name(), scheme.onSecondaryContainer.name()));
        m_rolesLoading = plainLabel(QStringLiteral("Loading roles..."), content);
        m_rolesLoading->setObjectName(QStringLiteral("createStaffRolesLoading"));
        m_rolesLoading->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.onSurfaceVariant.name()));
        // Stays hidden until loadRoles starts, which shows it for the time of the gathering.
        m_rolesLoading->hide();
        column->addWidget(m_roleBox);
        column->addWidget(m_noRoles);
        column->addWidget(m_rolesLoading);

        auto *mustRow = new QHBoxLayout;
        auto *mustTexts = new QVBoxLayout;
        auto *mustTitle = plainLabel(t("store_users.create.must_change_title"), content);
        QFont semi = mustTitle->font();
        semi.setWeight(QFont::DemiBold);
        mustTitle->setFont(semi);
        auto *mustSubtitle = plainLabel(t("store_users.create.must_change_subtitle"), content);
        mustSubtitle->setWordWrap(true);
        mustSubtitle->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.onSurfaceVariant.name()));
        mustTexts->addWidget(mustTitle);
        mustTexts->addWidget(mustSubtitle);
        m_mustChange = new QCheckBox(content);
        m_mustChange->setObjectName(QStringLiteral("createStaffMustChange"));
        // On by default: a new member has to change the password unless the box is cleared before
        // submitting.
        m_mustChange->setChecked(true);
        mustRow->addLayout(mustTexts, 1);
        mustRow->addWidget(m_mustChange);
        column->addLayout(mustRow);

        m_submit = new QPushButton(SvgIcon::icon(QStringLiteral("add"), Qt::white, 20), t("store_users.create.submit"), content);
        m_submit->setObjectName(QStringLiteral("createStaffSubmit"));
        m_submit->setFixedHeight(48);
        m_submit->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 12px; font-weight: 600; } QPushButton:disabled { background: %2; }")
                                    .arg(scheme.primary.name(), scheme.outline.name()));
        connect(m_submit, &QPushButton::clicked, this, [this] { submit(); });
        column->addSpacing(8);
        column->addWidget(m_submit);
        column->addStretch();
        scroll->setWidget(content);
        outer->addWidget(scroll, 1);

        // Enter moves to the next field; on the last one it submits.
        const QList<QLineEdit *> order{m_firstName.input, m_lastName.input, m_email.input,
                                       m_phone.input,     m_userName.input, m_password.input};
        for (int i = 0; i < order.size(); ++i) {
            QLineEdit *next = i + 1 < order.size() ? order[i + 1] : nullptr;
            connect(order[i], &QLineEdit::returnPressed, this, [this, next] {
                if (next)
                    next->setFocus();
                else
                    submit();
            });
        }
        // Connected before the form can be submitted, so the loading state of the first creation
        // already reaches the button.
        connect(m_cubit.get(), &StateHolder::stateChanged, this, [this] { onState(); });
        // The caller's roles go in at once, so one can be picked before the gathering ends. The
        // timer below has the form as its context, so it does not fire if the form is destroyed
        // first.
        fillRoles();
        // Gathered once, after the form first shows.
        QTimer::singleShot(0, this, [this] { (void)loadRoles(); });
    }

    // Closes the cubit while the form's members still exist; they are destroyed after this body
    // has run.
    ~CreateStaffForm() override { m_cubit->close(); }

    CreateStoreUserCubit *cubit() const { return m_cubit.get(); }

private:
    // One labelled input: the box holds the label, the row with the input, and the error line
    // below it. The pointers do not own; the widgets belong to their Qt parents.
    struct Field {
        QWidget *box = nullptr;
        QHBoxLayout *row = nullptr;
        QLineEdit *input = nullptr;
        QLabel *error = nullptr;
    };

    QLabel *sectionLabel(const char *key)
    {
        auto *label = plainLabel(t(key).toUpper(), this);
        QFont f = label->font();
        f.setBold(true);
        f = fontLargerBy(f, -1);
        label->setFont(f);
        label->setStyleSheet(QStringLiteral("color: %1; padding-top: 8px;").arg(AppTheme::current().scheme().primary.name()));
        return label;
    }

    // Starts hidden, so the line takes no room in its layout until a check fails.
    QLabel *errorLabel(QWidget *parent, const char *objectName)
    {
        auto *label = plainLabel(parent);
        label->setObjectName(QLatin1String(objectName));
        label->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::current().scheme().error.name()));
        label->hide();
        return label;
    }

    // Builds one labelled input with its hidden error line. `count` fills the placeholder of that
    // name in the hint, as the password's "8" does; without it the hint is translated as it
    // stands.
    Field field(const char *objectName, const char *label, const char *hint, const char *count = nullptr)
    {
        Field f;
        f.box = new QWidget(this);
        auto *column = new QVBoxLayout(f.box);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        column->addWidget(plainLabel(t(label), f.box));
        f.row = new QHBoxLayout;
        f.input = new QLineEdit(f.box);
        f.input->setObjectName(QLatin1String(objectName));
        f.input->setPlaceholderText(count ? t(hint, {{"count", QLatin1String(count)}}) : t(hint));
        f.row->addWidget(f.input, 1);
        column->addLayout(f.row);
        // The error line is named after the input: "createStaffEmail" gives
        // "createStaffEmailError". The local array keeps the characters alive for the call that
        // takes a plain pointer.
        const QByteArray errorName = QByteArray(objectName) + QByteArrayLiteral("Error");
        f.error = errorLabel(f.box, errorName.constData());
        column->addWidget(f.error);
        return f;
    }

    // Rebuilds the picker from m_roles without losing the user's choice. Runs once with the
    // caller's roles and again after the gathering.
    void fillRoles()
    {
        // Has to be read before clear, which drops the items. The choice is kept by role id
        // because a role's position can differ in the merged list.
        const QString chosen = m_role->currentData().toString();
        m_role->clear();
        for (const StoreRoleWithPermissions &role : m_roles) {
            m_role->addItem(role.name, role.id);
            // The delegate reads the description from this same item role; a role without one gets
            // an empty string, which the delegate skips.
            m_role->setItemData(m_role->count() - 1, role.description.value_or(QString()), Qt::UserRole + 1);
        }
        // With nothing chosen the index stays -1 and the placeholder shows, so the user has to
        // pick a role. If B was chosen in A, B and the new list is C, A, B, the index becomes 2;
        // an id that is gone gives -1 again.
        m_role->setCurrentIndex(chosen.isEmpty() ? -1 : m_role->findData(chosen));
        // The picker and the notice about missing roles exclude each other.
        m_roleBox->setVisible(!m_roles.isEmpty());
        m_noRoles->setVisible(m_roles.isEmpty());
    }

    // Gathers the store's roles, merges the caller's into them and refills the picker. Without a
    // repository the caller's roles are simply set again.
    Job<> loadRoles()
    {
        // The local copies live in the coroutine's frame, so the repository stays alive across the
        // wait.
        std::shared_ptr<RolesRepository> repository = m_rolesRepository;
        const QList<StoreRoleWithPermissions> given = m_given;
        m_rolesLoading->show();
        QList<StoreRoleWithPermissions> choices = given;
        try {
            if (repository)
                choices = mergeStaffRoles(co_await loadAllRolesForDropdown(repository), given);
        } catch (...) {
            // A failed gathering is not reported: the form goes on with the caller's roles, and
            // the lines below still hide the loading text.
            choices = given;
        }
        m_roles = choices;
        m_rolesLoading->hide();
        fillRoles();
    }

    // Shows or hides the error line under a field and returns true when there is no error. An
    // earlier message is hidden as soon as the field passes.
    bool check(Field &f, std::optional<StaffFieldError> error)
    {
        f.error->setVisible(error.has_value());
        if (error)
            f.error->setText(staffFieldMessage(*error));
        return !error;
    }

    // Checks the form, marks what is wrong and starts the creation only when the fields and the
    // role are in order. The outcome arrives later in onState.
    void submit()
    {
        // The disabled button is not enough as a guard, since Enter in the password field also
        // leads here; without this a second creation could start while the first is running.
        if (std::holds_alternative<CreateStoreUserLoading>(m_cubit->state()))
            return;
        bool valid = true;
        // The check stands left of && so that it runs even after an earlier failure. With an empty
        // first name and a bad email both lines show their error at once; the other way round, the
        // checks would stop at the first.
        valid = check(m_firstName, staffRequiredError(m_firstName.input->text())) && valid;
        valid = check(m_lastName, staffRequiredError(m_lastName.input->text())) && valid;
        valid = check(m_email, staffEmailError(m_email.input->text())) && valid;
        valid = check(m_phone, staffPhoneError(m_phone.input->text())) && valid;
        valid = check(m_userName, staffUserNameError(m_userName.input->text())) && valid;
        valid = check(m_password, staffPasswordError(m_password.input->text())) && valid;
        const int index = m_role->currentIndex();
        // The index is -1 while no role is picked, and an empty list counts as not chosen too.
        const bool roleChosen = !m_roles.isEmpty() && index >= 0;
        // Without roles the notice already stands in the picker's place, so the error line is
        // shown only when there is something to choose from.
        m_roleError->setVisible(!roleChosen && !m_roles.isEmpty());
        m_roleError->setText(t("store_users.create.select_role"));
        // Field errors end here, after the role's line has been updated too; the warning below
        // appears only once the text fields pass.
        if (!valid)
            return;
        if (!roleChosen) {
            AppMessage::warning(this, t("store_users.create.select_role"));
            return;
        }
        // The phone is optional: an empty or blank entry, such as two spaces, is sent as no value
        // rather than as an empty string.
        const QString phone = m_phone.input->text().trimmed();
        StoreUserCreateInput input;
        input.email = m_email.input->text().trimmed();
        input.firstName = m_firstName.input->text().trimmed();
        input.lastName = m_lastName.input->text().trimmed();
        input.mustChangePassword = m_mustChange->isChecked();
        input.password = m_password.input->text(); // exactly as typed
        input.phone = phone.isEmpty() ? std::nullopt : std::optional<QString>(phone);
        // The item's data is the role id that fillRoles stored. The index is 0 or more here, as
        // roleChosen was checked above.
        input.roleId = m_role->itemData(index).toString();
        input.userName = m_userName.input->text().trimmed();
        (void)m_cubit->create(std::move(input));
    }

    // Brings the form in line with the cubit. The button is usable in every state but loading, so
    // a failed creation can be sent again.
    void onState()
    {
        const CreateStoreUserState &state = m_cubit->state();
        const bool busy = std::holds_alternative<CreateStoreUserLoading>(state);
        m_submit->setEnabled(!busy);
        m_submit->setText(busy ? QStringLiteral("…") : t("store_users.create.submit"));
        if (const auto *success = std::get_if<CreateStoreUserSuccess>(&state)) {
            // The name and the parent widget are read before the frame closes, so the success
            // message depends on neither the form nor its state.
            const QString name = success->user.fullName();
            QWidget *context = m_frame->parentWidget();
            if (m_onCreated)
                m_onCreated();
            // A bottom sheet is closed through its own finish; the wide dialog is not one, so the
            // cast gives null and it is accepted instead.
            if (auto *sheet = qobject_cast<BottomSheet *>(m_frame))
                sheet->finish();
            else
                m_frame->accept();
            AppMessage::success(context, t("store_users.create.added_success", {{"name", name}}));
        } else if (const auto *error = std::get_if<CreateStoreUserError>(&state)) {
            // The frame stays open and the inputs are left as they are, so the user can correct
            // them and submit again.
            AppMessage::error(this, error->message);
        }
    }

    // Not owned: the form is a descendant of this dialog and is destroyed with it.
    QDialog *m_frame;
    // Has to stay declared before m_given, whose initializer copies it after the constructor's
    // argument has been moved in here.
    QList<StoreRoleWithPermissions> m_roles;
    // The caller's roles as first given, kept because m_roles is replaced by the merged list; they
    // are both an input of the merge and the fallback when it fails.
    QList<StoreRoleWithPermissions> m_given;
    std::function<void()> m_onCreated;
    // May be null, in which case no further roles are gathered.
    std::shared_ptr<RolesRepository> m_rolesRepository;
    std::unique_ptr<CreateStoreUserCubit> m_cubit;
    Field m_firstName, m_lastName, m_email, m_phone, m_userName, m_password;
    QWidget *m_roleBox = nullptr;
    QComboBox *m_role = nullptr;
    QLabel *m_roleError = nullptr;
    QLabel *m_noRoles = nullptr;
    QLabel *m_rolesLoading = nullptr;
    QCheckBox *m_mustChange = nullptr;
    QPushButton *m_submit = nullptr;
};

// The wide frame: a clear layer over the whole window with the form's card in its middle, at
// most 620 wide and 92 % of the window's height, 20 clear on every side; a press on the
// clear part closes it.
class CreateStaffDialog final : public QDialog {
public:
    explicit CreateStaffDialog(QWidget *parent) : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog)
    {
        setObjectName(QStringLiteral("createStaffDialog"));
        setWindowTitle(t("store_users.create.title"));
        makeSeeThrough(this);
        m_card = new QFrame(this);
        m_card->setObjectName(QStringLiteral("createStaffCard"));
        m_card->setStyleSheet(QStringLiteral("#createStaffCard { background: white; border-radius: 20px; }"));
        auto *column = new QVBoxLayout(m_card);
        column->setContentsMargins(0, 0, 0, 0);
    }
    QFrame *card() const { return m_card; }
    // Covers the host window and centres the card in it. In a 1000 by 700 window with a size hint
    // of 500 the width is min(620, 960) = 620 and the height min(644, 660, 560) = 560, which puts
    // the card at 190, 70.
    void place()
    {
        QWidget *host = parentWidget() ? parentWidget()->window() : nullptr;
        // Without a parent a 1024 by 768 area at the origin is assumed.
        const QRect area = host ? host->geometry() : QRect(0, 0, 1024, 768);
        setGeometry(area);
        const int w = std::min(620, area.width() - 40);
        // The card asks for at least 560, but the window has the last word. In windows lower than
        // 500 the 20 clear above and below is the tighter limit: at 400 it allows 360, where 92 %
        // would allow 368.
        const int h = std::min({int(area.height() * 0.92), area.height() - 40, std::max(m_card->sizeHint().height(), 560)});
        m_card->setGeometry((area.width() - w) / 2, (area.height() - h) / 2, w, h);
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        QDialog::showEvent(event);
        // Placed on showing, when the form is already in the card, so the size hint takes it into
        // account.
        place();
    }
    void paintEvent(QPaintEvent *) override
    {
        // Black at an alpha of 80 out of 255, about 31 %, dims the window behind the card.
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0, 0, 0, 80));
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        // The press position and the card's geometry are both in the dialog's coordinates, so they
        // compare directly. A press beside the card rejects the dialog, just as the close button
        // does.
        if (!m_card->geometry().contains(event->position().toPoint()))
            reject();
        else
            QDialog::mousePressEvent(event);
    }

private:
    QFrame *m_card;
};

} // namespace

// Picks the frame, builds the form in it and ends when the frame has closed, whether by a creation
// or by dismissal.
Job<> CreateUserSheet::show(QWidget *page, QList<StoreRoleWithPermissions> roles, std::function<void()> onCreated,
                            std::shared_ptr<StoreUsersRepository> repository,
                            std::shared_ptr<RolesRepository> rolesRepository)
{
    if (!repository)
        repository = sl().get<StoreUsersRepository>();
    // This repository is optional: if none is registered the pointer stays null and the form works
    // with the caller's roles alone.
    if (!rolesRepository && sl().isRegistered<RolesRepository>())
        rolesRepository = sl().get<RolesRepository>();
    // Measures the page's window, not the page itself, and does so once, so resizing later does
    // not swap the frame. A window 599 wide gets the sheet, one of 600 the dialog; without a page
    // it is the sheet.
    const bool wide = page && page->window()->width() >= dialogFrom;
    QDialog *frame = nullptr;
    if (wide) {
        auto *dialog = new CreateStaffDialog(page);
        auto *form = new CreateStaffForm(dialog, true, std::move(roles), std::move(onCreated), repository, rolesRepository);
        // Adding the form to the card's layout makes the card its parent in place of the dialog,
        // so it is drawn and clipped inside the card.
        dialog->card()->layout()->addWidget(form);
        frame = dialog;
    } else {
        auto *sheet = new BottomSheet(page, true, 100000);
        sheet->setObjectName(QStringLiteral("createStaffSheet"));
        sheet->setHeights(SheetHeights{0.92, 0.4, 1.0});
        auto *form = new CreateStaffForm(sheet, false, std::move(roles), std::move(onCreated), repository, rolesRepository);
        sheet->column()->addWidget(form, 1);
        frame = sheet;
    }
    // The dialog's answer is not passed on; a caller learns of a creation through onCreated.
    co_await openDialog(frame);
}

} // namespace zv
