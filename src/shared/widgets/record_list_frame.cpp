/*
 * Builds the frame of a list page and keeps its refresh controls in step with the paged data. The
 * body is a stack that shows either a message or the scrolling content. When a resize changes the
 * column count, the page's callback is expected to call showCards again, which reads the new
 * count. followPhase compares each phase with the one before it and turns the change into refresh
 * events, so the page should pass it every state, in order.
 */
#include "shared/widgets/record_list_frame.h"

#include "core/theme/app_theme.h"
#include "core/utils/color_shift.h"
#include "shared/bloc/refresh_bloc.h"
#include "shared/widgets/app_search_text_field.h"
#include "shared/widgets/custom_app_bar.h"
#include "shared/widgets/easy_refresh_controller.h"
#include "shared/widgets/easy_refresher.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/widget_rebuild.h"

#include <QEvent>
#include <QGridLayout>
#include <QMouseEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace zv {

RecordCard::RecordCard(const QString &objectName, QWidget *parent) : QFrame(parent)
{
    setObjectName(objectName);
}

void RecordCard::mouseReleaseEvent(QMouseEvent *event)
{
    // The base handler runs after onTap, so the card must outlive the callback. A release outside
    // the card does nothing, which lets the user slide off to cancel.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap)
        onTap();
    QFrame::mouseReleaseEvent(event);
}

// The widget pointers own nothing; the Qt parent tree does. `message` is null while content is
// shown, and `content` clears itself when a replaced grid is destroyed.
struct RecordListFrame::Parts {
    QString prefix;
    std::shared_ptr<RefreshBloc> refresh;
    CustomAppBar *bar = nullptr;
    QVBoxLayout *layout = nullptr;
    int headers = 0; // widgets between the bar and the body
    QStackedWidget *body = nullptr;
    QWidget *message = nullptr;
    EasyRefresher *refresher = nullptr;
    QScrollArea *scroll = nullptr;
    QWidget *floating = nullptr;
    int floatingMargin = 24;
    int columns = 1;
    std::function<void()> onColumnsChanged;
    PagedPhase lastPhase = PagedPhase::idle;
    // The tiles shown and how tall one is for the width of its cell.
    QPointer<QWidget> content;
    RecordGrid grid;

    QString name(const char *part) const { return prefix + QString::fromLatin1(part); }
    // Tiles follow the width their cells have now, not the width the list had when it was shown.
    void fitTiles()
    {
        if (!content || columns <= 1 || !grid.tileHeight)
            return;
        auto *tiles = qobject_cast<QGridLayout *>(content->layout());
        if (!tiles)
            return;
        // A viewport 700 wide with two columns, side margins of 12 and spacing of 12 leaves 700 -
        // 24 - 12 = 664, so tileHeight gets 332. The floor of 200 keeps the width positive while
        // the viewport is still very narrow.
        const int available = std::max(200, scroll->viewport()->width() - grid.margins.left() - grid.margins.right()
                                                - (columns - 1) * grid.spacing);
        const int height = grid.tileHeight(available / columns);
        if (height <= 0)
            return;
        for (int i = 0; i < tiles->count(); ++i)
            if (QWidget *tile = tiles->itemAt(i)->widget(); tile && tile->height() != height)
                tile->setFixedHeight(height);
    }
};

namespace {

// Runs `onResize` each time the watched widget changes its size.
class ResizeWatch final : public QObject {
public:
    ResizeWatch(QWidget *watched, std::function<void()> onResize) : QObject(watched), m_onResize(std::move(onResize))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            m_onResize();
        return false;
    }

private:
    std::function<void()> m_onResize;
};

} // namespace

// Each bound belongs to the wider class: 950 gives 3 columns, 949 and 600 give 2, and 599 gives 1.
int RecordListFrame::columnsFor(int width)
{
    if (width >= desktopFrom)
        return 3;
    if (width >= tabletFrom)
        return 2;
    return 1;
}

