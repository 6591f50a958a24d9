#pragma once

#include "feature/category/domain/repositories/platform_category_repository.h"

#include <memory>

namespace zv {

class ApiClient;

// The text part a field becomes in a multipart form: "true"/"false", whole numbers in
// decimal, decimals with at least one digit after the point, an empty text for null.
QString platformCategoryFieldText(const QVariant &value);

class PlatformCategoryRepositoryImpl final : public PlatformCategoryRepository {
public:
    explicit PlatformCategoryRepositoryImpl(std::shared_ptr<ApiClient> client);

    QCoro::Task<PlatformCategoryListPage> getCategories(PlatformCategoryQuery query, int page, int limit) override;
    QCoro::Task<> createCategory(PlatformCategoryFields fields, std::optional<QString> bannerFile,
                                 std::optional<QString> iconFile) override;
    QCoro::Task<> updateCategory(QString id, PlatformCategoryFields fields, std::optional<QString> bannerFile,
                                 std::optional<QString> iconFile) override;
    QCoro::Task<> deleteCategory(QString id) override;

private:
    std::shared_ptr<ApiClient> m_client;
};

} // namespace zv
