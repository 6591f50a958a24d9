#include "shared/bloc/paged_loader.h"

#include "shared/bloc/cubit.h"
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

struct RaceCase {
    const char *name;
    // Drives the holder; the last query it starts is "new".
    void (*drive)(ListHolder &);
};

TEST(PagedList, OnlyTheNewestQuerysRowsRemain)
{
    const RaceCase cases[] = {
        {"search during load-more",
         [](ListHolder &h) {
             h.search(QStringLiteral("old"));
             answerFull(h, 0);
             ASSERT_TRUE(waitUntil([&] { return h.list().hasMore; }));
             h.more();
             h.search(QStringLiteral("new"));
             answerFull(h, 2);
             answerFull(h, 1); // page 2 of "old" answers last
         }},
        {"two searches racing",
         [](ListHolder &h) {
             h.search(QStringLiteral("old"));
             h.search(QStringLiteral("new"));
             answerFull(h, 1);
             answerFull(h, 0);
         }},
        {"a refresh during load-more",
         [](ListHolder &h) {
             h.search(QStringLiteral("new"));
             answerFull(h, 0);
             ASSERT_TRUE(waitUntil([&] { return h.list().hasMore; }));
             h.more();
             h.refresh();
             EXPECT_EQ(h.list().rows.size(), 2) << "the rows stay while the refresh runs";
             answerFull(h, 2);
             answerFull(h, 1);
         }},
    };
    for (const RaceCase &c : cases) {
        SCOPED_TRACE(c.name);
        ListHolder holder;
        c.drive(holder);
        ASSERT_TRUE(waitUntil([&] { return holder.list().phase == PagedPhase::loaded; }));
        testing::spinFor(20);
        EXPECT_EQ(holder.list().query, QStringLiteral("new"));
        EXPECT_EQ(holder.list().rows, (QStringList{QStringLiteral("new/1a"), QStringLiteral("new/1b")}));
        EXPECT_EQ(holder.list().page, 1);
        // The next page of the new query is page 2: nothing is skipped.
        holder.more();
        ASSERT_FALSE(holder.asked.isEmpty());
        EXPECT_EQ(holder.asked.last()->query, QStringLiteral("new"));
        EXPECT_EQ(holder.asked.last()->page, 2);
    }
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
