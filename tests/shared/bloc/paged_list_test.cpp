#include "shared/bloc/paged_loader.h"

#include "shared/bloc/cubit.h"
#include "support/paged_list_races.h"
#include "support/wait.h"

#include <QCoro/QCoroSignal>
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

QCoro::Task<QStringList> pendingAnswer(std::shared_ptr<PendingPage> pending)
{
    if (!pending->answered)
        co_await qCoro(pending.get(), &PendingPage::ready);
    if (pending->refused)
        throw std::runtime_error("the service refused");
    co_return pending->rows;
}

struct ListState {
    PagedList<QString, QString> list;
    int writes = 0;
    bool operator==(const ListState &) const = default;
};

class ListHolder final : public Cubit<ListState> {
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
            asked.append(pending);
            return pendingAnswer(pending);
        };
    }

public:
    static constexpr int pageSize = 2;
    ListHolder() : Cubit(ListState{}) {}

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
        EXPECT_EQ(holder.list().rows.size(), 2) << "the rows stay while the refresh runs";
    }
    void answer(int index) override
    {
        ASSERT_GT(holder.asked.size(), index);
        const auto &p = holder.asked.at(index);
        const QString tag = p->query + u'#' + QString::number(p->page);
        p->answer({tag, tag});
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

    holder.reread();
    ASSERT_EQ(holder.asked.size(), 3);
    EXPECT_EQ(holder.asked.at(2)->query, QStringLiteral("cotton"));
    EXPECT_EQ(holder.asked.at(2)->page, 1);
    EXPECT_EQ(holder.list().phase, PagedPhase::loaded) << "nothing shows the reread";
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
    testing::spinFor(20);
    EXPECT_EQ(holder.list().phase, PagedPhase::loaded);
    EXPECT_EQ(holder.list().rows.size(), 4);
    EXPECT_FALSE(holder.list().error.has_value());
}

TEST(PagedList, OnlyTheNewestQuerysRowsRemain)
{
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
    const int writes = holder.state().writes;
    holder.close();
    answerFull(holder, 0);
    testing::spinFor(20);
    EXPECT_EQ(holder.state().writes, writes);
}

} // namespace
} // namespace zv

#include "paged_list_test.moc"
