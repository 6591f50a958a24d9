/*
 * Shows a bottom sheet where permissions are ticked, and answers with the chosen ids. The
 * constructor builds the frame, and the cubit supplies the permission groups and holds the
 * selection. Clicks on boxes, rows and the toggle button only call the cubit; its stateChanged
 * signal runs onState(), which builds the sections when the groups have changed and then sets the
 * boxes from the selection. Save copies that selection into the answer before the sheet finishes,
 * and show() hands it to the caller.
 */
#include "feature/store_management/presentation/widgets/admin_assign_permissions_sheet.h"

#include "core/di/service_locator.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "feature/permission/domain/permission_grouping.h"
#include "feature/permission/presentation/widgets/status_badges.h"
#include "feature/store_management/domain/repositories/store_management_repository.h"
#include "feature/store_management/presentation/cubit/store_admin_permission_catalog_cubit.h"
#include "shared/widgets/dialog_answer.h"
#include "shared/widgets/loading_error.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/widget_rebuild.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace zv::store_admin {

namespace {

// A strip that reports a left click released over it.
class AdminSheetTapStrip final : public QFrame {
public:
    explicit AdminSheetTapStrip(QWidget *parent) : QFrame(parent) {}
    // May stay empty, in which case a click does nothing; rows that cannot be assigned leave it
    // so.
    std::function<void()> onTap;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Dragging off the strip before letting go cancels the click. A click on a check box
        // inside is taken by the box and does not reach the strip, so it is not counted twice.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap)
            onTap();
        QFrame::mouseReleaseEvent(event);
    }
};

// One resource of the catalog: a three-state box over its permissions, open at first.
class AdminSheetResourceSection final : public QWidget {
public:
    // Keeps a copy of the group, which is passed to the cubit on later clicks. The cubit is only
    // borrowed and must outlive the section.
    AdminSheetResourceSection(const AdminPermissionResourceGroup &group, StoreAdminPermissionCatalogCubit *cubit,
                              QWidget *parent)
        : QWidget(parent), m_group(group), m_cubit(cubit)
    {
        setObjectName(QStringLiteral("adminPermissionSection"));
        setProperty("resource", group.resource);
        const ColorScheme &scheme = AppTheme::current().scheme();
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);

        auto *head = new AdminSheetTapStrip(this);
        head->setObjectName(QStringLiteral("adminPermissionSectionHead"));
        head->setCursor(Qt::PointingHandCursor);
        auto *headRow = new QHBoxLayout(head);
        headRow->setContentsMargins(12, 8, 12, 8);
        m_box = new QCheckBox(head);
        m_box->setObjectName(QStringLiteral("adminPermissionGroupBox"));
        m_box->setTristate(true);
        // The box follows the selection, never its own click.
        connect(m_box, &QCheckBox::clicked, this, [this] {
            // The box has already changed its own state when clicked arrives, so that state no
            // longer tells what the user saw. The property written by sync() does: a fully ticked
            // group is cleared, while an empty or partly ticked one is selected.
            if (m_box->property("allSelected").toBool())
                m_cubit->clearAllInResourceGroup(m_group);
            else
                m_cubit->selectAllInResourceGroup(m_group);
        });
        auto *titles = new QVBoxLayout;
        titles->setSpacing(0);
        auto *title = new QLabel(permission_groups::groupTitle(group.resource), head);
        title->setObjectName(QStringLiteral("adminPermissionSectionTitle"));
        title->setFont(AppTheme::current().font(TextRole::titleSmall));
        titles->addWidget(title);
        if (!group.modules.isEmpty()) {
            auto *modules = new QLabel(group.modules.join(QStringLiteral(" • ")), head);
            modules->setObjectName(QStringLiteral("adminPermissionSectionModules"));
            modules->setStyleSheet(QStringLiteral("color: %1; font-size: 9pt;").arg(scheme.onSurfaceVariant.name()));
            titles->addWidget(modules);
        }
        auto *count = new PillBadge(QString::number(group.permissions.size()),
                                    {scheme.surfaceContainerHighest, scheme.onSurfaceVariant}, true, head);
        m_arrow = new QLabel(head);
        headRow->addWidget(m_box);
        headRow->addLayout(titles, 1);
        headRow->addWidget(count);
        headRow->addWidget(m_arrow);
        // The rows widget is made further down, which is fine because this runs only on a tap. The
        // sheet is on screen by then, so isVisible() tells whether this section is open.
        head->onTap = [this] { setOpen(!m_rows->isVisible()); };
        column->addWidget(head);

