#include "feature/store_management/presentation/pages/store_admin_role_detail_page.h"

#include "core/di/service_locator.h"
#include "core/routing/navigator.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/job.h"
#include "feature/permission/domain/permission_grouping.h"
#include "feature/permission/presentation/widgets/status_badges.h"
#include "feature/store_management/domain/repositories/store_management_repository.h"
#include "feature/store_management/presentation/cubit/store_admin_role_detail_cubit.h"
#include "feature/store_management/presentation/widgets/admin_assign_permissions_sheet.h"
#include "feature/store_management/presentation/widgets/admin_role_status_badge.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/arc_spinner.h"
#include "shared/widgets/collapsing_header.h"
#include "shared/widgets/dialog_answer.h"
#include "shared/widgets/loading_error.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/widget_rebuild.h"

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
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace zv::store_admin {

namespace {

QFont storeRoleMono(int pointSize, bool bold = false)
{
    QFont mono(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPointSize(pointSize);
    mono.setBold(bold);
    return mono;
}

QFrame *storeRoleCard(const QString &name, QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setObjectName(name);
    card->setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 12px; }")
                            .arg(name, AppTheme::current().scheme().surface.name(),
                                 AppTheme::current().scheme().outlineVariant.name()));
    return card;
}

QFrame *storeRoleRule(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(AppTheme::current().scheme().outlineVariant.name()));
    return line;
}

class StoreRoleTapRow final : public QFrame {
public:
    explicit StoreRoleTapRow(QWidget *parent) : QFrame(parent) {}
    std::function<void()> onTap;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap)
            onTap();
        QFrame::mouseReleaseEvent(event);
    }
};

// One resource of the role, folded when first shown.
QWidget *storeRoleGroupTile(const AdminRolePermissionResourceGroup &group, QWidget *parent)
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    auto *tile = new QWidget(parent);
    tile->setObjectName(QStringLiteral("storeRoleGroup"));
    tile->setProperty("resource", group.resource);
    auto *column = new QVBoxLayout(tile);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *head = new StoreRoleTapRow(tile);
    head->setObjectName(QStringLiteral("storeRoleGroupHead"));
    head->setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(head);
    row->setContentsMargins(12, 8, 12, 8);
    auto *lock = new QLabel(head);
    lock->setFixedSize(30, 30);
    lock->setAlignment(Qt::AlignCenter);
    lock->setPixmap(SvgIcon::pixmap(QStringLiteral("home_admin_panel"), scheme.onSecondaryContainer, 16));
    lock->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 6px; }").arg(scheme.secondaryContainer.name()));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto *title = new QLabel(permission_groups::groupTitle(group.resource), head);
    title->setObjectName(QStringLiteral("storeRoleGroupTitle"));
    title->setFont(AppTheme::current().font(TextRole::titleSmall));
    texts->addWidget(title);
    auto *modules = new QLabel(group.modules.join(QStringLiteral(", ")), head);
    modules->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.onSurfaceVariant.name()));
    modules->setVisible(!group.modules.isEmpty());
    texts->addWidget(modules);
    auto *count = new PillBadge(QString::number(group.permissions.size()),
                                {scheme.surfaceContainerHighest, scheme.onSurfaceVariant}, true, head);
    auto *arrow = new QLabel(head);
    arrow->setPixmap(SvgIcon::pixmap(QStringLiteral("arrow_down"), scheme.onSurfaceVariant, 18));
    row->addWidget(lock);
    row->addLayout(texts, 1);
    row->addWidget(count);
    row->addWidget(arrow);
    column->addWidget(head);
    auto *lines = new QWidget(tile);
    lines->setObjectName(QStringLiteral("storeRoleGroupLines"));
    auto *linesColumn = new QVBoxLayout(lines);
    linesColumn->setContentsMargins(54, 0, 12, 8);
    for (const StorePermissionItem &p : group.permissions) {
        auto *line = new QHBoxLayout;
        auto *code = new QLabel(QStringLiteral("• ") + p.permission, lines);
        code->setObjectName(QStringLiteral("storeRolePermissionCode"));
        code->setFont(storeRoleMono(9));
        line->addWidget(code, 1);
        line->addWidget(new ActionLabel(p.action, lines));
        linesColumn->addLayout(line);
    }
    lines->hide();
    column->addWidget(lines);
    column->addWidget(storeRoleRule(tile));
    head->onTap = [lines, arrow, scheme] {
        lines->setVisible(!lines->isVisible());
        arrow->setPixmap(SvgIcon::pixmap(lines->isVisible() ? QStringLiteral("arrow_up") : QStringLiteral("arrow_down"),
                                         scheme.onSurfaceVariant, 18));
    };
    return tile;
}

