/*
 * Builds the page on which one spin game is edited and keeps it in step with the editor cubit. The
 * widgets are made once in the constructor; after that a state change runs onState, which picks
 * the loading, retry or editing view and brings weights, items and statistics up to date. Typed
 * settings travel the other way, straight into the shared game, and are sent only by saveSettings,
 * while item edits, drops and the live switch go out through their own run methods. A resize runs
 * arrange and placeFab, which move the existing cards and buttons instead of making new ones.
 */
#include "feature/spin/presentation/pages/spin_game_editor_page.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "feature/spin/data/models/spin_admin_models.h"
#include "feature/spin/presentation/cubit/spin_game_editor_cubit.h"
#include "feature/spin/presentation/widgets/spin_responsive_layout.h"
#include "feature/spin/presentation/widgets/spin_shared.h"
#include "shared/widgets/confirm_action.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/number_field_check.h"
#include "shared/widgets/app_network_image.h"
#include "shared/widgets/arc_spinner.h"
#include "shared/widgets/custom_app_bar.h"
#include "shared/widgets/custom_text_field.h"
#include "shared/widgets/dialog_answer.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/unsaved_input.h"
#include "shared/widgets/widget_rebuild.h"

#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace zv {

namespace {

// A yes-or-no question; any other way out is a no.

} // namespace

// The share is a fraction of all spins: 3 of 12 gives 0.25, which spinChanceText words. Without
// any spins it is 0, which avoids a division by zero.
QString spinSliceText(qint64 count, qint64 totalSpins)
{
    const double share = totalSpins > 0 ? double(count) / double(totalSpins) : 0;
    return QString::number(count) + QStringLiteral("  ·  ") + spinChanceText(share);
}

std::optional<QString> spinWholeNumberProblem(const QString &text)
{
    if (spinParseWhole(text))
        return std::nullopt;
    return t("spin_admin.whole_number");
}

// Disabled items and items of weight 0 do not count, so a wheel that has only those, or no items
// at all, has no prize.
bool spinHasPrize(const SpinGameDetail &game)
{
    for (const auto &item : game.items)
        if (item.isEnabled && item.weight > 0)
            return true;
    return false;
}

// The whole-number check comes first, so a text that fails it gets that message and is never
// measured against the rule. Only a whole number can earn the rule's own problem text.
std::optional<QString> spinNumberProblem(const QString &text, const NumberRule &rule)
{
    if (!spinParseWhole(text))
        return t("spin_admin.whole_number");
    const NumberReading reading = readNumber(text, rule);
    return reading.ok() ? std::nullopt : std::optional<QString>(reading.problem);
}

// The cubit's messages are either keys or ready text. The prefix tells them apart: a key is
// translated, and the text of a failure is shown as it came.
QString spinShown(const QString &message)
{
    return message.startsWith(QLatin1String("spin_admin.")) ? t(message) : message;
}

