#pragma once

#include "core/enums/category_type.h"
#include "core/enums/status.h"
#include "core/enums/tax_class.h"

#include <QDateTime>
#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <optional>

namespace zv {

// A product category as the store's catalogue holds it.
struct CategoryModel {
    QString id{};
    QString name{};
    std::optional<QString> description{};
    std::optional<QString> parentCategoryId{};
    std::optional<QString> iconUrl{};
    std::optional<QString> bannerUrl{};
    std::optional<QString> color{};
    std::optional<QString> storeId{};
    CategoryType categoryType = CategoryType::platform;
    int level = 0;
    bool isLeaf = false;
    int sortOrder = 0;
    std::optional<double> commissionRate{};
    bool commissionInherit = true;
    TaxClass taxClass = TaxClass::standard;
    bool taxInherit = true;
    bool isTaxExempt = false;
    bool isReturnable = true;
    int returnWindowDays = 7;
    bool isFeatured = false;
    Status status = Status::active;
    int productCount = 0;
    int totalProductCount = 0;
    QStringList ancestors{};
    QDateTime createdAt{};
    std::optional<QDateTime> updatedAt{};

    // Tolerant: the id from "_id" or "id", unknown enum names take the defaults.
    static CategoryModel fromJson(const QJsonObject &json);

    bool operator==(const CategoryModel &) const = default;
};

} // namespace zv

Q_DECLARE_METATYPE(zv::CategoryModel)
