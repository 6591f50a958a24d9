#pragma once

#include "feature/inventory/domain/entities/inventory.h"

#include <QDialog>

#include <functional>
#include <optional>

class QLineEdit;

namespace zv {

class NumberFieldCheck;

// The dialog that sets one line of a transfer: its quantity and, optionally, the variant.
// "Save" with a quantity that is no whole number above 0 does nothing; a valid one closes the
// dialog and hands `onSaved` a new line of `productId`. "Cancel" closes it with nothing.
class StockTransferItemEditor final : public QDialog {
    Q_OBJECT
public:
    StockTransferItemEditor(std::optional<StockTransferItem> line, QString productId, const QString &sku,
                            const QString &displayName, std::function<void(const StockTransferItem &)> onSaved,
                            QWidget *parent);
    ~StockTransferItemEditor() override;

    void save();

private:
    QString m_productId;
    std::function<void(const StockTransferItem &)> m_onSaved;
    QLineEdit *m_quantity;
    QLineEdit *m_variant;
    NumberFieldCheck *m_quantityCheck = nullptr;
};

// The quantity of a line as typed: a whole number above 0 once trimmed, else none.
std::optional<int> stockTransferQuantity(const QString &text);

} // namespace zv
