#pragma once

#include "core/utils/ordered_json.h"
#include "feature/promotion/domain/entities/coupon_analytics.h"
#include "feature/promotion/domain/entities/promotion.h"
#include "shared/bloc/paged_list.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace zv {

// One page of coupons or flash sales with the page count, where the answer gives it.
template <class Row> using PromotionPage = PagedAnswer<Row>;
using CouponPage = PromotionPage<Coupon>;
using FlashSalePage = PromotionPage<FlashSale>;

// The promotions feature's one road to the service: coupons and flash sales of the signed-in
// store. Nothing is cached and nothing is caught; every failure reaches the caller.
class PromotionRepository {
public:
    virtual ~PromotionRepository() = default;

    virtual QCoro::Task<CouponPage> getCoupons(int page, int limit) = 0;
    virtual QCoro::Task<void> createCoupon(Coupon coupon) = 0;
    virtual QCoro::Task<void> updateCoupon(Coupon coupon) = 0;
    virtual QCoro::Task<void> deleteCoupon(QString id) = 0;
    virtual QCoro::Task<void> pauseCoupon(QString id) = 0;
    virtual QCoro::Task<void> resumeCoupon(QString id) = 0;
    virtual QCoro::Task<QStringList> bulkGenerateCoupons(json::OrderedObject body) = 0;
    virtual QCoro::Task<CouponAnalytics> getCouponAnalytics(QString id) = 0;

    virtual QCoro::Task<FlashSalePage> getFlashSales(int page, int limit) = 0;
    virtual QCoro::Task<FlashSale> createFlashSale(json::OrderedObject body) = 0;
    virtual QCoro::Task<FlashSale> updateFlashSale(QString id, json::OrderedObject body) = 0;
    virtual QCoro::Task<FlashSale> stopFlashSale(QString id) = 0;
    virtual QCoro::Task<void> deleteFlashSale(QString id) = 0;
    virtual QCoro::Task<FlashSale> boostFlashSale(QString id, int days, int priority) = 0;
    virtual QCoro::Task<FlashSaleAnalytics> getFlashSaleAnalytics(QString id) = 0;
};

} // namespace zv
