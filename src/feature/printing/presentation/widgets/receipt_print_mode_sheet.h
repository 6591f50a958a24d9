#pragma once

#include <QCoro/QCoroTask>
#include <QDialog>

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
    static QCoro::Task<std::optional<ReceiptPrintAction>> show(QWidget *parent);

private:
    void choose(ReceiptPrintAction action);

    std::optional<ReceiptPrintAction> m_chosen;
};

} // namespace zv
