/*
 * Lists terminals from a repository as cards, narrowed by a status chip and a search text, and
 * opens a dialog that creates a new one. The state lives in Parts: the filter and query say what
 * is wanted, the paged list holds the last answer, and render() draws the page from them. List
 * fetches go through a PagedLoader, which hands each new list state to ListAccess::write(); that
 * stores it and renders again. Typing restarts a timer whose timeout calls load(), while a chip
 * click calls load() at once. The dialog has no link to the repository: it awaits a callback into
 * Parts::createTerminal(), which reloads the list before the dialog closes.
 */
#include "feature/pos/presentation/pages/pos_terminals_page.h"

#include "core/di/service_locator.h"
#include "core/routing/navigator.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/job.h"
#include "shared/bloc/permission_cubit.h"
#include "shared/widgets/permission_guard.h"
#include "feature/pos/domain/repositories/pos_repository.h"
#include "shared/bloc/paged_loader.h"
#include "shared/widgets/dialog_result.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/app_search_text_field.h"
#include "shared/widgets/custom_app_bar.h"
#include "shared/widgets/custom_text_field.h"
#include "shared/widgets/easy_refresh_controller.h"
#include "shared/widgets/easy_refresher.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/retranslate.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/widget_rebuild.h"

#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>
#include <functional>

