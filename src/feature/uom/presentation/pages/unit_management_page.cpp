/*
 * Shows the units held by a UnitManagementCubit as cards under counts, a search field and filter
 * chips, and starts creating, editing and deleting them. build() makes the fixed widgets once and
 * wires their signals to the cubit. Changes come back through stateChanged: onState() shows a
 * pending message, then render() brings the widgets and cards in line with the state. The form
 * page works on the same cubit, so its outcome returns along that path too. The widgets must be
 * built before the first render, which uses their pointers unchecked.
 */
#include "feature/uom/presentation/pages/unit_management_page.h"

#include "core/di/service_locator.h"
#include "core/routing/navigator.h"
#include "core/theme/app_theme.h"
#include "core/utils/job.h"
#include "shared/bloc/permission_cubit.h"
#include "shared/widgets/confirm_action.h"
#include "shared/widgets/permission_guard.h"
#include "feature/uom/presentation/cubit/unit_management_cubit.h"
#include "feature/uom/presentation/pages/unit_form_page.h"
#include "shared/bloc/refresh_bloc.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/custom_app_bar.h"
#include "shared/widgets/dialog_answer.h"
#include "shared/widgets/easy_refresher.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/widget_rebuild.h"

#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace zv {

namespace {

// One colour serves twice: in full for the text and at 0.12 opacity for the background. The green
// 0xFF2E7D32, for example, gives text #2e7d32 on rgba(46,125,50,0.12).
QLabel *unitMiniChip(const QString &text, const QColor &colour, QWidget *parent)
{
    auto *chip = plainLabel(text, parent);
    chip->setObjectName(QStringLiteral("unitMiniChip"));
    chip->setStyleSheet(QStringLiteral("QLabel { color: %1; background: rgba(%2,%3,%4,0.12); border-radius: 9px; padding: 1px 8px; font-size: 11px; }")
                            .arg(colour.name())
                            .arg(colour.red())
                            .arg(colour.green())
                            .arg(colour.blue()));
    return chip;
}

QToolButton *unitIconButton(const QString &text, const QString &tooltip, const QColor &colour, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setText(text);
    button->setToolTip(tooltip);
    // Draws the button flat until the pointer is over it, so a row of them stays quiet inside a
    // card.
    button->setAutoRaise(true);
    button->setStyleSheet(QStringLiteral("QToolButton { color: %1; font-size: 16px; padding: 4px; }").arg(colour.name()));
    return button;
}

// A message dialog with fixed texts; answers true for the confirming button.
class UnitDialog final : public QDialog {
public:
    // The answer is the dialog's own result: the confirming button accepts, while the cancel
    // button and closing the window reject. With danger set, only the look of the confirming
    // button changes.
    UnitDialog(QWidget *parent, const QString &title, const QString &content, const QString &cancel,
               const QString &confirm, bool danger)
        : QDialog(parent)
    {
        setObjectName(QStringLiteral("unitDialog"));
        setWindowTitle(title);
        setModal(true);
        auto *titleLabel = plainLabel(title, this);
        titleLabel->setObjectName(QStringLiteral("unitDialogTitle"));
        titleLabel->setFont(AppTheme::current().font(TextRole::titleLarge));
        // The text carries the unit's name: shown as typed.
        auto *contentLabel = plainLabel(content, this);
        contentLabel->setObjectName(QStringLiteral("unitDialogContent"));
        contentLabel->setWordWrap(true);
        auto *buttons = new QHBoxLayout;
        buttons->addStretch();
        // An empty cancel text leaves the button out, which turns the question into a plain
        // notice. The "Cannot Delete" message relies on this.
        if (!cancel.isEmpty()) {
            auto *no = new QPushButton(cancel, this);
            no->setObjectName(QStringLiteral("unitDialogCancel"));
            connect(no, &QPushButton::clicked, this, &QDialog::reject);
            buttons->addWidget(no);
        }
        auto *yes = new QPushButton(confirm, this);
        yes->setObjectName(QStringLiteral("unitDialogConfirm"));
        if (danger)
            yes->setStyleSheet(QStringLiteral("QPushButton { background: #D32F2F; color: white; border-radius: 8px; padding: 8px 16px; }"));
        connect(yes, &QPushButton::clicked, this, &QDialog::accept);
        buttons->addWidget(yes);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(24, 20, 24, 16);
        column->setSpacing(12);
        column->addWidget(titleLabel);
        column->addWidget(contentLabel);
        column->addLayout(buttons);
        setMinimumWidth(360);
    }
};

} // namespace

