#pragma once

#include <QAbstractScrollArea>
#include <QHash>
#include <QList>
#include <QMargins>
#include <QPointer>
#include <QRect>
#include <QVector>
#include <QWidget>

#include <functional>

class QPainter;
class QScrollBar;

namespace zv {

// How the cards stand: one column of rows, a grid of tiles of one height, or a masonry where
// each card keeps its own height and goes into the column that is shortest at that moment.
struct CardArrangement {
    enum class Kind { list, grid, masonry };
    Kind kind = Kind::list;
    int columns = 1;
    QMargins margins; // around all the cards
    int rowGap = 0;   // between rows, or between the cards of a masonry column
    int columnGap = 0;
    int tileHeight = 0; // a grid's tiles; 0 asks each card's height (the tallest of a row sets it)
    int maxWidth = 0;   // the cards' band at most this wide, centred; 0 for the whole width

    bool operator==(const CardArrangement &) const = default;
};

// The width each card of `arrangement` is laid at inside `width`.
int cardColumnWidth(const CardArrangement &arrangement, int width);
// Where each of `heights` goes (a grid with a tile height ignores them); `contentHeight` takes
// the bottom margin's end. The tops never decrease with the index, in every arrangement.
QVector<QRect> placeCards(const CardArrangement &arrangement, int width, const QVector<int> &heights, int *contentHeight);

// What a feature tells the card list about its rows.
struct CardDelegate {
    // The height of card `index` laid `width` wide. Left empty, a card is made to measure it
    // (and kept), once per row: such heights do not follow the width.
    std::function<int(int index, int width)> height;
    // A card for row `index`, a child of `parent`. Left empty, the rows are painted instead.
    std::function<QWidget *(int index, QWidget *parent)> make;
    // Shows row `index` on a card made earlier for another row; false (or left empty) where the
    // card cannot be told, and the card is dropped and one made anew.
    std::function<bool(QWidget *card, int index)> bind;
    // Paints row `index` into `box`, for rows that are painted rather than made.
    std::function<void(QPainter &painter, int index, const QRect &box)> paint;
};

// The one virtualised card list: places every row from its height alone, and keeps cards only
// for the rows that meet the band it is shown (a card that leaves it waits hidden to show the
// next row that comes in). The host widget holds the cards; the list holds no widget itself.
class CardList {
public:
    CardList(QWidget *host, CardDelegate delegate);
    CardList(const CardList &) = delete;
    CardList &operator=(const CardList &) = delete;
    ~CardList();

    // A new arrangement lays every card out again; a new kind or column count shows new cards.
    void setArrangement(const CardArrangement &arrangement);
    const CardArrangement &arrangement() const { return m_arrangement; }

    // The rows now number `count`; a row for which `unchanged(index)` holds keeps its height and
    // its card, the others are measured and shown again.
    void updateRows(int count, const std::function<bool(int index)> &unchanged);
    // The rows now number `count`; the first `kept` keep their heights, places and cards, the
    // others are new. Costs the rows after `kept`, not the rows held.
    void keepLeading(int count, int kept);
    // Rows appended or cut at the end: those before keep their heights, places and cards, so
    // that the next layout places only the rows appended (it costs the page, not the rows held).
    void setCount(int count);
    // Every row new.
    void reset(int count);
    // Row `index` changed.
    void changed(int index);
    // Every card made again, heights kept (what the cards show changed, not their size).
    void remakeCards();
    // Every height worked out again at the next layout.
    void forgetHeights();

    // Shown `gap` below the last card while shown; the host takes it.
    void setFooter(QWidget *footer, int gap);
    void setFooterShown(bool shown);
    bool footerShown() const { return m_footerShown; }

    // Places the rows for `width`: at the width of the last layout, only the rows from the
    // first that changed (a changed width places them all).
    void layout(int width);
    // Makes, binds and places the cards of the rows that meet `band` (content coordinates),
    // on the host at `originY` (the content's y at the host's top), and lets the others go.
    void show(const QRect &band, int originY);
    // Paints the rows that meet `exposed` (host coordinates) for a list of painted rows.
    void paint(QPainter &painter, const QRect &exposed, int originY) const;

    int count() const { return int(m_heights.size()); }
    QWidget *host() const { return m_host; }
    int width() const { return m_width; }
    const QVector<QRect> &rects() const { return m_rects; }
    int contentHeight() const { return m_contentHeight; }
    // The row at `y` (content coordinates), or -1.
    int rowAt(int x, int y) const;
    // The card showing row `index`; none while it is out of the band.
    QWidget *cardAt(int index) const { return m_active.value(index); }
    // The cards shown, in their rows' order.
    QList<QWidget *> cards() const;

private:
    // Rows from `first` on are new or changed; the cards of the others stay.
    void settle(int count, int before, int first, const std::function<bool(int index)> &unchanged);
    void release(QWidget *card);
    void dropAll();
    QWidget *cardFor(int index);
    int measure(int index, int width);
    // The first row whose card may meet `y` and below.
    int firstReaching(int y) const;

