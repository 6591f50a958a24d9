#pragma once

#include "feature/printing/domain/entities/printer_config.h"
#include "feature/printing/domain/entities/product_label_config.h"

#include <QCoro/QCoroTask>

namespace zv {

// What a label screen asks of the label printer: a fresh look at its configuration, then
// one label per call.
class LabelPrintService {
public:
    virtual ~LabelPrintService() = default;

    // Never throws.
    virtual QCoro::Task<void> loadConfig() = 0;
    // `label` carries the barcode, price and name texts of this print.
    virtual QCoro::Task<PrintResult> printProductLabel(ProductLabelConfig label) = 0;
    // The resolution the label printer prints at, as the last loadConfig found it: a preview
    // is laid out at it, as the job will be.
    virtual int labelDpi() const { return PrinterConfig{}.labelDpi; }
};

} // namespace zv
