/*
 * Checks the shared paged list: which requests PagedLoader makes and which answers it lets into
 * the state. ListHolder keeps each request as a PendingPage, so a test decides when and in what
 * order answers or refusals arrive. The loader reads and writes the list through the holder's
 * Access, where each write raises a counter. CountedHolder is answered at once instead and counts
 * copies and comparisons of rows, to show what a further page costs a long list.
 */
#include "shared/bloc/paged_loader.h"

#include "shared/bloc/cubit.h"
#include "support/paged_list_races.h"
#include "support/wait.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QObject>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace zv {
namespace {

using testing::waitUntil;

// One request the test answers when it chooses.
class PendingPage : public QObject {
    Q_OBJECT
public:
    QString query;
    int page = 0;
    QStringList rows;
    bool refused = false;
    bool answered = false;

    void answer(QStringList with)
    {
        // The rows and the flag are set before the signal, because a coroutine resumed by it reads
        // them at once.
        rows = std::move(with);
        answered = true;
        Q_EMIT ready();
    }
    void refuse()
    {
        refused = true;
        answered = true;
        Q_EMIT ready();
    }
Q_SIGNALS:
    void ready();
};

// Takes the shared pointer by value, so the request lives in the coroutine frame for as long as it
// waits.
QCoro::Task<QStringList> pendingAnswer(std::shared_ptr<PendingPage> pending)
{
    // A request answered before the wait begins goes straight on, as its signal would never come
    // again.
    if (!pending->answered)
        co_await qCoro(pending.get(), &PendingPage::ready);
    if (pending->refused)
        throw std::runtime_error("the service refused");
    co_return pending->rows;
}

struct ListState {
    PagedList<QString, QString> list;
    // Raised at each write and part of the equality, so even a write that leaves the list as it
    // was makes a new state.
    int writes = 0;
    bool operator==(const ListState &) const = default;
};

class ListHolder final : public Cubit<ListState> {
    // What the loader works through: it reads the current list and writes back a whole one. It
    // holds a bare pointer, so it must not be used after the holder is gone.
    struct Access {
        ListHolder *holder;
        const PagedList<QString, QString> &read() const { return holder->state().list; }
        void write(PagedList<QString, QString> list) const
        {
            ListState next = holder->state();
            next.list = std::move(list);
            ++next.writes;
            holder->emit(std::move(next));
        }
    };
    Access access() { return Access{this}; }
    auto fetcher()
    {
        return [this](const QString &query, int page, int size) {
            EXPECT_EQ(size, pageSize);
            auto pending = std::make_shared<PendingPage>();
            pending->query = query;
            pending->page = page;
            // Kept in the order of asking, so a test answers by index. The request is listed
            // before its coroutine starts, and can be looked at as soon as the call that asked
            // returns.
            asked.append(pending);
            return pendingAnswer(pending);
        };
    }

public:
    static constexpr int pageSize = 2;
    ListHolder() : Cubit(ListState{}) {}

    // The job is dropped here and runs on by itself; the tests follow it through the state and the
    // list of requests.
    void search(const QString &query) { (void)m_loader.first(this, query, access(), fetcher()); }
    void more() { (void)m_loader.more(this, access(), fetcher()); }
    void refresh() { (void)m_loader.refresh(this, access(), fetcher()); }
    void refreshTo(const QString &query) { (void)m_loader.refresh(this, access(), fetcher(), query); }
    void reread() { (void)m_loader.reread(this, access(), fetcher()); }