// Title and count in one row with the button from wideCardFrom up; narrower, the button
// takes a row of its own below them.
class StoreRolePermissionsHead final : public QWidget {
public:
    StoreRolePermissionsHead(QWidget *title, QWidget *count, QWidget *button, QWidget *parent)
        : QWidget(parent), m_title(title), m_count(count), m_button(button)
    {
        m_grid = new QGridLayout(this);
        m_grid->setContentsMargins(16, 12, 16, 12);
        m_grid->setColumnStretch(0, 1);
        // Without this the one-row head would hold the card at its own width.
        setMinimumWidth(1);
        place(true);
    }
    bool isOneRow() const { return m_oneRow; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        place(event->size().width() >= StoreAdminRoleDetailPage::wideCardFrom);
    }

private:
    void place(bool oneRow)
    {
        if (m_placed && oneRow == m_oneRow)
            return;
        m_placed = true;
        m_oneRow = oneRow;
        setProperty("oneRow", oneRow);
        for (QWidget *w : {m_title, m_count, m_button})
            m_grid->removeWidget(w);
        m_grid->addWidget(m_title, 0, 0);
        if (oneRow) {
            m_grid->addWidget(m_button, 0, 1);
            m_grid->addWidget(m_count, 0, 2);
        } else {
            m_grid->addWidget(m_count, 0, 1, 1, 2);
            m_grid->addWidget(m_button, 1, 0, 1, 3);
        }
    }

    QWidget *m_title;
    QWidget *m_count;
    QWidget *m_button;
    QGridLayout *m_grid = nullptr;
    bool m_oneRow = true;
    bool m_placed = false;
};

// Sends without waiting and closes at once; the outcome shows on the page.
class StoreRoleEditDialog final : public QDialog {
public:
    using Submit = std::function<void(QString name, std::optional<QString> code, std::optional<QString> description,
                                      QString status)>;

    StoreRoleEditDialog(QWidget *parent, const AdminStoreRole &role, Submit submit)
        : QDialog(parent), m_role(role), m_submit(std::move(submit))
    {
        setObjectName(QStringLiteral("storeRoleEditDialog"));
        setWindowTitle(t("roles.detail.edit.title"));
        setMinimumWidth(420);
        const ColorScheme &scheme = AppTheme::current().scheme();
        auto *column = new QVBoxLayout(this);
        auto *title = new QLabel(t("roles.detail.edit.title"), this);
        title->setFont(AppTheme::current().font(TextRole::titleLarge));
        column->addWidget(title);
        auto *form = new QFormLayout;
        m_name = new QLineEdit(role.name, this);
        m_name->setObjectName(QStringLiteral("storeRoleEditName"));
        m_nameError = new QLabel(t("common.required"), this);
        m_nameError->setObjectName(QStringLiteral("storeRoleEditNameError"));
        m_nameError->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.error.name()));
        m_nameError->hide();
        m_code = new QLineEdit(role.code, this);
        m_code->setObjectName(QStringLiteral("storeRoleEditCode"));
        m_code->setReadOnly(role.isProvisionedAdmin);
        m_description = new QPlainTextEdit(role.description.value_or(QString()), this);
        m_description->setObjectName(QStringLiteral("storeRoleEditDescription"));
        m_description->setTabChangesFocus(true);
        m_description->setFixedHeight(m_description->fontMetrics().lineSpacing() * 2 + 16);
        m_status = new QComboBox(this);
        m_status->setObjectName(QStringLiteral("storeRoleEditStatus"));
        m_status->addItem(t("roles.status.active"), QStringLiteral("active"));
        m_status->addItem(t("roles.status.inactive"), QStringLiteral("inactive"));
        // A status outside the two shows no choice and is sent back as it is.
        m_status->setCurrentIndex(m_status->findData(role.status));
        form->addRow(t("roles.fields.name"), m_name);
        form->addRow(QString(), m_nameError);
        form->addRow(t("roles.fields.code"), m_code);
        if (role.isProvisionedAdmin) {
            auto *note = new QWidget(this);
            note->setObjectName(QStringLiteral("storeRoleCodeLocked"));
            auto *noteRow = new QHBoxLayout(note);
            noteRow->setContentsMargins(0, 0, 0, 0);
            auto *lock = new QLabel(note);
            lock->setPixmap(SvgIcon::pixmap(QStringLiteral("home_admin_panel"), scheme.onSurfaceVariant, 14));
            auto *text = new QLabel(t("store_management.roles.code_locked"), note);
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
        cancel->setObjectName(QStringLiteral("storeRoleEditCancel"));
        auto *submitButton = new QPushButton(t("roles.detail.edit.submit"), this);
        submitButton->setObjectName(QStringLiteral("storeRoleEditSubmit"));
        submitButton->setProperty("variant", QStringLiteral("filled"));
        submitButton->setDefault(true);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        connect(submitButton, &QPushButton::clicked, this, [this] { submitForm(); });
        buttons->addWidget(cancel);
        buttons->addWidget(submitButton);
        column->addLayout(buttons);
    }

