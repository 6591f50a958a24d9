#pragma once

#include "feature/pos/domain/entities/currency_settings_entity.h"
#include "feature/pos/domain/entities/pos_entities.h"

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;

namespace zv {

// One cart line: name, quantity stepper, percentage discount, amount and remove. It changes
// nothing itself; each action is reported with the line's index.
class CartItemRow final : public QWidget {
    Q_OBJECT
public:
    using QtyChanged = std::function<void(qsizetype index, qint64 qty)>;
    using DiscountChanged = std::function<void(qsizetype index, double percent)>;
    using Removed = std::function<void(qsizetype index)>;

    // The discount field reports once per pause of this long in typing.
    static constexpr int discountSettleMs = 350;

    CartItemRow(PosCartItemEntity item, qsizetype index, CurrencySettingsEntity settings, QtyChanged onQty,
                DiscountChanged onDiscount, Removed onRemove, QWidget *parent = nullptr);
    ~CartItemRow() override;

    // Rows are kept by position: a row may go on to show the line that moves into its place.
    void setLine(const PosCartItemEntity &item, qsizetype index, const CurrencySettingsEntity &settings);
    // A row taken out of the cart reports nothing more (not even when its field loses focus).
    void retire() { m_retired = true; }

    // "Shirt(Red)", or the name alone without a variant name.
    static QString displayName(const PosCartItemEntity &item);
    // The discount as the field first writes it: whole percent (halves up), empty for 0.
    static QString discountText(double percent);
    // What the line's discount takes: "−12.5% · −$0.34".
    static QString discountNoteText(const PosCartItemEntity &item);

private:
    void refresh();

    PosCartItemEntity m_item;
    qsizetype m_index;
    CurrencySettingsEntity m_settings;
    QtyChanged m_onQty;
    DiscountChanged m_onDiscount;
    Removed m_onRemove;
    bool m_retired = false;
    QLabel *m_name = nullptr;
    QLabel *m_sku = nullptr;
    QLabel *m_discountNote = nullptr;
    QLabel *m_qty = nullptr;
    QLineEdit *m_discount = nullptr;
    QLabel *m_amount = nullptr;
    QLabel *m_amountKhr = nullptr;
};

} // namespace zv
