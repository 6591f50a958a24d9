/*
 * Shows one role under a collapsing header, with an information card and its permissions folded by
 * resource, and offers editing, permission assignment and deletion. The page owns a
 * RoleDetailCubit; every state change goes to onState(), which shows messages and one-time
 * reactions and then calls render() to rebuild the scrolled content from the state. Dialogs and
 * menus never alter the widgets themselves: they call the cubit, and the result comes back as a
 * new state. Work that resumes after an await must allow for the page having gone in the meantime.
 */
#include "feature/permission/presentation/pages/role_detail_page.h"

#include "core/di/service_locator.h"
#include "core/routing/navigator.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "feature/permission/domain/permission_grouping.h"
#include "feature/permission/domain/repositories/roles_repository.h"
#include "shared/bloc/permission_cubit.h"
#include "feature/permission/presentation/bloc/role_detail_cubit.h"
#include "feature/permission/presentation/widgets/assign_permissions_sheet.h"
#include "shared/widgets/permission_guard.h"
#include "feature/permission/presentation/widgets/status_badges.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/arc_spinner.h"
#include "shared/widgets/collapsing_header.h"
#include "shared/widgets/dialog_answer.h"
#include "shared/widgets/loading_error.h"
#include "shared/widgets/confirm_action.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/widget_rebuild.h"
#include "core/utils/display_format.h"

#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QLocale>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace zv {

namespace {

QFont roleDetailMonospace(int pointSize, bool bold = false)
{
    QFont mono(QStringLiteral("monospace"));
    // The hint lets Qt pick another fixed-width font where no family answers to the name.
    mono.setStyleHint(QFont::Monospace);
    mono.setPointSize(pointSize);
    mono.setBold(bold);
    return mono;
}

// The name serves twice, as object name and as the style's selector: "roleInfoCard" gives
// "#roleInfoCard { ... }". That keeps the border and the rounded corners on the card alone instead
// of on every frame and label inside it.
QFrame *roleDetailCard(const QString &name)
{
    auto *card = new QFrame;
    card->setObjectName(name);
    card->setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 12px; }")
                            .arg(name, AppTheme::current().scheme().surface.name(),
                                 AppTheme::current().scheme().outlineVariant.name()));
    return card;
}

QFrame *roleDetailDivider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(AppTheme::current().scheme().outlineVariant.name()));
    return line;
}

// A frame that acts as a button through a plain callback, which spares it a signal of its own.
class RoleDetailClickRow final : public QFrame {
public:
    explicit RoleDetailClickRow(QWidget *parent) : QFrame(parent) {}
    std::function<void()> onTap;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Acting on release inside the frame lets the user press, drag away and let go without any
        // effect. The base handler still runs after onTap, so a callback must not destroy this
        // row.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap)
            onTap();
        QFrame::mouseReleaseEvent(event);
    }
};

// One resource of the role's permissions, folded at first.
QWidget *roleDetailGroupTile(const RolePermissionResourceGroup &group, QWidget *parent)
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    auto *tile = new QWidget(parent);
    tile->setObjectName(QStringLiteral("rolePermissionGroup"));
    tile->setProperty("resource", group.resource);
    auto *column = new QVBoxLayout(tile);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *head = new RoleDetailClickRow(tile);
    head->setObjectName(QStringLiteral("rolePermissionGroupHead"));
    head->setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(head);
    row->setContentsMargins(12, 8, 12, 8);
    auto *lock = plainLabel(head);
    lock->setFixedSize(32, 32);
    lock->setAlignment(Qt::AlignCenter);
    lock->setPixmap(SvgIcon::pixmap(QStringLiteral("home_admin_panel"), scheme.onPrimaryContainer, 18));
    lock->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 8px; }").arg(scheme.primaryContainer.name()));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto *title = plainLabel(permission_groups::groupTitle(group.resource), head);
    title->setObjectName(QStringLiteral("rolePermissionGroupTitle"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    texts->addWidget(title);
    // Without a module name the second line is left out, and the title stands alone beside the
    // icon.
    if (!group.modules.isEmpty()) {
        auto *modules = plainLabel(group.modules.join(QStringLiteral(", ")), head);
        modules->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.onSurfaceVariant.name()));
        texts->addWidget(modules);
    }
    auto *count = new PillBadge(QString::number(group.permissions.size()),
                                {scheme.surfaceContainerHighest, scheme.onSurfaceVariant}, true, head);
    auto *expand = plainLabel(head);
    expand->setObjectName(QStringLiteral("rolePermissionGroupArrow"));
    expand->setPixmap(SvgIcon::pixmap(QStringLiteral("arrow_down"), scheme.onSurfaceVariant, 18));
    row->addWidget(lock);
    row->addLayout(texts, 1);
    row->addWidget(count);
    row->addWidget(expand);
    column->addWidget(head);
    auto *lines = new QWidget(tile);
    lines->setObjectName(QStringLiteral("rolePermissionGroupLines"));
    auto *linesColumn = new QVBoxLayout(lines);
    linesColumn->setContentsMargins(56, 0, 12, 8);
    // The order comes from groupByResource: reading actions first, then creating, updating and
    // deleting ones, with all others last.
    for (const Permission &p : group.permissions) {
        auto *line = new QHBoxLayout;
        auto *dot = plainLabel(QStringLiteral("•"), lines);
        auto *code = plainLabel(p.permission, lines);
        code->setObjectName(QStringLiteral("rolePermissionCode"));
        code->setFont(roleDetailMonospace(9));
        line->addWidget(dot);
        line->addWidget(code, 1);
        line->addWidget(new ActionLabel(p.action, lines));
        linesColumn->addLayout(line);
    }
    // An explicit hide keeps the lines folded when the page around them is shown. Every render()
    // builds new tiles, so an opened group is folded again after a state change.
    lines->hide();
    column->addWidget(lines);
    column->addWidget(roleDetailDivider(tile));
    // `scheme` is captured by value; as a reference to the theme's colours it could be outdated by
    // the time of a tap.
    head->onTap = [lines, expand, scheme] {
        lines->setVisible(!lines->isVisible());
        // Visibility is read after the switch, so the arrow matches the new position: up while the
        // lines are open, down while they are folded.
        expand->setPixmap(SvgIcon::pixmap(lines->isVisible() ? QStringLiteral("arrow_up") : QStringLiteral("arrow_down"),
                                          scheme.onSurfaceVariant, 18));
    };
    return tile;
}

