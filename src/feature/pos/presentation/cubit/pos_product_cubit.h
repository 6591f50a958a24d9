#pragma once

#include "feature/pos/presentation/cubit/pos_product_state.h"
#include "core/utils/job.h"
#include "shared/bloc/cubit.h"
#include "shared/bloc/paged_loader.h"

#include <memory>
#include <optional>

namespace zv {

class PosRepository;

// The selling screen's product grid: pages of 20 from the repository with their category
// filter and search text, the active promotions, the categories seen and the outcome of the
// last barcode scan. The grid pages through the shared paged list: only the newest load counts,
// a search or category keeps the grid in view until its answer, and a further page of an
// earlier load is dropped.
class PosProductCubit final : public Cubit<PosProductState> {
    Q_OBJECT
public:
    explicit PosProductCubit(std::shared_ptr<PosRepository> repository, QObject *parent = nullptr);

    Job<> loadProducts(std::optional<QString> categoryId = std::nullopt, std::optional<QString> query = std::nullopt);
    Job<> searchProducts(QString text);
    Job<> refreshProducts();
    Job<> loadMoreProducts();
    // The product when it can be sold. A code the service does not know gives none and
    // productNotFound; any other failure is emitted as error and rethrown.
    Job<std::optional<PosProductEntity>> scanBarcode(QString code);
    void clearScanResult();

    static inline const QString notFoundPrefix = QStringLiteral("Product not found for barcode: ");
    static constexpr int pageSize = 20;

private:
    struct ListAccess;
    struct PageAnswer;
    Job<PageAnswer> fetchPage(PosProductQuery query, int page);

    std::shared_ptr<PosRepository> m_repository;
    PagedLoader<PosProductEntity, PosProductQuery> m_pages{pageSize, "[PosProductCubit]"};
};

} // namespace zv
