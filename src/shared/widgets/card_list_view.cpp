/*
 * Lays out long lists of cards from their heights and keeps widgets only around the visible band.
 * Changes to the rows mark what is stale, layout then measures and places from the first affected
 * row, and show releases cards that left the band before it fills the rows that came in. Two hosts
 * drive this: one scrolls by itself, the other lies inside a longer scrolled page. Both must lay
 * out before they place, since show, paint and rowAt read the rectangles of the last layout.
 */
#include "shared/widgets/card_list_view.h"

#include "shared/widgets/masonry_layout.h"
#include "shared/widgets/widget_rebuild.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace zv {

namespace {

// The cards' band inside `width`: the margins taken, at most maxWidth wide and centred.
std::pair<int, int> bandOf(const CardArrangement &a, int width)
{
    // Kept at 1 or more even where the margins exceed the width. With width 1000, side margins of
    // 20 and maxWidth 600, the inner width is 960 and the band becomes 600 wide from x 200.
    int inner = std::max(1, width - a.margins.left() - a.margins.right());
    int left = a.margins.left();
    if (a.maxWidth > 0 && inner > a.maxWidth) {
        left += (inner - a.maxWidth) / 2;
        inner = a.maxWidth;
    }
    return {left, inner};
}

int footerHeight(const QWidget *footer)
{
    // Both layout and show use this height, so the space reserved for the footer matches the
    // geometry it gets.
    return footer->sizeHint().expandedTo(footer->minimumSize()).height();
}

} // namespace

int cardColumnWidth(const CardArrangement &arrangement, int width)
{
    const int inner = bandOf(arrangement, width).second;
    if (arrangement.kind == CardArrangement::Kind::list)
        return inner;
    return masonryColumnWidth(arrangement.columns, inner, arrangement.columnGap);
}

namespace {

// Places the rows of a list or grid from `start` (the first card of a row) on, after the rows
// before it that `rects` holds; returns the content's height.
int placeRowsFrom(const CardArrangement &a, int width, const QVector<int> &heights, int start, QVector<QRect> &rects)
{
    const int left = bandOf(a, width).first;
    const int columns = a.kind == CardArrangement::Kind::list ? 1 : std::max(1, a.columns);
    const int cell = cardColumnWidth(a, width);
    // Drops the rectangles from start on. The start must be a multiple of the column count, or the
    // first row placed here would begin in the middle of a row.
    rects.resize(start);
    rects.reserve(heights.size());
    // Uses top plus height because QRect::bottom() lies one pixel short of the edge. Cards in a
    // row share one height, so the last card before start gives the end of its whole row.
    int y = start == 0 ? a.margins.top() : rects.at(start - 1).top() + rects.at(start - 1).height() + a.rowGap;
    for (qsizetype first = start; first < heights.size(); first += columns) {
        const qsizetype end = std::min<qsizetype>(heights.size(), first + columns);
        int rowHeight = a.kind == CardArrangement::Kind::grid ? a.tileHeight : 0;
        if (rowHeight <= 0)
            rowHeight = *std::max_element(heights.cbegin() + first, heights.cbegin() + end);
        for (qsizetype i = first; i < end; ++i)
            rects.append(QRect(left + int(i - first) * (cell + a.columnGap), y, cell, rowHeight));
        y += rowHeight + a.rowGap;
    }
    // Takes back the gap the loop added after the last row. Heights 50 and 70 with a row gap of 10
    // and margins of 8 leave y at 148, so height is 130 and the result 146.
    const int height = heights.isEmpty() ? 0 : y - a.rowGap - a.margins.top();
    return a.margins.top() + height + a.margins.bottom();
}

} // namespace

QVector<QRect> placeCards(const CardArrangement &a, int width, const QVector<int> &heights, int *contentHeight)
{
    QVector<QRect> rects;
    int content = 0;
    if (a.kind == CardArrangement::Kind::masonry) {
        const auto [left, inner] = bandOf(a, width);
        int height = 0;
        rects = masonryLayout(heights, std::max(1, a.columns), inner, a.columnGap, a.rowGap, &height);
        // The masonry is computed from a zero origin and moved into the band afterwards.
        for (QRect &rect : rects)
            rect.translate(left, a.margins.top());
        content = a.margins.top() + height + a.margins.bottom();
    } else {
        content = placeRowsFrom(a, width, heights, 0, rects);
    }
    if (contentHeight)
        *contentHeight = content;
    return rects;
}

