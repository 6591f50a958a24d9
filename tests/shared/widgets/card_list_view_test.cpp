/*
 * Tests the card list from its pure placing function up to the two widgets built on it.
 * placeCards() turns an arrangement, a width and row heights into rectangles, and CardList must
 * reach the same result when rows are appended, cut or changed. CardListView scrolls by itself and
 * CardListBody sits inside a longer scrolled page; both keep cards only for rows near the visible
 * part. The Rows helper supplies the delegate, whose callbacks read its heights and count the
 * cards made and bound, so heights must be extended before the count is raised.
 */
#include "shared/widgets/card_list_view.h"

#include "support/wait.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace zv {
namespace {

using Kind = CardArrangement::Kind;

TEST(PlaceCards, EachArrangementPutsTheCardsWhereItSays)
{
    struct Case {
        const char *name;
        CardArrangement arrangement;
        int width;
        QVector<int> heights;
        QVector<QRect> rects;
        int contentHeight;
    };
    // After the margins, an arrangement gives the gap between rows, the gap between columns, a
    // fixed tile height and a widest card width, with 0 leaving the last two unset. In the masonry
    // case each column is (224 - 5 - 5 - 14) / 2 = 100 wide. The third card goes under the 50 tall
    // one, at 3 + 50 + 8 = 61, and the content ends at 61 + 70 + 3 = 134.
    const Case cases[] = {
        {"list rows, margins and a gap", {Kind::list, 1, QMargins(10, 5, 10, 7), 4, 0, 0, 0}, 120, {20, 30, 10},
         {QRect(10, 5, 100, 20), QRect(10, 29, 100, 30), QRect(10, 63, 100, 10)}, 80},
        {"list narrowed to its widest, centred", {Kind::list, 1, QMargins(0, 0, 0, 0), 0, 0, 0, 60}, 100, {10},
         {QRect(20, 0, 60, 10)}, 10},
        {"grid of tiles of one height", {Kind::grid, 2, QMargins(4, 4, 4, 4), 6, 10, 50, 0}, 218, {1, 2, 3},
         {QRect(4, 4, 100, 50), QRect(114, 4, 100, 50), QRect(4, 60, 100, 50)}, 114},
        {"grid rows as tall as their tallest", {Kind::grid, 2, QMargins(), 2, 0, 0, 0}, 100, {10, 30, 20},
         {QRect(0, 0, 50, 30), QRect(50, 0, 50, 30), QRect(0, 32, 50, 20)}, 52},
        {"masonry into the shortest column", {Kind::masonry, 2, QMargins(5, 3, 5, 3), 8, 14, 0, 0}, 224, {100, 50, 70},
         {QRect(5, 3, 100, 100), QRect(119, 3, 100, 50), QRect(119, 61, 100, 70)}, 134},
        {"no rows", {Kind::masonry, 3, QMargins(0, 10, 0, 10), 8, 14, 0, 0}, 300, {}, {}, 20},
    };
    for (const Case &c : cases) {
        // Starts at a height no layout can have, so a call that fails to write it is noticed.
        int height = -1;
        EXPECT_EQ(placeCards(c.arrangement, c.width, c.heights, &height), c.rects) << c.name;
        EXPECT_EQ(height, c.contentHeight) << c.name;
    }
}

// Rows of `heights`; each card is a label that says its row, and counts how often one was made.
struct Rows {
    QVector<int> heights;
    int made = 0;
    int bound = 0;
    bool rebindable = true;
    QList<int> painted;

