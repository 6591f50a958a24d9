#pragma once

#include "support/wait.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace zv::testing {

// A paged list holder under the races its list meets, driven as its page drives it. Every list
// request waits until answer() lets it go, and answers a full page of rows that each name the
// query and page they answer, as `queryOf(request) + "#" + page`.
class PagedListRaceSubject {
public:
    virtual ~PagedListRaceSubject() = default;

    // Opens the list: request 0 asks page 1 of the default query.
    virtual void open() = 0;
    // A new search text, reported at once (no pause for typing).
    virtual void search(const QString &text) = 0;
    // A filter of the holder's own that differs from the default query.
    virtual void filter() = 0;
    virtual void loadMore() = 0;
    virtual void refresh() = 0;
    // Lets request `index` answer and waits until the answer has landed or been dropped.
    virtual void answer(int index) = 0;

    virtual int requests() const = 0;
    virtual QString queryOf(int index) const = 0;
    virtual int pageOf(int index) const = 0;
    // The tags of the rows the list holds, in order.
    virtual QStringList rows() const = 0;
    // The pages the holder counts as loaded.
    virtual int page() const = 0;
    // Loaded, with nothing on its way.
    virtual bool settled() const = 0;
    virtual int pageSize() const = 0;
};

// The one table of races over the list holders: whatever answers last, only the newest query's
// rows remain, the holder counts one page, and its next page is page 2 of that query.
inline void expectOnlyTheNewestQueryRemains(const std::function<std::unique_ptr<PagedListRaceSubject>()> &make)
{
    struct Case {
        const char *name;
        // Drives the subject; returns the request of the newest query.
        int (*drive)(PagedListRaceSubject &);
    };
    const Case cases[] = {
        {"a search during load-more",
         [](PagedListRaceSubject &s) {
             s.answer(0);
             s.loadMore(); // request 1: page 2 of the default query
             s.search(QStringLiteral("new")); // request 2
             s.answer(2);
             s.answer(1);
             return 2;
         }},
        {"a filter during the first load",
         [](PagedListRaceSubject &s) {
             s.filter(); // request 1
             s.answer(1);
             s.answer(0);
             return 1;
         }},
        {"two searches racing",
         [](PagedListRaceSubject &s) {
             s.answer(0);
             s.search(QStringLiteral("A")); // request 1
             s.search(QStringLiteral("AB")); // request 2
             s.answer(2);
             s.answer(1);
             return 2;
         }},
        {"a refresh during load-more",
         [](PagedListRaceSubject &s) {
             s.answer(0);
             s.loadMore(); // request 1
             s.refresh(); // request 2
             s.answer(2);
             s.answer(1);
             return 2;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<PagedListRaceSubject> s = make();
        s->open();
        const int newest = c.drive(*s);
        if (::testing::Test::HasFatalFailure())
            return;
        ASSERT_TRUE(waitUntil([&] { return s->settled(); }));
        spinFor(20);
        ASSERT_EQ(s->requests(), newest + 1) << "one request for each step";
        EXPECT_EQ(s->pageOf(newest), 1);
        const QString newestTag = s->queryOf(newest) + QStringLiteral("#1");
        EXPECT_EQ(s->rows(), QStringList(s->pageSize(), newestTag));
        EXPECT_EQ(s->page(), 1);

        s->loadMore();
        ASSERT_TRUE(waitUntil([&] { return s->requests() == newest + 2; }));
        EXPECT_EQ(s->queryOf(newest + 1), s->queryOf(newest));
        EXPECT_EQ(s->pageOf(newest + 1), 2) << "no page is skipped";
        s->answer(newest + 1);
        ASSERT_TRUE(waitUntil([&] { return s->settled() && s->page() == 2; }));
        const QStringList rows = s->rows();
        ASSERT_EQ(rows.size(), 2 * s->pageSize());
        EXPECT_EQ(rows.last(), s->queryOf(newest) + QStringLiteral("#2"));
    }
}

} // namespace zv::testing