// The role's edit form; it sends what it holds without waiting and closes at once.
class EditRoleDialog final : public QDialog {
public:
    // Fills the form from a copy of the role, so later state changes on the page do not reach an
    // open dialog. The dialog knows nothing of the cubit: it hands the finished input to
    // `onSubmit`.
    EditRoleDialog(QWidget *parent, const Role &role, std::function<void(RoleUpdateInput)> onSubmit)
        : QDialog(parent), m_role(role), m_onSubmit(std::move(onSubmit))
    {
        setObjectName(QStringLiteral("editRoleDialog"));
        setWindowTitle(t("roles.detail.edit.title"));
        setMinimumWidth(420);
        auto *column = new QVBoxLayout(this);
        auto *title = plainLabel(t("roles.detail.edit.title"), this);
        title->setFont(AppTheme::current().font(TextRole::titleLarge));
        column->addWidget(title);
        auto *form = new QFormLayout;
        m_name = new QLineEdit(role.name, this);
        m_name->setObjectName(QStringLiteral("editRoleName"));
        m_nameError = plainLabel(t("common.required"), this);
        m_nameError->setObjectName(QStringLiteral("editRoleNameError"));
        m_nameError->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::current().scheme().error.name()));
        m_nameError->hide();
        m_code = new QLineEdit(role.code, this);
        m_code->setObjectName(QStringLiteral("editRoleCode"));
        // The provisioned administrator's code can be read and copied but not changed; the note
        // added below the field tells the user why.
        m_code->setReadOnly(role.isProvisionedAdmin);
        m_description = new QPlainTextEdit(role.description.value_or(QString()), this);
        m_description->setObjectName(QStringLiteral("editRoleDescription"));
        // Otherwise Tab would insert a tab character here and keyboard users could not move on to
        // the status field.
        m_description->setTabChangesFocus(true);
        // Room for two lines of text plus 16 pixels for the frame and margins: a line spacing of
        // 18 gives a height of 52.
        m_description->setFixedHeight(m_description->fontMetrics().lineSpacing() * 2 + 16);
        m_status = new QComboBox(this);
        m_status->setObjectName(QStringLiteral("editRoleStatus"));
        // The translated text is only for display; the item's data is what submitForm() sends, so
        // it must stay the service's own word.
        m_status->addItem(t("roles.status.active"), QStringLiteral("active"));
        m_status->addItem(t("roles.status.inactive"), QStringLiteral("inactive"));
        // The indexes follow the order of the two addItem calls. Any status other than active is
        // shown as inactive.
        m_status->setCurrentIndex(role.status == RoleStatus::active ? 0 : 1);
        form->addRow(t("roles.fields.name"), m_name);
        form->addRow(QString(), m_nameError);
        form->addRow(t("roles.fields.code"), m_code);
        if (role.isProvisionedAdmin) {
            const ColorScheme &scheme = AppTheme::current().scheme();
            auto *note = new QWidget(this);
            note->setObjectName(QStringLiteral("editRoleCodeLocked"));
            auto *noteRow = new QHBoxLayout(note);
            noteRow->setContentsMargins(0, 0, 0, 0);
            auto *lock = plainLabel(note);
            lock->setPixmap(SvgIcon::pixmap(QStringLiteral("home_admin_panel"), scheme.onSurfaceVariant, 14));
            auto *text = plainLabel(t("store_management.roles.code_locked"), note);
            text->setWordWrap(true);
            text->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.onSurfaceVariant.name()));
            noteRow->addWidget(lock, 0, Qt::AlignTop);
            noteRow->addWidget(text, 1);
            form->addRow(QString(), note);
        }
        form->addRow(t("roles.fields.description"), m_description);
        form->addRow(t("roles.fields.status"), m_status);
        column->addLayout(form);
        auto *buttons = new QHBoxLayout;
        buttons->addStretch();
        auto *cancel = new QPushButton(t("common.cancel"), this);
        cancel->setObjectName(QStringLiteral("editRoleCancel"));
        auto *submit = new QPushButton(t("roles.detail.edit.submit"), this);
        submit->setObjectName(QStringLiteral("editRoleSubmit"));
        submit->setProperty("variant", QStringLiteral("filled"));
        // Makes Enter in a single-line field submit the form.
        submit->setDefault(true);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        // Goes through submitForm() and not straight to accept(), as an empty name has to keep the
        // dialog open.
        connect(submit, &QPushButton::clicked, this, [this] { submitForm(); });
        buttons->addWidget(cancel);
        buttons->addWidget(submit);
        column->addLayout(buttons);
    }

