/*
 * Keeps the state of the moderation list: it turns search, barcode, status and store choices into
 * one query, fetches pages through the repository and publishes the results. The setters change
 * the shared query m_asked and then call loadProducts, which picks among the first, refresh and
 * more calls of the paged loader. The loader works on the state through ListAccess and gets its
 * rows from fetchPage. The five actions share runAction, which changes the matching row only after
 * the request has succeeded.
 */
#include "feature/product/eproduct/presentation/bloc/eproduct_cubit.h"

#include "core/errors/error_message.h"
#include "core/network/list_answer.h"
#include "feature/product/eproduct/domain/repositories/eproduct_repository.h"

#include <algorithm>
#include <exception>

namespace zv {

EProductCubit::EProductCubit(std::shared_ptr<EProductRepository> repository, std::function<QDateTime()> now,
                             QObject *parent)
    : Cubit(EProductState{}, parent), m_repository(std::move(repository)), m_now(std::move(now)),
      m_pages(pageSize, "[EProductCubit]")
{
    if (!m_now)
        m_now = [] { return QDateTime::currentDateTime(); };
}

void EProductCubit::publish(EProductState next)
{
    // The count is taken from the current state and not from next, so a copy made earlier still
    // gets a number above the last one published.
    next.serial = state().serial + 1;
    emit(std::move(next));
}

// The loader's door to the cubit: it reads the list out of the state and writes it back through
// publish, keeping the state's other fields.
struct EProductCubit::ListAccess {
    EProductCubit *cubit;
    const PagedList<EProductItem, EProductQuery> &read() const { return cubit->state().list; }
    void write(PagedList<EProductItem, EProductQuery> list) const
    {
        EProductState next = cubit->state();
        // A running load clears the old error and a failed one copies its own; in other phases the
        // error is left as it was.
        if (list.isBusy())
            next.error.reset();
        else if (list.isFailed())
            next.error = list.error;
        next.list = std::move(list);
        cubit->publish(std::move(next));
    }
};

Job<PagedAnswer<EProductItem>> EProductCubit::fetchPage(EProductQuery query, int page)
{
    // The local shared_ptr keeps the repository alive while the answer is awaited, and nothing
    // after the await touches the cubit.
    const std::shared_ptr<EProductRepository> repository = m_repository;
    const EProductAnswer answer = co_await repository->listProducts(page, pageSize, query.ecommerceStatus, query.storeId,
                                                                    query.search, query.barcode);
    PagedAnswer<EProductItem> out;
    out.rows = readListRows(answer.data, [](const QJsonObject &row) { return EProductItem::fromJson(row); },
                            "[EProductCubit] moderated product");
    out.totalPages = std::max(1, answer.totalPages);
    out.total = answer.total;
    co_return out;
}

// The return type is deduced, so this definition has to stay above loadProducts, which calls it.
auto EProductCubit::pageFetcher()
{
    return [this](const EProductQuery &query, int page, int) { return fetchPage(query, page); };
}

Job<> EProductCubit::loadProducts(int page)
{
    if (isClosed())
        co_return;
    const PagedList<EProductItem, EProductQuery> &now = state().list;
    // Any page above 1 just asks the loader for more; the number itself is not passed on. Page 1
    // is a first load while there is nothing to keep on screen, and otherwise a refresh.
    if (page > 1)
        co_await m_pages.more(this, ListAccess{this}, pageFetcher());
    else if (now.phase == PagedPhase::idle || now.isFirstLoad() || now.rows.isEmpty())
        co_await m_pages.first(this, m_asked, ListAccess{this}, pageFetcher());
    else
        co_await m_pages.refresh(this, ListAccess{this}, pageFetcher(), m_asked);
}

Job<> EProductCubit::setSearch(QString text)
{
    // Blank text means no search. Setting a search drops the barcode, and setBarcode does the
    // reverse, so the two are not sent together.
    text = text.trimmed();
    m_asked.barcode.reset();
    m_asked.search = text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    co_await loadProducts(1);
}

Job<> EProductCubit::setBarcode(QString code)
{
    code = code.trimmed();
    m_asked.search.reset();
    m_asked.barcode = code.isEmpty() ? std::nullopt : std::optional<QString>(code);
    co_await loadProducts(1);
}

Job<> EProductCubit::setFilter(std::optional<QString> ecommerceStatus)
{
    m_asked.ecommerceStatus = std::move(ecommerceStatus);
    co_await loadProducts(1);
}

Job<> EProductCubit::setStore(std::optional<QString> storeId, std::optional<QString> storeName,
                              std::optional<QString> storeLogo)
{
    // Choosing the store already asked for neither publishes nor loads.
    if (storeId == m_asked.storeId)
        co_return;
    m_asked.storeId = storeId;
    EProductState next = state();
    next.storeId = storeId;
    next.storeName = storeId ? storeName : std::nullopt;
    next.storeLogo = storeId ? storeLogo : std::nullopt;
    // Published before the load starts, so views can show the new store while its products are
    // still being fetched.
    publish(std::move(next));
    co_await loadProducts(1);
}

Job<bool> EProductCubit::runAction(QString id, std::function<QCoro::Task<>()> request,
                                   std::function<EProductItem(const EProductItem &)> update)
{
    EProductState acting = state();
    acting.isActing = true;
    acting.actionError.reset();
    publish(std::move(acting));
    // The failure is kept and handled after the catch, so both outcomes clear isActing in the same
    // place.
    std::exception_ptr failure;
    try {
        co_await request();
    } catch (...) {
        failure = std::current_exception();
    }
    // The state is read again because pages may have arrived during the wait; publishing the
    // earlier copy would undo them.
    EProductState next = state();
    next.isActing = false;
    if (failure) {
        next.actionError = errorMessage(failure);
        publish(std::move(next));
        co_return false;
    }
    // The row stays in the list even if its new status no longer fits the filter, until the next
    // load. If no row has the id, the result is still true.
    for (EProductItem &item : next.list.rows)
        if (item.id == id)
            item = update(item);
    publish(std::move(next));
    co_return true;
}

Job<bool> EProductCubit::approve(QString id)
{
    auto repository = m_repository;
    auto request = [repository, id]() { return repository->approveProduct(id); };
    // The time is taken before the request is sent. The final true in copyWith removes an old
    // rejection reason, while the unset rejection time leaves the earlier one in place.
    const QDateTime now = m_now();
    co_return co_await runAction(id, request, [now](const EProductItem &item) {
        return item.copyWith(EcommerceStatus::public_, now, std::nullopt, std::nullopt, true);
    });
}

Job<bool> EProductCubit::reject(QString id, QString reason)
{
    auto repository = m_repository;
    auto request = [repository, id, reason]() { return repository->rejectProduct(id, reason); };
    const QDateTime now = m_now();
    co_return co_await runAction(id, request, [now, reason](const EProductItem &item) {
        return item.copyWith(EcommerceStatus::rejected, std::nullopt, now, reason);
    });
}

Job<bool> EProductCubit::suspend(QString id, QString reason)
{
    auto repository = m_repository;
    auto request = [repository, id, reason]() { return repository->suspendProduct(id, reason); };
    co_return co_await runAction(id, request,
                                 [](const EProductItem &item) { return item.copyWith(EcommerceStatus::suspended); });
}

Job<bool> EProductCubit::inactivate(QString id)
{
    auto repository = m_repository;
    auto request = [repository, id]() { return repository->inactivateProduct(id); };
    // The row is marked suspended, as after suspend, so it offers the same actions.
    co_return co_await runAction(id, request,
                                 [](const EProductItem &item) { return item.copyWith(EcommerceStatus::suspended); });
}

Job<bool> EProductCubit::reactivate(QString id)
{
    auto repository = m_repository;
    auto request = [repository, id]() { return repository->reactivateProduct(id); };
    const QDateTime now = m_now();
    co_return co_await runAction(id, request, [now](const EProductItem &item) {
        return item.copyWith(EcommerceStatus::public_, now, std::nullopt, std::nullopt, true);
    });
}

} // namespace zv
