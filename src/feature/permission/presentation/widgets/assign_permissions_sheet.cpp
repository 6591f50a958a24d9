/*
 * A bottom sheet in which permissions are ticked, grouped by resource, and which answers with the
 * chosen ids. The selection lives in the cubit and not in the checkboxes: a click asks the cubit
 * to change it, the new state arrives in onState(), and sync() writes it back to the boxes. The
 * sections are built again only when the catalog differs from the one on screen. Save copies the
 * selected ids into the answer and ends the sheet, and show() wraps the whole run for callers,
 * from opening to answer.
 */
#include "feature/permission/presentation/widgets/assign_permissions_sheet.h"

#include "core/di/service_locator.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "feature/permission/domain/permission_grouping.h"
#include "feature/permission/domain/repositories/roles_repository.h"
#include "feature/permission/presentation/bloc/permission_catalog_cubit.h"
#include "feature/permission/presentation/widgets/status_badges.h"
#include "shared/widgets/dialog_answer.h"
#include "shared/widgets/loading_error.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/widget_rebuild.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace zv {

namespace {

// A row that forwards a click anywhere on it.
class PickerClickRow final : public QFrame {
public:
    explicit PickerClickRow(QWidget *parent) : QFrame(parent) {}
    std::function<void()> onClick;

protected:
    // A release outside the row is ignored, so dragging away cancels the click. An enabled
    // checkbox handles its own clicks, so a click on the box does not reach the row and toggle
    // twice.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick)
            onClick();
        QFrame::mouseReleaseEvent(event);
    }
};

// What a section remembers of a row after building it, so that sync() can find the box for an id.
struct PickerRowParts {
    QString id;
    bool assignable = false;
    QCheckBox *check = nullptr;
};

// One resource group with its header and its permission rows.
class PickerSection final : public QWidget {
public:
    // Builds the clickable head, the permission rows and a closing line. The cubit is borrowed and
    // must outlive the user's clicks on the section.
    PickerSection(const PermissionResourceGroup &group, PermissionCatalogCubit *cubit, bool noteUnassignable,
                  QWidget *parent)
        : QWidget(parent), m_group(group), m_cubit(cubit), m_noteUnassignable(noteUnassignable)
    {
        setObjectName(QStringLiteral("permissionSection"));
        setProperty("resource", group.resource);
        const ColorScheme &scheme = AppTheme::current().scheme();
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);