private:
    // Checks the name, collects the fields, closes the dialog and only then hands the input over.
    // The request's outcome therefore appears on the page, not in this dialog.
    void submitForm()
    {
        const QString name = m_name->text().trimmed();
        // Set on every attempt, so the message also disappears once a name has been entered.
        m_nameError->setVisible(name.isEmpty());
        if (name.isEmpty())
            return;
        // A field the user emptied is sent empty, so that the stored value is cleared too.
        auto edited = [](const QString &now, const QString &before) -> std::optional<QString> {
            // A field is left out only if it was empty and still is. "Old" changed to "" sends "",
            // an untouched "Old" is sent again, and "" left as "" sends nothing.
            if (!now.isEmpty() || !before.isEmpty())
                return now;
            return std::nullopt;
        };
        RoleUpdateInput input;
        input.name = name;
        input.code = edited(m_code->text().trimmed(), m_role.code);
        input.description = edited(m_description->toPlainText().trimmed(), m_role.description.value_or(QString()));
        input.status = m_status->currentData().toString();
        // Copied to a local before accept(), so that nothing after the close reads a member of the
        // dialog.
        const auto onSubmit = m_onSubmit;
        accept();
        onSubmit(input);
    }

    Role m_role;
    std::function<void(RoleUpdateInput)> m_onSubmit;
    QLineEdit *m_name;
    QLabel *m_nameError;
    QLineEdit *m_code;
    QPlainTextEdit *m_description;
    QComboBox *m_status;
};

// The permissions card's head: one row from wideCardFrom up, else the button below.
class RolePermissionsHead final : public QWidget {
public:
    RolePermissionsHead(QWidget *title, QWidget *chip, QWidget *button, QWidget *parent)
        : QWidget(parent), m_title(title), m_chip(chip), m_button(button)
    {
        m_grid = new QGridLayout(this);
        m_grid->setContentsMargins(16, 12, 16, 12);
        // The one-row head would otherwise hold the card at its own width, never narrow
        // enough to switch to two rows.
        setMinimumWidth(1);
        // Places the widgets before the first resize arrives; that resize then corrects the choice
        // if the card is narrow.
        arrange(true);
    }
    bool isWide() const { return m_wide; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        // Only the width decides. The extra height of the second row therefore cannot flip the
        // layout back and set off an endless change.
        arrange(event->size().width() >= RoleDetailPage::wideCardFrom);
    }

private:
    void arrange(bool wide)
    {
        // Resizes that stay on the same side of the limit cost nothing. m_arranged lets the very
        // first call through, as m_wide already starts out true.
        if (wide == m_wide && m_arranged)
            return;
        m_wide = wide;
        m_arranged = true;
        setProperty("oneRow", wide);
        // removeWidget takes a widget out of the grid without deleting or hiding it, so it can be
        // put into its new cell straight away.
        for (QWidget *w : {m_title, m_chip, m_button})
            m_grid->removeWidget(w);
        if (wide) {
            m_grid->addWidget(m_title, 0, 0);
            m_grid->addWidget(m_button, 0, 1);
            m_grid->addWidget(m_chip, 0, 2);
            // Column 0 takes all spare width, which pushes the button and the count to the right
            // edge.
            m_grid->setColumnStretch(0, 1);
        } else {
            m_grid->addWidget(m_title, 0, 0);
            m_grid->addWidget(m_chip, 0, 2);
            // The button spans all three columns of the second row, while title and count keep
            // their places in the first.
            m_grid->addWidget(m_button, 1, 0, 1, 3);
            m_grid->setColumnStretch(0, 1);
        }
    }

    QWidget *m_title;
    QWidget *m_chip;
    QWidget *m_button;
    QGridLayout *m_grid = nullptr;
    bool m_wide = true;
    bool m_arranged = false;
};

} // namespace

