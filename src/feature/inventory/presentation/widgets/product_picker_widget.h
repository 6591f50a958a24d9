#pragma once

#include "core/utils/job.h"
#include "feature/inventory/domain/entities/inventory_item.h"
#include "feature/inventory/presentation/widgets/product_search_sheet.h"
#include "feature/product/domain/entities/product.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QVBoxLayout;

namespace zv {

class ProductRepository;

// The product field of the stock forms: an empty field that opens the search sheet, the chosen
// product as a card, or a stock row while no product is loaded. `onSelected` hears of every
// product loaded by id or picked, and of nothing when the user clears the choice.
class ProductPickerWidget final : public QWidget {
    Q_OBJECT
public:
    using OnSelected = std::function<void(const std::optional<Product> &)>;

    struct Options {
        std::optional<QString> productId;
        bool locked = false;
        std::optional<InventoryItem> inventoryItem;
        OnSelected onSelected;
    };

    ProductPickerWidget(std::shared_ptr<ProductRepository> repository, Options options, QWidget *parent = nullptr);
    ~ProductPickerWidget() override;

    // A different non-empty id loads that product; an empty one changes nothing.
    void setProductId(const std::optional<QString> &productId);
    void retry();
    void openSearchSheet();
    void clearSelection();

    const std::optional<Product> &selectedProduct() const { return m_selected; }
    bool isLoading() const { return m_loading; }
    bool hasFailure() const { return m_failure.has_value(); }
    ProductSearchSheet *searchSheet() const { return m_sheet; }

private:
    void fetchById(const QString &id);
    Job<> fetch(QString id);
    void render();
    QWidget *buildSelectField();
    QWidget *buildProductCard(const Product &product);
    QWidget *buildSeedCard(const InventoryItem &item);
    QWidget *buildErrorCard(bool slim);

    std::shared_ptr<ProductRepository> m_repository;
    Options m_options;
    std::optional<Product> m_selected;
    bool m_loading = false;
    std::optional<QString> m_failure;
    std::optional<QString> m_lastRequestedId;
    // A later load, or a pick from the sheet, outranks a load still on its way.
    Newest m_fetches;
    QVBoxLayout *m_column;
    QPointer<ProductSearchSheet> m_sheet;
};

// The sum of the product's stock quantities, cut to a whole number.
int productPickerStockUnits(const Product &product);

} // namespace zv