        auto *head = new PickerClickRow(this);
        head->setObjectName(QStringLiteral("permissionSectionHead"));
        head->setCursor(Qt::PointingHandCursor);
        auto *headRow = new QHBoxLayout(head);
        headRow->setContentsMargins(12, 8, 12, 8);
        m_groupCheck = new QCheckBox(head);
        m_groupCheck->setObjectName(QStringLiteral("permissionGroupCheck"));
        // Needed to show a partly selected group. It also makes Qt step through three states on a
        // click, which is why the handler below goes by the selection and not by the box.
        m_groupCheck->setTristate(true);
        connect(m_groupCheck, &QCheckBox::clicked, this, [this] {
            if (allSelected(m_selected))
                m_cubit->clearAllInResourceGroup(m_group);
            else
                m_cubit->selectAllInResourceGroup(m_group);
            // Qt has already changed the box by the time the handler runs. This puts it back in
            // line with the selection, also when the cubit had nothing to change and sent no new
            // state.
            sync(m_selected);
        });
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto *title = plainLabel(permission_groups::groupTitle(group.resource), head);
        title->setObjectName(QStringLiteral("permissionSectionTitle"));
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        texts->addWidget(title);
        if (!group.modules.isEmpty()) {
            auto *modules = plainLabel(group.modules.join(QStringLiteral(" • ")), head);
            QFont small = modules->font();
            small.setPointSize(9);
            modules->setFont(small);
            modules->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.onSurfaceVariant.name()));
            texts->addWidget(modules);
        }
        auto *count = new PillBadge(QString::number(group.permissions.size()),
                                    {scheme.surfaceContainerHighest, scheme.onSurfaceVariant}, true, head);
        count->setObjectName(QStringLiteral("permissionSectionCount"));
        m_expandIcon = plainLabel(head);
        headRow->addWidget(m_groupCheck);
        headRow->addLayout(texts, 1);
        headRow->addWidget(count);
        headRow->addWidget(m_expandIcon);
        // isVisible() also depends on the parents, but a click can only come while the sheet is on
        // screen, so here it tells an open section from a folded one.
        head->onClick = [this] { setExpanded(!m_rows->isVisible()); };
        column->addWidget(head);

        m_rows = new QWidget(this);
        m_rows->setObjectName(QStringLiteral("permissionSectionRows"));
        auto *rowsColumn = new QVBoxLayout(m_rows);
        rowsColumn->setContentsMargins(0, 0, 0, 0);
        rowsColumn->setSpacing(0);
        // With a single module the line in the head already names it, so the rows repeat it only
        // when the group spans several.
        const bool showModule = group.modules.size() > 1;
        for (const Permission &p : group.permissions)
            rowsColumn->addWidget(buildRow(p, showModule, scheme));
        column->addWidget(m_rows);
        auto *divider = new QFrame(this);
        divider->setFrameShape(QFrame::HLine);
        divider->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.outlineVariant.name()));
        column->addWidget(divider);
        // Comes last because it needs both the rows and the arrow icon.
        setExpanded(true);
    }

    const PermissionResourceGroup &group() const { return m_group; }

    // Every permission of the group is selected (non-assignable ones included).
    bool allSelected(const QSet<QString> &selected) const
    {
        for (const PickerRowParts &row : m_rowParts)
            if (!selected.contains(row.id))
                return false;
        // The loop finds nothing missing in a group without rows; such a group still does not
        // count as selected.
        return !m_rowParts.isEmpty();
    }

    // Takes over the given selection and makes the boxes show it. Of five rows, none selected
    // leaves the group box unchecked, two make it partly checked and five check it. Zero is tested
    // first, so a group without rows is unchecked although its count also equals the total.
    void sync(const QSet<QString> &selected)
    {
        m_selected = selected;
        int ticked = 0;
        for (const PickerRowParts &row : m_rowParts) {
            const bool on = selected.contains(row.id);
            ticked += on ? 1 : 0;
            if (row.check->isChecked() != on) {
                // Only boxes that differ are written, with their signals held back, so the update
                // is not announced as a change of its own.
                const QSignalBlocker blocker(row.check);
                row.check->setChecked(on);
            }
        }
        const Qt::CheckState state = ticked == 0 ? Qt::Unchecked
                                     : ticked == int(m_rowParts.size()) ? Qt::Checked
                                                                        : Qt::PartiallyChecked;
        if (m_groupCheck->checkState() != state) {
            const QSignalBlocker blocker(m_groupCheck);
            m_groupCheck->setCheckState(state);
        }
    }

