#pragma once

#include "feature/printing/domain/entities/printer_config.h"
#include "feature/printing/domain/entities/product_label_config.h"
#include "feature/printing/domain/entities/receipt_data.h"
#include "feature/printing/domain/entities/receipt_template_entity.h"

#include <QByteArray>
#include <QCoro/QCoroTask>

#include <optional>

namespace zv {

// A printer command language. Drivers only build bytes; sending them is the manager's
// work. A build may throw; the manager turns that into a failed print.
class PrinterLanguageDriver {
public:
    virtual ~PrinterLanguageDriver() = default;

    // The whole receipt job; the template's layout when one is given.
    virtual QCoro::Task<QByteArray> buildReceiptBytes(ReceiptData receipt, PrinterConfig config,
                                                      std::optional<ReceiptTemplateEntity> receiptTemplate) = 0;
    // The whole label job; the configuration carries the label's content.
    virtual QCoro::Task<QByteArray> buildLabelBytes(ProductLabelConfig label, PrinterConfig config, int copies) = 0;
    virtual QCoro::Task<QByteArray> buildTestPageBytes(PrinterConfig config) = 0;
};

// The payment method as every printed receipt names it.
inline QString paymentMethodLabel(PosPaymentMethod method)
{
    switch (method) {
    case PosPaymentMethod::cash:
        return QStringLiteral("Cash");
    case PosPaymentMethod::card:
        return QStringLiteral("Card");
    case PosPaymentMethod::qr:
        return QStringLiteral("QR/Bakong");
    case PosPaymentMethod::split:
        return QStringLiteral("Split");
    }
    return {};
}

} // namespace zv