    CardDelegate delegate(bool paints = false)
    {
        CardDelegate d;
        // The callbacks hold a pointer to this Rows, which therefore must outlive the list and
        // must not be moved. Heights are looked up at each call, so a test can change them later.
        d.height = [this](int index, int) { return heights.at(index); };
        // A painting delegate has neither make nor bind, so its rows get no widgets.
        if (paints) {
            d.paint = [this](QPainter &, int index, const QRect &) { painted.append(index); };
            return d;
        }
        d.make = [this](int index, QWidget *parent) {
            ++made;
            auto *card = new QLabel(QString::number(index), parent);
            card->setObjectName(QStringLiteral("card"));
            return card;
        };
        d.bind = [this](QWidget *card, int index) {
            // Refusing tells the list that this card cannot show another row, and the list then
            // makes a new card for that row.
            if (!rebindable)
                return false;
            ++bound;
            static_cast<QLabel *>(card)->setText(QString::number(index));
            return true;
        };
        return d;
    }
};

class CardListViewTest : public ::testing::Test {
protected:
    void open(CardDelegate delegate, int count, CardArrangement arrangement = {Kind::list, 1, {}, 0, 0, 0, 0})
    {
        view = std::make_unique<CardListView>(std::move(delegate));
        view->resize(300, 400);
        view->setArrangement(arrangement);
        view->setCount(count);
        view->show();
        QApplication::processEvents();
    }

    // Every card on screen shows the row whose place it has.
    void expectCardsMatchTheirRows(const char *at)
    {
        const int top = view->verticalScrollBar()->value();
        const QList<QWidget *> cards = view->list().cards();
        ASSERT_FALSE(cards.isEmpty()) << at;
        for (QWidget *card : cards) {
            const int row = static_cast<QLabel *>(card)->text().toInt();
            EXPECT_EQ(view->list().cardAt(row), card) << at;
            // Row rectangles are in content coordinates, while the cards lie in the viewport,
            // hence the shift up by the scroll offset.
            EXPECT_EQ(card->geometry(), view->itemRects().at(row).translated(0, -top)) << at;
        }
        // The view is 300 by 400 and keeps half its height spare on either side: 200 above and 200
        // below, 800 in all. A row has a card exactly when it touches this band.
        const QRect band(0, top - 200, 300, 800);
        for (int i = 0; i < view->itemRects().size(); ++i)
            EXPECT_EQ(view->list().cardAt(i) != nullptr, view->itemRects().at(i).intersects(band)) << at << " row " << i;
    }

