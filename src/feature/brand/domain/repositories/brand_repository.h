#pragma once

#include "feature/brand/data/models/brand_model.h"

#include <QCoro/QCoroTask>

namespace zv {

// The one gateway to the service's brands. Every failure of the client, and a brand that does
// not read, reaches the caller; nothing is retried here.
class BrandRepository {
public:
    virtual ~BrandRepository() = default;
    virtual QCoro::Task<BrandPage> getBrands(BrandListQuery query) = 0;
    virtual QCoro::Task<Brand> createBrand(CreateBrandPayload payload) = 0;
    virtual QCoro::Task<Brand> updateBrand(QString id, UpdateBrandPayload payload) = 0;
};

} // namespace zv
