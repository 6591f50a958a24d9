#pragma once

#include "feature/pos/domain/entities/pos_entities.h"

#include <QHash>
#include <QList>
#include <QWidget>

#include <functional>
#include <memory>

namespace zv {

class EasyRefreshController;
class EasyRefresher;
class PosProductCard;
class ProductMasonryView;

// Makes the stock-in form shown inside a card's stock-in dialog: it is given the product id
// and the action to run once stock was recorded.
using StockInFormFactory =
    std::function<QWidget *(const QString &productId, std::function<void()> onRecorded, QWidget *parent)>;

// A list of point-of-sale products as a masonry grid of cards (each card into the shortest
// column), with pull to refresh and load more when given a refresh controller. The number
// of columns follows the window's width, as long as the grid gives each card room for its
// content. Cards are made only for the part that is in view.
class ProductGrid final : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 10;

    explicit ProductGrid(QWidget *parent = nullptr);
    ~ProductGrid() override;

    void setProducts(QList<PosProductEntity> products);
    void setCartCounts(QHash<QString, qint64> counts);
    void setOnTap(std::function<void(const PosProductEntity &)> onTap);
    // Pull to refresh and, with a load-more action, load more. Without a controller neither.
    void setRefresh(std::shared_ptr<EasyRefreshController> controller, std::function<void()> onRefresh,
                    std::function<void()> onLoadMore);
    void setHasMore(bool hasMore);
    // Runs after a stock-in recorded from one of the cards.
    void setOnStockRecorded(std::function<void()> onStockRecorded);

    // Cards are never made narrower than this: their price, stock and button need it.
    static constexpr int minCardWidth = 150;

    // The columns for a window width; with the grid's own width, no more than give each
    // card its least width.
    static int columnsFor(int windowWidth);
    static int columnsFor(int windowWidth, int gridWidth);
    static void setStockInFormFactory(StockInFormFactory factory);

    int columnCount() const;
    const QList<PosProductEntity> &products() const;
    // The cards made for the part in view.
    QList<PosProductCard *> cards() const;
    PosProductCard *cardFor(const QString &productId) const;
    ProductMasonryView *view() const { return m_view; }
    EasyRefresher *refresher() const { return m_refresher; }

    // Opens a product's stock-in dialog; true when stock was recorded while it was open.
    static void showStockInDialog(QWidget *context, const PosProductEntity &product,
                                  std::function<void(bool recorded)> done);

private:
    void stockIn(const PosProductEntity &product);

    ProductMasonryView *m_view;
    EasyRefresher *m_refresher = nullptr;
    std::function<void()> m_onStockRecorded;
};

} // namespace zv
