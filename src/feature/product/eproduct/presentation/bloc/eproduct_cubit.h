#pragma once

#include "feature/product/eproduct/domain/entities/eproduct_item.h"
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

    QCoro::Task<> loadProducts(int page = 1);
    QCoro::Task<> setSearch(QString text);
    QCoro::Task<> setBarcode(QString code);
    QCoro::Task<> setFilter(std::optional<QString> ecommerceStatus);
    QCoro::Task<> setStore(std::optional<QString> storeId, std::optional<QString> storeName = std::nullopt,
                           std::optional<QString> storeLogo = std::nullopt);

    QCoro::Task<bool> approve(QString id);
    QCoro::Task<bool> reject(QString id, QString reason);
    QCoro::Task<bool> suspend(QString id, QString reason);
    QCoro::Task<bool> inactivate(QString id);
    QCoro::Task<bool> reactivate(QString id);

    const std::optional<QString> &filter() const { return m_filter; }
    const std::optional<QString> &search() const { return m_search; }
    const std::optional<QString> &barcode() const { return m_barcode; }

private:
    void publish(EProductState next);
    QCoro::Task<bool> runAction(QString id, std::function<QCoro::Task<>()> request,
                                std::function<EProductItem(const EProductItem &)> update);

    std::shared_ptr<EProductRepository> m_repository;
    std::function<QDateTime()> m_now;
    std::optional<QString> m_filter;
    std::optional<QString> m_search;
    std::optional<QString> m_barcode;
    std::optional<QString> m_storeId;
    quint64 m_loadSerial = 0;
};

} // namespace zv