    // Declared before view so that it is destroyed after it; the view's delegate points back here.
    Rows rows;
    std::unique_ptr<CardListView> view;
};

TEST_F(CardListViewTest, OnlyTheRowsInViewHaveCardsAndScrollingReusesThem)
{
    rows.heights = QVector<int>(1000, 40);
    open(rows.delegate(), 1000);
    expectCardsMatchTheirRows("top");
    // At most a view and half a view on each side: 800 / 40 rows, and one cut at each edge.
    const int most = 800 / 40 + 1;
    EXPECT_LE(rows.made, most);
    // Mixes small moves that cut rows at the edge with jumps so long that the old and new bands
    // share no row, such as 130 to 4000, where all the cards must be bound anew.
    for (int y : {130, 4000, 39000, 17, view->verticalScrollBar()->maximum()}) {
        view->verticalScrollBar()->setValue(y);
        expectCardsMatchTheirRows(std::to_string(y).c_str());
    }
    EXPECT_LE(rows.made, most) << "cards leaving the view show the rows coming in";
    EXPECT_GT(rows.bound, 0);
    // Each card ever made is still a child of the view, so none was dropped or replaced along the
    // way.
    EXPECT_EQ(view->findChildren<QLabel *>(QStringLiteral("card")).size(), rows.made) << "no card is lost or leaked";
}

TEST_F(CardListViewTest, CardsThatCannotBeToldAnotherRowAreMadeAnewAndAppendedRowsKeepTheirs)
{
    rows.rebindable = false;
    rows.heights = QVector<int>(20, 40);
    open(rows.delegate(), 20);
    QPointer<QWidget> first = view->list().cardAt(0);
    ASSERT_TRUE(first);
    rows.heights.append(QVector<int>(20, 40));
    view->setCount(40);
    // The same pointer shows that the widget itself was kept, which matters here because these
    // cards cannot be bound again.
    EXPECT_EQ(view->list().cardAt(0), first.data()) << "a further page keeps the cards made";
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    expectCardsMatchTheirRows("end");
    EXPECT_TRUE(testing::waitUntil([&] { return first.isNull(); })) << "a card out of view goes";
}

// A further page is measured and placed alone: the rows held are not measured again, and every
// row stands where a list laid out from scratch would put it (a grid's cut row made whole).
TEST(CardListAppend, APageAppendedMeasuresOnlyItsRowsAndLandsWhereAFreshLayoutPutsIt)
{
    const CardArrangement arrangements[] = {
        {Kind::list, 1, QMargins(8, 6, 8, 10), 4, 0, 0, 0},
        {Kind::grid, 3, QMargins(4, 4, 4, 4), 6, 10, 0, 0},
        {Kind::masonry, 2, QMargins(5, 3, 5, 3), 8, 14, 0, 0},
    };
    for (const CardArrangement &arrangement : arrangements) {
        QVector<int> heights;
        // Gives uneven heights from 20 to 69: row 8 has 56 % 50 = 6, so 26.
        for (int i = 0; i < 10040; ++i)
            heights.append(20 + i * 7 % 50);
        int measured = 0;
        QWidget host;
        host.resize(400, 300);
        CardDelegate delegate;
        delegate.height = [&](int index, int) {
            ++measured;
            return heights.at(index);
        };
        delegate.paint = [](QPainter &, int, const QRect &) {};
        CardList list(&host, delegate);
        list.setArrangement(arrangement);
        const int held = arrangement.kind == Kind::masonry ? 40 : 10000;
        // 10000 rows in three columns leave one card in the last row, and 21 more fill that row
        // and go on. The cut row may grow with its new neighbours, so its card can need measuring
        // again; the limit below leaves room for that.
        const int page = 20 + (arrangement.kind == Kind::grid ? 1 : 0); // a grid's last row cut, then filled
        list.setCount(held);
        list.layout(400);
        // Forgets the first full layout, so that only the heights asked for by the append are
        // counted.
        measured = 0;
        list.setCount(held + page);
        list.layout(400);
        const char *name = arrangement.kind == Kind::list ? "list" : arrangement.kind == Kind::grid ? "grid" : "masonry";
        EXPECT_LE(measured, page + arrangement.columns) << name << ": only the page's rows (and a cut row) are measured";
        int content = 0;
        const QVector<QRect> fresh = placeCards(arrangement, 400, heights.mid(0, held + page), &content);
        EXPECT_EQ(list.rects(), fresh) << name;
        EXPECT_EQ(list.contentHeight(), content) << name;
        // Cut at the end, then a row in the middle changed: each lands where a fresh layout puts it.
        list.setCount(held - 3);
        list.layout(400);
        EXPECT_EQ(list.rects(), placeCards(arrangement, 400, heights.mid(0, held - 3), &content)) << name;
        // The height is changed before changed() reports it, because the layout reads it back
        // through the delegate. At 300 it is far taller than any other row, so everything after it
        // has to move.
        heights[held / 2] = 300;
        list.changed(held / 2);
        list.layout(400);
        EXPECT_EQ(list.rects(), placeCards(arrangement, 400, heights.mid(0, held - 3), &content)) << name;
        EXPECT_EQ(list.contentHeight(), content) << name;
    }
}

TEST_F(CardListViewTest, AChangedRowIsMeasuredAndShownAgainWhileTheOthersStay)
{
    rows.heights = QVector<int>(10, 40);
    open(rows.delegate(), 10);
    QWidget *second = view->list().cardAt(1);
    rows.heights[0] = 90;
    // The predicate answers whether a row is unchanged. Only row 0 is reported as different, so
    // row 1 keeps its widget and merely moves down to 90.
    view->updateRows(10, [](int index) { return index != 0; });
    EXPECT_EQ(view->itemRects().at(0).height(), 90);
    EXPECT_EQ(view->itemRects().at(1).top(), 90);
    EXPECT_EQ(view->list().cardAt(1), second);
    expectCardsMatchTheirRows("after the change");
}

TEST_F(CardListViewTest, TheFooterFollowsTheLastCardAndTheEndAsksForMore)
{
    rows.heights = QVector<int>(30, 40);
    int asked = 0;
    open(rows.delegate(), 30, {Kind::list, 1, QMargins(0, 0, 0, 24), 0, 0, 0, 0});
    // The second argument is how many pixels from the end a scroll begins to count as near it.
    view->setOnNearEnd([&] { ++asked; }, 100);
    auto *footer = new QWidget;
    footer->setFixedHeight(40);
    view->setFooter(footer, 0);
    view->setFooterShown(true);
    EXPECT_EQ(view->contentHeight(), 30 * 40 + 24 + 40);
    EXPECT_EQ(asked, 0) << "far from the end";
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    // The ask is posted, not called from within the scroll, so the holder is free to change the
    // rows when it runs.
    EXPECT_EQ(asked, 0) << "not in the middle of placing the cards";
    // The second scroll comes before the event loop has run, so both fall to the one posted ask.
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum() - 10);
    ASSERT_TRUE(testing::waitUntil([&] { return asked > 0; }));
    EXPECT_EQ(asked, 1) << "a run of scrolls near the end asks once";
    EXPECT_TRUE(footer->isVisible());
    // The footer begins right after the last row, at 1200; the bottom margin of 24 lies below it,
    // not between the two.
    EXPECT_EQ(footer->geometry().top(), 30 * 40 - view->verticalScrollBar()->value());
    view->setFooterShown(false);
    EXPECT_FALSE(footer->isVisible());
    EXPECT_EQ(view->contentHeight(), 30 * 40 + 24);
}