private:
    // Builds one permission row and records its box. The texts below the code are optional, so
    // rows differ in height; the box and the action label are aligned to the top for that reason.
    QWidget *buildRow(const Permission &p, bool showModule, const ColorScheme &scheme)
    {
        auto *row = new PickerClickRow(m_rows);
        row->setObjectName(QStringLiteral("permissionRow"));
        row->setProperty("permissionId", p.id);
        const bool assignable = permission_groups::isAssignableId(p.id);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(24, 6, 12, 6);
        auto *check = new QCheckBox(row);
        check->setObjectName(QStringLiteral("permissionCheck"));
        check->setEnabled(assignable);
        // The section outlives the reference p, so the handler keeps a copy of the id.
        const QString id = p.id;
        // Serves both the box and the rest of the row. On a box click Qt has already flipped the
        // tick, on a row click it has not; the closing sync() brings both cases to the cubit's
        // selection.
        auto toggle = [this, id, assignable] {
            if (!assignable)
                return;
            m_cubit->togglePermission(id);
            sync(m_selected);
        };
        connect(check, &QCheckBox::clicked, this, toggle);
        row->onClick = toggle;
        if (assignable)
            row->setCursor(Qt::PointingHandCursor);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(1);
        auto *code = plainLabel(p.permission, row);
        code->setObjectName(QStringLiteral("permissionCode"));
        QFont mono(QStringLiteral("monospace"));
        mono.setStyleHint(QFont::Monospace);
        mono.setBold(true);
        code->setFont(mono);
        if (!assignable) {
            QColor faded = scheme.onSurface;
            faded.setAlphaF(0.7);
            // The colour is written with its alpha part, as the plain name() would drop it and the
            // text would not look faded.
            code->setStyleSheet(QStringLiteral("color: %1;").arg(faded.name(QColor::HexArgb)));
        }
        texts->addWidget(code);
        // Adds one small wrapped line under the code. It captures by reference, so it must not be
        // used after buildRow() returns.
        auto small = [&](const QString &text, const char *name) {
            auto *label = plainLabel(text, row);
            label->setObjectName(QLatin1String(name));
            label->setWordWrap(true);
            QFont f = label->font();
            f.setPointSize(9);
            label->setFont(f);
            texts->addWidget(label);
        };
        if (showModule)
            small(p.module, "permissionModule");
        if (p.description && !p.description->isEmpty())
            small(*p.description, "permissionDescription");
        if (!assignable && m_noteUnassignable)
            small(QStringLiteral("Not assignable yet"), "permissionNotAssignable");
        line->addWidget(check, 0, Qt::AlignTop);
        line->addLayout(texts, 1);
        line->addWidget(new ActionLabel(p.action, row), 0, Qt::AlignTop);
        // sync() and allSelected() go through this list, so a row left out of it would never show
        // its tick or count for the group.
        m_rowParts.append(PickerRowParts{p.id, assignable, check});
        return row;
    }

    // Folds or unfolds the rows and turns the arrow to match. The boxes remain while hidden, so
    // sync() keeps them up to date in a folded section too.
    void setExpanded(bool expanded)
    {
        m_rows->setVisible(expanded);
        m_expandIcon->setPixmap(SvgIcon::pixmap(expanded ? QStringLiteral("arrow_up") : QStringLiteral("arrow_down"),
                                                AppTheme::current().scheme().onSurfaceVariant, 18));
        m_expandIcon->setProperty("expanded", expanded);
    }

    // A copy, so the section does not depend on the cubit's state, which is replaced as the user
    // works.
    PermissionResourceGroup m_group;
    // Not owned; the sheet's Parts holds it.
    PermissionCatalogCubit *m_cubit;
    bool m_noteUnassignable = true;
    QCheckBox *m_groupCheck = nullptr;
    QLabel *m_expandIcon = nullptr;
    QWidget *m_rows = nullptr;
    QList<PickerRowParts> m_rowParts;
    // The selection from the last sync(). The click handlers judge by it whether the group is to
    // be filled or cleared.
    QSet<QString> m_selected;
};

} // namespace

// The sheet's working state: the cubit, the widgets that change with its state, and the answer.
struct AssignPermissionsSheet::Parts {
    AssignPermissionsSheet *sheet = nullptr;
    std::unique_ptr<PermissionCatalogCubit> cubit;
    // The ids that the caller wants ticked at the start, applied when a load completes.
    QStringList initial;
    bool noteUnassignable = true;
    // Has no value until Save is pressed. An empty list is a real answer and means that nothing is
    // selected.
    std::optional<QStringList> answer;
    // Whether the last state seen was loading. Each tick gives a loaded state too, so this is what
    // marks a load that has just finished.
    bool wasLoading = false;