RecordListFrame::RecordListFrame(const QString &prefix, const QString &title, std::shared_ptr<RefreshBloc> refresh,
                                 const RefreshConfig &config, QWidget *parent)
    : QWidget(parent), m_f(std::make_unique<Parts>())
{
    m_f->prefix = prefix;
    m_f->refresh = std::move(refresh);
    m_f->bar = new CustomAppBar(title, this);
    m_f->bar->setObjectName(m_f->name("ListAppBar"));

    m_f->body = new QStackedWidget(this);
    m_f->scroll = new QScrollArea;
    m_f->scroll->setObjectName(m_f->name("ListScroll"));
    m_f->scroll->setWidgetResizable(true);
    m_f->scroll->setFrameShape(QFrame::NoFrame);
    m_f->scroll->setWidget(new QWidget);
    m_f->refresher = new EasyRefresher(m_f->refresh->state().controller, m_f->scroll, m_f->body);
    // Watches the viewport, not the frame, because a scroll bar that appears or goes changes the
    // cell width without resizing the frame.
    new ResizeWatch(m_f->scroll->viewport(), [f = m_f.get()] { f->fitTiles(); });
    m_f->refresher->setObjectName(m_f->name("ListRefresher"));
    m_f->refresher->setConfig(config);
    m_f->body->addWidget(m_f->refresher);

    m_f->layout = new QVBoxLayout(this);
    m_f->layout->setContentsMargins(0, 0, 0, 0);
    m_f->layout->setSpacing(0);
    m_f->layout->addWidget(m_f->bar);
    m_f->layout->addWidget(m_f->body, 1);
    // Before the first layout this is just a default width; resizeEvent corrects the count later.
    m_f->columns = columnsFor(width());
}

RecordListFrame::~RecordListFrame()
{
    // Closes the bloc even if others still share it, so a bloc should serve one page.
    m_f->refresh->close();
}

CustomAppBar *RecordListFrame::appBar() const
{
    return m_f->bar;
}

QToolButton *RecordListFrame::addFilterButton(const QString &toolTip)
{
    auto *filter = new QToolButton;
    filter->setObjectName(m_f->name("ListFilter"));
    filter->setIcon(SvgIcon::icon(QStringLiteral("home_tune"), AppTheme::current().appBar().foreground, 22));
    filter->setAutoRaise(true);
    filter->setToolTip(toolTip);
    m_f->bar->setActions({filter});
    return filter;
}

AppSearchTextField *RecordListFrame::addSearchBand(const QString &hint)
{
    auto *band = new QFrame(this);
    band->setObjectName(m_f->name("SearchBand"));
    band->setStyleSheet(QStringLiteral("#%1 { background: %2; }")
                            .arg(band->objectName(), shiftColor(AppTheme::current().scheme().primary, 0.06).name()));
    auto *search = new AppSearchTextField(band);
    search->setObjectName(m_f->name("ListSearch"));
    search->setHintText(hint);
    search->setDebounce(500);
    auto *bandLayout = new QVBoxLayout(band);
    bandLayout->setContentsMargins(12, 8, 12, 8);
    bandLayout->addWidget(search);
    addHeader(band);
    return search;
}

void RecordListFrame::addHeader(QWidget *header)
{
    // The bar sits at index 0, so the first header goes to 1 and the second to 2, each pushing the
    // body down. Search bands count too, as addSearchBand ends here.
    m_f->layout->insertWidget(1 + m_f->headers, header);
    ++m_f->headers;
}

QToolButton *RecordListFrame::createButton(const QString &objectName)
{
    auto *fab = new QToolButton;
    fab->setObjectName(objectName);
    fab->setIcon(SvgIcon::icon(QStringLiteral("add"), Qt::white, 26));
    fab->setIconSize(QSize(26, 26));
    fab->setFixedSize(56, 56);
    fab->setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: 16px; }")
                           .arg(AppTheme::current().scheme().primary.name()));
    return fab;
}

// Does not reparent the widget: it must already be a child of this frame, because placeFloating
// moves it in the frame's coordinates. Null stops the placing.
void RecordListFrame::setFloating(QWidget *floating, int margin)
{
    m_f->floating = floating;
    m_f->floatingMargin = margin;
    placeFloating();
}

EasyRefresher *RecordListFrame::refresher() const
{
    return m_f->refresher;
}

QScrollArea *RecordListFrame::scroll() const
{
    return m_f->scroll;
}

RefreshBloc &RecordListFrame::refresh() const
{
    return *m_f->refresh;
}

int RecordListFrame::columns() const
{
    return m_f->columns;
}

void RecordListFrame::setOnColumnsChanged(std::function<void()> callback)
{
    m_f->onColumnsChanged = std::move(callback);
}

void RecordListFrame::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int columns = columnsFor(event->size().width());
    if (columns != m_f->columns) {
        // Stored before the callback, which may call showCards and needs the new count there.
        m_f->columns = columns;
        if (m_f->onColumnsChanged)
            m_f->onColumnsChanged();
    }
    placeFloating();
}

