#pragma once

#include "core/enums/category_type.h"
#include "core/enums/status.h"
#include "core/enums/tax_class.h"
#include "core/utils/ordered_json.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <optional>

namespace zv {

// One category, platform or store, as the service sends it. Only "_id" names it; a record
// that carries "id" alone does not read.
struct CategoryModel {
    QString id{};
    QString name{};
    CategoryType categoryType = CategoryType::platform;
    std::optional<QString> storeId{};
    std::optional<QString> parentCategoryId{};
    QStringList ancestors{};
    int level = 0;
    bool isLeaf = false;
    std::optional<QString> description{};
    std::optional<QString> iconUrl{};
    std::optional<QString> bannerUrl{};
    int sortOrder = 0;
    std::optional<QString> color{};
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
    QDateTime createdAt{};
    std::optional<QDateTime> updatedAt{};

    // Strict: a missing required key, a mistyped value, an unknown word or a date that does not
    // parse throws json::JsonReadError; nothing is guessed.
    static CategoryModel fromJson(const QJsonObject &json);
    static QList<CategoryModel> fromJsonList(const QJsonArray &list);
    // Every key in the table's order, absent values as null.
    json::OrderedObject toJson() const;
    QString toString() const;

    bool operator==(const CategoryModel &) const = default;
};

size_t qHash(const CategoryModel &category, size_t seed = 0);

// A list answer's data: an array of categories, or an object whose "data" is one; else none.
QList<CategoryModel> categoriesFromData(const QJsonValue &data);

} // namespace zv

Q_DECLARE_METATYPE(zv::CategoryModel)
