#pragma once

#include "core/utils/job.h"

#include <QDialog>
#include <QPointer>

#include <optional>

namespace zv {

enum class ReceiptPrintAction { thermal, pdfPrint, pdfShare };

// The sheet that asks how a receipt is to be reprinted.
class ReceiptPrintModeSheet final : public QDialog {
    Q_OBJECT
public:
    explicit ReceiptPrintModeSheet(QWidget *parent = nullptr);

    std::optional<ReceiptPrintAction> chosen() const { return m_chosen; }

    // Opens the sheet over `parent`; the chosen action, or none when it is dismissed.
    static Job<std::optional<ReceiptPrintAction>> show(QWidget *parent);

private:
    void choose(ReceiptPrintAction action);
    // Bound to the sheet: its answer is read while it is still there.
    static Job<std::optional<ReceiptPrintAction>> answerOf(QPointer<ReceiptPrintModeSheet> sheet);

    std::optional<ReceiptPrintAction> m_chosen;
};

} // namespace zv
