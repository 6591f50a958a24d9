#pragma once

#include "feature/brand/data/models/brand_model.h"

#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace zv {

enum class BrandStatus { initial, loading, success, failure };

struct BrandState {
    BrandStatus status = BrandStatus::initial;
    BrandStatus formStatus = BrandStatus::initial;
    QList<Brand> brands;
    int totalCount = 0;
    int currentPage = 1;
    int limit = 10;
    bool hasReachedMax = false;
    bool isFetchingMore = false;
    std::optional<QString> errorMessage;

    QString toString() const;
    bool operator==(const BrandState &) const = default;
};

struct FetchBrands {
    std::optional<BrandListQuery> query;
    bool operator==(const FetchBrands &) const = default;
};

struct CreateBrand {
    CreateBrandPayload payload;
    bool operator==(const CreateBrand &) const = default;
};

struct UpdateBrand {
    QString id;
    UpdateBrandPayload payload;
    bool operator==(const UpdateBrand &) const = default;
};

using BrandEvent = std::variant<FetchBrands, CreateBrand, UpdateBrand>;

QString brandEventText(const BrandEvent &event);

} // namespace zv
