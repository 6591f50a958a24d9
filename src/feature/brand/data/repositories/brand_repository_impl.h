#pragma once

#include "feature/brand/domain/repositories/brand_repository.h"

#include <memory>

namespace zv {

class ApiClient;

class BrandRepositoryImpl final : public BrandRepository {
public:
    explicit BrandRepositoryImpl(std::shared_ptr<ApiClient> client);

    QCoro::Task<BrandPage> getBrands(BrandListQuery query) override;
    QCoro::Task<Brand> createBrand(CreateBrandPayload payload) override;
    // The id becomes one path segment; an empty one fails before anything is sent.
    QCoro::Task<Brand> updateBrand(QString id, UpdateBrandPayload payload) override;

private:
    std::shared_ptr<ApiClient> m_client;
};

} // namespace zv