private:
    void submitForm()
    {
        const QString name = m_name->text().trimmed();
        m_nameError->setVisible(name.isEmpty());
        if (name.isEmpty())
            return;
        auto given = [](const QString &text) { return text.isEmpty() ? std::nullopt : std::optional<QString>(text); };
        const QString status = m_status->currentIndex() < 0 ? m_role.status : m_status->currentData().toString();
        const Submit submit = m_submit;
        const std::optional<QString> code = given(m_code->text().trimmed());
        const std::optional<QString> description = given(m_description->toPlainText().trimmed());
        accept();
        submit(name, code, description, status);
    }

    AdminStoreRole m_role;
    Submit m_submit;
    QLineEdit *m_name;
    QLabel *m_nameError;
    QLineEdit *m_code;
    QPlainTextEdit *m_description;
    QComboBox *m_status;
};

class StoreRoleDeleteDialog final : public QDialog {
public:
    explicit StoreRoleDeleteDialog(QWidget *parent) : QDialog(parent)
    {
        setObjectName(QStringLiteral("storeRoleDeleteDialog"));
        setWindowTitle(t("roles.detail.delete.title"));
        const ColorScheme &scheme = AppTheme::current().scheme();
        auto *column = new QVBoxLayout(this);
        auto *title = new QLabel(t("roles.detail.delete.title"), this);
        title->setFont(AppTheme::current().font(TextRole::titleLarge));
        auto *message = new QLabel(t("roles.detail.delete.message"), this);
        message->setWordWrap(true);
        column->addWidget(title);
        column->addWidget(message);
        auto *buttons = new QHBoxLayout;
        buttons->addStretch();
        auto *cancel = new QPushButton(t("common.cancel"), this);
        cancel->setObjectName(QStringLiteral("storeRoleDeleteCancel"));
        auto *confirm = new QPushButton(t("roles.detail.delete.confirm"), this);
        confirm->setObjectName(QStringLiteral("storeRoleDeleteConfirm"));
        confirm->setDefault(true);
        confirm->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 8px; padding: 8px 16px; }")
                                   .arg(scheme.error.name(), scheme.onError.name()));
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        connect(confirm, &QPushButton::clicked, this, &QDialog::accept);
        buttons->addWidget(cancel);
        buttons->addWidget(confirm);
        column->addLayout(buttons);
    }
};

} // namespace

struct StoreAdminRoleDetailPage::Parts {
    StoreAdminRoleDetailPage *page = nullptr;
    AdminStore store;
    QString roleId;
    bool openPermissions = false;
    bool openedOnRequest = false;
    std::shared_ptr<StoreManagementRepository> repository;
    std::unique_ptr<StoreAdminRoleDetailCubit> cubit;

