#pragma once

#include "feature/printing/presentation/cubit/printer_state.h"
#include "feature/printing/domain/entities/receipt_data.h"
#include "core/utils/job.h"
#include "shared/bloc/cubit.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace zv {

class ThermalPrinterService;

// The state through which screens print, test printers, open the cash drawer and list
// installed printers. Failed prints arrive as PrintResult values, never as exceptions.
class PrinterCubit final : public Cubit<PrinterState> {
    Q_OBJECT
public:
    explicit PrinterCubit(std::shared_ptr<ThermalPrinterService> service, QObject *parent = nullptr);

    Job<> initialize();
    // Prints the receipt of a completed payment unless the receipt printer's configuration
    // has auto-printing off; the result, or none when nothing was printed.
    Job<std::optional<PrintResult>> printFromPayment(ReceiptData receipt);
    Job<> printReceipt(ReceiptData receipt);
    Job<> printReceiptWithMode(ReceiptData receipt, ReceiptOutputMode mode);
    Job<PrintResult> shareReceiptPdf(ReceiptData receipt);
    Job<PrintResult> openCashDrawer();
    // A preferences failure passes to the caller.
    Job<> updateConfig(PrinterConfig config);
    Job<> checkConnection();
    Job<> checkConnectionFor(PrinterConfig config);
    Job<> printTestPage(PrinterConfig config);
    void resetStatus();
    Job<> listUsbPrinters();
    Job<> scanBluetoothPrinters();

    ThermalPrinterService &service() const { return *m_service; }

    // The text shown when a printer cannot be reached.
    static QString connectionErrorMessage(const PrinterConfig &config);

private:
    // What a finished job says about the printer's connection: a job sent to the printer
    // (connected when it printed or the transport still is), a test of a given printer
    // (connected when it printed), a job that never reached a printer, or a share (whose
    // failure is a dismissal, not an error).
    enum class JobReach { printer, testedPrinter, noPrinter, share };
    // Runs a print, a test page or a share from "printing" to its settled state.
    Job<PrintResult> runJob(std::function<QCoro::Task<PrintResult>()> start, JobReach reach, const char *failureLine);
    // The one place a job's result becomes state.
    void settle(const PrintResult &result, JobReach reach, const char *failureLine);

    std::shared_ptr<ThermalPrinterService> m_service;
};

} // namespace zv
