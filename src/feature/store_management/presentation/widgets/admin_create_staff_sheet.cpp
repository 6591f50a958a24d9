/*
 * Builds a scrolling form for a new staff account, checks it and sends it through the staff
 * holder. The constructor lays out the fields, then the render methods bring the role list, button
 * and spinner in line with the two holders, and run again on their state changes. The button and
 * the return key both end in send(), which validates, collects the input and awaits the creation.
 * Success closes the sheet; failure leaves it open with what was typed. The holders and the
 * context widget are not owned, so they are held through QPointer.
 */
#include "feature/store_management/presentation/widgets/admin_create_staff_sheet.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/staff_account_rules.h"
#include "feature/store_management/domain/repositories/store_management_repository.h"
#include "feature/store_management/presentation/cubit/store_roles_cubit.h"
#include "feature/store_management/presentation/cubit/store_staff_list_cubit.h"
#include "feature/store_management/presentation/widgets/store_role_choices.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/arc_spinner.h"
#include "shared/widgets/dialog_answer.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <functional>

namespace zv::store_admin {

namespace {

// One input with its message label and its check. validate() walks these instead of naming each
// field.
struct CreateStaffField {
    QLineEdit *edit = nullptr;
    QLabel *error = nullptr;
    // Gives the error for a text, or none. An empty function means the field is accepted as it is,
    // as with the phone.
    std::function<std::optional<StaffFieldError>(const QString &)> rule;
};

} // namespace

// State and widgets of the sheet, owned by it through m_d. The raw widget pointers are filled by
// the constructor, so the render methods may run only after the widgets they touch exist.
struct AdminCreateStaffSheet::Parts {
    AdminCreateStaffSheet *sheet = nullptr;
    QPointer<QWidget> context;
    QString storeId;
    // Becomes null if the holder is destroyed, even while send() is waiting on it, so it is tested
    // again after the wait.
    QPointer<StoreStaffListCubit> staff;
    QPointer<StoreAdminMetaCubit> meta;
    QList<CreateStaffField> fields; // in form order
    QLineEdit *firstName = nullptr;
    QLineEdit *lastName = nullptr;
    QLineEdit *email = nullptr;
    QLineEdit *phone = nullptr;
    QLineEdit *userName = nullptr;
    QLineEdit *password = nullptr;
    QToolButton *eye = nullptr;
    QComboBox *role = nullptr;
    QLabel *noRoles = nullptr;
    QPushButton *submit = nullptr;
    ArcSpinner *spinner = nullptr;
    // Kept apart from the drop-down, which is cleared and refilled on each change of the meta
    // holder; renderRoles() uses it to restore the choice.
    std::optional<QString> chosenRole;
    bool hidden = true;

