#pragma once

#include "feature/product/domain/entities/product.h"
#include "feature/product/domain/repositories/product_repository.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace zv {

class CategoryBloc;
class CategoryRepository;
class ImagePicker;
class Navigator;
class PermissionCubit;
class ProductCardsView;
class ProductListBloc;

// What the product list page opens and reads; tests hand in their own.
struct ProductListPageDeps {
    std::shared_ptr<ProductRepository> repository;
    // Without one the page builds its own over the registry's client.
    std::shared_ptr<CategoryRepository> categories;
    PermissionCubit *permissions = nullptr;
    std::shared_ptr<ImagePicker> picker;
    // Opens one product; completes with the result its page closed with.
    std::function<QCoro::Task<QVariant>(Navigator *, QString productId, QString heroTag)> openDetail;
    // Opens the creation page; completes with its result (true: a product was created).
    std::function<QCoro::Task<QVariant>(Navigator *)> openCreate;
    // Scans one code; completes with it, or none when cancelled.
    std::function<QCoro::Task<std::optional<QString>>(Navigator *)> scanBarcode;
    // The label icon of a card.
    std::function<void(QWidget *opener, const Product &)> openLabel;
    // The search debounce's clock (milliseconds).
    std::function<qint64()> now;
};

// The store's products: search by text, code or photo, recent photos, filter chips and sheet,
// a list or a grid with pull-to-refresh and paging, and the add button for those who may create.
class ProductListPage final : public QWidget {
    Q_OBJECT
public:
    static constexpr int baseHeaderHeight = 78;
    static constexpr int photoRowHeight = 48;
    static constexpr int chipRowHeight = 44;
    static constexpr int maxRecentPhotos = 8;

    ProductListPage(ProductListPageDeps deps, Navigator *navigator, QWidget *parent = nullptr);
    ~ProductListPage() override;

    ProductListBloc &bloc() const;
    CategoryBloc &categoryBloc() const;
    ProductCardsView *cardsView() const;
    QList<std::shared_ptr<const PickedFile>> recentPhotos() const;
    std::shared_ptr<const PickedFile> activePhoto() const;
    int headerHeight() const;

    // The same steps as the controls: a photo picked, a chip chosen or removed, clear-all, remove-sort.
    void usePhoto(const PickedFile &file);
    void choosePhoto(const QString &path);
    void removePhoto(const QString &path);
    void clearAllFilters();
    void removeSort();
    void openFilterSheet();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Parts;
    std::unique_ptr<Parts> m_d;
};

} // namespace zv