namespace zv {

namespace {

// This pair is what guarded() passes to its PermissionGuard, so the add button in the bar and the
// create button of the empty list appear and vanish under the same rule.
const QString kResource = QStringLiteral("terminal");
const QString kAction = QStringLiteral("manage");

// A range of 0 to 0 puts QProgressBar into its busy mode, which moves without a value to report.
// Callers choose the width alone: 60 for the submit button and the loading-more row, 120 for the
// first load.
QProgressBar *spinner(QWidget *parent, int width)
{
    auto *bar = new QProgressBar(parent);
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(width, 6);
    return bar;
}

// The icon is turned into a fixed pixmap here, so the label does not follow a later change of
// colour or size; it has to be built again, as buildList() does.
QLabel *posTerminalsPageIconLabel(QWidget *parent, const QIcon &icon, int size)
{
    auto *label = plainLabel(parent);
    label->setPixmap(icon.pixmap(size, size));
    return label;
}

// A status other than active reads as inactive, the same split the card's mark uses. The text is
// translated at the moment of the call, so labels holding it must be rebuilt after a language
// change.
QString statusText(PosTerminalStatus status)
{
    return status == PosTerminalStatus::active ? t("pos_terminals.status.active") : t("pos_terminals.status.inactive");
}

// An absent text, an empty one and one made of spaces all come out as none: " T1 " gives "T1",
// while "   " gives nullopt. Applying it twice changes nothing, so submit() and createTerminal()
// can both call it.
std::optional<QString> trimmedOrNone(const std::optional<QString> &text)
{
    const QString trimmed = text.value_or(QString()).trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

// The create action: the failure's message, or nothing once the terminal exists and the list
// has been reloaded.
using CreateAction = std::function<Job<std::optional<QString>>(QString name, std::optional<QString> code,
                                                                std::optional<QString> warehouseId,
                                                                PosTerminalStatus status)>;

// Collects the fields of a new terminal and hands them to the action it was given. It accepts
// itself when the action returns no failure text; a failure leaves it open with the entries still
// in place.
class CreateTerminalSheet final : public QDialog {
public:
    // The texts are translated once, here, so a sheet that is already open keeps the language it
    // was opened in.
    CreateTerminalSheet(CreateAction action, QWidget *parent) : QDialog(parent), m_action(std::move(action))
    {
        setObjectName(QStringLiteral("posTerminalCreateSheet"));
        setWindowTitle(t("pos_terminals.create"));
        setModal(true);
        setMinimumWidth(420);
        const AppTheme &theme = AppTheme::current();

        auto *title = plainLabel(t("pos_terminals.create"), this);
        title->setFont(theme.font(TextRole::titleLarge));
        auto *close = new QToolButton(this);
        close->setObjectName(QStringLiteral("posTerminalCreateClose"));
        close->setIcon(SvgIcon::icon(QStringLiteral("close"), theme.scheme().onSurface, 22));
        close->setToolTip(t("common.close"));
        close->setAutoRaise(true);
        connect(close, &QToolButton::clicked, this, &QDialog::reject);

        m_name = new CustomTextField(t("pos_terminals.fields.name"), 1, this);
        m_name->setObjectName(QStringLiteral("posTerminalCreateName"));
        // Spaces alone count as missing, in line with the trim in submit(). With a plain isEmpty()
        // check, a name of two spaces would pass and be sent as an empty string.
        m_name->setValidator([](const QString &text) -> std::optional<QString> {
            if (text.trimmed().isEmpty())
                return t("common.required");
            return std::nullopt;
        });
        m_code = new CustomTextField(t("pos_terminals.fields.code_optional"), 1, this);
        m_code->setObjectName(QStringLiteral("posTerminalCreateCode"));
        m_warehouse = new CustomTextField(t("pos_terminals.fields.warehouse_id_optional"), 1, this);
        m_warehouse->setObjectName(QStringLiteral("posTerminalCreateWarehouse"));
        auto *statusLabel = plainLabel(t("pos_terminals.fields.status"), this);
        m_status = new QComboBox(this);
        m_status->setObjectName(QStringLiteral("posTerminalCreateStatus"));
        // The enum value travels as item data and submit() casts it back, so neither the item
        // order nor the translated text matters there. The first item added becomes the current
        // one, so a new sheet starts on active.
        m_status->addItem(t("pos_terminals.status.active"), int(PosTerminalStatus::active));
        m_status->addItem(t("pos_terminals.status.inactive"), int(PosTerminalStatus::inactive));

        m_submit = new QPushButton(t("pos_terminals.create"), this);
        m_submit->setObjectName(QStringLiteral("posTerminalCreateSubmit"));
        m_submit->setProperty("variant", QStringLiteral("filled"));
        m_submit->setFixedHeight(48);
        m_spinner = spinner(m_submit, 60);
        // The layout sits on the button itself, which centres the spinner over the place where the
        // button's text is drawn.
        auto *spinnerRow = new QHBoxLayout(m_submit);
        spinnerRow->addWidget(m_spinner, 0, Qt::AlignCenter);
        m_spinner->hide();
        // The job is not awaited, because submit() reports its own outcome, either as a message or
        // by closing the sheet.
        connect(m_submit, &QPushButton::clicked, this, [this] { (void)submit(); });

        auto *header = new QHBoxLayout;
        header->addWidget(title, 1);
        header->addWidget(close);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(20, 16, 20, 20);
        layout->setSpacing(12);
        layout->addLayout(header);
        layout->addWidget(m_name);
        layout->addWidget(m_code);
        layout->addWidget(m_warehouse);
        layout->addWidget(statusLabel);
        layout->addWidget(m_status);
        layout->addWidget(m_submit);
    }

private:
    // Keeps the flag, the button and the spinner in step. The button's text is cleared while the
    // spinner shows, since both occupy the same spot, and it is translated again when it comes
    // back.
    void setCreating(bool creating)
    {
        m_creating = creating;
        m_submit->setEnabled(!creating);
        m_submit->setText(creating ? QString() : t("pos_terminals.create"));
        m_spinner->setVisible(creating);
    }

    // Checks the name, reads the fields, then waits for the action while the button is locked. The
    // fields are read before the wait, so edits made during it do not reach the request.
    Job<> submit()
    {
        // The flag is tested first, so a second call during a running request returns without
        // validating again or sending the terminal twice.
        if (m_creating || !m_name->validate())
            co_return;
        // The copy lives in the coroutine's frame, which keeps the callable and its captures valid
        // for the whole wait, whatever happens to the member.
        const CreateAction action = m_action;
        const QString name = m_name->text().trimmed();
        const auto code = trimmedOrNone(m_code->text());
        const auto warehouse = trimmedOrNone(m_warehouse->text());
        const auto status = PosTerminalStatus(m_status->currentData().toInt());
        setCreating(true);
        const std::optional<QString> failure = co_await action(name, code, warehouse, status);
        // The controls come back before the outcome is looked at, so that a failed attempt can be
        // corrected and sent again.
        setCreating(false);
        if (failure) {
            AppMessage::error(this, *failure);
            co_return;
        }
        accept();
    }

    CreateAction m_action;
    // The widgets below belong to the sheet through Qt's parent chain, the spinner by way of the
    // button, so these plain pointers need no delete.
    CustomTextField *m_name;
    CustomTextField *m_code;
    CustomTextField *m_warehouse;
    QComboBox *m_status;
    QPushButton *m_submit;
    QProgressBar *m_spinner;
    bool m_creating = false;
};

// What the terminal list is asked with: a status and a search text, none for all.
struct TerminalListQuery {
    std::optional<PosTerminalStatus> status;
    std::optional<QString> search;
    // Both fields take part. Since load() trims the search first, typing "bar" and " bar " under
    // the same status makes equal queries.
    bool operator==(const TerminalListQuery &) const = default;
};

} // namespace

// The page's state and actions, kept behind m_d so that the header needs none of these types. The
// widget pointers below are owned by Qt's parent chain, not by this struct.
struct PosTerminalsPage::Parts {
    // Set in the page's constructor before render() or load() runs. It serves as connection
    // context, as parent of the create sheet and as owner of the coroutines, so it must not be
    // null by then.
    PosTerminalsPage *page = nullptr;
    std::shared_ptr<PosRepository> repository;
    // Borrowed, not owned: the pointer turns null by itself if the cubit is destroyed before the
    // page.
    QPointer<PermissionCubit> permissions;
    QPointer<Navigator> navigator;

