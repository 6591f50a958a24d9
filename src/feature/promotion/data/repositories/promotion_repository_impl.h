#pragma once

#include "feature/promotion/data/models/promotion_models.h"
#include "feature/promotion/domain/repositories/promotion_repository.h"

#include <memory>

namespace zv {

class ApiClient;

// Lists always ask for 20 a page, whatever the caller passes. Ids become one encoded path
// segment; an empty id fails before anything is sent.
class PromotionRepositoryImpl final : public PromotionRepository {
public:
    explicit PromotionRepositoryImpl(std::shared_ptr<ApiClient> client, PromotionClock now = systemPromotionClock());

    QCoro::Task<CouponPage> getCoupons(int page, int limit) override;
    QCoro::Task<void> createCoupon(Coupon coupon) override;
    QCoro::Task<void> updateCoupon(Coupon coupon) override;
    QCoro::Task<void> deleteCoupon(QString id) override;
    QCoro::Task<void> pauseCoupon(QString id) override;
    QCoro::Task<void> resumeCoupon(QString id) override;
    QCoro::Task<QStringList> bulkGenerateCoupons(json::OrderedObject body) override;
    QCoro::Task<CouponAnalytics> getCouponAnalytics(QString id) override;

    QCoro::Task<FlashSalePage> getFlashSales(int page, int limit) override;
    QCoro::Task<FlashSale> createFlashSale(json::OrderedObject body) override;
    QCoro::Task<FlashSale> updateFlashSale(QString id, json::OrderedObject body) override;
    QCoro::Task<FlashSale> stopFlashSale(QString id) override;
    QCoro::Task<void> deleteFlashSale(QString id) override;
    QCoro::Task<FlashSale> boostFlashSale(QString id, int days, int priority) override;
    QCoro::Task<FlashSaleAnalytics> getFlashSaleAnalytics(QString id) override;

    // The body of a create (with "store_id", without "status") or of an update (the other way
    // round), in the service's key order; absent optional fields stay out.
    static json::OrderedObject couponBody(const Coupon &coupon, bool forUpdate);

private:
    std::shared_ptr<ApiClient> m_client;
    PromotionClock m_now;
};

} // namespace zv
