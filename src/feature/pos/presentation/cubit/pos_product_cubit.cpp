/*
 * Loads the product grid page by page and looks up scanned barcodes, publishing both through one
 * state. Load, search and refresh all end in loadProducts, which hands fetchPage and a ListAccess
 * to the shared loader; ListAccess::write turns each list the loader hands back into status,
 * error, promotions and categories. The list in the state holds the query in force, so search and
 * refresh read the category and text from there. Scans bypass the loader and change only the
 * status, the scanned product and the error message.
 */
#include "feature/pos/presentation/cubit/pos_product_cubit.h"

#include "core/errors/app_exception.h"
#include "core/errors/error_message.h"
#include "feature/pos/domain/repositories/pos_repository.h"

#include <QDebug>

namespace zv {

namespace {

// Appends in order of first appearance and skips products without a category, so the list grows
// across pages without repeats.
void addCategories(QList<QString> &categories, const QList<PosProductEntity> &products)
{
    for (const PosProductEntity &product : products) {
        if (product.categoryId && !categories.contains(*product.categoryId))
            categories.append(*product.categoryId);
    }
}

// Judges by wording: an AppException is read through its own message, anything else through
// what(). A change in the text of those errors therefore changes how scanBarcode reports them.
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

// A page of products; the first page of a load brings the active promotions with it.
struct PosProductCubit::PageAnswer : PagedAnswer<PosProductEntity> {
    // Set for page 1 only. Empty on further pages, which tells write to leave the promotions in
    // the state alone.
    std::optional<QList<PosPromotionEntity>> promotions;
};

Job<PosProductCubit::PageAnswer> PosProductCubit::fetchPage(PosProductQuery query, int page)
{
    // The copy in the coroutine frame keeps the repository alive across the awaits.
    const auto repository = m_repository;
    try {
        const PosProductPage products = co_await repository->getProducts(page, query.categoryId, query.search);
        PageAnswer answer;
        for (const PosProductModel &model : products.products)
            answer.rows.append(model.toEntity());
        answer.totalPages = products.totalPages;
        // Both awaits share one try, so a failure here fails the whole first page and the products
        // already read are dropped with it.
        if (page == 1)
            answer.promotions = co_await repository->getActivePromotions();
        co_return answer;
    } catch (const std::exception &e) {
        logError(page == 1 ? "loadProducts" : "loadMoreProducts", e);
        // Rethrown because the loader has to learn of the failure; there is no page to return.
        throw;
    }
}

// The grid shows in the state: a load on its way as loading (its rows stay while it runs), its
// failure as the error; a failed further page leaves the grid as it was.
struct PosProductCubit::ListAccess {
    PosProductCubit *cubit;
    // Holds the promotions of an answer until write puts them in the state, so answered has to run
    // first. Mutable because both functions are const.
    mutable std::optional<QList<PosPromotionEntity>> promotions;
    const PosProductList &read() const { return cubit->state().list; }
    void answered(const PageAnswer &answer) const { promotions = answer.promotions; }
    void write(PosProductList list) const
    {
        const PosProductList &before = cubit->state().list;
        // Read from the list about to be replaced: it tells whether a first load or refresh is
        // ending, or only a further page.
        const bool wasFirst = before.isFirstLoad() || before.isRefreshing();
        PosProductState next = cubit->state();
        if (list.isFirstLoad() || list.isRefreshing()) {
            next = next.withStatus(PosProductStatus::loading);
            next.errorMessage = std::nullopt;
        } else if (list.isFailed()) {
            if (wasFirst) {
                next = next.withStatus(PosProductStatus::error);
                next.errorMessage = list.error;
            }
            // The failure now sits in the status and message, or is dropped for a further page.
            // The list goes back to loaded, so its rows stay usable and the next loadProducts
            // takes the refresh path.
            list.phase = PagedPhase::loaded;
            list.error.reset();
        } else if (list.phase == PagedPhase::loaded) {
            if (wasFirst) {
                next = next.withStatus(PosProductStatus::loaded);
                // A first page starts a new result, so the categories are gathered anew; a further
                // page adds to those already collected.
                next.categories.clear();
            }
            if (promotions)
                next.promotions = *promotions;
            addCategories(next.categories, list.rows);
            next.filteredProducts = list.rows;
        }
        next.list = std::move(list);
        cubit->emit(std::move(next));
    }
};

Job<> PosProductCubit::loadProducts(std::optional<QString> categoryId, std::optional<QString> query)
{
    // Blank text counts as no search: three spaces trim to nothing and become nullopt, which makes
    // the query equal to one without text.
    const QString q = query.value_or(QString()).trimmed();
    PosProductQuery asked{std::move(categoryId), q.isEmpty() ? std::nullopt : std::optional<QString>(q)};
    const auto pages = [this](PosProductQuery wanted, int page, int) { return fetchPage(std::move(wanted), page); };
    const PosProductList &now = state().list;
    if (now.phase == PagedPhase::idle || now.isFirstLoad())
        co_await m_pages.first(this, std::move(asked), ListAccess{this, std::nullopt}, pages);
    else
        co_await m_pages.refresh(this, ListAccess{this, std::nullopt}, pages, std::move(asked));
}

Job<> PosProductCubit::searchProducts(QString text)
{
    const QString q = text.trimmed();
    // Copied out of the state before the load starts, since the load's own emits replace the list
    // these values come from.
    std::optional<QString> category = state().selectedCategoryId();
    std::optional<QString> query;
    if (!q.isEmpty())
        query = q;
    co_await loadProducts(std::move(category), std::move(query));
}

Job<> PosProductCubit::refreshProducts()
{
    std::optional<QString> category = state().selectedCategoryId();
    std::optional<QString> query = state().searchQuery();
    co_await loadProducts(std::move(category), std::move(query));
}

Job<> PosProductCubit::loadMoreProducts()
{
    const auto pages = [this](PosProductQuery wanted, int page, int) { return fetchPage(std::move(wanted), page); };
    co_await m_pages.more(this, ListAccess{this, std::nullopt}, pages);
}

Job<std::optional<PosProductEntity>> PosProductCubit::scanBarcode(QString code)
{
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty())
        co_return std::nullopt;
    // Holds a failure other than not found until the error state is emitted and the handler is
    // left; it is then rethrown to the caller.
    std::exception_ptr failure;
    try {
        // A code of a plain product already in the grid sells it as a tap on its card would,
        // without asking again.
        std::optional<PosProductEntity> shown;
        // A product with variants is left to the lookup, whose scannedVariant tells which one the
        // code belongs to. Both sides are trimmed, so a row's code with a trailing space still
        // matches.
        for (const PosProductEntity &row : state().products())
            if (!row.hasVariants && row.variants.isEmpty() && row.barcode && row.barcode->trimmed() == trimmed) {
                shown = row;
                break;
            }
        PosProductEntity product = shown ? *shown : co_await m_repository->getProductByBarcode(trimmed);
        // A code of one variant sells only while that variant is in stock, whatever the
        // product's total says.
        const bool sellable =
            product.scannedVariant ? product.scannedVariant->stockQty > 0 : product.stockQty > 0;
        // Emitted before returning, so the state shows the outcome when the caller resumes. A
        // product out of stock stays in scannedProduct although the caller gets nothing.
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
    // Other statuses are left alone: setting loaded over a running load or an error would hide it.
    if (status != PosProductStatus::productFound && status != PosProductStatus::productNotFound
        && status != PosProductStatus::outOfStock)
        return;
    emit(state().withStatus(PosProductStatus::loaded).withScan(std::nullopt, std::nullopt));
}

} // namespace zv
