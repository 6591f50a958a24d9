#include "feature/pos/presentation/cubit/pos_product_cubit.h"

#include "core/errors/app_exception.h"
#include "core/errors/error_message.h"
#include "feature/pos/domain/repositories/pos_repository.h"

#include <QDebug>

namespace zv {

namespace {

void addCategories(QList<QString> &categories, const QList<PosProductEntity> &products)
{
    for (const PosProductEntity &product : products) {
        if (product.categoryId && !categories.contains(*product.categoryId))
            categories.append(*product.categoryId);
    }
}

bool isNotFound(const std::exception &error)
{
    const auto *family = dynamic_cast<const AppException *>(&error);
    const QString text = family ? family->message() : QString::fromUtf8(error.what());
    return text.contains(QLatin1String("not found"), Qt::CaseInsensitive) || text.contains(QLatin1String("404"));
}

void logError(const char *operation, const std::exception &e)
{
    qWarning().noquote() << QStringLiteral("[PosProductCubit] ") + QLatin1String(operation)
            + QStringLiteral(" error: ") + QString::fromUtf8(e.what());
}

} // namespace

PosProductCubit::PosProductCubit(std::shared_ptr<PosRepository> repository, QObject *parent)
    : Cubit(PosProductState{}, parent), m_repository(std::move(repository))
{
}

Job<> PosProductCubit::loadProducts(std::optional<QString> categoryId, std::optional<QString> query)
{
    const QString q = query.value_or(QString()).trimmed();
    PosProductState loading = state().withStatus(PosProductStatus::loading);
    loading.selectedCategoryId = categoryId;
    loading.searchQuery = q.isEmpty() ? std::nullopt : std::optional(q);
    loading.errorMessage = std::nullopt;
    loading.page = 1;
    loading.hasMore = true;
    loading.isLoadingMore = false;
    emit(loading);
    try {
        const PosProductPage page = co_await m_loads.start(m_repository->getProducts(1, categoryId, loading.searchQuery));
        QList<PosPromotionEntity> promotions = co_await m_loads.join(m_repository->getActivePromotions());
        QList<PosProductEntity> products;
        for (const PosProductModel &model : page.products)
            products.append(model.toEntity());
        QList<QString> categories;
        addCategories(categories, products);
        PosProductState loaded = state().withStatus(PosProductStatus::loaded);
        loaded.products = products;
        loaded.filteredProducts = products;
        loaded.promotions = std::move(promotions);
        loaded.categories = std::move(categories);
        loaded.page = 1;
        loaded.hasMore = page.hasMore;
        emit(loaded);
    } catch (const std::exception &e) {
        logError("loadProducts", e);
        PosProductState failed = state().withStatus(PosProductStatus::error);
        failed.errorMessage = errorMessage(e);
        emit(failed);
    }
}

Job<> PosProductCubit::searchProducts(QString text)
{
    const QString q = text.trimmed();
    std::optional<QString> category = state().selectedCategoryId;
    std::optional<QString> query;
    if (!q.isEmpty())
        query = q;
    co_await loadProducts(std::move(category), std::move(query));
}

Job<> PosProductCubit::refreshProducts()
{
    std::optional<QString> category = state().selectedCategoryId;
    std::optional<QString> query = state().searchQuery;
    co_await loadProducts(std::move(category), std::move(query));
}

Job<> PosProductCubit::loadMoreProducts()
{
    if (!state().hasMore || state().isLoadingMore)
        co_return;
    emit(state().withLoadingMore(true));
    const int nextPage = state().page + 1;
    try {
        std::optional<QString> category = state().selectedCategoryId;
        std::optional<QString> query = state().searchQuery;
        // A further page of an earlier load does not belong to the list shown now.
        const PosProductPage page =
            co_await m_loads.join(m_repository->getProducts(nextPage, std::move(category), std::move(query)));
        PosProductState more = state();
        for (const PosProductModel &model : page.products)
            more.products.append(model.toEntity());
        addCategories(more.categories, more.products);
        more.filteredProducts = more.products;
        more.page = nextPage;
        more.hasMore = page.hasMore;
        more.isLoadingMore = false;
        emit(more);
    } catch (const std::exception &e) {
        logError("loadMoreProducts", e);
        emit(state().withLoadingMore(false));
    }
}

Job<std::optional<PosProductEntity>> PosProductCubit::scanBarcode(QString code)
{
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty())
        co_return std::nullopt;
    std::exception_ptr failure;
    try {
        PosProductEntity product = co_await m_repository->getProductByBarcode(trimmed);
        // A code of one variant sells only while that variant is in stock, whatever the
        // product's total says.
        const bool sellable =
            product.scannedVariant ? product.scannedVariant->stockQty > 0 : product.stockQty > 0;
        emit(state()
                 .withStatus(sellable ? PosProductStatus::productFound : PosProductStatus::outOfStock)
                 .withScan(product, std::nullopt));
        if (sellable)
            co_return product;
        co_return std::nullopt;
    } catch (const std::exception &e) {
        logError("scanBarcode", e);
        if (isNotFound(e)) {
            emit(state().withStatus(PosProductStatus::productNotFound).withScan(std::nullopt, QString(notFoundPrefix + code)));
            co_return std::nullopt;
        }
        emit(state().withStatus(PosProductStatus::error).withScan(std::nullopt, errorMessage(e)));
        failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);
    co_return std::nullopt;
}

void PosProductCubit::clearScanResult()
{
    const PosProductStatus status = state().status;
    if (status != PosProductStatus::productFound && status != PosProductStatus::productNotFound
        && status != PosProductStatus::outOfStock)
        return;
    emit(state().withStatus(PosProductStatus::loaded).withScan(std::nullopt, std::nullopt));
}

} // namespace zv
