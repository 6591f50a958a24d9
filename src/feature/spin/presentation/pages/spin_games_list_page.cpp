/*
 * Shows the spin games as cards below a row of overview statistics, and lets an admin create,
 * activate, delete and open them. State flows one way: the cubit signals a change, onState picks
 * loading, retry or list, renderStats and renderGames rebuild their widgets, and relayout puts
 * them into the grids. User actions go the other way, as coroutines that await a dialog or the
 * cubit and turn exceptions into app messages. The dialogs and the editor are reached through
 * replaceable services, which the constructor fills with the local functions when the caller
 * leaves them empty.
 */
#include "feature/spin/presentation/pages/spin_games_list_page.h"

#include "core/di/service_locator.h"
#include "core/errors/error_message.h"
#include "core/utils/display_format.h"
#include "core/routing/navigator.h"
#include "core/services/auth_service.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "feature/spin/data/models/spin_admin_models.h"
#include "feature/spin/domain/repositories/spin_admin_repository.h"
#include "feature/spin/presentation/cubit/spin_games_cubit.h"
#include "feature/spin/presentation/pages/spin_game_editor_page.h"
#include "feature/spin/presentation/widgets/spin_responsive_layout.h"
#include "feature/spin/presentation/widgets/spin_shared.h"
#include "shared/widgets/confirm_action.h"
#include "shared/widgets/admin_only_page.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/arc_spinner.h"
#include "shared/widgets/custom_app_bar.h"
#include "shared/widgets/custom_text_field.h"
#include "shared/widgets/dialog_answer.h"
#include "shared/widgets/easy_refresh_controller.h"
#include "shared/widgets/easy_refresher.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/widget_rebuild.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace zv {

namespace {

const QString kSpinListTag = QStringLiteral("[SpinGamesList]");
const QColor kSpinListRed(0xD6, 0x45, 0x45);
const QColor kSpinListGreen(0x2E, 0x9E, 0x5B);
const QColor kSpinListAmber(0xE0, 0xA5, 0x00);

// The round badge of a game: the wheel icon in its theme colour on a 15 % tint.
QLabel *spinListBadge(const QColor &colour, QWidget *parent)
{
    auto *badge = plainLabel(parent);
    badge->setFixedSize(44, 44);
    badge->setAlignment(Qt::AlignCenter);
    QColor tint = colour;
    tint.setAlphaF(0.15f);
    // The radius is half of the 44 pixel side, which makes the square a circle. HexArgb keeps the
    // alpha in the colour text; the plain name() would drop it and give a solid background.
    badge->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 22px; }").arg(tint.name(QColor::HexArgb)));
    badge->setPixmap(SvgIcon::pixmap(QStringLiteral("home_casino"), colour, 24, parent->devicePixelRatioF()));
    return badge;
}

QWidget *spinListStatusChip(const SpinGameStatus &status, QWidget *parent)
{
    auto *chip = plainLabel(QStringLiteral("● ") + t(status.key), parent);
    chip->setObjectName(QStringLiteral("spinGameStatus"));
    // The untranslated key stays readable here whatever language the chip's text is in.
    chip->setProperty("statusKey", status.key);
    QColor tint = status.colour;
    tint.setAlphaF(0.12f);
    chip->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 10px; padding: 2px 8px;"
                                       " font-size: 11px; font-weight: bold; }")
                            .arg(status.colour.name(), tint.name(QColor::HexArgb)));
    return chip;
}

