#pragma once

#include "feature/pos/presentation/cubit/sale_history_state.h"
#include "shared/bloc/cubit.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>

#include <memory>
#include <optional>

namespace zv {

class PosRepository;

// The sales of one day (paged), receipt data for reprints and refunds. Refund and receipt
// failures are kept apart from list failures, in actionError. Nothing fails towards the
// caller.
class SaleHistoryCubit final : public Cubit<SaleHistoryState> {
    Q_OBJECT
public:
    explicit SaleHistoryCubit(std::shared_ptr<PosRepository> repository, QObject *parent = nullptr);

    // Without a date: the day loaded last, else today.
    QCoro::Task<void> loadSales(std::optional<QDate> date = std::nullopt);
    // Appends the next page of the same day; one fetch at a time.
    QCoro::Task<void> loadMoreSales();
    // The receipt as a JSON object; none for any other answer or a failure.
    QCoro::Task<std::optional<QJsonObject>> fetchReceiptData(QString saleId);
    QCoro::Task<void> refundSale(QString saleId, QJsonArray items, QString method, QString reason);

    static inline const QString timeZone = QStringLiteral("Asia/Phnom_Penh");

private:
    std::shared_ptr<PosRepository> m_repository;
    quint64 m_generation = 0;
};

} // namespace zv
