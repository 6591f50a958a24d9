/*
 * Puts the point-of-sale operations for terminals, shifts, products, sales and receipts behind the
 * PosRepository interface, on top of one shared ApiClient. The operations are QCoro coroutines, so
 * a caller gets the result by awaiting the returned task. Their arguments are taken by value
 * because a coroutine keeps such copies in its own frame, where a reference could dangle once the
 * call suspends.
 */
#pragma once

#include "feature/pos/domain/repositories/pos_repository.h"

#include <memory>

namespace zv {

// A forward declaration is enough here, since the header only holds a shared_ptr to the client.
class ApiClient;

class PosRepositoryImpl final : public PosRepository {
public:
    explicit PosRepositoryImpl(std::shared_ptr<ApiClient> client);

    QCoro::Task<PosTerminalPage> listTerminals(int page, int limit, std::optional<PosTerminalStatus> status,
                                               std::optional<QString> q) override;
    QCoro::Task<PosTerminalEntity> createTerminal(QString name, std::optional<QString> code, PosTerminalStatus status,
                                                  std::optional<QString> warehouseId) override;
    // An empty optional is an ordinary answer, so test it before reading the shift.
    QCoro::Task<std::optional<PosShiftEntity>> getActiveShift(QString cashierId, QString terminalId) override;
    QCoro::Task<PosShiftEntity> openShift(QString cashierId, QString terminalId, double openingFloat) override;
    QCoro::Task<> closeShift(QString terminalId, double closingCash, std::optional<QString> notes) override;
    QCoro::Task<PosProductPage> getProducts(int page, std::optional<QString> categoryId,
                                            std::optional<QString> q) override;
    QCoro::Task<PosProductEntity> getProductByBarcode(QString barcode) override;
    QCoro::Task<QList<PosPromotionEntity>> getActivePromotions() override;
    QCoro::Task<QList<PosCustomerEntity>> lookupCustomer(QString name, QString phone) override;
    QCoro::Task<PosSaleEntity> createSale(json::OrderedObject sale) override;
    QCoro::Task<PosSalesPage> getSales(QString date, QString tz, int page) override;
    QCoro::Task<QJsonObject> getSaleDetail(QString saleId) override;
    QCoro::Task<QJsonValue> getReceipt(QString saleId, PosReceiptQueryDto query) override;
    QCoro::Task<> refundSale(QString saleId, QJsonArray items, QString method, QString reason) override;
    QCoro::Task<PosZReportEntity> getShiftSummary(QString shiftId) override;

    // The body createSale sends for a sale map: a copy with "items", "payment",
    // "discount_total" and "tax_total" added where the map lacks them.
    static json::OrderedObject normaliseSale(const json::OrderedObject &sale);

    // getProducts and getSales take a page but no limit, unlike listTerminals, so code that needs
    // a page size reads it from these constants.
    static constexpr int productPageSize = 20;
    static constexpr int salesPageSize = 20;

private:
    // Shared ownership keeps the client alive at least as long as this repository.
    std::shared_ptr<ApiClient> m_client;
};

} // namespace zv
