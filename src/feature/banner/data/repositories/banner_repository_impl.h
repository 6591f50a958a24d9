#pragma once

#include "feature/banner/domain/repositories/banner_repository.h"

#include <QJsonValue>

#include <memory>
#include <optional>

namespace zv {

class ApiClient;

// Banners under "admin/banners": lists with query filters, creates and updates as multipart
// forms (the files first), deletes by identifier.
class BannerRepositoryImpl final : public BannerRepository {
public:
    explicit BannerRepositoryImpl(std::shared_ptr<ApiClient> client);

    QCoro::Task<QList<BannerModel>> getBanners(BannerListQuery query) override;
    QCoro::Task<BannerModel> createBanner(BannerCreateRequest request) override;
    QCoro::Task<BannerModel> updateBanner(QString id, BannerUpdateRequest request) override;
    QCoro::Task<> deleteBanner(QString id) override;

    // A list answer's data: a list, or an object holding one under "data"; anything else is
    // no banners. One unreadable banner fails the whole list.
    static QList<BannerModel> bannersFromData(const QJsonValue &data);
    // One banner from a create or update answer (itself, or under "data"); anything but an
    // object throws std::runtime_error "Unexpected banner response format".
    static BannerModel parseBanner(const std::optional<QJsonValue> &data);

private:
    std::shared_ptr<ApiClient> m_client;
};

} // namespace zv