// What the page holds between calls. The raw widget pointers own nothing: they are set in build()
// and belong to the widget tree. The navigator and the permissions belong to others, so they are
// kept as QPointers that turn null if their object is destroyed. The cubit is shared, and may
// therefore outlive the page.
struct UnitManagementPage::Parts {
    UnitManagementPage *page = nullptr;
    QPointer<Navigator> navigator;
    QPointer<PermissionCubit> permissions;
    std::shared_ptr<UnitManagementCubit> cubit;

    QProgressBar *barSpinner = nullptr;
    QToolButton *newIcon = nullptr;
    QPushButton *newButton = nullptr;
    PermissionGuard *newIconGuard = nullptr;
    PermissionGuard *newButtonGuard = nullptr;
    PermissionGuard *fabGuard = nullptr;
    QLabel *totalValue = nullptr;
    QLabel *customValue = nullptr;
    QLabel *globalValue = nullptr;
    QLineEdit *search = nullptr;
    QToolButton *searchClear = nullptr;
    // Each button is kept beside the value it stands for, so render() can compare that value with
    // the state and mark the button on or off.
    QList<std::pair<QPushButton *, UnitFilter>> originChips;
    // Stands for having no type filter at all, which is why it sits outside typeChips: there is no
    // UnitType to pair it with.
    QPushButton *allTypesChip = nullptr;
    QList<std::pair<QPushButton *, UnitType>> typeChips;

    // A page without a permission holder counts as allowed. Taps on a card ask here, because a
    // card as a whole is not wrapped in a guard as the buttons are.
    bool canManage() const
    {
        return !permissions || permissions->hasPermission(QStringLiteral("unit"), QStringLiteral("manage"));
    }
    // Wraps a child so that it is hidden without the ("unit", "manage") permission. The guard's
    // name comes from the child's, so the child must be named first: "unitNewIcon" gives
    // "unitNewIconGuard". It also reads permissions, which therefore has to be set before build()
    // runs.
    PermissionGuard *guarded(QWidget *child, QWidget *parent) const
    {
        auto *guard = new PermissionGuard(child, PermissionGuardMode::hide, QStringLiteral("unit"), QStringLiteral("manage"),
                                          permissions.data(), parent);
        guard->setObjectName(child->objectName() + QStringLiteral("Guard"));
        return guard;
    }
    QObject *lifetimeOwner() const { return page; }
    void build();
    void onState();
    void render();
    QWidget *buildCard(const Unit &unit, bool compact);
    QWidget *buildEmpty(bool searching);
    void openForm(std::optional<Unit> unit);
    Job<> confirmDelete(Unit unit);
    Job<> reloadFromPull();
    Job<> pushForm(std::optional<Unit> unit);
};

// Reloads for the refresher's callback. The completion event is applied only after load() has
// finished, so the refresh lasts as long as the loading does.
Job<> UnitManagementPage::Parts::reloadFromPull()
{
    co_await cubit->load();
    page->refresh().apply(RefreshCompleted{true});
}

// Builds a cubit of its own over the repository from the service locator, then goes on through the
// other constructor, so both ways of making the page share one setup.
UnitManagementPage::UnitManagementPage(Navigator *navigator, PermissionCubit *permissions, QWidget *parent)
    : UnitManagementPage(navigator, permissions, std::make_shared<UnitManagementCubit>(sl().get<UomRepository>()), parent)
{
}

// The order matters. Parts gets its page and permissions before build(), which uses both. The
// signal is connected before load() starts, so no change made by the load is missed, and render()
// in between paints the starting state. The cubit must not be null, as it is used here without a
// check.
UnitManagementPage::UnitManagementPage(Navigator *navigator, PermissionCubit *permissions,
                                       std::shared_ptr<UnitManagementCubit> cubit, QWidget *parent)
    : RecordListFrame(QStringLiteral("unit"), QStringLiteral("Units Management"), std::make_shared<RefreshBloc>(),
                      RefreshConfig{true, false, 72, 68, 160}, parent),
      m_d(std::make_unique<Parts>())
{
    setObjectName(QStringLiteral("unitManagementPage"));
    m_d->page = this;
    m_d->navigator = navigator;
    m_d->permissions = permissions;
    m_d->cubit = std::move(cubit);
    m_d->build();
    connect(m_d->cubit.get(), &StateHolder::stateChanged, this, [this] { m_d->onState(); });
    m_d->render();
    (void)m_d->cubit->load();
}