CardList::CardList(QWidget *host, CardDelegate delegate) : m_host(host), m_delegate(std::move(delegate)) {}

CardList::~CardList() = default;

void CardList::setArrangement(const CardArrangement &arrangement)
{
    if (arrangement == m_arrangement)
        return;
    // Another shape shows other cards (a grid tile is not a list row): nothing is reused.
    const bool otherCards = arrangement.kind != m_arrangement.kind || arrangement.columns != m_arrangement.columns;
    m_arrangement = arrangement;
    if (otherCards) {
        // Goes first, because releasing may put the active cards among the spares, which are then
        // retired together.
        dropAll();
        for (QWidget *card : std::as_const(m_spare))
            retireWidget(card);
        m_spare.clear();
    }
    // No real width equals -1, so the next layout starts again from row 0.
    m_width = -1;
    m_stale = true;
}

void CardList::updateRows(int count, const std::function<bool(int index)> &unchanged)
{
    count = std::max(0, count);
    // The old count is taken before resizing: unchanged is asked only about rows that existed.
    // Going from 5 rows to 6 with row 2 changed marks rows 2 and 5 for measuring and sets first to
    // 2, so rows 3 and 4 move but keep their heights.
    const int before = int(m_heights.size());
    m_heights.resize(count);
    m_measuredAt.resize(count);
    int first = count; // the first row new or changed: those before it keep their places
    for (int i = 0; i < count; ++i)
        if (i >= before || !unchanged(i)) {
            m_measuredAt[i] = -1;
            first = std::min(first, i);
        }
    settle(count, before, first, unchanged);
}

void CardList::keepLeading(int count, int kept)
{
    count = std::max(0, count);
    // Expects kept not to exceed the rows already held, as nothing before it is marked for
    // measuring.
    kept = std::clamp(kept, 0, count);
    const int before = int(m_heights.size());
    m_heights.resize(count);
    m_measuredAt.resize(count);
    // Only the rows after the kept ones are visited: a page costs its own rows.
    for (int i = kept; i < count; ++i)
        m_measuredAt[i] = -1;
    settle(count, before, kept, [kept](int index) { return index < kept; });
}

void CardList::settle(int count, int before, int first, const std::function<bool(int index)> &unchanged)
{
    // Only ever lowered here, so several changes before one layout add up to the earliest affected
    // row.
    m_placed = std::min(m_placed, first);
    QHash<int, QWidget *> kept;
    for (auto it = m_active.cbegin(); it != m_active.cend(); ++it) {
        const int index = it.key();
        QWidget *card = it.value();
        // A card still in its row's place is told its new row at once, so that it does not
        // blink; one past the end waits for another row.
        if ((index < count && index < before && unchanged(index))
            || (index < count && m_delegate.bind && m_delegate.bind(card, index)))
            kept.insert(index, card);
        else
            release(card);
    }
    m_active = std::move(kept);
    m_stale = true;
}

void CardList::setCount(int count)
{
    // The clamp in keepLeading covers both directions. From 30 rows, a count of 40 leaves rows 30
    // to 39 to measure, while a count of 12 keeps the first 12 and measures nothing.
    keepLeading(count, int(m_heights.size()));
}

void CardList::reset(int count)
{
    // Emptying the active cards first leaves settle none to rebind in place; with a bind delegate
    // they wait as spares instead.
    dropAll();
    updateRows(count, [](int) { return false; });
}

void CardList::changed(int index)
{
    if (index < 0 || index >= m_heights.size())
        return;
    m_measuredAt[index] = -1;
    // The card is taken out of the active set before its release, so one card is never both active
    // and spare.
    if (QWidget *card = m_active.take(index))
        release(card);
    m_placed = std::min(m_placed, index);
    m_stale = true;
}