// The four metrics of a card: one row from 300 wide, else two by two.
class SpinListMetrics final : public QWidget {
public:
    // The cells are built once from the game's values and never updated; a changed game gets a new
    // widget, since renderGames rebuilds its cards.
    SpinListMetrics(const SpinGameSummary &game, QWidget *parent) : QWidget(parent), m_grid(new QGridLayout(this))
    {
        m_grid->setContentsMargins(0, 0, 0, 0);
        m_grid->setSpacing(8);
        // Items reads as enabled over all, so 3 enabled out of 5 gives "3/5".
        const struct {
            QString value;
            const char *label;
            const char *icon;
            const char *name;
        } metrics[] = {
            {QString::number(game.enabledItemCount) + u'/' + QString::number(game.itemCount), "spin_admin.items", "grid_view", "spinMetricItems"},
            {fmt::count(game.totalSpins), "spin_admin.spins", "home_casino", "spinMetricSpins"},
            {spinWinRateText(game.winRate), "spin_admin.win_rate", "spin_trophy", "spinMetricWinRate"},
            {fmt::count(game.costPerSpin), "spin_admin.cost", "home_monetization", "spinMetricCost"}};
        for (const auto &metric : metrics) {
            auto *cell = new QWidget(this);
            auto *column = new QVBoxLayout(cell);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(1);
            auto *glyph = plainLabel(cell);
            glyph->setPixmap(SvgIcon::pixmap(QString::fromLatin1(metric.icon), spinMutedText(), 18, devicePixelRatioF()));
            column->addWidget(glyph, 0, Qt::AlignHCenter);
            auto *value = spinText(metric.value, 14, true, cell);
            value->setObjectName(QString::fromLatin1(metric.name));
            column->addWidget(value, 0, Qt::AlignHCenter);
            column->addWidget(spinText(t(metric.label), 11, false, cell, spinMutedText()), 0, Qt::AlignHCenter);
            m_cells.append(cell);
        }
        // Goes through although m_oneRow already starts as true, because m_placed is still false.
        // Without that flag the cells would stay out of the grid until the width fell below 300.
        place(true);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        // Takes the width from the event: 300 gives one row, 299 gives two by two.
        place(event->size().width() >= 300);
    }

private:
    // Puts the cells into the grid for the wanted shape, and returns early when that shape is
    // already in place, so that ordinary resizing doesn't disturb the layout. Two by two, cell 2
    // goes to row 1, column 0 and cell 3 to row 1, column 1.
    void place(bool oneRow)
    {
        if (m_oneRow == oneRow && m_placed)
            return;
        m_placed = true;
        m_oneRow = oneRow;
        for (QWidget *cell : m_cells)
            m_grid->removeWidget(cell);
        for (int i = 0; i < m_cells.size(); ++i)
            m_grid->addWidget(m_cells[i], oneRow ? 0 : i / 2, oneRow ? i : i % 2);
    }

    QGridLayout *m_grid;
    QList<QWidget *> m_cells;
    bool m_oneRow = true;
    // False until the first place() call, which must not be skipped.
    bool m_placed = false;
};

// The new-game dialog: one focused field and Create.
class SpinNameDialog final : public QDialog {
public:
    // Hangs the dialog on the anchor's top-level window rather than on the anchor itself; a null
    // anchor gives a dialog without a parent.
    explicit SpinNameDialog(QWidget *anchor) : QDialog(anchor ? anchor->window() : nullptr)
    {
        setObjectName(QStringLiteral("spinNameDialog"));
        // The dialog deletes itself once closed, so the typed text has to be read while the answer
        // is handled, as spinListPromptName does in its callback.
        setAttribute(Qt::WA_DeleteOnClose);
        setModal(true);
        setWindowTitle(t("spin_admin.new_game"));
        setMinimumWidth(360);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(24, 20, 24, 16);
        column->addWidget(spinText(t("spin_admin.new_game"), 18, true, this));
        m_field = new CustomTextField(t("spin_admin.name"), 1, this);
        m_field->setObjectName(QStringLiteral("spinNewGameName"));
        m_field->setAutofocus(true);
        spinDec(m_field);
        column->addWidget(m_field);
        auto *buttons = new QHBoxLayout;
        buttons->addStretch();
        auto *cancel = new QPushButton(t("common.cancel"), this);
        cancel->setObjectName(QStringLiteral("spinNewGameCancel"));
        // Buttons in a QDialog are auto-default unless told otherwise, and one with focus takes
        // over Return. Turning this off for Cancel leaves Create as the dialog's default.
        cancel->setAutoDefault(false);
        auto *create = new QPushButton(t("common.create"), this);
        create->setObjectName(QStringLiteral("spinNewGameCreate"));
        create->setProperty("variant", QStringLiteral("filled"));
        create->setDefault(true);
        buttons->addWidget(cancel);
        buttons->addWidget(create);
        column->addLayout(buttons);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        connect(create, &QPushButton::clicked, this, &QDialog::accept);
    }
    QString text() const { return m_field->text(); }

private:
    CustomTextField *m_field;
};