    QObject *lifetimeOwner() const { return sheet; }
    // Adds a caption, an input and a hidden error label in three grid rows starting at `row`, and
    // registers the input for validate().
    QLineEdit *field(const QString &name, const char *label, const QString &hint,
                     std::function<std::optional<StaffFieldError>(const QString &)> rule, QGridLayout *grid, int row, int col,
                     int span);
    void renderRoles();
    void renderSubmit();
    void renderEye();
    bool validate();
    Job<> send();
};

AdminCreateStaffSheet::AdminCreateStaffSheet(QWidget *context, const AdminStore &store, StoreStaffListCubit *staff,
                                             StoreAdminMetaCubit *meta)
    : BottomSheet(context, true, 760), m_d(std::make_unique<Parts>())
{
    setObjectName(QStringLiteral("adminCreateStaffSheet"));
    setHeights(SheetHeights{0.90, 0.50, 0.95});
    Parts *d = m_d.get();
    // Set before the first field() call, which uses the sheet as the context of its connection.
    d->sheet = this;
    d->context = context;
    d->storeId = store.id;
    d->staff = staff;
    d->meta = meta;
    const AppTheme &theme = AppTheme::current();
    const ColorScheme &scheme = theme.scheme();

    auto *title = plainLabel(t("store_users.create.title"), this);
    title->setFont(theme.font(TextRole::titleLarge));
    auto *subtitle = plainLabel(t("store_users.create.subtitle"), this);
    subtitle->setWordWrap(true);
    subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.onSurfaceVariant.name()));
    column()->addWidget(title);
    column()->addWidget(subtitle);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("createStaffScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The sheet's colour shows through.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto *content = new QWidget;
    auto *grid = new QGridLayout(content);
    grid->setContentsMargins(0, 0, 4, 8);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(2);
    // Next free grid row. A heading takes one and a field three: the first heading is row 0, the
    // names rows 1 to 3, the email 4 to 6, the phone 7 to 9 and the next heading row 10.
    int row = 0;
    auto section = [&](const char *key) {
        auto *label = plainLabel(t(key), content);
        label->setFont(theme.font(TextRole::titleSmall));
        label->setStyleSheet(QStringLiteral("color: %1; padding-top: 10px;").arg(scheme.primary.name()));
        grid->addWidget(label, row++, 0, 1, 2);
    };
    section("store_users.create.section_personal");
    // First and last name share the same three rows in columns 0 and 1, so `row` moves on only
    // after both.
    d->firstName = d->field(QStringLiteral("createStaffFirstName"), "store_users.fields.first_name",
                            t("store_users.create.first_name_hint"), staffRequiredError, grid, row, 0, 1);
    d->lastName = d->field(QStringLiteral("createStaffLastName"), "store_users.fields.last_name", t("store_users.create.last_name_hint"),
                           staffRequiredError, grid, row, 1, 1);
    row += 3;
    d->email = d->field(QStringLiteral("createStaffEmail"), "store_users.fields.email", t("store_users.create.email_hint"),
                        staffEmailError, grid, row, 0, 2);
    d->email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    row += 3;
    d->phone = d->field(QStringLiteral("createStaffPhone"), "store_users.fields.phone_optional", t("store_users.create.phone_hint"), {},
                        grid, row, 0, 2);
    d->phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    row += 3;
    section("store_users.create.section_account");
    d->userName = d->field(QStringLiteral("createStaffUserName"), "store_users.fields.username", t("store_users.create.username_hint"),
                           staffUserNameError, grid, row, 0, 2);
    row += 3;
    d->password = d->field(QStringLiteral("createStaffPassword"), "store_users.fields.password",
                           t("store_users.create.password_hint", {{"count", QStringLiteral("8")}}), staffPasswordError, grid, row, 0, 2);
    row += 3;
    d->eye = new QToolButton(d->password);
    d->eye->setObjectName(QStringLiteral("createStaffPasswordToggle"));
    d->eye->setAutoRaise(true);
    d->eye->setCursor(Qt::PointingHandCursor);
    // Wrapping the button in a widget action lets the line edit place it inside its trailing edge
    // and keep the typed text clear of it.
    auto *eyeAction = new QWidgetAction(d->password);
    eyeAction->setDefaultWidget(d->eye);
    d->password->addAction(eyeAction, QLineEdit::TrailingPosition);
    connect(d->eye, &QToolButton::clicked, this, [d] {
        d->hidden = !d->hidden;
        d->renderEye();
    });
    d->renderEye();
    section("store_users.create.section_access");
    auto *roleLabel = plainLabel(t("store_users.fields.role"), content);
    grid->addWidget(roleLabel, row++, 0, 1, 2);
    d->role = new QComboBox(content);
    d->role->setObjectName(QStringLiteral("createStaffRole"));
    d->role->setPlaceholderText(t("store_users.fields.role"));
    // `activated` comes from the user's choice only, so refilling the list in code does not
    // overwrite the remembered role.
    connect(d->role, &QComboBox::activated, this, [d] { d->chosenRole = chosenRoleId(d->role); });
    grid->addWidget(d->role, row++, 0, 1, 2);
    d->noRoles = plainLabel(t("store_management.staff.no_roles_hint"), content);
    d->noRoles->setObjectName(QStringLiteral("createStaffNoRolesHint"));
    d->noRoles->setWordWrap(true);
    d->noRoles->setStyleSheet(QStringLiteral("color: %1; font-size: 9pt;").arg(scheme.error.name()));
    grid->addWidget(d->noRoles, row++, 0, 1, 2);
    // The empty row after the last one takes the spare height, which keeps the form packed at the
    // top of a tall sheet.
    grid->setRowStretch(row, 1);
    scroll->setWidget(content);
    column()->addWidget(scroll, 1);

    d->submit = new QPushButton(t("store_users.create.submit"), this);
    d->submit->setObjectName(QStringLiteral("createStaffSubmit"));
    d->submit->setProperty("variant", QStringLiteral("filled"));
    d->submit->setFixedHeight(48);
    d->submit->setDefault(true);
    d->spinner = new ArcSpinner(16, 2, 270, 900, d->submit);
    d->spinner->setObjectName(QStringLiteral("createStaffSpinner"));
    d->spinner->setFixedSize(18, 18);
    d->spinner->hide();
    connect(d->submit, &QPushButton::clicked, this, [d] { (void)d->send(); });
    column()->addWidget(d->submit);

    // The sheet is the context of these connections, so a holder that outlives it no longer calls
    // into its parts.
    if (staff)
        connect(staff, &StateHolder::stateChanged, this, [d] { d->renderSubmit(); });
    if (meta)
        connect(meta, &StateHolder::stateChanged, this, [d] {
            // Roles come first, since a reload can drop the chosen one; the button then follows
            // the same list.
            d->renderRoles();
            d->renderSubmit();
        });
    // First render, once every widget exists. Without a meta holder it leaves the drop-down
    // disabled, the hint visible and the button off.
    d->renderRoles();
    d->renderSubmit();
    d->firstName->setFocus();
}