UnitManagementPage::~UnitManagementPage()
{
    // Closes the cubit even when the caller made it and still holds a share. This runs in the
    // destructor's body, while m_d and the page's base are still intact.
    m_d->cubit->close();
}

// A borrowed pointer: ownership stays with the shared pointer in Parts, so callers must not delete
// it.
UnitManagementCubit *UnitManagementPage::cubit() const
{
    return m_d->cubit.get();
}

// Runs once, from the constructor. It creates widgets and connections but leaves everything that
// depends on the state to render(). Widgets made here without a parent are handed on to the app
// bar, the header area or the floating slot further down.
void UnitManagementPage::Parts::build()
{
    const AppTheme &theme = AppTheme::current();
    const QString primary = theme.scheme().primary.name();
    CustomAppBar *bar = page->appBar();
    bar->setObjectName(QStringLiteral("unitAppBar"));
    barSpinner = new QProgressBar;
    barSpinner->setObjectName(QStringLiteral("unitAppBarSpinner"));
    // An equal minimum and maximum put a QProgressBar into its busy mode, which moves without
    // showing a percentage. The spinner in the list uses the same trick.
    barSpinner->setRange(0, 0);
    barSpinner->setTextVisible(false);
    barSpinner->setFixedSize(36, 5);
    newIcon = new QToolButton;
    newIcon->setObjectName(QStringLiteral("unitNewIcon"));
    newIcon->setIcon(SvgIcon::icon(QStringLiteral("add"), theme.appBar().foreground, 22));
    newIcon->setToolTip(QStringLiteral("New Unit"));
    newIcon->setAutoRaise(true);
    QObject::connect(newIcon, &QToolButton::clicked, page, [this] { openForm(std::nullopt); });
    newButton = new QPushButton(QStringLiteral("+ New Unit"));
    newButton->setObjectName(QStringLiteral("unitNewButton"));
    newButton->setStyleSheet(QStringLiteral("QPushButton { background: white; color: %1; border-radius: 8px; padding: 6px 14px; font-weight: 600; }").arg(primary));
    QObject::connect(newButton, &QPushButton::clicked, page, [this] { openForm(std::nullopt); });
    // Three buttons open the same empty form: this icon, the labelled button and the floating one.
    // All are guarded, and render() chooses among them by the number of columns.
    newIconGuard = guarded(newIcon, nullptr);
    newButtonGuard = guarded(newButton, nullptr);
    bar->setActions({barSpinner, newIconGuard, newButtonGuard});

    auto *stats = new QFrame;
    stats->setObjectName(QStringLiteral("unitStatsBar"));
    stats->setStyleSheet(QStringLiteral("#unitStatsBar { background: %1; } #unitStatsBar QLabel { color: white; }").arg(primary));
    auto *statsRow = new QHBoxLayout(stats);
    statsRow->setContentsMargins(16, 8, 16, 12);
    // Adds one column of icon, number and caption, and returns the number's label so that render()
    // can rewrite it. The "0" stands only until the first render. The stretch of 1 gives the cells
    // equal shares of the row's spare width.
    auto cell = [stats, statsRow](const QString &icon, const QString &label, const QString &name) {
        auto *box = new QWidget(stats);
        auto *column = new QVBoxLayout(box);
        column->setSpacing(2);
        auto *top = plainLabel(icon, box);
        top->setAlignment(Qt::AlignCenter);
        auto *value = plainLabel(QStringLiteral("0"), box);
        value->setObjectName(name);
        value->setAlignment(Qt::AlignCenter);
        value->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: 700;"));
        auto *caption = plainLabel(label, box);
        caption->setAlignment(Qt::AlignCenter);
        column->addWidget(top);
        column->addWidget(value);
        column->addWidget(caption);
        statsRow->addWidget(box, 1);
        return value;
    };
    totalValue = cell(QStringLiteral("\U0001F4CF"), QStringLiteral("Total"), QStringLiteral("unitStatTotal"));
    customValue = cell(QStringLiteral("\u270F\uFE0F"), QStringLiteral("Custom"), QStringLiteral("unitStatCustom"));
    globalValue = cell(QStringLiteral("\U0001F310"), QStringLiteral("Global"), QStringLiteral("unitStatGlobal"));

    auto *searchBox = new QFrame;
    searchBox->setObjectName(QStringLiteral("unitSearchBar"));
    auto *searchRow = new QHBoxLayout(searchBox);
    searchRow->setContentsMargins(16, 10, 16, 4);
    search = new QLineEdit(searchBox);
    search->setObjectName(QStringLiteral("unitSearch"));
    search->setPlaceholderText(QStringLiteral("Search by name, symbol or code\u2026"));
    search->addAction(SvgIcon::icon(QStringLiteral("search"), QColor(0xFF757575), 18), QLineEdit::LeadingPosition);
    search->setMinimumHeight(40);
    // The clear button is a child of the line edit itself, and a layout set on the edit holds it
    // at the right end, inside the field.
    searchClear = new QToolButton(search);
    searchClear->setObjectName(QStringLiteral("unitSearchClear"));
    searchClear->setIcon(SvgIcon::icon(QStringLiteral("close"), QColor(0xFF757575), 16));
    searchClear->setAutoRaise(true);
    // A child widget takes over its parent's cursor, so without this line the text cursor of the
    // field would show over the button.
    searchClear->setCursor(Qt::ArrowCursor);
    auto *clearAction = new QHBoxLayout(search);
    clearAction->setContentsMargins(0, 0, 6, 0);
    clearAction->addStretch();
    clearAction->addWidget(searchClear);
    // Each change of the text goes straight to the cubit. The clear button only empties the field:
    // clear() emits textChanged when there was text, so the empty query reaches the cubit by this
    // same connection.
    QObject::connect(search, &QLineEdit::textChanged, page, [this](const QString &text) { cubit->search(text); });
    QObject::connect(searchClear, &QToolButton::clicked, page, [this] { search->clear(); });
    searchRow->addWidget(search);

    auto *chipsHost = new QWidget;
    auto *chipsRow = new QHBoxLayout(chipsHost);
    chipsRow->setContentsMargins(16, 6, 16, 6);
    chipsRow->setSpacing(8);
    // Makes a checkable button and adds it to the row at once, so the order of the calls is the
    // order on screen. A click toggles the button by itself; render() then sets the checked mark
    // from the state.
    auto chip = [chipsHost, chipsRow](const QString &text, const QString &name) {
        auto *button = new QPushButton(text, chipsHost);
        button->setObjectName(name);
        button->setCheckable(true);
        button->setCursor(Qt::PointingHandCursor);
        chipsRow->addWidget(button);
        return button;
    };
    // The labels are kept as narrow strings, hence the fromUtf8() in the loop. The object names
    // end in the enum's number, so changing the values of UnitFilter also changes the names of
    // these chips.
    const std::pair<UnitFilter, const char *> origins[] = {
        {UnitFilter::all, "\u25A6 All"}, {UnitFilter::global, "\U0001F310 Global"}, {UnitFilter::custom, "\u270F\uFE0F Custom"}};
    for (const auto &[filter, label] : origins) {
        QPushButton *button = chip(QString::fromUtf8(label), QStringLiteral("unitFilter_%1").arg(int(filter)));
        // The init capture copies the filter into the lambda. The loop's variable is a reference
        // into a local array that is gone by the time of the click.
        QObject::connect(button, &QPushButton::clicked, page, [this, f = filter] { cubit->setFilter(f); });
        originChips.append({button, filter});
    }
    auto *divider = new QFrame(chipsHost);
    divider->setFixedSize(1, 24);
    divider->setStyleSheet(QStringLiteral("background: #BDBDBD;"));
    chipsRow->addWidget(divider);
    allTypesChip = chip(QStringLiteral("All Types"), QStringLiteral("unitTypeAll"));
    QObject::connect(allTypesChip, &QPushButton::clicked, page, [this] { cubit->setTypeFilter(std::nullopt); });
    for (UnitType type : allUnitTypes()) {
        QPushButton *button = chip(unitTypeEmoji(type) + u' ' + unitTypeLabel(type), QStringLiteral("unitType_") + unitTypeWire(type));
        QObject::connect(button, &QPushButton::clicked, page, [this, type] {
            // Pressing the chosen type again takes the filter off. With type A active, a click on
            // A sends nullopt and a click on B sends B. The state is read at the moment of the
            // click, not when the chip is built.
            cubit->setTypeFilter(cubit->state().typeFilter == type ? std::nullopt : std::optional<UnitType>(type));
        });
        typeChips.append({button, type});
    }
    chipsRow->addStretch();
    auto *chipsScroll = new QScrollArea;
    chipsScroll->setObjectName(QStringLiteral("unitFilterRow"));
    chipsScroll->setWidget(chipsHost);
    // Lets the row of chips fill the area when there is room, while a row wider than the page
    // scrolls sideways. The vertical bar is off because the height is fixed to one line of chips.
    chipsScroll->setWidgetResizable(true);
    chipsScroll->setFrameShape(QFrame::NoFrame);
    chipsScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipsScroll->setFixedHeight(52);

    page->scroll()->setObjectName(QStringLiteral("unitList"));
    page->refresher()->setOnRefresh([this] { (void)reloadFromPull(); });

    auto *fab = new QPushButton(QStringLiteral("+ New Unit"));
    fab->setObjectName(QStringLiteral("unitFab"));
    // Uses the theme's secondary colour if it has a valid one and falls back to the primary colour
    // otherwise.
    fab->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 24px; padding: 12px 20px; font-weight: 700; }")
                           .arg(theme.scheme().secondary.isValid() ? theme.scheme().secondary.name() : primary));
    QObject::connect(fab, &QPushButton::clicked, page, [this] { openForm(std::nullopt); });
    fabGuard = guarded(fab, page);
    // Gives the guard the size its content asks for before it is handed over as the floating
    // widget.
    fabGuard->adjustSize();
    page->setFloating(fabGuard, 20);

    page->addHeader(stats);
    page->addHeader(searchBox);
    page->addHeader(chipsScroll);
    // The number of columns decides which "new unit" button shows, how compact the cards are and
    // the bottom margin, so a change of columns needs a full render even though the state is the
    // same.
    page->setOnColumnsChanged([this] { render(); });
}

