/*
 * Shows a searchable, filterable, paged list of roles, from which one can be opened or created.
 * The widgets and the cubit live in one Parts object: the search field, chips and list ask the
 * cubit for data, and each state change makes render() build the list content anew from the
 * current state. Pull-to-refresh, retry, a return from the detail page and a created role all meet
 * in onRefresh(), which awaits the cubit and then reports the outcome to the refresh controller.
 * The creation sheet calls the repository directly and reports success through a callback.
 * render() touches most of the widgets, so they must exist before its first call.
 */
#include "feature/permission/presentation/pages/roles_page.h"
#include "shared/widgets/form_problems.h"

#include "core/di/service_locator.h"
#include "core/errors/error_message.h"
#include "core/routing/navigator.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/async.h"
#include "feature/permission/domain/repositories/roles_repository.h"
#include "shared/bloc/permission_cubit.h"
#include "feature/permission/presentation/bloc/roles_cubit.h"
#include "feature/permission/presentation/pages/role_detail_page.h"
#include "shared/widgets/permission_guard.h"
#include "feature/permission/presentation/widgets/status_badges.h"
#include "shared/widgets/bottom_sheet.h"
#include "shared/widgets/collapsing_header.h"
#include "shared/widgets/dialog_answer.h"
#include "shared/widgets/easy_refresh_controller.h"
#include "shared/widgets/easy_refresher.h"
#include "shared/widgets/loading_error.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/widget_rebuild.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace zv {

namespace {

const QString kRolesTag = QStringLiteral("[Roles]");

QFont rolesMonospace(int pointSize)
{
    QFont mono(QStringLiteral("monospace"));
    // The hint lets Qt fall back to some fixed-pitch font where no family is called "monospace".
    mono.setStyleHint(QFont::Monospace);
    mono.setPointSize(pointSize);
    return mono;
}

// A round label: its side is twice the radius, so a border radius of the same value makes a
// circle. A radius of 20 gives a 40 by 40 label with 20px corners.
QLabel *rolesAvatar(const QString &initial, int radius, const QColor &background, const QColor &foreground, QWidget *parent)
{
    auto *avatar = plainLabel(initial, parent);
    avatar->setObjectName(QStringLiteral("roleAvatar"));
    avatar->setFixedSize(radius * 2, radius * 2);
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: %3px; font-weight: 700; }")
                              .arg(background.name(), foreground.name())
                              .arg(radius));
    return avatar;
}

// A frame that reports a click through a plain callback, so it needs no signal of its own.
class RolesClickFrame final : public QFrame {
public:
    explicit RolesClickFrame(QWidget *parent) : QFrame(parent) {}
    // May stay empty; a release is then just passed to QFrame.
    std::function<void()> onTap;

protected:
    // Qt delivers the release to the widget that was pressed even if the pointer has left it, so
    // the rect check lets the user cancel by dragging away. The base class is called on this
    // object after the callback, which must therefore leave the frame alive until it returns.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap)
            onTap();
        QFrame::mouseReleaseEvent(event);
    }
};