    // No value stands for the All chip. The checked state of the chips is derived from this field
    // in render(), not the other way round.
    std::optional<PosTerminalStatus> statusFilter;
    // The text as typed; load() trims its own copy, so the spaces stay here.
    QString query;
    // The shared paged list: a new search or filter keeps the cards until its answer, and a
    // further page asked under an older one is dropped.
    PagedList<PosTerminalEntity, TerminalListQuery> list;
    PagedLoader<PosTerminalEntity, TerminalListQuery> pages{PosTerminalsPage::pageSize, "[PosTerminalsPage]"};
    bool creating = false;
    std::optional<QString> createError;

    AppSearchTextField *search = nullptr;
    // Held in the order All, active, inactive. render() relies on these positions.
    QList<QPushButton *> chips;
    QStackedWidget *listArea = nullptr;
    QWidget *firstLoad = nullptr;
    EasyRefresher *refresher = nullptr;
    QScrollArea *scroll = nullptr;
    // Shared with the refresher widget, which gets the same pointer. The load methods report their
    // outcome through it, and the page's destructor disposes it.
    std::shared_ptr<EasyRefreshController> controller = std::make_shared<EasyRefreshController>();
    QTimer *searchTimer = nullptr;

    struct ListAccess;
    // The last load's failure, shown in place of the cards.
    std::optional<QString> error() const { return list.isFailed() ? list.error : std::nullopt; }
    // Page 1 of the filter and search chosen now.
    Job<> load();
    Job<> handleRefresh();
    Job<> handleLoading();
    Job<std::optional<QString>> createTerminal(QString name, std::optional<QString> code,
                                               std::optional<QString> warehouseId, PosTerminalStatus status);