// Runs on each stateChanged. Messages are shown before the list is rendered, and the list is
// rendered whether or not there was a message.
void UnitManagementPage::Parts::onState()
{
    const UnitManagementState &state = cubit->state();
    if (state.error || state.successMessage) {
        // If a state carries both an error and a success text, only the error is shown.
        if (state.error)
            AppMessage::error(page, *state.error);
        else
            AppMessage::success(page, *state.successMessage);
        // Cleared after every listener (an open form too) has seen this state.
        QPointer<UnitManagementPage> self(page);
        // A zero timer fires from the event loop, after the current round of signal delivery is
        // over. With the page as its context the call is dropped if the page is destroyed first,
        // which matters because the lambda reaches the cubit through Parts. Once cleared, the same
        // message is not shown again by a later state change.
        QTimer::singleShot(0, page, [self, this] {
            if (self)
                cubit->clearMessages();
        });
    }
    render();
}

// Builds the placeholder for a list with nothing to show. The flag only picks the icon and the two
// texts; render() sets it when the search query is not empty.
QWidget *UnitManagementPage::Parts::buildEmpty(bool searching)
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("unitEmptyState"));
    auto *column = new QVBoxLayout(box);
    column->addStretch();
    auto *icon = plainLabel(searching ? QStringLiteral("\U0001F50D") : QStringLiteral("\U0001F4CF"), box);
    icon->setAlignment(Qt::AlignCenter);
    // A square of 88 with a corner radius of 44, half its side, comes out as a circle. Change the
    // two numbers together.
    icon->setFixedSize(88, 88);
    icon->setStyleSheet(QStringLiteral("background: #EEEEEE; border-radius: 44px; font-size: 36px;"));
    auto *title = plainLabel(searching ? QStringLiteral("No units match your search") : QStringLiteral("No custom units yet"), box);
    title->setObjectName(QStringLiteral("unitEmptyTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 700;"));
    auto *line = plainLabel(searching ? QStringLiteral("Try a different keyword or clear the filter")
                                      : QStringLiteral("Tap + New Unit to create your first custom unit"),
                            box);
    line->setAlignment(Qt::AlignCenter);
    line->setStyleSheet(QStringLiteral("color: #757575;"));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addWidget(title);
    column->addWidget(line);
    column->addStretch();
    return box;
}