void RecordListFrame::placeFloating()
{
    QWidget *floating = m_f->floating;
    if (!floating)
        return;
    // In a 400 by 800 frame, a 56 by 56 button with a margin of 24 goes to 320, 720. Raising it
    // keeps it above headers added after it.
    floating->move(width() - floating->width() - m_f->floatingMargin, height() - floating->height() - m_f->floatingMargin);
    floating->raise();
}

// Needs a new widget each time, since the previous message is removed and scheduled for deletion.
// Deletion waits for the event loop because a button inside the old message may have led to this
// call.
void RecordListFrame::showMessage(QWidget *message)
{
    if (m_f->message) {
        m_f->body->removeWidget(m_f->message);
        m_f->message->deleteLater();
    }
    m_f->message = message;
    message->setObjectName(m_f->name("ListMessage"));
    m_f->body->addWidget(message);
    m_f->body->setCurrentWidget(message);
    placeFloating();
}

void RecordListFrame::showCards(const QList<QWidget *> &cards, const RecordGrid &grid, bool hasMore)
{
    auto *content = new QWidget;
    content->setObjectName(m_f->name("ListContent"));
    auto *layout = new QGridLayout(content);
    layout->setContentsMargins(grid.margins);
    layout->setSpacing(grid.spacing);
    const int columns = m_f->columns;
    for (qsizetype i = 0; i < cards.size(); ++i)
        layout->addWidget(cards[i], int(i / columns), int(i % columns));
    // fitTiles reads both fields, so they are set before it runs.
    m_f->content = content;
    m_f->grid = grid;
    m_f->fitTiles();
    if (grid.stretchColumns) {
        for (int c = 0; c < columns; ++c)
            layout->setColumnStretch(c, 1);
    }
    // The first row after the cards takes the spare height, which keeps a short list at the top.
    // With 7 cards in 3 columns the last card sits in row 2, column 0, and (7 + 2) / 3 gives row
    // 3.
    layout->setRowStretch(int((cards.size() + columns - 1) / columns), 1);
    showContent(content, hasMore);
}

void RecordListFrame::showContent(QWidget *content, bool hasMore)
{
    if (m_f->message) {
        m_f->body->removeWidget(m_f->message);
        m_f->message->deleteLater();
        m_f->message = nullptr;
    }
    // A card's own button may have caused this state: the old content is retired, not deleted.
    replaceScrollContent(m_f->scroll, content);
    m_f->refresher->setHasMore(hasMore);
    m_f->body->setCurrentWidget(m_f->refresher);
    placeFloating();
}

bool RecordListFrame::followPhase(PagedPhase phase, bool hasMore)
{
    const PagedPhase was = m_f->lastPhase;
    m_f->lastPhase = phase;
    if (phase == was)
        return false;
    RefreshBloc &refresh = *m_f->refresh;
    if (phase == PagedPhase::loaded) {
        // The phase before tells which load ended. After loadingMore, one event settles the
        // footer; after any other phase the refresh is completed first, and an exhausted list then
        // adds NoMoreData.
        if (was == PagedPhase::loadingMore) {
            refresh.apply(hasMore ? RefreshEvent(LoadMoreCompleted{}) : RefreshEvent(NoMoreData{}));
        } else {
            refresh.apply(RefreshCompleted{true});
            if (!hasMore)
                refresh.apply(NoMoreData{});
        }
        return false;
    }
    if (phase == PagedPhase::failed) {
        refresh.apply(was == PagedPhase::loadingMore ? RefreshEvent(LoadFailed{}) : RefreshEvent(RefreshFailed{}));
        return true;
    }
    // The remaining phases send nothing; they are remembered so that the end of a load can be
    // matched to its start.
    return false;
}

bool RecordListFrame::mayLoadMorePhase(PagedPhase phase, bool hasMore)
{
    if (phase == PagedPhase::idle || phase == PagedPhase::firstLoad || phase == PagedPhase::refreshing) {
        // Ends the load-more without asking for rows, because the first page is not in yet.
        m_f->refresh->apply(LoadMoreCompleted{});
        return false;
    }
    // The load already running settles the footer when its end reaches followPhase.
    if (phase == PagedPhase::loadingMore)
        return false;
    if (!hasMore) {
        m_f->refresh->apply(NoMoreData{});
        return false;
    }
    // Reached after a failure as well as after a good load, so a failed page can be asked for
    // again while hasMore holds.
    return true;
}

} // namespace zv