// Gives the text exactly as typed when the dialog was accepted, which may be empty or blank, and
// nullopt for any other result. Trimming and the check for a blank name are left to runCreate.
Job<std::optional<QString>> spinListPromptName(QWidget *from)
{
    co_return co_await openForAnswer(new SpinNameDialog(from), [](SpinNameDialog &dialog, int result) {
        return result == QDialog::Accepted ? std::optional<QString>(dialog.text()) : std::nullopt;
    });
}

// The name is taken by value because the coroutine's frame then owns a copy that lasts while the
// dialog is open; a reference could outlive its string.
Job<bool> spinListConfirmDelete(QWidget *from, QString name)
{
    // The one confirmation: Cancel is its default, so Return never deletes a game.
    ConfirmRequest ask;
    ask.title = t("spin_admin.delete_game");
    ask.message = t("spin_admin.delete_game_confirm", {{QStringLiteral("name"), name}});
    ask.affects = {name};
    ask.confirmText = t("common.delete");
    ask.destructive = true;
    const ConfirmAnswer answer = co_await confirmAction(from, ask);
    co_return answer.confirmed;
}

// Opens the editor on the Navigator that holds the given widget, and finishes without doing
// anything when there is none. runOpen awaits this before it reloads the list.
Job<> spinListPushEditor(QWidget *from, QString gameId)
{
    Navigator *navigator = Navigator::holding(from);
    if (!navigator)
        co_return;
    const std::shared_ptr<SpinAdminRepository> repository = sl().get<SpinAdminRepository>();
    // The guard page receives a function that builds the editor, not a finished editor. The lambda
    // holds its own copies of the repository pointer and the id, so it doesn't depend on this
    // coroutine's variables when it is called.
    auto *page = new AdminOnlyPage([repository, gameId] { return new SpinGameEditorPage(repository, gameId); },
                                   sl().get<AuthService>());
    co_await navigator->pushPage(page, RouteSettings{QStringLiteral("/spin-game-editor"), gameId});
}

} // namespace

// The order of the checks matters: inactive wins over everything else, then paused, then live. An
// active, enabled game with a single enabled item is still paused, as a live one needs at least
// two.
SpinGameStatus spinGameStatus(const SpinGameSummary &game)
{
    if (!game.isActive)
        return {QStringLiteral("spin_admin.status_inactive"), QColor(0x9E, 0x9E, 0x9E)};
    if (!game.isEnabled || game.enabledItemCount < 2)
        return {QStringLiteral("spin_admin.status_paused"), kSpinListAmber};
    return {QStringLiteral("spin_admin.status_live"), kSpinListGreen};
}

// Expects a fraction, not a percentage, and rounds halves away from zero: 0.375 becomes 37.5 and
// is shown as "38%".
QString spinWinRateText(double winRate)
{
    return QString::number(std::llround(winRate * 100)) + u'%';
}

// Zero counts as not negative and is green.
QColor spinNetCoinsColour(qint64 netCoins)
{
    return netCoins < 0 ? kSpinListRed : kSpinListGreen;
}