void CardList::remakeCards()
{
    dropAll();
    // The spares go too, or cardFor would bind one of them again instead of making a new card.
    for (QWidget *card : std::as_const(m_spare))
        retireWidget(card);
    m_spare.clear();
}

void CardList::forgetHeights()
{
    // Only marks the rows; the measuring happens in the next layout, which show also triggers when
    // it finds the list stale.
    m_measuredAt.fill(-1);
    m_width = -1;
    m_stale = true;
}

void CardList::setFooter(QWidget *footer, int gap)
{
    m_footer = footer;
    m_footerGap = gap;
    if (m_footer) {
        m_footer->setParent(m_host);
        m_footer->hide();
    }
    m_stale = true;
}

void CardList::setFooterShown(bool shown)
{
    if (shown == m_footerShown)
        return;
    m_footerShown = shown;
    m_stale = true;
}

void CardList::release(QWidget *card)
{
    // Only a delegate that can bind fills the spares, which is why cardFor may call bind without
    // checking it.
    if (m_delegate.bind) {
        card->hide();
        m_spare.append(card);
    } else {
        // Later, not now: the card may be the one whose press led here.
        retireWidget(card);
    }
}

void CardList::dropAll()
{
    for (QWidget *card : std::as_const(m_active))
        release(card);
    m_active.clear();
}

int CardList::measure(int index, int width)
{
    if (m_delegate.height)
        return m_delegate.height(index, width);
    // The card made to measure is kept: the rows that arrive are often the ones in view.
    QWidget *card = cardFor(index);
    // Style and font must be applied before the size hint is read, as they can change it.
    card->ensurePolished();
    return std::max(card->sizeHint().height(), card->minimumSizeHint().height());
}

QWidget *CardList::cardFor(int index)
{
    if (QWidget *card = m_active.value(index))
        return card;
    QWidget *card = nullptr;
    while (!card && !m_spare.isEmpty()) {
        // A spare that cannot show this row is retired and the next one tried; a new card is made
        // only once the spares run out.
        card = m_spare.takeLast();
        if (!m_delegate.bind(card, index)) {
            retireWidget(card);
            card = nullptr;
        }
    }
    if (!card)
        card = m_delegate.make(index, m_host);
    card->setParent(m_host);
    m_active.insert(index, card);
    return card;
}

void CardList::layout(int width)
{
    width = std::max(1, width);
    const int count = int(m_heights.size());
    const bool masonry = m_arrangement.kind == CardArrangement::Kind::masonry;
    const int columns = m_arrangement.kind == CardArrangement::Kind::list ? 1 : std::max(1, m_arrangement.columns);
    // The rows before `start` stand where they are; a grid row is placed whole, and a masonry's
    // columns are filled again from the top (its rows are few: it holds a page's cards).
    int start = width == m_width ? std::min(m_placed, count) : 0;
    start = masonry ? (start == count ? count : 0) : start / columns * columns;
    const int columnWidth = cardColumnWidth(m_arrangement, width);
    const bool tiles = m_arrangement.kind == CardArrangement::Kind::grid && m_arrangement.tileHeight > 0;
    // Heights measured on a card stand at every width.
    const bool followWidth = bool(m_delegate.height);
    for (int i = start; i < count; ++i) {
        if (tiles) {
            m_heights[i] = m_arrangement.tileHeight;
            m_measuredAt[i] = columnWidth;
        } else if (m_measuredAt.at(i) < 0 || (followWidth && m_measuredAt.at(i) != columnWidth)) {
            m_heights[i] = measure(i, columnWidth);
            m_measuredAt[i] = columnWidth;
        }
    }
    // The size test catches rows cut from the end: start then equals the count, yet surplus
    // rectangles remain.
    if (start < count || m_rects.size() != count || width != m_width) {
        if (masonry)
            m_rects = placeCards(m_arrangement, width, m_heights, &m_cardsHeight);
        else
            m_cardsHeight = placeRowsFrom(m_arrangement, width, m_heights, start, m_rects);
        // A later masonry card may end higher than an earlier one, so bottoms alone are not
        // sorted. Bottoms 99, 299 and 199 give reaches 99, 299 and 299, which a binary search can
        // use.
        m_reach.resize(m_rects.size());
        int reach = start > 0 ? m_reach.at(start - 1) : 0;
        for (qsizetype i = start; i < m_rects.size(); ++i) {
            reach = std::max(reach, m_rects.at(i).bottom());
            m_reach[i] = reach;
        }
    }
    // The bottom margin is already in the cards' height, while show puts the footer right after
    // the cards and its gap, so that margin ends up below the footer.
    m_contentHeight = m_cardsHeight;
    if (m_footer && m_footerShown && !m_rects.isEmpty())
        m_contentHeight += m_footerGap + footerHeight(m_footer);
    m_width = width;
    m_placed = count;
    m_stale = false;
}

