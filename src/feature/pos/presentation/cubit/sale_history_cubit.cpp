/*
 * Reads one day's sales in pages, fetches receipts and sends refunds, reporting through one state.
 * loadSales picks the day and starts at its first page and loadMoreSales continues from there;
 * both pass fetchPage and a ListAccess to the shared loader, whose list comes back through write.
 * A refund runs outside the loader and edits the rows itself, using m_dayLoads to tell whether the
 * list it started from is still in force.
 */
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

// Zero-padded, as in 2025-03-01 for 1 March 2025; getSales receives its day in this form.
QString dayText(const QDate &day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

// An empty clock falls back to StoreClock and a missing or invalid zone to the store's, so now,
// today and zoneId need no checks of their own.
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
    // Converted before the date is taken: 18:30 UTC on 1 March is already 2 March in a UTC+7 zone.
    return m_clock().toTimeZone(m_zone).date();
}

QString SaleHistoryCubit::zoneId() const
{
    return QString::fromLatin1(m_zone.id());
}

// The list shows in the state: a first page on its way as loading (with the errors of before
// cleared), its failure as the error; a failed further page keeps the list as it was.
struct SaleHistoryCubit::ListAccess {
    SaleHistoryCubit *cubit;
    const SaleHistoryList &read() const { return cubit->state().list; }
    void write(SaleHistoryList list) const
    {
        // Asked of the old list before it is replaced, to tell the end of a first page from that
        // of a further one.
        const bool wasFirst = cubit->state().list.isFirstLoad();
        SaleHistoryState next = cubit->state();
        if (list.isFirstLoad()) {
            next = next.withStatus(SaleHistoryStatus::loading).withError(std::nullopt).withActionError(std::nullopt);
        } else if (list.isFailed()) {
            if (wasFirst)
                next = next.withStatus(SaleHistoryStatus::error).withError(list.error);
            // A further page that failed is simply not there; the list is as before.
            list.phase = PagedPhase::loaded;
            list.error.reset();
        } else if (list.phase == PagedPhase::loaded && wasFirst) {
            next = next.withStatus(SaleHistoryStatus::loaded);
        }
        // Reached from each branch and from none: a list that only starts a further page is passed
        // on with the status unchanged.
        next.list = std::move(list);
        cubit->emit(std::move(next));
    }
};

Job<PagedAnswer<PosSaleEntity>> SaleHistoryCubit::fetchPage(SaleHistoryQuery query, int page)
{
    // The copy in the coroutine frame keeps the repository alive across the await.
    const auto repository = m_repository;
    try {
        PosSalesPage answer = co_await repository->getSales(dayText(query.day), zoneId(), page);
        co_return PagedAnswer<PosSaleEntity>{std::move(answer.sales), answer.totalPages, std::nullopt};
    } catch (const std::exception &e) {
        saleHistoryCubitLogError("[SaleHistoryCubit]", page == 1 ? "loadSales" : "loadMoreSales", e);
        throw;
    }
}

Job<> SaleHistoryCubit::loadSales(std::optional<QDate> date)
{
    const QDate day = date.value_or(state().selectedDate().value_or(today()));
    // Counted even when the same day is loaded again, since that too replaces the rows a running
    // refund would edit.
    ++m_dayLoads;
    const auto pages = [this](SaleHistoryQuery query, int page, int) { return fetchPage(query, page); };
    co_await m_pages.first(this, SaleHistoryQuery{day}, ListAccess{this}, pages);
}

Job<> SaleHistoryCubit::loadMoreSales()
{
    const auto pages = [this](SaleHistoryQuery query, int page, int) { return fetchPage(query, page); };
    co_await m_pages.more(this, ListAccess{this}, pages);
}

Job<std::optional<QJsonObject>> SaleHistoryCubit::fetchReceiptData(QString saleId)
{
    // Marks the sale while its receipt is fetched. Success and failure both clear the mark.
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
    // Reached after a failure and after an answer that is not a JSON object; only the failure sets
    // actionError.
    co_return std::nullopt;
}

Job<> SaleHistoryCubit::refundSale(QString saleId, QJsonArray items, QString method, QString reason)
{
    // A day loaded while the refund runs owns the list: the answer then touches no sale of it,
    // and a refusal only reports itself.
    const quint64 listed = m_dayLoads;
    emit(state().withStatus(SaleHistoryStatus::actioning).withActionError(std::nullopt));
    try {
        co_await m_repository->refundSale(saleId, items, method, reason);
        // The refund went through, but a newer load has its own rows and status, and emitting
        // loaded here would end its loading display early.
        if (listed != m_dayLoads)
            co_return;
        QList<PosSaleEntity> remaining;
        // Filtered from the rows as they are now and not from a copy taken before the await, so a
        // page appended meanwhile is kept.
        for (const PosSaleEntity &sale : state().sales()) {
            if (sale.id != saleId)
                remaining.append(sale);
        }
        emit(state().withStatus(SaleHistoryStatus::loaded).withSales(std::move(remaining)));
    } catch (const std::exception &e) {
        saleHistoryCubitLogError("[SaleHistoryCubit]", "refundSale", e);
        if (listed == m_dayLoads)
            emit(state().withStatus(SaleHistoryStatus::loaded).withActionError(errorMessage(e)));
        else
            emit(state().withActionError(errorMessage(e)));
    }
}

} // namespace zv