    CollapsingHeader *header = nullptr;
    QLabel *avatar = nullptr;
    QLabel *name = nullptr;
    QLabel *code = nullptr;
    ArcSpinner *busy = nullptr;
    QToolButton *menu = nullptr;
    QScrollArea *scroll = nullptr;

    QObject *lifetimeOwner() const { return page; }
    void onState();
    void render();
    QWidget *errorView(const QString &message, QWidget *parent);
    QWidget *ceilingBanner(QWidget *parent);
    QWidget *infoCard(const AdminStoreRole &role, QWidget *parent);
    QWidget *permissionsCard(const StoreAdminRoleData &data, QWidget *parent);
    void openMenu();
    Job<> showEditDialog();
    Job<> showDeleteDialog();
    Job<> showAssignPermissionsSheet();
};

StoreAdminRoleDetailPage::StoreAdminRoleDetailPage(AdminStore store, QString roleId, bool openPermissions,
                                                   std::shared_ptr<StoreManagementRepository> repository, QWidget *parent)
    : QWidget(parent), m_d(std::make_unique<Parts>())
{
    setObjectName(QStringLiteral("storeAdminRoleDetailPage"));
    m_d->page = this;
    m_d->store = std::move(store);
    m_d->roleId = std::move(roleId);
    m_d->openPermissions = openPermissions;
    m_d->repository = repository ? std::move(repository) : sl().get<StoreManagementRepository>();
    m_d->cubit = std::make_unique<StoreAdminRoleDetailCubit>(m_d->repository);
    const AppTheme &theme = AppTheme::current();
    const ColorScheme &scheme = theme.scheme();

    m_d->header = new CollapsingHeader(160, 56, this);
    m_d->header->setBackground(scheme.primary);
    m_d->header->setBackVisible(true);
    auto *identity = new QHBoxLayout;
    m_d->avatar = new QLabel;
    m_d->avatar->setObjectName(QStringLiteral("storeRoleAvatar"));
    m_d->avatar->setFixedSize(52, 52);
    m_d->avatar->setAlignment(Qt::AlignCenter);
    QColor halo = scheme.onPrimary;
    halo.setAlphaF(0.2);
    m_d->avatar->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 26px; font-size: 20px; font-weight: 700; }")
                                   .arg(halo.name(QColor::HexArgb), scheme.onPrimary.name()));
    auto *texts = new QVBoxLayout;
    m_d->name = new QLabel;
    m_d->name->setObjectName(QStringLiteral("storeRoleName"));
    m_d->name->setWordWrap(true);
    m_d->name->setMaximumHeight(m_d->name->fontMetrics().lineSpacing() * 4);
    m_d->name->setFont(theme.font(TextRole::titleLarge));
    m_d->code = new QLabel;
    m_d->code->setObjectName(QStringLiteral("storeRoleCode"));
    m_d->code->setFont(storeRoleMono(10));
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
    m_d->busy->setObjectName(QStringLiteral("storeRoleBusy"));
    m_d->busy->setColor(scheme.onPrimary);
    m_d->busy->setFixedSize(24, 24);
    m_d->menu = new QToolButton;
    m_d->menu->setObjectName(QStringLiteral("storeRoleMenu"));
    m_d->menu->setAutoRaise(true);
    m_d->menu->setIcon(SvgIcon::icon(QStringLiteral("more_vert"), scheme.onPrimary, 22));
    connect(m_d->menu, &QToolButton::clicked, this, [this] { m_d->openMenu(); });
    m_d->header->setActions({m_d->busy, m_d->menu});

    m_d->scroll = new QScrollArea;
    m_d->scroll->setObjectName(QStringLiteral("storeRoleScroll"));
    m_d->scroll->setWidgetResizable(true);
    m_d->scroll->setFrameShape(QFrame::NoFrame);
    m_d->scroll->setWidget(new QWidget);
    m_d->header->follow(m_d->scroll);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_d->header);
    layout->addWidget(m_d->scroll, 1);

    connect(m_d->cubit.get(), &StateHolder::stateChanged, this, [this] { m_d->onState(); });
    m_d->render();
    (void)m_d->cubit->load(m_d->roleId, m_d->store.id);
}

