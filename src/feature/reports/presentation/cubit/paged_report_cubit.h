#pragma once

#include "core/errors/error_message.h"
#include "core/utils/job.h"
#include "feature/reports/domain/entities/report_page.h"
#include "shared/bloc/cubit.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QFuture>
#include <QList>
#include <QPromise>
#include <QString>
#include <QTimer>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace zv {

// A filter's copy for another page; a filter without `withPage` brings its own overload.
template <class Filter> Filter reportFilterWithPage(const Filter &filter, int page) { return filter.withPage(page); }

// The state of every paged report holder: one record with a status.
template <class Record, class Filter> struct ReportState {
    ReportStatus status = ReportStatus::idle;
    QList<Record> records;
    Filter filter{};
    int currentPage = 1;
    int totalPages = 1;
    int total = 0;
    std::optional<QString> errorMessage;
    std::optional<QString> exportedFilePath;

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
// its three-second return to "loaded". The newest load decides what is shown: an answer to an
// older load (or a further page asked before it) is dropped, and an export's return to
// "loaded" is dropped once a load began during the wait. A closed holder emits nothing more.
template <class Record, class Filter> class PagedReportCubit : public Cubit<ReportState<Record, Filter>> {
public:
    using State = ReportState<Record, Filter>;
    static constexpr int exportHoldMs = 3000;

    explicit PagedReportCubit(Filter initialFilter, std::unique_ptr<ReportHoldTimer> hold = {})
        : Cubit<State>(initialState(std::move(initialFilter))),
          m_hold(hold ? std::move(hold) : std::make_unique<QtReportHoldTimer>())
    {
    }

    Job<> load(Filter filter)
    {
        State next = this->state();
        next.status = ReportStatus::loading;
        next.filter = filter;
        next.records.clear();
        next.errorMessage.reset();
        this->emit(std::move(next));
        try {
            ReportPage<Record> page = co_await m_loads.start(fetch(filter));
            State loaded = this->state();
            loaded.status = ReportStatus::loaded;
            loaded.records = std::move(page.records);
            loaded.total = page.total;
            if (pages()) {
                loaded.currentPage = page.page;
                loaded.totalPages = page.totalPages;
            }
            this->emit(std::move(loaded));
        } catch (...) {
            State failed = this->state();
            failed.status = ReportStatus::error;
            failed.errorMessage = errorMessage(std::current_exception());
            this->emit(std::move(failed));
        }
    }

    Job<> applyFilter(Filter filter) { return load(reportFilterWithPage(filter, 1)); }

    Job<> loadMore()
    {
        const State &now = this->state();
        if (!pages() || now.currentPage >= now.totalPages || now.status == ReportStatus::loadingMore ||
            now.status == ReportStatus::loading)
            co_return;
        const Filter advanced = reportFilterWithPage(now.filter, now.currentPage + 1);
        State busy = now;
        busy.status = ReportStatus::loadingMore;
        this->emit(std::move(busy));
        try {
            // A load begun meanwhile drops this page.
            ReportPage<Record> page = co_await m_loads.join(fetch(advanced));
            State loaded = this->state();
            loaded.status = ReportStatus::loaded;
            loaded.records.append(page.records);
            loaded.currentPage = page.page;
            loaded.totalPages = page.totalPages;
            loaded.total = page.total;
            loaded.filter = advanced;
            this->emit(std::move(loaded));
        } catch (...) {
            State failed = this->state();
            failed.status = ReportStatus::error;
            failed.errorMessage = errorMessage(std::current_exception());
            this->emit(std::move(failed));
        }
    }

    // Completes once the holder is back at "loaded", about three seconds after the write.
    Job<> exportData(QString path, QString format)
    {
        if (this->state().records.isEmpty())
            co_return;
        m_exportFailure.reset();
        State busy = this->state();
        busy.status = ReportStatus::exporting;
        this->emit(busy);
        std::optional<QString> failure;
        try {
            // A load begun during the write decides what is shown.
            co_await m_loads.join(writeExport(busy.filter, format, path, busy.records));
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
        co_await m_loads.join(promise->future());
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
        // Waiting exports resume and end there, so that whoever awaits them goes on.
        for (const auto &promise : std::exchange(m_pendingHolds, {}))
            promise->finish();
    }

private:
    static State initialState(Filter filter)
    {
        State s;
        s.filter = std::move(filter);
        return s;
    }

    std::unique_ptr<ReportHoldTimer> m_hold;
    Newest m_loads;
    QList<std::shared_ptr<QPromise<void>>> m_pendingHolds;
    std::optional<QString> m_exportFailure;
};

} // namespace zv