// The creation sheet: it calls the repository itself and refreshes the list after a creation,
// unless it was dismissed while the request ran.
class CreateRoleSheet final : public BottomSheet {
public:
    // Creates the inputs first and lays them out afterwards, so the order on screen is set by the
    // addWidget() and field() calls at the end. onCreated may be empty.
    CreateRoleSheet(QWidget *anchor, std::shared_ptr<RolesRepository> repository, std::function<void()> onCreated)
        : BottomSheet(anchor, true, 560), m_repository(std::move(repository)), m_onCreated(std::move(onCreated))
    {
        setObjectName(QStringLiteral("createRoleSheet"));
        const AppTheme &theme = AppTheme::current();
        auto *title = plainLabel(t("roles.create.title"), this);
        title->setFont(theme.font(TextRole::titleLarge));
        // Puts a caption above its input. Each call appends to the column, so an error line has to
        // be added right after the field it belongs to.
        auto field = [this](const QString &label, QWidget *input) {
            column()->addWidget(plainLabel(label, this));
            column()->addWidget(input);
        };
        m_name = new QLineEdit(this);
        m_name->setObjectName(QStringLiteral("createRoleName"));
        m_name->setPlaceholderText(t("roles.create.name_hint"));
        // Its room is kept while empty: "Required" coming and going moves nothing under the pointer.
        m_nameError = formMessageLine(this, QStringLiteral("createRoleNameError"));
        m_code = new QLineEdit(this);
        m_code->setObjectName(QStringLiteral("createRoleCode"));
        m_code->setPlaceholderText(t("roles.create.code_hint"));
        m_description = new QPlainTextEdit(this);
        m_description->setObjectName(QStringLiteral("createRoleDescription"));
        m_description->setPlaceholderText(t("roles.create.description_hint"));
        // Room for two lines of text plus 16 pixels: with a line spacing of 17 the box is 50 high,
        // and longer text scrolls inside it.
        m_description->setFixedHeight(m_description->fontMetrics().lineSpacing() * 2 + 16);
        m_status = new QComboBox(this);
        m_status->setObjectName(QStringLiteral("createRoleStatus"));
        // The translated text is for display; the second argument is the value that submit() reads
        // back with currentData() and sends.
        m_status->addItem(t("roles.status.active"), QStringLiteral("active"));
        m_status->addItem(t("roles.status.inactive"), QStringLiteral("inactive"));
        // The service's refusal (a duplicate role, say) takes a kept line too: Create stays put.
        m_error = formMessageLine(this, QStringLiteral("createRoleError"));
        m_submit = new QPushButton(t("roles.create.submit"), this);
        m_submit->setObjectName(QStringLiteral("createRoleSubmit"));
        m_submit->setProperty("variant", QStringLiteral("filled"));
        m_submit->setFixedHeight(48);
        connect(m_submit, &QPushButton::clicked, this, [this] { (void)submit(); });
        // Enter goes through the button and not straight to submit(): click() does nothing on a
        // disabled button, so Enter is ignored while a request runs.
        connect(m_name, &QLineEdit::returnPressed, m_submit, &QPushButton::click);

        column()->setContentsMargins(20, 12, 20, 20);
        column()->setSpacing(8);
        column()->addWidget(title);
        field(t("roles.fields.name"), m_name);
        column()->addWidget(m_nameError);
        field(t("roles.fields.code"), m_code);
        field(t("roles.fields.description"), m_description);
        field(t("roles.fields.status"), m_status);
        column()->addWidget(m_error);
        column()->addWidget(m_submit);
    }

private:
    // Validates, locks the form, sends the request and then either closes the sheet or unlocks the
    // form with the failure shown. Everything before the co_await runs without a pause, so the
    // lock is in place before another click can be handled.
    Job<> submit()
    {
        if (m_submitting)
            co_return;
        const QString name = m_name->text().trimmed();
        QList<FormProblem> problems;
        if (name.isEmpty())
            problems.append({m_name, m_nameError, t("common.required")});
        // Called with an empty list as well. A false result ends the attempt here, before the form
        // is locked, so nothing has to be undone.
        if (!showFormProblems({m_nameError}, problems))
            co_return;
        m_submitting = true;
        m_submit->setEnabled(false);
        m_submit->setText(QStringLiteral("…"));
        clearFormMessage(m_error);
        const QString typedCode = m_code->text().trimmed();
        const QString description = m_description->toPlainText().trimmed();
        // A typed code wins over the derived one. With the code field empty, the name "Store
        // Manager" sends "store_manager"; a name that yields no code sends an empty string. An
        // empty description is sent as no value, not as an empty text.
        RoleCreateInput input{name, typedCode.isEmpty() ? roleAutoCode(name) : typedCode,
                              description.isEmpty() ? std::nullopt : std::optional<QString>(description),
                              m_status->currentData().toString()};
        // Copies held by the coroutine itself: the repository stays alive until the request ends,
        // and the callback can be called after the sheet has finished.
        std::shared_ptr<RolesRepository> repository = m_repository;
        std::function<void()> onCreated = m_onCreated;
        QString failure;
        try {
            co_await repository->createRole(input);
        } catch (const std::exception &e) {
            // From here on an empty failure text means that the role was created.
            failure = errorMessage(e);
        }
        // A failure is dropped in the same way as a success here: with the sheet hidden there is
        // no line left to show it on.
        if (!isVisible())
            co_return;
        if (failure.isEmpty()) {
            // The sheet is closed before the list is refreshed, so the user is back on the page
            // when it reloads.
            finish();
            if (onCreated)
                onCreated();
            co_return;
        }
        // Unlocks the form with the typed values untouched, so the user can correct them and send
        // again. The success path leaves the lock on, as the sheet is done.
        m_submitting = false;
        m_submit->setEnabled(true);
        m_submit->setText(t("roles.create.submit"));
        // The problem names the name field as its input, but its text goes to the general error
        // line above the button.
        showFormProblems({m_nameError, m_error}, {{m_name, m_error, failure}});
    }

