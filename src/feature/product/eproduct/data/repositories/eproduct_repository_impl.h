/*
 * Declares the ApiClient-backed EProductRepository, whose coroutines take their arguments by value
 * so that each keeps its own copies while a request is pending.
 */
#pragma once

#include "feature/product/eproduct/domain/repositories/eproduct_repository.h"

#include <memory>

namespace zv {

class ApiClient;

class EProductRepositoryImpl final : public EProductRepository {
public:
    explicit EProductRepositoryImpl(std::shared_ptr<ApiClient> client);

    QCoro::Task<EProductAnswer> listProducts(int page, int limit, std::optional<QString> ecommerceStatus,
                                           std::optional<QString> storeId, std::optional<QString> search,
                                           std::optional<QString> barcode) override;
    QCoro::Task<> approveProduct(QString id) override;
    QCoro::Task<> rejectProduct(QString id, QString reason) override;
    QCoro::Task<> suspendProduct(QString id, QString reason) override;
    QCoro::Task<> inactivateProduct(QString id) override;
    QCoro::Task<> reactivateProduct(QString id) override;

private:
    // Common path of the five decisions; a nullopt reason leaves the key out of the body.
    QCoro::Task<> act(QString id, QString action, std::optional<QString> reason);

    // Shared ownership keeps the client alive for as long as this repository exists.
    std::shared_ptr<ApiClient> m_client;
};

} // namespace zv
