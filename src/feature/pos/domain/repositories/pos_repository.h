#pragma once

#include "core/utils/ordered_json.h"
#include "feature/pos/data/models/pos_api_dtos.h"
#include "feature/pos/data/models/pos_models.h"
#include "feature/pos/domain/entities/pos_entities.h"
#include "shared/bloc/paged_list.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace zv {

// A page of a list answer with the page count of its paging block, read by the one list
// reader (0 when the answer does not say); whether more follow is the shared paged list's end
// rule (`morePagesAfter`).
struct PosTerminalPage {
    int totalPages = 0;
    QList<PosTerminalEntity> terminals{};
};

struct PosProductPage {
    int totalPages = 0;
    QList<PosProductModel> products{};
};

struct PosSalesPage {
    int totalPages = 0;
    QList<PosSaleEntity> sales{};
};

// The one gateway to the service's "pos" endpoints. Every operation fails with the client's
// failure; a single-record answer without data fails with a std::runtime_error.
class PosRepository {
public:
    virtual ~PosRepository() = default;

    virtual QCoro::Task<PosTerminalPage> listTerminals(int page, int limit, std::optional<PosTerminalStatus> status = {},
                                                       std::optional<QString> q = {}) = 0;
    virtual QCoro::Task<PosTerminalEntity> createTerminal(QString name, std::optional<QString> code,
                                                          PosTerminalStatus status,
                                                          std::optional<QString> warehouseId) = 0;
    // None when the terminal has no open shift; a failure to ask is thrown, not none.
    virtual QCoro::Task<std::optional<PosShiftEntity>> getActiveShift(QString cashierId, QString terminalId) = 0;
    virtual QCoro::Task<PosShiftEntity> openShift(QString cashierId, QString terminalId, double openingFloat) = 0;
    virtual QCoro::Task<> closeShift(QString terminalId, double closingCash, std::optional<QString> notes = {}) = 0;
    virtual QCoro::Task<PosProductPage> getProducts(int page, std::optional<QString> categoryId = {},
                                                    std::optional<QString> q = {}) = 0;
    virtual QCoro::Task<PosProductEntity> getProductByBarcode(QString barcode) = 0;
    virtual QCoro::Task<QList<PosPromotionEntity>> getActivePromotions() = 0;
    virtual QCoro::Task<QList<PosCustomerEntity>> lookupCustomer(QString name, QString phone) = 0;
    // The sale map is normalised on a copy; the caller's map is not changed.
    virtual QCoro::Task<PosSaleEntity> createSale(json::OrderedObject sale) = 0;
    virtual QCoro::Task<PosSalesPage> getSales(QString date, QString tz, int page = 1) = 0;
    virtual QCoro::Task<QJsonObject> getSaleDetail(QString saleId) = 0;
    // The answer's data as it came; undefined when there was none.
    virtual QCoro::Task<QJsonValue> getReceipt(QString saleId, PosReceiptQueryDto query) = 0;
    virtual QCoro::Task<> refundSale(QString saleId, QJsonArray items, QString method, QString reason) = 0;
    virtual QCoro::Task<PosZReportEntity> getShiftSummary(QString shiftId) = 0;
};

// One page of terminals for a paged list, with the answer's page count.
inline QCoro::Task<PagedAnswer<PosTerminalEntity>> terminalListPage(std::shared_ptr<PosRepository> repository, int page,
                                                                    int size, std::optional<PosTerminalStatus> status,
                                                                    std::optional<QString> search)
{
    PosTerminalPage answer = co_await repository->listTerminals(page, size, std::move(status), std::move(search));
    co_return PagedAnswer<PosTerminalEntity>{std::move(answer.terminals), answer.totalPages, std::nullopt};
}

} // namespace zv