    std::shared_ptr<RolesRepository> m_repository;
    // Called after a successful creation, provided that the sheet is still visible.
    std::function<void()> m_onCreated;
    // The widget pointers below are not owned here: each widget has the sheet as its Qt parent and
    // is deleted with it.
    QLineEdit *m_name;
    QLabel *m_nameError;
    QLineEdit *m_code;
    QPlainTextEdit *m_description;
    QComboBox *m_status;
    QLabel *m_error;
    QPushButton *m_submit;
    // True from a valid submit until a failure is reported; submit() returns at once while it is
    // set.
    bool m_submitting = false;
};

} // namespace

// The order of the steps matters. Lower-casing comes first because the filter knows a-z only, and
// trimming follows the filter because dropped characters can leave blanks at the ends. "Café & Bar
// #2" becomes "café & bar #2", then "caf  bar 2" with two blanks, then "caf_bar_2". An underscore
// in the name is dropped too, so "a_b" gives "ab".
QString roleAutoCode(const QString &name)
{
    // Static, so the patterns are compiled once and reused by later calls.
    static const QRegularExpression dropped(QStringLiteral("[^a-z0-9\\s]"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QString code = name.toLower();
    code.remove(dropped);
    code = code.trimmed();
    code.replace(blanks, QStringLiteral("_"));
    return code;
}

// The page's working state, shared by the constructor's callbacks and the coroutines below. The
// page owns it, so a Parts pointer is good for as long as the page lives.
struct RolesPage::Parts {
    RolesPage *page = nullptr;
    // Parts is no QObject itself, so it names the page, whose life it shares.
    QObject *lifetimeOwner() const { return page; }
    // A QPointer turns null when its object is destroyed; openDetail() checks for that before use.
    QPointer<Navigator> navigator;
    QPointer<PermissionCubit> permissions;
    std::shared_ptr<RolesRepository> repository;
    std::unique_ptr<RolesCubit> cubit;
    // Shared with the refresher: callbacks come in through the refresher, and their outcome goes
    // back through this controller.
    std::shared_ptr<EasyRefreshController> controller = std::make_shared<EasyRefreshController>();
    // No value means all roles; it decides which chip is drawn as chosen.
    std::optional<QString> chosenStatus;

    CollapsingHeader *header = nullptr;
    QLineEdit *search = nullptr;
    QToolButton *clear = nullptr;
    QList<QPushButton *> chips;
    EasyRefresher *refresher = nullptr;
    QScrollArea *scroll = nullptr;
    // Wraps the create button. It is in no layout, so placeFab() has to position it.
    PermissionGuard *fabGuard = nullptr;

    void render();
    void styleChips();
    QWidget *buildTile(const Role &role);
    QWidget *skeleton();
    void placeFab();
    Job<> onRefresh();
    Job<> onLoadMore();
    // The id is taken by value because a coroutine goes on after its caller has returned, when a
    // reference could be dangling.
    Job<> openDetail(QString id);
    void openCreateSheet();
};

// Builds the header with the search box, the row of status chips and the refreshable list, then
// the floating create button on top of them. The permissions pointer is handed to the button's
// guard and, later, to each detail page that is opened.
RolesPage::RolesPage(Navigator *navigator, PermissionCubit *permissions, std::shared_ptr<RolesRepository> repository,
                     int searchDebounceMs, QWidget *parent)
    : QWidget(parent), m_d(std::make_unique<Parts>())
{
    setObjectName(QStringLiteral("rolesPage"));
    m_d->page = this;
    m_d->navigator = navigator;
    m_d->permissions = permissions;
    m_d->repository = repository ? std::move(repository) : sl().get<RolesRepository>();
    m_d->cubit = std::make_unique<RolesCubit>(m_d->repository, searchDebounceMs);
    const AppTheme &theme = AppTheme::current();
    const ColorScheme &scheme = theme.scheme();

    m_d->header = new CollapsingHeader(230, 56, this);
    m_d->header->setBackground(scheme.primary);
    m_d->header->setTitle(t("roles.list.title"));
    // Decided once, when the page is built: without a navigator, or as the bottom page, there is
    // no back button.
    m_d->header->setBackVisible(navigator && navigator->canPop());
    auto *intro = new QHBoxLayout;
    auto *tile = plainLabel(QString());
    tile->setFixedSize(48, 48);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(SvgIcon::pixmap(QStringLiteral("home_admin_panel"), Qt::white, 28));
    tile->setStyleSheet(QStringLiteral("QLabel { background: rgba(255,255,255,40); border-radius: 12px; }"));
    auto *texts = new QVBoxLayout;
    auto *title = plainLabel(t("roles.list.title"));
    title->setFont(theme.font(TextRole::headlineSmall));
    auto *subtitle = plainLabel(t("roles.list.subtitle"));
    subtitle->setWordWrap(true);
    texts->addWidget(title);
    texts->addWidget(subtitle);
    intro->addWidget(tile);
    intro->addLayout(texts, 1);
    // The stretch comes first, so the intro and the search box sit at the bottom of the expanded
    // area.
    m_d->header->expandedLayout()->addStretch();
    m_d->header->expandedLayout()->addLayout(intro);

    auto *searchBox = new QFrame;
    searchBox->setObjectName(QStringLiteral("rolesSearchBox"));
    searchBox->setStyleSheet(QStringLiteral("#rolesSearchBox { background: white; border-radius: 12px; } QLineEdit { border: none; color: %1; background: transparent; }")
                                 .arg(scheme.onSurface.name()));
    auto *searchRow = new QHBoxLayout(searchBox);
    searchRow->setContentsMargins(10, 4, 4, 4);
    auto *searchIcon = plainLabel(searchBox);
    searchIcon->setPixmap(SvgIcon::pixmap(QStringLiteral("search"), scheme.onSurfaceVariant, 20));
    m_d->search = new QLineEdit(searchBox);
    m_d->search->setObjectName(QStringLiteral("rolesSearch"));
    m_d->search->setPlaceholderText(t("roles.list.search_hint"));
    m_d->clear = new QToolButton(searchBox);
    m_d->clear->setObjectName(QStringLiteral("rolesSearchClear"));
    m_d->clear->setAutoRaise(true);
    m_d->clear->setIcon(SvgIcon::icon(QStringLiteral("close"), scheme.onSurfaceVariant, 18));
    m_d->clear->hide();
    searchRow->addWidget(searchIcon);
    searchRow->addWidget(m_d->search, 1);
    searchRow->addWidget(m_d->clear);
    m_d->header->expandedLayout()->addWidget(searchBox);
    // Typing calls search() with its default second argument; Enter and the clear button pass
    // true.
    connect(m_d->search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_d->clear->setVisible(!text.isEmpty());
        (void)m_d->cubit->search(text);
    });
    connect(m_d->search, &QLineEdit::returnPressed, this,
            [this] { (void)m_d->cubit->search(m_d->search->text(), true); });
    connect(m_d->clear, &QToolButton::clicked, this, [this] {
        {
            // Without the blocker, clear() would emit textChanged and start a second search
            // besides the one below. The handler that hides the clear button is silenced as well,
            // so the button is hidden by hand.
            const QSignalBlocker blocker(m_d->search);
            m_d->search->clear();
        }
        m_d->clear->hide();
        (void)m_d->cubit->search(QString(), true);
    });

    auto *filterBar = new QFrame(this);
    filterBar->setObjectName(QStringLiteral("rolesStatusBar"));
    filterBar->setFixedHeight(48);
    filterBar->setStyleSheet(QStringLiteral("#rolesStatusBar { background: %1; }").arg(scheme.primary.name()));
    auto *chipRow = new QHBoxLayout(filterBar);
    chipRow->setContentsMargins(16, 6, 16, 6);
    const std::pair<std::optional<QString>, QString> choices[] = {
        {std::nullopt, t("common.status.all")},
        {QStringLiteral("active"), t("roles.status.active")},
        {QStringLiteral("inactive"), t("roles.status.inactive")}};
    for (const auto &[value, label] : choices) {
        auto *chip = new QPushButton(label, filterBar);
        chip->setObjectName(QStringLiteral("rolesStatusChip"));
        // A property cannot tell "no value" from an empty text here, so the "all" chip stores an
        // empty string. styleChips() maps chosenStatus in the same way before it compares.
        chip->setProperty("status", value.value_or(QString()));
        chip->setCursor(Qt::PointingHandCursor);
        // The click handler needs its own copy, since value refers into an array that is local to
        // this constructor.
        const std::optional<QString> chosen = value;
        connect(chip, &QPushButton::clicked, this, [this, chosen] {
            // Stored before styleChips(), which reads it to decide which chip stands out.
            m_d->chosenStatus = chosen;
            m_d->styleChips();
            (void)m_d->cubit->filterByStatus(chosen);
        });
        m_d->chips.append(chip);
        chipRow->addWidget(chip);
    }
    chipRow->addStretch();
    m_d->styleChips();

    m_d->scroll = new QScrollArea;
    m_d->scroll->setObjectName(QStringLiteral("rolesList"));
    m_d->scroll->setWidgetResizable(true);
    m_d->scroll->setFrameShape(QFrame::NoFrame);
    // An empty placeholder, so that the scroll area has a content widget before the first render()
    // replaces it.
    m_d->scroll->setWidget(new QWidget);
    m_d->refresher = new EasyRefresher(m_d->controller, m_d->scroll, this);
    m_d->refresher->setObjectName(QStringLiteral("rolesRefresher"));
    m_d->refresher->setOnRefresh([this] { (void)m_d->onRefresh(); });
    m_d->refresher->setOnLoadMore([this] { (void)m_d->onLoadMore(); });
    m_d->header->follow(m_d->scroll);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_d->header);
    layout->addWidget(filterBar);
    layout->addWidget(m_d->refresher, 1);

    auto *fab = new QPushButton(SvgIcon::icon(QStringLiteral("add"), Qt::white, 22), t("roles.create.title"));
    fab->setObjectName(QStringLiteral("rolesCreate"));
    fab->setFixedHeight(52);
    fab->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 16px; padding: 0 18px; font-weight: 600; }")
                           .arg(scheme.primary.name()));
    connect(fab, &QPushButton::clicked, this, [this] { m_d->openCreateSheet(); });
    // The button is shown or hidden by the guard, which is asked for the "manage" action on
    // "role"; the page itself does not check the permission.
    m_d->fabGuard = new PermissionGuard(fab, PermissionGuardMode::hide, QStringLiteral("role"), QStringLiteral("manage"),
                                        permissions, this);
    m_d->fabGuard->setObjectName(QStringLiteral("rolesCreateGuard"));

    // Connected before load(), so no state change of the first load is missed. The direct render()
    // call is needed because the cubit's starting state is not announced by a signal.
    connect(m_d->cubit.get(), &StateHolder::stateChanged, this, [this] { m_d->render(); });
    m_d->render();
    (void)m_d->cubit->load();
}

