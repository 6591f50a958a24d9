#include "feature/staff/presentation/pages/store_user_detail_page.h"

#include "core/di/service_locator.h"
#include "core/routing/navigator.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/job.h"
#include "feature/permission/domain/repositories/roles_repository.h"
#include "shared/bloc/permission_cubit.h"
#include "feature/permission/presentation/widgets/assign_permissions_sheet.h"
#include "shared/widgets/permission_guard.h"
#include "feature/permission/presentation/widgets/status_badges.h"
#include "feature/staff/domain/repositories/store_users_repository.h"
#include "feature/staff/presentation/cubit/store_user_detail_cubit.h"
#include "feature/staff/presentation/widgets/staff_avatar.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/arc_spinner.h"
#include "shared/widgets/collapsing_header.h"
#include "shared/widgets/custom_app_bar.h"
#include "shared/widgets/dialog_answer.h"
#include "shared/widgets/loading_error.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/widget_rebuild.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace zv {

namespace {

QFont staffDetailMonospace(int pointSize)
{
    QFont mono(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPointSize(pointSize);
    return mono;
}

QColor staffDetailTertiary(const ColorScheme &scheme)
{
    return scheme.tertiary.isValid() ? scheme.tertiary : scheme.secondary;
}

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

class StaffDetailClickRow final : public QFrame {
public:
    explicit StaffDetailClickRow(QWidget *parent) : QFrame(parent) {}
    std::function<void()> onTap;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap)
            onTap();
        QFrame::mouseReleaseEvent(event);
    }
};

// The frame of the three cards: icon tile, title, optional trailing controls, a divider.
struct StaffDetailCard {
    QFrame *frame;
    QVBoxLayout *body;
    QHBoxLayout *trailing;
};

StaffDetailCard staffDetailCard(const char *objectName, const QString &title, const QString &icon)
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    auto *frame = new QFrame;
    frame->setObjectName(QLatin1String(objectName));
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

PillBadge *staffDetailPill(const QString &text, QWidget *parent)
{
    return new PillBadge(text, {QColor(255, 255, 255, 56), Qt::white}, true, parent);
}

// The dimmed layer over the page while a change runs; it takes every press.
class StaffBusyLayer final : public QWidget {
public:
    explicit StaffBusyLayer(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("staffDetailBusy"));
        auto *center = new QVBoxLayout(this);
        auto *card = new QFrame(this);
        card->setObjectName(QStringLiteral("staffDetailBusyCard"));
        card->setStyleSheet(QStringLiteral("#staffDetailBusyCard { background: white; border-radius: 14px; }"));
        auto *row = new QHBoxLayout(card);
        row->setContentsMargins(20, 16, 20, 16);
        auto *spinner = new ArcSpinner(22, 3, 270, 900, card);
        spinner->setColor(AppTheme::current().scheme().primary);
        spinner->setFixedSize(26, 26);
        row->addWidget(spinner);
        row->addWidget(plainLabel(t("store_users.detail.processing"), card));
        center->addStretch();
        center->addWidget(card, 0, Qt::AlignHCenter);
        center->addStretch();
        hide();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QColor scrim = Qt::black;
        scrim.setAlphaF(0.45);
        painter.fillRect(rect(), scrim);
    }
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override { event->accept(); }
};

// Edit: first name, last name, phone. Answers the trimmed texts.
struct StaffEditAnswer {
    QString firstName;
    QString lastName;
    std::optional<QString> phone;
};

class StaffEditDialog final : public QDialog {
public:
    StaffEditDialog(QWidget *parent, const StoreUser &user) : QDialog(parent)
    {
        setObjectName(QStringLiteral("staffEditDialog"));
        setWindowTitle(t("store_users.detail.edit.title"));
        setMinimumWidth(420);
        auto *column = new QVBoxLayout(this);
        auto *title = plainLabel(t("store_users.detail.edit.title"), this);
        title->setFont(AppTheme::current().font(TextRole::titleLarge));
        column->addWidget(title);
        auto *form = new QFormLayout;
        first = new QLineEdit(user.firstName, this);
        first->setObjectName(QStringLiteral("staffEditFirstName"));
        last = new QLineEdit(user.lastName, this);
        last->setObjectName(QStringLiteral("staffEditLastName"));
        phone = new QLineEdit(user.phoneNumber.value_or(QString()), this);
        phone->setObjectName(QStringLiteral("staffEditPhone"));
        phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
        form->addRow(t("store_users.fields.first_name"), first);
        form->addRow(t("store_users.fields.last_name"), last);
        form->addRow(t("store_users.fields.phone"), phone);
        column->addLayout(form);
        auto *buttons = new QHBoxLayout;
        buttons->addStretch();
        auto *cancel = new QPushButton(t("common.cancel"), this);
        cancel->setObjectName(QStringLiteral("staffEditCancel"));
        auto *save = new QPushButton(t("common.save"), this);
        save->setObjectName(QStringLiteral("staffEditSave"));
        save->setProperty("variant", QStringLiteral("filled"));
        save->setDefault(true);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        connect(save, &QPushButton::clicked, this, &QDialog::accept);
        buttons->addWidget(cancel);
        buttons->addWidget(save);
        column->addLayout(buttons);
    }
    StaffEditAnswer answer() const
    {
        const QString p = phone->text().trimmed();
        return {first->text().trimmed(), last->text().trimmed(), p.isEmpty() ? std::nullopt : std::optional<QString>(p)};
    }
    QLineEdit *first;
    QLineEdit *last;
    QLineEdit *phone;
};

