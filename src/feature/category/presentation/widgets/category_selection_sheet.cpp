/*
 * Shows a bottom sheet with a searchable, paged list of categories and hands back the one that is
 * tapped. Pulls, searches and further pages set the page in m_query first and then go through
 * fetch, which sends that query to the bloc. The bloc's state change comes back in onState, which
 * reports the outcome to the refresh controller, and render then rebuilds the body. A row tap
 * stores m_chosen before it calls finish, since show reads the answer from the sheet itself.
 */
#include "feature/category/presentation/widgets/category_selection_sheet.h"

#include "core/di/service_locator.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "feature/category/domain/repositories/category_repository.h"
#include "feature/category/presentation/bloc/category_bloc.h"
#include "shared/widgets/app_network_image.h"
#include "shared/widgets/custom_text_field.h"
#include "shared/widgets/dialog_answer.h"
#include "shared/widgets/easy_refresh_controller.h"
#include "shared/widgets/easy_refresher.h"
#include "shared/widgets/loading_error.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/widget_rebuild.h"

#include <QElapsedTimer>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QApplication>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace zv {

namespace {

class CategorySelectionRow final : public QFrame {
public:
    explicit CategorySelectionRow(QWidget *parent) : QFrame(parent) { setCursor(Qt::PointingHandCursor); }
    std::function<void()> onTap;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Qt sends the release to the widget that got the press, even when the pointer has left
        // it, so the rect test lets a user cancel by dragging off the row. onTap is filled in
        // after construction and is tested because calling an empty std::function throws.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap)
            onTap();
        QFrame::mouseReleaseEvent(event);
    }
};

// Dragging the list puts the keyboard away.
class CategorySelectionKeyboardDismiss final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Acts on the press itself, without waiting for movement. The base result below is false,
        // so the press still goes on to the viewport.
        if (event->type() == QEvent::MouseButtonPress)
            if (QWidget *focused = QApplication::focusWidget())
                focused->clearFocus();
        return QObject::eventFilter(watched, event);
    }
};

qint64 categorySelectionMonotonicNow()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

QWidget *categorySelectionLeading(const CategoryModel &category, QWidget *parent)
{
    const QColor primary = AppTheme::current().scheme().primary;
    const auto icon = [&](QWidget *owner) {
        auto *label = plainLabel(owner);
        label->setAlignment(Qt::AlignCenter);
        label->setPixmap(SvgIcon::icon(QStringLiteral("home_category"), primary, 26).pixmap(26, 26));
        return label;
    };
    QWidget *leading = nullptr;
    // A missing address and an empty one are treated alike: both give the icon, so no picture is
    // requested for an empty address.
    if (!category.iconUrl || category.iconUrl->isEmpty()) {
        leading = icon(parent);
        leading->setObjectName(QStringLiteral("categorySelectIcon"));
    } else {
        leading = new AppNetworkImage(*category.iconUrl, 40, 40, ImageFit::contain, nullptr, icon(nullptr), parent);
        leading->setObjectName(QStringLiteral("categorySelectImage"));
    }
    leading->setFixedSize(40, 40);
    return leading;
}

} // namespace

// Opens the sheet and waits for its answer. The result code is ignored because chosen() is set by
// a row tap alone; any other way of closing leaves it empty and the caller gets nullopt.
Job<std::optional<CategoryModel>> CategorySelectionSheet::show(QWidget *context, CategorySelectionOptions options)
{
    auto *sheet = new CategorySelectionSheet(context, std::move(options), sl().get<CategoryRepository>());
    co_return co_await openForAnswer(sheet, [](CategorySelectionSheet &s, int) { return s.chosen(); });
}