// Stops the cubit and the controller while Parts still exists. Parts is freed right after this
// body, and the child widgets only later, in QWidget's destructor, so they must not reach into
// Parts by then.
RolesPage::~RolesPage()
{
    m_d->cubit->close();
    m_d->controller->dispose();
}

RolesCubit *RolesPage::cubit() const
{
    return m_d->cubit.get();
}

// The create button is outside the layout, so each new page size needs it moved again.
void RolesPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_d->placeFab();
}

// Keeps the button 24 pixels from the right and bottom edges. The size is settled first because
// the position depends on it: on a 400 by 800 page, a guard of 160 by 52 goes to x 216, y 724.
// raise() keeps it above the list.
void RolesPage::Parts::placeFab()
{
    fabGuard->adjustSize();
    fabGuard->move(page->width() - fabGuard->width() - 24, page->height() - fabGuard->height() - 24);
    fabGuard->raise();
}

// Restyles the whole row, so the chip chosen before loses its look in the same pass. With no
// chosen status the compared text is empty, which matches the "all" chip.
void RolesPage::Parts::styleChips()
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    for (QPushButton *chip : chips) {
        const QString value = chip->property("status").toString();
        const bool chosen = value == chosenStatus.value_or(QString());
        chip->setProperty("chosen", chosen);
        chip->setStyleSheet(chosen ? QStringLiteral("QPushButton { background: %1; color: %2; font-weight: 700; border-radius: 16px; padding: 6px 14px; }")
                                         .arg(scheme.surface.name(), scheme.primary.name())
                                   : QStringLiteral("QPushButton { background: rgba(255,255,255,46); color: white; border-radius: 16px; padding: 6px 14px; }"));
    }
}