// The page's private half: its collaborators, the widgets render() updates in place, and the steps
// of each dialog. It is destroyed with the page, so a coroutine running in it must not touch a
// member after an await unless the page is known to be alive.
struct RoleDetailPage::Parts {
    RoleDetailPage *page = nullptr;
    QObject *lifetimeOwner() const { return page; }
    QString roleId;
    RoleDetailOptions options;
    // The page does not own this cubit; the pointer turns null by itself if the cubit is destroyed
    // first.
    QPointer<PermissionCubit> permissions;
    std::shared_ptr<PermissionCatalogRepository> catalog;
    std::unique_ptr<RoleDetailCubit> cubit;
    // Set when the permission sheet has been opened at the page's start, so that a later load does
    // not open it again.
    bool openedOnRequest = false;
    // True from the press on delete until the question is answered.
    bool deleteAsking = false;

    // These widgets live as long as the page and are only given new text or visibility; everything
    // inside the scroll area is rebuilt by render().
    CollapsingHeader *header = nullptr;
    QLabel *avatar = nullptr;
    QLabel *name = nullptr;
    QLabel *code = nullptr;
    ArcSpinner *busy = nullptr;
    // The menu button, inside its guard when the page is guarded.
    QWidget *menuHolder = nullptr;
    QScrollArea *scroll = nullptr;

    // `control` as it shows: guarded by ("role", "manage"), or as it is.
    QWidget *guarded(QWidget *control, const char *guardName) const;
    void onState();
    void render();
    QWidget *buildErrorView(const QString &message, QWidget *parent);
    QWidget *buildCeilingBanner(QWidget *parent);
    QWidget *buildInfoCard(const Role &role);
    QWidget *buildPermissionsCard(const RoleDetailData &data);
    void openMenu(QToolButton *anchor);
    Job<> showEditDialog();
    Job<> showDeleteDialog();
    Job<> showAssignPermissionsSheet();
};

// The form for the store's own roles. It turns the repository into the general role source and
// passes everything on; if no repository is given, the one registered in the service locator is
// used.
RoleDetailPage::RoleDetailPage(QString roleId, PermissionCubit *permissions, std::shared_ptr<RolesRepository> roles,
                               std::shared_ptr<PermissionCatalogRepository> catalog, QWidget *parent)
    : RoleDetailPage(std::move(roleId), RoleDetailOptions{.permissions = permissions},
                     roles ? std::shared_ptr<RoleSource>(std::move(roles)) : sl().get<RolesRepository>(), std::move(catalog),
                     parent)
{
}

// Builds the lasting frame of header, menu and scroll area, connects the cubit and starts the
// first load. The role itself is not known yet, so the name, code and avatar are created empty and
// filled by render().
RoleDetailPage::RoleDetailPage(QString roleId, RoleDetailOptions options, std::shared_ptr<RoleSource> roles,
                               std::shared_ptr<PermissionCatalogRepository> catalog, QWidget *parent)
    : QWidget(parent), m_d(std::make_unique<Parts>())
{
    setObjectName(QStringLiteral("roleDetailPage"));
    m_d->page = this;
    m_d->roleId = std::move(roleId);
    m_d->options = std::move(options);
    m_d->permissions = m_d->options.permissions;
    m_d->catalog = std::move(catalog);
    m_d->cubit = std::make_unique<RoleDetailCubit>(std::move(roles));
    const AppTheme &theme = AppTheme::current();
    const ColorScheme &scheme = theme.scheme();

    m_d->header = new CollapsingHeader(160, 56, this);
    m_d->header->setBackground(scheme.primary);
    m_d->header->setBackVisible(true);
    auto *identity = new QHBoxLayout;
    m_d->avatar = plainLabel(QString());
    m_d->avatar->setObjectName(QStringLiteral("roleDetailAvatar"));
    m_d->avatar->setFixedSize(52, 52);
    m_d->avatar->setAlignment(Qt::AlignCenter);
    QColor halo = scheme.onPrimary;
    halo.setAlphaF(0.2);
    // A radius of 26 on a square of 52 makes a circle. The colour needs the HexArgb form, since
    // the plain name drops the transparency: white at 0.2 becomes "#33ffffff".
    m_d->avatar->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 26px; font-size: 20px; font-weight: 700; }")
                                   .arg(halo.name(QColor::HexArgb), scheme.onPrimary.name()));
    auto *texts = new QVBoxLayout;
    m_d->name = plainLabel(QString());
    m_d->name->setObjectName(QStringLiteral("roleDetailName"));
    m_d->name->setWordWrap(true);
    m_d->name->setMaximumHeight(m_d->name->fontMetrics().lineSpacing() * 4);
    m_d->name->setFont(theme.font(TextRole::titleLarge));
    m_d->code = plainLabel(QString());
    m_d->code->setObjectName(QStringLiteral("roleDetailCode"));
    m_d->code->setFont(roleDetailMonospace(10));
    QColor faded = scheme.onPrimary;
    faded.setAlphaF(0.78);
    m_d->code->setStyleSheet(QStringLiteral("color: %1;").arg(faded.name(QColor::HexArgb)));
    texts->addWidget(m_d->name);
    texts->addWidget(m_d->code);
    identity->addWidget(m_d->avatar);
    identity->addLayout(texts, 1);
    m_d->header->expandedLayout()->addStretch();
    m_d->header->expandedLayout()->addLayout(identity);

    m_d->busy = new ArcSpinner(20, 2, 270, 900);
    m_d->busy->setObjectName(QStringLiteral("roleDetailBusy"));
    m_d->busy->setColor(scheme.onPrimary);
    m_d->busy->setFixedSize(24, 24);
    auto *menu = new QToolButton;
    menu->setObjectName(QStringLiteral("roleDetailMenu"));
    menu->setAutoRaise(true);
    menu->setIcon(SvgIcon::icon(QStringLiteral("more_vert"), scheme.onPrimary, 22));
    connect(menu, &QToolButton::clicked, this, [this, menu] { m_d->openMenu(menu); });
    // From here on the holder is what gets placed and hidden, as the button may sit inside a
    // guard.
    m_d->menuHolder = m_d->guarded(menu, "roleDetailMenuGuard");
    m_d->header->setActions({m_d->busy, m_d->menuHolder});

    m_d->scroll = new QScrollArea;
    m_d->scroll->setObjectName(QStringLiteral("roleDetailScroll"));
    m_d->scroll->setWidgetResizable(true);
    m_d->scroll->setFrameShape(QFrame::NoFrame);
    // An empty widget fills the scroll area until the first render() puts real content in.
    m_d->scroll->setWidget(new QWidget);
    m_d->header->follow(m_d->scroll);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_d->header);
    layout->addWidget(m_d->scroll, 1);

    // Connected before load() is called below, because load() emits its loading state and that
    // state has to be drawn. The page as context ends the connection when the page goes.
    connect(m_d->cubit.get(), &StateHolder::stateChanged, this, [this] { m_d->onState(); });
    m_d->render();
    (void)m_d->cubit->load(m_d->roleId);
}

