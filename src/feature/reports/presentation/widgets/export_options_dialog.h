#pragma once

#include "core/utils/job.h"
#include "feature/reports/domain/entities/export_format.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QWidget;

namespace zv {

class ReportExportLocationService;

// The modal export dialog of every report tab: pick a format, choose the file, run the
// tab's export. It closes with the written path once the export has finished.
class ExportOptionsDialog final : public QDialog {
    Q_OBJECT
public:
    using ExportAction = std::function<QCoro::Task<void>(QString path, ExportFormat format)>;

    ExportOptionsDialog(QString baseFileName, ExportAction action,
                        std::shared_ptr<ReportExportLocationService> location, QWidget *parent = nullptr);
    ~ExportOptionsDialog() override;

    ExportFormat selectedFormat() const { return m_format; }
    bool exporting() const { return m_exporting; }
    std::optional<QString> errorText() const { return m_error; }
    // The written path once the dialog closed after an export.
    std::optional<QString> result() const { return m_result; }

    void selectFormat(ExportFormat format);
    // What Export does; also the test's way in.
    Job<> performExport();

    void reject() override;

private:
    void render();

    QString m_baseFileName;
    ExportAction m_action;
    std::shared_ptr<ReportExportLocationService> m_location;
    ExportFormat m_format = ExportFormat::csv;
    bool m_exporting = false;
    std::optional<QString> m_error;
    std::optional<QString> m_result;

    QList<QWidget *> m_cards;
    QLabel *m_errorLabel;
    QWidget *m_progress;
    QPushButton *m_cancel;
    QPushButton *m_export;
};

// Ends a tab's export action after its holder's export: a failure the holder reports is
// thrown, so that the dialog shows it and stays open (the holder also shows it as a toast).
void raiseExportFailure(const std::optional<QString> &failure);

// Opens a report tab's export dialog unless one is already open: `open` holds while it shows
// and is cleared when it closes, while the tab is still there. Nothing opens without a location.
void openReportExport(QWidget *tab, QString baseFileName, ExportOptionsDialog::ExportAction action,
                      std::shared_ptr<ReportExportLocationService> location, bool &open);

} // namespace zv