StoreAdminRoleDetailPage::~StoreAdminRoleDetailPage()
{
    m_d->cubit->close();
}

StoreAdminRoleDetailCubit *StoreAdminRoleDetailPage::cubit() const
{
    return m_d->cubit.get();
}

void StoreAdminRoleDetailPage::Parts::onState()
{
    const StoreAdminRoleDetailState &state = cubit->state();
    if (std::holds_alternative<StoreAdminRoleDetailLoaded>(state) && openPermissions && !openedOnRequest) {
        openedOnRequest = true;
        QTimer::singleShot(0, page, [this] { (void)showAssignPermissionsSheet(); });
    } else if (const auto *success = std::get_if<StoreAdminRoleDetailActionSuccess>(&state)) {
        AppMessage::success(page, t(success->message));
        if (success->message == u"roles.detail.delete.success") {
            // The page the navigator holds may be a wrapper around this one.
            QWidget *held = nullptr;
            if (Navigator *navigator = Navigator::holding(page, &held)) {
                navigator->removePage(held, QVariant(true));
                return;
            }
        }
    } else if (const auto *failure = std::get_if<StoreAdminRoleDetailActionError>(&state)) {
        AppMessage::error(page, failure->message);
    }
    render();
}

void StoreAdminRoleDetailPage::Parts::render()
{
    const StoreAdminRoleDetailState &state = cubit->state();
    const StoreAdminRoleData *data = storeAdminRoleDataOf(state);
    const bool acting = std::holds_alternative<StoreAdminRoleDetailActionLoading>(state);
    if (data) {
        avatar->setText(data->role.initial());
        name->setText(data->role.name);
        code->setText(data->role.code);
        header->setTitle(data->role.name);
    } else {
        header->setTitle(t("roles.detail.title"));
        name->setText(t("roles.detail.title"));
        code->clear();
    }
    avatar->setVisible(data != nullptr);
    busy->setVisible(acting);
    menu->setVisible(!acting && data != nullptr);

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("storeRoleContent"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 32);
    column->setSpacing(16);
    if (std::holds_alternative<StoreAdminRoleDetailLoading>(state)) {
        column->addWidget(new LoadingWidget(std::nullopt, content));
    } else if (const auto *error = std::get_if<StoreAdminRoleDetailError>(&state)) {
        column->addWidget(errorView(error->message, content));
    } else if (data) {
        if (data->role.isProvisionedAdmin)
            column->addWidget(ceilingBanner(content));
        column->addWidget(infoCard(data->role, content));
        column->addWidget(permissionsCard(*data, content));
    }
    column->addStretch();
    const int offset = scroll->verticalScrollBar()->value();
    // Later: the press that changed the state may come from a button of the old content.
    replaceScrollContent(scroll, content);
    header->refit();
    scroll->verticalScrollBar()->setValue(offset);
}

QWidget *StoreAdminRoleDetailPage::Parts::errorView(const QString &message, QWidget *parent)
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("storeRoleError"));
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(24, 48, 24, 24);
    auto *icon = new QLabel(box);
    icon->setPixmap(SvgIcon::pixmap(QStringLiteral("error_outline"), scheme.error, 56));
    icon->setAlignment(Qt::AlignCenter);
    auto *title = new QLabel(t("roles.list.error_title"), box);
    title->setAlignment(Qt::AlignCenter);
    title->setFont(AppTheme::current().font(TextRole::titleMedium));
    auto *text = new QLabel(message, box);
    text->setObjectName(QStringLiteral("storeRoleErrorMessage"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    auto *retry = new QPushButton(SvgIcon::icon(QStringLiteral("refresh"), scheme.primary, 18), t("common.retry"), box);
    retry->setObjectName(QStringLiteral("storeRoleRetry"));
    QObject::connect(retry, &QPushButton::clicked, page, [this] { (void)cubit->load(roleId, store.id); });
    v->addWidget(icon);
    v->addWidget(title);
    v->addWidget(text);
    v->addWidget(retry, 0, Qt::AlignHCenter);
    return box;
}

QWidget *StoreAdminRoleDetailPage::Parts::ceilingBanner(QWidget *parent)
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    auto *banner = new QFrame(parent);
    banner->setObjectName(QStringLiteral("storeRoleCeilingBanner"));
    QColor fill = scheme.tertiaryContainer;
    fill.setAlphaF(0.5);
    banner->setStyleSheet(QStringLiteral("#storeRoleCeilingBanner { background: %1; border: 1px solid %2; border-radius: 12px; }")
                              .arg(fill.name(QColor::HexArgb), scheme.tertiary.name()));
    auto *row = new QHBoxLayout(banner);
    row->setContentsMargins(14, 12, 14, 12);
    auto *icon = new QLabel(banner);
    icon->setPixmap(SvgIcon::pixmap(QStringLiteral("verified"), scheme.onTertiaryContainer, 22));
    auto *text = new QLabel(t("store_management.roles.ceiling_note"), banner);
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;").arg(scheme.onTertiaryContainer.name()));
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(text, 1);
    return banner;
}

