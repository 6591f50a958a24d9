#pragma once

#include <QCoro/QCoroTask>

namespace zv {

struct ReceiptPrintJob;

// The system print dialog for a receipt: the same layout as its PDF, painted on the
// chosen printer under the job's name.
class ReceiptPrintDialog {
public:
    // Answers whether the job was printed (false when the dialog is cancelled).
    static QCoro::Task<bool> present(ReceiptPrintJob job);
};

// Saves a receipt PDF where the user chooses, under its file name by default.
class ReceiptShareService {
public:
    // Answers whether the file was written (false when the dialog is dismissed).
    static QCoro::Task<bool> share(QByteArray pdf, QString fileName);
};

} // namespace zv