struct StaffStatusAnswer {
    QString status;
    std::optional<QString> reason;
};

class StaffStatusDialog final : public QDialog {
public:
    StaffStatusDialog(QWidget *parent, const QString &current) : QDialog(parent), m_start(current)
    {
        setObjectName(QStringLiteral("staffStatusDialog"));
        setWindowTitle(t("store_users.detail.change_status.title"));
        setMinimumWidth(380);
        auto *column = new QVBoxLayout(this);
        auto *title = plainLabel(t("store_users.detail.change_status.title"), this);
        title->setFont(AppTheme::current().font(TextRole::titleLarge));
        column->addWidget(title);
        column->addWidget(plainLabel(t("store_users.detail.change_status.new_status"), this));
        status = new QComboBox(this);
        status->setObjectName(QStringLiteral("staffStatusChoice"));
        const std::pair<const char *, const char *> offered[] = {{"active", "store_users.status.active"},
                                                                 {"inactive", "store_users.status.inactive"},
                                                                 {"suspended", "store_users.status.suspended"}};
        for (const auto &[wire, key] : offered)
            status->addItem(t(key), QLatin1String(wire));
        // An invited account starts on a status that is not offered: no choice shows.
        status->setCurrentIndex(status->findData(current));
        column->addWidget(status);
        column->addWidget(plainLabel(t("store_users.detail.change_status.reason_optional"), this));
        reason = new QLineEdit(this);
        reason->setObjectName(QStringLiteral("staffStatusReason"));
        column->addWidget(reason);
        auto *buttons = new QHBoxLayout;
        buttons->addStretch();
        auto *cancel = new QPushButton(t("common.cancel"), this);
        cancel->setObjectName(QStringLiteral("staffStatusCancel"));
        auto *apply = new QPushButton(t("common.apply"), this);
        apply->setObjectName(QStringLiteral("staffStatusApply"));
        apply->setProperty("variant", QStringLiteral("filled"));
        apply->setDefault(true);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        connect(apply, &QPushButton::clicked, this, &QDialog::accept);
        buttons->addWidget(cancel);
        buttons->addWidget(apply);
        column->addLayout(buttons);
    }
    StaffStatusAnswer answer() const
    {
        const QString chosen = status->currentIndex() >= 0 ? status->currentData().toString() : m_start;
        const QString r = reason->text().trimmed();
        return {chosen, r.isEmpty() ? std::nullopt : std::optional<QString>(r)};
    }
    QComboBox *status;
    QLineEdit *reason;

private:
    QString m_start;
};

struct StaffResetAnswer {
    QString password;
    bool mustChange = true;
};

class StaffResetDialog final : public QDialog {
public:
    explicit StaffResetDialog(QWidget *parent) : QDialog(parent)
    {
        setObjectName(QStringLiteral("staffResetDialog"));
        setWindowTitle(t("store_users.detail.reset_password.title"));
        setMinimumWidth(380);
        auto *column = new QVBoxLayout(this);
        auto *title = plainLabel(t("store_users.detail.reset_password.title"), this);
        title->setFont(AppTheme::current().font(TextRole::titleLarge));
        column->addWidget(title);
        column->addWidget(plainLabel(t("store_users.detail.reset_password.new_password"), this));
        password = new QLineEdit(this);
        password->setObjectName(QStringLiteral("staffResetPassword"));
        password->setEchoMode(QLineEdit::Password);
        password->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData);
        column->addWidget(password);
        mustChange = new QCheckBox(t("store_users.detail.reset_password.must_change_on_login"), this);
        mustChange->setObjectName(QStringLiteral("staffResetMustChange"));
        mustChange->setChecked(true);
        column->addWidget(mustChange);
        auto *buttons = new QHBoxLayout;
        buttons->addStretch();
        auto *cancel = new QPushButton(t("common.cancel"), this);
        cancel->setObjectName(QStringLiteral("staffResetCancel"));
        auto *reset = new QPushButton(t("common.reset"), this);
        reset->setObjectName(QStringLiteral("staffResetConfirm"));
        reset->setProperty("variant", QStringLiteral("filled"));
        reset->setDefault(true);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        connect(reset, &QPushButton::clicked, this, [this] {
            // Blanks alone are no password; anything else goes as typed.
            if (!password->text().trimmed().isEmpty())
                accept();
        });
        buttons->addWidget(cancel);
        buttons->addWidget(reset);
        column->addLayout(buttons);
    }
    StaffResetAnswer answer() const { return {password->text(), mustChange->isChecked()}; }
    QLineEdit *password;
    QCheckBox *mustChange;
};

