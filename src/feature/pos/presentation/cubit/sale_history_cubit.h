#pragma once

#include "feature/pos/presentation/cubit/sale_history_state.h"
#include "core/utils/job.h"
#include "shared/bloc/cubit.h"
#include "shared/bloc/paged_loader.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QTimeZone>

#include <functional>
#include <memory>
#include <optional>

namespace zv {

class PosRepository;

// The sales of one day (paged), receipt data for reprints and refunds. Refund and receipt
// failures are kept apart from list failures, in actionError. Nothing fails towards the
// caller. Days are the store's: "today" is the clock's date in the zone every request names.
class SaleHistoryCubit final : public Cubit<SaleHistoryState> {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    // Without a clock the system's; without a zone the store's.
    explicit SaleHistoryCubit(std::shared_ptr<PosRepository> repository, Clock clock = {},
                              std::optional<QTimeZone> zone = std::nullopt, QObject *parent = nullptr);

    // The store's zone, Asia/Phnom_Penh (a fixed UTC+7 of that name where the system lacks it).
    static QTimeZone storeZone();

    QDateTime now() const;
    // The store's date now.
    QDate today() const;
    const QTimeZone &zone() const { return m_zone; }
    // What requests send as "tz".
    QString zoneId() const;

    // Without a date: the day loaded last, else today.
    Job<> loadSales(std::optional<QDate> date = std::nullopt);
    // Appends the next page of the same day; one fetch at a time, dropped when another day (or
    // the same day again) is loaded before it answers.
    Job<> loadMoreSales();
    // The receipt as a JSON object; none for any other answer or a failure.
    Job<std::optional<QJsonObject>> fetchReceiptData(QString saleId);
    Job<> refundSale(QString saleId, QJsonArray items, QString method, QString reason);

    static constexpr int pageSize = 20;

private:
    struct ListAccess;
    Job<PagedAnswer<PosSaleEntity>> fetchPage(SaleHistoryQuery query, int page);

    std::shared_ptr<PosRepository> m_repository;
    Clock m_clock;
    QTimeZone m_zone;
    // The newest day load owns the list; counted so that a refund can tell a newer list.
    PagedLoader<PosSaleEntity, SaleHistoryQuery> m_pages{pageSize, "[SaleHistoryCubit]"};
    quint64 m_dayLoads = 0;
};

} // namespace zv