// Reports twice to the controller: first whether the refresh worked, then whether more pages can
// be loaded. A loaded state with more to come gives refreshCompleted and loadComplete; an error
// gives refreshFailed and loadNoData.
Job<> RolesPage::Parts::onRefresh()
{
    co_await cubit->refresh();
    const RolesState &state = cubit->state();
    if (std::holds_alternative<RolesError>(state))
        controller->refreshFailed();
    else
        controller->refreshCompleted(true);
    const auto *loaded = std::get_if<RolesLoaded>(&state);
    if (loaded && loaded->hasMore())
        controller->loadComplete();
    else
        controller->loadNoData();
}

Job<> RolesPage::Parts::onLoadMore()
{
    // This pointer looks into the state before the request. It is not used after the co_await, as
    // the cubit may have replaced the state by then; the state is read afresh below.
    const auto *before = std::get_if<RolesLoaded>(&cubit->state());
    if (!before || !before->hasMore())
        co_return;
    co_await cubit->loadMore();
    const RolesState &state = cubit->state();
    const auto *loaded = std::get_if<RolesLoaded>(&state);
    if (std::holds_alternative<RolesError>(state))
        controller->loadFailed();
    else if (loaded && loaded->hasMore())
        controller->loadComplete();
    else
        controller->loadNoData();
}