class StaffDeleteDialog final : public QDialog {
public:
    StaffDeleteDialog(QWidget *parent, const QString &name) : QDialog(parent)
    {
        setObjectName(QStringLiteral("staffDeleteDialog"));
        setWindowTitle(t("store_users.detail.delete.title"));
        setMinimumWidth(360);
        const ColorScheme &scheme = AppTheme::current().scheme();
        auto *column = new QVBoxLayout(this);
        auto *icon = plainLabel(this);
        icon->setAlignment(Qt::AlignCenter);
        icon->setPixmap(SvgIcon::pixmap(QStringLiteral("delete"), scheme.error, 48));
        auto *title = plainLabel(t("store_users.detail.delete.title"), this);
        title->setAlignment(Qt::AlignCenter);
        title->setFont(AppTheme::current().font(TextRole::titleLarge));
        auto *message = plainLabel(t("store_users.detail.delete.confirm", {{"name", name}}), this);
        message->setObjectName(QStringLiteral("staffDeleteMessage"));
        message->setAlignment(Qt::AlignCenter);
        message->setWordWrap(true);
        column->addWidget(icon);
        column->addWidget(title);
        column->addWidget(message);
        auto *buttons = new QHBoxLayout;
        buttons->addStretch();
        auto *cancel = new QPushButton(t("common.cancel"), this);
        cancel->setObjectName(QStringLiteral("staffDeleteCancel"));
        auto *confirm = new QPushButton(t("common.delete"), this);
        confirm->setObjectName(QStringLiteral("staffDeleteConfirm"));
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

StaffDetailHeaderLook staffDetailHeaderLook(int width, int height)
{
    if (width >= 720)
        return {true, 44, true, false};
    if (height >= 240)
        return {false, 44, true, false};
    if (height >= 210)
        return {false, 34, false, false};
    return {false, 28, false, true};
}

QList<StoreRoleWithPermissions> staffRoleChoices(const QList<StoreRoleWithPermissions> &available,
                                                 const QList<StoreRoleWithPermissions> &known)
{
    QList<StoreRoleWithPermissions> out;
    QHash<QString, qsizetype> at;
    for (const StoreRoleWithPermissions &role : available) {
        if (const auto it = at.constFind(role.id); it != at.cend()) {
            out[*it] = role;
            continue;
        }
        at.insert(role.id, out.size());
        out.append(role);
    }
    for (const StoreRoleWithPermissions &role : known) {
        if (at.contains(role.id))
            continue;
        at.insert(role.id, out.size());
        out.append(role);
    }
    return out;
}

QList<StaffListedRole> staffListedRoles(const QList<StoreRoleWithPermissions> &choices,
                                        const QList<StoreUserRole> &assigned, const QString &search)
{
    QList<StaffListedRole> all;
    QSet<QString> ids;
    for (const StoreRoleWithPermissions &role : choices) {
        all.append({role.id, role.name, role.code});
        ids.insert(role.id);
    }
    for (const StoreUserRole &role : assigned)
        if (!ids.contains(role.id)) {
            all.append({role.id, role.name, role.code});
            ids.insert(role.id);
        }
    const QString query = search.trimmed().toLower();
    QList<StaffListedRole> kept;
    for (const StaffListedRole &role : all)
        if (query.isEmpty() || role.name.toLower().contains(query) || role.code.toLower().contains(query))
            kept.append(role);
    std::stable_sort(kept.begin(), kept.end(), [](const StaffListedRole &a, const StaffListedRole &b) { return a.name < b.name; });
    return kept;
}

StaffPermissionPlan staffPermissionPlan(const QStringList &current, const QStringList &answer)
{
    QStringList added;
    QStringList removed;
    for (const QString &id : answer)
        if (!current.contains(id) && !added.contains(id))
            added.append(id);
    for (const QString &id : current)
        if (!answer.contains(id) && !removed.contains(id))
            removed.append(id);
    if (added.isEmpty() && removed.isEmpty())
        return {};
    if (removed.isEmpty())
        return {StaffPermissionPlan::Kind::grant, added};
    if (added.isEmpty())
        return {StaffPermissionPlan::Kind::revoke, removed};
    return {StaffPermissionPlan::Kind::assign, answer};
}

QString staffTitleize(const QString &text)
{
    static const QRegularExpression splitter(QStringLiteral("[_\\s]+"));
    QStringList pieces = text.split(splitter, Qt::SkipEmptyParts);
    for (QString &piece : pieces)
        piece[0] = piece[0].toUpper();
    return pieces.join(u' ');
}

QString staffJoinedDate(const QDateTime &time)
{
    const QDate d = time.toLocalTime().date();
    return QStringLiteral("%1/%2/%3").arg(d.day()).arg(d.month()).arg(d.year());
}

struct StoreUserDetailPage::Parts {
    StoreUserDetailPage *page = nullptr;
    QString userId;
    QList<StoreRoleWithPermissions> knownRoles;
    QPointer<PermissionCubit> permissions;
    std::shared_ptr<PermissionCatalogRepository> catalog;
    std::unique_ptr<StoreUserDetailCubit> cubit;

    QStackedWidget *stack = nullptr;
    QWidget *loadingPage = nullptr;
    QWidget *errorPage = nullptr;
    QLabel *errorText = nullptr;
    QWidget *scaffold = nullptr;
    CollapsingHeader *header = nullptr;
    QWidget *headerContent = nullptr;
    StaffDetailHeaderLook look;
    bool lookApplied = false;
    PermissionGuard *menuGuard = nullptr;
    QScrollArea *scroll = nullptr;
    QWidget *content = nullptr;
    QBoxLayout *columns = nullptr;
    QVBoxLayout *leftColumn = nullptr;
    QVBoxLayout *rightColumn = nullptr;
    QWidget *contactCard = nullptr;
    QWidget *rolesGuard = nullptr;
    QWidget *permissionsCard = nullptr;
    StaffBusyLayer *busyLayer = nullptr;
    bool wideBody = false;
    bool busy = false;

    // The roles card's own view state: it outlives the holder's states.
    QLineEdit *roleSearch = nullptr;
    QToolButton *bulkToggle = nullptr;
    QWidget *bulkRows = nullptr;
    QLabel *bulkCount = nullptr;
    QPushButton *bulkSelectAll = nullptr;
    QPushButton *bulkClear = nullptr;
    QPushButton *bulkGrant = nullptr;
    QPushButton *bulkRemove = nullptr;
    QPushButton *bulkClearAll = nullptr;
    QWidget *chipBox = nullptr;
    bool bulkMode = false;
    QSet<QString> bulkSelection;
    QHash<QString, bool> collapsed; // by resource

    void onState();
    void render();
    void renderHeader(const StoreUser &user);
    void arrangeBody();
    QWidget *buildContactCard(const StoreUser &user);
    QWidget *buildRolesCard();
    void fillRoles();
    QWidget *buildPermissionsCard(const StoreUserDetailData &data);
    QList<StoreRoleWithPermissions> choices() const;
    void openMenu(QToolButton *anchor);
    QObject *lifetimeOwner() const { return page; }
    Job<> bulkChange(bool grant);
    Job<> showEditDialog();
    Job<> showStatusDialog();
    Job<> showResetDialog();
    Job<> showDeleteDialog();
    Job<> showGrantSheet();
};

StoreUserDetailPage::StoreUserDetailPage(QString userId, QList<StoreRoleWithPermissions> knownRoles,
                                         PermissionCubit *permissions, std::shared_ptr<StoreUsersRepository> users,
                                         std::shared_ptr<RolesRepository> roles,
                                         std::shared_ptr<PermissionCatalogRepository> catalog, QWidget *parent)
    : QWidget(parent), m_d(std::make_unique<Parts>())
{
    setObjectName(QStringLiteral("storeUserDetailPage"));
    m_d->page = this;
    m_d->userId = std::move(userId);
    m_d->knownRoles = std::move(knownRoles);
    m_d->permissions = permissions;
    m_d->catalog = std::move(catalog);
    if (!users)
        users = sl().get<StoreUsersRepository>();
    if (!roles && sl().isRegistered<RolesRepository>())
        roles = sl().get<RolesRepository>();
    m_d->cubit = std::make_unique<StoreUserDetailCubit>(std::move(users), std::move(roles));
    const ColorScheme &scheme = AppTheme::current().scheme();

    m_d->stack = new QStackedWidget(this);
    m_d->loadingPage = new LoadingWidget(t("store_users.detail.loading"));
    m_d->loadingPage->setObjectName(QStringLiteral("staffDetailLoading"));
    m_d->errorPage = new QWidget;
    m_d->errorPage->setObjectName(QStringLiteral("staffDetailError"));
    auto *errorColumn = new QVBoxLayout(m_d->errorPage);
    errorColumn->setContentsMargins(0, 0, 0, 0);
    errorColumn->addWidget(new CustomAppBar(t("store_users.detail.title"), m_d->errorPage));
    m_d->errorText = plainLabel(m_d->errorPage);
    m_d->errorText->setObjectName(QStringLiteral("staffDetailErrorMessage"));
    m_d->errorText->setAlignment(Qt::AlignCenter);
    m_d->errorText->setWordWrap(true);
    errorColumn->addWidget(m_d->errorText, 1);

    m_d->scaffold = new QWidget;
    m_d->scaffold->setObjectName(QStringLiteral("staffDetailScaffold"));
    m_d->header = new CollapsingHeader(240, 56, m_d->scaffold);
    m_d->header->setObjectName(QStringLiteral("collapsingHeader"));
    const QColor lighter = QColor::fromHslF(scheme.primary.hslHueF(), scheme.primary.hslSaturationF(),
                                            std::clamp(scheme.primary.lightnessF() + 0.06, 0.0, 1.0));
    m_d->header->setStyleSheet(QStringLiteral("#collapsingHeader, #collapsingHeaderBar { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %1, stop:1 %2); color: %3; } QLabel { color: %3; background: transparent; }")
                                   .arg(scheme.primary.name(), lighter.name(), scheme.onPrimary.name()));
    m_d->header->setBackVisible(true);
    m_d->headerContent = new QWidget;
    m_d->headerContent->setObjectName(QStringLiteral("staffDetailHeader"));
    m_d->header->expandedLayout()->addWidget(m_d->headerContent, 1);
    m_d->header->installEventFilter(this);
    auto *menu = new QToolButton;
    menu->setObjectName(QStringLiteral("staffDetailMenu"));
    menu->setAutoRaise(true);
    menu->setIcon(SvgIcon::icon(QStringLiteral("more_vert"), Qt::white, 22));
    connect(menu, &QToolButton::clicked, this, [this, menu] { m_d->openMenu(menu); });
    m_d->menuGuard = new PermissionGuard(menu, PermissionGuardMode::hide, QStringLiteral("user"), QStringLiteral("manage"),
                                         permissions);
    m_d->menuGuard->setObjectName(QStringLiteral("staffDetailMenuGuard"));
    m_d->header->setActions({m_d->menuGuard});

    m_d->scroll = new QScrollArea;
    m_d->scroll->setObjectName(QStringLiteral("staffDetailScroll"));
    m_d->scroll->setWidgetResizable(true);
    m_d->scroll->setFrameShape(QFrame::NoFrame);
    m_d->scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_d->content = new QWidget;
    m_d->content->setObjectName(QStringLiteral("staffDetailContent"));
    auto *outer = new QVBoxLayout(m_d->content);
    outer->setContentsMargins(16, 16, 16, 24);
    m_d->columns = new QBoxLayout(QBoxLayout::TopToBottom);
    m_d->leftColumn = new QVBoxLayout;
    m_d->leftColumn->setSpacing(12);
    m_d->rightColumn = new QVBoxLayout;
    m_d->columns->addLayout(m_d->leftColumn, 1);
    m_d->columns->addLayout(m_d->rightColumn, 1);
    outer->addLayout(m_d->columns);
    outer->addStretch();
    auto *rolesCard = m_d->buildRolesCard();
    auto *rolesGuard = new PermissionGuard(rolesCard, PermissionGuardMode::hide, QStringLiteral("user"),
                                           QStringLiteral("assign"), permissions);
    rolesGuard->setObjectName(QStringLiteral("staffRolesGuard"));
    m_d->rolesGuard = rolesGuard;
    m_d->leftColumn->addWidget(m_d->rolesGuard);
    m_d->scroll->setWidget(m_d->content);
    m_d->scroll->viewport()->installEventFilter(this);
    m_d->header->follow(m_d->scroll);
    auto *scaffoldColumn = new QVBoxLayout(m_d->scaffold);
    scaffoldColumn->setContentsMargins(0, 0, 0, 0);
    scaffoldColumn->setSpacing(0);
    scaffoldColumn->addWidget(m_d->header);
    scaffoldColumn->addWidget(m_d->scroll, 1);

    m_d->stack->addWidget(m_d->loadingPage);
    m_d->stack->addWidget(m_d->errorPage);
    m_d->stack->addWidget(m_d->scaffold);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_d->stack);
    m_d->busyLayer = new StaffBusyLayer(this);

    connect(m_d->cubit.get(), &StateHolder::stateChanged, this, [this] { m_d->onState(); });
    m_d->render();
    (void)m_d->cubit->load(m_d->userId);
}

StoreUserDetailPage::~StoreUserDetailPage()
{
    m_d->cubit->close();
}

StoreUserDetailCubit *StoreUserDetailPage::cubit() const
{
    return m_d->cubit.get();
}

void StoreUserDetailPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_d->busyLayer->setGeometry(rect());
}