RoleDetailPage::~RoleDetailPage()
{
    // Closed while the parts still exist: afterwards load() and the actions return at once instead
    // of emitting into a page that is being taken down.
    m_d->cubit->close();
}

RoleDetailCubit *RoleDetailPage::cubit() const
{
    return m_d->cubit.get();
}

// Callers must use the returned widget in place of `control`: it is the control itself on an
// unguarded page and a guard around it otherwise.
QWidget *RoleDetailPage::Parts::guarded(QWidget *control, const char *guardName) const
{
    if (!options.guarded)
        return control;
    auto *guard = new PermissionGuard(control, PermissionGuardMode::hide, QStringLiteral("role"), QStringLiteral("manage"),
                                      permissions);
    guard->setObjectName(QLatin1String(guardName));
    return guard;
}

// Reacts once to what has just happened and then redraws. One-time effects belong here and not in
// render(), which also runs from the constructor.
void RoleDetailPage::Parts::onState()
{
    const RoleDetailState &state = cubit->state();
    if (std::holds_alternative<RoleDetailLoaded>(state) && options.openPermissions && !openedOnRequest) {
        openedOnRequest = true;
        // Put off to the next turn of the event loop, so this state is drawn before the sheet
        // opens over it. With the page as context the call is dropped if the page is destroyed
        // first.
        QTimer::singleShot(0, page, [this] { (void)showAssignPermissionsSheet(); });
    } else if (const auto *success = std::get_if<RoleDetailActionSuccess>(&state)) {
        // The success state carries a translation key and so passes through t(); the error state
        // below already carries finished text.
        AppMessage::success(page, t(success->message));
        // The key doubles as the sign that the role was deleted, so it must stay equal to the one
        // deleteRole() passes in the cubit.
        if (success->message == u"roles.detail.delete.success") {
            // The page the navigator holds may be a wrapper around this one.
            QWidget *held = nullptr;
            if (Navigator *navigator = Navigator::holding(page, &held)) {
                // The true value is the page's result for whoever opened it. The return skips the
                // redraw, since this page is on its way out and must not be touched further.
                navigator->removePage(held, QVariant(true));
                return;
            }
        }
    } else if (const auto *failure = std::get_if<RoleDetailActionError>(&state)) {
        AppMessage::error(page, failure->message);
    }
    render();
}