// Opens the role and waits until the detail page is popped. The page's own repository is passed
// on, so both pages work with the same one.
Job<> RolesPage::Parts::openDetail(QString id)
{
    // Falls back to the navigator that holds the page when none was given or the given one has
    // been destroyed.
    QPointer<Navigator> nav = navigator ? navigator.data() : Navigator::holding(page);
    if (!nav)
        co_return;
    auto *detail = new RoleDetailPage(id, permissions, repository);
    const QVariant result = co_await nav->pushPage(detail, RouteSettings{QStringLiteral("/roles/detail"), id});
    // The list is reloaded only if the detail page returned true; leaving it without a result
    // keeps the list as it is.
    if (result == QVariant(true))
        co_await onRefresh();
}

void RolesPage::Parts::openCreateSheet()
{
    // The callback can come after the page is gone, and Parts goes with the page. Checking the
    // page therefore also protects the captured this.
    QPointer<RolesPage> self(page);
    auto *sheet = new CreateRoleSheet(page, repository, [self, this] {
        if (self)
            (void)onRefresh();
    });
    // The lambda captures nothing and takes the sheet as a parameter: parameters are copied into
    // the coroutine, while captures would die with the temporary lambda.
    detach([](QDialog *dialog) -> QCoro::Task<> { co_await openDialog(dialog); }(sheet), kRolesTag);
}