int CardList::firstReaching(int y) const
{
    // Finds the first row whose reach is at least y; all rows before it end above y. With reaches
    // 99, 299 and 299, y 150 gives row 1, and y 350 gives 3, the row count. Callers walk on from
    // there until a top passes their band, and test each row because some in between may still
    // miss it.
    return int(std::lower_bound(m_reach.cbegin(), m_reach.cend(), y) - m_reach.cbegin());
}

void CardList::show(const QRect &band, int originY)
{
    if (m_width < 0 || m_stale)
        layout(m_host->width());
    // Runs before any card is requested, so the cards let go here can serve the rows coming in. An
    // invalid band releases them all.
    for (auto it = m_active.begin(); it != m_active.end();) {
        if (it.key() >= m_rects.size() || !band.isValid() || !m_rects.at(it.key()).intersects(band)) {
            release(it.value());
            it = m_active.erase(it);
        } else {
            ++it;
        }
    }
    if (m_delegate.make && band.isValid()) {
        for (int i = firstReaching(band.top()); i < m_rects.size() && m_rects.at(i).top() <= band.bottom(); ++i) {
            const QRect &rect = m_rects.at(i);
            if (!rect.intersects(band))
                continue;
            QWidget *card = cardFor(i);
            // Turns content into host coordinates: a row at 1200 with the host's top at 1000
            // stands at 200.
            card->setGeometry(rect.translated(0, -originY));
            card->show();
        }
    }
    if (!m_footer)
        return;
    if (m_footerShown && !m_rects.isEmpty()) {
        const auto [left, inner] = bandOf(m_arrangement, m_width);
        const int top = m_reach.last() + 1 + m_footerGap;
        m_footer->setGeometry(left, top - originY, inner, footerHeight(m_footer));
        m_footer->show();
        m_footer->raise();
    } else {
        m_footer->hide();
    }
}

void CardList::paint(QPainter &painter, const QRect &exposed, int originY) const
{
    if (!m_delegate.paint)
        return;
    const QRect band = exposed.translated(0, originY);
    for (int i = firstReaching(band.top()); i < m_rects.size() && m_rects.at(i).top() <= band.bottom(); ++i)
        if (m_rects.at(i).intersects(band))
            m_delegate.paint(painter, i, m_rects.at(i).translated(0, -originY));
}

int CardList::rowAt(int x, int y) const
{
    // A point in a gap or margin lies in no rectangle and gives -1.
    for (int i = firstReaching(y); i < m_rects.size() && m_rects.at(i).top() <= y; ++i)
        if (m_rects.at(i).contains(x, y))
            return i;
    return -1;
}

QList<QWidget *> CardList::cards() const
{
    // The hash has no order, so the rows are sorted. The visibility test leaves out cards made for
    // measuring but not shown, and still works while the host itself is hidden.
    QList<int> indices = m_active.keys();
    std::sort(indices.begin(), indices.end());
    QList<QWidget *> out;
    out.reserve(indices.size());
    for (int index : indices)
        if (m_active.value(index)->isVisibleTo(m_host))
            out.append(m_active.value(index));
    return out;
}

// --- the hosts

void CardListHost::setArrangement(const CardArrangement &arrangement)
{
    m_list.setArrangement(arrangement);
    relayout();
}

void CardListHost::updateRows(int count, const std::function<bool(int index)> &unchanged)
{
    m_list.updateRows(count, unchanged);
    relayout();
}

