#include "feature/promotion/presentation/bloc/flash_sale/flash_sale_cubit.h"

#include "core/errors/error_message.h"

#include <exception>
#include <optional>

namespace zv {

FlashSaleCubit::FlashSaleCubit(std::shared_ptr<PromotionRepository> repository, QObject *parent)
    : Cubit(flash_sale_state::Initial{}, parent), m_repository(std::move(repository))
{
}

flash_sale_state::Loaded FlashSaleCubit::loadedState() const
{
    return flash_sale_state::Loaded{m_sales, m_page, m_hasMore, m_isLoadingMore};
}

Job<bool> FlashSaleCubit::loadFlashSales(bool refresh)
{
    if (refresh)
        m_page = 1;
    if (m_sales.isEmpty())
        emit(flash_sale_state::Loading{});
    const auto repository = m_repository;
    const int page = m_page;
    std::optional<QList<FlashSale>> answer;
    QString failure;
    try {
        answer = co_await repository->getFlashSales(page, pageSize);
    } catch (const std::exception &e) {
        failure = errorMessage(e);
    }
    if (!answer) {
        emit(flash_sale_state::Error{failure});
        co_return false;
    }
    m_sales = *answer;
    m_hasMore = answer->size() >= pageSize;
    m_isLoadingMore = false;
    emit(loadedState());
    co_return true;
}

Job<bool> FlashSaleCubit::loadMoreFlashSales()
{
    if (m_isLoadingMore || !m_hasMore)
        co_return true;
    m_isLoadingMore = true;
    emit(loadedState());
    const auto repository = m_repository;
    const int next = m_page + 1;
    std::optional<QList<FlashSale>> answer;
    QString failure;
    try {
        answer = co_await repository->getFlashSales(next, pageSize);
    } catch (const std::exception &e) {
        failure = errorMessage(e);
    }
    m_isLoadingMore = false;
    if (!answer) {
        emit(loadedState());
        emit(flash_sale_state::Error{failure});
        co_return false;
    }
    if (answer->isEmpty()) {
        m_hasMore = false;
    } else {
        m_page = next;
        m_sales = m_sales + *answer;
        m_hasMore = answer->size() >= pageSize;
    }
    emit(loadedState());
    co_return true;
}

Job<bool> FlashSaleCubit::refreshFlashSales()
{
    co_return co_await loadFlashSales(true);
}

Job<> FlashSaleCubit::write(std::function<QCoro::Task<FlashSaleState>()> call)
{
    emit(flash_sale_state::Submitting{});
    std::optional<FlashSaleState> outcome;
    QString failure;
    try {
        outcome = co_await call();
    } catch (const std::exception &e) {
        failure = errorMessage(e);
    }
    if (!outcome) {
        emit(flash_sale_state::Error{failure});
        co_return;
    }
    emit(std::move(*outcome));
    co_await refreshFlashSales();
}

Job<> FlashSaleCubit::createFlashSale(json::OrderedObject body)
{
    const auto repository = m_repository;
    auto call = [repository, body]() -> QCoro::Task<FlashSaleState> {
        co_await repository->createFlashSale(body);
        co_return flash_sale_state::Success{};
    };
    co_await write(call);
}

Job<> FlashSaleCubit::updateFlashSale(QString id, json::OrderedObject body)
{
    const auto repository = m_repository;
    auto call = [repository, id, body]() -> QCoro::Task<FlashSaleState> {
        co_await repository->updateFlashSale(id, body);
        co_return flash_sale_state::Success{};
    };
    co_await write(call);
}

Job<> FlashSaleCubit::stopFlashSale(QString id)
{
    const auto repository = m_repository;
    auto call = [repository, id]() -> QCoro::Task<FlashSaleState> {
        co_return flash_sale_state::Stopped{co_await repository->stopFlashSale(id)};
    };
    co_await write(call);
}

Job<> FlashSaleCubit::deleteFlashSale(QString id)
{
    const auto repository = m_repository;
    auto call = [repository, id]() -> QCoro::Task<FlashSaleState> {
        co_await repository->deleteFlashSale(id);
        co_return flash_sale_state::Deleted{};
    };
    co_await write(call);
}

Job<> FlashSaleCubit::boostFlashSale(QString id, int days, int priority)
{
    const auto repository = m_repository;
    auto call = [repository, id, days, priority]() -> QCoro::Task<FlashSaleState> {
        co_return flash_sale_state::Boosted{co_await repository->boostFlashSale(id, days, priority)};
    };
    co_await write(call);
}

QList<std::pair<QString, QList<FlashSale>>> FlashSaleCubit::getSalesByStatus(const QList<FlashSale> &sales)
{
    QList<std::pair<QString, QList<FlashSale>>> groups{
        {QStringLiteral("Scheduled"), {}}, {QStringLiteral("Active"), {}}, {QStringLiteral("Ended"), {}}};
    for (const FlashSale &sale : sales) {
        switch (sale.status) {
        case FlashSaleStatus::scheduled:
            groups[0].second.append(sale);
            break;
        case FlashSaleStatus::active:
            groups[1].second.append(sale);
            break;
        case FlashSaleStatus::ended:
        case FlashSaleStatus::cancelled:
            groups[2].second.append(sale);
            break;
        }
    }
    return groups;
}

} // namespace zv
