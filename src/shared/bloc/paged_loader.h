#pragma once

#include "core/errors/error_message.h"
#include "core/utils/job.h"
#include "shared/bloc/paged_list.h"

#include <QDebug>

#include <concepts>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace zv {

// Loads the pages of a PagedList for its holder; the newest query wins:
// - first(query) replaces everything: the rows of an older query never come back, and whatever
//   was in flight is dropped;
// - more() asks the page after the last one loaded, under the current query; it is dropped when
//   a first() or refresh() begins before it answers, and ignored while another load runs or at
//   the end of the list;
// - refresh() asks page 1 of the current query again while the rows stay, drops a load-more in
//   flight, and puts its rows in place of the list; given a query, it asks that one instead (a
//   search that keeps the rows in view until its answer), which becomes the list's query only
//   when its rows land, so that a failure leaves rows and query that belong together.
// `access` gives the list (`access.read()`) and emits the holder's state with a new one
// (`access.write(list)`); `fetch(query, page, pageSize)` is awaitable as QList<Row> or
// PagedAnswer<Row> (or a type derived from it that carries more of the answer). Where the access
// has `answered(answer)`, it sees each answer that lands, just before its rows do; where it has
// `failureText(error)`, that names a failure instead of errorMessage. Where it has
// `amend(change)` (change(list) alters the held list in place, then the holder tells its views),
// a further page is appended to the held rows without copying or comparing them; with `write`
// alone the rows are copied once per page. Rows set anew get a new `generation`; an appended
// page keeps it. The Jobs are bound to `owner`, the holder.
template <class Row, class Query> class PagedLoader {
public:
    using List = PagedList<Row, Query>;

    PagedLoader(int pageSize, const char *tag) : m_pageSize(pageSize), m_tag(tag) {}
    PagedLoader(const PagedLoader &) = delete;
    PagedLoader &operator=(const PagedLoader &) = delete;

    int pageSize() const { return m_pageSize; }

    template <class Owner, class Access, class Fetch> Job<> first(Owner *owner, Query query, Access access, Fetch fetch)
    {
        List start;
        start.query = std::move(query);
        start.phase = PagedPhase::firstLoad;
        // No rows are kept: a list already without rows keeps its generation (so that a second
        // first page of the same query asked while the first loads changes nothing).
        const List &held = access.read();
        start.generation = held.rows.isEmpty() && held.generation != 0 ? held.generation : newPagedRowsGeneration();
        access.write(start);
        const Query asked = start.query;
        try {
            auto answer = co_await m_newest.start(fetch(asked, 1, m_pageSize));
            tell(access, answer);
            land(access, answerOf(std::move(answer)), 1, asked);
        } catch (const std::exception &e) {
            fail(access, "first page", e);
        }
        (void)owner;
    }

    template <class Owner, class Access, class Fetch> Job<> more(Owner *owner, Access access, Fetch fetch)
    {
        Query query;
        int page = 0;
        {
            // No copy of the rows outlives this block: one held over the wait would make the
            // append copy them all.
            const List &now = access.read();
            if (!now.hasMore || now.isBusy() || now.phase == PagedPhase::idle)
                co_return;
            query = now.query;
            page = now.page + 1;
            List start = now;
            start.phase = PagedPhase::loadingMore;
            access.write(std::move(start));
        }
        try {
            auto answer = co_await m_newest.join(fetch(query, page, m_pageSize));
            tell(access, answer);
            land(access, answerOf(std::move(answer)), page, std::nullopt);
        } catch (const std::exception &e) {
            fail(access, "next page", e);
        }
        (void)owner;
    }

    template <class Owner, class Access, class Fetch>
    Job<> refresh(Owner *owner, Access access, Fetch fetch, std::optional<Query> query = std::nullopt)
    {
        List start = access.read();
        if (start.phase == PagedPhase::idle || start.isFirstLoad())
            co_return;
        start.phase = PagedPhase::refreshing;
        access.write(start);
        const Query asked = query ? std::move(*query) : start.query;
        try {
            auto answer = co_await m_newest.start(fetch(asked, 1, m_pageSize));
            tell(access, answer);
            land(access, answerOf(std::move(answer)), 1, asked);
        } catch (const std::exception &e) {
            fail(access, "refresh", e);
        }
        (void)owner;
    }

    // A quiet reread after a change made elsewhere: every page loaded under the current query is
    // asked again and the rows are put in place at once, so the query, the pages and the place in
    // the list stay; no phase shows it and a failure leaves the rows as they were. It is skipped
    // while a first page or a refresh is on its way (that answer is as new), and it drops a
    // load-more in flight (its page comes with the reread).
    template <class Owner, class Access, class Fetch> Job<> reread(Owner *owner, Access access, Fetch fetch)
    {
        const List now = access.read();
        if (now.phase == PagedPhase::idle || now.isFirstLoad() || now.isRefreshing())
            co_return;
        const int pages = now.page < 1 ? 1 : now.page;
        QList<Row> rows;
        int read = 0;
        qsizetype lastRows = 0;
        int totalPages = 0;
        std::optional<int> total;
        try {
            for (int page = 1; page <= pages; ++page) {
                auto answer = page == 1 ? co_await m_newest.start(fetch(now.query, page, m_pageSize))
                                        : co_await m_newest.join(fetch(now.query, page, m_pageSize));
                tell(access, answer);
                PagedAnswer<Row> one = answerOf(std::move(answer));
                rows.append(one.rows);
                read = page;
                lastRows = one.rows.size();
                totalPages = one.totalPages;
                total = one.total;
                if (!morePagesAfter(lastRows, m_pageSize, page, totalPages))
                    break; // the list grew shorter than the pages shown
            }
        } catch (const std::exception &e) {
            qInfo().noquote() << QString::fromUtf8(m_tag) << "quiet reread failed:" << QString::fromUtf8(e.what());
            List back = access.read();
            if (back.isLoadingMore()) {
                back.phase = PagedPhase::loaded;
                access.write(back);
            }
            co_return;
        }
        List next = access.read();
        // The same rows read again stay the rows the views show (nothing is emitted for them).
        if (!same(next.rows, rows))
            next.generation = newPagedRowsGeneration();
        next.rows = rows;
        next.page = read;
        next.total = total;
        next.hasMore = morePagesAfter(lastRows, m_pageSize, read, totalPages);
        next.phase = PagedPhase::loaded;
        next.error.reset();
        access.write(next);
        (void)owner;
    }

    // Drops whatever is in flight (a holder closing a list, say).
    void drop() { m_newest.drop(); }

private:
    // Equal, for values that can be compared; anything else counts as changed.
    template <class T> static bool same(const T &a, const T &b)
    {
        if constexpr (requires { { a == b } -> std::convertible_to<bool>; })
            return a == b;
        else
            return false;
    }

    template <class Access, class A> static void tell(Access &access, const A &answer)
    {
        if constexpr (requires { access.answered(answer); })
            access.answered(answer);
    }

    template <class A> static PagedAnswer<Row> answerOf(A &&answer)
    {
        if constexpr (std::is_base_of_v<PagedAnswer<Row>, std::decay_t<A>>)
            return PagedAnswer<Row>(std::forward<A>(answer));
        else
            return PagedAnswer<Row>{QList<Row>(std::forward<A>(answer)), 0, std::nullopt};
    }

    // A first page (with the query it answers) replaces the rows; a further page is appended.
    struct Landing {
        const PagedAnswer<Row> *answer;
        int page;
        bool hasMore;
        void operator()(List &list) const
        {
            list.page = page;
            list.total = answer->total;
            list.hasMore = hasMore;
            list.phase = PagedPhase::loaded;
            list.error.reset();
        }
    };
    struct Appending {
        const PagedAnswer<Row> *answer;
        Landing landing;
        void operator()(List &list) const
        {
            list.rows.append(answer->rows);
            landing(list);
        }
    };

    template <class Access> void land(Access &access, PagedAnswer<Row> answer, int page, std::optional<Query> firstOf)
    {
        const Landing landing{&answer, page, morePagesAfter(answer.rows.size(), m_pageSize, page, answer.totalPages)};
        if (!firstOf) {
            const Appending appending{&answer, landing};
            if constexpr (requires { access.amend(appending); }) {
                access.amend(appending);
                return;
            }
        }
        List next = access.read();
        if (firstOf) {
            // The same rows under the same query (a refresh that found nothing new) stay the
            // rows the views show.
            if (!same(next.query, *firstOf) || !same(next.rows, answer.rows))
                next.generation = newPagedRowsGeneration();
            next.rows = std::move(answer.rows);
            next.query = std::move(*firstOf);
        } else {
            next.rows.append(answer.rows);
        }
        landing(next);
        access.write(std::move(next));
    }

    template <class Access> void fail(Access &access, const char *what, const std::exception &e)
    {
        qInfo().noquote() << QString::fromUtf8(m_tag) << what << "failed:" << QString::fromUtf8(e.what());
        List next = access.read();
        next.phase = PagedPhase::failed;
        if constexpr (requires { access.failureText(e); })
            next.error = access.failureText(e);
        else
            next.error = errorMessage(e);
        access.write(next);
    }

    int m_pageSize;
    const char *m_tag;
    Newest m_newest;
};

} // namespace zv