bool StoreUserDetailPage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize) {
        if (watched == m_d->header) {
            const StaffDetailHeaderLook now = staffDetailHeaderLook(m_d->header->width(), m_d->header->height());
            if (!m_d->lookApplied || now != m_d->look) {
                m_d->look = now;
                if (const StoreUserDetailData *data = m_d->cubit->data())
                    m_d->renderHeader(data->detail.user);
            }
        } else if (watched == m_d->scroll->viewport()) {
            m_d->arrangeBody();
        }
    }
    return QWidget::eventFilter(watched, event);
}

QList<StoreRoleWithPermissions> StoreUserDetailPage::Parts::choices() const
{
    const StoreUserDetailData *data = cubit->data();
    return staffRoleChoices(data ? data->availableRoles : QList<StoreRoleWithPermissions>{}, knownRoles);
}

void StoreUserDetailPage::Parts::onState()
{
    const StoreUserDetailVariant &state = cubit->current();
    if (const auto *success = std::get_if<StoreUserDetailActionSuccess>(&state)) {
        AppMessage::success(page, success->message);
        if (success->message.contains(QLatin1String("deleted"))) {
            if (Navigator *nav = Navigator::holding(page))
                nav->removePage(page, QVariant(true));
            return;
        }
    } else if (const auto *failure = std::get_if<StoreUserDetailActionError>(&state)) {
        AppMessage::error(page, failure->message);
    }
    render();
}

