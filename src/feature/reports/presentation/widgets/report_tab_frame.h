#pragma once

#include "feature/reports/presentation/widgets/export_options_dialog.h"
#include "shared/widgets/date_range_picker.h"

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <utility>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTableView;
class QVBoxLayout;

namespace zv {

class PermissionCubit;
class ReportBottomBar;
class ReportExportLocationService;
struct ReportTabContext;

// How a report shows a load in progress: the thin bar, or the animation with "Loading...".
enum class ReportLoadingLook { bar, text };
// How a report shows a failed first load: an icon over the failure and Retry, the shared
// error view, or Retry alone.
enum class ReportErrorLook { iconAndText, errorView, retryOnly };

// What differs between the report tabs' frames; every widget is named `name` + its part
// ("salesLoading", "shiftsApply" ...).
struct ReportFrameSpec {
    QString name;
    // The export file's base name ("sales_report").
    QString exportBaseName;
    ReportLoadingLook loading = ReportLoadingLook::bar;
    ReportErrorLook error = ReportErrorLook::iconAndText;
    // Without an icon the empty view is the title alone, as one centred line.
    QString emptyIcon;
    QString emptyTitle;
    QString emptySubtitle;
};

// The collapsible filter panel: a header ("Filters", the count of active filters while folded,
// a hint, the arrow) over the report's own controls.
class ReportFilterPanel final : public QFrame {
    Q_OBJECT
public:
    ReportFilterPanel(const QString &name, const QString &hint, bool withCount, QWidget *parent);
    QWidget *body() const { return m_body; }
    QVBoxLayout *bodyColumn() const { return m_bodyColumn; }
    // Clear and Apply (filterActionRow) go here, under the body, so that they stay in view
    // while a short window scrolls the fields.
    void addActions(QLayout *row);
    bool expanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    void setCount(int count);
    // The most height the open fields take; past it they scroll (the report keeps its rows).
    void setBodyCap(int height);
    int bodyHeight() const;

private:
    void render();

    bool m_expanded = true;
    int m_count = 0;
    QLabel *m_dot = nullptr;
    QLabel *m_arrow;
    QWidget *m_body;
    QWidget *m_scroll;
    QWidget *m_actions;
    QVBoxLayout *m_bodyColumn;
};

// The period drop-down (this year's months and the custom range) and, under it, the line that
// shows the custom range with its edit button.
struct ReportPeriodField {
    QComboBox *period = nullptr;
    QWidget *customLine = nullptr;
    QLabel *customText = nullptr;
    QPushButton *edit = nullptr;
    // Selects `key`; the custom line shows `custom` only for the custom period.
    void show(const QString &key, const DateRange &custom);
};

// One report tab's frame, top to bottom: its filters, the summary strip, the content (loading,
// failure, empty or the results) and the bottom bar; it also opens the export dialog.
class ReportTabFrame final : public QWidget {
    Q_OBJECT
public:
    ReportTabFrame(ReportFrameSpec spec, QWidget *tab);

    const ReportFrameSpec &spec() const { return m_spec; }
    QString partName(const char *part) const { return m_spec.name + QString::fromLatin1(part); }

    // Filters: a collapsible panel or the report's own bar, put above everything else.
    ReportFilterPanel *addFilterPanel(const QString &hint = {}, bool withCount = false);
    QFrame *addFilterBar();
    // Clear and Apply; Apply is disabled while the report loads.
    std::pair<QPushButton *, QPushButton *> addFilterActions(QWidget *parent);
    // The same two at the right of a row of their own.
    QHBoxLayout *filterActionRow(QWidget *parent, QPushButton **clear, QPushButton **apply);
    // The outlined button that opens the range picker.
    QPushButton *rangeButton(QWidget *parent);
    QPushButton *applyButton() const { return m_apply; }
    ReportPeriodField periodField(QDate today, QWidget *parent);

    // The summary: a row of label-over-value chips, or a strip of the report's own.
    void setSummaryChips(const QList<std::pair<QString, QString>> &chips);
    void setSummaryStrip(QWidget *strip);
    void setSummaryVisible(bool visible);

    // The results: what shows once something was loaded.
    void setResults(QWidget *results);
    QStackedWidget *content() const { return m_content; }
    void setRetry(std::function<void()> retry) { m_retry = std::move(retry); }
    void showLoading();
    void showError(const QString &message);
    void showEmpty();
    void showResults();
    // The load or the failure shown: for tests and for the tabs' own choices.
    QWidget *loadingView() const { return m_loading; }

    ReportBottomBar *addBottomBar(PermissionCubit *permissions, std::function<void()> onLoadMore,
                                  std::function<void()> onExport);
    void addBottom(QWidget *bar);

    // Opens the export dialog unless it is open already.
    void openExport(ExportOptionsDialog::ExportAction action, std::shared_ptr<ReportExportLocationService> location);

    // Rows a report table keeps in view before open filters take height from it.
    static constexpr int keptRows = 10;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void capFilters();
    int roomPastRows(const QTableView *table) const;

    QWidget *centredBox(const char *part, const QString &icon, const QColor &colour);

    ReportFrameSpec m_spec;
    QVBoxLayout *m_column;
    int m_filterRows = 0;
    QPushButton *m_apply = nullptr;
    QWidget *m_strip = nullptr;
    QHBoxLayout *m_stripRow = nullptr;
    QStackedWidget *m_content;
    QWidget *m_loading;
    QWidget *m_error;
    QLabel *m_errorText = nullptr;
    QPointer<QWidget> m_errorView;
    QWidget *m_empty;
    QWidget *m_results = nullptr;
    std::function<void()> m_retry;
    bool m_exportOpen = false;
    QList<ReportFilterPanel *> m_panels;
    bool m_foldChecked = false;
};

// A report tab's export action: its holder's export with the format's name; a failure the
// holder reports keeps the dialog open with it.
template <class Holder> ExportOptionsDialog::ExportAction reportExportAction(Holder *holder)
{
    const QPointer<Holder> watched(holder);
    return [watched](QString path, ExportFormat format) -> QCoro::Task<void> {
        if (!watched)
            co_return;
        co_await watched->exportData(path, exportFormatName(format));
        if (watched)
            raiseExportFailure(watched->exportFailure());
    };
}

// Asks the context's range picker for days from 2020 up to today; `picked` runs only while
// `tab` is there.
void pickReportRange(QWidget *tab, const ReportTabContext &context, std::optional<DateRange> initial,
                     std::function<void(DateRange)> picked);

} // namespace zv
