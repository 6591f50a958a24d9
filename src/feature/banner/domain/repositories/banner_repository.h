#pragma once

#include "feature/banner/data/models/banner_model.h"
#include "feature/banner/data/models/banner_requests.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

namespace zv {

// The marketplace banners on the service, for administrators. Every call fails with a member
// of the AppException family, or with the plain failures its implementation names.
class BannerRepository {
public:
    virtual ~BannerRepository() = default;
    virtual QCoro::Task<QList<BannerModel>> getBanners(BannerListQuery query) = 0;
    virtual QCoro::Task<BannerModel> createBanner(BannerCreateRequest request) = 0;
    virtual QCoro::Task<BannerModel> updateBanner(QString id, BannerUpdateRequest request) = 0;
    virtual QCoro::Task<> deleteBanner(QString id) = 0;
};

} // namespace zv