// A placeholder row with the margins of a tile at the sides: a 40 pixel circle where the avatar
// will be and three bars for the texts.
QWidget *RolesPage::Parts::skeleton()
{
    const QColor bar = AppTheme::current().scheme().surfaceContainerHighest;
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("roleSkeleton"));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(16, 12, 16, 12);
    auto box = [&](int w, int h, int radius) {
        auto *b = plainLabel(row);
        b->setFixedSize(w, h);
        b->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px;").arg(bar.name()).arg(radius));
        return b;
    };
    line->addWidget(box(40, 40, 20));
    auto *bars = new QVBoxLayout;
    bars->addWidget(box(160, 12, 4));
    bars->addWidget(box(100, 10, 4));
    bars->addWidget(box(60, 10, 4));
    line->addLayout(bars, 1);
    return row;
}

// Builds one row for a role. The tile starts without a parent and gets one when render() adds it
// to the column.
QWidget *RolesPage::Parts::buildTile(const Role &role)
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    auto *tile = new RolesClickFrame(nullptr);
    tile->setObjectName(QStringLiteral("roleTile"));
    tile->setProperty("roleId", role.id);
    tile->setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(12);
    row->addWidget(rolesAvatar(role.initial(), 20, scheme.primaryContainer, scheme.onPrimaryContainer, tile));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *top = new QHBoxLayout;
    auto *name = plainLabel(tile);
    name->setObjectName(QStringLiteral("roleTileName"));
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    // Shortened to 420 pixels. The bold font must be set before this line, since the width is
    // measured with it; the tooltip keeps the full name.
    name->setText(name->fontMetrics().elidedText(role.name, Qt::ElideRight, 420));
    name->setToolTip(plainToolTip(role.name));
    top->addWidget(name);
    top->addWidget(new RoleStatusBadge(role.status, true, tile));
    top->addStretch();
    auto *code = plainLabel(role.code, tile);
    code->setObjectName(QStringLiteral("roleTileCode"));
    code->setFont(rolesMonospace(9));
    texts->addLayout(top);
    texts->addWidget(code);
    row->addLayout(texts, 1);
    auto *chevron = plainLabel(tile);
    chevron->setPixmap(SvgIcon::pixmap(QStringLiteral("home_chevron_right"), scheme.onSurfaceVariant, 20));
    row->addWidget(chevron);
    // role refers into the cubit's state, which a later change can replace, so the tap handler
    // keeps its own copy of the id.
    const QString id = role.id;
    tile->onTap = [this, id] { (void)openDetail(id); };
    return tile;
}

