#pragma once

#include "feature/promotion/domain/entities/promotion.h"
#include "feature/promotion/presentation/pages/promotion_page_services.h"
#include "feature/promotion/presentation/widgets/flash_sale_card.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QList>
#include <QRect>
#include <QVector>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;

namespace zv {

class EasyRefreshController;
class EasyRefresher;
class FlashSaleCubit;

// The sales of the three status tabs as a grid or a list by the window's width; cards exist
// only for what is on screen. Each tab keeps its scroll position.
class FlashSaleCardsView final : public QAbstractScrollArea {
    Q_OBJECT
public:
    using ActionsFor = std::function<FlashSaleCardActions(const FlashSale &)>;

    explicit FlashSaleCardsView(QWidget *parent = nullptr);

    void setTabs(QList<FlashSale> scheduled, QList<FlashSale> active, QList<FlashSale> ended, const QDateTime &now);
    void setCurrentTab(int tab);
    int currentTab() const { return m_tab; }
    void setActionsFor(ActionsFor actionsFor);
    void setScrollReserve(int reserve);

    const QList<FlashSale> &sales() const { return m_tabs[m_tab]; }
    int columnCount() const { return m_columns; }
    QList<FlashSaleCard *> cards() const;
    QWidget *emptyView() const { return m_empty; }
    void relayout();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void updateVisible();
    void recycleAll();
    void bind(FlashSaleCard *card, int index);

    QList<FlashSale> m_tabs[3];
    int m_offsets[3] = {0, 0, 0};
    int m_tab = 0;
    QDateTime m_now;
    ActionsFor m_actionsFor;
    QVector<QRect> m_rects;
    int m_contentHeight = 0;
    int m_columns = 1;
    int m_reserve = 0;
    int m_cardFloor = 0;
    QHash<int, FlashSaleCard *> m_active;
    QList<FlashSaleCard *> m_spare;
    QWidget *m_empty;
};

// The flash sale section of the promotions page: the scheduled, active and ended tabs over the
// holder's list, paged through one refresher; from its cards the edit wizard, the stop and delete
// confirmations, the boost and the figures of a sale.
class FlashSaleTab final : public QWidget {
    Q_OBJECT
public:
    // From this window width the boost opens as a dialog, below it as a sheet.
    static constexpr int dialogFrom = 950;

    FlashSaleTab(std::shared_ptr<FlashSaleCubit> cubit, PromotionPageServices services, QWidget *parent = nullptr);
    ~FlashSaleTab() override;

    FlashSaleCardsView *cardsView() const;
    EasyRefresher *refresher() const;
    // What the state view shows: "spinner", "error", "empty" or "list".
    QString shownView() const;

private:
    struct Parts;
    std::unique_ptr<Parts> m_d;
};

} // namespace zv
