#pragma once

#include "feature/promotion/domain/entities/promotion.h"
#include "feature/promotion/presentation/pages/promotion_page_services.h"
#include "feature/promotion/presentation/widgets/flash_sale_card.h"
#include "feature/promotion/presentation/widgets/promotion_cards_view.h"

#include <QDateTime>
#include <QList>
#include <QWidget>

#include <functional>
#include <memory>

namespace zv {

class EasyRefreshController;
class EasyRefresher;
class FlashSaleCubit;

// The sales of the three status tabs as a grid or a list by the window's width.
class FlashSaleCardsView final : public PromotionCardsView {
    Q_OBJECT
public:
    using ActionsFor = std::function<FlashSaleCardActions(const FlashSale &)>;

    explicit FlashSaleCardsView(QWidget *parent = nullptr);
    ~FlashSaleCardsView() override;

    void setTabs(QList<FlashSale> scheduled, QList<FlashSale> active, QList<FlashSale> ended, const QDateTime &now);
    void setActionsFor(ActionsFor actionsFor);

    const QList<FlashSale> &sales() const { return m_tabs[currentTab()]; }
    QList<FlashSaleCard *> cards() const { return cardsAs<FlashSaleCard>(); }
    QWidget *emptyView() const { return emptyWidget(); }

protected:
    int rowCount(int tab) const override { return int(m_tabs[tab].size()); }
    QWidget *makeCard(QWidget *parent) override;
    void bindCard(QWidget *card, int index) override;
    int columnsFor(int width, int windowWidth) const override;
    double tileRatio(int windowWidth) const override;

private:
    QList<FlashSale> m_tabs[3];
    QDateTime m_now;
    ActionsFor m_actionsFor;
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
