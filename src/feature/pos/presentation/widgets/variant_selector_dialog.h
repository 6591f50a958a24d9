#pragma once

#include "feature/pos/domain/entities/pos_entities.h"

#include <QDialog>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace zv {

// Lets the cashier pick one in-stock variant of a product and a quantity. From 600 px of
// window width it is a centred dialog, below that a bottom sheet that can be dragged
// between 40 % and 92 % of the window's height. The choice goes to the callback, which runs
// before the selector closes.
class VariantSelectorDialog final : public QDialog {
    Q_OBJECT
public:
    using OnSelected = std::function<void(const PosVariantEntity &variant, qint64 qty)>;

    static constexpr int sheetBelow = 600;
    static constexpr int dialogWidth = 480;

    VariantSelectorDialog(PosProductEntity product, OnSelected onSelected, bool sheet, QWidget *parent = nullptr);
    ~VariantSelectorDialog() override;

    // Opens the selector over `context`'s window and returns it (it deletes itself on close).
    static VariantSelectorDialog *show(QWidget *context, PosProductEntity product, OnSelected onSelected);

    static QString variantLabel(const PosVariantEntity &variant);
    static QString optionAttributesLine(const PosVariantEntity &variant);

    bool isSheet() const { return m_sheet; }
    const std::optional<PosVariantEntity> &selected() const { return m_selected; }
    qint64 quantity() const { return m_qty; }

    // The sheet's height for a drag to `height`, or none when the drag closes it.
    static std::optional<int> sheetHeightAfterDrag(int height, int windowHeight);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void select(const PosVariantEntity &variant);
    void setQuantity(qint64 qty);
    void refresh();
    void add();

    PosProductEntity m_product;
    OnSelected m_onSelected;
    bool m_sheet;
    std::optional<PosVariantEntity> m_selected;
    qint64 m_qty = 1;
    QList<QPushButton *> m_cards;
    QWidget *m_summary;
    QLabel *m_summaryLabel;
    QLabel *m_summarySku;
    QLabel *m_summaryStock;
    QToolButton *m_minus;
    QLabel *m_qtyLabel;
    QToolButton *m_plus;
    QPushButton *m_add;
    QWidget *m_handle = nullptr;
    int m_dragStartY = 0;
    int m_dragStartHeight = 0;
};

} // namespace zv
