/*
 * Defines the state of the brand list and form together with the events that change it. One status
 * enum serves twice, so a save can be running while the list stays in success.
 */
#pragma once

#include "feature/brand/data/models/brand_model.h"
#include "shared/bloc/paged_list.h"

#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace zv {

enum class BrandStatus { initial, loading, success, failure };

struct BrandState {
    BrandStatus status = BrandStatus::initial;
    BrandStatus formStatus = BrandStatus::initial;
    // The query is the first page's (page 1); the total is the service's count of all brands.
    PagedList<Brand, BrandListQuery> list;
    int limit = 10;
    // Shared by list and form: a failed save fills it, and the next list load clears it.
    std::optional<QString> errorMessage;

    QString toString() const;
    bool operator==(const BrandState &) const = default;
};

struct FetchBrands {
    // Empty asks for the default query.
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