SpinGamesListPage::SpinGamesListPage(SpinGamesListServices services, QWidget *parent)
    : QWidget(parent), m_services(std::move(services))
{
    // The three optional services are filled in here, so the action methods can call them without
    // checking. The repository has no fallback and must come from the caller.
    if (!m_services.openEditor)
        m_services.openEditor = &spinListPushEditor;
    if (!m_services.promptName)
        m_services.promptName = &spinListPromptName;
    if (!m_services.confirmDelete)
        m_services.confirmDelete = &spinListConfirmDelete;
    m_cubit = std::make_shared<SpinGamesCubit>(m_services.repository);
    setObjectName(QStringLiteral("spinGamesListPage"));
    // A plain QWidget subclass doesn't paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    const ColorScheme &scheme = AppTheme::current().scheme();
    // Selecting by object name keeps the background on these two widgets; a bare rule would reach
    // the child widgets too.
    setStyleSheet(QStringLiteral("QWidget#spinGamesListPage, QWidget#spinGamesContent { background: %1; }")
                      .arg(scheme.surfaceContainerLow.name()));

    m_bar = new CustomAppBar(t("spin_admin.title"), this);
    m_bar->setObjectName(QStringLiteral("spinGamesBar"));
    m_newGame = new QPushButton(SvgIcon::icon(QStringLiteral("add"), scheme.primary, 18), t("spin_admin.new_game"), m_bar);
    m_newGame->setObjectName(QStringLiteral("spinNewGame"));
    m_newGame->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 18px;"
                                            " padding: 6px 14px; font-weight: bold; }")
                                 .arg(scheme.onPrimary.name(), scheme.primary.name()));
    m_bar->setActions({m_newGame});
    connect(m_newGame, &QPushButton::clicked, this, [this] { createGame(); });

    m_body = new QStackedWidget(this);
    m_loading = new QWidget(m_body);
    auto *loadingColumn = new QVBoxLayout(m_loading);
    auto *ring = new ArcSpinner(36, 4, 270, 900, m_loading);
    ring->setColor(spinPrimary());
    ring->setFixedSize(44, 44);
    loadingColumn->addWidget(ring, 0, Qt::AlignCenter);
    m_body->addWidget(m_loading);
    // Starts without a message; onState sets the error text before it shows this widget.
    m_retry = new SpinRetry(QString(), [this] { (void)m_cubit->load(); }, m_body);
    m_body->addWidget(m_retry);

    auto *listHost = new QWidget(m_body);
    auto *listHostLayout = new QVBoxLayout(listHost);
    listHostLayout->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(listHost);
    m_scroll->setObjectName(QStringLiteral("spinGamesScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Needs no parent here, because setWidget below hands it to the scroll area, which then owns
    // it.
    auto *outer = new QWidget;
    outer->setObjectName(QStringLiteral("spinGamesContent"));
    auto *outerRow = new QHBoxLayout(outer);
    outerRow->setContentsMargins(0, 0, 0, 0);
    m_content = new QWidget(outer);
    // Up to the content width, centred: the stretches take what is left.
    outerRow->addStretch(1);
    outerRow->addWidget(m_content, 1000, Qt::AlignTop);
    outerRow->addStretch(1);
    auto *column = new QVBoxLayout(m_content);
    column->setSpacing(16);
    m_statsBox = new QWidget(m_content);
    m_statsBox->setObjectName(QStringLiteral("spinOverviewStats"));
    m_statsGrid = new QGridLayout(m_statsBox);
    m_statsGrid->setContentsMargins(0, 0, 0, 0);
    m_statsGrid->setSpacing(12);
    m_statsBox->setVisible(false);
    column->addWidget(m_statsBox);
    column->addWidget(spinText(t("spin_admin.games"), 17, true, m_content));
    m_noGames = spinText(t("spin_admin.no_games"), 14, false, m_content, spinMutedText());
    m_noGames->setObjectName(QStringLiteral("spinNoGames"));
    m_noGames->setAlignment(Qt::AlignCenter);
    m_noGames->setMinimumHeight(80);
    column->addWidget(m_noGames);
    m_gamesBox = new QWidget(m_content);
    m_gamesGrid = new QGridLayout(m_gamesBox);
    m_gamesGrid->setContentsMargins(0, 0, 0, 0);
    m_gamesGrid->setSpacing(12);
    column->addWidget(m_gamesBox);
    column->addStretch();
    m_scroll->setWidget(outer);
    // Shared between the page and the refresher: the refresher calls runRefresh, which reports the
    // outcome back through this controller.
    m_refreshController = std::make_shared<EasyRefreshController>();
    m_refresher = new EasyRefresher(m_refreshController, m_scroll, listHost);
    m_refresher->setObjectName(QStringLiteral("spinGamesRefresher"));
    m_refresher->setHasMore(false);
    m_refresher->setOnRefresh([this] { (void)runRefresh(); });
    listHostLayout->addWidget(m_refresher);
    // The third widget added, so its index is 2, the number onState uses to show the list. A page
    // inserted before it would break that.
    m_body->addWidget(listHost);

    // A child of the page that belongs to no layout, so that it can float over the list. relayout
    // has to size, place and raise it.
    m_fab = new QPushButton(SvgIcon::icon(QStringLiteral("add"), scheme.onPrimary, 18), t("spin_admin.new_game"), this);
    m_fab->setObjectName(QStringLiteral("spinNewGameFab"));
    m_fab->setProperty("variant", QStringLiteral("filled"));
    m_fab->setMinimumHeight(48);
    m_fab->setVisible(false);
    connect(m_fab, &QPushButton::clicked, this, [this] { createGame(); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    layout->addWidget(m_body, 1);

    connect(m_cubit.get(), &StateHolder::stateChanged, this, [this] { onState(); });
    // The connection reports later changes only, so the state the cubit already has is drawn by
    // hand. This must come last, since onState uses the widgets built above.
    onState();
}

SpinGamesListPage::~SpinGamesListPage()
{
    // A running coroutine may hold its own shared pointer to the cubit, so the cubit can outlive
    // the page and is closed explicitly here instead of relying on its destruction.
    m_cubit->close();
}

// Sets just the repository from the service locator; the constructor supplies the remaining
// services.
SpinGamesListPage *SpinGamesListPage::fromRegistry(QWidget *parent)
{
    SpinGamesListServices services;
    services.repository = sl().get<SpinAdminRepository>();
    return new SpinGamesListPage(std::move(services), parent);
}

void SpinGamesListPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

// Fits the page to its present width: which new-game button shows, how many columns each grid has
// and how tall the tiles and cards are. It runs on resize and after each state change, so it has
// to give the same result when repeated.
void SpinGamesListPage::relayout()
{
    const SpinResponsive layout = SpinResponsive::of(this);
    layout.applyPageBody(m_content);
    m_content->layout()->setContentsMargins(layout.listPadding());
    const bool phone = layout.isPhone();
    // One of the two new-game buttons shows at a time: the floating one on a phone, the one in the
    // bar otherwise.
    m_newGame->setVisible(!phone);
    m_fab->setVisible(phone);
    if (phone) {
        // No layout sizes this button, so it takes its own size hint first; the position, 16
        // pixels in from the right and bottom edges, is worked out from that size. Raising it
        // keeps it above the list.
        m_fab->adjustSize();
        m_fab->move(width() - m_fab->width() - 16, height() - m_fab->height() - 16);
        m_fab->raise();
    }
    // The width left for the grids: the viewport or the content limit, whichever is smaller, less
    // the padding on both sides. QWIDGETSIZE_MAX stands for no limit.
    const int available = std::min(m_scroll->viewport()->width(), layout.maxContentWidth().value_or(QWIDGETSIZE_MAX)) -
                          layout.pagePadding() * 2;
    const int statColumns = layout.statGridColumns();
    // The 12 is the grid spacing set in the constructor, and the two must agree. With 868
    // available and 4 columns, the three gaps take 36 and each tile gets 208; a ratio of 1.9 then
    // makes it 109 high.
    const int statWidth = (available - 12 * (statColumns - 1)) / std::max(1, statColumns);
    const double statRatio = layout.isDesktop() ? 2.2 : 1.9;
    for (int i = 0; i < m_statTiles.size(); ++i) {
        // Adding a widget that the grid already holds moves it to the new cell, so repeated calls
        // don't duplicate tiles. With 2 columns, tile 3 goes to row 1, column 1.
        m_statsGrid->addWidget(m_statTiles[i], i / statColumns, i % statColumns);
        // Never below 70, so narrow columns can't squash the tile's text.
        m_statTiles[i]->setFixedHeight(std::max(70, int(statWidth / statRatio)));
    }
    const int gameColumns = layout.gamesGridColumns();
    const int cardWidth = (available - 12 * (gameColumns - 1)) / std::max(1, gameColumns);
    for (int i = 0; i < m_gameCards.size(); ++i) {
        m_gamesGrid->addWidget(m_gameCards[i], i / gameColumns, i % gameColumns);
        // Cards get a minimum height rather than a fixed one, so longer content can still grow
        // them. With 868 available and 2 columns a card is 428 wide, and off the desktop at least
        // 317 high.
        if (gameColumns > 1)
            m_gameCards[i]->setMinimumHeight(int(cardWidth / (layout.isDesktop() ? 1.55 : 1.35)));
        else
            m_gameCards[i]->setMinimumHeight(0);
    }
    // Goes over four columns, not just those in use, because a column keeps its stretch when it
    // empties. Going from 4 to 2 columns would otherwise leave half the width blank.
    for (int c = 0; c < 4; ++c) {
        m_statsGrid->setColumnStretch(c, c < statColumns ? 1 : 0);
        m_gamesGrid->setColumnStretch(c, c < gameColumns ? 1 : 0);
    }
}

// Loading and retry replace the list only while there are no games to show. Once there are, a
// reload or an error leaves them on screen. An empty list with neither loading nor error falls
// through to the list page and its "no games" text.
void SpinGamesListPage::onState()
{
    const SpinGamesState &state = m_cubit->state();
    if (state.games.isEmpty() && state.loading) {
        m_body->setCurrentWidget(m_loading);
    } else if (state.games.isEmpty() && state.error) {
        m_retry->setMessage(*state.error);
        m_body->setCurrentWidget(m_retry);
    } else {
        m_body->setCurrentIndex(2);
    }
    renderStats();
    renderGames();
    // Has to follow both render calls: they create tiles and cards but give them no grid cell.
    relayout();
}

void SpinGamesListPage::renderStats()
{
    const std::optional<SpinStats> &stats = m_cubit->state().stats;
    m_statsBox->setVisible(stats.has_value());
    for (QWidget *tile : m_statTiles)
        retireWidget(tile);
    // Emptied at once, even when no stats follow, because relayout goes through this list and
    // would put retired tiles back into the grid.
    m_statTiles.clear();
    if (!stats)
        return;
    const QColor primary = spinPrimary();
    m_statTiles = {new SpinStatTile(t("spin_admin.total_spins"), fmt::count(stats->totalSpins), QStringLiteral("home_casino"),
                                    primary, m_statsBox),
                   new SpinStatTile(t("spin_admin.spins_today"), fmt::count(stats->spinsToday),
                                    QStringLiteral("home_calendar_week"), primary, m_statsBox),
                   new SpinStatTile(t("spin_admin.coins_spent"), fmt::count(stats->coinsSpent), QStringLiteral("arrow_down"),
                                    kSpinListRed, m_statsBox),
                   new SpinStatTile(t("spin_admin.net_coins"), fmt::count(stats->netCoins), QStringLiteral("home_wallet"),
                                    spinNetCoinsColour(stats->netCoins), m_statsBox)};
    // Matched to the tiles by position, so both lists must keep the same order and length.
    const char *names[] = {"spinStatTotalSpins", "spinStatSpinsToday", "spinStatCoinsSpent", "spinStatNetCoins"};
    for (int i = 0; i < m_statTiles.size(); ++i)
        m_statTiles[i]->setObjectName(QString::fromLatin1(names[i]));
}

// Replaces the cards with new ones for the current games instead of updating them. The new cards
// stay without a grid cell until relayout runs.
void SpinGamesListPage::renderGames()
{
    const QList<SpinGameSummary> &games = m_cubit->state().games;
    // A card's own menu may be what changed the state.
    for (QWidget *card : m_gameCards)
        retireWidget(card);
    m_gameCards.clear();
    m_noGames->setVisible(games.isEmpty());
    m_gamesBox->setVisible(!games.isEmpty());
    for (const SpinGameSummary &game : games) {
        auto *card = new SpinCard(m_gamesBox, true);
        card->setObjectName(QStringLiteral("spinGameCard"));
        card->setProperty("gameId", game.id);
        auto *head = new QHBoxLayout;
        head->setSpacing(12);
        head->addWidget(spinListBadge(spinHex(game.themeColor), card), 0, Qt::AlignTop);
        auto *names = new QVBoxLayout;
        names->setSpacing(4);
        auto *name = spinLine(game.name, 16, true, card);
        name->setObjectName(QStringLiteral("spinGameName"));
        names->addWidget(name);
        names->addWidget(spinListStatusChip(spinGameStatus(game), card), 0, Qt::AlignLeft);
        head->addLayout(names, 1);
        auto *menuButton = new QToolButton(card);
        menuButton->setObjectName(QStringLiteral("spinGameMenu"));
        menuButton->setIcon(SvgIcon::icon(QStringLiteral("more_vert"), spinMutedText(), 20));
        menuButton->setAutoRaise(true);
        // Owned by the card, so a rebuilt list doesn't leave old menus behind.
        auto *menu = new QMenu(card);
        menu->setObjectName(QStringLiteral("spinGameMenuList"));
        QAction *toggle = menu->addAction(t(game.isActive ? "spin_admin.deactivate" : "spin_admin.activate"));
        toggle->setObjectName(QStringLiteral("toggle"));
        QAction *remove = menu->addAction(t("common.delete"));
        remove->setObjectName(QStringLiteral("delete"));
        // The handlers run later, when the state's list may have been replaced and the loop's
        // reference is no longer valid. They keep a copy of the id, and toggleGame and deleteGame
        // look the game up again.
        const QString id = game.id;
        connect(toggle, &QAction::triggered, this, [this, id] { toggleGame(id); });
        connect(remove, &QAction::triggered, this, [this, id] { deleteGame(id); });
        // Opens at the button's lower left corner. popup() returns at once, so no nested event
        // loop runs inside the click handler.
        connect(menuButton, &QToolButton::clicked, menu, [menu, menuButton] {
            menu->popup(menuButton->mapToGlobal(QPoint(0, menuButton->height())));
        });
        head->addWidget(menuButton, 0, Qt::AlignTop);
        card->column()->addLayout(head);
        card->column()->addStretch();
        card->column()->addWidget(new SpinListMetrics(game, card));
        connect(card, &SpinCard::tapped, this, [this, id] { openEditor(id); });
        m_gameCards.append(card);
    }
}

// Returns a copy of the game as it stands now, or nullopt when it has gone since the card was
// drawn; toggling or deleting it then does nothing.
std::optional<SpinGameSummary> SpinGamesListPage::gameOf(const QString &id) const
{
    for (const SpinGameSummary &game : m_cubit->state().games)
        if (game.id == id)
            return game;
    return std::nullopt;
}

// A failed load is read from the state's error here, not from an exception. The controller is told
// of either outcome, so that the refresher can end its refresh.
Job<> SpinGamesListPage::runRefresh()
{
    co_await m_cubit->load();
    if (m_cubit->state().error)
        m_refreshController->refreshFailed();
    else
        m_refreshController->refreshCompleted();
}

void SpinGamesListPage::createGame()
{
    (void)runCreate();
}

Job<> SpinGamesListPage::runCreate()
{
    // Local copies of the cubit and the prompt keep both alive while the coroutine is suspended,
    // without reaching through the page.
    const auto cubit = m_cubit;
    const auto prompt = m_services.promptName;
    const std::optional<QString> typed = co_await prompt(this);
    // Cancelling and a blank name both end here without a message. "  Lucky  " passes and is sent
    // as "Lucky".
    if (!typed || typed->trimmed().isEmpty())
        co_return;
    try {
        const QString id = co_await cubit->createGame(typed->trimmed());
        // An empty id opens no editor and shows no error.
        if (!id.isEmpty())
            openEditor(id);
    } catch (const std::exception &e) {
        qInfo().noquote() << kSpinListTag << "create failed:" << QString::fromUtf8(e.what());
        AppMessage::error(this, errorMessage(e));
    }
}

void SpinGamesListPage::toggleGame(const QString &id)
{
    if (const std::optional<SpinGameSummary> game = gameOf(id))
        (void)runToggle(*game);
}

// Takes the game by value, so the coroutine works on its own copy even if the state's list is
// replaced while it waits. Success shows no message here, unlike a deletion.
Job<> SpinGamesListPage::runToggle(SpinGameSummary game)
{
    const auto cubit = m_cubit;
    try {
        co_await cubit->toggleActive(game);
    } catch (const std::exception &e) {
        qInfo().noquote() << kSpinListTag << "switch failed:" << QString::fromUtf8(e.what());
        AppMessage::error(this, errorMessage(e));
    }
}

void SpinGamesListPage::deleteGame(const QString &id)
{
    if (const std::optional<SpinGameSummary> game = gameOf(id))
        (void)runDelete(*game);
}

Job<> SpinGamesListPage::runDelete(SpinGameSummary game)
{
    const auto cubit = m_cubit;
    const auto confirm = m_services.confirmDelete;
    // Awaited outside the try block, so only failures of the deletion itself are reported as
    // errors below.
    const bool yes = co_await confirm(this, game.name);
    if (!yes)
        co_return;
    try {
        co_await cubit->deleteGame(game.id);
        // Reached only when the awaited deletion didn't throw.
        AppMessage::success(this, t("spin_admin.game_deleted"));
    } catch (const std::exception &e) {
        qInfo().noquote() << kSpinListTag << "delete failed:" << QString::fromUtf8(e.what());
        AppMessage::error(this, errorMessage(e));
    }
}

void SpinGamesListPage::openEditor(const QString &id)
{
    (void)runOpen(id);
}

// Waits for the editor's job to end before reloading, so that changes made there show up in the
// cards and statistics. The id is a by-value copy, since the caller's string may be gone by then.
Job<> SpinGamesListPage::runOpen(QString id)
{
    const auto open = m_services.openEditor;
    co_await open(this, id);
    co_await m_cubit->load();
}

} // namespace zv