QWidget *StoreAdminRoleDetailPage::Parts::infoCard(const AdminStoreRole &role, QWidget *parent)
{
    QFrame *card = storeRoleCard(QStringLiteral("storeRoleInfoCard"), parent);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 12, 0, 12);
    auto *title = new QLabel(t("roles.detail.info_card"), card);
    title->setFont(AppTheme::current().font(TextRole::titleMedium));
    title->setContentsMargins(16, 0, 16, 4);
    column->addWidget(title);
    column->addWidget(storeRoleRule(card));
    auto addRow = [&](const QString &label, QWidget *value, const char *objectName) {
        auto *row = new QHBoxLayout;
        row->setContentsMargins(16, 6, 16, 6);
        auto *l = new QLabel(label, card);
        l->setFixedWidth(110);
        value->setObjectName(QLatin1String(objectName));
        row->addWidget(l, 0, Qt::AlignTop);
        row->addWidget(value, 1);
        column->addLayout(row);
    };
    auto valueText = [&](const QString &text) {
        auto *v = new QLabel(text, card);
        v->setWordWrap(true);
        QFont f = v->font();
        f.setWeight(QFont::DemiBold);
        v->setFont(f);
        return v;
    };
    addRow(t("roles.fields.name"), valueText(role.name), "storeRoleInfoName");
    QLabel *codeValue = valueText(role.code);
    codeValue->setFont(storeRoleMono(10, true));
    addRow(t("roles.fields.code"), codeValue, "storeRoleInfoCode");
    if (role.description && !role.description->isEmpty())
        addRow(t("roles.fields.description"), valueText(*role.description), "storeRoleInfoDescription");
    auto *badgeBox = new QWidget(card);
    auto *badgeRow = new QHBoxLayout(badgeBox);
    badgeRow->setContentsMargins(0, 0, 0, 0);
    badgeRow->addWidget(adminRoleStatusBadge(role, badgeBox));
    badgeRow->addStretch();
    addRow(t("roles.fields.status"), badgeBox, "storeRoleInfoStatus");
    return card;
}

QWidget *StoreAdminRoleDetailPage::Parts::permissionsCard(const StoreAdminRoleData &data, QWidget *parent)
{
    QFrame *card = storeRoleCard(QStringLiteral("storeRolePermissionsCard"), parent);
    const ColorScheme &scheme = AppTheme::current().scheme();
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(0);
    auto *title = new QLabel(t("roles.detail.permissions_card"));
    title->setFont(AppTheme::current().font(TextRole::titleMedium));
    auto *count = new PillBadge(t("roles.detail.permission_count", {{"count", QString::number(data.permissions.size())}}),
                                {scheme.secondaryContainer, scheme.onSecondaryContainer}, false);
    count->setObjectName(QStringLiteral("storeRolePermissionCount"));
    auto *button = new QPushButton(SvgIcon::icon(QStringLiteral("edit"), scheme.primary, 18),
                                   t("roles.detail.menu.assign_permissions"));
    button->setObjectName(QStringLiteral("storeRoleAssignButton"));
    button->setProperty("variant", QStringLiteral("outlined"));
    QObject::connect(button, &QPushButton::clicked, page, [this] { (void)showAssignPermissionsSheet(); });
    auto *head = new StoreRolePermissionsHead(title, count, button, card);
    head->setObjectName(QStringLiteral("storeRolePermissionsHead"));
    column->addWidget(head);
    column->addWidget(storeRoleRule(card));
    if (data.groups.isEmpty()) {
        auto *none = new QLabel(t("roles.detail.no_permissions"), card);
        none->setObjectName(QStringLiteral("storeRoleNoPermissions"));
        none->setContentsMargins(16, 16, 16, 16);
        column->addWidget(none);
    } else {
        for (const AdminRolePermissionResourceGroup &group : data.groups)
            column->addWidget(storeRoleGroupTile(group, card));
    }
    return card;
}