// Defined here because the unique_ptr needs the complete Parts to delete it, and the header only
// declares that type.
AdminCreateStaffSheet::~AdminCreateStaffSheet() = default;

QLineEdit *AdminCreateStaffSheet::Parts::field(const QString &name, const char *label, const QString &hint,
                                               std::function<std::optional<StaffFieldError>(const QString &)> rule,
                                               QGridLayout *grid, int row, int col, int span)
{
    QWidget *content = grid->parentWidget();
    auto *caption = plainLabel(t(label), content);
    auto *edit = new QLineEdit(content);
    edit->setObjectName(name);
    edit->setPlaceholderText(hint);
    edit->setMinimumHeight(36);
    auto *error = plainLabel(content);
    error->setObjectName(name + QStringLiteral("Error"));
    error->setStyleSheet(QStringLiteral("color: %1; font-size: 9pt;").arg(AppTheme::current().scheme().error.name()));
    error->hide();
    grid->addWidget(caption, row, col, 1, span);
    grid->addWidget(edit, row + 1, col, 1, span);
    grid->addWidget(error, row + 2, col, 1, span);
    // Return in any field submits the whole form; send() itself refuses while the button is
    // disabled.
    QObject::connect(edit, &QLineEdit::returnPressed, sheet, [this] { (void)send(); });
    // The order of the calls is the order in which validate() looks for the first field to focus.
    fields.append({edit, error, std::move(rule)});
    return edit;
}

void AdminCreateStaffSheet::Parts::renderEye()
{
    password->setEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal);
    eye->setIcon(SvgIcon::icon(hidden ? QStringLiteral("visibility") : QStringLiteral("visibility_off"),
                               AppTheme::current().scheme().onSurfaceVariant, 20));
    eye->setProperty("passwordHidden", hidden);
}