// Draws the whole page from the cubit's state alone: the header is updated in place, the content
// below is built new. It can be called at any time and keeps the scroll position.
void RoleDetailPage::Parts::render()
{
    const RoleDetailState &state = cubit->state();
    const RoleDetailData *data = roleDetailDataOf(state);
    const bool busyNow = std::holds_alternative<RoleDetailActionLoading>(state);
    if (data) {
        // A role without a name has no letter to take, so the option supplies the avatar's text.
        avatar->setText(data->role.name.isEmpty() ? options.unnamedInitial : data->role.initial());
        name->setText(data->role.name);
        code->setText(data->role.code);
        header->setTitle(data->role.name);
    } else {
        header->setTitle(t("roles.detail.title"));
        name->setText(t("roles.detail.title"));
        code->clear();
        avatar->clear();
    }
    avatar->setVisible(data != nullptr);
    busy->setVisible(busyNow);
    // The menu gives way to the spinner while an action runs, which stops a second action from
    // being started there. Without a role there is nothing for its entries to work on.
    menuHolder->setVisible(!busyNow && data != nullptr);

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("roleDetailContent"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 32);
    column->setSpacing(16);
    // Loading and error carry no role, so they come first and replace the cards altogether. In the
    // initial state no branch applies and the content stays empty; during an action the cards
    // remain, because those states carry data.
    if (std::holds_alternative<RoleDetailLoading>(state)) {
        column->addWidget(new LoadingWidget(std::nullopt, content));
    } else if (const auto *error = std::get_if<RoleDetailError>(&state)) {
        column->addWidget(buildErrorView(error->message, content));
    } else if (data) {
        if (data->role.isProvisionedAdmin)
            column->addWidget(buildCeilingBanner(content));
        column->addWidget(buildInfoCard(data->role));
        column->addWidget(buildPermissionsCard(*data));
    }
    column->addStretch();
    // Read before the old content goes, since the swap can reset the bar. Restoring it comes after
    // refit(), and Qt limits the value to the new range: 400 becomes 250 if the new content
    // scrolls only that far.
    const int offset = scroll->verticalScrollBar()->value();
    replaceScrollContent(scroll, content);
    header->refit();
    scroll->verticalScrollBar()->setValue(offset);
}

QWidget *RoleDetailPage::Parts::buildErrorView(const QString &message, QWidget *parent)
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("roleDetailError"));
    auto *v = new QVBoxLayout(box);
    auto *icon = plainLabel(box);
    icon->setPixmap(SvgIcon::pixmap(QStringLiteral("error_outline"), scheme.error, 56));
    icon->setAlignment(Qt::AlignCenter);
    v->addWidget(icon);
    // The heading is optional; without it the icon is followed directly by the message.
    if (options.errorTitle) {
        auto *title = plainLabel(t("roles.list.error_title"), box);
        title->setObjectName(QStringLiteral("roleDetailErrorTitle"));
        title->setAlignment(Qt::AlignCenter);
        title->setFont(AppTheme::current().font(TextRole::titleMedium));
        v->addWidget(title);
    }
    auto *text = plainLabel(message, box);
    text->setObjectName(QStringLiteral("roleDetailErrorMessage"));
    // The message can come from outside the program, so characters that look like markup are shown
    // as they are.
    text->setTextFormat(Qt::PlainText);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    auto *retry = new QPushButton(SvgIcon::icon(QStringLiteral("refresh"), scheme.primary, 18), t("common.retry"), box);
    retry->setObjectName(QStringLiteral("roleDetailRetry"));
    // A retry emits the loading state first, and the redraw that follows replaces this view
    // together with the button. The connection is tied to the page, and the id is read at the
    // moment of the click.
    QObject::connect(retry, &QPushButton::clicked, page, [this] { (void)cubit->load(roleId); });
    v->addWidget(text);
    v->addWidget(retry, 0, Qt::AlignHCenter);
    return box;
}

// Explains the limits of the provisioned administrator role; render() places it above the other
// cards for that role only.
QWidget *RoleDetailPage::Parts::buildCeilingBanner(QWidget *parent)
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    auto *banner = new QFrame(parent);
    banner->setObjectName(QStringLiteral("roleCeilingBanner"));
    QColor fill = scheme.tertiaryContainer;
    fill.setAlphaF(0.5);
    banner->setStyleSheet(QStringLiteral("#roleCeilingBanner { background: %1; border: 1px solid %2; border-radius: 12px; }")
                              .arg(fill.name(QColor::HexArgb), scheme.tertiary.name()));
    auto *row = new QHBoxLayout(banner);
    row->setContentsMargins(14, 12, 14, 12);
    auto *icon = plainLabel(banner);
    icon->setPixmap(SvgIcon::pixmap(QStringLiteral("verified"), scheme.onTertiaryContainer, 22));
    auto *text = plainLabel(t("store_management.roles.ceiling_note"), banner);
    text->setWordWrap(true);
    // Background and border are switched off for the text, so that only the banner's
    // half-transparent fill shows behind it.
    text->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;").arg(scheme.onTertiaryContainer.name()));
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(text, 1);
    return banner;
}

