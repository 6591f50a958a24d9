#pragma once

#include "feature/category/data/models/category_model.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace zv {

// What the platform list is asked for: the name as typed and the status filter.
struct PlatformCategoryQuery {
    std::optional<QString> name;
    std::optional<Status> status;
    bool operator==(const PlatformCategoryQuery &) const = default;
};

// One entry of a category's field map, in the order the form composes them. The value is a
// text, a bool, an int, a double (a decimal that keeps its fraction in text) or a null
// QVariant (JSON null, an empty text part).
struct PlatformCategoryField {
    QString key;
    QVariant value;

    bool operator==(const PlatformCategoryField &) const = default;
};
using PlatformCategoryFields = QList<PlatformCategoryField>;

// One page of the platform's categories and the page count of the answer's paging block
// (1 without one).
struct PlatformCategoryListPage {
    QList<CategoryModel> rows;
    int totalPages = 1;
};

// The platform's categories as administrators change them. Fields travel as JSON, or as a
// multipart form once a picture file goes along. Ids become one path segment each; an empty
// one fails before anything is sent. Every failure reaches the caller.
class PlatformCategoryRepository {
public:
    virtual ~PlatformCategoryRepository() = default;
    virtual QCoro::Task<PlatformCategoryListPage> getCategories(PlatformCategoryQuery query, int page, int limit) = 0;
    virtual QCoro::Task<> createCategory(PlatformCategoryFields fields, std::optional<QString> bannerFile,
                                         std::optional<QString> iconFile) = 0;
    virtual QCoro::Task<> updateCategory(QString id, PlatformCategoryFields fields, std::optional<QString> bannerFile,
                                         std::optional<QString> iconFile) = 0;
    virtual QCoro::Task<> deleteCategory(QString id) = 0;
};

} // namespace zv