TEST_F(CardListViewTest, TheEndAsksForTheScrollThatReachedItNotForALayoutThatPassedIt)
{
    rows.heights = QVector<int>(30, 40);
    int asked = 0;
    open(rows.delegate(), 30);
    view->setOnNearEnd([&] { ++asked; }, 100);
    QScrollBar *bar = view->verticalScrollBar();
    bar->setValue(bar->maximum());
    // The page grows under the scroll (a header folding away, rows shown by another part) before
    // the posted ask runs: the scroll reached the end, so the ask still goes out, once.
    rows.heights.append(QVector<int>(20, 40));
    view->setCount(50);
    // 50 rows are 2000 tall, so the bar now ends at 1600 while its value is still 800. A check
    // made only when the ask runs would find the end far away.
    ASSERT_GT(bar->maximum() - bar->value(), 100);
    EXPECT_TRUE(testing::waitUntil([&] { return asked > 0; }));
    QApplication::processEvents();
    EXPECT_EQ(asked, 1);

    // The answer hides the loading footer, pulling the bar to the end for a moment, before its
    // rows lengthen the list: no scroll was made, so nothing more is asked.
    auto *footer = new QWidget;
    footer->setFixedHeight(40);
    view->setFooter(footer, 0);
    view->setFooterShown(true);
    bar->setValue(bar->maximum());
    ASSERT_TRUE(testing::waitUntil([&] { return asked == 2; }));
    view->setFooterShown(false);
    rows.heights.append(QVector<int>(20, 40));
    view->setCount(70);
    // Two rounds of events, so that an ask posted during the first would also have run before the
    // count is read.
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(asked, 2) << "a list that only passed its end on the way to growing asks nothing";
}

TEST_F(CardListViewTest, AMessageStandsOverTheCardsAndTheOldOneGoes)
{
    rows.heights = QVector<int>(3, 40);
    open(rows.delegate(), 3);
    QPointer<QWidget> first = new QLabel(QStringLiteral("Loading"));
    view->setMessage(first);
    EXPECT_EQ(first->geometry(), view->viewport()->rect());
    view->setMessage(new QLabel(QStringLiteral("Empty")));
    // The old message must be out of sight at once, but its deletion may come later, which the
    // next line waits for.
    EXPECT_TRUE(first.isNull() || !first->isVisible());
    EXPECT_TRUE(testing::waitUntil([&] { return first.isNull(); }));
}