// Refills the drop-down and keeps the choice if its id is still offered. If role "b" was chosen
// and the new list holds only "a" and "c", the index becomes -1 and the choice is forgotten, so a
// removed role is not sent.
void AdminCreateStaffSheet::Parts::renderRoles()
{
    const QList<AdminStoreRole> roles = meta ? meta->roles() : QList<AdminStoreRole>{};
    fillRoleChoices(role, roles, false, chosenRole);
    if (role->currentIndex() < 0)
        chosenRole.reset();
    role->setEnabled(!roles.isEmpty());
    noRoles->setVisible(roles.isEmpty());
}

// Enabled only with at least one role and no action running. send() reads this flag too, so it
// also holds back the return key.
void AdminCreateStaffSheet::Parts::renderSubmit()
{
    const bool busy = staff && staff->state().actionLoading;
    const bool noRoleChoices = !meta || meta->roles().isEmpty();
    submit->setEnabled(!busy && !noRoleChoices);
    // The label is blanked while busy because the spinner sits in the middle of the button.
    submit->setText(busy ? QString() : t("store_users.create.submit"));
    spinner->setVisible(busy);
    // Centred from the button's current size: at a height of 48 the 18 pixel spinner starts at y =
    // 15.
    spinner->move((submit->width() - spinner->width()) / 2, (submit->height() - spinner->height()) / 2);
}

// Checks all fields rather than stopping at the first failure, so each message is refreshed and
// those of corrected fields disappear. Focus goes to the first failing field.
bool AdminCreateStaffSheet::Parts::validate()
{
    QLineEdit *first = nullptr;
    for (const CreateStaffField &f : std::as_const(fields)) {
        const std::optional<StaffFieldError> error = f.rule ? f.rule(f.edit->text()) : std::nullopt;
        f.error->setVisible(error.has_value());
        f.error->setText(error ? staffFieldMessage(*error) : QString());
        if (error && !first)
            first = f.edit;
    }
    if (first)
        first->setFocus();
    return first == nullptr;
}

Job<> AdminCreateStaffSheet::Parts::send()
{
    if (!staff || !submit->isEnabled() || !validate())
        co_return;
    // Reached only once the fields pass. The role has no error label of its own, so its absence is
    // told as a message.
    if (!chosenRole || chosenRole->isEmpty()) {
        AppMessage::error(sheet, t("store_users.create.select_role"));
        co_return;
    }
    StaffAccountInput input;
    input.email = email->text().trimmed();
    input.firstName = firstName->text().trimmed();
    input.lastName = lastName->text().trimmed();
    input.password = password->text();
    const QString phoneText = phone->text().trimmed();
    // A blank phone leaves the value unset instead of sending an empty text.
    if (!phoneText.isEmpty())
        input.phone = phoneText;
    input.roleId = *chosenRole;
    input.userName = userName->text().trimmed();
    const bool done = co_await staff->createStaffUser(storeId, input);
    if (done) {
        // Shown on the widget behind, since the sheet closes next; its parent stands in if that
        // widget has gone.
        AppMessage::success(context ? context.data() : sheet->parentWidget(), t("store_management.staff.created"));
        sheet->finish();
        co_return;
    }
    // The holder's own error is preferred; the general text covers a holder that has gone or gave
    // no reason.
    const std::optional<QString> error = staff ? staff->state().error : std::nullopt;
    AppMessage::error(sheet, error.value_or(t("store_management.staff.create_failed")));
}

Job<> AdminCreateStaffSheet::show(QWidget *context, const AdminStore &store, StoreStaffListCubit *staff,
                                  StoreAdminMetaCubit *meta)
{
    auto *sheet = new AdminCreateStaffSheet(context, store, staff, meta);
    // The sheet closes with the widget it was opened for, which also ends the wait below.
    if (context)
        connect(context, &QObject::destroyed, sheet, &QWidget::close);
    co_await openDialog(sheet);
}

} // namespace zv::store_admin