        // Must exist before the loop, as permissionRow() uses it as the parent of each row.
        m_rows = new QWidget(this);
        auto *rowsColumn = new QVBoxLayout(m_rows);
        rowsColumn->setContentsMargins(0, 0, 0, 0);
        rowsColumn->setSpacing(0);
        // With a single module the line under the title already names it, so the rows repeat the
        // module only when there are two or more to tell apart.
        const bool showModule = group.modules.size() > 1;
        for (const StorePermissionItem &p : group.permissions)
            rowsColumn->addWidget(permissionRow(p, showModule));
        column->addWidget(m_rows);
        auto *rule = new QFrame(this);
        rule->setFixedHeight(1);
        rule->setStyleSheet(QStringLiteral("background: %1;").arg(scheme.outlineVariant.name()));
        column->addWidget(rule);
        // Comes last because it needs both the rows and the arrow; the arrow has no picture until
        // this call.
        setOpen(true);
    }

    // Sets the boxes from the selection and works out the group box from how many are ticked.
    // Boxes that already agree are left alone, and signals are blocked around the others so that
    // the update is not announced as a change.
    void sync(const QSet<QString> &selected)
    {
        qsizetype ticked = 0;
        for (const auto &[id, box] : std::as_const(m_boxes)) {
            const bool on = selected.contains(id);
            ticked += on ? 1 : 0;
            if (box->isChecked() != on) {
                const QSignalBlocker quiet(box);
                box->setChecked(on);
            }
        }
        // Zero is tested first, so a group without permissions is unchecked, although 0 also
        // equals its size. With five boxes, none ticked gives unchecked, three partly checked and
        // five checked. Boxes that cannot be assigned count in the total too.
        const Qt::CheckState state = ticked == 0                ? Qt::Unchecked
                                     : ticked == m_boxes.size() ? Qt::Checked
                                                                : Qt::PartiallyChecked;
        // Read by the group box's click handler, which cannot rely on the box's own state.
        m_box->setProperty("allSelected", state == Qt::Checked);
        if (m_box->checkState() != state) {
            const QSignalBlocker quiet(m_box);
            m_box->setCheckState(state);
        }
    }

private:
    // Builds one row and enters its box in m_boxes, which is how sync() finds it later.
    QWidget *permissionRow(const StorePermissionItem &p, bool showModule)
    {
        const ColorScheme &scheme = AppTheme::current().scheme();
        auto *row = new AdminSheetTapStrip(m_rows);
        row->setObjectName(QStringLiteral("adminPermissionRow"));
        row->setProperty("permissionId", p.id);
        // A permission that cannot be assigned is still listed, but its row and box are disabled
        // and no toggle is connected.
        const bool assignable = isAssignablePermissionId(p.id);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(28, 4, 12, 4);
        auto *box = new QCheckBox(row);
        box->setObjectName(QStringLiteral("adminPermissionBox"));
        box->setEnabled(assignable);
        row->setEnabled(assignable);
        if (assignable) {
            const QString id = p.id;
            // One action serves both the box and the rest of the row. It changes only the cubit's
            // selection; the tick is then set by sync().
            auto toggle = [this, id] { m_cubit->togglePermission(id); };
            connect(box, &QCheckBox::clicked, this, toggle);
            row->onTap = toggle;
            row->setCursor(Qt::PointingHandCursor);
        }
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto *code = new QLabel(p.permission, row);
        code->setObjectName(QStringLiteral("adminPermissionCode"));
        QFont mono(QStringLiteral("monospace"));
        mono.setStyleHint(QFont::Monospace);
        mono.setWeight(QFont::DemiBold);
        code->setFont(mono);
        texts->addWidget(code);
        if (showModule) {
            auto *module = new QLabel(p.module, row);
            module->setObjectName(QStringLiteral("adminPermissionModule"));
            module->setStyleSheet(QStringLiteral("color: %1; font-size: 9pt;").arg(scheme.onSurfaceVariant.name()));
            texts->addWidget(module);
        }
        line->addWidget(box);
        line->addLayout(texts, 1);
        line->addWidget(new ActionLabel(p.action, row));
        m_boxes.append({p.id, box});
        return row;
    }

    // Shows or hides the rows and turns the arrow to match: up while open, down while closed.
    void setOpen(bool open)
    {
        m_rows->setVisible(open);
        m_arrow->setProperty("open", open);
        m_arrow->setPixmap(SvgIcon::pixmap(open ? QStringLiteral("arrow_up") : QStringLiteral("arrow_down"),
                                           AppTheme::current().scheme().onSurfaceVariant, 18));
    }

    AdminPermissionResourceGroup m_group;
    StoreAdminPermissionCatalogCubit *m_cubit;
    QCheckBox *m_box = nullptr;
    QLabel *m_arrow = nullptr;
    QWidget *m_rows = nullptr;
    // Permission ids with their boxes, in the order of the rows. The boxes belong to the rows, not
    // to this list.
    QList<std::pair<QString, QCheckBox *>> m_boxes;
};

} // namespace

