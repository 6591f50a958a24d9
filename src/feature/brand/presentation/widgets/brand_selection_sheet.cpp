/*
 * Lets the user pick one brand in a bottom sheet and hands it to the awaiting caller. Typing
 * restarts a timer, and only when it runs out does the search go into the query and on to the
 * bloc; scrolling for more asks for the next page of the same query. Each bloc state is first
 * translated into refresh events for the scrolling part and then drawn again as rows or a message.
 * Two brands are tracked apart: the selected one is only marked in header and list, while the
 * chosen one is set by a row tap and is the answer.
 */
#include "feature/brand/presentation/widgets/brand_selection_sheet.h"

#include "core/di/service_locator.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "feature/brand/presentation/bloc/brand_bloc.h"
#include "shared/bloc/refresh_bloc.h"
#include "shared/widgets/app_network_image.h"
#include "shared/widgets/custom_text_field.h"
#include "shared/widgets/dialog_answer.h"
#include "shared/widgets/easy_refresh_controller.h"
#include "shared/widgets/easy_refresher.h"
#include "shared/widgets/loading_error.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/widget_rebuild.h"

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

namespace zv {

namespace {

// A row that acts as a button. The tap counts only if the left button is released inside the row,
// so dragging out before letting go cancels it.
class BrandPickerRow final : public QFrame {
public:
    explicit BrandPickerRow(QWidget *parent) : QFrame(parent) { setCursor(Qt::PointingHandCursor); }
    std::function<void()> onTap;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The base handler still runs after onTap, so the callback must not delete the row
        // directly.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap)
            onTap();
        QFrame::mouseReleaseEvent(event);
    }
};

} // namespace

// The answer is read from chosen() and the integer argument is ignored, so each way of closing
// that never set m_chosen yields an empty optional, even if a current brand was passed in.
Job<std::optional<Brand>> BrandSelectionSheet::show(QWidget *context, std::optional<Brand> current)
{
    auto bloc = sl().get<BrandBloc>();
    auto *sheet = new BrandSelectionSheet(context, std::move(current), bloc);
    co_return co_await openForAnswer(sheet, [](BrandSelectionSheet &s, int) { return s.chosen(); });
}

