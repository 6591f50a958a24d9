#pragma once

#include "feature/wallet/data/models/wallet_models.h"
#include "shared/widgets/card_list_view.h"

#include <QList>
#include <QStringList>
#include <QTimeZone>

namespace zv {

// The ledger's tiles on the shared card list, painted rather than built from widgets, so a long
// ledger of a busy store scrolls without a widget per row: only the rows in the exposed band
// are drawn.
class WalletLedgerView final : public CardListBody {
    Q_OBJECT
public:
    static constexpr int plainRowHeight = 64;
    static constexpr int notedRowHeight = 84;

    explicit WalletLedgerView(QWidget *parent = nullptr);

    // Appends when `entries` starts with the rows shown, else replaces them.
    void setEntries(const QList<StoreWalletTransaction> &entries);
    const QList<StoreWalletTransaction> &entries() const { return m_entries; }
    // The row whose band holds `y`, or -1.
    int rowAt(int y) const;
    QRect rowRect(int row) const;
    // Dates are shown in this zone (the machine's own unless a test picks one).
    void setTimeZone(const QTimeZone &zone);

    QSize sizeHint() const override;

private:
    void paintRow(QPainter &painter, int row, const QRect &box) const;

    QList<StoreWalletTransaction> m_entries;
    // What a row shows, worked out when it is first painted: a scroll repaints the same rows.
    struct RowText {
        int width = -1;
        QStringList noteLines;
        QString date;
    };
    mutable QList<RowText> m_texts;
    QTimeZone m_zone = QTimeZone::systemTimeZone();
};

} // namespace zv
