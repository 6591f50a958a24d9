#pragma once

#include "feature/category/data/models/category_model.h"
#include "feature/category/data/models/category_payloads.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QString>

namespace zv {

// The gateway to the service's categories. Every failure of the client, and a category that
// does not read, reaches the caller; nothing is retried or cached here.
class CategoryRepository {
public:
    virtual ~CategoryRepository() = default;
    virtual QCoro::Task<QList<CategoryModel>> getCategories(CategoryListQuery query) = 0;
    virtual QCoro::Task<CategoryModel> getCategory(QString id) = 0;
    virtual QCoro::Task<CategoryModel> createCategory(CategoryCreateRequest request) = 0;
    virtual QCoro::Task<CategoryModel> updateCategory(QString id, CategoryUpdateRequest request) = 0;
};

} // namespace zv