// Builds one row per known field. Rows for the description and the joining date appear only when
// the role has them, so the card's height varies from role to role.
QWidget *RoleDetailPage::Parts::buildInfoCard(const Role &role)
{
    QFrame *card = roleDetailCard(QStringLiteral("roleInfoCard"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 12, 0, 12);
    auto *title = plainLabel(t("roles.detail.info_card"), card);
    title->setFont(AppTheme::current().font(TextRole::titleMedium));
    title->setContentsMargins(16, 0, 16, 4);
    column->addWidget(title);
    column->addWidget(roleDetailDivider(card));
    auto addRow = [&](const QString &label, QWidget *value, const char *objectName) {
        auto *row = new QHBoxLayout;
        row->setContentsMargins(16, 6, 16, 6);
        auto *l = plainLabel(label, card);
        // A fixed width for the labels lines up the values of all rows, as each row has a layout
        // of its own.
        l->setFixedWidth(110);
        value->setObjectName(QLatin1String(objectName));
        row->addWidget(l);
        row->addWidget(value, 1);
        column->addLayout(row);
    };
    auto valueLabel = [&](const QString &text) {
        auto *v = plainLabel(text, card);
        v->setWordWrap(true);
        QFont f = v->font();
        f.setWeight(QFont::DemiBold);
        v->setFont(f);
        return v;
    };
    addRow(t("roles.fields.name"), valueLabel(role.name), "roleInfoName");
    auto *codeValue = valueLabel(role.code);
    // Set after valueLabel(), whose demi-bold font it replaces.
    codeValue->setFont(roleDetailMonospace(10, true));
    addRow(t("roles.fields.code"), codeValue, "roleInfoCode");
    if (role.description && !role.description->isEmpty())
        addRow(t("roles.fields.description"), valueLabel(*role.description), "roleInfoDescription");
    // The badge gets a box with a stretch behind it, so it keeps its natural width instead of
    // filling the whole value column.
    auto *badgeBox = new QWidget(card);
    auto *badgeRow = new QHBoxLayout(badgeBox);
    badgeRow->setContentsMargins(0, 0, 0, 0);
    badgeRow->addWidget(options.alertingStatus ? new RoleStatusBadge(role.status, true, badgeBox, RoleStatusLook::alerting)
                                               : new RoleStatusBadge(role.status, false, badgeBox));
    badgeRow->addStretch();
    addRow(t("roles.fields.status"), badgeBox, "roleInfoStatus");
    // Converted to local time before the date is taken: a role created at 23:30 UTC belongs to the
    // next day in a zone two hours ahead.
    if (role.createdAt)
        addRow(t("store_users.detail.contact.joined"),
               valueLabel(fmt::shortDate(role.createdAt->toLocalTime().date())),
               "roleInfoJoined");
    return card;
}

QWidget *RoleDetailPage::Parts::buildPermissionsCard(const RoleDetailData &data)
{
    QFrame *card = roleDetailCard(QStringLiteral("rolePermissionsCard"));
    const ColorScheme &scheme = AppTheme::current().scheme();
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(0);
    auto *title = plainLabel(t("roles.detail.permissions_card"));
    title->setFont(AppTheme::current().font(TextRole::titleMedium));
    // Counts permissions, not groups. Each permission falls into exactly one group, so the numbers
    // on the tiles add up to this one: tiles of 3 and 2 stand under a count of 5.
    auto *chip = new PillBadge(t("roles.detail.permission_count", {{"count", QString::number(data.permissions.size())}}),
                               {scheme.secondaryContainer, scheme.onSecondaryContainer}, false);
    chip->setObjectName(QStringLiteral("rolePermissionCount"));
    auto *button = new QPushButton(SvgIcon::icon(QStringLiteral("edit"), scheme.primary, 18),
                                   t("roles.detail.menu.assign_permissions"));
    button->setObjectName(QStringLiteral("roleDetailAssignButton"));
    button->setProperty("variant", QStringLiteral("outlined"));
    connect(button, &QPushButton::clicked, page, [this] { (void)showAssignPermissionsSheet(); });
    // The title, the count and the button were created without a parent; the head's grid adopts
    // them. The guard, where there is one, goes in as a whole, so the head moves it like any other
    // widget.
    auto *head = new RolePermissionsHead(title, chip, guarded(button, "roleDetailAssignGuard"), card);
    head->setObjectName(QStringLiteral("rolePermissionsHead"));
    column->addWidget(head);
    column->addWidget(roleDetailDivider(card));
    // The groups are built from the permission list, so they are empty exactly when the role has
    // no permissions.
    if (data.groups.isEmpty()) {
        auto *none = plainLabel(t("roles.detail.no_permissions"), card);
        none->setObjectName(QStringLiteral("roleNoPermissions"));
        none->setContentsMargins(16, 16, 16, 16);
        column->addWidget(none);
    } else {
        for (const RolePermissionResourceGroup &group : data.groups)
            column->addWidget(roleDetailGroupTile(group, card));
    }
    return card;
}

// Builds the menu afresh for each press, so its entries fit the role shown at that moment.
void RoleDetailPage::Parts::openMenu(QToolButton *anchor)
{
    const RoleDetailData *data = roleDetailDataOf(cubit->state());
    if (!data)
        return;
    auto *menu = new QMenu(page);
    menu->setObjectName(QStringLiteral("roleDetailActions"));
    // The page is the menu's parent, so without this each press would leave another closed menu
    // behind until the page is destroyed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const ColorScheme &scheme = AppTheme::current().scheme();
    QAction *edit = menu->addAction(SvgIcon::icon(QStringLiteral("edit"), scheme.onSurface, 18), t("roles.detail.menu.edit"));
    edit->setObjectName(QStringLiteral("roleMenuEdit"));
    QAction *assign = menu->addAction(SvgIcon::icon(QStringLiteral("home_admin_panel"), scheme.onSurface, 18),
                                      t("roles.detail.menu.assign_permissions"));
    assign->setObjectName(QStringLiteral("roleMenuAssign"));
    QObject::connect(edit, &QAction::triggered, page, [this] { (void)showEditDialog(); });
    QObject::connect(assign, &QAction::triggered, page, [this] { (void)showAssignPermissionsSheet(); });
    // The store's provisioned administrator role is never deleted.
    if (!data->role.isProvisionedAdmin) {
        menu->addSeparator();
        QAction *remove = menu->addAction(SvgIcon::icon(QStringLiteral("delete"), scheme.error, 18), t("roles.detail.menu.delete"));
        remove->setObjectName(QStringLiteral("roleMenuDelete"));
        QObject::connect(remove, &QAction::triggered, page, [this] { (void)showDeleteDialog(); });
    }
    // Opens at the lower left corner of the button. popup() returns at once, so the entries act
    // later through their connections.
    menu->popup(anchor->mapToGlobal(QPoint(0, anchor->height())));
}

// Opens the edit form for the role on show; the change itself starts in the callback, not after
// the await.
Job<> RoleDetailPage::Parts::showEditDialog()
{
    const RoleDetailData *data = roleDetailDataOf(cubit->state());
    if (!data)
        co_return;
    // The callback captures the cubit and a copy of the id rather than this structure. `data` is
    // used only before the await, as it points into a state that may be replaced while the dialog
    // is open.
    RoleDetailCubit *holder = cubit.get();
    const QString id = roleId;
    auto *dialog = new EditRoleDialog(page, data->role, [holder, id](RoleUpdateInput input) {
        (void)holder->updateRole(id, std::move(input));
    });
    co_await openDialog(dialog);
}

// Asks who holds the role, puts the question with that answer in it, and deletes only after a
// clear yes.
Job<> RoleDetailPage::Parts::showDeleteDialog()
{
    // One ask per press: a second press while the holders are read or the dialog is up does nothing.
    if (deleteAsking)
        co_return;
    deleteAsking = true;
    // This structure dies with the page, so a pointer kept in the coroutine itself has to tell,
    // after each await, whether members may still be used.
    QPointer<QWidget> alive(page);
    RoleDetailCubit *holder = cubit.get();
    const std::optional<QStringList> holders = co_await holder->holdersOf(roleId);
    if (!alive)
        co_return;
    ConfirmRequest ask;
    ask.title = t("roles.detail.delete.title");
    ask.message = t("roles.detail.delete.message");
    // The state is read again after the await, so the question names the role as it is now:
    // "Cashier (cashier)" with a code, just "Cashier" without one.
    if (const RoleDetailData *data = roleDetailDataOf(cubit->state()))
        ask.affects = {data->role.code.isEmpty() ? data->role.name : data->role.name + QStringLiteral(" (") + data->role.code + u')'};
    // Unknown holders and no holders are told apart, so a failed request is never presented as a
    // role that nobody uses.
    if (!holders)
        ask.affects.append(t("roles.detail.delete.holders_unknown"));
    else if (holders->isEmpty())
        ask.affects.append(t("roles.detail.delete.no_holders"));
    else
        ask.affects.append(t("roles.detail.delete.holders", {{"count", QString::number(holders->size())},
                                                            {"names", holders->join(QStringLiteral(", "))}}));
    ask.confirmText = t("roles.detail.delete.confirm");
    ask.destructive = true;
    const ConfirmAnswer answer = co_await confirmAction(page, ask);
    // Cleared after a refusal as well as a yes, so the question can be asked again; if the page is
    // gone, there is no flag left to clear.
    if (alive)
        deleteAsking = false;
    if (!alive || !answer.confirmed)
        co_return;
    co_await cubit->deleteRole(roleId);
}

Job<> RoleDetailPage::Parts::showAssignPermissionsSheet()
{
    // The role's present ids, without repeats and in the order received, become the sheet's first
    // selection. They are not checked here; assignPermissions() filters whatever comes back.
    QStringList initial;
    if (const RoleDetailData *data = roleDetailDataOf(cubit->state()))
        for (const Permission &p : data->permissions)
            if (!initial.contains(p.id))
                initial.append(p.id);
    const std::optional<QStringList> chosen =
        co_await AssignPermissionsSheet::show(page, initial, catalog, options.noteUnassignable);
    // No value ends the matter without a request. An empty list is a real choice and goes on to
    // remove every permission from the role.
    if (!chosen)
        co_return;
    co_await cubit->assignPermissions(roleId, *chosen);
}

} // namespace zv