    QToolButton *selectAll = nullptr;
    QStackedWidget *body = nullptr;
    QWidget *loading = nullptr;
    QWidget *error = nullptr;
    QLabel *errorText = nullptr;
    QLabel *empty = nullptr;
    QScrollArea *list = nullptr;
    QPushButton *save = nullptr;
    // Plain pointers to widgets owned by the list's content; they are valid until the next
    // build().
    QList<PickerSection *> sections;
    // The catalog that the sections were built from, compared in onState() to tell a new catalog
    // from a mere change of selection.
    QList<PermissionGroup> builtCatalog;
    bool built = false;

    void onState();
    void build(const PermissionCatalogLoaded &loaded);
    void sync(const PermissionCatalogLoaded &loaded);
};

// Sets up the head with close and select-all, the four alternative bodies and the Save button, and
// then starts loading. Which body is visible is decided in onState() alone.
AssignPermissionsSheet::AssignPermissionsSheet(QWidget *anchor, std::shared_ptr<PermissionCatalogRepository> repository,
                                               QStringList initialIds, bool noteUnassignable)
    : BottomSheet(anchor, true, 720), m_d(std::make_unique<Parts>())
{
    setObjectName(QStringLiteral("assignPermissionsSheet"));
    m_d->sheet = this;
    m_d->initial = std::move(initialIds);
    m_d->noteUnassignable = noteUnassignable;
    m_d->cubit = std::make_unique<PermissionCatalogCubit>(std::move(repository));
    setHeights(SheetHeights{0.92, 0.5, 0.92});
    const AppTheme &theme = AppTheme::current();

    auto *head = new QHBoxLayout;
    head->setContentsMargins(8, 0, 8, 0);
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("assignPermissionsClose"));
    close->setAutoRaise(true);
    close->setIcon(SvgIcon::icon(QStringLiteral("close"), theme.scheme().onSurface, 22));
    // Leaves without touching the answer, so the caller gets no value.
    connect(close, &QToolButton::clicked, this, [this] { reject(); });
    auto *title = plainLabel(t("roles.detail.assign_permissions.title"), this);
    title->setAlignment(Qt::AlignCenter);
    title->setFont(theme.font(TextRole::titleMedium));
    m_d->selectAll = new QToolButton(this);
    m_d->selectAll->setObjectName(QStringLiteral("assignPermissionsSelectAll"));
    m_d->selectAll->setAutoRaise(true);
    m_d->selectAll->setFixedSize(36, 36);
    connect(m_d->selectAll, &QToolButton::clicked, this, [this] {
        // The flag is written by sync() together with the icon, so the click does what the button
        // currently shows.
        if (m_d->selectAll->property("allSelected").toBool())
            m_d->cubit->clearAll();
        else
            m_d->cubit->selectAll();
    });
    // Keeps the title centred while the toggle is hidden.
    auto *toggleSlot = new QWidget(this);
    toggleSlot->setFixedSize(36, 36);
    auto *slotLayout = new QHBoxLayout(toggleSlot);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    slotLayout->addWidget(m_d->selectAll);
    // The same width as the slot on the other side; with equal space left and right, the title is
    // in the middle of the sheet.
    close->setFixedSize(36, 36);
    head->addWidget(close);
    head->addWidget(title, 1);
    head->addWidget(toggleSlot);
    column()->addLayout(head);
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(theme.scheme().outlineVariant.name()));
    column()->addWidget(divider);

    m_d->body = new QStackedWidget(this);
    m_d->loading = new LoadingWidget(std::nullopt, m_d->body);
    m_d->body->addWidget(m_d->loading);
    m_d->error = new QWidget(m_d->body);
    m_d->error->setObjectName(QStringLiteral("assignPermissionsError"));
    auto *errorColumn = new QVBoxLayout(m_d->error);
    errorColumn->addStretch();
    auto *errorIcon = plainLabel(m_d->error);
    errorIcon->setPixmap(SvgIcon::pixmap(QStringLiteral("error_outline"), theme.scheme().error, 48));
    errorIcon->setAlignment(Qt::AlignCenter);
    m_d->errorText = plainLabel(m_d->error);
    m_d->errorText->setObjectName(QStringLiteral("assignPermissionsErrorText"));
    m_d->errorText->setAlignment(Qt::AlignCenter);
    m_d->errorText->setWordWrap(true);
    auto *retry = new QPushButton(SvgIcon::icon(QStringLiteral("refresh"), theme.scheme().primary, 18), t("common.retry"),
                                  m_d->error);
    retry->setObjectName(QStringLiteral("assignPermissionsRetry"));
    connect(retry, &QPushButton::clicked, this, [this] { (void)m_d->cubit->load(); });
    errorColumn->addWidget(errorIcon);
    errorColumn->addWidget(m_d->errorText);
    errorColumn->addWidget(retry, 0, Qt::AlignHCenter);
    errorColumn->addStretch();
    m_d->body->addWidget(m_d->error);
    m_d->empty = plainLabel(t("roles.detail.assign_permissions.empty"), m_d->body);
    m_d->empty->setObjectName(QStringLiteral("assignPermissionsEmpty"));
    m_d->empty->setAlignment(Qt::AlignCenter);
    m_d->body->addWidget(m_d->empty);
    m_d->list = new QScrollArea(m_d->body);
    m_d->list->setObjectName(QStringLiteral("assignPermissionsList"));
    m_d->list->setWidgetResizable(true);
    m_d->list->setFrameShape(QFrame::NoFrame);
    m_d->body->addWidget(m_d->list);
    column()->addWidget(m_d->body, 1);

    m_d->save = new QPushButton(t("roles.detail.assign_permissions.save"), this);
    m_d->save->setObjectName(QStringLiteral("assignPermissionsSave"));
    m_d->save->setProperty("variant", QStringLiteral("filled"));
    m_d->save->setFixedHeight(48);
    connect(m_d->save, &QPushButton::clicked, this, [this] {
        const auto *loaded = std::get_if<PermissionCatalogLoaded>(&m_d->cubit->state());
        if (!loaded)
            return;
        // Copied out of the cubit's state before the sheet finishes, because the caller reads the
        // answer after the sheet has closed.
        m_d->answer = loaded->selectedIds;
        finish();
    });
    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(16, 8, 16, 16);
    bottom->addWidget(m_d->save);
    column()->addLayout(bottom);

    // The order matters: the connection must be there before load(), or the loading state that
    // onState() has to notice would be missed. The direct call sets the buttons and the body for
    // the starting state.
    connect(m_d->cubit.get(), &StateHolder::stateChanged, this, [this] { m_d->onState(); });
    m_d->onState();
    (void)m_d->cubit->load();
}

