#pragma once

#include "core/enums/category_type.h"
#include "core/enums/status.h"
#include "core/enums/tax_class.h"
#include "core/network/api_client.h"
#include "core/utils/ordered_json.h"

#include <QString>

#include <optional>

namespace zv {

// The body of a create call.
struct CategoryCreateRequest {
    QString name;
    CategoryType categoryType = CategoryType::store;
    std::optional<QString> description;
    std::optional<QString> parentCategoryId;
    std::optional<QString> iconUrl;
    std::optional<QString> bannerUrl;
    int sortOrder = 0;
    std::optional<QString> color;
    std::optional<double> commissionRate;
    bool commissionInherit = true;
    TaxClass taxClass = TaxClass::standard;
    bool taxInherit = true;
    bool isTaxExempt = false;
    bool isReturnable = true;
    int returnWindowDays = 7;
    bool isFeatured = false;
    Status status = Status::active;
    std::optional<QString> metaTitle;
    std::optional<QString> metaDescription;
    // Local files, never serialised: the icon turns the body into a multipart form; the
    // banner is carried along but no request sends it.
    std::optional<QString> iconPath;
    std::optional<QString> bannerPath;

    // The nineteen wire keys in order, absent values as null.
    json::OrderedObject toJson() const;
    // Nulls dropped; JSON without an icon, else a multipart form whose file part "icon" is read
    // from disk (an unreadable file throws before anything is sent).
    RequestBody toBody() const;
    QString toString() const;

    bool operator==(const CategoryCreateRequest &) const = default;
};

// The body of an update call: only what changes.
struct CategoryUpdateRequest {
    std::optional<QString> name;
    std::optional<QString> description;
    std::optional<QString> parentCategoryId;
    std::optional<QString> iconUrl;
    std::optional<QString> bannerUrl;
    std::optional<int> sortOrder;
    std::optional<QString> color;
    std::optional<double> commissionRate;
    std::optional<bool> commissionInherit;
    std::optional<TaxClass> taxClass;
    std::optional<bool> taxInherit;
    std::optional<bool> isTaxExempt;
    std::optional<bool> isReturnable;
    std::optional<int> returnWindowDays;
    std::optional<bool> isFeatured;
    std::optional<Status> status;
    std::optional<QString> metaTitle;
    std::optional<QString> metaDescription;
    std::optional<QString> iconPath;
    std::optional<QString> bannerPath;
    // Sends "parent_category_id": null, so a category that had a parent becomes a root.
    bool clearParentCategory = false;

    // The eighteen wire keys in order, absent values as null.
    json::OrderedObject toJson() const;
    RequestBody toBody() const;
    QString toString() const;

    bool operator==(const CategoryUpdateRequest &) const = default;
};

// The parameters of the list call; unset ones stay out of the query.
struct CategoryListQuery {
    std::optional<QString> name;
    std::optional<bool> isLeaf;
    int page = 1;
    int limit = 10;
    std::optional<CategoryType> categoryType;
    std::optional<Status> status;
    std::optional<QString> storeId;
    QString sortBy = QStringLiteral("created_at");
    QString sortOrder = QStringLiteral("desc");

    // Each setter replaces one field; an empty optional clears it, an untouched field keeps its value.
    CategoryListQuery withName(std::optional<QString> value) const;
    CategoryListQuery withIsLeaf(std::optional<bool> value) const;
    CategoryListQuery withPage(int value) const;
    CategoryListQuery withLimit(int value) const;
    CategoryListQuery withCategoryType(std::optional<CategoryType> value) const;
    CategoryListQuery withStatus(std::optional<Status> value) const;
    CategoryListQuery withSort(QString by, QString order) const;

    // The nine keys; page and limit as numbers, the rest null when unset.
    json::OrderedObject toJson() const;
    // Nulls dropped; an empty search term is no search.
    QueryItems toQuery() const;
    QString toString() const;

    bool operator==(const CategoryListQuery &) const = default;
};

size_t qHash(const CategoryCreateRequest &request, size_t seed = 0);
size_t qHash(const CategoryUpdateRequest &request, size_t seed = 0);
size_t qHash(const CategoryListQuery &query, size_t seed = 0);

} // namespace zv
