/*
 * Lets the user pick several categories, up to a maximum, in a bottom sheet with a search field, a
 * paged list and a bar of chips for what is picked. One query, m_query, drives the list: search,
 * paging and retry change or resend it through the bloc, and every state the bloc reports goes
 * through onState, which informs the refresher and rebuilds the list. The picks live apart in
 * m_selected, so they survive searches and page loads. Each change of them goes through toggle,
 * which redraws the chips and adjusts the existing tiles in place. Confirming copies the picks
 * into m_confirmed and finishes the sheet, while closing leaves m_confirmed untouched.
 */
#include "feature/category/presentation/widgets/category_multi_selection_sheet.h"

#include "core/di/service_locator.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "feature/category/domain/repositories/category_repository.h"
#include "feature/category/presentation/bloc/category_bloc.h"
#include "shared/bloc/refresh_bloc.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/app_network_image.h"
#include "shared/widgets/custom_text_field.h"
#include "shared/widgets/dialog_answer.h"
#include "shared/widgets/easy_refresh_controller.h"
#include "shared/widgets/easy_refresher.h"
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
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace zv {

namespace {

// One row of the list, which reports a tap through onTap and holds no selection state itself. A
// click on its check box is handled by the box, so one click does not toggle twice.
class CategoryMultiTile final : public QFrame {
public:
    explicit CategoryMultiTile(QWidget *parent) : QFrame(parent) {}
    std::function<void()> onTap;

protected:
    // Counts a tap only when the left button is released inside the tile, so dragging off it
    // cancels. The base handler runs after onTap, so the callback must not delete the tile; toggle
    // keeps to this because it only restyles tiles and never rebuilds the list.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (isEnabled() && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap)
            onTap();
        QFrame::mouseReleaseEvent(event);
    }
};

// Gives the 40 by 40 picture of a row: the drawn icon when the URL is missing or empty, else the
// network image. Both are fixed to the same size so that the names line up.
QWidget *categoryMultiPicture(const CategoryModel &category, QWidget *parent)
{
    const auto icon = [](QWidget *owner) {
        auto *label = plainLabel(owner);
        label->setAlignment(Qt::AlignCenter);
        label->setPixmap(SvgIcon::icon(QStringLiteral("home_category"), AppTheme::current().scheme().primary, 24)
                             .pixmap(24, 24));
        return label;
    };
    QWidget *picture = nullptr;
    if (!category.iconUrl || category.iconUrl->isEmpty())
        picture = icon(parent);
    else
        picture = new AppNetworkImage(*category.iconUrl, 40, 40, ImageFit::cover, nullptr, icon(nullptr), parent);
    // The icon is 24 wide and centred, which leaves 8 on each side of the 40 box.
    picture->setFixedSize(40, 40);
    return picture;
}

} // namespace

// Opens the sheet with the initial picks and waits for it to end. The answer is read from
// confirmed() whatever the integer passed along says.
Job<std::optional<QList<CategoryModel>>> CategoryMultiSelectionSheet::show(QWidget *context, QList<CategoryModel> initial)
{
    auto *sheet = new CategoryMultiSelectionSheet(context, std::move(initial), maxSelection, sl().get<CategoryRepository>());
    co_return co_await openForAnswer(sheet, [](CategoryMultiSelectionSheet &s, int) { return s.confirmed(); });
}

