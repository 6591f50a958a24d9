#pragma once

#include "feature/product/eproduct/domain/entities/eproduct_item.h"
#include "core/utils/job.h"
#include "shared/bloc/cubit.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace zv {

class EProductRepository;

struct EProductState {
    bool isLoading = false;
    QList<EProductItem> items{};
    int page = 1;
    int totalPages = 1;
    std::optional<QString> error{};
    std::optional<QString> actionError{};
    bool isActing = false;
    std::optional<QString> storeId{};
    std::optional<QString> storeName{};
    std::optional<QString> storeLogo{};
    // Every emitted state reaches the views, even one equal in content to the last.
    quint64 serial = 0;

    bool operator==(const EProductState &) const = default;
};

// The moderation list: pages of 20 under a listing-status, store, text or code filter, and the
// five moderation actions, each changing the product in place. A load overtaken by a newer one
// publishes nothing.
class EProductCubit final : public Cubit<EProductState> {
    Q_OBJECT
public:
    static constexpr int pageSize = 20;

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

    const std::optional<QString> &filter() const { return m_filter; }
    const std::optional<QString> &search() const { return m_search; }
    const std::optional<QString> &barcode() const { return m_barcode; }

private:
    void publish(EProductState next);
    Job<bool> runAction(QString id, std::function<QCoro::Task<>()> request,
                        std::function<EProductItem(const EProductItem &)> update);

    std::shared_ptr<EProductRepository> m_repository;
    std::function<QDateTime()> m_now;
    std::optional<QString> m_filter;
    std::optional<QString> m_search;
    std::optional<QString> m_barcode;
    std::optional<QString> m_storeId;
    Newest m_loads;
};

} // namespace zv