    // The page's coroutines end with the page.
    QObject *lifetimeOwner() const { return page; }
    void onSearchChanged(const QString &text);
    void setStatusFilter(std::optional<PosTerminalStatus> status);
    void openCreateSheet();
    void render();
    QWidget *buildList();
    QWidget *guarded(QWidget *child) const;
};

// Builds the widgets, wires them to Parts, draws the idle state and starts the first load. The
// repository is shared with the page, while the permissions and the navigator are merely borrowed.
PosTerminalsPage::PosTerminalsPage(std::shared_ptr<PosRepository> repository, PermissionCubit *permissions,
                                   Navigator *navigator, QWidget *parent)
    : QWidget(parent), m_d(std::make_unique<Parts>())
{
    setObjectName(QStringLiteral("posTerminalsPage"));
    m_d->page = this;
    m_d->repository = std::move(repository);
    m_d->permissions = permissions;
    m_d->navigator = navigator;
    const AppTheme &theme = AppTheme::current();

    auto *bar = new CustomAppBar(QString(), this);
    bar->setObjectName(QStringLiteral("posTerminalsAppBar"));
    auto *add = new QToolButton;
    add->setObjectName(QStringLiteral("posTerminalsAdd"));
    add->setIcon(SvgIcon::icon(QStringLiteral("add"), theme.appBar().foreground, 22));
    add->setAutoRaise(true);
    connect(add, &QToolButton::clicked, this, [this] { m_d->openCreateSheet(); });
    bar->setActions({m_d->guarded(add)});

    m_d->search = new AppSearchTextField(this);
    m_d->search->setObjectName(QStringLiteral("posTerminalsSearch"));
    // The page keeps its own delay, so that clearing the box waits as typing does.
    m_d->search->setDebounce(0);
    connect(m_d->search, &AppSearchTextField::changed, this, [this](const QString &text) { m_d->onSearchChanged(text); });

    auto *chipRow = new QHBoxLayout;
    chipRow->setContentsMargins(16, 8, 16, 8);
    // The order is a rule: render() decides by index 0, 1 and 2 which chip is checked, and
    // chipNames has to run in the same order.
    const std::pair<const char *, std::optional<PosTerminalStatus>> chipSpecs[] = {
        {"pos_terminals.status.all", std::nullopt},
        {"pos_terminals.status.active", PosTerminalStatus::active},
        {"pos_terminals.status.inactive", PosTerminalStatus::inactive},
    };
    const char *chipNames[] = {"posTerminalsChipAll", "posTerminalsChipActive", "posTerminalsChipInactive"};
    for (int i = 0; i < 3; ++i) {
        auto *chip = new QPushButton(this);
        // The key is copied as a pointer to a string literal, which lasts as long as the program,
        // so the closure may outlive the local chipSpecs array.
        applyTexts(chip, [chip, key = chipSpecs[i].first] { chip->setText(t(key)); });
        chip->setObjectName(QString::fromLatin1(chipNames[i]));
        chip->setProperty("chip", true);
        // A click flips the chip's own checked state. The next render() sets all three from
        // statusFilter again, so clicking the selected chip does not leave the row with none
        // checked.
        chip->setCheckable(true);
        const auto status = chipSpecs[i].second;
        connect(chip, &QPushButton::clicked, this, [this, status] { m_d->setStatusFilter(status); });
        chipRow->addWidget(chip);
        m_d->chips.append(chip);
    }
    chipRow->addStretch();

    m_d->searchTimer = new QTimer(this);
    m_d->searchTimer->setObjectName(QStringLiteral("posTerminalsSearchTimer"));
    m_d->searchTimer->setSingleShot(true);
    m_d->searchTimer->setInterval(searchDelayMs);
    // load() reads the query when the timer fires, not when it was started, so it asks for the
    // latest text.
    connect(m_d->searchTimer, &QTimer::timeout, this, [this] { (void)m_d->load(); });

    m_d->listArea = new QStackedWidget(this);
    m_d->firstLoad = new QWidget(m_d->listArea);
    m_d->firstLoad->setObjectName(QStringLiteral("posTerminalsLoading"));
    {
        auto *column = new QVBoxLayout(m_d->firstLoad);
        column->addStretch();
        column->addWidget(spinner(m_d->firstLoad, 120), 0, Qt::AlignHCenter);
        column->addStretch();
    }
    m_d->scroll = new QScrollArea;
    m_d->scroll->setObjectName(QStringLiteral("posTerminalsList"));
    m_d->scroll->setWidgetResizable(true);
    m_d->scroll->setFrameShape(QFrame::NoFrame);
    // An empty placeholder that stays until render() swaps in the first real content.
    m_d->scroll->setWidget(new QWidget);
    m_d->refresher = new EasyRefresher(m_d->controller, m_d->scroll, m_d->listArea);
    m_d->refresher->setObjectName(QStringLiteral("posTerminalsRefresher"));
    // The second flag starts false because no page has been read yet; render() sets it again from
    // list.hasMore and the error state.
    m_d->refresher->setConfig(RefreshConfig{true, false, 72, 68, 160});
    m_d->refresher->setOnRefresh([this] { (void)m_d->handleRefresh(); });
    m_d->refresher->setOnLoadMore([this] { (void)m_d->handleLoading(); });
    m_d->listArea->addWidget(m_d->firstLoad);
    m_d->listArea->addWidget(m_d->refresher);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_d->search);
    layout->addLayout(chipRow);
    layout->addWidget(m_d->listArea, 1);

