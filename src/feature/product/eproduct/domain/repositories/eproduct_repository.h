#pragma once

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QString>

#include <optional>

namespace zv {

// One page of the moderation list as the service sent it: the raw records and the paging.
struct EProductAnswer {
    QJsonArray data;
    int totalPages = 1;
    int page = 1;
    int total = 0;
};

// Marketplace moderation under "super-admin/products". Failures leave as AppException members.
class EProductRepository {
public:
    virtual ~EProductRepository() = default;
    virtual QCoro::Task<EProductAnswer> listProducts(int page, int limit, std::optional<QString> ecommerceStatus,
                                                   std::optional<QString> storeId, std::optional<QString> search,
                                                   std::optional<QString> barcode) = 0;
    virtual QCoro::Task<> approveProduct(QString id) = 0;
    virtual QCoro::Task<> rejectProduct(QString id, QString reason) = 0;
    virtual QCoro::Task<> suspendProduct(QString id, QString reason) = 0;
    virtual QCoro::Task<> inactivateProduct(QString id) = 0;
    virtual QCoro::Task<> reactivateProduct(QString id) = 0;
};

} // namespace zv