TEST_F(CardListViewTest, PaintedRowsPaintOnlyWhatIsExposedAndMakeNoWidget)
{
    rows.heights = QVector<int>(500, 50);
    open(rows.delegate(true), 500);
    view->verticalScrollBar()->setValue(5000);
    // Drops the rows recorded while opening and scrolling, leaving only those of the repaint,
    // which paints before it returns.
    rows.painted.clear();
    view->viewport()->repaint();
    ASSERT_FALSE(rows.painted.isEmpty());
    // 5000 / 50 = 100 is the first row in view, and a height of 400 shows eight rows, 100 to 107.
    // Painted rows have no spare band around the view.
    EXPECT_EQ(rows.painted.first(), 100);
    EXPECT_EQ(rows.painted.last(), 107);
    EXPECT_TRUE(view->viewport()->findChildren<QWidget *>().isEmpty());
}

TEST(CardListBody, InALongerPageOnlyThePartOnScreenHasCards)
{
    Rows rows;
    rows.heights.resize(200);
    for (int i = 0; i < 200; ++i)
        rows.heights[i] = 30 + (i * 37) % 90;
    QScrollArea area;
    area.resize(600, 500);
    area.setWidgetResizable(true);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    auto *header = new QLabel(QStringLiteral("Header"));
    // Puts the body 300 below the top of the page, so the scroll offset and the body's own
    // coordinates differ and visibleArea() has to account for it.
    header->setFixedHeight(300);
    column->addWidget(header);
    auto *body = new CardListBody(rows.delegate());
    body->setArrangement({Kind::masonry, 3, QMargins(), 8, 14, 0, 0});
    body->setCount(200);
    column->addWidget(body);
    area.setWidget(content);
    body->watchScrollArea(&area);
    // The ask appends a page, as a holder's answer does.
    int asked = 0;
    // The ask makes the page longer while it is scrolled to the old end, which must not count as a
    // new scroll and bring a second ask.
    body->setOnNearEnd([&] {
        ++asked;
        rows.heights.append(QVector<int>(20, 50));
        body->setCount(int(rows.heights.size()));
    }, 100);
    area.show();
    ASSERT_TRUE(testing::waitUntil([&] { return body->width() > 0 && !body->list().cards().isEmpty(); }));
    // The body is as tall as its whole content and does no scrolling of its own; the surrounding
    // area does that.
    EXPECT_EQ(body->height(), body->contentHeight());
    for (int y : {0, 2000, area.verticalScrollBar()->maximum()}) {
        area.verticalScrollBar()->setValue(y);
        QApplication::processEvents();
        EXPECT_EQ(asked, y == 0 || y == 2000 ? 0 : 1) << "the end of the page asks for more, once" << y;
        const QRect visible = body->visibleArea();
        // The spare is half the visible height but at least 200: 500 visible gives 250, while 190
        // visible would give 95 and so uses 200.
        const int spare = std::max(200, visible.height() / 2);
        const QRect wanted = visible.adjusted(0, -spare, 0, spare);
        QSet<int> shown;
        for (QWidget *card : body->list().cards()) {
            const int row = static_cast<QLabel *>(card)->text().toInt();
            shown.insert(row);
            // Needs no shift by the scroll offset, unlike in CardListView, because the cards are
            // children of the body, which moves as a whole.
            EXPECT_EQ(card->geometry(), body->itemRects().at(row)) << y;
        }
        for (int i = 0; i < body->list().count(); ++i)
            EXPECT_EQ(shown.contains(i), body->itemRects().at(i).intersects(wanted)) << y << " row " << i;
    }
}

} // namespace
} // namespace zv