// Builds all widgets before render(), which already writes to the chips, the counter, the confirm
// button and the body. The initial list is taken as it is, not trimmed to the maximum.
CategoryMultiSelectionSheet::CategoryMultiSelectionSheet(QWidget *anchor, QList<CategoryModel> initial, int maximum,
                                                         std::shared_ptr<CategoryRepository> repository)
    : BottomSheet(anchor, true, 720), m_bloc(std::make_shared<CategoryBloc>(std::move(repository))),
      m_refresh(std::make_shared<RefreshBloc>()), m_maximum(maximum), m_selected(std::move(initial))
{
    setObjectName(QStringLiteral("categoryMultiSelectionSheet"));
    setHeights(SheetHeights{0.9, 0.5, 0.9});
    // m_query is always the last query asked for; its page number also tells onState which kind of
    // load has ended.
    m_query = CategoryListQuery{}.withLimit(pageSize);
    const AppTheme &theme = AppTheme::current();
    const QString maxText = QString::number(m_maximum);

    auto *header = new QFrame(this);
    header->setObjectName(QStringLiteral("categoryMultiHeader"));
    header->setStyleSheet(QStringLiteral("#categoryMultiHeader { border-bottom: 1px solid #E0E0E0; }"));
    auto *headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(16, 8, 16, 12);
    auto *titleRow = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    auto *title = plainLabel(t("category.multi_selection.title"), header);
    title->setFont(theme.font(TextRole::titleLarge));
    auto *subtitle = plainLabel(t("category.multi_selection.subtitle", {{"max", maxText}}), header);
    subtitle->setStyleSheet(QStringLiteral("color: #757575;"));
    titles->addWidget(title);
    titles->addWidget(subtitle);
    titleRow->addLayout(titles, 1);
    auto *close = new QToolButton(header);
    close->setObjectName(QStringLiteral("categoryMultiClose"));
    close->setIcon(SvgIcon::icon(QStringLiteral("close"), theme.scheme().onSurface, 22));
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    titleRow->addWidget(close, 0, Qt::AlignTop);
    headerColumn->addLayout(titleRow);
    auto *search = new CustomTextField(t("category.selection.search_label"), 1, header);
    search->setObjectName(QStringLiteral("categoryMultiSearch"));
    search->setHint(t("category.selection.search_hint"));
    auto *searchIcon = plainLabel(QString());
    searchIcon->setPixmap(SvgIcon::icon(QStringLiteral("search"), QColor(0xFF757575), 20).pixmap(20, 20));
    search->setPrefix(searchIcon);
    headerColumn->addWidget(search);
    connect(search, &CustomTextField::textChanged, this, [this](const QString &text) { onSearchChanged(text); });

    m_selectionBar = new QFrame(this);
    m_selectionBar->setObjectName(QStringLiteral("categoryMultiSelectionBar"));
    m_selectionBar->setStyleSheet(QStringLiteral("#categoryMultiSelectionBar { background: %1; }")
                                      .arg(theme.scheme().primaryContainer.name()));
    auto *bar = new QHBoxLayout(m_selectionBar);
    bar->setContentsMargins(16, 8, 16, 8);
    m_counter = plainLabel(m_selectionBar);
    m_counter->setObjectName(QStringLiteral("categoryMultiCounter"));
    m_counter->setStyleSheet(QStringLiteral("QLabel { color: white; background: %1; border-radius: 10px; padding: 2px 10px;"
                                            " font-weight: 700; }")
                                 .arg(theme.scheme().primary.name()));
    bar->addWidget(m_counter);
    m_chips = new QScrollArea(m_selectionBar);
    m_chips->setObjectName(QStringLiteral("categoryMultiChips"));
    m_chips->setFrameShape(QFrame::NoFrame);
    m_chips->setWidgetResizable(true);
    m_chips->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_chips->setFixedHeight(44);
    m_chips->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    bar->addWidget(m_chips, 1);

    m_debounce = new QTimer(this);
    m_debounce->setObjectName(QStringLiteral("categoryMultiDebounce"));
    m_debounce->setSingleShot(true);
    m_debounce->setInterval(searchDelayMs);

    m_body = new QStackedWidget(this);
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("categoryMultiList"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // updateTiles searches this widget without a null check, and removing an initial chip can call
    // it before the first page has arrived, so the scroll area needs content from the start.
    m_scroll->setWidget(new QWidget);
    m_refresher = new EasyRefresher(m_refresh->state().controller, m_scroll, m_body);
    m_refresher->setObjectName(QStringLiteral("categoryMultiRefresher"));
    m_refresher->setConfig(RefreshConfig{false, false, 68, 64, 160});
    m_refresher->setOnLoadMore([this] {
        const CategoryState &state = m_bloc->state();
        // At the end of the list the refresher gets its answer at once, with no request and no
        // change of the page.
        if (state.hasReachedMax()) {
            m_refresh->apply(NoMoreData{});
            return;
        }
        // Without this check a second trigger during a load would move the page on again: with
        // page 1 shown and page 2 on its way, the query would already stand at page 3.
        if (!state.isFetchingMore()) {
            m_query = m_query.withPage(m_query.page + 1);
            m_bloc->add(FetchCategories{m_query, false});
        }
    });
    // Sends the same query again without adding to the page, since load-more has already advanced
    // it. If page 3 failed, the query still says 3 and page 3 is asked for once more.
    m_refresher->setOnRetryLoadMore([this] {
        if (!m_bloc->state().isFetchingMore())
            m_bloc->add(FetchCategories{m_query, false});
    });
    m_body->addWidget(m_refresher);

    m_confirm = new QPushButton(this);
    m_confirm->setObjectName(QStringLiteral("categoryMultiConfirm"));
    m_confirm->setProperty("variant", QStringLiteral("filled"));
    m_confirm->setFixedHeight(48);
    connect(m_confirm, &QPushButton::clicked, this, [this] {
        // The copy is taken before finish(), so the answer is in place when the sheet ends. The
        // button is disabled while nothing is picked, so this list holds at least one category.
        m_confirmed = QList<CategoryModel>(m_selected);
        finish();
    });

    column()->setContentsMargins(0, 0, 0, 0);
    column()->addWidget(header);
    column()->addWidget(m_selectionBar);
    column()->addWidget(m_body, 1);
    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(16, 12, 16, 16);
    bottom->addWidget(m_confirm);
    column()->addLayout(bottom);

    // Connected before the first fetch so that its states are seen. Until then render() shows the
    // loading message, because the initial status counts as loading while the list is empty.
    connect(m_bloc.get(), &StateHolder::stateChanged, this, [this] { onState(); });
    render();
    m_bloc->add(FetchCategories{m_query, false});
}

// The sheet made both blocs itself, so it closes them here, after stopping a search that may still
// be waiting.
CategoryMultiSelectionSheet::~CategoryMultiSelectionSheet()
{
    m_debounce->stop();
    m_bloc->close();
    m_refresh->close();
}

// Compares ids only, so an initial pick matches the loaded category even if its other fields
// differ.
bool CategoryMultiSelectionSheet::isSelected(const QString &id) const
{
    return std::any_of(m_selected.cbegin(), m_selected.cend(), [&id](const CategoryModel &c) { return c.id == id; });
}

// Adds the category if it is absent and there is room, removes it if it is present. The argument
// must not refer to an element of m_selected, because removal shifts the elements while the id is
// still being compared; the callers pass copies held by their lambdas.
void CategoryMultiSelectionSheet::toggle(const CategoryModel &category)
{
    if (isSelected(category.id)) {
        // Removes every entry with this id, so a duplicate in the initial list goes with it.
        m_selected.removeIf([&category](const CategoryModel &c) { return c.id == category.id; });
    } else if (m_selected.size() < m_maximum) {
        // New picks go to the end, so the chips and the confirmed list keep the order of picking.
        m_selected.append(category);
    } else {
        // updateTiles already disables the unpicked tiles when the maximum is reached; this check
        // keeps the limit even if a call gets past that.
        AppMessage::warning(this, t("category.multi_selection.max_allowed", {{"max", QString::number(m_maximum)}}));
    }
    // Both run after a refusal too: a clicked check box has already changed its own tick, and
    // updateTiles sets it back to match the selection.
    renderSelection();
    updateTiles();
}

// Brings the existing tiles in line with m_selected without rebuilding them, which keeps the
// tapped tile alive during its own event.
void CategoryMultiSelectionSheet::updateTiles()
{
    const AppTheme &theme = AppTheme::current();
    // With a maximum of 3, the third pick makes this true and disables the unpicked tiles;
    // removing one enables them again. The comparison also holds for an initial list longer than
    // the maximum.
    const bool full = m_selected.size() >= m_maximum;
    const QList<QFrame *> tiles = m_scroll->widget()->findChildren<QFrame *>(QStringLiteral("categoryMultiTile"));
    for (QFrame *tile : tiles) {
        const bool ticked = isSelected(tile->property("categoryId").toString());
        // Picked tiles stay enabled when the selection is full, otherwise nothing could be
        // unticked in the list. Disabling a tile also disables the check box inside it.
        tile->setEnabled(ticked || !full);
        tile->setStyleSheet(ticked ? QStringLiteral("#categoryMultiTile { background: %1; }").arg(theme.scheme().primaryContainer.name())
                                   : QString());
        if (auto *name = tile->findChild<QLabel *>(QStringLiteral("categoryMultiName"))) {
            QFont font = name->font();
            font.setWeight(ticked ? QFont::Bold : QFont::Normal);
            name->setFont(font);
        }
        if (auto *check = tile->findChild<QCheckBox *>(QStringLiteral("categoryMultiCheck")))
            check->setChecked(ticked);
    }
}

// Restarts the delay at each change, so only the last text is searched for. Typing "a" and then
// "ab" within the delay sends one query, for "ab".
void CategoryMultiSelectionSheet::onSearchChanged(const QString &text)
{
    m_debounce->stop();
    // Drops the connection made for the previous text; without this each earlier text would send
    // its own query when the timer fires.
    m_debounce->disconnect();
    connect(m_debounce, &QTimer::timeout, this, [this, text] {
        // An empty text removes the name filter. The page returns to 1 because the old page number
        // belongs to the previous results. The query changes only when the timer fires, so paging
        // during the delay still follows the old search.
        m_query = m_query.withName(text.isEmpty() ? std::nullopt : std::optional<QString>(text)).withPage(1);
        m_bloc->add(FetchCategories{m_query, false});
    });
    m_debounce->start();
}

// Translates the outcome of a load into an event for the refresher, then redraws the list for
// every state, including those that bring no outcome.
void CategoryMultiSelectionSheet::onState()
{
    const CategoryState &state = m_bloc->state();
    // The state that starts a further page is no outcome yet.
    if (!state.isFetchingMore()) {
        if (state.status == CategoryStatus::success) {
            // A first page ends a refresh, and renderList tells the refresher whether more
            // follows. A later page ends a load-more: page 3 gives NoMoreData if it was the last
            // and LoadMoreCompleted if not.
            if (m_query.page == 1)
                m_refresh->apply(RefreshCompleted{true});
            else
                m_refresh->apply(state.hasReachedMax() ? RefreshEvent(NoMoreData{}) : RefreshEvent(LoadMoreCompleted{}));
        } else if (state.status == CategoryStatus::failure) {
            // The page decides which failure is reported, so that a failed page 2 counts as a
            // failed load-more and not as a failed refresh.
            m_refresh->apply(m_query.page == 1 ? RefreshEvent(RefreshFailed{}) : RefreshEvent(LoadFailed{}));
        }
    }
    renderList();
}

void CategoryMultiSelectionSheet::render()
{
    renderSelection();
    renderList();
}

// Rebuilds the chips from m_selected and sets the counter and the confirm button to match. With 2
// of 5 picked the counter reads "2/5"; with none the bar is hidden and the button is disabled.
void CategoryMultiSelectionSheet::renderSelection()
{
    const AppTheme &theme = AppTheme::current();
    const int count = int(m_selected.size());
    m_selectionBar->setVisible(count > 0);
    m_counter->setText(QStringLiteral("%1/%2").arg(count).arg(m_maximum));
    auto *row = new QWidget;
    auto *chips = new QHBoxLayout(row);
    chips->setContentsMargins(0, 0, 0, 0);
    chips->setSpacing(6);
    for (const CategoryModel &category : m_selected) {
        auto *chip = new QFrame(row);
        chip->setObjectName(QStringLiteral("categoryMultiChip"));
        chip->setProperty("categoryId", category.id);
        chip->setStyleSheet(QStringLiteral("#categoryMultiChip { background: white; border: 1px solid #BDBDBD; border-radius: 14px; }"));
        auto *h = new QHBoxLayout(chip);
        h->setContentsMargins(10, 2, 4, 2);
        h->setSpacing(4);
        h->addWidget(plainLabel(category.name, chip));
        auto *remove = new QToolButton(chip);
        remove->setObjectName(QStringLiteral("categoryMultiChipRemove"));
        remove->setIcon(SvgIcon::icon(QStringLiteral("close"), QColor(0xFF757575), 14));
        remove->setAutoRaise(true);
        // The chips are rebuilt, this button with them, once its click has returned.
        connect(remove, &QToolButton::clicked, this, [this, category] {
            QMetaObject::invokeMethod(this, [this, category] { toggle(category); }, Qt::QueuedConnection);
        });
        h->addWidget(remove);
        chips->addWidget(chip);
    }
    chips->addStretch(1);
    replaceScrollContent(m_chips, row);

    m_confirm->setEnabled(count > 0);
    if (count == 0) {
        m_confirm->setIcon(SvgIcon::icon(QStringLiteral("home_category"), QColor(0xFF9E9E9E), 20));
        m_confirm->setText(t("category.multi_selection.confirm_select_min"));
    } else {
        m_confirm->setIcon(SvgIcon::icon(QStringLiteral("check_circle"), theme.scheme().onPrimary, 20));
        m_confirm->setText(count == 1 ? t("category.multi_selection.confirm_single", {{"count", QStringLiteral("1")}})
                                      : t("category.multi_selection.confirm_multi", {{"count", QString::number(count)}}));
    }
}

// Shows either a message or the list. The old message is removed first, so at most one is in the
// stack at a time.
void CategoryMultiSelectionSheet::renderList()
{
    const CategoryState &state = m_bloc->state();
    if (m_message) {
        m_body->removeWidget(m_message);
        // Deleted later rather than at once, since a tap on the error view's retry may lead here
        // while its handler is still running.
        m_message->deleteLater();
        m_message = nullptr;
    }
    // A message appears only when no categories are held, so a failed further page leaves the
    // loaded rows in view and is reported through the refresher alone.
    if (state.categories().isEmpty()) {
        if (state.status == CategoryStatus::loading || state.status == CategoryStatus::initial)
            m_message = new LoadingWidget(t("category.selection.loading"));
        else if (state.status == CategoryStatus::failure)
            m_message = new ErrorView(state.errorMessage && !state.errorMessage->isEmpty() ? *state.errorMessage
                                                                                            : t("category.list.load_failed"),
                                      [this] { m_bloc->add(FetchCategories{m_query, false}); });
        else
            m_message = new EmptyView(t("category.list.empty"));
        m_message->setObjectName(QStringLiteral("categoryMultiMessage"));
        m_body->addWidget(m_message);
        m_body->setCurrentWidget(m_message);
        return;
    }
    auto *content = new QWidget;
    auto *list = new QVBoxLayout(content);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    for (int i = 0; i < state.categories().size(); ++i) {
        const CategoryModel &category = state.categories()[i];
        auto *tile = new CategoryMultiTile(content);
        tile->setObjectName(QStringLiteral("categoryMultiTile"));
        tile->setProperty("categoryId", category.id);
        tile->setCursor(Qt::PointingHandCursor);
        auto *h = new QHBoxLayout(tile);
        h->setContentsMargins(16, 8, 16, 8);
        h->setSpacing(12);
        h->addWidget(categoryMultiPicture(category, tile));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *name = plainLabel(category.name, tile);
        name->setObjectName(QStringLiteral("categoryMultiName"));
        texts->addWidget(name);
        if (category.description && !category.description->isEmpty()) {
            auto *description = plainLabel(QString(), tile);
            description->setStyleSheet(QStringLiteral("color: #757575;"));
            // Shortened to 420 pixels in the label's own font, so a long description stays on one
            // line.
            description->setText(description->fontMetrics().elidedText(*category.description, Qt::ElideRight, 420));
            texts->addWidget(description);
        }
        h->addLayout(texts, 1);
        auto *check = new QCheckBox(tile);
        check->setObjectName(QStringLiteral("categoryMultiCheck"));
        // The tiles follow the selection, so the box only reports the tap.
        connect(check, &QCheckBox::clicked, this, [this, category](bool) { toggle(category); });
        h->addWidget(check);
        // Holds its own copy of the category, because the reference points into the bloc's state,
        // which later loads can replace.
        tile->onTap = [this, category] { toggle(category); };
        list->addWidget(tile);
        // Lines stand only between rows: three categories get two lines.
        if (i + 1 < state.categories().size()) {
            auto *line = new QFrame(content);
            line->setFixedHeight(1);
            // The indent starts the line below the texts: 16 margin, 40 picture and 12 spacing
            // make 68. Change it together with those.
            line->setStyleSheet(QStringLiteral("background: #EEEEEE; margin-left: 68px;"));
            list->addWidget(line);
        }
    }
    list->addStretch();
    replaceScrollContent(m_scroll, content);
    // Must follow the replacement, since it looks for tiles in the scroll area's current content.
    // New tiles carry no tick, highlight or limit until this has run.
    updateTiles();
    m_refresher->setHasMore(!state.hasReachedMax());
    m_body->setCurrentWidget(m_refresher);
}

} // namespace zv