// Builds a new card for one unit. The handlers capture the unit by value, since the list that
// render() passes from is a local that ends before anything can be clicked. They act on the unit
// as it was when the card was built.
QWidget *UnitManagementPage::Parts::buildCard(const Unit &unit, bool compact)
{
    auto *card = new RecordCard(QStringLiteral("unitCard"));
    card->setProperty("unitId", unit.id);
    card->setStyleSheet(QStringLiteral("#unitCard { background: white; border: 1px solid #EEEEEE; border-radius: 12px; }"));
    const QColor colour = unitTypeColor(unit.unitType);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(12, 10, 8, 10);
    row->setSpacing(12);
    // compact is true only in the three-column layout, where the badge shrinks from 54 to 44.
    const int side = compact ? 44 : 54;
    auto *badge = plainLabel(unit.symbol, card);
    badge->setObjectName(QStringLiteral("unitCardBadge"));
    badge->setAlignment(Qt::AlignCenter);
    badge->setFixedSize(side, side);
    // The font size follows the length of the symbol, so longer ones fit the fixed square: "kg"
    // gets 17 px, or 15 on a compact card, while "pack", with more than three characters, gets 11
    // on either.
    badge->setStyleSheet(QStringLiteral("background: rgba(%1,%2,%3,0.12); color: %4; border-radius: 10px; font-weight: 700; font-size: %5px;")
                             .arg(colour.red())
                             .arg(colour.green())
                             .arg(colour.blue())
                             .arg(colour.name())
                             .arg(unit.symbol.size() > 3 ? 11 : (compact ? 15 : 17)));
    row->addWidget(badge);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *names = new QHBoxLayout;
    names->setSpacing(4);
    auto *name = plainLabel(unit.name, PlainLook{std::nullopt, std::nullopt, QFont::Bold}, card);
    name->setObjectName(QStringLiteral("unitCardName"));
    // The name gives way down to a stub, the Khmer name after it first.
    name->setMinimumWidth(40);
    names->addWidget(name);
    if (unit.nameKm && !unit.nameKm->isEmpty()) {
        auto *nameKm = plainLabel(QStringLiteral("/ ") + *unit.nameKm, PlainLook{std::nullopt, QColor(0xFF9E9E9E)}, card);
        nameKm->setObjectName(QStringLiteral("unitCardNameKm"));
        // Ignored takes the text's own width out of the layout's reckoning, so a long Khmer name
        // cannot widen the card and gets only the space that is left over.
        nameKm->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        names->addWidget(nameKm, 1);
    } else {
        // Without a Khmer name the stretch takes up the spare width in its place and keeps the
        // name at the left.
        names->addStretch(1);
    }
    texts->addLayout(names);
    auto *chips = new QHBoxLayout;
    chips->setSpacing(6);
    chips->addWidget(unitMiniChip(unitTypeLabel(unit.unitType), colour, card));
    chips->addWidget(unit.isGlobal ? unitMiniChip(QStringLiteral("\U0001F310 Global"), QColor(0xFF2E7D32), card)
                                   : unitMiniChip(QStringLiteral("\u270F\uFE0F Custom"), QColor(0xFF1565C0), card));
    if (unit.productCount > 0)
        chips->addWidget(unitMiniChip(QStringLiteral("\U0001F4E6 %1").arg(unit.productCount), QColor(0xFF757575), card));
    chips->addStretch();
    texts->addLayout(chips);
    row->addLayout(texts, 1);
    // Returns before the buttons and onTap are set up, so a global unit can be neither edited nor
    // deleted from its card, whatever the permission.
    if (unit.isGlobal) {
        auto *lock = plainLabel(QStringLiteral("\U0001F512"), card);
        lock->setObjectName(QStringLiteral("unitCardLock"));
        lock->setStyleSheet(QStringLiteral("color: #9E9E9E;"));
        row->addWidget(lock);
        return card; // a global unit offers nothing to press
    }
    auto *buttons = new QWidget;
    buttons->setObjectName(QStringLiteral("unitCardActions"));
    auto *buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(0);
    QToolButton *edit = unitIconButton(QStringLiteral("\u270E"), QStringLiteral("Edit"), QColor(0xFF616161), buttons);
    edit->setObjectName(QStringLiteral("unitCardEdit"));
    // A unit used by products keeps its delete button, only greyed and with another tooltip. It
    // can still be pressed, and confirmDelete() then explains why the unit cannot go.
    const bool inUse = unit.productCount > 0;
    QToolButton *remove = unitIconButton(QStringLiteral("\U0001F5D1"), inUse ? QStringLiteral("In use \u2014 cannot delete") : QStringLiteral("Delete"),
                                         inUse ? QColor(0xFFBDBDBD) : QColor(0xFFD32F2F), buttons);
    remove->setObjectName(QStringLiteral("unitCardDelete"));
    buttonRow->addWidget(edit);
    buttonRow->addWidget(remove);
    QObject::connect(edit, &QToolButton::clicked, page, [this, unit] { openForm(unit); });
    QObject::connect(remove, &QToolButton::clicked, page, [this, unit] { (void)confirmDelete(unit); });
    buttons->setObjectName(QStringLiteral("unitCardActions"));
    // One guard covers both buttons, so edit and delete appear and disappear together.
    row->addWidget(guarded(buttons, card));
    // The guard hides the buttons but not the card, so the permission is checked here as well.
    // That happens on each tap, so a permission that changes after the card was built still
    // counts.
    card->onTap = [this, unit] {
        if (canManage())
            openForm(unit);
    };
    return card;
}