// Builds the fixed parts once: header, search field, a stack for list or message, and the skip
// button. Later changes go through renderHeader() and renderList(), which need these widgets to
// exist, so both are called at the end.
BrandSelectionSheet::BrandSelectionSheet(QWidget *anchor, std::optional<Brand> current, std::shared_ptr<BrandBloc> bloc)
    : BottomSheet(anchor, true, 720), m_bloc(std::move(bloc)), m_refresh(std::make_shared<RefreshBloc>()),
      m_selected(std::move(current))
{
    setObjectName(QStringLiteral("brandSelectionSheet"));
    setHeights(SheetHeights{0.9, 0.5, 0.9});
    const AppTheme &theme = AppTheme::current();

    auto *header = new QFrame(this);
    header->setObjectName(QStringLiteral("brandSelectHeader"));
    header->setStyleSheet(QStringLiteral("#brandSelectHeader { border-bottom: 1px solid #E0E0E0; }"));
    auto *headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(16, 8, 16, 12);
    auto *titleRow = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    auto *title = plainLabel(t("brand.select.title"), header);
    title->setFont(theme.font(TextRole::titleLarge));
    auto *subtitle = plainLabel(t("brand.select.subtitle"), header);
    subtitle->setStyleSheet(QStringLiteral("color: #757575;"));
    titles->addWidget(title);
    titles->addWidget(subtitle);
    titleRow->addLayout(titles, 1);
    m_clear = new QPushButton(t("common.clear"), header);
    m_clear->setObjectName(QStringLiteral("brandSelectClear"));
    m_clear->setFlat(true);
    // Clearing removes only the mark. The sheet stays open and m_chosen stays empty, and the list
    // is drawn again so that the highlighted row loses its highlight.
    connect(m_clear, &QPushButton::clicked, this, [this] {
        m_selected.reset();
        renderHeader();
        renderList();
    });
    titleRow->addWidget(m_clear);
    auto *close = new QToolButton(header);
    close->setObjectName(QStringLiteral("brandSelectClose"));
    close->setIcon(SvgIcon::icon(QStringLiteral("close"), theme.scheme().onSurface, 22));
    close->setAutoRaise(true);
    // reject() leaves m_chosen unset, so the caller gets no brand; the skip button works the same
    // way.
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    titleRow->addWidget(close);
    headerColumn->addLayout(titleRow);

    m_selectedBox = new QFrame(header);
    m_selectedBox->setObjectName(QStringLiteral("brandSelectSelected"));
    m_selectedBox->setStyleSheet(QStringLiteral("#brandSelectSelected { background: %1; border-radius: 8px; }")
                                     .arg(theme.scheme().primaryContainer.name()));
    auto *selectedRow = new QHBoxLayout(m_selectedBox);
    auto *check = plainLabel(m_selectedBox);
    check->setPixmap(SvgIcon::icon(QStringLiteral("check_circle"), theme.scheme().primary, 20).pixmap(20, 20));
    m_selectedText = plainLabel(QString(), m_selectedBox);
    m_selectedText->setObjectName(QStringLiteral("brandSelectSelectedText"));
    selectedRow->addWidget(check);
    selectedRow->addWidget(m_selectedText, 1);
    headerColumn->addWidget(m_selectedBox);

    auto *search = new CustomTextField(t("brand.search.label"), 1, header);
    search->setObjectName(QStringLiteral("brandSelectSearch"));
    search->setHint(t("brand.search.hint"));
    auto *searchIcon = plainLabel(QString());
    searchIcon->setPixmap(SvgIcon::icon(QStringLiteral("search"), QColor(0xFF757575), 20).pixmap(20, 20));
    search->setPrefix(searchIcon);
    headerColumn->addWidget(search);
    connect(search, &CustomTextField::textChanged, this, [this](const QString &text) { onSearchChanged(text); });

    // Only configured here. The timeout is connected anew in onSearchChanged(), because each
    // connection carries the text to search for.
    m_debounce = new QTimer(this);
    m_debounce->setObjectName(QStringLiteral("brandSelectDebounce"));
    m_debounce->setSingleShot(true);
    m_debounce->setInterval(searchDelayMs);

    // Holds the refresher permanently and at most one message view beside it; renderList() decides
    // which of them is on top.
    m_body = new QStackedWidget(this);
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("brandSelectList"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidget(new QWidget);
    // The refresher is built on the controller from m_refresh's state, which is why load results
    // are posted to m_refresh and not to the widget.
    m_refresher = new EasyRefresher(m_refresh->state().controller, m_scroll, m_body);
    m_refresher->setConfig(RefreshConfig{false, false, 72, 68, 160});
    // Each branch has to end the load-more request. The two early exits post their event at once;
    // a real fetch is answered later in onState().
    m_refresher->setOnLoadMore([this] {
        const BrandState &state = m_bloc->state();
        // A first page still on its way decides whether there is more; nothing to add yet.
        if (state.status == BrandStatus::loading || state.status == BrandStatus::initial) {
            m_refresh->add(LoadMoreCompleted{});
            return;
        }
        if (!state.list.hasMore) {
            m_refresh->add(NoMoreData{});
            return;
        }
        // Counted from the list in the state, so after page 2 it asks for page 3. m_query keeps
        // the search name of the last search that was sent.
        m_query = m_query.withPage(state.list.page + 1);
        m_bloc->add(FetchBrands{m_query});
    });
    m_body->addWidget(m_refresher);

    auto *skip = new QPushButton(t("brand.select.skip"), this);
    skip->setObjectName(QStringLiteral("brandSelectSkip"));
    skip->setProperty("variant", QStringLiteral("outlined"));
    skip->setFixedHeight(48);
    connect(skip, &QPushButton::clicked, this, &QDialog::reject);

    column()->setContentsMargins(0, 0, 0, 0);
    column()->addWidget(header);
    column()->addWidget(m_body, 1);
    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(16, 16, 16, 16);
    bottom->addWidget(skip);
    column()->addLayout(bottom);

    // The order matters: connect first so that no state is missed, draw the initial state as
    // loading, then send the first request.
    connect(m_bloc.get(), &StateHolder::stateChanged, this, [this] { onState(); });
    renderHeader();
    renderList();
    m_bloc->add(FetchBrands{});
}

// The timer is a child object and lives on until the base class destructor, so it is stopped here
// before the members go away. Both state holders are closed while their pointers are still held.
BrandSelectionSheet::~BrandSelectionSheet()
{
    m_debounce->stop();
    m_bloc->close();
    m_refresh->close();
}

// Waits for a pause in typing: "a", "ab" and "abc" typed within 500 ms of each other lead to one
// request, for "abc". Until the timer fires, m_query still holds the previous search.
void BrandSelectionSheet::onSearchChanged(const QString &text)
{
    m_debounce->stop();
    // Without this, each keystroke would leave its connection behind and one timeout would send a
    // request for every text typed. It drops all connections of the timer's signals, so nothing
    // else should listen to this timer.
    m_debounce->disconnect();
    connect(m_debounce, &QTimer::timeout, this, [this, text] {
        // Empty text removes the name filter, and a new search starts at page 1.
        m_query = m_query.withName(text.isEmpty() ? std::nullopt : std::optional<QString>(text)).withPage(1);
        m_bloc->add(FetchBrands{m_query});
    });
    m_debounce->start();
}

// Tells the refresher how a request ended, judging by the page in the state: page 1 counts as a
// refresh, a later page as a load-more. Loading states post nothing and only redraw.
void BrandSelectionSheet::onState()
{
    const BrandState &state = m_bloc->state();
    if (state.status == BrandStatus::success) {
        if (state.list.page == 1) {
            m_refresh->add(RefreshCompleted{true});
            // A first page can also be the last one; it then needs both events, completion first.
            if (!state.list.hasMore)
                m_refresh->add(NoMoreData{});
        } else {
            // The explicit RefreshEvent gives both branches of the conditional one common type.
            m_refresh->add(state.list.hasMore ? RefreshEvent(LoadMoreCompleted{}) : RefreshEvent(NoMoreData{}));
        }
    } else if (state.status == BrandStatus::failure) {
        m_refresh->add(state.list.page == 1 ? RefreshEvent(RefreshFailed{}) : RefreshEvent(LoadFailed{}));
    }
    renderList();
}

// The button and the box appear only with a selection. The text is left alone otherwise, since the
// box that holds it is hidden.
void BrandSelectionSheet::renderHeader()
{
    m_clear->setVisible(m_selected.has_value());
    m_selectedBox->setVisible(m_selected.has_value());
    if (m_selected)
        m_selectedText->setText(t("brand.select.selected", {{"name", m_selected->name}}));
}

// Rebuilds the body from the bloc's state: a message if there are no rows, otherwise a new set of
// rows. Existing rows stay visible while more are loading or after a failed load, because status
// is consulted only for an empty list.
void BrandSelectionSheet::renderList()
{
    const BrandState &state = m_bloc->state();
    const AppTheme &theme = AppTheme::current();
    if (m_message) {
        m_body->removeWidget(m_message);
        // removeWidget() does not delete the view. Deletion is deferred because a click on the
        // view's own retry button could lead here while its handler is still running.
        m_message->deleteLater();
        m_message = nullptr;
    }
    if (state.list.rows.isEmpty()) {
        if (state.status == BrandStatus::loading || state.status == BrandStatus::initial)
            m_message = new LoadingWidget(t("brand.list.loading"));
        else if (state.status == BrandStatus::failure)
            // The retry loads the default query: the search text is not applied again.
            m_message = new ErrorView(state.errorMessage && !state.errorMessage->isEmpty() ? *state.errorMessage
                                                                                            : t("brand.list.load_failed"),
                                      [this] { m_bloc->add(FetchBrands{}); });
        else
            m_message = new EmptyView(t("brand.list.empty"));
        m_message->setObjectName(QStringLiteral("brandSelectMessage"));
        m_body->addWidget(m_message);
        m_body->setCurrentWidget(m_message);
        return;
    }
    auto *content = new QWidget;
    auto *list = new QVBoxLayout(content);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    for (int i = 0; i < state.list.rows.size(); ++i) {
        const Brand &brand = state.list.rows[i];
        // Compared by id, so a brand passed in by the caller is recognised even if its other
        // fields differ from the loaded row. If its page is not loaded yet, no row is marked,
        // though the header still names it.
        const bool isSelected = m_selected && m_selected->id == brand.id;
        auto *row = new BrandPickerRow(content);
        row->setObjectName(QStringLiteral("brandSelectRow"));
        row->setProperty("brandId", brand.id);
        row->setProperty("selected", isSelected);
        if (isSelected)
            row->setStyleSheet(QStringLiteral("#brandSelectRow { background: %1; }").arg(theme.scheme().primaryContainer.name()));
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(16, 8, 16, 8);
        h->setSpacing(12);
        QWidget *logo = nullptr;
        if (brand.logoUrl && !brand.logoUrl->isEmpty()) {
            logo = new AppNetworkImage(*brand.logoUrl, 44, 44, ImageFit::cover, nullptr, nullptr, row);
        } else {
            auto *icon = plainLabel(row);
            icon->setAlignment(Qt::AlignCenter);
            icon->setPixmap(SvgIcon::icon(QStringLiteral("home_branding"), theme.scheme().primary, 28).pixmap(28, 28));
            logo = icon;
        }
        logo->setFixedSize(44, 44);
        h->addWidget(logo);
        auto *texts = new QVBoxLayout;
        auto *name = plainLabel(brand.name, row);
        QFont font = name->font();
        font.setWeight(isSelected ? QFont::Bold : QFont::Medium);
        name->setFont(font);
        texts->addWidget(name);
        if (brand.description && !brand.description->isEmpty()) {
            auto *description = plainLabel(QString(), row);
            description->setStyleSheet(QStringLiteral("color: #757575;"));
            // Shortened to 420 pixels with an ellipsis at the end, measured with the label's own
            // font.
            description->setText(description->fontMetrics().elidedText(*brand.description, Qt::ElideRight, 420));
            texts->addWidget(description);
        }
        h->addLayout(texts, 1);
        auto *radio = plainLabel(row);
        radio->setObjectName(QStringLiteral("brandSelectRadio"));
        radio->setText(isSelected ? QStringLiteral("◉") : QStringLiteral("○"));
        radio->setStyleSheet(isSelected ? QStringLiteral("color: %1; font-size: 20px;").arg(theme.scheme().primary.name())
                                        : QStringLiteral("color: #9E9E9E; font-size: 20px;"));
        h->addWidget(radio);
        // The brand is copied into the callback because the rows can be replaced by a later state.
        // m_chosen must be set before finish(), since show() reads the answer from the sheet.
        row->onTap = [this, brand] {
            m_selected = brand;
            m_chosen = brand;
            finish();
        };
        list->addWidget(row);
        // Lines go only between rows: three rows get two lines.
        if (i + 1 < state.list.rows.size()) {
            auto *line = new QFrame(content);
            line->setFixedHeight(1);
            // 72 is the row's left margin of 16, the logo's 44 and the spacing of 12, so the line
            // starts where the text does. Change them together.
            line->setStyleSheet(QStringLiteral("background: #EEEEEE; margin-left: 72px;"));
            list->addWidget(line);
        }
    }
    // Takes up the spare height, so a short list stays at the top instead of spreading out.
    list->addStretch();
    replaceScrollContent(m_scroll, content);
    m_refresher->setHasMore(state.list.hasMore);
    m_body->setCurrentWidget(m_refresher);
}

} // namespace zv