struct AdminAssignPermissionsSheet::Parts {
    std::unique_ptr<StoreAdminPermissionCatalogCubit> cubit;
    // The ids to tick once the catalog has arrived; until then there is nothing to apply them to.
    QSet<QString> initial;
    // Has no value until Save is clicked. This tells a sheet that was closed from one saved with
    // nothing ticked, which answers with an empty set.
    std::optional<QSet<QString>> answer;
    // Whether the last state seen was a loaded one, so that onState() can notice when a catalog
    // arrives.
    bool wasLoaded = false;

    QToolButton *toggleAll = nullptr;
    QStackedWidget *body = nullptr;
    QWidget *loading = nullptr;
    QWidget *failure = nullptr;
    QLabel *failureText = nullptr;
    QLabel *empty = nullptr;
    QScrollArea *list = nullptr;
    QPushButton *save = nullptr;
    // The section widgets belong to the scroll content. This list and builtGroups describe the
    // same content and are renewed together in build().
    QList<AdminSheetResourceSection *> sections;
    QList<AdminPermissionResourceGroup> builtGroups;

    void onState();
    void build(const StoreAdminPermissionCatalogLoaded &loaded);
};

// Expects a repository, since the fallback to the registry is made in show() before the sheet is
// created.
AdminAssignPermissionsSheet::AdminAssignPermissionsSheet(QWidget *anchor,
                                                         std::shared_ptr<StoreManagementRepository> repository,
                                                         QSet<QString> initialIds)
    : BottomSheet(anchor, true, 760), m_d(std::make_unique<Parts>())
{
    setObjectName(QStringLiteral("adminAssignPermissionsSheet"));
    m_d->initial = std::move(initialIds);
    m_d->cubit = std::make_unique<StoreAdminPermissionCatalogCubit>(std::move(repository));
    setHeights(SheetHeights{0.92, 0.5, 1.0});
    const AppTheme &theme = AppTheme::current();
    const ColorScheme &scheme = theme.scheme();

    auto *head = new QHBoxLayout;
    head->setContentsMargins(8, 0, 8, 0);
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("adminAssignClose"));
    close->setAutoRaise(true);
    close->setFixedSize(36, 36);
    close->setIcon(SvgIcon::icon(QStringLiteral("close"), scheme.onSurface, 22));
    connect(close, &QToolButton::clicked, this, [this] { reject(); });
    auto *title = new QLabel(t("roles.detail.assign_permissions.title"), this);
    title->setAlignment(Qt::AlignCenter);
    title->setFont(theme.font(TextRole::titleMedium));
    // The toggle's place stays taken while it is hidden, so the title stays centred.
    auto *toggleSlot = new QWidget(this);
    // The same size as the close button on the other side, which keeps the space on both sides of
    // the title equal.
    toggleSlot->setFixedSize(36, 36);
    m_d->toggleAll = new QToolButton(toggleSlot);
    m_d->toggleAll->setObjectName(QStringLiteral("adminAssignToggleAll"));
    m_d->toggleAll->setAutoRaise(true);
    m_d->toggleAll->setFixedSize(36, 36);
    connect(m_d->toggleAll, &QToolButton::clicked, this, [this] {
        // onState() writes this property with each loaded catalog, so the click does what the icon
        // and tooltip offer at that moment.
        if (m_d->toggleAll->property("allSelected").toBool())
            m_d->cubit->clearAll();
        else
            m_d->cubit->selectAll();
    });
    head->addWidget(close);
    head->addWidget(title, 1);
    head->addWidget(toggleSlot);
    column()->addLayout(head);
    auto *rule = new QFrame(this);
    rule->setFixedHeight(1);
    rule->setStyleSheet(QStringLiteral("background: %1;").arg(scheme.outlineVariant.name()));
    column()->addWidget(rule);

    // Holds the spinner, failure, empty text and list as pages, of which onState() picks the one
    // to show.
    m_d->body = new QStackedWidget(this);
    m_d->loading = new LoadingWidget(std::nullopt, m_d->body);
    m_d->body->addWidget(m_d->loading);
    m_d->failure = new QWidget(m_d->body);
    m_d->failure->setObjectName(QStringLiteral("adminAssignError"));
    auto *failureColumn = new QVBoxLayout(m_d->failure);
    failureColumn->addStretch();
    auto *failureIcon = new QLabel(m_d->failure);
    failureIcon->setPixmap(SvgIcon::pixmap(QStringLiteral("error_outline"), scheme.error, 48));
    failureIcon->setAlignment(Qt::AlignCenter);
    m_d->failureText = new QLabel(m_d->failure);
    m_d->failureText->setObjectName(QStringLiteral("adminAssignErrorText"));
    m_d->failureText->setAlignment(Qt::AlignCenter);
    m_d->failureText->setWordWrap(true);
    auto *retry = new QPushButton(SvgIcon::icon(QStringLiteral("refresh"), scheme.primary, 18), t("common.retry"),
                                  m_d->failure);
    retry->setObjectName(QStringLiteral("adminAssignRetry"));
    connect(retry, &QPushButton::clicked, this, [this] { (void)m_d->cubit->load(); });
    failureColumn->addWidget(failureIcon);
    failureColumn->addWidget(m_d->failureText);
    failureColumn->addWidget(retry, 0, Qt::AlignHCenter);
    failureColumn->addStretch();
    m_d->body->addWidget(m_d->failure);
    m_d->empty = new QLabel(t("roles.detail.assign_permissions.empty"), m_d->body);
    m_d->empty->setObjectName(QStringLiteral("adminAssignEmpty"));
    m_d->empty->setAlignment(Qt::AlignCenter);
    m_d->empty->setWordWrap(true);
    m_d->body->addWidget(m_d->empty);
    m_d->list = new QScrollArea(m_d->body);
    m_d->list->setObjectName(QStringLiteral("adminAssignList"));
    m_d->list->setWidgetResizable(true);
    m_d->list->setFrameShape(QFrame::NoFrame);
    m_d->body->addWidget(m_d->list);
    column()->addWidget(m_d->body, 1);

    m_d->save = new QPushButton(t("roles.detail.assign_permissions.save"), this);
    m_d->save->setObjectName(QStringLiteral("adminAssignSave"));
    m_d->save->setProperty("variant", QStringLiteral("filled"));
    m_d->save->setFixedHeight(48);
    m_d->save->setDefault(true);
    connect(m_d->save, &QPushButton::clicked, this, [this] {
        // Only a loaded state has a selection to save. The button is disabled in the other states,
        // and this test keeps the rule here as well.
        const auto *loaded = std::get_if<StoreAdminPermissionCatalogLoaded>(&m_d->cubit->state());
        if (!loaded)
            return;
        // Must be copied before finish(), because the answer is read from the sheet once it ends.
        m_d->answer = loaded->selected;
        finish();
    });
    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(16, 8, 16, 16);
    bottom->addWidget(m_d->save);
    column()->addLayout(bottom);

    // Connected before the load so that no state is missed. The direct call shows the state the
    // cubit starts in, for which no signal comes.
    connect(m_d->cubit.get(), &StateHolder::stateChanged, this, [this] { m_d->onState(); });
    m_d->onState();
    (void)m_d->cubit->load();
}

