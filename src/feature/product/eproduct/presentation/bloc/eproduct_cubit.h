#pragma once

#include "feature/product/eproduct/domain/entities/eproduct_item.h"
#include "core/utils/job.h"
#include "shared/bloc/cubit.h"
#include "shared/bloc/paged_loader.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace zv {

class EProductRepository;

// What the moderation list is asked for; at most one of search and barcode is set.
struct EProductQuery {
    std::optional<QString> ecommerceStatus;
    std::optional<QString> storeId;
    std::optional<QString> search;
    std::optional<QString> barcode;
    bool operator==(const EProductQuery &) const = default;
};

struct EProductState {
    PagedList<EProductItem, EProductQuery> list{};
    std::optional<QString> error{};
    std::optional<QString> actionError{};
    bool isActing = false;
    std::optional<QString> storeId{};
    std::optional<QString> storeName{};
    std::optional<QString> storeLogo{};
    // Every emitted state reaches the views, even one equal in content to the last.
    quint64 serial = 0;

    bool isLoading() const { return list.isBusy(); }
    const QList<EProductItem> &items() const { return list.rows; }
    int page() const { return list.page > 0 ? list.page : 1; }
    bool hasMore() const { return list.hasMore; }
    bool operator==(const EProductState &) const = default;
};

// The moderation list: pages of 20 under a listing-status, store, text or code filter, and the
// five moderation actions, each changing the product in place. The newest query wins: a page
// asked under an older one publishes nothing, and a reload keeps the cards until it lands.
class EProductCubit final : public Cubit<EProductState> {
    Q_OBJECT
public:
    static constexpr int pageSize = 20;

    // Page 1 asks the current query anew; a later page is the next one of the list shown.
    // `now` stamps approvals and rejections (the local clock by default).
    explicit EProductCubit(std::shared_ptr<EProductRepository> repository, std::function<QDateTime()> now = {},
                           QObject *parent = nullptr);

    Job<> loadProducts(int page = 1);
    Job<> setSearch(QString text);
    Job<> setBarcode(QString code);
    Job<> setFilter(std::optional<QString> ecommerceStatus);
    Job<> setStore(std::optional<QString> storeId, std::optional<QString> storeName = std::nullopt,
                   std::optional<QString> storeLogo = std::nullopt);

    Job<bool> approve(QString id);
    Job<bool> reject(QString id, QString reason);
    Job<bool> suspend(QString id, QString reason);
    Job<bool> inactivate(QString id);
    Job<bool> reactivate(QString id);

    const std::optional<QString> &filter() const { return m_asked.ecommerceStatus; }
    const std::optional<QString> &search() const { return m_asked.search; }
    const std::optional<QString> &barcode() const { return m_asked.barcode; }

private:
    struct ListAccess;
    void publish(EProductState next);
    Job<PagedAnswer<EProductItem>> fetchPage(EProductQuery query, int page);
    auto pageFetcher();
    Job<bool> runAction(QString id, std::function<QCoro::Task<>()> request,
                        std::function<EProductItem(const EProductItem &)> update);

    std::shared_ptr<EProductRepository> m_repository;
    std::function<QDateTime()> m_now;
    // The query last asked, which the next load of page 1 sends.
    EProductQuery m_asked;
    PagedLoader<EProductItem, EProductQuery> m_pages;
};

} // namespace zv
