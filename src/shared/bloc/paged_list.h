#pragma once

#include <QList>
#include <QString>

#include <atomic>
#include <optional>

namespace zv {

enum class PagedPhase {
    idle,        // nothing asked yet
    firstLoad,   // the first page of the query is on its way; no rows shown
    loadingMore, // the next page is on its way below the rows
    refreshing,  // the first page is asked again while the rows stay
    loaded,
    failed,      // the last load failed; rows of earlier pages stay
};

// One page as a repository answers it: its rows and, where the answer counts them, the pages.
template <class Row> struct PagedAnswer {
    QList<Row> rows;
    int totalPages = 0; // 0 when the answer does not say
    std::optional<int> total; // the rows of all pages, where the answer says

    bool operator==(const PagedAnswer &) const = default;
};

// The one end-of-list rule: a page without rows is the last; otherwise the answer's page count
// decides where it names one, and a page shorter than asked ends the list where it does not.
inline bool morePagesAfter(qsizetype rows, int pageSize, int page, int totalPages)
{
    if (rows <= 0)
        return false;
    return totalPages > 0 ? page < totalPages : rows >= pageSize;
}

// A new identity for rows set anew (never 0), so that a view can tell an appended page from
// rows replaced by others.
inline quint64 newPagedRowsGeneration()
{
    static std::atomic<quint64> last{0};
    return ++last;
}

// Where a view left a paged list: the generation of the rows it shows and how many of them.
struct PagedRowsMark {
    quint64 generation = 0;
    qsizetype rows = 0;
};

// The state of one paged list: the query its rows answer, the rows of pages 1..page, and what
// is loading. A holder keeps it in its state and lets PagedLoader (paged_loader.h) change it.
template <class Row, class Query> struct PagedList {
    Query query{};
    QList<Row> rows;
    int page = 0; // pages loaded
    bool hasMore = false;
    std::optional<int> total; // as the last answer reported it
    PagedPhase phase = PagedPhase::idle;
    std::optional<QString> error; // the last failure's text, until the next load succeeds
    // Set anew whenever the rows are (PagedLoader does); kept while pages are only appended. A
    // holder that changes rows itself sets a new one (or 0: "unknown", the view shows all again).
    quint64 generation = 0;

    bool isFirstLoad() const { return phase == PagedPhase::firstLoad; }
    bool isLoadingMore() const { return phase == PagedPhase::loadingMore; }
    bool isRefreshing() const { return phase == PagedPhase::refreshing; }
    bool isBusy() const { return isFirstLoad() || isLoadingMore() || isRefreshing(); }
    bool isFailed() const { return phase == PagedPhase::failed; }

    PagedRowsMark mark() const { return {generation, rows.size()}; }
    // The first row a view left at `mark` does not show yet, when the rows it shows are still
    // the leading rows here (only pages were appended since): it takes rows from there on and
    // leaves the rest alone. Nothing when the rows were set anew and it must show them all.
    std::optional<qsizetype> appendedSince(const PagedRowsMark &held) const
    {
        if (generation == 0 || held.generation != generation || held.rows > rows.size())
            return std::nullopt;
        return held.rows;
    }

    bool operator==(const PagedList &) const = default;
};

} // namespace zv