CategorySelectionSheet::CategorySelectionSheet(QWidget *anchor, CategorySelectionOptions options,
                                               std::shared_ptr<CategoryRepository> repository, Clock clock)
    : BottomSheet(anchor, true, 720), m_bloc(std::make_shared<CategoryBloc>(std::move(repository))),
      m_options(std::move(options)), m_clock(clock ? std::move(clock) : Clock(categorySelectionMonotonicNow)),
      m_refreshController(std::make_shared<EasyRefreshController>())
{
    setObjectName(QStringLiteral("categorySelectionSheet"));
    setHeights(SheetHeights{0.9, 0.5, 0.9});
    // excludeId is not part of the query. render drops that category from what comes back, so a
    // page of 20 can show 19 rows.
    m_query = CategoryListQuery{}.withIsLeaf(m_options.isLeaf).withLimit(pageSize).withStatus(m_options.status);
    const AppTheme &theme = AppTheme::current();

    auto *header = new QFrame(this);
    header->setObjectName(QStringLiteral("categorySelectHeader"));
    header->setStyleSheet(QStringLiteral("#categorySelectHeader { border-bottom: 1px solid #E0E0E0; }"));
    auto *headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(16, 8, 16, 12);
    auto *titleRow = new QHBoxLayout;
    auto *title = plainLabel(t("category.selection.select_parent_title"), header);
    title->setFont(theme.font(TextRole::titleLarge));
    titleRow->addWidget(title, 1);
    auto *close = new QToolButton(header);
    close->setObjectName(QStringLiteral("categorySelectClose"));
    close->setIcon(SvgIcon::icon(QStringLiteral("close"), theme.scheme().onSurface, 22));
    close->setAutoRaise(true);
    close->setToolTip(t("common.close"));
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    titleRow->addWidget(close);
    headerColumn->addLayout(titleRow);

    m_search = new CustomTextField(t("category.selection.search_label"), 1, header);
    m_search->setObjectName(QStringLiteral("categorySelectSearch"));
    m_search->setHint(t("category.selection.search_hint"));
    m_search->setAutofocus(true);
    auto *searchIcon = plainLabel(QString());
    searchIcon->setPixmap(SvgIcon::icon(QStringLiteral("search"), QColor(0xFF757575), 20).pixmap(20, 20));
    m_search->setPrefix(searchIcon);
    headerColumn->addWidget(m_search);
    connect(m_search, &CustomTextField::textChanged, this, [this](const QString &text) { onSearchChanged(text); });

    m_debounce = new QTimer(this);
    m_debounce->setObjectName(QStringLiteral("categorySelectDebounce"));
    m_debounce->setSingleShot(true);
    m_debounce->setInterval(searchDelayMs);

    m_body = new QStackedWidget(this);
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("categorySelectList"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidget(new QWidget);
    m_scroll->viewport()->installEventFilter(new CategorySelectionKeyboardDismiss(m_scroll));
    m_refresher = new EasyRefresher(m_refreshController, m_scroll, m_body);
    m_refresher->setObjectName(QStringLiteral("categorySelectRefresher"));
    m_refresher->setConfig(RefreshConfig{true, false, 68, 64, 180});
    m_refresher->setOnRefresh([this] { requestRefresh(); });
    // The end of the list is answered through the controller, without a request. While a further
    // page is on its way the call is ignored, otherwise the page number would move on before the
    // earlier page had arrived.
    m_refresher->setOnLoadMore([this] {
        const CategoryState &state = m_bloc->state();
        if (state.hasReachedMax()) {
            m_refreshController->loadNoData();
            return;
        }
        if (!state.isFetchingMore())
            requestLoadMore(true);
    });
    // The failed page is still the one in m_query, so the retry does not advance: if page 3
    // failed, page 3 is asked for again.
    m_refresher->setOnRetryLoadMore([this] {
        if (!m_bloc->state().isFetchingMore())
            requestLoadMore(false);
    });
    m_body->addWidget(m_refresher);

    column()->setContentsMargins(0, 0, 0, 0);
    column()->addWidget(header);
    column()->addWidget(m_body, 1);

    // Connected before the first fetch so that no state change is missed. The render by hand gives
    // the body its first content from the bloc's present state.
    connect(m_bloc.get(), &StateHolder::stateChanged, this, [this] { onState(); });
    render();
    // The first page is not held back by the guards.
    fetch();
}

// The timer is stopped first so that no late search reaches a closed bloc. Bloc and controller are
// held by shared pointers, so they are shut down explicitly instead of relying on this sheet being
// their last owner.
CategorySelectionSheet::~CategorySelectionSheet()
{
    m_debounce->stop();
    m_bloc->close();
    m_refreshController->dispose();
}

// Sends m_query as it stands, so callers set the page and the name beforehand. The outcome arrives
// through onState.
void CategorySelectionSheet::fetch()
{
    m_bloc->add(FetchCategories{m_query, true});
}

// Returns true when the request must be dropped. A dropped call does not move the mark, so steady
// repeats cannot block forever: with a mark at 1000 ms, a call at 1300 is dropped and one at 1450
// passes, as 450 is not less than 450. The mark is optional because the clock may start near 0,
// where a mark of 0 would hold back the first call.
bool CategorySelectionSheet::guarded(std::optional<qint64> &last)
{
    const qint64 now = m_clock();
    if (last && now - *last < repeatGuardMs)
        return true;
    last = now;
    return false;
}

void CategorySelectionSheet::requestRefresh()
{
    if (guarded(m_lastRefresh))
        return;
    m_query = m_query.withPage(1);
    fetch();
}

void CategorySelectionSheet::requestLoadMore(bool advance)
{
    // The guard comes before the change of page: if a dropped call still moved page 2 to 3, the
    // next accepted one would ask for page 4 and page 3 would be skipped.
    if (guarded(m_lastLoadMore))
        return;
    if (advance)
        m_query = m_query.withPage(m_query.page + 1);
    fetch();
}

void CategorySelectionSheet::onSearchChanged(const QString &text)
{
    m_debounce->stop();
    // Without this each keystroke would add a further handler: after typing "ab" a single timeout
    // would search for "a" and then for "ab".
    m_debounce->disconnect();
    connect(m_debounce, &QTimer::timeout, this, [this, text] {
        // An empty field removes the name filter instead of searching for an empty name. The page
        // goes back to 1 because a new search starts a new list.
        m_query = m_query.withName(text.isEmpty() ? std::nullopt : std::optional<QString>(text)).withPage(1);
        // A search always goes out, and holds back the pulls that follow it.
        m_lastRefresh = m_clock();
        fetch();
    });
    m_debounce->start();
}

void CategorySelectionSheet::onState()
{
    const CategoryState &state = m_bloc->state();
    // The state that starts a further page is no outcome yet.
    if (!state.isFetchingMore()) {
        if (state.status == CategoryStatus::success) {
            if (m_query.page == 1)
                m_refreshController->refreshCompleted(true);
            else if (state.hasReachedMax())
                m_refreshController->loadNoData();
            else
                m_refreshController->loadComplete();
        } else if (state.status == CategoryStatus::failure) {
            if (m_query.page == 1)
                m_refreshController->refreshFailed();
            else
                m_refreshController->loadFailed();
        }
    }
    render();
}

void CategorySelectionSheet::render()
{
    const CategoryState &state = m_bloc->state();
    const AppTheme &theme = AppTheme::current();
    // The old message leaves the stack at once but is deleted later, since its own retry may be
    // what led here and it must not be destroyed while its handler runs.
    if (m_message) {
        m_body->removeWidget(m_message);
        m_message->deleteLater();
        m_message = nullptr;
    }
    // Loading and failure take over the body when there are no categories to show. Rows that are
    // already loaded stay visible, and the refresh controller alone reports the outcome.
    if (state.categories().isEmpty() && (state.status == CategoryStatus::loading || state.status == CategoryStatus::initial)) {
        m_message = new LoadingWidget(t("category.selection.loading"));
    } else if (state.categories().isEmpty() && state.status == CategoryStatus::failure) {
        const QString text = state.errorMessage && !state.errorMessage->isEmpty() ? *state.errorMessage
                                                                                   : t("category.selection.load_failed");
        m_message = new ErrorView(text, [this] { requestRefresh(); });
    }
    if (m_message) {
        m_message->setObjectName(QStringLiteral("categorySelectMessage"));
        m_body->addWidget(m_message);
        m_body->setCurrentWidget(m_message);
        return;
    }

    auto *content = new QWidget;
    auto *list = new QVBoxLayout(content);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    // The exclusion is applied before the empty test, so a result holding just the excluded
    // category shows the empty view and not a blank list.
    QList<CategoryModel> items;
    for (const CategoryModel &category : state.categories())
        if (!m_options.excludeId || category.id != *m_options.excludeId)
            items.append(category);
    if (items.isEmpty()) {
        // Inside the list, so that a pull still refreshes.
        auto *empty = new EmptyView(t("category.list.empty"), content);
        empty->setObjectName(QStringLiteral("categorySelectEmpty"));
        list->addWidget(empty, 1);
    }
    for (int i = 0; i < items.size(); ++i) {
        const CategoryModel &category = items[i];
        auto *row = new CategorySelectionRow(content);
        row->setObjectName(QStringLiteral("categorySelectRow"));
        row->setProperty("categoryId", category.id);
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(16, 8, 16, 8);
        h->setSpacing(12);
        h->addWidget(categorySelectionLeading(category, row));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *titleRow = new QHBoxLayout;
        titleRow->setSpacing(8);
        auto *name = plainLabel(category.name, row);
        name->setObjectName(QStringLiteral("categorySelectName"));
        titleRow->addWidget(name);
        if (category.categoryType == CategoryType::platform) {
            auto *badge = plainLabel(t("category.selection.platform_badge"), row);
            badge->setObjectName(QStringLiteral("categorySelectPlatformBadge"));
            const QColor primary = theme.scheme().primary;
            badge->setStyleSheet(QStringLiteral("QLabel { color: %1; background: rgba(%2,%3,%4,0.12); border-radius: 6px;"
                                                " padding: 1px 6px; font-size: 11px; font-weight: 600; }")
                                     .arg(primary.name())
                                     .arg(primary.red())
                                     .arg(primary.green())
                                     .arg(primary.blue()));
            badge->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
            titleRow->addWidget(badge, 0, Qt::AlignVCenter);
        }
        titleRow->addStretch(1);
        texts->addLayout(titleRow);
        if (category.description && !category.description->isEmpty()) {
            auto *description = plainLabel(QString(), row);
            description->setObjectName(QStringLiteral("categorySelectDescription"));
            description->setStyleSheet(QStringLiteral("color: #757575;"));
            // Cut to at most 460 pixels with an ellipsis at the end. The limit is fixed and does
            // not follow the width of the sheet.
            description->setText(description->fontMetrics().elidedText(*category.description, Qt::ElideRight, 460));
            texts->addWidget(description);
        }
        h->addLayout(texts, 1);
        // category is captured by value: the reference points into items, which is gone once
        // render returns.
        row->onTap = [this, category] {
            m_chosen = category;
            finish();
        };
        list->addWidget(row);
        if (i + 1 < items.size()) {
            auto *line = new QFrame(content);
            line->setFixedHeight(1);
            line->setStyleSheet(QStringLiteral("background: #EEEEEE;"));
            list->addWidget(line);
        }
    }
    // Pushes the rows to the top when they do not fill the view. The empty view needs no such
    // help, as it was added with a stretch of its own.
    if (!items.isEmpty())
        list->addStretch();
    replaceScrollContent(m_scroll, content);
    // Brings the footer in line with the bloc, including a first page that is also the last, for
    // which onState does not call loadNoData.
    m_refresher->setHasMore(!state.hasReachedMax());
    m_body->setCurrentWidget(m_refresher);
}

} // namespace zv
