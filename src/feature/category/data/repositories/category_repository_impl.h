#pragma once

#include "feature/category/domain/repositories/category_repository.h"

#include <memory>

namespace zv {

class ApiClient;

class CategoryRepositoryImpl final : public CategoryRepository {
public:
    explicit CategoryRepositoryImpl(std::shared_ptr<ApiClient> client);

    QCoro::Task<QList<CategoryModel>> getCategories(CategoryListQuery query) override;
    // Ids become one path segment each; an empty one fails before anything is sent.
    QCoro::Task<CategoryModel> getCategory(QString id) override;
    QCoro::Task<CategoryModel> createCategory(CategoryCreateRequest request) override;
    QCoro::Task<CategoryModel> updateCategory(QString id, CategoryUpdateRequest request) override;

private:
    std::shared_ptr<ApiClient> m_client;
};

} // namespace zv
