#pragma once

#include "core/utils/job.h"
#include "feature/reports/domain/entities/financial_report.h"
#include "feature/reports/presentation/cubit/paged_report_cubit.h"
#include "shared/bloc/cubit.h"

#include <QList>
#include <QString>

#include <memory>

namespace zv {

class DataExportService;
class ReportsRepository;

// The financial tab's holder: one load asks for the report, then, once it has arrived, for the
// comparison with the previous period; a failed comparison only leaves it out. The newest load
// decides what is shown: an older load's answers are dropped, and so is an export's return to
// "loaded" once a load began during the wait. A closed holder emits nothing more.
class FinancialReportCubit final : public Cubit<FinancialReportState> {
public:
    static constexpr int exportHoldMs = 3000;

    FinancialReportCubit(std::shared_ptr<ReportsRepository> repository, std::shared_ptr<DataExportService> exports,
                         std::unique_ptr<ReportHoldTimer> hold = {});

    // Never throws.
    Job<> load(FinancialReportFilter filter);
    // `format` is the format text ("csv", "pdf", "xlsx"); completes once back at "loaded".
    // Without a report it does nothing. Never throws.
    Job<> exportData(QString path, QString format);
    // Why the last export failed (the cause alone), or none after one that succeeded.
    const std::optional<QString> &exportFailure() const { return m_exportFailure; }

protected:
    void onClose() override;

private:
    std::shared_ptr<ReportsRepository> m_repository;
    std::shared_ptr<DataExportService> m_exports;
    std::unique_ptr<ReportHoldTimer> m_hold;
    Newest m_loads;
    QList<std::shared_ptr<QPromise<void>>> m_pendingHolds;
    std::optional<QString> m_exportFailure;
};

} // namespace zv