    applyTexts(this, [this, bar, add] {
        bar->setTitle(t("pos_terminals.title"));
        add->setToolTip(t("pos_terminals.create"));
        m_d->search->setHintText(t("pos_terminals.search_hint"));
    });
    // The texts inside the list are plain t() results baked into its widgets, so a language change
    // is answered by building the list anew.
    onLanguageChange(this, [this] { m_d->render(); });
    // Has to come after the widgets above exist, because it uses the chips, the stack, the
    // refresher and the scroll area. With an idle, empty list it shows the loading panel.
    m_d->render();
    (void)m_d->load();
}

// This body runs while m_d and the child widgets are still there: the members go after it, and the
// children last, in the QWidget base. Stopping the timer drops a search that was still waiting.
PosTerminalsPage::~PosTerminalsPage()
{
    m_d->searchTimer->stop();
    m_d->controller->dispose();
}

// Name the child before calling this, because the guard's name is built from it: "posTerminalsAdd"
// gives "posTerminalsAddGuard".
QWidget *PosTerminalsPage::Parts::guarded(QWidget *child) const
{
    auto *guard = new PermissionGuard(child, PermissionGuardMode::hide, kResource, kAction, permissions.data());
    guard->setObjectName(child->objectName() + QStringLiteral("Guard"));
    return guard;
}

// The loader's way into Parts::list. Since write() also renders, the load methods never call
// render() themselves. It holds a bare pointer to Parts and must not outlive it.
struct PosTerminalsPage::Parts::ListAccess {
    Parts *parts;
    const PagedList<PosTerminalEntity, TerminalListQuery> &read() const { return parts->list; }
    void write(PagedList<PosTerminalEntity, TerminalListQuery> next) const
    {
        // Stored before rendering, because render() and buildList() read the list from Parts.
        parts->list = std::move(next);
        parts->render();
    }
    QString failureText(const std::exception &e) const { return QString::fromUtf8(e.what()); }
};

// Turns the current filter and text into a query and asks for its first page. With the inactive
// chip and " bar " typed, the query is inactive plus "bar"; a blank text means no search at all.
Job<> PosTerminalsPage::Parts::load()
{
    const QString q = query.trimmed();
    TerminalListQuery asked{statusFilter, q.isEmpty() ? std::nullopt : std::optional<QString>(q)};
    // The closure takes its own share of the repository, so the repository stays alive for as long
    // as a fetch may still use it.
    const auto fetch = [repo = repository](TerminalListQuery wanted, int number, int size) {
        return terminalListPage(repo, number, size, std::move(wanted.status), std::move(wanted.search));
    };
    // An idle list, or one whose first load is still under way, starts from nothing with first().
    // In other cases refresh() is used, which can leave the present cards up while waiting.
    if (list.phase == PagedPhase::idle || list.isFirstLoad())
        co_await pages.first(page, std::move(asked), ListAccess{this}, fetch);
    else
        co_await pages.refresh(page, ListAccess{this}, fetch, std::move(asked));
}

// Used for a pull and for the Retry button. The outcome is read from the list's state after the
// wait, and the controller is told of it on both paths.
Job<> PosTerminalsPage::Parts::handleRefresh()
{
    co_await load();
    if (error()) {
        controller->refreshFailed();
        co_return;
    }
    controller->refreshCompleted(true);
    // A new first page can change whether more pages follow, so the load-more state is set again
    // along with the refresh result.
    if (list.hasMore)
        controller->loadComplete();
    else
        controller->loadNoData();
}

// Fetches the next page and reports the result to the controller as failed, complete or out of
// data. No query is chosen here: the loader passes the one to use into fetch as `wanted`.
Job<> PosTerminalsPage::Parts::handleLoading()
{
    // Does nothing while another load is running or when the last page has been reached, so
    // repeated calls from scrolling do not pile up.
    if (list.isBusy() || !list.hasMore)
        co_return;
    const auto fetch = [repo = repository](TerminalListQuery wanted, int number, int size) {
        return terminalListPage(repo, number, size, std::move(wanted.status), std::move(wanted.search));
    };
    co_await pages.more(page, ListAccess{this}, fetch);
    if (error())
        controller->loadFailed();
    else if (list.hasMore)
        controller->loadComplete();
    else
        controller->loadNoData();
}

// Returns the failure text, or none on success after waiting for the reload, so the sheet closes
// over an updated list. Whether that reload worked is not part of the result, since the terminal
// exists by then.
Job<std::optional<QString>> PosTerminalsPage::Parts::createTerminal(QString name, std::optional<QString> code,
                                                                    std::optional<QString> warehouseId,
                                                                    PosTerminalStatus status)
{
    // A local share keeps the repository alive until the request has been answered.
    const auto repo = repository;
    creating = true;
    createError.reset();
    std::optional<QString> failure;
    const QString trimmedName = name.trimmed();
    const auto trimmedCode = trimmedOrNone(code);
    const auto trimmedWarehouse = trimmedOrNone(warehouseId);
    try {
        const PosTerminalEntity created = co_await repo->createTerminal(trimmedName, trimmedCode, status, trimmedWarehouse);
        Q_UNUSED(created);
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    creating = false;
    if (failure) {
        createError = failure;
        co_return failure;
    }
    co_await load();
    co_return std::nullopt;
}

// Each change restarts the single-shot timer. With its 350 ms delay, letters typed at 0, 100 and
// 200 ms lead to one load at about 550 ms.
void PosTerminalsPage::Parts::onSearchChanged(const QString &text)
{
    query = text;
    searchTimer->start();
}

// Loads without the search delay. If that delay is still running, this load already uses the
// newest text and the timer asks once more later.
void PosTerminalsPage::Parts::setStatusFilter(std::optional<PosTerminalStatus> status)
{
    statusFilter = status;
    (void)load();
}

void PosTerminalsPage::Parts::openCreateSheet()
{
    auto *sheet = new CreateTerminalSheet(
        [this](QString name, std::optional<QString> code, std::optional<QString> warehouseId, PosTerminalStatus status) {
            return createTerminal(std::move(name), std::move(code), std::move(warehouseId), status);
        },
        page);
    // Accepting and rejecting both count as closing, so the sheet deletes itself either way.
    // open() returns at once, which is why nothing may be read from the sheet after it.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

// Draws the page from the current state and can be called at any time once the widgets exist. It
// checks the chips, picks the loading panel or the list, and rebuilds the list's content.
void PosTerminalsPage::Parts::render()
{
    for (int i = 0; i < chips.size(); ++i) {
        const bool selected = (i == 0 && !statusFilter) || (i == 1 && statusFilter == PosTerminalStatus::active)
            || (i == 2 && statusFilter == PosTerminalStatus::inactive);
        chips.at(i)->setChecked(selected);
    }
    // The loading panel needs both a first page on its way and no rows. A refresh over existing
    // cards keeps them, and a refresh over an empty list shows the spinner, not the empty message.
    const bool firstPageComing = list.phase == PagedPhase::idle || list.isFirstLoad() || list.isRefreshing();
    if (firstPageComing && list.rows.isEmpty()) {
        listArea->setCurrentWidget(firstLoad);
        return;
    }
    // Loading more is switched off when there is no further page and also while an error is shown
    // in place of the cards.
    refresher->setConfig(RefreshConfig{true, list.hasMore && !error(), 72, 68, 160});
    const int position = scroll->verticalScrollBar() ? scroll->verticalScrollBar()->value() : 0;
    // The old list may hold the button being clicked: it goes once the click is over.
    replaceScrollContent(scroll, buildList());
    // Put back because the swap would otherwise lose the place where the user was reading. The
    // scroll bar clamps the value if the new content is shorter.
    scroll->verticalScrollBar()->setValue(position);
    listArea->setCurrentWidget(refresher);
}

// Builds one of three contents: the error block, the empty block or the cards. The error is tested
// first, so after a failed load it is shown even if rows are still held. The result has no parent;
// render() hands it over to the scroll area.
QWidget *PosTerminalsPage::Parts::buildList()
{
    const AppTheme &theme = AppTheme::current();
    const ColorScheme &scheme = theme.scheme();
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(8);

    auto centred = [&](QWidget *block) {
        column->addStretch();
        column->addWidget(block, 0, Qt::AlignHCenter);
        column->addStretch(2);
    };
    if (const std::optional<QString> error = this->error()) {
        auto *block = new QWidget(content);
        block->setObjectName(QStringLiteral("posTerminalsError"));
        auto *blockColumn = new QVBoxLayout(block);
        blockColumn->addWidget(posTerminalsPageIconLabel(block, SvgIcon::icon(QStringLiteral("error_outline"), scheme.error, 48), 48), 0,
                               Qt::AlignHCenter);
        auto *text = plainLabel(*error, block);
        text->setObjectName(QStringLiteral("posTerminalsErrorText"));
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignCenter);
        auto *retry = new QPushButton(t("pos_terminals.retry"), block);
        retry->setObjectName(QStringLiteral("posTerminalsRetry"));
        // Goes through handleRefresh() and not load(), so that the controller also learns the
        // result. The page is the connection's context because it outlasts this button, which is
        // replaced by later renders.
        QObject::connect(retry, &QPushButton::clicked, page, [this] { (void)handleRefresh(); });
        blockColumn->addWidget(text);
        blockColumn->addWidget(retry, 0, Qt::AlignHCenter);
        centred(block);
        return content;
    }
    const QList<PosTerminalEntity> &terminals = list.rows;
    // Reached with no rows only after an answer has come in, since render() shows the loading
    // panel until then.
    if (terminals.isEmpty()) {
        auto *block = new QWidget(content);
        block->setObjectName(QStringLiteral("posTerminalsEmpty"));
        auto *blockColumn = new QVBoxLayout(block);
        blockColumn->addWidget(posTerminalsPageIconLabel(block, page->style()->standardIcon(QStyle::SP_ComputerIcon), 48), 0,
                               Qt::AlignHCenter);
        auto *title = plainLabel(t("pos_terminals.empty_title"), block);
        title->setObjectName(QStringLiteral("posTerminalsEmptyTitle"));
        title->setFont(theme.font(TextRole::titleMedium));
        auto *subtitle = plainLabel(t("pos_terminals.empty_subtitle"), block);
        subtitle->setWordWrap(true);
        subtitle->setAlignment(Qt::AlignCenter);
        auto *create = new QPushButton(SvgIcon::icon(QStringLiteral("add"), scheme.onPrimary, 18),
                                       t("pos_terminals.create"));
        create->setObjectName(QStringLiteral("posTerminalsEmptyCreate"));
        create->setProperty("variant", QStringLiteral("filled"));
        QObject::connect(create, &QPushButton::clicked, page, [this] { openCreateSheet(); });
        blockColumn->addWidget(title, 0, Qt::AlignHCenter);
        blockColumn->addWidget(subtitle);
        blockColumn->addWidget(guarded(create), 0, Qt::AlignHCenter);
        centred(block);
        return content;
    }
    for (qsizetype i = 0; i < terminals.size(); ++i) {
        const PosTerminalEntity &terminal = terminals.at(i);
        auto *card = new QFrame(content);
        card->setObjectName(QStringLiteral("posTerminalCard") + QString::number(i));
        card->setProperty("card", true);
        auto *row = new QHBoxLayout(card);
        row->setContentsMargins(14, 10, 14, 10);
        row->addWidget(posTerminalsPageIconLabel(card, page->style()->standardIcon(QStyle::SP_ComputerIcon), 28));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *name = plainLabel(terminal.name, card);
        name->setObjectName(QStringLiteral("posTerminalCardName"));
        // Starts from the label's own font, so that only the weight changes and the family and
        // size stay.
        QFont semiBold = name->font();
        semiBold.setWeight(QFont::DemiBold);
        name->setFont(semiBold);
        QStringList parts;
        // A missing or blank code is left out together with its separator: code "T1" gives "T1 • "
        // and the status, no code gives the status alone.
        if (const QString code = terminal.code.value_or(QString()).trimmed(); !code.isEmpty())
            parts << code;
        parts << statusText(terminal.status);
        auto *subtitle = plainLabel(parts.join(QStringLiteral(" • ")), card);
        subtitle->setObjectName(QStringLiteral("posTerminalCardSubtitle"));
        subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.onSurfaceVariant.name()));
        texts->addWidget(name);
        texts->addWidget(subtitle);
        row->addLayout(texts, 1);
        const bool active = terminal.status == PosTerminalStatus::active;
        auto *mark = posTerminalsPageIconLabel(card,
                               SvgIcon::icon(active ? QStringLiteral("check_circle") : QStringLiteral("pause"),
                                             active ? scheme.primary : scheme.onSurfaceVariant, 22),
                               22);
        mark->setObjectName(active ? QStringLiteral("posTerminalCardActive") : QStringLiteral("posTerminalCardInactive"));
        row->addWidget(mark);
        column->addWidget(card);
    }
    // The spinner row stands for as long as further pages exist, not just while one is being
    // fetched, so it is already there when the user reaches the end.
    if (list.hasMore) {
        auto *more = new QWidget(content);
        more->setObjectName(QStringLiteral("posTerminalsLoadingMore"));
        auto *moreRow = new QHBoxLayout(more);
        moreRow->addWidget(spinner(more, 60), 0, Qt::AlignCenter);
        column->addWidget(more);
    }
    // The content is stretched to the viewport, so this takes up the spare height and keeps a
    // short list at the top.
    column->addStretch();
    return content;
}

// The page is created without a parent, so the caller has to give it one or delete it.
QWidget *buildPosTerminalsPage(Navigator *navigator, PermissionCubit *permissions)
{
    return new PosTerminalsPage(sl().get<PosRepository>(), permissions, navigator);
}

} // namespace zv