AdminAssignPermissionsSheet::~AdminAssignPermissionsSheet()
{
    m_d->cubit->close();
}

StoreAdminPermissionCatalogCubit *AdminAssignPermissionsSheet::cubit() const
{
    return m_d->cubit.get();
}

// Refers to the sheet's own member, so a caller that needs the answer for longer must copy it.
const std::optional<QSet<QString>> &AdminAssignPermissionsSheet::answer() const
{
    return m_d->answer;
}

// Brings the sheet in line with the cubit after each state: buttons first, then the page of the
// stack, and for a filled catalog the sections and their ticks.
void AdminAssignPermissionsSheet::Parts::onState()
{
    const StoreAdminPermissionCatalogState &state = cubit->state();
    const auto *loaded = std::get_if<StoreAdminPermissionCatalogLoaded>(&state);
    // True only on the step from another state to a loaded one, so a later tick does not bring the
    // initial ids back. After a failure and a retry it is true again, and they are applied to the
    // new catalog.
    const bool arrived = loaded && !wasLoaded;
    // Updated before the initial ids are applied, since that step runs this method again from
    // inside; the inner run must not count as another arrival.
    wasLoaded = loaded != nullptr;
    if (arrived && !initial.isEmpty()) {
        // Applying the initial ids emits again, and that pass shows the result.
        const QSet<QString> before = loaded->selected;
        cubit->setInitialSelected(initial);
        // With nothing selected before and two initial ids, the inner run has already shown the
        // two ticks, and this outer one stops because the state it read is out of date. If the
        // sets were equal, it carries on and shows the catalog itself.
        if (before != initial)
            return;
    }
    save->setEnabled(loaded != nullptr);
    toggleAll->setVisible(loaded != nullptr);
    if (const auto *error = std::get_if<StoreAdminPermissionCatalogError>(&state)) {
        failureText->setText(error->message);
        body->setCurrentWidget(failure);
        return;
    }
    // A state that is neither loaded nor an error shows the spinner.
    if (!loaded) {
        body->setCurrentWidget(loading);
        return;
    }
    if (loaded->groups.isEmpty()) {
        body->setCurrentWidget(empty);
        return;
    }
    // New sections start open, so building them after each tick would undo what the user has
    // folded. While the groups stay the same, the existing sections are kept and only synced.
    if (sections.isEmpty() || !(builtGroups == loaded->groups))
        build(*loaded);
    for (AdminSheetResourceSection *section : std::as_const(sections))
        section->sync(loaded->selected);
    // Everything counts as selected only when every catalog id is, assignable or not.
    bool all = !loaded->permissions.isEmpty();
    // An empty catalog starts as false, so the button then offers to select all. One missing id is
    // enough to decide: with 9 of 10 selected the result is false.
    for (const StorePermissionItem &p : loaded->permissions)
        if (!loaded->selected.contains(p.id)) {
            all = false;
            break;
        }
    const ColorScheme &scheme = AppTheme::current().scheme();
    toggleAll->setProperty("allSelected", all);
    toggleAll->setIcon(SvgIcon::icon(all ? QStringLiteral("cancel") : QStringLiteral("check_circle"), scheme.primary, 22));
    toggleAll->setToolTip(all ? t("roles.detail.assign_permissions.clear_all")
                              : t("roles.detail.assign_permissions.select_all"));
    // Shown last, when the sections and their ticks already match the state.
    body->setCurrentWidget(list);
}