SpinGameEditorPage::SpinGameEditorPage(std::shared_ptr<SpinAdminRepository> repository, QString gameId,
                                       SpinItemEditorServices sheetServices, QWidget *parent)
    : QWidget(parent), m_cubit(std::make_shared<SpinGameEditorCubit>(std::move(repository), std::move(gameId))),
      m_sheetServices(std::move(sheetServices))
{
    // Leaving with unsaved edits asks first.
    guardUnsavedInput(this);
    setObjectName(QStringLiteral("spinGameEditorPage"));
    setAttribute(Qt::WA_StyledBackground);
    const ColorScheme &scheme = AppTheme::current().scheme();
    setStyleSheet(QStringLiteral("QWidget#spinGameEditorPage, QWidget#spinEditorContent { background: %1; }")
                      .arg(scheme.surfaceContainerLow.name()));

    m_bar = new CustomAppBar(t("spin_admin.title"), this);
    m_bar->setObjectName(QStringLiteral("spinEditorBar"));
    m_liveToggle = new QWidget(m_bar);
    m_liveToggle->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *toggleRow = new QHBoxLayout(m_liveToggle);
    toggleRow->setContentsMargins(0, 0, 8, 0);
    m_liveLabel = spinText(QString(), 14, true, m_liveToggle, scheme.onPrimary);
    m_liveLabel->setObjectName(QStringLiteral("spinLiveLabel"));
    toggleRow->addWidget(m_liveLabel);
    m_liveSwitch = new QCheckBox(m_liveToggle);
    m_liveSwitch->setObjectName(QStringLiteral("spinLiveSwitch"));
    toggleRow->addWidget(m_liveSwitch);
    m_bar->setActions({m_liveToggle});
    m_liveLabel->setVisible(false);
    m_liveSwitch->setVisible(false);
    // Bound to clicked, which setChecked does not emit. Setting the box from here or from onState
    // therefore cannot start another toggle.
    connect(m_liveSwitch, &QCheckBox::clicked, this, [this] {
        // The switch shows the game's flag, never its own click.
        if (m_cubit->state().game)
            m_liveSwitch->setChecked(m_cubit->state().game->isActive);
        // Ignored while an item request runs; the box has already been put back to the game's flag
        // above, so it does not show a change that was not made.
        if (m_cubit->state().busyItems)
            return;
        // A wheel with nothing to win cannot go live.
        if (const auto &game = m_cubit->state().game; game && !game->isActive && !spinHasPrize(*game)) {
            AppMessage::error(this, QStringLiteral("Add at least one enabled item with a weight before going live"));
            return;
        }
        (void)runToggle();
    });

    // One of three views is on top at a time: the ring, the retry message or the scrolling editor.
    // onState chooses it.
    m_body = new QStackedWidget(this);
    m_loading = new QWidget(m_body);
    auto *loadingColumn = new QVBoxLayout(m_loading);
    auto *ring = new ArcSpinner(36, 4, 270, 900, m_loading);
    ring->setColor(spinPrimary());
    ring->setFixedSize(44, 44);
    loadingColumn->addWidget(ring, 0, Qt::AlignCenter);
    m_body->addWidget(m_loading);
    m_retry = new SpinRetry(QString(), [this] { (void)m_cubit->load(); }, m_body);
    m_body->addWidget(m_retry);

    m_scroll = new QScrollArea(m_body);
    m_scroll->setObjectName(QStringLiteral("spinEditorScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *outer = new QWidget;
    outer->setObjectName(QStringLiteral("spinEditorContent"));
    auto *outerRow = new QHBoxLayout(outer);
    outerRow->setContentsMargins(0, 0, 0, 0);
    m_content = new QWidget(outer);
    // Up to the content width, centred: the stretches take what is left.
    outerRow->addStretch(1);
    outerRow->addWidget(m_content, 1000, Qt::AlignTop);
    outerRow->addStretch(1);
    m_scroll->setWidget(outer);
    m_body->addWidget(m_scroll);

    auto *general = new SpinCard(m_content);
    general->setObjectName(QStringLiteral("spinGeneralCard"));
    buildGeneralCard(general, general->column());
    m_generalCard = general;

    auto *weights = new SpinCard(m_content);
    weights->setObjectName(QStringLiteral("spinWeightCard"));
    auto *weightHeader = new QHBoxLayout;
    weightHeader->addWidget(spinText(t("spin_admin.items"), 15, true, weights), 1);
    m_totalWeight = spinText(QString(), 12, false, weights, spinMutedText());
    m_totalWeight->setObjectName(QStringLiteral("spinTotalWeight"));
    weightHeader->addWidget(m_totalWeight);
    weights->column()->addLayout(weightHeader);
    m_weightBar = new SpinWeightBar(weights);
    weights->column()->addWidget(m_weightBar);
    auto *normalized = spinText(t("spin_admin.weights_normalized"), 12, false, weights, spinMutedText());
    normalized->setWordWrap(true);
    weights->column()->addWidget(normalized);
    m_weightCard = weights;

    auto *items = new QWidget(m_content);
    items->setObjectName(QStringLiteral("spinItemsSection"));
    auto *itemsColumn = new QVBoxLayout(items);
    itemsColumn->setContentsMargins(0, 0, 0, 0);
    itemsColumn->setSpacing(12);
    auto *itemsHeader = new QHBoxLayout;
    itemsHeader->addWidget(spinText(t("spin_admin.items"), 16, true, items), 1);
    m_addItem = new QPushButton(SvgIcon::icon(QStringLiteral("add"), scheme.onPrimary, 18), t("spin_admin.add_item"), items);
    m_addItem->setObjectName(QStringLiteral("spinAddItem"));
    m_addItem->setProperty("variant", QStringLiteral("filled"));
    m_addItem->setAutoDefault(false);
    itemsHeader->addWidget(m_addItem);
    itemsColumn->addLayout(itemsHeader);
    m_items = new SpinItemsList(items);
    itemsColumn->addWidget(m_items);
    m_itemsCard = items;
    connect(m_addItem, &QPushButton::clicked, this, [this] { editItem(std::nullopt); });
    // The row index is checked against the game as it is now, since the list may have been drawn
    // from an earlier one. An index past the end is ignored.
    connect(m_items, &SpinItemsList::editRequested, this, [this](int index) {
        const auto &game = m_cubit->state().game;
        if (game && index < game->items.size())
            editItem(game->items.at(index));
    });
    // An item without an id is skipped, because the id is what the delete request needs.
    connect(m_items, &SpinItemsList::deleteRequested, this, [this](int index) {
        const auto &game = m_cubit->state().game;
        if (game && index < game->items.size() && game->items.at(index).id)
            (void)runDelete(*game->items.at(index).id);
    });
    connect(m_items, &SpinItemsList::dropped, this, [this](int from, int drop) {
        (void)runReorder(from, drop);
    });

    auto *distribution = new SpinCard(m_content);
    distribution->setObjectName(QStringLiteral("spinDistributionCard"));
    distribution->column()->addWidget(spinText(t("spin_admin.distribution"), 15, true, distribution));
    distribution->column()->addWidget(spinText(t("spin_admin.actual_outcomes"), 12, false, distribution, spinMutedText()));
    auto *rows = new QWidget(distribution);
    m_distributionRows = new QVBoxLayout(rows);
    m_distributionRows->setContentsMargins(0, 0, 0, 0);
    m_distributionRows->setSpacing(6);
    distribution->column()->addWidget(rows);
    m_distributionCard = distribution;
    // Hidden until statistics arrive; renderStats decides from then on.
    m_distributionCard->setVisible(false);

    // The child of the page itself and in no layout, so that it can float above the scrolling
    // body. Its place is worked out by hand in placeFab.
    m_fab = new QPushButton(SvgIcon::icon(QStringLiteral("add"), scheme.onPrimary, 18), t("spin_admin.add_item"), this);
    m_fab->setObjectName(QStringLiteral("spinAddItemFab"));
    m_fab->setProperty("variant", QStringLiteral("filled"));
    m_fab->setMinimumHeight(48);
    m_fab->setVisible(false);
    connect(m_fab, &QPushButton::clicked, this, [this] { editItem(std::nullopt); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    layout->addWidget(m_body, 1);

    // The first arrange puts the cards into the content widget, and the first onState shows the
    // state the cubit is already in, for which no signal will come.
    connect(m_cubit.get(), &StateHolder::stateChanged, this, [this] { onState(); });
    arrange();
    onState();
}

// A running coroutine holds its own pointer to the cubit, so letting go of m_cubit need not end
// it. Closing it here does not wait for the last holder.
SpinGameEditorPage::~SpinGameEditorPage()
{
    m_cubit->close();
}

// Creates the settings fields and ties each to its member of the game. The order cost, free, most,
// priority is shared by the tables below, by m_numbers and by fillGeneral; a change to one of them
// must be made in all.
void SpinGameEditorPage::buildGeneralCard(QWidget *card, QVBoxLayout *column)
{
    column->addWidget(spinText(t("spin_admin.general"), 16, true, card));
    const QPointer<SpinGameEditorCubit> cubit(m_cubit.get());
    // Keystrokes go straight into the game shown, without a new state.
    const auto write = [cubit](const std::function<void(SpinGameDetail &)> &change) {
        // The state is read-only here, but the game behind its pointer is not, so this alters the
        // very object the views show. Before a game is loaded there is nothing to write to and the
        // text is dropped.
        if (cubit && cubit->state().game)
            change(*cubit->state().game);
    };
    const auto textField = [this, card](const QString &name, const char *label) {
        auto *field = new CustomTextField(t(label), 1, card);
        field->setObjectName(name);
        spinDec(field);
        // Return in a single-line editor saves like the button does. An editor of another kind
        // gets no such connection, as the cast then yields null.
        if (auto *line = qobject_cast<QLineEdit *>(field->editor()))
            connect(line, &QLineEdit::returnPressed, this, [this] { saveSettings(); });
        return field;
    };
    m_name = textField(QStringLiteral("spinName"), "spin_admin.name");
    connect(m_name, &CustomTextField::textChanged, this, [write](const QString &text) { write([&](SpinGameDetail &g) { g.name = text; }); });
    column->addWidget(m_name);
    m_descEn = textField(QStringLiteral("spinDescEn"), "spin_admin.desc_en");
    m_descKm = textField(QStringLiteral("spinDescKm"), "spin_admin.desc_km");
    connect(m_descEn, &CustomTextField::textChanged, this,
            [write](const QString &text) { write([&](SpinGameDetail &g) { g.descriptionEn = text; }); });
    connect(m_descKm, &CustomTextField::textChanged, this,
            [write](const QString &text) { write([&](SpinGameDetail &g) { g.descriptionKm = text; }); });
    m_rows.append(new SpinResponsiveRow({m_descEn, m_descKm}, 12, card));
    column->addWidget(m_rows.last());

    auto *enabledRow = new QHBoxLayout;
    auto *enabledTexts = new QVBoxLayout;
    enabledTexts->setSpacing(0);
    enabledTexts->addWidget(spinText(t("spin_admin.enabled"), 14, true, card));
    auto *enabledHint = spinText(t("spin_admin.enabled_hint"), 12, false, card, spinMutedText());
    enabledHint->setWordWrap(true);
    enabledTexts->addWidget(enabledHint);
    enabledRow->addLayout(enabledTexts, 1);
    m_enabled = new QCheckBox(card);
    m_enabled->setObjectName(QStringLiteral("spinEnabled"));
    enabledRow->addWidget(m_enabled);
    column->addLayout(enabledRow);
    // Unlike the text fields this goes through mutate, so the views are told at once. fillGeneral
    // has to block the signal, or filling the box would count as an edit.
    connect(m_enabled, &QCheckBox::toggled, this, [cubit](bool on) {
        if (cubit)
            cubit->mutate([on](SpinGameDetail &g) { g.isEnabled = on; });
    });

    using Setter = void (*)(SpinGameDetail &, qint64);
    // The lambdas capture nothing, so they convert to plain function pointers, and one loop can
    // build all four fields from the table.
    const std::pair<const char *, Setter> numbers[] = {
        {"spin_admin.cost_per_spin", [](SpinGameDetail &g, qint64 v) { g.costPerSpin = v; }},
        {"spin_admin.free_per_day", [](SpinGameDetail &g, qint64 v) { g.freeSpinsPerDay = v; }},
        {"spin_admin.max_per_day", [](SpinGameDetail &g, qint64 v) { g.maxSpinsPerDay = v; }},
        {"spin_admin.priority", [](SpinGameDetail &g, qint64 v) { g.priority = v; }}};
    const QString names[] = {QStringLiteral("spinCostPerSpin"), QStringLiteral("spinFreePerDay"), QStringLiteral("spinMaxPerDay"),
                             QStringLiteral("spinPriority")};
    // Cost in coins, free and most spins a day as counts, priority a whole number either way.
    const NumberRule rules[] = {numberRule(NumberKind::coins), numberRule(NumberKind::count),
                                numberRule(NumberKind::count), NumberRule{-1'000'000, 1'000'000, true, true}};
    for (int i = 0; i < 4; ++i) {
        CustomTextField *field = textField(names[i], numbers[i].first);
        field->setKeyboardType(Qt::ImhPreferNumbers);
        const NumberRule rule = rules[i];
        if (i == 1) {
            // The free spins of a day are some of its spins: never more than the most a day.
            field->setValidator([this, rule](const QString &text) -> std::optional<QString> {
                if (const std::optional<QString> problem = spinNumberProblem(text, rule))
                    return problem;
                // The other field is looked up when the check runs, not when it is set, because it
                // is created one turn later in this loop. Until then value(2) gives null and an
                // empty text is read instead.
                const NumberReading most = readNumber(m_numbers.value(2) ? m_numbers.value(2)->text() : QString(),
                                                      numberRule(NumberKind::count));
                const NumberReading free = readNumber(text, rule);
                // With a most of 5, 8 free spins are refused and the message names 5, while 5 free
                // spins pass. A most of 0 puts no bound on the free spins here.
                if (most.value && free.value && *most.value > 0 && *free.value > *most.value)
                    return QStringLiteral("Must not be above the most spins a day (%1)").arg(qint64(*most.value));
                return std::nullopt;
            });
        } else {
            field->setValidator([rule](const QString &text) { return spinNumberProblem(text, rule); });
        }
        const Setter set = numbers[i].second;
        // The number is stored only when it parses and passes the field's rule, so after a bad
        // keystroke the game keeps the last good value while the field shows what was typed. The
        // second validate is for text that does not parse: there the condition stops early and the
        // first one is never reached.
        connect(field, &CustomTextField::textChanged, this, [write, field, set](const QString &text) {
            // A text that is no whole number is shown as such and never stored.
            if (const std::optional<qint64> value = spinParseWhole(text); value && field->validate())
                write([&](SpinGameDetail &g) { set(g, *value); });
            field->validate();
        });
        m_numbers.append(field);
    }
    m_rows.append(new SpinResponsiveRow({m_numbers[0], m_numbers[1]}, 12, card));
    column->addWidget(m_rows.last());
    m_rows.append(new SpinResponsiveRow({m_numbers[2], m_numbers[3]}, 12, card));
    column->addWidget(m_rows.last());

    m_save = new QPushButton(SvgIcon::icon(QStringLiteral("save"), spinOnPrimary(), 18), t("spin_admin.save_settings"), card);
    m_save->setObjectName(QStringLiteral("spinSaveSettings"));
    m_save->setProperty("variant", QStringLiteral("filled"));
    m_save->setMinimumHeight(48);
    m_save->setAutoDefault(false);
    // The ring sits in a layout inside the button. onState empties the button's text and icon
    // during a save, so the ring stands there alone.
    auto *inner = new QHBoxLayout(m_save);
    m_saveBusy = new ArcSpinner(18, 2, 270, 900, m_save);
    m_saveBusy->setColor(spinOnPrimary());
    m_saveBusy->setFixedSize(22, 22);
    m_saveBusy->setVisible(false);
    inner->addWidget(m_saveBusy, 0, Qt::AlignCenter);
    column->addWidget(m_save);
    connect(m_save, &QPushButton::clicked, this, [this] { saveSettings(); });
}

// The floating button is in no layout, so it has to be placed again whenever the page changes
// size.
void SpinGameEditorPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange();
    placeFab();
}

// Fits the page to its present width. The cards are moved between a one-column and a two-column
// layout, never rebuilt, so typed text and the connections to the fields survive the change.
void SpinGameEditorPage::arrange()
{
    const SpinResponsive layout = SpinResponsive::of(this);
    for (SpinResponsiveRow *row : m_rows)
        row->setPhone(layout.isPhone());
    layout.applyPageBody(m_content);
    // m_twoColumn is empty before the first call and then equals neither answer, so the first call
    // goes on to build a layout. Later calls that keep the same mode only renew the margins, which
    // spares a rebuild on each step of a resize.
    if (m_twoColumn == layout.useTwoColumnEditor()) {
        const QMargins pad = layout.listPadding(110);
        if (m_content->layout())
            m_content->layout()->setContentsMargins(pad);
        return;
    }
    m_twoColumn = layout.useTwoColumnEditor();
    // A widget takes a new layout only once the old one is gone. Deleting the entries frees only
    // the layout's own items; the cards stay children of the content widget. The inner loop
    // empties the columns of the two-column form, which nests one level deep; a deeper layout
    // would need more than this.
    if (QLayout *old = m_content->layout()) {
        while (QLayoutItem *entry = old->takeAt(0)) {
            if (QLayout *child = entry->layout())
                while (QLayoutItem *inner = child->takeAt(0))
                    delete inner;
            delete entry;
        }
        delete old;
    }
    const QMargins pad = layout.listPadding(110);
    if (*m_twoColumn) {
        auto *row = new QHBoxLayout(m_content);
        row->setContentsMargins(pad);
        row->setSpacing(20);
        auto *left = new QVBoxLayout;
        left->setSpacing(16);
        left->addWidget(m_generalCard);
        left->addWidget(m_weightCard);
        left->addWidget(m_distributionCard);
        left->addStretch();
        auto *right = new QVBoxLayout;
        right->addWidget(m_itemsCard);
        right->addStretch();
        // The stretches share the width 5 to 6: of 1100 pixels left after margins and gap, the
        // left column gets 500 and the right 600, as far as the cards' minimum sizes allow.
        row->addLayout(left, 5);
        row->addLayout(right, 6);
    } else {
        auto *column = new QVBoxLayout(m_content);
        column->setContentsMargins(pad);
        column->setSpacing(16);
        // The same cards in reading order. The distribution comes last here, whereas with two
        // columns it stands under the weights.
        column->addWidget(m_generalCard);
        column->addWidget(m_weightCard);
        column->addWidget(m_itemsCard);
        column->addWidget(m_distributionCard);
        column->addStretch();
    }
}

// Chooses which add button is offered. The floating one needs a phone layout and a loaded game,
// the one in the items header a wide layout. Both open the same empty sheet.
void SpinGameEditorPage::placeFab()
{
    const SpinEditorState &state = m_cubit->state();
    const bool shown = state.game && SpinResponsive::of(this).isPhone();
    m_fab->setVisible(shown);
    m_addItem->setVisible(SpinResponsive::of(this).isWide());
    if (shown) {
        // The size has to be settled first, as the position is counted from it. On a page of 400
        // by 800, a button of 140 by 48 goes to 244, 736, which leaves 16 pixels to the right and
        // below.
        m_fab->adjustSize();
        m_fab->move(width() - m_fab->width() - 16, height() - m_fab->height() - 16);
        // Lifts it over the body, its sibling, which fills the same area.
        m_fab->raise();
    }
}

// Draws the whole page from the cubit's state. It may run at any time and as often as needed, so
// it must not trigger edits of its own.
void SpinGameEditorPage::onState()
{
    const SpinEditorState &state = m_cubit->state();
    // Only without a game do loading and error take over the page. Once there is one, the editor
    // stays visible during a reload, and an error in the state does not replace it.
    if (!state.game) {
        m_liveLabel->setVisible(false);
        m_liveSwitch->setVisible(false);
        m_bar->setTitle(t("spin_admin.title"));
        if (state.loading) {
            m_body->setCurrentWidget(m_loading);
        } else {
            // Not loading, no game and no error text still needs a message, so the general one
            // stands in.
            m_retry->setMessage(state.error.value_or(t("spin_admin.no_config")));
            m_body->setCurrentWidget(m_retry);
        }
        placeFab();
        return;
    }
    const SpinGameDetail &game = *state.game;
    m_body->setCurrentWidget(m_scroll);
    m_liveLabel->setVisible(true);
    m_liveSwitch->setVisible(true);
    m_liveLabel->setText(t(game.isActive ? "spin_admin.live" : "spin_admin.off"));
    m_liveSwitch->setChecked(game.isActive);
    m_liveSwitch->setEnabled(!state.busyItems);
    // Typing a name changes the game without a new state, so the title follows at the next state
    // and not at each key.
    m_bar->setTitle(game.name);
    // Again once the bar has laid out the switch's new width, which the centred title leaves free.
    QTimer::singleShot(0, m_bar, [bar = m_bar, name = game.name] { bar->setTitle(name); });
    // Pointers are compared, not contents. Edits made in place keep the pointer, so the fields are
    // left alone and the cursor does not jump while someone types; an answered game is a new
    // pointer and fills them again.
    if (m_shownGame != state.game)
        fillGeneral();
    m_save->setEnabled(!state.savingGeneral);
    m_save->setText(state.savingGeneral ? QString() : t("spin_admin.save_settings"));
    m_save->setIcon(state.savingGeneral ? QIcon() : SvgIcon::icon(QStringLiteral("save"), spinOnPrimary(), 18));
    m_saveBusy->setVisible(state.savingGeneral);
    renderWeights();
    const SpinResponsive layout = SpinResponsive::of(this);
    // The second argument is true only for a phone layout in a window narrower than 400 pixels. It
    // goes by the window, not by this page's width.
    m_items->render(game, layout.isPhone() && window()->width() < 400);
    renderStats();
    placeFab();
}

// Copies the game into the fields. The pointer is noted first, so that a state arriving for the
// same game does not start another fill.
void SpinGameEditorPage::fillGeneral()
{
    m_shownGame = m_cubit->state().game;
    const SpinGameDetail &game = *m_shownGame;
    const auto fill = [](CustomTextField *field, const QString &text) {
        // Without the block, setText would run the textChanged handlers and write the filled
        // values back as if they had been typed.
        const QSignalBlocker block(field);
        field->setText(text);
    };
    fill(m_name, game.name);
    fill(m_descEn, game.descriptionEn);
    fill(m_descKm, game.descriptionKm);
    const qint64 values[] = {game.costPerSpin, game.freeSpinsPerDay, game.maxSpinsPerDay, game.priority};
    for (int i = 0; i < 4; ++i) {
        fill(m_numbers[i], QString::number(values[i]));
        m_numbers[i]->validate();
    }
    const QSignalBlocker block(m_enabled);
    m_enabled->setChecked(game.isEnabled);
}

// Expects a loaded game, which onState has made sure of before calling.
void SpinGameEditorPage::renderWeights()
{
    const SpinGameDetail &game = *m_cubit->state().game;
    m_totalWeight->setText(t("spin_admin.total_weight", {{QStringLiteral("weight"), QString::number(game.totalWeight())}}));
    QList<SpinWeightBar::Segment> segments;
    // With enabled weights 3 and 1 and a disabled 5, the bar gets two segments, 3 and 1. When the
    // total is 0 it gets an empty list, which also clears what it showed before.
    if (game.totalWeight() > 0)
        for (const SpinItemData &item : game.items)
            if (item.isEnabled && item.weight > 0)
                segments.append({spinHex(item.color), item.weight});
    m_weightBar->setSegments(segments);
}

void SpinGameEditorPage::renderStats()
{
    const std::optional<SpinStats> &stats = m_cubit->state().stats;
    // Visibility is set before the early return, so the card hides again should the statistics go
    // away, even though its rows are kept.
    m_distributionCard->setVisible(stats.has_value());
    // onState runs for every change of state, so the rows are rebuilt only when the figures differ
    // from those last drawn.
    if (!stats || stats == m_shownStats)
        return;
    m_shownStats = stats;
    clearLayout(m_distributionRows);
    QWidget *host = m_distributionRows->parentWidget();
    // Statistics without any outcome still show the card, with one line of text in place of the
    // rows.
    if (stats->rewardDistribution.isEmpty()) {
        auto *none = spinText(t("spin_admin.no_stats"), 13, false, host, spinMutedText());
        none->setObjectName(QStringLiteral("spinNoStats"));
        m_distributionRows->addWidget(none);
        return;
    }
    for (const SpinRewardSlice &slice : stats->rewardDistribution) {
        auto *row = new QWidget(host);
        row->setObjectName(QStringLiteral("spinSliceRow"));
        auto *rowColumn = new QVBoxLayout(row);
        rowColumn->setContentsMargins(0, 0, 0, 0);
        rowColumn->setSpacing(3);
        auto *texts = new QHBoxLayout;
        texts->addWidget(spinText(spinTypeName(slice.type), 13, false, row), 1);
        auto *share = spinText(spinSliceText(slice.count, stats->totalSpins), 13, true, row);
        share->setObjectName(QStringLiteral("spinSliceShare"));
        texts->addWidget(share);
        rowColumn->addLayout(texts);
        auto *bar = new QProgressBar(row);
        bar->setTextVisible(false);
        bar->setFixedHeight(7);
        bar->setRange(0, 1000);
        // The bar counts in thousandths: 3 of 12 spins gives 250, and 1 of 3 is rounded to 333.
        // With no spins the value is 0 and nothing is divided.
        bar->setValue(stats->totalSpins > 0 ? int(std::lround(1000.0 * double(slice.count) / double(stats->totalSpins))) : 0);
        bar->setStyleSheet(QStringLiteral("QProgressBar { background: %1; border: none; border-radius: 3px; }"
                                          "QProgressBar::chunk { background: %2; border-radius: 3px; }")
                               .arg(spinPrimaryContainer().name(QColor::HexArgb), spinPrimary().name()));
        rowColumn->addWidget(bar);
        m_distributionRows->addWidget(row);
    }
}

// The one way to a save, for the button and for Return in a field.
void SpinGameEditorPage::saveSettings()
{
    // The button is disabled during a save, but Return in a field still gets here, so the flag is
    // checked as well.
    if (m_cubit->state().savingGeneral)
        return;
    bool whole = true;
    // validate() stands before the && so that it runs for every field and each shows its own
    // problem; the other way round, the first bad field would hide the rest. It also measures the
    // free spins against the most as it reads now, which may have changed since they were typed.
    for (CustomTextField *field : m_numbers)
        whole = field->validate() && whole;
    if (!whole)
        return;
    (void)runSave();
}

Job<> SpinGameEditorPage::runSave()
{
    // A pointer of its own keeps the cubit alive while this coroutine waits. The other run methods
    // do the same.
    const auto cubit = m_cubit;
    const std::optional<QString> failure = co_await cubit->saveGeneral();
    if (failure)
        AppMessage::error(this, spinShown(*failure));
    else {
        // Only a successful save is reported to the guard set up in the constructor; after a
        // failure the call is skipped.
        markInputSaved(this);
        AppMessage::success(this, t("spin_admin.saved"));
    }
}

// Success needs no message, because the label and the switch change with the new state.
Job<> SpinGameEditorPage::runToggle()
{
    const auto cubit = m_cubit;
    const std::optional<QString> failure = co_await cubit->toggleActive();
    if (failure)
        AppMessage::error(this, spinShown(*failure));
}

// The two add buttons and the rows all come through here, so the flag keeps a second sheet from
// opening over the first.
void SpinGameEditorPage::editItem(const std::optional<SpinItemData> &item)
{
    if (m_editing)
        return;
    (void)runEdit(item);
}

// The item is taken by value: the caller passes a reference into the game's list, and the game may
// be replaced while the sheet is open.
Job<> SpinGameEditorPage::runEdit(std::optional<SpinItemData> item)
{
    const bool isNew = !item.has_value();
    const SpinEditorState &state = m_cubit->state();
    // A new item starts from the present number of items, 3 on a wheel that has three and 0
    // without a game. The state is read only before the first wait, and the start item is a copy.
    const SpinItemData start = item ? *item : SpinItemData::empty(state.game ? state.game->items.size() : 0);
    m_editing = true;
    const auto cubit = m_cubit;
    const std::optional<SpinItemData> edited = co_await SpinItemEditorSheet::show(this, isNew, start, m_sheetServices);
    // Cleared as soon as the sheet is answered, before the request goes out, so another item can
    // be opened while this one is being sent.
    m_editing = false;
    // No value means the sheet was left without a result, so nothing is sent and no message
    // appears.
    if (!edited)
        co_return;
    const std::optional<QString> failure = co_await cubit->upsertItem(*edited);
    if (failure)
        AppMessage::error(this, spinShown(*failure));
    else
        AppMessage::success(this, t(isNew ? "spin_admin.item_added" : "spin_admin.item_saved"));
}

Job<> SpinGameEditorPage::runDelete(QString itemId)
{
    const auto cubit = m_cubit;
    // The one confirmation, naming the item: Cancel is its default, so Return deletes nothing.
    ConfirmRequest ask;
    ask.title = t("spin_admin.delete_item");
    ask.message = t("spin_admin.delete_item_confirm");
    // Looks the item up by id in the game as it is now. If it is no longer there, the question is
    // still asked, only without a name; labelKm stands in when labelEn is empty.
    if (const auto &game = cubit->state().game)
        for (const SpinItemData &item : game->items)
            if (item.id == itemId)
                ask.affects = {item.labelEn.isEmpty() ? item.labelKm : item.labelEn};
    ask.confirmText = t("common.delete");
    ask.destructive = true;
    // The page can be destroyed while the question is open. The pointer then turns null, and
    // nothing is deleted.
    QPointer<SpinGameEditorPage> alive(this);
    const ConfirmAnswer answer = co_await confirmAction(this, ask);
    if (!alive || !answer.confirmed)
        co_return;
    const std::optional<QString> failure = co_await cubit->deleteItem(itemId);
    if (failure)
        AppMessage::error(this, spinShown(*failure));
}

// Both indexes go on exactly as the list reported them; working out the final place is left to the
// cubit, so they must not be adjusted here as well.
Job<> SpinGameEditorPage::runReorder(int oldIndex, int dropIndex)
{
    const auto cubit = m_cubit;
    const std::optional<QString> failure = co_await cubit->reorder(oldIndex, dropIndex);
    if (failure)
        AppMessage::error(this, spinShown(*failure));
}

} // namespace zv