    QWidget *m_host;
    CardDelegate m_delegate;
    CardArrangement m_arrangement;
    QVector<int> m_heights;
    QVector<int> m_measuredAt; // the width a height was worked out for; -1 for none yet
    QVector<QRect> m_rects;
    QVector<int> m_reach; // the lowest bottom of rows 0..i, which never decreases
    int m_contentHeight = 0;
    int m_cardsHeight = 0; // the content's height without the footer
    int m_width = -1;      // -1: every row is placed anew at the next layout
    int m_placed = 0;      // the leading rows measured and placed for m_width
    bool m_stale = true;   // a layout is due
    QHash<int, QWidget *> m_active;
    QList<QWidget *> m_spare;
    QPointer<QWidget> m_footer;
    int m_footerGap = 0;
    bool m_footerShown = false;
};

// What both hosts of a card list offer: each change of rows lays the cards out and places them.
class CardListHost {
public:
    CardListHost(const CardListHost &) = delete;
    CardListHost &operator=(const CardListHost &) = delete;

    CardList &list() { return m_list; }
    const CardList &list() const { return m_list; }
    virtual void setArrangement(const CardArrangement &arrangement);
    void updateRows(int count, const std::function<bool(int index)> &unchanged);
    void keepLeading(int count, int kept);
    void setCount(int count);
    void reset(int count);
    void changed(int index);
    void remakeCards();
    // Lays the cards out again (a width the cards depend on changed, say). A host whose
    // arrangement follows something else (the window's width) sets it here first.
    virtual void relayout() = 0;
    const QVector<QRect> &itemRects() const { return m_list.rects(); }
    int contentHeight() const { return m_list.contentHeight(); }
    // Asked when the scrolling comes within `within` pixels of the end (a holder ignores a
    // second ask while one is loading, and any at the end of its list). The ask comes after
    // the layout that led to it, never in its middle, and once for a run of scrolls.
    void setOnNearEnd(std::function<void()> ask, int within);

protected:
    CardListHost(QWidget *host, const CardDelegate &delegate) : m_list(host, delegate), m_painted(!delegate.make) {}
    virtual ~CardListHost() = default;
    // Makes and places the cards for what is on screen now.
    virtual void place() = 0;
    // The scroll that decides nearness to the end; none while there is nothing to scroll.
    virtual const QScrollBar *endBar() const = 0;
    // Posts the near-end ask when the end bar is within reach. An ask a scroll made goes out
    // even if the page has grown under it since; one a layout made is judged again when it
    // runs, as a list that shrank for a moment on its way to growing was only passing the end.
    void checkNearEnd(bool scrolled);

    CardList m_list;
    const bool m_painted;

private:
    std::function<void()> m_nearEnd;
    int m_nearEndWithin = 0;
    bool m_nearEndPosted = false;
    bool m_nearEndScrolled = false;

    bool asksNearEnd() const;
    bool nearEnd() const;
};

// A card list that scrolls on its own: the cards lie on the viewport and move as it scrolls,
// made for what is in view and half a screen beyond. A message (loading, error, empty) can
// stand over the viewport instead of the cards.
class CardListView : public QAbstractScrollArea, public CardListHost {
    Q_OBJECT
public:
    explicit CardListView(CardDelegate delegate, QWidget *parent = nullptr);
    ~CardListView() override;

    // A new kind of arrangement starts at the top.
    void setArrangement(const CardArrangement &arrangement) override;
    void setFooter(QWidget *footer, int gap);
    void setFooterShown(bool shown);
    using CardListHost::setOnNearEnd;

    // Shown over the viewport instead of the cards; the view takes it. Null removes it.
    void setMessage(QWidget *message);
    QWidget *message() const { return m_message; }

    void relayout() override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent *event) override;
    void place() override;
    const QScrollBar *endBar() const override;

private:
    QPointer<QWidget> m_message;
    // A scroll the layout makes (a shorter list pulls the bar back) is not the user's.
    bool m_relayingOut = false;
};

// A card list that lies in a longer scrolled page (a header above it, say): as tall as its
// cards, it keeps cards for the part the page's scroll area shows and half a view around it.
class CardListBody : public QWidget, public CardListHost {
    Q_OBJECT
public:
    explicit CardListBody(CardDelegate delegate, QWidget *parent = nullptr);
    ~CardListBody() override;

    // The scroll area this body lies in: what its viewport shows decides which cards exist,
    // and its scrolls and range changes decide when the near-end ask is made.
    void watchScrollArea(QAbstractScrollArea *area);
    // The part of this body that is on screen, in its own coordinates.
    QRect visibleArea() const;
    void relayout() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void place() override;
    const QScrollBar *endBar() const override;

private:
    QPointer<QScrollBar> m_bar;
    // The viewport, not the area: the body may still hear from it while the area is being
    // destroyed, when it is no longer a scroll area.
    QPointer<QWidget> m_viewport;
};

} // namespace zv