// Makes a fresh content widget with one section for each group and puts it in the scroll area. The
// boxes start unticked, so the caller has to sync the sections afterwards.
void AdminAssignPermissionsSheet::Parts::build(const StoreAdminPermissionCatalogLoaded &loaded)
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("adminAssignContent"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 24);
    column->setSpacing(0);
    // Emptied before the content is replaced, so that no pointer to a section of the old content
    // is kept.
    sections.clear();
    for (const AdminPermissionResourceGroup &group : loaded.groups) {
        auto *section = new AdminSheetResourceSection(group, cubit.get(), content);
        sections.append(section);
        column->addWidget(section);
    }
    // Takes up the spare height, so that a few sections stay at the top instead of spreading out.
    column->addStretch();
    replaceScrollContent(list, content);
    // Remembered for the comparison in onState(), which builds again only when the groups differ
    // from these.
    builtGroups = loaded.groups;
}

// Opens the sheet and waits until it ends. The ids and the repository are taken by value, because
// the coroutine can go on after the caller's own arguments are gone.
Job<std::optional<QSet<QString>>> AdminAssignPermissionsSheet::show(QWidget *context, QSet<QString> initialIds,
                                                                    std::shared_ptr<StoreManagementRepository> repository)
{
    if (!repository)
        repository = sl().get<StoreManagementRepository>();
    auto *sheet = new AdminAssignPermissionsSheet(context, std::move(repository), std::move(initialIds));
    // The sheet's number result is ignored: the answer alone tells whether Save was used, and it
    // has no value when the sheet was closed instead.
    co_return co_await openForAnswer(sheet, [](AdminAssignPermissionsSheet &s, int) { return s.answer(); });
}

} // namespace zv::store_admin
