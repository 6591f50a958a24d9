#include "feature/product/eproduct/presentation/bloc/eproduct_cubit.h"

#include "core/errors/error_message.h"
#include "feature/product/eproduct/domain/repositories/eproduct_repository.h"

#include <exception>

namespace zv {

EProductCubit::EProductCubit(std::shared_ptr<EProductRepository> repository, std::function<QDateTime()> now,
                             QObject *parent)
    : Cubit(EProductState{}, parent), m_repository(std::move(repository)), m_now(std::move(now))
{
    if (!m_now)
        m_now = [] { return QDateTime::currentDateTime(); };
}

void EProductCubit::publish(EProductState next)
{
    next.serial = state().serial + 1;
    emit(std::move(next));
}

Job<> EProductCubit::loadProducts(int page)
{
    EProductState loading = state();
    loading.isLoading = true;
    loading.error.reset();
    publish(std::move(loading));
    try {
        const EProductAnswer answer =
            co_await m_loads.start(m_repository->listProducts(page, pageSize, m_filter, m_storeId, m_search, m_barcode));
        QList<EProductItem> fresh;
        for (const QJsonValue &value : answer.data)
            fresh.append(EProductItem::fromJson(value));
        EProductState next = state();
        next.isLoading = false;
        if (page == 1)
            next.items = std::move(fresh);
        else
            next.items.append(fresh);
        next.page = page;
        next.totalPages = answer.totalPages;
        publish(std::move(next));
    } catch (...) {
        EProductState next = state();
        next.isLoading = false;
        next.error = errorMessage(std::current_exception());
        publish(std::move(next));
    }
}

Job<> EProductCubit::setSearch(QString text)
{
    text = text.trimmed();
    m_barcode.reset();
    m_search = text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    co_await loadProducts(1);
}

Job<> EProductCubit::setBarcode(QString code)
{
    code = code.trimmed();
    m_search.reset();
    m_barcode = code.isEmpty() ? std::nullopt : std::optional<QString>(code);
    co_await loadProducts(1);
}

Job<> EProductCubit::setFilter(std::optional<QString> ecommerceStatus)
{
    m_filter = std::move(ecommerceStatus);
    co_await loadProducts(1);
}

Job<> EProductCubit::setStore(std::optional<QString> storeId, std::optional<QString> storeName,
                              std::optional<QString> storeLogo)
{
    if (storeId == m_storeId)
        co_return;
    m_storeId = storeId;
    EProductState next = state();
    next.storeId = storeId;
    next.storeName = storeId ? storeName : std::nullopt;
    next.storeLogo = storeId ? storeLogo : std::nullopt;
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
    std::exception_ptr failure;
    try {
        co_await request();
    } catch (...) {
        failure = std::current_exception();
    }
    EProductState next = state();
    next.isActing = false;
    if (failure) {
        next.actionError = errorMessage(failure);
        publish(std::move(next));
        co_return false;
    }
    for (EProductItem &item : next.items)
        if (item.id == id)
            item = update(item);
    publish(std::move(next));
    co_return true;
}

Job<bool> EProductCubit::approve(QString id)
{
    auto repository = m_repository;
    auto request = [repository, id]() { return repository->approveProduct(id); };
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