void CardListHost::keepLeading(int count, int kept)
{
    m_list.keepLeading(count, kept);
    relayout();
}

void CardListHost::setCount(int count)
{
    m_list.setCount(count);
    relayout();
}

void CardListHost::reset(int count)
{
    m_list.reset(count);
    relayout();
}

void CardListHost::changed(int index)
{
    m_list.changed(index);
    relayout();
}

void CardListHost::remakeCards()
{
    m_list.remakeCards();
    // Heights are unchanged, so placing is enough and no layout is needed.
    place();
}

void CardListHost::setOnNearEnd(std::function<void()> ask, int within)
{
    m_nearEnd = std::move(ask);
    m_nearEndWithin = within;
}

bool CardListHost::asksNearEnd() const
{
    return m_nearEnd && m_list.count() > 0 && m_list.host()->isVisible();
}

bool CardListHost::nearEnd() const
{
    const QScrollBar *bar = endBar();
    // With a maximum of 2000 and a reach of 300, this holds from 1700 on. A list too short to
    // scroll has a maximum of 0 and counts as near its end, so it can ask for more rows without
    // any scroll.
    return bar && bar->value() >= bar->maximum() - m_nearEndWithin;
}

void CardListHost::checkNearEnd(bool scrolled)
{
    if (!asksNearEnd() || !nearEnd())
        return;
    m_nearEndScrolled = m_nearEndScrolled || scrolled;
    if (m_nearEndPosted)
        return;
    // Posted: the ask may change the rows, which must not happen while they are being placed.
    m_nearEndPosted = true;
    // The host is the timer's context, so a waiting ask is dropped if the host is destroyed first.
    QTimer::singleShot(0, m_list.host(), [this] {
        const bool scrolledThere = m_nearEndScrolled;
        // Both flags are cleared before the ask, so that rows it changes at once can post the next
        // one.
        m_nearEndPosted = false;
        m_nearEndScrolled = false;
        // Checked again because the rows may have gone, or the host been hidden, since the ask was
        // posted.
        if (asksNearEnd() && (scrolledThere || nearEnd()))
            m_nearEnd();
    });
}

CardListView::CardListView(CardDelegate delegate, QWidget *parent)
    : QAbstractScrollArea(parent), CardListHost(viewport(), delegate)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(40);
}

CardListView::~CardListView() = default;

void CardListView::setArrangement(const CardArrangement &arrangement)
{
    // Compared before the base call, which overwrites the old arrangement.
    if (arrangement.kind != m_list.arrangement().kind)
        verticalScrollBar()->setValue(0);
    CardListHost::setArrangement(arrangement);
}

void CardListView::setFooter(QWidget *footer, int gap)
{
    m_list.setFooter(footer, gap);
    relayout();
}

void CardListView::setFooterShown(bool shown)
{
    if (shown == m_list.footerShown())
        return;
    m_list.setFooterShown(shown);
    relayout();
}

void CardListView::setMessage(QWidget *message)
{
    if (m_message == message)
        return;
    // Out of view at once: the old message may be the one whose button led here.
    retireWidget(m_message);
    m_message = message;
    if (m_message) {
        m_message->setParent(viewport());
        m_message->setGeometry(viewport()->rect());
        m_message->show();
        m_message->raise();
    }
}

void CardListView::relayout()
{
    // The range needs the new content height, so the layout comes first. Setting the range may
    // pull the value back, as from 1200 to 900 when 1500 of content remain in a 600 high viewport,
    // and that already places cards through scrollContentsBy.
    m_list.layout(viewport()->width());
    QScrollBar *bar = verticalScrollBar();
    bar->setPageStep(viewport()->height());
    m_relayingOut = true;
    bar->setRange(0, std::max(0, m_list.contentHeight() - viewport()->height()));
    m_relayingOut = false;
    // Needed even so, since the range often leaves the value alone and then nothing else places
    // the cards.
    place();
    checkNearEnd(false);
}

