#include "feature/pos/presentation/cubit/sale_history_cubit.h"

#include "core/utils/store_clock.h"
#include "core/errors/error_message.h"
#include "feature/pos/domain/repositories/pos_repository.h"

#include <QDebug>

namespace zv {

namespace {

void saleHistoryCubitLogError(const char *tag, const char *operation, const std::exception &e)
{
    qWarning().noquote() << QLatin1String(tag) + QLatin1Char(' ') + QLatin1String(operation)
            + QStringLiteral(" error: ") + QString::fromUtf8(e.what());
}

QString dayText(const QDate &day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

SaleHistoryCubit::SaleHistoryCubit(std::shared_ptr<PosRepository> repository, Clock clock,
                                   std::optional<QTimeZone> zone, QObject *parent)
    : Cubit(SaleHistoryState{}, parent), m_repository(std::move(repository)),
      m_clock(clock ? std::move(clock) : Clock([] { return StoreClock::now(); })),
      m_zone(zone && zone->isValid() ? *zone : storeZone())
{
}

QTimeZone SaleHistoryCubit::storeZone()
{
    return StoreClock::zone();
}

QDateTime SaleHistoryCubit::now() const
{
    return m_clock();
}

QDate SaleHistoryCubit::today() const
{
    return m_clock().toTimeZone(m_zone).date();
}

QString SaleHistoryCubit::zoneId() const
{
    return QString::fromLatin1(m_zone.id());
}

Job<> SaleHistoryCubit::loadSales(std::optional<QDate> date)
{
    const QDate day = date.value_or(state().selectedDate.value_or(today()));
    SaleHistoryState loading = state().withStatus(SaleHistoryStatus::loading).withError(std::nullopt).withActionError(std::nullopt);
    loading.selectedDate = day;
    loading.isLoadingMore = false;
    emit(loading);
    try {
        QString dayArg = dayText(day);
        PosSalesPage page = co_await m_loads.start(m_repository->getSales(std::move(dayArg), zoneId(), 1));
        SaleHistoryState loaded = state().withStatus(SaleHistoryStatus::loaded).withSales(std::move(page.sales));
        loaded.page = 1;
        loaded.hasMore = page.hasMore;
        emit(loaded);
    } catch (const std::exception &e) {
        saleHistoryCubitLogError("[SaleHistoryCubit]", "loadSales", e);
        emit(state().withStatus(SaleHistoryStatus::error).withError(errorMessage(e)));
    }
}

Job<> SaleHistoryCubit::loadMoreSales()
{
    if (!state().hasMore || state().isLoadingMore || !state().selectedDate)
        co_return;
    SaleHistoryState fetching = state();
    fetching.isLoadingMore = true;
    emit(fetching);
    const int nextPage = state().page + 1;
    try {
        QString dayArg = dayText(*state().selectedDate);
        PosSalesPage page = co_await m_loads.join(m_repository->getSales(std::move(dayArg), zoneId(), nextPage));
        SaleHistoryState more = state();
        more.sales.append(page.sales);
        more.page = nextPage;
        more.hasMore = page.hasMore;
        more.isLoadingMore = false;
        emit(more);
    } catch (const std::exception &e) {
        saleHistoryCubitLogError("[SaleHistoryCubit]", "loadMoreSales", e);
        SaleHistoryState idle = state();
        idle.isLoadingMore = false;
        emit(idle);
    }
}

Job<std::optional<QJsonObject>> SaleHistoryCubit::fetchReceiptData(QString saleId)
{
    emit(state().withPrintingId(saleId));
    try {
        const PosReceiptQueryDto query;
        const QJsonValue receipt = co_await m_repository->getReceipt(saleId, query);
        emit(state().withPrintingId(std::nullopt));
        if (receipt.isObject())
            co_return receipt.toObject();
    } catch (const std::exception &e) {
        saleHistoryCubitLogError("[SaleHistoryCubit]", "fetchReceiptData", e);
        emit(state().withPrintingId(std::nullopt).withActionError(errorMessage(e)));
    }
    co_return std::nullopt;
}

Job<> SaleHistoryCubit::refundSale(QString saleId, QJsonArray items, QString method, QString reason)
{
    // A day loaded while the refund runs owns the list: the answer then touches no sale of it,
    // and a refusal only reports itself.
    const quint64 listed = m_loads.serial();
    emit(state().withStatus(SaleHistoryStatus::actioning).withActionError(std::nullopt));
    try {
        co_await m_repository->refundSale(saleId, items, method, reason);
        if (listed != m_loads.serial())
            co_return;
        QList<PosSaleEntity> remaining;
        for (const PosSaleEntity &sale : state().sales) {
            if (sale.id != saleId)
                remaining.append(sale);
        }
        emit(state().withStatus(SaleHistoryStatus::loaded).withSales(std::move(remaining)));
    } catch (const std::exception &e) {
        saleHistoryCubitLogError("[SaleHistoryCubit]", "refundSale", e);
        if (listed == m_loads.serial())
            emit(state().withStatus(SaleHistoryStatus::loaded).withActionError(errorMessage(e)));
        else
            emit(state().withActionError(errorMessage(e)));
    }
}

} // namespace zv
