#pragma once

#include "core/services/translator.h"
#include "core/utils/job.h"
#include "shared/bloc/permission_cubit.h"
#include "feature/reports/presentation/cubit/paged_report_cubit.h"
#include "feature/reports/presentation/pages/reports_page.h"
#include "feature/reports/presentation/widgets/report_table.h"
#include "feature/reports/presentation/widgets/report_tab_frame.h"
#include "feature/reports/presentation/widgets/report_widgets.h"
#include "shared/widgets/easy_refresh_controller.h"
#include "shared/widgets/easy_refresher.h"
#include "shared/widgets/retranslate.h"

#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QWidget>

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace zv {

// When a report shows its summary strip and bottom bar: once settled (loaded, loading more,
// exporting, exported), once settled with records (not while loading more), or whenever
// records are shown.
enum class ReportSummaryWhen { settled, settledWithRecords, withRecords };

// A paged report tab in a few lines: its frame, its table's columns and cells (or results of
// its own) and its summary; the frame does the rest from the holder's state.
template <class Holder> struct PagedReportDescription {
    using State = typename Holder::State;
    using Record = typename std::decay_t<decltype(std::declval<const State &>().records())>::value_type;

    ReportFrameSpec frame;
    ReportSummaryWhen summaryWhen = ReportSummaryWhen::settled;
    // The table inside the pull-to-refresh list, whose end loads the next page; else bare.
    bool pullToRefresh = true;
    // No columns: the results are the tab's own widget, filled by `showResults`.
    QList<ReportColumn> columns;
    ReportCell (*cell)(const Record &, int) = nullptr;
    QWidget *results = nullptr;
    std::function<void(const State &)> showResults;
    // Fills the summary strip (`ReportTabFrame::setSummaryChips` or a strip of its own).
    std::function<void(const State &)> summary;
};

template <class Holder> class PagedReportFrame {
public:
    using Description = PagedReportDescription<Holder>;
    using State = typename Description::State;
    using Record = typename Description::Record;

    PagedReportFrame(QWidget *tab, Holder *holder, ReportTabContext context, Description description)
        : m_tab(tab), m_holder(holder), m_context(std::move(context)), m_d(std::move(description))
    {
        m_frame = new ReportTabFrame(m_d.frame, tab);
        // The filter that failed is asked again, as the filters still show it.
        m_frame->setRetry([this] { (void)m_holder->load(reportFilterWithPage(m_holder->state().filter(), 1)); });
        if (!m_d.columns.isEmpty()) {
            m_model = new ReportTableModel(m_d.columns, m_frame);
            m_table = new ReportTableView(m_model);
            if (m_d.pullToRefresh) {
                m_refresher = new EasyRefresher(m_refresh, m_table, m_frame->content());
                m_refresher->setObjectName(m_frame->partName("Refresher"));
                m_refresher->setEnableRefresh(true);
                m_refresher->setHasMore(false);
                m_refresher->setOnRefresh([this] { refresh(); });
                m_refresher->setOnLoadMore([this] { loadMore(); });
                m_frame->setResults(m_refresher);
            } else {
                m_table->setParent(m_frame->content());
                m_frame->setResults(m_table);
            }
        } else if (m_d.results) {
            m_frame->setResults(m_d.results);
        }
        m_bottom = m_frame->addBottomBar(
            m_context.permissions, [this] { loadMore(); }, [this] { openExport(); });
    }
    ~PagedReportFrame() { m_refresh->dispose(); }
    PagedReportFrame(const PagedReportFrame &) = delete;
    PagedReportFrame &operator=(const PagedReportFrame &) = delete;

    ReportTabFrame *frame() const { return m_frame; }
    ReportTableView *table() const { return m_table; }

    // Follows the holder from now on, starting with its current state.
    void start()
    {
        QObject::connect(m_holder, &StateHolder::stateChanged, m_frame, [this] {
            const State &s = m_holder->state();
            showReportMessage(m_tab, s.status, s.errorMessage, s.exportedFilePath);
            render();
        });
        // A language switch keeps the loaded pages and the scroll: the headings and the rows
        // are written again in the new language.
        onLanguageChange(m_frame, [this] {
            if (m_model) {
                const ShownTextTranslation translation(Translator::instance().previousLanguage());
                m_model->retranslate([&translation](const QString &shown) { return translation.translate(shown); });
            }
            render();
        });
        render();
    }

    void render()
    {
        const State &s = m_holder->state();
        if (QPushButton *apply = m_frame->applyButton())
            apply->setEnabled(s.status != ReportStatus::loading);
        const bool any = !s.records().isEmpty();
        // A failed export leaves the page as it was: strip, count and Export stay, so the user
        // can try again without a reload.
        const bool settled = s.status == ReportStatus::loaded || s.status == ReportStatus::exporting ||
                             s.status == ReportStatus::exported || (any && exportFailed(s));
        bool summary = any;
        if (m_d.summaryWhen == ReportSummaryWhen::settled)
            summary = settled || s.isLoadingMore();
        else if (m_d.summaryWhen == ReportSummaryWhen::settledWithRecords)
            summary = any && settled;
        if (summary && m_d.summary)
            m_d.summary(s);
        m_frame->setSummaryVisible(summary);
        m_bottom->setVisible(summary);
        const bool more = s.hasMore();
        m_bottom->setInputs({int(s.records().size()), s.total(), more, s.isLoadingMore(),
                             s.status == ReportStatus::exporting, !any || s.status == ReportStatus::exporting});
        if (m_refresher)
            m_refresher->setHasMore(more);
        if (s.status == ReportStatus::loading) {
            m_frame->showLoading();
        } else if (s.status == ReportStatus::error && !any) {
            m_frame->showError(s.errorMessage.value_or(t("reports.common.error_loading")));
        } else if (s.status == ReportStatus::loaded && !any) {
            m_frame->showEmpty();
        } else {
            if (m_model)
                showReportRows(*m_model, m_shown, s.records(), s.currentPage(), m_d.cell);
            else if (m_d.showResults)
                m_d.showResults(s);
            m_frame->showResults();
        }
    }

private:
    bool exportFailed(const State &s) const
    {
        const std::optional<QString> &failure = m_holder->exportFailure();
        return s.status == ReportStatus::error && failure &&
               s.errorMessage == QStringLiteral("Export failed: ") + *failure;
    }

    void refresh()
    {
        auto run = [](QPointer<Holder> holder, std::shared_ptr<EasyRefreshController> controller) -> Job<> {
            if (!holder) {
                controller->refreshFailed();
                co_return;
            }
            // Page 1 again, under the filter that is shown.
            co_await holder->load(reportFilterWithPage(holder->state().filter(), 1));
            if (holder->state().status == ReportStatus::error)
                controller->refreshFailed();
            else
                controller->refreshCompleted(true);
        };
        (void)run(QPointer<Holder>(m_holder), m_refresh);
    }

    void loadMore()
    {
        if (!m_refresher) {
            (void)m_holder->loadMore();
            return;
        }
        const State &s = m_holder->state();
        if (s.isLoadingMore())
            return;
        if (!s.hasMore()) {
            m_refresh->loadNoData();
            return;
        }
        auto run = [](QPointer<Holder> holder, std::shared_ptr<EasyRefreshController> controller) -> Job<> {
            if (!holder)
                co_return;
            co_await holder->loadMore();
            if (holder->state().status == ReportStatus::error)
                controller->loadFailed();
            else if (holder->state().hasMore())
                controller->loadComplete();
            else
                controller->loadNoData();
        };
        (void)run(QPointer<Holder>(m_holder), m_refresh);
    }

    void openExport() { m_frame->openExport(reportExportAction(m_holder), m_context.exportLocation); }

    QWidget *m_tab;
    Holder *m_holder;
    ReportTabContext m_context;
    Description m_d;
    std::shared_ptr<EasyRefreshController> m_refresh = std::make_shared<EasyRefreshController>();
    ReportTabFrame *m_frame = nullptr;
    ReportTableModel *m_model = nullptr;
    ReportTableView *m_table = nullptr;
    EasyRefresher *m_refresher = nullptr;
    ReportBottomBar *m_bottom = nullptr;
    ShownReportRows<Record> m_shown;
};

} // namespace zv