void CardListView::place()
{
    const int top = verticalScrollBar()->value();
    // Half a screen beyond each edge, so a short scroll finds its cards made.
    const int extra = viewport()->height() / 2;
    // A viewport 600 high scrolled to 1000 gets a band from 700, 1200 high.
    m_list.show(QRect(0, top - extra, viewport()->width(), viewport()->height() + 2 * extra), top);
    if (m_painted)
        viewport()->update();
}

const QScrollBar *CardListView::endBar() const
{
    return verticalScrollBar();
}

void CardListView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    if (m_message)
        m_message->setGeometry(viewport()->rect());
    relayout();
}

void CardListView::showEvent(QShowEvent *event)
{
    QAbstractScrollArea::showEvent(event);
    // Near-end checks are refused while the host is hidden, so rows set before showing are judged
    // here.
    relayout();
}

void CardListView::scrollContentsBy(int, int)
{
    // The scroll distance is ignored: cards are positioned from the bar's value, so no rounding or
    // missed step can build up.
    place();
    checkNearEnd(!m_relayingOut);
}

void CardListView::paintEvent(QPaintEvent *event)
{
    if (!m_painted)
        return;
    QPainter painter(viewport());
    m_list.paint(painter, event->rect(), verticalScrollBar()->value());
}

// --- CardListBody

CardListBody::CardListBody(CardDelegate delegate, QWidget *parent) : QWidget(parent), CardListHost(this, delegate)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

CardListBody::~CardListBody() = default;

void CardListBody::watchScrollArea(QAbstractScrollArea *area)
{
    // Until this is called there is no viewport, visibleArea stays empty and place shows no cards.
    // The body must lie inside that viewport for the coordinates to map.
    m_viewport = area->viewport();
    m_bar = area->verticalScrollBar();
    m_viewport->installEventFilter(this);
    connect(m_bar, &QScrollBar::valueChanged, this, [this] {
        place();
        checkNearEnd(true);
    });
    // The page's range follows this body's height only after its layout has run: the end is
    // judged from the bar's own news, never from a range not yet brought up to date.
    connect(m_bar, &QScrollBar::rangeChanged, this, [this] { checkNearEnd(false); });
}

QRect CardListBody::visibleArea() const
{
    if (!m_viewport || !isVisible())
        return {};
    // The viewport in this body's coordinates, not clipped to the body: when the body starts 200
    // below the viewport's top, the rectangle begins at y -200.
    return QRect(mapFrom(m_viewport.data(), QPoint(0, 0)), m_viewport->size());
}

void CardListBody::relayout()
{
    m_list.layout(width());
    if (height() != m_list.contentHeight()) {
        // The resize this causes leaves the width alone, so resizeEvent does not start another
        // layout.
        setFixedHeight(m_list.contentHeight());
        updateGeometry();
    }
    place();
    if (m_painted)
        QWidget::update();
}

void CardListBody::place()
{
    // Half a view more above and below, so that a scroll finds the next cards made.
    const QRect visible = visibleArea();
    // A view 800 high gets 400 more on each side, one 300 high the minimum of 200. The origin
    // passed below is 0 because the page moves the body itself.
    const int spare = std::max(200, visible.height() / 2);
    m_list.show(visible.isValid() ? visible.adjusted(0, -spare, 0, spare) : QRect(), 0);
}

const QScrollBar *CardListBody::endBar() const
{
    return m_bar;
}

QSize CardListBody::sizeHint() const
{
    return QSize(320, m_list.contentHeight());
}

QSize CardListBody::minimumSizeHint() const
{
    return QSize(200, m_list.contentHeight());
}

void CardListBody::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (event->size().width() != m_list.width())
        relayout();
}

void CardListBody::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    // Content above the body can grow and shift it with no change of the scroll value, which still
    // changes the rows in view.
    place();
}

void CardListBody::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // While hidden the visible area is empty, so the cards are made only now.
    place();
}

void CardListBody::paintEvent(QPaintEvent *event)
{
    if (!m_painted)
        return;
    QPainter painter(this);
    m_list.paint(painter, event->rect(), 0);
}

bool CardListBody::eventFilter(QObject *watched, QEvent *event)
{
    // A taller viewport uncovers more rows without resizing this body.
    if (watched == m_viewport && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

} // namespace zv