void StoreUserDetailPage::Parts::render()
{
    const StoreUserDetailVariant &state = cubit->current();
    const StoreUserDetailData *data = cubit->data();
    busy = std::holds_alternative<StoreUserDetailActionLoading>(state);
    busyLayer->setGeometry(page->rect());
    busyLayer->setVisible(busy);
    if (busy)
        busyLayer->raise();
    if (const auto *error = std::get_if<StoreUserDetailError>(&state)) {
        errorText->setText(error->message);
        stack->setCurrentWidget(errorPage);
        return;
    }
    if (!data) {
        stack->setCurrentWidget(loadingPage);
        return;
    }
    stack->setCurrentWidget(scaffold);
    menuGuard->setVisible(!busy);
    const int offset = scroll->verticalScrollBar()->value();
    header->setTitle(data->detail.user.fullName());
    renderHeader(data->detail.user);
    // The old cards go at once, so that no paint shows both.
    retireWidget(contactCard);
    contactCard = buildContactCard(data->detail.user);
    leftColumn->insertWidget(0, contactCard);
    retireWidget(permissionsCard);
    permissionsCard = buildPermissionsCard(*data);
    // Its own height at the top of its column: stretched to the other column, the card would
    // float its title over a blank.
    rightColumn->addWidget(permissionsCard, 0, Qt::AlignTop);
    fillRoles();
    arrangeBody();
    header->refit();
    scroll->verticalScrollBar()->setValue(offset);
}