// Brings the whole page in line with the cubit's state. It can be called at any time after
// build(), and changes only what is shown, never the state. The cards are built anew on each call,
// so nothing may hold on to a card between renders.
void UnitManagementPage::Parts::render()
{
    const UnitManagementState &state = cubit->state();
    barSpinner->setVisible(state.loading());
    const int columns = page->columns();
    // A single column counts as a phone: the icon in the bar and the floating button show, and the
    // labelled button is hidden.
    const bool phone = columns == 1;
    newIconGuard->setVisible(phone);
    newButtonGuard->setVisible(!phone);
    fabGuard->setVisible(phone);
    // The three counts come from the state's units and its own counters, not from filteredUnits().
    totalValue->setText(QString::number(state.units().size()));
    customValue->setText(QString::number(state.customCount()));
    globalValue->setText(QString::number(state.globalCount()));
    searchClear->setVisible(!state.searchQuery.isEmpty());

    const QString primary = AppTheme::current().scheme().primary.name();
    // Sets the checked mark along with the colours, which overrides whatever a click has just
    // toggled on the button.
    auto styleChip = [&primary](QPushButton *chip, bool on) {
        chip->setChecked(on);
        chip->setStyleSheet(on ? QStringLiteral("QPushButton { background: %1; color: white; border-radius: 16px; padding: 6px 12px; }").arg(primary)
                               : QStringLiteral("QPushButton { background: white; color: #616161; border: 1px solid #E0E0E0; border-radius: 16px; padding: 6px 12px; }"));
    };
    for (const auto &[chip, filter] : originChips)
        styleChip(chip, state.filter == filter);
    // "All Types" is on exactly when no type is set. An empty optional equals no UnitType, so the
    // loop below then switches each type chip off.
    styleChip(allTypesChip, !state.typeFilter);
    for (const auto &[chip, type] : typeChips)
        styleChip(chip, state.typeFilter == type);

    const QList<Unit> shown = state.filteredUnits();
    // Cards already on screen stay during a reload; only a load with no units yet goes on to the
    // spinner below.
    if (!shown.isEmpty() && !(state.loading() && state.units().isEmpty())) {
        QList<QWidget *> cards;
        for (const Unit &unit : shown)
            cards.append(buildCard(unit, columns == 3));
        // On a phone the bottom margin is 88 rather than 24, which leaves room under the last card
        // for the floating button shown there. The content for an empty list uses the same
        // margins.
        RecordGrid grid{QMargins(16, 8, 16, phone ? 88 : 24), 10, {}, true};
        page->showCards(cards, grid, false);
        return;
    }
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("unitListContent"));
    auto *grid = new QGridLayout(content);
    grid->setContentsMargins(16, 8, 16, phone ? 88 : 24);
    grid->setSpacing(10);
    // An empty list has two meanings: units still on their way, which shows a spinner, and nothing
    // to show, which brings the placeholder. Without this check the placeholder would flash up
    // during the first load.
    if (state.loading() && state.units().isEmpty()) {
        auto *spinner = new QProgressBar(content);
        spinner->setObjectName(QStringLiteral("unitPageSpinner"));
        spinner->setRange(0, 0);
        spinner->setTextVisible(false);
        spinner->setFixedSize(120, 6);
        grid->addWidget(spinner, 0, 0, Qt::AlignCenter);
    } else {
        grid->addWidget(buildEmpty(!state.searchQuery.isEmpty()), 0, 0);
    }
    // Gives the only row the full height, so that the spinner or placeholder sits in the middle
    // rather than at its natural height.
    grid->setRowStretch(0, 1);
    page->showContent(content, false);
}