// Closes the cubit while Parts still exists, as its state signal leads back into Parts.
AssignPermissionsSheet::~AssignPermissionsSheet()
{
    m_d->cubit->close();
}

PermissionCatalogCubit *AssignPermissionsSheet::cubit() const
{
    return m_d->cubit.get();
}

// Refers into the sheet, so a caller that needs the value for longer has to copy it before the
// sheet is deleted.
const std::optional<QStringList> &AssignPermissionsSheet::answer() const
{
    return m_d->answer;
}

// Brings the sheet in line with the cubit. A finished load first gets the caller's ids applied;
// after that the state picks the body: error, loading, empty notice or list.
void AssignPermissionsSheet::Parts::onState()
{
    const PermissionCatalogState &state = cubit->state();
    const bool nowLoading = std::holds_alternative<PermissionCatalogLoading>(state);
    const bool justLoaded = wasLoading && std::holds_alternative<PermissionCatalogLoaded>(state);
    // Updated before setInitialSelected(), which comes back into this method. The inner call then
    // finds the flag false and does not apply the ids again.
    wasLoading = nowLoading;
    if (justLoaded && !initial.isEmpty()) {
        // Applying the caller's set emits again; that state is the one shown.
        cubit->setInitialSelected(initial);
        // With ids selected, the emitted state has already been drawn. If none ended up selected,
        // the rest of this call does the drawing.
        if (!std::get<PermissionCatalogLoaded>(cubit->state()).selectedIds.isEmpty())
            return;
    }
    const auto *loaded = std::get_if<PermissionCatalogLoaded>(&state);
    // Saving and selecting all need a loaded catalog, so both are out of reach during loading and
    // after an error.
    save->setEnabled(loaded != nullptr);
    selectAll->setVisible(loaded != nullptr);
    if (const auto *failure = std::get_if<PermissionCatalogError>(&state)) {
        errorText->setText(failure->message);
        body->setCurrentWidget(error);
        return;
    }
    // Any state that is neither an error nor loaded counts as loading, including the one before
    // the first load.
    if (!loaded) {
        body->setCurrentWidget(loading);
        return;
    }
    if (loaded->catalog.isEmpty()) {
        body->setCurrentWidget(empty);
        return;
    }
    // Ticking a box leaves the catalog equal, so the sections stay, and with them the folded
    // groups and the scroll position.
    if (!built || !(builtCatalog == loaded->catalog))
        build(*loaded);
    // Must follow build(), as new sections start with all their boxes unticked.
    sync(*loaded);
    body->setCurrentWidget(list);
}