// Builds a complete new content widget for the current state and swaps it in; nothing of the old
// rows is reused. Each kind of state has its own branch: a spinner, placeholders, the error with a
// retry button, the empty notice or the tiles.
void RolesPage::Parts::render()
{
    const RolesState &state = cubit->state();
    const ColorScheme &scheme = AppTheme::current().scheme();
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("rolesContent"));
    auto *column = new QVBoxLayout(content);
    // The bottom margin lets the last tile scroll clear of the create button: 52 pixels of button
    // and a 24 pixel gap take 76 of the 96.
    column->setContentsMargins(0, 0, 0, 96);
    column->setSpacing(0);
    auto divider = [&](int indent) {
        auto *line = new QFrame(content);
        line->setFixedHeight(1);
        line->setStyleSheet(QStringLiteral("background: %1; margin-left: %2px;").arg(scheme.outlineVariant.name()).arg(indent));
        column->addWidget(line);
    };
    if (std::holds_alternative<RolesInitial>(state)) {
        column->addWidget(new LoadingWidget(std::nullopt, content));
    } else if (std::holds_alternative<RolesLoading>(state)) {
        for (int i = 0; i < 8; ++i) {
            if (i > 0)
                divider(0);
            column->addWidget(skeleton());
        }
    } else if (const auto *error = std::get_if<RolesError>(&state)) {
        auto *box = new QWidget(content);
        box->setObjectName(QStringLiteral("rolesError"));
        auto *v = new QVBoxLayout(box);
        v->setContentsMargins(24, 48, 24, 24);
        auto *icon = plainLabel(box);
        icon->setPixmap(SvgIcon::pixmap(QStringLiteral("error_outline"), scheme.error, 56));
        icon->setAlignment(Qt::AlignCenter);
        auto *title = plainLabel(t("roles.list.error_title"), box);
        title->setAlignment(Qt::AlignCenter);
        title->setFont(AppTheme::current().font(TextRole::titleMedium));
        auto *message = plainLabel(error->message, box);
        message->setObjectName(QStringLiteral("rolesErrorMessage"));
        message->setAlignment(Qt::AlignCenter);
        message->setWordWrap(true);
        auto *retry = new QPushButton(SvgIcon::icon(QStringLiteral("refresh"), scheme.primary, 18), t("common.retry"), box);
        retry->setObjectName(QStringLiteral("rolesRetry"));
        // Retry takes the same path as a pull, so the controller learns the outcome here too.
        QObject::connect(retry, &QPushButton::clicked, page, [this] { (void)onRefresh(); });
        v->addWidget(icon);
        v->addWidget(title);
        v->addWidget(message);
        v->addWidget(retry, 0, Qt::AlignHCenter);
        column->addWidget(box);
    } else if (const auto *loaded = std::get_if<RolesLoaded>(&state); loaded && loaded->roles().isEmpty()) {
        auto *box = new QWidget(content);
        box->setObjectName(QStringLiteral("rolesEmpty"));
        auto *v = new QVBoxLayout(box);
        v->setContentsMargins(24, 48, 24, 24);
        auto *icon = plainLabel(box);
        icon->setFixedSize(72, 72);
        icon->setAlignment(Qt::AlignCenter);
        icon->setPixmap(SvgIcon::pixmap(QStringLiteral("home_admin_panel"), Qt::white, 36));
        icon->setStyleSheet(QStringLiteral("QLabel { border-radius: 20px; background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %1, stop:1 %2); }")
                                .arg(scheme.primary.name(), scheme.tertiary.name()));
        auto *title = plainLabel(t("roles.list.empty_title"), box);
        title->setAlignment(Qt::AlignCenter);
        title->setFont(AppTheme::current().font(TextRole::titleMedium));
        auto *subtitle = plainLabel(t("roles.list.empty_subtitle"), box);
        subtitle->setAlignment(Qt::AlignCenter);
        subtitle->setWordWrap(true);
        v->addWidget(icon, 0, Qt::AlignHCenter);
        v->addWidget(title);
        v->addWidget(subtitle);
        column->addWidget(box);
    } else if (loaded) {
        // loaded comes from the condition of the branch above and is still in scope; here it is
        // not null and has at least one role.
        for (int i = 0; i < loaded->roles().size(); ++i) {
            // The indent of 68 starts the line under the texts: 16 of margin, 40 of avatar and 12
            // of spacing.
            if (i > 0)
                divider(68);
            column->addWidget(buildTile(loaded->roles()[i]));
        }
    }
    // Takes up spare height, so a short list stays at the top and its rows are not stretched.
    column->addStretch();
    // Read before the swap, because the new content can change the scroll bar's range and value.
    // It is restored for loaded lists only: a user at 600 when the next page arrives stays at 600.
    const int offset = scroll->verticalScrollBar()->value();
    replaceScrollContent(scroll, content);
    header->refit();
    if (std::holds_alternative<RolesLoaded>(state))
        keepScrollOffset(scroll->verticalScrollBar(), offset);
    const auto *loaded = std::get_if<RolesLoaded>(&state);
    // In any state but a loaded one there is nothing to append to, so loading more is switched
    // off.
    refresher->setHasMore(loaded && loaded->hasMore());
    placeFab();
}

} // namespace zv