    const PagedList<QString, QString> &list() const { return state().list; }
    QList<std::shared_ptr<PendingPage>> asked;

private:
    PagedLoader<QString, QString> m_loader{pageSize, "[ListHolder]"};
};

// Answers request `index` with two rows named after its query and page, e.g. "ab/2a", "ab/2b".
void answerFull(ListHolder &holder, int index)
{
    const auto &p = holder.asked.at(index);
    const QString stem = p->query + u'/' + QString::number(p->page);
    p->answer({stem + u'a', stem + u'b'});
}

TEST(PagedList, PagesThroughAQueryUntilAShortPage)
{
    ListHolder holder;
    holder.search(QStringLiteral("a"));
    EXPECT_TRUE(holder.list().isFirstLoad());
    answerFull(holder, 0);
    ASSERT_TRUE(waitUntil([&] { return holder.list().phase == PagedPhase::loaded; }));
    EXPECT_TRUE(holder.list().hasMore);
    holder.more();
    holder.more(); // a second press while the page loads asks nothing more
    ASSERT_EQ(holder.asked.size(), 2);
    EXPECT_EQ(holder.asked.at(1)->page, 2);
    // One row on a page of two is a short page and ends the list: hasMore turns false, and the
    // last call to more leaves the count of requests at 2.
    holder.asked.at(1)->answer({QStringLiteral("a/2a")});
    ASSERT_TRUE(waitUntil([&] { return holder.list().phase == PagedPhase::loaded; }));
    EXPECT_EQ(holder.list().rows, (QStringList{QStringLiteral("a/1a"), QStringLiteral("a/1b"), QStringLiteral("a/2a")}));
    EXPECT_EQ(holder.list().page, 2);
    EXPECT_FALSE(holder.list().hasMore);
    holder.more();
    EXPECT_EQ(holder.asked.size(), 2);
}

// The shared paged list itself under the table of races: a filter is one more query.
class ListHolderRaces final : public testing::PagedListRaceSubject {
public:
    void open() override { holder.search(QStringLiteral("all")); }
    void search(const QString &text) override { holder.search(text); }
    void filter() override { holder.search(QStringLiteral("all, filtered")); }
    void loadMore() override { holder.more(); }
    void refresh() override
    {
        holder.refresh();
        // A page is 2 rows, so this expects exactly one full page in view when the refresh starts.
        EXPECT_EQ(holder.list().rows.size(), 2) << "the rows stay while the refresh runs";
    }
    void answer(int index) override
    {
        ASSERT_GT(holder.asked.size(), index);
        const auto &p = holder.asked.at(index);
        const QString tag = p->query + u'#' + QString::number(p->page);
        // Both rows carry the query and page they came from, so a row left over from another
        // request shows at once: page 2 of "all" gives "all#2" twice.
        p->answer({tag, tag});
        // Turns the loop so that the answer has had time to land, or to be dropped, before the
        // rows are looked at.
        testing::spinFor(5);
    }
    int requests() const override { return int(holder.asked.size()); }
    QString queryOf(int index) const override { return holder.asked.at(index)->query; }
    int pageOf(int index) const override { return holder.asked.at(index)->page; }
    QStringList rows() const override { return holder.list().rows; }
    int page() const override { return holder.list().page; }
    bool settled() const override { return holder.list().phase == PagedPhase::loaded; }
    int pageSize() const override { return ListHolder::pageSize; }

