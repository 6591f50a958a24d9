#pragma once

#include "core/errors/error_message.h"
#include "core/utils/job.h"
#include "feature/reports/domain/entities/report_page.h"
#include "shared/bloc/cubit.h"
#include "shared/bloc/paged_list.h"
#include "shared/bloc/paged_loader.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QFuture>
#include <QList>
#include <QPromise>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace zv {

// A filter's copy for another page; a filter without `withPage` brings its own overload.
template <class Filter> Filter reportFilterWithPage(const Filter &filter, int page) { return filter.withPage(page); }

// The state of every paged report holder: the shared paged list (the filter it answers, the
// records of the pages loaded, whether more follow) with the report's own status around it.
template <class Record, class Filter> struct ReportState {
    using List = PagedList<Record, Filter>;

    ReportStatus status = ReportStatus::idle;
    List list;
    std::optional<QString> errorMessage;
    std::optional<QString> exportedFilePath;

    const QList<Record> &records() const { return list.rows; }
    const Filter &filter() const { return list.query; }
    // The records of all pages, as the last answer counted them (0 when it did not).
    int total() const { return list.total.value_or(0); }
    // Pages loaded; 1 before the first answer.
    int currentPage() const { return std::max(1, list.page); }
    bool hasMore() const { return list.hasMore; }
    bool isLoadingMore() const { return list.isLoadingMore(); }

    bool operator==(const ReportState &) const = default;
};

// How long an export's "exported" stands before the holder returns to "loaded". Tests end
// the wait themselves.
class ReportHoldTimer {
public:
    virtual ~ReportHoldTimer() = default;
    // Calls `done` once, `ms` from now.
    virtual void start(int ms, std::function<void()> done) = 0;
};

class QtReportHoldTimer final : public ReportHoldTimer {
public:
    void start(int ms, std::function<void()> done) override
    {
        auto *timer = new QTimer(&m_owner);
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, done = std::move(done)] {
            timer->deleteLater();
            done();
        });
        timer->start(ms);
    }

private:
    QObject m_owner; // pending timers go with the holder
};

// The life cycle the paged report holders share: load, load more, apply a filter, export with
// its three-second return to "loaded". The pages run on the shared paged loader, so the newest
// load decides what is shown: an answer to an older load (or a further page asked before it) is
// dropped, and an export's return to "loaded" is dropped once a load began during the wait. A
// closed holder emits nothing more.
template <class Record, class Filter> class PagedReportCubit : public Cubit<ReportState<Record, Filter>> {
public:
    using State = ReportState<Record, Filter>;
    using List = typename State::List;
    static constexpr int exportHoldMs = 3000;

    explicit PagedReportCubit(Filter initialFilter, std::unique_ptr<ReportHoldTimer> hold = {})
        : Cubit<State>(initialState(initialFilter)),
          m_hold(hold ? std::move(hold) : std::make_unique<QtReportHoldTimer>()),
          m_loader(reportPageSize(initialFilter), "[Reports]")
    {
    }

    Job<> load(Filter filter)
    {
        // A load decides what is shown: an export waiting to return to "loaded" gives way.
        m_exports.drop();
        return m_loader.first(this, std::move(filter), Access{this}, fetcher());
    }

    Job<> applyFilter(Filter filter) { return load(reportFilterWithPage(filter, 1)); }

    Job<> loadMore() { return m_loader.more(this, Access{this}, fetcher()); }

    // Completes once the holder is back at "loaded", about three seconds after the write.
    Job<> exportData(QString path, QString format)
    {
        if (this->state().records().isEmpty())
            co_return;
        m_exportFailure.reset();
        State busy = this->state();
        busy.status = ReportStatus::exporting;
        this->emit(busy);
        std::optional<QString> failure;
        try {
            // A load begun during the write decides what is shown.
            co_await m_exports.join(writeExport(busy.filter(), format, path, busy.records()));
        } catch (const std::exception &e) {
            failure = QString::fromUtf8(e.what());
        } catch (...) {
            failure = QStringLiteral("unknown failure");
        }
        if (failure) {
            m_exportFailure = failure;
            State failed = this->state();
            failed.status = ReportStatus::error;
            failed.errorMessage = QStringLiteral("Export failed: ") + *failure;
            this->emit(std::move(failed));
            co_return;
        }
        State done = this->state();
        done.status = ReportStatus::exported;
        done.exportedFilePath = path;
        this->emit(std::move(done));
        auto promise = std::make_shared<QPromise<void>>();
        promise->start();
        // Holds that a newer load dropped are over: they need no finishing at close.
        m_pendingHolds.removeIf([](const auto &held) { return held->future().isFinished(); });
        m_pendingHolds.append(promise);
        m_hold->start(exportHoldMs, [promise] { promise->finish(); });
        co_await m_exports.join(promise->future());
        m_pendingHolds.removeOne(promise);
        State back = this->state();
        back.status = ReportStatus::loaded;
        back.exportedFilePath.reset();
        this->emit(std::move(back));
    }

    // Why the last export failed (the cause alone), or none after one that succeeded.
    const std::optional<QString> &exportFailure() const { return m_exportFailure; }

protected:
    virtual Job<ReportPage<Record>> fetch(Filter filter) = 0;
    virtual Job<> writeExport(Filter filter, QString format, QString path, QList<Record> records) = 0;
    // Whether answers set the page fields; a holder that gets the whole period keeps them at 1.
    virtual bool pages() const { return true; }

    void onClose() override
    {
        m_loader.drop();
        // Waiting exports resume and end there, so that whoever awaits them goes on.
        for (const auto &promise : std::exchange(m_pendingHolds, {}))
            promise->finish();
    }

private:
    // The loader's way to the held list: each list it writes is emitted with the status that
    // goes with its phase.
    struct Access {
        PagedReportCubit *self;
        const List &read() const { return self->state().list; }
        void write(const List &list) const { self->writeList(list); }
    };

    static State initialState(Filter filter)
    {
        State s;
        s.list.query = std::move(filter);
        return s;
    }

    // The filter's page size where it names one; the answers' page counts decide the end.
    static int reportPageSize(const Filter &filter)
    {
        if constexpr (requires { filter.limit; })
            return filter.limit;
        else
            return 0;
    }

    auto fetcher()
    {
        return [this](const Filter &query, int page, int) { return fetchPage(query, page); };
    }

    Job<PagedAnswer<Record>> fetchPage(Filter query, int page)
    {
        ReportPage<Record> answer = co_await fetch(reportFilterWithPage(query, page));
        // A holder that gets the whole period has one page, whatever the answer counts.
        co_return PagedAnswer<Record>{std::move(answer.records), pages() ? answer.totalPages : 1, answer.total};
    }

    void writeList(const List &list)
    {
        State next = this->state();
        next.list = list;
        switch (list.phase) {
        case PagedPhase::firstLoad:
            next.status = ReportStatus::loading;
            next.errorMessage.reset();
            break;
        case PagedPhase::loaded:
            next.status = ReportStatus::loaded;
            break;
        case PagedPhase::failed:
            next.status = ReportStatus::error;
            next.errorMessage = list.error;
            break;
        case PagedPhase::idle:
        case PagedPhase::loadingMore:
        case PagedPhase::refreshing:
            break;
        }
        this->emit(std::move(next));
    }

    std::unique_ptr<ReportHoldTimer> m_hold;
    PagedLoader<Record, Filter> m_loader;
    Newest m_exports;
    QList<std::shared_ptr<QPromise<void>>> m_pendingHolds;
    std::optional<QString> m_exportFailure;
};

} // namespace zv