void AssignPermissionsSheet::Parts::build(const PermissionCatalogLoaded &loaded)
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("assignPermissionsContent"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 120);
    column->setSpacing(0);
    // Emptied before the old content is replaced, so no pointer to one of its sections is left in
    // the list.
    sections.clear();
    for (const PermissionResourceGroup &group : loaded.resourceGroups) {
        auto *section = new PickerSection(group, cubit.get(), noteUnassignable, content);
        sections.append(section);
        column->addWidget(section);
    }
    column->addStretch();
    replaceScrollContent(list, content);
    builtCatalog = loaded.catalog;
    built = true;
}

// Passes the selection to every section and sets the select-all button to match.
void AssignPermissionsSheet::Parts::sync(const PermissionCatalogLoaded &loaded)
{
    // A set, because each permission is looked up in it, here and again in its section.
    const QSet<QString> selected(loaded.selectedIds.begin(), loaded.selectedIds.end());
    // All selected: the catalog holds permissions and every one of them is ticked.
    const bool all = [&] {
        // Guards the empty case: with no permission at all the loops find nothing missing, but the
        // result must still be false. With 12 permissions and 11 ticked, the missing one ends the
        // search with false and the button offers to select all.
        bool any = false;
        for (const PermissionResourceGroup &group : loaded.resourceGroups)
            for (const Permission &p : group.permissions) {
                if (!selected.contains(p.id))
                    return false;
                any = true;
            }
        return any;
    }();
    for (PickerSection *section : sections)
        section->sync(selected);
    const ColorScheme &scheme = AppTheme::current().scheme();
    // The button's click handler reads this property to choose between clearing and selecting.
    selectAll->setProperty("allSelected", all);
    selectAll->setIcon(SvgIcon::icon(all ? QStringLiteral("close") : QStringLiteral("check"), scheme.primary, 22));
    selectAll->setToolTip(all ? t("roles.detail.assign_permissions.clear_all")
                              : t("roles.detail.assign_permissions.select_all"));
}

// Opens the sheet and waits for it to close. The dialog's result code is ignored, since the answer
// alone tells the cases apart: no value if the sheet was left without saving, a list, perhaps
// empty, after Save. The arguments are taken by value because the coroutine may outlast the
// caller's own variables.
Job<std::optional<QStringList>> AssignPermissionsSheet::show(QWidget *context, QStringList initialIds,
                                                             std::shared_ptr<PermissionCatalogRepository> repository,
                                                             bool noteUnassignable)
{
    // Without a repository the one registered in the service locator is used.
    if (!repository)
        repository = sl().get<PermissionCatalogRepository>();
    auto *sheet = new AssignPermissionsSheet(context, std::move(repository), std::move(initialIds), noteUnassignable);
    co_return co_await openForAnswer(sheet, [](AssignPermissionsSheet &s, int) { return s.answer(); });
}

} // namespace zv
