#pragma once

#include "core/utils/job.h"
#include "core/utils/ordered_json.h"
#include "feature/promotion/domain/repositories/promotion_repository.h"
#include "feature/promotion/presentation/bloc/flash_sale/flash_sale_state.h"
#include "shared/bloc/cubit.h"
#include "shared/bloc/paged_loader.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace zv {

class ChangeFollower;
struct RecordChange;

// The store's flash sales, 20 a page, and every flash-sale operation. Nothing throws to the
// caller: a failure becomes an error state with errorMessage's text. The list pages through the
// shared paged list: a reload overtakes a further page still on its way.
class FlashSaleCubit final : public Cubit<FlashSaleState> {
    Q_OBJECT
public:
    static constexpr int pageSize = 20;

    explicit FlashSaleCubit(std::shared_ptr<PromotionRepository> repository, QObject *parent = nullptr);

    // Page 1, replacing the list; the flag is kept for the callers, as every reload asks page 1.
    Job<bool> loadFlashSales(bool refresh = false);
    // Guarded by the holder's own fields, not the state shown: it also runs while an error or
    // an outcome is shown. False only when the request failed.
    Job<bool> loadMoreFlashSales();
    Job<bool> refreshFlashSales();
    Job<> createFlashSale(json::OrderedObject body);
    Job<> updateFlashSale(QString id, json::OrderedObject body);
    Job<> stopFlashSale(QString id);
    Job<> deleteFlashSale(QString id);
    Job<> boostFlashSale(QString id, int days, int priority);

    // "Scheduled", "Active", "Ended" (cancelled ones too), in that order, each always there.
    static QList<std::pair<QString, QList<FlashSale>>> getSalesByStatus(const QList<FlashSale> &sales);

    // Everything loaded so far, in the order received.
    const QList<FlashSale> &sales() const { return m_list.rows; }
    int page() const { return m_list.page; }
    bool hasMore() const { return m_list.hasMore; }
    bool isLoadingMore() const { return m_list.isLoadingMore(); }
    // The whole list's counts (upcoming: scheduled), as the newest answer gave them.

    // Whether a change made elsewhere is still being taken (tests wait on it).
    bool followingChange() const;

private:
    struct ListAccess;
    Job<> takeChanges(QList<RecordChange> changes);

    Job<> write(std::function<QCoro::Task<FlashSaleState>()> call);

    std::shared_ptr<PromotionRepository> m_repository;
    FlashSaleList m_list;
    ChangeFollower *m_changes;
    PagedLoader<FlashSale, FlashSaleListQuery> m_pages{pageSize, "[FlashSaleCubit]"};
};

} // namespace zv