void StoreAdminRoleDetailPage::Parts::openMenu()
{
    const StoreAdminRoleData *data = storeAdminRoleDataOf(cubit->state());
    if (!data)
        return;
    auto *popup = new QMenu(page);
    popup->setObjectName(QStringLiteral("storeRoleActions"));
    popup->setAttribute(Qt::WA_DeleteOnClose);
    const ColorScheme &scheme = AppTheme::current().scheme();
    QAction *edit = popup->addAction(SvgIcon::icon(QStringLiteral("edit"), scheme.onSurface, 18), t("roles.detail.menu.edit"));
    edit->setObjectName(QStringLiteral("storeRoleMenuEdit"));
    QAction *assign = popup->addAction(SvgIcon::icon(QStringLiteral("home_admin_panel"), scheme.onSurface, 18),
                                       t("roles.detail.menu.assign_permissions"));
    assign->setObjectName(QStringLiteral("storeRoleMenuAssign"));
    QObject::connect(edit, &QAction::triggered, page, [this] { (void)showEditDialog(); });
    QObject::connect(assign, &QAction::triggered, page, [this] { (void)showAssignPermissionsSheet(); });
    if (!data->role.isProvisionedAdmin) {
        popup->addSeparator();
        QAction *remove = popup->addAction(SvgIcon::icon(QStringLiteral("delete"), scheme.error, 18),
                                           t("roles.detail.menu.delete"));
        remove->setObjectName(QStringLiteral("storeRoleMenuDelete"));
        QObject::connect(remove, &QAction::triggered, page, [this] { (void)showDeleteDialog(); });
    }
    popup->popup(menu->mapToGlobal(QPoint(0, menu->height())));
}

Job<> StoreAdminRoleDetailPage::Parts::showEditDialog()
{
    const StoreAdminRoleData *data = storeAdminRoleDataOf(cubit->state());
    if (!data)
        co_return;
    StoreAdminRoleDetailCubit *holder = cubit.get();
    const QString storeId = store.id;
    const QString id = roleId;
    auto *dialog = new StoreRoleEditDialog(
        page, data->role,
        [holder, storeId, id](QString newName, std::optional<QString> newCode, std::optional<QString> description, QString status) {
            (void)holder->updateRole(storeId, id, newName, newCode, description, status);
        });
    co_await openDialog(dialog);
}

Job<> StoreAdminRoleDetailPage::Parts::showDeleteDialog()
{
    const int answer = co_await openDialog(new StoreRoleDeleteDialog(page));
    if (answer != QDialog::Accepted)
        co_return;
    co_await cubit->deleteRole(store.id, roleId);
}

Job<> StoreAdminRoleDetailPage::Parts::showAssignPermissionsSheet()
{
    QSet<QString> initial;
    if (const StoreAdminRoleData *data = storeAdminRoleDataOf(cubit->state()))
        for (const StorePermissionItem &p : data->permissions)
            initial.insert(p.id);
    const std::optional<QSet<QString>> chosen = co_await AdminAssignPermissionsSheet::show(page, initial, repository);
    if (!chosen)
        co_return;
    // A set has no order: sorted, the same selection always sends the same body.
    QStringList ids(chosen->begin(), chosen->end());
    ids.sort();
    (void)cubit->assignPermissions(store.id, roleId, ids);
}

} // namespace zv::store_admin