    ListHolder holder;
};

// A change made elsewhere: every page shown is asked again under the same query, the rows stay in
// view (no phase moves) until all have landed, and a failure leaves them as they were.
TEST(PagedList, AQuietRereadKeepsTheQueryAndThePagesShown)
{
    ListHolder holder;
    holder.search(QStringLiteral("cotton"));
    answerFull(holder, 0);
    ASSERT_TRUE(waitUntil([&] { return holder.list().phase == PagedPhase::loaded; }));
    holder.more();
    answerFull(holder, 1);
    ASSERT_TRUE(waitUntil([&] { return holder.list().phase == PagedPhase::loaded && holder.list().page == 2; }));

    // Two pages are in view, so the reread makes two requests, and page 2 is asked only once page
    // 1 has been answered.
    holder.reread();
    ASSERT_EQ(holder.asked.size(), 3);
    EXPECT_EQ(holder.asked.at(2)->query, QStringLiteral("cotton"));
    EXPECT_EQ(holder.asked.at(2)->page, 1);
    EXPECT_EQ(holder.list().phase, PagedPhase::loaded) << "nothing shows the reread";
    // The star marks a row as changed, so the rows read again can be told from those already
    // shown.
    holder.asked.at(2)->answer({QStringLiteral("cotton/1a*"), QStringLiteral("cotton/1b")});
    ASSERT_TRUE(waitUntil([&] { return holder.asked.size() == 4; }));
    EXPECT_EQ(holder.asked.at(3)->page, 2);
    EXPECT_EQ(holder.list().rows.first(), QStringLiteral("cotton/1a")) << "rows land together";
    answerFull(holder, 3);
    ASSERT_TRUE(waitUntil([&] { return holder.list().rows.first() == QStringLiteral("cotton/1a*"); }));
    EXPECT_EQ(holder.list().rows.size(), 4);
    EXPECT_EQ(holder.list().page, 2);
    EXPECT_EQ(holder.list().query, QStringLiteral("cotton"));

    holder.reread();
    holder.asked.at(4)->refuse();
    // A failed reread leaves no phase or error to wait for, so the test turns the loop for a while
    // and then checks that nothing has moved.
    testing::spinFor(20);
    EXPECT_EQ(holder.list().phase, PagedPhase::loaded);
    EXPECT_EQ(holder.list().rows.size(), 4);
    EXPECT_FALSE(holder.list().error.has_value());
}

TEST(PagedList, OnlyTheNewestQuerysRowsRemain)
{
    // Takes a function that makes a subject, so that a race can begin with a new holder and no
    // requests left from another.
    testing::expectOnlyTheNewestQueryRemains([] { return std::make_unique<ListHolderRaces>(); });
}

TEST(PagedList, AFailedPageKeepsTheRowsAndCanBeAskedAgain)
{
    ListHolder holder;
    holder.search(QStringLiteral("a"));
    answerFull(holder, 0);
    ASSERT_TRUE(waitUntil([&] { return holder.list().phase == PagedPhase::loaded; }));
    holder.more();
    holder.asked.at(1)->refuse();
    ASSERT_TRUE(waitUntil([&] { return holder.list().isFailed(); }));
    EXPECT_EQ(holder.list().rows.size(), 2);
    // The page number counts pages that have landed, so asking again after the failure requests
    // page 2 once more and skips nothing.
    EXPECT_EQ(holder.list().page, 1);
    EXPECT_TRUE(holder.list().error.has_value());
    holder.more();
    ASSERT_EQ(holder.asked.size(), 3);
    EXPECT_EQ(holder.asked.at(2)->page, 2);
    answerFull(holder, 2);
    ASSERT_TRUE(waitUntil([&] { return holder.list().phase == PagedPhase::loaded; }));
    EXPECT_EQ(holder.list().rows.size(), 4);
    EXPECT_FALSE(holder.list().error.has_value());
}

TEST(PagedList, ARefreshToANewQueryKeepsTheRowsUntilItsAnswerAndAFailureKeepsThemTogether)
{
    ListHolder holder;
    holder.search(QStringLiteral("a"));
    answerFull(holder, 0);
    ASSERT_TRUE(waitUntil([&] { return holder.list().phase == PagedPhase::loaded; }));
    // The new query takes effect with its answer, not with the request. Rows and query stay "a"
    // together until then, so a refusal leaves them matching.
    holder.refreshTo(QStringLiteral("b"));
    EXPECT_EQ(holder.list().query, QStringLiteral("a")) << "the rows shown are still the ones of \"a\"";
    EXPECT_EQ(holder.list().rows.size(), 2);
    holder.asked.at(1)->refuse();
    ASSERT_TRUE(waitUntil([&] { return holder.list().isFailed(); }));
    EXPECT_EQ(holder.list().query, QStringLiteral("a"));
    holder.more();
    ASSERT_EQ(holder.asked.size(), 3);
    EXPECT_EQ(holder.asked.at(2)->query, QStringLiteral("a")) << "the next page follows the rows shown";
    EXPECT_EQ(holder.asked.at(2)->page, 2);
    answerFull(holder, 2);
    ASSERT_TRUE(waitUntil([&] { return holder.list().phase == PagedPhase::loaded; }));

    holder.refreshTo(QStringLiteral("b"));
    // The requests so far are page 1 of "a", the refused "b", page 2 of "a" and now "b" again at
    // index 3. Its two rows replace the four in view.
    answerFull(holder, 3);
    ASSERT_TRUE(waitUntil([&] { return holder.list().query == QStringLiteral("b"); }));
    EXPECT_EQ(holder.list().rows, (QStringList{QStringLiteral("b/1a"), QStringLiteral("b/1b")}));
    EXPECT_EQ(holder.list().page, 1);
}

TEST(PagedList, TheEndOfTheListFollowsOneRule)
{
    struct Case {
        qsizetype rows;
        int page;
        int totalPages;
        bool more;
    };
    // With a total of 0 the row count decides: 20 rows of 20 mean more, 19 do not. With a total
    // the page number decides: 10 rows on page 1 of 3 go on, a full page 3 of 3 does not. An empty
    // page ends the list even on page 1 of 3.
    const Case cases[] = {
        {20, 1, 0, true}, {19, 1, 0, false}, {0, 1, 0, false}, {20, 3, 3, false},
        {10, 1, 3, true}, {0, 1, 3, false}, {20, 2, 5, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(morePagesAfter(c.rows, 20, c.page, c.totalPages), c.more)
            << c.rows << " rows, page " << c.page << " of " << c.totalPages;
}

TEST(PagedList, NothingLandsInAClosedHolder)
{
    ListHolder holder;
    holder.search(QStringLiteral("a"));
    // Taken after the search, which may already have written the loading state, so that any
    // further write would be the late answer landing.
    const int writes = holder.state().writes;
    holder.close();
    answerFull(holder, 0);
    testing::spinFor(20);
    EXPECT_EQ(holder.state().writes, writes);
}


// A row that counts the copies and comparisons made of it.
struct CountedRow {
    // Static, so that copies made anywhere on a row's way are counted together. A test sets both
    // counters to zero just before the step it measures.
    static inline int copies = 0;
    static inline int compares = 0;
    int id = 0;

    explicit CountedRow(int i = 0) : id(i) {}
    CountedRow(const CountedRow &other) : id(other.id) { ++copies; }
    // Moves go uncounted, so a row that is handed along by move adds nothing to the measure.
    CountedRow(CountedRow &&) noexcept = default;
    CountedRow &operator=(const CountedRow &other)
    {
        id = other.id;
        ++copies;
        return *this;
    }
    CountedRow &operator=(CountedRow &&) noexcept = default;
    bool operator==(const CountedRow &other) const
    {
        ++compares;
        return id == other.id;
    }
};

// Waits for nothing, so the page is ready as soon as it is asked for. The ids run from first to
// first + count - 1.
QCoro::Task<QList<CountedRow>> countedPage(int first, int count)
{
    QList<CountedRow> rows;
    for (int i = first; i < first + count; ++i)
        rows.emplaceBack(i);
    co_return rows;
}

struct CountedState {
    PagedList<CountedRow, int> list;
    bool operator==(const CountedState &) const = default;
};

// A holder whose access lets further pages land in place, as the long lists' holders do; the
// first page holds `firstRows` rows, each further one `pageSize`.
class CountedHolder final : public Cubit<CountedState> {
    struct Access {
        CountedHolder *holder;
        const PagedList<CountedRow, int> &read() const { return holder->state().list; }
        void write(PagedList<CountedRow, int> list) const { holder->emit(CountedState{std::move(list)}); }
        // Changes the list inside the current state instead of handing over a new one, so the rows
        // held need not be copied to add a page. The Access of ListHolder has only write.
        template <class Change> void amend(const Change &change) const
        {
            holder->amend([&change](CountedState &state) { change(state.list); });
        }
    };
    auto fetcher()
    {
        return [this](const int &, int page, int size) {
            // Each page starts where the one before it ends. With 5000 first rows, a size of 20
            // and offset 0, page 2 starts at id 5000 + 0 * 20 = 5000 and page 3 at 5020.
            return countedPage(offset + (page == 1 ? 0 : firstRows + (page - 2) * size), page == 1 ? firstRows : size);
        };
    }

public:
    static constexpr int pageSize = 20;
    // Far above the page size, so that copying the rows held would stand out: thousands of copies
    // against the 20 allowed.
    int firstRows = 5000;
    int offset = 0; // added to every row's id: rows read again come back changed
    CountedHolder() : Cubit(CountedState{}) {}
    // The job is returned, not dropped as in ListHolder, so a test can wait for each step to end.
    Job<> search(int query) { return m_loader.first(this, query, Access{this}, fetcher()); }
    Job<> more() { return m_loader.more(this, Access{this}, fetcher()); }
    Job<> refresh() { return m_loader.refresh(this, Access{this}, fetcher()); }
    Job<> reread() { return m_loader.reread(this, Access{this}, fetcher()); }
    const PagedList<CountedRow, int> &list() const { return state().list; }

private:
    PagedLoader<CountedRow, int> m_loader{pageSize, "[CountedHolder]"};
};

// A further page costs its own rows: the rows held are neither copied nor compared, and a view
// that showed them is told to take the page from where it stopped. Rows set anew (first page,
// refresh, reread) carry a new generation, so that no view takes them for an append.
TEST(PagedList, AFurtherPageLandsWithoutCopyingOrComparingTheRowsHeld)
{
    CountedHolder holder;
    QCoro::waitFor(holder.search(1));
    ASSERT_EQ(holder.list().rows.size(), 5000);
    // A mark records which rows a view has shown. If the list has only grown since, appendedSince
    // gives the index to go on from, here 5000 after one more page; if the rows were set anew it
    // gives nothing, and the view must start over.
    const PagedRowsMark shown = holder.list().mark();
    EXPECT_NE(shown.generation, 0u);

    CountedRow::copies = 0;
    CountedRow::compares = 0;
    QCoro::waitFor(holder.more());
    ASSERT_EQ(holder.list().rows.size(), 5020);
    EXPECT_EQ(holder.list().rows.at(5000).id, 5000);
    EXPECT_EQ(holder.list().phase, PagedPhase::loaded);
    EXPECT_LE(CountedRow::copies, CountedHolder::pageSize) << "only the page's own rows are copied";
    EXPECT_EQ(CountedRow::compares, 0);
    EXPECT_EQ(holder.list().appendedSince(shown), 5000);

    // All 5020 rows were in view at this mark, so getting 5020 back means that there is nothing
    // new to take.
    const PagedRowsMark appended = holder.list().mark();
    QCoro::waitFor(holder.reread());
    EXPECT_EQ(holder.list().appendedSince(appended), 5020) << "the same rows read again stay the rows shown";
    // Shifts each id by one. The number of rows stays the same, so only comparing the rows
    // themselves can show that they changed.
    holder.offset = 1;
    QCoro::waitFor(holder.reread());
    EXPECT_EQ(holder.list().rows.size(), 5020);
    EXPECT_FALSE(holder.list().appendedSince(appended).has_value()) << "changed rows read again are set anew";
    const PagedRowsMark reread = holder.list().mark();
    QCoro::waitFor(holder.refresh());
    // The refresh drops the 20 rows of page 2. The offset has not moved since the reread, so the
    // shorter list alone is what makes the rows count as new.
    ASSERT_EQ(holder.list().rows.size(), 5000);
    EXPECT_FALSE(holder.list().appendedSince(reread).has_value()) << "a refresh to page 1 sets the rows anew";
    const PagedRowsMark refreshedOnce = holder.list().mark();
    QCoro::waitFor(holder.refresh());
    EXPECT_EQ(holder.list().appendedSince(refreshedOnce), 5000) << "a refresh that finds the same rows keeps them";
    holder.offset = 2;
    QCoro::waitFor(holder.refresh());
    EXPECT_FALSE(holder.list().appendedSince(refreshedOnce).has_value()) << "a refresh with other rows sets them anew";
    const PagedRowsMark refreshed = holder.list().mark();
    // The new query's rows have ids 2 to 4, the same as the first three in view before it, and
    // still they do not pass for the old rows.
    holder.firstRows = 3;
    QCoro::waitFor(holder.search(2));
    EXPECT_FALSE(holder.list().appendedSince(refreshed).has_value());
    // The list and the mark are both in their default state here; being alike is not enough for
    // the rows to count as already shown.
    const PagedList<CountedRow, int> unknown;
    EXPECT_FALSE(unknown.appendedSince({}).has_value()) << "rows of no generation are set anew";
}

} // namespace
} // namespace zv

#include "paged_list_test.moc"