void StoreUserDetailPage::Parts::arrangeBody()
{
    const bool wide = scroll->viewport()->width() - 32 >= 900;
    if (wide == wideBody && columns->direction() == (wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom))
        return;
    wideBody = wide;
    columns->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    columns->setSpacing(wide ? 14 : 12);
    content->setProperty("wide", wide);
}

void StoreUserDetailPage::Parts::renderHeader(const StoreUser &user)
{
    look = staffDetailHeaderLook(header->width(), header->height());
    lookApplied = true;
    const ColorScheme &scheme = AppTheme::current().scheme();
    const AppTheme &theme = AppTheme::current();
    delete headerContent->layout();
    for (QWidget *child : headerContent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        retireWidget(child);
    headerContent->setProperty("oneRow", look.oneRow);
    headerContent->setProperty("avatarRadius", look.avatarRadius);
    headerContent->setProperty("badges", look.badges);

    QWidget *avatar = staffAvatar(user, look.avatarRadius, QColor(255, 255, 255, 60), scheme.onPrimary, headerContent);
    auto *name = plainLabel(user.fullName(), headerContent);
    name->setObjectName(QStringLiteral("staffDetailName"));
    name->setFont(theme.font(look.smallest ? TextRole::titleSmall
                                           : (look.avatarRadius < 44 ? TextRole::titleMedium : TextRole::headlineSmall)));
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    auto *handle = plainLabel(QString(u'@' + user.userName), headerContent);
    handle->setObjectName(QStringLiteral("staffDetailHandle"));
    QWidget *badges = nullptr;
    if (look.badges) {
        badges = new QWidget(headerContent);
        badges->setObjectName(QStringLiteral("staffDetailBadges"));
        auto *flow = new FlowLayout(badges, 6, 6);
        flow->addWidget(new UserStatusBadge(user.status, badges));
        if (user.role && !user.role->name.isEmpty()) {
            auto *role = staffDetailPill(user.role->name, badges);
            role->setObjectName(QStringLiteral("staffDetailRolePill"));
            flow->addWidget(role);
        }
        if (user.mustChangePassword.value_or(false)) {
            auto *lock = plainLabel(badges);
            lock->setObjectName(QStringLiteral("staffDetailLockPill"));
            lock->setFixedSize(30, 20);
            lock->setAlignment(Qt::AlignCenter);
            lock->setPixmap(SvgIcon::pixmap(QStringLiteral("warning"), Qt::white, 14));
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
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        texts->addWidget(name);
        texts->addWidget(handle);
        if (badges)
            texts->addWidget(badges);
        row->addWidget(avatar, 0, Qt::AlignVCenter);
        row->addLayout(texts, 1);
        auto *edit = new QPushButton(SvgIcon::icon(QStringLiteral("edit"), scheme.primary, 18),
                                     t("store_users.detail.menu.edit_info"));
        edit->setObjectName(QStringLiteral("staffDetailEdit"));
        edit->setEnabled(!busy);
        edit->setStyleSheet(QStringLiteral("QPushButton { background: white; color: %1; border-radius: 10px; padding: 8px 14px; font-weight: 600; }")
                                .arg(scheme.primary.name()));
        QObject::connect(edit, &QPushButton::clicked, page, [this] { (void)showEditDialog(); });
        auto *guard = new PermissionGuard(edit, PermissionGuardMode::hide, QStringLiteral("user"), QStringLiteral("manage"),
                                          permissions, headerContent);
        guard->setObjectName(QStringLiteral("staffDetailEditGuard"));
        row->addWidget(guard, 0, Qt::AlignVCenter);
    } else {
        auto *column = new QVBoxLayout(headerContent);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(2);
        name->setAlignment(Qt::AlignCenter);
        handle->setAlignment(Qt::AlignCenter);
        column->addStretch();
        column->addWidget(avatar, 0, Qt::AlignHCenter);
        column->addWidget(name);
        column->addWidget(handle);
        if (badges)
            column->addWidget(badges, 0, Qt::AlignHCenter);
    }
}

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

QWidget *StoreUserDetailPage::Parts::buildRolesCard()
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    StaffDetailCard card = staffDetailCard("staffRolesCard", t("store_users.detail.role.title"), QStringLiteral("account_tree"));
    bulkToggle = new QToolButton(card.frame);
    bulkToggle->setObjectName(QStringLiteral("staffRolesBulk"));
    bulkToggle->setAutoRaise(true);
    bulkToggle->setIcon(SvgIcon::icon(QStringLiteral("check_circle"), scheme.primary, 20));
    bulkToggle->setToolTip(t("store_users.detail.change_role.bulk"));
    QObject::connect(bulkToggle, &QToolButton::clicked, page, [this] {
        bulkMode = !bulkMode;
        bulkSelection.clear();
        fillRoles();
    });
    card.trailing->addWidget(bulkToggle);
    roleSearch = new QLineEdit(card.frame);
    roleSearch->setObjectName(QStringLiteral("staffRolesSearch"));
    roleSearch->setPlaceholderText(t("store_users.detail.change_role.search"));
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
    QObject::connect(bulkSelectAll, &QPushButton::clicked, page, [this] {
        bulkSelection.clear();
        const StoreUserDetailData *data = cubit->data();
        for (const StaffListedRole &role :
             staffListedRoles(choices(), data ? data->roles : QList<StoreUserRole>{}, roleSearch->text()))
            bulkSelection.insert(role.id);
        fillRoles();
    });
    QObject::connect(bulkClear, &QPushButton::clicked, page, [this] {
        bulkSelection.clear();
        fillRoles();
    });
    QObject::connect(bulkGrant, &QPushButton::clicked, page, [this] { (void)bulkChange(true); });
    QObject::connect(bulkRemove, &QPushButton::clicked, page, [this] { (void)bulkChange(false); });
    QObject::connect(bulkClearAll, &QPushButton::clicked, page,
                     [this] { (void)cubit->revokeAllRoles(userId); });
    card.body->addWidget(bulkRows);
    chipBox = new QWidget(card.frame);
    chipBox->setObjectName(QStringLiteral("staffRoleChips"));
    new FlowLayout(chipBox, 8, 8);
    card.body->addWidget(chipBox);
    return card.frame;
}

Job<> StoreUserDetailPage::Parts::bulkChange(bool grant)
{
    const StoreUserDetailData *data = cubit->data();
    if (!data)
        co_return;
    QSet<QString> assigned;
    for (const StoreUserRole &role : data->roles)
        assigned.insert(role.id);
    QStringList ids;
    for (const QString &id : std::as_const(bulkSelection))
        if (assigned.contains(id) != grant)
            ids.append(id);
    ids.sort();
    if (ids.isEmpty()) {
        AppMessage::info(page, t(grant ? "store_users.detail.change_role.nothing_to_grant"
                                       : "store_users.detail.change_role.nothing_to_revoke"));
        co_return;
    }
    if (grant)
        co_await cubit->grantRoles(userId, ids);
    else
        co_await cubit->revokeRoles(userId, ids);
    for (const QString &id : ids)
        bulkSelection.remove(id);
    fillRoles();
}

void StoreUserDetailPage::Parts::fillRoles()
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    const StoreUserDetailData *data = cubit->data();
    const QList<StoreUserRole> assignedRoles = data ? data->roles : QList<StoreUserRole>{};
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
    bulkCount->setText(t("store_users.detail.change_role.selected") + QStringLiteral(": ")
                       + QString::number(bulkSelection.size()));
    bulkSelectAll->setEnabled(!listed.isEmpty());
    bulkClear->setEnabled(!bulkSelection.isEmpty());
    bulkGrant->setEnabled(!bulkSelection.isEmpty());
    bulkRemove->setEnabled(!bulkSelection.isEmpty());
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
        const bool selected = bulkMode ? bulkSelection.contains(role.id) : isAssigned;
        const QString mark = isUpdating ? QStringLiteral("◌ ") : (isAssigned ? QStringLiteral("● ") : QStringLiteral("○ "));
        const QString check = !bulkMode && selected ? QStringLiteral(" ✓") : QString();
        auto *chip = new QPushButton(mark + role.name + check, chipBox);
        chip->setObjectName(QStringLiteral("staffRoleChip"));
        chip->setProperty("roleId", role.id);
        chip->setProperty("assigned", isAssigned);
        chip->setProperty("updating", isUpdating);
        chip->setCheckable(true);
        chip->setChecked(selected);
        chip->setEnabled(!busy && !isUpdating);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setStyleSheet(selected ? QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 14px; padding: 5px 12px; }")
                                           .arg(scheme.primaryContainer.name(), scheme.onPrimaryContainer.name())
                                     : QStringLiteral("QPushButton { background: transparent; border: 1px solid %1; border-radius: 14px; padding: 5px 12px; }")
                                           .arg(scheme.outlineVariant.name()));
        const QString id = role.id;
        QObject::connect(chip, &QPushButton::clicked, page, [this, id, isAssigned] {
            if (bulkMode) {
                if (!bulkSelection.remove(id))
                    bulkSelection.insert(id);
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
    chipBox->updateGeometry();
}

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
    auto *grant = new QPushButton(SvgIcon::icon(QStringLiteral("add"), scheme.primary, 18), QStringLiteral("Grant"));
    grant->setObjectName(QStringLiteral("staffPermissionsGrant"));
    grant->setEnabled(!busy);
    QObject::connect(grant, &QPushButton::clicked, page, [this] { (void)showGrantSheet(); });
    auto *grantGuard = new PermissionGuard(grant, PermissionGuardMode::hide, QStringLiteral("user"), QStringLiteral("assign"),
                                           permissions, card.frame);
    grantGuard->setObjectName(QStringLiteral("staffPermissionsGrantGuard"));
    headRow->addWidget(grantGuard);
    card.body->addLayout(headRow);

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
        auto apply = [lines, arrow, scheme](bool isCollapsed) {
            lines->setVisible(!isCollapsed);
            QPixmap down = SvgIcon::pixmap(QStringLiteral("arrow_down"), scheme.onSurfaceVariant, 18);
            if (isCollapsed)
                down = down.transformed(QTransform().rotate(90));
            arrow->setPixmap(down);
            arrow->setProperty("collapsed", isCollapsed);
        };
        apply(collapsed.value(resource, false));
        head->onTap = [this, resource, apply] {
            const bool next = !collapsed.value(resource, false);
            collapsed.insert(resource, next);
            apply(next);
        };
        card.body->addWidget(tile);
    }
    return card.frame;
}