// Lets plain signal handlers start the coroutine without waiting for it. No unit means the form
// creates one; a unit means it is edited.
void UnitManagementPage::Parts::openForm(std::optional<Unit> unit)
{
    (void)pushForm(std::move(unit));
}

Job<> UnitManagementPage::Parts::pushForm(std::optional<Unit> unit)
{
    // Prefers the navigator given to the page and otherwise looks for the one that holds it. If
    // there is neither, the job ends before the form is created, so no widget is left without an
    // owner.
    QPointer<Navigator> nav = navigator ? navigator.data() : Navigator::holding(page);
    if (!nav)
        co_return;
    // The form gets a plain pointer and no share in the cubit, so it relies on the page's share to
    // keep the cubit alive.
    auto *form = new UnitFormPage(std::move(unit), cubit.get());
    // The form's outcome reaches the list through the shared holder; nothing to do on return.
    co_await nav->pushPage(form, RouteSettings{QStringLiteral("/units/form"), {}});
}

// Takes the unit by value because the job waits for a dialog. A reference to the card's copy could
// dangle by then, as a render in the meantime replaces the cards.
Job<> UnitManagementPage::Parts::confirmDelete(Unit unit)
{
    // Units in use are turned away before any question is asked. For a unit "Box", a count of 1
    // reads "Box is used in 1 product. Remove it from all products first." and a count of 3 reads
    // "3 products".
    if (unit.productCount > 0) {
        const QString content = unit.name + QStringLiteral(" is used in ") + QString::number(unit.productCount)
            + QStringLiteral(" product") + (unit.productCount >= 2 ? QStringLiteral("s") : QString())
            + QStringLiteral(". Remove it from all products first.");
        // The answer is not looked at: with a single button there is nothing to decide, and the
        // job ends either way.
        co_await openDialog(new UnitDialog(page, QStringLiteral("Cannot Delete"), content, QString(), QStringLiteral("OK"), false));
        co_return;
    }
    ConfirmRequest ask;
    ask.title = QStringLiteral("Delete Unit?");
    // For a unit named "Box" with the symbol "bx" the question reads: Delete "Box (bx)"? This
    // cannot be undone.
    ask.message = QStringLiteral("Delete \"") + unit.name + u' ' + u'(' + unit.symbol + u')'
        + QStringLiteral("\"? This cannot be undone.");
    ask.confirmText = QStringLiteral("Delete");
    ask.destructive = true;
    // The page can be destroyed while the question is open, and Parts goes with it. This pointer
    // is a local of the coroutine, so it can be tested afterwards without touching Parts. The test
    // has to come before the cubit is used.
    QPointer<QWidget> alive(page);
    const ConfirmAnswer answer = co_await confirmAction(page, ask);
    if (!alive || !answer.confirmed)
        co_return;
    // Nothing waits on the outcome: it arrives as a message and a reloaded list.
    (void)cubit->deleteUnit(unit.id);
}

} // namespace zv