void StoreUserDetailPage::Parts::openMenu(QToolButton *anchor)
{
    auto *menu = new QMenu(page);
    menu->setObjectName(QStringLiteral("staffDetailActions"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const ColorScheme &scheme = AppTheme::current().scheme();
    QAction *edit = menu->addAction(SvgIcon::icon(QStringLiteral("edit"), scheme.onSurface, 18),
                                    t("store_users.detail.menu.edit_info"));
    edit->setObjectName(QStringLiteral("staffMenuEdit"));
    QAction *status = menu->addAction(SvgIcon::icon(QStringLiteral("sort"), scheme.onSurface, 18),
                                      t("store_users.detail.menu.change_status"));
    status->setObjectName(QStringLiteral("staffMenuStatus"));
    QAction *reset = menu->addAction(SvgIcon::icon(QStringLiteral("refresh"), scheme.onSurface, 18),
                                     t("store_users.detail.menu.reset_password"));
    reset->setObjectName(QStringLiteral("staffMenuReset"));
    menu->addSeparator();
    QAction *remove = menu->addAction(SvgIcon::icon(QStringLiteral("delete"), scheme.error, 18),
                                      t("store_users.detail.menu.delete_user"));
    remove->setObjectName(QStringLiteral("staffMenuDelete"));
    QObject::connect(edit, &QAction::triggered, page, [this] { (void)showEditDialog(); });
    QObject::connect(status, &QAction::triggered, page, [this] { (void)showStatusDialog(); });
    QObject::connect(reset, &QAction::triggered, page, [this] { (void)showResetDialog(); });
    QObject::connect(remove, &QAction::triggered, page, [this] { (void)showDeleteDialog(); });
    menu->popup(anchor->mapToGlobal(QPoint(0, anchor->height())));
}

Job<> StoreUserDetailPage::Parts::showEditDialog()
{
    const StoreUserDetailData *data = cubit->data();
    if (!data)
        co_return;
    const std::optional<StaffEditAnswer> answer = co_await openForAnswer(
        new StaffEditDialog(page, data->detail.user), [](StaffEditDialog &d, int result) -> std::optional<StaffEditAnswer> {
            if (result != QDialog::Accepted)
                return std::nullopt;
            return d.answer();
        });
    if (!answer)
        co_return;
    co_await cubit->updateUser(userId, answer->firstName, answer->lastName, answer->phone);
}

Job<> StoreUserDetailPage::Parts::showStatusDialog()
{
    const StoreUserDetailData *data = cubit->data();
    if (!data)
        co_return;
    const std::optional<StaffStatusAnswer> answer = co_await openForAnswer(
        new StaffStatusDialog(page, storeUserStatusWire(data->detail.user.status)),
        [](StaffStatusDialog &d, int result) -> std::optional<StaffStatusAnswer> {
            if (result != QDialog::Accepted)
                return std::nullopt;
            return d.answer();
        });
    if (!answer)
        co_return;
    co_await cubit->changeStatus(userId, answer->status, answer->reason);
}

Job<> StoreUserDetailPage::Parts::showResetDialog()
{
    std::optional<StaffResetAnswer> answer =
        co_await openForAnswer(new StaffResetDialog(page), [](StaffResetDialog &d, int result) -> std::optional<StaffResetAnswer> {
            if (result != QDialog::Accepted)
                return std::nullopt;
            return d.answer();
        });
    if (!answer)
        co_return;
    co_await cubit->resetPassword(userId, std::move(answer->password), answer->mustChange);
}

Job<> StoreUserDetailPage::Parts::showDeleteDialog()
{
    const StoreUserDetailData *data = cubit->data();
    if (!data)
        co_return;
    const int answer = co_await openDialog(new StaffDeleteDialog(page, data->detail.user.fullName()));
    if (answer != QDialog::Accepted)
        co_return;
    co_await cubit->deleteUser(userId);
}

Job<> StoreUserDetailPage::Parts::showGrantSheet()
{
    const StoreUserDetailData *data = cubit->data();
    if (!data)
        co_return;
    QStringList current;
    for (const StoreUserPermission &p : data->directPermissions)
        if (!current.contains(p.id))
            current.append(p.id);
    const std::optional<QStringList> chosen = co_await AssignPermissionsSheet::show(page, current, catalog);
    if (!chosen)
        co_return;
    const StaffPermissionPlan plan = staffPermissionPlan(current, *chosen);
    switch (plan.kind) {
    case StaffPermissionPlan::Kind::none:
        break;
    case StaffPermissionPlan::Kind::grant:
        co_await cubit->grantPermissions(userId, plan.ids);
        break;
    case StaffPermissionPlan::Kind::revoke:
        co_await cubit->revokePermissions(userId, plan.ids);
        break;
    case StaffPermissionPlan::Kind::assign:
        co_await cubit->assignPermissions(userId, plan.ids);
        break;
    }
}

} // namespace zv
